/*
 * Takes one owner's approval of a changed process or document and, once no other approval is
 * outstanding, publishes the item as approved; it also lists the outstanding approvals and open
 * training needs, and records completed training. The two entry points fill a set of callbacks
 * that hold what differs between the kinds, and one shared routine runs them. That routine works
 * in two transactions with the page writing between them: the first counts the other approvers,
 * the second accepts the marks. The callback that reads the item must run before those using its
 * paths, revision or title, since it fills them. Content digests tie the steps together, so that
 * text changed between two of them stops the approval.
 */
#include "changes/approval.h"

#include "changes/changedsave.h"
#include "changes/ownership.h"
#include "changes/training.h"
#include "data/dba.h"
#include "data/engine.h"
#include "data/records.h"
#include "mail/queue.h"
#include "pages/documents.h"
#include "pages/processes.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "platform/revisedtext.h"
#include "platform/settings.h"
#include "publish/written.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/seed.h"
#include "publish/changes.h"
#include "publish/storedtext.h"

#include <QDir>
#include <QSet>
#include <functional>
#include <map>
#include <optional>

namespace vrn_changes {

namespace {


// What differs between approving a process and approving a document.
struct Approvable {
    QString letter;  // the [Type] of its owner rows and amendment-log rows
    QString word;    // "process" or "document"
    QString missing; // the message when the item is gone
    QString outstanding;
    // Reads the item; false when it is gone.
    std::function<bool()> read;
    // Writes the item's page as it stands (unapproved, with its marks).
    std::function<bool()> writePage;
    // Both paths stay empty until `read` has run, because they can depend on the stored revision
    // or title.
    QString pagePath;
    QString oldPagePath;
    // The item's content as it is now, read inside the caller's transaction
    // (throws when the item is gone), and as `read` found it.
    std::function<QByteArray(platform::Connection&)> contentNow;
    // Compared with what the approver saw before the page is written, and with the stored row
    // again before the marks are accepted.
    QByteArray contentRead;
    // Writes the item's row as it is now, inside the caller's transaction,
    // with its marks accepted and approved.
    std::function<void(platform::Connection&)> writeApproved;
    // The flags of a recorded approval, and of an approved item.
    std::function<void()> recordedFlags;
    // Called after the matching transaction has succeeded, so a stopped approval flags nothing as
    // changed.
    std::function<void()> approvedFlags;
    // The notice's first line, its type, and whether the queue goes out at once.
    std::function<publish::Html()> noticeHeading;
    // Handed on unchanged as the type of each queued notice.
    qint16 noticeType = 0;
    // True sends the queue whatever the "Email Notify" setting says; documents set it, processes
    // leave it false.
    bool sendAlways = false;
    // Filled by `read`; it selects the amendment-log row whose details go into the notice.
    qint32 revision = 0;
};

// The letter is needed beside the number because processes and documents share the [Procedure ID]
// column: 12 and "P" give "[Procedure ID] = 12 AND Type='P'", which leaves document 12 alone.
QString itemCriteria(qint32 id, const QString& letter)
{
    return QStringLiteral("[Procedure ID] = %1 AND Type='%2'").arg(id).arg(letter);
}

// An empty result has two meanings, so `ok` tells them apart: true means that no row matched,
// false that the table could not be opened.
std::vector<dba::OwnershipRecord> ownershipRows(const QString& criteria, bool& ok)
{
    std::vector<dba::OwnershipRecord> rows;
    dba::RecordsetPtr rs;
    dba::OpenOwnership(rs, QStringLiteral("*"), criteria);
    ok = rs && rs->IsOpen();
    if (ok)
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchOwnership(rs));
    return rows;
}

// The approval stops before anything of it is recorded.
ApprovalOutcome stopped(const Approvable& item, qint32 id, const QString& what)
{
    // The item's word fills both places marked %1, so the message names the kind twice from one
    // argument.
    platform::prompter().MsgBox(QStringLiteral("The approval of %1 %2 stopped: %3\r\n\r\nYour approval was not "
                                               "recorded; the %1 stays awaiting approval.")
                                    .arg(item.word)
                                    .arg(id)
                                    .arg(what),
                                platform::Buttons::OK, platform::Icon::Exclamation, QString());
    return ApprovalOutcome::Stopped;
}

// The largest page an approval copies to its old version.
constexpr qint64 MaxKeptPageBytes = 256 * 1024 * 1024;

// The page copied whole to the old-version page, replacing an older copy;
// both are read and written through the output folder's own reader and
// writer, so neither a link in the page's place nor one in the copy's
// reaches outside it.
bool keepOldVersion(const QString& page, const QString& oldPage)
{
    // An empty name means there is nowhere to keep the page. The approval must not go on then,
    // since accepting the marks would leave no marked copy behind.
    if (oldPage.isEmpty())
        return false;
    const platform::ReadOutcome in = publish::ReadOutputFile(page, MaxKeptPageBytes);
    // The reason goes to the publish errors, from where the approval's own message picks it up
    // through lastPublishError.
    if (!in.error.isEmpty()) {
        publish::AddPublishError(QStringLiteral("Could not keep the old version of the page \"%1\": %2.")
                                     .arg(QDir::toNativeSeparators(page), in.error));
        return false;
    }
    const QString error = publish::WriteOutputFile(oldPage, in.bytes);
    if (!error.isEmpty()) {
        publish::AddPublishError(QStringLiteral("Could not write the page \"%1\": %2.")
                                     .arg(QDir::toNativeSeparators(oldPage), error));
        return false;
    }
    // It goes when the item no longer has a page.
    publish::RecordWrittenFile(oldPage);
    // Saved at once, so that the entry for the copy does not depend on a later publishing step.
    publish::SaveWrittenRecord();
    return true;
}

// `before` is the number of errors when the step began. With 3 before and 4 now, the last one is
// returned on a new line; with 3 and 3 the result is empty, so an older error is not given as the
// cause.
QString lastPublishError(qsizetype before)
{
    const QStringList& errors = publish::PublishRun.PublishErrors;
    return errors.size() > before ? QStringLiteral("\r\n") + errors.last() : QString();
}

// Queues the notice of the approved revision to every owner notified of
// changes; true when there was one.
bool notifyOwners(const Approvable& item, qint32 id)
{
    bool ok = false;
    const auto owners =
        ownershipRows(QStringLiteral("[Procedure ID]=%1 AND [Notified of Changes]<>False AND Type='%2'").arg(id).arg(item.letter),
                      ok);
    if (owners.empty())
        return false;
    dba::UpdatesRecord entry;
    // The log row must match item, type and revision together; without one the notice still goes
    // out, with a fixed sentence in place of the details.
    const bool logged = dba::GetUpdates(
        entry, QStringLiteral("[QP ID]=%1 AND Type='%2' And Revision=%3").arg(id).arg(item.letter).arg(item.revision));
    // Built once before the loop, as the text is the same for all recipients.
    const QString text = item.noticeHeading().html
                         + (logged ? publish::StoredHtml(u"Updates", u"Details", entry.Details)
                                   : QStringLiteral("There are no details available"));
    // One notice is queued per ownership row, not per distinct user.
    for (const dba::OwnershipRecord& o : owners) {
        dba::NotificationLogRecord notice;
        notice.Recipient = o.User;
        notice.Msg = text;
        notice.MsgType = item.noticeType;
        // Points the notice to its amendment-log row; 0 stands for none.
        notice.ItemID = logged ? entry.ID : 0;
        vrn_mail::QEmail(notice);
    }
    return true;
}

// Why an approval is refused: what it was given to is not what is stored.
const QString ChangedSinceSeen = QStringLiteral(
    "it was changed since you looked at it. Look at the changes again before you approve them.");

// The rows of the Ownership table that `criteria` selects, read inside the
// caller's transaction; throws, telling nothing, when they cannot be read.
std::vector<dba::OwnershipRecord> ownershipRowsNow(platform::Connection& c, const QString& criteria)
{
    std::vector<dba::OwnershipRecord> rows;
    // Opened on the transaction's own connection, so the rows are those the following writes of
    // the same transaction act on.
    const dba::RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT * FROM [Ownership] WHERE ") + criteria);
    for (; !rs->Eof(); rs->MoveNext()) {
        dba::OwnershipRecord o;
        dba::detail::readRow(o, dba::OwnershipTable(), *rs);
        rows.push_back(std::move(o));
    }
    return rows;
}

// Returns early at the first step that fails. While others are outstanding it writes just the
// owner's rows; for the last approver it writes the page, keeps the copy and then stores the item
// and the owner's rows together. `seen` may be empty, which leaves out the comparison with what
// the approver looked at.
ApprovalOutcome approve(const dba::OwnershipRecord& owner, qint32 id, Approvable& item, const QByteArray& seen)
{
    // Can select several rows, since a user may own the same item more than once; they are all
    // approved together.
    const QString mine =
        QStringLiteral("User='%1' AND [Procedure ID] = %2 AND Type='%3'").arg(dba::SQLQuote(owner.User)).arg(id).arg(item.letter);
    bool ok = false;
    // Checked before any write or message, so a user who owns nothing here ends silently. A failed
    // read is kept apart from that and stops the approval with a message.
    if (ownershipRows(mine, ok).empty())
        return ok ? ApprovalOutcome::NotAnOwner : stopped(item, id, QStringLiteral("your ownership could not be read."));
    // The owner's own rows are left out because this call is approving them; counting them would
    // keep the last approver from ever completing the item.
    const QString othersCriteria = QStringLiteral("(%1) AND ([Changes Approved] = False) AND "
                                                  "([Approves Changes]<>False) AND User<>'%2'")
                                       .arg(itemCriteria(id, item.letter), dba::SQLQuote(owner.User));
    // Everything an approval writes is judged under the lock, from the rows
    // as they are then: the content approved, the owner's rows, the
    // approvals still outstanding.
    bool changed = false;
    // An empty digest to compare with means no check. A difference is thrown, so that the
    // transaction body ends before its writes, and `changed` notes the cause for the code after
    // the transaction.
    auto sameContent = [&changed](const QByteArray& now, const QByteArray& approved) {
        if (!approved.isEmpty() && now != approved) {
            changed = true;
            throw platform::DbError(ChangedSinceSeen);
        }
    };
    auto recordApproval = [&mine](platform::Connection& c) {
        // Each of the owner's rows by its own [ID], and its approval alone.
        for (const dba::OwnershipRecord& o : ownershipRowsNow(c, mine)) {
            // The row as read is kept beside the altered copy, because WriteChanged is given both.
            dba::OwnershipRecord approved = o;
            approved.ChangesApproved = true;
            dba::WriteChanged(c, dba::OwnershipTable(), o, approved);
        }
    };

    // Counts rows, not people: another user with two outstanding rows adds 2.
    std::size_t others = 0;
    // Writes nothing when no other approval is outstanding. The owner's row is then left for the
    // second transaction, so that a failing page step cannot leave it approved while the item is
    // not.
    QString error = WriteInOneTransaction([&](platform::Connection& c) {
        if (!seen.isEmpty())
            sameContent(item.contentNow(c), seen);
        others = ownershipRowsNow(c, othersCriteria).size();
        if (others > 0)
            recordApproval(c);
    });
    // Tested before the error text, so that a content change gets its own message rather than the
    // one for a failed write.
    if (changed)
        return stopped(item, id, ChangedSinceSeen);
    if (!error.isEmpty())
        return stopped(item, id, QStringLiteral("your approval could not be written:\r\n") + error);
    // With approvers A, B and C owning one row each, A finds 2 others and B finds 1, and both end
    // here; C finds 0 and goes on to complete the item.
    if (others > 0) {
        item.recordedFlags();
        platform::prompter().MsgBox(QStringLiteral("There are %1 Approvals required before the new version of this "
                                                   "%2 will be cleared of revision marks and published")
                                        .arg(others)
                                        .arg(item.word),
                                    platform::Buttons::OK, platform::Icon::None, QString());
        return ApprovalOutcome::Recorded;
    }

    // From here on the item's paths, revision and digest are set; the steps below rely on them.
    if (!item.read()) {
        platform::prompter().MsgBox(item.missing, platform::Buttons::OK, platform::Icon::None, QString());
        return ApprovalOutcome::Stopped;
    }
    // The item was read anew after the first transaction, so it is compared again; otherwise the
    // page could be written from text the approver has not seen.
    if (!seen.isEmpty() && item.contentRead != seen)
        return stopped(item, id, ChangedSinceSeen);
    // The page as it stands now, with its marks, is the record of this revision.
    publish::EnsureOutputLayout();
    // Taken before both page steps, so that either message can add the error that its step has
    // just caused.
    const qsizetype errorsBefore = publish::PublishRun.PublishErrors.size();
    // Page files are not part of a database transaction, so they are written before it: a failure
    // here leaves the rows untouched, and a repeated approval replaces the old copy.
    if (!item.writePage())
        return stopped(item, id, QStringLiteral("its page with the revision marks could not be written.")
                                     + lastPublishError(errorsBefore));
    if (!keepOldVersion(item.pagePath, item.oldPagePath))
        return stopped(item, id, QStringLiteral("its page could not be kept as the old version \"%1\".")
                                     .arg(item.oldPagePath)
                                     + lastPublishError(errorsBefore));
    // Approved only as the page shows it: content saved since it was read
    // waits for approval again.
    error = WriteInOneTransaction([&](platform::Connection& c) {
        // Compares with the digest the page was written from, not with `seen`, so the kept page
        // and the accepted text belong together even when the caller gave no digest.
        sameContent(item.contentNow(c), item.contentRead);
        recordApproval(c);
        item.writeApproved(c);
    });
    if (changed)
        return stopped(item, id, ChangedSinceSeen);
    if (!error.isEmpty())
        return stopped(item, id, QStringLiteral("the approved %1 could not be written:\r\n").arg(item.word) + error);
    // Set before the notices and the training reset, neither of which can undo the stored
    // approval.
    item.approvedFlags();

    // notifyOwners stands first in the condition because it does the queuing; the tests after it
    // decide just whether the queue is sent now. With the setting off, a process notice stays
    // queued.
    if (notifyOwners(item, id) && vrn_mail::Mail.MailPending
        && (item.sendAlways
            || platform::SettingToBool(platform::GetSetting(platform::AppTitle(), QStringLiteral("Settings"),
                                                            QStringLiteral("Email Notify"), QStringLiteral("False")))))
        vrn_mail::SendEmail();
    // A failure here shows its own message and leaves the outcome Completed, as the approval is
    // already stored.
    ResetOwnerTraining(id, item.letter == QLatin1String("P") ? 1 : 0);
    return ApprovalOutcome::Completed;
}

} // namespace

