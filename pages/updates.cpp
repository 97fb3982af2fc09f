/*
 * Writes the amendment log as HTML: a summary with a twelve-month grid for each year, pages of
 * entries by month, and history pages for single documents, processes or forms. HTML_UpdateSummary
 * declares the pages, finds the months that have entries and calls HTML_Updates for those that are
 * due; the same function writes an item's history when given its ID. It reads the entries into
 * memory, looks up published processes and documents once for the page, and has entryCells turn
 * each entry into table cells. PublishRun decides whether only the months of changed processes are
 * rewritten and whether old version names are cached.
 */
#include "pages/updates.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "data/records.h"
#include "mail/notices.h"
#include "platform/database.h"
#include "platform/files.h"
#include "platform/prompter.h"
#include "pages/common.h"
#include "pages/documents.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/runsets.h"
#include "publish/storedtext.h"
#include "publish/tables.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

// What sets one kind of history page apart: the Type letter stored with its entries, the folder
// below the output folder, the heading that the item ID is appended to, and the page title.
struct HistoryKind {
    const char* type;
    const char* folder;
    const char* heading;
    const char* title;
};

// The `kind` argument of the functions below is an index into this table: 0 for documents, 1 for
// processes, 2 for forms. Their range checks spell out 0 to 2, so a new row needs those widened
// too.
const HistoryKind HistoryKinds[] = {
    {"D", "documents", "Changes to Document ", "Quality Document Amendments"},
    {"P", "process", "Changes to Quality Process ", "Quality Process Amendments"},
    {"R", "forms", "Changes to Forms ", "Forms Amendments"},
};

// The name follows the program's default locale, so headings and links in the log change with it.
QString monthName(int month)
{
    return QLocale().monthName(month, QLocale::LongFormat);
}

QString jetDate(const QDate& d)
{
    return dba::JetDateLiteral(dba::MakeDateTime(d));
}

bool existsBelowOutput(const QString& below)
{
    return IsOutputFile(GetFileName(OutputFolder) + below);
}

// Whether the old version's page `below` (a path below the output folder) is
// there. In a run the names that old versions take in its folder are listed
// once, and a name is looked at on disk only when the listing holds it: the
// log asks for every entry, and most have no old version.
bool oldVersionThere(const QString& below)
{
    if (!PublishRun.PublishInProgress)
        return existsBelowOutput(below);
    // The listing outlives the call and is dropped when the run number or the output folder
    // changes. Within a run, a name missing from it counts as absent, so old versions must be in
    // place before their folder is first asked about.
    static struct {
        quint64 run = 0;
        QString base;
        QHash<QString, QSet<QByteArray>> names;
    } listed;
    const QString base = GetFileName(OutputFolder);
    if (listed.run != PublishRun.RunNumber || listed.base != base)
        listed = {PublishRun.RunNumber, base, {}};
    // "documents/old_doc7_3.html" splits into the folder "documents" and the name
    // "old_doc7_3.html". Without a slash the index is -1, which gives an empty folder and leaves
    // the whole text as the name.
    const qsizetype slash = below.lastIndexOf(QLatin1Char('/'));
    const QString folder = below.left(std::max<qsizetype>(slash, 0));
    auto names = listed.names.find(folder);
    if (names == listed.names.end())
        names = listed.names.insert(folder, platform::NamesBelow(base, folder, QByteArrayLiteral("old_")));
    // The listing holds names as bytes, so the name is encoded for the file system before it is
    // looked up. The disk check after a hit catches a file removed since the listing was made.
    return names->contains(QFile::encodeName(below.mid(slash + 1))) && existsBelowOutput(below);
}

// `below` is the target, given below the output folder, and `page` is the page the link will stand
// on, from which the relative address is worked out.
QString revisionLink(const QString& below, qint32 revision, const QString& page, const QString& title)
{
    return HTML_Link(vrn_main::GetRelativePath(GetFileName(OutputFolder) + below, page),
                     QLatin1Char(' ') + QString::number(revision), title, QString(), QString(), false);
}

