/*
 * Draws a bar chart page for each measured checklist item and an index page that links to them.
 * HTML_ChartIndex names the pages it means to write, reads the items with their processes, has
 * HTML_Chart draw the charts that are due and then writes the index. For a chart, the results of
 * completed audits are read oldest first, one scale is set from all the values, and each value
 * becomes a bar whose picture depends on the breach rule. A chart that fails is told and ended
 * inside HTML_Chart, so the index run goes on with the next item.
 */
#include "audits/charts.h"

#include "audits/audits.h"
#include "core/helpers.h"
#include "data/auditviews.h"
#include "data/dba.h"
#include "data/records.h"
#include "pages/common.h"
#include "pages/gone.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/tables.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace vrn_audits {

using namespace publish;

namespace {

// The target comes first and the page that holds the link second; swapping the two would give an
// address that leads the wrong way.
QString relative(const QString& target, const QString& page) { return vrn_main::GetRelativePath(target, page); }

// The chart button of the checklist writes a chart before any publish run
// may have made its folders.
void writeFramedPage(const QString& path, const QString& framePath, const QString& body, const QString& title)
{
    // A page without a file name is left out silently, before any folder is made.
    if (path.isEmpty())
        return;
    MakeOutputFolder(QFileInfo(path).absolutePath());
    MakeOutputFolder(QFileInfo(framePath).absolutePath());
    HTML_FrameOf(HTML_WritePage(path, body, title, QString(), false, true, QStringLiteral("indexes")), path,
                 framePath);
}

// The values an item has been measured at, oldest first: only completed
// audits count, since an open audit's result row holds the previous value
// and has no results page to link to.
std::vector<dba::ACL_IJ_CLC_IJ_AUDITRecord> measuredValues(qint32 itemId)
{
    std::vector<dba::ACL_IJ_CLC_IJ_AUDITRecord> rows;
    dba::RecordsetPtr rs;
    // The returned count is not used: the loop tests the recordset itself, so a null one gives an
    // empty list. Results of the same date are ordered by audit number, which keeps the bars in
    // the same order from run to run.
    dba::OpenACL_IJ_CLC_IJ_AUDIT(rs, QStringLiteral("*"),
                                 QStringLiteral("([AuditChecklistID]=%1) And ([Audit Complete]<>False)").arg(itemId),
                                 QStringLiteral("[Date], [AuditID]"));
    for (; rs && !rs->Eof(); rs->MoveNext())
        rows.push_back(dba::FetchACL_IJ_CLC_IJ_AUDIT(rs));
    return rows;
}

QString chartLegend(const QString& page)
{
    // File names are joined straight onto this text, so it has to end with its own separator. The
    // two pictures must stay the ones writeChart picks for its bars, or the legend would explain
    // the wrong colours.
    const QString images = GetFileName(SchemeChartFolder);
    PageText b;
    b.line("<Br><Br>")
        .line("<TABLE Align=\"center\" border=\"0\" class=\"legend\" CellPadding=\"5\">")
        .line(" <TR>")
        .line("  <TD Align=\"center\" Colspan=\"4\"><B>Legend</B><HR></TD>")
        .line(" </TR>")
        .line(" <TR>")
        .line("  <TD><IMG SRC=\"%1\" width=\"20\" height=\"20\"></TD>", url(relative(images + "cht1.gif", page)))
        .line("  <TD width=\"180\">Within Critical Levels</TD>")
        .line("  <TD><IMG SRC=\"%1\" width=\"20\" height=\"20\"></TD>", url(relative(images + "cht2.gif", page)))
        .line("  <TD width=\"180\">Critical Level breached</TD>")
        .line(" </TR>")
        .line("</TABLE>");
    return b.html();
}

// Builds the bars and the dates below them in one pass over the results, as two separate table
// rows, so that each date stands under its own bar.
void writeChart(qint32 itemId)
{
    const QString path = GetFileName(ItemChartPage, itemId);
    const QString framePath = GetFileName(ItemChartPage, itemId, 0, true);
    // Declared before its values are read: a value that cannot be read leaves the chart named.
    MeanToWrite(path, framePath);
    vrn_main::UpdateStatus(QStringLiteral("Publishing Chart"), 0, 0, true);
    const std::vector<dba::ACL_IJ_CLC_IJ_AUDITRecord> rows = measuredValues(itemId);
    const qint32 n = qint32(rows.size());
    PageText b;
    // An item without results still gets its page, because the index links to a chart whether or
    // not it has values.
    if (n == 0) {
        b.line("<!--HTML_Chart()-->")
            .add("There is no data available for this chart.  This is because this process has not been audited "
                 "since this chart was added.")
            .line("<TABLE Border=0 Class=\"Border\" Width=100%>")
            .line(" <TR>")
            .line("  <TD><B>Date:</B></TD>")
            .line(" </TR>")
            .line("</TABLE>");
        writeFramedPage(path, framePath, b.html(), QStringLiteral("Chart"));
        return;
    }
    // The share of its table cell that a bar fills, in percent: 30 for one to four audits, 70 for
    // five to nine and 100 from ten on.
    const QString barWidth = n < 5 ? QStringLiteral("30") : n < 10 ? QStringLiteral("70") : QStringLiteral("100");
    dba::AuditChecklistRecord item;
    item.ID = itemId;
    // Read for the measurement's name in the heading; the values and levels come from the result
    // rows.
    dba::GetAuditChecklist(item);

    std::vector<float> values;
    for (const auto& r : rows)
        values.push_back(r.Measurement);
    // One scale for the whole chart, taken from all its values before the first bar is drawn, so
    // that the heights can be compared.
    const double scale = ChartScale(values);
    const QString images = GetFileName(SchemeChartFolder);

    PageText bars;
    PageText dates;
    qint32 k = 0;
    for (const auto& r : rows) {
        // The row carries the item's own levels; the breach rule reads them there.
        dba::AuditChecklistRecord levels;
        levels.HighTarget = r.HighTarget;
        levels.LowTarget = r.LowTarget;
        levels.CriticalLevel = r.CriticalLevel;
        // The critical level itself counts as breached: a high-target item with level 80 measured
        // at 80 gets cht2.gif, at 81 cht1.gif. An item with neither target gets cht1.gif at any
        // value.
        const QString image = IsBreach(levels, r.Measurement) ? QStringLiteral("cht2.gif") : QStringLiteral("cht1.gif");
        // The percent sign after the fourth placeholder is literal text: the width is a percentage
        // of the cell, while the height is a plain number of pixels.
        bars.line("  <TD class=\"chrt\" align=\"center\">%1<Br><IMG SRC=\"%2\" height=\"%3\" width=\"%4%\"></TD>",
                  vrn_main::PlainNumberText(r.Measurement), url(relative(images + image, path)),
                  raw(BarHeight(r.Measurement, scale)), raw(barWidth));
        // Escaped here because the cell below takes its content raw, as it may hold a link; text
        // put in without this step would reach the page as markup.
        const QString date = HtmlEscape(vrn_main::BoxDateText(r.Date));
        dates.add("  <TD class=\"axis\"><Small>%1</Small></TD>",
                  raw(vrn_pages::AuditHasResultsPage(r.AuditID)
                          ? HTML_Link(relative(GetFileName(AuditResultsPage, r.AuditID), path), date, QString(),
                                      QString(), QString(), false)
                          : date));
        vrn_main::UpdateStatus(QStringLiteral("Publishing Chart..."), ++k, n, true);
    }
    // The two finished rows go in raw, since they are markup already. The caption spans as many
    // columns as there are bars, at least one here because an empty chart has returned above.
    b.add("<H1>Chart of %1 By Audit Date</H1>", item.MeasurementName)
        .line("<TABLE Border=0 cellspacing=0 CLASS=\"chart\" width=100%>")
        .line(" <TR>")
        .raw(bars.html())
        .line("</TR>")
        .line(" <TR>")
        .raw(dates.html())
        .line(" </TR>")
        .line(" <TR>")
        .line("  <TD Class=\"axis\" colspan=%1><SMALL><SMALL><SMALL>Audits Carried out By Date</SMALL></SMALL></SMALL></TD>",
              n)
        .line(" </TR>")
        .line(" </TABLE>")
        .raw(chartLegend(path));
    writeFramedPage(path, framePath, b.html(), QStringLiteral("Chart"));
}

} // namespace

