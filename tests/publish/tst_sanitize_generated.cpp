// The sanitizer over a few thousand texts made from a small grammar of tags,
// attributes, addresses, styles, references and control characters, with a
// fixed seed: what it writes, parsed again as a browser parses it, holds
// nothing that runs, names, covers or reaches out, and cleaning it again
// changes nothing.
#include "publish/html.h"
#include "publish/sanitize.h"

#include "reparsed.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <vector>

using namespace publish;

namespace {

// The lists are picked from by index, so adding, removing or moving an entry changes which texts
// the fixed seed makes.
const QStringList Tags{"b",      "i",     "p",        "div",   "span",   "font",     "ul",     "ol",
                       "li",     "table", "tr",       "td",    "th",     "h1",       "h2",     "pre",
                       "a",      "img",   "br",       "hr",    "small",  "blockquote", "script", "style",
                       "iframe", "svg",   "math",     "form",  "input",  "textarea", "title",  "marquee",
                       "dl",     "dd",    "caption",  "q",     "select", "option",   "noscript", "x-tag",
                       "plaintext", "template", "object", "button", "listing", "xmp",
                       "body",   "head",  "html",     "desc",  "mi",     "frameset", "nobr",   "address"};

// Each entry goes into a tag whole, after a blank, so it brings its own quotes or none. Two picked
// for one tag may share a name, such as two HREFs, of which an HTML parser keeps the first.
const QStringList Attributes{
    "onclick=\"alert(1)\"",
    "OnMouseOver=x",
    "name=\"getElementById\"",
    "id=Insert",
    "target=_top",
    "form=f",
    "formaction=\"javascript:alert(1)\"",
    "class=\"Original\"",
    "title='a\"b<c>'",
    "href=\"javascript:alert(1)\"",
    "href=\" &#10;jav&#x09;ascript:alert(1)\"",
    "href=\"java&#x85;script:alert(1)\"",
    "href='VBScript:msgbox(1)'",
    "href=\"data:text/html,<script>alert(1)</script>\"",
    "href=\"//host/share\"",
    "href=\"\\\\host\\x\"",
    "href=\"http://example.com/a?b=1&c=2\"",
    "href=\"mailto:q@example.com\"",
    "href=\"../p/qp1.html#x\"",
    "src=\"javascript:alert(1)\"",
    "src=\"data:image/gif;base64,R0lGOD\"",
    "src=\"//host/x.gif\"",
    "src=\"pics/a.gif\"",
    "style=\"position:fixed;top:0;left:0;width:100%;height:100%;z-index:9\"",
    "style=\"color:red;background:url(javascript:x)\"",
    "style=\"font-weight:bold; text-align:center\"",
    "style=\"width:expression(alert(1))\"",
    "style=\"color:re\\64\"",
    "border=1",
    "colspan=2",
    "align=center",
    "nowrap",
};

// Control characters stand here as references, which only parsing turns into characters; Controls
// puts them into the text raw.
const QStringList Texts{"text", " ", "\r\n", "\n", "\t", "&amp;", "&lt;", "&gt", "&#x1;", "&#0;", "&#13;",
                        "&#x80;", "&#x9f;", "&eacute;", "&nbsp;", "&#xD800;", "<", ">", "&", "\"", "'",
                        "<!-- note -->", "<!--vorn:ins-->", "<!--vorn:/ins-->", "<!--vorn:del-->",
                        "<!--vorn:/del-->", "<![CDATA[c]]>", "<!doctype x>", "<?php ?>", "</>", "\u00e9\u05d0",
                        "\uFEFF", "&#xFEFF;"};

const QList<QChar> Controls{QChar(0), QChar(1), QChar(8), QChar(0x0B), QChar(0x0C), QChar(0x1B), QChar(0x7F),
                            QChar(0x85), QChar(0x9F)};

// Every choice draws from the caller's generator, so a text depends on all draws before it: to get
// one again, run from the seed, and expect an added draw to change the texts after it.
QString generated(QRandomGenerator& random)
{
    // Generic, since it picks from lists of strings and of characters. The index runs from 0 to
    // size - 1, so a list must not be empty.
    const auto pick = [&random](const auto& list) { return list.at(random.bounded(qsizetype(list.size()))); };
    QString s;
    const int pieces = 1 + random.bounded(40);
    for (int k = 0; k < pieces; ++k) {
        // Of six equal chances, two give a start tag, one an end tag, two a text and one a raw
        // control.
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            s += QLatin1Char('<') + (random.bounded(4) == 0 ? pick(Tags).toUpper() : pick(Tags));
            for (int a = random.bounded(3); a > 0; --a)
                s += QLatin1Char(' ') + pick(Attributes);
            s += random.bounded(8) == 0 ? QStringLiteral("/>") : QStringLiteral(">");
            break;
        }
        // The name is picked without regard to what is open, which gives stray end tags and
        // elements closed out of order.
        case 2: s += QStringLiteral("</") + pick(Tags) + QLatin1Char('>'); break;
        case 3:
        case 4: s += pick(Texts); break;
        case 5: s += pick(Controls); break;
        }
    }
    return s;
}

// Every element and attribute of the HTML, parsed as the content of a DIV.
struct Parsed {
    QStringList elements;
    QList<QPair<QString, QString>> attributes; // name, value
    QString text;
};

