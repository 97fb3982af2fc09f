#pragma once
// Audits as rows: making one, its per-item result rows, the breach rule of a
// measured item, the date of a process's last completed audit and the save of
// what the completion window holds. No window here; the windows hand over
// what the user typed.
#include "data/actions.h"
#include "data/audit.h"
#include "data/checklist.h"
#include "data/qualityprocedures.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace vrn_audits {

// True when a value measured for the item has reached its critical level: a
// floor for a high target (checked first), a ceiling for a low target; an
// item with neither has no breach.
bool IsBreach(const dba::AuditChecklistRecord& item, float value);

// The status a new audit gets: the lowest [ID] of the audit-status list, 0
// when the list is empty.
qint16 FirstAuditStatus();

// Makes an open audit of the process on that day for the auditor and makes
// the pages that show it due. After a failure the half-made row is deleted,
// the failure is shown and an empty record ([ID] 0) is returned.
dba::AuditRecord MakeAuditRecord(const dba::QualityProceduresRecord& process, const QDate& day,
                                 const QString& auditor);
// The same for the audit plan of a publish run, which writes the audit pages
// itself: nothing is made due, so that a full run leaves no page due.
dba::AuditRecord MakePlannedAudit(const dba::QualityProceduresRecord& process, const QDate& day);

// One result row per checklist item of the process for the audit, each with
// the item's latest value, not OK, dated today; an item that has its row
// already keeps it, so that two windows on one audit make no second row.
// False when the rows could not be written (nothing was, after the message).
bool CreateCheckListCompletion(qint32 processId, const dba::AuditRecord& audit);

// The date of the process's latest complete audit; now when there is none.
QDateTime GetLastAuditDate(const dba::QualityProceduresRecord& process);

// Asks for the number of an audit until the answer is a whole number that
// names one ("Audit Record <n> not found." otherwise); -1 for an empty answer
// or Cancel.
qint32 AskAuditID();
// "Audit Record <id> not found." with where to look for the number.
QString AuditNotFoundText(qint32 auditId);

// The audit's stored result of the item, the row a save writes (the first
// of the pair): False when there is none or it could not be read.
bool ReadResult(qint32 auditId, qint32 itemId, dba::CheckListCompletionRecord& row);

// The audit's results whose [ID] cannot be read exactly (a fraction, a text,
// a number past 32 bits), by checklist item: the [ID] as stored. A window
// names them in one message and reads them no further; nothing is written
// to them until the status scan has given each a number of its own.
std::map<qint32, QString> UnreadableResultKeys(qint32 auditId);

// What the completion window holds, as typed.
struct CompletionLine {
    qint32 itemId = 0;
    float value = 0.0f;
    bool complete = false;
    // The window showed the item's stored result (kept with dba::KeepShown):
    // one deleted meanwhile is not made again, and where the user changed
    // it (`changed`), the save is refused with dba::RowGoneText.
    bool shown = false;
    bool changed = true;
};
struct CompletionEntries {
    qint32 auditId = 0;
    qint32 processId = 0;
    QDateTime date; // invalid: the stored date stays
    QString auditor;
    qint16 status = 0;
    bool complete = false;
    std::vector<CompletionLine> lines;
};

// Writes the audit and its result rows in one transaction, each only where
// the window differs from what it showed (or, for a row it did not keep as
// shown, from the stored row): another user's change of a column the user
// left stays, one of a column both changed is asked about. The date and the
// auditor change only for a user with the right to change them. An item's
// latest value, breach and date move only when its result changed and this
// audit is the item's latest result. Raises the flags of the audit plan and
// the audit pages. All of it or nothing: false after the box that says why
// nothing was saved (another user holding the database among the causes).
bool SaveCompletion(const CompletionEntries& entries);

// The writers of the audit pages that the windows ask for at once; each is
// empty until the pages are installed.
struct AuditPageWriters {
    std::function<void(qint32 itemId)> chart;
    std::function<void(const dba::AuditRecord& audit, const dba::QualityProceduresRecord& process)> detail;
    std::function<void(const dba::QualityProceduresRecord& process)> history;
};
AuditPageWriters& PageWriters();

} // namespace vrn_audits

namespace vrn_audits {

// Deletes an issue and every action raised against it in one transaction;
// false when no issue row was deleted.
bool DeleteAuditIssue(qint32 issueId);
// Cancel of a new issue: the issue and the actions raised against it, in one
// transaction. False, after a message, when nothing went.
bool RemoveNewAuditIssue(qint32 issueId);

// The row of a new issue's action: the audit's, the issue's, due on the
// default date.
dba::ActionsRecord NewIssueAction(qint32 auditId, qint32 issueId);

} // namespace vrn_audits
