// The HTML that users type: what the sanitizer keeps and what it drops, and
// which stored texts the pages take as plain text or as HTML.
#include "platform/revisedtext.h"
#include "publish/page.h"
#include "publish/parsedhtml.h"
#include "publish/parserinput.h"
#include "publish/plainparagraphs.h"
#include "publish/sanitize.h"
#include "publish/storedtext.h"
#include "reparsed.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace publish;

namespace {

// The text a reader sees of the HTML with the elements of the id hidden, as a
// browser parses it; blanks as one.
QString shownText(const QString& html, const QString& hiddenId)
{
    QString text;
    Reparsed(html, [&](const GumboNode* root) {
        std::vector<const GumboNode*> todo{root}; // nullptr: an element's end
        while (!todo.empty()) {
            const GumboNode* n = todo.back();
            todo.pop_back();
            if (!n) {
                text += QLatin1Char(' ');
            } else if (n->type == GUMBO_NODE_ELEMENT) {
                const GumboAttribute* id = gumbo_get_attribute(&n->v.element.attributes, "id");
                if (id && QString::fromUtf8(id->value) == hiddenId)
                    continue;
                text += QLatin1Char(' ');
                todo.push_back(nullptr);
                for (unsigned i = n->v.element.children.length; i > 0; --i)
                    todo.push_back(static_cast<const GumboNode*>(n->v.element.children.data[i - 1]));
            } else if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE) {
                text += QString::fromUtf8(n->v.text.text);
            }
        }
    });
    return text.simplified();
}

} // namespace

class TestSanitize : public QObject {
    Q_OBJECT
private slots:
    void kept_data();
    void kept();
    void dropped_data();
    void dropped();
    void cleanedTwice_data();
    void cleanedTwice();
    void cleanedOnce_data();
    void cleanedOnce();
    void deepNesting_data();
    void deepNesting();
    void largeShapes_data();
    void largeShapes();
    void parserSearchesCounted();
    void longTextReadInPieces();
    void beyondTheBudget();
    void formattingReopenedInEachParagraph();
    void plainRestAsShown();
    void shownBeyondTheBounds_data();
    void shownBeyondTheBounds();
    void memoryForEachCharacter_data();
    void memoryForEachCharacter();
    void parsedTreeFreedAtAnyDepth();
    void drawingCellsNotReadAsTableCells();
    void drawingElementsOfEveryName();
    void legacyParagraphsKeepWhatFollows_data();
    void legacyParagraphsKeepWhatFollows();
    void marksHideOnlyTheirOwnText_data();
    void marksHideOnlyTheirOwnText();
    void insideLinkOrHeading();
    void revisionMarksSurvive();
    void plainAndRichColumns();
    void plainLine();
};

void TestSanitize::kept_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("page");
    QTest::newRow("bold") << "a <B>bold</b> word" << "a <B>bold</B> word";
    QTest::newRow("line breaks kept as CR LF") << "one\r\ntwo\nthree" << "one\r\ntwo\r\nthree";
    QTest::newRow("text escaped") << "a < b & c" << "a &lt; b &amp; c";
    QTest::newRow("entities read and written back") << "&lt;more&gt; &amp; &eacute;" << "&lt;more&gt; &amp; \u00e9";
    QTest::newRow("unclosed element closed") << "<I>open" << "<I>open</I>";
    QTest::newRow("list") << "<UL>\r\n<LI>one\r\n<LI>two</UL>" << "<UL>\r\n<LI>one\r\n</LI><LI>two</LI></UL>";
    QTest::newRow("table keeps its rows") << "<TABLE border=1><TR><TD colspan=2>x</TD></TR></TABLE>"
                                          << "<TABLE border=\"1\"><TR><TD colspan=\"2\">x</TD></TR></TABLE>";
    QTest::newRow("font and span") << "<FONT color=red face=Arial>r</FONT><SPAN class=k>s</SPAN>"
                                   << "<FONT color=\"red\" face=\"Arial\">r</FONT><SPAN>s</SPAN>";
    QTest::newRow("http link") << "<A HREF=\"http://example.com/a?b=1&c=2\">x</A>"
                               << "<A href=\"http://example.com/a?b=1&amp;c=2\">x</A>";
    QTest::newRow("mailto link") << "<a href=\"mailto:q@example.com\">q</a>" << "<A href=\"mailto:q@example.com\">q</A>";
    QTest::newRow("relative link") << "<a href=\"../process/qp3.html#x\">p</a>"
                                   << "<A href=\"../process/qp3.html#x\">p</A>";
    QTest::newRow("relative image") << "<IMG SRC=\"pics/a.gif\" alt=\"A\">" << "<IMG src=\"pics/a.gif\" alt=\"A\">";
    QTest::newRow("image on a web server") << "<IMG SRC=\"https://intranet/logo.gif\">"
                                           << "<IMG src=\"https://intranet/logo.gif\">";
    QTest::newRow("harmless style") << "<P style=\"color: red\">p</P>" << "<P style=\"color: red\">p</P>";
    QTest::newRow("text styles kept, written in one form")
        << "<SPAN STYLE=\"Font-Weight:bold;font-style : italic;font-size:12pt;text-decoration:underline;"
           "text-align:center;background-color:#ffeeee;color:rgb(1, 2, 3) !important;\">s</SPAN>"
        << "<SPAN style=\"font-weight: bold; font-style: italic; font-size: 12pt; text-decoration: underline; "
           "text-align: center; background-color: #ffeeee; color: rgb(1, 2, 3) !important\">s</SPAN>";
    QTest::newRow("blank line after PRE kept") << "<PRE>\n\nx</PRE>" << "<PRE>\r\n\r\nx</PRE>";
    QTest::newRow("tab and line breaks kept") << "a\tb&#13;c&#10;d" << "a\tb\r\nc\r\nd";
    QTest::newRow("nested list") << "<UL><LI>a<UL><LI>b</LI></UL></LI></UL>" << "<UL><LI>a<UL><LI>b</LI></UL></LI></UL>";
    QTest::newRow("headings rule pre") << "<H3>h</H3><HR><PRE>x</PRE>" << "<H3>h</H3><HR><PRE>x</PRE>";
    QTest::newRow("unknown element keeps its text") << "<more>text</more>" << "text";
    QTest::newRow("blocks without tags of their own written as DIVs")
        << "<address>a</address><section class=k>b</section><menu><li>c</menu>"
        << "<DIV style=\"font-style: italic\">a</DIV><DIV>b</DIV><DIV><LI>c</LI></DIV>";
    QTest::newRow("CENTER written as a centred DIV") << "<center>a</center><center align=left>b</center>"
                                                     << "<DIV align=\"center\">a</DIV><DIV align=\"left\">b</DIV>";
    QTest::newRow("LISTING written as PRE") << "<listing>\nx</listing>" << "<PRE>x</PRE>";
    QTest::newRow("empty") << "" << "";
    // Read as a browser reads them, where the parser alone reads otherwise.
    QTest::newRow("struck out, inserted, code") << "<strike>a</strike><s>b</s><del>c</del><ins>d</ins><code>e</code>"
                                                   "<tt>f</tt><big>g</big>"
                                                << "<STRIKE>a</STRIKE><S>b</S><DEL>c</DEL><INS>d</INS><CODE>e</CODE><TT>f</TT><BIG>g</BIG>";
    QTest::newRow("text after NOSCRIPT") << "<p>Before</p><noscript><div>Turn on scripts</noscript><p>After: the limit is 5 mm.</p>"
                                         << "<P>Before</P><P>After: the limit is 5 mm.</P>";
    QTest::newRow("</br> ends SVG") << "<p>See figure <svg width=\"10\" height=\"10\"></br>The limit is 5 bar.</p><p>Next</p>"
                                    << "<P>See figure <BR>The limit is 5 bar.</P><P>Next</P>";
    QTest::newRow("</br> ends MathML") << "<p>Formula <math><mi>x</mi></br>The limit is 5 bar.<p>Next" << "<P>Formula <BR>The limit is 5 bar.</P><P>Next</P>";
    QTest::newRow("</p> ends SVG") << "<div>a<svg><g></p>b</div>" << "<DIV>a<P></P>b</DIV>";
    QTest::newRow("a heading's end tag ends SVG in a heading") << "<h2>a<svg></h3>b" << "<H2>a</H2>b";
    QTest::newRow("a table's end tag ends SVG in a cell") << "<table><tr><td><svg></table>after"
                                                          << "<TABLE><TR><TD></TD></TR></TABLE>after";
    QTest::newRow("a row's end tag ends MathML in a cell") << "<table><tr><td>a<math><mi>x</tr></table>after"
                                                           << "<TABLE><TR><TD>a</TD></TR></TABLE>after";
    QTest::newRow("a table's end tag ends SVG in a caption") << "<table><caption><svg><g></table>after"
                                                             << "<TABLE><CAPTION></CAPTION></TABLE>after";
    QTest::newRow("a list item's end tag ends SVG in it") << "<ul><li>a<svg></li><li>b</ul>after"
                                                          << "<UL><LI>a</LI><LI>b</LI></UL>after";
    QTest::newRow("MAIN a block") << "<p>X1 <main>Y1</main> Z1</p><main>ALPHA</main>BETA"
                                  << "<P>X1 </P><DIV>Y1</DIV> Z1<P></P><DIV>ALPHA</DIV>BETA";
    QTest::newRow("SEARCH and an open DIALOG blocks, in a paragraph too")
        << "<p>a<search>b</search>c</p><dialog open>Note</dialog>after<p>d<dialog>e</dialog>f"
        << "<P>a</P><DIV>b</DIV>c<P></P><DIV>Note</DIV>after<P>d</P>f";
    // Their end tags close what was opened in them, as a DIV's do.
    QTest::newRow("SEARCH and an open DIALOG end round a paragraph")
        << "<search><p>foo</search>bar<dialog open><p>note</dialog>after"
        << "<DIV><P>foo</P></DIV>bar<DIV><P>note</P></DIV>after";
    QTest::newRow("an open DIALOG ends round blocks, its formatting opened again after it")
        << "<dialog open><div><p>a<b>b</dialog>c" << "<DIV><DIV><P>a<B>b</B></P></DIV></DIV><B>c</B>";
    QTest::newRow("numeric references past Unicode")
        << "a&#4294967361;b &#x100000041;c &#x80000041;d &#1114112;e &#x10FFFF;f<img alt=\"&#x100000041;\" src=\"p.gif\">"
        << QString::fromUtf16(u"a\uFFFDb \uFFFDc \uFFFDd \uFFFDe &#x10FFFF;f<IMG alt=\"\uFFFD\" src=\"p.gif\">");
    QTest::newRow("a run of ampersands") << "&&&& & x&&amp;y" << "&&&&amp; &amp; x&&amp;y";
    QTest::newRow("ruby whose annotation is too deep for its tags")
        << QStringLiteral("<span>").repeated(199) + QStringLiteral("<ruby>BASE<rt>ANNO</rt></ruby> after")
        << QStringLiteral("<SPAN>").repeated(199) + QStringLiteral("<RUBY>BASE<BR>ANNO<BR></RUBY> after")
               + QStringLiteral("</SPAN>").repeated(199);
    QTest::newRow("struck text of an element whose tags go")
        << "<x-y style=\"text-decoration: line-through\">old</x-y> new"
        << "<SPAN style=\"text-decoration: line-through\">old</SPAN> new";
    QTest::newRow("strike-through by its line property")
        << "<span style=\"text-decoration-line: line-through\">old</span>"
        << "<SPAN style=\"text-decoration-line: line-through\">old</SPAN>";
    QTest::newRow("FORM a block") << "<form>Step 1</form>Check the gauge" << "<DIV>Step 1</DIV>Check the gauge";
    QTest::newRow("XMP a preformatted block") << "<p>Title<xmp>literal <b>x</b></xmp>after" << "<P>Title</P><PRE>literal &lt;b&gt;x&lt;/b&gt;</PRE>after";
    QTest::newRow("LEGEND a block") << "<p>Total<legend>Contact</legend>Quality Office" << "<DIV>Total<DIV>Contact</DIV>Quality Office</DIV>";
    QTest::newRow("OPTION a plain line of its label") << "Pick<option>first <b>bold</b> text</option>after"
                                                      << "Pick<DIV style=\"font-weight: normal\">first bold text</DIV>after";
    QTest::newRow("OPTION in bold, with a label, with a style")
        << "<b>x<option>o716</option><option label=\"Short\">long</option><option style=\"color:red\">r<br>\r\nr</option>"
        << "<B>x<DIV style=\"font-weight: normal\">o716</DIV><DIV style=\"font-weight: normal\">Short</DIV>"
           "<DIV style=\"font-weight: normal; color: red\">r r</DIV></B>";
    QTest::newRow("OPTION holding what a table moves out of it")
        << "<p><option>o1<font color=red>w835<table border=1><li>x</table>y"
        << "<DIV><DIV style=\"font-weight: normal\">o1w835xy</DIV></DIV>";
    QTest::newRow("TABLE in a paragraph stays in it")
        << "<p>w764&lt;865<table border=1>842><img src=\"p.gif\"></table>w76</p>after"
        << "<DIV>w764&lt;865842&gt;<IMG src=\"p.gif\"><TABLE border=\"1\"></TABLE>w76</DIV>after";
    QTest::newRow("OPTGROUP a bold block") << "Group<optgroup label=g>inside</optgroup>after" << "Group<DIV style=\"font-weight: bold\">inside</DIV>after";
    QTest::newRow("italic of CITE, VAR, DFN") << "<cite>Norm</cite> <var>n</var> <dfn>term</dfn>" << "<I>Norm</I> <I>n</I> <I>term</I>";
    QTest::newRow("a closed DETAILS shows its summary") << "<details><summary>More</summary>Folded text</details>after"
                                                        << "<DIV><DIV>More</DIV></DIV>after";
    QTest::newRow("an open DETAILS shows all") << "<details open><summary>More</summary>Folded text</details>" << "<DIV><DIV>More</DIV>Folded text</DIV>";
    QTest::newRow("HIDDEN shown by its style") << "<div hidden style=\"display:block\">shown</div>" << "<DIV>shown</DIV>";
    QTest::newRow("a table in a SELECT's cell") << "<table><tr><td><select><option>x<td>next</table>after" << "<TABLE><TR><TD></TD><TD>next</TD></TR></TABLE>after";
    QTest::newRow("STYLE in a SELECT is not raw text") << "<select><style></select>after" << "after";
    QTest::newRow("a TEXTAREA is no element in a SELECT") << "<select><textarea>t</textarea> after<option>o" << "";
    QTest::newRow("a table's part outside a table") << "<td>a<tr>b<caption>c" << "abc";
    // An "svg" in MathML is MathML's, its TITLE no place for HTML: an image
    // there ends the formula (in annotation-xml it would begin SVG).
    QTest::newRow("an image in a TITLE of an svg in MathML")
        << "a<math><svg><title><img src=\"p810.gif\">b" << "a<IMG src=\"p810.gif\">b";
    QTest::newRow("an image in a TITLE of SVG in annotation-xml")
        << "a<math><annotation-xml encoding=\"x\"><svg><title><img src=\"p812.gif\">b" << "a";
    // A link in a link nine blocks down: a browser's repair stops after
    // eight of them, its copy of the outer link open in the eighth, which
    // holds the text after them ("e").
    QTest::newRow("a link in a link nine blocks down")
        << QStringLiteral("<a href=\"qp1.html\">") + QStringLiteral("<div>").repeated(9)
               + QStringLiteral("<a href=\"qp2.html\">link</a>") + QStringLiteral("</div>").repeated(7) + QStringLiteral(" e")
        << QStringLiteral("<A href=\"qp1.html\"></A><DIV>").repeated(8)
               + QStringLiteral("<A href=\"qp1.html\"><DIV></DIV></A><DIV><A href=\"qp2.html\">link</A>"
                                "<A href=\"qp1.html\"></A></DIV><A href=\"qp1.html\"></A><A href=\"qp1.html\"></A>")
               + QStringLiteral("</DIV>").repeated(6) + QStringLiteral("<A href=\"qp1.html\"> e</A></DIV></DIV>");
}

