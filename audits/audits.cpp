#include "audits/audits.h"

#include "core/helpers.h"
#include "core/kept.h"
#include "core/numberinput.h"
#include "core/state.h"
#include "data/auditviews.h"
#include "data/dba.h"
#include "data/forms.h"
#include "data/transaction.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "quality/processes.h"
#include "users/rights.h"
#include "publish/changes.h"
#include "data/newitem.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace vrn_audits {

namespace {

void show(const QString& text)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, platform::Icon::None, QString());
}

// The result rows of one audit and checklist item; the first made first.
QString pairCriteria(qint32 auditId, qint32 itemId)
{
    return QStringLiteral("[Audit ID]=%1 AND [Check List ID]=%2 ORDER BY [ID]").arg(auditId).arg(itemId);
}

// True when another audit holds a result of the item and is later than the
// audit on `date` (the higher [ID] wins a tie).
bool laterResultExists(qint32 itemId, qint32 auditId, const QDateTime& date)
{
    dba::RecordsetPtr rs;
    const QString id = QString::number(auditId);
    const QString when = dba::JetDateLiteral(date);
    return dba::OpenACL_IJ_CLC_IJ_AUDIT(rs, QStringLiteral("*"),
                                        QStringLiteral("[AuditCheckListID]=%1 AND [AuditID]<>%2 AND "
                                                       "([Audit Date]>%3 OR ([Audit Date]=%3 AND [AuditID]>%2))")
                                            .arg(QString::number(itemId), id, when))
           > 0;
}

} // namespace

AuditPageWriters& PageWriters()
{
    static AuditPageWriters writers;
    return writers;
}

bool IsBreach(const dba::AuditChecklistRecord& item, float value)
{
    if (item.HighTarget)
        return value <= item.CriticalLevel;
    if (item.LowTarget)
        return value >= item.CriticalLevel;
    return false;
}

qint16 FirstAuditStatus()
{
    dba::RecordsetPtr rs;
    if (dba::OpenGroups(rs, QStringLiteral("*"), QStringLiteral("[Group Type]='AST'"), QStringLiteral("[ID]")) <= 0)
        return 0;
    return qint16(dba::FetchGroups(rs).ID);
}

namespace {

dba::AuditRecord makeAudit(const dba::QualityProceduresRecord& process, const QDate& day, const QString& auditor,
                           bool note)
{
    dba::AuditRecord audit;
    bool written = false;
    if (day.isValid() && dba::DBAConnection) {
        // The row goes in whole, in one transaction with the clearing of its
        // flag: a row that names no process would show as a stray audit
        // everywhere, and another program must never see one.
        audit.Status = FirstAuditStatus();
        audit.AuditDate = dba::MakeDateTime(day);
        audit.QPID = process.ID;
        audit.AuditComplete = false;
        audit.Auditor = auditor;
        try {
            platform::Transaction tx(*dba::DBAConnection);
            audit.ID = dba::InsertAudit(audit, true);
            if (audit.ID > 0) {
                tx.Commit();
                written = true;
            }
        } catch (const platform::DbError&) {
            written = false;
        }
    }
    if (!written) {
        show(QStringLiteral("There was an error making an audit record...\r\n")
             + (day.isValid() ? QStringLiteral("The audit row could not be written.")
                              : QStringLiteral("The audit date is not valid.")));
        return dba::AuditRecord();
    }
    if (note)
        publish::Changed(vrn_main::Change::AuditScheduled, process.ID);
    return audit;
}

} // namespace

dba::AuditRecord MakeAuditRecord(const dba::QualityProceduresRecord& process, const QDate& day,
                                 const QString& auditor)
{
    return makeAudit(process, day, auditor, true);
}

dba::AuditRecord MakePlannedAudit(const dba::QualityProceduresRecord& process, const QDate& day)
{
    return makeAudit(process, day, QStringLiteral("?"), false);
}

