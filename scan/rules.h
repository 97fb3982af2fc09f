#pragma once
// The 35 integrity rules of the status scan, in scan order. Each walks one
// table through the rule frame and returns its section of the status report,
// or the empty text when it found nothing.
#include "scan/frame.h"

namespace vrn_scan {

// Actions, agenda items and attendees.
QString ScanActionPersons(ScanState& scan);
QString ScanActionAgendaAudit(ScanState& scan);
QString ScanActionTypes(ScanState& scan);
QString ScanActionAuditIssues(ScanState& scan);
QString ScanAgendaMeetings(ScanState& scan);
QString ScanAgendaContributors(ScanState& scan);
QString ScanAttendeeMeetings(ScanState& scan);
QString ScanAttendeeNames(ScanState& scan);

// Audits, checklists, audit issues, categories and checklist results.
QString ScanAuditProcedures(ScanState& scan);
QString ScanAuditAuditors(ScanState& scan);
QString ScanAuditStatus(ScanState& scan);
QString ScanChecklistProcedures(ScanState& scan);
QString ScanChecklistKSF(ScanState& scan);
QString ScanAuditIssueAudits(ScanState& scan);
QString ScanAuditIssueTypes(ScanState& scan);
QString ScanCategoryParents(ScanState& scan);
QString ScanCategoryItemProcedures(ScanState& scan);
QString ScanCategoryItemCategories(ScanState& scan);
QString ScanChecklistCompletions(ScanState& scan);
QString ScanChecklistCompletionItems(ScanState& scan);

// Flow charts.
QString ScanFlowChartReferences(ScanState& scan);
QString ScanFlowChartProcedures(ScanState& scan);
QString ScanFlowChartItemTypes(ScanState& scan);

// Forms and links.
QString ScanFormFiles(ScanState& scan);
QString ScanFormGroups(ScanState& scan);
QString ScanLinkProcedures(ScanState& scan);
QString ScanLinkDocuments(ScanState& scan);
QString ScanLinkFiles(ScanState& scan);
QString ScanPurposeItemPurposes(ScanState& scan);
QString ScanLinkPurposeItems(ScanState& scan);
QString ScanLinkForms(ScanState& scan);

// Ownership and meetings.
QString ScanOwnershipOrigins(ScanState& scan);
QString ScanOwnershipUsers(ScanState& scan);
QString ScanOwnershipTypes(ScanState& scan);
QString ScanOwnershipTrainingGroups(ScanState& scan);
QString ScanMeetingChairPersons(ScanState& scan);
QString ScanMeetingPrevious(ScanState& scan);

// Keys that a save cannot tell apart (rules_keys.cpp).
QString ScanChecklistCompletionKeys(ScanState& scan);
// The rows of every table the editors write by [ID] whose [ID] is no whole
// number within the keys' range, or is another row's of the table: one
// section a table.
QString ScanTableKeys(ScanState& scan);
QString ScanTwinLogins(ScanState& scan);

} // namespace vrn_scan
