#include "publish/tree.h"

#include "core/helpers.h"
#include "publish/layout.h"
#include "publish/page.h"

#include <vector>

namespace publish {

namespace {

const QString CrLf = QStringLiteral("\r\n");

struct Entry {
    QString caption; // HTML
    QString destination;
    QString title;   // plain text
};

struct Section {
    QString id;
    QString caption;
    QString indent;
    std::vector<Entry> entries;
    bool lastBreak;
};

QString frame(qint32 kind) { return GetFileName(kind, -1, 0, true); }
QString documentFrame(const QString& file) { return GetFileName(DocumentsFolder, -1, 0, true) + file; }

} // namespace

QString HTML_PrintButton(const QString& basePath)
{
    const auto rel = [&](const QString& target) { return vrn_main::GetRelativePath(target, basePath); };
    const QString images = GetFileName(SchemeToolbarFolder);
    QString b;
    b += QStringLiteral("<!--HTML_PrintButton()--><SCRIPT LANGUAGE=\"JavaScript\"><!--") + CrLf;
    // The right-hand frame holds either a plain page or a frame page whose
    // "main" frame is the page to print. A frame the browser will not let
    // this page reach prints this page instead.
    b += QStringLiteral("function printframe() {") + CrLf;
    b += QStringLiteral("  var target = null, framed = false;") + CrLf;
    b += QStringLiteral("  try {") + CrLf;
    b += QStringLiteral("    var flash = window.parent.flash;") + CrLf;
    b += QStringLiteral("    if (flash.main == null) { target = flash; } else { target = flash.main; framed = true; }") + CrLf;
    b += QStringLiteral("    target.focus();") + CrLf;
    b += QStringLiteral("  } catch (e) { target = null; framed = false; }") + CrLf;
    b += QStringLiteral("  if (framed) alert(") + JsString(vrn_main::Company.SysSettings.PrintedMessage)
         + QStringLiteral(");") + CrLf;
    b += QStringLiteral("  try { (target || window).print(); } catch (e) { window.print(); }") + CrLf;
    b += QStringLiteral("}") + CrLf;
    b += QStringLiteral("--></Script>") + CrLf;
    b += QStringLiteral("<BR><BR>") + CrLf;
    b += QStringLiteral("<Div Align=center class=Unapproved><Small>");
    b += HTML_Link(rel(documentFrame(QStringLiteral("publish.html"))),
                   QStringLiteral("<IMG class=\"icon\" border=0 Title=\"Information\" SRC=\"")
                       + HtmlEscape(rel(images + QStringLiteral("info1.gif"))) + QStringLiteral("\">"),
                   QStringLiteral("Publish Information about the Quality System"), QString(),
                   QStringLiteral("flash"), false)
         + QLatin1Char(' ');
    b += HTML_Link(rel(GetFileName(OutputFolder) + QStringLiteral("help\\index.html")),
                   QStringLiteral("<IMG class=\"icon\" border=0 Title=\"Help\" SRC=\"")
                       + HtmlEscape(rel(images + QStringLiteral("question1.gif"))) + QStringLiteral("\">"),
                   QStringLiteral("Click here for help"), QString(), QStringLiteral("flash"), false)
         + QLatin1Char(' ');
    b += QStringLiteral("<IMG class=\"icon\" Title=\"Print window\" onClick='printframe()' SRC=\"")
         + HtmlEscape(rel(images + QStringLiteral("print1.gif"))) + QStringLiteral("\" border=0>");
    b += QStringLiteral("</Small></Div>") + CrLf;
    return b;
}

void HTML_Tree()
{
    const dba::SystemSettingsRecord& s = vrn_main::Company.SysSettings;
    if (s.CustomiseMenu)
        return;
    vrn_main::UpdateStatus(QStringLiteral("Publishing Quality Tree..."), 0, 0, true, false, QString(), 0);

    const QString base = GetFileName(OutputFolder);
    const auto rel = [&](const QString& target) { return vrn_main::GetRelativePath(target, base); };

    const std::vector<Section> sections = {
        {QStringLiteral("Out4"), QStringLiteral("+ Documents"), QStringLiteral("       "),
         {
             {QStringLiteral("Quality System Changes"), frame(AmendmentLogPage),
              QStringLiteral("Quality System Amendment Log")},
             {QStringLiteral("Approval List"), frame(ApprovalListPage), QStringLiteral("Items awaiting approval")},
             {QStringLiteral("Training Needs Analysis"), documentFrame(QStringLiteral("tna.html")),
              QStringLiteral("Training requirements by person")},
             {QStringLiteral("Training Requirements"), documentFrame(QStringLiteral("treq.html")),
              QStringLiteral("Training requirements by process")},
             {QStringLiteral("Training Competence"), documentFrame(QStringLiteral("compet.html")),
              QStringLiteral("Training Competence listing")},
             {HtmlEscape(s.FormsRegister), documentFrame(QStringLiteral("appforms.html")), s.FormsRegister},
             {QStringLiteral("Meetings"), documentFrame(QStringLiteral("mtidx.html")), QStringLiteral("Meeting Index")},
             {QStringLiteral("Actions Outstanding"), documentFrame(QStringLiteral("actp.html")),
              QStringLiteral("Outstanding action points from Meetings")},
             {QStringLiteral("Actions Completed"), documentFrame(QStringLiteral("actpt.html")),
              QStringLiteral("Actions completed")},
             {QStringLiteral("Controlled Documents"), documentFrame(QStringLiteral("docindex.html")),
              QStringLiteral("Document index")},
         },
         true},
        {QStringLiteral("Out1"), QStringLiteral("+ Quality Processes"), QStringLiteral("       "),
         {
             {QStringLiteral("By ID"), frame(ProcessIndexById), QStringLiteral("Process Index by QP ID")},
             {QStringLiteral("By Title"), frame(ProcessIndexByTitle),
              QStringLiteral("Process Index by ") + s.CustomTitle},
             {QStringLiteral("By Quality Standard"), frame(ProcessIndexByStandard),
              QStringLiteral("Process Index by Quality Standard")},
             {QStringLiteral("By Category"), frame(ProcessIndexByCategory), QStringLiteral("Process Index by Category")},
             {QStringLiteral("By ") + HtmlEscape(s.CustomLabel), frame(ProcessIndexByLabel),
              QStringLiteral("Process Index by Label")},
         },
         true},
        {QStringLiteral("Out2"), QStringLiteral("+ Quality Audits"), QStringLiteral("   "),
         {
             {QStringLiteral("Audit Plan"), frame(AuditPlanPage), QStringLiteral("Audit Plan & Monthly Plans")},
             {QStringLiteral("Overdue Audits"), documentFrame(QStringLiteral("overdue.html")),
              QStringLiteral("Audits overdue for completion")},
             {QStringLiteral("Issues From Audits"), documentFrame(QStringLiteral("audis.html")),
              QStringLiteral("Issues arising from Audits")},
             {QStringLiteral("Cleared Issues"), documentFrame(QStringLiteral("audisc.html")),
              QStringLiteral("Cleared Issues from Audits")},
             {QStringLiteral("Auditor List"), frame(AuditFolder),
              QStringLiteral("List of Auditors linked to Individual Audit Plans")},
         },
         false},
        {QStringLiteral("Out3"), QStringLiteral("+ Charts & Graphs"), QStringLiteral("   "),
         {
             {QStringLiteral("Flow Charts"), frame(FlowChartIndex), QStringLiteral("Index of Flow Charts")},
             {QStringLiteral("Graphs"), frame(ChartIndex), QStringLiteral("Index of Charts")},
         },
         false},
    };

    QString b;
    b += QStringLiteral("<!--HTML_Tree()-->") + CrLf;
    b += QStringLiteral("<DIV id=\"top_banner1\"><P class=\"logo\">") + HtmlEscape(vrn_main::Company.OrganisationName)
         + QStringLiteral("</P></DIV>") + CrLf;
    b += QStringLiteral("<DIV id=\"toolbar\"></DIV>") + CrLf;
    b += QStringLiteral("<DIV id=\"titlebar\"></DIV>") + CrLf;
    b += QStringLiteral("<DIV id=\"side_nav\">") + CrLf;
    b += QStringLiteral("<DIV id=\"nav_top\"></DIV>") + CrLf;
    for (const Section& sec : sections) {
        b += QStringLiteral("  <DIV id=\"nav_item\">") + CrLf;
        b += QStringLiteral("    <A Title=\"Click to show choices\" id=") + sec.id
             + QStringLiteral(" class=\"nav\" style=\"cursor: hand;\">") + HtmlEscape(sec.caption)
             + QStringLiteral("</A>") + CrLf;
        b += QStringLiteral("    <DIV id=") + sec.id
             + QStringLiteral("details style=\"display:None; position:relative; left:8;\">") + CrLf;
        for (std::size_t i = 0; i < sec.entries.size(); ++i) {
            const Entry& e = sec.entries[i];
            b += sec.indent
                 + HTML_Link(rel(e.destination),
                             QStringLiteral("<SPAN class=Item>&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp") + e.caption
                                 + QStringLiteral("</SPAN>"),
                             e.title, QString(), QStringLiteral("flash"), false);
            if (sec.lastBreak || i + 1 < sec.entries.size())
                b += QStringLiteral("<Br>");
            b += CrLf;
        }
        b += QStringLiteral("    </DIV>") + CrLf;
        b += QStringLiteral("  </DIV>") + CrLf;
    }
    b += QStringLiteral("<DIV id=\"nav_bot\"></DIV>") + CrLf;
    b += QStringLiteral("</DIV>") + CrLf;
    b += QStringLiteral("<Br><Br><Div Align=center class=Unapproved><Small>Please report any problems<Br> to ")
         + QStringLiteral("<A HRef=\"MailTo:") + HtmlEscape(s.EmailAddress) + QStringLiteral("\">")
         + HtmlEscape(s.Contact) + QStringLiteral("</A></Small></Div>") + CrLf;
    b += HTML_PrintButton(base) + QStringLiteral("<BR>") + CrLf;
    b += QStringLiteral("<DIV Align=center Class=Unapproved><Script>{document.write(checkAge())}</Script></Div>")
         + CrLf;
    b += QStringLiteral("<script language=JavaScript>") + CrLf;
    b += QStringLiteral("function eventSource(e) {") + CrLf;
    b += QStringLiteral("  e = e || window.event;") + CrLf;
    b += QStringLiteral("  return e ? (e.target || e.srcElement) : null;") + CrLf;
    b += QStringLiteral("}") + CrLf;
    b += QStringLiteral("function clickHandler(e) {") + CrLf;
    b += QStringLiteral("  var src = eventSource(e);") + CrLf;
    b += QStringLiteral("  if (!src || src.className != \"nav\") return;") + CrLf;
    b += QStringLiteral("  var details = document.getElementById(src.id + \"details\");") + CrLf;
    b += QStringLiteral("  if (details) details.style.display = (details.style.display == \"none\") ? \"\" : \"none\";")
         + CrLf;
    b += QStringLiteral("}") + CrLf;
    b += QStringLiteral("function rollon(e) {") + CrLf;
    b += QStringLiteral("  var src = eventSource(e);") + CrLf;
    b += QStringLiteral("  if (src && src.className == \"Item\") src.className = \"Highlight\";") + CrLf;
    b += QStringLiteral("}") + CrLf;
    b += QStringLiteral("function rolloff(e) {") + CrLf;
    b += QStringLiteral("  var src = eventSource(e);") + CrLf;
    b += QStringLiteral("  if (src && src.className == \"Highlight\") src.className = \"Item\";") + CrLf;
    b += QStringLiteral("}") + CrLf;
    b += QStringLiteral("document.onclick = clickHandler;") + CrLf;
    b += QStringLiteral("document.onmouseover = rollon;") + CrLf;
    b += QStringLiteral("document.onmouseout = rolloff;") + CrLf;
    b += QStringLiteral("</script>");

    HTML_WritePage(base + QStringLiteral("tree.html"), b, QStringLiteral("VORN Quality System"), QString(),
                   false, false, QString());
}

} // namespace publish
