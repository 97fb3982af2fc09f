#include "publish/sanitize.h"

#include "publish/html.h"

#include <gumbo.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace publish {

namespace {

// Elements written inside each other at most; deeper ones give up their tags
// and keep their text. Far more than any typed text needs, far less than a
// browser's own limit.
constexpr qsizetype MaxDepth = 100;

// Open elements the parser is handed at most (see forParser). Above
// MaxDepth, so that a cleaned text passes through untouched.
constexpr qsizetype MaxSourceDepth = 256;

QSet<QString> nameSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromLatin1(n));
    return set;
}

// The formatting users type, and how each is written back.
const QSet<QString>& allowedElements()
{
    static const QSet<QString> names =
        nameSet({"b",  "i",  "u",  "em", "strong", "p",  "br",  "div",   "span", "font",       "ul",
                 "ol", "li", "table", "tr", "td",  "th", "h1",  "h2",    "h3",   "h4",         "h5",
                 "h6", "hr", "small", "sub", "sup", "pre", "blockquote", "a",    "img"});
    return names;
}

// What may stand inside a link or a heading.
const QSet<QString>& inlineElements()
{
    static const QSet<QString> names =
        nameSet({"b", "i", "u", "em", "strong", "br", "span", "font", "small", "sub", "sup", "img"});
    return names;
}

// Elements that go with everything inside them: code, embedded documents and
// whatever a browser does not show as text.
const QSet<QString>& droppedWhole()
{
    static const QSet<QString> names =
        nameSet({"script", "style",    "iframe",   "object",   "embed",  "form",   "input",    "meta",
                 "link",   "base",     "frame",    "frameset", "applet", "noscript", "template", "svg",
                 "math",   "textarea", "select",   "button",   "title",  "xmp",    "noembed",  "noframes",
                 "param",  "video",    "audio",    "source"});
    return names;
}

bool isVoid(const QString& name)
{
    return name == QLatin1String("br") || name == QLatin1String("hr") || name == QLatin1String("img");
}

bool isHeading(const QString& name)
{
    return name.size() == 2 && name[0] == QLatin1Char('h') && name[1] >= QLatin1Char('1')
           && name[1] <= QLatin1Char('6');
}

// Attributes that only describe how a thing looks. No name or id (a name
// replaces a document lookup of the page's own scripts, an id joins the
// revision marks), no target.
const QSet<QString>& plainAttributes()
{
    static const QSet<QString> names =
        nameSet({"align",   "valign", "width", "height", "class",  "title",   "alt",    "border",
                 "cellpadding", "cellspacing", "colspan", "rowspan", "bgcolor", "color", "face", "size",
                 "nowrap",  "start",  "type",  "dir",    "lang",   "hspace",  "vspace"});
    return names;
}

// Style properties that colour and shape text; none moves, sizes or stacks a
// box, so none can cover the page.
const QSet<QString>& styleProperties()
{
    static const QSet<QString> names = nameSet(
        {"color", "background-color", "font-weight", "font-style", "font-size", "text-decoration", "text-align"});
    return names;
}

QString withoutControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!IsStrayControl(c.unicode()))
            out += c;
    return out;
}

// A browser skips blanks and control characters before and inside the scheme
// of an address; so does this, before reading the scheme.
QString squeezed(const QString& address)
{
    QString s;
    for (const QChar c : address)
        if (c.unicode() > 0x20)
            s += c;
    return s;
}

QString schemeOf(const QString& squeezedAddress)
{
    const qsizetype colon = squeezedAddress.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = squeezedAddress[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('\\'))
            return QString();
    }
    return squeezedAddress.left(colon).toLower();
}