// The cells of one entry after its row opening.
void entryCells(PageText& b, const dba::UpdatesRecord& u, const QString& page,
                const vrn_mail::NotifiedCells& notified, const QSet<qint32>& processesWithPages,
                const QHash<qint32, QString>& documentPages)
{
    const QString id = QString::number(u.QPID);
    QString idCell;
    QString revisionCell = QString::number(u.Revision);
    // Stays -1 for types other than P, D and R, and the row then gets no Sent cell.
    qint32 messageType = -1;
    // Letter case is ignored in the type, so "p" is handled as "P".
    if (u.Type.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0) {
        // An entry whose process is gone (or a draft) is not linked: its page is gone too.
        const bool linked = processesWithPages.contains(u.QPID);
        if (!linked)
            idCell = HtmlEscape(QStringLiteral("QP ") + id);
        else
            idCell = HTML_Link(vrn_main::GetRelativePath(GetFileName(ProcessPage, u.QPID), page),
                               QStringLiteral("QP") + id, QString(), QString(), QString(), false);
        // The old versions go with the process's page.
        const QString old = GetFileName(OldProcessPage, u.QPID, u.Revision - 1);
        // OutputRelative turns the full path into the form below the output folder that
        // oldVersionThere takes. Testing `linked` first also spares the file lookup for a process
        // without a page.
        if (linked && oldVersionThere(OutputRelative(old)))
            revisionCell = HTML_Link(vrn_main::GetRelativePath(old, page),
                                     QLatin1Char(' ') + QString::number(u.Revision), QString(), QString(),
                                     QString(), false);
        messageType = 2;
    } else if (u.Type.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0) {
        // A document that is gone is not in the map, and value() then gives an empty name, so the
        // entry shows its ID as plain text.
        const QString name = documentPages.value(u.QPID);
        if (name.isEmpty())
            idCell = HtmlEscape(QStringLiteral("D") + id);
        else
            idCell = HTML_Link(vrn_main::GetRelativePath(GetFileName(DocumentsFolder) + name, page),
                               QStringLiteral("D") + id, QString(), QString(), QString(), false);
        // Entry D12 of revision 3 looks for documents/old_doc12_3.html.
        const QString old = QStringLiteral("documents/old_doc") + id + QLatin1Char('_')
                            + QString::number(u.Revision) + QStringLiteral(".html");
        // The old versions go with the document's page.
        if (!name.isEmpty() && oldVersionThere(old))
            revisionCell = revisionLink(old, u.Revision, page, QStringLiteral("Click here to view this version of the document"));
        messageType = 3;
    } else if (u.Type.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0) {
        dba::FormsRecord f;
        f.ID = u.QPID;
        const QString file = QStringLiteral("forms/") + u.FileTitle;
        // A link needs the form's record, a revision other than 0, a file name in the entry and
        // that file in the output folder. The name is tested before the disk because an empty one
        // would leave just the folder "forms/".
        if (dba::GetForms(f) && f.Revision != 0 && !u.FileTitle.isEmpty() && existsBelowOutput(file))
            // The form's file keeps the letter case it has on disk.
            idCell = fragment("<A Title=\"%1\" HRef=\"%2\">%3</A>", QStringLiteral("Click here to go to F") + id,
                              url(RelativeFileAddress(GetFileName(OutputFolder) + file, page)),
                              QStringLiteral("F") + id)
                         .html;
        else
            idCell = HtmlEscape(QStringLiteral("F") + id);
        messageType = 8;
    } else {
        idCell = HtmlEscape(QStringLiteral("X") + id);
        const QString old = QStringLiteral("documents/old_x") + id + QLatin1Char('_')
                            + QString::number(u.Revision) + QStringLiteral(".html");
        if (oldVersionThere(old))
            revisionCell = revisionLink(old, u.Revision, page, QStringLiteral("Click here to view this version of the document"));
    }
    // Both cells already hold finished HTML, with their plain text escaped above, so raw() keeps
    // the links from being escaped.
    b.line("   <TD vAlign=top Align=center>%1</TD>", raw(idCell));
    b.line("   <TD vAlign=top Align=center>%1</TD>", raw(revisionCell));
    b.line("   <TD vAlign=top>%1</TD>", LocalDate(u.Date));
    b.line("   <TD vAlign=top>%1</TD>", raw(StoredHtml(u"Updates", u"Details", u.Details)));
    if (messageType >= 0)
        b.raw(notified.Cell(u.ID, messageType, page));
}

