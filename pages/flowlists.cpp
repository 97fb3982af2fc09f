// The flow charts' instruction lists, slides and index.
#include "core/helpers.h"
#include "core/registry.h"
#include "core/state.h"
#include "data/contentviews.h"
#include "data/documents.h"
#include "data/forms.h"
#include "data/qualityprocedures.h"
#include "pages/chartloop.h"
#include "pages/common.h"
#include "pages/flowchart.h"
#include "pages/processrows.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/tables.h"
#include "publish/written.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <exception>
#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

// Paths of the flow-chart pages, relative to `base`.
class FlowPaths {
public:
    explicit FlowPaths(QString base) : base_(std::move(base)), images_(GetFileName(SchemeFlowChartFolder)) {}
    QString rel(const QString& target) const { return vrn_main::GetRelativePath(target, base_); }
    const QString& base() const { return base_; }
    QString page(qint32 kind, qint32 id) const { return rel(GetFileName(kind, id)); }
    QString image(const char* file) const { return rel(images_ + QLatin1String(file)); }
    // An image of the scheme's flow-chart folder, linked to `href` unless it is empty.
    QString button(const char* file, const QString& href, const char* title = "") const
    {
        const QString img = HTML_Img(image(file), QString(), false);
        if (href.isEmpty())
            return img;
        return HTML_Link(href, img, QString::fromUtf8(title), QString(), QString(), false);
    }

private:
    QString base_;
    QString images_;
};

FlowPaths flowFolderPaths()
{
    return FlowPaths(GetFileName(OutputFolder) + QStringLiteral("fcharts/"));
}

QString jumpLink(qint32 id, const QString& text)
{
    return fragment("<A HRef=\"#jmp%1\">%2</A>", id, raw(text)).html;
}

// While an instruction list is written, its instructions are read a process
// at a time, not one query each.
ProcessRows<dba::FlowChartRecord>* listed = nullptr;

struct ListScope {
    ProcessRows<dba::FlowChartRecord> rows{dba::FlowChartTable()};
    ListScope() { listed = &rows; }
    ~ListScope() { listed = nullptr; }
};

bool readInstruction(dba::FlowChartRecord& item)
{
    return listed ? listed->Read(item.ID, item) : dba::GetFlowChart(item);
}

// In a run, the slides due are declared from the instructions themselves,
// so that a slide the joined view cannot give is named too.
void declareSlides(const QString& criteria)
{
    if (!publish::PublishRun.PublishInProgress)
        return;
    ItemPages slides;
    slides.reads = {QStringLiteral("SELECT [ID] FROM [Flow Chart]")
                    + (criteria.isEmpty() ? QString() : QStringLiteral(" WHERE ") + criteria)};
    slides.page = [](qint32 id, const QString&) { return GetFileName(SlidePage, id); };
    slides.recordedItem = NumberedPages([](qint32 id) { return GetFileName(SlidePage, id); });
    slides.values = {{QStringLiteral("SELECT [Procedure ID] FROM [Flow Chart]")
                          + (criteria.isEmpty() ? QString() : QStringLiteral(" WHERE ") + criteria),
                      {ItemValue::Number}}};
    MeanToWriteItems(slides);
}

// A chart drawn with errors may not reach the parts it draws on pages of
// their own, which only the drawing finds: those an earlier run wrote (its
// record names them, or they lie in the folder) are declared, so that the
// ones left out now are named; into a folder never published, every step's.
// A `processId` of 0: those of every process.
// The parts of a process's charts, from a dry layout of them; none where
// which parts they have cannot be told (a step that cannot be read, a view
// made a table that may hide steps).
std::optional<QSet<QString>> partsOf(qint32 processId)
{
    try {
        if (!dba::TemplateViewsHeldAsTables().isEmpty())
            return std::nullopt;
        // Read plainly: a fault here is one the drawing has named already.
        QList<qint32> starts;
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT [ID] FROM [Flow Chart] WHERE [Start]<>0 AND [Procedure ID]=%1").arg(processId));
        // A step whose number is no 32-bit number starts no part a page is named after.
        for (; rs && !rs->Eof(); rs->MoveNext())
            starts << dba::ToKey(rs->Value(0), QStringLiteral("ID"));
        return ChartPartPages(starts);
    } catch (const std::exception&) {
        if (dba::DBAConnection)
            dba::DBAConnection->ErrorsClear();
        return std::nullopt;
    }
}

