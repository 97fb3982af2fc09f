/*
 * Pairs the columns of [Audit] and [Audit Issues] with the members of their record types. Each
 * description is a function-local static, built on first use and then handed out by reference. An
 * issue refers to its audit through [Audit ID].
 */
#include "data/audit.h"

namespace dba {

// The compiler checks the member pointers but not the column names, so a wrong name shows itself
// at run time at the earliest. [CorrectiiveActionText] has a doubled i in both the text and the
// member; the text has to match the database, whatever the member is called.
const Table<AuditRecord>& AuditTable()
{
    using R = AuditRecord;
    static const Table<R> t{QStringLiteral("Audit"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("QP ID"), &R::QPID},
                             {QStringLiteral("Auditor"), &R::Auditor},
                             {QStringLiteral("Audit Date"), &R::AuditDate},
                             {QStringLiteral("Observations"), &R::Observations},
                             {QStringLiteral("Minor Nonconformances"), &R::MinorNonconformances},
                             {QStringLiteral("Major Nonconformances"), &R::MajorNonconformances},
                             {QStringLiteral("Suggested Changes"), &R::SuggestedChanges},
                             {QStringLiteral("CorrectiveActionReqd"), &R::CorrectiveActionReqd},
                             {QStringLiteral("CorrectiveActionDate"), &R::CorrectiveActionDate},
                             {QStringLiteral("CorrectiiveActionText"), &R::CorrectiiveActionText},
                             {QStringLiteral("Audit Complete"), &R::AuditComplete},
                             {QStringLiteral("Outstanding Issue"), &R::OutstandingIssue},
                             {QStringLiteral("Issued"), &R::Issued},
                             {QStringLiteral("Status"), &R::Status}}};
    return t;
}

// The table name has a space that the type and function names drop, so it cannot be derived from
// them and is given here as text.
const Table<AuditIssuesRecord>& AuditIssuesTable()
{
    using R = AuditIssuesRecord;
    static const Table<R> t{QStringLiteral("Audit Issues"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Audit ID"), &R::AuditID},
                             {QStringLiteral("Cleared"), &R::Cleared},
                             {QStringLiteral("Type"), &R::Type},
                             {QStringLiteral("Details"), &R::Details}}};
    return t;
}

} // namespace dba
