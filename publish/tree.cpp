/*
 * Writes the navigation page tree.html and later sets its file time. HTML_Tree() first describes
 * the menu as a list of sections with their entries, then turns that list into markup in one loop,
 * and adds the contact line, the icon block from HTML_PrintButton() and the script that folds the
 * sections. DateTree() works on the file left on disk and does not touch its text. Both leave at
 * once when the company keeps its own menu. Links open in the frame "flash", the same one the
 * print script looks for.
 */
#include "publish/tree.h"

#include "core/helpers.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/sqlreports.h"
#include "publish/written.h"

#include <QDir>
#include <vector>

namespace publish {

namespace {

// One link of the menu. The destination is kept as GetFileName() gives it and is made relative
// when the markup is written.
struct Entry {
    QString caption; // plain text
    QString destination;
    QString title;   // plain text
};

// One folding group of the menu: a caption to click and the links it shows or hides.
struct TreeSection {
    // Has to be unique on the page: it is the id of the caption, and with "details" appended that
    // of the block it opens, as "Out4" and "Out4details".
    QString id;
    QString caption;
    // Blanks written in front of each link of the section.
    QString indent;
    std::vector<Entry> entries;
    // Whether the last entry is followed by a line break as the others are.
    bool lastBreak;
};

QString frame(qint32 kind) { return GetFileName(kind, -1, 0, true); }
// The file name is appended as it is, so GetFileName() has to supply all that belongs before it,
// the separator included.
QString documentFrame(const QString& file) { return GetFileName(DocumentsFolder, -1, 0, true) + file; }

} // namespace

// Returns a piece of markup to be placed inside a page, not a page of its own. It brings its
// script along, so the print icon works wherever the block is put.
QString HTML_PrintButton(const QString& basePath)
{
    const auto rel = [&](const QString& target) { return vrn_main::GetRelativePath(target, basePath); };
    const QString images = GetFileName(SchemeToolbarFolder);
    const auto icon = [&](const char* title, const char* file) {
        return fragment("<IMG class=\"icon\" border=0 Title=\"%1\" SRC=\"%2\">", title,
                        url(rel(images + QLatin1String(file))));
    };
    PageText b;
    // The script stands inside an HTML comment, so a browser that knows no scripts does not show
    // it as text.
    b.line("<!--HTML_PrintButton()--><SCRIPT LANGUAGE=\"JavaScript\"><!--");
    // The right-hand frame holds either a plain page or a frame page whose
    // "main" frame is the page to print. A frame the browser will not let
    // this page reach prints this page instead.
    b.line("function printframe() {");
    b.line("  var target = null, framed = false;");
    b.line("  try {");
    b.line("    var flash = window.parent.flash;");
    // A plain page has no "main", which reads as undefined; the loose comparison with null covers
    // that too, and the page itself becomes the target.
    b.line("    if (flash.main == null) { target = flash; } else { target = flash.main; framed = true; }");
    b.line("    target.focus();");
    // The failure may come after target and framed were set, for instance in focus(). Both are
    // taken back, or the message would be shown for a frame that is not printed.
    b.line("  } catch (e) { target = null; framed = false; }");
    // There are no quotes around %1 in the template, so js() has to deliver a complete script
    // literal.
    b.line("  if (framed) alert(%1);", js(vrn_main::Company.SysSettings.PrintedMessage));
    // Finding the frame does not mean it lets itself be printed, so this call has its own fallback
    // to the page's own window.
    b.line("  try { (target || window).print(); } catch (e) { window.print(); }");
    b.line("}");
    b.line("--></Script>");
    b.line("<BR><BR>");
    b.add("<Div Align=center class=Unapproved><Small>");
    b.add("%1 ", raw(HTML_Link(rel(documentFrame(QStringLiteral("publish.html"))), icon("Information", "info1.gif"),
                               QStringLiteral("Publish Information about the Quality System"), QString(),
                               QStringLiteral("flash"), false)));
    b.add("%1 ", raw(HTML_Link(rel(GetFileName(OutputFolder) + QStringLiteral("help\\index.html")),
                               icon("Help", "question1.gif"), QStringLiteral("Click here for help"), QString(),
                               QStringLiteral("flash"), false)));
    // An image with a click handler and no link: it calls the function written above and leaves
    // the frames as they are.
    b.add("<IMG class=\"icon\" Title=\"Print window\" onClick='printframe()' SRC=\"%1\" border=0>",
          url(rel(images + QStringLiteral("print1.gif"))));
    b.line("</Small></Div>");
    return b.html();
}

void HTML_Tree()
{
    const dba::SystemSettingsRecord& s = vrn_main::Company.SysSettings;
    // Tested before anything else, so with an own menu neither MeanToWrite() nor CreateSQLMenu()
    // is reached.
    if (s.CustomiseMenu)
        return;
    vrn_main::UpdateStatus(QStringLiteral("Publishing Quality Tree..."), 0, 0, true, false, QString(), 0);
    MeanToWrite(GetFileName(OutputFolder) + QStringLiteral("tree.html"));

    const QString base = GetFileName(OutputFolder);
    const auto rel = [&](const QString& target) { return vrn_main::GetRelativePath(target, base); };

    // The order here is the order on the page; the numbers in the ids play no part in it. The
    // documents section has to stay first, because the entry for the special reports is added to
    // sections.front() below.
    std::vector<TreeSection> sections = {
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
             {s.FormsRegister, documentFrame(QStringLiteral("appforms.html")), s.FormsRegister},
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
             {QStringLiteral("By ") + s.CustomLabel, frame(ProcessIndexByLabel),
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

    // The menu of the published reports, and its entry while there is one.
    if (CreateSQLMenu())
        sections.front().entries.push_back({QStringLiteral("Special Reports"),
                                            documentFrame(QStringLiteral("SQLMenu.html")),
                                            QStringLiteral("User defined queries")});

    PageText b;
    b.line("<!--HTML_Tree()-->");
    b.line("<DIV id=\"top_banner1\"><P class=\"logo\">%1</P></DIV>", vrn_main::Company.OrganisationName);
    b.line("<DIV id=\"toolbar\"></DIV>");
    b.line("<DIV id=\"titlebar\"></DIV>");
    b.line("<DIV id=\"side_nav\">");
    b.line("<DIV id=\"nav_top\"></DIV>");
    for (const TreeSection& sec : sections) {
        b.line("  <DIV id=\"nav_item\">");
        // The caption has no address. A click on it is picked up by clickHandler(), which knows it
        // by the class "nav" and finds the block through the id.
        b.line("    <A Title=\"Click to show choices\" id=%1 class=\"nav\" style=\"cursor: hand;\">%2</A>",
               raw(sec.id), sec.caption);
        // The block starts hidden. The browser gives the inline value back as "none", which is
        // what clickHandler() compares with, so the first click opens it.
        b.line("    <DIV id=%1details style=\"display:None; position:relative; left:8;\">", raw(sec.id));
        for (std::size_t i = 0; i < sec.entries.size(); ++i) {
            const Entry& e = sec.entries[i];
            b.raw(sec.indent);
            // The SPAN needs the class "Item": rollon() and rolloff() swap it with "Highlight"
            // while the mouse is over the text.
            b.raw(HTML_Link(rel(e.destination),
                            fragment("<SPAN class=Item>&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp%1</SPAN>", e.caption), e.title,
                            QString(), QStringLiteral("flash"), false));
            // With lastBreak a section of five entries gets five breaks, without it four, so
            // nothing follows the last link.
            if (sec.lastBreak || i + 1 < sec.entries.size())
                b.add("<Br>");
            b.line("");
        }
        b.line("    </DIV>");
        b.line("  </DIV>");
    }
    b.line("<DIV id=\"nav_bot\"></DIV>");
    b.line("</DIV>");
    b.line("<Br><Br><Div Align=center class=Unapproved><Small>Please report any problems<Br> to "
           "<A HRef=\"MailTo:%1\">%2</A></Small></Div>",
           attr(s.EmailAddress), s.Contact);
    // The block gets the same base as the links above, since it becomes part of the same page.
    b.raw(HTML_PrintButton(base)).line("<BR>");
    // Runs while the page loads and writes the age notice in place. The notice depends on the
    // page's date, which DateTree() keeps up with the publish runs.
    b.line("<DIV Align=center Class=Unapproved><Script>{document.write(checkAge())}</Script></Div>");
    b.line("<script language=JavaScript>");
    b.line("function eventSource(e) {");
    // Older Internet Explorer passes no event to the handler but keeps it in window.event, and
    // names the element srcElement.
    b.line("  e = e || window.event;");
    b.line("  return e ? (e.target || e.srcElement) : null;");
    b.line("}");
    b.line("function clickHandler(e) {");
    b.line("  var src = eventSource(e);");
    // The handler hears clicks from the whole page, so all but those on a section caption are
    // dropped here.
    b.line("  if (!src || src.className != \"nav\") return;");
    b.line("  var details = document.getElementById(src.id + \"details\");");
    // An empty value takes the inline setting away, and the DIV shows as a block again; the next
    // click puts "none" back.
    b.line("  if (details) details.style.display = (details.style.display == \"none\") ? \"\" : \"none\";");
    b.line("}");
    b.line("function rollon(e) {");
    b.line("  var src = eventSource(e);");
    b.line("  if (src && src.className == \"Item\") src.className = \"Highlight\";");
    b.line("}");
    b.line("function rolloff(e) {");
    b.line("  var src = eventSource(e);");
    b.line("  if (src && src.className == \"Highlight\") src.className = \"Item\";");
    b.line("}");
    // Set once on the document, where the events of all sections arrive, so a new section needs no
    // handler of its own.
    b.line("document.onclick = clickHandler;");
    b.line("document.onmouseover = rollon;");
    b.line("document.onmouseout = rolloff;");
    b.add("</script>");

    HTML_WritePage(base + QStringLiteral("tree.html"), b.html(), QStringLiteral("VORN Quality System"), QString(),
                   false, false, QString());
}

void DateTree(const QDateTime& published)
{
    if (vrn_main::Company.SysSettings.CustomiseMenu)
        return;
    const QString tree = GetFileName(OutputFolder) + QStringLiteral("tree.html");
    // No page, nothing to date: this is not reported as an error.
    if (LookInOutputFolder(tree).kind == platform::EntryKind::Missing)
        return;
    // Dated without following a link or opening anything but a regular file,
    // and only the program's own page: a file of the user's in its place, or
    // one with another name elsewhere (a hard link), keeps its time.
    const QString error = platform::SetFileTimeBelow(
        GetFileName(OutputFolder), QStringLiteral("tree.html"), published, PageMarkBytes,
        [](const QByteArray& head) { return CarriesPageMark(QStringLiteral("tree.html"), head); });
    // A failure is handed on as a publish error with the path in it, and DateTree() returns
    // normally.
    if (!error.isEmpty())
        AddPublishError(QStringLiteral("Could not date the page \"") + QDir::toNativeSeparators(tree)
                        + QStringLiteral("\": ") + error);
}

} // namespace publish
