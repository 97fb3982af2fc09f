/*
 * Describes the output columns of six saved queries, five that join rows and one that counts them.
 * A row is read into the record whose members stand beside the column names. All six pass
 * Keying::Plain and list neither [New Record] nor [UserID], while the tables that have those two
 * columns leave the keying argument out. The names are the link to the query, so renaming an
 * output column there calls for the same change here.
 */
#include "data/auditviews.h"

namespace dba {

// The audit's number comes out as [AuditID], without the space it has in the other two check-list
// queries, and there is no plain [ID]. [Date] and [Audit Date] are separate columns, so one cannot
// stand in for the other.
const Table<ACL_IJ_CLC_IJ_AUDITRecord>& ACL_IJ_CLC_IJ_AUDITTable()
{
    using R = ACL_IJ_CLC_IJ_AUDITRecord;
    static const Table<R> t{QStringLiteral("ACL_IJ_CLC_IJ_AUDIT"),
                            {
                             {QStringLiteral("AuditID"), &R::AuditID},
                             {QStringLiteral("QP ID"), &R::QPID},
                             {QStringLiteral("Auditor"), &R::Auditor},
                             {QStringLiteral("AuditCheckListID"), &R::AuditCheckListID},
                             {QStringLiteral("Audit Complete"), &R::AuditComplete},
                             {QStringLiteral("Audit Date"), &R::AuditDate},
                             {QStringLiteral("AuditText"), &R::AuditText},
                             {QStringLiteral("Measurement Name"), &R::MeasurementName},
                             {QStringLiteral("Target Level"), &R::TargetLevel},
                             {QStringLiteral("Goal"), &R::Goal},
                             {QStringLiteral("KSF"), &R::KSF},
                             {QStringLiteral("High Target"), &R::HighTarget},
                             {QStringLiteral("Low Target"), &R::LowTarget},
                             {QStringLiteral("Critical Level"), &R::CriticalLevel},
                             {QStringLiteral("Measurement"), &R::Measurement},
                             {QStringLiteral("Date"), &R::Date},
                             {QStringLiteral("OK"), &R::OK}},
                            Keying::Plain};
    return t;
}

// Two measurements and two dates meet in one row, and swapping either pair would still compile
// because both members have the same type. For a result of 7.5 on an item whose own value is 5,
// MeasurementCLC holds 7.5 and Measurement holds 5.
const Table<ACL_IJ_CLCompRecord>& ACL_IJ_CLCompTable()
{
    using R = ACL_IJ_CLCompRecord;
    static const Table<R> t{QStringLiteral("ACL_IJ_CLComp"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("Audit ID"), &R::AuditID},
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("Measurement Name"), &R::MeasurementName},
                             {QStringLiteral("MeasurementCLC"), &R::MeasurementCLC},
                             {QStringLiteral("Target Level"), &R::TargetLevel},
                             {QStringLiteral("High Target"), &R::HighTarget},
                             {QStringLiteral("Low Target"), &R::LowTarget},
                             {QStringLiteral("Critical Level"), &R::CriticalLevel},
                             {QStringLiteral("DateCLC"), &R::DateCLC},
                             {QStringLiteral("OK"), &R::OK},
                             {QStringLiteral("AuditText"), &R::AuditText},
                             {QStringLiteral("Breach"), &R::Breach},
                             {QStringLiteral("Measurement"), &R::Measurement},
                             {QStringLiteral("Audit Date"), &R::AuditDate}},
                            Keying::Plain};
    return t;
}

// Lists no date, no [Breach], no [Procedure ID] and no [MeasurementCLC], but adds [Goal] and [KSF]
// to what ACL_IJ_CLCompTable has. An item with three results gives three rows, so counting rows
// does not count items.
const Table<ACL_OLJ_CLCompRecord>& ACL_OLJ_CLCompTable()
{
    using R = ACL_OLJ_CLCompRecord;
    static const Table<R> t{QStringLiteral("ACL_OLJ_CLComp"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("Audit ID"), &R::AuditID},
                             {QStringLiteral("Measurement Name"), &R::MeasurementName},
                             {QStringLiteral("Measurement"), &R::Measurement},
                             {QStringLiteral("Target Level"), &R::TargetLevel},
                             {QStringLiteral("High Target"), &R::HighTarget},
                             {QStringLiteral("Low Target"), &R::LowTarget},
                             {QStringLiteral("Critical Level"), &R::CriticalLevel},
                             {QStringLiteral("OK"), &R::OK},
                             {QStringLiteral("AuditText"), &R::AuditText},
                             {QStringLiteral("Goal"), &R::Goal},
                             {QStringLiteral("KSF"), &R::KSF}},
                            Keying::Plain};
    return t;
}

// Has every column of [Actions] except [New Record] and [UserID], together with [Group Name] and
// [Graphic File]. An action whose type is not in the list has no row, so this can return fewer
// rows than the table. The columns are in another order than in ActionsTable, so the two must not
// be matched by position.
const Table<Actions_IJ_GroupsRecord>& Actions_IJ_GroupsTable()
{
    using R = Actions_IJ_GroupsRecord;
    static const Table<R> t{QStringLiteral("Actions_IJ_Groups"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("Completion Date"), &R::CompletionDate},
                             {QStringLiteral("Person Actioned"), &R::PersonActioned},
                             {QStringLiteral("Action Details"), &R::ActionDetails},
                             {QStringLiteral("Agenda ID"), &R::AgendaID},
                             {QStringLiteral("Complete"), &R::Complete},
                             {QStringLiteral("ActionType"), &R::ActionType},
                             {QStringLiteral("Audit"), &R::Audit},
                             {QStringLiteral("Audit Issue ID"), &R::AuditIssueID},
                             {QStringLiteral("Group Name"), &R::GroupName},
                             {QStringLiteral("Graphic File"), &R::GraphicFile},
                             {QStringLiteral("Outcome"), &R::Outcome},
                             {QStringLiteral("Closed"), &R::Closed}},
                            Keying::Plain};
    return t;
}

// A row is a count and not a stored action, so it has no [ID]; year, month and action type
// together tell rows apart. Three actions of type 2 and one of type 5, with completion dates in
// the same month, give two rows with [Instances] 3 and 1.
const Table<ActionsByMonthRecord>& ActionsByMonthTable()
{
    using R = ActionsByMonthRecord;
    static const Table<R> t{QStringLiteral("ActionsByMonth"),
                            {
                             {QStringLiteral("Yr"), &R::Yr},
                             {QStringLiteral("Mth"), &R::Mth},
                             {QStringLiteral("ActionType"), &R::ActionType},
                             {QStringLiteral("Instances"), &R::Instances}},
                            Keying::Plain};
    return t;
}

// The numeric [Type] of the issue is not listed; its group appears as [Group Name] and [Group
// Type] instead. An issue whose type is not in the list yields no row, so a count taken here can
// be lower than one taken from [Audit Issues].
const Table<AuditIssues_IJ_GroupsRecord>& AuditIssues_IJ_GroupsTable()
{
    using R = AuditIssues_IJ_GroupsRecord;
    static const Table<R> t{QStringLiteral("AuditIssues_IJ_Groups"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("Audit ID"), &R::AuditID},
                             {QStringLiteral("Cleared"), &R::Cleared},
                             {QStringLiteral("Details"), &R::Details},
                             {QStringLiteral("Group Name"), &R::GroupName},
                             {QStringLiteral("Group Type"), &R::GroupType},
                             {QStringLiteral("Graphic File"), &R::GraphicFile}},
                            Keying::Plain};
    return t;
}

} // namespace dba