// The highest value rounded up to a whole number, but at least 1: values 2.3 and 7.1 give 8, a
// single 0.2 gives 1, and so does an empty list. BarHeight divides by the result, so the lower
// bound also keeps zero out of that division.
double ChartScale(const std::vector<float>& values)
{
    double top = 1.0;
    for (const float v : values)
        top = std::max(top, std::ceil(double(v)));
    return top;
}

QString BarHeight(float value, double scale)
{
    // A value equal to the scale fills the full chart height and half the scale fills half of it;
    // a negative value gets height 0. The rounding below turns 0.125 into 0.12 and 0.375 into
    // 0.38.
    const double pixels = std::max(0.0, ChartHeight / scale * double(value));
    // Two decimals are finer than any screen; halves go to the even neighbour.
    return QString::number(std::nearbyint(pixels * 100.0) / 100.0, 'g', 15);
}

void HTML_Chart(qint32 itemId)
{
    try {
        writeChart(itemId);
    } catch (const std::exception& e) {
        // The status line still shows the chart's progress text when the drawing breaks off, so it
        // is reset before the box waits for an answer.
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        platform::prompter().MsgBox(QStringLiteral("Error while producing HTML_Chart") + CrLf + CrLf
                                        + QString::fromLocal8Bit(e.what()),
                                    platform::Buttons::OK, platform::Icon::Critical, QString());
    }
}

