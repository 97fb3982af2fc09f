#pragma once
// Pages go with their items. Deleting a process, document, meeting or audit
// deletes its row alone: the rows that name it (audits, check-list items,
// flow-chart instructions, links, issues) stay. Such rows keep their own
// pages, which show the missing item without a link, and every run notes
// them until the status scan repairs them; a run removes the pages it once
// wrote for items that no longer have a page.
#include <QtGlobal>

namespace vrn_pages {

// True when the audit has a results page: it is complete and has an
// auditor. Read once in each publish run.
bool AuditHasResultsPage(qint32 auditId);

// Makes the pages of processes (a draft's too, unless drafts are published),
// check-list items, flow charts (those whose Start is gone too), audit
// results, meetings, forms, stored reports and documents no longer published,
// with their frame pages and kept histories, known to the sweep of the
// output folder's record of written files (publish/written.h).
void RegisterPageFamilies();

// Removes from the output folder the pages of the record whose items no
// longer have a page.
void RemovePagesOfGoneItems();

// In a run of changes, before its sections: the sections that link to the
// pages the sweep will remove are made due (publish::FlagLinksToGonePages).
void FlagLinksToGoneItems();

} // namespace vrn_pages