// Document 12 at revision 3 gives "documents/old_doc12_3.html" below the output folder. The
// folder's name is joined without a separator, so it must end with one.
QString OldDocumentPagePath(qint32 documentId, qint32 revision)
{
    const QString folder = publish::GetFileName(publish::OutputFolder);
    // Without this test the result would be a relative path, which names a place outside the
    // output folder.
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("documents/old_doc%1_%2.html").arg(documentId).arg(revision);
}

// The callbacks hold the local record by reference, which is sound because `approve` runs them all
// before this function returns.
ApprovalOutcome Process_ApproveChanges(const dba::OwnershipRecord& owner, qint32 processId, const QByteArray& seen)
{
    const auto& table = dba::QualityProceduresTable();
    dba::QualityProceduresRecord p;
    p.ID = processId;
    Approvable item;
    item.letter = QStringLiteral("P");
    item.word = QStringLiteral("process");
    item.missing = QStringLiteral("Could not locate Quality Process to approve");
    // Loads the record the other callbacks share. A process at revision 5 has its old page named
    // with 4, while a document at revision 5 uses 5.
    item.read = [&] {
        if (!dba::GetQualityProcedures(p))
            return false;
        item.contentRead = dba::ContentDigest(table, p);
        item.revision = p.Revision;
        item.pagePath = publish::GetFileName(publish::ProcessPage, processId);
        // Named after the revision before the one approved.
        item.oldPagePath = publish::GetFileName(publish::OldProcessPage, processId, p.Revision - 1);
        return true;
    };
    item.writePage = [&] { return vrn_pages::HTML_Procedure(p, item.pagePath, false); };
    // The row is read again through the transaction's connection, with the record read earlier
    // telling which one.
    item.contentNow = [&](platform::Connection& c) {
        return dba::ContentDigest(table, dba::ReadToWrite(c, table, p));
    };
    item.writeApproved = [&](platform::Connection& c) {
        // The marks are accepted on the row as stored now, not on the copy read before the page
        // was written, so columns outside the compared content are not set back to older values.
        const dba::QualityProceduresRecord now = dba::ReadToWrite(c, table, p);
        dba::QualityProceduresRecord approved = now;
        approved.MethodAndCommunication = platform::RevisedText::AcceptRevisions(now.MethodAndCommunication);
        approved.Reason = platform::RevisedText::AcceptRevisions(now.Reason);
        approved.Scope = platform::RevisedText::AcceptRevisions(now.Scope);
        approved.Approved = true;
        dba::WriteChanged(c, table, now, approved);
    };
    item.recordedFlags = [processId] { publish::Changed(vrn_main::Change::ProcessOwners, processId); };
    item.approvedFlags = [processId] { publish::Changed(vrn_main::Change::ProcessApproved, processId); };
    // Uses the title, so it must not run before `read` has filled the record.
    item.noticeHeading = [&] {
        return publish::fragment("<B>Quality Process Changed: %1 - %2</B><Br>", processId, p.Title);
    };
    item.noticeType = vrn_mail::ProcessRevised;
    return approve(owner, processId, item, seen);
}