namespace {

// The charts of the measured checklist items that the run means to draw,
// from their numbers alone, before any row is read in full.
void declareCharts()
{
    const auto& only = publish::PublishRun.ProcessesOnly;
    // Empty in a run without a process list, so both queries below then cover all processes;
    // otherwise both are narrowed to the same ones.
    const QString due = only ? QStringLiteral(" AND [Procedure ID] IN (") + vrn_pages::IdList(*only) + QLatin1Char(')')
                             : QString();
    // Must stay open at its end, without an ordering, because the condition on the measurement's
    // name is appended to it below.
    const QString ids = QStringLiteral("SELECT [ID] FROM [Audit Checklist] WHERE [ID]>0") + due;
    ItemPages charts;
    // Where the measurement's name cannot be read, every checklist item
    // would be too many: the record's charts are named instead.
    charts.reads = {ids + QStringLiteral(" AND [Measurement Name]<>''")};
    charts.page = [](qint32 id, const QString&) { return GetFileName(ItemChartPage, id); };
    charts.frame = [](qint32 id, const QString&) { return GetFileName(ItemChartPage, id, 0, true); };
    charts.recordedItem = NumberedPages([](qint32 id) { return GetFileName(ItemChartPage, id); },
                                        [](qint32 id) { return GetFileName(ItemChartPage, id, 0, true); });
    charts.values = {{QStringLiteral("SELECT [Procedure ID] FROM [Audit Checklist] WHERE [ID]>0") + due,
                      {ItemValue::Number}}};
    MeanToWriteItems(charts);
}

} // namespace

