#include "publish/parserinput.h"

#include "publish/html.h"
#include "publish/parsedhtml.h"

#include <gumbo.h>

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace publish {

QSet<QString> NameSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromLatin1(n));
    return set;
}

bool IsHtmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f');
}

bool IsHeadingName(const QString& name)
{
    return name.size() == 2 && name[0] == QLatin1Char('h') && name[1] >= QLatin1Char('1')
           && name[1] <= QLatin1Char('6');
}

bool IsFormattingName(const QString& name)
{
    static const QSet<QString> names =
        NameSet({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
    return names.contains(name);
}

QString WithoutControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!IsStrayControl(c.unicode()))
            out += c;
    return out;
}

namespace {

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

} // namespace

bool AddressAllowed(const QString& address, bool image)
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

namespace {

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
//   the list goes, and the end tag meant for it; its text stays (links do
//   not count: one closes another, and a link is more than a look);
// - the parser reopens formatting elements only as far as the text read so
//   far pays for it (ReopenRate characters written for each one read) and
//   only while the stack is shallower than ReopenDepth; the rest are closed
//   first (an end tag is put in), so the text after them is plain; a link
//   that the parser closed and the text still stands in (see regive()) is
//   given again for its text as far as the same credit goes;
// - a start tag beyond MaxSourceDepth open elements, where browsers stop
//   nesting, goes, and the end tag that matches it; so does the start tag of
//   an embedding or a TEMPLATE where the list holds MaxListEntries entries
//   (the parser keeps the marker of one that a table's tags or a TEMPLATE's
//   end tag closed, for good);
// - a tag keeps its first MaxAttributes attributes; an end tag none; a tag
//   that the text ends in goes (the parser drops it, after comparing its
//   attributes);
// Elements whose content the parser reads as raw text (SCRIPT, STYLE, ...) go
// whole here, since nothing of them is shown (XMP's text is, and is written
// as text); a SELECT goes up to where the parser ends it. Inside SVG and
// MathML the parser reads them as elements like any other, and so does this.
// Where it could disagree with the parser on what is shown, the model gives
// way: it never drops text the parser shows.

constexpr qsizetype MaxSourceDepth = 512;
constexpr qsizetype MaxListEntries = 512;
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
    while (i < n && !IsHtmlSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('>'))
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
        const bool space = IsHtmlSpace(c);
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
        if (after < s.size() && (IsHtmlSpace(s[after]) || s[after] == QLatin1Char('/') || s[after] == QLatin1Char('>')))
            return k;
    }
    return -1;
}

// Where "</script" ends a script from `from` on, read as the tokenizer reads
// script data: inside "<!--", a "<script" that opens another hides the next
// "</script"; -1 when nothing ends it.
qsizetype scriptEnd(const QString& s, qsizetype from)
{
    const qsizetype n = s.size();
    // "script" at i, followed by what ends a tag's name.
    const auto scriptAt = [&](qsizetype i) {
        return QStringView(s).mid(i, 6).compare(QLatin1String("script"), Qt::CaseInsensitive) == 0 && i + 6 < n
               && (IsHtmlSpace(s[i + 6]) || s[i + 6] == QLatin1Char('/') || s[i + 6] == QLatin1Char('>'));
    };
    enum { Data, Escaped, EscapedDash, EscapedDashDash, Double, DoubleDash, DoubleDashDash } state = Data;
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = s[i];
        const bool lt = c == QLatin1Char('<');
        const bool dash = c == QLatin1Char('-');
        switch (state) {
        case Data:
            if (lt && i + 1 < n && s[i + 1] == QLatin1Char('/') && scriptAt(i + 2))
                return i;
            if (lt && QStringView(s).mid(i + 1, 3) == QLatin1String("!--")) {
                state = EscapedDashDash;
                i += 3;
            }
            break;
        case Escaped:
        case EscapedDash:
        case EscapedDashDash:
            if (dash) {
                state = state == Escaped ? EscapedDash : EscapedDashDash;
            } else if (lt) {
                if (i + 1 < n && s[i + 1] == QLatin1Char('/') && scriptAt(i + 2))
                    return i;
                state = Escaped;
                if (scriptAt(i + 1)) {
                    state = Double;
                    i += 6;
                }
            } else {
                state = state == EscapedDashDash && c == QLatin1Char('>') ? Data : Escaped;
            }
            break;
        case Double:
        case DoubleDash:
        case DoubleDashDash:
            if (dash) {
                state = state == Double ? DoubleDash : DoubleDashDash;
            } else if (lt) {
                state = Double;
                if (i + 1 < n && s[i + 1] == QLatin1Char('/') && scriptAt(i + 2)) {
                    state = Escaped;
                    i += 7;
                }
            } else {
                state = state == DoubleDashDash && c == QLatin1Char('>') ? Data : Double;
            }
            break;
        }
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

// Where the raw text of the element `name` (SCRIPT read as script data)
// that starts at `from` ends: the "<" of its end tag, and the index after
// that tag; -1 for what is not there.
struct RawTextClose {
    qsizetype close = -1;
    qsizetype after = -1;
};

RawTextClose rawTextClose(const QString& s, qsizetype from, const QString& name)
{
    const qsizetype close = name == QLatin1String("script") ? scriptEnd(s, from) : rawTextEnd(s, from, name);
    return {close, close < 0 ? -1 : readTag(s, close + 2).end};
}

const QSet<QString>& rawTextElements()
{
    static const QSet<QString> names =
        NameSet({"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
    return names;
}

bool isFrameTag(const QString& name)
{
    return name == QLatin1String("html") || name == QLatin1String("head") || name == QLatin1String("body")
           || name == QLatin1String("frameset") || name == QLatin1String("frame");
}

enum class TagSpace : quint8 { Html, Svg, Math };

// See ParserModel::linkMends.
using LinkMends = QHash<qsizetype, bool>;

// The parser's stack of open elements and list of active formatting elements
// (see above).
class ParserModel {
public:
    enum class Verdict { Keep, Drop, RawText, PlainText, Select };

    // End tags to write before the token just read, which close formatting
    // elements the parser would otherwise reopen.
    QString before;

    // Start tags to write after the end tag just read, which open again
    // what the parser closed with it and the typed text keeps open.
    QString after;

    // Where not empty, the name the start tag just kept is given under, and
    // the end tags given for the end tag just read.
    QString startGiven;
    QString endGiven;

    // Start tags (by where they begin in the text) before which the link
    // open closes, found on one reading and mended on the next (see
    // mendLinkBefore()): where the adoption of formatting closed round a
    // block left out before the parser keeps the block's content in a link
    // that the parser's own adoption drops, the link opens again nearer the
    // parser's block (true); where it takes the content out of a link that
    // the parser keeps, it does not (false).
    LinkMends linkMendsFound;
    LinkMends linkMends;

    LinkMends mendsFound() const
    {
        LinkMends found = linkMendsFound;
        for (const qsizetype begin : closesFound_)
            found.insert(begin, false);
        return found;
    }

    // The text read, for the start tags that are written again.
    QStringView source;

    // Text before which the link open closes (see linkMends).
    void mendTextBefore(qsizetype begin)
    {
        if (linkMends.isEmpty() || !linkMends.contains(begin))
            return;
        endAt_ = -1;
        mendLinkBefore(begin, begin);
    }

    // Whether the token read comes right after "</>", which the parser reads
    // as nothing: it then takes the token's name in SVG and MathML from its
    // text, "</>" included, as empty, so that no end tag matches. (The
    // parser is not given the "</>": the end tags that it would match are
    // taken out instead.)
    bool afterEmptyEndTag = false;

    // Whether the parser was given a link's start tag again for the text
    // just read (see regive()): its end tag goes before the next tag, and
    // after it `restored`, the tag of the link open last that it took out.
    bool regiven = false;
    QString restored;

    // Whether the control just read reopens formatting elements whose
    // entries the parser has: it is then given the control, empty, to reopen
    // them itself.
    bool selectReopens = false;

    // Whether "<![CDATA[" opens a section here rather than a bogus comment.
    bool cdataOpens() const { return !stack_.empty() && stack_.back().space != TagSpace::Html; }

    // Whether a SELECT opened here is read as one in a table, which the
    // table's own tags end.
    bool inTable() const
    {
        if (!tableMode().isEmpty())
            return true;
        // (So is one in a TEMPLATE that a table's part began.)
        for (auto o = stack_.rbegin(); o != stack_.rend(); ++o)
            if (o->space == TagSpace::Html && o->name == QLatin1String("template"))
                return o->tableContent;
        return false;
    }

    // How many elements are open.
    size_t depth() const { return stack_.size(); }

    // Whether a TEMPLATE is open, whose end tag ends a SELECT in it.
    bool inTemplate() const { return counts_.value(QStringLiteral("template")) > 0; }

    // Whether an element is open whose content the sanitizer leaves out
    // whole, and which the parser reads as it reads any other.
    bool inHiddenElement() const
    {
        return std::any_of(hiddenElements().cbegin(), hiddenElements().cend(),
                           [this](const QString& n) { return counts_.value(n) > 0; });
    }
    static const QSet<QString>& hiddenElements()
    {
        static const QSet<QString> names =
            NameSet({"noscript", "button", "video", "audio", "object", "applet", "template"});
        return names;
    }

    // Whether the parser, choosing how to read what follows an element that
    // closes, meets an SVG or MathML element first (see resetMeets()).
    bool resetMeetsForeign() const
    {
        const Open* o = resetMeets(false);
        return o && o->space != TagSpace::Html;
    }

    // The table's caption, body or row that the parser takes the SVG or
    // MathML element it meets first for, where the model reads on as it
    // does; empty where it meets an HTML one, or none. Empty also where the
    // typed text has a drawing's cell, control or frame there: the parser
    // would read on as in it, ignoring what follows or stopping the program;
    // it is given it renamed, and the model reads on as browsers do.
    QString partReadByName() const
    {
        static const QSet<QString> emulated = NameSet({"caption", "tr", "tbody", "thead", "tfoot"});
        const Open* o = resetMeets(true);
        return o && o->space != TagSpace::Html && !o->renamed && emulated.contains(o->name) ? o->name : QString();
    }

    // A SELECT closed: the parser chooses again how to read what follows.
    void selectClosed() { partByName_ = partReadByName(); }
    // A TEMPLATE closed in a SELECT: the parser, choosing again, meets the
    // control first.
    void selectReadAgain() { partByName_.clear(); }

    // Whether an element of the name is open in the table's scope.
    bool inTableScope(const QString& name) const { return tableScopeAt(name) >= 0; }

    // Where the nearest element of the name stands in the table's scope; -1
    // where none is open in it.
    qsizetype tableScopeAt(const QString& name) const
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            if (o.space != TagSpace::Html)
                continue;
            if (o.name == name)
                return k;
            if (o.name == QLatin1String("table") || o.name == QLatin1String("template")
                || o.name == QLatin1String("html"))
                return -1;
        }
        return -1;
    }

    // Formatting left behind by an adoption (see Open::leftBehind) closes
    // once it is the element open last: it stands before the block that the
    // adoption moved, and what follows belongs after that block.
    void closeLeftBehind()
    {
        while (!stack_.empty() && stack_.back().leftBehind) {
            before += QStringLiteral("</") + stack_.back().name + QLatin1Char('>');
            pop();
        }
        // So does formatting that the parser's adoption of a link left
        // aside (see Open::parserAside), once it is the parser's element
        // open last.
        for (size_t k = stack_.size(), seen = 0; asideLinks_ && k > 0 && seen < 64; --k, ++seen) {
            Open& o = stack_[k - 1];
            if (o.parserGone)
                continue;
            if (!o.parserAside)
                return;
            before += QStringLiteral("</") + o.name + QLatin1Char('>');
            o.parserAside = false;
            o.parserGone = true;
        }
    }

    // Text that ends at `at` in the source.
    void text(QStringView t, qsizetype at)
    {
        closeLeftBehind();
        lastTextBegin_ = at - t.size();
        lastTextEnd_ = at;
        if (!stack_.empty()) {
            const Open& top = stack_.back();
            if (top.space != TagSpace::Html && !top.integration)
                return; // foreign content reopens nothing
            if (top.space == TagSpace::Html && tableRows().contains(top.name)
                && std::all_of(t.begin(), t.end(), IsHtmlSpace))
                return; // blanks between rows stay in the table
        }
        reconstruct(at);
        if (!std::all_of(t.begin(), t.end(), IsHtmlSpace))
            regive(at);
    }

    Verdict start(const TagRead& t, qsizetype at)
    {
        dropUnreachable();
        closeLeftBehind();
        tagBegin_ = t.begin;
        endAt_ = -1;
        if (foreignHere(t)) {
            if (!breaksOut(t))
                return foreignStart(t);
            leaveForeign();
        }
        const Verdict verdict = htmlStart(t, at);
        // A PARAM of the typed text is given bare: one with an attribute
        // marks where a link ends that the parser keeps open (see
        // linkEndMark()).
        if (verdict == Verdict::Keep && t.name == QLatin1String("param") && startGiven.isEmpty())
            startGiven = QStringLiteral("param");
        return verdict;
    }

    // A tag of the document's frame, which the parser is not given: HEAD and
    // BODY end SVG or MathML as other HTML tags do.
    void frameStart(const TagRead& t)
    {
        if (foreignHere(t) && breaksOut(t))
            leaveForeign();
        // (In a TEMPLATE, it makes the parser read what follows as a body's.)
        startTemplate(t.name);
    }

    // Whether the start tag opens an SVG or MathML element (one named as a
    // frame's tag is given renamed, see foreignStart()).
    bool opensForeign(const TagRead& t) const { return foreignHere(t) && !breaksOut(t); }

    // Whether the end tag is read in SVG or MathML, where an element of its
    // name is open in the drawing (it closes that element).
    bool closesForeign(const QString& name) const
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0 && stack_[size_t(k)].space != TagSpace::Html; --k)
            if (stack_[size_t(k)].name == name)
                return true;
        return false;
    }

    // Whether the start tag is read in SVG or MathML, not as HTML.
    bool foreignHere(const TagRead& t) const
    {
        if (stack_.empty() || stack_.back().space == TagSpace::Html)
            return false;
        const Open& top = stack_.back();
        return !top.integration
               || (top.space == TagSpace::Math
                   && (t.name == QLatin1String("mglyph") || t.name == QLatin1String("malignmark")));
    }

    // An HTML tag ends the SVG or MathML, as browsers read it. The parser
    // keeps such a tag inside when it reads a fragment (as an older rule
    // said): the foreign elements are closed for it.
    void leaveForeign()
    {
        while (!stack_.empty() && stack_.back().space != TagSpace::Html && !stack_.back().integration) {
            before += QStringLiteral("</") + givenName(stack_.back()) + QLatin1Char('>');
            pop();
        }
    }

    // Whether the end tag stays.
    bool end(const QString& name, qsizetype at)
    {
        dropUnreachable();
        endAt_ = at;
        closeLeftBehind();
        stoppedByUnframed_ = false; // (a start tag's adoption may have set it)
        if (int& d = dropped_[name]; d > 0) {
            --d;
            return false;
        }
        // Foreign content: the nearest element of the name closes, up to the
        // first HTML element, whose rules take over. (A block left out
        // before the parser, open last, is such an element.)
        const size_t unframedDepth = innermostUnframed();
        // (So is a formatting element that went, open last, in the HTML of
        // SVG or MathML: from it the scope ends at the drawing's element.)
        // (The parser, which reads it as the drawing's, is not given one that
        // closes the drawing's element.)
        const bool phantomLast = !stack_.empty() && stack_.back().space != TagSpace::Html && phantomOpenLast();
        if (phantomLast) {
            bool drawings = false;
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0 && stack_[k].space != TagSpace::Html; --k)
                drawings = drawings || stack_[k].name == name;
            if (drawings && IsFormattingName(name)) {
                matchesPhantom(name);
                return false;
            }
            if (!IsFormattingName(name) && (drawings || counts_.value(name) == 0))
                return false;
        }
        bool passedNameless = false;
        for (qsizetype k = phantomLast ? -1 : qsizetype(stack_.size()) - 1;
             k >= 0 && stack_[k].space != TagSpace::Html; --k) {
            // The block ends the search: the end tag is read as HTML there,
            // where it closes nothing foreign (and the parser must not be
            // given one that would).
            if (size_t(k) < unframedDepth) {
                if (counts_.value(name) > 0)
                    break;
                return false;
            }
            // (One that no end tag closes is passed over; where nothing else
            // matches, the parser, given one that would close it, is not.)
            passedNameless = passedNameless || (stack_[k].name == name && stack_[k].nameless);
            if (stack_[k].name == name && !stack_[k].nameless) {
                if (afterEmptyEndTag)
                    return false;
                // (Where it closes one given under another name, or one that
                // no end tag closes, the parser is given an end tag for each
                // element it closes, each the one open last: the name alone
                // may not reach the same one.)
                if (std::any_of(stack_.cbegin() + k, stack_.cend(),
                                [](const Open& o) { return o.renamed || o.nameless; }))
                    for (qsizetype j = qsizetype(stack_.size()) - 1; j >= k; --j)
                        endGiven += QStringLiteral("</") + givenName(stack_[size_t(j)]) + QLatin1Char('>');
                truncate(k);
                return true;
            }
        }
        if (passedNameless)
            return false;
        if (name == QLatin1String("form"))
            return closeForm();
        if (name == QLatin1String("template")) {
            // It closes whatever it holds (see closeClearingOnce()).
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0 && counts_.value(name) > 0; --k)
                if (stack_[size_t(k)].space == TagSpace::Html && stack_[size_t(k)].name == name) {
                    closeClearingOnce(k);
                    break;
                }
            return true;
        }
        if (IsFormattingName(name)) {
            if (matchesPhantom(name))
                return false;
            // Where the typed text's adoption of a link stops after eight
            // rounds, and the parser's goes through, the link's last copy
            // stays open for the typed text: the parser is given it again
            // where that copy is open last, else it holds what stands above
            // the eighth block.
            const qsizetype e = name == QLatin1String("a") ? lastEntry(name) : -1;
            const Entry link = e >= 0 ? list_[size_t(e)] : Entry();
            // (Only where the end tag reaches it: out of scope, it is ignored.)
            const qsizetype linkAt = e >= 0 && link.open ? inScopeAt(link.serial) : -1;
            const bool reached = linkAt >= 0;
            if (reached)
                closeInShutLink(link, size_t(linkAt));
            const EighthRound eighth = reached ? typedEighth(link.serial) : EighthRound();
            closeFormatting(name);
            if (!stoppedByUnframed_ && e >= 0 && entryIndex(link.serial) < 0) {
                if (eighth.eighthLast)
                    openAfter({link});
                else if (link.kept)
                    holdBeyondEighth(eighth, link);
            }
        } else {
            htmlEnd(name);
        }
        // The parser is not given an end tag that the block left out before
        // it would have stopped.
        return !std::exchange(stoppedByUnframed_, false);
    }

