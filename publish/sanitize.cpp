#include "publish/sanitize.h"

#include "publish/html.h"

#include <gumbo.h>

#include <QByteArray>
#include <QSet>
#include <QStringList>

namespace publish {

namespace {

// The formatting users type, and how each is written back.
const QSet<QString>& allowedElements()
{
    static const QSet<QString> names{
        QStringLiteral("b"),     QStringLiteral("i"),     QStringLiteral("u"),     QStringLiteral("em"),
        QStringLiteral("strong"), QStringLiteral("p"),    QStringLiteral("br"),    QStringLiteral("div"),
        QStringLiteral("span"),  QStringLiteral("font"),  QStringLiteral("ul"),    QStringLiteral("ol"),
        QStringLiteral("li"),    QStringLiteral("table"), QStringLiteral("tr"),    QStringLiteral("td"),
        QStringLiteral("th"),    QStringLiteral("h1"),    QStringLiteral("h2"),    QStringLiteral("h3"),
        QStringLiteral("h4"),    QStringLiteral("h5"),    QStringLiteral("h6"),    QStringLiteral("hr"),
        QStringLiteral("small"), QStringLiteral("sub"),   QStringLiteral("sup"),   QStringLiteral("pre"),
        QStringLiteral("blockquote"), QStringLiteral("a"), QStringLiteral("img")};
    return names;
}

// Elements that go with everything inside them: code, embedded documents and
// whatever a browser does not show as text.
const QSet<QString>& droppedWhole()
{
    static const QSet<QString> names{
        QStringLiteral("script"), QStringLiteral("style"),  QStringLiteral("iframe"),   QStringLiteral("object"),
        QStringLiteral("embed"),  QStringLiteral("form"),   QStringLiteral("input"),    QStringLiteral("meta"),
        QStringLiteral("link"),   QStringLiteral("base"),   QStringLiteral("frame"),    QStringLiteral("frameset"),
        QStringLiteral("applet"), QStringLiteral("noscript"), QStringLiteral("template"), QStringLiteral("svg"),
        QStringLiteral("math"),   QStringLiteral("textarea"), QStringLiteral("select"),  QStringLiteral("button"),
        QStringLiteral("title"),  QStringLiteral("xmp"),    QStringLiteral("noembed"),  QStringLiteral("noframes"),
        QStringLiteral("param"),  QStringLiteral("video"),  QStringLiteral("audio"),    QStringLiteral("source")};
    return names;
}

bool isVoid(const QString& name)
{
    return name == QLatin1String("br") || name == QLatin1String("hr") || name == QLatin1String("img");
}

// Attributes that only describe how a thing looks or is named.
const QSet<QString>& plainAttributes()
{
    static const QSet<QString> names{
        QStringLiteral("align"),   QStringLiteral("valign"),  QStringLiteral("width"),       QStringLiteral("height"),
        QStringLiteral("class"),   QStringLiteral("title"),   QStringLiteral("alt"),         QStringLiteral("border"),
        QStringLiteral("cellpadding"), QStringLiteral("cellspacing"), QStringLiteral("colspan"), QStringLiteral("rowspan"),
        QStringLiteral("bgcolor"), QStringLiteral("color"),   QStringLiteral("face"),        QStringLiteral("size"),
        QStringLiteral("nowrap"),  QStringLiteral("start"),   QStringLiteral("type"),        QStringLiteral("dir"),
        QStringLiteral("lang"),    QStringLiteral("name"),    QStringLiteral("target"),      QStringLiteral("hspace"),
        QStringLiteral("vspace")};
    return names;
}

// A browser skips blanks and control characters before and inside the scheme
// of an address; so does this, before reading the scheme.
QString schemeOf(const QString& address)
{
    QString squeezed;
    for (const QChar c : address)
        if (c.unicode() > 0x20)
            squeezed += c;
    const qsizetype colon = squeezed.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = squeezed[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            return QString();
    }
    return squeezed.left(colon).toLower();
}

bool addressAllowed(const QString& address, bool image)
{
    const QString scheme = schemeOf(address);
    if (scheme.isEmpty())
        return true; // relative
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    return !image && scheme == QLatin1String("mailto");
}

// A style is kept when it can only set properties: nothing that loads,
// binds or evaluates, and no escape or comment that could hide one.
bool styleAllowed(const QString& style)
{
    const QString s = style.toLower();
    for (const char* bad : {"expression", "url(", "javascript", "vbscript", "behavior", "binding", "@import",
                            "\\", "/*", "&", "<"})
        if (s.contains(QLatin1String(bad)))
            return false;
    return true;
}

QString escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '\n': out += QStringLiteral("\r\n"); break;
        default: out += c;
        }
    }
    return out;
}