bool isSlash(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool addressAllowed(const QString& address, bool image)
{
    const QString s = squeezed(address);
    // "//host/x" takes the page's scheme: on a page read from a file share it
    // is a file on another machine, fetched with the reader's credentials.
    if (s.size() >= 2 && isSlash(s[0]) && isSlash(s[1]))
        return false;
    const QString scheme = schemeOf(s);
    if (scheme.isEmpty())
        return true; // relative
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    return !image && scheme == QLatin1String("mailto");
}

// A style value of words, numbers, colours and plain functions (rgb()): no
// address, expression, escape, comment, quote or block that could hide one.
bool styleValueAllowed(const QString& value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                           || QStringView(u" #%.,+-()!").contains(c);
        if (!plain)
            return false;
    }
    const QString lower = value.toLower();
    return !lower.contains(QLatin1String("url")) && !lower.contains(QLatin1String("expression"));
}

// The declarations of the allowed properties, written back in one form; empty
// when none is left.
QString cleanStyle(const QString& style)
{
    QStringList kept;
    for (const QString& declaration : style.split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        if (styleProperties().contains(property) && styleValueAllowed(value))
            kept << property + QStringLiteral(": ") + value;
    }
    return kept.join(QStringLiteral("; "));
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

bool isTextNode(const GumboNode& n)
{
    return n.type == GUMBO_NODE_TEXT || n.type == GUMBO_NODE_WHITESPACE || n.type == GUMBO_NODE_CDATA;
}

bool isHtmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f');
}

// ---- what the parser is given
//
// The tags of a document's frame (HTML, HEAD, BODY, FRAMESET, FRAME) mean
// nothing inside a fragment, and the parser stops the program on some of
// them ("</body>" after a table in a foreign element): they go before it
// sees them.
//
// The parser walks its stack of open elements for many tags, so a text of n
// unclosed elements costs it n * n steps, and its own clean-up recurses over
// the tree. Before it sees a long text, the tags are read here, as the
// parser's tokenizer reads them, and a model of its stack of open elements is
// kept; a start tag that would take it beyond MaxSourceDepth goes, and the
// end tag that matches it. The model closes elements only where the parser
// surely does, so it never counts fewer open elements than the parser has
// (within a small factor: TABLE's rows and cells are not counted). Elements
// whose content the parser reads as raw text (SCRIPT, STYLE, ...) go whole
// here, since nothing of them is kept anyway: so the parser reads the rest
// with the same tokenizer state as this.

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The end of a tag whose name starts at from: the index after its ">", or -1
// when the text ends inside it. Its name, in lower case, goes to name.
qsizetype tagEnd(const QString& s, qsizetype from, QString* name)
{
    const qsizetype n = s.size();
    qsizetype i = from;
    while (i < n && !isHtmlSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('>'))
        ++i;
    if (name)
        *name = s.mid(from, i - from).toLower();
    enum { BeforeName, Name, AfterName, BeforeValue, Double, Single, Unquoted, AfterQuoted } state = BeforeName;
    for (; i < n; ++i) {
        const QChar c = s[i];
        const bool space = isHtmlSpace(c);
        if (c == QLatin1Char('>') && state != Double && state != Single && state != BeforeValue)
            return i + 1;
        switch (state) {
        case BeforeName:
            if (!space && c != QLatin1Char('/'))
                state = Name;
            break;
        case Name:
            if (space)
                state = AfterName;
            else if (c == QLatin1Char('/'))
                state = BeforeName;
            else if (c == QLatin1Char('='))
                state = BeforeValue;
            break;
        case AfterName:
            if (c == QLatin1Char('/'))
                state = BeforeName;
            else if (c == QLatin1Char('='))
                state = BeforeValue;
            else if (!space)
                state = Name;
            break;
        case BeforeValue:
            if (c == QLatin1Char('>'))
                return i + 1; // a missing value
            if (c == QLatin1Char('"'))
                state = Double;
            else if (c == QLatin1Char('\''))
                state = Single;
            else if (!space)
                state = Unquoted;
            break;
        case Double:
            if (c == QLatin1Char('"'))
                state = AfterQuoted;
            break;
        case Single:
            if (c == QLatin1Char('\''))
                state = AfterQuoted;
            break;
        case Unquoted:
            if (space)
                state = BeforeName;
            break;
        case AfterQuoted:
            state = space || c == QLatin1Char('/') ? BeforeName : Name;
            break;
        }
    }
    return -1;
}

