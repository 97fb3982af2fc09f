// What a reader sees of a typed text is what a reader sees of it cleaned: the
// parser reads the typed text and the sanitizer's page, and both show the
// same text and the same tables, rows, cells, captions, lists, list items,
// links and images. Left out of both readings is only what the sanitizer
// drops by design: what a browser does not show as text, embedded content,
// the controls' own text. The texts are generated from a fixed seed
// (formatting soup, tables, forms and controls, lists, links and images, raw
// text and foreign content) or written as word processors and mail programs
// write them.
#include "publish/html.h"
#include "publish/sanitize.h"

#include "reparsed.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace publish;

namespace {

// What a browser shows of a fragment, as the parser reads it.
struct Shown {
    QString text; // without blanks: a block's edges may go, its text stays
    int tables = 0, rows = 0, cells = 0, captions = 0, lists = 0, items = 0, links = 0, images = 0;

    QString counts() const
    {
        return QStringLiteral("tables %1 rows %2 cells %3 captions %4 lists %5 items %6 links %7 images %8")
            .arg(tables)
            .arg(rows)
            .arg(cells)
            .arg(captions)
            .arg(lists)
            .arg(items)
            .arg(links)
            .arg(images);
    }
};

// The elements the sanitizer drops with their content, by design: what is
// not shown as text, embedded content, and the controls.
const QSet<QString>& notShown()
{
    static const QSet<QString> names{"script", "style",  "template", "noscript", "head",     "title",  "meta",
                                     "link",   "base",   "iframe",   "object",   "embed",    "applet", "video",
                                     "audio",  "source", "param",    "track",    "noembed",  "noframes", "frame",
                                     "frameset", "input", "select",  "textarea", "button",   "keygen"};
    return names;
}

// Whether the page keeps a link's address: not one that runs code, holds a
// document or reaches another machine through the page's own scheme.
bool keptAddress(const QString& href)
{
    QString a;
    for (const QChar c : href)
        if (c.unicode() > 0x20 && !IsStrayControl(c.unicode()))
            a += c.toLower();
    if (a.startsWith(QLatin1String("//")) || a.startsWith(QLatin1String("\\\\")) || a.startsWith(QLatin1String("/\\"))
        || a.startsWith(QLatin1String("\\/")))
        return false;
    for (const QChar c : a) {
        if (c == QLatin1Char(':'))
            return a.startsWith(QLatin1String("http:")) || a.startsWith(QLatin1String("https:"))
                   || a.startsWith(QLatin1String("mailto:"));
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('\\'))
            return true;
    }
    return true;
}

// The fragment read as a browser reads it in a page of the site: in the body
// of a document in quirks mode, as the pages' document type (an older one)
// makes a browser read them, so that tables and paragraphs nest as older
// editors wrote them (the parser reads that document type without quirks,
// and a document without one with them), where an HTML tag in SVG
// or MathML ends them. All the document shows counts, the body and what the
// parser puts after it (it does, where it takes an SVG or MathML element for
// the table's part of that name).
// Whether an HTML table holds the element.
bool inTable(const GumboNode* n)
{
    for (const GumboNode* p = n->parent; p && p->type == GUMBO_NODE_ELEMENT; p = p->parent)
        if (p->v.element.tag == GUMBO_TAG_TABLE && p->v.element.tag_namespace == GUMBO_NAMESPACE_HTML)
            return true;
    return false;
}

Shown shown(const QString& html)
{
    Shown s;
    const QByteArray utf8 = "<body>" + html.toUtf8();
    const publish::ParsedHtml parsed(utf8);
    const GumboNode* const top = parsed.root(); // the HTML element; its HEAD is not shown
    // The address of the link that each character and image of the text
    // stands in (the nearest one that has an address the page keeps): a
    // link is a run of them with one address, however the parser splits it
    // into elements.
    std::vector<QString> addresses;
    QString address; // of the last character or image, empty for none
    const auto shows = [&](bool image) {
        const QString now = addresses.empty() ? QString() : addresses.back();
        s.links += !now.isEmpty() && now != address;
        s.images += image;
        address = now;
    };
    std::vector<const GumboNode*> todo{top}; // nullptr: the end of a link
    while (top && !todo.empty()) {
        const GumboNode* n = todo.back();
        todo.pop_back();
        if (!n) {
            addresses.pop_back();
            continue;
        }
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE) {
            // (A U+FEFF that starts a text node is a character, not a mark
            // of the encoding.)
            QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            for (const QChar c : QString(decode(QByteArrayView(n->v.text.text))))
                if (!IsStrayControl(c.unicode()) && !c.isSpace()) {
                    s.text += c;
                    shows(false);
                }
            continue;
        }
        if (n->type != GUMBO_NODE_ELEMENT || n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
            continue; // comments, templates, SVG and MathML
        const QString name = QString::fromUtf8(gumbo_normalized_tagname(n->v.element.tag));
        if (n != top) {
            if (notShown().contains(name))
                continue;
            s.tables += name == QLatin1String("table");
            // A table's parts count in a table: the parser puts some outside
            // any (see above), where no page can write them, and a browser
            // shows no table round them.
            if (inTable(n)) {
                s.rows += name == QLatin1String("tr");
                s.cells += name == QLatin1String("td") || name == QLatin1String("th");
                s.captions += name == QLatin1String("caption");
            }
            s.lists += name == QLatin1String("ul") || name == QLatin1String("ol");
            s.items += name == QLatin1String("li");
            if (name == QLatin1String("img"))
                shows(true);
            if (const GumboAttribute* href = gumbo_get_attribute(&n->v.element.attributes, "href");
                name == QLatin1String("a") && href && keptAddress(QString::fromUtf8(href->value))) {
                addresses.push_back(QString::fromUtf8(href->value));
                todo.push_back(nullptr);
            }
        }
        for (unsigned i = n->v.element.children.length; i > 0; --i)
            todo.push_back(static_cast<const GumboNode*>(n->v.element.children.data[i - 1]));
    }
    return s;
}

// The pieces texts are made of. "%1" is a number, so that each text's words
// differ and their order shows.
const QStringList Formatting{"<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<em>", "</em>", "<strong>", "</strong>",
                             "<font color=red>", "<font face=Arial size=2>", "</font>", "<span class=k>", "</span>",
                             "<small>", "</small>", "<s>", "</s>", "<strike>", "</strike>", "<nobr>", "</nobr>",
                             "<code>", "</code>", "<big>", "</big>", "<tt>", "</tt>", "<sub>", "</sub>"};
const QStringList Structure{
    "<table border=1>", "</table>", "<caption>", "</caption>", "<tr>", "</tr>", "<td>", "</td>", "<th>", "</th>",
    "<tbody>", "</tbody>", "<thead>", "<colgroup><col>", "<ul>", "</ul>", "<ol>", "</ol>", "<li>", "</li>",
    "<dl>", "<dt>", "<dd>", "</dl>", "<p>", "</p>", "<div>", "</div>", "<h2>", "</h2>", "<pre>", "</pre>",
    "<blockquote>", "</blockquote>", "<marquee>", "</marquee>", "<br>", "<hr>", "<center>", "</center>", "<address>",
    "<a href=\"qp%1.html\">", "<a href=\"javascript:x(%1)\">", "<a name=n%1>", "</a>", "<img src=\"p%1.gif\">",
    "<img src=\"cid:p%1\">", "<image src=x%1>"};
const QStringList Forms{"<form action=\"/x\">", "</form>", "<input name=q%1 value=v%1>", "<button>", "</button>",
                        "<select>", "</select>", "<option>", "</option>", "<optgroup label=g>", "</optgroup>",
                        "<textarea>", "</textarea>", "<label>", "</label>", "<fieldset><legend>", "<keygen>"};
const QStringList RawText{"<script>", "</script>", "<script><!--", "<script><!--<script>", "-->", "<style>",
                          "</style>", "<xmp>", "</xmp>", "<title>", "</title>", "<iframe>", "</iframe>", "<noembed>",
                          "</noembed>", "<noframes>", "</noframes>", "<noscript>", "</noscript>", "<template>",
                          "</template>", "<!--", "<!-- c%1 -->", "<!doctype x>", "<?x?>", "</>"};
const QStringList Foreign{"<svg>", "</svg>", "<math>", "</math>", "<mi>", "</mi>", "<foreignObject>",
                          "</foreignObject>", "<desc>", "<annotation-xml encoding=\"text/html\">", "<![CDATA[c%1]]>",
                          "<svg/>", "<font color=blue>", "<title>", "<style>"};
const QStringList Texts{"w%1", " w%1 ", "\r\nw%1", "&amp;%1", "&lt;%1", "a<%1", "%1>", "&eacute;%1", "&nbsp;"};

QString generated(QRandomGenerator& random)
{
    const auto pick = [&random](const QStringList& list) {
        const QString p = list.at(random.bounded(qsizetype(list.size())));
        return p.contains(QLatin1String("%1")) ? p.arg(random.bounded(1000)) : p;
    };
    QString s;
    for (int k = 1 + random.bounded(40); k > 0; --k) {
        switch (random.bounded(12)) {
        case 0:
        case 1:
        case 2: s += pick(Formatting); break;
        case 3:
        case 4:
        case 5: s += pick(Structure); break;
        case 6: s += pick(Forms); break;
        case 7: s += pick(RawText); break;
        case 8: s += pick(Foreign); break;
        default: s += pick(Texts); break;
        }
    }
    return s;
}

// Formatting opened and closed out of order, much of it, between paragraphs,
// list items, cells and links: what the parser reopens and nests deepest.
QString formattingSoup(QRandomGenerator& random)
{
    static const QStringList blocks{"<p>", "</p>", "<div>", "</div>", "<li>", "<table><tr><td>", "<td>", "</table>",
                                    "<a href=\"qp%1.html\">", "</a>", "<br>"};
    const auto pick = [&random](const QStringList& list) {
        const QString p = list.at(random.bounded(qsizetype(list.size())));
        return p.contains(QLatin1String("%1")) ? p.arg(random.bounded(1000)) : p;
    };
    QString s;
    for (int k = 20 + random.bounded(200); k > 0; --k) {
        const int what = random.bounded(10);
        s += what < 6 ? pick(Formatting) : what < 8 ? pick(blocks) : pick(Texts);
    }
    return s;
}