bool CreateCheckListCompletion(qint32 processId, const dba::AuditRecord& audit)
{
    dba::RecordsetPtr rs;
    // A process without items has no results to make; a list that could not
    // be read has them unknown.
    if (dba::OpenAuditChecklist(rs, QStringLiteral("*"), QStringLiteral("[Procedure ID]=%1").arg(processId)) <= 0)
        return rs && rs->IsOpen();
    const QDateTime today = dba::Today();
    // All the audit's result rows or none: a list with some items missing
    // would never be made whole again. Under the write lock, a row another
    // window made meanwhile is seen and kept.
    const bool made = dba::SaveInOneTransaction(QStringLiteral("The audit's checklist could not be written."),
                                                [&](platform::Connection&, const dba::Written& written) {
        for (; !rs->Eof(); rs->MoveNext()) {
            const dba::AuditChecklistRecord item = dba::FetchAuditChecklist(rs);
            dba::CheckListCompletionRecord row;
            if (dba::GetCheckListCompletion(row, pairCriteria(audit.ID, item.ID)))
                continue;
            row.AuditID = audit.ID;
            row.CheckListID = item.ID;
            row.Measurement = item.Measurement;
            row.OK = false;
            row.Date = today;
            written(dba::AddCheckListCompletion(row) ? 1 : 0);
        }
    });
    return made;
}

bool ReadResult(qint32 auditId, qint32 itemId, dba::CheckListCompletionRecord& row)
{
    return dba::GetCheckListCompletion(row, pairCriteria(auditId, itemId));
}

std::map<qint32, QString> UnreadableResultKeys(qint32 auditId)
{
    std::map<qint32, QString> found;
    if (!dba::DBAConnection)
        return found;
    try {
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT [Check List ID], [ID] FROM [Check List Completion] WHERE [Audit ID] = %1 AND [ID] "
                           "IS NOT NULL ORDER BY rowid")
                .arg(auditId));
        for (; !rs->Eof(); rs->MoveNext()) {
            const QVariant id = rs->Value(QStringLiteral("ID"));
            try {
                // Read as every reader of the row reads its key.
                dba::ToKey(id, QStringLiteral("ID"));
            } catch (const platform::DbError&) {
                found.emplace(rs->Value(QStringLiteral("Check List ID")).toInt(), id.toString());
            }
        }
    } catch (const platform::DbError&) {
        // Unread here, the results are read one by one, each telling its own fault.
        dba::DBAConnection->ErrorsClear();
        found.clear();
    }
    return found;
}

QDateTime GetLastAuditDate(const dba::QualityProceduresRecord& process)
{
    dba::RecordsetPtr rs;
    if (dba::OpenAudit(rs, QStringLiteral("*"),
                       QStringLiteral("([QP ID] = %1) and ([Audit Complete]<>False)").arg(process.ID),
                       QStringLiteral("[Audit Date] DESC"))
        <= 0)
        return dba::Now();
    return dba::FetchAudit(rs).AuditDate;
}

QString AuditNotFoundText(qint32 auditId)
{
    return QStringLiteral("Audit Record %1 not found.\r\n\r\nCheck the audit ID on the Audit Plan.").arg(auditId);
}

qint32 AskAuditID()
{
    qint64 id = -1;
    vrn_main::AskWholeNumber(QStringLiteral("Enter the Audit ID Number"), QStringLiteral("Edit Audit"),
                             QStringLiteral("Audit ID"), 1, std::numeric_limits<qint32>::max(), id, [](qint64 n) {
                                 dba::AuditRecord audit;
                                 audit.ID = qint32(n);
                                 return dba::GetAudit(audit) ? QString() : AuditNotFoundText(audit.ID);
                             });
    return qint32(id);
}

