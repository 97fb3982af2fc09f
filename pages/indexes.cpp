/*
 * Builds the HTML indexes of the quality processes and writes each as a page with its frame page.
 * Every index declares its two pages with meanIndex, gathers its markup in a PageText and hands
 * the result to writeIndex. The label, title and ID lists differ only in filter and sort order and
 * share processTable; the category and clause indexes first read their linking rows, then fetch
 * the processes those rows name, and group the output under headings. All rows come from
 * processRow, whose striping depends on the global AltRowToggle, so each table sets it before its
 * first row.
 */
#include "pages/indexes.h"

#include "core/helpers.h"
#include "core/state.h"
#include "data/records.h"
#include "pages/common.h"
#include "platform/prompter.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/tables.h"

#include <QHash>
#include <QSet>
#include <exception>
#include <initializer_list>
#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

// An empty result means no filter at all, so a caller that adds a condition must not put AND in
// front of it unless there is something to join.
QString draftCriteria()
{
    return vrn_main::Company.IncludeDraftItems ? QString() : QStringLiteral("[Draft]=False");
}

// The processes filed under a category or linked to a clause, by [ID], that
// the setting lets an index list: one read for the index, not one a line.
using Listed = QHash<qint32, dba::QualityProceduresRecord>;

// An ID that is deleted or filtered out as a draft should simply be looked up in vain: callers
// treat a miss as nothing to list, not as an error.
Listed readListed(const QSet<qint32>& ids)
{
    return RowsById(&dba::OpenQualityProcedures, &dba::FetchQualityProcedures, ids, draftCriteria());
}

struct HeadCell {
    // Escaped by headerRow, so a caption taken from the settings can be passed as it is stored;
    // escaping it beforehand would show the entities to the reader.
    QString caption; // plain text
    qint32 kind;
    qint16 width;
};

void headerRow(PageText& b, std::initializer_list<HeadCell> cells)
{
    b.line("  <TR>");
    for (const HeadCell& c : cells)
        b.raw(TdHead(HtmlEscape(c.caption), c.kind, c.width));
    b.line("  </TR>");
}

// The indexes differ in where a title leads, in the status cell's opening
// and in whether the label has a column.
enum class Index { Listing, ByCategory, ByStandard };

// Writes one process as a table row. The cells must match, in number and order, the headerRow call
// of the same index: five for Listing and ByCategory, four for ByStandard, which has no label
// column.
void processRow(PageText& b, const dba::QualityProceduresRecord& p, const QString& page, Index index)
{
    b.raw(HTML_TrForAltRow());
    b.line("   <TD align=center>%1</TD>", p.ID);
    b.line("   <TD align=center>%1</TD>", p.Revision);
    if (index != Index::ByStandard)
        b.line("   <TD align=center>%1</TD>", p.Label);
    // A draft shows its title as plain text, whichever index lists it.
    if (p.Draft) {
        b.line("   <TD>%1</TD>", p.Title);
    } else if (index == Index::Listing) {
        // The process's frame page replaces the index's frame page.
        const QString frame = GetFileName(ToolbarsFolder) + QStringLiteral("frame") + QString::number(p.ID)
                              + QStringLiteral(".html");
        b.line("   <TD>%1</TD>", raw(TitleLink(vrn_main::GetRelativePath(frame, page), p.Title,
                                               QStringLiteral("_parent"))));
    } else {
        // Unlike the listing, this link goes straight to the process page and names no target
        // frame.
        b.line("   <TD>%1</TD>", raw(TitleLink(
                                       vrn_main::GetRelativePath(GetFileName(ProcessPage, p.ID), page), p.Title)));
    }
    const Html icon = raw(StatusIcon(p.Draft, p.Approved, page));
    // Only the attributes of the cell differ between the indexes; the icon is the same.
    switch (index) {
    case Index::Listing: b.line("   <TD Align=Center width=10%>%1</TD>", icon); break;
    case Index::ByCategory: b.line("   <TD width=10% Align=Center>%1</TD>", icon); break;
    case Index::ByStandard: b.line("   <TD Align=Center>%1</TD>", icon); break;
    }
    b.line("  </TR>");
}

void showProgress(qint32 counter, qint32 count)
{
    vrn_main::UpdateStatus(QStringLiteral("Publishing Index..."), counter, count, true);
}

// One list of processes with ID, revision, label, title and status, each
// title leading to the process's frame page.
void processTable(PageText& b, const QString& criteria, const QString& order, const QString& page)
{
    // The rows are all read before any output, since the empty case writes a sentence in place of
    // the table and the progress display needs the total.
    std::vector<dba::QualityProceduresRecord> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenQualityProcedures(rs, QStringLiteral("*"), criteria, order) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchQualityProcedures(rs));
    if (rows.empty()) {
        // The caller still writes its page, with this sentence as the content.
        b.add("There are no processes currently in the system");
        return;
    }
    const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
    b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
    headerRow(b, {{QStringLiteral("ID"), 0, -1},
                  {QStringLiteral("Revision"), 0, -1},
                  {settings.CustomLabel, 3, -1},
                  {settings.CustomTitle, 3, -1},
                  {QStringLiteral("Status"), 2, -1}});
    AltRowToggle = true;
    qint32 counter = 1;
    for (const dba::QualityProceduresRecord& p : rows) {
        processRow(b, p, page, Index::Listing);
        showProgress(++counter, qint32(rows.size()));
    }
    b.line(" </TABLE>");
}