void TestSanitize::kept()
{
    QFETCH(QString, typed);
    QFETCH(QString, page);
    QCOMPARE(SanitizeHtml(typed), page);
}

void TestSanitize::dropped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("page");
    QTest::newRow("script") << "a<SCRIPT>alert(1)</SCRIPT>b" << "ab";
    QTest::newRow("script closing early") << "x</TD></TR></TABLE><script>alert(1)</script>" << "x";
    QTest::newRow("event attribute") << "<B onclick=\"alert(1)\" onMouseOver=x>b</B>" << "<B>b</B>";
    QTest::newRow("image error handler") << "<IMG src=x onerror=alert(1)>" << "<IMG src=\"x\">";
    QTest::newRow("javascript address") << "<A HREF=\"javascript:alert(1)\">j</A>" << "j";
    QTest::newRow("hidden javascript address") << "<A HREF=\" &#10;jav&#x09;ascript:alert(1)\">j</A>" << "j";
    QTest::newRow("vbscript address") << "<A HREF=\"VBScript:msgbox(1)\">v</A>" << "v";
    QTest::newRow("data address") << "<A HREF=\"data:text/html,<script>alert(1)</script>\">d</A>" << "d";
    QTest::newRow("data image") << "<IMG SRC=\"data:image/svg+xml,x\">" << "<IMG>";
    QTest::newRow("mailto image") << "<IMG SRC=\"mailto:x@y\">" << "<IMG>";
    QTest::newRow("style expression") << "<P style=\"width: expression(alert(1))\">p</P>" << "<P>p</P>";
    QTest::newRow("style address") << "<P style=\"background:url(javascript:x)\">p</P>" << "<P>p</P>";
    QTest::newRow("iframe") << "<IFRAME src=\"http://x\">i</IFRAME>z" << "z";
    QTest::newRow("object embed") << "<OBJECT data=x><EMBED src=y></OBJECT>z" << "z";
    QTest::newRow("form and input") << "<FORM action=x><INPUT name=p></FORM>z" << "<DIV></DIV>z";
    QTest::newRow("meta link base style") << "<META http-equiv=refresh content=0><LINK rel=stylesheet href=x>"
                                             "<BASE href=http://x/><STYLE>b{}</STYLE>z"
                                          << "z";
    QTest::newRow("svg with script") << "<svg><script>alert(1)</script></svg>z" << "z";
    QTest::newRow("comment") << "a<!-- note -->b" << "ab";
    QTest::newRow("a SELECT in SVG's HTML in a table, which stops the parser")
        << "a<table><svg><select><desc><select><tr><td>b</td></tr></table>c" << "a<TABLE><TR><TD>b</TD></TR></TABLE>c";
    // (The parser takes an SVG or MathML cell for a table's, where a control
    // closes in it, and stops where it would close the cell.)
    QTest::newRow("a control in an SVG cell in a table, which stops the parser")
        << "a<table><svg><td><foreignObject><select><option>o</select>b</table>c" << "a<TABLE></TABLE>c";
    QTest::newRow("a control in a MathML cell in a table, which stops the parser")
        << "a<table><math><th><mi><select>o</table>c" << "a<TABLE></TABLE>c";
    QTest::newRow("a template in an SVG cell in a table, which stops the parser")
        << "a<table><svg><td><foreignObject><template>t</template>b<tr><td>d</table>c"
        << "a<TABLE><TR><TD>d</TD></TR></TABLE>c";
    QTest::newRow("a template in a MathML cell in a table, which stops the parser")
        << "a<table><math><th><mi><template>t</template></table>c" << "a<TABLE></TABLE>c";
    // (Where it takes an SVG control, HTML element or frameset for an HTML
    // one, it reads on as in a control, before the document's head or in a
    // frameset: every tag after goes, all the rest is put in the drawing,
    // or all its text goes. The page follows the browsers.)
    QTest::newRow("a control in SVG's control, the parser reading on as in a control")
        << "<svg><select><desc><select></select></desc></svg>A<table><tr><td>B</table>"
        << "A<TABLE><TR><TD>B</TD></TR></TABLE>";
    QTest::newRow("a control in SVG's HTML element, the parser reading on as before the head")
        << "<table><svg><html><title><select><tr>A<td>B</table>C<ul><li>D"
        << "A<TABLE><TR><TD>B</TD></TR></TABLE>C<UL><LI>D</LI></UL>";
    QTest::newRow("a table in SVG's frameset, the parser reading on as in a frameset")
        << "<svg><frameset><title><table></table></title></svg>after<ul><li>x" << "after<UL><LI>x</LI></UL>";
    QTest::newRow("document frame tags") << "<B>a</body>b<BODY class=x>c</html><frameset>d<svg><head><desc><table></table></body>e"
                                         << "<B>abcd<TABLE></TABLE>e</B>";
    QTest::newRow("class attribute") << "<DIV class=\"PrintedNotDisplayed\">d</DIV><SPAN CLASS=Del>s</SPAN>"
                                     << "<DIV>d</DIV><SPAN>s</SPAN>";
    QTest::newRow("METER and PROGRESS") << "Rate <meter value=3 max=5>3 of 5</meter><progress value=1>half</progress>."
                                        << "Rate .";
    QTest::newRow("a FORM in a FORM") << "<div><form></div><form>shown</form>shown" << "<DIV><DIV></DIV></DIV>shownshown";
    QTest::newRow("id attribute") << "<SPAN id=\"Insert\">s</SPAN>" << "<SPAN>s</SPAN>";
    QTest::newRow("name attribute") << "<A name=\"getElementById\">a</A><IMG NAME=forms>" << "a<IMG>";
    QTest::newRow("form attributes") << "<B form=f formaction=x action=y method=post>b</B>" << "<B>b</B>";
    QTest::newRow("target") << "<A href=\"http://x/\" target=\"_top\">a</A>" << "<A href=\"http://x/\">a</A>";
    QTest::newRow("full-window style")
        << "<DIV style=\"position:fixed;top:0;left:0;width:100%;height:100%;z-index:99\">d</DIV>" << "<DIV>d</DIV>";
    QTest::newRow("placing properties go, text ones stay")
        << "<P style=\"color:red; position:absolute; margin-top:-500px; display:block\">p</P>"
        << "<P style=\"color: red\">p</P>";
    QTest::newRow("style values that hide something")
        << "<P style=\"color:re\\64;font-size:1/**/2px;color:'red';text-align:{center}\">p</P>" << "<P>p</P>";
    QTest::newRow("scheme-relative address") << "<A HREF=\"//host/share/x\">a</A><IMG SRC=\"//host/x.gif\">"
                                             << "a<IMG>";
    QTest::newRow("file address") << "<A HREF=\"file://host/share/x\">a</A><IMG SRC=\"FILE:///C:/x.gif\">" << "a<IMG>";
    QTest::newRow("scheme-relative address, back-slashes") << "<A HREF=\" \\\\host\\x\">a</A><IMG SRC=\"/\\host/x\">"
                                                           << "a<IMG>";
    QTest::newRow("control characters in an address") << "<A HREF=\"java\u0085script:alert(1)\">a</A>" << "a";
    QTest::newRow("control characters from references") << "a&#x1;b&#0;c&#x7f;d&#x9F;e" << "ab\uFFFDcd\u0178e";
    QTest::newRow("raw control characters")
        << QString::fromUtf16(u"a\u0001b\u000B\u000C\u0085c\u007F") + QChar(0) + QStringLiteral("d") << "abcd";
    QTest::newRow("control characters in attributes") << QString::fromUtf16(u"<B title=\"a&#1;b\u0002c\">b</B>") << "<B title=\"abc\">b</B>";
    QTest::newRow("raw control character before a tag's name") << QString::fromUtf16(u"a<\u0002p>b") << "a&lt;p&gt;b";
    QTest::newRow("raw control character in a reference") << QString::fromUtf16(u"c&am\u0001p;d") << "c&amp;amp;d";
    QTest::newRow("raw control character in a tag's name") << QString::fromUtf16(u"<b\u0008>not bold</b>") << "not bold";
    QTest::newRow("HIDDEN") << "<p>Hidden <span hidden>secret</span> and shown.</p>" << "<P>Hidden  and shown.</P>";
    QTest::newRow("display none") << "<div style=\"display:none\">text</div><span style='display:none;mso-hide:all'>x</span>"
                                     "<b style=\"DISPLAY: None !important\">y</b>z"
                                  << "z";
    QTest::newRow("visibility hidden") << "<p style=\"visibility:hidden\">invisible</p>shown" << "shown";
    QTest::newRow("a closed DIALOG") << "a <dialog>hidden</dialog>b <dialog style=\"display:block\">c</dialog>"
                                     << "a b <DIV>c</DIV>";
    QTest::newRow("a closed DIALOG ends round a paragraph")
        << "<p>Intro</p><dialog><p>note</dialog><h2>Method</h2><p>TORQUE 12 NM</p><table border=1><tr><td>cell</td></tr></table>"
        << "<P>Intro</P><H2>Method</H2><P>TORQUE 12 NM</P><TABLE border=\"1\"><TR><TD>cell</TD></TR></TABLE>";
    QTest::newRow("a closed DIALOG ends round a block, a list, a definition")
        << "<dialog><div>a</dialog>b <dialog><ul><li>c</dialog>d <dialog><dl><dd>e</dialog>f" << "b d f";
    QTest::newRow("RP in ruby, DATALIST") << "<ruby>A<rp>(</rp><rt>a</rt><rp>)</rp></ruby> <datalist><option>x</datalist>b"
                                          << "<RUBY>A<RT>a</RT></RUBY> b";
    QTest::newRow("a control character in a revision mark")
        << QString::fromUtf16(u"a<!--vorn:\u0001del-->b<!--vorn:/del-->c") << "ab<!--vorn:/del-->c";
    QTest::newRow("ISINDEX shows no words") << "a<isindex prompt=\"Find 1\">b" << "ab";
    // (As an element it counts among those a link's repair passes: the S
    // four up from the list is not opened again in it.)
    QTest::newRow("ISINDEX an element that holds what follows")
        << "<a href=\"qp1.html\"><s><sup><isindex><em><ol><a href=\"qp2.html\">text</a>"
        << "<A href=\"qp1.html\"><S><SUP><EM></EM></SUP></S></A><EM><OL><A href=\"qp1.html\"></A>"
           "<A href=\"qp2.html\">text</A></OL></EM>";
    QTest::newRow("attribute quote break-out") << "<B title='\"><script>alert(1)</script>'>b</B>"
                                               << "<B title=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">b</B>";
}