// What word processors, mail programs and intranet pages write, and the
// shapes the wider runs of the generator found. (Where a row speaks of a
// block left out before the parser, it was written when CENTER, ADDRESS,
// forms, definition lists and the like were left out, as only a MARQUEE and
// a form the parser would ignore are now; the page writes the others as
// DIVs. The shapes still guard the model.)
const QStringList Legacy{
    // A word processor's page: conditional comments, its own elements and
    // styles, paragraphs in spans, a list drawn with spans.
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><meta name=Generator content=\"Word\">"
    "<!--[if gte mso 9]><xml><o:DocumentProperties><o:Author>QM</o:Author></o:DocumentProperties></xml><![endif]-->"
    "<style><!-- p.MsoNormal {margin:0cm} --></style></head><body lang=EN-GB>"
    "<div class=WordSection1><p class=MsoNormal><b><span style='font-size:12.0pt;font-family:\"Arial\"'>Scope"
    "<o:p></o:p></span></b></p><p class=MsoListParagraph style='text-indent:-18.0pt;mso-list:l0 level1 lfo1'>"
    "<![if !supportLists]><span style='font-family:Symbol'><span style='mso-list:Ignore'>&middot;"
    "<span style='font:7.0pt \"Times New Roman\"'>&nbsp;&nbsp; </span></span></span><![endif]>Check the gauge"
    "<o:p></o:p></p><table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0><tr><td width=200 valign=top>"
    "<p class=MsoNormal>Step<o:p></o:p></p></td><td><p class=MsoNormal>Record<o:p></o:p></p></td></tr></table>"
    "</div></body></html>",
    // A mail program's reply: quoted text, a signature, an image by content id.
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\"></head><body>"
    "<p>Agreed, see below.</p><div class=\"moz-cite-prefix\">On 3/4 QM wrote:<br></div>"
    "<blockquote type=\"cite\"><font face=\"Verdana\">Please review <a href=\"http://intranet/qp7.html\">"
    "process 7</a>.<br><img src=\"cid:part1.x@y\" alt=\"logo\"></font></blockquote>"
    "<pre class=\"moz-signature\" cols=\"72\">-- \nQuality Office</pre></body></html>",
    // Another mail program: fonts opened in every paragraph, never closed.
    "<div dir=ltr><font face=Arial size=2><p><font color=navy>One</p><p><font color=navy>Two</p>"
    "<p><font color=navy>Three</p><p>See <a href=\"qp7.html\">process 7</a> and <strike>old limit</strike>.</p>",
    // An intranet page pasted whole: a form round a table, controls in it.
    "<form action=\"/cgi-bin/x\" method=post><table border=1><caption>Table 1: Suppliers</caption>"
    "<tr><th>Name</th><th>Rating</th></tr><tr><td>Acme</td><td><select name=r><option>A<option selected>B"
    "</select></td></tr><tr><td>Brent</td><td><input type=text name=q value=C> (set by QA)</td></tr></table>"
    "<p><textarea name=c>comment</textarea><input type=submit value=Save></p></form><p>after</p>",
    // A select left open in a cell: the parser ends it at the cell's end.
    "<table><tr><td><select><option>x</td><td>Text in next cell</td></tr></table>Text after table",
    // Many options never closed, then a table, a list and a link.
    "<p><select>" + QStringLiteral("<option>o").repeated(600)
        + "</select><table border=1><tr><td>cell</td></tr></table><ul><li>item</ul><a href=\"x.html\">link</a>",
    "<p>" + QStringLiteral("<option>o").repeated(600)
        + "<table border=1><tr><td>cell</td></tr></table><ul><li>item</ul><a href=\"x.html\">link</a>",
    // Twelve formatted paragraphs, then a link.
    [] {
        QString s;
        for (int k = 0; k < 12; ++k)
            s += QStringLiteral("<p><font color=#%1>%2</p>").arg(100000 + k).arg(k);
        return s + QStringLiteral("<p>See <a href=\"qp7.html\">process 7</a> and <strike>old limit</strike>.</p>");
    }(),
    // An editor's page with a script and a template in it, and old markup.
    "<center><h1>Procedure</h1></center><script type=\"text/javascript\">document.write('<table>')</script>"
    "<noscript>Enable scripts</noscript><template><p>t</p></template><dl><dt>Term<dd>Meaning</dl>"
    "<xmp><b>literal</b></xmp><ol start=3><li>three<li>four</ol>",
    // Script data with an escaped script inside.
    "<script><!--<script></script>hidden</script>shown<p>after",
    // Text at the end of an open start tag and of a comment.
    "<p>before</p><b a0=0 a1=1 a2=2",
    "<p>before</p><!-- open comment",
    // A link that a block or a definition list's term closes: the parser
    // opens it again for the text after it.
    "<center><a href=\"qp7.html\">process 7</center>still the link",
    "<dl><dd><a href=\"qp7.html\">Term<dt>still the link<dd><img src=\"p.gif\"></dl>",
    // A select in a template ends with the template.
    "<template><select></template>Text after the template",
    // A MARQUEE holds a list and a heading in a paragraph, and a link in a
    // named anchor.
    "<p>Scope<marquee><ul><li>News</ul><h3>Note</h3></marquee>after</p>",
    "<a name=top><marquee><div><a href=\"qp8.html\">inner</a></div></marquee>",
    // Formatting closed round a definition list: the list stays open, and
    // its end tag ends a drawing in it.
    "<font color=red><dl><h2></font><svg></dl>Text after the drawing",
    // A list item before a table in a list item.
    "<ul><li>Item one<table border=1><li>Item two<tr><td>cell</table></ul>",
    // Literal text that ends the paragraph it is typed in, and what is
    // open in it.
    "<p>Intro<noscript><xmp>shown</xmp>after",
    "<button>Send<marquee><li>in the control</button>still in the control</marquee></button>after",
    // List items that the parser nests in a list item through formatting
    // or a DIV before a table.
    "<li><table border=1><b><li>",
    "<ul><li>Item one<div><table border=1><li>Item two</table></div></ul>",
    // A form stops the end tags of what it is in, until its own end tag.
    "<noscript><form action=\"/x\"></noscript>hidden",
    "<span class=k><form action=\"/x\"><math></span>in the formula",
    "<div><form></div><form>shown</form>shown",
    // A link in a MARQUEE in a link, whose address goes: its text stays in
    // the outer link.
    "<a href=\"qp1.html\"><marquee><a name=n2>text</a>more</marquee>after",
    "<a href=\"qp1.html\"><marquee><a href=\"&#106;avascript:x(1)\">text</a>more</marquee>after",
    // One whose address stays: the parser, given no MARQUEE, closes the outer
    // link at it, and is given the outer link's tag again for the text and
    // images still in it, a link whose address goes in between.
    "<a href=\"qp1.html\"><marquee><a href=\"qp2.html\"><a name=n3>text",
    "<a href=\"qp1.html\"><marquee><a href=\"qp2.html\">x</a>y</marquee>z<img src=\"p4.gif\">",
    // A link that the parser moves from before a table into a block in a
    // link.
    "<a href=\"javascript:x(586)\"><table border=1><p><a href=\"qp276.html\">link",
    "<a href=\"qp1.html\"><table><div><b>x<a href=\"qp2.html\">y</a>z</b>w</div>v</table>u",
    // A list item in a drawing's title, in a block in a list item: the
    // block keeps the item open.
    "<li><svg><title><center><li>hidden",
    // Formatting closed round a block left out before the parser closes
    // the drawing in it, so that a STYLE after it is read as HTML.
    "<strike><address><svg></strike><style><ol>hidden",
    // A TEMPLATE in a SELECT whose end tag is in an IFRAME's raw text.
    "<select><template><iframe></template><input name=q value=v>hidden",
    // A block moved out of a table closes at the table's next part.
    "<table border=1><dl><thead><button></dl>hidden",
    // A link that the parser moves from before a table into a list in a
    // link: the outer link closes before the list.
    "<a href=\"qp491.html\"><ul><table border=1>text<a href=\"qp334.html\">link",
    "<a name=n376><ol><table border=1><a href=\"qp78.html\">link",
    "<a href=\"javascript:x(523)\"><table border=1><li><a href=\"qp418.html\">link",
    "<a href=\"qp1.html\">a<ul><li>b<table><li>x<a href=\"qp2.html\">y</a>z</table>w</ul>v",
    // Formatting closed round a block left out before the parser, with a
    // paragraph and a formula in it: the parser closes them.
    "<nobr><dl><p><math></nobr><style><ol>hidden",
    "<b><center><p><i>x</b>y",
    // A form's end tag closes the paragraph open in it.
    "<form action=\"/x\"><p></form><noscript><fieldset>hidden",
    // A list item in a block in a list item: the block stays open.
    "<li><center><li><button></center><ol><li>shown</ol>",
    // A MARQUEE bounds the paragraph's scope and a button's.
    "<p><noscript><marquee><dt>hidden",
    "<button><marquee><button></button>hidden",
    "<button><marquee><button></marquee></button>shown",
    "<button><center><button></center>hidden",
    // A CDATA section at an HTML point of MathML in a table's rows, which
    // the parser itself cannot read.
    "<table border=1><math><mi><![CDATA[c678]]>&amp;643",
    // Formatting closed round a list holding a definition list: the
    // definition list moves into the copy of the formatting, and its end tag
    // still closes a control or a NOSCRIPT opened in it.
    "<big><ol><dl><button></big></dl>w279",
    "<s><ol><dl></s><noscript></dl><img src=\"p277.gif\">",
    // A column closes what was moved out of the table before it, so that a
    // drawing after it ends at the next list.
    "<table border=1><span class=k><col><svg></span><ul>",
    // Formatting closed in a NOSCRIPT round a block left out before the
    // parser; a link in a button in a block in a link.
    "<font color=red><noscript><center></font></noscript>text",
    "<a href=\"javascript:x(749)\"><h2><center><button><a href=\"qp962.html\"></center>&eacute;18",
    // A link closed in a MARQUEE before its end tag, which takes it out.
    "<marquee><span class=k><a href=\"qp379.html\"></span></a>&lt;295847>",
    // What a NOSCRIPT holds in a paragraph stays in it, a MARQUEE and a
    // block in either order.
    "<p>Intro<noscript><marquee><ul><li>hidden</ul></marquee></noscript>after",
    "<p>Intro<marquee><noscript><div>hidden</div></noscript>shown</marquee>after",
    // A link before a table, a MARQUEE in it, both closed by the table's
    // rows: the text after is not in the link.
    "<table border=1><a href=\"qp618.html\"><marquee><tbody>?w655",
    // A block in a MARQUEE in a paragraph, a link in it: the MARQUEE's end
    // tag closes both.
    "<p><marquee><blockquote><a href=\"qp429.html\"></marquee> w552 ",
    // A list item in a MARQUEE in a link in a list item: the item stays in
    // the link.
    "<li><a href=\"qp161.html\"><marquee><li>770>",
    // Formatting closed round a definition list, more than three elements
    // between: the farthest of them, a link, closes for good.
    "<s><a href=\"qp694.html\"><font color=red><small><strike><dl></s> w160 ",
    // Formatting round a definition list, four elements between (each
    // counts, in the list of formatting or not): the farthest, a link, goes.
    "<b><a href=\"x.html\"><small><span><span><dl></b>text",
    // Formatting closed round a definition list that holds a NOSCRIPT and
    // a list: the parser's adoption moves past both, and the list's end
    // closes them.
    "<em><dl><noscript><ul></em></dl><img src=\"cid:p281\">",
    // Formatting closed round an ADDRESS, four formatting elements between
    // it and a list above: the address keeps the link open, the parser's
    // own adoption (without it) would drop it.
    "<nobr><a href=\"qp582.html\"><u><address><tt><b><ol></nobr>&lt;586",
    // A NOBR in a NOBR whose adoption drops the link's entry, four
    // elements below a definition: the link stays open, and formatting
    // closed after it puts the definition back in it.
    "<nobr><a href=\"qp647.html\"><desc><big><tt><dd>&eacute;141<nobr></big>",
    // Formatting closed round a block, four elements between, the farthest
    // a link the parser's adoption leaves open without its entry: the text
    // after the CENTER's end goes into the link, after the block's text.
    "<font color=blue><center><a name=n181><foreignObject><code><nobr><pre>&eacute;918</font></center>509>",
    // A paragraph a block closed for the parser inside a MARQUEE: a block
    // in a NOSCRIPT in the MARQUEE does not close it.
    "<p><marquee><div><noscript><center>&eacute;164",
    // Formatting closed round a FIELDSET three elements above it, a link
    // among them, and a list in it: the text in the list stays in the link.
    "<b><a href=\"qp20.html\"><u><strong><fieldset><legend><ul>w729</b>",
    // A TEMPLATE in a SELECT, a drawing in it whose elements have the
    // names of raw text: the control goes on after the template's end.
    "<select><template><svg><xmp></template><select>&amp;84",
    // A NOBR in a MARQUEE in a NOBR: the outer one stays open, out of the
    // inner one's scope, and the end tags after it still count.
    "<nobr><marquee><nobr><noscript></noscript>?",
    // The end tag of a link in a MARQUEE in a link, whose address goes,
    // closes the drawing opened in it.
    "<a href=\"qp910.html\"><marquee><a href=\"javascript:x(801)\"><svg></a><798",
    // A definition's term in a drawing's title, a formula in it: the
    // drawing's end tag stops at the term, and the text stays in the
    // formula.
    "<svg><title><dt><math></svg>&eacute;153?",
    "<svg><title><marquee><svg></marquee>shown",
    // Formatting closed round a CENTER, a NOSCRIPT and a FORM: the form
    // stays open, and the NOSCRIPT's end tag does not reach through it.
    "<u><center><noscript><b><form action=\"/x\"></u></noscript>?",
    // A paragraph's end tag in a button in it closes nothing: the
    // NOSCRIPT round the button stays in the paragraph, and a definition
    // list after it closes both.
    "<p><noscript><button></p></button><dl>&eacute;520",
    // A control in a drawing's title, in an SVG control.
    "<svg><select><title><select><keygen><svg><font color=blue><776",
    // A link before a table, a MARQUEE in a cell, the cell closed by the
    // table's rows: the cell's marker stays behind the MARQUEE's, and the
    // link is not opened again.
    "<table border=1><a href=\"qp856.html\"><td><marquee><tbody>&nbsp;99>",
    // A list in a MARQUEE in a paragraph, closed with it: the paragraph is
    // still open, and a block after a NOSCRIPT in it closes both.
    "<p><marquee><ul></marquee><noscript><pre>227>",
    // The entries closed in a MARQUEE go with it.
    "<marquee><font face=Arial size=2><a href=\"qp66.html\"></font></marquee>?",
    // A table in a table's rows ends it, formatting moved out of it open
    // above: a control after it is not in a table.
    "<table border=1><u><table border=1></table><select><tr>&amp;873",
    // A control closed in MathML's HTML part: a table's cell after it is
    // ignored there, and its text is the drawing's.
    "<math><tbody><annotation-xml encoding=\"text/html\"><select><option>o<select><th>T3",
    // ... but not where a drawing's cell, or its element named as the
    // document's frame, stands nearer: the parser would read on as in that.
    // (A drawing's TEMPLATE it passes over, where no HTML one is open.)
    "<math><thead><th><mi><select><select><tr>T10",
    "<svg><tr><td><title><template></template><th>T11",
    "<svg><tfoot><frameset><title><table border=1></table><td>T12",
    // A frame's tag first in a TEMPLATE: the parser is not given it, but
    // it reads what follows there as a body's, a TITLE's text to the end.
    "<template><body><col><title></template><table border=1>T16",
    // A TEMPLATE closed in a control in MathML's row: the parser reads on
    // as in the control, which a cell does not end.
    "<math><tr><annotation-xml encoding=\"text/html\"><select><template></template><td><li>T21",
    // Formatting closed round a CENTER, a link just above it and three
    // elements between it and the parser's own block: the text in the block
    // stays in the link.
    "<nobr><a href=\"qp892.html\"><center><font color=red><i>&eacute;166<em><div>&amp;698</nobr>&amp;464",
    "<em><a href=\"qp808.html\"><fieldset><legend><strike><label>w174<ol><img src=\"cid:p489\"></em> w312",
    // Formatting closed round a CENTER, a link four elements below it and no
    // block of the parser's own: the block's text is out of the link...
    "<big><a href=\"qp927.html\"><i><tt><font color=blue><center>88></big>",
    // ... until formatting closed after it puts the block back in the link,
    // whose element stayed open.
    "<big><a href=\"qp927.html\"><i><tt><font color=blue><center>88></big>tail</i>end",
    // A list item in a block in a list item, closed: the outer item's end
    // tag closes what was opened in it after, whose text would be hidden.
    "<li><dt><li></li><math></li> w486",
    "<li><center><li></li><noscript>hidden</li>shown",
    "<li><fieldset><li></li><button>control</li>shown",
    // Noncharacters typed as references.
    "&#xfdd8; &#xffff;&amp;567 &#x10fffe;",
    // An ISINDEX in a form writes out no prompt.
    "<form class=k727><isindex>",
    // The frame's tags end a formula or a drawing.
    "<math><head>&lt;346",
    "<svg><body class=k475>shown",
    // The parser knows no DIALOG: its end tag closes the nearest element it
    // does not know either.
    "<o:p><audio></DIALOG>shown",
    // A definition closes one it reaches through an element whose content
    // is not shown.
    "<dt><audio><dd>shown",
    // A list item in such an element in a block in a list item stays in it.
    "<li/><listing><video encoding=\"text/html\"><li>",
    "<li><video><form action=\"/x\"><li></li> shown",
    // An end tag the parser does not know stops at a block left out before
    // it, as in the typed text.
    "<o:p><center><video></picture>hidden",
    // PLAINTEXT closes the paragraph, and what stands in it.
    "<p><video><plaintext><h5 href=\"qp370.html\">",
    // A U+FEFF that starts the text of an element.
    "  <menu width=108>&#xfeff;&amp;747",
    // A MARQUEE's end tag is looked for in the table's scope: it closes an
    // object in it.
    "<marquee><object></marquee>432>",
    // Any heading's end tag closes the heading open in a MARQUEE.
    "<marquee><h2><svg></h3>&amp",
    // A form in an element whose content is not shown moves out of it with
    // formatting closed round it.
    "<em/><audio><form>&#308;</em>",
    // The text after PLAINTEXT reopens formatting.
    "<center><a href=\"qp201.html\"></center><PLAINTEXT><html lang=EN-US>",
    // A form's end tag closes no list item it stands in.
    "<li><form action=\"/x\"></form><button></li>545>",
    // A link in a cell before a MARQUEE, the table closed: the link opens
    // again after it.
    "<table border=1><th valign=top><a href=\"http://intranet/x?a=1&amp;b=2\"><marquee></table>ISO 9001",
    // Formatting closed round a block, a link four elements below it: the
    // block's text is out of the link, also when an end tag that closes
    // nothing follows.
    "<strong><a href=\"qp66.html\"><sup><span><span><dir>Check the gauge</strong></tt>",
    // ISINDEX closes a paragraph and reopens no formatting for its prompt.
    "<li class=MsoListParagraph><a href=\"http://intranet/x\"></li><dt>&copy; 2026</dt><isindex prompt=\"Find\">Check the gauge",
    // A control reopens formatting, which holds what follows it.
    "<i><a href=\"http://intranet/x\"></i><select></select><table border=1><th valign=top>&amp; more",
    // A list item kept open by a block, before a table's rows: the rows
    // close it.
    "<table border=1><li><menu><li><tr></li><th valign=top>x",
    // A heading in a heading, in a link moved out of a table: the heading
    // opened again after the link is not written right in the other.
    "<a href=\"file:///C:/x.doc\"><table border=1><h2><a href=\"qp56.html\"><h2></a>",
    // A list item kept open by a block in a block: the outer block, opened
    // before the item, does not close with it.
    "<menu><li class=MsoListParagraph><menu><li class=MsoListParagraph></menu></li><a href=\"qp83.html\"></menu>"
    "<table border=1><th valign=top>Audit",
    // A link closed for the parser by a link in a MARQUEE in it, a list item
    // in the MARQUEE: the item's text stays in the outer link.
    "<li><a href=\"qp88.html\"><marquee><a href=\"qp40.html\"></a><li>1.",
    // A link opened again after the last element: its end tag is written.
    "<a href=\"javascript:x(807)\"><li><table border=1><li><a href=\"qp274.html\">",
    // A table in a MARQUEE in a link in a paragraph or list item, which the
    // table or a new item closes for the parser: the cells stay in the link,
    // the nearest one, in a table in a cell too.
    "<p><a href=\"x\"><marquee><table>A<th>B</table>C",
    "<li><a href=\"x\"><marquee><li>Audit</li><table border=1><th><img src=\"cid:image001.png\"></table>Step 37",
    "<p><a href=\"x\"><marquee><a href=\"y\">Q<table>A<th>B</table>C",
    "<p><a href=\"x\"><marquee><table>A<th>B<marquee><table><td>D</table></table>C",
    // ... but not in one closed before the table.
    "<p><a href=\"x\"><marquee><span><a href=\"y\">Q</span><table>A<th>B</table>C",
    // A link that a link in a table takes off the stack, a block left out
    // before the parser in it: formatting closed round the block takes it,
    // and the text moved before the table, out of the link.
    "<i><a href=\"qp276.html\"><center><table border=1>&amp;259<a href=\"javascript:x(87)\"></table></i>",
    "<i><a href=\"x\"><center><table>T<a href=\"y\"></table>U</i>V",
    // A block that closed for the parser with a list item a block left out
    // before it kept open: its end tag closes what was opened after.
    "<li class=MsoListParagraph><div><menu><li class=MsoListParagraph><noscript></div>a&#8211;b",
    "<li><menu><div><li><noscript></div>x",
    // A control in a TEMPLATE that a table's part began is one in a table:
    // the table's tags end it.
    "<template><colgroup><select><caption><noembed></template><667",
    // An embedding that a table's end tag closes keeps its marker: the link
    // before it is not opened again.
    "<table border=1><noscript><a href=\"http://intranet/x\"><marquee></table><center>&amp; more</center>Check the gauge",
    // A MARQUEE's end tag clears the list only to the marker of an
    // embedding open in it: the link opened in it is opened again, and one
    // before it is not closed by its end tag.
    "<marquee><a href=\"qp7.html\"><object></marquee>x",
    "<a href=\"qp5.html\"><marquee><object></marquee></a>T60",
    // So does a TEMPLATE's, to a cell's open in it.
    "<a href=\"qp0.html\"><marquee><a href=\"qp4.html\"><template><th></template>T58</a>T1",
    // A heading kept open by a block left out before the parser, as a list
    // item is.
    "<h2><marquee><h2><noscript></marquee><img src=\"p.gif\">",
    "<h2><menu><h2><noscript></menu>xT62",
    // A definition closes one through an ADDRESS.
    "<dt><address><dd><noscript></dt>x",
    // An ADDRESS stays open with the block that keeps a list item open.
    "<li><dl><address><li><button></address>x",
    // A link closed for the parser by a list item in a MARQUEE, whose entry a
    // link in the MARQUEE takes out: the text after stays in it.
    "<li><a href=\"qp1.html\"><marquee><li><a href=\"qp7.html\"></a>T95",
    // Formatting behind the markers of MARQUEEs that a table's rows closed,
    // one after another, is not opened again.
    "<table><a href=\"qp1.html\"><marquee><marquee><tr>x",
    // A form's end tag does not reach through a MARQUEE left out before the
    // parser.
    "<form><marquee><p></form><noscript><dt>T77",
    // Text in a block in a link that a link in a table took off the stack
    // stays in the link.
    "<a href=\"qp6.html\"><form><table><a href=\"qp8.html\"><table><td>T20",
    "<a href=\"qp5.html\"><address><table><a href=\"qp1.html\"><table></a><img src=\"p.gif\">",
    // A MARQUEE's end tag with embeddings in it: the list keeps what stands
    // before the last one's marker.
    "<marquee><object><a href=\"qp5.html\"><object></marquee>T67",
    // The end tag of an embedding is looked for in the table's scope.
    "<menu><button><object><marquee></object></menu><img src=\"p.gif\">",
    "<dl><noscript><marquee><object></marquee></dl><img src=\"p.gif\">",
    // Formatting that list items closed in turn is opened again once.
    "<li><font><table><li><p><noscript><li>",
    // A link behind a cell's marker that the parser cleared and the typed
    // text keeps: a link after it is read in it.
    "<a href=\"qp8.html\"><table><caption><marquee></table><a name=n><img src=\"p.gif\">",
    // A paragraph closed for the parser before what a MARQUEE in it holds
    // stays open for the typed text after the MARQUEE.
    "<p><marquee><noscript></marquee><noscript><li>",
    // The end tag of a block that closed with a list item kept open is not
    // given: the parser would close another.
    "<div><li class=MsoListParagraph><div><dir><li class=MsoListParagraph></div><noscript></div>Supplier",
    // A MARQUEE reopens formatting before a table in it.
    "<li><a href=\"qp2.html\"><li><marquee><table><td><img src=\"p.gif\">",
    // A link kept open in a MARQUEE is nearer than one a table's link took
    // off the stack.
    "<a href=\"qp1.html\"><table><center><li><a href=\"qp2.html\"><marquee>xx<li>xxT8",
    // A formatting end tag that the parser would not take to its entry is
    // not given.
    "<dd><span><a href=\"qp7.html\"><template><a href=\"qp5.html\"><object></template></dd><img src=\"p.gif\">",
    // A link without an address is not opened again where the parser has
    // another link's entry.
    "<p><a href=\"qp1.html\"><marquee><img src=\"p.gif\"><table><th><a name=n><marquee>T70T42<tbody>T45xx",
    // A link kept open by a block round a list item, out of scope in a
    // table: its end tag takes it out for the parser only.
    "<li class=MsoListParagraph><a href=\"qp53.html\"><menu><li class=MsoListParagraph><table border=1></a>&copy; 2026",
    // What the end tags of embeddings given to the parser clear is not in
    // the way of a link's end tag after them.
    "<marquee><a href=\"qp7.html\"><object><object></marquee>T41",
    // A paragraph open for the typed text only keeps its link open after
    // the MARQUEE that kept it.
    "<p><a href=\"qp7.html\"><marquee><p><object></marquee>T79",
    // A cell's marker that the parser cleared, cleared to by another cell.
    "<table border=1><a href=\"http://intranet/x\"><td><table border=1><td><marquee></table></table>caf&eacute;",
    // A form's end tag closes no list item that a block left out before the
    // parser stands in.
    "<form><li><address></form><noscript></li><img src=\"p.gif\">",
    // The parser counts no MAIN among the elements that stop an end tag.
    "<span color=red><main><audio></span>w161485>",
    // Text next to a table stands in a link that a link in the table took
    // off the stack, not in one the parser closed below it.
    "<a href=\"qp3.html\"><marquee><a href=\"qp6.html\"><img src=\"p.gif\"><b><table><a name=n>x",
    // A link's end tag out of scope for the typed text, where the parser
    // opened the link again in scope: it is not given.
    "<li><a href=\"qp2.html\"><form><li><table><b></a><img src=\"p.gif\">",
    // A link that a block keeps open round a list item is not forgotten
    // behind a MARQUEE's marker.
    "<li><dl><a href=\"qp7.html\"><li><table><marquee>x<th>T90</tr>T68",
    // A form's end tag closes a definition left out before the parser, and
    // one it was given.
    "<form><dt></form><noscript></dt><li>",
    // A list item's end tag reaches one that a MARQUEE holds and a block
    // kept open.
    "<marquee><li><form><li></li><button></li>x",
    // A link kept open by a block is nearer than one the parser closed
    // below the block.
    "<a href=\"qp5.html\"><p><marquee>T64<a href=\"qp0.html\"><table><caption><img src=\"p.gif\">",
    // An ADDRESS keeps a heading open as any block does: a heading's start
    // tag closes only the current node.
    "<h2><address><h2><noscript></address>T64x",
    // A block left out before the parser stands where the later rounds of an
    // adoption leave it.
    "<small><dd><blockquote><span><dt><noscript></small></dt>T45",
    // A block's end tag reaches one, in a MARQUEE, that closed with a list
    // item kept open; the item stays open.
    "<li><marquee><div><li><button></div><li>",
    "<li><div><dd><li></div><button></li><img src=\"p.gif\">",
    // A definition left out before the parser, opened after one it was given,
    // is the nearer one.
    "<p><noscript><dd><marquee><dd><noscript></dd><img src=\"p.gif\">",
    // A block closes the paragraph, and an element whose content is not shown
    // in it, before it is read.
    "<p><noscript><dd><dt><button></dd><table>",
    // A paragraph open for the typed text only moves out of a link closed
    // round it.
    "<a href=\"qp3.html\"><p><marquee><li></marquee><noscript></a><dt><img src=\"p.gif\">",
    "<a href=\"qp3.html\"><p><marquee><li></marquee><a name=n><noscript><dt><img src=\"p.gif\">",
    // Once the link opened in a block closes, the block's text stands in the
    // one round the block.
    "<p><a href=\"qp2.html\"><marquee><a href=\"qp1.html\"><h2><a name=n>xx",
    // A form's end tag closes no definition opened before the form.
    "<dt><form></form><button></dt>x",
    // A link opened again after a list item stands in the formatting opened
    // again with it.
    "<li><a href=\"qp1.html\"><table><a href=\"qp4.html\"><small><li></a><table>T92",
    // An ISINDEX's prompt stands in a link that a block keeps open.
    "<li class=MsoListParagraph><a href=\"http://intranet/x?a=1&amp;b=2\"><menu>a&#8211;b<li class=MsoListParagraph><isindex prompt=\"Find\">ISO 9001",
    // A link behind a marker the typed text has does not keep another from
    // being opened again.
    "<table><a href=\"qp0.html\"><td><a name=n><marquee><colgroup>T49",
    // A block's end tag closes the list items it kept open.
    "<center><li><dt><li></center><noscript></li><img src=\"p.gif\">",
    // A table in a link that a block keeps open, and that a link in the table
    // took off the stack: what the table holds stays in the link.
    "<p><marquee><a href=\"qp1.html\"><table><a href=\"qp7.html\"><th><img src=\"p.gif\">",
    "<li><dl><a href=\"qp6.html\"><li><table><a href=\"qp0.html\"><th>x",
    // A MARQUEE's end tag clears what followed an embedding's marker.
    "<marquee><table><object><a href=\"qp5.html\"></table></marquee>x",
    // An adoption's rounds count the elements up to each block left out
    // before the parser.
    "<i><address><a href=\"qp5.html\"><font><b><menu><nobr><li></i>xT97",
    // A MARQUEE opened before a paragraph open for the typed text only does
    // not stand in it.
    "<marquee><p><marquee><noscript></marquee><noscript><ul>",
    // A link kept open by a block, which the parser opened again, holds the
    // table a link in it took it off the stack in.
    "<li><a href=\"qp7.html\"><dt><li><table>x<a href=\"qp5.html\"><img src=\"p.gif\"><th>x",
    // The blocks opened in a link the parser closed stand in it again when a
    // new list item keeps it open: a link opened in them is nearer.
    "<li><a href=\"qp4.html\"><marquee><a href=\"qp6.html\"><marquee>xx<li><img src=\"p.gif\">",
    "<li><a href=\"qp4.html\"><marquee><a href=\"qp5.html\">x<marquee><li>xT56",
    // A link split round a heading that is not opened again right in a
    // heading closes with its own end.
    "<h2><a href=\"qp5.html\"><table><h2><a href=\"qp4.html\"><table><th><img src=\"p.gif\">",
    // A table opened before a link does not stand in it.
    "<table><li><dl><a href=\"qp3.html\"><li><a href=\"qp8.html\"><th>x",
    // Formatting that the typed text keeps round a block left out before the
    // parser, where the parser has no block, is opened again for it.
    "<nobr><a href=\"qp8.html\"><dt></nobr><table><img src=\"p.gif\"><th><img src=\"p.gif\"></table>x",
    "<em><a href=\"qp7.html\"><form></em><table><object><tr><img src=\"p.gif\">",
    // A link in a MARQUEE in a link, in an element whose content is not
    // shown: the parser is not given it.
    "<a href=\"qp169.html\"><marquee width=143><video><a href=\"qp38.html\">&eacute;764&amp;291",
    // A link kept by a block left out before the parser, the parser's block
    // three or more further, opens again before the parser's block.
    "<small><a href=\"qp2.html\"><dd><nobr><font>T11<span><div><em>xxT19</small>x",
    // In a TEMPLATE, a cell opens no row: a SELECT in it is not ended by a
    // row's end tag.
    "<template><th><select></tr><a href=\"qp3.html\"><marquee></template><img src=\"p.gif\">",
    // A link in a MARQUEE in a link, in a special element whose content is
    // not shown, is given: the parser's adoption stops at that element.
    "<a href=\"javascript:x()\"><marquee><button><a href=\"qp2.html\"></button><img src=\"p.gif\">",
    // A MARQUEE left out before the parser bounds the scope of a block's end
    // tag opened before it.
    "<dd><marquee><dd><dt><button></dd>x",
    "<dt><marquee><dt><dd></dt><noscript></dd><table>",
    // A start tag's adoption does not stop the end tag after it.
    "<p><marquee><a href=\"qp4.html\"><table>x<a name=n></table><td>",
    // A link's start tag in a table, where the parser opened the link kept
    // open by a block again in scope: the parser closes that one.
    "<li><dt><a href=\"qp5.html\"><li><table><nobr><a name=n><img src=\"p.gif\">",
    // A link kept open by a block that the parser would reopen, but for a
    // marker it has after it, is given again.
    "<p><a href=\"qp1.html\"><marquee><table><img src=\"p.gif\"><object><colgroup>xT52<caption>x",
    // A paragraph open for the typed text only in a list item that a block
    // keeps open stays with the item.
    "<li><p><marquee><li></marquee><noscript><dt>T90",
    // A form in a TEMPLATE does not keep another from opening.
    "<template><form></template><p><form><noscript><dd>T16T45x",
    // A list item open for the typed text only moves out of a link closed
    // round it.
    "<a href=\"javascript:x()\"><li><center><li></li><noscript><a href=\"javascript:x()\"></li>xxxx",
    // A link the parser closed, kept open by a MARQUEE's marker, holds the
    // table a link in the table took it off the stack in.
    "<a href=\"qp3.html\"><marquee><a href=\"qp4.html\"></marquee><table><a href=\"qp7.html\"><caption><img src=\"p.gif\">",
    // A MARQUEE's end tag clears an embedding's marker that the parser keeps:
    // what stands before it is given again.
    "<marquee><table><a href=\"qp4.html\"><object></table></marquee>T59",
    // What was opened in a link kept open for the typed text, when a link in
    // a table takes it off the stack, stays in it: a table that closed the
    // first among it; not without a table.
    "<li><dt><a href=\"qp7.html\"><li><table><a href=\"qp2.html\"><table><th>T38",
    "<li><a href=\"qp0.html\"><dt><li><a href=\"qp8.html\"></a>T5",
    // Formatting closed round a block left out before the parser is opened
    // again only where nothing else would be.
    "<i><font><form><a href=\"qp1.html\"></i><table><th>T3",
    // A link that the adoption of formatting drops round a block left out
    // before the parser does not hold the block.
    "<nobr><a href=\"qp854.html\"><option><strike><s><fieldset>815><button><nobr>",
    // A block left out before the parser in a link closed round it; links
    // in MARQUEEs in links, round a heading and a list item.
    "<nobr><a href=\"qp3.html\"><dl></nobr><table></a>T34",
    "<a href=\"qp3.html\"><p><marquee><a href=\"qp1.html\"><marquee>x<h2>T21",
    "<li><a href=\"qp2.html\"><marquee><a href=\"qp3.html\"><marquee><img src=\"p.gif\"><li>x",
    // A link behind the marker of a template or an embedding that an
    // embedding open in it left: a definition, or a block's end tag, closes
    // it, and nothing reopens it.
    "<dd><a href=\"qp2.html\"><template><marquee></template><dt>T86",
    "<center><a href=\"qp3.html\"><template><marquee></template></center><img src=\"p.gif\">",
    "<dd><a href=\"qp8.html\"><object><marquee></object></dd>T69",
    "<dd><a href=\"qp2.html\"><table><td><object></td></table><dt>T86",
    "<dd><a href=\"qp2.html\"><table><tr><td><applet><object></tr></table><dt>T86",
    "<dd><a href=\"qp3.html\"><table><object><b></table><dt><img src=\"p.gif\">x",
    "<dd><a href=\"qp2.html\"><table><noscript><marquee></table></dd>x",
    // An option whose end a block left out before the parser stops, and an
    // SVG element named as a button, which bounds no paragraph's scope.
    "<option><marquee><option><svg></marquee><140",
    "<p><svg><button></p><style><hr><38&nbsp;",
    "<dd><a href=\"qp3.html\"><template><td></template><dd>T7x",
    "<dt><a href=\"qp4.html\"><template><caption></template></dt>T3",
    // (Not where the parser reads a template's content as a table's.)
    "<a href=\"qp1.html\"><template><tr><caption></template></a><img src=\"p.gif\">",
    "<template><template><col><a href=\"qp1.html\"><marquee><marquee><object></marquee></template></template>T77",
    "<dd><a href=\"qp5.html\"><template><td><li></template><dt>x",
    "<dt><a href=\"qp2.html\"><template><td><th></template><dd><img src=\"p.gif\">",
    "<dt><a href=\"qp8.html\"><template><nobr><marquee></template><dd>T82",
    "<a href=\"qp0.html\"><template><a href=\"javascript:x()\"><marquee></template>x",
    // With no block of the parser's above it, formatting closes round
    // blocks left out before the parser: each round of the typed text's
    // adoption keeps the three elements nearest its block, between two such
    // blocks as before the first.
    "<font><address><a href=\"qp8.html\"><menu></font><table></a>x",
    "<nobr><center><a href=\"qp4.html\"><small><em><em><address></nobr><img src=\"p.gif\">",
    // The end tag of a link whose tags went moves a block left out before
    // the parser out of it: the block stays open, and its end tag closes a
    // control opened in it.
    "<a name=n><marquee><a href=\"javascript:x()\"><nobr><center></a><button></center><img src=\"p.gif\">",
    // A list item open for the typed text only, above formatting that
    // closes with no block of the parser's: it stays open, and its end tag
    // closes what was opened in it.
    "<nobr><small><li><marquee><li></marquee><nobr><noscript></li>x",
    "<em><span><li><form><li></form></em><dt></li><noscript></dt>T33",
    // A paragraph open for the typed text only, in a block that a link's
    // adoption moves out, stays in the block: a list closes it, and with it
    // an element whose content is not shown.
    "<a href=\"qp1.html\"><li><p><marquee><div></marquee><a href=\"qp3.html\"><noscript><ul>",
    "<a href=\"qp5.html\"><blockquote><p><marquee><ul></marquee><a href=\"javascript:x()\"><noscript><ul>",
    "<a href=\"qp4.html\"><h2><li><dl><li></li><button><a href=\"qp0.html\"></li>T57",
    // A link in a link nine blocks deep for the typed text, fewer for the
    // parser: the typed text's adoption stops after eight rounds, and its
    // last copy of the outer link holds what the ninth holds.
    "<a href=\"qp5.html\"><ul><address><blockquote><li><h2><ul><dt><form><dl><a name=n>x",
    "<a href=\"qp3.html\"><address><h2><ul><li><dl><dd><menu><li><div><a href=\"javascript:x()\">T43",
    // Eight blocks deep, the last open: the text just before the link's
    // start tag goes in the last block, out of the link.
    "<a href=\"qp7.html\"><form><blockquote><center><li><dd>x<address><center><p>x<a href=\"qp7.html\">T27",
    "<a href=\"qp6.html\">T32<form><address><menu><dt><div><blockquote><center><div>T95<a href=\"qp6.html\">xT66",
    // A link behind the marker of a MARQUEE that a table closed is opened
    // again once the MARQUEE round it clears that marker.
    "<marquee><table><a href=\"qp6.html\"><marquee></table>T0</marquee>T48",
    // A link that a block kept open closed: the text in the block stands in
    // the link that a block round it keeps open.
    "<li><a href=\"qp0.html\"><marquee><li><a href=\"qp3.html\"><dl><li></a>T25xx",
    // Markers the parser was made to clear, and a link kept in the list
    // behind a MARQUEE's marker: the parser's own clearing, and its end tag
    // for the link before, follow what it has.
    "<object><a href=\"qp3.html\"><marquee><marquee><object></marquee></object>x",
    "<table><a href=\"qp0.html\"><caption><a href=\"javascript:x()\"><marquee><marquee><tbody>x",
    // A link's end tag that takes out only an entry the parser has not (a
    // link behind the marker of a MARQUEE in the cell that closed): the
    // outer link stays open for the text after it.
    "<a href=\"qp0.html\"><table><td><a href=\"qp1.html\"><marquee></table></a>x",
    // An item open for the typed text only, with a SPAN between it and the
    // formatting that closes: the adoption moves it out all the same, and
    // its end tag closes the block left out in it (else a NOSCRIPT opened
    // after would close early and show its text).
    "<em><span><li><form><li></form><div></em><dt></li><noscript></dt>T33",
    // A table in a TEMPLATE's caption: its end tag is given first too, so
    // the parser keeps no marker that would stop the link's end tag.
    "<dt><a href=\"qp4.html\"><template><caption><table></template></dt>T3",
    // A TEMPLATE that began with a column reads no cell: no marker of one
    // stays to keep the outer link from opening again.
    "<a href=\"qp0.html\"><marquee><a href=\"qp1.html\"><template><col><th></template></a>T90",
    // A link a table took off the stack, round the block left out that the
    // formatting closing in it stands in: the block that the adoption moves
    // stays in that one, and so in the link.
    "<a href=\"qp0.html\"><dl><nobr><dd><table><a href=\"qp8.html\"><td>T89</table></nobr>",
    // TEMPLATEs read as a row, a table's content, a caption: a row's part
    // in a row is ignored, a table's content opens a body and a row round a
    // cell, a table's end tag closes the caption; and the marker of an
    // embedding that a cell's row closed stays the parser's last.
    "<template><th><caption><a href=\"qp4.html\"><th></template>T71",
    "<template><caption><th></tr><a href=\"qp8.html\"><caption></template><img src=\"p.gif\">",
    "<a href=\"qp1.html\"><template><caption></table></template></a><img src=\"p.gif\">",
    "<template><a href=\"qp0.html\"><template><table><applet><th></template></template>T92T97",
    // A link between two templates' markers: the inner template's cell
    // keeps its marker for the parser too, so that the outer template's
    // clearing leaves the link in both lists.
    "<a href=\"qp8.html\"><template><a href=\"javascript:x()\"><template><th></template></template><img src=\"p.gif\">",
    // What decides how a TEMPLATE's content is read: not a control that
    // goes before the parser (a cell after it is ignored), nor a template
    // or text in it; a row's or a column's part is read however much else
    // stands in it.
    "<a href=\"qp7.html\"><template><select></select><td></template></a>T53",
    "<template><template><a href=\"qp0.html\"><applet></template><caption></template>x",
    "<template><template><a href=\"qp2.html\"><object></template>T55<th></template><img src=\"p.gif\">",
    "<template><tr></tr><a href=\"qp0.html\"><th></template>T65T78",
    "<template><col><a href=\"qp8.html\"><object></template>x",
    // Embeddings in a TEMPLATE read as a table's content: their end tags
    // are given first there too.
    "<dd><a href=\"qp8.html\"><template><colgroup><object></template></dd>T36",
    "<template><caption><col><a href=\"qp0.html\"><th><select></tr></template>T53",
    "<a href=\"qp4.html\"><marquee><template><colgroup><a href=\"qp7.html\"><th></template>T63<a href=\"javascript:x()\">T82x",
    // A link the parser closed, round a table whose parent, a link without
    // an address, left the stack: text put before the table stands in that
    // link, and so in the closed one, which is given again round it.
    "<a href=\"qp4.html\"><marquee><a href=\"qp6.html\"><a name=n><table><a name=n>x",
    // A link written again in a table, where a cell's marker that the
    // parser has not stands behind it: the parser takes the link round the
    // table off its stack, and is given it again after the table closes.
    "<a href=\"qp7.html\"><table><th><a href=\"qp0.html\"><marquee><tbody>x</a><table>x",
    // A list item that a block left out keeps open, in which a link left
    // the stack without closing: the new item stands in that link for the
    // typed text, where the parser closes round it.
    "<li><form><a href=\"qp2.html\"><i><table><a href=\"qp0.html\"></table><li><a name=n><img src=\"p.gif\">",
    // A list item open for the typed text only is the block of its
    // adoption: the link beyond the third closes where the item begins, and
    // the item moves with the adoption, so that a block's end tag still
    // reaches what was opened in it.
    "<b><a href=\"qp3.html\"><span><font><em><li>x<dd><li></b>",
    "<a href=\"qp7.html\"><i><li><div><center><li></a><noscript></div>T18",
    // A link whose address goes, where the typed text's adoption takes a
    // closed link's entry behind a MARQUEE's and an embedding's markers,
    // which the parser has not: it stays in the outer link.
    "<marquee><a href=\"qp6.html\"><object></marquee><marquee><object><a href=\"qp8.html\"><object></marquee><a name=n>x",
    // A block left out in a link that left the stack, above a link the
    // parser closed: what stands in the block stands in the nearer link.
    "<a href=\"qp6.html\"><marquee><a href=\"qp5.html\"><dl><table><img src=\"p.gif\"><a name=n><table><img src=\"p.gif\">",
    // A NOBR behind the marker of an embedding that a table's end tag
    // closed, where another is open: the parser keeps the marker, as the
    // typed text does, since a NOBR written again would close the open one.
    "<a href=\"qp5.html\"><nobr><table><a href=\"qp8.html\"><noscript><marquee><nobr></table>x",
    // An item open for the typed text only, above the block of a link's
    // adoption, moves with the blocks left out in it: its end tag still
    // closes what was opened in it.
    "<a name=n><dl><div><li><form><li></li><noscript><a href=\"qp0.html\"></li>xx",
    // A caption in a TEMPLATE that a table's body began: the parser reads
    // it as in a table, and is given its end tag first, so that it keeps no
    // marker that would stop the link's end tag.
    "<dt><a href=\"qp6.html\"><template><tbody><caption></template><dt>xT98",
    // A link that an adoption took a block left out out of closes where
    // the block begins, though a later adoption follows: that one, of an
    // element above the block, cannot put the block back in the link.
    "<nobr><a href=\"qp7.html\"><b><em><span><form>T44<nobr><nobr>",
    // A link that closed for the parser with an item that a block left out
    // keeps open for the typed text: there it is still open, out of scope
    // in a table, which ignores its end tag; the parser is given it again.
    "<li><a href=\"qp3.html\"><form><li></form><table></a>x",
    // An item open for the typed text only, beyond a formatting element
    // above the one closing: the adoption puts it in that element's copy,
    // and its end tag still closes the control opened in it.
    "<font><nobr><li><dl><li></dl><button></font></li>T92",
    // A block's end tag that reaches, through a later one, an item open for
    // the typed text only that holds the block: what it holds closes.
    "<li><div><menu><li><dt><li><noscript></div>xT98",
    // Formatting that the parser's adoption leaves where it stood, beyond
    // the three nearest its block, where the typed text's adoption, whose
    // block (left out before the parser) is nearer, takes a copy of it out:
    // what follows is written after the block, not in it.
    "<small><font><dl><i><font><nobr><li></small>T38</dl>T10x",
    "<a href=\"qp2.html\"><small><menu><font><span><i><div><a name=n></menu>x",
    "<nobr><i><center><small><b><a name=n><h2><nobr>T67</center>x",
    "<a href=\"qp5.html\"><em><dd><span><b><small><li></a></dd>T17xT94",
    // What a block left out before the parser held closes with it, also
    // where an item open for the typed text only holds it: a later end tag
    // of the same name closes nothing there.
    "<li><dl><div><li></dl><noscript></div><img src=\"p.gif\">",
    "<li><dd><div><li></dd><button></div><table>",
    // A link's end tag whose adoption, for the typed text, stops after
    // eight rounds (three of its blocks left out before the parser): the
    // last copy stays open, open last or round what stands above the eighth
    // block, and holds the text that follows.
    "<a href=\"qp0.html\"><li><form><h2><blockquote><div><menu><address><li></a>T77",
    "<a href=\"qp0.html\"><li><form><h2><blockquote><div><menu><address><dl><li></a>T77</li>x",
    // A link that an item open for the typed text only keeps open, out of
    // scope in a table: a new link takes it off the stack, and what the
    // table puts before itself stands in it. (Not one that closed with a
    // block left out in the item.)
    "<li><a href=\"qp3.html\"><form><li></form><table><a href=\"qp4.html\"></a>x",
    "<li><dl><a href=\"qp7.html\"><li></dl><table><img src=\"p.gif\"><a href=\"javascript:x()\"><img src=\"p.gif\"><a href=\"qp7.html\">T19",
    // An item open for the typed text only moves with the blocks an
    // adoption lifts, from where it stood before the adoption took out an
    // element below it.
    "<a name=n><span><dl><div><li><form><li></li><noscript><a href=\"qp0.html\"></li>xx",
    // A link that an item open for the typed text only keeps open, taken
    // off the typed text's stack by a link in a table: the block left out
    // that was opened in it still stands in it, and what follows the table's
    // item there too.
    "<li><a href=\"qp3.html\"><dl><li><table><a href=\"javascript:x()\"></table></li>xx",
    // A block left out in a link that left the stack, lifted by an
    // adoption into an element that stands in that link: it stays in the
    // link. (Not where the element was taken out of the link by an earlier
    // round of the adoption, nor where it is a table, which puts the block
    // before itself.)
    "<a href=\"qp7.html\"><span><b><form><table>T81<a href=\"qp6.html\"></table></b>",
    "<a href=\"qp1.html\"><i><ul><dt><table><a name=n></table></i>T76",
    "<a href=\"qp7.html\"><table><small><center><a href=\"qp5.html\"><menu><img src=\"p.gif\"></small><img src=\"p.gif\">",
    "<nobr><a href=\"qp7.html\"><ul><center><table><a href=\"qp3.html\"></table></a></nobr>x",
    "<b><a href=\"qp1.html\"><h2><dd><table><a href=\"javascript:x()\"></table>x</b>",
    // A table opened where an item open for the typed text only keeps a
    // link open stands in the link: so does the text of its cells.
    "<li><a href=\"qp3.html\"><form><li></form><table><td>x",
    // An ADDRESS is written as a DIV, which the parser reads alike: it
    // stays where formatting closed round it put it, and a list item in it
    // closes the one it is in.
    "<a href=\"qp1.html\"><em><nobr><font color=red><i><address></a></address>y</i></font></nobr>z",
    "<ul><li>One<address>Office<li>Two</address>after</ul>",
    // The end tag of a link in a MARQUEE in a link, whose address goes: it
    // closes the drawing above the block opened in it, not one in a
    // drawing's title (out of its scope); the link closes at a new link's
    // start too, and is opened again after formatting closed round it.
    "<a href=\"javascript:x()\"><marquee><a href=\"javascript:x()\"><div><svg></a>T95",
    "<a name=n><marquee><a name=n><svg><title></a>&amp;",
    "<a href=\"javascript:x()\"><marquee><a name=n><a href=\"qp1.html\"></a><svg></a>x",
    "<a name=n><marquee><u><a name=n></u><math></a>T62",
    // Blocks the page writes as DIVs (or as PRE) stay where formatting
    // closed round them put them, and an item in them stays in the item
    // they are in.
    "<a href=\"qp4.html\"><strong><s><strike><span class=k><figure></a></s> y ",
    "<em><strong><big><strike><desc><details>T7</em></details></big> y ",
    "<a href=\"qp6.html\"><b><code><u><em><listing></a></code>&lt;z",
    "<li><a href=\"qp9.html\"><s><fieldset><li><table> y <a href=\"qp8.html\"></table></s>",
    "<ul><li>One<center><li>Two</center>after<li>Three</ul>",
    // Text in a link whose address goes, in a link whose address stays: the
    // end tag of the inner link still closes the drawing opened in it.
    "<a href=\"qp3.html\"><table><dt><a name=n> y <svg></a>&lt;z",
    "<a href=\"qp8.html\"><marquee><a href=\"qp2.html\"><a href=\"javascript:x()\"> y &lt;z<svg></a> y ",
    // Definitions written as DIVs stay where formatting closed round them
    // put them, in a link an adoption left open.
    "<b><a href=\"qp6.html\"><code><strike><small><dd></b></code>T90",
    "<small><b><a href=\"qp1.html\"><s><em><dt></small>x</dt><a href=\"qp5.html\">&amp;&lt;z",
    // An item open for the typed text only, two blocks above the one a
    // round of an adoption moves, where an element between closed: it
    // stays open, lower by that element.
    "<a name=n><span><div><div><li><form><li></li><noscript><a href=\"qp0.html\"></li>xx",
    // A form is written as a DIV: it stays where formatting closed round
    // it put it. (One whose end tag a MARQUEE left out keeps out of scope
    // stays open, and the forms after it are left out.)
    "<a href=\"qp8.html\"><tt><big><u><em><p></a><form>&amp;</big>",
    "<a href=\"qp0.html\"><s><small><font color=red><form><s><dd></a></small>T23",
    "<form><marquee><p></form><noscript><dt>T77</marquee><form><p>x</form><li>y",
    // The end tag of a link that a link in a MARQUEE closed for the parser
    // closes what stands above the last block opened in it: a formula.
    "<a href=\"qp0.html\"><marquee><a href=\"qp2.html\"></marquee><math></a>x",
    "<a href=\"qp0.html\"><details><marquee><a href=\"qp2.html\"></marquee><ul><li><math></a>x",
    // A link that formatting closed round a block left on the stack (past
    // the third element) does not hold the block: its text stands in the
    // link the MARQUEE is in.
    "<a href=\"qp6.html\"><marquee><b><a href=\"qp0.html\"><font color=red><strike><legend><details></b>x&lt;z",
    "<a href=\"qp7.html\"><marquee><code><a href=\"qp1.html\"><strike><s><big><figure></code>&lt;z",
    // A link in a MARQUEE in a link: the parser closes the SPAN above the
    // outer link with it, which stays open for the typed text, where its
    // end tag closes the formula opened in the inner link.
    "<a href=\"javascript:x()\"><marquee><span class=k><a href=\"qp6.html\"><math></span><img src=\"p.gif\">",
    // A link given again for text in a block or another element that
    // stands in the parser's link: that link is given again after it too,
    // in the block or with the element, and its end tag closes the formula.
    "<a href=\"qp7.html\"><marquee><a href=\"qp5.html\"><a name=n><summary>&lt;z<math></a>x",
    "<a href=\"qp7.html\"><marquee><a href=\"qp5.html\"><a name=n><legend>&lt;z<math></a>x",
    // An end tag in the HTML of a drawing, where a link that went is open
    // last: read from that link, it does not close the drawing's element.
    "<a href=\"qp4.html\"><marquee><svg><object><desc><a href=\"javascript:x()\"></object><br>T30",
    // What the parser closes with a link given again for text, or with the
    // outer link at a link in a MARQUEE in a link, is given again: an
    // OPTION, formatting (which the parser reopens itself), the parser's
    // link past a MARQUEE's marker (not one it closed, where a table closed
    // that MARQUEE).
    "<a href=\"qp4.html\"><marquee><option><a href=\"qp0.html\"><svg></option> y ",
    "<a href=\"qp2.html\"><marquee><a href=\"qp4.html\"><a name=n><big>T69<math></a>x",
    "<a href=\"qp1.html\"><marquee><a href=\"qp7.html\"><a href=\"javascript:x()\"><marquee>&amp;</marquee>"
    "<math></a><image src=x>",
    "<a href=\"qp8.html\"><strike><table><a href=\"qp6.html\"><marquee><a href=\"qp5.html\"></a>T74<table>x",
    // Embeddings in a MARQUEE in a link: a link reopened once the MARQUEE
    // closed stands in the outer link for the typed text, where the parser
    // closes the outer one, and the embedding's end tag clears the parser's
    // list as far as the typed text's.
    "<a href=\"qp8.html\"><marquee><applet><a name=n><object></marquee>x",
    "<a href=\"qp8.html\"><small><marquee><applet><a href=\"qp5.html\"><applet></marquee>&amp;</a>&amp;",
    "<a href=\"qp5.html\"><marquee><applet><tt><a href=\"qp9.html\"></tt></marquee>&lt;z",
    // A link in a MARQUEE in a link, where a block and four elements stand
    // above the outer link (or above a block in it, for the adoption's next
    // round): the formatting that the parser's adoption of it leaves where
    // it stood does not take what follows the block.
    "<a href=\"qp1.html\"><strong><desc><marquee><foreignObject><span class=k><fieldset><a href=\"qp2.html\">&amp;"
    "</fieldset>&lt;z",
    "<a href=\"qp8.html\"><ol><strong><desc><marquee><foreignObject><span class=k><fieldset><a href=\"qp2.html\">&amp;"
    "</fieldset>&lt;z",
    "<a href=\"qp1.html\"><b><marquee><big><u><desc><address>T23<a href=\"qp9.html\"></marquee>T25",
    // Two links open in one MARQUEE, in a paragraph that a block closes for
    // the parser: once the inner one closes, the text stands in the other.
    "<a href=\"qp3.html\"><p><marquee><a href=\"qp0.html\">T4<marquee><a href=\"qp7.html\"><applet></marquee>"
    "<strike><pre><a href=\"javascript:x()\">x",
    // A MARQUEE closed by a table's tags in a MARQUEE: the outer one's end
    // tag clears the list to that one's marker, which the parser never had.
    "<marquee><table><a href=\"qp2.html\"><marquee></table></marquee></a>T46",
    // A link in a MARQUEE in a link in a table, which a table's tags close:
    // it holds neither the next table nor what stands before it.
    "<table><a href=\"qp4.html\"><marquee><a href=\"qp2.html\"></marquee><table><a name=n><img src=\"p.gif\">",
    "<table><a href=\"qp6.html\"><table><marquee><a href=\"qp9.html\"></marquee><a name=n>&lt;z",
    // A definition in a MARQUEE in SVG's HTML in a definition.
    "<dt><svg><title><marquee><dt>&amp;",
    // A form in a MARQUEE in a paragraph closes the paragraph for the parser.
    "<p><marquee><form></marquee><a href=\"qp6.html\"><table></a> y ",
    // A link whose address goes, in a table in a link in a MARQUEE in a
    // link: what follows the table stays in the inner link.
    "<p><a href=\"javascript:x()\"><marquee><a href=\"qp0.html\"><table></a><a href=\"javascript:x()\"><image src=x>",
    // A link in a MARQUEE in a paragraph that a table closes for the parser:
    // the table stands in the typed text's own link, which the parser
    // reopens before it, and so does what a link in the table puts there.
    "<p><marquee><a href=\"qp6.html\"><table><strike><a href=\"javascript:x()\"> y ",
    // A link kept open in a definition that a MARQUEE kept open: once the
    // MARQUEE closed, the text after it stands in that link.
    "<dd><a href=\"qp1.html\"><marquee><dt><a href=\"qp7.html\"><object></marquee></a>&lt;z",
    "<a href=\"qp8.html\"><marquee><dt>T90<a href=\"qp3.html\"><marquee><dd><object></marquee>&amp;",
    "<dd><a href=\"qp1.html\"><marquee><b><dt><a href=\"qp7.html\"><object></marquee></a>&lt;z",
    "<a href=\"qp8.html\"><marquee><dt><a href=\"qp3.html\"><marquee><dd><object></marquee>T32<pre>&amp;",
    // A link in a MARQUEE in a link, where a link the parser has no entry
    // for stands between: the parser's adoption takes the outer one.
    "<a href=\"qp7.html\"><marquee><object><a href=\"javascript:x()\"><object><applet></marquee><marquee>"
    "<a href=\"qp0.html\"></marquee>x",
    // A paragraph a block closed for the parser, kept open for the typed
    // text by a MARQUEE: once the inner link in it closed, the text after
    // the MARQUEE stands in the outer one.
    "<a href=\"qp9.html\"><table><p><a href=\"qp6.html\">&amp;<marquee><a href=\"qp5.html\"><dd><applet></marquee>"
    "</a>T60",
    // A second link in a MARQUEE in a link that the parser closed at the
    // first: its adoption left formatting aside then, not now.
    "<a href=\"qp0.html\"><em><marquee><big><big><strike><menu><a href=\"qp4.html\"></a><a href=\"qp2.html\">T36"
    "</marquee> y ",
    // A MARQUEE's end tag that closes embeddings, where an embedding closed
    // before left its marker: the parser's clearing stops there too.
    "<marquee><applet><a href=\"qp5.html\"><marquee><object></marquee></marquee></a> y ",
    "<marquee><applet><object><a href=\"qp8.html\"><marquee><object><applet></marquee></marquee>&amp;",
    // A link start tag's adoption of a link the parser closed closes what
    // the typed text opened in that link, which the parser opened again.
    "<a name=n><option><marquee><a href=\"qp2.html\"></marquee><a name=n><math></option>xT74&lt;z",
    // A link given again, where a block stands in the parser's other link
    // behind a marker it cleared: its adoption moves the block out of it.
    "<a href=\"qp9.html\"><address><marquee><applet><a href=\"qp5.html\"><applet></marquee>x</a>&lt;z&amp;",
    // A list item that a table put in a list item in a link holding a link:
    // the outer link, written again in what the outer item held after it,
    // closes with that item, and the text after the link stands in none.
    "<a href=\"qp3.html\"><li><table><li><a href=\"javascript:x()\"></table><a href=\"qp7.html\"></li></a>U",
    // A table in a TEMPLATE read as a table's, outside a cell or caption:
    // the parser ignores it, and what follows stands in the TEMPLATE.
    "<template><tr><a href=\"qp3.html\"><table><caption></template>T",
    "<template><colgroup><a href=\"qp1.html\"><table></a><applet><col></template>U",
    // An embedding's end tag that closes a MARQUEE, where a table's end tag
    // closed an embedding in that MARQUEE for the parser first: the parser
    // clears both, and the link round them closes with the outer MARQUEE.
    "<marquee><a href=\"qp0.html\"><object><marquee><table><object></table></object></marquee>T53",
    // A link that a MARQUEE's end tag closes, where a marker the parser
    // keeps after it (a TEMPLATE's, an embedding's) stops the parser's
    // adoption: the text after the MARQUEE stands in no link.
    "<marquee><a href=\"qp5.html\"><template><a href=\"qp9.html\"><applet></template></marquee><a name=n>U",
    "<marquee><a href=\"qp5.html\"><template><marquee><a href=\"qp3.html\"><object></template></marquee>U",
    "<marquee><a href=\"qp5.html\"><table><td><a href=\"qp1.html\"><object></table></marquee></a>x",
    // (There, an embedding's end tag clears the parser's list only to the
    // TEMPLATE's marker after its own.)
    "<marquee><a href=\"qp5.html\"><object><a href=\"qp6.html\"><template><a href=\"qp9.html\"><applet></template>"
    "</marquee><a name=n>U",
    "<marquee><a href=\"qp0.html\"><object><marquee><i><table><object></table></object></marquee>T53",
    // A MARQUEE's end tag that closes an embedding holding a table, where a
    // cell's end tag cleared the list to another embedding's marker: the
    // parser, given the embedding's end tag, clears what the cell left, and
    // the link round the MARQUEE stays open.
    "<a href=\"qp1.html\"><marquee><object><table><td><object></td><a name=n></table></marquee> y ",
    // A MARQUEE's end tag that clears the typed text's list to a cell's
    // marker the parser no longer has: the parser, given no end tag, keeps
    // the entries before it, as the typed text does, and a link's end tag
    // takes the link in the first cell out of both.
    "<marquee><a name=n><table><td><a href=\"qp3.html\"><object><td><object></table></marquee></a>&lt;zT36",
    "<a href=\"qp1.html\"><marquee><table><applet><a href=\"qp7.html\"><td>x<applet></table></marquee><a name=n>"
    "<img src=\"p.gif\">",
    // (Where the marker that clearing takes out is one the parser has, the
    // parser keeps it after those entries, and never reopens them.)
    "<marquee><table><td><marquee><a href=\"qp8.html\"><applet><marquee></table></marquee><img src=\"p.gif\">",
    "<a href=\"qp0.html\">x<marquee><template><a href=\"qp8.html\"><marquee><a name=n><marquee></template></marquee>"
    "&lt;z",
    // A link given again where the typed text reopens it, after embeddings
    // an embedding's end tag closed for the parser, in a link the parser
    // has open before them: its tag closes that link, and a SPAN in it,
    // where the typed text keeps both; the image after it stands in that
    // link.
    "<a href=\"qp8.html\"><span class=k><template><a href=\"qp9.html\"><object></template>&amp;</a><img src=\"p.gif\">",
    "<a href=\"qp8.html\"><span class=k><applet><a href=\"qp9.html\"><object></applet>&amp;</a><img src=\"p.gif\">",
    "<a href=\"x.html\"><div><applet><a href=\"y.html\"><object></applet>T1</a>T2</div>T3",
    // A block in a paragraph, which the parser keeps there in a MARQUEE: the
    // paragraph is written as a DIV; a link split round a block in a link
    // closes with its own end, wherever the blocks open again.
    "<p>a<span class=k><marquee><div>b</div>c<ul><li>d</ul></marquee>e</span>f</p>g",
    "<p><a href=\"qp1.html\">a<marquee><table><tr><td>b</table>c</marquee>d</a>e</p>",
    "<p><b>a<marquee><h2>b</h2><hr>c</marquee>d</b>e",
    "<li>a<p>b<marquee><li>c</marquee>d</p>e",
    "<a href=\"qp3.html\"><marquee><p><marquee><ol><a href=\"qp0.html\"></marquee></marquee>"
    "<a href=\"javascript:x()\">&lt;z",
    "<a href=\"qp8.html\"><marquee><p><a href=\"qp2.html\"><marquee><address></marquee></marquee></a>T83",
    "<a href=\"qp6.html\"><h2><marquee><h2><marquee></marquee><dl><a href=\"qp8.html\"></marquee><a name=n>"
    "<img src=\"p.gif\">",
    "<a href=\"qp5.html\"><marquee><h2><a href=\"qp1.html\"><marquee><h2><div><a href=\"qp4.html\"><a name=n>x y "
    "</marquee></a>&lt;z",
    // The same for a link written again in a list item and split round the
    // next one.
    "<table><a href=\"qp0.html\"><li><marquee><li><a href=\"qp9.html\"><a href=\"javascript:x()\"><col>TU",
    // A PARAM typed in a link ends nothing, whatever its attributes.
    "<a href=\"qp1.html\">x<param end/>y<param name=end value=1>z</a><a href=\"qp1.html\">w</a>",
};

} // namespace