// The published page names of the documents that the entries name, in one
// read rather than a document read for each entry.
QHash<qint32, QString> documentPagesOf(const std::vector<dba::UpdatesRecord>& rows)
{
    // A set, so a document with many entries is asked for once. With no document entries the read
    // is skipped altogether.
    QSet<qint32> ids;
    for (const dba::UpdatesRecord& u : rows)
        if (u.Type.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
            ids.insert(u.QPID);
    QHash<qint32, QString> names;
    dba::RecordsetPtr rs;
    if (!ids.isEmpty()
        && dba::OpenDocuments(rs, QStringLiteral("*"), QStringLiteral("[ID] IN (") + IdList(ids) + QLatin1Char(')')) > 0)
        for (; !rs->Eof(); rs->MoveNext()) {
            const dba::DocumentsRecord d = dba::FetchDocuments(rs);
            names.insert(d.ID, PublishedDocumentPageName(d));
        }
    return names;
}

// Does not check `kind`, which indexes the table directly, so callers must have tested it for 0 to
// 2 first.
QString historyFramePath(qint32 itemId, qint32 kind)
{
    return GetFileName(OutputFolder) + QString::fromLatin1(HistoryKinds[kind].folder) + QStringLiteral("/old_f_hist")
           + QString::number(itemId) + QStringLiteral(".html");
}

} // namespace

// Declares the history page together with its frame, under the same paths that HTML_Updates writes
// to. A kind outside the table is ignored.
void MeanToWriteHistory(qint32 itemId, qint32 kind)
{
    if (kind >= 0 && kind <= 2)
        MeanToWrite(HistoryPagePath(itemId, kind), historyFramePath(itemId, kind));
}

// The reverse of the path builders: NumberedPages gets both, for page and frame, and the matcher
// it returns is applied to `relative` at once. A kind outside the table gives -1.
qint32 RecordedHistoryItem(qint32 kind, const QString& relative)
{
    if (kind < 0 || kind > 2)
        return -1;
    return NumberedPages([kind](qint32 id) { return HistoryPagePath(id, kind); },
                         [kind](qint32 id) { return historyFramePath(id, kind); })(relative);
}

// Document 7 gives documents/old_hist7.html below the output folder, and its frame is
// old_f_hist7.html beside it. An empty result means that the kind is out of range.
QString HistoryPagePath(qint32 itemId, qint32 kind)
{
    if (kind < 0 || kind > 2)
        return QString();
    return GetFileName(OutputFolder) + QString::fromLatin1(HistoryKinds[kind].folder) + QStringLiteral("/old_hist")
           + QString::number(itemId) + QStringLiteral(".html");
}

