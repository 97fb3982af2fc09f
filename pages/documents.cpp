/*
 * Publishes controlled documents: one page with a frame page for each, their history pages, and an
 * index. A page is named after the document's file name, so much of the code decides whether that
 * name is usable and whether another document claims the same file; PageOwners answers the second
 * question. PublishDocuments declares the pages a run means to write before it reads any row in
 * full, then reads and writes the documents one by one through writeDocumentPage. Links go through
 * PublishedDocumentPageName, which gives no name where a run leaves the page out.
 */
#include "pages/documents.h"

#include "core/helpers.h"
#include "core/state.h"
#include "pages/blocks.h"
#include "pages/common.h"
#include "pages/links.h"
#include "pages/updates.h"
#include "platform/revisedtext.h"
#include "publish/docnames.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/storedtext.h"
#include "publish/revision.h"
#include "publish/runsets.h"
#include "publish/tables.h"

#include <QMultiHash>

#include <map>
#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

// Reads whole rows, all held in memory at once. The index uses it; PublishDocuments reads names
// first and full rows singly instead.
std::vector<dba::DocumentsRecord> documents(const QString& criteria, const QString& order)
{
    std::vector<dba::DocumentsRecord> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenDocuments(rs, QStringLiteral("*"), criteria, order) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchDocuments(rs));
    return rows;
}

// For documents that are not approved only. It leaves a DIV open at its end, so that the body
// follows inside it; writeDocumentPage closes it.
void pendingChange(PageText& b, const dba::DocumentsRecord& d)
{
    // The entry must match both the document and its current revision: an entry for revision 3 is
    // not shown once the document is at revision 4, and the fallback sentence appears instead.
    dba::UpdatesRecord u;
    if (dba::GetUpdates(u, QStringLiteral("[QP ID]=") + QString::number(d.ID)
                               + QStringLiteral(" AND Type='D' And Revision=") + QString::number(d.Revision))) {
        b.add("<Br>");
        b.line("<H2>Details of Proposed Changes to this Document</H2>");
        b.add("%1<Br>", raw(StoredHtml(u"Updates", u"Details", u.Details)));
        b.line("");
        b.line("<I>Updated: %1 | by: %2</I><Br><Br>", GeneralDateText(u.Date), u.UserID);
    } else {
        b.add("VORN could not find a summary of changes made to this revision.");
    }
    if (vrn_main::Company.SysSettings.UseRevisions)
        b.add("This document is currently being revised.<Br>In the meantime, you should continue to use the "
              "current version.<Br>You can use the Revision Toolbar to view the proposed changes to the "
              "document.<Br><Br>%1",
              raw(RevisionToolBar()));
    else
        b.add("This document is currently being revised.");
    b.add("<Br><HR><DIV Class=\"unapproved\">");
}

} // namespace

// Keeps only the last part of the path, in lower case, so names that differ in letter case compare
// equal: "C:\Docs\Plan.HTML" gives "plan.html". Empty means that no page can be named, as for a
// path that ends in a slash, or for "." and "..", which are folders.
QString DocumentPageName(const dba::DocumentsRecord& document)
{
    QString name = QString(document.FileName).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).toLower();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // The frame page puts "f_" in front of the name.
    const qsizetype stem = name.endsWith(QLatin1String(".html")) ? name.size() - 5 : name.size();
    // Only the stem is passed for fitting, along with the length of what surrounds it: for
    // "plan.html" that is 5 for the ending and 2 for the prefix, 7 in all. The ending is put back
    // afterwards, so it is never cut.
    return FitFileStem(name.left(stem), name.size() - stem + 2) + name.mid(stem);
}


namespace {

// Documents by the name of their page, to find those that would take a file
// of another document once for all of them.
class PageOwners {
public:
    // Documents without a page name are kept in the list but not in the index, so they clash with
    // nothing.
    explicit PageOwners(std::vector<dba::DocumentsRecord> documents) : documents_(std::move(documents))
    {
        for (std::size_t i = 0; i < documents_.size(); ++i)
            if (const QString name = DocumentPageName(documents_[i]); !name.isEmpty())
                byPage_.insert(name, i);
    }