// Follows the same path as a process, but has one marked text instead of three, ends the draft
// state and sends its notices at once.
ApprovalOutcome Document_ApproveChanges(const dba::OwnershipRecord& owner, qint32 documentId, const QByteArray& seen)
{
    const auto& table = dba::DocumentsTable();
    dba::DocumentsRecord d;
    d.ID = documentId;
    Approvable item;
    item.letter = QStringLiteral("D");
    item.word = QStringLiteral("document");
    item.missing = QStringLiteral("Could not locate Quality Document to approve");
    item.read = [&] {
        if (!dba::GetDocuments(d))
            return false;
        item.contentRead = dba::ContentDigest(table, d);
        item.revision = d.Revision;
        // A document without a page name gets an empty path; joining regardless would give the
        // folder itself as the page.
        const QString name = vrn_pages::DocumentPageName(d);
        item.pagePath = name.isEmpty() ? QString() : publish::GetFileName(publish::DocumentsFolder) + name;
        // Named after the revision approved.
        item.oldPagePath = OldDocumentPagePath(documentId, d.Revision);
        return true;
    };
    item.writePage = [&] { return vrn_pages::HTML_Document(d); };
    item.contentNow = [&](platform::Connection& c) {
        return dba::ContentDigest(table, dba::ReadToWrite(c, table, d));
    };
    item.writeApproved = [&](platform::Connection& c) {
        const dba::DocumentsRecord now = dba::ReadToWrite(c, table, d);
        dba::DocumentsRecord approved = now;
        approved.Details = platform::RevisedText::AcceptRevisions(now.Details);
        approved.Approved = true;
        // Outstanding approvals are listed for rows that are no draft, so an approved document
        // must not keep this mark.
        approved.Draft = false;
        dba::WriteChanged(c, table, now, approved);
    };
    item.recordedFlags = [documentId] { publish::Changed(vrn_main::Change::DocumentOwners, documentId); };
    item.approvedFlags = [documentId] { publish::Changed(vrn_main::Change::DocumentApproved, documentId); };
    item.noticeHeading = [&] {
        return publish::fragment("<B>Quality Document Changed: %1 - %2</B><Br><Br>", documentId, d.DocumentTitle);
    };
    item.noticeType = vrn_mail::DocumentRevised;
    item.sendAlways = true;
    return approve(owner, documentId, item, seen);
}

