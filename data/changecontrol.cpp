/*
 * Describes the tables that record who owns an item, what was changed in it and who was trained on
 * it. All three hold [New Record] and [UserID] and leave the keying argument at its default. The
 * item's number has a different column name in each: [Procedure ID] in [Ownership], [QP ID] in
 * [Updates] and [QPID] in [Training].
 */
#include "data/changecontrol.h"

namespace dba {

// [Type] tells whether [Procedure ID] is the number of a process, a document or a form, so a
// search for owners needs both: 7 with "P" and 7 with "D" are different items.
const Table<OwnershipRecord>& OwnershipTable()
{
    using R = OwnershipRecord;
    static const Table<R> t{QStringLiteral("Ownership"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("Scope"), &R::Scope},
                             {QStringLiteral("User"), &R::User},
                             {QStringLiteral("Approves Changes"), &R::ApprovesChanges},
                             {QStringLiteral("Notified of Changes"), &R::NotifiedofChanges},
                             {QStringLiteral("Changes Approved"), &R::ChangesApproved},
                             {QStringLiteral("Type"), &R::Type},
                             {QStringLiteral("No Auditing"), &R::NoAuditing},
                             {QStringLiteral("Training Need"), &R::TrainingNeed},
                             {QStringLiteral("Trained"), &R::Trained},
                             {QStringLiteral("TrainingGroup"), &R::TrainingGroup}}};
    return t;
}

// [Type] is text here, as in the other two tables of change control, whereas [Audit Issues] has a
// number under the same column name. Criteria on it therefore need a quoted value.
const Table<UpdatesRecord>& UpdatesTable()
{
    using R = UpdatesRecord;
    static const Table<R> t{QStringLiteral("Updates"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Type"), &R::Type},
                             {QStringLiteral("QP ID"), &R::QPID},
                             {QStringLiteral("File Title"), &R::FileTitle},
                             {QStringLiteral("Details"), &R::Details},
                             {QStringLiteral("Revision"), &R::Revision},
                             {QStringLiteral("Date"), &R::Date}}};
    return t;
}

// [User], [UserID] and [Completed By] are all text, so members swapped between them would compile
// and put the values in the wrong columns.
const Table<TrainingRecord>& TrainingTable()
{
    using R = TrainingRecord;
    static const Table<R> t{QStringLiteral("Training"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("QPID"), &R::QPID},
                             {QStringLiteral("Type"), &R::Type},
                             {QStringLiteral("Date"), &R::Date},
                             {QStringLiteral("User"), &R::User},
                             {QStringLiteral("Level ID"), &R::LevelID},
                             {QStringLiteral("Revision"), &R::Revision},
                             {QStringLiteral("Completed"), &R::Completed},
                             {QStringLiteral("Completed By"), &R::CompletedBy}}};
    return t;
}

} // namespace dba