// Where "</name" closes a raw-text element, from from on; -1 when nothing does.
qsizetype rawTextEnd(const QString& s, qsizetype from, const QString& name)
{
    const QString closing = QStringLiteral("</") + name;
    for (qsizetype k = s.indexOf(closing, from, Qt::CaseInsensitive); k >= 0;
         k = s.indexOf(closing, k + 1, Qt::CaseInsensitive)) {
        const qsizetype after = k + closing.size();
        if (after < s.size() && (isHtmlSpace(s[after]) || s[after] == QLatin1Char('/') || s[after] == QLatin1Char('>')))
            return k;
    }
    return -1;
}

// The end of a comment whose "<!--" starts at i.
qsizetype commentEnd(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const qsizetype j = i + 4;
    if (j < n && s[j] == QLatin1Char('>'))
        return j + 1;
    if (j + 1 < n && s[j] == QLatin1Char('-') && s[j + 1] == QLatin1Char('>'))
        return j + 2;
    for (qsizetype k = j; k + 2 < n; ++k) {
        if (s[k] != QLatin1Char('-') || s[k + 1] != QLatin1Char('-'))
            continue;
        if (s[k + 2] == QLatin1Char('>'))
            return k + 3;
        if (s[k + 2] == QLatin1Char('!') && k + 3 < n && s[k + 3] == QLatin1Char('>'))
            return k + 4;
    }
    return n;
}

const QSet<QString>& rawTextElements()
{
    static const QSet<QString> names =
        nameSet({"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title", "select"});
    return names;
}

// The parser's model of open elements (see above).
class NestingModel {
public:
    // Whether the start tag stays.
    bool open(const QString& tag)
    {
        if (notCounted().contains(tag))
            return true;
        if (closesP().contains(tag))
            popTo(QStringLiteral("p"), true);
        if (isHeading(tag) && !stack_.empty() && isHeading(stack_.back()))
            truncate(stack_.size() - 1);
        if (tag == QLatin1String("li"))
            closeListItem({QStringLiteral("li")});
        else if (tag == QLatin1String("dd") || tag == QLatin1String("dt"))
            closeListItem({QStringLiteral("dd"), QStringLiteral("dt")});
        if (voidElements().contains(tag))
            return true;
        if (qsizetype(stack_.size()) + formattingOpen_ >= MaxSourceDepth) {
            ++dropped_[tag];
            return false;
        }
        if (formattingElements().contains(tag)) {
            ++formatting_[tag];
            ++formattingOpen_;
        } else {
            stack_.push_back(tag);
            ++counts_[tag];
        }
        return true;
    }

    // Whether the end tag stays.
    bool close(const QString& tag)
    {
        if (int& d = dropped_[tag]; d > 0) {
            --d;
            return false;
        }
        if (notCounted().contains(tag) || voidElements().contains(tag))
            return true;
        if (formattingElements().contains(tag)) {
            if (int& f = formatting_[tag]; f > 0) {
                --f;
                --formattingOpen_;
            }
            return true;
        }
        if (scoped().contains(tag)) {
            popTo(tag, false);
            return true;
        }
        // Any other end tag closes its element unless a special one is nearer.
        if (counts_.value(tag) == 0)
            return true;
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            if (stack_[k] == tag) {
                truncate(k);
                break;
            }
            if (special().contains(stack_[k]))
                break;
        }
        return true;
    }