// Declares the index of `kind` and its frame page before its rows are read.
void meanIndex(qint32 kind)
{
    // These must be the same two names that writeIndex uses for this kind, so a change to one
    // function needs the same change in the other.
    MeanToWrite(GetFileName(kind), GetFileName(kind, -1, 0, true));
}

void writeIndex(qint32 kind, const QString& body, const QString& title)
{
    const QString page = GetFileName(kind);
    HTML_WritePage(page, body, title, QString(), false, true, QStringLiteral("indexes"));
    HTML_Frame(page, GetFileName(kind, -1, 0, true));
}

} // namespace

void HTML_QPsByLabel()
{
    Trapped("HTML_QPsByLabel", [] {
        meanIndex(ProcessIndexByLabel);
        PageText b;
        b.line("<!--HTML_QPsByLabel()-->");
        b.line("<H1>Quality Processes By Label</H1>");
        processTable(b, draftCriteria(), QStringLiteral("Label"), GetFileName(ProcessIndexByLabel));
        writeIndex(ProcessIndexByLabel, b.html(), QStringLiteral("Process Index"));
    });
}

void HTML_QPsByRef(bool approved, bool byTitle)
{
    Trapped("HTML_QPsByRef", [=] {
        // byTitle takes precedence: with it set, approved affects neither the page chosen nor the
        // filter. With both false, the page is UqpIndex.
        const qint32 kind = byTitle ? ProcessIndexByTitle : (approved ? ProcessIndexById : UqpIndex);
        meanIndex(kind);
        // With drafts excluded, the unapproved index ends up with "[Draft]=False AND
        // [Approved]=False"; with drafts included, only the second condition remains.
        QString criteria = draftCriteria();
        // The unapproved index lists only what is under revision.
        if (!approved && !byTitle)
            criteria = criteria.isEmpty() ? QStringLiteral("[Approved]=False")
                                          : criteria + QStringLiteral(" AND [Approved]=False");
        PageText b;
        b.line("<!--HTML_QPsByRef()-->");
        b.line("<H1>%1Quality Processes / Procedures By %2</H1>", approved ? "Approved " : "Unapproved ",
               byTitle ? "Title" : "ID Number");
        processTable(b, criteria, byTitle ? QStringLiteral("Title") : QStringLiteral("ID"), GetFileName(kind));
        writeIndex(kind, b.html(),
                   byTitle ? QStringLiteral("Process Index (Title)")
                           : (approved ? QStringLiteral("Process Index (Ref)")
                                       : QStringLiteral("Unapproved Process Index (Ref)")));
    });
}

// Walks the category rows in the order the query returns them. A heading is written whenever the
// name changes, so rows of one category have to be adjacent or its heading would appear more than
// once.
void HTML_QPIndexByCat()
{
    Trapped("HTML_QPIndexByCat", [] {
        const QString page = GetFileName(ProcessIndexByCategory);
        meanIndex(ProcessIndexByCategory);
        std::vector<dba::Cat_OLJ_ItemRecord> rows;
        dba::RecordsetPtr rs;
        QSet<qint32> ids;
        if (dba::OpenCat_OLJ_Item(rs, QStringLiteral("*")) > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                // A row without a positive ProcedureID is kept too, because it can still bring a
                // heading; only its ID is left out of the lookup.
                rows.push_back(dba::FetchCat_OLJ_Item(rs));
                if (rows.back().ProcedureID > 0)
                    ids.insert(rows.back().ProcedureID);
            }
        const Listed listed = readListed(ids);
        PageText b;
        b.line("<!--HTML_QPIndexByCat()-->");
        b.line("<H1>Quality Processes / Procedures By Category</H1>");
        if (rows.empty())
            b.add("There are no processes currently in the system");

        const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
        const QString arrow =
            vrn_main::GetRelativePath(GetFileName(SchemeToolbarFolder) + QStringLiteral("droparrow.gif"), page);
        // Set by a heading and cleared by the first process listed under it. The table is opened
        // only then, so a category with nothing to list shows its heading without an empty table.
        bool headerPending = false;
        bool tableOpen = false;
        // Does nothing when no table is open, so it can be called before every heading and once
        // more after the last row.
        const auto closeTable = [&] {
            if (!tableOpen)
                return;
            b.line(" </TABLE>");
            b.line(" </Small></DIV>");
            tableOpen = false;
        };
        qint32 counter = 1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const dba::Cat_OLJ_ItemRecord& row = rows[i];
            // Neighbouring rows of one name share a heading; the first row
            // always has one, even when its name is empty.
            if (i == 0 || row.Description != rows[i - 1].Description) {
                closeTable();
                // One blank per character of the key: a level of the tree is two.
                b.add("   <Br><B>%1", raw(RepeatString(QStringLiteral("&nbsp"), qint16(row.CatID.size()))));
                // A key of 2 characters gets two blanks and no arrow; one of 4 characters gets
                // four blanks and the arrow, marking it as below the top level.
                if (row.CatID.size() > 2)
                    b.add("<IMG Src=\"%1\">", url(arrow));
                b.line(" %1</B>", row.Description);
                headerPending = true;
            }
            // Misses for rows without a process and for processes that are gone or filtered out;
            // such a row adds nothing below its heading.
            if (const auto p = listed.constFind(row.ProcedureID); p != listed.cend()) {
                if (headerPending) {
                    b.line(" <DIV Align=\"right\"><Small>");
                    b.line(" <TABLE border=0 width=95% Class=\"Border\">");
                    headerRow(b, {{QStringLiteral("QP ID"), 0, 10},
                                  {QStringLiteral("Revision"), 0, 10},
                                  {settings.CustomLabel, 3, 10},
                                  {settings.CustomTitle, 3, 50},
                                  {QStringLiteral("Status"), 2, -1}});
                    AltRowToggle = true;
                    headerPending = false;
                    tableOpen = true;
                }
                processRow(b, *p, page, Index::ByCategory);
            }
            showProgress(++counter, qint32(rows.size()));
        }
        closeTable();
        writeIndex(ProcessIndexByCategory, b.html(), QStringLiteral("Process Index by Category"));
    });
}