    // See SharedPageProblem.
    QString problem(const dba::DocumentsRecord& document) const
    {
        // Looks for three clashes: the same page name, this page being another's frame, and this
        // frame being another's page. With document 7 as "plan.html" and document 9 as
        // "f_plan.html", 7 finds 9 through its frame name and 9 finds 7 by dropping its prefix, so
        // the problem shows from both sides.
        const QString mine = DocumentPageName(document);
        if (mine.isEmpty())
            return QString();
        const QString frame = QStringLiteral("f_") + mine;
        // One entry for each other document: emplace keeps the first reason found, so a document
        // that clashes in two ways is named once.
        std::map<qint32, QString> shared; // by [ID], for one order
        // Skips the document's own [ID], so it makes no difference whether the document is itself
        // in the list.
        const auto note = [&](const QString& page, const auto& why) {
            for (const std::size_t i : byPage_.values(page)) {
                const dba::DocumentsRecord& other = documents_[i];
                if (other.ID != document.ID)
                    shared.emplace(other.ID, QStringLiteral("document %1 (\"%2\"): %3")
                                                 .arg(other.ID)
                                                 .arg(other.FileName, why(other.ID)));
            }
        };
        note(mine, [&](qint32) { return QStringLiteral("both are published as \"%1\"").arg(mine); });
        if (mine.startsWith(QLatin1String("f_")))
            note(mine.mid(2), [&](qint32 id) {
                return QStringLiteral("\"%1\" is the frame page of document %2").arg(mine).arg(id);
            });
        note(frame, [&](qint32 id) {
            return QStringLiteral("its frame page \"%1\" is the page of document %2").arg(frame).arg(id);
        });
        if (shared.empty())
            return QString();
        QStringList parts;
        for (const auto& [id, text] : shared)
            parts << text;
        return QStringLiteral("The file name \"%1\" of document %2 takes a file of %3. Two documents cannot share "
                              "one file (letter case does not count): give one of them another file name.")
            .arg(document.FileName)
            .arg(document.ID)
            .arg(parts.join(QStringLiteral("; ")));
    }

    const std::vector<dba::DocumentsRecord>& documents() const { return documents_; }

private:
    // The index below holds positions in this vector, so its order must not change after
    // construction.
    std::vector<dba::DocumentsRecord> documents_;
    // A multi hash, because several documents under one name are just what is being looked for; a
    // plain hash would keep only the last of them.
    QMultiHash<QString, std::size_t> byPage_;
};

// The documents whose pages the run writes, with no more than it needs to
// tell their file names apart.
PageOwners publishedPageOwners()
{
    std::vector<dba::DocumentsRecord> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenDocuments(rs, QStringLiteral("[ID], [FileName], [Draft]"),
                           QStringLiteral("[Include In Quality Tree]<>False"), QStringLiteral("[ID]"))
        > 0)
        for (; !rs->Eof(); rs->MoveNext()) {
            dba::DocumentsRecord d;
            d.ID = dba::ToKey(rs->Value(QStringLiteral("ID")), QStringLiteral("ID"));
            d.FileName = rs->Value(QStringLiteral("FileName")).toString();
            // Set by hand: the criteria already ensure it, the column is not read, and
            // DocumentPageNameIfPublished would otherwise turn every row away.
            d.IncludeinQualityTree = true;
            d.Draft = rs->Value(QStringLiteral("Draft")).toLongLong() != 0;
            // Drops drafts when the company leaves them out, and file names with a problem: a
            // document that gets no page must not block the name for another.
            if (!DocumentPageNameIfPublished(d).isEmpty())
                rows.push_back(std::move(d));
        }
    return PageOwners(std::move(rows));
}

// The documents of the tree that a run leaves without a page, since another
// one takes their file: read once a run.
publish::RunIdSet sharingAFile()
{
    // Every member of a clash ends up in the set, since each finds the other, so none of them gets
    // the file.
    return publish::RunIdsMadeBy(QStringLiteral("documents sharing a file"), [] {
        const PageOwners owners = publishedPageOwners();
        QSet<qint32> ids;
        for (const dba::DocumentsRecord& d : owners.documents())
            if (!owners.problem(d).isEmpty())
                ids.insert(d.ID);
        return ids;
    });
}

