#include "platform/revisedtext.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>
#include <optional>

namespace platform {

namespace {

using Mark = RevisedText::Mark;
using Run = RevisedText::Run;

// Every marker begins with this; what follows names it.
constexpr QLatin1StringView Lead{"<!--vorn:"};
constexpr QLatin1StringView InsOpen{"ins-->"};
constexpr QLatin1StringView InsClose{"/ins-->"};
constexpr QLatin1StringView DelOpen{"del-->"};
constexpr QLatin1StringView DelClose{"/del-->"};
constexpr QLatin1StringView Literal{"lit-->"}; // a typed "<!--vorn:"
constexpr std::array<QLatin1StringView, 5> Names{InsOpen, InsClose, DelOpen, DelClose, Literal};

// The name of the marker at `at`, or an empty view when none begins there.
QLatin1StringView markerAt(const QString& text, qsizetype at)
{
    if (!QStringView(text).sliced(at).startsWith(Lead))
        return {};
    const QStringView rest = QStringView(text).sliced(at + Lead.size());
    for (const QLatin1StringView name : Names)
        if (rest.startsWith(name))
            return name;
    return {};
}

struct Parsed {
    QString text;
    std::vector<Mark> marks;
};

// Reads the stored form. A marker out of place (a closing one with nothing
// open, an opening one inside another run) ends or switches the run rather
// than failing: whatever the text holds, it loads.
Parsed parse(const QString& stored)
{
    Parsed p;
    p.text.reserve(stored.size());
    p.marks.reserve(stored.size());
    Mark current = Mark::None;
    qsizetype i = 0;
    while (i < stored.size()) {
        const QLatin1StringView name = markerAt(stored, i);
        if (name.isEmpty()) {
            p.text += stored[i];
            p.marks.push_back(current);
            ++i;
            continue;
        }
        if (name == InsOpen)
            current = Mark::Inserted;
        else if (name == DelOpen)
            current = Mark::Deleted;
        else if (name == InsClose || name == DelClose)
            current = Mark::None;
        else {
            p.text += Lead;
            p.marks.insert(p.marks.end(), Lead.size(), current);
        }
        i += Lead.size() + name.size();
    }
    return p;
}

// The characters in runs of one mark, each with the mark `map` gives it in
// the result; a character `map` gives no mark drops out.
template <class Map>
std::vector<Run> runsOf(const QString& text, const std::vector<Mark>& marks, Map map)
{
    std::vector<Run> runs;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<Mark> m = map(marks[size_t(i)]);
        if (!m)
            continue;
        if (runs.empty() || runs.back().mark != *m)
            runs.push_back({*m, QString()});
        runs.back().text += text[i];
    }
    return runs;
}

// The literal text of one run in the stored form: a "<!--vorn:" that would
// read as a marker is written as the literal marker.
QString storedLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!markerAt(text, i).isEmpty()) {
            out += Lead + Literal;
            i += Lead.size() - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString storedForm(const std::vector<Run>& runs)
{
    QString out;
    for (const Run& r : runs) {
        switch (r.mark) {
        case Mark::None: out += storedLiteral(r.text); break;
        case Mark::Inserted: out += Lead + InsOpen + storedLiteral(r.text) + Lead + InsClose; break;
        case Mark::Deleted: out += Lead + DelOpen + storedLiteral(r.text) + Lead + DelClose; break;
        }
    }
    return out;
}

std::optional<Mark> asIs(Mark m) { return m; }
std::optional<Mark> accepted(Mark m)
{
    return m == Mark::Deleted ? std::nullopt : std::optional<Mark>(Mark::None);
}
std::optional<Mark> rejected(Mark m)
{
    return m == Mark::Inserted ? std::nullopt : std::optional<Mark>(Mark::None);
}

// The length of the unit that begins at `i`: a tag, a comment, a character
// reference, CR LF, a surrogate pair, or else one character. A "<" that opens
// no tag, or a tag with no ">" after it, is one character.
qsizetype unitLength(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == QLatin1Char('\r') && i + 1 < n && s[i + 1] == QLatin1Char('\n'))
        return 2;
    if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate())
        return 2;
    if (c == QLatin1Char('<') && i + 1 < n) {
        if (QStringView(s).sliced(i).startsWith(QLatin1StringView("<!--"))) {
            const qsizetype end = s.indexOf(QLatin1StringView("-->"), i + 4);
            return end < 0 ? 1 : end + 3 - i;
        }
        const QChar next = s[i + 1];
        if (next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!') || next == QLatin1Char('?')) {
            const qsizetype end = s.indexOf(QLatin1Char('>'), i + 1);
            return end < 0 ? 1 : end + 1 - i;
        }
        return 1;
    }
    if (c == QLatin1Char('&')) {
        qsizetype j = i + 1;
        while (j < n && j - i <= 32 && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('#')))
            ++j;
        if (j > i + 1 && j < n && s[j] == QLatin1Char(';'))
            return j + 1 - i;
    }
    return 1;
}