void TestSanitize::dropped()
{
    QFETCH(QString, typed);
    QFETCH(QString, page);
    QCOMPARE(SanitizeHtml(typed), page);
}

void TestSanitize::cleanedTwice_data()
{
    // Texts a parser would read back as another tree if their clean form
    // were written naively; the clean form is the same when cleaned again.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("page");
    QTest::newRow("CR reference") << "a&#13;b" << "a\r\nb";
    QTest::newRow("blank line after PRE") << "<pre>\r\n\r\nx" << "<PRE>\r\n\r\nx</PRE>";
    QTest::newRow("line break after PRE through a dropped element") << "<pre><q>&#10;x</q></pre>"
                                                                    << "<PRE>\r\n\r\nx</PRE>";
    QTest::newRow("heading in a heading") << "<h1>a<q><h2>b</h2></q></h1>" << "<H1>a<BR>b<BR></H1>";
    // (The page would write each line end as a break, which a browser moves
    // out of the table, before it.)
    QTest::newRow("line ends between a table's rows") << "a<table border=1>\r\n<tr><td>b</td></tr>\r\n</table>c"
                                                      << "a<TABLE border=\"1\"><TR><TD>b</TD></TR></TABLE>c";
    QTest::newRow("heading in a colour") << "<font color=red><h1>text</h1></font><span style=\"color:#c00000\"><h2 style=\"font-size:8pt\">x</h2>"
                                         << "<FONT color=\"red\"><H1 style=\"color: inherit\">text</H1></FONT><SPAN style=\"color: #c00000\">"
                                            "<H2 style=\"color: inherit; font-size: 8pt\">x</H2></SPAN>";
    QTest::newRow("heading in a link in a heading") << "<h3><a href=\"javascript:x(1)\">Stra\u00dfe 210<h3>&lt;724"
                                                    << "<H3>Stra\u00dfe 210<BR>&lt;724<BR></H3>";
    QTest::newRow("block in a paragraph") << "<p>a<marquee><div>b</div><h3>c</h3></marquee></p>"
                                          << "<DIV>a<DIV>b</DIV><H3>c</H3></DIV>";
    QTest::newRow("list item in a list item") << "<li>a<marquee><li>b</li></marquee></li>" << "<LI>a</LI><LI>b</LI>";
    QTest::newRow("list item in a block written as a DIV in a list item")
        << "<li>a<dl><li>b</li></dl></li>" << "<LI>a<DIV></DIV></LI><LI><DIV>b</DIV></LI><DIV></DIV>";
    QTest::newRow("link in a link") << "<a href=x>a<marquee><a href=y>b</a></marquee></a>"
                                    << "<A href=\"x\">a</A><A href=\"y\">b</A><A href=\"x\"></A>";
    QTest::newRow("caption in a table") << "<table><caption>c</caption><tr><td>x</td></tr></table>"
                                        << "<TABLE><CAPTION>c</CAPTION><TR><TD>x</TD></TR></TABLE>";
    QTest::newRow("caption after rows") << "<table><tr><td>x</td></tr><caption>c<b>d</table>e"
                                        << "<TABLE><TR><TD>x</TD></TR><CAPTION>c<B>d</B></CAPTION></TABLE>e";
    QTest::newRow("misnested formatting") << "<b>a<i>b</b>c</i>" << "<B>a<I>b</I></B><I>c</I>";
    // SVG and MathML read as the parser reads them: no raw text inside
    // them, CDATA sections only there.
    QTest::newRow("STYLE in SVG") << "<svg><style></svg><b>x</b>" << "<B>x</B>";
    QTest::newRow("TITLE in MathML") << "<math><title></math><b>x</b>" << "<B>x</B>";
    QTest::newRow("CDATA in SVG") << "<svg><![CDATA[</svg><b>y]]></svg><b>x</b>" << "<B>x</B>";
    QTest::newRow("CDATA in HTML is a comment to the first >") << "a<![CDATA[ x > y ]]>b" << "a y ]]&gt;b";
    QTest::newRow("STYLE in SVG's HTML part is raw text")
        << "<svg><foreignObject><style></svg><b>x</b></style></foreignObject></svg>z" << "z";
    QTest::newRow("HTML start tag ends SVG") << "<svg><style><p>x</style>" << "<P>x</P>";
    // U+FEFF is a character like any other, wherever it stands (a view,
    // since the UTF-16 decoder would take a first one for a byte order mark).
    const auto text = [](const char16_t* s) { return QStringView(s).toString(); };
    QTest::newRow("U+FEFF first") << text(u"\uFEFFa") << text(u"\uFEFFa");
    QTest::newRow("U+FEFF after a dropped tag") << text(u"<q>\uFEFFa</q>") << text(u"\uFEFFa");
    QTest::newRow("U+FEFF starting a text after a tag") << text(u"<b>x</b>\uFEFFa<i>\uFEFF</i>")
                                                        << text(u"<B>x</B>\uFEFFa<I>\uFEFF</I>");
    QTest::newRow("U+FEFF as a reference") << text(u"&#xFEFF;a<p>&#65279;") << text(u"\uFEFFa<P>\uFEFF</P>");
}

void TestSanitize::cleanedTwice()
{
    QFETCH(QString, typed);
    QFETCH(QString, page);
    QCOMPARE(SanitizeHtml(typed), page);
    QCOMPARE(SanitizeHtml(page), page);
}

void TestSanitize::cleanedOnce_data()
{
    // Shapes whose page a parser reads otherwise than it was written where
    // written naively: cleaned again, the page is the same, and keeps its
    // words.
    QTest::addColumn<QString>("typed");
    QTest::newRow("a link in lists in an anchor") << "<a>" + QStringLiteral("<ol>").repeated(100) + "<a href=x>y</a>z";
    QTest::newRow("links in blocks in links") << QStringLiteral("<a href=x><div>").repeated(60) + "y<a href=z>w</a>v";
    QTest::newRow("formatting round blocks, deep") << QStringLiteral("<b><div><i><p>").repeated(150) + "y</b>z";
    QTest::newRow("list items in links in lists") << QStringLiteral("<ul><a href=x><li>").repeated(150) + "y";
}

