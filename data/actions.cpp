/*
 * Binds each field of ActionsRecord to a column name of [Actions], so that code given the table
 * can go from a name to a member without knowing how the record is laid out.
 */
#include "data/actions.h"

namespace dba {

const Table<ActionsRecord>& ActionsTable()
{
    using R = ActionsRecord;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and callers share one table.
    static const Table<R> t{QStringLiteral("Actions"),
                            {{QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Completion Date"), &R::CompletionDate},
                             {QStringLiteral("Person Actioned"), &R::PersonActioned},
                             {QStringLiteral("Action Details"), &R::ActionDetails},
                             {QStringLiteral("Agenda ID"), &R::AgendaID},
                             {QStringLiteral("Complete"), &R::Complete},
                             {QStringLiteral("Audit Issue ID"), &R::AuditIssueID},
                             {QStringLiteral("ActionType"), &R::ActionType},
                             {QStringLiteral("Audit"), &R::Audit},
                             {QStringLiteral("Outcome"), &R::Outcome},
                             {QStringLiteral("Closed"), &R::Closed}}};
    return t;
}

} // namespace dba