// For each position 0..size: does a unit begin (or the text end) there?
std::vector<bool> unitBounds(const QString& s)
{
    std::vector<bool> bound(size_t(s.size()) + 1, true);
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype len = unitLength(s, i);
        for (qsizetype k = 1; k < len; ++k)
            bound[size_t(i + k)] = false;
        i += len;
    }
    return bound;
}

bool inOld(Mark m) { return m != Mark::Inserted; }
bool inNew(Mark m) { return m != Mark::Deleted; }

// How many characters of the old and of the new text lie before each position.
struct Counts {
    std::vector<qsizetype> old, now;
    explicit Counts(const std::vector<Mark>& marks)
        : old(marks.size() + 1, 0), now(marks.size() + 1, 0)
    {
        for (size_t i = 0; i < marks.size(); ++i) {
            old[i + 1] = old[i] + (inOld(marks[i]) ? 1 : 0);
            now[i + 1] = now[i] + (inNew(marks[i]) ? 1 : 0);
        }
    }
};

// The name of the tag that is the unit `unit`, in lower case, and whether it
// is an end tag; an empty name for any other unit (text, a comment, a
// reference).
struct TagUnit {
    QString name;
    bool end = false;
};
TagUnit tagOf(QStringView unit)
{
    TagUnit t;
    if (unit.size() < 3 || unit[0] != QLatin1Char('<'))
        return t;
    qsizetype i = 1;
    if (unit[1] == QLatin1Char('/')) {
        t.end = true;
        ++i;
    }
    const qsizetype from = i;
    while (i < unit.size() && unit[i].isLetterOrNumber())
        ++i;
    if (i > from && unit[from].isLetter())
        t.name = unit.sliced(from, i - from).toString().toLower();
    return t;
}

