#pragma once
// Pages go with their items. Deleting a process, document, meeting or audit
// deletes its row alone: the rows that name it (audits, check-list items,
// flow-chart instructions, links, issues) stay. Such rows are shown without a
// link, their own pages are not written, and a run removes the pages it once
// wrote for items that are gone.
#include <QtGlobal>

namespace vrn_pages {

// True when the audit has a results page: it is complete, has an auditor
// and its process still exists.
bool AuditHasResultsPage(qint32 auditId);

// Removes from the output folder the pages (with their frame and toolbar
// pages) of processes, check-list items, flow charts, audits, meetings and
// forms that no longer exist, and those of documents no longer published.
// Only files named as the program names its pages are looked at; a document
// page is removed only when its own mark shows that this program wrote it,
// and kept old versions ("old_...") stay with the amendment log.
void RemovePagesOfGoneItems();

} // namespace vrn_pages
