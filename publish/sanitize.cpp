#include "publish/sanitize.h"

#include "publish/html.h"

#include <gumbo.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace publish {

namespace {

// Elements written inside each other at most; deeper ones give up their tags
// and keep their text. Far more than any typed text needs, far less than a
// browser's own limit.
constexpr qsizetype MaxDepth = 100;
// Elements that set only the look of their text (see looks()) are written
// inside each other at most this deep.
constexpr qsizetype MaxLooksDepth = 70;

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

// Elements that only set how their text looks, or group it.
const QSet<QString>& looks()
{
    static const QSet<QString> names =
        nameSet({"b", "i", "u", "em", "strong", "font", "span", "small", "sub", "sup", "div"});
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

QString squeezedSchemeOf(const QString& squeezedAddress)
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
    const QString scheme = squeezedSchemeOf(s);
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

// What the parser read, as text: a U+FEFF at its start is a character like any
// other (the plain decoder would take it for a byte order mark and drop it).
QString fromParser(const char* utf8)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decode(QByteArrayView(utf8));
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
// The parser's work grows with its stack of open elements (many tags walk
// it), with its list of active formatting elements (it reopens every entry
// whose element was closed, at each block it starts) and with the attributes
// of one tag (each is compared with those before it). So before it sees a
// text, the tags are read here as its tokenizer reads them, and a model of
// both structures is kept, opening, closing and reopening elements where the
// parser does. The model bounds them, never the text:
// - a formatting start tag that would put more than MaxFormatting entries in
//   the list goes, and the end tag meant for it; its text stays;
// - the parser reopens formatting elements only as far as the text read so
//   far pays for it (ReopenRate characters written for each one read) and
//   only while the stack is shallower than ReopenDepth; the rest are closed
//   first (an end tag is put in), so the text after them is plain;
// - a start tag beyond MaxSourceDepth open elements, where browsers stop
//   nesting, goes, and the end tag that matches it;
// - a tag keeps its first MaxAttributes attributes; an end tag none.
// Elements whose content the parser reads as raw text (SCRIPT, STYLE, ...) go
// whole here, since nothing of them is kept anyway; inside SVG and MathML the
// parser reads them as elements like any other, and so does this.

constexpr qsizetype MaxSourceDepth = 512;
constexpr qsizetype MaxFormatting = 12;
constexpr qsizetype ReopenDepth = 64;
constexpr qsizetype ReopenRate = 2;
constexpr qsizetype ReopenAllowance = 4096;
constexpr int MaxAttributes = 32;

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// One tag as the tokenizer reads it, from the first character of its name.
struct TagRead {
    qsizetype begin = 0; // the index of its "<"
    qsizetype end = -1;  // the index after its ">"; -1 when the text ends inside it
    qsizetype cut = -1;  // where the attributes beyond MaxAttributes begin
    bool selfClosing = false;
    QString name;        // in lower case
    QStringList attributes; // the first MaxAttributes, as "name=value", names in lower case

    QString attribute(QLatin1StringView name) const
    {
        for (const QString& a : attributes)
            if (a.startsWith(name) && a.size() > name.size() && a[name.size()] == QLatin1Char('='))
                return a.mid(name.size() + 1);
        return QString();
    }
    // Its length as the parser is given it.
    qsizetype length() const { return (cut >= 0 ? cut + 1 : end) - begin; }
    bool has(QLatin1StringView name) const
    {
        return std::any_of(attributes.cbegin(), attributes.cend(), [&](const QString& a) {
            return a.startsWith(name) && a.size() > name.size() && a[name.size()] == QLatin1Char('=');
        });
    }
};

TagRead readTag(const QString& s, qsizetype from)
{
    TagRead t;
    t.begin = from - 1;
    const qsizetype n = s.size();
    qsizetype i = from;
    while (i < n && !isHtmlSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('>'))
        ++i;
    t.name = s.mid(from, i - from).toLower();
    int count = 0;
    qsizetype nameFrom = -1, nameTo = -1, valueFrom = -1;
    bool slash = false;
    const auto startName = [&](qsizetype at) {
        if (++count == MaxAttributes + 1)
            t.cut = at;
        nameFrom = at;
        nameTo = -1;
        valueFrom = -1;
    };
    // The attribute read ends; its value ends at valueTo (or it has none).
    const auto finish = [&](qsizetype valueTo) {
        if (nameFrom < 0 || count > MaxAttributes)
            return;
        QString a = s.mid(nameFrom, (nameTo < 0 ? valueTo : nameTo) - nameFrom).toLower() + QLatin1Char('=');
        if (valueFrom >= 0 && valueTo >= valueFrom)
            a += QStringView(s).mid(valueFrom, valueTo - valueFrom);
        t.attributes << a;
        nameFrom = -1;
    };
    const auto done = [&](qsizetype at, bool selfClosing) {
        t.end = at + 1;
        t.selfClosing = selfClosing;
        return t;
    };
    enum { BeforeName, Name, AfterName, BeforeValue, Double, Single, Unquoted, AfterQuoted } state = BeforeName;
    for (; i < n; ++i) {
        const QChar c = s[i];
        const bool space = isHtmlSpace(c);
        switch (state) {
        case Double:
        case Single:
            if (c == (state == Double ? QLatin1Char('"') : QLatin1Char('\''))) {
                finish(i);
                state = AfterQuoted;
            }
            continue;
        case Unquoted:
            if (space || c == QLatin1Char('>')) {
                finish(i);
                if (c == QLatin1Char('>'))
                    return done(i, false);
                state = BeforeName;
            }
            continue;
        case BeforeValue:
            if (space)
                continue;
            if (c == QLatin1Char('>')) {
                finish(-1);
                return done(i, false);
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                valueFrom = i + 1;
                state = c == QLatin1Char('"') ? Double : Single;
            } else {
                valueFrom = i;
                state = Unquoted;
            }
            continue;
        case Name:
            if (!space && c != QLatin1Char('/') && c != QLatin1Char('=') && c != QLatin1Char('>'))
                continue;
            nameTo = i;
            if (c == QLatin1Char('='))
                state = BeforeValue;
            else if (space)
                state = AfterName;
            else {
                finish(-1);
                if (c == QLatin1Char('>'))
                    return done(i, false);
                slash = true;
                state = BeforeName;
            }
            continue;
        case AfterName:
            if (space)
                continue;
            if (c == QLatin1Char('=')) {
                state = BeforeValue;
                continue;
            }
            finish(-1);
            state = BeforeName;
            break;
        case AfterQuoted:
            if (space) {
                state = BeforeName;
                continue;
            }
            state = BeforeName;
            break;
        case BeforeName:
            break;
        }
        // Before an attribute's name.
        if (space) {
            slash = false;
            continue;
        }
        if (c == QLatin1Char('/')) {
            slash = true;
            continue;
        }
        if (c == QLatin1Char('>'))
            return done(i, slash);
        slash = false;
        startName(i);
        state = Name;
    }
    return t;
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

bool isFrameTag(const QString& name)
{
    return name == QLatin1String("html") || name == QLatin1String("head") || name == QLatin1String("body")
           || name == QLatin1String("frameset") || name == QLatin1String("frame");
}

enum class TagSpace : quint8 { Html, Svg, Math };

// The parser's stack of open elements and list of active formatting elements
// (see above).
class ParserModel {
public:
    enum class Verdict { Keep, Drop, RawText, PlainText };

    // End tags to write before the token just read, which close formatting
    // elements the parser would otherwise reopen.
    QString before;

    // Whether "<![CDATA[" opens a section here rather than a bogus comment.
    bool cdataOpens() const { return !stack_.empty() && stack_.back().space != TagSpace::Html; }

    // Text that ends at `at` in the source.
    void text(QStringView t, qsizetype at)
    {
        if (!stack_.empty()) {
            const Open& top = stack_.back();
            if (top.space != TagSpace::Html && !top.integration)
                return; // foreign content reopens nothing
            if (top.space == TagSpace::Html && tableRows().contains(top.name)
                && std::all_of(t.begin(), t.end(), isHtmlSpace))
                return; // blanks between rows stay in the table
        }
        reconstruct(at);
    }

    Verdict start(const TagRead& t, qsizetype at)
    {
        if (!stack_.empty() && stack_.back().space != TagSpace::Html) {
            const Open& top = stack_.back();
            const bool htmlHere = top.integration && !(top.space == TagSpace::Math && (t.name == QLatin1String("mglyph") || t.name == QLatin1String("malignmark")));
            if (!htmlHere) {
                if (!breaksOut(t))
                    return foreignStart(t);
                // An HTML tag ends the SVG or MathML, as browsers read it.
                // The parser keeps such a tag inside when it reads a fragment
                // (as an older rule said): the foreign elements are closed
                // for it.
                while (!stack_.empty() && stack_.back().space != TagSpace::Html && !stack_.back().integration) {
                    before += QStringLiteral("</") + stack_.back().name + QLatin1Char('>');
                    pop();
                }
            }
        }
        return htmlStart(t, at);
    }

    // Whether the end tag stays.
    bool end(const QString& name)
    {
        if (int& d = dropped_[name]; d > 0) {
            --d;
            return false;
        }
        // Foreign content: the nearest element of the name closes, up to the
        // first HTML element, whose rules take over.
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0 && stack_[k].space != TagSpace::Html; --k) {
            if (stack_[k].name == name) {
                truncate(k);
                return true;
            }
        }
        if (formattingElements().contains(name)) {
            if (matchesPhantom(name))
                return false;
            closeFormatting(name);
            return true;
        }
        htmlEnd(name);
        return true;
    }

private:
    struct Open {
        QString name;
        TagSpace space;
        bool integration; // SVG or MathML whose content the parser reads as HTML
        qint64 entry;     // its entry in the list; 0 for none
    };
    struct Entry {
        QString name;
        QString key;    // name and attributes, as the parser compares them
        qsizetype cost; // what the parser writes when it reopens the element
        qint64 serial;
        bool marker;
        bool open;
    };

    Verdict foreignStart(const TagRead& t)
    {
        if (t.selfClosing)
            return Verdict::Keep;
        if (qsizetype(stack_.size()) >= MaxSourceDepth) {
            ++dropped_[t.name];
            return Verdict::Drop;
        }
        const TagSpace space = t.name == QLatin1String("svg")    ? TagSpace::Svg
                            : t.name == QLatin1String("math") ? TagSpace::Math
                                                              : stack_.back().space;
        push(t.name, space, integrationPoint(t, space));
        return Verdict::Keep;
    }

    static bool integrationPoint(const TagRead& t, TagSpace space)
    {
        if (space == TagSpace::Svg)
            return t.name == QLatin1String("foreignobject") || t.name == QLatin1String("desc")
                   || t.name == QLatin1String("title");
        if (space != TagSpace::Math)
            return false;
        if (t.name == QLatin1String("annotation-xml")) {
            const QString encoding = t.attribute(QLatin1StringView("encoding")).toLower();
            return encoding == QLatin1String("text/html") || encoding == QLatin1String("application/xhtml+xml");
        }
        return t.name == QLatin1String("mi") || t.name == QLatin1String("mo") || t.name == QLatin1String("mn")
               || t.name == QLatin1String("ms") || t.name == QLatin1String("mtext");
    }

    // HTML start tags that end foreign content.
    static bool breaksOut(const TagRead& t)
    {
        static const QSet<QString> names =
            nameSet({"b",      "big", "blockquote", "body", "br",  "center", "code", "dd",   "div",   "dl",
                     "dt",     "em",  "embed",      "h1",   "h2",  "h3",     "h4",   "h5",   "h6",    "head",
                     "hr",     "i",   "img",        "li",   "listing", "menu", "meta", "nobr", "ol",  "p",
                     "pre",    "ruby", "s",         "small", "span", "strong", "strike", "sub", "sup", "table",
                     "tt",     "u",   "ul",         "var"});
        if (names.contains(t.name))
            return true;
        return t.name == QLatin1String("font")
               && (t.has(QLatin1StringView("color")) || t.has(QLatin1StringView("face"))
                   || t.has(QLatin1StringView("size")));
    }

    Verdict htmlStart(const TagRead& t, qsizetype at)
    {
        const QString& tag = t.name;
        if (rawTextElements().contains(tag))
            return Verdict::RawText;
        if (tag == QLatin1String("plaintext"))
            return Verdict::PlainText;
        if (tableParts().contains(tag))
            return tablePart(tag);
        if (tag == QLatin1String("table") && !stack_.empty() && tableRows().contains(stack_.back().name)
            && stack_.back().space == TagSpace::Html) {
            popTo(QStringLiteral("table"), false); // a table in a table's rows ends it
        } else if (closesP().contains(tag)) {
            popTo(QStringLiteral("p"), true);
        }
        if (isHeading(tag) && !stack_.empty() && stack_.back().space == TagSpace::Html && isHeading(stack_.back().name))
            pop();
        if (tag == QLatin1String("li"))
            closeListItem({QStringLiteral("li")});
        else if (tag == QLatin1String("dd") || tag == QLatin1String("dt"))
            closeListItem({QStringLiteral("dd"), QStringLiteral("dt")});
        else if (tag == QLatin1String("a") && lastEntry(tag) >= 0) {
            // A link in a link: the open one is closed first.
            const qint64 serial = list_[size_t(lastEntry(tag))].serial;
            closeFormatting(tag);
            if (const qsizetype e = entryIndex(serial); e >= 0)
                eraseEntry(e);
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k)
                if (stack_[size_t(k)].entry == serial) {
                    eraseAt(k);
                    break;
                }
        } else if (tag == QLatin1String("nobr") && inScope(tag)) {
            reconstruct(at);
            closeFormatting(tag);
        }
        if (!noReconstruction().contains(tag))
            reconstruct(at);
        if (voidElements().contains(tag) || tag == QLatin1String("form") || tag == QLatin1String("colgroup"))
            return Verdict::Keep;
        if (tag == QLatin1String("svg") || tag == QLatin1String("math")) {
            if (t.selfClosing)
                return Verdict::Keep;
            if (qsizetype(stack_.size()) >= MaxSourceDepth) {
                ++dropped_[tag];
                return Verdict::Drop;
            }
            push(tag, tag == QLatin1String("svg") ? TagSpace::Svg : TagSpace::Math, false);
            return Verdict::Keep;
        }
        if (formattingElements().contains(tag))
            return formattingStart(t);
        if (qsizetype(stack_.size()) >= MaxSourceDepth) {
            ++dropped_[tag];
            return Verdict::Drop;
        }
        push(tag, TagSpace::Html, false);
        return Verdict::Keep;
    }

    Verdict formattingStart(const TagRead& t)
    {
        QStringList attributes = t.attributes;
        attributes.sort();
        const QString key = t.name + QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
        // At most three identical entries after the last marker: a fourth
        // takes the place of the earliest.
        qsizetype identical = 0, earliest = -1;
        for (qsizetype k = qsizetype(list_.size()) - 1; k >= 0 && !list_[size_t(k)].marker; --k)
            if (list_[size_t(k)].key == key) {
                ++identical;
                earliest = k;
            }
        if ((identical < 3 && entries_ >= MaxFormatting) || qsizetype(stack_.size()) >= MaxSourceDepth) {
            const qint64 serial = ++serial_;
            phantoms_.push_back({serial, t.name});
            phantomsByName_[t.name].push_back(serial);
            return Verdict::Drop;
        }
        if (identical >= 3)
            eraseEntry(earliest);
        const qint64 serial = ++serial_;
        list_.push_back({t.name, key, t.length() + t.name.size() + 3, serial, false, true});
        ++entries_;
        push(t.name, TagSpace::Html, false, serial);
        return Verdict::Keep;
    }

    // Rows, cells and the parts between them, where the parser reads them:
    // in a table, else not at all.
    Verdict tablePart(const QString& tag)
    {
        const QString mode = tableMode();
        if (mode.isEmpty())
            return Verdict::Keep; // ignored
        if (tag == QLatin1String("col") || tag == QLatin1String("colgroup"))
            return Verdict::Keep;
        if (qsizetype(stack_.size()) + 3 > MaxSourceDepth) {
            ++dropped_[tag];
            return Verdict::Drop;
        }
        const bool cell = tag == QLatin1String("td") || tag == QLatin1String("th");
        if (tag == QLatin1String("caption") || tag == QLatin1String("tbody") || tag == QLatin1String("thead")
            || tag == QLatin1String("tfoot")) {
            popUntil({"table"});
            push(tag, TagSpace::Html, false);
            return Verdict::Keep;
        }
        // TR, TD, TH
        if (mode == QLatin1String("caption"))
            popUntil({"table"});
        else
            popUntil({"table", "tbody", "thead", "tfoot", cell ? "tr" : "tbody"});
        if (stack_.empty())
            return Verdict::Keep;
        if (stack_.back().name == QLatin1String("table"))
            push(QStringLiteral("tbody"), TagSpace::Html, false);
        if (cell && stack_.back().name != QLatin1String("tr"))
            push(QStringLiteral("tr"), TagSpace::Html, false);
        push(tag, TagSpace::Html, false);
        return Verdict::Keep;
    }

    // The nearest table part open, which decides how the parser reads a row
    // or cell; empty outside a table.
    QString tableMode() const
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            if (o.space != TagSpace::Html)
                continue;
            if (o.name == QLatin1String("td") || o.name == QLatin1String("th") || o.name == QLatin1String("tr")
                || o.name == QLatin1String("tbody") || o.name == QLatin1String("thead")
                || o.name == QLatin1String("tfoot") || o.name == QLatin1String("table")
                || o.name == QLatin1String("caption"))
                return o.name;
            if (o.name == QLatin1String("template"))
                return QString();
        }
        return QString();
    }

    // Pops until the current node is one of the names (kept open).
    void popUntil(std::initializer_list<const char*> names)
    {
        while (!stack_.empty()) {
            const Open& o = stack_.back();
            if (o.space == TagSpace::Html)
                for (const char* n : names)
                    if (o.name == QLatin1String(n))
                        return;
            pop();
        }
    }

    void htmlEnd(const QString& tag)
    {
        if (tag == QLatin1String("br")) {
            reconstruct(-1); // read as <br>
            return;
        }
        if (tableParts().contains(tag) || tag == QLatin1String("table")) {
            // Closes the nearest such element in the table.
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
                const Open& o = stack_[size_t(k)];
                if (o.space == TagSpace::Html && o.name == tag) {
                    truncate(k);
                    return;
                }
                if (o.space == TagSpace::Html && (o.name == QLatin1String("html") || o.name == QLatin1String("template")
                                               || (tag != QLatin1String("table") && o.name == QLatin1String("table"))))
                    return;
            }
            return;
        }
        if (scoped().contains(tag) || isHeading(tag)) {
            popTo(tag, false);
            return;
        }
        anyOtherEnd(tag);
    }

    // Any other end tag closes its element unless a special one is nearer.
    void anyOtherEnd(const QString& tag)
    {
        if (counts_.value(tag) == 0)
            return;
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            if (o.space == TagSpace::Html && o.name == tag) {
                truncate(k);
                return;
            }
            if (special(o))
                return;
        }
    }

    // Whether the end tag was meant for a formatting start tag that went.
    bool matchesPhantom(const QString& tag)
    {
        const auto it = phantomsByName_.find(tag);
        if (it == phantomsByName_.end() || it->empty())
            return false;
        qint64 after = 0;
        for (qsizetype k = qsizetype(list_.size()) - 1; k >= 0; --k) {
            const Entry& e = list_[size_t(k)];
            if (e.marker || e.name == tag) {
                after = e.serial;
                break;
            }
        }
        if (it->back() < after)
            return false;
        it->pop_back();
        return true;
    }

    // A formatting end tag, as the parser's adoption agency reads it.
    void closeFormatting(const QString& tag)
    {
        if (!stack_.empty()) {
            const Open& top = stack_.back();
            if (top.space == TagSpace::Html && top.name == tag && entryIndex(top.entry) < 0) {
                pop();
                return;
            }
        }
        for (int round = 0; round < 8; ++round) {
            const qsizetype e = lastEntry(tag);
            if (e < 0) {
                anyOtherEnd(tag);
                return;
            }
            if (!list_[size_t(e)].open) {
                eraseEntry(e);
                return;
            }
            const qint64 serial = list_[size_t(e)].serial;
            qsizetype k = qsizetype(stack_.size()) - 1;
            for (; k >= 0 && stack_[size_t(k)].entry != serial; --k)
                if (scopeBoundary(stack_[size_t(k)]))
                    return; // not in scope: ignored
            if (k < 0) {
                eraseEntry(e);
                return;
            }
            qsizetype block = k + 1;
            while (block < qsizetype(stack_.size()) && !special(stack_[size_t(block)]))
                ++block;
            if (block == qsizetype(stack_.size())) {
                truncate(k);
                if (const qsizetype again = entryIndex(serial); again >= 0)
                    eraseEntry(again);
                return;
            }
            // The elements between it and the block: formatting ones are
            // reopened inside the block (at most three), others close.
            int counter = 0;
            for (qsizetype j = block - 1; j > k; --j) {
                qsizetype inList = entryIndex(stack_[size_t(j)].entry);
                if (inList >= 0 && ++counter > 3) {
                    eraseEntry(inList);
                    inList = -1;
                }
                if (inList < 0) {
                    eraseAt(j);
                    --block;
                }
            }
            // It closes, and a copy of it opens inside the block.
            Open copy = stack_[size_t(k)];
            stack_.erase(stack_.begin() + k);
            --block;
            stack_.insert(stack_.begin() + block + 1, copy);
        }
    }

    // Reopens the formatting elements that were closed, as far as the text
    // pays for it and the stack has room; the others are closed for good.
    void reconstruct(qsizetype at)
    {
        size_t from = list_.size();
        while (from > 0 && !list_[from - 1].marker && !list_[from - 1].open)
            --from;
        if (from == list_.size())
            return;
        qsizetype credit = ReopenAllowance + ReopenRate * std::max<qsizetype>(at, 0) - spent_;
        size_t keep = from;
        while (keep < list_.size() && qsizetype(stack_.size() + keep - from) < ReopenDepth
               && list_[keep].cost <= credit) {
            credit -= list_[keep].cost;
            ++keep;
        }
        for (int guard = 0; list_.size() > keep && guard < 2 * MaxSourceDepth; ++guard) {
            const QString tag = list_.back().name;
            before += QStringLiteral("</") + tag + QLatin1Char('>');
            closeFormatting(tag);
        }
        for (size_t k = from; k < keep && k < list_.size(); ++k) {
            Entry& e = list_[k];
            spent_ += e.cost;
            e.open = true;
            stack_.push_back({e.name, TagSpace::Html, false, e.serial});
            ++counts_[e.name];
        }
    }

    qsizetype lastEntry(const QString& tag) const
    {
        for (qsizetype k = qsizetype(list_.size()) - 1; k >= 0 && !list_[size_t(k)].marker; --k)
            if (list_[size_t(k)].name == tag)
                return k;
        return -1;
    }

    qsizetype entryIndex(qint64 serial) const
    {
        if (serial == 0)
            return -1;
        for (qsizetype k = qsizetype(list_.size()) - 1; k >= 0; --k)
            if (list_[size_t(k)].serial == serial)
                return k;
        return -1;
    }

    void eraseEntry(qsizetype k)
    {
        if (!list_[size_t(k)].marker)
            --entries_;
        list_.erase(list_.begin() + k);
    }

    bool inScope(const QString& tag) const
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            if (stack_[size_t(k)].space == TagSpace::Html && stack_[size_t(k)].name == tag)
                return true;
            if (scopeBoundary(stack_[size_t(k)]))
                return false;
        }
        return false;
    }

    void push(const QString& tag, TagSpace space, bool integration, qint64 entry = 0)
    {
        stack_.push_back({tag, space, integration, entry});
        if (space != TagSpace::Html)
            return;
        ++counts_[tag];
        if (markerElements().contains(tag)) {
            list_.push_back({QString(), QString(), 0, ++serial_, true, false});
        }
    }

    void pop() { eraseAt(qsizetype(stack_.size()) - 1); }

    void eraseAt(qsizetype k)
    {
        const Open o = stack_[size_t(k)];
        stack_.erase(stack_.begin() + k);
        if (const qsizetype e = entryIndex(o.entry); e >= 0)
            list_[size_t(e)].open = false;
        if (o.space != TagSpace::Html)
            return;
        --counts_[o.name];
        if (markerElements().contains(o.name))
            clearToMarker();
    }

    void truncate(qsizetype size)
    {
        while (qsizetype(stack_.size()) > size)
            pop();
    }

    // A cell, caption or embedding closes: the entries it opened go.
    void clearToMarker()
    {
        qint64 marker = 0;
        while (!list_.empty()) {
            const Entry e = list_.back();
            list_.pop_back();
            if (e.marker) {
                marker = e.serial;
                break;
            }
            --entries_;
        }
        while (!phantoms_.empty() && phantoms_.back().first > marker) {
            std::vector<qint64>& named = phantomsByName_[phantoms_.back().second];
            if (!named.empty() && named.back() == phantoms_.back().first)
                named.pop_back();
            phantoms_.pop_back();
        }
    }

    // Pops to the nearest element of the name when it is in scope.
    void popTo(const QString& tag, bool buttonScope)
    {
        if (!isHeading(tag) && counts_.value(tag) == 0)
            return; // the common case, at no cost
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            if (o.space == TagSpace::Html && (o.name == tag || (isHeading(tag) && isHeading(o.name)))) {
                truncate(k);
                return;
            }
            if (tag == QLatin1String("table") ? o.name == QLatin1String("template") || o.name == QLatin1String("html")
                                              : scopeBoundary(o)
                                                    || (buttonScope && o.name == QLatin1String("button"))
                                                    || (tag == QLatin1String("li")
                                                        && (o.name == QLatin1String("ol") || o.name == QLatin1String("ul"))))
                return;
        }
    }

    // A new list item closes the open one it reaches through elements that
    // are not special, and through DIV, P and ADDRESS.
    void closeListItem(std::initializer_list<QString> items)
    {
        if (std::all_of(items.begin(), items.end(), [this](const QString& i) { return counts_.value(i) == 0; }))
            return;
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            if (o.space == TagSpace::Html && std::find(items.begin(), items.end(), o.name) != items.end()) {
                truncate(k);
                return;
            }
            if (special(o) && o.name != QLatin1String("div") && o.name != QLatin1String("p")
                && o.name != QLatin1String("address"))
                return;
        }
    }

    static bool special(const Open& o)
    {
        switch (o.space) {
        case TagSpace::Html: return specialElements().contains(o.name);
        case TagSpace::Svg: return o.integration;
        case TagSpace::Math: return o.integration || o.name == QLatin1String("annotation-xml");
        }
        return false;
    }

    static bool scopeBoundary(const Open& o)
    {
        if (o.space != TagSpace::Html)
            return special(o);
        return scopeBoundaries().contains(o.name);
    }

    static const QSet<QString>& markerElements()
    {
        static const QSet<QString> names =
            nameSet({"td", "th", "caption", "applet", "object", "marquee", "template"});
        return names;
    }
    static const QSet<QString>& tableRows()
    {
        static const QSet<QString> names = nameSet({"table", "tbody", "thead", "tfoot", "tr"});
        return names;
    }
    static const QSet<QString>& tableParts()
    {
        static const QSet<QString> names =
            nameSet({"caption", "col", "colgroup", "tbody", "thead", "tfoot", "tr", "td", "th"});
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
             "li", "dd", "dt", "form", "plaintext"});
        return names;
    }
    // Start tags after which the parser does not reopen formatting elements.
    static const QSet<QString>& noReconstruction()
    {
        static const QSet<QString> names = [] {
            QSet<QString> s = closesP();
            s.unite(nameSet({"textarea", "iframe", "noembed", "noframes", "frameset", "frame", "rb", "rtc", "rp",
                             "rt", "param", "source", "track", "caption", "col", "colgroup", "tbody", "td", "tfoot",
                             "th", "thead", "tr", "head", "html", "body", "base", "basefont", "bgsound", "link",
                             "meta", "script", "style", "template", "title"}));
            return s;
        }();
        return names;
    }
    // End tags the parser closes when their element is in scope.
    static const QSet<QString>& scoped()
    {
        static const QSet<QString> names = nameSet(
            {"address", "article", "aside", "blockquote", "button", "center", "details", "dialog", "dir", "div",
             "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "main", "menu",
             "nav", "ol", "pre", "section", "summary", "ul", "p", "li", "dd", "dt", "applet", "marquee", "object"});
        return names;
    }
    static const QSet<QString>& scopeBoundaries()
    {
        static const QSet<QString> names =
            nameSet({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
        return names;
    }
    static const QSet<QString>& specialElements()
    {
        static const QSet<QString> names = nameSet(
            {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body",
             "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt",
             "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3",
             "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen", "li",
             "link", "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript",
             "object", "ol", "p", "param", "plaintext", "pre", "script", "section", "select", "source", "style",
             "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr",
             "track", "ul", "wbr", "xmp"});
        return names;
    }

    std::vector<Open> stack_;
    QHash<QString, int> counts_; // of each HTML name in stack_
    std::vector<Entry> list_;
    qsizetype entries_ = 0;      // in list_, markers not counted
    qint64 serial_ = 0;
    qsizetype spent_ = 0;        // written by reopening so far
    std::vector<std::pair<qint64, QString>> phantoms_; // formatting start tags that went, in order
    QHash<QString, std::vector<qint64>> phantomsByName_;
    QHash<QString, int> dropped_;
};

// The text without control characters, without the frame's tags and with the
// tags the model takes out (see above).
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
    ParserModel model;
    // A "<" written as text must not meet what follows a tag taken out.
    const auto takeOut = [&out] {
        if (out.endsWith(QLatin1Char('<'))) {
            out.chop(1);
            out += QStringLiteral("&lt;");
        }
    };
    const auto putBefore = [&] {
        if (model.before.isEmpty())
            return;
        takeOut();
        out += model.before;
        model.before.clear();
    };
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        const qsizetype textEnd = lt < 0 ? n : lt;
        if (textEnd > i) {
            model.text(QStringView(html).mid(i, textEnd - i), textEnd);
            putBefore();
            out += QStringView(html).mid(i, textEnd - i);
        }
        if (lt < 0)
            break;
        i = lt;
        const QChar next = i + 1 < n ? html[i + 1] : QChar();
        if (next == QLatin1Char('!') && QStringView(html).mid(i + 2, 2) == QLatin1String("--")) {
            const qsizetype end = commentEnd(html, i);
            out += QStringView(html).mid(i, end - i);
            i = end;
        } else if (next == QLatin1Char('!') && QStringView(html).mid(i + 2, 7) == QLatin1String("[CDATA[")
                   && model.cdataOpens()) {
            const qsizetype close = html.indexOf(QLatin1String("]]>"), i + 9);
            const qsizetype end = close < 0 ? n : close + 3;
            out += QStringView(html).mid(i, end - i);
            i = end;
        } else if (next == QLatin1Char('!') || next == QLatin1Char('?')
                   || (next == QLatin1Char('/') && i + 2 < n && !isAsciiLetter(html[i + 2]))) {
            // A bogus comment ("</>", "<![CDATA[" in HTML among them): it
            // ends at the first ">", and shows nothing.
            const qsizetype close = html.indexOf(QLatin1Char('>'), i + 2);
            i = close < 0 ? n : close + 1;
            takeOut();
        } else if (next == QLatin1Char('/') && i + 2 < n) {
            const TagRead t = readTag(html, i + 2);
            if (t.end < 0) {
                out += QStringView(html).mid(i);
                break;
            }
            i = t.end;
            if (isFrameTag(t.name) || !model.end(t.name)) {
                takeOut();
                continue;
            }
            putBefore();
            out += QStringLiteral("</") + t.name + QLatin1Char('>');
        } else if (isAsciiLetter(next)) {
            const TagRead t = readTag(html, i + 1);
            if (t.end < 0) {
                out += QStringView(html).mid(i);
                break;
            }
            const qsizetype begin = i;
            i = t.end;
            if (isFrameTag(t.name)) {
                takeOut();
                continue;
            }
            const ParserModel::Verdict verdict = model.start(t, t.end);
            putBefore();
            switch (verdict) {
            case ParserModel::Verdict::Drop:
                takeOut();
                break;
            case ParserModel::Verdict::RawText: {
                const qsizetype close = rawTextEnd(html, t.end, t.name);
                const qsizetype closeEnd = close < 0 ? -1 : readTag(html, close + 2).end;
                i = closeEnd < 0 ? n : closeEnd;
                takeOut();
                break;
            }
            case ParserModel::Verdict::PlainText:
                // Everything after it is text.
                takeOut();
                out += HtmlEscape(html.mid(t.end));
                i = n;
                break;
            case ParserModel::Verdict::Keep:
                if (t.cut < 0) {
                    out += QStringView(html).mid(begin, t.end - begin);
                } else {
                    out += QStringView(html).mid(begin, t.cut - begin);
                    if (out.endsWith(QLatin1Char('/')))
                        out += QLatin1Char(' ');
                    out += QLatin1Char('>');
                }
                break;
            }
        } else {
            // "<" as text
            model.text(u"<", i + 1);
            putBefore();
            out += QLatin1Char('<');
            ++i;
        }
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
    // The parser reads some of its own new memory before writing it (seen
    // with long runs of reopened formatting): zeroed memory makes what it
    // reads, and so the page, the same on every run.
    options.allocator = [](void*, size_t size) { return std::calloc(1, size); };
    options.deallocator = [](void*, void* ptr) { std::free(ptr); };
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
                openAttributes_.pop_back();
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
            text(fromParser(n.v.text.text));
            return false;
        case GUMBO_NODE_COMMENT: {
            const QString comment = fromParser(n.v.text.text);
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
        QString attributes;
        for (unsigned i = 0; i < e.attributes.length; ++i)
            attributes += attribute(name, *static_cast<const GumboAttribute*>(e.attributes.data[i]));
        if (repeatsAncestor(name, attributes))
            return true;
        out += QLatin1Char('<') + name.toUpper() + attributes + QLatin1Char('>');
        afterPre_ = name == QLatin1String("pre");
        if (isVoid(name))
            return false;
        written_.push_back(&n);
        open_.push_back(name);
        openAttributes_.push_back(attributes);
        return true;
    }

    // Whether the element would only repeat the look of the nearest open one
    // of its name (as older editors write a FONT in every paragraph, which
    // the parser nests a level deeper each time): its tags go, its text
    // looks the same.
    bool repeatsAncestor(const QString& name, const QString& attributes) const
    {
        static const QSet<QString> plain = nameSet({"b", "i", "u", "em", "strong", "font"});
        if (!plain.contains(name) || attributes.contains(QLatin1String(" class=")) || attributes.contains(QLatin1String(" style="))
            || attributes.contains(QLatin1String(" size=\"+")) || attributes.contains(QLatin1String(" size=\"-")))
            return false;
        for (qsizetype k = qsizetype(open_.size()) - 1; k >= 0; --k) {
            if (open_[size_t(k)] == name)
                return openAttributes_[size_t(k)] == attributes;
            // Nothing between them may change the look.
            const QString& between = openAttributes_[size_t(k)];
            for (const char* a : {" class=", " style=", " color=", " face=", " size="})
                if (between.contains(QLatin1String(a)))
                    return false;
        }
        return false;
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
        // A table takes its row and cell with it. Elements that only set the
        // look of their text stop short of MaxDepth, leaving room below them
        // for the tables, lists and links they hold.
        const qsizetype room = name == QLatin1String("table") ? 3 : isVoid(name) ? 0 : 1;
        if (qsizetype(open_.size()) + room > (looks().contains(name) ? MaxLooksDepth : MaxDepth))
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

    // The attribute as written, with its leading blank; empty when it goes.
    QString attribute(const QString& element, const GumboAttribute& a) const
    {
        const QString name = QString::fromUtf8(a.name).toLower();
        // Judged as it will be written, without control characters.
        QString value = withoutControls(fromParser(a.value));
        bool keep = plainAttributes().contains(name);
        if (name == QLatin1String("href")) {
            keep = element == QLatin1String("a") && addressAllowed(value, false);
        } else if (name == QLatin1String("src")) {
            keep = element == QLatin1String("img") && addressAllowed(value, true);
        } else if (name == QLatin1String("style")) {
            value = cleanStyle(value);
            keep = !value.isEmpty();
        }
        if (!keep)
            return QString();
        return QLatin1Char(' ') + name + QStringLiteral("=\"") + AttrEscape(value) + QLatin1Char('"');
    }

    Reach reach_;
    std::vector<const GumboNode*> written_; // elements whose tags were written, still open
    std::vector<QString> open_;             // their names
    std::vector<QString> openAttributes_;   // and attributes, as written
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
                    out += withoutControls(fromParser(n.v.text.text));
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