// The numbers of a process's chart steps as their pages are named: a step
// whose number cannot be read has no page of its own. Throws when the steps
// cannot be listed.
std::vector<qint32> stepNumbers(qint32 processId)
{
    std::vector<qint32> ids;
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT [ID] FROM [Flow Chart] WHERE [Procedure ID]=%1").arg(processId));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        try {
            ids.push_back(dba::ToKey(rs->Value(0), QStringLiteral("ID")));
        } catch (const platform::DbError&) {
            // no page is named after a number it cannot have
        }
    }
    return ids;
}

void declareParts(qint32 processId)
{
    const auto chart = [](qint32 id) { return GetFileName(FlowChartPage, id); };
    const auto list = [](qint32 id) { return GetFileName(InstructionListPage, id); };
    const auto parts = NumberedPages(chart, list);
    // Those an earlier run wrote: the run's own notes are in the record too.
    const QString base = GetFileName(OutputFolder);
    QSet<QString> recorded;
    for (const QString& file : RecordedFiles())
        if (parts(file) > 0 && !WrittenInThisRun(base + file))
            recorded.insert(file);
    const auto wroteBefore = [&](const QString& page) {
        return recorded.contains(StripPublishPath(NormalisePagePath(page))) || IsOutputFile(page);
    };
    if (processId > 0) {
        if (const auto drawn = partsOf(processId)) {
            // Those a good drawing of the chart as it is writes, and those of
            // its steps that an earlier run wrote (a step it no longer
            // reaches is left out now), and no other.
            const QString cause = QStringLiteral("the flow chart of process %1 was not drawn whole (the run's "
                                                 "messages name the cause).")
                                      .arg(processId);
            for (const QString& page : *drawn)
                MeanToWriteInRun(page, cause);
            if (recorded.isEmpty())
                return;
            try {
                for (const qint32 id : stepNumbers(processId))
                    if (id > 0)
                        for (const QString& page : {chart(id), list(id)})
                            if (wroteBefore(page))
                                MeanToWriteInRun(page, cause);
                return;
            } catch (const platform::DbError&) {
                // Its steps cannot be listed: as where they cannot be read.
                dba::DBAConnection->ErrorsClear();
            }
        }
    }
    const QString cause =
        processId > 0
            ? QStringLiteral("which parts the flow chart of process %1 has could not be told, as its steps could not "
                             "all be read: this may be one of them (the run's messages name the cause).")
                  .arg(processId)
            : QStringLiteral("which flow charts were drawn, and with which parts, could not be told: this may be a "
                             "part of one (the run's messages name the cause).");
    const bool published = !recorded.isEmpty();
    ItemPages pages;
    pages.reads = {QStringLiteral("SELECT [ID] FROM [Flow Chart]")
                   + (processId > 0 ? QStringLiteral(" WHERE [Procedure ID]=") + QString::number(processId) : QString())};
    pages.page = [&](qint32 id, const QString&) {
        for (const QString& page : {chart(id), list(id)})
            if (!published || wroteBefore(page))
                MeanToWriteInRun(page, cause);
        return QString();
    };
    pages.recordedItem = parts;
    pages.untilRunEnd = true;
    pages.cause = cause;
    // An instruction whose process cannot be told may be one of this chart's.
    const auto& only = PublishRun.ProcessesOnly;
    pages.values = {{QStringLiteral("SELECT [Procedure ID] FROM [Flow Chart]")
                         + (only ? QStringLiteral(" WHERE [Procedure ID] IN (") + IdList(*only) + QLatin1Char(')')
                                 : QString()),
                     {ItemValue::Number}}};
    MeanToWriteItems(pages);
}

} // namespace

