/*
 * Builds and stores the history row of a completed training. CompletedTraining only fills the
 * record, so a caller can write it in its own way; AddTrainingRecord inserts it and reports a
 * failure itself, returning nothing to its caller.
 */
#include "changes/training.h"

#include "core/state.h"
#include "data/changecontrol.h"
#include "platform/prompter.h"

namespace vrn_changes {

dba::TrainingRecord CompletedTraining(qint32 itemId, const QString& type, const QString& user, qint32 levelId,
                                      qint32 revision)
{
    dba::TrainingRecord t;
    t.QPID = itemId;
    t.Type = type;
    t.Date = dba::Now();
    t.User = user;
    t.LevelID = levelId;
    t.Revision = revision;
    t.Completed = true;
    // User is the person trained, while CompletedBy is whoever is signed in; the two may differ.
    t.CompletedBy = vrn_main::Session.CurrentUserName;
    return t;
}

void AddTrainingRecord(qint32 itemId, const QString& type, const QString& user, qint32 levelId, qint32 revision)
{
    dba::TrainingRecord t = CompletedTraining(itemId, type, user, levelId, revision);
    // The insert shows the database's own error; this box says what was lost.
    if (dba::InsertTraining(t, true) != 0)
        return;
    // Read straight after the failed insert, before other database work can replace it.
    QString description = dba::DBAConnection ? dba::DBAConnection->LastError() : QString();
    if (description.isEmpty())
        description = QStringLiteral("The training record could not be stored.");
    platform::Message(QStringLiteral("An error occured while trying to add a Training Record\r\n\r\n%1  %2")
                          .arg(5)
                          .arg(description));
}

} // namespace vrn_changes