// Kind 1 means a process and any other value a document. Also run as the last step of a completed
// approval, since the owners were trained on the earlier revision.
bool ResetOwnerTraining(qint32 itemId, qint16 kind)
{
    const QString letter = OwnerTypeLetter(kind == 1 ? ProcessItem : DocumentItem);
    // Flagged before the rows are read or written, so the flag stands even when the reset fails.
    if (kind == 1)
        publish::Changed(vrn_main::Change::ProcessOwners, itemId);
    else
        publish::Changed(vrn_main::Change::DocumentOwners, itemId);
    bool ok = false;
    const std::vector<dba::OwnershipRecord> rows = ownershipRows(itemCriteria(itemId, letter), ok);
    // A failed read takes the same way out as a failed write: one text, empty on success, decides
    // both message and result.
    QString error = ok ? QString() : QStringLiteral("The owners could not be read.");
    if (ok)
        error = WriteInOneTransaction([&rows](platform::Connection& c) {
            for (const dba::OwnershipRecord& o : rows) {
                // Owners without a training need keep their mark, as there is nothing for them to
                // repeat.
                if (!o.TrainingNeed)
                    continue;
                dba::OwnershipRecord untrained = o;
                untrained.Trained = false;
                dba::WriteChanged(c, dba::OwnershipTable(), o, untrained);
            }
        });
    if (error.isEmpty())
        return true;
    platform::Message(QStringLiteral("The training of the owners of %1 %2 could not be reset:\r\n%3")
                          .arg(kind == 1 ? QStringLiteral("process") : QStringLiteral("document"))
                          .arg(itemId)
                          .arg(error));
    return false;
}