void PublishInstructionList(qint32 startId)
{
    const ListScope scope;
    QList<qint32> visited;
    QString text = HTML_Algorithm(startId, visited, true) + QStringLiteral("</TABLE>\r\n");
    for (qsizetype i = 0; i < visited.size(); ++i)
        text.replace(QLatin1Char('$') + QString::number(visited[i]) + QLatin1Char('$'), QString::number(i + 1));
    HTML_WritePage(GetFileName(InstructionListPage, startId), text, QStringLiteral("Flow chart Instruction List"),
                   QString(), false, true, QStringLiteral("indexes"));
}

QString HTML_Algorithm(qint32 id, QList<qint32>& visited, bool first)
{
    const FlowPaths paths = flowFolderPaths();
    PageText b;
    const qsizetype at = visited.indexOf(id);
    if (at >= 0) {
        b.line(" <TR>");
        b.line("  <TD Class=\"algor\" Colspan=2>Go to instruction number %1</TD>",
               raw(jumpLink(id, QString::number(at + 1))));
        b.line(" </TR>");
        return b.html();
    }
    visited.append(id);
    const qsizetype n = visited.size();
    dba::FlowChartRecord item;
    item.ID = id;
    if (id < 1 || !readInstruction(item)) {
        if (!first)
            b.line("<!--HTML_Algorithm()-->");
        b.line("<TR>");
        b.line("<TD Colspan=2 Class=algor>Missing Ref.</TD>");
        b.line("</TR>");
        return b.html();
    }
    QString icon;
    dba::GroupsRecord type;
    if (item.FlowChartItemType != 0
        && dba::GetGroups(type, QStringLiteral("[Group Type]='FLO' AND [ID]=") + QString::number(item.FlowChartItemType))
        && !type.GraphicFile.isEmpty()) {
        // A type whose picture's file is missing is named instead.
        const QString picture = GroupPictureAddress(type.GraphicFile, paths.base());
        icon = picture.isEmpty()
                   ? fragment("%1: ", type.GroupName).html
                   : fragment("<IMG TITLE=\"%1\" SRC = \"%2\" > ", attr(type.GroupName), url(picture)).html;
    }

    if (first) {
        b.line("<H1>Instruction List</H1>");
        b.rawLine(paths.button("flowchart.gif", paths.page(FlowChartPage, id), "Click here to view flow chart"));
        b.rawLine(paths.button("slides.gif", paths.page(SlidePage, id), "Click here to view slides"));
        b.line("<Table width=100%>");
        b.line(" <TR>");
        b.line("  <TD Class=\"fc_title\" ColSpan=2><A Name=\"jmp%1\">%2 - %3%4", id, n, raw(icon), item.Text);
    } else {
        b.line("<!--HTML_Algorithm()-->");
        b.line(" <TR>");
        b.line("  <TD Class=\"algor\"><A Name=\"jmp%1\">%2</TD>", id, n);
        b.add("  <TD Class=\"algor\">%1%2", raw(icon), item.Text);
    }

    if (item.NoRef > 0) {
        b.add("<Br>[If Yes follow %1]", raw(jumpLink(item.YesRef, QStringLiteral("$%1$").arg(item.YesRef))));
        b.add(" - [If No follow  %1]", raw(jumpLink(item.NoRef, QStringLiteral("$%1$").arg(item.NoRef))));
        b.line("  </TD>");
        b.line(" </TR>");
        b.raw(HTML_Algorithm(item.NoRef, visited, false));
        if (item.YesRef > 0)
            b.raw(HTML_Algorithm(item.YesRef, visited, false));
    } else if (item.NextRef > 0) {
        b.line("  </TD>");
        b.line(" </TR>");
        b.raw(HTML_Algorithm(item.NextRef, visited, false));
        b.line("");
    } else {
        b.line("<TR>");
        b.line("<TD Colspan=2 Class=algor>End of Process.</TD>");
        b.line("</TR>");
    }
    return b.html();
}

