#pragma once
// Change control on save: the approval state of a process, the amendment-log
// entry of a revision and the reset of the approvers.
#include <QDateTime>
#include <QString>

namespace vrn_changes {

enum QPApprovalStatus : int {
    ProcessApproved = 0,   // also after an error
    ApprovalsPending = 1,  // unapproved, an approver has not approved yet
    NoApprover = 2,        // unapproved, no owner approves changes
    AllApproved = 3        // unapproved, every approver has approved
};

qint32 GetQPApprovalStatus(qint32 processId);

// What the summary-of-changes dialog starts with for one save of an item
// (processFlag 1 process, 0 document) at a revision: the earlier entries of
// the revision's amendment-log row, if any, and this save's stamp.
struct ChangeSummaryDraft {
    qint32 updatesId = 0; // the revision's [Updates] row; 0 when one is to be inserted
    QString prefill;
    QString earlier; // the start of the prefill that the row's earlier lines fill
    QString stamp;   // this save's stamp in the prefill: the user and the moment
};
ChangeSummaryDraft DraftChangeSummary(qint32 revision, qint32 itemId, qint32 processFlag,
                                      const QDateTime& now);

// Whether a typed summary may be saved: with trailing blanks removed and one
// blank appended it must differ from the prefill and contain it unchanged.
bool SummaryAccepted(const QString& prefill, const QString& typed);
// The summary as it is saved: trailing blanks and line breaks removed, one blank appended.
QString TrimmedSummary(const QString& typed);

// The user's accepted answer in the summary-of-changes dialog.
struct ChangeSummary {
    qint32 revision = 0;
    qint32 itemId = 0;
    qint32 processFlag = 0;
    QString fileTitle;
    qint32 updatesId = 0;      // from the draft: the row when the dialog opened
    QString details;           // the accepted summary (trimmed at the end, one blank appended)
    // What of `details` the dialog showed of the log row's earlier lines, and
    // the stamp it gave this save: the earlier lines are never written back,
    // the stamp is given the moment the line is written.
    QString shownEarlier;
    QString stamp;
    bool removeAudits = false; // "Remove any Scheduled Audits from Plan" (processes only)
    QDateTime stampedAt;       // the moment this save's stamp shows: the new row's [Date]
};

// This save's line of the log: the summary without the earlier lines the
// dialog showed, stamped at `now`.
QString ChangeSummaryLine(const ChangeSummary& summary, const QDateTime& now);

// Adds this save's line to the amendment-log row of the item's revision as
// that row is now (after any line another user wrote meanwhile), or inserts
// the row, and removes the process's incomplete audits when asked. Throws
// platform::DbError on a database failure, so a caller's transaction rolls
// back.
void WriteChangeSummary(const ChangeSummary& summary, const QDateTime& now);

// Marks every approving owner of the item as not yet approved and raises
// the processes and documents flags. True when there were approvers, or none
// and silent; without approvers and not silent, the refusal message and false.
// A database failure is told in one box, and gives false.
bool SetApprovalRequirements(qint32 itemId, qint32 processFlag, bool silent);

// The reset alone, for a save that writes inside a transaction and reports
// after it: the number of approvers marked as not yet approved; no flag, no
// message. Throws platform::DbError on a database failure, or when an
// approver's row was gone or its key named several, having told nothing.
qint32 ResetApprovers(qint32 itemId, qint32 processFlag);

// The refusal for an item that has no owner with approval rights.
void ShowNoApproverMessage(qint32 processFlag);

} // namespace vrn_changes