void TestSanitize::cleanedOnce()
{
    QFETCH(QString, typed);
    const QString page = SanitizeHtml(typed);
    QCOMPARE(SanitizeHtml(page), page);
    for (const char* word : {"y", "z", "w", "v"})
        if (typed.contains(QLatin1String(">") + QLatin1String(word)))
            QVERIFY2(HtmlToPlainLine(page).contains(QLatin1String(word)), word);
}

void TestSanitize::deepNesting_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::newRow("DIV") << "<div>" << "";
    QTest::newRow("UL") << "<ul>" << "";
    QTest::newRow("B, closed") << "<b>" << "</b>";
    QTest::newRow("unknown element") << "<x-y title='<div>'>" << "";
    QTest::newRow("table cells") << "<table><tr><td>" << "";
    QTest::newRow("paragraph, span and div") << "<p><span><div></p>" << "";
}

void TestSanitize::deepNesting()
{
    // 100,000 levels: cleaned without a crash, innermost text kept, no
    // deeper than a browser nests. (Its time is measured in largeShapes.)
    QFETCH(QString, open);
    QFETCH(QString, close);
    const int levels = 100000;
    const QString typed = open.repeated(levels) + QStringLiteral("deep") + close.repeated(levels) + QStringLiteral("end");
    const QString page = SanitizeHtml(typed);
    const QString line = HtmlToPlainLine(typed);
    QVERIFY(page.contains(QLatin1String("deep")));
    QVERIFY(page.contains(QLatin1String("end")));
    QVERIFY(line.contains(QLatin1String("deep")));
    QVERIFY(line.endsWith(QLatin1String("end")));
    QCOMPARE(SanitizeHtml(page), page);
    int depth = 0;
    int deepest = 0;
    for (qsizetype i = page.indexOf(QLatin1Char('<')); i >= 0; i = page.indexOf(QLatin1Char('<'), i + 1)) {
        if (QStringView(page).mid(i, 4) == QLatin1String("<BR>"))
            continue;
        depth += page[i + 1] == QLatin1Char('/') ? -1 : 1;
        deepest = std::max(deepest, depth);
    }
    // (A browser nests 512 deep at most, the page round the text included.)
    QVERIFY2(deepest <= 480, qPrintable(QString::number(deepest)));
}

namespace {

// The head, then the unit (its "%1" numbered) until the text has `size`
// characters, then the tail.
QString repeatedText(const QString& head, const QString& unit, const QString& tail, qsizetype size)
{
    QString s = head;
    for (int k = 0; s.size() < size; ++k)
        s += unit.contains(QLatin1String("%1")) ? unit.arg(k) : unit;
    return s + tail;
}

QString formattingTags(int count)
{
    QString s;
    for (int k = 0; k < count; ++k)
        s += QStringLiteral("<b class=c%1>").arg(k);
    return s;
}

// The words of a page as a browser reads it again, each with whether it is
// struck through (in an S, STRIKE or DEL, or a style that strikes).
QList<std::pair<QString, bool>> wordsStruck(const QString& html)
{
    QList<std::pair<QString, bool>> words;
    Reparsed(html, [&](const GumboNode* root) {
        std::vector<std::pair<const GumboNode*, bool>> todo{{root, false}};
        while (!todo.empty()) {
            const auto [n, struck] = todo.back();
            todo.pop_back();
            if (n->type == GUMBO_NODE_ELEMENT) {
                const GumboElement& e = n->v.element;
                const GumboAttribute* style = gumbo_get_attribute(&e.attributes, "style");
                const bool strikes = struck || e.tag == GUMBO_TAG_S || e.tag == GUMBO_TAG_STRIKE
                                     || e.tag == GUMBO_TAG_DEL
                                     || (style && QByteArray(style->value).contains("line-through"));
                for (unsigned i = e.children.length; i > 0; --i)
                    todo.push_back({static_cast<const GumboNode*>(e.children.data[i - 1]), strikes});
            } else if (n->type == GUMBO_NODE_TEXT) {
                for (const QString& w : QString::fromUtf8(n->v.text.text).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    words.append({w, struck});
            }
        }
    });
    return words;
}

// The parser's searches of its stack and of its list of formatting
// elements, counted. It looks its elements up through this function of its
// interface (exported by the test program, its definition here is the one the
// parser calls), so that how far the parser walks is measured exactly rather
// than timed: work that grows with the square of the size shows as such at
// small sizes, where a clock sees mostly the rest.
unsigned long long parserSteps = 0;

} // namespace

extern "C" int gumbo_vector_index_of(GumboVector* vector, const void* element)
{
    for (unsigned i = 0; i < vector->length; ++i)
        if (vector->data[i] == element) {
            parserSteps += i + 1;
            return int(i);
        }
    parserSteps += vector->length;
    return -1;
}

namespace {

// How deep a tree nests.
int treeDepth(const GumboNode* root)
{
    int deepest = 0;
    std::vector<std::pair<const GumboNode*, int>> todo{{root, 0}};
    while (!todo.empty()) {
        const auto [n, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE)
            for (unsigned i = 0; i < n->v.element.children.length; ++i)
                todo.push_back({static_cast<const GumboNode*>(n->v.element.children.data[i]), depth + 1});
    }
    return deepest;
}

// What the parser does with what it is given of the text, read whole:
// the steps its searches take, how deep it nests and the memory it takes.
struct ParserWork {
    unsigned long long steps = 0;
    int depth = 0;
    size_t memory = 0;
};

// A figure of the process's memory, in kB (VmRSS:, VmHWM:); -1 where the
// system does not tell it, or where a sanitizer's own memory would be
// counted in it.
qint64 memoryKb(const char* key)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    Q_UNUSED(key);
    return -1;
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
#endif
}

// The process's memory now, its peak counted again from here; -1 where
// the peak cannot be counted again.
qint64 startPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    return memoryKb("VmRSS:");
}

ParserWork parserWork(const QString& typed)
{
    parserSteps = 0;
    const ParsedHtml parsed(ParserInput(typed).text.toUtf8(), ParsedHtml::As::PageBody);
    return {parserSteps, treeDepth(parsed.root()), parsed.taken()};
}

// What cleaning the text costs, counted: the parser's searches, the memory
// it takes in all and the characters it is given.
struct CleaningWork {
    unsigned long long steps = 0;
    unsigned long long memory = 0;
    unsigned long long characters = 0;
};

CleaningWork cleaningWork(const QString& typed, QString* page)
{
    const CleaningCounts before = ThisThreadsCleaning();
    parserSteps = 0;
    *page = SanitizeHtml(typed);
    const CleaningCounts& after = ThisThreadsCleaning();
    return {parserSteps, after.parserMemory - before.parserMemory, after.charactersParsed - before.charactersParsed};
}

} // namespace