qint32 PublishSlides(qint32 processId)
{
    const FlowPaths paths = flowFolderPaths();
    std::vector<dba::FlowChart_OLJ_GroupsRecord> rows;
    // What went wrong in reading a row, by its place among them.
    QHash<qsizetype, QString> faults;
    {
        dba::RecordsetPtr rs;
        QString criteria;
        if (processId != 0)
            criteria = QStringLiteral("[Procedure ID]=") + QString::number(processId);
        else if (publish::PublishRun.ProcessesOnly)
            criteria = QStringLiteral("[Procedure ID] IN (") + IdList(*publish::PublishRun.ProcessesOnly)
                       + QLatin1Char(')');
        declareSlides(criteria);
        dba::OpenFlowChart_OLJ_Groups(rs, QStringLiteral("*"), criteria);
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            auto [row, fault] = FetchWithFault(&dba::FetchFlowChart_OLJ_Groups, rs);
            if (!fault.isEmpty())
                faults.insert(rows.size(), fault);
            rows.push_back(std::move(row));
        }
    }
    // Every instruction has a slide, also one whose process is not there
    // (the run names the reference). A step deleted from the middle of a
    // chart leaves the steps before it pointing at it; their buttons lead on
    // only to a slide that is there.
    QSet<qint32> slides;
    for (const dba::FlowChart_OLJ_GroupsRecord& row : rows)
        slides.insert(row.ID);
    const bool everySlide = processId == 0 && !publish::PublishRun.ProcessesOnly;
    const auto hasSlide = [&](qint32 id) {
        if (id < 1 || slides.contains(id))
            return id >= 1;
        if (everySlide)
            return false;
        // A step of a process whose slides this run does not write.
        dba::FlowChartRecord step;
        step.ID = id;
        return dba::GetFlowChart(step);
    };
    qint32 count = 0;
    for (const dba::FlowChart_OLJ_GroupsRecord& row : rows) {
        // Each slide is a page of its own: what went wrong in reading its
        // row counts against it, not against the slide written next.
        const PagesWithin own(false);
        CountAgainstNextPage(faults.value(count));
        ++count;
        vrn_main::UpdateStatus(QStringLiteral("Creating Slides..."), count, qint32(rows.size()));
        dba::QualityProceduresRecord process;
        process.ID = row.ProcedureID;
        if (!dba::GetQualityProcedures(process))
            process.Title = QStringLiteral("Not found");
        const QString heading = process.Title + QStringLiteral(" - Slide (") + QString::number(row.ID) + QLatin1Char(')');
        // The chart's start; a process without a Start row has no chart to link to.
        qint32 start = 0;
        if (row.Start) {
            start = row.ID;
        } else {
            dba::RecordsetPtr rs;
            dba::OpenFlowChart_OLJ_Groups(rs, QStringLiteral("*"),
                                          QStringLiteral("(Start<>False) And ([Procedure ID]=")
                                              + QString::number(row.ProcedureID) + QLatin1Char(')'));
            if (rs && !rs->Eof())
                start = dba::FetchFlowChart_OLJ_Groups(rs).ID;
        }
        const auto slide = [&](qint32 id) { return paths.page(SlidePage, id); };
        const qint32 nextRef = hasSlide(row.NextRef) ? row.NextRef : 0;
        const qint32 noRef = hasSlide(row.NoRef) ? row.NoRef : 0;
        const qint32 yesRef = hasSlide(row.YesRef) ? row.YesRef : 0;
        const auto startPage = [&](qint32 kind) { return start > 0 ? paths.page(kind, start) : QString(); };
        QStringList top;
        top << paths.button("flowchart.gif", startPage(FlowChartPage))
            << paths.button("instruct.gif", startPage(InstructionListPage));
        if (row.Start)
            top << paths.button("startslide_off.gif", {}) << paths.button("bkslide_off.gif", {});
        else
            top << (start > 0 ? paths.button("startslide.gif", startPage(SlidePage))
                              : paths.button("startslide_off.gif", {}))
                << fragment("<A HRef=\"javascript:history.back(1)\">%1</A>",
                            raw(HTML_Img(paths.image("bkslide.gif"), {}, false)))
                       .html;
        top << (nextRef < 1 ? paths.button("fwslide_off.gif", {}) : paths.button("fwslide.gif", slide(nextRef)))
            << (noRef < 1 ? paths.button("noslide_off.gif", {}) : paths.button("noslide.gif", slide(noRef)))
            << (yesRef < 1 ? paths.button("yesslide_off.gif", {}) : paths.button("yesslide.gif", slide(yesRef)));
        QString bottom = nextRef >= 1 ? paths.button("snext1.gif", slide(nextRef)) : paths.button("snext0.gif", {});
        if (noRef >= 1)
            bottom = paths.button("sno1.gif", slide(noRef));
        if (yesRef >= 1)
            bottom += QLatin1Char(' ') + paths.button("syes1.gif", slide(yesRef));

        PageText b;
        b.line(" <H1>%1</H1>", heading);
        b.line(" <TABLE Class=\"details\">");
        b.line("  <TR><TD align=\"center\" valign=\"middle\">%1 </TD></TR>", raw(top.join(QLatin1Char(' '))));
        b.line(" </TABLE>");
        b.line(" <TABLE width=100% border=0 height=50%>");
        b.line("  <TR><TD align=\"center\" valign=\"middle\">");
        b.line("   <TABLE width=90% border=0 cellpadding=0 cellspacing=0>");
        b.line("    <TR><TD class=\"tl\" width=30 height=30>&nbsp;</TD><TD class=\"t\" height=30>&nbsp;</TD>"
               "<TD class=\"tr\" width=30 height=30>&nbsp;</TD></TR>");
        b.add("    <TR><TD class=\"l\" width=30 height=350>&nbsp;</TD><TD height=350 align=\"center\" "
              "valign=\"middle\">");
        if (!row.GroupName.isEmpty() && !row.GraphicFile.isEmpty()) {
            const QString picture = GroupPictureAddress(row.GraphicFile, paths.base());
            if (picture.isEmpty())
                b.add("%1<Br><Br>", row.GroupName);
            else
                b.add("<IMG SRC=\"%1\" Title=\"%2\"><Br><Br>", url(picture), attr(row.GroupName));
        }
        b.add("<Div Class=\"SlideName\">%1</Div><BR>", row.Text);
        b.add("<Div Class=\"SlideNote\">%1</Div>", row.Note);
        b.line("</TD><TD class=\"r\" width=30 height=350>&nbsp;</TD></TR>");
        b.line("    <TR><TD class=\"bl\" width=30 height=30>&nbsp;</TD><TD class=\"b\" height=30>&nbsp;</TD>"
               "<TD class=\"br\" width=30 height=30>&nbsp;</TD></TR>");
        b.line("   </TABLE>");
        b.line("  </TD></TR>");
        b.line("  <TR><TD align=\"center\">%1</TD></TR>", raw(bottom));
        b.line(" </TABLE>");
        HTML_WritePage(GetFileName(SlidePage, row.ID), b.html(), QStringLiteral("VORN Slide"), QString(), false,
                       false, QStringLiteral("indexes"));
    }
    return 0;
}

