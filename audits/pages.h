#pragma once
// The audit pages of the published site: the history of each process and
// the results page of each completed audit.
#include "data/audit.h"
#include "data/qualityprocedures.h"

namespace vrn_main {
class Registry;
}

namespace vrn_audits {

// The state a history row shows for an audit in the month of `today`.
QString AuditState(const dba::AuditRecord& audit, const QDate& today);

// The history page of every process.
void PublishAuditHistories();
// The history page of one process, with the results page of each of its
// completed audits that has an auditor.
void HTML_AuditHistory(const dba::QualityProceduresRecord& process);
// The results page of one audit of the process.
void HTML_AuditDetail(const dba::AuditRecord& audit, const dba::QualityProceduresRecord& process);

// Joins the pages to the publish run and to the windows that write them at once.
void RegisterPages(vrn_main::Registry& registry);

} // namespace vrn_audits