private:
    struct Open {
        QString name;
        TagSpace space;
        bool integration; // SVG or MathML whose content the parser reads as HTML
        qint64 entry;     // its entry in the list; 0 for none
        qint64 id = 0;
        bool nameless = false; // no end tag closes it (see afterEmptyEndTag)
        bool renamed = false;  // given under another name (see foreignStart())
        bool kept = false;     // a link whose address the page keeps
        qint64 parent = 0;     // the element it was opened in (read for tables)
        bool parentKept = false; // that element is a link the page keeps
        qsizetype begin = -1;  // of its start tag in the text, when one opened it
        // Whether it stands in a link whose address the page keeps, which
        // left the stack without closing (see htmlStart()), and that link's
        // start tag as the parser is given it and what its reading costs.
        bool inRemovedLink = false;
        QString removedLink = QString();
        qsizetype removedLinkCost = 0;
        // A TEMPLATE's first start tag, which decides how the parser reads
        // its content: whether one came, and whether it was a table's part.
        bool started = false;
        bool tableContent = false;
        QString first = QString(); // that start tag's name
        // An element (a table, or what holds one) that stands in a link open
        // for the typed text only, which a link in a table took out of the
        // list and off the stack: what the element holds stays in it there.
        // Its start tag as the parser is given it, and what the parser's
        // reading of it costs.
        QString heldLink = QString();
        qsizetype heldLinkCost = 0;
        // Formatting that an adoption left where it stood, out of the list,
        // where the typed text's adoption took a copy of it out with the
        // block: nothing that follows is written in it (see closeLeftBehind()).
        bool leftBehind = false;
        // Formatting that an adoption left on the stack, out of the list,
        // past its third element: what stood above it then moved out of it,
        // and it holds only what is opened once it is the element open last.
        bool aside = false;
        // Where a link behind a marker the parser cleared, in a link, is
        // given, the parser's adoption of the outer link (the typed text has
        // none) takes the elements between it and the block above it off
        // its stack, but the formatting past the third, which it leaves open
        // where it stood, before the block it moved: what follows the block
        // would stand there. The parser is given its end tag once it is the
        // parser's element open last.
        bool parserGone = false;
        bool parserAside = false;
    };

    // The name the parser is given an element under (see foreignStart()).
    static QString givenName(const Open& o) { return o.renamed ? QStringLiteral("x-") + o.name : o.name; }
    // An element whose tags the parser is not given, where it would stand:
    // above `depth` elements of the stack, the last of them `parent`.
    struct Unframed {
        QString name;
        size_t depth;
        qint64 parent;
        qint64 serial;
        qsizetype begin = -1; // of its start tag in the text
        // The entry of the link that the text in it stands in, which the
        // parser closed where this one kept it open (see keepUnframedOpen());
        // 0 for none.
        qint64 link = 0;
        // The link opened in it below that one, which the text stands in
        // once that one closed (where a marker kept both open); 0 for none.
        qint64 nextLink = 0;
        // The link round it that the text stands in once those closed (one
        // it was opened in, or one already closed round it); 0 for none.
        qint64 outerLink = 0;
        // The link that left the stack without closing while it stood in it
        // (see htmlStart()): its start tag as the parser is given it (empty
        // for none), what the parser's reading of it costs, and whether the
        // page keeps its address.
        QString removedLink = QString();
        qsizetype removedCost = 0;
        bool removedKept = false;
        qint64 removedId = 0; // its element, 0 where not known
    };
    struct Entry {
        QString name;
        QString key;    // name and attributes, as the parser compares them
        qsizetype cost; // what the parser writes when it reopens the element
        qint64 serial;
        bool marker;
        bool open;
        // The start tag as the parser is given it, and whether the parser
        // was given an end tag for it that the text did not have (a block
        // left out before it closed it): the parser then has no entry to
        // reopen, and the tag is written again where it would reopen it.
        QString tag = QString();
        bool unsaid = false;
        // A link that the parser closed where it had no marker to stop
        // another link in it (a cell's it cleared): it is open here, and the
        // parser has none (see regive()).
        bool shut = false;
        bool kept = false; // a link whose address the page keeps
        // A marker whose cell or the like closed, the parser's list
        // without it (see eraseAt()).
        bool dead = false;
    };

    Verdict foreignStart(const TagRead& t)
    {
        if (t.selfClosing)
            return Verdict::Keep;
        if (qsizetype(stack_.size()) >= MaxSourceDepth) {
            ++dropped_[t.name];
            return Verdict::Drop;
        }
        // An element takes the space of the one it is in: SVG's "math" is
        // SVG. Only an ANNOTATION-XML opens SVG in MathML.
        const Open& parent = stack_.back();
        const TagSpace space = parent.space == TagSpace::Math && parent.name == QLatin1String("annotation-xml")
                                       && t.name == QLatin1String("svg")
                                   ? TagSpace::Svg
                                   : parent.space;
        push(t.name, space, integrationPoint(t, space));
        stack_.back().nameless = afterEmptyEndTag;
        // One named as a table's cell, as a control or as the document's
        // frame is given under another name. The parser, choosing how to
        // read what follows a table, a control or a TEMPLATE that closes in
        // it, looks at names alone: it would take the drawing's element for
        // an HTML cell or control, and stop the program where it would close
        // that one, or for the document's, and read all that follows as in
        // a frame, or before the head. So it reads on as browsers do. (What
        // a drawing holds is never shown: the name is not seen.)
        static const QSet<QString> misread = NameSet({"td", "th", "select", "html", "frameset", "frame"});
        if (misread.contains(t.name)) {
            stack_.back().renamed = true;
            startGiven = givenName(stack_.back());
        }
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
            NameSet({"b",      "big", "blockquote", "body", "br",  "center", "code", "dd",   "div",   "dl",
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

    // The start tag is the first in the TEMPLATE open nearest, where none
    // came yet: it decides how the parser reads what follows in it.
    void startTemplate(const QString& tag)
    {
        for (size_t k = counts_.value(QStringLiteral("template")) > 0 ? stack_.size() : 0;
             k > 0 && stack_.size() - k < 64; --k)
            if (Open& o = stack_[k - 1]; o.space == TagSpace::Html && o.name == QLatin1String("template")) {
                if (!std::exchange(o.started, true)) {
                    --unstartedTemplates_;
                    o.tableContent = tableParts().contains(tag);
                    o.first = tag;
                }
                break;
            }
    }

    Verdict htmlStart(const TagRead& t, qsizetype at)
    {
        const QString& tag = t.name;
        // (What a head holds, a TEMPLATE among it, leaves how a TEMPLATE's
        // content is read to the tag after it.)
        static const QSet<QString> headContent = NameSet(
            {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template", "title"});
        // (Nor does text, which may open formatting again in it.)
        if (!headContent.contains(tag))
            startTemplate(tag);
        // One whose first start tag was a column's reads columns and
        // templates only: the parser ignores any other start tag in it.
        if (!stack_.empty() && stack_.back().space == TagSpace::Html && stack_.back().name == QLatin1String("template")
            && stack_.back().first == QLatin1String("col") && tag != QLatin1String("col")
            && tag != QLatin1String("template"))
            return Verdict::Keep;
        if (tag == QLatin1String("select")) {
            // It reopens formatting: where the parser would reopen its own
            // entries, it is given the control (see selectReopens).
            selectReopens = reconstruct(at);
            return Verdict::Select;
        }
        // The parser writes out an ISINDEX as a form with a prompt, unless
        // a form is open (which the parser may not be given).
        if (tag == QLatin1String("isindex") && formOpened_)
            return Verdict::Drop;
        if (tag == QLatin1String("xmp")) {
            // Raw text that is shown: it ends a paragraph as a block does
            // (and the parser is told, since it is given the text only).
            closeP();
            reconstruct(at);
            regive(at);
            return Verdict::RawText;
        }
        if (rawTextElements().contains(tag))
            return Verdict::RawText;
        if (tag == QLatin1String("form")) {
            // A form in a form is ignored; one in a table's rows closes at
            // once. Otherwise it stays open, a special element that stops end
            // tags, until its end tag takes it out.
            if (formOpened_ && !inTemplate())
                return Verdict::Drop;
            formOpened_ = formOpened_ || !inTemplate(); // (the parser does not count one in a TEMPLATE)
            const QString mode = tableMode();
            if (!mode.isEmpty() && mode != QLatin1String("td") && mode != QLatin1String("th")
                && mode != QLatin1String("caption"))
                return Verdict::Drop;
            // (The parser, given it, closes the paragraph as it closes one
            // for a block.)
            if (qsizetype(stack_.size()) < MaxSourceDepth)
                popTo(QStringLiteral("p"), true);
            else
                closeP();
            mendLinkBefore(t.begin, at);
            if (qsizetype(stack_.size()) < MaxSourceDepth) {
                // The parser is given it (it is written as a DIV), and moves
                // it with what it holds as the typed text's parser does.
                push(tag, TagSpace::Html, false);
                formOnStack_ = stack_.back().id;
                return Verdict::Keep;
            }
            // (The parser would ignore it: it is left out, with what it
            // closes.)
            unframed_.push_back({tag, stack_.size(), stack_.empty() ? 0 : stack_.back().id, ++serial_, t.begin});
            formSerial_ = serial_;
            return Verdict::Drop;
        }
        // An option ends the option open before it. (A block left out
        // before the parser, opened in it, keeps it open for the typed text:
        // the block stays open where it stood.)
        if ((tag == QLatin1String("option") || tag == QLatin1String("optgroup")) && !stack_.empty()
            && stack_.back().space == TagSpace::Html && stack_.back().name == QLatin1String("option")) {
            keepUnframedOpen(qsizetype(stack_.size()) - 1);
            pop();
        }
        if (tag == QLatin1String("plaintext")) {
            closeP();
            regive(at);
            return Verdict::PlainText;
        }
        if (tableParts().contains(tag))
            return tablePart(tag);
        // A TEMPLATE whose content is read as a table's, with no table open
        // in it, ignores a table outside a cell or caption.
        if (tag == QLatin1String("table") && tableTemplate()
            && (tableMode().isEmpty() || tableRows().contains(tableMode())))
            return Verdict::Drop;
        // A table opened where an item open for the typed text only keeps a
        // link open stands in that link there; the parser, which closed it,
        // reopens it first, given an empty control. (Only where what it
        // reopens is all kept open so.)
        if (tag == QLatin1String("table") && tableMode().isEmpty() && reopensKeptByItem() && reconstruct(at))
            before += QStringLiteral("<input>");
        if (tag == QLatin1String("table") && tableRows().contains(tableMode())) {
            // A table in a table's rows ends it, whatever was moved out of
            // it and is open above (as the table's end tag would).
            // (Where the parser then reads on as an SVG or MathML element's
            // body or row says, it ignores the table, or closes the next
            // one out first.)
            for (qsizetype k = tableScopeAt(QStringLiteral("table")); k >= 0;
                 k = partByName_.isEmpty() ? -1 : tableScopeAt(QStringLiteral("table")))
                truncateInTable(k);
            if (!partByName_.isEmpty())
                return Verdict::Keep;
        } else if (closesP().contains(tag)) {
            popTo(QStringLiteral("p"), true);
        }
        if (tag == QLatin1String("button") && counts_.value(tag) > 0) {
            // A button closes the one open in its scope.
            qsizetype k = qsizetype(stack_.size()) - 1;
            while (k >= 0 && !(stack_[size_t(k)].space == TagSpace::Html && stack_[size_t(k)].name == tag)
                   && !scopeBoundary(stack_[size_t(k)]))
                --k;
            if (k >= 0 && stack_[size_t(k)].name == tag)
                truncate(k);
        }
        if (IsHeadingName(tag) && !stack_.empty() && stack_.back().space == TagSpace::Html && IsHeadingName(stack_.back().name)) {
            // A block left out before the parser, opened in the heading,
            // keeps it open for the typed text, as it does a list item.
            const qsizetype k = qsizetype(stack_.size()) - 1;
            const Open heading = stack_.back();
            if (innermostUnframed() == stack_.size() && keepUnframedOpen(k) && ghostItems_.size() < 64)
                ghostItems_.push_back({size_t(k), k > 0 ? stack_[size_t(k) - 1].id : 0, heading.name, heading.id, {}, heading.begin, {}});
            pop();
        }
        if ((tag == QLatin1String("li") && listItemKeptOpen({QStringLiteral("li")}))
            || ((tag == QLatin1String("dd") || tag == QLatin1String("dt"))
                && listItemKeptOpen({QStringLiteral("dd"), QStringLiteral("dt")}))) {
            ++dropped_[tag]; // its end tag must not reach the open one
            return Verdict::Drop;
        }
        const bool link = tag == QLatin1String("a");
        if (link)
            matchesPhantom(tag, true);
        const bool keptLink =
            link && AddressAllowed(WithoutControls(decodedAttribute(t, QLatin1StringView("href"))), false);
        const qsizetype outerLink = link ? linkBeyondDeadMarker() : -1;
        const qint64 outerSerial = outerLink >= 0 ? list_[size_t(outerLink)].serial : 0;
        bool adopted = false;
        if (tag == QLatin1String("li"))
            closeListItem({QStringLiteral("li")});
        else if (tag == QLatin1String("dd") || tag == QLatin1String("dt"))
            closeListItem({QStringLiteral("dd"), QStringLiteral("dt")});
        else if (outerLink >= 0 && (!keptLink || closesHiddenElement(list_[size_t(outerLink)].serial))) {
            // A link behind a marker the parser cleared, in a link: the
            // parser closes the outer one, where it has no marker to stop
            // it. One whose address goes leaves its text in the outer link,
            // and one that would close an element whose content is not shown
            // with the outer link: their tags go here. (The entry the typed
            // text's adoption takes goes.)
            if (const qsizetype typed = lastEntry(tag); typed > outerLink) {
                const Entry inner = list_[size_t(typed)];
                holdOpenedIn(inner, openedSince(inner.serial));
                eraseEntry(typed);
            }
            addPhantom(tag);
            return Verdict::Drop;
        } else if (link && lastEntry(tag) >= 0) {
            // A link in a link: the open one is closed first.
            adopted = true;
            const Entry outer = list_[size_t(lastEntry(tag))];
            const qint64 serial = outer.serial;
            const EighthRound eighth = outer.kept ? typedEighth(serial) : EighthRound();
            // (Where the eighth is the element open last, the text read just
            // before the tag, which the typed text's parser had not yet put
            // in, goes in that element, out of the link's last copy: the
            // link closes before it on the next reading.)
            if (eighth.eighthLast && lastTextEnd_ == t.begin && lastTextBegin_ >= 0)
                linkMendsFound.insert(lastTextBegin_, false);
            // (Where its element is open, a copy reopened in a table opened
            // since, what was opened in it stands above that element.)
            const qint64 since = openedSince(serial);
            if (const qsizetype at = outer.open ? inScopeAt(serial) : -1; at >= 0)
                closeInShutLink(outer, size_t(at));
            closeFormatting(tag);
            if (const qsizetype e = entryIndex(serial); e >= 0)
                eraseEntry(e);
            holdOpenedIn(outer, since);
            // One out of scope (a table stands above it) leaves the stack
            // without closing: the blocks left out before the parser that
            // were opened in it stay open. (One the parser closed, open for
            // the typed text only, holds the table, as above.)
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k)
                if (stack_[size_t(k)].entry == serial) {
                    const qint64 id = stack_[size_t(k)].id;
                    const bool kept = stack_[size_t(k)].kept && !outer.shut;
                    eraseAt(k);
                    if (Open* above = size_t(k) < stack_.size() ? &stack_[size_t(k)] : nullptr; above && kept
                                                                                        && !above->inRemovedLink) {
                        above->inRemovedLink = true;
                        above->removedLink = outer.tag;
                        above->removedLinkCost = outer.cost;
                    }
                    moveUnframed(size_t(k) + 1, 1, id, k > 0 ? stack_[size_t(k) - 1].id : 0,
                                 outer.shut ? nullptr : &outer, id);
                    removedLinks_ = removedLinks_ || !outer.shut;
                    break;
                }
            // The typed text's adoption stopped after eight rounds: the last
            // copy of the link, taken off the stack, holds what stood above
            // its eighth block.
            holdBeyondEighth(eighth, outer);
        } else if (tag == QLatin1String("nobr") && inScope(tag)) {
            reconstruct(at);
            closeFormatting(tag);
            adopted = true;
        }
        if (!noReconstruction().contains(tag))
            reconstruct(at, adopted);
        if (tag == QLatin1String("img") || tag == QLatin1String("image"))
            regive(at);
        if (tag == QLatin1String("isindex") && keptLinks_) {
            // Its prompt is shown, where no formatting is reopened. In a link
            // that a block keeps open for the typed text, and that the
            // parser closed and would reopen: it is given an empty control,
            // which reopens it.
            if (linkKeptByBlock() == -2 && reconstruct(at))
                before += QStringLiteral("<input>");
            regive(at);
        }
        if (voidElements().contains(tag) || tag == QLatin1String("colgroup"))
            return Verdict::Keep;
        if (tag == QLatin1String("svg") || tag == QLatin1String("math")) {
            if (t.selfClosing)
                return Verdict::Keep;
            if (qsizetype(stack_.size()) >= MaxSourceDepth) {
                ++dropped_[tag];
                return Verdict::Drop;
            }
            push(tag, tag == QLatin1String("svg") ? TagSpace::Svg : TagSpace::Math, false);
            stack_.back().nameless = afterEmptyEndTag;
            return Verdict::Keep;
        }
        if (link && outerLink >= 0) {
            // One whose address stays is given: the parser closes the outer
            // link, which stays open here. (Once only: a link the parser
            // closed so, it has no more.)
            if (!list_[size_t(outerLink)].shut) {
                reopenAboveOuterLink(outerSerial);
                setAsideByOuterLink(outerSerial);
            }
            const Verdict verdict = formattingStart(t, keptLink);
            if (const qsizetype e = entryIndex(outerSerial); e >= 0 && verdict == Verdict::Keep) {
                Entry& outer = list_[size_t(e)];
                if (outer.open) {
                    outer.shut = true;
                    shutLinks_ = true;
                } else {
                    outer.unsaid = true; // the parser has none to reopen
                }
            }
            return verdict;
        }
        if (IsFormattingName(tag))
            return formattingStart(t, keptLink);
        if (qsizetype(stack_.size()) >= MaxSourceDepth
            || (qsizetype(list_.size()) >= MaxListEntries
                && (embeddings().contains(tag) || tag == QLatin1String("template")))) {
            ++dropped_[tag];
            return Verdict::Drop;
        }
        if (specialElements().contains(tag))
            mendLinkBefore(t.begin, at);
        push(tag, TagSpace::Html, false);
        return Verdict::Keep;
    }

    // The start tag as the parser is given it.
    QString given(const TagRead& t) const
    {
        if (t.cut < 0)
            return source.mid(t.begin, t.end - t.begin).toString();
        QString tag = source.mid(t.begin, t.cut - t.begin).toString();
        if (tag.endsWith(QLatin1Char('/')))
            tag += QLatin1Char(' ');
        return tag + QLatin1Char('>');
    }

    Verdict formattingStart(const TagRead& t, bool keptLink)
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
        // Links are not counted: a link in a link closes the first, so
        // there is at most one between markers.
        const bool bounded = t.name != QLatin1String("a");
        if ((bounded && identical < 3 && entries_ >= MaxFormatting) || qsizetype(stack_.size()) >= MaxSourceDepth) {
            addPhantom(t.name);
            return Verdict::Drop;
        }
        if (identical >= 3)
            eraseEntry(earliest);
        const qint64 serial = ++serial_;
        pushEntry({t.name, key, t.length() + t.name.size() + 3, serial, false, true, given(t)});
        list_.back().kept = keptLink;
        if (bounded)
            ++entries_;
        push(t.name, TagSpace::Html, false, serial);
        stack_.back().kept = keptLink;
        return Verdict::Keep;
    }

    // Rows, cells and the parts between them, where the parser reads them:
    // in a table, else not at all.
    Verdict tablePart(const QString& tag)
    {
        const bool cell = tag == QLatin1String("td") || tag == QLatin1String("th");
        // (A TEMPLATE whose first start tag was a table's part reads them
        // as a table does, and closes first what else stands in it; but a
        // column where it began with a column, a row or a cell: one it
        // reads as a column, void, or ignores.)
        static const QSet<QString> columnKept = NameSet({"col", "tr", "td", "th"});
        const Open* const content = tableTemplate();
        const bool templateTable = content && (tag != QLatin1String("col") || !columnKept.contains(content->first));
        const auto readAsRow = [](const Open& t) {
            return t.first == QLatin1String("td") || t.first == QLatin1String("th");
        };
        // A cell or row that the parser opened outside any table (see below)
        // ends as in one: a table's part closes the cell, or a part that a
        // row does not hold the row, and is read again as in the row or body
        // it stood in.
        if (partByName_.isEmpty() && tableScopeAt(QStringLiteral("table")) < 0 && !tableTemplate()) {
            const QString open = openTableMode();
            if (open == QLatin1String("td") || open == QLatin1String("th") || (open == QLatin1String("tr") && !cell)) {
                truncateInTable(tableScopeAt(open));
                return tablePart(tag);
            }
        }
        // Read on as an SVG or MathML element's caption, body or row says
        // (see partReadByName()): a table's part closes the HTML caption
        // open in the table, and is ignored where none is; a row or cell
        // opens in the HTML body or row open nearest, or outside all that is
        // open; what else the body or row would not hold is ignored.
        // (The parser is given what it ignores: reading the same, it ends a
        // control with it.)
        if (partByName_ == QLatin1String("caption")) {
            if (!partOpenByName())
                return Verdict::Keep;
            partByName_.clear();
        }
        if (!partByName_.isEmpty()) {
            const bool body = partByName_ != QLatin1String("tr");
            if (!cell && !(body && tag == QLatin1String("tr"))) {
                if (!partOpenByName())
                    return Verdict::Keep;
            } else {
                if (qsizetype(stack_.size()) + 3 > MaxSourceDepth) {
                    ++dropped_[tag];
                    return Verdict::Drop;
                }
                if (body) {
                    popUntil({"tbody", "thead", "tfoot"});
                    push(QStringLiteral("tr"), TagSpace::Html, false);
                } else {
                    popUntil({"tr"});
                }
                if (cell)
                    push(tag, TagSpace::Html, false);
                return Verdict::Keep;
            }
        }
        const QString mode = tableMode();
        if (mode.isEmpty() && content && !templateTable)
            return Verdict::Keep; // its column, void
        if (mode.isEmpty() && !templateTable)
            // Ignored. (The parser is not given it: where what the TEMPLATE
            // it is in began with went before the parser, it would read it
            // as the template's first.)
            return Verdict::Drop;
        // A TEMPLATE that began with a cell reads on as a row, with a row as
        // a table's body: a part that only a table or a body holds closes
        // the cell or row open in it, with what stands in that, and is
        // ignored.
        if (const Open* in = content) {
            static const QSet<QString> notInRow = NameSet({"caption", "tbody", "thead", "tfoot", "tr"});
            if ((readAsRow(*in) && notInRow.contains(tag))
                || (in->first == QLatin1String("tr") && tag != QLatin1String("tr") && notInRow.contains(tag))) {
                if (!mode.isEmpty())
                    popUntil({"table"});
                return Verdict::Keep;
            }
        }
        if (tag == QLatin1String("col") || tag == QLatin1String("colgroup")) {
            // It closes what is open in the table (a cell, a row, an element
            // moved out of it) before it opens its group.
            popUntil({"table"});
            return Verdict::Keep;
        }
        if (qsizetype(stack_.size()) + 3 > MaxSourceDepth) {
            ++dropped_[tag];
            return Verdict::Drop;
        }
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
        // (In a TEMPLATE, as what it began with made it: a table's content
        // opens a body, a body's a row, a row's nothing.)
        const Open& in = stack_.back();
        const bool inTemplate = in.space == TagSpace::Html && in.name == QLatin1String("template");
        const bool rowTemplate = inTemplate && readAsRow(in);
        if (in.name == QLatin1String("table") || (inTemplate && !rowTemplate && in.first != QLatin1String("tr")))
            push(QStringLiteral("tbody"), TagSpace::Html, false);
        if (cell && stack_.back().name != QLatin1String("tr") && !rowTemplate)
            push(QStringLiteral("tr"), TagSpace::Html, false);
        push(tag, TagSpace::Html, false);
        return Verdict::Keep;
    }

    // The TEMPLATE whose content the parser reads as a table's, where no
    // table is open in it; nullptr otherwise.
    const Open* tableTemplate() const
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0 && qsizetype(stack_.size()) - k <= 64; --k) {
            const Open& o = stack_[size_t(k)];
            if (o.space != TagSpace::Html)
                continue;
            if (o.name == QLatin1String("table"))
                return nullptr;
            if (o.name == QLatin1String("template"))
                return o.tableContent ? &o : nullptr;
        }
        return nullptr;
    }

    // The element the parser meets first, choosing how to read what follows
    // an element that closes (a table, a TEMPLATE, a SELECT): one with the
    // name of a table's part or a TEMPLATE. It reads them by name alone, an
    // SVG or MathML one too. Those given under another name count with
    // `renamed` (see foreignStart()); nullptr for none. (A drawing's
    // TEMPLATE it reads as the HTML TEMPLATE open says, and passes over
    // where none is.)
    const Open* resetMeets(bool renamed) const
    {
        static const QSet<QString> names =
            NameSet({"td", "th", "tr", "tbody", "thead", "tfoot", "caption", "colgroup", "table", "template"});
        const bool templateOpen = counts_.value(QStringLiteral("template")) > 0;
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            const bool passed = o.space != TagSpace::Html && o.name == QLatin1String("template") && !templateOpen;
            if (o.renamed ? renamed : names.contains(o.name) && !passed)
                return &o;
        }
        return nullptr;
    }

    // Whether an HTML element of the kind of part the parser reads by name
    // (see partByName_) is open in the table's scope: a caption, a body
    // (or head or foot) or a row.
    bool partOpenByName() const
    {
        if (partByName_ == QLatin1String("caption") || partByName_ == QLatin1String("tr"))
            return inTableScope(partByName_);
        return inTableScope(QStringLiteral("tbody")) || inTableScope(QStringLiteral("thead"))
               || inTableScope(QStringLiteral("tfoot"));
    }

    // The nearest table part open, which decides how the parser reads a row
    // or cell; empty outside a table. (Or the part it takes an SVG or
    // MathML element for, see partReadByName().)
    QString tableMode() const { return partByName_.isEmpty() ? openTableMode() : partByName_; }

    // The nearest HTML table part open.
    QString openTableMode() const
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

    // Pops until the current node is one of the names (kept open); the
    // blocks left out before the parser that were opened in it (moved out
    // of the table) close too.
    void popUntil(std::initializer_list<const char*> names)
    {
        qsizetype k = qsizetype(stack_.size()) - 1;
        const auto found = [&](const Open& o) {
            const auto named = [&](const char* n) { return o.name == QLatin1String(n); };
            return o.space == TagSpace::Html
                   && (o.name == QLatin1String("template") || std::any_of(names.begin(), names.end(), named));
        };
        while (k >= 0 && !found(stack_[size_t(k)]))
            --k;
        // (Embeddings among what goes keep their markers, as where the
        // table's end tag closes them; the element kept is not among them.)
        truncateInTable(k + 1, false);
        if (k < 0)
            return;
        while (!unframed_.empty() && unframed_.back().depth >= stack_.size())
            unframed_.pop_back();
        // (So do the items and paragraphs open for the typed text only.)
        while (!ghostItems_.empty() && ghostItems_.back().depth >= stack_.size())
            ghostItems_.pop_back();
    }

    // Elements leave the stack as a table's tags close what stands in the
    // table: an embedding (APPLET, OBJECT, MARQUEE) among them keeps its
    // marker, which the parser clears only at the embedding's own end tag.
    void popInTable()
    {
        tableClosing_ = true;
        pop();
        tableClosing_ = false;
    }
    void truncateInTable(qsizetype size, bool closesLast = true)
    {
        // (A cell closing clears the list once, as below. Embeddings that
        // no cell's clearing follows keep their markers, all of them.)
        InnerMarkers inner;
        qint64 outermost = 0; // of those embeddings
        while (qsizetype(stack_.size()) > size) {
            const Open o = stack_.back();
            const bool cell = o.space == TagSpace::Html
                              && (o.name == QLatin1String("td") || o.name == QLatin1String("th")
                                  || o.name == QLatin1String("caption"));
            const bool last = closesLast && qsizetype(stack_.size()) - 1 == size;
            if (!cell && !last) {
                noteInner(inner, o, embeddings());
                if (o.space == TagSpace::Html && embeddings().contains(o.name))
                    outermost = o.id;
            }
            popInTable();
            if (cell) {
                clearInnerMarkers(inner, o.id);
                inner = {};
                outermost = 0;
            }
        }
        if (outermost != 0)
            clearInnerMarkers(inner, outermost);
    }

    static const QSet<QString>& embeddings()
    {
        static const QSet<QString> names = NameSet({"applet", "object", "marquee"});
        return names;
    }

    // Marker elements open above one that closes by its own end tag, which
    // clears the list once, to the last marker: theirs and its own stay.
    // (Their end tags reach them through SVG and MathML, where no element
    // of theirs has the name.)
    struct InnerMarkers {
        QStringList names; // the last opened first
        bool plain = true; // nothing else above it that bounds a scope
    };
    void noteInner(InnerMarkers& inner, const Open& o, const QSet<QString>& names) const
    {
        if (o.space == TagSpace::Html && names.contains(o.name))
            inner.names << o.name;
        else
            inner.plain = inner.plain && !scopeBoundary(o)
                          && (o.space == TagSpace::Html ? !markerElements().contains(o.name)
                                                        : !names.contains(o.name));
    }

    // Where the markers so left stand with no entry after them, the parser
    // is given the inner elements' end tags first: it then has none of
    // them, which would stop its adoption at a link's end tag that the typed
    // text's parser closes another way (and reopen nothing behind them).
    void clearInnerMarkers(const InnerMarkers& inner, qint64 closing)
    {
        // (Formatting after them the parser then has not: it is written
        // again where the typed text reopens it, as after any marker the
        // parser has not. Not a NOBR where one is open, nor a link where a
        // TEMPLATE is open whose content no start tag has made a table's or
        // a body's yet: the link's would make it a body's, where the typed
        // text's text leaves it as it is. One link at most: where the parser
        // has another open before it, the link's tag, written again, closes
        // that one, which is then given again for the typed text's text in
        // it (see shutLinkBeyondDeadMarker()). Only the links after the typed
        // text's last marker count: its reconstruction reaches no further,
        // and a clearing that lets it takes those links out of its list
        // first.)
        const qsizetype own = entryIndex(closing + 1);
        const bool nobrOpen = counts_.value(QStringLiteral("nobr")) > 0;
        int links = 0;
        if (inner.names.isEmpty() || !inner.plain || own < 0 || !parserMarker(list_[size_t(own)])
            || !std::all_of(list_.cbegin() + own, list_.cend(), [&](const Entry& e) {
                   links = e.marker ? 0 : links + (e.name == QLatin1String("a"));
                   return e.marker ? parserMarker(e) || e.dead
                                   : !e.open && !e.unsaid && !e.tag.isEmpty()
                                         && (!nobrOpen || e.name != QLatin1String("nobr"));
               })
            || links > 1
            || (links == 1 && unstartedTemplates_ > 0))
            return;
        // (Only where each marker left is one of theirs, the last of theirs
        // cleared: one left by an element that a table's tags closed would
        // stay the parser's last. One the parser has not, which it was
        // given the end tag of before, stands in neither reading's way.)
        const auto markers = std::count_if(list_.cbegin() + own + 1, list_.cend(), parserMarker);
        if (markers + 1 != std::count_if(inner.names.cbegin(), inner.names.cend(),
                                         [](const QString& name) { return markerElements().contains(name); }))
            return;
        for (const QString& name : inner.names)
            before += QStringLiteral("</") + name + QLatin1Char('>');
        for (size_t e = size_t(own); e < list_.size(); ++e) {
            list_[e].dead = list_[e].marker;
            list_[e].unsaid = !list_[e].marker;
        }
    }

    // The element at k closes by its own end tag, and what stands above it
    // with it (see InnerMarkers).
    void closeClearingOnce(qsizetype k)
    {
        static const QSet<QString> inTemplate = NameSet({"applet", "object", "marquee", "td", "th", "caption", "table"});
        const Open closing = stack_[size_t(k)];
        InnerMarkers inner;
        for (qsizetype j = qsizetype(stack_.size()) - 1; j > k && inner.plain; --j)
            noteInner(inner, stack_[size_t(j)], closing.name == QLatin1String("template") ? inTemplate : embeddings());
        // (In a TEMPLATE that a table's part began, only in the part that
        // began it, a cell after a cell, or a caption after a body, which
        // the parser reads as in a table.)
        static const QSet<QString> cells = NameSet({"td", "th"});
        static const QSet<QString> bodies = NameSet({"tbody", "thead", "tfoot"});
        const auto begun = [&](const QString& name) {
            return name == closing.first || (cells.contains(name) && cells.contains(closing.first))
                   || (name == QLatin1String("caption") && bodies.contains(closing.first));
        };
        // (Or where they are all embeddings, whose end tags it reads as a
        // body's in each of those modes but a column's.)
        const bool embeddingsOnly = closing.first != QLatin1String("col")
                                    && std::all_of(inner.names.cbegin(), inner.names.cend(),
                                                   [](const QString& name) { return embeddings().contains(name); });
        inner.plain = inner.plain
                      && (!closing.tableContent || embeddingsOnly
                          || (qsizetype(stack_.size()) > k + 1 && begun(stack_[size_t(k) + 1].name)
                              && (inTemplate.contains(closing.first) || tableRows().contains(closing.first))));
        keepMarkers_ = true;
        truncate(k + 1);
        keepMarkers_ = false;
        truncate(k);
        clearInnerMarkers(inner, closing.id);
    }

    void htmlEnd(const QString& tag)
    {
        if (tag == QLatin1String("br")) {
            reconstruct(-1); // read as <br>
            return;
        }
        if (tableParts().contains(tag) || tag == QLatin1String("table")) {
            // Read on as an SVG or MathML element's caption, body or row
            // says, it closes nothing where no HTML one is open in the table.
            if (!partByName_.isEmpty()) {
                if (!partOpenByName())
                    return;
                partByName_.clear();
            }
            // A table's end tag, where no table is open in its scope (in a
            // TEMPLATE read as a table's, or round rows the parser opened
            // outside any), closes the row, body or caption it is read in,
            // and no cell.
            if (tag == QLatin1String("table") && tableScopeAt(tag) < 0) {
                static const QSet<QString> closed = NameSet({"caption", "tr", "tbody", "thead", "tfoot"});
                const QString mode = openTableMode();
                if (mode == QLatin1String("td") || mode == QLatin1String("th"))
                    return;
                qsizetype outermost = -1;
                for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
                    const Open& o = stack_[size_t(k)];
                    if (o.space == TagSpace::Html && closed.contains(o.name))
                        outermost = k;
                    if (o.space == TagSpace::Html
                        && (o.name == QLatin1String("html") || o.name == QLatin1String("template")))
                        break;
                }
                if (outermost >= 0)
                    truncateInTable(outermost);
                return;
            }
            // Closes the nearest such element in the table.
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
                const Open& o = stack_[size_t(k)];
                if (o.space == TagSpace::Html && o.name == tag) {
                    truncateInTable(k);
                    return;
                }
                // A table's end tag closes the caption it is read in first,
                // whether a table is open round it or not (in a TEMPLATE).
                if (tag == QLatin1String("table") && o.space == TagSpace::Html && o.name == QLatin1String("caption")) {
                    truncateInTable(k);
                    continue;
                }
                if (o.space == TagSpace::Html && (o.name == QLatin1String("html") || o.name == QLatin1String("template")
                                               || (tag != QLatin1String("table") && o.name == QLatin1String("table"))))
                    return;
            }
            return;
        }
        if (tag == QLatin1String("applet") || tag == QLatin1String("object") || tag == QLatin1String("marquee")) {
            // Looked for in the table's scope (see closeClearingOnce()).
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0 && counts_.value(tag) > 0; --k) {
                const Open& o = stack_[size_t(k)];
                if (o.space == TagSpace::Html && o.name == tag) {
                    closeClearingOnce(k);
                    return;
                }
                if (o.space == TagSpace::Html
                    && (o.name == QLatin1String("table") || o.name == QLatin1String("template") || o.name == QLatin1String("html")))
                    return;
            }
            return;
        }
        if (scoped().contains(tag) || IsHeadingName(tag)) {
            size_t item = 0;
            if (const qint64 block = ghostBlockReached(tag, item)) {
                closeGhostBlock(block, item);
                stoppedByUnframed_ = true; // (the parser would close another)
            } else
                popTo(tag, tag == QLatin1String("p")); // a paragraph's in a button's scope
            return;
        }
        anyOtherEnd(tag);
    }

    // Any other end tag closes its element unless a special one is nearer.
    void anyOtherEnd(const QString& tag)
    {
        // The parser tells the elements it does not know apart by no name:
        // the end tag of one closes the nearest other.
        const bool unknown = unknownToParser(tag);
        if (counts_.value(tag) == 0 && !(unknown && unknownOpen_ > 0))
            return;
        // A block left out before the parser stops it as the block would.
        const size_t stop = innermostUnframed();
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            if (size_t(k) < stop) {
                stoppedByUnframed_ = true;
                return;
            }
            if (o.space == TagSpace::Html && (o.name == tag || (unknown && unknownToParser(o.name)))) {
                truncate(k);
                return;
            }
            if (special(o))
                return;
        }
    }

    // Whether an element of the name closes by the end tag: its own, or any
    // heading's for a heading.
    static bool closedBy(const QString& name, const QString& tag)
    {
        return name == tag || (IsHeadingName(tag) && IsHeadingName(name));
    }

    static bool unknownToParser(const QString& name)
    {
        return gumbo_tag_enum(name.toUtf8().constData()) == GUMBO_TAG_UNKNOWN;
    }

    // Whether the entry is a marker the parser has too: not one it cleared
    // (see Entry::dead).
    static bool parserMarker(const Entry& e) { return e.marker && !e.dead; }

    // Whether the last entry of the name stands behind markers, all of them
    // ones the parser has not.
    bool behindOwnMarkers(const QString& tag) const
    {
        bool behind = false;
        for (qsizetype k = qsizetype(list_.size()) - 1; k >= 0; --k) {
            const Entry& e = list_[size_t(k)];
            if (parserMarker(e))
                return false;
            behind = behind || e.marker;
            if (!e.marker && e.name == tag)
                return behind;
        }
        return false;
    }

    // How many elements of the stack stand below the innermost block that is
    // open but left out before the parser; 0 for none.
    size_t innermostUnframed()
    {
        while (!unframed_.empty() && !alive(unframed_.back()))
            unframed_.pop_back();
        return unframed_.empty() ? 0 : unframed_.back().depth;
    }

    // Whether the end tag was meant for a formatting start tag that went. (A
    // link's start tag closes one too, and it goes even out of scope.)
    bool matchesPhantom(const QString& tag, bool linkStart = false)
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
        // (Out of scope, the typed text's parser ignores the end tag, and
        // the element stays.)
        if (!closeInPhantom(it->back()) || linkStart) {
            phantomPlaces_.remove(it->back());
            it->pop_back();
        }
        return true;
    }

    // Whether the formatting start tag that went last, still open, stands
    // above the element open last: the typed text's element open last.
    bool phantomOpenLast() const
    {
        for (size_t p = phantoms_.size(), seen = 0; p > 0 && seen < 64; --p, ++seen)
            if (const auto place = phantomPlaces_.constFind(phantoms_[p - 1].first); place != phantomPlaces_.cend())
                return place->first == stack_.size() && place->second == (stack_.empty() ? 0 : stack_.back().id);
        return false;
    }

    // A formatting start tag that went, with where it would have stood.
    void addPhantom(const QString& tag)
    {
        const qint64 serial = ++serial_;
        phantoms_.push_back({serial, tag});
        phantomsByName_[tag].push_back(serial);
        phantomPlaces_.insert(serial, {stack_.size(), stack_.empty() ? 0 : stack_.back().id});
    }

    // The end tag of a formatting element that went closes what was opened
    // in it, as the parser's adoption does: what stands above the last
    // special element opened in it (an SVG among them, whose text would be
    // hidden); the parser is given their end tags. The special elements stay
    // open, one adoption round each (the rounds' copies of the element go
    // with what stands above the last). Whether the element is out of
    // scope, where the end tag is ignored.
    bool closeInPhantom(qint64 serial)
    {
        const auto place = phantomPlaces_.value(serial);
        const size_t depth = place.first;
        if (depth == stack_.size() || !placeOpen(depth, place.second))
            return false; // (nothing opened in it, or closed)
        // The blocks left out before the parser that were opened in it (the
        // last 64 are looked at) are the typed text's special elements too.
        innermostUnframed();
        std::vector<size_t> blocks;
        for (size_t u = unframed_.size(); u > 0 && blocks.size() < 64 && unframed_[u - 1].depth >= depth; --u)
            if (unframed_[u - 1].serial > serial && alive(unframed_[u - 1]))
                blocks.push_back(u - 1);
        if (boundedAbove(depth))
            return true;
        size_t cut = depth; // what stands from here closes
        size_t rounds = blocks.size();
        for (size_t k = depth; k < stack_.size(); ++k)
            if (special(stack_[k])) {
                cut = k + 1;
                ++rounds;
            }
        // (After eight rounds the adoption stops, with nothing closed.)
        if (rounds >= 8)
            return false;
        std::vector<size_t> lifted;
        for (const size_t u : blocks)
            if (unframed_[u].depth >= cut)
                lifted.push_back(u);
        closeUnsaid(cut);
        for (const size_t u : lifted)
            placeBlock(unframed_[u], std::min(cut, stack_.size()));
        return false;
    }

    // Calls f(depth, parent) with where each paragraph and item open for the
    // typed text only stands (the last 64 paragraphs), which f may change.
    template <class F>
    void forEachGhostPlace(F f)
    {
        for (Ghost& ghost : ghostItems_)
            f(ghost.depth, ghost.parent);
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
                // The parser's adoption stops at the last marker, or at the
                // list's end: the end tag is ignored, whatever is open. Its
                // entry behind markers it was not given, it would not stop:
                // it is not given the end tag.
                if (round == 0 && behindOwnMarkers(tag))
                    stoppedByUnframed_ = true;
                return;
            }
            // One that a block left out before the parser keeps open for the
            // typed text, out of its scope there: the typed text's parser
            // ignores the end tag. The parser takes the entry out, or, where
            // it reopened the element in scope, is not given the end tag.
            // (A link's start tag it is given: its adoption goes on.)
            if (round == 0 && endAt_ >= 0 && keptOutOfScope(list_[size_t(e)].serial)) {
                if (list_[size_t(e)].open)
                    stoppedByUnframed_ = true;
                else
                    list_[size_t(e)].unsaid = true;
                return;
            }
            if (!list_[size_t(e)].open) {
                // (One the parser has no entry for: the end tag would take
                // another of its own out, or close one.)
                if (round == 0 && list_[size_t(e)].unsaid)
                    stoppedByUnframed_ = true;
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
            // (An adoption follows: it can put the block back in the link,
            // unless its element was opened in the block, by its own tag.)
            std::erase_if(closesFound_, [&](qsizetype begin) {
                return stack_[size_t(k)].begin <= begin || !unframedBelow(begin, size_t(k));
            });
            // A paragraph, list item or heading open for the typed text only
            // (see Ghost), opened in it, is the typed text's block: it moves
            // out of the element, where the element stood.
            // (So it is where only elements that are neither blocks nor
            // formatting stand between: the adoption takes them out.)
            // (Past formatting elements too: the copies of those hold it, in
            // the one nearest it, and what is neither closes.)
            const qint64 parent = k > 0 ? stack_[size_t(k) - 1].id : 0;
            size_t passed = size_t(k) + 1;
            while (passed < stack_.size() && passed - size_t(k) <= 64 && !special(stack_[passed]))
                ++passed;
            struct Held {
                size_t* depth;
                qint64* in;
                qint64 copy; // the formatting element whose copy holds it
            };
            std::vector<Held> held;
            forEachGhostPlace([&](size_t& depth, qint64& in) {
                if (depth <= size_t(k) || depth > passed || in != stack_[depth - 1].id)
                    return;
                size_t j = depth - 1;
                while (j > size_t(k) && entryIndex(stack_[j].entry) < 0)
                    --j;
                if (j > size_t(k)) {
                    held.push_back({&depth, &in, stack_[j].id});
                } else {
                    depth = size_t(k);
                    in = parent;
                }
            });
            qsizetype block = k + 1;
            while (block < qsizetype(stack_.size()) && !special(stack_[size_t(block)]))
                ++block;
            if (liftUnframed(k, block, round == 0)) {
                if (const qsizetype again = entryIndex(serial); again >= 0)
                    eraseEntry(again);
                return;
            }
            if (block == qsizetype(stack_.size())) {
                // So do such items and paragraphs opened above it: the
                // typed text's adoption takes them out, and they stay open
                // where it stood, in the copies of the formatting between.
                forEachGhostPlace([&](size_t& depth, qint64& in) {
                    if (depth > size_t(k) + 1 && placeOpen(depth, in)) {
                        depth = size_t(k);
                        in = parent;
                    }
                });
                truncate(k);
                if (const qsizetype again = entryIndex(serial); again >= 0)
                    eraseEntry(again);
                return;
            }
            // The elements between it and the block: formatting ones are
            // reopened inside the block (at most three), others close.
            const qsizetype oldBlock = block;
            int counter = 0;
            for (qsizetype j = block - 1; j > k; --j) {
                const qsizetype inList = entryIndex(stack_[size_t(j)].entry);
                if (++counter > 3 && inList >= 0) { // every element counts
                    eraseEntry(inList); // (its element stays open, as the parser leaves it)
                    stack_[size_t(j)].aside = true;
                } else if (inList < 0) {
                    eraseAt(j);
                    --block;
                }
            }
            // It closes, and a copy of it opens inside the block.
            const qint64 blockId = stack_[size_t(block)].id;
            for (const Held& h : held)
                for (size_t j = std::min(*h.depth, stack_.size()), seen = 0; j > 0 && seen < 64; --j, ++seen)
                    if (stack_[j - 1].id == h.copy) {
                        *h.depth = j - 1; // (the element at k goes below it)
                        *h.in = h.copy;
                        break;
                    }
            const size_t erased = size_t(oldBlock - block);
            Open copy = stack_[size_t(k)];
            copy.id = ++serial_;
            stack_.erase(stack_.begin() + k);
            --block;
            stack_.insert(stack_.begin() + block + 1, copy);
            // What the block held moves into the copy: a block left out
            // before the parser, opened in it, now stands in the copy, and
            // the ones above it keep their places; so does a paragraph or
            // item open for the typed text only. (Those above stand lower by
            // the elements that closed.)
            moveUnframed(size_t(block) + 2 + erased, erased, blockId, copy.id);
            forEachGhostPlace([&](size_t& depth, qint64& parent) {
                if (parent == blockId && depth == size_t(block) + 2 + erased) {
                    depth = size_t(block) + 2;
                    parent = copy.id;
                } else if (depth > size_t(block) + 2 + erased) {
                    depth -= erased;
                }
            });
        }
    }

    // The blocks left out before the parser that stand above `from` elements
    // (the last 64 of them) once elements below them left the stack: they
    // stand `by` places lower, and those opened in `parent` stand in
    // `newParent`. (In the adoption of formatting, a copy of the element
    // takes the block's content, and with it the blocks opened in it.)
    void moveUnframed(size_t from, size_t by, qint64 parent, qint64 newParent, const Entry* removedLink = nullptr,
                      qint64 removedId = 0)
    {
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64; --u, ++seen) {
            Unframed& b = unframed_[u - 1];
            if (b.depth < from)
                break;
            b.depth -= by;
            if (removedLink)
                markRemoved(b, *removedLink, removedId);
            if (b.parent == parent)
                b.parent = newParent;
        }
    }

    // A link the parser closed (see Entry::shut), open at `at`: the typed
    // text's adoption of it (at its end tag or another link's start tag)
    // closes what stands above the last special element opened in it, as
    // for a formatting start tag that went (see closeInPhantom()). The
    // parser, which has no link, would not: it is given their end tags.
    // (Only 64 elements are looked at above it.)
    void closeInShutLink(const Entry& link, size_t at)
    {
        if (!link.shut || stack_.size() - at > 65 || innermostUnframed() > at)
            return;
        size_t cut = at + 1, rounds = 0;
        for (size_t k = cut; k < stack_.size(); ++k)
            if (special(stack_[k])) {
                cut = k + 1;
                ++rounds;
            }
        if (rounds < 8)
            closeUnsaid(cut);
    }

    // A link kept open for the typed text by a block left out before the
    // parser (the parser closed it, and may have opened it again), or by a
    // marker the parser cleared, that a new link's tag takes out, holds what
    // was opened in it, the table the new one stands in among it. (A shut one
    // that a table's tags closed since holds nothing; one reopened since, a
    // copy in the table's place, holds what stands above its element
    // `since`.)
    void holdOpenedIn(const Entry& outer, qint64 since)
    {
        const qint64 serial = outer.serial;
        const bool keptOpen = keptForTypedText(serial);
        if (!outer.kept || !((outer.shut && outer.open) || keptOpen))
            return;
        if (keptOpen)
            since = serial; // (the element the parser reopened is the typed text's own)
        // (What stands in the outermost element opened in it stands
        // in it.)
        qsizetype held = -1;
        bool table = false; // (the typed text's link is out of the table's scope)
        for (qsizetype k = qsizetype(stack_.size()) - 1;
             k >= 0 && qsizetype(stack_.size()) - k <= 64 && stack_[size_t(k)].id > since; --k)
            if (const Open& o = stack_[size_t(k)]; o.entry != serial) {
                held = k;
                table = table || (o.space == TagSpace::Html && o.name == QLatin1String("table"));
            }
        if (held >= 0 && table) {
            holdLink(stack_[size_t(held)], outer);
            // (Kept by an item, the link is not on the stack: the
            // outermost block left out that was opened in it, below
            // that element, holds what follows the element too.)
            if (keptByItem(serial)) {
                innermostUnframed();
                qsizetype outermost = -1;
                for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64 && unframed_[u - 1].serial > serial;
                     --u, ++seen)
                    if (alive(unframed_[u - 1]) && unframed_[u - 1].depth <= size_t(held))
                        outermost = qsizetype(u) - 1;
                if (outermost >= 0)
                    removedLinks_ = markRemoved(unframed_[size_t(outermost)], outer) || removedLinks_;
            }
        }
    }

    // The id of the entry's element, where it is open (of the last 64);
    // else the entry's serial.
    qint64 openedSince(qint64 serial) const
    {
        const qsizetype k = recentElement(serial);
        return k >= 0 ? stack_[size_t(k)].id : serial;
    }

    // The link the page keeps below the element of the entry `link` and
    // above `from` elements (see keptLinkBetween()); 0 for none.
    qint64 keptLinkBelow(size_t from, qint64 link) const
    {
        const qsizetype at = link != 0 ? recentElement(link) : -1;
        return at >= qsizetype(from) ? keptLinkBetween(from, size_t(at)) : 0;
    }

    // Where the entry's element is open in scope (no element that bounds a
    // scope above it); -1 where it is not.
    qsizetype inScopeAt(qint64 serial) const
    {
        qsizetype k = qsizetype(stack_.size()) - 1;
        while (k >= 0 && !scopeBoundary(stack_[size_t(k)]) && stack_[size_t(k)].entry != serial)
            --k;
        return k >= 0 && stack_[size_t(k)].entry == serial ? k : -1;
    }

    // The element stands in the link (see Open::heldLink).
    void holdLink(Open& o, const Entry& link)
    {
        o.heldLink = link.tag;
        o.heldLinkCost = link.cost;
        heldLinks_ = true;
    }

    // The block stands in the link, which left the stack without closing
    // (see Unframed::removedLink), unless it stands in another already.
    // Whether it does now.
    static bool markRemoved(Unframed& b, const Entry& link, qint64 id = 0)
    {
        return markRemoved(b, link.tag, link.cost, link.kept, id);
    }
    static bool markRemoved(Unframed& b, const QString& tag, qsizetype cost, bool kept, qint64 id = 0)
    {
        if (!b.removedLink.isEmpty())
            return false;
        b.removedLink = tag;
        b.removedId = id;
        b.removedCost = cost;
        b.removedKept = kept;
        return true;
    }

    // Where the block left out before the parser with the serial stands in
    // unframed_, while it is open; -1 otherwise.
    qsizetype openUnframed(qint64 serial) const
    {
        const auto it = std::lower_bound(unframed_.cbegin(), unframed_.cend(), serial,
                                         [](const Unframed& u, qint64 s) { return u.serial < s; });
        return it != unframed_.cend() && it->serial == serial && alive(*it) ? it - unframed_.cbegin() : -1;
    }

    // The block stands above `depth` elements of the stack as it is now.
    void placeBlock(Unframed& block, size_t depth)
    {
        block.depth = depth;
        block.parent = depth == 0 ? 0 : stack_[depth - 1].id;
    }

    // A block left out before the parser, opened in the formatting element at
    // `k` below the element at `block` (the stack's size for none), is where
    // the parser closes it: the element goes, and the block and what was
    // opened in it stay open where the element stood. (Only the blocks
    // opened last are followed, so that the work stays bounded.)
    bool liftUnframed(qsizetype k, qsizetype block, bool firstRound)
    {
        const qint64 own = stack_[size_t(k)].entry;
        innermostUnframed();
        if (unframed_.empty() || unframed_.back().depth <= size_t(k))
            return false;
        std::vector<size_t> lifted;
        for (size_t u = unframed_.size(); u > 0 && lifted.size() < 64 && unframed_[u - 1].depth > size_t(k); --u)
            if (alive(unframed_[u - 1]))
                lifted.push_back(u - 1);
        if (lifted.empty() || unframed_[lifted.back()].depth > size_t(block))
            return false;
        // With no special element above it, the parser closes everything
        // opened in the formatting element (the parser's adoption closes
        // what the block holds as well), a drawing among them.
        const bool none = block == qsizetype(stack_.size());
        std::vector<qsizetype> erased; // below the block, highest first
        std::vector<Entry> kept;
        std::vector<qint64> copies; // (see below)
        // The typed text's own blocks: each round of its adoption counts
        // the elements up to the next.
        std::vector<std::pair<size_t, qsizetype>> blocks; // depth, begin
        for (const size_t u : lifted)
            if (unframed_[u].depth <= size_t(block))
                blocks.emplace_back(unframed_[u].depth, unframed_[u].begin);
        // (So are the items open for it only, which hold the blocks left out
        // in them: where one stands, its round begins with it.)
        for (size_t g = ghostItems_.size(), seen = 0; !blocks.empty() && g > 0 && seen < 64; --g, ++seen)
            if (const Ghost& ghost = ghostItems_[g - 1]; ghost.begin >= 0 && ghost.depth > size_t(k)
                                                          && ghost.depth <= size_t(block)
                                                          && placeOpen(ghost.depth, ghost.parent))
                blocks.emplace_back(ghost.depth, ghost.begin);
        std::sort(blocks.begin(), blocks.end());
        // The paragraphs and items open for the typed text only, which hold
        // such blocks, move with them (from where they stand before the
        // adoption takes anything out).
        std::vector<std::pair<size_t*, qint64*>> ghosts;
        forEachGhostPlace([&](size_t& depth, qint64& in) {
            if (depth > size_t(k) && placeOpen(depth, in))
                ghosts.emplace_back(&depth, &in);
        });
        if (none) {
            copies = forgetBeyondThree(k, blocks);
        } else {
            erased = adoptBelow(k, block, blocks, kept);
        }
        // Out of the formatting element, the block is out of a link that
        // left the stack in it too: the link closes where the block starts.
        // (Not where what the block moves into stands in that link, opened
        // after it: a block left out below the formatting element, or, in
        // the adoption's first round (a later one moved it), the element
        // below it on the stack, which stands in the element that was open
        // above the link when it left; unless that is a table's, which puts
        // the block before the table.)
        qint64 below = 0;
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64 && unframed_[u - 1].depth >= size_t(k); --u, ++seen)
            if (unframed_[u - 1].depth == size_t(k) && alive(unframed_[u - 1])) {
                below = unframed_[u - 1].serial;
                break;
            }
        if (Unframed& outermost = unframed_[lifted.back()];
            !outermost.removedLink.isEmpty()
            && (outermost.removedId == 0
                || (below < outermost.removedId
                    && (k == 0 || !firstRound || tableRows().contains(stack_[size_t(k) - 1].name)
                        || !inRemovedLinkBelow(k, outermost.removedLink))))) {
            linkMendsFound.insert(outermost.begin, false);
            outermost.removedLink.clear();
        }
        eraseAt(k);
        // The later rounds take out elements too, each where the stack then
        // stood: a block above them stands lower.
        std::vector<qsizetype> later;
        if (none)
            truncate(k);
        else
            later = adoptPast(block - 1 - qsizetype(erased.size()));
        // (One that the parser's rounds closed round stays open, special as
        // it is, above what they left.)
        const auto lowered = [&](size_t was) {
            const auto below = std::count_if(erased.cbegin(), erased.cend(), [&](qsizetype j) { return size_t(j) < was; });
            size_t depth = was - 1 - size_t(below);
            for (const qsizetype j : later)
                depth -= size_t(j) < depth;
            return std::min(none ? size_t(k) : depth, stack_.size());
        };
        for (const size_t u : lifted)
            placeBlock(unframed_[u], lowered(unframed_[u].depth));
        for (const auto& [place, in] : ghosts) {
            *place = lowered(*place);
            *in = *place == 0 ? 0 : stack_[*place - 1].id;
        }
        openAfter(kept);
        if (const qsizetype e = entryIndex(own); e >= 0 && !copies.empty() && endAt_ >= 0)
            eraseEntry(e); // (its own entry goes: the end tag's)
        if (!copies.empty() && endAt_ >= 0 && onlyClosed(copies)) {
            // The typed text's adoption keeps the formatting nearest its
            // block open round the block, which the parser closed: the
            // parser reopens its entries, given an empty control after the
            // end tag, and the blocks stand in them. (Only where they are
            // all that it would reopen.)
            const size_t at = stack_.size();
            QString given;
            std::swap(given, before);
            const bool reopened = reconstruct(endAt_);
            std::swap(given, before);
            after += given;
            if (reopened)
                after += QStringLiteral("<input>");
            for (const size_t u : lifted)
                if (unframed_[u].depth == at && stack_.size() > at)
                    placeBlock(unframed_[u], stack_.size());
        }
        return true;
    }

    // The first round of the parser's adoption of the formatting element at
    // k, whose block is at `block`, where blocks left out before it stand
    // between the two (`blocks`: their depths, in order, and where their
    // start tags begin): of the elements between k and the parser's block,
    // those not formatting close, and formatting beyond the three nearest
    // the block loses its entry (its element stays open, as the parser
    // leaves it). One whose entry the parser drops and the typed text keeps
    // (within three of the next of its own blocks) is in `kept`, to be
    // opened again after the end tag. What was erased, from the highest.
    std::vector<qsizetype> adoptBelow(qsizetype k, qsizetype block,
                                      const std::vector<std::pair<size_t, qsizetype>>& blocks,
                                      std::vector<Entry>& kept)
    {
        std::vector<qsizetype> erased;
        const qsizetype blockBegin = stack_[size_t(block)].begin; // (before elements below it go)
        size_t next = blocks.size(); // the first of the blocks above j
        int counter = 0;
        for (qsizetype j = block - 1; j > k; --j) {
            ++counter;
            while (next > 0 && blocks[next - 1].first > size_t(j))
                --next;
            const qsizetype e = entryIndex(stack_[size_t(j)].entry);
            if (e >= 0 && counter <= 3)
                continue;
            if (e < 0) {
                eraseAt(j);
                erased.push_back(j);
                continue;
            }
            // Beyond three, the parser takes the entry out and leaves the
            // element open.
            if (next < blocks.size() && qsizetype(blocks[next].first) - j <= 3) {
                kept.push_back(list_[size_t(e)]);
                stack_[size_t(j)].leftBehind = list_[size_t(e)].name != QLatin1String("a");
                // Opened again before the left-out block, the link is still
                // beyond three where three or more stand between that block
                // and the parser's: it opens again before the parser's.
                if (list_[size_t(e)].name == QLatin1String("a"))
                    linkMendsFound.insert(block - qsizetype(blocks[next].first) >= 3 ? blockBegin : blocks[next].second,
                                          true);
            } else if (next < blocks.size() && list_[size_t(e)].name == QLatin1String("a")) {
                // Dropped by both, the link does not hold the left-out
                // block, which the typed text's adoption takes out of it
                // with what it holds: it closes where the block starts.
                closesFound_.push_back(blocks[next].second);
            }
            eraseEntry(e);
        }
        return erased;
    }

    // Opens again, for the parser, after the tag read, the formatting that
    // the typed text keeps open and the parser dropped (outermost first).
    void openAfter(const std::vector<Entry>& kept)
    {
        for (auto e = kept.rbegin(); e != kept.rend(); ++e) {
            if (qsizetype(stack_.size()) >= MaxSourceDepth)
                return;
            Entry entry = *e;
            entry.open = true;
            entry.unsaid = false;
            after += entry.tag;
            if (counted(entry))
                ++entries_;
            pushEntry(entry);
            stack_.push_back({entry.name, TagSpace::Html, false, entry.serial, ++serial_});
            ++counts_[entry.name];
        }
    }

    // A link's start tag behind a marker the parser cleared, in a link: the
    // parser closes the outer link and what stands above the last special
    // element opened in it (the blocks between go out of it, one adoption
    // round each), and reopens only the formatting. What else was open
    // stays open for the typed text, and its end tag would close what was
    // opened since: the parser is given the outer link's end tag first, then
    // those elements' start tags again.
    void reopenAboveOuterLink(qint64 outerSerial)
    {
        if (const std::optional<QString> tags = plainAbove(outerSerial, true, true); tags && !tags->isEmpty())
            before += QStringLiteral("</a>") + *tags;
    }

    // The parser's adoption of the outer link, at a link behind a marker it
    // cleared, in a link, where special elements stand above it (see
    // Open::parserAside): one round each, fewer than eight. Only the last 64
    // elements are looked at.
    void setAsideByOuterLink(qint64 outerSerial)
    {
        const qsizetype k = recentElement(outerSerial);
        std::vector<qsizetype> blocks;
        for (qsizetype j = qsizetype(stack_.size()) - 1; k >= 0 && j > k; --j)
            if (special(stack_[size_t(j)]))
                blocks.push_back(j);
        if (blocks.empty() || blocks.size() >= 8)
            return;
        // (Each round from the copy of the link in the last block.)
        qsizetype from = k;
        for (auto b = blocks.crbegin(); b != blocks.crend(); from = *b, ++b) {
            int counter = 0;
            for (qsizetype j = *b - 1; j > from; --j) {
                Open& o = stack_[size_t(j)];
                if (o.parserGone)
                    continue; // (not on the parser's stack)
                const bool listed = o.entry != 0 && !o.parserAside && recentEntry(o.entry) >= 0;
                if (++counter > 3 && listed) {
                    o.parserAside = true;
                    asideLinks_ = true;
                } else if (!listed) {
                    o.parserGone = true;
                }
            }
        }
    }

    // The start tags of the plain elements (neither special nor formatting)
    // open above the link with the serial, which the parser's adoption of the
    // link closes: those above the last block, where `blocks` (fewer than
    // eight, one adoption round each, which stay open), else none where a
    // block stands there. None where another element stands there either
    // (formatting only where `formatting`, and the parser reopens it: its
    // entry among the last 64), or where the link is not among the last 64
    // elements.
    std::optional<QString> plainAbove(qint64 serial, bool formatting, bool blocks) const
    {
        const qsizetype k = recentElement(serial);
        if (k < 0)
            return std::nullopt;
        // (Nor in a table's rows, a SELECT or a TEMPLATE, which read a link
        // otherwise.)
        static const QSet<QString> notPlain = NameSet({"select", "template", "table", "tbody", "thead", "tfoot", "tr"});
        QString tags;
        int rounds = 0;
        for (size_t j = size_t(k) + 1; j < stack_.size(); ++j) {
            const Open& o = stack_[j];
            const bool listed = o.entry != 0;
            if (o.space != TagSpace::Html || notPlain.contains(o.name) || IsFormattingName(o.name) != listed
                || (listed && (!formatting || recentEntry(o.entry) < 0)) || (special(o) && (!blocks || ++rounds >= 8)))
                return std::nullopt;
            if (special(o))
                tags.clear();
            else if (!listed)
                tags += QLatin1Char('<') + o.name + QLatin1Char('>');
        }
        return tags;
    }

    // A start tag before which the link open here closes (see linkMends):
    // before a block left out before the parser, or before the parser's own
    // block, it opens again inside what is open, where the parser's
    // adoption keeps it as the block's; before a block whose content the
    // adoption takes out of the link, it stays closed.
    void mendLinkBefore(qsizetype begin, qsizetype at)
    {
        const auto mend = linkMends.constFind(begin);
        if (mend == linkMends.cend())
            return;
        const qsizetype e = lastEntry(QStringLiteral("a"));
        if (e < 0 || !list_[size_t(e)].open)
            return;
        Entry link = list_[size_t(e)];
        before += QStringLiteral("</a>");
        closeFormatting(QStringLiteral("a"));
        if (!*mend || qsizetype(stack_.size()) >= MaxSourceDepth)
            return;
        reconstruct(at);
        link.open = true;
        link.unsaid = false;
        link.serial = ++serial_;
        before += link.tag;
        pushEntry(link);
        stack_.push_back({link.name, TagSpace::Html, false, link.serial, ++serial_});
        ++counts_[link.name];
    }

    // The parser's further rounds of an adoption whose first block is at b:
    // the formatting element's copy moves past each special element above
    // it (eight rounds in all), and the elements between two of them stay
    // only as copies of formatting, three at most; past the last, what
    // stands above closes. The places of what was taken out below the last
    // block, in order.
    std::vector<qsizetype> adoptPast(qsizetype b)
    {
        std::vector<qsizetype> erased;
        for (int round = 2; round <= 8; ++round) {
            qsizetype next = b + 1;
            while (next < qsizetype(stack_.size()) && !special(stack_[size_t(next)]))
                ++next;
            if (next == qsizetype(stack_.size())) {
                truncate(b + 1);
                return erased;
            }
            int counter = 0;
            for (qsizetype j = next - 1; j > b; --j) {
                const qsizetype e = entryIndex(stack_[size_t(j)].entry);
                if (++counter > 3 && e >= 0)
                    eraseEntry(e); // (the element stays open)
                else if (e < 0) {
                    eraseAt(j);
                    erased.push_back(j);
                    --next;
                }
            }
            b = next;
        }
        return erased;
    }

    // The formatting elements between the one closing at k and the blocks
    // left out before the parser above it (`blocks`: their depths, in order,
    // and where their start tags begin), each round of the typed text's
    // adoption taking those up to the next block: beyond the three nearest
    // that block, the adoption takes their entries out, and the parser,
    // which closes them all for want of a block, is given their end tags to
    // take them out too (only where no later entry has the name: it would
    // take that one). The entries of the three nearest (the typed text's
    // adoption keeps copies of them round the block).
    std::vector<qint64> forgetBeyondThree(qsizetype k, const std::vector<std::pair<size_t, qsizetype>>& blocks)
    {
        std::vector<qint64> within;
        qsizetype from = k + 1; // the first element of the round
        for (size_t b = 0; b < blocks.size() && b < 8; ++b) {
            const auto [depth, blockBegin] = blocks[b];
            int counter = 0;
            for (qsizetype j = qsizetype(std::min(depth, stack_.size())) - 1; j >= from; --j) {
                const qsizetype e = entryIndex(stack_[size_t(j)].entry);
                if (++counter <= 3 || e < 0) {
                    if (e >= 0)
                        within.push_back(stack_[size_t(j)].entry);
                    continue;
                }
                const Entry& entry = list_[size_t(e)];
                if (std::any_of(list_.begin() + e + 1, list_.end(),
                                [&](const Entry& f) { return !f.marker && f.name == entry.name; }))
                    continue;
                if (!entry.unsaid)
                    before += QStringLiteral("</") + entry.name + QLatin1Char('>');
                // The block's content is out of the link: it closes where the
                // block starts (see closesFound_).
                if (entry.name == QLatin1String("a"))
                    closesFound_.push_back(blockBegin);
                eraseEntry(e);
            }
            from = std::max(from, qsizetype(depth));
        }
        return within;
    }

    // Whether the entries closed after the last marker are those with the
    // serials, and only those.
    bool onlyClosed(const std::vector<qint64>& serials) const
    {
        size_t found = 0;
        for (size_t e = list_.size(); e > 0 && !list_[e - 1].marker; --e) {
            if (list_[e - 1].open)
                continue;
            if (std::find(serials.cbegin(), serials.cend(), list_[e - 1].serial) == serials.cend())
                return false;
            ++found;
        }
        return found == serials.size();
    }

    // Reopens the formatting elements that were closed, as far as the text
    // pays for it and the stack has room; the others are closed for good.
    // Whether it reopened any that the parser reopens itself (whose tags are
    // not written again).
    // (`adopted`: the tag's own adoption came first, and what is given
    // here reaches the parser before it.)
    bool reconstruct(qsizetype at, bool adopted = false)
    {
        const qint64 lastId = serial_;
        const bool reopened = reconstructEntries(at, adopted);
        reopenPhantoms(lastId);
        return reopened;
    }

    // The formatting start tags that went (the last 64) are the typed text's
    // entries: one closed since, after the last marker, the typed text's
    // parser opens again with the others, among them by its order.
    void reopenPhantoms(qint64 lastId)
    {
        qint64 marker = 0;
        for (size_t k = list_.size(); k > 0 && marker == 0; --k)
            if (list_[k - 1].marker)
                marker = list_[k - 1].serial;
        for (size_t p = phantoms_.size(), seen = 0; p > 0 && seen < 64 && phantoms_[p - 1].first > marker;
             --p, ++seen) {
            const qint64 serial = phantoms_[p - 1].first;
            const auto place = phantomPlaces_.constFind(serial);
            if (place == phantomPlaces_.cend() || placeOpen(place->first, place->second))
                continue;
            size_t depth = stack_.size();
            while (depth > 0 && stack_[depth - 1].id > lastId && stack_[depth - 1].entry > serial)
                --depth;
            phantomPlaces_[serial] = {depth, depth == 0 ? 0 : stack_[depth - 1].id};
        }
    }

    bool reconstructEntries(qsizetype at, bool adopted)
    {
        size_t from = list_.size();
        while (from > 0 && !list_[from - 1].marker && !list_[from - 1].open)
            --from;
        forgetBehindDeadMarker(from);
        if (from == list_.size())
            return false;
        qsizetype credit = ReopenAllowance + ReopenRate * std::max<qsizetype>(at, 0) - spent_;
        size_t keep = from;
        while (keep < list_.size() && qsizetype(stack_.size() + keep - from) < ReopenDepth
               && list_[keep].cost <= credit) {
            credit -= list_[keep].cost;
            ++keep;
        }
        for (int guard = 0; list_.size() > keep && guard < 2 * MaxSourceDepth; ++guard) {
            if (list_.back().unsaid) {
                eraseEntry(qsizetype(list_.size()) - 1); // the parser has none
                continue;
            }
            const QString tag = list_.back().name;
            before += QStringLiteral("</") + tag + QLatin1Char('>');
            // (Given before a tag whose own adoption came first here, the
            // end tag meets what was open before that adoption: the entry
            // goes, not an element without one that the adoption left open
            // last.)
            if (adopted && !list_.back().open)
                eraseEntry(qsizetype(list_.size()) - 1);
            else
                closeFormatting(tag);
        }
        // The parser reopens its own entries first, when it meets the tag
        // written for one it has not.
        keep = std::min(keep, list_.size());
        // A link without an address the page keeps is not written again
        // where the parser has another link's entry: its start tag would take
        // that one out (the typed text only reopens it, inside the other).
        // (What goes here is not the parser's: the answer holds throughout.
        // One behind a marker the typed text has, closed there, the tag
        // takes out for the parser as the typed text leaves it; one that a
        // block keeps open for the typed text is open round the reopened.)
        // (So is one open behind only markers the parser has not, which
        // the parser's adoption would close.)
        // (The last 64 entries are looked at.)
        bool parserLink = false, behindMarker = false, behindParserMarker = false;
        for (size_t k = list_.size(); k > 0 && !parserLink && list_.size() - k < 64; --k) {
            const Entry& e = list_[k - 1];
            behindMarker = behindMarker || e.marker;
            behindParserMarker = behindParserMarker || parserMarker(e);
            parserLink = !e.marker && !e.unsaid && e.name == QLatin1String("a")
                         && (!behindMarker || keptForTypedText(e.serial) || (e.open && !behindParserMarker));
        }
        // (It stands where it went, a formatting element that went: its end
        // tag closes what is opened in it from there on, an SVG among them.)
        std::vector<qint64> gone;
        for (size_t k = from; parserLink && k < keep; ++k)
            if (const Entry& e = list_[k]; e.unsaid && !e.kept && e.name == QLatin1String("a"))
                gone.push_back(e.serial);
        std::stable_partition(list_.begin() + qsizetype(from), list_.begin() + qsizetype(keep),
                              [](const Entry& e) { return !e.unsaid; });
        bool reopenedByParser = false;
        for (size_t k = from; k < keep; ++k) {
            while (k < keep && std::find(gone.cbegin(), gone.cend(), list_[k].serial) != gone.cend()) {
                addPhantom(QStringLiteral("a"));
                eraseEntry(qsizetype(k));
                --keep;
            }
            if (k == keep)
                break;
            Entry& e = list_[k];
            spent_ += e.cost;
            e.open = true;
            if (std::exchange(e.unsaid, false)) {
                if (e.name == QLatin1String("a"))
                    shutLinkBeyondDeadMarker(k);
                before += e.tag;
                e.shut = false;
            } else {
                reopenedByParser = true;
            }
            stack_.push_back({e.name, TagSpace::Html, false, e.serial, ++serial_});
            stack_.back().kept = e.kept;
            ++counts_[e.name];
        }
        return reopenedByParser;
    }

    // The entries before a marker that the parser cleared (see eraseAt())
    // are not opened again while the marker stands: the parser, which has no
    // marker there, would. It is given their end tags, which take them out
    // of its list.
    void forgetBehindDeadMarker(size_t& from)
    {
        const auto gone = [](const Entry& m) { return m.marker && m.dead; };
        if (from == 0 || !gone(list_[from - 1]))
            return;
        // (Through such markers, back to one the parser has, or to the 64th:
        // the entries behind those were forgotten on the way.)
        int markers = 0;
        for (qsizetype k = qsizetype(from) - 2; k >= 0 && (!list_[size_t(k)].marker || gone(list_[size_t(k)])); --k) {
            const Entry& e = list_[size_t(k)];
            if (e.marker && ++markers > 64)
                break;
            // (One open for the typed text only, which a block or a
            // paragraph keeps open, stays: see linkKeptByBlock().)
            if (e.open || e.marker || e.unsaid || keptForTypedText(e.serial))
                continue;
            // The parser takes the last entry of the name out: not this one
            // when another that it has follows it.
            const bool later = std::any_of(list_.begin() + k + 1, list_.end(), [&](const Entry& f) {
                return !f.marker && !f.unsaid && f.name == e.name;
            });
            if (later)
                continue;
            // The entry stays: an end tag that clears the typed text's list
            // to that marker brings it back for the typed text, which
            // reopens it then (the tag is written again).
            before += QStringLiteral("</") + e.name + QLatin1Char('>');
            list_[size_t(k)].unsaid = true;
        }
    }

    // The entry of a link beyond markers the parser cleared only (see
    // Entry::dead); -1 for none. (A closed link's entry that the parser has
    // not, after such a marker, is the one the typed text's adoption takes:
    // the parser's finds the link before it.)
    qsizetype linkBeyondDeadMarker() const
    {
        // Only so far back that the work stays bounded: beyond, the parser
        // reads the link as closing the outer one, and its text stays.
        bool beyond = false, seen = false;
        for (qsizetype k = qsizetype(list_.size()) - 1; k >= 0 && k >= qsizetype(list_.size()) - 64; --k) {
            const Entry& e = list_[size_t(k)];
            if (parserMarker(e))
                return -1;
            beyond = beyond || e.marker;
            if (!e.marker && e.name == QLatin1String("a")) {
                if (!seen && !beyond && e.unsaid && !e.open) {
                    seen = true;
                    continue;
                }
                if (beyond && e.unsaid && !e.open)
                    continue; // (the parser has none: its adoption takes the one before)
                return beyond ? k : -1;
            }
        }
        return -1;
    }

    // Text or an image whose nearest link that the page keeps is one the
    // parser closed (see Entry::shut), or one outside a block left out that
    // the parser does not reopen (see linkKeptByBlock()): the parser is
    // given the link's start tag again before it, and its end tag after it
    // (see regiven), as far as the text read pays for it.
    void regive(qsizetype at)
    {
        if ((!shutLinks_ && !keptLinks_ && !removedLinks_ && !heldLinks_) || regiven || inHiddenElement())
            return;
        QString tag;
        qsizetype cost = 0;
        // (A link that holds an element is the nearest; one that a block keeps
        // open is nearer than one below the block.)
        if (!heldLinks_ || !linkHolding(tag, cost)) {
            qsizetype e = keptLinks_ ? linkKeptByBlock() : -1;
            // (A block that stands in a link which left the stack is nearer
            // than a shut link below it: see linkRemovedRound().)
            if (e != -1 || !removedLinks_ || !linkRemovedRound(tag, cost)) {
                // (An item open for the typed text only stands above a shut
                // link: the nearer.)
                if (e == -1 && keptLinks_)
                    e = linkKeptByItem();
                if (e == -1 && shutLinks_)
                    e = shutLink();
                if (e < 0)
                    return;
                tag = list_[size_t(e)].tag;
                cost = list_[size_t(e)].cost;
            }
        }
        if (ReopenAllowance + ReopenRate * std::max<qsizetype>(at, 0) - spent_ < cost)
            return;
        spent_ += cost;
        before += tag;
        regiven = true;
        // The link the parser has open last, after its last marker, the tag
        // takes out of its list and stack: the parser is given it again after
        // the text, so that its end tag closes what was opened in it (an SVG,
        // whose text would be hidden) as the typed text's does.
        // (So where only plain elements and blocks, fewer than eight, stand
        // above it: the parser's adoption moves the blocks out of it, one
        // round each, and closes the plain elements. The link, given again,
        // stands in the last block, where the typed text's adoption will put
        // its copy, with the plain elements above that block.)
        // (The parser's last link: past a marker it cleared; not one it
        // closed, see Entry::shut. The last 64 entries are looked at.)
        restored.clear();
        qsizetype e = qsizetype(list_.size()) - 1;
        while (e >= 0 && qsizetype(list_.size()) - e <= 64 && !parserMarker(list_[size_t(e)])
               && (list_[size_t(e)].marker || list_[size_t(e)].name != QLatin1String("a")))
            --e;
        if (e < 0 || qsizetype(list_.size()) - e > 64 || list_[size_t(e)].marker || list_[size_t(e)].unsaid
            || list_[size_t(e)].shut)
            return;
        if (const std::optional<QString> plain = plainAbove(list_[size_t(e)].serial, true, true))
            restored = list_[size_t(e)].tag + *plain;
    }

    // A link written again at k, where the parser has the entry of another
    // open link behind a marker the typed text has and the parser not: the
    // parser's reading of the tag takes that link off its stack, where the
    // typed text keeps it open (see Entry::shut). Only the last 64 entries
    // and elements are looked at.
    void shutLinkBeyondDeadMarker(size_t k)
    {
        bool behindDead = false;
        for (size_t j = k, seen = 0; j > 0 && seen < 64; --j, ++seen) {
            Entry& f = list_[j - 1];
            if (f.marker) {
                if (parserMarker(f))
                    return;
                behindDead = true;
                continue;
            }
            if (f.unsaid || f.name != QLatin1String("a"))
                continue;
            if (!behindDead || !f.open || !f.kept)
                return;
            // (Whatever stands above it: the parser's adoption reopens the
            // formatting, closes the plain elements and moves a block out of
            // it.)
            for (size_t d = stack_.size(); d > 0; --d) {
                if (stack_.size() - d >= 64)
                    return;
                if (stack_[d - 1].entry == f.serial || scopeBoundary(stack_[d - 1]))
                    break;
            }
            f.shut = true;
            shutLinks_ = true;
            return;
        }
    }

    // Whether the parser's adoption of the entry's element would close an
    // element whose content is not shown: one is open above it, and no
    // special element (which would take what follows) is.
    bool closesHiddenElement(qint64 serial) const
    {
        if (!inHiddenElement())
            return false;
        bool hidden = false;
        for (size_t k = stack_.size(); k > 0; --k) {
            const Open& o = stack_[k - 1];
            if (o.entry == serial)
                return hidden;
            if (special(o))
                return false;
            hidden = hidden || (o.space == TagSpace::Html && hiddenElements().contains(o.name));
        }
        return false;
    }

    // Whether the element at k - 1 is a link the page keeps, which holds
    // the element at k (or the text, at the stack's end).
    bool holdsKeptLink(size_t k) const
    {
        const Open& o = stack_[k - 1];
        return o.name == QLatin1String("a") && o.kept && (!o.aside || k == stack_.size());
    }

    // The link that holds the element the text stands in (see Open::heldLink):
    // its start tag and cost. Only the last 64 elements are looked at, and
    // not beyond SVG and MathML, nor a link the page keeps (the nearer one).
    bool linkHolding(QString& tag, qsizetype& cost) const
    {
        for (size_t k = stack_.size(), seen = 0; k > 0 && seen < 64; --k, ++seen) {
            const Open& o = stack_[k - 1];
            if (o.space != TagSpace::Html || holdsKeptLink(k) || o.inRemovedLink)
                return false;
            if (!o.heldLink.isEmpty()) {
                tag = o.heldLink;
                cost = o.heldLinkCost;
                return true;
            }
        }
        return false;
    }

    // Walks the open elements from k down to `depth` (64 at most): false
    // where the text stands in SVG or MathML (nothing in them is shown), in
    // a link whose address the page keeps (the nearer one) or in one that
    // left the stack, which the parser has too; whether a cell is among them
    // goes to `cell`.
    bool walkToBlock(size_t& k, size_t depth, bool* cell) const
    {
        if (depth > k || stack_.size() - depth > 64)
            return false;
        for (; k > depth; --k) {
            const Open& o = stack_[k - 1];
            if (o.space != TagSpace::Html || holdsKeptLink(k) || o.inRemovedLink)
                return false;
            if (cell)
                *cell = *cell || o.name == QLatin1String("td") || o.name == QLatin1String("th")
                        || o.name == QLatin1String("caption");
        }
        return true;
    }

    // Text in a block left out before the parser that stands in a link which
    // left the stack without closing (see htmlStart()): the typed text's
    // parser puts it in the block, in the link; the parser, given no block,
    // where the link is not. The link's start tag and cost; false for none.
    // Only the last 64 elements and blocks are looked at.
    bool linkRemovedRound(QString& tag, qsizetype& cost)
    {
        innermostUnframed();
        size_t k = stack_.size();
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64; --u, ++seen) {
            const Unframed& block = unframed_[u - 1];
            if (!alive(block))
                continue;
            if (!walkToBlock(k, block.depth, nullptr))
                return false;
            // (A link the parser closed round it, which the typed text keeps
            // open, is nearer: see linkKeptByBlock().)
            if (block.link != 0 && recentEntry(block.link) >= 0)
                return false;
            if (block.removedLink.isEmpty())
                continue;
            if (!block.removedKept)
                return false;
            tag = block.removedLink;
            cost = block.removedCost;
            return true;
        }
        return false;
    }

    // Text in the last list item or definition open for the typed text
    // only (see Ghost), in what was opened at its place since: it stands in
    // the innermost link that was open in the item, which the parser
    // closed. Its entry, where the parser has none; -2 where the parser
    // reopens it itself; -1 for none. (Only the last 64 items and elements
    // are looked at.)
    qsizetype linkKeptByItem() const
    {
        for (size_t g = ghostItems_.size(), seen = 0; g > 0 && seen < 64; --g, ++seen) {
            const Ghost& ghost = ghostItems_[g - 1];
            if (!placeOpen(ghost.depth, ghost.parent))
                continue;
            // (What was opened there since stands in it too, but a link
            // the page keeps, SVG or MathML, or a cell.)
            size_t k = stack_.size();
            bool cell = false;
            if (!walkToBlock(k, ghost.depth, &cell) || cell)
                return -1;
            // (The last eight of what was open in it are looked at.)
            for (auto s = ghost.closedEntries.crbegin(), end = ghost.closedEntries.crend();
                 s != end && s - ghost.closedEntries.crbegin() < 8; ++s) {
                const qsizetype e = recentEntry(*s);
                if (e < 0 || list_[size_t(e)].name != QLatin1String("a"))
                    continue;
                const Entry& link = list_[size_t(e)];
                if (!link.kept || link.open)
                    return -1;
                return !link.unsaid ? -2 : !link.tag.isEmpty() ? e : -1;
            }
            return -1;
        }
        return -1;
    }

    // The entry of the shut link that the text stands in; -1 for none. Only
    // the last 64 elements are looked at, and not beyond SVG and MathML
    // (nothing in them is shown) nor a table whose parent left the stack (a
    // link that one in the table closed out of its scope): what the parser
    // puts before a table, and the table, stand in its parent.
    qsizetype shutLink() const
    {
        for (size_t k = stack_.size(), seen = 0; k > 0 && seen < 64; --k, ++seen) {
            const Open& o = stack_[k - 1];
            if (o.space != TagSpace::Html || o.inRemovedLink)
                return -1;
            if (o.name == QLatin1String("table") && o.parent != (k > 1 ? stack_[k - 2].id : 0)) {
                if (o.parentKept)
                    return -1;
                continue; // (a link it keeps not, or formatting: the nearest is further down)
            }
            if (!holdsKeptLink(k))
                continue;
            const qsizetype e = recentEntry(o.entry);
            return e >= 0 && list_[size_t(e)].shut ? e : -1;
        }
        return -1;
    }

    // Text in a block left out before the parser, in a link that another
    // block closed for the parser (one that closed the paragraph or list
    // item the link stood in, which the left-out block kept open for the
    // typed text, see keepUnframedOpen()): the parser reopens the link round
    // a table but not in its cells, and not at all once a tag took its entry
    // out, where the typed text still stands in it. The link's entry; -2
    // where such a link is the nearest and the parser reopens it itself, -1
    // for none. Only the last 64 elements and blocks are looked at.
    qsizetype linkKeptByBlock()
    {
        bool cell = false;
        size_t k = stack_.size();
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64; --u, ++seen) {
            const Unframed& block = unframed_[u - 1];
            if (!alive(block))
                continue;
            if (!walkToBlock(k, block.depth, &cell))
                return -1;
            if (block.link == 0)
                continue;
            qsizetype e = recentEntry(block.link);
            if (e < 0 && block.nextLink != 0)
                e = recentEntry(block.nextLink);
            if (e < 0 && block.outerLink != 0)
                e = recentEntry(block.outerLink);
            if (e < 0)
                continue; // (closed: the text stands in what holds the block)
            const Entry& link = list_[size_t(e)];
            if (link.open && link.shut)
                return -1; // (the block stands in it: see shutLink())
            return !link.open && !link.tag.isEmpty() && (cell || link.unsaid || behindParserMarker(e)) ? e : -2;
        }
        return -1;
    }

    // Whether the parser has a marker after the entry (of the next 64), so
    // that it does not reopen it.
    bool behindParserMarker(qsizetype e) const
    {
        for (qsizetype j = e + 1; j < qsizetype(list_.size()) && j - e <= 64; ++j)
            if (list_[size_t(j)].marker && parserMarker(list_[size_t(j)]))
                return true;
        return false;
    }

    // An attribute's value as the parser reads it, character references
    // read; a scheme that no link keeps for none.
    QString decodedAttribute(const TagRead& t, QLatin1StringView name) const
    {
        if (!t.has(name))
            return QStringLiteral("x:");
        const QString v = t.attribute(name);
        if (!v.contains(QLatin1Char('&')))
            return v;
        // The tag alone, read by the parser.
        const ParsedHtml parsed(given(t).toUtf8(), ParsedHtml::As::DivContent);
        QString read = QStringLiteral("x:");
        if (const GumboNode* root = parsed.root();
            root && root->type == GUMBO_NODE_ELEMENT && root->v.element.children.length > 0) {
            const auto* a = static_cast<const GumboNode*>(root->v.element.children.data[0]);
            if (a->type == GUMBO_NODE_ELEMENT)
                if (const GumboAttribute* href = gumbo_get_attribute(&a->v.element.attributes, name.data()))
                    read = QString::fromUtf8(href->value);
        }
        return read;
    }

    qsizetype lastEntry(const QString& tag) const
    {
        for (qsizetype k = qsizetype(list_.size()) - 1; k >= 0 && !list_[size_t(k)].marker; --k)
            if (list_[size_t(k)].name == tag)
                return k;
        return -1;
    }

    // (A serial not in the list, as most asked for are once their entries
    // went, is answered at once: the list grows with the text.)
    qsizetype entryIndex(qint64 serial) const
    {
        if (serial == 0 || !listed_.contains(serial))
            return -1;
        for (qsizetype k = qsizetype(list_.size()) - 1; k >= 0; --k)
            if (list_[size_t(k)].serial == serial)
                return k;
        return -1;
    }

    // Where the element of the entry with the serial stands among the last
    // 64 elements; -1 where it does not.
    qsizetype recentElement(qint64 serial) const
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0 && qsizetype(stack_.size()) - k <= 64; --k)
            if (stack_[size_t(k)].entry == serial)
                return k;
        return -1;
    }

    // The same among the last 64 entries only, for what is looked up for
    // each text: the list keeps the markers of elements long closed.
    qsizetype recentEntry(qint64 serial) const
    {
        for (qsizetype k = qsizetype(list_.size()) - 1; k >= 0 && k >= qsizetype(list_.size()) - 64; --k)
            if (list_[size_t(k)].serial == serial)
                return k;
        return -1;
    }

    // A form's end tag takes the open form out of the stack, where it is in
    // scope, and closes nothing else; a form may open again after it.
    // Whether the parser is given the end tag.
    bool closeForm()
    {
        formOpened_ = false;
        if (const qint64 id = std::exchange(formOnStack_, 0)) {
            // One the parser was given: it is taken out of the stack alone,
            // after the paragraph or item open last, when it is in scope.
            qsizetype k = qsizetype(stack_.size()) - 1;
            for (; k >= 0 && stack_[size_t(k)].id != id; --k)
                if (scopeBoundary(stack_[size_t(k)]))
                    return true; // not in scope: the parser ignores it too
            if (k < 0)
                return true;
            while (qsizetype(stack_.size()) - 1 > k && stack_.back().space == TagSpace::Html
                   && impliedEnds().contains(stack_.back().name))
                pop();
            eraseAt(k);
            return true;
        }
        const qint64 serial = std::exchange(formSerial_, 0);
        const qsizetype at = serial == 0 ? -1 : openUnframed(serial);
        if (at < 0)
            return false;
        const auto it = unframed_.begin() + at;
        if (boundedAbove(it->depth))
            return false; // not in scope: ignored
        const size_t depth = it->depth;
        unframed_.erase(it);
        // It first closes the paragraph or item open last in it, as an end
        // tag implies (not one that a block left out before the parser
        // stands in); the parser is told.
        while (stack_.size() > depth && innermostUnframed() != stack_.size() && stack_.back().space == TagSpace::Html
               && impliedEnds().contains(stack_.back().name)) {
            before += QStringLiteral("</") + stack_.back().name + QLatin1Char('>');
            pop();
        }
        return false;
    }

    static const QSet<QString>& impliedEnds()
    {
        static const QSet<QString> names = NameSet({"p", "li", "dd", "dt", "option", "optgroup", "rb", "rp", "rt", "rtc"});
        return names;
    }

    // The elements above `depth` close with a block left out before the
    // parser: it is given their end tags, and reopens formatting only where
    // the tags are written again.
    void closeUnsaid(size_t depth)
    {
        // Where the parser's list ends once it has read the end tags given
        // (an embedding's or a cell's clears it to its marker).
        qsizetype listEnd = qsizetype(list_.size());
        // (Each clears it once, to the last marker it has: an entry before
        // more of those markers than there are such end tags stays, where
        // one of them, below its element, closes that.)
        qsizetype clearings = 0;
        for (size_t k = depth; k < stack_.size() && clearings <= 64; ++k)
            clearings += markerOf(stack_[k]) >= 0;
        qsizetype clearingsBelow = clearings;
        for (size_t k = stack_.size(); k > depth; --k) {
            const Open& o = stack_[k - 1];
            const qsizetype marker = markerOf(o);
            clearingsBelow -= marker >= 0;
            const qsizetype e = entryIndex(o.entry);
            // A formatting end tag that the parser's adoption would not take
            // to this entry (a marker it has, or a later entry of the name,
            // stands after it) would stop there or take out the other: it
            // is not given.
            const bool given = e < 0 || endTagReaches(e, listEnd);
            if (given)
                before += QStringLiteral("</") + givenName(o) + QLatin1Char('>');
            else if (o.space == TagSpace::Html && o.name == QLatin1String("a"))
                before += linkEndMark(k - 1);
            if (e >= 0 && (given || clearingsBelow == 0 || parserMarkersAfter(e, clearings) < clearings))
                list_[size_t(e)].unsaid = true;
            if (marker >= 0)
                listEnd = std::min(listEnd, lastParserMarkerBefore(listEnd, marker));
        }
        truncate(qsizetype(depth));
    }

    // Where an embedding's or a cell's end tag, its marker at `own`, clears
    // the parser's list to, the list ending at `end`: to the last marker
    // the parser has, which may be one after `own` whose element is closed.
    // (Of the last 64 entries; `own` beyond them.)
    qsizetype lastParserMarkerBefore(qsizetype end, qsizetype own) const
    {
        for (qsizetype m = end - 1; m > own && end - m <= 64; --m)
            if (parserMarker(list_[size_t(m)]))
                return m;
        return own;
    }

    // A link at the stack's index k that the typed text closes here and the
    // parser keeps open (its adoption would stop short of it): the page
    // would show what follows as the link's text. The parser is given an
    // empty PARAM with an attribute there, which the writer reads as the
    // link's end. (Only where the parser puts it in the link, in the body's
    // way: not moved before a table, nor read as SVG or MathML, and where it
    // starts no TEMPLATE.)
    QString linkEndMark(size_t k) const
    {
        if (unstartedTemplates_ > 0)
            return QString();
        static const QSet<QString> cells = NameSet({"td", "th", "caption"});
        for (size_t j = k; j > 0; --j) {
            const Open& o = stack_[j - 1];
            if (o.space != TagSpace::Html)
                return QString();
            if (cells.contains(o.name))
                break;
            if (tableRows().contains(o.name) || o.name == QLatin1String("colgroup")
                || (o.name == QLatin1String("template") && o.tableContent))
                return QString();
            if (o.name == QLatin1String("template"))
                break;
        }
        return QStringLiteral("<param end/>");
    }

    // The index of the marker that the element (a cell, an embedding or the
    // like) put in the list, while it stands there; -1 otherwise.
    qsizetype markerOf(const Open& o) const
    {
        if (o.space != TagSpace::Html || !markerElements().contains(o.name))
            return -1;
        const qsizetype marker = entryIndex(o.id + 1); // (it takes the serial after the element's)
        return marker >= 0 && list_[size_t(marker)].marker ? marker : -1;
    }

    // How many markers the parser has after the entry at e, `most` at most
    // (of the last 64 entries).
    qsizetype parserMarkersAfter(qsizetype e, qsizetype most) const
    {
        qsizetype found = 0;
        for (qsizetype j = qsizetype(list_.size()) - 1; j > e && found < most && qsizetype(list_.size()) - j <= 64; --j)
            found += parserMarker(list_[size_t(j)]);
        return found;
    }

    // Whether the parser's adoption, given the end tag of the entry at e,
    // takes that entry, its list ending at `end`. (Only the last 64 entries
    // are looked at.)
    bool endTagReaches(qsizetype e, qsizetype end) const
    {
        if (end - e > 64)
            return true;
        for (qsizetype j = end - 1; j > e; --j) {
            const Entry& other = list_[size_t(j)];
            if (other.marker ? parserMarker(other) : !other.unsaid && other.name == list_[size_t(e)].name)
                return false;
        }
        return true;
    }

    // An open paragraph closes, as a block closes it.
    void closeP()
    {
        if (counts_.value(QStringLiteral("p")) == 0)
            return;
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            if (o.space == TagSpace::Html && o.name == QLatin1String("p")) {
                before += QStringLiteral("</p>");
                truncate(k);
                return;
            }
            if (buttonScopeBoundary(o))
                return;
        }
    }

    // What was opened in a block left out before the parser (`serial`)
    // closes with it: the items it kept open among them, and, for the typed
    // text, what the items open before it hold that was opened in it.
    void closedWithUnframed(qint64 serial)
    {
        std::erase_if(ghostItems_, [&](const Ghost& g) { return g.id > serial; });
        for (Ghost& g : ghostItems_) { // (each holds them in the order they opened)
            while (!g.closed.empty() && g.closed.back().second > serial)
                g.closed.pop_back();
            while (!g.closedEntries.empty() && g.closedEntries.back() > serial)
                g.closedEntries.pop_back();
        }
    }

    bool alive(const Unframed& u) const { return placeOpen(u.depth, u.parent); }

    // Whether the block left out whose start tag begins there is open below
    // `depth` elements of the stack. (Only the last 64 are looked at.)
    bool unframedBelow(qsizetype begin, size_t depth) const
    {
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64; --u, ++seen)
            if (unframed_[u - 1].begin == begin)
                return alive(unframed_[u - 1]) && unframed_[u - 1].depth <= depth;
        return false;
    }

    // Whether a place above `depth` elements, the last of them `parent`,
    // is still there: nothing below it closed.
    bool placeOpen(size_t depth, qint64 parent) const
    {
        return depth <= stack_.size() && (depth == 0 || stack_[depth - 1].id == parent);
    }

    // Whether the entry counts towards MaxFormatting.
    static bool counted(const Entry& e) { return !e.marker && e.name != QLatin1String("a"); }

    // Entries that neither reading reaches again go, so that the searches
    // that stop after 64 entries see those that count: entries the parser
    // has not (markers it lacks, entries it was given end tags for, closed)
    // before a marker of the typed text that stays for good. Each element
    // open that clears the list to a marker clears it once, and one opened
    // later clears only to its own: the marker before the last as many
    // markers as those elements stays.
    // It goes through the list once the list has doubled since, which costs
    // no more than the list's growth.
    void dropUnreachable()
    {
        if (list_.size() < dropAt_)
            return;
        // (Blocks left out before the parser that a table's tags closed,
        // whose places are no longer open, go from their record first: it
        // would grow with the text.)
        const auto gone = [this](const Unframed& u) { return !alive(u); };
        unframed_.erase(std::remove_if(unframed_.begin(), unframed_.end(), gone), unframed_.end());
        qsizetype clearing = std::count_if(unframed_.cbegin(), unframed_.cend(),
                                           [](const Unframed& u) { return markerElements().contains(u.name); });
        for (const QString& name : markerElements())
            clearing += counts_.value(name);
        qsizetype stays = qsizetype(list_.size()) - 1;
        for (; stays >= 0; --stays)
            if (list_[size_t(stays)].marker && clearing-- == 0)
                break;
        // (A marker the parser has not is a dead one.)
        std::vector<Entry> kept;
        kept.reserve(list_.size());
        for (qsizetype k = 0; k < qsizetype(list_.size()); ++k) {
            Entry& e = list_[size_t(k)];
            if (k < stays && (e.marker ? !parserMarker(e) : e.unsaid && !e.open)) {
                entries_ -= counted(e);
                unlist(e.serial);
            } else {
                kept.push_back(std::move(e));
            }
        }
        list_ = std::move(kept);
        dropAt_ = std::max<size_t>(32, list_.size() * 2);
    }

    // Entries go into the list and out of it here, so that listed_ follows.
    void pushEntry(const Entry& e)
    {
        list_.push_back(e);
        ++listed_[e.serial];
    }

    void unlist(qint64 serial)
    {
        if (const auto it = listed_.find(serial); it != listed_.end() && --*it == 0)
            listed_.erase(it);
    }

    void eraseEntry(qsizetype k)
    {
        if (counted(list_[size_t(k)]))
            --entries_;
        unlist(list_[size_t(k)].serial);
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
        const qint64 parent = stack_.empty() ? 0 : stack_.back().id;
        const bool parentKept = !stack_.empty() && stack_.back().kept && stack_.back().name == QLatin1String("a");
        if (!stack_.empty())
            stack_.back().aside = false;
        stack_.push_back({tag, space, integration, entry, ++serial_});
        stack_.back().parent = parent;
        stack_.back().parentKept = parentKept;
        stack_.back().begin = tagBegin_;
        if (space != TagSpace::Html)
            return;
        if (tableParts().contains(tag) || tag == QLatin1String("table") || tag == QLatin1String("template"))
            partByName_.clear();
        ++counts_[tag];
        unknownOpen_ += unknownToParser(tag);
        unstartedTemplates_ += tag == QLatin1String("template");
        if (markerElements().contains(tag)) {
            pushEntry({QString(), QString(), 0, ++serial_, true, false});
        }
    }

    void pop() { eraseAt(qsizetype(stack_.size()) - 1); }

    void eraseAt(qsizetype k)
    {
        const Open o = stack_[size_t(k)];
        stack_.erase(stack_.begin() + k);
        if (const qsizetype e = entryIndex(o.entry); e >= 0) {
            Entry& entry = list_[size_t(e)];
            entry.open = false;
            // The parser has none to reopen.
            entry.unsaid = entry.unsaid || entry.shut;
        }
        if (o.space != TagSpace::Html)
            return;
        // Where a table or TEMPLATE closes, the parser chooses again how to
        // read on; where another table's part closes, it reads as the HTML
        // elements open say, or, a row or cell that it opened outside any
        // table (see tablePart()), as in the body or row it would be in.
        if (o.name == QLatin1String("table") || o.name == QLatin1String("template")) {
            partByName_ = partReadByName();
        } else if (tableParts().contains(o.name)) {
            const bool outside = openTableMode().isEmpty();
            partByName_.clear();
            if (outside && o.name == QLatin1String("tr"))
                partByName_ = QStringLiteral("tbody");
            else if (outside && (o.name == QLatin1String("td") || o.name == QLatin1String("th")))
                partByName_ = QStringLiteral("tr");
        }
        --counts_[o.name];
        unknownOpen_ -= unknownToParser(o.name);
        unstartedTemplates_ -= o.name == QLatin1String("template") && !o.started;
        if (markerElements().contains(o.name) && !keepMarkers_ && !(tableClosing_ && embeddings().contains(o.name))
            && clearToMarker()) {
            // Cleared to a marker the parser cleared before, the parser's
            // last marker stays (the parser clears it too, given no other:
            // its own, or one opened in it that the typed text's clearing
            // left before), and so do the entries after it, which the parser
            // has not.
            qsizetype last = qsizetype(list_.size()) - 1;
            for (int markers = 0; last >= 0 && !parserMarker(list_[size_t(last)]) && markers <= 64; --last)
                markers += list_[size_t(last)].marker;
            if (const qsizetype own = entryIndex(o.id + 1); own >= 0 && list_[size_t(own)].marker) {
                const qsizetype cleared = last >= own ? last : own;
                list_[size_t(cleared)].dead = true;
                for (size_t e = size_t(cleared) + 1; e < list_.size(); ++e)
                    list_[e].unsaid = true;
            }
        }
    }

    void truncate(qsizetype size)
    {
        while (qsizetype(stack_.size()) > size)
            pop();
    }

    // A cell, caption or embedding closes: the entries it opened go. Whether
    // the marker they went to is one the parser has not (one it cleared).
    bool clearToMarker()
    {
        qint64 marker = 0;
        bool leftOut = false;
        while (!list_.empty()) {
            const Entry e = list_.back();
            unlist(e.serial);
            list_.pop_back();
            if (e.marker) {
                marker = e.serial;
                leftOut = !parserMarker(e);
                break;
            }
            if (counted(e))
                --entries_;
        }
        while (!phantoms_.empty() && phantoms_.back().first > marker) {
            std::vector<qint64>& named = phantomsByName_[phantoms_.back().second];
            if (!named.empty() && named.back() == phantoms_.back().first)
                named.pop_back();
            phantoms_.pop_back();
        }
        return leftOut;
    }

    // A list item or definition that a new one closed for the parser, while
    // a block left out before it kept it open for the typed text (see
    // closeListItem()).
    struct Ghost {
        size_t depth;
        qint64 parent;
        QString name;
        qint64 id; // of the item: the blocks opened after it stand in it
        std::vector<std::pair<QString, qint64>> closed; // the elements opened in it that closed with it (name, id), innermost last
        qsizetype begin = -1; // of its start tag in the text
        std::vector<qint64> closedEntries; // the entries of those that are formatting
    };

    // Whether a new item (`start`) or an end tag of one of the names reaches
    // the last list item or definition open for the typed text only, as the
    // parser reads the typed text: not when it meets one open for both, or
    // what stops it, first.
    bool ghostItemReached(std::initializer_list<QString> names, bool start)
    {
        while (!ghostItems_.empty() && !placeOpen(ghostItems_.back().depth, ghostItems_.back().parent))
            ghostItems_.pop_back();
        if (ghostItems_.empty())
            return false;
        const Ghost& ghost = ghostItems_.back();
        if (std::find(names.begin(), names.end(), ghost.name) == names.end())
            return false;
        for (size_t k = stack_.size(); k > ghost.depth; --k) {
            const Open& o = stack_[k - 1];
            if (o.space == TagSpace::Html && std::find(names.begin(), names.end(), o.name) != names.end())
                return false;
            const bool stops = start ? stopsNewItem(o)
                                     : scopeBoundary(o)
                                           || (ghost.name == QLatin1String("li") && o.space == TagSpace::Html
                                               && (o.name == QLatin1String("ol") || o.name == QLatin1String("ul")));
            if (stops)
                return false;
        }
        // The blocks left out before the parser that stand in it: any stops
        // a new item.
        innermostUnframed();
        for (size_t u = unframed_.size(), seen = 0;
             start && u > 0 && seen < 64 && unframed_[u - 1].depth >= ghost.depth; --u, ++seen)
            if (alive(unframed_[u - 1]) && unframed_[u - 1].serial > ghost.id)
                return false;
        return true;
    }

    // Whether the end tag of a block reaches one that closed for the parser
    // with an item open for the typed text only (see ghostItemReached()),
    // which stays open for the typed text: what was opened after it closes.
    // The block's id, and the item's place in ghostItems_; 0 for none.
    // (The end tag looks in the last item first, then, through it and what
    // it holds, in the item that holds it.)
    qint64 ghostBlockReached(const QString& tag, size_t& item)
    {
        while (!ghostItems_.empty() && !placeOpen(ghostItems_.back().depth, ghostItems_.back().parent))
            ghostItems_.pop_back();
        // (Beyond the last item, only 64 of the elements open or held are
        // looked at.)
        size_t top = stack_.size();
        size_t budget = 64;
        for (size_t g = ghostItems_.size(); g > 0; --g) {
            const Ghost& ghost = ghostItems_[g - 1];
            if (!placeOpen(ghost.depth, ghost.parent) || ghost.depth > top)
                return 0;
            if (g < ghostItems_.size())
                budget -= top - ghost.depth + ghost.closed.size(); // (within it: see below)
            for (size_t k = top; k > ghost.depth; --k) {
                const Open& o = stack_[k - 1];
                if ((o.space == TagSpace::Html && closedBy(o.name, tag)) || scopeBoundary(o)
                    || (tag == QLatin1String("p") && o.space == TagSpace::Html && o.name == QLatin1String("button")))
                    return 0;
            }
            top = ghost.depth;
            const auto reached = std::find_if(ghost.closed.crbegin(), ghost.closed.crend(),
                                              [&](const auto& c) { return closedBy(c.first, tag); });
            if (reached == ghost.closed.crend()) {
                // On to the item that holds this one, through it and what it
                // holds, still open for the typed text, which may bound the
                // end tag's scope.
                // (Only where what it would look at fits the budget.)
                if (g == 1 || closedBy(ghost.name, tag) || scopeBoundaries().contains(ghost.name))
                    return 0;
                const Ghost& holder = ghostItems_[g - 2];
                if (holder.depth > top || top - holder.depth + holder.closed.size() >= budget
                    || std::any_of(ghost.closed.cbegin(), ghost.closed.cend(),
                                   [](const auto& c) { return scopeBoundaries().contains(c.first); }))
                    return 0;
                continue;
            }
            if (std::any_of(ghost.closed.crbegin(), reached,
                            [](const auto& c) { return scopeBoundaries().contains(c.first); }))
                return 0;
            item = g - 1;
            return reached->second;
        }
        return 0;
    }

    // The block of an item open for the typed text only (see
    // ghostBlockReached()) closes, with what was opened in it, the items
    // after it among them; the item stays open.
    void closeGhostBlock(qint64 block, size_t item)
    {
        ghostItems_.resize(item + 1);
        Ghost& ghost = ghostItems_.back();
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64 && unframed_[u - 1].depth >= ghost.depth;
             --u, ++seen)
            if (unframed_[u - 1].serial > block)
                unframed_[u - 1].depth = size_t(-1); // closed with it
        ghost.closed.erase(std::find_if(ghost.closed.begin(), ghost.closed.end(),
                                        [&](const auto& c) { return c.second == block; }),
                           ghost.closed.end());
        closeUnsaid(ghost.depth);
    }

    // The typed text's last item (see ghostItemReached()) closes, with what
    // stands in it.
    void closeGhostItem()
    {
        const size_t depth = ghostItems_.back().depth;
        const qint64 id = ghostItems_.back().id;
        ghostItems_.pop_back();
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64 && unframed_[u - 1].depth >= depth;
             --u, ++seen)
            if (unframed_[u - 1].serial > id)
                unframed_[u - 1].depth = size_t(-1); // closed with it
        closeUnsaid(depth);
    }

    // Pops to the nearest element of the name when it is in scope.
    void popTo(const QString& tag, bool buttonScope)
    {
        if ((tag == QLatin1String("li") || tag == QLatin1String("dd") || tag == QLatin1String("dt"))
            && ghostItemReached({tag}, false)) {
            closeGhostItem();
            return;
        }
        if (IsHeadingName(tag) && !buttonScope
            && ghostItemReached({QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
                                 QStringLiteral("h5"), QStringLiteral("h6")},
                                false)) {
            closeGhostItem();
            return;
        }
        const bool paragraph = buttonScope && tag == QLatin1String("p");
        if (!IsHeadingName(tag) && counts_.value(tag) == 0)
            return; // the common case, at no cost
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            if (o.space == TagSpace::Html && closedBy(o.name, tag)) {
                if (paragraph)
                    keepUnframedOpen(k);
                truncate(k);
                return;
            }
            if (tag == QLatin1String("table") ? o.name == QLatin1String("template") || o.name == QLatin1String("html")
                                              : scopeBoundary(o)
                                                    || (o.space == TagSpace::Html
                                                        && ((buttonScope && o.name == QLatin1String("button"))
                                                            || (tag == QLatin1String("li")
                                                                && (o.name == QLatin1String("ol")
                                                                    || o.name == QLatin1String("ul"))))))
                return;
        }
    }

    // Whether a new list item (or definition) in SVG or MathML would close
    // an open one outside them, which a block left out before the parser,
    // open in between, keeps open: the parser is not given its tags
    // (nothing in the drawing or formula is shown).
    bool listItemKeptOpen(std::initializer_list<QString> items)
    {
        if (std::all_of(items.begin(), items.end(), [this](const QString& i) { return counts_.value(i) == 0; }))
            return false;
        const size_t block = innermostUnframed();
        if (block == 0)
            return false;
        bool foreign = false;
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            foreign = foreign || o.space != TagSpace::Html || hiddenElements().contains(o.name);
            if (o.space == TagSpace::Html && std::find(items.begin(), items.end(), o.name) != items.end())
                return foreign && size_t(k) < block;
            if (special(o) && o.name != QLatin1String("div") && o.name != QLatin1String("p"))
                return false;
        }
        return false;
    }

    // Where the typed text's adoption of the entry's element stops after
    // eight rounds and the parser's, meeting fewer special elements, goes
    // through: what stands above the eighth of the typed text's (its last
    // copy of the element holds it), the id of an open element or the
    // serial of a block left out before the parser; or, where nothing does,
    // that the eighth is the element open last. (Only the last 64 blocks
    // are looked at; not where a paragraph or item open for the typed text
    // only stands there.)
    struct EighthRound {
        qint64 heldId = 0;
        qint64 heldBlock = 0;
        bool eighthLast = false;
    };
    EighthRound typedEighth(qint64 serial)
    {
        qsizetype k = qsizetype(stack_.size()) - 1;
        while (k >= 0 && stack_[size_t(k)].entry != serial)
            --k;
        if (k < 0)
            return {};
        // The typed text's own blocks above it: where each stands, and the
        // serial of a left-out block (0 for a paragraph or item open for
        // the typed text only, which stands before the blocks opened in it).
        std::vector<std::pair<size_t, qint64>> own;
        forEachGhostPlace([&](size_t& depth, qint64& parent) {
            if (depth > size_t(k) && placeOpen(depth, parent))
                own.emplace_back(depth, 0);
        });
        innermostUnframed();
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64 && unframed_[u - 1].depth > size_t(k); --u, ++seen)
            if (alive(unframed_[u - 1]))
                own.emplace_back(unframed_[u - 1].depth, unframed_[u - 1].serial);
        std::sort(own.begin(), own.end());
        int typed = 0, parser = 0;
        EighthRound found;
        bool eighth = false, held = false, ghostHeld = false, ownCounted = false;
        size_t b = 0;
        for (size_t j = size_t(k) + 1; j <= stack_.size() && j - size_t(k) <= 512; ++j) {
            for (; b < own.size() && own[b].first <= j; ++b) {
                if (eighth && !held) {
                    held = true;
                    found.heldBlock = own[b].second;
                    ghostHeld = own[b].second == 0;
                }
                ownCounted = ownCounted || !eighth;
                eighth = eighth || ++typed == 8;
            }
            if (j == stack_.size())
                break;
            if (eighth && !held) {
                held = true;
                found.heldId = stack_[j].id;
            }
            if (special(stack_[j])) {
                ++parser;
                eighth = eighth || ++typed == 8;
            }
        }
        if ((parser >= 8 && !ownCounted) || !eighth || ghostHeld)
            return {};
        found.eighthLast = !held;
        return found;
    }

    // Whether an element below `k` on the stack (of the 64 nearest) stands
    // in the link with the start tag that left the stack without closing
    // (see Open::inRemovedLink): what is open above it stands in it too.
    bool inRemovedLinkBelow(qsizetype k, const QString& link) const
    {
        for (qsizetype j = k - 1; j >= 0 && k - j <= 64; --j)
            if (stack_[size_t(j)].inRemovedLink && stack_[size_t(j)].removedLink == link)
                return true;
        return false;
    }

    // What stands above the typed text's eighth block (see typedEighth()),
    // which the parser's adoption closed round, stays in the last copy of
    // the link.
    void holdBeyondEighth(const EighthRound& eighth, const Entry& link)
    {
        if (eighth.heldId != 0) {
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0 && qsizetype(stack_.size()) - k <= 64; --k)
                if (Open& o = stack_[size_t(k)]; o.id == eighth.heldId) {
                    if (o.heldLink.isEmpty())
                        holdLink(o, link);
                    break;
                }
        } else if (const qsizetype at = eighth.heldBlock != 0 ? openUnframed(eighth.heldBlock) : -1; at >= 0) {
            removedLinks_ = markRemoved(unframed_[size_t(at)], link) || removedLinks_;
        }
    }

    // The blocks left out before the parser that were opened above the
    // element at `k` (the last 64) stand where it stood, so that they stay
    // open when it closes, when one of them keeps it open. Whether one did.
    bool keepUnframedOpen(qsizetype k)
    {
        innermostUnframed();
        const auto above = [&](size_t u, size_t seen) { return u > 0 && seen < 64 && unframed_[u - 1].depth > size_t(k); };
        bool kept = false;
        for (size_t u = unframed_.size(), seen = 0; above(u, seen) && !kept; --u, ++seen)
            kept = alive(unframed_[u - 1]);
        for (size_t u = unframed_.size(), seen = 0; kept && above(u, seen); --u, ++seen) {
            Unframed& block = unframed_[u - 1];
            if (!alive(block))
                continue;
            // The nearest link that closes here: one opened in the block,
            // else one already closed round it, else one it was opened in.
            const qint64 outer = block.link != 0 ? block.link : keptLinkBetween(size_t(k), block.depth);
            qint64 link = keptLinkBetween(block.depth, stack_.size());
            block.nextLink = keptLinkBelow(block.depth, link);
            // (One that left the stack without closing, opened in the block,
            // holds what the typed text puts in it from here on: the parser
            // closes round it.)
            if (link == 0 && block.link == 0)
                for (size_t j = stack_.size(); j > block.depth && stack_.size() - j < 64; --j)
                    if (const Open& o = stack_[j - 1]; !o.removedLink.isEmpty()) {
                        removedLinks_ = markRemoved(block, o.removedLink, o.removedLinkCost, true) || removedLinks_;
                        break;
                    }
            if (link == 0)
                link = outer;
            block.outerLink = link != outer ? outer : 0;
            block.link = link;
            keptLinks_ = keptLinks_ || link != 0;
            placeBlock(block, size_t(k));
        }
        return kept;
    }

    // Whether the entry's element is open for the typed text only, kept by a
    // block left out before the parser or in a paragraph or list item open
    // for it only (the last 64 of each are looked at).
    bool keptForTypedText(qint64 serial) const
    {
        if (keptByItem(serial))
            return true;
        if (!keptLinks_)
            return false;
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64; --u, ++seen)
            if ((unframed_[u - 1].link == serial || unframed_[u - 1].nextLink == serial) && alive(unframed_[u - 1]))
                return true;
        return false;
    }

    // Whether what the parser would reopen (the entries closed after the
    // last marker) is all kept open by the last list item open for the
    // typed text only, a link whose address the page keeps among it.
    bool reopensKeptByItem() const
    {
        const auto ghost = std::find_if(ghostItems_.crbegin(), ghostItems_.crend(),
                                        [&](const Ghost& g) { return placeOpen(g.depth, g.parent); });
        if (ghost == ghostItems_.crend())
            return false;
        std::vector<qint64> closed;
        bool link = false;
        for (const qint64 serial : ghost->closedEntries)
            if (const qsizetype e = entryIndex(serial); e >= 0 && !list_[size_t(e)].open) {
                closed.push_back(serial);
                link = link || (list_[size_t(e)].name == QLatin1String("a") && list_[size_t(e)].kept);
            }
        return link && onlyClosed(closed);
    }

    // Whether a list item open for the typed text only keeps the entry's
    // element open there. (Only 64 of the entries the items hold, the last
    // first, are looked at.)
    bool keptByItem(qint64 serial) const
    {
        size_t budget = 64;
        for (size_t g = ghostItems_.size(); g > 0 && budget > 0; --g) {
            const Ghost& ghost = ghostItems_[g - 1];
            if (!placeOpen(ghost.depth, ghost.parent)) {
                --budget;
                continue;
            }
            for (auto e = ghost.closedEntries.crbegin(); e != ghost.closedEntries.crend() && budget > 0; ++e, --budget)
                if (*e == serial)
                    return true;
        }
        return false;
    }

    // Whether a block left out before the parser keeps the entry's element
    // open for the typed text (see keepUnframedOpen()), with an element that
    // bounds a scope opened since (the last 64 blocks are looked at).
    bool keptOutOfScope(qint64 serial)
    {
        // (So does an item open for the typed text only: what was open in
        // it stays open there, once the block closed, until the item does.)
        for (size_t g = ghostItems_.size(), seen = 0; g > 0 && seen < 64; --g, ++seen) {
            const Ghost& ghost = ghostItems_[g - 1];
            if (!placeOpen(ghost.depth, ghost.parent)
                || std::find(ghost.closedEntries.cbegin(), ghost.closedEntries.cend(), serial) == ghost.closedEntries.cend())
                continue;
            if (boundedAbove(ghost.depth))
                return true;
            break;
        }
        if (!keptLinks_)
            return false;
        innermostUnframed();
        for (size_t u = unframed_.size(), seen = 0; u > 0 && seen < 64; --u, ++seen) {
            const Unframed& block = unframed_[u - 1];
            if (!alive(block) || block.link != serial)
                continue;
            return boundedAbove(block.depth);
        }
        return false;
    }

    // The entry of the innermost link that the page keeps among the open
    // elements from `from` to `to` (the last 64); 0 for none.
    qint64 keptLinkBetween(size_t from, size_t to) const
    {
        for (size_t j = to, seen = 0; j > from && seen < 64; --j, ++seen)
            if (stack_[j - 1].kept && stack_[j - 1].entry != 0)
                return stack_[j - 1].entry;
        return 0;
    }

    // A new list item closes the open one it reaches through elements that
    // are not special, and through DIV, P and ADDRESS.
    void closeListItem(std::initializer_list<QString> items)
    {
        if (ghostItemReached(items, true)) {
            closeGhostItem();
            return;
        }
        if (std::all_of(items.begin(), items.end(), [this](const QString& i) { return counts_.value(i) == 0; }))
            return;
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            const Open& o = stack_[size_t(k)];
            if (o.space == TagSpace::Html && std::find(items.begin(), items.end(), o.name) != items.end()) {
                // A block left out before the parser, opened in the item,
                // keeps it open for the parser's reading of the text; here
                // the new item goes where the old one stood, inside the block.
                // (Which of the blocks stand above links the parser closed
                // in it, see below: how many.)
                std::vector<size_t> shutAt;
                for (size_t j = size_t(k) + 1; j < stack_.size(); ++j)
                    if (const qsizetype e = entryIndex(stack_[j].entry); e >= 0 && list_[size_t(e)].shut)
                        shutAt.push_back(j);
                std::vector<std::pair<size_t, size_t>> aboveShut; // block, links
                innermostUnframed();
                for (size_t u = unframed_.size(), seen = 0;
                     !shutAt.empty() && u > 0 && seen < 64 && unframed_[u - 1].depth > size_t(k); --u, ++seen)
                    if (alive(unframed_[u - 1]))
                        aboveShut.emplace_back(u - 1, std::count_if(shutAt.cbegin(), shutAt.cend(), [&](size_t j) {
                                                   return j < unframed_[u - 1].depth;
                                               }));
                const bool kept = keepUnframedOpen(k);
                if (kept && ghostItems_.size() < 64) {
                    std::vector<std::pair<QString, qint64>> closed;
                    std::vector<qint64> entries;
                    for (size_t j = size_t(k) + 1; j < stack_.size() && closed.size() < 64; ++j)
                        if (stack_[j].space == TagSpace::Html) {
                            closed.emplace_back(stack_[j].name, stack_[j].id);
                            if (stack_[j].entry != 0)
                                entries.push_back(stack_[j].entry);
                        }
                    ghostItems_.push_back({size_t(k), k > 0 ? stack_[size_t(k) - 1].id : 0, o.name, o.id, closed, o.begin, entries});
                }
                // A link the parser closed in it (see regive()) stays open
                // round the new item for the typed text, as the block does.
                std::vector<Open> shut;
                for (size_t j = size_t(k) + 1; kept && j < stack_.size(); ++j)
                    if (const qsizetype e = entryIndex(stack_[j].entry); e >= 0 && list_[size_t(e)].shut)
                        shut.push_back(stack_[j]);
                truncate(k);
                for (const Open& link : shut) {
                    if (const qsizetype e = entryIndex(link.entry); e >= 0) {
                        list_[size_t(e)].open = true;
                        list_[size_t(e)].unsaid = false;
                        stack_.push_back(link);
                        ++counts_[link.name];
                    }
                }
                // The blocks opened in such a link stand in it again (the
                // links opened in them are nearer than it).
                for (const auto& [u, links] : aboveShut) {
                    Unframed& block = unframed_[u];
                    if (links == 0 || block.depth != size_t(k))
                        continue;
                    placeBlock(block, std::min(size_t(k) + links, stack_.size()));
                }
                return;
            }
            if (stopsNewItem(o))
                return;
        }
    }

    // What a new list item or definition does not reach through to close
    // an open one.
    static bool stopsNewItem(const Open& o)
    {
        return special(o) && o.name != QLatin1String("address") && o.name != QLatin1String("div")
               && o.name != QLatin1String("p");
    }

    static bool special(const Open& o)
    {
        switch (o.space) {
        case TagSpace::Html: return specialElements().contains(o.name);
        // The parser does not count SVG's TITLE among them (its scopes do).
        case TagSpace::Svg: return o.integration && o.name != QLatin1String("title");
        case TagSpace::Math: return o.integration || o.name == QLatin1String("annotation-xml");
        }
        return false;
    }

    // What ends the scope in which a block finds the paragraph it closes.
    static bool buttonScopeBoundary(const Open& o)
    {
        return scopeBoundary(o) || (o.space == TagSpace::Html && o.name == QLatin1String("button"));
    }

    static bool scopeBoundary(const Open& o)
    {
        if (o.space != TagSpace::Html)
            return o.integration || special(o);
        return scopeBoundaries().contains(o.name);
    }

    // Whether an element that bounds a scope stands above `depth` elements.
    bool boundedAbove(size_t depth) const
    {
        return std::any_of(stack_.cbegin() + qsizetype(std::min(depth, stack_.size())), stack_.cend(),
                           [](const Open& o) { return scopeBoundary(o); });
    }

    static const QSet<QString>& markerElements()
    {
        static const QSet<QString> names =
            NameSet({"td", "th", "caption", "applet", "object", "marquee", "template"});
        return names;
    }
    static const QSet<QString>& tableRows()
    {
        static const QSet<QString> names = NameSet({"table", "tbody", "thead", "tfoot", "tr"});
        return names;
    }
    static const QSet<QString>& tableParts()
    {
        static const QSet<QString> names =
            NameSet({"caption", "col", "colgroup", "tbody", "thead", "tfoot", "tr", "td", "th"});
        return names;
    }
    static const QSet<QString>& voidElements()
    {
        static const QSet<QString> names =
            NameSet({"area", "base", "basefont", "bgsound", "br", "col", "embed", "hr", "image", "img", "input",
                     "isindex", "keygen", "link", "meta", "param", "source", "track", "wbr"});
        return names;
    }
    static const QSet<QString>& closesP()
    {
        static const QSet<QString> names = NameSet(
            {"address", "article", "aside", "blockquote", "center", "details", "dir", "div", "dl", "fieldset",
             "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p",
             "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "table", "hr",
             "li", "dd", "dt", "form", "plaintext", "isindex"});
        return names;
    }
    // Start tags after which the parser does not reopen formatting elements.
    static const QSet<QString>& noReconstruction()
    {
        static const QSet<QString> names = [] {
            QSet<QString> s = closesP();
            s.unite(NameSet({"textarea", "iframe", "noembed", "noframes", "frameset", "frame", "rb", "rtc", "rp",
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
        static const QSet<QString> names = NameSet(
            {"address", "article", "aside", "blockquote", "button", "center", "details", "dir", "div",
             "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "main", "menu",
             "nav", "ol", "pre", "section", "summary", "ul", "p", "li", "dd", "dt", "applet", "marquee", "object"});
        return names;
    }
    static const QSet<QString>& scopeBoundaries()
    {
        static const QSet<QString> names =
            NameSet({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
        return names;
    }
    // (This parser counts no MAIN among them.)
    static const QSet<QString>& specialElements()
    {
        static const QSet<QString> names = NameSet(
            {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body",
             "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt",
             "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3",
             "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen", "li",
             "link", "listing", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript",
             "object", "ol", "p", "param", "plaintext", "pre", "script", "section", "select", "source", "style",
             "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr",
             "track", "ul", "wbr", "xmp"});
        return names;
    }

    std::vector<Open> stack_;
    QHash<QString, int> counts_; // of each HTML name in stack_
    std::vector<Entry> list_;
    QHash<qint64, int> listed_; // how many of list_'s entries have each serial (see pushEntry())
    size_t dropAt_ = 32;        // the list's size at which dropUnreachable() looks again
    qsizetype entries_ = 0;      // in list_, markers and links not counted
    qint64 serial_ = 0;
    qsizetype spent_ = 0;        // written by reopening so far
    qsizetype tagBegin_ = -1;    // of the start tag read
    qsizetype endAt_ = -1;       // where the end tag read ends; -1 for a start tag
    // Where the last text read (between two tags) begins and ends.
    qsizetype lastTextBegin_ = -1;
    qsizetype lastTextEnd_ = -1;
    qsizetype unknownOpen_ = 0;  // HTML elements open whose names the parser does not know
    // The SVG or MathML element's name that the parser reads as the table's
    // caption, body or row it reads in, since a table, TEMPLATE or SELECT
    // closed; empty while the HTML elements open say (see partReadByName()).
    QString partByName_;
    qsizetype unstartedTemplates_ = 0; // TEMPLATEs open that no start tag has begun (see htmlStart())
    // Blocks left out before the parser whose content the adoption of
    // formatting took out of a link (see forgetBeyondThree()). The link's
    // element stays open in the parser's reading of the typed text, and a
    // later adoption can put the block back in it: they count only when
    // none follows.
    std::vector<qsizetype> closesFound_;
    std::vector<std::pair<qint64, QString>> phantoms_; // formatting start tags that went, in order
    QHash<QString, std::vector<qint64>> phantomsByName_;
    QHash<qint64, std::pair<size_t, qint64>> phantomPlaces_; // depth and parent
    std::vector<Ghost> ghostItems_;
    QHash<QString, int> dropped_;
    std::vector<Unframed> unframed_; // in the order they opened
    bool stoppedByUnframed_ = false;
    bool shutLinks_ = false; // an entry has been shut
    bool asideLinks_ = false; // an element has been left aside (see Open::parserAside)
    bool tableClosing_ = false; // see popInTable()
    bool keptLinks_ = false; // a block kept a link open (see linkKeptByBlock())
    bool removedLinks_ = false; // a link left the stack without closing (see linkRemovedRound())
    bool heldLinks_ = false;    // an element holds a link (see Open::heldLink)
    bool keepMarkers_ = false; // elements close without clearing the list to their markers
    bool formOpened_ = false; // the parser's form element pointer is set
    qint64 formSerial_ = 0;   // and its form is open, in unframed_
    qint64 formOnStack_ = 0;  // or, given to the parser, in the stack
};

} // namespace

// Past a comment or a bogus comment ("<!", "<?", or "</" not followed by a
// letter) that starts at `i`: where it ends, the text's size where nothing
// ends it; -1 where none starts there.
qsizetype pastCommentAt(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (next == QLatin1Char('!') && QStringView(s).mid(i + 2, 2) == QLatin1String("--"))
        return commentEnd(s, i);
    if (next == QLatin1Char('!') || next == QLatin1Char('?')
        || (next == QLatin1Char('/') && i + 2 < n && !isAsciiLetter(s[i + 2]))) {
        const qsizetype close = s.indexOf(QLatin1Char('>'), i + 2);
        return close < 0 ? n : close + 1;
    }
    return -1;
}

// The end of a TEMPLATE's content from `from` on, after its end tag, as the
// tokenizer reads it: raw text and comments in it hide end tags, and
// templates nest; the text's size when nothing ends it.
qsizetype templateEnd(const QString& s, qsizetype from)
{
    const qsizetype n = s.size();
    int depth = 1;
    for (qsizetype i = s.indexOf(QLatin1Char('<'), from); i >= 0; i = s.indexOf(QLatin1Char('<'), i)) {
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (const qsizetype past = pastCommentAt(s, i); past >= 0) {
            i = past;
        } else if (next == QLatin1Char('/') && i + 2 < n) {
            const TagRead t = readTag(s, i + 2);
            if (t.end < 0)
                return n;
            i = t.end;
            if (t.name == QLatin1String("template") && --depth == 0)
                return i;
        } else if (isAsciiLetter(next)) {
            const TagRead t = readTag(s, i + 1);
            if (t.end < 0)
                return n;
            i = t.end;
            if (t.name == QLatin1String("template"))
                ++depth;
            else if (t.name == QLatin1String("plaintext"))
                return n;
            else if (rawTextElements().contains(t.name)) {
                const qsizetype after = rawTextClose(s, i, t.name).after;
                if (after < 0)
                    return n;
                i = after;
            }
        } else {
            ++i;
        }
    }
    return n;
}

// Where the parser ends a SELECT whose start tag ends at `from`: after
// "</select>" or another "<select>", or at a tag that ends it and is read
// again (INPUT, KEYGEN, TEXTAREA; in a table, the table's own tags). What
// stands between is the control's own text, or tags that the parser ignores
// there; only a SCRIPT is read as one, and a TEMPLATE, whose content is read
// as any other (the control goes on after it).
struct SelectEnd {
    qsizetype at;        // where what follows the control begins
    bool ownEnd = false; // after "</select>" or another "<select>"
    bool template_ = false; // at a TEMPLATE's start tag, read as any other
};

SelectEnd selectEnd(const QString& s, qsizetype from, const ParserModel& model)
{
    static const QSet<QString> tableTags = NameSet({"caption", "table", "tbody", "tfoot", "thead", "tr", "td", "th"});
    const bool inTable = model.inTable();
    const qsizetype n = s.size();
    for (qsizetype i = s.indexOf(QLatin1Char('<'), from); i >= 0; i = s.indexOf(QLatin1Char('<'), i)) {
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (const qsizetype past = pastCommentAt(s, i); past >= 0) {
            i = past;
        } else if (next == QLatin1Char('/') && i + 2 < n) {
            const TagRead t = readTag(s, i + 2);
            if (t.end < 0)
                return {n};
            if (t.name == QLatin1String("select"))
                return {t.end, true};
            if ((inTable && tableTags.contains(t.name) && model.inTableScope(t.name))
                || (t.name == QLatin1String("template") && model.inTemplate()))
                return {i};
            i = t.end;
        } else if (isAsciiLetter(next)) {
            const TagRead t = readTag(s, i + 1);
            if (t.end < 0)
                return {n};
            if (t.name == QLatin1String("select"))
                return {t.end, true};
            if (t.name == QLatin1String("input") || t.name == QLatin1String("keygen")
                || t.name == QLatin1String("textarea") || (inTable && tableTags.contains(t.name)))
                return {i};
            if (t.name == QLatin1String("template"))
                return {i, false, true};
            i = t.end;
            if (t.name == QLatin1String("script")) {
                const qsizetype after = rawTextClose(s, i, t.name).after;
                if (after < 0)
                    return {n};
                i = after;
            }
        } else {
            ++i;
        }
    }
    return {n};
}

namespace {

// One reading of the text (see ParserInput()); `linkMends` are those found on
// a reading before, and what this one finds is put in `found`.
QString readForParser(const QString& html, const LinkMends& linkMends, LinkMends* found)
{
    const qsizetype n = html.size();
    QString out;
    out.reserve(n);
    ParserModel model;
    model.source = html;
    model.linkMends = linkMends;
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
    // A start tag the model keeps, as the parser is given it.
    const auto putTag = [&](const TagRead& t) {
        if (t.cut < 0) {
            out += QStringView(html).mid(t.begin, t.end - t.begin);
        } else {
            out += QStringView(html).mid(t.begin, t.cut - t.begin);
            if (out.endsWith(QLatin1Char('/')))
                out += QLatin1Char(' ');
            out += QLatin1Char('>');
        }
    };
    // The depths at which a SELECT goes on after the TEMPLATE open in it.
    std::vector<size_t> selectsAfterTemplates;
    // A SELECT's content goes, from `from` on; where what follows begins.
    const auto skipSelect = [&](qsizetype from) {
        for (;;) {
            const SelectEnd e = selectEnd(html, from, model);
            if (!e.template_) {
                // Where the parser's choice of how to read what follows the
                // control would take an SVG or MathML element for the
                // table's part of its name, it is given the control, empty,
                // to make that choice itself.
                // (Closed where what ends it is not given: a TEXTAREA goes.)
                if (model.resetMeetsForeign())
                    out += e.ownEnd || (e.at < html.size() && readTag(html, e.at + 1).name == QLatin1String("textarea"))
                               ? QStringLiteral("<select></select>")
                               : QStringLiteral("<select>");
                else if (model.selectReopens)
                    out += QStringLiteral("<select></select>"); // (what ends it may not be given)
                model.selectReopens = false;
                model.selectClosed();
                return e.at;
            }
            const TagRead t = readTag(html, e.at + 1);
            const size_t depth = model.depth();
            const bool kept = model.start(t, t.end) == ParserModel::Verdict::Keep && model.depth() > depth;
            putBefore();
            if (kept) {
                putTag(t);
                selectsAfterTemplates.push_back(depth);
                return t.end;
            }
            takeOut();
            from = templateEnd(html, t.end); // beyond the bounds: its content goes too
        }
    };
    qsizetype i = 0;
    bool emptyEndTag = false; // the token before was "</>"
    while (i < n) {
        if (!selectsAfterTemplates.empty() && model.depth() <= selectsAfterTemplates.back()) {
            selectsAfterTemplates.pop_back();
            takeOut();
            model.selectReadAgain();
            i = skipSelect(i);
            continue;
        }
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        const qsizetype textEnd = lt < 0 ? n : lt;
        if (textEnd > i) {
            emptyEndTag = false;
            model.mendTextBefore(i);
            model.text(QStringView(html).mid(i, textEnd - i), textEnd);
            putBefore();
            out += QStringView(html).mid(i, textEnd - i);
        }
        if (lt < 0)
            break;
        i = lt;
        model.afterEmptyEndTag = emptyEndTag;
        emptyEndTag = false;
        const QChar next = i + 1 < n ? html[i + 1] : QChar();
        if (model.regiven
            && (next == QLatin1Char('!') || next == QLatin1Char('?') || (next == QLatin1Char('/') && i + 2 < n)
                || isAsciiLetter(next))) {
            takeOut();
            out += QStringLiteral("</a>") + std::exchange(model.restored, QString());
            model.regiven = false;
        }
        if (next == QLatin1Char('!') && QStringView(html).mid(i + 2, 2) == QLatin1String("--")) {
            const qsizetype end = commentEnd(html, i);
            out += QStringView(html).mid(i, end - i);
            i = end;
        } else if (next == QLatin1Char('!') && QStringView(html).mid(i + 2, 7) == QLatin1String("[CDATA[")
                   && model.cdataOpens()) {
            const qsizetype close = html.indexOf(QLatin1String("]]>"), i + 9);
            // Its text is SVG's or MathML's, which is never shown; the
            // parser stops the program on one at an HTML point of them in a
            // table's rows, so it is not given any.
            i = close < 0 ? n : close + 3;
            takeOut();
        } else if (next == QLatin1Char('!') || next == QLatin1Char('?')
                   || (next == QLatin1Char('/') && i + 2 < n && !isAsciiLetter(html[i + 2]))) {
            // A bogus comment ("</>", "<![CDATA[" in HTML among them): it
            // ends at the first ">", and shows nothing.
            const qsizetype close = html.indexOf(QLatin1Char('>'), i + 2);
            emptyEndTag = close == i + 2 && next == QLatin1Char('/');
            i = close < 0 ? n : close + 1;
            takeOut();
        } else if (next == QLatin1Char('/') && i + 2 < n) {
            const TagRead t = readTag(html, i + 2);
            if (t.end < 0) {
                takeOut(); // a tag the text ends in is no tag
                break;
            }
            i = t.end;
            if ((isFrameTag(t.name) && !model.closesForeign(t.name)) || !model.end(t.name, t.end)) {
                takeOut();
                model.after.clear(); // (only an end tag given opens anything after it)
                continue;
            }
            putBefore();
            const QString endGiven = std::exchange(model.endGiven, QString());
            out += (endGiven.isEmpty() ? QStringLiteral("</") + t.name + QLatin1Char('>') : endGiven) + model.after;
            model.after.clear();
        } else if (isAsciiLetter(next)) {
            const TagRead t = readTag(html, i + 1);
            if (t.end < 0) {
                // The parser drops a tag the text ends in, after comparing
                // each of its attributes with those before it.
                takeOut();
                break;
            }
            i = t.end;
            if (isFrameTag(t.name) && !model.opensForeign(t)) {
                model.frameStart(t);
                putBefore();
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
                const RawTextClose end = rawTextClose(html, t.end, t.name);
                i = end.after < 0 ? n : end.after;
                takeOut();
                // XMP's text is shown, as it was typed.
                if (t.name == QLatin1String("xmp"))
                    out += HtmlEscape(html.mid(t.end, (end.close < 0 ? n : end.close) - t.end));
                break;
            }
            case ParserModel::Verdict::Select:
                takeOut();
                i = skipSelect(t.end);
                break;
            case ParserModel::Verdict::PlainText: {
                // Everything after it is text, which reopens formatting as
                // any text does.
                takeOut();
                const QString rest = html.mid(t.end);
                if (!rest.isEmpty()) {
                    model.text(rest, n);
                    putBefore();
                }
                out += HtmlEscape(rest);
                i = n;
                break;
            }
            case ParserModel::Verdict::Keep:
                if (model.startGiven.isEmpty())
                    putTag(t);
                else
                    out += QLatin1Char('<') + std::exchange(model.startGiven, QString()) + QLatin1Char('>');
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
    if (found)
        *found = model.mendsFound();
    return out;
}

} // namespace

// The text without control characters, without the frame's tags and with the
// tags the model takes out (see above).
QString ParserInput(const QString& typed)
{
    // The parser reads a raw control character as U+FFFD; it goes instead.
    const QString html =
        std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return IsStrayControl(c.unicode()); })
            ? WithoutControls(typed)
            : typed;
    if (!html.contains(QLatin1Char('<')))
        return html;
    // A second reading, where the first found links that the parser would
    // drop round what the typed text keeps in them.
    LinkMends linkMends;
    const QString out = readForParser(html, {}, &linkMends);
    return linkMends.isEmpty() ? out : readForParser(html, linkMends, nullptr);
}

} // namespace publish
