#pragma once
// The published list of the approvals still outstanding, with its frame page.
#include <QString>

namespace vrn_changes {

// Writes indexes/applist.html and its frame page: every outstanding approval
// of every owner, processes and documents, by approver. The argument names
// the user a preview was asked for; the page lists everyone whatever it says,
// so a preview shows exactly what the next publish run writes.
void PublishApprovalList(const QString& user = QString());

} // namespace vrn_changes