private:
    // Pops to the nearest element of the name when it is in scope.
    void popTo(const QString& tag, bool buttonScope)
    {
        if (!isHeading(tag) && counts_.value(tag) == 0)
            return; // the common case, at no cost
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const QString& e = stack_[k];
            if (e == tag || (isHeading(tag) && isHeading(e))) {
                truncate(k);
                return;
            }
            if (tag == QLatin1String("table") ? e == QLatin1String("template")
                                              : scopeBoundaries().contains(e)
                                                    || (buttonScope && e == QLatin1String("button"))
                                                    || (tag == QLatin1String("li")
                                                        && (e == QLatin1String("ol") || e == QLatin1String("ul"))))
                return;
        }
    }

    // A new list item closes the open one it reaches through DIV, P or
    // ADDRESS only; the parser may close more, never fewer.
    void closeListItem(std::initializer_list<QString> items)
    {
        if (std::all_of(items.begin(), items.end(), [this](const QString& i) { return counts_.value(i) == 0; }))
            return;
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const QString& e = stack_[k];
            if (std::find(items.begin(), items.end(), e) != items.end()) {
                truncate(k);
                return;
            }
            if (e != QLatin1String("div") && e != QLatin1String("p") && e != QLatin1String("address"))
                return;
        }
    }

    // Ignored in a body, or parts of a table (counted with their TABLE), or
    // FORM, which the parser takes out of the stack on its own.
    static const QSet<QString>& notCounted()
    {
        static const QSet<QString> names = nameSet({"html", "head", "body", "frameset", "frame", "tbody", "thead",
                                                    "tfoot", "tr", "td", "th", "caption", "colgroup", "form"});
        return names;
    }
    static const QSet<QString>& voidElements()
    {
        static const QSet<QString> names =
            nameSet({"area", "base", "basefont", "bgsound", "br", "col", "embed", "hr", "image", "img", "input",
                     "keygen", "link", "meta", "param", "source", "track", "wbr"});
        return names;
    }
    static const QSet<QString>& formattingElements()
    {
        static const QSet<QString> names =
            nameSet({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
        return names;
    }
    static const QSet<QString>& closesP()
    {
        static const QSet<QString> names = nameSet(
            {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
             "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p",
             "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "table", "hr",
             "li", "dd", "dt"});
        return names;
    }
    // End tags the parser closes when their element is in scope.
    static const QSet<QString>& scoped()
    {
        static const QSet<QString> names = nameSet(
            {"address", "article", "aside", "blockquote", "button", "center", "details", "dialog", "dir", "div",
             "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "main", "menu",
             "nav", "ol", "pre", "section", "summary", "ul", "p", "li", "dd", "dt", "h1", "h2", "h3", "h4", "h5",
             "h6", "applet", "marquee", "object", "table"});
        return names;
    }
    static const QSet<QString>& scopeBoundaries()
    {
        static const QSet<QString> names =
            nameSet({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "mi", "mo",
                     "mn", "ms", "mtext", "annotation-xml", "foreignobject", "desc", "title"});
        return names;
    }
    static const QSet<QString>& special()
    {
        static const QSet<QString> names = nameSet(
            {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body",
             "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt",
             "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3",
             "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen", "li",
             "link", "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript",
             "object", "ol", "p", "param", "plaintext", "pre", "script", "section", "select", "source", "style",
             "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr",
             "track", "ul", "wbr", "xmp", "mi", "mo", "mn", "ms", "mtext", "annotation-xml", "foreignobject",
             "desc"});
        return names;
    }

    void truncate(std::size_t size)
    {
        while (stack_.size() > size) {
            --counts_[stack_.back()];
            stack_.pop_back();
        }
    }

    std::vector<QString> stack_;
    QHash<QString, int> counts_; // of each name in stack_
    QHash<QString, int> formatting_;
    qsizetype formattingOpen_ = 0;
    QHash<QString, int> dropped_;
};

bool isFrameTag(const QString& name)
{
    return name == QLatin1String("html") || name == QLatin1String("head") || name == QLatin1String("body")
           || name == QLatin1String("frameset") || name == QLatin1String("frame");
}

// The text without control characters, without the frame's tags and with the
// tags that would nest too deep taken out (see above).
QString forParser(const QString& typed)
{
    // The parser reads a raw control character as U+FFFD; it goes instead.
    const QString html =
        std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return IsStrayControl(c.unicode()); })
            ? withoutControls(typed)
            : typed;
    if (!html.contains(QLatin1Char('<')))
        return html;
    const qsizetype n = html.size();
    QString out;
    out.reserve(n);
    NestingModel model;
    // A "<" written as text must not meet what follows a tag taken out.
    const auto takeOut = [&out] {
        if (out.endsWith(QLatin1Char('<'))) {
            out.chop(1);
            out += QStringLiteral("&lt;");
        }
    };
    QString name;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        if (lt < 0) {
            out += QStringView(html).mid(i);
            break;
        }
        out += QStringView(html).mid(i, lt - i);
        i = lt;
        const QChar next = i + 1 < n ? html[i + 1] : QChar();
        qsizetype end = -1;
        if (next == QLatin1Char('!') && QStringView(html).mid(i + 2, 2) == QLatin1String("--")) {
            end = commentEnd(html, i);
        } else if (next == QLatin1Char('!') && QStringView(html).mid(i + 2, 7) == QLatin1String("[CDATA[")) {
            const qsizetype close = html.indexOf(QLatin1String("]]>"), i + 9);
            i = close < 0 ? n : close + 3;
            takeOut();
            continue;
        } else if (next == QLatin1Char('!') || next == QLatin1Char('?')
                   || (next == QLatin1Char('/') && i + 2 < n && !isAsciiLetter(html[i + 2]))) {
            // A bogus comment, "</>" among them.
            const qsizetype close = html.indexOf(QLatin1Char('>'), i + 2);
            end = close < 0 ? n : close + 1;
        } else if (next == QLatin1Char('/') && i + 2 < n) {
            end = tagEnd(html, i + 2, &name);
            if (end < 0)
                end = n;
            else if (isFrameTag(name) || !model.close(name)) {
                i = end;
                takeOut();
                continue;
            }
        } else if (isAsciiLetter(next)) {
            end = tagEnd(html, i + 1, &name);
            if (end < 0) {
                end = n;
            } else if (rawTextElements().contains(name)) {
                const qsizetype close = rawTextEnd(html, end, name);
                const qsizetype closeEnd = close < 0 ? -1 : tagEnd(html, close + 2, nullptr);
                i = closeEnd < 0 ? n : closeEnd;
                takeOut();
                continue;
            } else if (name == QLatin1String("plaintext")) {
                // Everything after it is text.
                takeOut();
                out += HtmlEscape(html.mid(end));
                break;
            } else if (isFrameTag(name) || !model.open(name)) {
                i = end;
                takeOut();
                continue;
            }
        } else {
            end = i + 1; // "<" as text
        }
        out += QStringView(html).mid(i, end - i);
        i = end;
    }
    return out;
}