QString tagName(const GumboElement& e)
{
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}

bool isRevisionMarker(const QString& comment)
{
    return comment == QLatin1String("vorn:ins") || comment == QLatin1String("vorn:/ins")
           || comment == QLatin1String("vorn:del") || comment == QLatin1String("vorn:/del");
}

class Writer {
public:
    QString out;

    void children(const GumboVector& nodes)
    {
        for (unsigned i = 0; i < nodes.length; ++i)
            node(*static_cast<const GumboNode*>(nodes.data[i]));
    }

private:
    void node(const GumboNode& n)
    {
        switch (n.type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            out += escapeText(QString::fromUtf8(n.v.text.text));
            break;
        case GUMBO_NODE_COMMENT: {
            const QString comment = QString::fromUtf8(n.v.text.text);
            if (isRevisionMarker(comment))
                out += QStringLiteral("<!--") + comment + QStringLiteral("-->");
            break;
        }
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            element(n.v.element);
            break;
        case GUMBO_NODE_DOCUMENT:
            children(n.v.document.children);
            break;
        }
    }

    void element(const GumboElement& e)
    {
        if (e.tag_namespace != GUMBO_NAMESPACE_HTML)
            return; // svg and math carry scripts and events of their own
        const QString name = tagName(e);
        if (droppedWhole().contains(name))
            return;
        if (!allowedElements().contains(name)) {
            children(e.children);
            return;
        }
        out += QLatin1Char('<') + name.toUpper();
        for (unsigned i = 0; i < e.attributes.length; ++i)
            attribute(name, *static_cast<const GumboAttribute*>(e.attributes.data[i]));
        out += QLatin1Char('>');
        if (isVoid(name))
            return;
        children(e.children);
        out += QStringLiteral("</") + name.toUpper() + QLatin1Char('>');
    }

    void attribute(const QString& element, const GumboAttribute& a)
    {
        const QString name = QString::fromUtf8(a.name).toLower();
        const QString value = QString::fromUtf8(a.value);
        bool keep = plainAttributes().contains(name);
        if (name == QLatin1String("href"))
            keep = element == QLatin1String("a") && addressAllowed(value, false);
        else if (name == QLatin1String("src"))
            keep = element == QLatin1String("img") && addressAllowed(value, true);
        else if (name == QLatin1String("style"))
            keep = styleAllowed(value);
        if (keep)
            out += QLatin1Char(' ') + name + QStringLiteral("=\"") + AttrEscape(value) + QLatin1Char('"');
    }
};

// The fragment's nodes, parsed as the content of a DIV in a page body.
template <class Visit>
void parseFragment(const QString& html, Visit visit)
{
    const QByteArray utf8 = html.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    if (!output)
        return;
    // A fragment's nodes are the children of the HTML element.
    if (output->root && output->root->type == GUMBO_NODE_ELEMENT)
        visit(output->root->v.element.children);
    gumbo_destroy_output(&options, output);
}

void plainText(const GumboVector& nodes, QString& out)
{
    for (unsigned i = 0; i < nodes.length; ++i) {
        const GumboNode& n = *static_cast<const GumboNode*>(nodes.data[i]);
        if (n.type == GUMBO_NODE_TEXT || n.type == GUMBO_NODE_WHITESPACE || n.type == GUMBO_NODE_CDATA) {
            out += QString::fromUtf8(n.v.text.text);
        } else if (n.type == GUMBO_NODE_ELEMENT && n.v.element.tag_namespace == GUMBO_NAMESPACE_HTML) {
            const QString name = tagName(n.v.element);
            if (droppedWhole().contains(name))
                continue;
            if (name == QLatin1String("br") || name == QLatin1String("p") || name == QLatin1String("div")
                || name == QLatin1String("li") || name == QLatin1String("tr"))
                out += QLatin1Char(' ');
            plainText(n.v.element.children, out);
        }
    }
}

} // namespace

QString SanitizeHtml(const QString& html)
{
    if (html.isEmpty())
        return html;
    Writer w;
    parseFragment(html, [&](const GumboVector& nodes) { w.children(nodes); });
    return w.out;
}

QString HtmlToPlainLine(const QString& html)
{
    QString out;
    parseFragment(html, [&](const GumboVector& nodes) { plainText(nodes, out); });
    return out.simplified();
}

} // namespace publish
