#include "publish/sanitize.h"

#include "publish/html.h"
#include "publish/parsedhtml.h"
#include "publish/parserinput.h"
#include "publish/plainparagraphs.h"

#include <gumbo.h>

#include <QByteArray>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace publish {

namespace {

// The memory the parser may take, in all, for a piece of text: a fixed
// amount, far more than texts of ordinary size take even where their
// formatting opens again in every paragraph (twelve elements at most, see
// MaxFormatting), and a little for each character, so that a long text the
// parser must read whole adds a bounded amount for each of its characters to
// what it takes besides (its strings: see parseFragment()).
constexpr size_t MemoryBesides = 16 << 20;
constexpr size_t MemoryPerCharacter = 6;

// The formatting users type, and how each is written back.
const QSet<QString>& allowedElements()
{
    static const QSet<QString> names =
        NameSet({"b",  "i",  "u",     "em",      "strong", "p",  "br", "div", "span", "font",       "ul",
                 "ol", "li", "table", "caption", "tr",     "td", "th", "h1",  "h2",   "h3",         "h4",
                 "h5", "h6", "hr",    "small",   "sub",    "sup", "pre", "blockquote", "a", "img",
                 "s",  "strike", "del", "ins",   "code",   "tt", "big", "ruby", "rt"});
    return names;
}

// Elements that only set how their text looks, or group it.
const QSet<QString>& looks()
{
    static const QSet<QString> names =
        NameSet({"b", "i", "u", "em", "strong", "font", "span", "small", "sub", "sup", "div", "s", "strike", "del",
                 "ins", "code", "tt", "big", "blockquote", "ruby", "rt"});
    return names;
}

// What may stand inside a link or a heading.
const QSet<QString>& inlineElements()
{
    static const QSet<QString> names =
        NameSet({"b", "i", "u", "em", "strong", "br", "span", "font", "small", "sub", "sup", "img", "s", "strike",
                 "del", "ins", "code", "tt", "big", "ruby", "rt"});
    return names;
}

// Elements that go with everything inside them: code, embedded documents,
// controls with their own text, and whatever a browser does not show as text.
const QSet<QString>& droppedWhole()
{
    static const QSet<QString> names =
        NameSet({"script", "style",    "iframe",   "object",   "embed",  "input",    "meta",     "link",
                 "base",   "frame",    "frameset", "applet",   "noscript", "template", "svg",    "math",
                 "textarea", "select", "button",   "keygen",   "title",  "noembed",  "noframes", "param",
                 "meter",  "progress",
                 "video",  "audio",    "source",   "track"});
    return names;
}

bool isVoid(const QString& name)
{
    return name == QLatin1String("br") || name == QLatin1String("hr") || name == QLatin1String("img");
}

// Attributes that only describe how a thing looks. No name or id (a name
// replaces a document lookup of the page's own scripts, an id joins the
// revision marks), no class (the site's style sheet gives its own classes a
// look: hidden, white, struck), no target.
const QSet<QString>& plainAttributes()
{
    static const QSet<QString> names =
        NameSet({"align",   "valign", "width", "height", "title",   "alt",    "border",
                 "cellpadding", "cellspacing", "colspan", "rowspan", "bgcolor", "color", "face", "size",
                 "nowrap",  "start",  "type",  "dir",    "lang",   "hspace",  "vspace"});
    return names;
}

// Style properties that colour and shape text; none moves, sizes or stacks a
// box, so none can cover the page.
const QSet<QString>& styleProperties()
{
    static const QSet<QString> names = NameSet({"color", "background-color", "font-weight", "font-style", "font-size",
                                                "text-decoration", "text-decoration-line", "text-align"});
    return names;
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
// Without the character that stood for the typed text's control characters.
QString fromParser(const char* utf8, QChar control)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decode(QByteArrayView(utf8));
    if (!control.isNull())
        text.remove(control);
    return text;
}

// An element's name as the page writes it. The blocks the page has no tags
// for are written as DIVs (LISTING as PRE, the italic CITE, VAR and DFN as I), in the place the parser gave
// them in the typed text, each with its end tag, so that they read back as
// they stood. (A list item opened in one stays in it, where in a DIV the
// parser would close the item it is in: the page writes such an item after
// the one it is in.)
QString tagName(const GumboElement& e)
{
    switch (e.tag) {
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_MAIN: return QStringLiteral("div");
    case GUMBO_TAG_LISTING: return QStringLiteral("pre");
    case GUMBO_TAG_CITE:
    case GUMBO_TAG_VAR:
    case GUMBO_TAG_DFN: return QStringLiteral("i");
    case GUMBO_TAG_UNKNOWN: {
        GumboStringPiece piece = e.original_tag;
        gumbo_tag_from_original_text(&piece);
        return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
    }
    default: return QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    }
}

// Elements a browser does not show unless their style says otherwise: a
// DATALIST, the RP of ruby (the brackets shown only where ruby is not). (A
// DIALOG that is not open is given to the parser as a hidden DIV.)
bool hiddenByDefault(const GumboElement& e)
{
    return e.tag == GUMBO_TAG_DATALIST || e.tag == GUMBO_TAG_RP;
}

// Whether a browser hides the element and its content: it has the HIDDEN
// attribute, or its style says "display: none" (the last word on display
// wins, and one of the style shows an element with HIDDEN) or hides it.
bool hidden(const GumboElement& e)
{
    QString display, visibility;
    if (const GumboAttribute* style = gumbo_get_attribute(&e.attributes, "style"))
        for (const QString& declaration : QString::fromUtf8(style->value).split(QLatin1Char(';'))) {
            const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            const QString property = declaration.left(colon).trimmed().toLower();
            const QString value = declaration.mid(colon + 1).toLower().remove(QLatin1String("!important")).trimmed();
            if (property == QLatin1String("display"))
                display = value;
            else if (property == QLatin1String("visibility"))
                visibility = value;
        }
    // (What an element hides with its visibility, one in it may show again:
    // rare, and taken as hidden.)
    if (visibility == QLatin1String("hidden") || visibility == QLatin1String("collapse"))
        return true;
    if (!display.isEmpty())
        return display == QLatin1String("none");
    return gumbo_get_attribute(&e.attributes, "hidden") != nullptr || hiddenByDefault(e);
}

// How text struck through in a SPAN is written.
constexpr QLatin1StringView StruckOpen("<SPAN style=\"text-decoration: line-through\">");

// Whether the element strikes its text through.
bool strikesThrough(const GumboElement& e)
{
    if (e.tag == GUMBO_TAG_S || e.tag == GUMBO_TAG_STRIKE || e.tag == GUMBO_TAG_DEL)
        return true;
    const GumboAttribute* style = gumbo_get_attribute(&e.attributes, "style");
    return style && QByteArray(style->value).toLower().contains("line-through");
}

// Whether a browser shows the node in its parent: a closed DETAILS shows its
// first SUMMARY only.
bool shownIn(const GumboNode& n, const GumboNode& parent)
{
    if (parent.type != GUMBO_NODE_ELEMENT || parent.v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return true;
    const GumboElement& p = parent.v.element;
    if (p.tag != GUMBO_TAG_DETAILS || gumbo_get_attribute(&p.attributes, "open"))
        return true;
    for (unsigned i = 0; i < p.children.length; ++i) {
        const auto* c = static_cast<const GumboNode*>(p.children.data[i]);
        if (c->type == GUMBO_NODE_ELEMENT && c->v.element.tag == GUMBO_TAG_SUMMARY)
            return c == &n;
    }
    return false;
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

// ---- parsing and walking

// How a piece of the text stands to the pieces round it (see
// ParserText::cuts).
struct Piece {
    QChar control;            // stood for control characters (see fromParser())
    qsizetype readIn = 0;     // the elements the piece before left open, which it is read in
    qsizetype leftOpen = 0;   // those the piece after is read in, left open
};

// The fragment's nodes, parsed as the content of a DIV in a page body, piece
// by piece, each in memory of its own. Where the parser would take more
// memory than the budget for a piece's size, it is given the piece up to a
// tag before its middle, in turn, until it does not; the rest of the text is
// given as plain paragraphs, which it reads in linear work, a piece at a
// time. True where the rest was given as plain paragraphs.
//
// What it holds besides the parser's memory, for each character of a long
// text: the text as typed and as the parser is given it (two bytes each),
// that as UTF-8 (one to three), the page (two, a few times over where it
// is grown) and a part of the plain paragraphs.
template <class Visit>
bool parseFragment(const QString& html, Visit visit)
{
    const ParserText input = ParserInput(html);
    const auto parse = [&](QStringView text, bool budgeted, Piece piece) {
        const size_t budget = budgeted ? MemoryBesides + MemoryPerCharacter * size_t(text.size()) : 0;
        const ParsedHtml parsed(text.toUtf8(), ParsedHtml::As::PageBody, budget);
        CleaningCounts& counts = ThisThreadsCleaning();
        counts.parserMemory += parsed.taken();
        counts.largestParse = std::max(counts.largestParse, parsed.taken());
        counts.charactersParsed += quint64(text.size());
        if (const GumboNode* root = parsed.root(); root && root->type == GUMBO_NODE_ELEMENT)
            visit(root->v.element.children, piece);
        return !parsed.exhausted();
    };
    std::vector<ParserText::Cut> cuts{{0, QString(), 0}};
    cuts.insert(cuts.end(), input.cuts.cbegin(), input.cuts.cend());
    const qsizetype n = input.text.size();
    for (size_t k = 0; k < cuts.size(); ++k) {
        const qsizetype from = cuts[k].at, to = k + 1 < cuts.size() ? cuts[k + 1].at : n;
        Piece piece{input.control, cuts[k].depth, k + 1 < cuts.size() ? cuts[k + 1].depth : 0};
        qsizetype cut = to;
        const auto pieceText = [&] {
            QString text = cuts[k].context;
            text += QStringView(input.text).mid(from, cut - from);
            return text;
        };
        while (!parse(cuts[k].context.isEmpty() ? QStringView(input.text).mid(from, cut - from) : pieceText(), true,
                      piece)) {
            const auto before = std::upper_bound(input.tags.cbegin(), input.tags.cend(), from + (cut - from) / 2);
            cut = before == input.tags.cbegin() ? from : std::max(from, *std::prev(before));
            piece.leftOpen = 0;
            if (cut == from)
                break;
        }
        if (cut < to) {
            // (Plain paragraphs hold nothing open from one to the next: read
            // a piece at a time, each from a paragraph's start.)
            PlainParagraphsReader plain(input.text, cut);
            while (!plain.atEnd())
                parse(plain.next(PieceSize), false, {input.control});
            return true;
        }
    }
    return false;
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

// What a browser shows of an OPTION outside a select: its label, as one
// plain line: the label attribute, or else the text of all it holds, hidden
// or not, in any element but those whose text is never shown; blanks run
// together (as HTML counts them: a no-break space stays).
QString optionLabel(const GumboElement& option, QChar control)
{
    if (const GumboAttribute* label = gumbo_get_attribute(&option.attributes, "label"); label && *label->value)
        return fromParser(label->value, control).simplified();
    QString text;
    walk(
        option.children,
        [&](const GumboNode& n) {
            if (isTextNode(n))
                text += fromParser(n.v.text.text, control);
            return n.type == GUMBO_NODE_ELEMENT && n.v.element.tag_namespace == GUMBO_NAMESPACE_HTML
                   && !droppedWhole().contains(tagName(n.v.element));
        },
        [](const GumboNode&) {});
    QString line;
    for (const QChar c : text) {
        if (!IsHtmlSpace(c))
            line += c;
        else if (!line.isEmpty() && !line.endsWith(QLatin1Char(' ')))
            line += QLatin1Char(' ');
    }
    return line.endsWith(QLatin1Char(' ')) ? line.chopped(1) : line;
}

enum class Reach { Blocks, Inline };

class Writer {
public:
    explicit Writer(Reach reach) : reach_(reach) {}

    QString out;

    void write(const GumboVector& nodes, const Piece& piece)
    {
        // (What is kept of a piece before is known by its nodes, freed.)
        control_ = piece.control;
        holdsLink_.clear();
        holdsBlock_.clear();
        reopen_.clear();
        continueIn(nodes, piece.readIn);
        if (reach_ == Reach::Blocks)
            markHolders(nodes);
        // The elements the next piece is read in: the last nodes, each in
        // the one before.
        const std::vector<const GumboNode*> keptOpen = chainOf(nodes, piece.leftOpen, false);
        walk(
            nodes, [this](const GumboNode& n) { return enter(n); },
            [&](const GumboNode& n) {
                if (std::find(keptOpen.cbegin(), keptOpen.cend(), &n) != keptOpen.cend())
                    return;
                if (!struckUnwritten_.empty() && struckUnwritten_.back() == &n)
                    struckUnwritten_.pop_back();
                if (!unwrappedBlocks_.empty() && unwrappedBlocks_.back() == &n) {
                    unwrappedBlocks_.pop_back();
                    lineBreak();
                }
                // Copies opened in it (see splitListItem()) close with it,
                // from the first on. (One closed before its end, by a list
                // item after it, still has what follows it opened again.)
                if (const auto it = std::find(written_.cbegin(), written_.cend(), &n); it != written_.cend()) {
                    closeDownTo(qsizetype(it - written_.cbegin()));
                    afterPre_ = false;
                }
                while (!reopen_.empty() && reopen_.back().first == &n) {
                    const std::vector<Open> again = std::move(reopen_.back().second);
                    reopen_.pop_back();
                    reopen(again);
                }
            });
        // What was opened again after the last element closes here, as a
        // parser reading the page would close it; but the elements the next
        // piece is read in stay open.
        qsizetype keep = qsizetype(written_.size());
        while (keep > 0 && std::find(keptOpen.cbegin(), keptOpen.cend(), written_[size_t(keep - 1)]) == keptOpen.cend())
            --keep;
        closeDownTo(keep);
        leftOpen_.clear();
        for (const GumboNode* k : keptOpen)
            leftOpen_.push_back({k, k->v.element.tag});
    }

private:
    struct Open {
        // nullptr for a copy, which closes with what it is in; or the list
        // item it was copied in, closed before its end (see splitListItem())
        const GumboNode* node;
        QString name;
        QString attributes;
    };

    // The element's attributes as written, each with its leading blank.
    QString attributesOf(const GumboElement& e, const QString& name) const
    {
        QString attributes;
        for (unsigned i = 0; i < e.attributes.length; ++i)
            attributes += attribute(name, *static_cast<const GumboAttribute*>(e.attributes.data[i]));
        // (A CENTER's DIV centres its text, as the CENTER did; so with an
        // ADDRESS's italic and an OPTGROUP's bold.)
        if (e.tag == GUMBO_TAG_CENTER && !attributes.contains(QLatin1String(" align=")))
            attributes += QStringLiteral(" align=\"center\"");
        if ((e.tag == GUMBO_TAG_ADDRESS || e.tag == GUMBO_TAG_OPTGROUP) && !attributes.contains(QLatin1String(" style=")))
            attributes += e.tag == GUMBO_TAG_ADDRESS ? QStringLiteral(" style=\"font-style: italic\"")
                                                     : QStringLiteral(" style=\"font-weight: bold\"");
        return attributes;
    }

    bool enter(const GumboNode& n)
    {
        // An element the piece before left open: written already.
        if (continued_.contains(&n))
            return true;
        if (n.parent && !shownIn(n, *n.parent))
            return false;
        if (n.type != GUMBO_NODE_ELEMENT && n.type != GUMBO_NODE_TEMPLATE) {
            leaf(n);
            return false;
        }
        const GumboElement& e = n.v.element;
        if (e.tag_namespace != GUMBO_NAMESPACE_HTML)
            return false; // svg and math carry scripts and events of their own
        if (hidden(e))
            return false;
        QString name = tagName(e);
        if (droppedWhole().contains(name))
            return false;
        if (e.tag == GUMBO_TAG_OPTION) {
            option(e);
            return false;
        }
        // Where its tags go, what it strikes through stays struck.
        const auto unwritten = [&] {
            if (strikesThrough(e) && !struckWithin())
                struckUnwritten_.push_back(&n);
            return true;
        };
        if (!allowedElements().contains(name))
            return unwritten(); // its content without its tags
        // A paragraph that holds a block (the parser keeps one there in an
        // element whose tags go, as a MARQUEE) is written as a DIV, which
        // may hold it.
        if (name == QLatin1String("p") && holdsBlock_.contains(&n))
            name = QStringLiteral("div");
        QString attributes = attributesOf(e, name);
        // The site's style sheet colours its own headings: one that stands
        // in a colour the text sets takes that colour, as it would alone.
        if ((name == QLatin1String("h1") || name == QLatin1String("h2")) && colouredWithin())
            attributes = withDeclaration(attributes, QStringLiteral("color: inherit"));
        // A link that keeps no address is no link: its text is written
        // without its tags (which the site would colour as a link's).
        if (name == QLatin1String("a") && !attributes.contains(QLatin1String(" href=")))
            return unwritten();
        // A link with an address in a link (the parser nests them inside
        // some elements): the outer one is closed around it and opened
        // again after it, so that its text still leads where it did.
        std::vector<Open> closed;
        if (name == QLatin1String("a") && attributes.contains(QLatin1String(" href="))) {
            closed = closeOpenLink();
            if (closed.empty() && reach_ == Reach::Blocks)
                closed = splitLink();
        }
        // A list item in an open list item (the parser puts one there before
        // a table): written after it, as its own item.
        // A list or PRE in a link that holds a link (the parser moves one
        // there from before a table): the outer link closes before it, so
        // that the inner one is written, and opens again in it and after it.
        std::vector<Open> linkAround;
        static const QSet<QString> lists = NameSet({"ul", "ol", "li", "pre"});
        if (reach_ == Reach::Blocks && lists.contains(name) && holdsLink_.contains(&n)
            && openWithin(QStringLiteral("a"), {"td", "th", "caption"}))
            linkAround = splitLinkBefore();
        std::vector<Open> between;
        if (name == QLatin1String("li") && reach_ == Reach::Blocks && openListItem())
            between = splitListItem();
        if (!fits(name) || repeatsAncestor(name, attributes)) {
            reopen(closed);
            reopen(linkAround);
            // A block whose tags cannot stand here (a heading in a heading)
            // still keeps its words apart from those round it; so do ruby
            // and its annotation.
            if ((reach_ == Reach::Blocks && closesParagraph().contains(name)) || name == QLatin1String("ruby")
                || name == QLatin1String("rt")) {
                lineBreak();
                unwrappedBlocks_.push_back(&n);
            }
            return unwritten();
        }
        if (!closed.empty())
            reopen_.emplace_back(&n, std::move(closed));
        out += QLatin1Char('<') + name.toUpper() + attributes + QLatin1Char('>');
        afterPre_ = name == QLatin1String("pre");
        if (isVoid(name))
            return false;
        written_.push_back(&n);
        open_.push_back(name);
        openAttributes_.push_back(attributes);
        // What the item stood in, its look and link, is opened again in it,
        // as copies that close with it, and after it; the outer link inside
        // them, closing also with its own end (split again, it opens after
        // the next list as itself). (What is to open after it is taken from
        // the back: the link goes first.)
        std::vector<Open> copies = between;
        for (Open& c : copies)
            c.node = nullptr;
        reopen(copies);
        if (!linkAround.empty()) {
            reopen({linkAround[0]});
            reopen_.emplace_back(&n, std::move(linkAround));
        }
        if (!between.empty())
            reopen_.emplace_back(&n, std::move(between));
        return true;
    }

    // Text, and the comments that mark revisions; nothing else that is not
    // an element.
    void leaf(const GumboNode& n)
    {
        if (isTextNode(n)) {
            text(fromParser(n.v.text.text, control_));
        } else if (n.type == GUMBO_NODE_COMMENT) {
            // Read as typed: a control character in it is no part of a mark.
            const QString comment = fromParser(n.v.text.text, QChar());
            if (isRevisionMarker(comment)) {
                out += QStringLiteral("<!--") + comment + QStringLiteral("-->");
                afterPre_ = false;
            }
        }
    }

    // The attributes with the style declaration first in their style (so
    // that a declaration of their own wins over it), once.
    static QString withDeclaration(QString attributes, const QString& declaration)
    {
        const qsizetype style = attributes.indexOf(QLatin1String(" style=\""));
        if (style < 0)
            return attributes + QStringLiteral(" style=\"") + declaration + QLatin1Char('"');
        if (QStringView(attributes).mid(style + 8).startsWith(declaration))
            return attributes; // (the page cleaned again)
        return attributes.insert(style + 8, declaration + QStringLiteral("; "));
    }

    // Whether an element written open sets the colour of its text.
    bool colouredWithin() const
    {
        for (const QString& a : openAttributes_)
            if (a.contains(QLatin1String(" color=\"")) || a.contains(QLatin1String(" style=\"color:"))
                || a.contains(QLatin1String("; color:")))
                return true;
        return false;
    }

    // An OPTION outside a select (a select goes whole) as a browser shows
    // it: its label on a line of its own, not bold, whatever it holds.
    void option(const GumboElement& e)
    {
        const bool block = fits(QStringLiteral("div"));
        if (block) {
            out += QStringLiteral("<DIV")
                   + withDeclaration(attributesOf(e, QStringLiteral("div")), QStringLiteral("font-weight: normal"))
                   + QLatin1Char('>');
        }
        text(optionLabel(e, control_));
        if (block)
            out += QStringLiteral("</DIV>");
        afterPre_ = false;
    }

    // Marks the elements that hold a link whose address is kept, and those
    // that hold a block which closes a paragraph (not one in a table's cell
    // in them).
    void markHolders(const GumboVector& nodes)
    {
        walk(
            nodes,
            [](const GumboNode& n) {
                return n.type == GUMBO_NODE_ELEMENT && n.v.element.tag_namespace == GUMBO_NAMESPACE_HTML
                       && !droppedWhole().contains(tagName(n.v.element));
            },
            [this](const GumboNode& n) {
                if (!n.parent)
                    return;
                static const QSet<QString> cells = NameSet({"td", "th", "caption"});
                const QString name = tagName(n.v.element);
                if (closesParagraph().contains(name) || (holdsBlock_.contains(&n) && !cells.contains(name)))
                    holdsBlock_.insert(n.parent);
                if (!holdsLink_.contains(&n)) {
                    if (n.v.element.tag != GUMBO_TAG_A)
                        return;
                    const GumboAttribute* href = gumbo_get_attribute(&n.v.element.attributes, "href");
                    if (!href || !AddressAllowed(WithoutControls(fromParser(href->value, control_)), false))
                        return;
                }
                holdsLink_.insert(n.parent);
            });
    }

    // Closes the nearest open link and what was written in it, for a list
    // that holds a link (see splitLink()); what to open after the list.
    std::vector<Open> splitLinkBefore()
    {
        qsizetype k = qsizetype(open_.size()) - 1;
        while (k >= 0 && open_[size_t(k)] != QLatin1String("a"))
            --k;
        for (qsizetype j = k + 1; j < qsizetype(open_.size()); ++j)
            if (!written_[size_t(j)])
                return {};
        const Open outer{written_[size_t(k)], open_[size_t(k)], openAttributes_[size_t(k)]};
        if (qsizetype(open_.size()) == k + 1) {
            closeDownTo(k);
            return {outer};
        }
        return splitLink();
    }

    // Closes the elements written from the one at k on.
    void closeDownTo(qsizetype k)
    {
        while (qsizetype(written_.size()) > k) {
            out += QStringLiteral("</") + open_.back().toUpper() + QLatin1Char('>');
            written_.pop_back();
            open_.pop_back();
            openAttributes_.pop_back();
        }
    }

    // A link in blocks in a link (the parser moves one there from before a
    // table): the outer link and the blocks close, the blocks open again
    // for the new link, and the outer link opens again after it, in each
    // block and after them, each time closing with its own end (a block
    // may not open again, as a heading right in a heading). What to open
    // after the new link.
    std::vector<Open> splitLink()
    {
        static const QSet<QString> counted =
            NameSet({"table", "caption", "tr", "td", "th", "ul", "ol", "li", "pre"});
        qsizetype k = qsizetype(open_.size()) - 1;
        for (; k >= 0 && open_[size_t(k)] != QLatin1String("a"); --k)
            if (counted.contains(open_[size_t(k)]) || !written_[size_t(k)])
                return {};
        if (k < 0)
            return {};
        const Open outer{written_[size_t(k)], open_[size_t(k)], openAttributes_[size_t(k)]};
        std::vector<Open> between;
        for (qsizetype j = k + 1; j < qsizetype(open_.size()); ++j)
            between.push_back({written_[size_t(j)], open_[size_t(j)], openAttributes_[size_t(j)]});
        closeDownTo(k);
        for (const Open& b : between)
            reopen_.emplace_back(b.node, std::vector<Open>{outer});
        reopen(between);
        return {outer};
    }

    // Closes the open list item that a new one would close and what was
    // written in it; what was written in it, outermost first.
    std::vector<Open> splitListItem()
    {
        qsizetype k = qsizetype(open_.size()) - 1;
        while (k >= 0 && open_[size_t(k)] != QLatin1String("li"))
            --k;
        // (Copies that closed with the item close with its element now, as
        // what they stood for was in it.)
        std::vector<Open> between;
        for (qsizetype j = k + 1; j < qsizetype(open_.size()); ++j)
            between.push_back({written_[size_t(j)] ? written_[size_t(j)] : written_[size_t(k)], open_[size_t(j)],
                               openAttributes_[size_t(j)]});
        closeDownTo(k);
        return between;
    }

    // Whether the element would only repeat the look of the nearest open one
    // of its name (as older editors write a FONT in every paragraph, which
    // the parser nests a level deeper each time): its tags go, its text
    // looks the same.
    bool repeatsAncestor(const QString& name, const QString& attributes) const
    {
        static const QSet<QString> plain = NameSet({"b", "i", "u", "em", "strong", "font"});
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

    // Closes the nearest open link and the elements written in it, when
    // they only set the look of their text; what was closed, outermost
    // first.
    std::vector<Open> closeOpenLink()
    {
        qsizetype k = qsizetype(open_.size()) - 1;
        for (; k >= 0 && open_[size_t(k)] != QLatin1String("a"); --k)
            if (!inlineElements().contains(open_[size_t(k)]))
                return {};
        if (k < 0)
            return {};
        std::vector<Open> closed;
        while (qsizetype(open_.size()) > k) {
            out += QStringLiteral("</") + open_.back().toUpper() + QLatin1Char('>');
            closed.insert(closed.begin(), {written_.back(), open_.back(), openAttributes_.back()});
            written_.pop_back();
            open_.pop_back();
            openAttributes_.pop_back();
        }
        return closed;
    }

    void reopen(const std::vector<Open>& closed)
    {
        if (!closed.empty())
            afterPre_ = false;
        for (const Open& o : closed) {
            // Never a link in a link, nor a heading right in a heading (it
            // would close that one).
            if (o.name == QLatin1String("a")
                && openWithin(QStringLiteral("a"), {"td", "th", "caption"}))
                continue;
            if (IsHeadingName(o.name) && IsHeadingName(parent()))
                continue;
            // Nor a look the open one of its name already sets (two list
            // items closed it in turn, and each opens it again after it).
            if (repeatsAncestor(o.name, o.attributes))
                continue;
            out += QLatin1Char('<') + o.name.toUpper() + o.attributes + QLatin1Char('>');
            written_.push_back(o.node);
            open_.push_back(o.name);
            openAttributes_.push_back(o.attributes);
        }
    }

    // Whether the element's tags can be written here so that a parser reads
    // them back as this same tree: nothing it would close, move or nest
    // otherwise, and nothing beyond MaxWrittenDepth.
    bool fits(const QString& name) const
    {
        if (reach_ == Reach::Inline && !inlineElements().contains(name))
            return false;
        const QString p = parent();
        if (name == QLatin1String("tr") || name == QLatin1String("caption"))
            return p == QLatin1String("table");
        if (name == QLatin1String("td") || name == QLatin1String("th"))
            return p == QLatin1String("tr");
        if (inTableRows())
            return false;
        // No more formatting open at once than the parser is given: read
        // again, the text would lose the tags beyond.
        if (IsFormattingName(name) && name != QLatin1String("a") && openFormatting() >= MaxFormatting)
            return false;
        // A table takes its row and cell with it. Elements that only set the
        // look of their text stop short of MaxWrittenDepth, leaving room below them
        // for the tables, lists and links they hold.
        const qsizetype room = name == QLatin1String("table") ? 3 : isVoid(name) ? 0 : 1;
        if (qsizetype(open_.size()) + room > (looks().contains(name) ? MaxWrittenLooksDepth : MaxWrittenDepth))
            return false;
        if (closesParagraph().contains(name) && openWithin(QStringLiteral("p"), {"table", "td", "th", "caption"}))
            return false;
        if (IsHeadingName(name) && IsHeadingName(p))
            return false;
        if (name == QLatin1String("li") && openListItem())
            return false;
        if (name == QLatin1String("a") && openWithin(QStringLiteral("a"), {"td", "th", "caption"}))
            return false;
        return true;
    }

    // The written elements whose start tag closes an open paragraph.
    static const QSet<QString>& closesParagraph()
    {
        static const QSet<QString> names = NameSet(
            {"p", "div", "ul", "ol", "blockquote", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "table", "hr", "li"});
        return names;
    }

    // The formatting elements open, links not counted (in cells too: the
    // parser's bound counts them all).
    qsizetype openFormatting() const
    {
        return std::count_if(open_.cbegin(), open_.cend(),
                             [](const QString& o) { return IsFormattingName(o) && o != QLatin1String("a"); });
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
            NameSet({"blockquote", "h1", "h2", "h3", "h4", "h5", "h6", "ol", "ul", "pre", "table", "caption", "td", "th", "tr"});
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
        // Between rows and cells only blanks may stand; other text would be
        // moved out of the table, and so would the page's break for a line
        // end: nothing is written there.
        if (inTableRows())
            return;
        // Written straight into the page: a long text is not held twice.
        const qsizetype start = out.size();
        if (!struckUnwritten_.empty())
            out += StruckOpen;
        const qsizetype from = out.size();
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (const QString reference = NonCharacterReference(t, i); !reference.isEmpty()) {
                out += reference;
                continue;
            }
            switch (c.unicode()) {
            case '&':
                // An ampersand right before another begins no reference: a
                // run of them is written as typed but for its last, so that
                // a page is not five times its text. (Judged on what was
                // written, the text before this one's too: the page cleaned
                // again reads them as one text.)
                if (out.endsWith(QLatin1String("&amp;")))
                    out.chop(4);
                out += QStringLiteral("&amp;");
                break;
            case '<': out += QStringLiteral("&lt;"); break;
            case '>': out += QStringLiteral("&gt;"); break;
            case '\r':
                // A CR typed as a reference: a line break, as a parser reads
                // a raw one.
                if (i + 1 < t.size() && t[i + 1] == QLatin1Char('\n'))
                    break;
                out += CrLf;
                break;
            case '\n': out += CrLf; break;
            default:
                if (!IsStrayControl(c.unicode()))
                    out += c;
            }
        }
        if (out.size() == from) {
            out.truncate(start);
            return;
        }
        // A parser drops one line break right after <PRE>.
        if (afterPre_ && from == start && QStringView(out).mid(from).startsWith(CrLf))
            out.insert(from, CrLf);
        afterPre_ = false;
        if (!struckUnwritten_.empty())
            out += QStringLiteral("</SPAN>");
    }

    // Whether an element written open strikes its text through.
    bool struckWithin() const
    {
        for (size_t k = 0; k < open_.size(); ++k)
            if (open_[k] == QLatin1String("s") || open_[k] == QLatin1String("strike") || open_[k] == QLatin1String("del")
                || openAttributes_[k].contains(QLatin1String("line-through")))
                return true;
        return false;
    }

    // The attribute as written, with its leading blank; empty when it goes.
    QString attribute(const QString& element, const GumboAttribute& a) const
    {
        const QString name = QString::fromUtf8(a.name).toLower();
        // Judged as it will be written, without control characters.
        QString value = WithoutControls(fromParser(a.value, control_));
        bool keep = plainAttributes().contains(name);
        if (name == QLatin1String("href")) {
            keep = element == QLatin1String("a") && AddressAllowed(value, false);
        } else if (name == QLatin1String("src")) {
            keep = element == QLatin1String("img") && AddressAllowed(value, true);
        } else if (name == QLatin1String("style")) {
            value = cleanStyle(value);
            keep = !value.isEmpty();
        }
        if (!keep)
            return QString();
        return QLatin1Char(' ') + name + QStringLiteral("=\"") + AttrEscape(value) + QLatin1Char('"');
    }

    Reach reach_;
    QChar control_; // stood for control characters (see fromParser())
    // The elements left open for the next piece (see Piece), with their
    // tags: known only by address once their piece is freed.
    struct LeftOpen {
        const GumboNode* node;
        GumboTag tag;
    };
    std::vector<LeftOpen> leftOpen_;
    QSet<const GumboNode*> continued_; // those elements again, in the piece read in them

    // The first (or last) element of the nodes, the first (or last) of its
    // children and so on, `depth` of them; none where one is missing.
    static std::vector<const GumboNode*> chainOf(const GumboVector& nodes, qsizetype depth, bool first)
    {
        std::vector<const GumboNode*> chain;
        const GumboVector* in = &nodes;
        while (qsizetype(chain.size()) < depth) {
            if (!in->length)
                return {};
            const auto* n = static_cast<const GumboNode*>(in->data[first ? 0 : in->length - 1]);
            if (n->type != GUMBO_NODE_ELEMENT)
                return {};
            chain.push_back(n);
            in = &n->v.element.children;
        }
        return chain;
    }

    // Goes on in the elements the piece before left open, now the first of
    // the nodes: what was written of them stands for them; where the nodes
    // do not begin with them, what was open closes.
    void continueIn(const GumboVector& nodes, qsizetype depth)
    {
        continued_.clear();
        const std::vector<const GumboNode*> chain = chainOf(nodes, depth, true);
        bool same = !chain.empty() && chain.size() == leftOpen_.size();
        for (size_t j = 0; same && j < chain.size(); ++j)
            same = chain[j]->v.element.tag == leftOpen_[j].tag;
        if (!same) {
            closeDownTo(0);
            unwrappedBlocks_.clear();
            struckUnwritten_.clear();
            leftOpen_.clear();
            return;
        }
        const auto now = [&](const GumboNode* was) -> const GumboNode* {
            for (size_t j = 0; j < chain.size(); ++j)
                if (leftOpen_[j].node == was)
                    return chain[j];
            return nullptr; // (a copy: it closes with what it is in)
        };
        for (const GumboNode*& w : written_)
            w = now(w);
        for (const GumboNode*& b : unwrappedBlocks_)
            b = now(b);
        std::erase(unwrappedBlocks_, nullptr);
        for (const GumboNode*& b : struckUnwritten_)
            b = now(b);
        std::erase(struckUnwritten_, nullptr);
        continued_ = QSet<const GumboNode*>(chain.cbegin(), chain.cend());
        leftOpen_.clear();
    }
    std::vector<const GumboNode*> written_; // elements whose tags were written, still open
    std::vector<QString> open_;             // their names
    std::vector<QString> openAttributes_;   // and attributes, as written
    bool afterPre_ = false;                 // right after a <PRE>
    std::vector<const GumboNode*> unwrappedBlocks_; // blocks written without their tags, open
    // Elements that strike their text through, written without their tags
    // where nothing written round them strikes: their text is written in a
    // SPAN that strikes it, so that it stays struck beyond the bounds.
    std::vector<const GumboNode*> struckUnwritten_;

    // A line break, where the line does not end already (after a block's
    // tag or a break) and a break may stand.
    void lineBreak()
    {
        if (out.isEmpty() || inTableRows())
            return;
        if (out.endsWith(QLatin1Char('>'))) {
            const qsizetype lt = out.lastIndexOf(QLatin1Char('<'));
            const qsizetype from = lt + (out[lt + 1] == QLatin1Char('/') ? 2 : 1);
            qsizetype to = from;
            while (to < out.size() && out[to].isLetterOrNumber())
                ++to;
            const QString tag = out.mid(from, to - from).toLower();
            static const QSet<QString> cells = NameSet({"br", "td", "th", "tr", "caption"});
            if (closesParagraph().contains(tag) || cells.contains(tag))
                return;
        }
        out += QStringLiteral("<BR>");
        afterPre_ = false;
    }
    // The elements closed around a link in a link, to open again after it.
    std::vector<std::pair<const GumboNode*, std::vector<Open>>> reopen_;
    QSet<const GumboNode*> holdsLink_; // elements with a link in them, whose address is kept
    QSet<const GumboNode*> holdsBlock_; // elements with a block in them that closes a paragraph, outside tables
};

QString sanitize(const QString& html, Reach reach, bool* shownPlain)
{
    if (shownPlain)
        *shownPlain = false;
    if (html.isEmpty())
        return html;
    Writer w(reach);
    // (A page is about as long as its text: grown once at most.)
    w.out.reserve(html.size() + html.size() / 4);
    const bool plain = parseFragment(html, [&](const GumboVector& nodes, const Piece& piece) { w.write(nodes, piece); });
    if (shownPlain)
        *shownPlain = plain;
    return w.out;
}

} // namespace

CleaningCounts& ThisThreadsCleaning()
{
    thread_local CleaningCounts counts;
    return counts;
}

QString SanitizeHtml(const QString& html, bool* shownPlain)
{
    return sanitize(html, Reach::Blocks, shownPlain);
}

QString SanitizeInlineHtml(const QString& html, bool* shownPlain)
{
    return sanitize(html, Reach::Inline, shownPlain);
}

QString HtmlToPlainLine(const QString& html)
{
    QString out;
    parseFragment(html, [&](const GumboVector& nodes, const Piece& piece) {
        const QChar control = piece.control;
        walk(
            nodes,
            [&](const GumboNode& n) {
                if (isTextNode(n)) {
                    out += WithoutControls(fromParser(n.v.text.text, control));
                    return false;
                }
                if (n.type != GUMBO_NODE_ELEMENT || n.v.element.tag_namespace != GUMBO_NAMESPACE_HTML
                    || hidden(n.v.element))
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
