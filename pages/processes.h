#pragma once
// The page of a quality process, its printable audit form and their frame
// pages, singly and for every process in a publish run.
#include "data/records.h"

#include <QString>

namespace vrn_pages {

// Writes the process page (`auditForm` false, at process/qp<ID>.html) or the
// audit form (at audit/a<ID>.html) at `pagePath`, with the satellite pages:
// amendment history, chart list, frame page and the process toolbar. Marked
// texts of a process under revision are shown with their marks. False when an
// error stopped it or the page could not be written (the page then keeps its
// previous file).
bool HTML_Procedure(const dba::QualityProceduresRecord& process, const QString& pagePath, bool auditForm);
// toolbars/frame<ID>.html (or frame<ID>a.html for the audit form): the
// process toolbar above the page.
void HTML_QPFrame(const dba::QualityProceduresRecord& process, const QString& pagePath, bool auditForm);
// The page of every published process (drafts only when they are included).
void PublishProcedures();
// The audit form of every process that is not a draft.
void PublishAuditForms();

// Writes the process page (making the output folders it needs) and returns
// the address of its frame page, for the editor's preview and the main
// window's "Process as Web Page".
QString WriteProcessPage(const dba::QualityProceduresRecord& process);

} // namespace vrn_pages