namespace {

// A chart whose instructions, followed from its Start, never reach an
// instruction that ends it loops for ever: it is drawn as far as it goes and
// named among the run's errors, with the step that closes the loop.
void reportEndlessLoop(const dba::FlowChartRecord& start)
{
    QHash<qint32, dba::FlowChartRecord> items;
    {
        dba::RecordsetPtr rs;
        dba::OpenFlowChart(rs, QStringLiteral("*"), QStringLiteral("[Procedure ID]=%1").arg(start.ProcedureID));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const dba::FlowChartRecord row = dba::FetchFlowChart(rs);
            items.insert(row.ID, row);
        }
    }
    items.insert(start.ID, start);
    const auto [from, to] = EndlessLoop(start.ID, [&items](qint32 id) {
        QList<qint32> out;
        const dba::FlowChartRecord& item = items[id];
        for (const qint32 ref : {item.YesRef, item.NoRef, item.NextRef})
            if (ref > 0 && items.contains(ref))
                out << ref;
        return out;
    });
    if (from == 0)
        return; // an instruction ends the chart
    AddPublishError(QStringLiteral("The flow chart %1 of process %2 has no end: its instructions loop (instruction %3 "
                                   "leads back to %4); it was drawn as far as it goes.")
                        .arg(start.ID)
                        .arg(start.ProcedureID)
                        .arg(from)
                        .arg(to));
}