// ---- parsing and walking

// The fragment's nodes, parsed as the content of a DIV in a page body.
template <class Visit>
void parseFragment(const QString& html, Visit visit)
{
    const QByteArray utf8 = forParser(html).toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    // A recorded error copies the whole stack of open elements: none is
    // recorded, and the parse goes on to the end whatever it meets.
    options.max_errors = 0;
    options.stop_on_first_error = false;
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    if (!output)
        return;
    // A fragment's nodes are the children of the HTML element.
    if (output->root && output->root->type == GUMBO_NODE_ELEMENT)
        visit(output->root->v.element.children);
    gumbo_destroy_output(&options, output);
}

// Walks the tree without recursion: enter(node) says whether to go into an
// element's children, leave(node) follows them.
template <class Enter, class Leave>
void walk(const GumboVector& top, Enter enter, Leave leave)
{
    struct Frame {
        const GumboNode* element;
        const GumboVector* nodes;
        unsigned next;
    };
    std::vector<Frame> frames{{nullptr, &top, 0}};
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.next == f.nodes->length) {
            if (f.element)
                leave(*f.element);
            frames.pop_back();
            continue;
        }
        const GumboNode& n = *static_cast<const GumboNode*>(f.nodes->data[f.next++]);
        if (enter(n) && (n.type == GUMBO_NODE_ELEMENT || n.type == GUMBO_NODE_TEMPLATE))
            frames.push_back({&n, &n.v.element.children, 0});
    }
}