// Handles its own exceptions instead of running inside Trapped, so that writeIndex is reached even
// after a failure. The text and tableOpen are declared outside the try block for the same reason.
void HTML_QPsByQualStd()
{
    vrn_main::UpdateStatus(QStringLiteral("Publishing Quality Standard Index... "), 0, 0, false);
    const QString page = GetFileName(ProcessIndexByStandard);
    meanIndex(ProcessIndexByStandard);
    PageText b;
    bool tableOpen = false;
    // An error keeps what was built: the page is still written with it.
    try {
        std::vector<dba::LinksRecord> links;
        dba::RecordsetPtr rs;
        // The sort by [Related ID] brings the links of one clause together, which the grouping
        // below relies on. Related IDs 3, 3, 7 give two tables, one with two rows and one with a
        // single row.
        if (dba::OpenLinks(rs, QStringLiteral("*"), QStringLiteral("[Type]='S' AND [Source Type]='P'"),
                           QStringLiteral("[Related ID], [Procedure ID]"))
            > 0)
            for (; !rs->Eof(); rs->MoveNext())
                links.push_back(dba::FetchLinks(rs));
        QSet<qint32> ids;
        for (const dba::LinksRecord& link : links)
            if (link.ProcedureID > 0)
                ids.insert(link.ProcedureID);
        const Listed listed = readListed(ids);
        b.line("<!--HTML_QPsByQualStd()-->");
        b.line("<H1>Quality Processes / Procedures By Standard Clause</H1>");
        if (links.empty())
            b.add("There are no standard clauses currently linked to any processes");

        const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
        // Zero matches no listed clause, as only positive IDs pass the test below, so the first
        // listed link always opens a heading and table.
        qint32 openClause = 0;
        qint32 counter = 1;
        for (const dba::LinksRecord& link : links) {
            dba::PurposeItemRecord clause;
            clause.ID = link.RelatedID;
            const auto p = listed.constFind(link.ProcedureID);
            // A link to a clause that no longer exists lists nothing, as one
            // to a process that no longer exists; drafts are never listed.
            if (link.RelatedID > 0 && dba::GetPurposeItem(clause) && p != listed.cend() && !p->Draft) {
                // Reached only for a link that will be listed, so a clause whose links are all
                // skipped gets no heading.
                if (link.RelatedID != openClause) {
                    if (tableOpen) {
                        b.line(" </TABLE>");
                        b.line(" <Br><Br>");
                    }
                    AltRowToggle = true;
                    b.line(" <H2>%1 - %2</H2>", clause.Clause, clause.Title);
                    b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
                    headerRow(b, {{QStringLiteral("QP ID"), 0, -1},
                                  {QStringLiteral("Revision"), 0, -1},
                                  {settings.CustomTitle, 3, 48},
                                  {QStringLiteral("Status"), 2, -1}});
                    tableOpen = true;
                    // Recorded only once the heading is written; a skipped link leaves the current
                    // table open for the next one.
                    openClause = link.RelatedID;
                }
                processRow(b, *p, page, Index::ByStandard);
            }
            showProgress(++counter, qint32(links.size()));
        }
    } catch (const std::exception& e) {
        vrn_main::UpdateStatus(QStringLiteral("Ready"), 0, 0, false);
        platform::prompter().MsgBox(QStringLiteral("Error occured in HTML_QPsByQualStd") + CrLf + CrLf
                                        + QString::fromLocal8Bit(e.what()),
                                    platform::Buttons::OK, platform::Icon::Critical, QString());
    }
    // Closes the last clause's table, and also one that an exception left open halfway, so the
    // page that is written stays well formed at this point.
    if (tableOpen)
        b.line(" </TABLE>");
    writeIndex(ProcessIndexByStandard, b.html(), QStringLiteral("Process Index by Standard Clause"));
}

} // namespace vrn_pages