void TestSanitize::largeShapes_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("tail");
    QTest::newRow("250 formatting tags, then paragraphs") << QStringLiteral("<p>") + formattingTags(250) << "<p>x" << "";
    QTest::newRow("many attributes") << "<b" << " a%1=1" << ">x</b>";
    QTest::newRow("many attributes, the text ending in the tag") << "<p>before</p><b" << " a%1=%1" << "";
    QTest::newRow("FONT paragraphs") << "" << "<p><font face=Arial size=2>Paragraph %1 of the procedure.</p>"
                                     << "<ul><li>end</ul>";
    QTest::newRow("FONT paragraphs, line breaks")
        << "" << "<p><font face=Arial size=2>Paragraph %1 of the procedure.</p>\r\n" << "<ul><li>end</ul>";
    QTest::newRow("formatting in cells") << "<table><tr>" << "<td><font face=Arial><b>%1</td>" << "</table>";
    QTest::newRow("foreign content") << "" << "<svg><style></svg><b>x</b><math><title></math><i>%1</i>" << "";
    QTest::newRow("DIV nesting") << "" << "<div>" << "deep";
    QTest::newRow("cells nesting") << "" << "<table><tr><td>" << "deep";
    QTest::newRow("unknown elements nesting") << "" << "<x-y title='<div>'>" << "deep";
    QTest::newRow("options never closed") << "<p>" << "<option>o%1" << "<table><tr><td>cell</table>";
    QTest::newRow("selects in cells") << "<table><tr>" << "<td><select><option>%1</td>" << "</table>";
    QTest::newRow("blocks the parser is not given") << "<b>" << "<marquee><dd><span>%1" << "</marquee>";
    QTest::newRow("their end tags") << QStringLiteral("<marquee>").repeated(1000)
                                           + QStringLiteral("<span>").repeated(400)
                                    << "</marquee>%1" << "";
    QTest::newRow("formatting they close, opened again") << ""
                                                         << "<marquee><a href=x%1.html><b><i>%1</marquee>x" << "";
    QTest::newRow("formatting closed round them") << QStringLiteral("<marquee>").repeated(100)
                                                  << "<b><marquee><span></b>%1</marquee>" << "";
    QTest::newRow("blocks written as DIVs nesting") << "" << "<center><menu><section><b>%1" << "";
    QTest::newRow("their end tags, formatting closed round them")
        << QStringLiteral("<center>").repeated(1000) + QStringLiteral("<span>").repeated(400)
        << "</center><b><menu><span></b>%1</menu>" << "";
    QTest::newRow("MARQUEEs nesting") << "" << "<marquee><b>%1<p>" << "";
    QTest::newRow("end tags outside MARQUEEs") << "<b><p>" + QStringLiteral("<marquee>").repeated(1000)
                                               << "</b></p></div>%1" << "";
    QTest::newRow("list items nested in list items") << "<ul>" << "<li><b><table><li>%1" << "";
    QTest::newRow("links moved into blocks in links") << "" << "<a href=x%1.html><table><div><a href=y%1.html>%1" << "";
    QTest::newRow("links in MARQUEEs in links") << "" << "<a href=x%1.html><marquee><a name=n%1>%1" << "";
    QTest::newRow("text in a link closed by a link in a MARQUEE in it")
        << "<a href=x.html><marquee><a href=y.html></a>" << "%1<br>" << "";
    QTest::newRow("buttons in MARQUEEs in buttons") << "" << "<button><marquee><button>%1</button>" << "";
    QTest::newRow("forms closed round blocks") << "<form>" + QStringLiteral("<dl>").repeated(1000)
                                               << "</form><form><dl>%1" << "";
    QTest::newRow("forms in a table's rows") << QStringLiteral("<dl>").repeated(1000) + "<table>"
                                             << "<form></form>" << "";
    QTest::newRow("formatting closed round an ADDRESS, far from its list")
        << "" << "<nobr><a href=x%1.html><u><address><tt><b><ol></nobr>%1" << "";
    QTest::newRow("links round CENTERs, formatting closed round them")
        << "" << "<big><a href=x%1.html><i><tt><font color=blue><center>%1</big>" << "";
    QTest::newRow("links round definition lists, formatting closed round them")
        << "" << "<big><a href=x%1.html><i><tt><font color=blue><dl>%1</big>" << "";
    QTest::newRow("templates in selects") << "" << "<select><option>a<template><b>%1</template>o</select>" << "";
    QTest::newRow("paragraphs kept open by MARQUEEs") << "" << "<p><marquee><ul></marquee><noscript><pre>%1" << "";
    QTest::newRow("NOSCRIPTs in MARQUEEs in paragraphs") << "" << "<p><marquee><noscript><div>%1</noscript></marquee>"
                                                         << "";
    QTest::newRow("MARQUEEs closed by a table's rows") << "" << "<table><a href=x%1.html><marquee><tbody>%1</table>"
                                                       << "";
    QTest::newRow("controls in SVG in tables") << "" << "<table><svg><colgroup><foreignObject><select><th>%1</table>"
                                               << "";
    QTest::newRow("list items kept open by blocks, closed") << "" << "<li><center><li></li><noscript>%1</li>" << "";
    QTest::newRow("end tags of unknown elements") << "" << "<o:p><center><video></picture>%1" << "";
    QTest::newRow("links reopened before a block of the parser's own")
        << "" << "<nobr><a href=x%1.html><center><font><i>%1<em><div>%1</nobr>%1" << "";
    QTest::newRow("cells in MARQUEEs in paragraphs a table closed")
        << "" << "<p><a href=x%1.html><marquee><table>%1<th>%1<td>%1</table>%1" << "";
    QTest::newRow("text in blocks in links a table's link took off the stack")
        << "<a href=x.html><form><table><a href=y.html><table>" << "<td>%1<br>%1" << "";
    QTest::newRow("MARQUEEs closed round embeddings") << "" << "<a href=x%1.html><marquee><object></marquee></a>%1"
                                                      << "";
    QTest::newRow("headings kept open by blocks") << "" << "<h2><menu><h2><noscript></menu>%1" << "";
    QTest::newRow("links kept open round paragraphs, links in MARQUEEs")
        << "" << "<a href=x%1.html><p><marquee>%1<a href=y%1.html><table><caption><img src=p%1.gif>" << "";
    QTest::newRow("links kept open round list items, MARQUEEs in tables")
        << "" << "<li><dl><a href=x%1.html><li><table><marquee>%1<th>%1</tr>%1" << "";
    QTest::newRow("forms closing definitions in NOSCRIPTs") << "" << "<form><dt></form><noscript></dt><li>%1" << "";
    QTest::newRow("tables in links kept open round list items")
        << "" << "<li><dt><a href=x%1.html><li><table><nobr><a name=n%1><img src=p.gif><th>%1" << "";
    QTest::newRow("formatting closed round blocks the parser is not given, in rounds")
        << "" << "<i><address><a href=x%1.html><font><b><menu><nobr><li></i>%1" << "";
    QTest::newRow("blocks in MARQUEEs closed round list items kept open")
        << "" << "<li><marquee><div><li><button>%1</div>" << "";
    QTest::newRow("definitions not given after one given") << "<p><noscript><dd>" << "<marquee><dd><noscript>%1</dd>"
                                                           << "";
    QTest::newRow("links in MARQUEEs in links, closed round blocks and drawings")
        << "<a href=x.html><marquee>" << "<a href=x%1.html><marquee><a name=n%1><div><svg></a>%1" << "";
    QTest::newRow("links in MARQUEEs in links, opened again after formatting closed round them")
        << "<a name=n><marquee>" << "<u><a name=n%1></u><math></a>%1" << "";
    QTest::newRow("text in links in links, drawings in them") << "<a href=x.html><marquee>"
                                                             << "<a href=y%1.html><a name=n%1>%1<svg></a>%1" << "";
    QTest::newRow("links in MARQUEEs in links, in elements the parser closes with the outer link")
        << "" << "<a href=x%1.html><marquee><span class=k><b><label><a href=y%1.html><math></span><img src=p.gif>"
        << "";
    QTest::newRow("links in MARQUEEs in links, closed round formulas")
        << "" << "<a href=x%1.html><marquee><a href=y%1.html></marquee><div><ul><math></a>%1" << "";
    QTest::newRow("links given again in blocks that stand in links")
        << "<a href=x.html><marquee><a href=y.html>" << "<a name=n%1><summary><div>%1<math></a>%1" << "";
    QTest::newRow("end tags in drawings' HTML, from links that went")
        << "" << "<a href=x%1.html><marquee><svg><object><desc><a href=\"javascript:x()\"></object><br>%1" << "";
    QTest::newRow("OPTIONs given again in links in MARQUEEs in links")
        << "" << "<a href=x%1.html><marquee><option><a href=y%1.html><svg></option>%1" << "";
    QTest::newRow("links reopened in links as MARQUEEs round embeddings close")
        << "" << "<a href=x%1.html><small><marquee><applet><a href=y%1.html><applet></marquee>%1</a>%1" << "";
    QTest::newRow("links given again past MARQUEEs' markers")
        << "<a href=x.html><marquee>" << "<a href=y%1.html><a href=\"javascript:x()\"><marquee>%1</marquee><math></a>%1"
        << "";
    QTest::newRow("links given again with the formatting and elements above them")
        << "<a href=x.html><marquee>" << "<a href=y%1.html><a name=n%1><big><i><b><s><u><legend><span>%1<math></a>%1"
        << "";
    QTest::newRow("links in MARQUEEs in links, blocks four elements above the outer link")
        << "<a href=x.html><strong><desc><marquee><foreignObject><span class=k><fieldset><a href=y.html>"
        << "<b><i><u><s><span><abbr><div><a href=z%1.html>%1</div>%1" << "";
    QTest::newRow("two links in MARQUEEs in paragraphs that blocks close")
        << "" << "<a href=x%1.html><p><marquee><a href=y%1.html>%1<marquee><a href=z%1.html><applet></marquee>"
                 "<strike><pre><a href=\"javascript:x()\">%1"
        << "";
    QTest::newRow("links in captions' MARQUEEs, formulas in the links")
        << "" << "<a name=n><table><caption><a href=\"javascript:x()\"><marquee><col><math></a>%1" << "";
    QTest::newRow("embeddings in MARQUEEs in embeddings in MARQUEEs")
        << "" << "<marquee><applet><a href=x%1.html><marquee><object></marquee></marquee></a>%1" << "";
    QTest::newRow("definitions in MARQUEEs in definitions, links in both")
        << "" << "<dd><a href=x%1.html><marquee><b><dt><a href=y%1.html><object></marquee></a>%1" << "";
    QTest::newRow("links in MARQUEEs in links in tables that tables close")
        << "<table>" << "<a href=x%1.html><table><marquee><a href=y%1.html></marquee><a name=n>%1" << "";
    QTest::newRow("formatting nesting again in each link") << "" << "<a href=x.html><b><b><b>%1</b>" << "";
    QTest::newRow("formatting nesting again in each NOBR") << "" << "<em><em><nobr><em><b>%1</b>" << "";
    QTest::newRow("embeddings closed round drawings in cells") << "<table><tr>" << "<td><object><svg>%1</td><b>%1</b>"
                                                                 << "";
    QTest::newRow("links in MARQUEEs in a link closed round a block")
        << "" << "<a name=n><legend></marquee><marquee><a href=y%1.html><b>%1</b>" << "";
    QTest::newRow("embeddings in tables that tables close") << "" << "<table><applet><b>%1</b>" << "";
    QTest::newRow("links in embeddings in tables that tables close")
        << "" << "<table><object><a href=y%1.html><b>%1</b>" << "";
    QTest::newRow("links round tables, and in embeddings in tables that tables close")
        << "" << "<a href=y%1.html><table><applet><b>%1</b>" << "";
    QTest::newRow("embeddings in anchors in tables that tables close")
        << "" << "<object><a name=n%1><table><b>%1</b>" << "";
    QTest::newRow("the same in a MARQUEE open throughout")
        << "<marquee>" << "<a href=y%1.html><table><applet><b>%1</b>" << "";
    QTest::newRow("two links in embeddings in tables that tables close")
        << "" << "<a href=x%1.html><table><object><a name=n%1><marquee><b>%1</b>" << "";
    QTest::newRow("the same in embeddings open throughout")
        << "<object><a name=n><applet>" << "<a name=n%1><table><b>%1</b><object><a name=n%1><applet>" << "";
    QTest::newRow("embeddings in templates begun by a column group, column groups closing them")
        << "" << "<a name=n%1><applet><template><colgroup><b>%1</b>" << "";
    QTest::newRow("links in MARQUEEs in templates begun by a column group")
        << "" << "<dl><a href=x%1.html><template><colgroup><a href=y%1.html><marquee><b>%1</b>" << "";
    QTest::newRow("columns closing MARQUEEs in templates begun by a body")
        << "" << "<dl><a href=x%1.html><template><tbody><col><tt><colgroup><a href=y%1.html><marquee><b>%1</b>" << "";
    QTest::newRow("embeddings in MARQUEEs in tables that tables close")
        << "" << "<a name=n%1><table><marquee><applet><b>%1</b>" << "";
    QTest::newRow("embeddings a table closes after an embedding's end tag cleared another's marker")
        << "" << "<object><applet></object><applet><table><marquee><b>%1</b>" << "";
    QTest::newRow("embeddings closed by an embedding's end tag, links before and in them")
        << "" << "<dd><a href=x%1.html><applet><b><dt><a href=y%1.html><object></applet></a>%1" << "";
    QTest::newRow("formatting in a template read as a row, among parts it ignores")
        << "<template><td>" << "<caption><tr><b>%1" << "</template>";
    // Markers the parser keeps for good: embeddings that a table's tags
    // close, a MARQUEE that a TEMPLATE's end tag closes.
    QTest::newRow("embeddings a table's end tag leaves, links after them")
        << "" << "<object><applet><table></object></object></table><a href=x%1.html>%1" << "";
    QTest::newRow("TEMPLATEs closing round a MARQUEE and its table")
        << "" << "<marquee><table><a href=x%1.html><object><col></template><template><b>%1</b>" << "";
    // Tables closed in MathML's row, read on as in that row: cells outside
    // everything open, tables that close the next one out.
    QTest::newRow("cells after tables closed in MathML rows")
        << "" << "<math><tr><mi><table></table><td><math><tbody><mi><template></template><tr>%1" << "";
    QTest::newRow("tables closing tables in MathML rows") << "" << "<table><td>a<math><tr><mi><table><table>%1" << "";
}

