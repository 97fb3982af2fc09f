#pragma once
// The notices the system queues by itself: outstanding approvals, overdue
// audits and changed forms, and the envelope cell that shows on the pages who
// was told about an item.
#include "data/changecontrol.h"
#include "data/notificationlog.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace vrn_mail {

// One notice per approver listing the processes (documents) that wait for
// the approver, in HTML or as a plain-text table by [HTML Format].
void NotifyOutstandingQPApprovals();
void NotifyOutstandingDocApprovals();
// One notice per overdue audit to its auditor, listing the auditor's overdue
// audits up to that one.
void NotifyOverDueAudits();
// One row per owner of the changed form; no duplicate test.
void NotifyFormsUpdate(const dba::UpdatesRecord& entry);
// The table cell with the envelope of an item's notices, "-" when none. The
// envelope is addressed relative to `pagePath`, the page that shows the cell
// (empty: the full path).
QString GetNotifiedStr(qint32 itemId, qint32 messageType, const QString& pagePath = QString());

// The same cells for many items, their notices read in a few queries instead
// of one per item: for pages that list hundreds of items.
class NotifiedCells {
public:
    explicit NotifiedCells(const QList<qint32>& itemIds);
    // GetNotifiedStr(itemId, messageType, pagePath) of an item given above.
    QString Cell(qint32 itemId, qint32 messageType, const QString& pagePath) const;

private:
    QHash<QPair<qint32, qint32>, std::vector<dba::NotificationLogRecord>> rows_;
};

} // namespace vrn_mail