// The flow charts and instruction lists that the run means to draw, from
// the numbers of their first instructions alone (or, where those cannot be
// told, of every instruction), before any row is read in full.
void declareFlowCharts()
{
    const auto& only = PublishRun.ProcessesOnly;
    const QString due = only ? QStringLiteral(" AND [Procedure ID] IN (") + IdList(*only) + QLatin1Char(')') : QString();
    const QString ids = QStringLiteral("SELECT [ID] FROM [Flow Chart] WHERE [ID]>0") + due;
    ItemPages charts;
    // Where the steps that start a chart cannot be told, those the record
    // names are declared: every step's would name parts no run writes (the
    // index then names every part, saying which could not be told).
    charts.reads = {ids + QStringLiteral(" AND [Start]<>0")};
    charts.page = [](qint32 id, const QString&) {
        MeanToWrite(GetFileName(InstructionListPage, id));
        return GetFileName(FlowChartPage, id);
    };
    charts.recordedItem = NumberedPages([](qint32 id) { return GetFileName(FlowChartPage, id); },
                                        [](qint32 id) { return GetFileName(InstructionListPage, id); });
    charts.values = {{QStringLiteral("SELECT [Procedure ID], [Start] FROM [Flow Chart] WHERE [ID]>0") + due,
                      {ItemValue::Number, ItemValue::Flag}}};
    MeanToWriteItems(charts);
}

// A process's chart drawn whole: the parts declared for it earlier in the
// run (its page was built with a fault) that the drawing did not write are
// no pages a good run writes, and are not named.
void forgetUndrawnParts(qint32 processId)
{
    try {
        for (const qint32 id : stepNumbers(processId))
            for (const QString& page : {GetFileName(FlowChartPage, id), GetFileName(InstructionListPage, id)})
                if (!WrittenInThisRun(page))
                    NoLongerMeanToWriteInRun(page);
    } catch (const platform::DbError&) {
        dba::DBAConnection->ErrorsClear();
    }
}

} // namespace

void DeclareChartParts(qint32 processId)
{
    if (PublishRun.PublishInProgress)
        declareParts(processId);
}