class TestSanitizeShown : public QObject {
    Q_OBJECT
private slots:
    void generatedTexts();
    void legacyTexts_data();
    void legacyTexts();
    void formattingSoupCleanedOnce();
};

namespace {

// Whether the parser reads the typed text as a page at all: it stops the
// program (an assertion of its own) on a CDATA section at an HTML point of
// SVG or MathML in a table's rows. A text with a section, a drawing and a
// table (or a TEMPLATE, which may be read as one) is read in a child process
// first (a child for each text with a section made the test slow on a busy
// machine).
bool judgeReads(const QString& typed)
{
    const auto holds = [&](const char* s) { return typed.contains(QLatin1String(s), Qt::CaseInsensitive); };
    if (!holds("<![CDATA[") || !(holds("<svg") || holds("<math")) || !(holds("<table") || holds("<template")))
        return true;
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGABRT, SIG_DFL);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        shown(typed);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the parser reads the typed text as a browser shows it: not where
// it holds a NOSCRIPT, whose content a browser that runs scripts reads as
// raw text, an ISINDEX, for which the parser invents words a browser does
// not show, an OPTION or DETAILS, of which a browser shows only a part,
// MathML that holds a DESC or TITLE, which the parser takes for SVG's
// elements that read HTML, SVG or MathML after "</>", whose end tag the
// parser then does not read, SVG or MathML and a "</p>" or "</br>", which
// ends them in a browser, or a KEYGEN or TEXTAREA, which ends a SELECT for
// the parser and not for a browser. (The browser's own reading of such texts is
// tested in a browser.)
bool judgeShares(const QString& typed)
{
    const auto holds = [&](const char* s) { return typed.contains(QLatin1String(s), Qt::CaseInsensitive); };
    for (const char* differs : {"<noscript", "<isindex", "<option", "<details"})
        if (holds(differs))
            return false;
    if (holds("<math") && (holds("<desc") || holds("<title")))
        return false;
    if (holds("<select") && (holds("<keygen") || holds("<textarea")))
        return false;
    const bool foreign = holds("<math") || holds("<svg");
    return !foreign || (!holds("</>") && !holds("</p>") && !holds("</br>"));
}

// The page shows what the typed text shows (inline, the text only), and
// cleaning it again gives it back. Where the parser cannot read the typed
// text, or reads it otherwise than a browser, the page is still read and
// cleaned again.
QByteArray differs(const QString& typed)
{
    if (!judgeShares(typed) || !judgeReads(typed)) {
        const QString page = SanitizeHtml(typed);
        shown(page);
        shown(SanitizeInlineHtml(typed));
        const QString again = SanitizeHtml(page);
        return again == page ? QByteArray()
                             : "typed: " + typed.toUtf8() + "\npage: " + page.toUtf8() + "\ncleaned again: " + again.toUtf8();
    }
    const Shown before = shown(typed);
    const QString page = SanitizeHtml(typed);
    const Shown after = shown(page);
    const QString inlinePage = SanitizeInlineHtml(typed);
    const QString inlineText = shown(inlinePage).text;
    const QString again = SanitizeHtml(page);
    if (before.text == after.text && before.counts() == after.counts() && inlineText == before.text && again == page)
        return QByteArray();
    return "typed: " + typed.toUtf8() + "\npage: " + page.toUtf8() + "\nshown: " + before.text.toUtf8() + "\n"
           + before.counts().toUtf8() + "\nshown cleaned: " + after.text.toUtf8() + "\n" + after.counts().toUtf8()
           + "\nshown inline: " + inlineText.toUtf8() + "\ncleaned again: " + again.toUtf8();
}

} // namespace

