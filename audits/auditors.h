#pragma once
// The two summary pages of the audit programme: the auditors with their
// complete and overdue audits, and every overdue audit with who was told.

namespace vrn_audits {

// The Auditor List and its frame page.
void HTML_AuditorList();
// The Overdue Audits page and its frame page.
void HTML_OverDueAudits();

} // namespace vrn_audits