// An `itemId` of -1 asks for the log, where `kind` has no effect; any other ID asks for that
// item's history, where year and month have none. The result is the count from OpenUpdates, or 0
// when the arguments are turned down before the read. It is kept outside the lambda so that it can
// be returned after Trapped.
qint32 HTML_Updates(qint32 itemId, qint32 kind, const QString& year, const QString& month)
{
    qint32 count = 0;
    Trapped("HTML_Updates", [&] {
        QString page;
        QString criteria;
        QString order = QStringLiteral("Date DESC, Type");
        PageText b;
        b.line("<!--HTML_Updates()-->");
        if (itemId == -1) {
            page = GetFileName(DocumentsFolder) + QStringLiteral("log") + year + month + QStringLiteral(".html");
            // If either part is empty, the criteria stay empty and the page is not limited to a
            // month.
            if (!year.isEmpty() && !month.isEmpty()) {
                // Text that is no number becomes 0, which makes the date invalid, so the function
                // leaves without writing a page.
                const QDate first(year.toInt(), month.toInt(), 1);
                if (!first.isValid())
                    return;
                // The upper bound is the first day of the next month and is itself left out. For
                // 2024 and 12 the range runs from 2024-12-01 to before 2025-01-01, so an entry
                // late on 31 December is still included.
                criteria = QStringLiteral("[Date] >= ") + jetDate(first) + QStringLiteral(" AND [Date] < ")
                           + jetDate(first.addMonths(1));
                b.line(" <H1>Changes to Quality System for %1 - %2</H1>", monthName(first.month()), year);
            } else {
                b.line(" <H1>Changes to Quality System</H1>");
            }
        } else {
            if (kind < 0 || kind > 2)
                return;
            const HistoryKind& k = HistoryKinds[kind];
            page = HistoryPagePath(itemId, kind);
            criteria = QStringLiteral("Type='") + QString::fromLatin1(k.type) + QStringLiteral("' And [QP ID]=")
                       + QString::number(itemId);
            order = QStringLiteral("Date DESC, [QP ID], Revision, Type");
            b.line(" <H1>%1%2</H1>", QString::fromLatin1(k.heading), itemId);
        }

        // The entries are gathered before any row is written, because the lookups below need all
        // their IDs and types up front.
        std::vector<dba::UpdatesRecord> rows;
        dba::RecordsetPtr rs;
        count = dba::OpenUpdates(rs, QStringLiteral("*"), criteria, order);
        for (; count > 0 && rs && !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchUpdates(rs));
        if (rows.empty()) {
            b.line("<HR>There are no Amendments");
        } else {
            b.line(" <TABLE Border=0 Class=\"Border\" Width=100%>");
            b.line("  <TR>");
            b.raw(TdHead(QStringLiteral("ID"), 0, -1))
                .raw(TdHead(QStringLiteral("Revision"), 0, -1))
                .raw(TdHead(QStringLiteral("Date"), 1, -1))
                .raw(TdHead(QStringLiteral("Details"), 3, -1))
                .raw(TdHead(QStringLiteral("Sent"), 2, -1));
            b.line("  </TR>");
            // The toggle is shared between pages, so it is set here to start the striping the same
            // way whatever was written before.
            AltRowToggle = true;
            // These are the IDs of the log entries themselves, not of the items they name,
            // matching the u.ID that entryCells passes to Cell.
            QList<qint32> ids;
            for (const dba::UpdatesRecord& u : rows)
                ids << u.ID;
            const vrn_mail::NotifiedCells notified(ids);
            // Read once for the page, not a row for each entry.
            const RunIdSet processesWithPages =
                RunIds(QStringLiteral("SELECT [ID] FROM [Quality Procedures] WHERE [Draft]=0"));
            const QHash<qint32, QString> documentPages = documentPagesOf(rows);
            QElapsedTimer sinceEvents;
            sinceEvents.start();
            for (const dba::UpdatesRecord& u : rows) {
                b.raw(HTML_TrForAltRow());
                entryCells(b, u, page, notified, *processesWithPages, documentPages);
                b.line("  </TR>");
                // The window stays painted on the long list of every entry.
                if (QCoreApplication::instance() && sinceEvents.elapsed() >= 25) {
                    // The wait of 25 ms keeps short pages from paying for event handling on every
                    // row. Handlers can run inside this call, while the page is only half built.
                    QCoreApplication::processEvents();
                    sinceEvents.restart();
                }
            }
            b.line(" </TABLE><BR><BR>");
        }
        // A month's page is written without a frame, while an item's history also gets the frame
        // that MeanToWriteHistory declares.
        if (itemId == -1) {
            HTML_WritePage(page, b.html(), QStringLiteral("Quality System Amendments"), QString(), false, true,
                           QStringLiteral("indexes"));
        } else {
            HTML_WritePage(page, b.html(), QString::fromLatin1(HistoryKinds[kind].title), QString(), false, true,
                           QStringLiteral("indexes"));
            HTML_Frame(page, historyFramePath(itemId, kind));
        }
    });
    return count;
}