// Gives one entry per ownership row, so an item awaiting three approvers appears three times. A
// kind that is neither process nor document gives an empty list.
std::vector<OutstandingApproval> OutstandingApprovals(int kind, const QString& user, const QString& order)
{
    QString criteria = QStringLiteral("([Changes Approved]=False) AND ([Approves Changes]<>False) AND (Draft=False)");
    // "All" is taken as a word of its own here and not looked up as a user name.
    if (!user.isEmpty() && user != QLatin1String("All"))
        criteria += QStringLiteral(" AND (User='%1')").arg(dba::SQLQuote(user));
    criteria += QStringLiteral(" AND (Type='%1')").arg(OwnerTypeLetter(kind));
    std::vector<OutstandingApproval> rows;
    dba::RecordsetPtr rs;
    // What each item holds as it is listed, read once per item.
    std::map<qint32, QByteArray> contents;
    // Looks the digest up by item number alone, which is enough because one call handles a single
    // kind. Entries of the same item thus carry the same digest.
    auto content = [&contents, kind](qint32 id) {
        auto it = contents.find(id);
        if (it == contents.end()) {
            QByteArray digest;
            if (kind == ProcessItem) {
                dba::QualityProceduresRecord p;
                p.ID = id;
                if (dba::GetQualityProcedures(p))
                    digest = dba::ContentDigest(dba::QualityProceduresTable(), p);
            } else {
                dba::DocumentsRecord d;
                d.ID = id;
                if (dba::GetDocuments(d))
                    digest = dba::ContentDigest(dba::DocumentsTable(), d);
            }
            // An item that could not be read is stored too, with an empty digest, so it is not
            // tried again for its next owner.
            it = contents.emplace(id, digest).first;
        }
        return it->second;
    };
    if (kind == ProcessItem) {
        // The recordset is touched only when the open reports rows.
        if (dba::OpenQP_IJ_Ownership(rs, QStringLiteral("*"), criteria, order) > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                const dba::QP_IJ_OwnershipRecord r = dba::FetchQP_IJ_Ownership(rs);
                rows.push_back({kind, r.ID, r.Title, r.Scope, r.User, r.Revision, r.DateChanged, QString(), content(r.ID)});
            }
    } else if (kind == DocumentItem) {
        if (dba::OpenDocs_IJ_Ownership(rs, QStringLiteral("*"), criteria, order) > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                const dba::Docs_IJ_OwnershipRecord r = dba::FetchDocs_IJ_Ownership(rs);
                rows.push_back(
                    {kind, r.ID, r.Title, r.Scope, r.User, r.Revision, r.DateChanged, r.FileName, content(r.ID)});
            }
    }
    return rows;
}

