/*
 * Builds one toolbar page as an HTML table and writes it to disk. GenerateToolBar() sets up a
 * ToolbarWriter, whose helpers turn an address, an icon and a title into a table cell, and adds
 * the markup from top to bottom, so the order of the calls is the order on the page. The writer's
 * own address and its image folder have to be set before the first icon or link, since relative
 * paths are worked out from them. The finished text goes to HTML_WritePage(), whose answer is
 * handed back to the caller.
 */
#include "publish/toolbar.h"

#include "core/helpers.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"

namespace publish {

namespace {

struct ToolbarWriter {
    // The address of the page being written; rel() makes other addresses relative to it.
    QString self;
    // Icon names are appended to it as they are, so it has to end with its separator.
    QString images;
    PageText b;

    QString rel(const QString& target) const { return vrn_main::GetRelativePath(target, self); }
    Html image(const QString& name) const { return url(rel(images + name)); }

    // The content is finished markup from icon(), HTML_Link() or fragment(), hence raw().
    void cell(const QString& content) { b.line("    <TD width=2% valign=bottom align=\"center\">%1</TD>", raw(content)); }
    void gap() { b.line("    <TD></TD>"); }

    QString icon(const QString& name, const QString& title) const
    {
        // Without a title the attribute is left out altogether, not written empty.
        if (title.isEmpty())
            return fragment("<IMG class=\"icon\" SRC=\"%1\" border=0>", image(name));
        return fragment("<IMG Title=\"%1\" class=\"icon\" SRC=\"%2\" border=0>", attr(title), image(name));
    }