void TestSanitize::largeShapes()
{
    // Each shape at two sizes, four times apart: the work grows in
    // proportion (four times, where work that grows with the square of the
    // size would take sixteen times), and what is written stays a small
    // multiple of what was read and reads back the same.
    QFETCH(QString, head);
    QFETCH(QString, unit);
    QFETCH(QString, tail);
    const QString small = repeatedText(head, unit, tail, 32 * 1024);
    const QString large = repeatedText(head, unit, tail, 128 * 1024);
    // The parser's searches (see parserSteps) and memory, counted: a list
    // that keeps what the text leaves in it walks more for each tag as the
    // text grows. Nor does it nest deeper (its stack is walked by many tags).
    const ParserWork smallWork = parserWork(small), largeWork = parserWork(large);
    const QByteArray work = QByteArray::number(smallWork.steps) + " steps, then " + QByteArray::number(largeWork.steps)
                            + "; " + QByteArray::number(qulonglong(smallWork.memory)) + " bytes, then "
                            + QByteArray::number(qulonglong(largeWork.memory));
    // (Some besides, a little for each character, for shapes whose head
    // weighs in the smaller text: work that grows with the square of the
    // size passes that at these sizes.)
    QVERIFY2(largeWork.steps <= 6 * smallWork.steps + 2 * qulonglong(large.size()), work.constData());
    QVERIFY2(largeWork.memory <= 6 * smallWork.memory + 16 * size_t(large.size()), work.constData());
    QVERIFY2(largeWork.depth <= 1024, qPrintable(QString::number(largeWork.depth)));
    // The cleaner's work, counted the same way: the parser's searches and
    // memory over every reading it is given (pieces, retries past its
    // budget, plain paragraphs) and the characters it is given.
    QString page;
    const CleaningWork smallCleaning = cleaningWork(small, &page);
    const CleaningWork largeCleaning = cleaningWork(large, &page);
    const QByteArray cleaning = QByteArray::number(smallCleaning.steps) + " steps, "
                                + QByteArray::number(smallCleaning.memory) + " bytes, "
                                + QByteArray::number(smallCleaning.characters) + " characters, then "
                                + QByteArray::number(largeCleaning.steps) + ", "
                                + QByteArray::number(largeCleaning.memory) + ", "
                                + QByteArray::number(largeCleaning.characters);
    QVERIFY2(largeCleaning.steps <= 6 * smallCleaning.steps + 2 * qulonglong(large.size()), cleaning.constData());
    QVERIFY2(largeCleaning.memory <= 6 * smallCleaning.memory + 16 * qulonglong(large.size()), cleaning.constData());
    // (Past the budget, the parser is given the text again up to its half,
    // its quarter and so on, then the rest as plain paragraphs: each
    // character a few times at most.)
    QVERIFY2(largeCleaning.characters <= 4 * qulonglong(large.size()), cleaning.constData());
    QVERIFY2(page.size() <= 10 * large.size(),
             qPrintable(QStringLiteral("%1 characters from %2").arg(page.size()).arg(large.size())));
    QCOMPARE(SanitizeHtml(page), page);
}

void TestSanitize::parserSearchesCounted()
{
    // The parser's searches are counted where they are walked (else the
    // checks on their growth above would hold for nothing).
    QVERIFY(parserWork(QStringLiteral("<b><i>x</b>y")).steps > 0);
}

// A long text is read in pieces, each in memory of its own, also where an
// element is open round all of it, and the page is the one a single reading
// would give: each paragraph as it is alone. A table is read whole (what a
// browser moves out of it goes before all of it), and so is its page.
void TestSanitize::longTextReadInPieces()
{
    const QString paragraph = QStringLiteral("<p>The <b>gauge</b> is read at <a href=\"qp%1.html\">step %1</a>.</p>\r\n");
    const QString row = QStringLiteral("<tr><td><ul><li><a href=\"qp%1.html\">item %1</a><li>two</ul></td>"
                                       "<td><font color=red>three</font></td></tr>\r\n");
    QString paragraphs, paragraphsPage, rows, rowsPage;
    for (int k = 0; k < 3000; ++k) {
        paragraphs += paragraph.arg(k);
        paragraphsPage += SanitizeHtml(paragraph.arg(k));
        rows += row.arg(k);
        rowsPage += SanitizeHtml(QStringLiteral("<table>") + row.arg(k)).chopped(8).mid(7); // without the table's tags
    }
    const QString table = QStringLiteral("<table border=1>") + rows + QStringLiteral("</table>");
    QVERIFY(ParserInput(paragraphs).cuts.size() >= 2);
    QVERIFY(ParserInput(table).cuts.empty());
    QCOMPARE(SanitizeHtml(paragraphs), paragraphsPage);
    QCOMPARE(SanitizeHtml(table), QStringLiteral("<TABLE border=\"1\">") + rowsPage + QStringLiteral("</TABLE>"));
    // In the section a word processor writes round its text, in a paragraph
    // the section's blocks close, in a list item: each piece is read in them.
    const QString section = QStringLiteral("<div class=WordSection1><p>Scope") + paragraphs + QStringLiteral("</div>after");
    QVERIFY(ParserInput(section).cuts.size() >= 2);
    QCOMPARE(SanitizeHtml(section), QStringLiteral("<DIV><P>Scope</P>") + paragraphsPage + QStringLiteral("</DIV>after"));
    const QString item = QStringLiteral("<ul><li><blockquote>") + paragraphs + QStringLiteral("</ul>after");
    QVERIFY(ParserInput(item).cuts.size() >= 2);
    QCOMPARE(SanitizeHtml(item), QStringLiteral("<UL><LI><BLOCKQUOTE>") + paragraphsPage
                                     + QStringLiteral("</BLOCKQUOTE></LI></UL>after"));
    // A table whose cells its end closes holds nothing open after it.
    const QString afterTable = QStringLiteral("<table><tr><td>a<td>b</table>") + paragraphs;
    QVERIFY(ParserInput(afterTable).cuts.size() >= 2);
    QCOMPARE(SanitizeHtml(afterTable), QStringLiteral("<TABLE><TR><TD>a</TD><TD>b</TD></TR></TABLE>") + paragraphsPage);
    // What a browser moves out of a long table goes before the table, where
    // it stands in the table.
    QString fostered = QStringLiteral("<table>");
    for (int k = 0; k < 2898; ++k)
        fostered += QStringLiteral("<tr><td>row %1</td></tr>").arg(k);
    fostered += QStringLiteral("<div>FOSTER</div><tr><td>last</td></tr></table>");
    const QString fosteredPage = SanitizeHtml(fostered);
    QVERIFY2(fosteredPage.startsWith(QLatin1String("<DIV>FOSTER</DIV><TABLE><TR><TD>row 0</TD>")),
             qPrintable(fosteredPage.left(200)));
    QCOMPARE(fosteredPage.count(QLatin1String("<TABLE>")), 1);
    QVERIFY(fosteredPage.endsWith(QLatin1String("<TD>last</TD></TR></TABLE>")));
}

// The parser's reading, however deep it nests, is freed without a stack
// as deep as the tree: the parser's own freeing recurses for each level.
// (A small stack shows that at a depth the test reaches quickly.)
// Beyond its memory's budget the parser gives up, its memory freed; the
// rest of a text is then given as plain paragraphs, every word and mark kept.
void TestSanitize::beyondTheBudget()
{
    const QByteArray text = QByteArray("<p><b>x</b>").repeated(1000);
    const ParsedHtml within(text, ParsedHtml::As::DivContent, 10 * 1024 * 1024);
    QVERIFY(!within.exhausted() && within.root());
    const ParsedHtml beyond(text, ParsedHtml::As::DivContent, 4096);
    QVERIFY(beyond.exhausted());
    QVERIFY(!beyond.root());
    QVERIFY(beyond.taken() <= 4096);
    QCOMPARE(PlainParagraphs(QStringLiteral("<b title=\"a>b\">a</b>b<div>c</div><!--vorn:ins-->d<br>e</p>f&amp;g")),
             QStringLiteral("<p>ab<p>c<p><!--vorn:ins-->d<p>e<p>f&amp;g"));
    bool plain = true;
    QCOMPARE(SanitizeHtml(QStringLiteral("<b>a</b>"), &plain), QStringLiteral("<B>a</B>"));
    QVERIFY(!plain);
}

// Formatting left open is opened again in every paragraph (twelve elements
// at most): the budget holds that for texts of ordinary size, however many
// attributes the elements carry.
void TestSanitize::formattingReopenedInEachParagraph()
{
    QString struck = QStringLiteral("<p><s><b><i><u><em><strong>");
    for (int k = 0; k < 2000; ++k)
        struck += QStringLiteral("<p>%1").arg(k);
    bool plain = true;
    const QString page = SanitizeHtml(struck, &plain);
    QVERIFY(!plain);
    const QList<std::pair<QString, bool>> words = wordsStruck(page);
    QCOMPARE(words.size(), 2000);
    for (int k = 0; k < 2000; ++k)
        QVERIFY2(words[k] == std::make_pair(QString::number(k), true), qPrintable(words[k].first));
    QString attributes;
    for (int a = 0; a < 32; ++a)
        attributes += QStringLiteral(" a%1=v").arg(a);
    QString many = QStringLiteral("<p>");
    for (const char* tag : {"b", "i", "u", "s", "em", "strong", "font", "big", "small", "tt", "code", "strike"})
        many += QLatin1Char('<') + QLatin1String(tag) + attributes + QLatin1Char('>');
    for (int k = 0; k < 100; ++k)
        many += QStringLiteral("<p>%1").arg(k);
    SanitizeHtml(many, &plain);
    QVERIFY(!plain);
}

// Past the budget the rest is plain, as a browser shows it: struck text
// struck, what it hides hidden, a button's text gone.
void TestSanitize::plainRestAsShown()
{
    // (Twelve formatting elements opened again in each of so many paragraphs
    // take more than the budget: the budget runs out in the struck text.)
    QString crossing = QStringLiteral("<p>Before <s>struck <b><i><u><em><strong><big><small><tt><code><font color=red><strike>");
    for (int k = 0; k < 30000; ++k)
        crossing += QStringLiteral("<p>%1").arg(k);
    crossing += QStringLiteral("</strike></font></code></tt></small></big></strong></em></u></i></b></s>"
                               "<p>after <span hidden>hidden</span><div style=\"display: none\">none</div>"
                               "<template>template</template><select><option>option</select>"
                               "<button>button</button>word <del>deleted</del> "
                               "<span style=\"text-decoration-line: line-through\">line</span> end");
    bool plain = false;
    const QString page = SanitizeHtml(crossing, &plain);
    QVERIFY(plain);
    const QList<std::pair<QString, bool>> words = wordsStruck(page);
    QStringList expected{"Before", "struck"};
    for (int k = 0; k < 30000; ++k)
        expected << QString::number(k);
    expected << "after" << "word" << "deleted" << "line" << "end";
    QStringList shown;
    for (const auto& [word, struckThrough] : words) {
        shown << word;
        const bool expectStruck = word != QLatin1String("Before") && word != QLatin1String("after")
                                  && word != QLatin1String("word") && word != QLatin1String("end");
        QVERIFY2(struckThrough == expectStruck, qPrintable(word));
    }
    QCOMPARE(shown, expected);
    QCOMPARE(SanitizeHtml(page), page);
}

