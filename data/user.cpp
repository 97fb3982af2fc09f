/*
 * Binds the columns of the [User] table to the members of UserRecord, so that code working through
 * the Table can reach a user's fields by column name. The mapping is one constant table, built on
 * the first call to UserTable() and shared by reference with every caller after it. It holds no
 * user data itself, just column names paired with pointers to members.
 */
#include "data/user.h"

namespace dba {

// Callers get a reference to a constant object, so they can read the mapping but not alter it for
// one another.
const Table<UserRecord>& UserTable()
{
    using R = UserRecord;
    // Each line pairs a column's exact name with the member that holds its value. The two often
    // differ: "Full Name" goes to FullName and "No Auditing" to NoAuditing. The compiler checks
    // the member but not the text, and two bool members exchanged by mistake, such as aLinks and
    // eLinks, would still compile, so check both halves when adding or moving a line. The 29
    // rights, from "uPublish Quality System" to "uLogin", are members inherited from UserRights,
    // reached here through R like the record's own.
    static const Table<R> t{QStringLiteral("User"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Name"), &R::Name},
                             {QStringLiteral("Full Name"), &R::FullName},
                             {QStringLiteral("Password"), &R::Password},
                             {QStringLiteral("Auditor"), &R::Auditor},
                             {QStringLiteral("Title"), &R::Title},
                             {QStringLiteral("Email Address"), &R::EmailAddress},
                             {QStringLiteral("uPublish Quality System"), &R::uPublishQualitySystem},
                             {QStringLiteral("aQuality Processes"), &R::aQualityProcesses},
                             {QStringLiteral("eQuality Processes"), &R::eQualityProcesses},
                             {QStringLiteral("dQuality Processes"), &R::dQualityProcesses},
                             {QStringLiteral("aQuality Documents"), &R::aQualityDocuments},
                             {QStringLiteral("eQuality Documents"), &R::eQualityDocuments},
                             {QStringLiteral("dQuality Documents"), &R::dQualityDocuments},
                             {QStringLiteral("uAudit Schedule"), &R::uAuditSchedule},
                             {QStringLiteral("aUnscheduled Audits"), &R::aUnscheduledAudits},
                             {QStringLiteral("eUnscheduled Audits"), &R::eUnscheduledAudits},
                             {QStringLiteral("aScheduled Audits"), &R::aScheduledAudits},
                             {QStringLiteral("eScheduled Audits"), &R::eScheduledAudits},
                             {QStringLiteral("uApproval List"), &R::uApprovalList},
                             {QStringLiteral("uQuality Tree"), &R::uQualityTree},
                             {QStringLiteral("uOptions"), &R::uOptions},
                             {QStringLiteral("uUser Management"), &R::uUserManagement},
                             {QStringLiteral("aOwnership"), &R::aOwnership},
                             {QStringLiteral("eOwnership"), &R::eOwnership},
                             {QStringLiteral("dOwnership"), &R::dOwnership},
                             {QStringLiteral("aLinks"), &R::aLinks},
                             {QStringLiteral("eLinks"), &R::eLinks},
                             {QStringLiteral("dLinks"), &R::dLinks},
                             {QStringLiteral("uFlow Charting"), &R::uFlowCharting},
                             {QStringLiteral("aAudit Checklists"), &R::aAuditChecklists},
                             {QStringLiteral("eAudit Checklists"), &R::eAuditChecklists},
                             {QStringLiteral("dAudit Checklists"), &R::dAuditChecklists},
                             {QStringLiteral("eAudit Frequency"), &R::eAuditFrequency},
                             {QStringLiteral("eAuditor"), &R::eAuditor},
                             {QStringLiteral("uLogin"), &R::uLogin},
                             {QStringLiteral("ChangePW"), &R::ChangePW},
                             {QStringLiteral("DefaultApprove"), &R::DefaultApprove},
                             {QStringLiteral("No Auditing"), &R::NoAuditing},
                             {QStringLiteral("AllComplete"), &R::AllComplete},
                             {QStringLiteral("EscalationUser"), &R::EscalationUser},
                             {QStringLiteral("EscalationTime"), &R::EscalationTime}}};
    // The reference outlives the call because t is static; as an ordinary local it would dangle.
    return t;
}

} // namespace dba