// The page of one document, unless its name could leave the folder, take one
// of the site's own pages or take a file of another document in `published`:
// then it is skipped and reported, never written.
bool writeDocumentPage(const dba::DocumentsRecord& d, const PageOwners& published)
{
    // The name itself is checked before it is compared with others, and both checks come before
    // any file is touched. A refusal goes to the publish errors rather than the error box that
    // Trapped shows.
    QString problem = publish::DocumentFileNameProblem(d.FileName);
    if (problem.isEmpty())
        problem = published.problem(d);
    if (!problem.isEmpty()) {
        publish::AddPublishError(QStringLiteral("Document %1 (%2): %3").arg(d.ID).arg(d.FileName, problem));
        return false;
    }
    return Trapped<bool>("HTML_Document", false, [&] {
        const QString name = DocumentPageName(d);
        // The exception is caught by the surrounding Trapped, which shows it and makes the result
        // false.
        if (name.isEmpty())
            throw std::runtime_error("The document has no file name.");
        const QString folder = GetFileName(DocumentsFolder);
        const QString page = folder + name;

        PageText b;
        b.line("<!--HTML_Document()-->");
        b.line(" <TABLE Border=0 Class=\"fctitle\" Class=\"Border\" Width=100%>");
        b.line("  <TR>");
        b.line("   <TD Width=30%><B>%1</B></TD>", vrn_main::Company.OrganisationName);
        b.line("   <TD Width=40% Align=Center><B>QUALITY DOCUMENT</B></TD>");
        b.line("   <TD Width=30% Align=Right><B>%1</B></TD>", raw(PurposeTitles(d.ID, QStringLiteral("D"))));
        b.line("  </TR>");
        b.line(" </TABLE>");
        b.line("<H1>%1</H1>", d.DocumentTitle);
        b.line(" <TABLE Border=0 Class=\"Border\" Width=100%>");
        b.line("  <TR>");
        b.line("   <TD Width=25%><B>Author/s:</B></TD>");
        b.line("   <TD Colspan=2>%1</TD>", d.UserEdited);
        // The folder stands in for the page's path, since links and images are addressed from the
        // folder that holds the page.
        b.line("   <TD Width=10% Align=Center>%1</TD>", raw(StatusIcon(d.Draft, d.Approved, folder)));
        b.line("  </TR>");
        b.line("  <TR>");
        b.line("   <TD><B>Effective:</B></TD>");
        b.line("   <TD>%1</TD>", GeneralDateText(d.CreationDate));
        b.line("   <TD><B>Edited:</B></TD>");
        b.line("   <TD Align=Center>%1</TD>", LocalDate(d.LastEdited));
        b.line("  </TR>");
        b.line("  <TR>");
        b.line("   <TD><B>Document ID:</B></TD>");
        b.line("   <TD Width=25%>%1</TD>", d.ID);
        b.line("   <TD><B>Revision:</B></TD>");
        QString revision = QString::number(d.Revision);
        // The link to the history shows whether it has entries.
        const PagesWithin history(true);
        // The history must be written at this point, because its result decides the cell: at least
        // 1 makes the revision number a link, otherwise the bare number stays.
        if (HTML_Updates(d.ID, DocumentHistory, QString(), QString()) >= 1)
            revision = HTML_Link(vrn_main::GetRelativePath(HistoryPagePath(d.ID, DocumentHistory), folder), revision,
                                 QStringLiteral("Click here for Document History"), QString(), QString(), false);
        b.line("   <TD Align=Center>%1</TD>", raw(revision));
        b.line("  </TR>");
        b.line(" </TABLE>  <Br>");
        // This test and the one that adds the closing DIV after the body must stay the same, or
        // the page's tags no longer balance.
        if (!d.Approved)
            pendingChange(b, d);
        b.raw(HTML_Ownership(d.ID, OwnedDocument));
        b.add("<H2>Document</H2>");
        // The body of a document is the user's own HTML, made safe before its
        // revision marks are rendered.
        const QString body = StoredHtml(u"Documents", u"Details", d.Details);
        // Revision marks are rendered only while the document is not approved; an approved body
        // goes straight to HTML_FormatText.
        b.raw(HTML_FormatText(d.Approved ? body : platform::RevisedText::GetHTML(body)));
        if (!d.Approved)
            b.add("</DIV>");
        const QString links = RelatedItemsHTML(d.ID, QStringLiteral("D"), folder);
        if (links.isEmpty()) {
            b.line("<BR>(There are currently no related items with this document.)<BR>");
        } else {
            b.line("<H1>Related Files and Documents</H1>");
            b.raw(links);
        }
        b.line("<Br><BR><DIV class=\"PrintedNotDisplayed\">%1</DIV><Br>",
               vrn_main::Company.SysSettings.PrintedMessage);
        b.raw(RevisionScript(folder));
        // Only this result is returned. The frame page is made after it in either case and does
        // not change the answer.
        const bool written =
            HTML_WritePage(page, b.html(), d.DocumentTitle, QString(), false, true, QStringLiteral("indexes"));
        HTML_Frame(page, folder + QStringLiteral("f_") + name);
        return written;
    });
}

} // namespace

