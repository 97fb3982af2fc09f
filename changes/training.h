#pragma once
// The history of completed training.
#include "data/changecontrol.h"

#include <QString>

namespace vrn_changes {

// The row of one training of an owner on an item's revision, completed now
// and signed by the signed-in user.
dba::TrainingRecord CompletedTraining(qint32 itemId, const QString& type, const QString& user, qint32 levelId,
                                      qint32 revision);

// Records one completed training of an owner on an item's revision.
void AddTrainingRecord(qint32 itemId, const QString& type, const QString& user, qint32 levelId,
                       qint32 revision);

} // namespace vrn_changes