namespace {

QString fonts(const char* attribute)
{
    QString s;
    for (int k = 0; k < 12; ++k)
        s += QStringLiteral("<font %1>").arg(QString::fromLatin1(attribute).arg(k));
    return s;
}

// Twelve formatting elements opened in a cell, then so many paragraphs
// that the budget runs out in them (their words struck), then the text.
QString pastTheBudget(const QString& text)
{
    QString s = QStringLiteral("<table border=1><tr><td>A</td><td><p><font color=red><b><i><u><em><strong><big>"
                               "<small><strike>");
    for (int k = 0; k < 20000; ++k)
        s += QStringLiteral("<p>w%1 ").arg(k);
    return s + text;
}

} // namespace

void TestSanitize::shownBeyondTheBounds_data()
{
    // The words shown after the word `after` (all where it is empty), a
    // struck one marked "~".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("shown");
    const QString spans = QStringLiteral("<span>").repeated(260);
    QTest::newRow("HIDDEN under 256 SPANs")
        << QStringLiteral("<span>").repeated(256) + "AAA<span hidden>HIDDEN</span> BBB" << "" << "AAA BBB";
    QTest::newRow("what a browser hides, under 260 SPANs")
        << spans + "AAA<span style=\"display:none\">NONE</span> B1 <template>TPL</template> B2 <dialog>DLG</dialog> B3 "
                   "<details><summary>SUM</summary>BODY</details> BBB"
        << "" << "AAA B1 B2 B3 SUM BBB";
    QTest::newRow("under 260 DIVs") << QStringLiteral("<div>").repeated(260)
                                           + "AAA<span hidden>HIDDEN</span> BBB<details><summary>SUM</summary>BODY</details> CCC"
                                    << "" << "AAA BBB SUM CCC";
    QTest::newRow("under 260 BLOCKQUOTEs") << QStringLiteral("<blockquote>").repeated(260)
                                                  + "AAA<span hidden>HIDDEN</span> BBB<dialog>DLG</dialog> CCC"
                                           << "" << "AAA BBB CCC";
    QTest::newRow("under cells in blocks") << QStringLiteral("<div><blockquote><table><tr><td>").repeated(52)
                                                  + "AAA<span hidden>HIDDEN</span> BBB<template>TPL</template> CCC"
                                           << "" << "AAA BBB CCC";
    QTest::newRow("struck under twelve faces") << fonts("face=F%1") + "A <s>X</s> Y" << "" << "A ~X Y";
    QTest::newRow("struck under twelve sizes") << fonts("size=+%1") + "A <strike>X</strike> Y" << "" << "A ~X Y";
    QTest::newRow("struck under twelve colours") << fonts("color=#0000%1") + "A <s>X</s> Y" << "" << "A ~X Y";
    QTest::newRow("struck by a style under twelve faces")
        << fonts("face=F%1") + "A <font style=\"text-decoration:line-through\">X</font> Y" << "" << "A ~X Y";
    QTest::newRow("struck under twelve faces, its end tag past a block")
        << fonts("face=F%1") + "A <s>X<div>Y</s>Z</div>W" << "" << "A ~X ~Y Z W";
    QTest::newRow("ruby under 199 SPANs") << QStringLiteral("<span>").repeated(199)
                                                 + "<ruby>BASE<rt>ANNO</rt></ruby> after"
                                          << "" << "BASE ANNO after";
    QTest::newRow("past the budget, a cell's end ends what was struck in it")
        << pastTheBudget("</td></tr><tr><td>wTAIL</td></tr></table><p>wEND") << "w19998" << "~w19999 wTAIL wEND";
    QTest::newRow("past the budget, a closed DETAILS shows its summary")
        << pastTheBudget("</td></tr></table><p>T1 <details><summary>T2</summary>H4</details> T5") << "w19998"
        << "~w19999 T1 T2 T5";
    QTest::newRow("past the budget, ruby keeps its annotation apart")
        << pastTheBudget("</td></tr></table><p>T1 <ruby>T3<rp>(</rp><rt>T4</rt><rp>)</rp></ruby> T5") << "w19998"
        << "~w19999 T1 T3 T4 T5";
}

// Beyond the bounds of depth and formatting, and past the budget, what a
// browser hides stays hidden and what it strikes stays struck.
void TestSanitize::shownBeyondTheBounds()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QString, shown);
    bool plain = false;
    const QString page = SanitizeHtml(typed, &plain);
    QCOMPARE(plain, !after.isEmpty());
    QStringList words;
    bool counting = after.isEmpty();
    for (const auto& [word, struck] : wordsStruck(page)) {
        if (counting)
            words << (struck ? QLatin1Char('~') + word : word);
        counting = counting || word == after;
    }
    QCOMPARE(words.join(QLatin1Char(' ')), shown);
    QCOMPARE(SanitizeHtml(page), page);
}

void TestSanitize::memoryForEachCharacter_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("inPieces");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("paragraphs") << "" << "<p>The <b>gauge</b> is read at <a href=\"qp%1.html\">step %1</a>.</p>" << true
                                << 1;
    QTest::newRow("paragraphs in a section") << "<div class=WordSection1>"
                                             << "<p class=MsoNormal><span lang=DE>Paragraph %1.</span></p>" << true << 1;
    QTest::newRow("bold opened again in each paragraph") << "" << "<p><b>x" << false << 1;
    QTest::newRow("twelve formatting elements open across paragraphs")
        << "<p><s><b><i><u><em><strong><big><small><tt><code><font><strike>" << "<p>%1" << false << 1;
    QTest::newRow("table rows") << "<table border=1>" << "<tr><td>row %1<td><font color=red>cell</font>" << false << 1;
    // Long texts of shapes that hold much at once: elements left open, a
    // page longer than its text, a parse beyond its budget.
    QTest::newRow("table cells never closed") << "" << "<table><tr><td>c%1 " << false << 4;
    QTest::newRow("ampersands") << "" << "&" << false << 4;
    QTest::newRow("formatting and STRIKE open in a cell over paragraphs")
        << "<table border=1><tr><td>A</td><td><p><font color=red><b><i><u><em><strong><big><small><strike>"
        << "<p>w%1 " << false << 4;
    QTest::newRow("DETAILS and SUMMARY never closed") << "" << "<details><summary>" << false << 4;
}

// What cleaning a long text holds at once for each character (the parser's
// largest reading, counted where it takes its memory), and that the text is
// read in pieces wherever it can be.
void TestSanitize::memoryForEachCharacter()
{
    QFETCH(QString, head);
    QFETCH(QString, unit);
    QFETCH(bool, inPieces);
    QFETCH(int, megabytes);
    // A long text is cleaned in a process of its own, whose memory no
    // earlier row has left free for it to use again.
    if (megabytes > 1 && qEnvironmentVariableIsEmpty("VORN_CLEANING_ALONE")) {
        QProcess alone;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN_CLEANING_ALONE"), QStringLiteral("1"));
        alone.setProcessEnvironment(environment);
        alone.setProcessChannelMode(QProcess::MergedChannels);
        alone.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("tst_sanitize"),
                     QStringLiteral("memoryForEachCharacter:") + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(alone.waitForFinished(testmain::HangMs));
        const QByteArray output = alone.readAll();
        QVERIFY2(alone.exitStatus() == QProcess::NormalExit && alone.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("Totals: 3 passed"), output.constData());
        return;
    }
    const QString typed = repeatedText(head, unit, QString(), megabytes * 1024 * 1024);
    ThisThreadsCleaning() = {};
    const qint64 before = startPeak();
    QString page = SanitizeHtml(typed);
    const qint64 peak = memoryKb("VmHWM:"), after = memoryKb("VmRSS:");
    const CleaningCounts counts = ThisThreadsCleaning();
    // The memory of the process, as the system counts it, where it can be
    // counted: what the cleaning added at most, and what it keeps besides
    // the page (a freed reading kept by the allocator would stay beside
    // all that follows it).
    if (before >= 0 && peak >= 0 && after >= 0) {
        const QByteArray memory = QByteArray::number((peak - before) / 1024) + " MB at most, "
                                  + QByteArray::number((after - before) / 1024) + " MB kept, for a page of "
                                  + QByteArray::number(page.size() * 2 / (1024 * 1024)) + " MB";
        QVERIFY2(peak - before <= 100 * 1024, memory.constData());
        QVERIFY2(after - before - page.size() * 2 / 1024 <= 32 * 1024, memory.constData());
    }
    const double perCharacter = double(counts.largestParse) / double(typed.size());
    const QByteArray figures = QByteArray::number(counts.largestParse) + " bytes at once, for "
                               + QByteArray::number(typed.size()) + " characters";
    // (16 MB besides: what any text may take.)
    QVERIFY2(counts.largestParse <= (16u << 20) + 6u * size_t(typed.size()), figures.constData());
    if (inPieces)
        QVERIFY2(perCharacter < 4, figures.constData());
    QVERIFY2(page.size() <= 4 * typed.size(), qPrintable(QString::number(page.size())));
}

void TestSanitize::parsedTreeFreedAtAnyDepth()
{
    const QByteArray deep = QByteArray("<span>").repeated(100000);
    int depth = 0;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        const ParsedHtml parsed(deep, ParsedHtml::As::DivContent);
        depth = treeDepth(parsed.root());
    }));
    thread->setStackSize(256 * 1024);
    thread->start();
    QVERIFY(thread->wait(60000));
    QCOMPARE(depth, 100000);
}

// The parser, choosing how to read what follows an element that closes (a
// table, a control or a TEMPLATE), looks at names alone: an SVG or MathML
// element named as a cell or a control would be taken for an HTML one, and
// the parser would stop the program where it closed that one. Every such
// element, in every drawing's HTML, before each of those elements and each
// tag that closes a cell.
void TestSanitize::drawingCellsNotReadAsTableCells()
{
    const QStringList tables{"<table>", "<table><caption>", "<table><tr><td>"};
    const QStringList cells{"<svg><td><foreignObject>", "<svg><th><desc>", "<svg><td><title>", "<math><td><mi>",
                            "<math><th><mtext>",        "<math><td><annotation-xml encoding=text/html>",
                            "<svg><select><foreignObject>", "<math><select><mi>"};
    const QStringList closing{"<select>o</select>", "<select>o", "<template>t</template>", "<table><tr><td>t</table>"};
    const QStringList cellTags{"</table>", "<td>", "<tr>", "</tr>", "</tbody>", "<caption>"};
    for (const QString& table : tables)
        for (const QString& cell : cells)
            for (const QString& closes : closing)
                for (const QString& tag : cellTags) {
                    const QString typed = "before" + table + cell + closes + tag + "</table>after";
                    const QString page = SanitizeHtml(typed);
                    QVERIFY2(page.startsWith(QLatin1String("before")) && page.endsWith(QLatin1String("after")),
                             qPrintable(typed + " -> " + page));
                }
}