void TestSanitizeShown::generatedTexts()
{
    // A wider sample on demand: VORN_SHOWN_SEEDS=first:count runs each seed's
    // 4,000 texts and reports every text that differs, reduced, before
    // failing.
    const QByteArray wider = qgetenv("VORN_SHOWN_SEEDS");
    const qsizetype colon = wider.indexOf(':');
    const quint32 first = colon < 0 ? 56 : wider.left(colon).toUInt();
    const quint32 seeds = colon < 0 ? 1 : wider.mid(colon + 1).toUInt();
    int failing = 0;
    for (quint32 seed = first; seed < first + seeds; ++seed) {
        QRandomGenerator random(seed);
        for (int n = 0; n < 4000; ++n) {
            const QString typed = generated(random);
            const QByteArray why = differs(typed);
            if (colon < 0)
                QVERIFY2(why.isEmpty(), why.constData());
            else if (!why.isEmpty() && ++failing) {
                // Reported as its fewest pieces (tags and the text between)
                // that still differ.
                QStringList parts;
                for (qsizetype i = 0; i < typed.size();) {
                    qsizetype j = i + 1;
                    while (j < typed.size() && typed[j] != QLatin1Char('<'))
                        ++j;
                    if (typed[i] == QLatin1Char('<')) {
                        const qsizetype g = typed.indexOf(QLatin1Char('>'), i);
                        if (g >= 0 && g + 1 < j)
                            j = g + 1;
                    }
                    parts << typed.mid(i, j - i);
                    i = j;
                }
                for (bool again = true; again;) {
                    again = false;
                    for (qsizetype k = 0; k < parts.size(); ++k) {
                        QStringList fewer = parts;
                        fewer.removeAt(k);
                        if (!differs(fewer.join(QString())).isEmpty()) {
                            parts = fewer;
                            again = true;
                            --k;
                        }
                    }
                }
                qWarning("seed %u text %d\n%s\n", seed, n, differs(parts.join(QString())).constData());
            }
        }
    }
    QCOMPARE(failing, 0);
}

