#include "changes/changecontrol.h"

#include "changes/ownership.h"
#include "core/helpers.h"
#include "core/state.h"
#include "data/audit.h"
#include "data/changecontrol.h"
#include "data/engine.h"
#include "data/qualityprocedures.h"
#include "data/transaction.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/info.h"

namespace vrn_changes {

namespace {

QString itemLetter(qint32 processFlag)
{
    return OwnerTypeLetter(processFlag != 0 ? ProcessItem : DocumentItem);
}

QString itemWord(qint32 processFlag)
{
    return processFlag != 0 ? QStringLiteral("process") : QStringLiteral("document");
}

// An accessor shows a database error itself and answers 0 or False; where a
// caller's transaction must roll back, that answer becomes an exception.
void require(bool ok, const QString& what)
{
    if (!ok)
        throw platform::DbError(what);
}

// The approvers of an item; throws, telling nothing, when they could not be
// read, so that the caller tells the failure once.
std::vector<dba::OwnershipRecord> approvers(qint32 itemId, const QString& letter)
{
    if (!dba::DBAConnection)
        throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT * FROM [Ownership] WHERE [Procedure ID] = %1 AND [Approves Changes] <> False "
                       "AND Type='%2'")
            .arg(itemId)
            .arg(letter));
    std::vector<dba::OwnershipRecord> rows;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        rows.push_back(dba::FetchOwnership(rs));
    return rows;
}

// The stamp of a line of the log: who wrote it, and when.
QString stampOf(const QDateTime& when)
{
    return vrn_main::Session.CurrentUserName + QLatin1Char(' ') + publish::GeneralDateText(when);
}

// The condition of the log row of an item's revision; the first of them
// where there are several.
QString revisionRow(qint32 itemId, qint32 processFlag, qint32 revision)
{
    return QStringLiteral("[QP ID]=%1 AND Type='%2' AND Revision=%3 ORDER BY [ID]")
        .arg(itemId)
        .arg(itemLetter(processFlag))
        .arg(revision);
}

} // namespace

qint32 GetQPApprovalStatus(qint32 processId)
{
    try {
        dba::QualityProceduresRecord p;
        p.ID = processId;
        dba::GetQualityProcedures(p);
        if (p.Approved)
            return ProcessApproved;
        const std::vector<dba::OwnershipRecord> rows = approvers(processId, itemLetter(1));
        if (rows.empty())
            return NoApprover;
        for (const dba::OwnershipRecord& o : rows)
            if (!o.ChangesApproved)
                return ApprovalsPending;
        return AllApproved;
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("GetQPApprovalStatus"), QStringLiteral("Module VRN_DB"), 5,
                               QString::fromUtf8(e.what()));
        return ProcessApproved;
    }
}

ChangeSummaryDraft DraftChangeSummary(qint32 revision, qint32 itemId, qint32 processFlag, const QDateTime& now)
{
    ChangeSummaryDraft draft;
    const QString stamp = stampOf(now);
    draft.stamp = stamp;
    dba::UpdatesRecord row;
    if (dba::GetUpdates(row, revisionRow(itemId, processFlag, revision))) {
        draft.updatesId = row.ID;
        draft.earlier = row.Details + QStringLiteral("\r\n");
        draft.prefill = draft.earlier + stamp + QStringLiteral(": ");
    } else if (revision > 0) {
        draft.prefill = stamp + QStringLiteral(": ");
    } else {
        draft.prefill = stamp + QStringLiteral(": New ") + itemWord(processFlag)
                        + QStringLiteral(" added to Quality System.");
    }
    return draft;
}

QString TrimmedSummary(const QString& typed)
{
    qsizetype end = typed.size();
    while (end > 0 && typed.at(end - 1).isSpace())
        --end;
    return typed.left(end) + QLatin1Char(' ');
}

bool SummaryAccepted(const QString& prefill, const QString& typed)
{
    const QString summary = TrimmedSummary(typed);
    return summary != prefill && summary.contains(prefill, Qt::CaseSensitive);
}