enum class Reach { Blocks, Inline };

class Writer {
public:
    explicit Writer(Reach reach) : reach_(reach) {}

    QString out;

    void write(const GumboVector& nodes)
    {
        walk(
            nodes, [this](const GumboNode& n) { return enter(n); },
            [this](const GumboNode& n) {
                if (written_.empty() || written_.back() != &n)
                    return;
                out += QStringLiteral("</") + open_.back().toUpper() + QLatin1Char('>');
                written_.pop_back();
                open_.pop_back();
                afterPre_ = false;
            });
    }

private:
    bool enter(const GumboNode& n)
    {
        switch (n.type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            text(QString::fromUtf8(n.v.text.text));
            return false;
        case GUMBO_NODE_COMMENT: {
            const QString comment = QString::fromUtf8(n.v.text.text);
            if (isRevisionMarker(comment)) {
                out += QStringLiteral("<!--") + comment + QStringLiteral("-->");
                afterPre_ = false;
            }
            return false;
        }
        case GUMBO_NODE_DOCUMENT:
            return false;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            break;
        }
        const GumboElement& e = n.v.element;
        if (e.tag_namespace != GUMBO_NAMESPACE_HTML)
            return false; // svg and math carry scripts and events of their own
        const QString name = tagName(e);
        if (droppedWhole().contains(name))
            return false;
        if (!allowedElements().contains(name) || !fits(name))
            return true; // its content without its tags
        out += QLatin1Char('<') + name.toUpper();
        for (unsigned i = 0; i < e.attributes.length; ++i)
            attribute(name, *static_cast<const GumboAttribute*>(e.attributes.data[i]));
        out += QLatin1Char('>');
        afterPre_ = name == QLatin1String("pre");
        if (isVoid(name))
            return false;
        written_.push_back(&n);
        open_.push_back(name);
        return true;
    }

    QString parent() const { return open_.empty() ? QString() : open_.back(); }

    // Whether the element's tags can be written here so that a parser reads
    // them back as this same tree: nothing it would close, move or nest
    // otherwise, and nothing beyond MaxDepth.
    bool fits(const QString& name) const
    {
        if (reach_ == Reach::Inline && !inlineElements().contains(name))
            return false;
        const QString p = parent();
        if (name == QLatin1String("tr"))
            return p == QLatin1String("table");
        if (name == QLatin1String("td") || name == QLatin1String("th"))
            return p == QLatin1String("tr");
        if (inTableRows())
            return false;
        // A table takes its row and cell with it.
        const qsizetype room = name == QLatin1String("table") ? 3 : isVoid(name) ? 0 : 1;
        if (qsizetype(open_.size()) + room > MaxDepth)
            return false;
        static const QSet<QString> closingP =
            nameSet({"p", "div", "ul", "ol", "blockquote", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "table", "hr", "li"});
        if (closingP.contains(name) && openWithin(QStringLiteral("p"), {"table", "td", "th"}))
            return false;
        if (isHeading(name) && isHeading(p))
            return false;
        if (name == QLatin1String("li") && openListItem())
            return false;
        if (name == QLatin1String("a") && openWithin(QStringLiteral("a"), {"td", "th"}))
            return false;
        return true;
    }

    bool inTableRows() const
    {
        const QString p = parent();
        return p == QLatin1String("table") || p == QLatin1String("tr");
    }