// Judges the record alone and knows nothing of shared files. It has to stay that way: the set of
// sharing documents is built from publishedPageOwners, which calls this method, so a check for
// sharing here would go round in a circle.
QString DocumentPageNameIfPublished(const dba::DocumentsRecord& document)
{
    if (!document.IncludeinQualityTree || (document.Draft && !vrn_main::Company.IncludeDraftItems)
        || !publish::DocumentFileNameProblem(document.FileName).isEmpty())
        return QString();
    return DocumentPageName(document);
}

QString PublishedDocumentPageName(const dba::DocumentsRecord& document)
{
    // Adds the check for shared files to DocumentPageNameIfPublished, but only while a publish is
    // in progress; at other times a document in a clash still gets its name.
    const QString name = DocumentPageNameIfPublished(document);
    // A run writes no page for a document whose file another one takes, and
    // so links none.
    if (name.isEmpty() || (PublishRun.PublishInProgress && sharingAFile()->contains(document.ID)))
        return QString();
    return name;
}

// Compares with just the list it is given, whether or not those documents are published. An entry
// with the same [ID] is passed over, so an edited record can be checked against a list that still
// holds its stored row.
QString SharedPageProblem(const dba::DocumentsRecord& document, const std::vector<dba::DocumentsRecord>& others)
{
    return PageOwners(others).problem(document);
}

// Reads the names of all published documents for this single page. PublishDocuments reads them
// once and calls writeDocumentPage directly, which spares that read for each document.
bool HTML_Document(const dba::DocumentsRecord& d)
{
    return writeDocumentPage(d, publishedPageOwners());
}

