/*
 * Builds the HTML and JavaScript that let a reader switch a page's marked texts between three
 * views. The two toolbar functions write the button images, and RevisionScript writes the code
 * that reacts to them, so a page needs both for its buttons to work. They meet only in the
 * browser: the click handler reads the class of the clicked element, swaps the three images by
 * their ids and runs the function of that view. The three View constants feed both sides, which
 * keeps ids, classes and image names in step.
 */
#include "publish/revision.h"

#include "core/helpers.h"
#include "data/changecontrol.h"
#include "publish/html.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/storedtext.h"

namespace publish {

namespace {

// One view of the marked texts: its button and its two images.
struct View {
    // The id of the button's IMG element, by which setButton() finds it in the browser.
    const char* button;
    // Both the class of the IMG and the case label in clickHandler(), so it must differ from view
    // to view. Another element of the page with exactly this class would act as the button too.
    const char* cls;
    const char* title;
    const char* lit;
    const char* unlit;
};
constexpr View Original{"bOrig", "Original", "Original Version", "origon.gif", "origoff.gif"};
constexpr View Revision{"bRev", "Revision", "Proposed Changes", "revon.gif", "revoff.gif"};
constexpr View New{"bNew", "New", "Proposed New Version", "newon.gif", "newoff.gif"};

// The folder of the button images as a page one folder below the output
// folder addresses it. The skeleton's scheme folders and images are in lower
// case, and so are the addresses.
QString buttonFolder()
{
    // The scheme setting is trimmed and lowered first: " Blue " gives "..\css\blue\main\".
    return QStringLiteral("..\\css\\") + vrn_main::Company.SysSettings.Scheme.trimmed().toLower()
           + QStringLiteral("\\main\\");
}

// The row of the three buttons as a page first shows them: Original lit.
void buttonCells(PageText& b, const QString& folder)
{
    const auto cell = [&](const View& v, const char* image, const char* cursor) {
        b.line("    <TD align=center><IMG id=\"%1\" class=\"%2\" style=\"%3\" title=\"%4\" src=\"%5\" border=0></TD>",
               raw(QString::fromLatin1(v.button)), raw(QString::fromLatin1(v.cls)), raw(QString::fromLatin1(cursor)),
               QString::fromLatin1(v.title), url(folder + QString::fromLatin1(image)));
    };
    // The lit button matches the view the page opens with; the script changes these images only
    // after a click.
    cell(Original, Original.lit, "cursor: default;");
    cell(Revision, Revision.unlit, "cursor: pointer;");
    cell(New, New.unlit, "cursor: pointer;");
}

// The views' functions; each turns every marked element of both kinds.
const char ViewFunctions[] =
    "function marked(id) {\r\n"
    "  return document.querySelectorAll('[id=\"' + id + '\"]');\r\n"
    "}\r\n"
    "function showMarks(id, display, cls) {\r\n"
    "  var list = marked(id);\r\n"
    "  for (var i = 0; i < list.length; i++) {\r\n"
    "    list[i].style.display = display;\r\n"
    "    if (cls !== null) list[i].className = cls;\r\n"
    "  }\r\n"
    "}\r\n"
    "function showOriginal() {\r\n"
    "  showMarks('Insert', 'none', '');\r\n"
    "  showMarks('Delete', '', '');\r\n"
    "}\r\n"
    "function showRevision() {\r\n"
    "  showMarks('Insert', '', 'Ins');\r\n"
    "  showMarks('Delete', '', 'Del');\r\n"
    "}\r\n"
    "function showNew() {\r\n"
    "  showMarks('Insert', '', '');\r\n"
    "  showMarks('Delete', 'none', null);\r\n"
    "}\r\n"
    "function setButton(id, src) {\r\n"
    "  var button = document.getElementById(id);\r\n"
    "  if (button) button.src = src;\r\n"
    "}\r\n";

} // namespace

QString FixJSPath(const QString& path)
{
    // Works on a copy, so the caller's path stays as it was.
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString RevisionScript(const QString& pagePath)
{
    const QString images = GetFileName(SchemeFolder) + QStringLiteral("/main/");
    // Each view lights its own button and dims the other two.
    const auto buttons = [&](PageText& b, const View& shown) {
        for (const View* v : {&Original, &Revision, &New}) {
            // Compares addresses, not contents: `shown` must be one of the three constants itself,
            // since a copy of one would leave every button unlit.
            const QString image = QString::fromLatin1(v == &shown ? v->lit : v->unlit);
            const QString address =
                GetFileName(OutputFolder).isEmpty()
                    ? QString()
                    : FixJSPath(vrn_main::GetRelativePath(images + image, pagePath));
            // Without an output folder there is no address to give. The setButton() call is then
            // left out, and a click still switches the texts but not the images.
            if (!address.isEmpty())
                b.line("    setButton(%1, %2);", js(QString::fromLatin1(v->button)), js(address));
        }
    };

    PageText b;
    b.line("");
    // At least two elements of each kind, so a text with one mark or none
    // still gives each look-up a list.
    b.line("<spaN id=Insert style=\"display:None\"></spaN><spaN id=Insert style=\"display:None\"></spaN>");
    b.line("<sPan id=Delete style=\"display:Normal\"></sPan><sPan id=Delete style=\"display:Normal\"></sPan>");
    b.line("<Script language=JavaScript>");
    b.line("");
    // The block ends each of its own lines, so it is added whole.
    b.add(ViewFunctions);
    b.line("function clickHandler(e) {");
    b.line("  e = e || window.event;");
    // The fallbacks to window.event and srcElement serve old versions of Internet Explorer.
    b.line("  var el = e.target || e.srcElement;");
    b.line("  switch (el && el.className) {");
    // Writes one case for each view. For Revision that is the label "Revision", three setButton()
    // calls with revon.gif, origoff.gif and newoff.gif for their buttons, then showRevision() and
    // a break.
    for (const auto& [view, show] : {std::pair{&Original, "showOriginal"}, std::pair{&Revision, "showRevision"},
                                     std::pair{&New, "showNew"}}) {
        b.line("  case %1:", js(QString::fromLatin1(view->cls)));
        buttons(b, *view);
        b.line("    %1();", raw(QString::fromLatin1(show)));
        b.line("    break;");
    }
    b.line("  }");
    b.line("}");
    // One handler serves the whole document, and it replaces a document.onclick set earlier on the
    // page.
    b.line("document.onclick = clickHandler;");
    b.line("</Script>");
    return b.html();
}

QString RevisionToolBar()
{
    PageText b;
    b.line("<TABLE class=\"toolbar\" border=0>");
    b.line("  <TR>");
    b.line("    <TD align=center colspan=3><B>Revision Toolbar</B></TD>");
    b.line("  </TR>");
    b.line("  <TR>");
    buttonCells(b, buttonFolder());
    b.line("  </TR>");
    b.line("</TABLE>");
    return b.html();
}

// The log entry is looked up by item, type and revision: process 12 at revision 3 gives "[QP
// ID]=12 AND Type='P' And Revision=3". A kind other than RevisedProcess counts as a document. If
// the look-up fails, the record is reset, so the block is still written, with blank fields.
QString HTML_RevisionToolBar(qint32 kind, qint32 itemId, qint16 revision)
{
    const bool process = kind == RevisedProcess;
    dba::UpdatesRecord entry;
    if (!dba::GetUpdates(entry, QStringLiteral("[QP ID]=%1 AND Type='%2' And Revision=%3")
                                    .arg(itemId)
                                    .arg(process ? QLatin1Char('P') : QLatin1Char('D'))
                                    .arg(revision)))
        entry = dba::UpdatesRecord{};

    PageText b;
    if (process)
        b.line("<H2>Details of Proposed Changes to this Process</H2>");
    else
        b.line("<H2>Details of Proposed Changes to this Document</H2>");
    b.line("<TABLE width=\"70%\" border=0 align=center cellpadding=5 class=\"RevMain\">");
    b.line("  <TR>");
    b.line("   <TD width=140>");
    b.line("   <TABLE width=140 border=0 class=\"RevToolBar\">");
    b.line("    <TR>");
    b.line("     <TD align=center colspan=3><STRONG>Revision Preview </STRONG></TD>");
    b.line("    </TR>");
    b.line("    <TR>");
    buttonCells(b, buttonFolder());
    b.line("    </TR>");
    b.line("   </TABLE>");
    b.line("   </TD>");
    b.line("   <TD valign=top>Last updated: %1 | by: %2", GeneralDateText(entry.Date), entry.UserID);
    b.line("   </TD>");
    b.line("  </TR>");
    b.line("  <TR>");
    // The details are stored as HTML and go in as markup, unlike the user above, which is passed
    // as plain text.
    b.line("   <TD colspan=2><DIV align=left>%1</DIV></TD>", raw(StoredHtml(u"Updates", u"Details", entry.Details)));
    b.line("  </TR>");
    b.line("</TABLE>");
    return b.html();
}

} // namespace publish