void WriteChangeSummary(const ChangeSummary& summary, const QDateTime& now)
{
    if (!dba::DBAConnection)
        throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    // Joins the caller's transaction, if there is one.
    platform::Transaction tx(*dba::DBAConnection);

    if (summary.removeAudits && summary.processFlag != 0) {
        const QString criteria = QStringLiteral("[Audit Complete]=False AND [QP ID]=%1").arg(summary.itemId);
        dba::RecordsetPtr rs;
        const qint32 planned = dba::OpenAudit(rs, QStringLiteral("ID"), criteria);
        require(rs && rs->IsOpen(), QStringLiteral("The scheduled audits could not be read."));
        if (planned > 0)
            require(dba::DeleteAudit(0, criteria) == planned,
                    QStringLiteral("The scheduled audits could not be removed."));
    }

    const QString failed = QStringLiteral("The amendment log entry could not be written.");
    const QString line = ChangeSummaryLine(summary, now);
    // The row as it is under the lock: a line another user added since the
    // dialog opened stays, and this one follows it.
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT * FROM [Updates] WHERE ")
        + revisionRow(summary.itemId, summary.processFlag, summary.revision));
    dba::UpdatesRecord row;
    if (rs->Eof()) {
        row.Type = itemLetter(summary.processFlag);
        row.Date = now;
        row.QPID = summary.itemId;
        row.Revision = summary.revision;
        row.Details = line;
        row.FileTitle = summary.fileTitle;
        require(dba::InsertUpdates(row, true) != 0, failed);
        // Written once more by its [ID], so that the stored row holds exactly these values.
        require(dba::UpdateUpdates(row) == 1, failed);
    } else {
        dba::detail::readRow(row, dba::UpdatesTable(), *rs);
        dba::UpdatesRecord summarised = row;
        summarised.Details = row.Details.isEmpty() ? line : row.Details + QStringLiteral("\r\n") + line;
        dba::WriteChanged(*dba::DBAConnection, dba::UpdatesTable(), row, summarised);
    }
    tx.Commit();
}

QString ChangeSummaryLine(const ChangeSummary& summary, const QDateTime& now)
{
    QString line = summary.details;
    const qsizetype earlier = summary.shownEarlier.isEmpty() ? -1 : line.indexOf(summary.shownEarlier);
    if (earlier >= 0)
        line.remove(earlier, summary.shownEarlier.size());
    // Stamped when written, so the row's lines stand in the order they were saved.
    const qsizetype stamp = summary.stamp.isEmpty() ? -1 : line.indexOf(summary.stamp);
    if (stamp >= 0)
        line.replace(stamp, summary.stamp.size(), stampOf(now));
    return line;
}

qint32 ResetApprovers(qint32 itemId, qint32 processFlag)
{
    const QString letter = itemLetter(processFlag);
    try {
        const std::vector<dba::OwnershipRecord> rows = approvers(itemId, letter);
        // Each approver's own row, and its approval alone: a user who owns
        // the item twice keeps each row's scope, training and group.
        for (const dba::OwnershipRecord& o : rows) {
            dba::OwnershipRecord reset = o;
            reset.ChangesApproved = false;
            dba::WriteChanged(*dba::DBAConnection, dba::OwnershipTable(), o, reset);
        }
        return qint32(rows.size());
    } catch (const platform::DbError&) {
        throw;
    } catch (const std::exception& e) {
        throw platform::DbError(QString::fromUtf8(e.what()));
    }
}

void ShowNoApproverMessage(qint32 processFlag)
{
    platform::prompter().MsgBox(QStringLiteral("This ") + itemWord(processFlag)
                                    + QStringLiteral(" does not have any ownership records with Approval status.  "
                                                     "You need to add at least one owner with Approval rights "
                                                     "before it can be saved."),
                                platform::Buttons::OK, platform::Icon::Information, QString());
}

bool SetApprovalRequirements(qint32 itemId, qint32 processFlag, bool silent)
{
    qint32 found = 0;
    // One failure, one box, in the user's words.
    const QString error =
        dba::WriteInOneTransaction([&](platform::Connection&) { found = ResetApprovers(itemId, processFlag); });
    if (!error.isEmpty()) {
        platform::Message(
            QStringLiteral("VORN could not set the approval requirements because of the following error: \r\n")
            + error);
        return false;
    }
    if (found == 0) {
        if (silent)
            return true;
        ShowNoApproverMessage(processFlag);
        return false;
    }
    return true;
}

} // namespace vrn_changes