// Elements that stand inside a line of text; a mark may hold them whole.
bool isInlineTag(const QString& name)
{
    static const std::array<QLatin1StringView, 14> names{
        QLatin1StringView("a"),     QLatin1StringView("b"),     QLatin1StringView("i"),
        QLatin1StringView("u"),     QLatin1StringView("em"),    QLatin1StringView("strong"),
        QLatin1StringView("font"),  QLatin1StringView("span"),  QLatin1StringView("small"),
        QLatin1StringView("sub"),   QLatin1StringView("sup"),   QLatin1StringView("s"),
        QLatin1StringView("big"),   QLatin1StringView("strike")};
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isVoidInline(const QString& name)
{
    return name == QLatin1String("br") || name == QLatin1String("img") || name == QLatin1String("wbr");
}

bool isVoidTag(const QString& name)
{
    return isVoidInline(name) || name == QLatin1String("hr") || name == QLatin1String("col")
           || name == QLatin1String("input") || name == QLatin1String("embed") || name == QLatin1String("area");
}

bool isBlankUnit(QStringView unit)
{
    return std::all_of(unit.begin(), unit.end(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
               || c == QLatin1Char('\f');
    });
}

// Writes the runs of a text for a page. A marked run becomes elements of its
// mark ("Insert" or "Delete") around its own text only: each one holds text,
// line breaks and inline elements that open and close inside the run, and
// ends before any other tag, to open again after it. So a mark never spans
// an element boundary, and what it hides or shows is its own text, wherever
// the run begins and ends.
class MarkWriter {
public:
    QString out;

    void write(const Run& r)
    {
        const std::vector<qsizetype> ends = r.mark == Mark::None ? std::vector<qsizetype>() : balancedEnds(r.text);
        bool inMark = false;
        const auto close = [&] {
            if (inMark)
                out += QLatin1StringView("</span>");
            inMark = false;
        };
        qsizetype i = 0;
        while (i < r.text.size()) {
            const qsizetype len = unitLength(r.text, i);
            const QStringView unit = QStringView(r.text).sliced(i, len);
            const TagUnit tag = tagOf(unit);
            if (r.mark == Mark::None) {
                out += unit;
                follow(tag);
                i += len;
                continue;
            }
            // Where the marked stretch that begins here ends, or -1 when a
            // tag begins here that the mark must not hold.
            qsizetype to = i + len;
            if (!tag.name.isEmpty() && !(isVoidInline(tag.name) && !tag.end)) {
                const qsizetype e = ends[size_t(i)];
                to = tag.end ? -1 : e;
            }
            if (to < 0) {
                close();
                out += unit;
                follow(tag);
                i += len;
                continue;
            }
            if (!inMark && inRows() && isBlankUnit(unit)) {
                out += unit; // blanks between rows: a mark there would stand outside the table
                i += len;
                continue;
            }
            if (!inMark) {
                out += r.mark == Mark::Inserted ? QLatin1StringView("<span id=\"Insert\" style=\"display:none\">")
                                                : QLatin1StringView("<span id=\"Delete\">");
                inMark = true;
            }
            out += QStringView(r.text).sliced(i, to - i);
            i = to;
        }
        close();
    }

private:
    // For each position of a start tag of an inline element in the run, the
    // position after its end tag when text and inline elements alone stand
    // between them; -1 otherwise.
    static std::vector<qsizetype> balancedEnds(const QString& text)
    {
        std::vector<qsizetype> ends(size_t(text.size()) + 1, -1);
        std::vector<std::pair<QString, qsizetype>> open;
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype len = unitLength(text, i);
            const TagUnit tag = tagOf(QStringView(text).sliced(i, len));
            if (!tag.name.isEmpty() && !(isVoidInline(tag.name) && !tag.end)) {
                if (!isInlineTag(tag.name)) {
                    open.clear();
                } else if (!tag.end) {
                    open.emplace_back(tag.name, i);
                } else if (!open.empty() && open.back().first == tag.name) {
                    ends[size_t(open.back().second)] = i + len;
                    open.pop_back();
                } else {
                    open.clear();
                }
            }
            i += len;
        }
        return ends;
    }

    // Keeps the open elements up to date across a tag written as it is.
    void follow(const TagUnit& tag)
    {
        if (tag.name.isEmpty() || isVoidTag(tag.name))
            return;
        if (!tag.end) {
            open_.push_back(tag.name);
            return;
        }
        const auto it = std::find(open_.rbegin(), open_.rend(), tag.name);
        if (it != open_.rend())
            open_.erase(std::prev(it.base()), open_.end());
    }

    // Whether the text here stands between a table's rows and cells.
    bool inRows() const
    {
        if (open_.empty())
            return false;
        const QString& e = open_.back();
        return e == QLatin1String("table") || e == QLatin1String("tbody") || e == QLatin1String("thead")
               || e == QLatin1String("tfoot") || e == QLatin1String("tr");
    }

    std::vector<QString> open_;
};

} // namespace

void RevisedText::SetText(const QString& stored, bool showMarks)
{
    Parsed p = parse(stored);
    text_ = std::move(p.text);
    marks_ = std::move(p.marks);
    shown_ = showMarks;
}

QString RevisedText::GetText(bool withMarks) const
{
    return storedForm(withMarks ? runsOf(text_, marks_, asIs) : runsOf(text_, marks_, accepted));
}

QString RevisedText::GetHTML(const QString& stored)
{
    const Parsed p = parse(stored);
    MarkWriter w;
    for (const Run& r : runsOf(p.text, p.marks, asIs))
        w.write(r);
    return w.out;
}

QString RevisedText::AcceptRevisions(const QString& stored)
{
    const Parsed p = parse(stored);
    return storedForm(runsOf(p.text, p.marks, accepted));
}

QString RevisedText::RejectRevisions(const QString& stored)
{
    const Parsed p = parse(stored);
    return storedForm(runsOf(p.text, p.marks, rejected));
}

bool RevisedText::HasMarks(const QString& stored)
{
    const Parsed p = parse(stored);
    return std::any_of(p.marks.begin(), p.marks.end(), [](Mark m) { return m != Mark::None; });
}

QString RevisedText::ViewText() const
{
    QString out;
    for (const Run& r : ViewRuns())
        out += r.text;
    return out;
}

std::vector<Run> RevisedText::ViewRuns() const
{
    const bool shown = shown_;
    return runsOf(text_, marks_, [shown](Mark m) {
        return shown || m != Mark::Deleted ? std::optional<Mark>(m) : std::nullopt;
    });
}