bool SaveCompletion(const CompletionEntries& e)
{
    const auto& rights = vrn_users::AccessFlags;
    dba::AuditRecord stored;
    stored.ID = e.auditId;
    // Deleted meanwhile: its results would hang on no audit.
    if (!dba::GetToChange(dba::AuditTable(), stored))
        return false;

    // The window's values over the row as stored: what the window does not
    // show, and what it shows as it was, stays as stored.
    dba::AuditRecord audit = stored;
    audit.QPID = e.processId;
    if (e.date.isValid() && rights.eScheduledAudits)
        audit.AuditDate = vrn_main::KeptDate(audit.AuditDate, e.date);
    if (rights.eAuditor)
        audit.Auditor = e.auditor;
    audit.Status = e.status;
    audit.AuditComplete = e.complete;

    const QDateTime now = dba::Now();
    const bool saved = dba::SaveInOneTransaction(QStringLiteral("The audit could not be saved."),
                                                 [&](platform::Connection& c, const dba::Written& written) {
        // Under the write lock: the audit is still there (an update finds
        // out by itself), or nothing is written.
        dba::AuditRecord still = stored;
        // Told once the database is free again, as every failure of the save is.
        if (dba::UpdateChangedText(dba::AuditTable(), stored, audit).isEmpty() && !dba::GetAudit(still))
            throw platform::DbError(QString(dba::RowGoneText));
        dba::WriteChanged(c, dba::AuditTable(), stored, audit);
        for (const CompletionLine& line : e.lines) {
            dba::CheckListCompletionRecord row;
            const bool exists = ReadResult(e.auditId, line.itemId, row);
            const dba::CheckListCompletionRecord before = row;
            row.AuditID = e.auditId;
            row.CheckListID = line.itemId;
            row.Measurement = line.value;
            row.OK = line.complete;
            row.Date = audit.AuditDate;
            if (!exists && line.shown) {
                // Deleted by another user meanwhile: not made again. Left as
                // it was, it holds nothing of the user's.
                if (!line.changed)
                    continue;
                throw platform::DbError(QString(dba::RowGoneText));
            }
            if (!exists) {
                written(dba::AddCheckListCompletion(row) ? 1 : 0);
            } else {
                // A result left as it was moves nothing of its item either.
                if (dba::UpdateChangedText(dba::CheckListCompletionTable(), before, row).isEmpty())
                    continue;
                // Told once, after the transaction: no box while the database is held.
                dba::WriteChanged(c, dba::CheckListCompletionTable(), before, row);
            }

            dba::AuditChecklistRecord item;
            item.ID = line.itemId;
            if (!dba::GetAuditChecklist(item) || laterResultExists(line.itemId, e.auditId, audit.AuditDate))
                continue;
            dba::AuditChecklistRecord measured = item;
            measured.Breach = IsBreach(item, line.value);
            measured.AuditDate = now;
            measured.Measurement = line.value;
            // An item gone meanwhile fails the save, told once it has ended.
            dba::WriteChanged(c, dba::AuditChecklistTable(), item, measured);
        }
    });
    if (!saved)
        return false;
    publish::Changed(vrn_main::Change::AuditCompleted, e.processId);
    return true;
}

} // namespace vrn_audits

namespace vrn_audits {

bool DeleteAuditIssue(qint32 issueId)
{
    if (!dba::DBAConnection)
        return false;
    try {
        platform::Transaction tx(*dba::DBAConnection);
        const qint64 n = dba::DBAConnection->Execute(QStringLiteral("DELETE FROM [Audit Issues] WHERE [ID]=%1").arg(issueId));
        if (n > 0)
            dba::DBAConnection->Execute(QStringLiteral("DELETE FROM [Actions] WHERE [Audit Issue ID]=%1").arg(issueId));
        tx.Commit();
        publish::Changed(vrn_main::Change::AuditIssue);
        return n > 0;
    } catch (const platform::DbError& e) {
        dba::ShowDbError(e.description());
        return false;
    }
}

bool RemoveNewAuditIssue(qint32 issueId)
{
    if (!dba::RemoveNewItem(QStringLiteral("The new issue"), dba::AuditIssuesTable(), issueId))
        return false;
    publish::Changed(vrn_main::Change::AuditIssue);
    return true;
}

dba::ActionsRecord NewIssueAction(qint32 auditId, qint32 issueId)
{
    dba::ActionsRecord a;
    a.AgendaID = auditId;
    a.Audit = true;
    a.AuditIssueID = issueId;
    a.CompletionDate = dba::Today().addDays(vrn_main::Company.SysSettings.DefaultActionCompletion);
    return a;
}

} // namespace vrn_audits
