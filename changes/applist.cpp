/*
 * Builds the page that lists processes and documents still awaiting approval, and writes it
 * together with its frame. PublishApprovalList collects the HTML in one PageText, which the
 * process section and then the document section append to in page order. Each section fetches its
 * outstanding rows, loads the matching amendment-log entries in bulk through summaries, and then
 * looks up each row's text with changeSummary. The page's own file name is passed down to both
 * sections because their links are made relative to it.
 */
#include "changes/applist.h"

#include "changes/approval.h"
#include "changes/ownership.h"
#include "core/helpers.h"
#include "data/records.h"
#include "pages/common.h"
#include "pages/documents.h"
#include "publish/docnames.h"
#include "publish/html.h"
#include "publish/storedtext.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/tables.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <vector>

namespace vrn_changes {

using namespace publish;

namespace {

// The amendment-log entries of the items' current revisions (of type
// `letter`), by item: an item's first entry of its revision, as a read of
// that entry alone finds it. Read for a hundred items at a time rather than
// one read for each; an entry that cannot be read whole counts as none.
QHash<qint32, dba::UpdatesRecord> summaries(const std::vector<OutstandingApproval>& rows, const QString& letter)
{
    // Maps item id to the revision awaiting approval. Should an id occur twice in the rows, the
    // later row's revision replaces the earlier one, so each item yields a single search term.
    QHash<qint32, qint32> revisionOf;
    for (const OutstandingApproval& a : rows)
        revisionOf.insert(a.id, a.revision);
    // One bracketed condition per item: id 12 at revision 3 gives ([QP ID]=12 AND Revision=3). The
    // brackets keep each id tied to its own revision once the terms are joined with OR.
    QStringList terms;
    for (auto it = revisionOf.cbegin(); it != revisionOf.cend(); ++it)
        terms << QStringLiteral("([QP ID]=%1 AND Revision=%2)").arg(it.key()).arg(it.value());
    QHash<qint32, dba::UpdatesRecord> found;
    // Items whose first entry has been met, whether or not it could be read. This is kept apart
    // from found so that a failed first entry still blocks later ones.
    QSet<qint32> seen;
    // With 250 items the terms go out as slices of 100, 100 and 50, which keeps each criteria
    // string bounded. Both found and seen live outside the lambda, so results build up across
    // slices.
    vrn_pages::InSlices(terms, 100, [&](const QStringList& slice) {
        dba::RecordsetPtr rs;
        // The outer brackets around the OR list matter: AND binds tighter than OR, so without them
        // the Type test would apply to the first item only.
        const QString criteria =
            QStringLiteral("Type='%1' AND (").arg(letter) + slice.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        // Sorting by [ID] is what makes "first entry" mean the one with the lowest ID; the loop
        // below relies on that order.
        if (dba::OpenUpdates(rs, QStringLiteral("*"), criteria, QStringLiteral("[ID]")) > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                // The message count is taken before the fetch and compared afterwards; a change
                // means the fetch reported a problem, and the record is then left out of the
                // result.
                const quint64 told = dba::DbMessagesShown();
                dba::UpdatesRecord u = dba::FetchUpdates(rs);
                // Only the first entry of an item's revision counts.
                if (seen.contains(u.QPID) || revisionOf.value(u.QPID, -1) != u.Revision)
                    continue;
                // Marked before the read is judged, so an unreadable first entry leaves the item
                // without a summary instead of letting a later entry stand in for it.
                seen.insert(u.QPID);
                if (dba::DbMessagesShown() == told)
                    found.insert(u.QPID, std::move(u));
            }
    });
    return found;
}

// The summary of the item's current revision from the amendment log; empty
// when there is none.
QString changeSummary(const QHash<qint32, dba::UpdatesRecord>& summaries, qint32 id, bool& found)
{
    // The found flag separates an entry with empty details, which gives an empty cell, from no
    // entry at all, where the callers print a fixed text.
    const auto u = summaries.constFind(id);
    found = u != summaries.cend();
    return found ? StoredHtml(u"Updates", u"Details", u->Details) : QString();
}

// Leaves the table open after the heading row; the caller adds the item rows and must write the
// closing TABLE tag itself.
void header(PageText& b, const char* heading, const char* idCaption, const char* changesCaption)
{
    b.rawLine(QString::fromLatin1(heading));
    b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
    b.line("  <TR>");
    b.raw(TdHead(QString::fromLatin1(idCaption), 0, -1))
        .raw(TdHead(QStringLiteral("Title"), 3, -1))
        .raw(TdHead(QString::fromLatin1(changesCaption), 3, -1))
        .raw(TdHead(QStringLiteral("Approver"), 3, -1))
        .raw(TdHead(QStringLiteral("Date Changed"), 1, -1));
    b.line("  </TR>");
}

void processes(PageText& b, const QString& page)
{
    const auto rows = OutstandingApprovals(ProcessItem, QString(), QStringLiteral("User"));
    // The heading and table are only started when there are rows, so an empty list gives just the
    // one sentence.
    if (rows.empty()) {
        b.add("<Br><HR>There are no Quality Processes currently awaiting approval.");
    } else {
        header(b, " <H2>Quality Processes</H2>", "QP ID", "Changes to Process");
        const QHash<qint32, dba::UpdatesRecord> logged = summaries(rows, QStringLiteral("P"));
        // The toggle is shared state declared outside this file; setting it here starts the table
        // from a known value whatever was published before.
        AltRowToggle = true;
        for (const OutstandingApproval& a : rows) {
            b.raw(HTML_TrForAltRow());
            // The link is finished HTML and so goes in through raw(), while the title and user
            // below are passed as plain values.
            b.line("   <TD align=center vAlign=top>%1</TD>",
                   raw(HTML_Link(vrn_main::GetRelativePath(GetFileName(ProcessPage, a.id), page),
                                 QString::number(a.id), QString(), QString(), QString(), false)));
            b.line("   <TD vAlign=top>%1</TD>", a.title);
            bool found = false;
            const QString summary = changeSummary(logged, a.id, found);
            if (found)
                b.line("   <TD vAlign=TOP  WIDTH=50% align=left>%1</TD>", raw(summary));
            else
                b.line("   <TD vAlign=top  WIDTH=50% align=left>Changes made to Process</TD>");
            b.line("   <TD vAlign=top  WIDTH=12%>%1</TD>", a.user);
            b.line("   <TD vAlign=top  WIDTH=15%>%1</TD>", GeneralDateText(a.dateChanged));
            b.line("  </TR>");
        }
        b.line(" </TABLE>");
    }
    b.line("<Br>");
}

void documents(PageText& b, const QString& page)
{
    const auto rows = OutstandingApprovals(DocumentItem, QString(), QStringLiteral("User"));
    // Returning here comes before header() is called, so no table is left open.
    if (rows.empty()) {
        b.add("<Br><HR>There are no Quality Documents currently awaiting approval.");
        return;
    }
    header(b, " <H2>Quality Documents</H2>", "Doc ID", "Changes to Document");
    const QHash<qint32, dba::UpdatesRecord> logged = summaries(rows, QStringLiteral("D"));
    for (const OutstandingApproval& a : rows) {
        b.line("  <TR>");
        // The outstanding row carries no document record, so one is read by id for each row. If
        // that read fails, the name stays empty and the bare id is shown, just as for a document
        // without its own page.
        dba::DocumentsRecord d;
        d.ID = a.id;
        // Only a document that has a page of its own gets a link.
        const QString name = dba::GetDocuments(d) ? vrn_pages::PublishedDocumentPageName(d) : QString();
        if (name.isEmpty())
            b.line("   <TD vAlign=top>%1</TD>", a.id);
        else
            b.line("   <TD vAlign=top>%1</TD>",
                   raw(HTML_Link(vrn_main::GetRelativePath(GetFileName(DocumentsFolder) + name, page),
                                 QString::number(a.id), QString(), QString(), QString(), false)));
        b.line("   <TD vAlign=top>%1</TD>", a.title);
        bool found = false;
        const QString summary = changeSummary(logged, a.id, found);
        if (found)
            b.line("   <TD vAlign=top>%1</TD>", raw(summary));
        else
            b.line("   <TD vAlign=top>Changes made to Process</TD>");
        b.line("   <TD vAlign=top>%1</TD>", a.user);
        b.line("   <TD vAlign=top>%1</TD>", vrn_pages::LocalDate(a.dateChanged));
        b.line("  </TR>");
    }
    b.line(" </TABLE>");
}

} // namespace

void PublishApprovalList(const QString& /*user*/)
{
    // The whole job runs inside Trapped under this routine's name, including the reads made by
    // both sections.
    vrn_pages::Trapped("PublishApprovalList", [] {
        const QString page = GetFileName(ApprovalListPage);
        // Announces the page and its companion file before any content is built; the same two
        // names are used again in the final write.
        MeanToWrite(page, GetFileName(ApprovalListPage, -1, 0, true));
        vrn_main::UpdateStatus(QStringLiteral("Publishing approval list"));
        PageText b;
        b.line("<!--PublishApprovalList()-->");
        b.line("<H1>List of Outstanding Items for Approval</H1>");
        processes(b, page);
        documents(b, page);
        // HTML_WritePage is an argument here, so the page is written first and its result is then
        // handed to HTML_FrameOf with the page and frame names.
        HTML_FrameOf(HTML_WritePage(page, b.html(), QStringLiteral("Approval List"), QString(), false, true,
                                    QStringLiteral("indexes")),
                     page, GetFileName(ApprovalListPage, -1, 0, true));
    });
}

} // namespace vrn_changes