void HTML_ChartIndex()
{
    try {
        const QString path = GetFileName(ChartIndex);
        // The index is declared first and its charts next, both before the items are read in full.
        MeanToWrite(path, GetFileName(ChartIndex, -1, 0, true));
        declareCharts();
        PageText b;
        b.line("<!--HTML_ChartIndex()-->")
            .line("<H1>Index of Graphs</H1>")
            .line(" <TABLE Border=0 Class=\"Border\" width=100%>")
            .line("  <TR>")
            .raw(TdHead(QStringLiteral("KSF"), 2, -1))
            .raw(TdHead(QStringLiteral("QP ID"), 0, -1))
            .raw(TdHead(QStringLiteral("Title"), 3, -1))
            .raw(TdHead(QStringLiteral("Chart Variable"), 3, -1))
            .line("  </TR>");
        AltRowToggle = true;
        dba::RecordsetPtr rs;
        // Not narrowed to the processes due: the index is written anew as a whole, so it needs a
        // row for the items whose charts are not redrawn too.
        const qint32 n = dba::OpenAuditChecklist(rs, QStringLiteral("*"), QStringLiteral("[Measurement Name]<>''"),
                                                 QStringLiteral("[ID]"));
        // The items' processes in a few reads, not one for each item.
        std::vector<dba::AuditChecklistRecord> items;
        // A set, so that a process with several measured items is asked for once.
        QSet<qint32> processIds;
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            items.push_back(dba::FetchAuditChecklist(rs));
            processIds.insert(items.back().ProcedureID);
        }
        const QHash<qint32, dba::QualityProceduresRecord> processes =
            vrn_pages::RowsById(&dba::OpenQualityProcedures, &dba::FetchQualityProcedures, processIds);
        qint32 k = 1;
        for (const dba::AuditChecklistRecord& item : items) {
            // An item whose process is not there keeps its chart, unlisted:
            // the run names the reference.
            const auto process = processes.constFind(item.ProcedureID);
            const bool live = process != processes.cend();
            // A run of changes draws again only the charts of the processes due.
            const auto& only = publish::PublishRun.ProcessesOnly;
            if (!only || only->contains(item.ProcedureID)) {
                const PagesWithin chart(false);
                HTML_Chart(item.ID);
            }
            // The chart above is drawn for a draft process too; just its row in the index is left
            // out.
            if (live && !process->Draft) {
                b.raw(HTML_TrForAltRow());
                dba::GroupsRecord ksf;
                ksf.ID = item.KSF;
                // Needs a group number, a group row that can be read and a graphic file. If the
                // file then yields no address, the cell shows the group's name; if one of the
                // three is missing, it stays empty.
                const bool named = item.KSF != 0 && dba::GetGroups(ksf) && !ksf.GraphicFile.isEmpty();
                const QString picture = named ? GroupPictureAddress(ksf.GraphicFile, path) : QString();
                if (!picture.isEmpty())
                    b.line("   <TD align=center>%1</TD>", raw(HTML_Img(picture, ksf.GroupName, false)));
                else if (named)
                    b.line("   <TD align=center>%1</TD>", ksf.GroupName);
                else
                    b.line("   <TD></TD>");
                // The link leads to the chart's frame page and opens in the parent, because the
                // index itself is shown inside a frame; opened in place, one frame page would sit
                // inside another.
                b.line("   <TD align=center>%1</TD>", item.ProcedureID)
                    .line("   <TD>%1</TD>",
                          raw(HTML_Link(relative(GetFileName(ItemChartPage, item.ID, 0, true), path),
                                        HtmlEscape(process->Title), QStringLiteral("Click here to go to ") + process->Title,
                                        QString(), QStringLiteral("_parent"), false)))
                    .line("   <TD>%1</TD>", item.MeasurementName)
                    .line("  </TR>");
            }
            vrn_main::UpdateStatus(QStringLiteral("Publishing Chart Index..."), ++k, n, true);
        }
        b.line(" </TABLE>");
        // The table begun above is thrown away and the page built afresh, so that no heading row
        // stands over an empty list.
        if (n <= 0) {
            b = PageText();
            b.line("<H1>Index of Graphs</H1>").add("<BR><HR>There are no charts in the Quality System.");
        }
        vrn_main::UpdateStatus(QStringLiteral("Generating HTML..."));
        // Written after the loop, so the charts drawn in this run are finished before the index
        // that links to them goes out.
        HTML_FrameOf(HTML_WritePage(path, b.html(), QStringLiteral("Chart Index"), QString(), false, true,
                                    QStringLiteral("indexes")),
                     path, GetFileName(ChartIndex, -1, 0, true));
    } catch (const std::exception& e) {
        // Reached by failures of the index's own work, such as reading the items or writing the
        // page; the exceptions HTML_Chart catches do not come this far.
        vrn_main::ShowErrorBox(QStringLiteral("HTML_ChartIndex"), QStringLiteral("Module VRN_HTML"), 0,
                               QString::fromLocal8Bit(e.what()));
    }
}

} // namespace vrn_audits