namespace {

// The month pages of the log that the run means to write, from the entries'
// dates alone (each stored as "yyyy-mm-dd ..."), before any entry is read in
// full; in a run of changes those of the processes due.
void declareMonthPages()
{
    const auto& only = PublishRun.ProcessesOnly;
    const QString folder = GetFileName(DocumentsFolder);
    ItemPages months;
    // Appended to both queries below, so the entries and the dates are drawn from the same rows.
    const QString due = only ? QStringLiteral(" WHERE [Type]='P' AND [QP ID] IN (") + IdList(*only) + QLatin1Char(')')
                             : QString();
    months.reads = {QStringLiteral("SELECT [ID], [Date] FROM [Updates]") + due};
    // A date that cannot be read gives no month.
    months.values = {{QStringLiteral("SELECT [Date] FROM [Updates]") + due, {ItemValue::Date}}};
    // Only the first ten characters are parsed, which drops any time of day. "2024-03-05 10:00"
    // gives log20243.html, with the month unpadded, and this must stay the same name that
    // HTML_Updates builds.
    months.page = [folder](qint32, const QString& date) {
        const QDate day = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
        return day.isValid() ? folder + QStringLiteral("log%1%2.html").arg(day.year()).arg(day.month()) : QString();
    };
    // A month has no item ID, so 0 stands for a match and -1 for none. The five or six digits are
    // a four-digit year and a month of one or two.
    months.recordedItem = [](const QString& relative) {
        static const QRegularExpression month(QStringLiteral("^documents/log[0-9]{5,6}\\.html$"));
        return month.match(relative).hasMatch() ? 0 : -1;
    };
    MeanToWriteItems(months);
}

// Names the entries of the log whose dates begin with `month`, which is no
// month: each is shown on no page of the log.
void nameEntriesInNoMonth(const QVariant& month)
{
    try {
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT [ID], [Date] FROM [Updates] WHERE substr([Date], 1, 7)=?"), {month});
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            QString cause;
            try {
                // Called only for its exception: a date that can be read moves on to the next
                // entry, and the error text of one that cannot becomes the cause in the message.
                dba::ToDateTime(rs->Value(1), QStringLiteral("Date"));
                continue;
            } catch (const platform::DbError& e) {
                cause = e.description();
            }
            platform::prompter().MsgBox(QStringLiteral("The entry %1 of the amendment log is shown in no month of "
                                                       "the log: %2")
                                            .arg(rs->Value(0).toString(), cause),
                                        platform::Buttons::OK, platform::Icon::Critical, QString());
        }
    } catch (const platform::DbError& e) {
        // Here the read itself failed, so the entries cannot be named. One general message takes
        // their place, and the caller carries on with the other months.
        dba::DBAConnection->ErrorsClear();
        platform::prompter().MsgBox(QStringLiteral("Entries of the amendment log are shown in no month of the log: ")
                                        + e.description(),
                                    platform::Buttons::OK, platform::Icon::Critical, QString());
    }
}

} // namespace