namespace {

// The pages of the documents that the run means to write, from their
// numbers and file names alone, before any row is read in full. `flags` are
// the flags that `criteria` choose by, of the documents due.
void declareDocumentPages(const QString& criteria, const ItemValues& flags, const QSet<qint32>& untold)
{
    const QString folder = GetFileName(DocumentsFolder);
    ItemPages pages;
    const QString names = QStringLiteral("SELECT [ID], [FileName] FROM [Documents]");
    pages.reads = {names + QStringLiteral(" WHERE ") + criteria, names};
    // Holds a reference to the untold set, which belongs to PublishDocuments and lasts until its
    // loop is done; the function must not be kept beyond that. An empty result means that no page
    // is declared, and the history is declared only along with a page.
    pages.page = [folder, &untold](qint32 id, const QString& fileName) {
        // Whether it has a page is not known: the record tells.
        if (untold.contains(id))
            return QString();
        dba::DocumentsRecord d;
        d.ID = id;
        d.FileName = fileName;
        const QString name = DocumentPageName(d);
        if (name.isEmpty() || !publish::DocumentFileNameProblem(d.FileName).isEmpty())
            return QString();
        MeanToWriteHistory(id, DocumentHistory);
        return folder + name;
    };
    pages.frame = [folder](qint32 id, const QString& fileName) {
        dba::DocumentsRecord d;
        d.ID = id;
        d.FileName = fileName;
        return folder + QStringLiteral("f_") + DocumentPageName(d);
    };
    // Sorts a recorded path: a history page gives its item's number, a name directly in the
    // documents folder gives 0, as it does not carry an [ID], and the rest give -1. So
    // "documents/f_plan.html" gives 0 once its prefix is dropped, and "documents/sub/plan.html"
    // gives -1 because of the second slash.
    pages.recordedItem = [](const QString& relative) -> qint32 {
        const QString documents = QStringLiteral("documents/");
        if (const qint32 id = RecordedHistoryItem(DocumentHistory, relative); id > 0)
            return id;
        if (!relative.startsWith(documents) || relative.indexOf(QLatin1Char('/'), documents.size()) >= 0)
            return -1;
        QString name = relative.mid(documents.size());
        if (name.startsWith(QLatin1String("f_")))
            name = name.mid(2);
        return publish::DocumentFileNameProblem(name).isEmpty() ? 0 : -1;
    };
    pages.only = &PublishRun.DocumentsOnly;
    pages.values = {flags};
    MeanToWriteItems(pages);
}

// The documents whose flags that choose the tree's documents (`flags`, read
// after their [ID]) cannot be read: whether they have pages cannot be told.
// Every document where the flags cannot be read at all.
QSet<qint32> untoldDocuments(const ItemValues& flags)
{
    QSet<qint32> untold;
    // Puts [ID] in front of the flag columns by cutting off the leading "SELECT ", so the
    // statement must begin with exactly that text. Flag i is then found in column i + 1.
    const QString read = QStringLiteral("SELECT [ID], ") + flags.read.mid(QStringLiteral("SELECT ").size());
    dba::RecordsetPtr rs;
    try {
        rs = dba::DBAConnection->OpenRecordset(read);
    } catch (const std::exception&) {
        dba::DBAConnection->ErrorsClear();
        try {
            // The fallback drops the flags and any WHERE, so each document counts as untold. If
            // this read fails too, the set holds only what was gathered until then.
            rs = dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT [ID] FROM [Documents]"));
            for (; rs && !rs->Eof(); rs->MoveNext())
                untold.insert(rs->Value(0).toInt());
        } catch (const std::exception&) {
            dba::DBAConnection->ErrorsClear();
        }
        return untold;
    }
    for (; rs && !rs->Eof(); rs->MoveNext())
        for (qsizetype i = 0; i < flags.kinds.size(); ++i)
            try {
                // Called only to see whether it throws; the value is not used. The try is inside
                // the loops, so one unreadable flag marks its own document and the reading goes
                // on.
                dba::ToBoolean(rs->Value(int(i) + 1), rs->FieldName(int(i) + 1));
            } catch (const std::exception&) {
                untold.insert(rs->Value(0).toInt());
            }
    return untold;
}

} // namespace

void PublishDocuments()
{
    Trapped("PublishDocuments", [] {
        QString criteria = vrn_main::Company.IncludeDraftItems
                               ? QStringLiteral("[Include In Quality Tree]<>False")
                               : QStringLiteral("[Include In Quality Tree]<>False AND ([Draft]=False)");
        // The list of kinds needs one entry for each column selected, since untoldDocuments walks
        // the columns by it. The flags read must be those that the criteria above test.
        ItemValues flags{QStringLiteral("SELECT [Include In Quality Tree] FROM [Documents]"), {ItemValue::Flag}};
        if (!vrn_main::Company.IncludeDraftItems)
            flags = {QStringLiteral("SELECT [Include In Quality Tree], [Draft] FROM [Documents]"),
                     {ItemValue::Flag, ItemValue::Flag}};
        // A run of changes to processes: the documents whose pages show them.
        if (PublishRun.DocumentsOnly) {
            // Despite its name the set holds the [ID]s of processes. With 3 and 8 in it, the
            // documents due are those with a link of type 'P' to process 3 or 8.
            const QString due = QStringLiteral("[ID] IN (")
                                + LinkingToProcesses(QStringLiteral("D"), *PublishRun.DocumentsOnly) + QLatin1Char(')');
            criteria += QStringLiteral(" AND ") + due;
            flags.read += QStringLiteral(" WHERE ") + due;
        }
        // Outside a publish the set stays empty and no flags are read for it.
        const QSet<qint32> untold = PublishRun.PublishInProgress ? untoldDocuments(flags) : QSet<qint32>();
        // Comes before the rows are read, so that the pages are already declared if a later read
        // fails.
        declareDocumentPages(criteria, flags, untold);
        // Every document of the tree, also outside a run of changes: a
        // document whose file another one takes is written by neither.
        const PageOwners published = publishedPageOwners();
        // The names first, and each row read whole only when its page is
        // declared: a row that cannot be read leaves its page named, and the
        // others are written. A name that takes another's file is named as such.
        std::vector<dba::DocumentsRecord> named;
        dba::RecordsetPtr rs;
        if (dba::OpenDocuments(rs, QStringLiteral("[ID], [FileName]"), criteria, QStringLiteral("[Document Title]")) > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                dba::DocumentsRecord d;
                d.ID = dba::ToKey(rs->Value(QStringLiteral("ID")), QStringLiteral("ID"));
                d.FileName = rs->Value(QStringLiteral("FileName")).toString();
                named.push_back(std::move(d));
            }
        // Lets go of the list of names before the loop starts its own reads and writes.
        rs.reset();
        const QString folder = GetFileName(DocumentsFolder);
        for (dba::DocumentsRecord& d : named) {
            const NamedRunItem item(QStringLiteral("document %1").arg(d.ID));
            const QString name = DocumentPageName(d);
            // The same tests that writeDocumentPage makes, so that a page it would refuse is not
            // declared as one to come. An untold document is not declared either, but is still
            // tried below.
            if (!name.isEmpty() && publish::DocumentFileNameProblem(d.FileName).isEmpty()
                && published.problem(d).isEmpty() && !untold.contains(d.ID))
            {
                MeanToWrite(folder + name, folder + QStringLiteral("f_") + name);
                MeanToWriteHistory(d.ID, DocumentHistory);
            }
            // A trap for each document: without it, an error in reading one row would reach the
            // outer trap and end the loop for all that follow.
            Trapped("HTML_Document", [&] {
                // Fills the record by its [ID], replacing the two fields read earlier. A row that
                // is not found is passed over without a page.
                if (dba::GetDocuments(d))
                    writeDocumentPage(d, published);
            });
        }
    });
}

