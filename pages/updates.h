#pragma once
// The amendment log as pages: the summary by year and month, a page per
// month, and the history page of one process, document or form.
#include <QString>

namespace vrn_pages {

// The kind argument of HTML_Updates.
enum UpdatesKind : qint32 { DocumentHistory = 0, ProcessHistory = 1, FormHistory = 2 };

// documents/updates.html and its frame page, writing each month's page as it
// meets the month.
void HTML_UpdateSummary();

// With `itemId` -1: the month page of `year` and `month` (a number without a
// leading zero), or every entry when both are empty. Otherwise the history
// page of the item of `kind`, with its frame page. Returns the number of
// entries the page lists.
qint32 HTML_Updates(qint32 itemId, qint32 kind, const QString& year, const QString& month);

// The full path of an item's history page.
QString HistoryPagePath(qint32 itemId, qint32 kind);
// In a publish run, declares the history page of an item (and its frame)
// that the item's page brings with it.
void MeanToWriteHistory(qint32 itemId, qint32 kind);
// The item whose history page (or its frame) of `kind` a file of the output
// folder's record is, else -1 (for publish::ItemPages::recordedItem).
qint32 RecordedHistoryItem(qint32 kind, const QString& relative);

} // namespace vrn_pages
