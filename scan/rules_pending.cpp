// Stand-ins for the rules still to come: each finds nothing.
#include "scan/rules.h"

namespace vrn_scan {

// Each empty result adds nothing when RunStatusScan appends it to the report, and the state is
// left untouched, so these steps change no row and make no agenda item. Their entries in ScanOrder
// still count: ScanAuditProcedures shows "Scanning Audits..." and moves the overall bar to 18.
// Keep the signature, because the table holds these functions as RuleFunction pointers and calls
// them all alike.
QString ScanAuditProcedures(ScanState&) { return QString(); }
QString ScanAuditAuditors(ScanState&) { return QString(); }
QString ScanAuditStatus(ScanState&) { return QString(); }
QString ScanChecklistProcedures(ScanState&) { return QString(); }
QString ScanChecklistKSF(ScanState&) { return QString(); }
QString ScanAuditIssueAudits(ScanState&) { return QString(); }
QString ScanAuditIssueTypes(ScanState&) { return QString(); }
QString ScanCategoryParents(ScanState&) { return QString(); }
QString ScanCategoryItemProcedures(ScanState&) { return QString(); }
QString ScanCategoryItemCategories(ScanState&) { return QString(); }
QString ScanChecklistCompletions(ScanState&) { return QString(); }
QString ScanFlowChartReferences(ScanState&) { return QString(); }
QString ScanFlowChartProcedures(ScanState&) { return QString(); }
QString ScanFlowChartItemTypes(ScanState&) { return QString(); }
QString ScanFormFiles(ScanState&) { return QString(); }
QString ScanFormGroups(ScanState&) { return QString(); }
QString ScanLinkProcedures(ScanState&) { return QString(); }
QString ScanLinkDocuments(ScanState&) { return QString(); }
QString ScanLinkFiles(ScanState&) { return QString(); }
QString ScanLinkPurposeItems(ScanState&) { return QString(); }
QString ScanLinkForms(ScanState&) { return QString(); }

} // namespace vrn_scan