// In a run of changes the summary is still rebuilt with every month that has entries, but only the
// due months have their own pages written again. The summary is written last, after the month
// pages it links to.
void HTML_UpdateSummary()
{
    vrn_main::UpdateStatus(QStringLiteral("Publishing Updates..."));
    const QString page = GetFileName(AmendmentLogPage);
    MeanToWrite(page, GetFileName(AmendmentLogPage, -1, 0, true));
    declareMonthPages();
    // One row for each month that has entries (their dates are stored as
    // "yyyy-mm-dd ..."), newest first, rather than every entry of the long
    // log, found in the index of the dates alone; in a run of changes, the
    // months that list a changed process, found by its entries.
    const auto& only = PublishRun.ProcessesOnly;
    // The first seven characters are year and month, so grouping by them gives one row a month,
    // and their text order is also their order in time.
    const QString month = QStringLiteral("substr([Date], 1, 7)");
    // "2024-03" becomes 2024-03-01; a value that does not complete to a real date gives an invalid
    // one, which callers must test for.
    const auto firstOf = [](const QVariant& value) {
        return QDate::fromString(dba::NullToStr(value) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    };
    std::vector<QDate> months;
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT ") + month
        + QStringLiteral(" FROM [Updates] WHERE [Date] IS NOT NULL GROUP BY 1 ORDER BY 1 DESC"));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const QDate first = firstOf(rs->Value(0));
        // A date that cannot be read gives no month: its entries are on no
        // page of the log, which is then not whole.
        if (first.isValid())
            months.push_back(first);
        else
            nameEntriesInNoMonth(rs->Value(0));
    }
    // Months are kept as year * 100 + month, so March 2024 is 202403 and no two months share a
    // number.
    QSet<int> dueMonths;
    if (only) {
        const dba::RecordsetPtr due = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT DISTINCT ") + month
            + QStringLiteral(" FROM [Updates] WHERE [Date] IS NOT NULL AND UPPER([Type])='P' AND [QP ID] IN (")
            + IdList(*only) + QLatin1Char(')'));
        for (; due && !due->Eof(); due->MoveNext())
            if (const QDate first = firstOf(due->Value(0)); first.isValid())
                dueMonths.insert(first.year() * 100 + first.month());
    }

    PageText b;
    b.line("<!--HTML_UpdateSummary()-->");
    b.line("<H1>Quality System Amendment Log</H1>");
    b.line("<DIV align=center>");
    // Holds the grid of the year being worked on. It is filled month by month and written out only
    // when the year is complete, because the months arrive newest first while the grid runs from
    // January.
    QString cells[12];
    int blockYear = 0;
    int lastMonth = 0;
    bool open = false;
    // `counter` goes from 1 to 4 along a row: 1 opens it, 4 closes it and sets 0, which the
    // increment turns back into 1. Twelve cells make exactly three rows, so none is left open.
    const auto writeCells = [&] {
        int counter = 1;
        for (int m = 0; m < 12; ++m) {
            if (counter == 1)
                b.line(" <TR>");
            b.line("  <TD width=7% align=center>%1</TD>", raw(cells[m]));
            if (counter == 4) {
                b.line(" </TR>");
                counter = 0;
            }
            ++counter;
        }
    };
    for (const QDate& d : months) {
        // The months of a year arrive together, so a new year means that the previous grid is
        // finished and can be written. The cells then start again as plain month names, and those
        // with entries are replaced by links.
        if (!open || d.year() != blockYear) {
            if (open) {
                writeCells();
                b.line("</TABLE><Br><Br>");
            }
            b.line("<TABLE Border=0 Class=\"Border\" width=60%>");
            for (int m = 0; m < 12; ++m)
                cells[m] = HtmlEscape(monthName(m + 1));
            b.line(" <TR>");
            b.line("  <TD class=\"tHead\" colspan=4 align=center><B>Changes Made to Quality System in %1</B></TD>",
                   d.year());
            b.line(" </TR>");
            blockYear = d.year();
            // Without this reset, December 2023 coming straight after December 2024 would look
            // like a repeat and be skipped.
            lastMonth = 0;
            open = true;
        }
        if (d.month() != lastMonth) {
            const QString year = QString::number(d.year());
            const QString month = QString::number(d.month());
            // This must be the file name that HTML_Updates builds from the same unpadded year and
            // month, or the link would lead nowhere.
            const QString monthPage = GetFileName(DocumentsFolder) + QStringLiteral("log") + year + month
                                      + QStringLiteral(".html");
            // The link is set before the test for due months, so a month that is not rewritten
            // stays linked to the page it already has.
            cells[d.month() - 1] = TitleLink(vrn_main::GetRelativePath(monthPage, page), monthName(d.month()));
            if (!only || dueMonths.contains(d.year() * 100 + d.month())) {
                // A month's page is one of its own: what went wrong with the
                // log as a whole counts against this page.
                const PagesWithin own(false);
                // The kind is only a filler here, since an item ID of -1 selects the log.
                HTML_Updates(-1, DocumentHistory, year, month);
            }
            lastMonth = d.month();
        }
    }
    // No later year follows to write out the last grid, so it is done here. Without entries no
    // table was opened and the page shows just its heading.
    if (open) {
        writeCells();
        b.line("</TABLE>");
    }
    b.line("</DIV>");
    HTML_WritePage(page, b.html(), QString(), QString(), false, true, QStringLiteral("indexes"));
    HTML_Frame(page, GetFileName(AmendmentLogPage, -1, 0, true));
}

} // namespace vrn_pages