void HTML_DocumentIndex(bool byTitle)
{
    Trapped("HTML_DocumentIndex", [=] {
        vrn_main::UpdateStatus(QStringLiteral("Publishing Document Index..."));
        const QString folder = GetFileName(DocumentsFolder);
        // Names the same two files that are written at the end, the index and its frame; a change
        // to either path has to be made in both places.
        MeanToWrite(folder + QStringLiteral("docindex.html"),
                    GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("docindex.html"));
        // Drafts are left out here even when the company publishes them, which is why the status
        // icon further down is asked for with draft set to false.
        const auto rows = documents(QStringLiteral("[Include In Quality Tree]<>False AND Draft=False"),
                                    byTitle ? QStringLiteral("[Document Title]") : QStringLiteral("[ID]"));
        PageText b;
        b.line("<!--HTML_DocumentIndex()-->");
        b.line("<H1>Index of Controlled Documents</H1>");
        if (rows.empty()) {
            b.add("<Br><HR>There are no controlled documents.");
        } else {
            b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
            b.line("  <TR>");
            b.raw(TdHead(QStringLiteral("ID"), 0, -1))
                .raw(TdHead(QStringLiteral("Revision"), 0, -1))
                .raw(TdHead(QStringLiteral("Title"), 3, -1))
                .raw(TdHead(QStringLiteral("Status"), 2, -1));
            b.line("  </TR>");
            AltRowToggle = true;
            qint32 counter = 1;
            for (const dba::DocumentsRecord& d : rows) {
                b.raw(HTML_TrForAltRow());
                b.line("   <TD align=center>%1</TD>", d.ID);
                b.line("   <TD align=center>%1</TD>", d.Revision);
                // The index is in the same folder as the documents, so the bare name serves as the
                // link. An empty name leaves the title as plain text, so that no link points to a
                // page the run does not write.
                const QString name = PublishedDocumentPageName(d);
                if (name.isEmpty())
                    b.line("   <TD>%1</TD>", d.DocumentTitle);
                else
                    b.line("   <TD>%1</TD>", raw(TitleLink(name, d.DocumentTitle)));
                b.line("   <TD width=10% Align=Center>%1</TD>", raw(StatusIcon(false, d.Approved, folder)));
                b.line("  </TR>");
                ++counter;
                vrn_main::UpdateStatus(QStringLiteral("Publishing Document Index..."), counter, qint32(rows.size()),
                                       true);
            }
            b.line(" </TABLE>");
        }
        const QString page = folder + QStringLiteral("docindex.html");
        HTML_WritePage(page, b.html(), QStringLiteral("Document Index"), QString(), false, true,
                       QStringLiteral("indexes"));
        HTML_Frame(page, GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("docindex.html"));
    });
}

} // namespace vrn_pages
