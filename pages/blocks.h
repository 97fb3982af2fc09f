#pragma once
// Blocks of the process and document pages: the owners' table, the training
// table and issue boxes of the audit form, and a process's chart list page.
#include "data/records.h"

#include <QString>

namespace vrn_pages {

// The kind argument of HTML_Ownership.
enum OwnedKind : qint32 { OwnedDocument = 0, OwnedProcess = 1, OwnedForm = 2 };

// The owners of an item with what each is told, approves and still has to
// learn; empty when the item has no owner.
QString HTML_Ownership(qint32 itemId, qint32 kind);
// "Training Requirements" of the audit form; empty when the process has no owner.
QString TrainingTable(const dba::QualityProceduresRecord& process);
// The boxes of the audit form for the auditor's issues, one set per issue type
// (pictures addressed from the audit folder).
QString ExtraAuditInfo();
// Writes charts/cl<ID>.html, one link per measured checklist item; False
// (and nothing written) when the process has none.
bool HTML_QPFlowChartList(const dba::QualityProceduresRecord& process);

} // namespace vrn_pages