namespace {

// The [ID]s of a table's approved rows, in one read: the list asks for every
// owner's item.
QSet<qint32> approvedIds(const QString& table)
{
    QSet<qint32> ids;
    // Compares with 0 rather than with one value for true, so any nonzero mark counts as approved.
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT [ID] FROM [") + table
                                                                   + QStringLiteral("] WHERE [Approved] <> 0"));
    for (; !rs->Eof(); rs->MoveNext())
        ids.insert(dba::ToLong(rs->Value(0), QStringLiteral("ID")));
    return ids;
}

} // namespace

std::vector<TrainingNeed> OpenTrainingNeeds()
{
    std::vector<TrainingNeed> needs;
    // Both sets are read before the loop, which then decides each row in memory instead of
    // querying its item.
    const QSet<qint32> approvedProcesses = approvedIds(QStringLiteral("Quality Procedures"));
    const QSet<qint32> approvedDocuments = approvedIds(QStringLiteral("Documents"));
    bool ok = false;
    const auto rows = ownershipRows(QStringLiteral("[Training Need]<>False And Trained=False"), ok);
    // The owner's training group, by its [ID]; none when it is no entry of the training needs.
    std::map<qint32, std::optional<QString>> groups;
    for (const dba::OwnershipRecord& o : rows) {
        // Groups are looked up once each. A group that is not found is remembered as an empty
        // optional, which differs from a group whose name is an empty text.
        auto g = groups.find(o.TrainingGroup);
        if (g == groups.end()) {
            dba::GroupsRecord group;
            std::optional<QString> name;
            if (dba::GetGroups(group, QStringLiteral("[ID]=%1 AND [Group Type]='TNA'").arg(o.TrainingGroup)))
                name = group.GroupName;
            g = groups.emplace(o.TrainingGroup, name).first;
        }
        // A need whose group is not among the training needs is left out of the list altogether.
        if (!g->second)
            continue;
        bool listed = false;
        // Processes and documents must be approved to be listed, "R" rows need no approval, and a
        // row of another type is dropped.
        if (o.Type == QLatin1String("P"))
            listed = approvedProcesses.contains(o.ProcedureID);
        else if (o.Type == QLatin1String("D"))
            listed = approvedDocuments.contains(o.ProcedureID);
        else if (o.Type == QLatin1String("R"))
            listed = true;
        if (listed)
            needs.push_back({o.ID, o.ProcedureID, o.Type, *g->second, o.User, o.Scope});
    }
    return needs;
}