void HTML_FlowChartIndex()
{
    const QString pagePath = GetFileName(FlowChartIndex);
    MeanToWrite(pagePath, GetFileName(FlowChartIndex, -1, 0, true));
    declareFlowCharts();
    const FlowPaths paths(pagePath);
    std::vector<dba::FlowChartRecord> starts;
    try {
        dba::RecordsetPtr rs;
        dba::OpenFlowChart(rs, QStringLiteral("*"), QStringLiteral("Start<>False"), QStringLiteral("[Procedure ID]"));
        for (; rs && !rs->Eof(); rs->MoveNext())
            starts.push_back(dba::FetchFlowChart(rs));
    } catch (const std::exception&) {
        // No chart is drawn: the parts of every chart are left out too.
        declareParts(0);
        throw;
    }
    PageText b;
    b.line("<!--HTML_FlowChartIndex()-->");
    b.line("<H1>Flow Chart Index</H1>");
    if (starts.empty()) {
        b.add("There are no Flow Charts in the system");
    } else {
        b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
        b.line("  <TR>");
        b.raw(TdHead(QStringLiteral("QP ID"), 0, -1))
            .raw(TdHead(QStringLiteral("Title"), 3, -1))
            .raw(TdHead(QStringLiteral("First Slide"), 3, -1));
        b.line("  </TR>");
        ClearFlowChartsDone();
        // A view made a table may hide steps without a word: every chart
        // then declares the parts an earlier run wrote.
        bool viewsUnsure = true;
        try {
            viewsUnsure = !dba::TemplateViewsHeldAsTables().isEmpty();
        } catch (const platform::DbError&) {
            dba::DBAConnection->ErrorsClear();
        }
        AltRowToggle = true;
        // The charts' processes in a few reads, not one for each chart.
        QSet<qint32> processIds;
        for (const dba::FlowChartRecord& start : starts)
            processIds.insert(start.ProcedureID);
        const QHash<qint32, dba::QualityProceduresRecord> processes =
            RowsById(&dba::OpenQualityProcedures, &dba::FetchQualityProcedures, processIds);
        qint32 count = 1;
        // The processes one of whose charts was drawn with a fault: the
        // parts declared for them stay declared.
        QSet<qint32> drawnWithFaults;
        for (const dba::FlowChartRecord& start : starts) {
            const auto process = processes.constFind(start.ProcedureID);
            // The flow chart of a process that is not there is drawn, not
            // listed: the run names the reference.
            const bool listed = process != processes.cend() && !process->Draft;
            if (listed) {
                b.rawLine(HTML_TrForAltRow());
                b.line("   <TD align=center>%1</TD>",
                       raw(HTML_Link(paths.page(ProcessPage, start.ProcedureID), QString::number(start.ProcedureID),
                                     QStringLiteral("Click here to go to the Process record"), QString(), QString(),
                                     false)));
                b.line("   <TD>%1</TD>", raw(HTML_Link(paths.page(FlowChartPage, start.ID), HtmlEscape(process->Title),
                                                       QStringLiteral("Click here to view the Flow Chart"), QString(),
                                                       QString(), false)));
                b.line("   <TD>%1</TD>", start.Text);
                b.line("  </TR>");
            }
            // A run of changes draws again only the charts of the processes due.
            const auto& only = PublishRun.ProcessesOnly;
            if (!only || only->contains(start.ProcedureID)) {
                MeanToWrite(GetFileName(FlowChartPage, start.ID));
                MeanToWrite(GetFileName(InstructionListPage, start.ID));
                // A chart drawn with a fault (a loop, a step that is not
                // there) may leave out parts an earlier run wrote.
                const int messages = PublishRun.ErrorMessages;
                const qsizetype errors = PublishRun.PublishErrors.size();
                reportEndlessLoop(start);
                {
                    const PagesWithin chart(false);
                    PublishFlowChart(start.ID, true, -1, true);
                }
                if (viewsUnsure || PublishRun.ErrorMessages > messages || PublishRun.PublishErrors.size() > errors) {
                    declareParts(start.ProcedureID);
                    drawnWithFaults.insert(start.ProcedureID);
                } else if (!drawnWithFaults.contains(start.ProcedureID)) {
                    forgetUndrawnParts(start.ProcedureID);
                }
            }
            ++count;
            vrn_main::UpdateStatus(QStringLiteral("Publishing Flow Chart Index..."), count, qint32(starts.size()), true);
        }
        b.line(" </TABLE>");
    }
    vrn_main::UpdateStatus(QStringLiteral("Generating HTML..."), 0, 0, false);
    HTML_WritePage(pagePath, b.html(), QStringLiteral("Flow Chart Index"), QString(), false, true,
                   QStringLiteral("indexes"));
    HTML_Frame(pagePath, GetFileName(FlowChartIndex, -1, 0, true));
}

void RegisterFlowChartPages(vrn_main::Registry& registry)
{
    registry.SetPublishStep(QStringLiteral("Flowchart index"), [] { HTML_FlowChartIndex(); });
    registry.SetPublishStep(QStringLiteral("Slides"), [] { PublishSlides(0); });
    // Before any publish run, the unattended one included.
    registry.AddStartupStep(vrn_main::StartupStep::InitPublishing, [] { InitFlowChartImages(); });
}

} // namespace vrn_pages