    // Whether an element of the name is open, nearer than any of the bounds.
    bool openWithin(const QString& name, std::initializer_list<const char*> bounds) const
    {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (*it == name)
                return true;
            for (const char* b : bounds)
                if (*it == QLatin1String(b))
                    return false;
        }
        return false;
    }

    // Whether a new LI would close an open one: it does through any but the
    // elements that end a list item's reach.
    bool openListItem() const
    {
        static const QSet<QString> stops =
            nameSet({"blockquote", "h1", "h2", "h3", "h4", "h5", "h6", "ol", "ul", "pre", "table", "td", "th", "tr"});
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (*it == QLatin1String("li"))
                return true;
            if (stops.contains(*it))
                return false;
        }
        return false;
    }

    void text(const QString& t)
    {
        if (inTableRows()) {
            // Only blanks stand between rows and cells; other text would be
            // moved out of the table.
            for (const QChar c : t)
                if (!isHtmlSpace(c) && !IsStrayControl(c.unicode()))
                    return;
        }
        QString written;
        written.reserve(t.size());
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            switch (c.unicode()) {
            case '&': written += QStringLiteral("&amp;"); break;
            case '<': written += QStringLiteral("&lt;"); break;
            case '>': written += QStringLiteral("&gt;"); break;
            case '\r':
                // A CR typed as a reference: a line break, as a parser reads
                // a raw one.
                if (i + 1 < t.size() && t[i + 1] == QLatin1Char('\n'))
                    break;
                written += CrLf;
                break;
            case '\n': written += CrLf; break;
            default:
                if (!IsStrayControl(c.unicode()))
                    written += c;
            }
        }
        if (written.isEmpty())
            return;
        // A parser drops one line break right after <PRE>.
        if (afterPre_ && written.startsWith(CrLf))
            out += CrLf;
        afterPre_ = false;
        out += written;
    }

    void attribute(const QString& element, const GumboAttribute& a)
    {
        const QString name = QString::fromUtf8(a.name).toLower();
        // Judged as it will be written, without control characters.
        QString value = withoutControls(QString::fromUtf8(a.value));
        bool keep = plainAttributes().contains(name);
        if (name == QLatin1String("href")) {
            keep = element == QLatin1String("a") && addressAllowed(value, false);
        } else if (name == QLatin1String("src")) {
            keep = element == QLatin1String("img") && addressAllowed(value, true);
        } else if (name == QLatin1String("style")) {
            value = cleanStyle(value);
            keep = !value.isEmpty();
        }
        if (keep)
            out += QLatin1Char(' ') + name + QStringLiteral("=\"") + AttrEscape(value) + QLatin1Char('"');
    }

    Reach reach_;
    std::vector<const GumboNode*> written_; // elements whose tags were written, still open
    std::vector<QString> open_;             // their names
    bool afterPre_ = false;                 // right after a <PRE>
};

QString sanitize(const QString& html, Reach reach)
{
    if (html.isEmpty())
        return html;
    Writer w(reach);
    parseFragment(html, [&](const GumboVector& nodes) { w.write(nodes); });
    return w.out;
}

} // namespace

QString SanitizeHtml(const QString& html)
{
    return sanitize(html, Reach::Blocks);
}

QString SanitizeInlineHtml(const QString& html)
{
    return sanitize(html, Reach::Inline);
}

QString HtmlToPlainLine(const QString& html)
{
    QString out;
    parseFragment(html, [&](const GumboVector& nodes) {
        walk(
            nodes,
            [&](const GumboNode& n) {
                if (isTextNode(n)) {
                    out += withoutControls(QString::fromUtf8(n.v.text.text));
                    return false;
                }
                if (n.type != GUMBO_NODE_ELEMENT || n.v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
                    return false;
                const QString name = tagName(n.v.element);
                if (droppedWhole().contains(name))
                    return false;
                if (name == QLatin1String("br") || name == QLatin1String("p") || name == QLatin1String("div")
                    || name == QLatin1String("li") || name == QLatin1String("tr"))
                    out += QLatin1Char(' ');
                return true;
            },
            [](const GumboNode&) {});
    });
    return out.simplified();
}

} // namespace publish