// The transaction body notes what it met in `found`, and the messages follow after it has ended,
// so no message box is open while the lock is held.
bool CompleteTraining(qint32 ownershipId)
{
    // Judged under the write lock: another user may have completed the
    // training, or removed the need, since the list showed it.
    enum class Found { Open, Gone, Trained, Recorded } found = Found::Open;
    const QString error = WriteInOneTransaction([&](platform::Connection& c) {
        // Set again at the start of the body, so that a result from an earlier run of it could not
        // linger.
        found = Found::Open;
        dba::OwnershipRecord o;
        o.ID = ownershipId;
        // Returning without a throw ends the body normally with nothing written; `found` then
        // tells this case from a database error.
        if (!dba::GetOwnership(o)) {
            found = Found::Gone;
            return;
        }
        if (o.Trained) {
            found = Found::Trained;
            return;
        }
        // Copied before the mark is set, since WriteChanged needs the row as it was stored.
        const dba::OwnershipRecord stored = o;
        o.Trained = true;
        // Stays 0 when the item itself cannot be read; the training is then recorded with revision
        // 0.
        qint32 revision = 0;
        if (o.Type == QLatin1String("D")) {
            dba::DocumentsRecord d;
            d.ID = o.ProcedureID;
            if (dba::GetDocuments(d))
                revision = d.Revision;
        } else if (o.Type == QLatin1String("P")) {
            dba::QualityProceduresRecord p;
            p.ID = o.ProcedureID;
            if (dba::GetQualityProcedures(p))
                revision = p.Revision;
        } else if (o.Type == QLatin1String("R")) {
            dba::FormsRecord f;
            f.ID = o.ProcedureID;
            if (dba::GetForms(f))
                revision = f.Revision;
        }
        // Done before looking for an existing training, so the need is closed in both cases, with
        // a new training row or without.
        dba::WriteChanged(c, dba::OwnershipTable(), stored, o);
        // The need is met by a training of this revision recorded another
        // way: one row for it is enough.
        dba::TrainingRecord same;
        // The values go in through one call as texts, so a user name containing something like %4
        // is not itself taken for a placeholder. The owner's training group is part of the match:
        // the same revision trained under another group does not count.
        if (dba::GetTraining(same, QStringLiteral("[QPID]=%1 AND [Type]='%2' AND [User]='%3' AND [Level ID]=%4 AND "
                                                  "[Revision]=%5 AND [Completed]<>0")
                                       .arg(QString::number(o.ProcedureID), dba::SQLQuote(o.Type),
                                            dba::SQLQuote(o.User), QString::number(o.TrainingGroup),
                                            QString::number(revision)))) {
            found = Found::Recorded;
            return;
        }
        c.Execute(dba::InsertText(dba::TrainingTable(),
                                  CompletedTraining(o.ProcedureID, o.Type, o.User, o.TrainingGroup, revision), false));
    });
    // On an error `found` may hold any value, so it is looked at only after this test.
    if (!error.isEmpty()) {
        platform::Message(QStringLiteral("The training could not be recorded:\r\n") + error);
        return false;
    }
    // Gone and Trained wrote nothing and give false. Recorded and Open both marked the row, so
    // they go on to the change flag and give true.
    switch (found) {
    case Found::Gone:
        platform::Message(QStringLiteral("This training need was removed by another user meanwhile, so no training "
                                         "was recorded."));
        return false;
    case Found::Trained:
        platform::Message(QStringLiteral("This training was marked complete by another user meanwhile: it is not "
                                         "recorded again."));
        return false;
    case Found::Recorded:
        platform::Message(QStringLiteral("This training was recorded already for the current revision, so it is "
                                         "not recorded again: the training need is marked complete."));
        break;
    case Found::Open:
        break;
    }
    publish::Changed(vrn_main::Change::OwnerTraining);
    return true;
}

} // namespace vrn_changes