// Walks the tree with a stack of its own rather than by recursion, and copies names and values
// into strings, so the result does not lean on the parser's nodes.
Parsed parse(const QString& html)
{
    Parsed p;
    Reparsed(html, [&](const GumboNode* root) {
        std::vector<const GumboNode*> todo{root};
        while (!todo.empty()) {
            const GumboNode* n = todo.back();
            todo.pop_back();
            if (n->type == GUMBO_NODE_ELEMENT) {
                // The root is what the page was put in, not part of it. Counted, a DIV there would
                // fail the check of inline pages.
                if (n != root)
                    p.elements << QString::fromUtf8(gumbo_normalized_tagname(n->v.element.tag))
                                      + (n->v.element.tag_namespace == GUMBO_NAMESPACE_HTML ? QString()
                                                                                             : QStringLiteral(":foreign"));
                for (unsigned i = 0; i < n->v.element.attributes.length; ++i) {
                    const auto* a = static_cast<const GumboAttribute*>(n->v.element.attributes.data[i]);
                    p.attributes << qMakePair(QString::fromUtf8(a->name), QString::fromUtf8(a->value));
                }
                // The last child pushed is taken first, so siblings come out in reverse. The
                // checks look at each element and attribute on its own and need no order.
                for (unsigned i = 0; i < n->v.element.children.length; ++i)
                    todo.push_back(static_cast<const GumboNode*>(n->v.element.children.data[i]));
            } else if (n->type != GUMBO_NODE_DOCUMENT) {
                p.text += QString::fromUtf8(n->v.text.text);
            }
        }
    });
    return p;
}

bool hasStrayControl(const QString& s)
{
    for (const QChar c : s)
        if (IsStrayControl(c.unicode()))
            return true;
    return false;
}

// The address as a browser reads its start: blanks and controls skipped.
QString addressStart(const QString& value)
{
    // With a line feed, a blank and a tab in it, "\n jav\tascript:alert(1)" becomes
    // "javascript:alert(1)". Characters above 0x20 stay, so one of those inside the word keeps it
    // from matching.
    QString s;
    for (const QChar c : value)
        if (c.unicode() > 0x20)
            s += c.toLower();
    return s;
}

} // namespace

// A class with Q_OBJECT in a source file needs the moc include at the end of that file.
class TestSanitizeGenerated : public QObject {
    Q_OBJECT
private slots:
    void generatedTexts();
};

void TestSanitizeGenerated::generatedTexts()
{
    // TBODY is never typed by the generator, but a parser adds it round rows that stand directly
    // in a table. A foreign element fails here by its ":foreign" ending.
    static const QSet<QString> blocks{"b",  "i",     "u",  "em", "strong", "p",  "br", "div", "span", "font", "ul",
                                      "ol", "li",    "table", "caption", "tbody", "tr", "td", "th", "h1",  "h2",   "h3",   "h4",
                                      "h5", "h6",    "hr", "small", "sub",  "sup", "pre", "blockquote", "a", "img"};
    // Inline pages may hold no links, paragraphs or tables, only formatting, line breaks and
    // images.
    static const QSet<QString> inlines{"b", "i", "u", "em", "strong", "br", "span", "font", "small", "sub", "sup", "img"};
    static const QSet<QString> attributes{"align", "valign", "width", "height", "class", "title", "alt", "border",
                                          "cellpadding", "cellspacing", "colspan", "rowspan", "bgcolor", "color",
                                          "face", "size", "nowrap", "start", "type", "dir", "lang", "hspace",
                                          "vspace", "href", "src", "style"};
    // These are looked for anywhere in the lower-cased value, not as property names, so they must
    // be lower case. "left" would also refuse "text-align:left", should a style like that be added
    // to Attributes and kept.
    static const QStringList badStyles{"position", "top", "left", "width", "height", "z-index", "url", "expression",
                                       "\\", "margin", "display"};
    QRandomGenerator random(20261215);
    for (int n = 0; n < 3000; ++n) {
        const QString typed = generated(random);
        for (const bool inlineOnly : {false, true}) {
            const QString page = inlineOnly ? SanitizeInlineHtml(typed) : SanitizeHtml(typed);
            // The second cleaning must use the same mode as the first, or the comparison would say
            // nothing about repeating it.
            const QString again = inlineOnly ? SanitizeInlineHtml(page) : SanitizeHtml(page);
            const QByteArray context = "typed: " + typed.toUtf8() + "\npage: " + page.toUtf8();
            QVERIFY2(again == page, (context + "\nagain: " + again.toUtf8()).constData());
            // This looks at the page as written; a control spelled as a reference would not be
            // seen here.
            QVERIFY2(!hasStrayControl(page), context.constData());
            const Parsed p = parse(page);
            for (const QString& e : p.elements)
                QVERIFY2((inlineOnly ? inlines : blocks).contains(e), (context + "\nelement: " + e.toUtf8()).constData());
            for (const auto& [name, value] : p.attributes) {
                const QByteArray what = context + "\nattribute: " + name.toUtf8() + "=" + value.toUtf8();
                QVERIFY2(attributes.contains(name), what.constData());
                if (name == QLatin1String("href") || name == QLatin1String("src")) {
                    const QString start = addressStart(value);
                    // Browsers read a backslash in a web address as a slash, so all four pairs
                    // lead to another host under the page's own scheme. "data:" is refused for
                    // images too.
                    for (const char* bad : {"javascript:", "vbscript:", "data:", "//", "\\\\", "/\\", "\\/"})
                        QVERIFY2(!start.startsWith(QLatin1String(bad)), what.constData());
                }
                if (name == QLatin1String("style"))
                    for (const QString& bad : badStyles)
                        QVERIFY2(!value.toLower().contains(bad), what.constData());
            }
        }
        // Takes the typed text, not the page, and has no inline mode, so once for each text is
        // enough.
        QVERIFY(!hasStrayControl(HtmlToPlainLine(typed)));
    }
}

QTEST_GUILESS_MAIN(TestSanitizeGenerated)
#include "tst_sanitize_generated.moc"
