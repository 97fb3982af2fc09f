#include "publish/toolbar.h"

#include "core/helpers.h"
#include "publish/layout.h"
#include "publish/page.h"

namespace publish {

namespace {

const QString CrLf = QStringLiteral("\r\n");

struct ToolbarWriter {
    QString self;
    QString images;

    QString rel(const QString& target) const { return vrn_main::GetRelativePath(target, self); }
    QString image(const QString& name) const { return rel(images + name); }

    static QString cell(const QString& content)
    {
        return QStringLiteral("    <TD width=2% valign=bottom align=\"center\">") + content
               + QStringLiteral("</TD>") + CrLf;
    }

    QString icon(const QString& name, const QString& title) const
    {
        const QString t = title.isEmpty() ? QString()
                                          : QStringLiteral(" Title=\"") + HtmlEscape(title) + QLatin1Char('"');
        return QStringLiteral("<IMG") + t + QStringLiteral(" class=\"icon\" SRC=\"") + image(name)
               + QStringLiteral("\" border=0>");
    }

    QString linked(const QString& destination, const QString& target, const QString& linkTitle,
                   const QString& img, const QString& imgTitle = QString()) const
    {
        return cell(HTML_Link(rel(destination), icon(img, imgTitle), linkTitle, QString(), target, false));
    }
};

} // namespace

bool GenerateToolBar(const ToolbarFlags& flags, qint32 processId, const QString& pageAddress,
                     qint32 flowChartId)
{
    ToolbarWriter tb;
    tb.self = GetFileName(ToolbarPage, processId);
    tb.images = GetFileName(SchemeToolbarFolder);
    const QString empty = QStringLiteral("    <TD></TD>") + CrLf;
    QString b;
    b += QStringLiteral("<!--GenerateToolBar()--><DIV id=\"top_banner\"></DIV>") + CrLf;
    b += QStringLiteral("<DIV id=\"toolbar\"></DIV>") + CrLf;
    b += QStringLiteral("<DIV id=\"titlebar\">") + CrLf;
    b += QStringLiteral("<TABLE class=\"toolbar\" border=0 cellpadding=0 cellspacing=0 width=100%>") + CrLf;
    b += QStringLiteral("  <TR>") + CrLf;
    b += QStringLiteral("    <TD width=3%></TD>") + CrLf;
    b += QStringLiteral("    <TD align=\"center\" Colspan=4>VORN</TD>") + CrLf;
    b += QStringLiteral("    <TD width=4%></TD>") + CrLf;
    b += QStringLiteral("    <TD align=\"center\" colspan=4>Indexes</TD>") + CrLf;
    b += QStringLiteral("    <TD width=7%></TD>") + CrLf;
    b += QStringLiteral("    <TD align=\"center\" colspan=2>Charts</TD>") + CrLf;
    b += QStringLiteral("    <TD width=5%></TD>") + CrLf;
    b += QStringLiteral("    <TD align=\"center\" colspan=4>Process Specific</TD>") + CrLf;
    b += QStringLiteral("    <TD width=3%></TD>") + CrLf;
    b += QStringLiteral("  </TR>") + CrLf;
    b += QStringLiteral("  <TR>") + CrLf;

    // The first group: back, home, the page full-window and in a new window.
    b += empty;
    b += ToolbarWriter::cell(QStringLiteral("<A Title=\"Back\" OnClick=\"history.back()\"><IMG class=\"icon\" SRC=\"")
                           + tb.image(QStringLiteral("back1.gif")) + QStringLiteral("\" border=0></A>"));
    b += tb.linked(GetFileName(HomePage), QStringLiteral("_top"), QStringLiteral("Quality System Index"),
                   QStringLiteral("main1.gif"));
    if (!pageAddress.isEmpty()) {
        b += tb.linked(pageAddress, QStringLiteral("_top"), QStringLiteral("Full Screen"),
                       QStringLiteral("fullscr1.gif"));
        b += tb.linked(pageAddress, QStringLiteral("_blank"), QStringLiteral("New Screen"),
                       QStringLiteral("pop1.gif"));
    } else {
        b += ToolbarWriter::cell(QStringLiteral("<IMG SRC=\"") + tb.image(QStringLiteral("fullscr0.gif"))
                               + QStringLiteral("\" border=0>"));
        b += ToolbarWriter::cell(QStringLiteral("<IMG SRC=\"") + tb.image(QStringLiteral("pop0.gif"))
                               + QStringLiteral("\" border=0>"));
    }

    // The process indexes.
    b += empty;
    b += tb.linked(GetFileName(ProcessIndexByTitle, -1, 0, true), QStringLiteral("_parent"),
                   QStringLiteral("QPs By Title"), QStringLiteral("sortaz1.gif"));
    b += tb.linked(GetFileName(ProcessIndexById, -1, 0, true), QStringLiteral("_parent"),
                   QStringLiteral("Quality Processes By ID"), QStringLiteral("sort191.gif"),
                   QStringLiteral("QPs By ID"));
    b += tb.linked(GetFileName(ProcessIndexByStandard, -1, 0, true), QStringLiteral("_parent"),
                   QStringLiteral("Quality Processes By Standard Clause"), QStringLiteral("sortqs1.gif"),
                   QStringLiteral("QPs by Standard"));
    b += tb.linked(GetFileName(ProcessIndexByCategory, -1, 0, true), QStringLiteral("_parent"),
                   QStringLiteral("Quality Processes By Category"), QStringLiteral("sorttr1.gif"),
                   QStringLiteral("QPs by Category"));

    // The chart indexes.
    b += empty;
    b += tb.linked(GetFileName(FlowChartIndex, -1, 0, true), QStringLiteral("_parent"),
                   QStringLiteral("Flow Chart Index"), QStringLiteral("fclist1.gif"),
                   QStringLiteral("Flow Chart Index"));
    b += tb.linked(GetFileName(ChartIndex, -1, 0, true), QStringLiteral("_parent"),
                   QStringLiteral("Chart Index"), QStringLiteral("chlist1.gif"), QStringLiteral("Chart Index"));

    // The buttons of one process; greyed where the process has nothing to show.
    struct Specific {
        bool on;
        QString destination;
        QString title;
        QString image;
    };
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
    b += empty;
    for (const Specific& s : specific) {
        if (s.on)
            b += tb.linked(s.destination, QStringLiteral("main"), s.title, s.image + QStringLiteral("1.gif"));
        else
            b += ToolbarWriter::cell(tb.icon(s.image + QStringLiteral("0.gif"), QString()));
    }
    b += empty;

    b += QStringLiteral("  </TR>") + CrLf;
    b += QStringLiteral("</TABLE>") + CrLf;
    b += QStringLiteral("  <Br>") + CrLf;
    b += QStringLiteral("</DIV>");
    return HTML_WritePage(tb.self, b, QStringLiteral("Toolbar"), QString(), false, true, QString());
}

} // namespace publish
