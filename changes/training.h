#pragma once
// The history of completed training.
#include <QString>

namespace vrn_changes {

// Records one completed training of an owner on an item's revision.
void AddTrainingRecord(qint32 itemId, const QString& type, const QString& user, qint32 levelId,
                       qint32 revision);

} // namespace vrn_changes