qsizetype RevisedText::Replace(qsizetype position, qsizetype length, const QString& text)
{
    const qsizetype n = text_.size();
    std::vector<qsizetype> view; // the index in text_ of each view position
    view.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        if (shown_ || marks_[size_t(i)] != Mark::Deleted)
            view.push_back(i);
    const qsizetype viewSize = qsizetype(view.size());
    position = std::clamp<qsizetype>(position, 0, viewSize);
    length = std::clamp<qsizetype>(length, 0, viewSize - position);
    if (length == 0 && text.isEmpty())
        return position;

    // The range of text_ the edit covers. With the marks hidden a new text
    // goes after any deletion at its place, so a deletion always reads
    // before the insertion that replaced it.
    const qsizetype first = position < viewSize ? view[size_t(position)] : n;
    const qsizetype last = length > 0 ? view[size_t(position + length - 1)] + 1 : first;

    QString out;
    std::vector<Mark> outMarks;
    out.reserve(n + text.size());
    outMarks.reserve(size_t(n + text.size()));
    qsizetype insertAt = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == last)
            insertAt = out.size();
        if (i == n)
            break;
        Mark m = marks_[size_t(i)];
        if (i >= first && i < last) {
            if (m == Mark::Inserted)
                continue; // never approved: it simply goes
            if (m == Mark::None) {
                if (!TrackRevisions)
                    continue;
                m = Mark::Deleted;
            } else if (shown_ && !TrackRevisions) {
                continue; // a shown deletion removed by hand
            }
        }
        out += text_[i];
        outMarks.push_back(m);
    }

    // Tracked, the new text is an insertion; untracked, it joins the run it
    // is typed into, and between runs it is plain text.
    Mark kind = Mark::None;
    if (TrackRevisions)
        kind = Mark::Inserted;
    else if (insertAt > 0 && insertAt < out.size() && outMarks[size_t(insertAt - 1)] == outMarks[size_t(insertAt)])
        kind = outMarks[size_t(insertAt)];
    out.insert(insertAt, text);
    outMarks.insert(outMarks.begin() + insertAt, size_t(text.size()), kind);

    const Counts before(outMarks);
    const qsizetype endOld = before.old[size_t(insertAt + text.size())];
    const qsizetype endNew = before.now[size_t(insertAt + text.size())];

    text_ = std::move(out);
    marks_ = std::move(outMarks);
    keepUnitsWhole();

    // Where the new text ends now: the first position with as much of the old
    // and of the new text before it as the end of the edit had.
    const Counts after(marks_);
    qsizetype end = 0;
    while (end < text_.size() && (after.old[size_t(end)] < endOld || after.now[size_t(end)] < endNew))
        ++end;
    return shown_ ? end : after.now[size_t(end)];
}

// A mark may begin or end only where a unit begins in both the old text and
// the new one. Where an edit left a mark's edge inside a unit, the smallest
// stretch around it whose edges are unit bounds in both becomes the deletion
// of its old text followed by the insertion of its new text. Neither text
// changes, so the units stay as they are while the stretches are mended.
void RevisedText::keepUnitsWhole()
{
    QString oldText, newText;
    for (qsizetype i = 0; i < text_.size(); ++i) {
        if (inOld(marks_[size_t(i)]))
            oldText += text_[i];
        if (inNew(marks_[size_t(i)]))
            newText += text_[i];
    }
    const std::vector<bool> oldBound = unitBounds(oldText);
    const std::vector<bool> newBound = unitBounds(newText);

    for (;;) {
        const Counts c(marks_);
        const auto whole = [&](qsizetype at) {
            return oldBound[size_t(c.old[size_t(at)])] && newBound[size_t(c.now[size_t(at)])];
        };
        qsizetype cut = -1;
        for (qsizetype at = 1; at < text_.size() && cut < 0; ++at)
            if (marks_[size_t(at - 1)] != marks_[size_t(at)] && !whole(at))
                cut = at;
        if (cut < 0)
            return;
        qsizetype from = cut;
        while (from > 0 && !whole(from))
            --from;
        qsizetype to = cut;
        while (to < text_.size() && !whole(to))
            ++to;

        QString was, now;
        for (qsizetype i = from; i < to; ++i) {
            if (inOld(marks_[size_t(i)]))
                was += text_[i];
            if (inNew(marks_[size_t(i)]))
                now += text_[i];
        }
        std::vector<Mark> marks;
        if (was == now) {
            marks.assign(size_t(was.size()), Mark::None);
        } else {
            marks.assign(size_t(was.size()), Mark::Deleted);
            marks.insert(marks.end(), size_t(now.size()), Mark::Inserted);
        }
        const QString stretch = was == now ? was : was + now;
        text_.replace(from, to - from, stretch);
        marks_.erase(marks_.begin() + from, marks_.begin() + to);
        marks_.insert(marks_.begin() + from, marks.begin(), marks.end());
    }
}

} // namespace platform