// Every name the parser knows, as an element of a drawing in each of a
// table's places, with the tags that make the parser choose again how to read
// what follows: the parser, which looks at names alone there, neither stops
// the program nor loses the text before, and the page is read back as it was
// written.
void TestSanitize::drawingElementsOfEveryName()
{
    const QStringList tables{"<table>", "<table><caption>", "<table><tr><td>"};
    const QStringList drawings{"<svg>%1<foreignObject>", "<svg>%1<desc>", "<math>%1<mi>",
                               "<math>%1<annotation-xml encoding=text/html>"};
    const QStringList closing{"<select>o</select>", "<template>t</template>", "<table><tr><td>t</table>", "<table>"};
    const QStringList tableTags{"</table>", "<td>", "<tr>", "</tbody>", "<caption>", "<table>"};
    for (int t = 0; t < GUMBO_TAG_UNKNOWN; ++t) {
        const QString element =
            QLatin1Char('<') + QLatin1String(gumbo_normalized_tagname(GumboTag(t))) + QLatin1Char('>');
        for (const QString& table : tables)
            for (const QString& drawing : drawings)
                for (const QString& closes : closing)
                    for (const QString& tag : tableTags) {
                        const QString typed = "before" + table + drawing.arg(element) + closes + tag + "</table>after";
                        const QString page = SanitizeHtml(typed);
                        QVERIFY2(shownText(page, QString()).startsWith(QLatin1String("before")),
                                 qPrintable(typed + " -> " + page));
                        QVERIFY2(SanitizeHtml(page) == page, qPrintable(typed + " -> " + page));
                    }
    }
}

void TestSanitize::legacyParagraphsKeepWhatFollows_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("count");
    QTest::newRow("FONT paragraphs") << "" << "<p><font face=Arial size=2>Paragraph %1.</p>" << 260;
    QTest::newRow("FONT paragraphs, line breaks") << "" << "<p><font face=Arial size=2>Paragraph %1.</p>\r\n" << 260;
    QTest::newRow("FONT in list items") << "<ul>" << "<li><font color=red size=2>Paragraph %1.\r\n" << 300;
    QTest::newRow("250 formatting tags, then paragraphs") << QStringLiteral("<p>") + formattingTags(250)
                                                          << "<p>Paragraph %1." << 300;
}

void TestSanitize::legacyParagraphsKeepWhatFollows()
{
    // What older editors write: a FONT opened in every paragraph, never
    // closed. Every paragraph and the table, list and link after them keep
    // their tags.
    QFETCH(QString, head);
    QFETCH(QString, unit);
    QFETCH(int, count);
    QString typed = head;
    for (int k = 0; k < count; ++k)
        typed += unit.arg(k);
    const QString after = QStringLiteral("<table border=1><tr><td>cell</td></tr></table><ul><li>item</li></ul>"
                                         "<p><a href=\"http://example.com/x\">link</a>");
    typed += after + unit.arg(count);
    const QString page = SanitizeHtml(typed);
    for (int k = 0; k <= count; ++k)
        QVERIFY2(page.contains(QStringLiteral("Paragraph %1.").arg(k)), qPrintable(QString::number(k)));
    QVERIFY2(page.contains(QLatin1String("<TABLE border=\"1\"><TR><TD>")), qPrintable(page.right(2000)));
    QVERIFY(page.contains(QLatin1String("cell</TD></TR></TABLE>")));
    // (The table stays in the paragraph before it, as browsers read the
    // site's pages: the paragraph is written as a DIV.)
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("</TABLE>(</[A-Z]+>)*<UL><LI>"))));
    QVERIFY(page.contains(QLatin1String("item")));
    QVERIFY(page.contains(QLatin1String("<A href=\"http://example.com/x\">link</A>")));
    if (unit.startsWith(QLatin1String("<p>")))
        QCOMPARE(page.count(QLatin1String("<P>")) + page.count(QLatin1String("<DIV>")),
                 head.isEmpty() ? count + 2 : count + 3);
    QCOMPARE(SanitizeHtml(page), page);
}

void TestSanitize::marksHideOnlyTheirOwnText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QStringList>("unmarked");
    QTest::newRow("into a list item") << "S1 <!--vorn:ins--><UL><LI>M1<!--vorn:/ins--></LI></UL> after"
                                      << QStringList{"M1"} << QStringList{"S1", "after"};
    QTest::newRow("out of a list item") << "<UL><LI>a <!--vorn:del-->M1</LI><LI>M2<!--vorn:/del--> b</LI></UL> after"
                                        << QStringList{"M1", "M2"} << QStringList{"a", "b", "after"};
    QTest::newRow("into a table cell")
        << "S1 <!--vorn:ins--><TABLE><TR><TD>M1<!--vorn:/ins--></TD><TD>c</TD></TR></TABLE> after"
        << QStringList{"M1"} << QStringList{"S1", "c", "after"};
    QTest::newRow("across cells and rows")
        << "<TABLE>\r\n<TR><TD>a <!--vorn:ins-->M1</TD>\r\n</TR>\r\n<TR><TD><B>M2</B><!--vorn:/ins--> b</TD></TR></TABLE>after"
        << QStringList{"M1", "M2"} << QStringList{"a", "b", "after"};
    QTest::newRow("across paragraphs") << "<P>S1 <!--vorn:del-->M1</P>\r\n<P><I>M2</I><!--vorn:/del--> P2</P> after"
                                       << QStringList{"M1", "M2"} << QStringList{"S1", "P2", "after"};
    QTest::newRow("out of bold text") << "<B>S1 <!--vorn:ins-->M1</B> M2<!--vorn:/ins--> after"
                                      << QStringList{"M1", "M2"} << QStringList{"S1", "after"};
}

void TestSanitize::marksHideOnlyTheirOwnText()
{
    // A mark that begins in one element and ends in another, as the page
    // renders it and a browser reads it again: with the marked text hidden,
    // all the rest is seen, and only the marked text is hidden.
    QFETCH(QString, stored);
    QFETCH(QStringList, marked);
    QFETCH(QStringList, unmarked);
    const QString page = HTML_FormatText(platform::RevisedText::GetHTML(SanitizeHtml(stored)));
    const QString hidden = stored.contains(QLatin1String("vorn:ins")) ? QStringLiteral("Insert") : QStringLiteral("Delete");
    const QStringList shown = shownText(page, hidden).split(QLatin1Char(' '));
    const QStringList all = shownText(page, QString()).split(QLatin1Char(' '));
    for (const QString& t : unmarked) {
        QVERIFY2(shown.contains(t), qPrintable(t + QStringLiteral(" in ") + page));
        QVERIFY(all.contains(t));
    }
    for (const QString& t : marked) {
        QVERIFY2(!shown.contains(t), qPrintable(t + QStringLiteral(" in ") + page));
        QVERIFY2(all.contains(t), qPrintable(t + QStringLiteral(" in ") + page));
    }
}

void TestSanitize::insideLinkOrHeading()
{
    const QString typed = QStringLiteral("<DIV><B>Minutes</B> of <A HREF=\"x.html\">May</A><UL><LI>one<BR>two</LI></UL>"
                                         "<TABLE><TR><TD><IMG SRC=\"a.gif\"><FONT color=red>r</FONT></TD></TR></TABLE></DIV>");
    QCOMPARE(SanitizeInlineHtml(typed),
             QStringLiteral("<B>Minutes</B> of Mayone<BR>two<IMG src=\"a.gif\"><FONT color=\"red\">r</FONT>"));
    QCOMPARE(StoredInlineHtml(u"Agenda", u"Title", typed), SanitizeInlineHtml(typed));
    QCOMPARE(StoredInlineHtml(u"Updates", u"Details", QStringLiteral("a<b>\r\nc")), QStringLiteral("a&lt;b&gt;<BR>c"));
}

void TestSanitize::revisionMarksSurvive()
{
    // The marks are rendered after the text was made safe: a script typed
    // into an inserted passage goes, the passage stays marked.
    const QString stored = QStringLiteral("old <!--vorn:ins--><B>new</B><script>alert(1)</script><!--vorn:/ins-->"
                                          "<!--vorn:del-->gone<!--vorn:/del-->");
    const QString safe = SanitizeHtml(stored);
    QCOMPARE(safe, QStringLiteral("old <!--vorn:ins--><B>new</B><!--vorn:/ins--><!--vorn:del-->gone<!--vorn:/del-->"));
    QCOMPARE(platform::RevisedText::GetHTML(safe),
             QStringLiteral("old <span id=\"Insert\" style=\"display:none\"><B>new</B></span>"
                            "<span id=\"Delete\">gone</span>"));
}

void TestSanitize::plainAndRichColumns()
{
    QCOMPARE(KindOf(u"Quality Procedures", u"Method And Communication"), TextKind::Rich);
    QCOMPARE(KindOf(u"documents", u"details"), TextKind::Rich);
    QCOMPARE(KindOf(u"Agenda", u"Details"), TextKind::Rich);
    QCOMPARE(KindOf(u"Updates", u"Details"), TextKind::Plain);
    QCOMPARE(KindOf(u"Nowhere", u"Nothing"), TextKind::Plain);
    QCOMPARE(StoredHtml(u"Updates", u"Details", QStringLiteral("Second line & <more>.\r\nThird\nFourth")),
             QStringLiteral("Second line &amp; &lt;more&gt;.<BR>Third<BR>Fourth"));
    QCOMPARE(StoredHtml(u"Agenda", u"Details", QStringLiteral("<B>x</B><script>y</script>")),
             QStringLiteral("<B>x</B>"));
}

void TestSanitize::plainLine()
{
    QCOMPARE(HtmlToPlainLine(QStringLiteral("Issues arising from Audits<BR>")),
             QStringLiteral("Issues arising from Audits"));
    QCOMPARE(HtmlToPlainLine(QStringLiteral("Meeting<Br><Small>30/09/2026</Small>\r\n")),
             QStringLiteral("Meeting 30/09/2026"));
    QCOMPARE(HtmlToPlainLine(QStringLiteral("a &lt; b<script>x</script>")), QStringLiteral("a < b"));
    QCOMPARE(HtmlToPlainLine(QString::fromUtf16(u"a&#1;b\u0002c") + QChar(0)), QStringLiteral("abc"));
}

QTEST_GUILESS_MAIN(TestSanitize)
#include "tst_sanitize.moc"
