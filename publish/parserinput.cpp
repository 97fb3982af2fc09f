#include "publish/parserinput.h"

#include "publish/html.h"
#include "publish/parsedhtml.h"
#include "publish/plainparagraphs.h"

#include <gumbo.h>

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace publish {

namespace {

// ---- what the parser is given
//
// The parser builds its tree in work that grows with its stack of open
// elements (many tags walk it), with its list of formatting elements (it
// searches it, and opens every entry again that a block closed) and with a
// tag's attributes (each is compared with those before it). One pass over
// the text reads tags as the tokenizer reads them and balances them as a
// plain tag balancer does: an end tag closes the nearest open element of its
// name within reach (not past a table or cell, nor, for one not special,
// past a special element); a paragraph, list item, cell or row closes the one
// it cannot stand in; a formatting element's end tag leaves a block opened
// in it open, and its entry in a list of formatting elements kept as the
// parser keeps its own, opened again before text and most tags. What it
// counts open is so at least what the parser keeps open, give or take the
// few elements the parser adds itself, and it bounds:
// - the stack: a start tag beyond MaxGivenLooksDepth open elements given
//   goes (its end tag too), unless it is one of a table, list, link,
//   paragraph or heading, which goes only beyond MaxGivenDepth; a block's tag that goes leaves
//   a line break;
// - the list: a formatting start tag that would put more than MaxFormatting
//   entries after its last marker goes (links do not count: one closes
//   another), and so does an embedding's or cell's start tag where the list
//   holds MaxListEntries (an embedding that something else closed leaves its
//   marker there);
// - a tag's attributes: it keeps its first MaxTagAttributes.
// Where an element's tags go, what it hides stays hidden (none of it is
// given) and what it strikes through stays struck (its text is given so).
// Its own work per tag is bounded by MaxReach. The parser's memory is bounded
// where it runs (see ParsedHtml), and a long text is read in pieces (see
// cutHere()). Besides, the text is given as a browser reads it where the
// parser reads it otherwise: NOSCRIPT's content is raw text (scripts run), a
// FORM is a block like any other (and one in it none), DIALOG and SEARCH are
// DIVs (a closed DIALOG a hidden one), ISINDEX is an unknown element, a SELECT holds what a browser's does, and SVG and MathML are read
// here and not given at all (nothing of a drawing is shown), ending where a
// browser ends them.

constexpr qsizetype MaxForeignDepth = 512;
constexpr qsizetype MaxListEntries = 512;

// The elements that bound the reach of end tags (the parser's scope).
bool isScopeBoundary(const QString& name)
{
    static const QSet<QString> names =
        NameSet({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
    return names.contains(name);
}

// The elements that a stray end tag of another name cannot close past.
bool isSpecialName(const QString& name)
{
    static const QSet<QString> names = NameSet(
        {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body", "br",
         "button", "caption", "center", "col", "colgroup", "dd", "details", "dialog", "dir", "div", "dl", "dt", "embed",
         "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5",
         "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "li", "link", "listing", "main",
         "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript", "object", "ol", "p", "param",
         "plaintext", "pre", "script", "search", "section", "select", "source", "style", "summary", "table", "tbody", "td",
         "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr", "xmp"});
    return names.contains(name);
}

// Elements that keep the list of formatting elements apart: what is opened
// in one is never opened again outside it.
bool isMarkerName(const QString& name)
{
    static const QSet<QString> names = NameSet({"applet", "marquee", "object", "td", "th", "caption", "template"});
    return names.contains(name);
}

// Start tags that end SVG or MathML content where they stand in it.
bool endsForeign(const TagRead& t)
{
    static const QSet<QString> names = NameSet(
        {"b",  "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed", "h1",
         "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol",
         "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul",
         "var"});
    if (t.name == QLatin1String("font"))
        return t.has(QLatin1String("color")) || t.has(QLatin1String("face")) || t.has(QLatin1String("size"));
    return names.contains(t.name);
}

// Whether the SVG (or MathML) element reads its content as HTML.
bool isIntegrationPoint(const TagRead& t, bool svg)
{
    static const QSet<QString> svgNames = NameSet({"foreignobject", "desc", "title"});
    static const QSet<QString> mathNames = NameSet({"mi", "mo", "mn", "ms", "mtext"});
    if (svg)
        return svgNames.contains(t.name);
    const QString encoding = t.attribute(QLatin1String("encoding")).toLower();
    return mathNames.contains(t.name)
           || (t.name == QLatin1String("annotation-xml")
               && (encoding == QLatin1String("text/html") || encoding == QLatin1String("application/xhtml+xml")));
}

// Elements whose content the tokenizer reads as raw text, none of it shown
// (NOSCRIPT's, as a browser that runs scripts reads it).
bool isHiddenRawText(const QString& name)
{
    static const QSet<QString> names =
        NameSet({"script", "style", "iframe", "noembed", "noframes", "noscript", "textarea", "title"});
    return names.contains(name);
}

// A browser reads ISINDEX as an element it does not know, which holds what
// follows it like any other; the parser would put a form with words of its
// own in its place. It is given under a name the parser does not know either.
QString isindexAsUnknown(const QString& name)
{
    return name == QLatin1String("isindex") ? QStringLiteral("x-isindex") : name;
}

// DIALOG and SEARCH are newer than the parser, which reads them as elements
// it does not know (their end tags close nothing past a paragraph). A browser
// reads both as it reads a DIV: they are given as DIVs, a closed DIALOG
// hidden.
bool givenAsDiv(const QString& name)
{
    return name == QLatin1String("dialog") || name == QLatin1String("search");
}

class Balancer {
public:
    Balancer(const QString& text) : s_(text) {}

    QString run();
    std::vector<qsizetype> tags;
    std::vector<ParserText::Cut> cuts;

private:
    struct Open {
        QString name;
        bool given; // its start tag was given to the parser (or it opens again)
        qint64 id;
        // Where its start tag stands in what the parser is given (from -1:
        // it has none there of its own).
        qsizetype tagFrom = -1, tagTo = -1;
        // Not given, what it holds as a browser shows it: hidden, struck
        // through; a closed DETAILS, which shows its first SUMMARY only.
        bool hides = false, strikes = false, closedDetails = false;
        bool summaryOpen = false, hadSummary = false; // of a closed DETAILS
        bool firstSummary = false; // the first SUMMARY of a closed DETAILS
    };
    // An entry of the parser's list of formatting elements: a marker where
    // the name is empty.
    struct Entry {
        QString name;
        QString key; // the name and attributes
        qint64 id;   // of its element, open or not
    };
    struct ForeignOpen {
        QString name;
        bool html; // an HTML element in a drawing's HTML part
        bool svg;  // else MathML
        bool integration; // reads its content as HTML
    };

    void start(const TagRead& t);
    void end(const QString& name);
    void foreignStart(const TagRead& t);
    void foreignEnd(const QString& name);
    void give(const TagRead& t, const QString& name);
    bool htmlRulesInForeign() const
    {
        const ForeignOpen& top = foreign_.back();
        return top.html || top.integration;
    }
    void closeImplied(const QString& name);
    qsizetype nearestOf(std::initializer_list<const char*> names) const;
    bool endsForeignInTable(const QString& name, bool startTag) const;
    void pushForeign(const TagRead& t, bool html);
    qsizetype openIndex(const QString& name, bool toSpecial) const;
    qsizetype tableEndIndex(const QString& name, qsizetype found) const;
    void push(const QString& name, bool given);
    void forget(const Open& o);
    void pushNotGiven(const TagRead& t, const QString& name);
    void giveText(QStringView text);
    bool dropNotGiven(const QString& name);
    void cutHere();
    // Where a block's tag goes: a line break, unless one was just given.
    void lineBreak()
    {
        if (hiding_ == 0 && !out_.endsWith(QLatin1String("<br>")))
            out_ += QStringLiteral("<br>");
    }
    void popTo(qsizetype k);
    qsizetype openAt(qint64 id) const;
    qsizetype lastEntry(const QString& name) const;
    bool formattingAllowed(const TagRead& t);
    void reopenFormatting();
    bool adopt(const QString& name);
    void skipRawText(const TagRead& t);

    const QString& s_;
    qsizetype i_ = 0;
    QString out_;
    // (A deque: a text may leave very many elements open, and its growth
    // copies none of them.)
    std::deque<Open> open_;
    QHash<qint64, QString> linkTags_; // an open link's start tag, as given, by its id
    // The names of the open elements, each held once however many are open.
    QSet<QString> names_;
    qsizetype given_ = 0; // the open elements given to the parser
    // Beyond the bounds an element is not given, but what a browser hides
    // or strikes through stays so: the open elements not given that hide
    // what follows (nothing of it is given), and those that strike it (its
    // text is given struck).
    qsizetype hiding_ = 0;
    qsizetype striking_ = 0;
    // How many are open of each name: a search for a name none is open of
    // ends at once, however deep the text nests.
    QHash<QString, qsizetype> openCount_;
    bool isOpen(const QString& name) const { return openCount_.value(name) > 0; }
    std::vector<ForeignOpen> foreign_; // empty in HTML
    // The formatting elements the parser may open again.
    std::vector<Entry> formatting_;
    QSet<qint64> openFormatting_; // those of them open
    qint64 nextId_ = 0;
    qsizetype lastCut_ = 0;
    bool inForm_ = false; // a FORM's start tag was read, not its end tag
    // A link that a link's start tag leaves in the browser's list of
    // formatting elements (see keepLinkPast()): its start tag and entry,
    // given again once the element it stands in is the last open.
    struct KeptLink {
        QString tag;
        QString key;
        qint64 within;
    };
    std::optional<KeptLink> linkKept_;
    bool linkDue_ = false;
    void keepLinkPast(const Entry& entry);
    void giveKeptLink();
};

QString Balancer::run()
{
    const qsizetype n = s_.size();
    out_.reserve(n);
    while (i_ < n) {
        if (linkDue_)
            giveKeptLink();
        const qsizetype lt = s_.indexOf(QLatin1Char('<'), i_);
        const qsizetype textEnd = lt < 0 ? n : lt;
        if (foreign_.empty() && textEnd > i_)
            giveText(QStringView(s_).mid(i_, textEnd - i_));
        if (lt < 0)
            break;
        i_ = lt;
        if (tags.empty() || out_.size() - tags.back() >= 256)
            tags.push_back(out_.size());
        const QChar next = i_ + 1 < n ? s_[i_ + 1] : QChar();
        if (next == QLatin1Char('!') && QStringView(s_).mid(i_ + 2, 2) == QLatin1String("--")) {
            const qsizetype e = CommentEnd(s_, i_);
            if (foreign_.empty())
                out_ += QStringView(s_).mid(i_, e - i_);
            i_ = e;
        } else if (next == QLatin1Char('!') && !foreign_.empty() && !htmlRulesInForeign()
                   && QStringView(s_).mid(i_ + 2, 7) == QLatin1String("[CDATA[")) {
            const qsizetype close = s_.indexOf(QLatin1String("]]>"), i_ + 9);
            i_ = close < 0 ? n : close + 3;
        } else if (next == QLatin1Char('!') || next == QLatin1Char('?')
                   || (next == QLatin1Char('/') && i_ + 2 < n && !IsAsciiLetter(s_[i_ + 2]))) {
            // A bogus comment ("</>" among them), to the first ">".
            const qsizetype close = s_.indexOf(QLatin1Char('>'), i_ + 2);
            i_ = close < 0 ? n : close + 1;
        } else if (next == QLatin1Char('/') && i_ + 2 < n) {
            const TagRead t = ReadTag(s_, i_ + 2);
            if (t.end < 0)
                break; // a tag the text ends in is no tag
            i_ = t.end;
            foreign_.empty() ? end(t.name) : foreignEnd(t.name);
        } else if (IsAsciiLetter(next)) {
            const TagRead t = ReadTag(s_, i_ + 1);
            if (t.end < 0)
                break;
            i_ = t.end;
            foreign_.empty() ? start(t) : foreignStart(t);
        } else {
            if (foreign_.empty())
                giveText(u"&lt;");
            ++i_;
        }
    }
    return out_;
}

// The start tag as the parser is given it, under the name.
void Balancer::give(const TagRead& t, const QString& name)
{
    const qsizetype nameEnd = t.begin + 1 + t.name.size();
    if (givenAsDiv(name)) {
        out_ += QStringLiteral("<div");
        if (name == QLatin1String("dialog") && !t.has(QLatin1String("open")))
            out_ += QStringLiteral(" hidden");
    } else {
        out_ += QLatin1Char('<') + name;
    }
    out_ += QStringView(s_).mid(nameEnd, (t.cut >= 0 ? t.cut : t.end) - nameEnd);
    if (t.cut >= 0) {
        if (out_.endsWith(QLatin1Char('/')))
            out_ += QLatin1Char(' ');
        out_ += QLatin1Char('>');
    }
}

// Text as the parser is given it: nothing where an element not given hides
// it, struck through where one strikes it.
void Balancer::giveText(QStringView text)
{
    if (hiding_ > 0)
        return;
    reopenFormatting();
    if (striking_ > 0)
        out_ += QStringLiteral("<span style=\"text-decoration: line-through\">");
    out_ += text;
    if (striking_ > 0)
        out_ += QStringLiteral("</span>");
}

void Balancer::skipRawText(const TagRead& t)
{
    const RawTextClose close = FindRawTextClose(s_, t.end, t.name);
    i_ = close.after < 0 ? s_.size() : close.after;
}

void Balancer::start(const TagRead& t)
{
    QString name = isindexAsUnknown(t.name);
    if (IsFrameTag(name))
        return;
    // An INPUT in a SELECT ends it (another SELECT only that), and so does a
    // table's part in one in a table; a KEYGEN or TEXTAREA is no element
    // there (and the TEXTAREA's text not shown).
    if ((name == QLatin1String("keygen") || name == QLatin1String("textarea")) && isOpen(QStringLiteral("select"))
        && openIndex(QStringLiteral("select"), false) >= 0) {
        if (name == QLatin1String("textarea"))
            skipRawText(t);
        return;
    }
    static const QSet<QString> controls = NameSet({"select", "input"});
    static const QSet<QString> tableParts =
        NameSet({"caption", "table", "tbody", "td", "tfoot", "th", "thead", "tr"});
    if (controls.contains(name) || tableParts.contains(name)) {
        const qsizetype k = openIndex(QStringLiteral("select"), false);
        const auto inTable = [&] {
            for (qsizetype j = k - 1; j >= 0 && j > k - MaxReach; --j)
                if (tableParts.contains(open_[size_t(j)].name))
                    return true;
            return false;
        };
        if (k >= 0 && (controls.contains(name) || inTable())) {
            end(QStringLiteral("select"));
            if (name == QLatin1String("select"))
                return;
        }
    }
    // In a SELECT, a browser ignores what it does not read as a control's
    // part (its content is not raw text), but for a SCRIPT.
    static const QSet<QString> ignoredInSelect =
        NameSet({"style", "iframe", "noembed", "noframes", "noscript", "title", "xmp", "plaintext", "svg", "math"});
    if (ignoredInSelect.contains(name) && openIndex(QStringLiteral("select"), false) >= 0)
        return;
    if (isHiddenRawText(name))
        return skipRawText(t);
    if (name == QLatin1String("svg") || name == QLatin1String("math")) {
        reopenFormatting();
        pushForeign(t, false);
        return;
    }
    // A FORM in a FORM is no element (until the first's end tag, however
    // closed); one is given as a block like any other.
    if (name == QLatin1String("form")) {
        if (std::exchange(inForm_, true))
            return;
        name = QStringLiteral("fieldset");
    }
    // A table's part outside any table (or TEMPLATE) is no element at all.
    static const QSet<QString> parts =
        NameSet({"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"});
    if (parts.contains(name) && nearestOf({"table", "template"}) < 0)
        return;
    closeImplied(name);
    cutHere();
    if (hiding_ > 0) {
        // (What it holds is read for where it ends, and given none of it.)
        if (name == QLatin1String("xmp"))
            skipRawText(t);
        else if (name == QLatin1String("plaintext"))
            i_ = s_.size();
        else if (!IsVoidName(name))
            pushNotGiven(t, name);
        return;
    }
    static const QSet<QString> notReopening =
        NameSet({"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"});
    if (!ClosesParagraph(name) && !notReopening.contains(name))
        reopenFormatting();
    if (name == QLatin1String("xmp") || name == QLatin1String("plaintext")) {
        // Their text is shown as it was typed, preformatted in a block of
        // its own (a PRE, which drops a line break that starts it).
        const RawTextClose close = name == QLatin1String("xmp") ? FindRawTextClose(s_, t.end, name) : RawTextClose{};
        const qsizetype to = close.close < 0 ? s_.size() : close.close;
        const QString text = s_.mid(t.end, to - t.end);
        const bool lineFirst = text.startsWith(QLatin1Char('\n')) || text.startsWith(QLatin1Char('\r'));
        out_ += QStringLiteral("<pre>") + (lineFirst ? QStringLiteral("\n") : QString()) + HtmlEscape(text)
                + QStringLiteral("</pre>");
        i_ = close.after < 0 ? s_.size() : close.after;
        return;
    }
    if (IsVoidName(name)) {
        give(t, name);
        return;
    }
    const qsizetype room = IsStructureName(name) ? MaxGivenDepth : MaxGivenLooksDepth;
    const bool given = given_ < room && formattingAllowed(t)
                       && !(isMarkerName(name) && qsizetype(formatting_.size()) >= MaxListEntries);
    if (given) {
        push(name, true);
    } else {
        if (IsBlockName(name) && !HidesContent(t))
            lineBreak();
        pushNotGiven(t, name);
    }
    const qsizetype tagAt = out_.size();
    if (given)
        give(t, name);
    if (given) {
        open_.back().tagFrom = tagAt;
        open_.back().tagTo = out_.size();
    }
    if (given && name == QLatin1String("a"))
        linkTags_.insert(open_.back().id, out_.mid(tagAt));
    if (given && isMarkerName(name))
        formatting_.push_back({});
    if (given && IsFormattingName(name))
        formatting_.back().id = open_.back().id;
}

// Where the last cut is PieceSize behind and what the parser reads on in
// is only the elements open, read as in a page's body (no table, control,
// TEMPLATE, drawing or formatting, nothing in its list): a cut, before the
// tag to come, read after their start tags as given.
void Balancer::cutHere()
{
    if (out_.size() - lastCut_ < PieceSize || !foreign_.empty() || !formatting_.empty() || linkKept_
        || qsizetype(open_.size()) > MaxReach)
        return;
    static const QSet<QString> readOwnWay =
        NameSet({"caption", "col", "colgroup", "table", "tbody", "td", "tfoot", "th", "thead", "tr", "select",
                 "option", "optgroup", "template", "frameset", "plaintext", "button"});
    ParserText::Cut cut{out_.size(), QString(), 0};
    for (const Open& o : open_) {
        if (!o.given)
            continue;
        if (o.tagFrom < 0 || IsFormattingName(o.name) || isMarkerName(o.name) || readOwnWay.contains(o.name))
            return;
        cut.context += QStringView(out_).mid(o.tagFrom, o.tagTo - o.tagFrom);
        ++cut.depth;
    }
    cuts.push_back(std::move(cut));
    lastCut_ = out_.size();
}

// An element not given, opened: what it holds is hidden or struck where a
// browser shows it so.
void Balancer::pushNotGiven(const TagRead& t, const QString& name)
{
    push(name, false);
    Open& o = open_.back();
    o.hides = HidesContent(t);
    o.strikes = StrikesText(t);
    o.closedDetails = name == QLatin1String("details") && !t.has(QLatin1String("open"));
    hiding_ += (o.hides ? 1 : 0) + (o.closedDetails ? 1 : 0);
    striking_ += o.strikes ? 1 : 0;
    if (name == QLatin1String("summary") && open_.size() >= 2) {
        Open& details = open_[open_.size() - 2];
        if (details.closedDetails && !details.hadSummary) {
            details.hadSummary = details.summaryOpen = true;
            o.firstSummary = true;
            --hiding_;
        }
    }
}

// The element goes from among the open ones: its count and what it hid or
// struck with it.
void Balancer::forget(const Open& o)
{
    --openCount_[o.name];
    if (o.name == QLatin1String("a"))
        linkTags_.remove(o.id);
    hiding_ -= (o.hides ? 1 : 0) + (o.closedDetails && !o.summaryOpen ? 1 : 0);
    striking_ -= o.strikes ? 1 : 0;
    if (o.firstSummary && !open_.empty() && open_.back().closedDetails) {
        open_.back().summaryOpen = false;
        ++hiding_;
    }
}

void Balancer::push(const QString& name, bool given)
{
    auto held = names_.constFind(name);
    if (held == names_.cend())
        held = names_.insert(name);
    open_.push_back({*held, given, ++nextId_});
    ++openCount_[name];
    if (!given)
        return;
    ++given_;
    if (IsFormattingName(name))
        openFormatting_.insert(nextId_);
}

// Whether a formatting element's tags may be given: the parser keeps at most
// three alike, and here at most MaxFormatting of any kind, in its list. (An
// entry for it is put in the list, its element to come.)
bool Balancer::formattingAllowed(const TagRead& t)
{
    if (!IsFormattingName(t.name))
        return true;
    const QString key = t.name + QLatin1Char(' ') + t.attributes.join(QLatin1Char(' '));
    qsizetype k = qsizetype(formatting_.size());
    while (k > 0 && !formatting_[size_t(k - 1)].name.isEmpty())
        --k;
    qsizetype count = 0, alike = 0, firstAlike = -1;
    for (qsizetype j = k; j < qsizetype(formatting_.size()); ++j) {
        const Entry& f = formatting_[size_t(j)];
        if (f.name != QLatin1String("a"))
            ++count;
        if (f.key == key && alike++ == 0)
            firstAlike = j;
    }
    if (t.name != QLatin1String("a") && count - (alike >= 3 ? 1 : 0) >= MaxFormatting)
        return false;
    if (alike >= 3)
        formatting_.erase(formatting_.begin() + firstAlike);
    formatting_.push_back({t.name, key, 0});
    return true;
}

// The entries after the last marker whose elements were closed are opened
// again, as the parser opens them before text and most start tags.
void Balancer::reopenFormatting()
{
    qsizetype j = qsizetype(formatting_.size());
    while (j > 0 && !formatting_[size_t(j - 1)].name.isEmpty() && !openFormatting_.contains(formatting_[size_t(j - 1)].id))
        --j;
    for (; j < qsizetype(formatting_.size()); ++j) {
        push(formatting_[size_t(j)].name, true);
        formatting_[size_t(j)].id = nextId_;
    }
}

// Where the element is among the open ones, looking as far as MaxReach; -1
// where not.
qsizetype Balancer::openAt(qint64 id) const
{
    const qsizetype top = qsizetype(open_.size()) - 1;
    for (qsizetype k = top; k >= 0 && k > top - MaxReach; --k)
        if (open_[size_t(k)].id == id)
            return k;
    return -1;
}

// The last entry of the name after the last marker; -1 where none.
qsizetype Balancer::lastEntry(const QString& name) const
{
    for (qsizetype j = qsizetype(formatting_.size()) - 1; j >= 0 && !formatting_[size_t(j)].name.isEmpty(); --j)
        if (formatting_[size_t(j)].name == name)
            return j;
    return -1;
}

// A formatting element's end, as the parser reads it (its "adoption
// agency"): closed with what was opened in it; where a block was opened in
// it, the block stays open and the element opens again in it. False where
// the list holds no entry of the name, and the end tag is read as any other.
bool Balancer::adopt(const QString& name)
{
    const qsizetype e = lastEntry(name);
    if (e < 0)
        return false;
    const qsizetype k = openAt(formatting_[size_t(e)].id);
    if (k < 0) {
        if (!openFormatting_.contains(formatting_[size_t(e)].id))
            formatting_.erase(formatting_.begin() + e);
        return true;
    }
    qsizetype block = -1;
    for (qsizetype j = k + 1; j < qsizetype(open_.size()); ++j) {
        const Open& o = open_[size_t(j)];
        if (o.given && isScopeBoundary(o.name))
            return true; // (out of reach: the parser does nothing)
        if (block < 0 && o.given && isSpecialName(o.name))
            block = j;
    }
    if (block < 0) {
        popTo(k);
        formatting_.erase(formatting_.begin() + e);
        return true;
    }
    const Open moved = open_[size_t(k)];
    openFormatting_.remove(moved.id);
    open_.erase(open_.begin() + k);
    open_.insert(open_.begin() + block, {moved.name, true, ++nextId_});
    // (The tag is taken out before it goes in again: an insert that grows
    // the table frees what a reference into it points to.)
    if (linkTags_.contains(moved.id))
        linkTags_.insert(nextId_, linkTags_.take(moved.id));
    openFormatting_.insert(nextId_);
    formatting_[size_t(e)].id = nextId_;
    return true;
}

// A link's start tag where a link is open with eight or more blocks (special
// elements) opened in it: a browser's repair of the open link moves a copy
// of it into each of eight of them in turn and then stops, and the last copy
// stays open, and in its list, for what follows the new link. The parser
// takes that copy out. So it is given the link's start tag again once
// the eighth block holds nothing open, where the browser's copy is the
// element text goes in, or is opened again for it.
void Balancer::keepLinkPast(const Entry& entry)
{
    // (Looked for however deep: a link's start tag finds one open link at
    // most, which goes from the list.)
    linkKept_.reset();
    std::vector<qint64> blocks; // from the last open on
    for (qsizetype j = qsizetype(open_.size()) - 1; j >= 0; --j) {
        const Open& o = open_[size_t(j)];
        if (o.id == entry.id) {
            if (blocks.size() >= 8)
                linkKept_ = KeptLink{linkTags_.value(o.id), entry.key, blocks[blocks.size() - 8]};
            return;
        }
        if (!o.given)
            continue;
        if (isScopeBoundary(o.name))
            return; // (out of reach: the browser only drops the link)
        if (isSpecialName(o.name))
            blocks.push_back(o.id);
    }
}

// Gives the kept link's start tag, where nothing stands between it and
// the parser's list (no other link is there, no drawing open).
void Balancer::giveKeptLink()
{
    linkDue_ = false;
    const KeptLink kept = *std::exchange(linkKept_, std::nullopt);
    if (kept.tag.isEmpty() || lastEntry(QStringLiteral("a")) >= 0 || !foreign_.empty() || given_ >= MaxGivenDepth)
        return;
    out_ += kept.tag;
    push(QStringLiteral("a"), true);
    linkTags_.insert(open_.back().id, kept.tag);
    formatting_.push_back({QStringLiteral("a"), kept.key, nextId_});
}

// The open elements that a start tag of the name closes in the parser.
void Balancer::closeImplied(const QString& name)
{
    const auto closeWithin = [&](std::initializer_list<const char*> names, bool stopAtSpecial) {
        if (std::none_of(names.begin(), names.end(), [&](const char* c) { return isOpen(QLatin1String(c)); }))
            return;
        const qsizetype top = qsizetype(open_.size()) - 1;
        for (qsizetype k = top; k >= 0 && k > top - MaxReach; --k) {
            const QString& o = open_[size_t(k)].name;
            for (const char* c : names)
                if (o == QLatin1String(c))
                    return popTo(k);
            if (isScopeBoundary(o) || (stopAtSpecial && isSpecialName(o) && o != QLatin1String("address")
                                       && o != QLatin1String("div") && o != QLatin1String("p")))
                return;
        }
    };
    // (A TABLE leaves a paragraph open: the pages are read in quirks mode.)
    if (ClosesParagraph(name) && name != QLatin1String("table"))
        closeWithin({"p"}, false);
    // A table in a table's rows (not in a cell or caption) ends that table.
    if (name == QLatin1String("table")) {
        const qsizetype k = nearestOf({"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption"});
        const qsizetype table = nearestOf({"table"});
        if (k >= 0 && table >= 0 && !QStringList{"td", "th", "caption"}.contains(open_[size_t(k)].name))
            popTo(table);
    }
    // A table's part closes the cell it stands in (not one round the table
    // it stands in).
    static const QSet<QString> closingCells =
        NameSet({"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"});
    if (closingCells.contains(name)) {
        const qsizetype cell = nearestOf({"td", "th"});
        if (cell >= 0 && cell > nearestOf({"table", "template"}))
            popTo(cell);
    }
    if (name == QLatin1String("li"))
        closeWithin({"li"}, true);
    else if (name == QLatin1String("dd") || name == QLatin1String("dt"))
        closeWithin({"dd", "dt"}, true);
    else if (name == QLatin1String("tr"))
        closeWithin({"tr"}, false);
    else if (name == QLatin1String("tbody") || name == QLatin1String("thead") || name == QLatin1String("tfoot"))
        closeWithin({"tbody", "thead", "tfoot"}, false);
    else if (name == QLatin1String("option") || name == QLatin1String("optgroup"))
        closeWithin({"option"}, true);
    else if (name == QLatin1String("button"))
        closeWithin({"button"}, false);
    else if (name == QLatin1String("a") || name == QLatin1String("nobr")) {
        // A link in a link closes it, and it goes from the list.
        const qsizetype e = lastEntry(name);
        if (e >= 0) {
            const qint64 id = formatting_[size_t(e)].id;
            if (name == QLatin1String("a"))
                keepLinkPast(formatting_[size_t(e)]);
            const qint64 lastId = nextId_;
            adopt(name);
            // (Where the repair moved it into a block, it goes from there.)
            const qint64 now = nextId_ != lastId ? nextId_ : id;
            if (const qsizetype j = lastEntry(name); j >= 0 && formatting_[size_t(j)].id == now)
                formatting_.erase(formatting_.begin() + j);
            if (const qsizetype k = openAt(now); k >= 0) {
                openFormatting_.remove(now);
                forget(open_[size_t(k)]);
                open_.erase(open_.begin() + k);
                --given_;
            }
        }
    }
    if (IsHeadingName(name) && !open_.empty() && IsHeadingName(open_.back().name))
        popTo(qsizetype(open_.size()) - 1);
}

// The nearest open element of the names, looking as far as MaxReach; -1
// where none.
qsizetype Balancer::nearestOf(std::initializer_list<const char*> names) const
{
    if (std::none_of(names.begin(), names.end(), [&](const char* c) { return isOpen(QLatin1String(c)); }))
        return -1;
    const qsizetype top = qsizetype(open_.size()) - 1;
    for (qsizetype k = top; k >= 0 && k > top - MaxReach; --k)
        for (const char* n : names)
            if (open_[size_t(k)].name == QLatin1String(n))
                return k;
    return -1;
}

// The nearest open element of the name that an end tag reaches: not past a
// table, cell or the like, nor, for a name that is not special, past a
// special element. -1 where none.
qsizetype Balancer::openIndex(const QString& name, bool toSpecial) const
{
    static const QStringList headings{"h1", "h2", "h3", "h4", "h5", "h6"};
    if (!isOpen(name) && !(IsHeadingName(name) && std::any_of(headings.cbegin(), headings.cend(), [&](const QString& h) { return isOpen(h); })))
        return -1;
    const qsizetype top = qsizetype(open_.size()) - 1;
    for (qsizetype k = top; k >= 0 && k > top - MaxReach; --k) {
        const QString& o = open_[size_t(k)].name;
        // (The end tag of a heading closes a heading of any level.)
        if (o == name || (IsHeadingName(o) && IsHeadingName(name)))
            return k;
        if (isScopeBoundary(o) || (toSpecial && isSpecialName(o)))
            return -1;
    }
    return -1;
}

void Balancer::popTo(qsizetype k)
{
    while (qsizetype(open_.size()) > k) {
        const Open o = open_.back();
        open_.pop_back();
        if (linkKept_ && (o.id == linkKept_->within || (!open_.empty() && open_.back().id == linkKept_->within)))
            linkDue_ = true;
        forget(o);
        if (!o.given)
            continue;
        --given_;
        openFormatting_.remove(o.id);
        // (An embedding's marker stays where something else closed it.)
        static const QSet<QString> clearing = NameSet({"td", "th", "caption", "template"});
        if (isMarkerName(o.name) && (qsizetype(open_.size()) == k || clearing.contains(o.name))) {
            while (!formatting_.empty() && !formatting_.back().name.isEmpty())
                formatting_.pop_back();
            if (!formatting_.empty())
                formatting_.pop_back();
        }
    }
}

// Where the end tag of a table, its body or a row reaches: past the cell or
// caption it stands in (which it closes), to the nearest of its name in the
// nearest table. Else `found`.
qsizetype Balancer::tableEndIndex(const QString& name, qsizetype found) const
{
    static const QSet<QString> names = NameSet({"table", "tbody", "tfoot", "thead", "tr"});
    if (found >= 0 || !names.contains(name) || !isOpen(name))
        return found;
    const qsizetype top = qsizetype(open_.size()) - 1;
    for (qsizetype k = top; k >= 0 && k > top - MaxReach; --k) {
        const QString& o = open_[size_t(k)].name;
        if (o == name)
            return k;
        if (o == QLatin1String("table") || o == QLatin1String("template"))
            return -1;
    }
    return -1;
}

void Balancer::end(const QString& typedName)
{
    const QString endName = isindexAsUnknown(typedName);
    if (IsFrameTag(endName) || isHiddenRawText(endName)
        || endName == QLatin1String("svg") || endName == QLatin1String("math"))
        return;
    if (endName == QLatin1String("br")) {
        if (hiding_ == 0)
            out_ += QStringLiteral("<br>"); // (read as a start tag)
        return;
    }
    if (endName == QLatin1String("form") && !std::exchange(inForm_, false))
        return;
    const QString name = endName == QLatin1String("form") ? QStringLiteral("fieldset") : endName;
    // (While an element not given hides what follows, nothing given is
    // open above it, and no end tag is given.)
    if (IsFormattingName(name) && adopt(name)) {
        if (hiding_ == 0)
            out_ += QStringLiteral("</") + name + QLatin1Char('>');
        return;
    }
    const qsizetype k = tableEndIndex(name, openIndex(name, !isSpecialName(name)));
    if (k < 0) {
        if (IsFormattingName(name) && dropNotGiven(name))
            return;
        if (hiding_ == 0)
            out_ += QStringLiteral("</") + name + QLatin1Char('>'); // the parser's to judge
        return;
    }
    const Open closed = open_[size_t(k)];
    // A DIALOG or SEARCH given as a DIV: a DIV's end tag for each DIV given
    // down to it, the parser closing the nearest each time.
    qsizetype divs = 0;
    for (qsizetype j = k; j < qsizetype(open_.size()); ++j)
        divs += open_[size_t(j)].given && (open_[size_t(j)].name == QLatin1String("div") || givenAsDiv(open_[size_t(j)].name));
    popTo(k);
    if (closed.given && givenAsDiv(name))
        out_ += QStringLiteral("</div>").repeated(divs);
    else if (closed.given)
        out_ += QStringLiteral("</") + name + QLatin1Char('>');
    else if (IsBlockName(name) && !closed.hides)
        lineBreak();
}

// A formatting element not given, which an end tag of its name closes past
// a block opened in it: it goes from among the open elements alone (the
// browser's adoption of what was opened in it), its text ending there.
bool Balancer::dropNotGiven(const QString& name)
{
    const qsizetype top = qsizetype(open_.size()) - 1;
    for (qsizetype k = top; k >= 0 && k > top - MaxReach; --k) {
        const Open& o = open_[size_t(k)];
        if (o.name == name) {
            if (o.given)
                return false;
            forget(o);
            open_.erase(open_.begin() + k);
            return true;
        }
        if (o.given && isScopeBoundary(o.name))
            return false;
    }
    return false;
}

// Whether a table's part read in a drawing's HTML part ends the drawing: it
// does where the drawing stands in a table (and its HTML part holds none of
// its own), whose parts the browser reads the tag as, closing what was
// opened in the table since; in a cell or caption, all but a new table.
bool Balancer::endsForeignInTable(const QString& name, bool startTag) const
{
    static const QSet<QString> parts =
        NameSet({"table", "caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"});
    if (!parts.contains(name)
        || std::any_of(foreign_.cbegin(), foreign_.cend(),
                       [](const ForeignOpen& f) { return f.html && f.name == QLatin1String("table"); }))
        return false;
    const qsizetype k = nearestOf({"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption"});
    if (k < 0)
        return false;
    const QString& o = open_[size_t(k)].name;
    return !(startTag && name == QLatin1String("table")
             && (o == QLatin1String("td") || o == QLatin1String("th") || o == QLatin1String("caption")));
}

// An SVG or MathML element (or, with `html`, an HTML one in a drawing's HTML
// part) opens in the drawing.
void Balancer::pushForeign(const TagRead& t, bool html)
{
    if (t.selfClosing || qsizetype(foreign_.size()) >= MaxForeignDepth)
        return;
    // In a drawing's own content an element is of the drawing's kind, a
    // "math" in SVG or an "svg" in MathML too (but an SVG in MathML's
    // annotation-xml); where HTML is read, "svg" begins SVG.
    const ForeignOpen* in = foreign_.empty() ? nullptr : &foreign_.back();
    const bool svg = !in || in->html || in->integration
                         ? t.name == QLatin1String("svg")
                         : in->svg || (in->name == QLatin1String("annotation-xml") && t.name == QLatin1String("svg"));
    foreign_.push_back({t.name, html, svg, !html && isIntegrationPoint(t, svg)});
}

void Balancer::foreignStart(const TagRead& t)
{
    if (htmlRulesInForeign() && endsForeignInTable(t.name, true)) {
        foreign_.clear();
        start(t);
        return;
    }
    if (htmlRulesInForeign()) {
        if (t.name == QLatin1String("svg") || t.name == QLatin1String("math"))
            pushForeign(t, false);
        else if (isHiddenRawText(t.name) || t.name == QLatin1String("xmp"))
            skipRawText(t);
        else if (!IsVoidName(t.name))
            pushForeign(t, true);
        return;
    }
    if (endsForeign(t)) {
        while (!foreign_.empty() && !htmlRulesInForeign())
            foreign_.pop_back();
        foreign_.empty() ? start(t) : foreignStart(t);
        return;
    }
    pushForeign(t, false);
}

void Balancer::foreignEnd(const QString& name)
{
    const auto popTo = [&](qsizetype k) { foreign_.resize(size_t(k)); };
    if (htmlRulesInForeign() && endsForeignInTable(name, false)) {
        foreign_.clear();
        end(name);
        return;
    }
    if (foreign_.back().html) {
        for (qsizetype k = qsizetype(foreign_.size()) - 1; k >= 0 && foreign_[size_t(k)].html; --k)
            if (foreign_[size_t(k)].name == name)
                return popTo(k);
        return;
    }
    if (name == QLatin1String("br") || name == QLatin1String("p")) {
        // As a browser reads them: the drawing ends, then the tag is read.
        while (!foreign_.empty() && !htmlRulesInForeign())
            foreign_.pop_back();
        if (foreign_.empty())
            end(name);
        return;
    }
    for (qsizetype k = qsizetype(foreign_.size()) - 1; k >= 0; --k) {
        if (foreign_[size_t(k)].name == name)
            return popTo(k);
        if (foreign_[size_t(k)].html)
            return;
    }
    // Where the drawing holds an element of its own that reads HTML, an HTML
    // element's end tag reaches no further (and a formatting element's is
    // opened again in that one): the drawing goes on.
    if (std::any_of(foreign_.cbegin(), foreign_.cend(), [](const ForeignOpen& f) { return f.integration; }))
        return;
    // An HTML element's end tag: where it closes one round the drawing, the
    // drawing in it ends. A table's part's reaches past the cell or caption
    // the drawing is in, and closes it: counted as closing wherever one of
    // its name is open.
    static const QSet<QString> tableParts =
        NameSet({"caption", "table", "tbody", "td", "tfoot", "th", "thead", "tr"});
    const qsizetype e = IsFormattingName(name) ? lastEntry(name) : -1;
    if (tableParts.contains(name) ? isOpen(name)
        : e >= 0              ? openFormatting_.contains(formatting_[size_t(e)].id)
                              : openIndex(name, !isSpecialName(name)) >= 0)
        foreign_.clear();
    end(name);
}

// A character that the typed text does not hold, neither as it is nor as a
// reference: it stands for each control character, which the parser would
// read as U+FFFD, and goes where the parser's text is written. (U+FFFD
// itself where the text holds every one of them.)
QChar absentCharacter(const QString& s)
{
    constexpr char16_t first = 0xE000, last = 0xF8FF;
    std::vector<bool> used(last - first + 1);
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t c = s[i].unicode();
        if (c == u'&' && i + 2 < s.size() && s[i + 1] == QLatin1Char('#')) {
            // A numeric reference's value.
            qsizetype j = i + 2;
            const bool hex = s[j] == QLatin1Char('x') || s[j] == QLatin1Char('X');
            j += hex ? 1 : 0;
            uint v = 0;
            for (; j < s.size(); ++j) {
                const char16_t d = s[j].unicode();
                const char16_t lower = d | 0x20;
                const int value = d >= u'0' && d <= u'9'            ? d - u'0'
                                  : hex && lower >= u'a' && lower <= u'f' ? lower - u'a' + 10
                                                                        : -1;
                if (value < 0)
                    break;
                if (v <= 0x10FFFF)
                    v = v * (hex ? 16 : 10) + uint(value);
            }
            if (v >= first && v <= last)
                used[v - first] = true;
        }
        if (c >= first && c <= last)
            used[c - first] = true;
    }
    for (char16_t c = first; c <= last; ++c)
        if (!used[c - first])
            return QChar(c);
    return QChar(QChar::ReplacementCharacter);
}

} // namespace

ParserText ParserInput(const QString& typed)
{
    ParserText input;
    QString html = typed;
    // (A form feed is a blank to the tokenizer, and stays.)
    const auto isControl = [](QChar c) { return IsStrayControl(c.unicode()) && c != QLatin1Char('\f'); };
    if (std::any_of(typed.cbegin(), typed.cend(), isControl)) {
        input.control = absentCharacter(typed);
        for (QChar& c : html)
            if (isControl(c))
                c = input.control;
    }
    if (html.contains(QLatin1Char('<'))) {
        Balancer balancer(html);
        input.text = balancer.run();
        input.tags = std::move(balancer.tags);
        input.cuts = std::move(balancer.cuts);
    } else {
        input.text = html;
    }
    return input;
}

} // namespace publish