    // The icon's own title is optional; linkTitle goes to the link either way.
    void linked(const QString& destination, const QString& target, const QString& linkTitle,
                const QString& img, const QString& imgTitle = QString())
    {
        cell(HTML_Link(rel(destination), icon(img, imgTitle), linkTitle, QString(), target, false));
    }
};

} // namespace

bool GenerateToolBar(const ToolbarFlags& flags, qint32 processId, const QString& pageAddress,
                     qint32 flowChartId)
{
    ToolbarWriter tb;
    tb.self = GetFileName(ToolbarPage, processId);
    tb.images = GetFileName(SchemeToolbarFolder);
    // A reference, not a copy: lines added here and cells added through tb have to land in one
    // text, in turn.
    PageText& b = tb.b;
    b.line("<!--GenerateToolBar()--><DIV id=\"top_banner\"></DIV>");
    b.line("<DIV id=\"toolbar\"></DIV>");
    b.line("<DIV id=\"titlebar\">");
    b.line("<TABLE class=\"toolbar\" border=0 cellpadding=0 cellspacing=0 width=100%>");
    // The caption row spans 19 columns: 1+4+1+4+1+2+1+4+1. The button row below has to give as
    // many cells, gaps included, or the captions no longer stand over their groups.
    b.line("  <TR>");
    b.line("    <TD width=3%></TD>");
    b.line("    <TD align=\"center\" Colspan=4>VORN</TD>");
    b.line("    <TD width=4%></TD>");
    b.line("    <TD align=\"center\" colspan=4>Indexes</TD>");
    b.line("    <TD width=7%></TD>");
    b.line("    <TD align=\"center\" colspan=2>Charts</TD>");
    b.line("    <TD width=5%></TD>");
    b.line("    <TD align=\"center\" colspan=4>Process Specific</TD>");
    b.line("    <TD width=3%></TD>");
    b.line("  </TR>");
    b.line("  <TR>");

    // The first group: back, home, the page full-window and in a new window.
    tb.gap();
    tb.cell(fragment("<A Title=\"Back\" OnClick=\"history.back()\"><IMG class=\"icon\" SRC=\"%1\" border=0></A>",
                     tb.image(QStringLiteral("back1.gif"))));
    tb.linked(GetFileName(HomePage), QStringLiteral("_top"), QStringLiteral("Quality System Index"),
              QStringLiteral("main1.gif"));
    // Both branches add two cells, so the columns to the right stay in place when there is no page
    // to open.
    if (!pageAddress.isEmpty()) {
        tb.linked(pageAddress, QStringLiteral("_top"), QStringLiteral("Full Screen"), QStringLiteral("fullscr1.gif"));
        tb.linked(pageAddress, QStringLiteral("_blank"), QStringLiteral("New Screen"), QStringLiteral("pop1.gif"));
    } else {
        tb.cell(fragment("<IMG SRC=\"%1\" border=0>", tb.image(QStringLiteral("fullscr0.gif"))));
        tb.cell(fragment("<IMG SRC=\"%1\" border=0>", tb.image(QStringLiteral("pop0.gif"))));
    }

    // The process indexes.
    tb.gap();
    tb.linked(GetFileName(ProcessIndexByTitle, -1, 0, true), QStringLiteral("_parent"), QStringLiteral("QPs By Title"),
              QStringLiteral("sortaz1.gif"));
    tb.linked(GetFileName(ProcessIndexById, -1, 0, true), QStringLiteral("_parent"),
              QStringLiteral("Quality Processes By ID"), QStringLiteral("sort191.gif"), QStringLiteral("QPs By ID"));
    tb.linked(GetFileName(ProcessIndexByStandard, -1, 0, true), QStringLiteral("_parent"),
              QStringLiteral("Quality Processes By Standard Clause"), QStringLiteral("sortqs1.gif"),
              QStringLiteral("QPs by Standard"));
    tb.linked(GetFileName(ProcessIndexByCategory, -1, 0, true), QStringLiteral("_parent"),
              QStringLiteral("Quality Processes By Category"), QStringLiteral("sorttr1.gif"),
              QStringLiteral("QPs by Category"));

    // The chart indexes.
    tb.gap();
    tb.linked(GetFileName(FlowChartIndex, -1, 0, true), QStringLiteral("_parent"), QStringLiteral("Flow Chart Index"),
              QStringLiteral("fclist1.gif"), QStringLiteral("Flow Chart Index"));
    tb.linked(GetFileName(ChartIndex, -1, 0, true), QStringLiteral("_parent"), QStringLiteral("Chart Index"),
              QStringLiteral("chlist1.gif"), QStringLiteral("Chart Index"));

    // The buttons of one process; greyed where the process has nothing to show.
    struct Specific {
        bool on;
        QString destination;
        QString title;
        // The stem of the icon's file name: "fc" becomes "fc1.gif" for a link and "fc0.gif" for a
        // greyed button.
        QString image;
    };
    // All four addresses are worked out here, but the loop uses one only where its flag is set.
    const Specific specific[] = {
        {flags.FlowChart, GetFileName(FlowChartPage, flowChartId), QStringLiteral("Flow Chart"),
         QStringLiteral("fc")},
        {flags.Chart, GetFileName(ProcessChartList, processId), QStringLiteral("Chart(s)"),
         QStringLiteral("ch")},
        {flags.AuditHistory, GetFileName(AuditHistoryPage, processId),
         QStringLiteral("Audit History & Schedule"), QStringLiteral("hist")},
        {flags.AuditForm, GetFileName(AuditFormPage, processId), QStringLiteral("Audit Form"),
         QStringLiteral("chk")},
    };
    tb.gap();
    // One cell per row of the table, linked or not. The links open in the frame "main", so the
    // toolbar itself stays on screen.
    for (const Specific& s : specific) {
        if (s.on)
            tb.linked(s.destination, QStringLiteral("main"), s.title, s.image + QStringLiteral("1.gif"));
        else
            tb.cell(tb.icon(s.image + QStringLiteral("0.gif"), QString()));
    }
    tb.gap();

    b.line("  </TR>");
    b.line("</TABLE>");
    b.line("  <Br>");
    b.add("</DIV>");
    return HTML_WritePage(tb.self, b.html(), QStringLiteral("Toolbar"), QString(), false, true, QString());
}

} // namespace publish
