/*
 * Builds the notices that the system raises from its own records, and the table cell that shows
 * who was notified. The approval and audit notices walk a query's rows, start a new table when the
 * person changes and hand the result to QEmail; both depend on the rows of one person standing
 * together. Form changes go straight into the notification log, one row for each ownership row
 * found. The cell is drawn by one helper from log rows, which come from a query for a single item
 * or from a set read in advance for many.
 */
#include "mail/notices.h"

#include "core/helpers.h"
#include "data/records.h"
#include "mail/queue.h"
#include "publish/html.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/storedtext.h"

#include <algorithm>

namespace vrn_mail {

namespace {

using publish::CrLf;
using publish::raw;

// The columns the approval notices read of both saved queries.
struct Outstanding {
    qint32 id;
    QString title;
    QString user;
    qint32 revision;
};

// What differs between the process and the document notice. The HTML pieces are written to the
// page as they stand, so they must be complete markup.
struct ApprovalKind {
    qint16 msgType;
    const char* type; // of the amendment-log entry
    const char* htmlFirst;
    const char* plainFirst;
    const char* idHeading;
    const char* titleHeading;
    // Opens the cell only; notifyApprovals adds the title and the closing tag.
    const char* titleCell;
    const char* plainHeading;
};

const ApprovalKind processes{ProcessDueForApproval,
                             "P",
                             "<B>The following Process(s) are overdue for approval:</B><BR><BR>",
                             "The following Process(s) are overdue for approval:",
                             "  <TD WIDTH=6%><B>QP ID</B></TD>",
                             "  <TD WIDTH=20%><B>Process Title</B></TD>",
                             "  <TD WIDTH=10%>",
                             "| QP ID  | Process Title                 | Date Revised      |"};
const ApprovalKind documents{DocumentDueForApproval,
                             "D",
                             "<B>The following Document(s) are overdue for approval:</B><BR><BR>",
                             "The following Document(s) are overdue for approval:",
                             "  <TD WIDTH=6%><B>Doc ID</B></TD>",
                             "  <TD WIDTH=20%><B>Document Title</B></TD>",
                             "  <TD WIDTH=20%>",
                             "| DOC ID | Document Title                | Date Revised      |"};

const QString outstandingCriteria =
    QStringLiteral("Approved = False And [Approves Changes] <> False And [Changes Approved] = False");

// The outstanding approvals of one saved query, in the query's order.
template <class R>
std::vector<Outstanding> outstanding(qint32 (*open)(dba::RecordsetPtr&, const QString&, const QString&, const QString&),
                                     R (*fetch)(const dba::RecordsetPtr&))
{
    // A count of 0 or less from `open` leaves the list empty, and the callers then queue nothing.
    // R is deduced from `fetch`, so any record type with ID, Title, User and Revision will do.
    std::vector<Outstanding> rows;
    dba::RecordsetPtr rs;
    if (open(rs, QStringLiteral("*"), outstandingCriteria, QString()) > 0)
        for (; !rs->Eof(); rs->MoveNext()) {
            const R r = fetch(rs);
            rows.push_back({r.ID, r.Title, r.User, qint32(r.Revision)});
        }
    return rows;
}

void notifyApprovals(const ApprovalKind& kind, const std::vector<Outstanding>& rows)
{
    // The setting only decides which text is queued: the HTML and the plain form are built side by
    // side for every row.
    const bool html = vrn_main::Company.SysSettings.HTMLFormat;
    publish::PageText h;
    QString plain;
    qint32 itemKey = 0;
    // Works on the enclosing variables by reference, so it takes the table, text and key as they
    // are at the call. It also closes the table and must therefore run once per approver, after
    // the last row.
    auto queue = [&](const QString& recipient) {
        h.line("</TABLE>");
        dba::NotificationLogRecord notice;
        notice.Recipient = recipient;
        notice.MsgType = kind.msgType;
        notice.Msg = html ? h.html() : plain;
        notice.ItemID = itemKey;
        QEmail(notice);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Outstanding& row = rows[i];
        // A group starts where the user differs from the row before. Rows A, A, B give two
        // notices; A, B, A would give three, so the order of the query matters.
        if (i == 0 || row.user != rows[i - 1].user) {
            h = publish::PageText();
            h.rawLine(QString::fromLatin1(kind.htmlFirst));
            h.line("<TABLE Border=0 Class=\"Border\" Width=100%>").line(" <TR>");
            h.rawLine(QString::fromLatin1(kind.idHeading)).rawLine(QString::fromLatin1(kind.titleHeading));
            h.line("  <TD WIDTH=10%><B>Date<Br>Revised</B></TD>").line("  <TD><B>Details</B></TD>").line(" </TR>");
            plain = QString::fromLatin1(kind.plainFirst) + CrLf + QString::fromLatin1(kind.plainHeading) + CrLf;
            // Without this reset a higher key from the approver before would carry over into this
            // one's notice.
            itemKey = 0;
        }
        dba::UpdatesRecord entry;
        const QString criteria = QStringLiteral("[QP ID]=") + QString::number(row.id) + QStringLiteral(" And Type='")
                                 + QString::fromLatin1(kind.type) + QStringLiteral("' And Revision=")
                                 + QString::number(row.revision);
        // These stand in when the amendment log has no entry for this revision: the item is still
        // listed, with the present time as its date, and adds nothing to the key. If no item of an
        // approver has an entry, the notice goes out with ItemID 0.
        QDateTime date = dba::Now();
        QString details = QStringLiteral("Details not available");
        // The key is the highest entry ID among the approver's items: entries 41, 57 and 50 give
        // 57. A newer amendment raises it, and so the notice gets a new key.
        if (dba::GetUpdates(entry, criteria)) {
            date = entry.Date;
            details = entry.Details;
            // The same approver with the same outstanding items gives the same key.
            itemKey = std::max(itemKey, entry.ID);
        }
        const QString dateText = publish::GeneralDateText(date);
        h.line(" <TR>").line("  <TD WIDTH=6%>%1</TD>", row.id);
        h.raw(QString::fromLatin1(kind.titleCell)).line("%1</TD>", row.title);
        h.line("  <TD WIDTH=10%>%1</TD>", dateText);
        // StoredHtml already returns markup, so raw keeps it from being escaped a second time; the
        // title above goes in as plain text.
        h.line("  <TD>%1</TD>", raw(publish::StoredHtml(u"Updates", u"Details", details)));
        h.line(" </TR>");
        // The widths 6 and 29 are those of the columns in plainHeading; change them together. The
        // details follow on lines of their own, outside the columns.
        plain += QStringLiteral("| ") + Pad(QString::number(row.id), QStringLiteral(" "), 6, true)
                 + QStringLiteral(" | ") + Pad(row.title, QStringLiteral(" "), 29, false) + QStringLiteral(" | ")
                 + dateText + QStringLiteral(" |") + CrLf + QStringLiteral("Details: ") + CrLf + details + CrLf;
        // Looks ahead for the end of the group. The test for the last row must come first, since
        // rows[i + 1] does not exist there.
        if (i + 1 == rows.size() || rows[i + 1].user != row.user)
            queue(row.user);
    }
}

} // namespace

void NotifyOutstandingQPApprovals()
{
    notifyApprovals(processes, outstanding(&dba::OpenQP_IJ_Ownership, &dba::FetchQP_IJ_Ownership));
}

void NotifyOutstandingDocApprovals()
{
    notifyApprovals(documents, outstanding(&dba::OpenDocs_IJ_Ownership, &dba::FetchDocs_IJ_Ownership));
}

void NotifyOverDueAudits()
{
    dba::RecordsetPtr rs;
    // The comparison is strict, so an audit planned for today is not yet overdue.
    const QString criteria = QStringLiteral("[Audit Date] < ") + dba::JetDateLiteral(dba::Today())
                             + QStringLiteral(" AND [Audit Complete]=False");
    // Sorting by auditor first keeps each auditor's rows together, which the change test in the
    // loop needs; the date then puts the oldest audit on top.
    if (dba::OpenQP_IJ_Audits(rs, QStringLiteral("*"), criteria, QStringLiteral("Auditor, [Audit Date]")) <= 0)
        return;
    publish::PageText text;
    QString previous;
    for (; !rs->Eof(); rs->MoveNext()) {
        const dba::QP_IJ_AuditsRecord audit = dba::FetchQP_IJ_Audits(rs);
        // The table is begun anew for another auditor only and otherwise keeps growing. Audits 11,
        // 12 and 15 of one auditor give three notices, listing one, two and three audits.
        if (audit.Auditor != previous) {
            text = publish::PageText();
            text.add("The following Audits are now overdue:<Br><Br>");
            text.line("<TABLE Border=0 Class=\"Border\" Width=100%>").line(" <TR>");
            text.line("  <TD width=20%><B>Audit ID</B></TD>").line("  <TD width=65%><B>QP Title</B></TD>");
            text.line("  <TD><B>Auditor</B></TD>").line(" </TR>");
        }
        previous = audit.Auditor;
        text.line(" <TR>").line("  <TD>%1</TD>", audit.AuditID);
        // A draft process has no page to go to: its title alone.
        if (publish::ProcessPagePublished(audit.ID))
            text.line("  <TD>%1</TD>",
                      raw(publish::HTML_Link(publish::GetFileName(publish::ProcessPage, audit.ID),
                                             publish::HtmlEscape(audit.Title), QString(), QString(), QString(), false)));
        else
            text.line("  <TD>%1</TD>", audit.Title);
        text.line("  <TD>%1</TD>", audit.Auditor).line(" </TR>");
        dba::NotificationLogRecord notice;
        notice.Recipient = audit.Auditor;
        notice.MsgType = AuditsOverdue;
        // The audit's own ID is the key here, which is why a notice is queued for each row and not
        // one per auditor as for the approvals.
        notice.ItemID = audit.AuditID;
        notice.Msg = text.html();
        QEmail(notice);
    }
}

void NotifyFormsUpdate(const dba::UpdatesRecord& entry)
{
    // Type 'R' narrows the ownership rows to those of forms; the entry's QPID holds the form's ID
    // here.
    const QString criteria = QStringLiteral("[Type]='R' AND [Procedure ID]=") + QString::number(entry.QPID);
    QStringList owners;
    dba::RecordsetPtr rs;
    if (dba::OpenOwnership(rs, QStringLiteral("*"), criteria) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            owners << dba::FetchOwnership(rs).User;
    // A form without owners leaves no trace in the log.
    if (owners.isEmpty())
        return;

    // Built once for all owners, since the text names the whole list of recipients; the owners
    // must therefore be collected before this point.
    publish::PageText m;
    m.add("The following form has been changed.<BR><BR><TABLE WIDTH = 100% BORDER=1><TR>");
    m.add("<TD colspan=6><B>Recipients for form %1:</B> %2</TD></TR>", entry.FileTitle,
          owners.join(QStringLiteral(", ")));
    m.add("<TR><TD><B>Form ID:</B></TD><TD>%1</TD><TD><B>Title:</B></TD><TD>%2</TD>", entry.QPID, entry.FileTitle);
    m.add("<TD><B>Revision:</B></TD><TD><B>%1</B></TD></TR>", entry.Revision);
    m.add("<TR><TD><B>Details:</B></TD><TD>%1</TD><TD><B>Date:</B></TD><TD>%2</TD>", raw(publish::StoredHtml(u"Updates", u"Details", entry.Details)),
          publish::GeneralDateText(entry.Date));
    m.add("<TD><B>User:</B></TD><TD>%1</TD></TR></TABLE>", entry.UserID);

    // An owner with two ownership rows for the form gets two notices, as the list is not reduced
    // to distinct names.
    for (const QString& owner : owners) {
        dba::NotificationLogRecord notice;
        notice.Date = dba::Now();
        // This is the ID of the amendment entry, not of the form, so two changes to one form stay
        // apart in the log. A lookup of these notices must use the same ID.
        notice.ItemID = entry.ID;
        notice.Msg = m.html();
        notice.MsgType = FormChanged;
        notice.Recipient = owner;
        dba::InsertNotificationLog(notice, true);
    }
}

namespace {

// The envelope cell of an item's notices, in date order.
QString notifiedCell(const std::vector<dba::NotificationLogRecord>& rows, const QString& pagePath)
{
    QStringList lines;
    // One row without Success is enough to turn the envelope red: with two rows sent and one not,
    // the red image is shown and that one line ends in " | Failed".
    bool allSent = true;
    for (const dba::NotificationLogRecord& row : rows) {
        lines << row.Recipient + QStringLiteral(" | ") + publish::GeneralDateText(row.Date)
                     + (row.Success ? QString() : QStringLiteral(" | Failed"));
        allSent = allSent && row.Success;
    }
    // Must come before the image is chosen: with no rows allSent is still true, and an item nobody
    // was told about would show the envelope of a sent one.
    if (lines.isEmpty())
        return QStringLiteral("<TD ALIGN=CENTER>-</TD>");
    QString image = publish::GetFileName(publish::OutputFolder) + QStringLiteral("css/")
                    + vrn_main::Company.SysSettings.Scheme
                    + (allSent ? QStringLiteral("/main/envelope.gif") : QStringLiteral("/main/envelopered.gif"));
    // Done after the full path is complete, because the relative path is worked out between two
    // full ones.
    if (!pagePath.isEmpty())
        image = vrn_main::GetRelativePath(image, pagePath);
    publish::PageText cell;
    // The lines are joined by line breaks, so the tooltip has one line per notice.
    cell.line("<TD ALIGN=CENTER><IMG SRC= \"%1\" TITLE=\"%2\"></TD>", publish::url(image),
              publish::attr(lines.join(CrLf)));
    return cell.html();
}

} // namespace

QString GetNotifiedStr(qint32 itemId, qint32 messageType, const QString& pagePath)
{
    dba::RecordsetPtr rs;
    // Both parts are needed: item IDs come from different tables, and the same number can stand
    // for an audit and for an amendment entry.
    const QString criteria = QStringLiteral("MsgType=") + QString::number(messageType)
                             + QStringLiteral(" AND [Item ID]=") + QString::number(itemId);
    std::vector<dba::NotificationLogRecord> rows;
    if (dba::OpenNotificationLog(rs, QStringLiteral("*"), criteria, QStringLiteral("[Date]")) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchNotificationLog(rs));
    return notifiedCell(rows, pagePath);
}

NotifiedCells::NotifiedCells(const QList<qint32>& itemIds)
{
    // In slices, so that no statement grows past what the engine takes.
    constexpr qsizetype Slice = 500;
    // 1200 items are read in three queries of 500, 500 and 200; an empty list runs none, so the IN
    // list is never empty. The IDs should be distinct: one that falls into two slices would have
    // its notices read, and shown, twice.
    for (qsizetype from = 0; from < itemIds.size(); from += Slice) {
        QStringList ids;
        for (qsizetype i = from; i < std::min(itemIds.size(), from + Slice); ++i)
            ids << QString::number(itemIds[i]);
        dba::RecordsetPtr rs;
        if (dba::OpenNotificationLog(rs, QStringLiteral("*"),
                                     QStringLiteral("[Item ID] IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')'),
                                     QStringLiteral("[Date]"))
            > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                dba::NotificationLogRecord row = dba::FetchNotificationLog(rs);
                // All types of an item are read at once and parted here by the key. Rows are
                // appended as they arrive, so each list keeps the date order of the query. The
                // cast makes the key match the qint32 pair used for the lookup.
                rows_[qMakePair(row.ItemID, qint32(row.MsgType))].push_back(std::move(row));
            }
    }
}

QString NotifiedCells::Cell(qint32 itemId, qint32 messageType, const QString& pagePath) const
{
    // A lasting empty list lets both branches below yield a reference, so no rows are copied. An
    // item with no notices, or one not given to the constructor, thus ends as "-".
    static const std::vector<dba::NotificationLogRecord> none;
    // The cells show the log as it was when the object was made; notices queued since then do not
    // appear. constFind adds no entry for a key that is not there.
    const auto found = rows_.constFind(qMakePair(itemId, messageType));
    return notifiedCell(found == rows_.cend() ? none : *found, pagePath);
}

} // namespace vrn_mail