void TestSanitizeShown::legacyTexts_data()
{
    QTest::addColumn<QString>("typed");
    for (qsizetype k = 0; k < Legacy.size(); ++k)
        QTest::newRow(QByteArray::number(k).constData()) << Legacy[k];
}

void TestSanitizeShown::legacyTexts()
{
    QFETCH(QString, typed);
    const QByteArray why = differs(typed);
    QVERIFY2(why.isEmpty(), why.constData());
}

void TestSanitizeShown::formattingSoupCleanedOnce()
{
    // Cleaning the page again gives it back, empty elements and all.
    QRandomGenerator random(57);
    for (int n = 0; n < 3000; ++n) {
        const QString typed = formattingSoup(random);
        const QString page = SanitizeHtml(typed);
        const QString again = SanitizeHtml(page);
        qsizetype same = 0;
        while (same < page.size() && same < again.size() && page[same] == again[same])
            ++same;
        const qsizetype from = std::max<qsizetype>(0, same - 300);
        QVERIFY2(again == page, ("typed: " + typed.toUtf8() + "\npage, from where cleaning again changes it: "
                                 + page.mid(from, 400).toUtf8() + "\nagain: " + again.mid(from, 400).toUtf8())
                                    .constData());
    }
}

QTEST_GUILESS_MAIN(TestSanitizeShown)
#include "tst_sanitize_shown.moc"
