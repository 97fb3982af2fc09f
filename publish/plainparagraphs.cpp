/*
 * Turns the parser's text into plain paragraphs: text in P elements, struck text in S, and nothing
 * that a browser would hide. The reader walks the text once, from tag to tag; text goes out as it
 * stands at that moment, then the tag changes what follows. Its position, the list of open
 * striking elements and the counts of open SUMMARY tags live on between calls, so a long text can
 * be taken in parts, in order. Text before the starting point is still read for this state but not
 * written.
 */
#include "publish/plainparagraphs.h"

#include "publish/parserinput.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace publish {

namespace {

// The declared value of a style property, in lower case; empty where none.
QString styleValue(const TagRead& t, QLatin1StringView property)
{
    // A later declaration of the property replaces an earlier one: "display:none; Display: Block
    // !important" gives "block".
    QString value;
    for (const QString& declaration : t.attribute(QLatin1String("style")).split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon >= 0 && declaration.left(colon).trimmed().compare(property, Qt::CaseInsensitive) == 0)
            value = declaration.mid(colon + 1).toLower().remove(QLatin1String("!important")).trimmed();
    }
    return value;
}

} // namespace

// The order of the tests matters. Hidden visibility decides first; then a declared display decides
// alone, so that a DIV with the hidden attribute and "display:block" counts as shown. Only without
// a display do the element's name and attributes count.
bool HidesContent(const TagRead& t)
{
    static const QSet<QString> dropped =
        NameSet({"template", "select", "button", "datalist", "object", "applet", "meter", "progress", "video",
                 "audio", "rp", "svg", "math"});
    const QString visibility = styleValue(t, QLatin1String("visibility"));
    if (visibility == QLatin1String("hidden") || visibility == QLatin1String("collapse"))
        return true;
    if (const QString display = styleValue(t, QLatin1String("display")); !display.isEmpty())
        return display == QLatin1String("none");
    return dropped.contains(t.name) || t.has(QLatin1String("hidden"))
           || (t.name == QLatin1String("dialog") && !t.has(QLatin1String("open")));
}

namespace {

// Where what a hidden element holds ends, from after its start tag: after
// its end tag (those of its name in it counted), or, for one whose end tag
// may be left out, before the tag that would close it; the text's end where
// nothing does.
qsizetype hiddenContentEnd(const QString& s, const TagRead& hidden)
{
    if (hidden.selfClosing || IsVoidName(hidden.name))
        return hidden.end;
    const QString& name = hidden.name;
    const auto closedBy = [&](const QString& start) {
        if (name == QLatin1String("p"))
            return ClosesParagraph(start);
        if (name == QLatin1String("li"))
            return start == QLatin1String("li");
        if (name == QLatin1String("dd") || name == QLatin1String("dt"))
            return start == QLatin1String("dd") || start == QLatin1String("dt");
        if (name == QLatin1String("rp") || name == QLatin1String("rt"))
            return start == QLatin1String("rp") || start == QLatin1String("rt");
        return false;
    };
    qsizetype depth = 0;
    // In "<div hidden><div>a</div>b</div>c" the inner start tag raises the depth to 1, the first
    // end tag finds 1 and lowers it to 0, and the second finds 0 and ends the search, so reading
    // goes on at "c".
    for (qsizetype i = hidden.end; i < s.size();) {
        const qsizetype lt = s.indexOf(QLatin1Char('<'), i);
        if (lt < 0)
            break;
        if (QStringView(s).mid(lt, 4) == QLatin1String("<!--")) {
            i = CommentEnd(s, lt);
            continue;
        }
        const bool endTag = lt + 1 < s.size() && s[lt + 1] == QLatin1Char('/');
        const TagRead t = ReadTag(s, lt + (endTag ? 2 : 1));
        if (t.end < 0)
            break;
        if (endTag && t.name == name && depth-- == 0)
            return t.end;
        // This returns the tag's start, not its end: the closing tag belongs to the shown text and
        // must still be read by the caller.
        if (!endTag && depth == 0 && closedBy(t.name))
            return lt;
        if (!endTag && t.name == name && !t.selfClosing)
            ++depth;
        i = t.end;
    }
    return s.size();
}

// Where tables and cells began among the struck elements (no tag's name).
const QString TableMark = QStringLiteral("\1table");
const QString CellMark = QStringLiteral("\1cell");

bool isMark(const QString& entry)
{
    return entry.startsWith(QLatin1Char('\1'));
}

} // namespace

// The shorthand may hold several values, as in "underline line-through", so the value is searched
// rather than compared.
bool StrikesText(const TagRead& t)
{
    return t.name == QLatin1String("s") || t.name == QLatin1String("strike") || t.name == QLatin1String("del")
           || styleValue(t, QLatin1String("text-decoration")).contains(QLatin1String("line-through"))
           || styleValue(t, QLatin1String("text-decoration-line")).contains(QLatin1String("line-through"));
}

PlainParagraphsReader::PlainParagraphsReader(const QString& parserText, qsizetype from)
    : s_(parserText), from_(from)
{
}

// The size is a least size, not a limit: a part ends at the first block or BR tag once that much
// is written. Each part opens its own paragraph, and a call after the text's end gives just "<p>".
QString PlainParagraphsReader::next(qsizetype size)
{
    const QString& s = s_;
    QString out = QStringLiteral("<p>");
    const auto paragraph = [&] {
        if (!out.endsWith(QLatin1String("<p>")))
            out += QStringLiteral("<p>");
    };
    while (i_ < s.size()) {
        const qsizetype lt = s.indexOf(QLatin1Char('<'), i_);
        const QStringView text = QStringView(s).mid(i_, (lt < 0 ? s.size() : lt) - i_);
        // A run of text that begins before from_ is left out whole, so from_ should lie where a
        // tag or a run begins.
        if (i_ >= from_ && !text.isEmpty()) {
            if (!struckNow()) {
                out += text;
            } else {
                out += QStringLiteral("<s>");
                out += text;
                out += QStringLiteral("</s>");
            }
        }
        if (lt < 0)
            break;
        if (QStringView(s).mid(lt, 4) == QLatin1String("<!--")) {
            i_ = CommentEnd(s, lt);
            if (lt >= from_)
                out += QStringView(s).mid(lt, i_ - lt);
            continue;
        }
        const bool endTag = lt + 1 < s.size() && s[lt + 1] == QLatin1Char('/');
        const TagRead t = ReadTag(s, lt + (endTag ? 2 : 1));
        if (t.end < 0)
            break;
        // Set before readTag, which may move the position further, past hidden content, and which
        // measures from it after a SUMMARY.
        i_ = t.end;
        readTag(t, endTag);
        if ((IsBlockName(t.name) || t.name == QLatin1String("br")) && lt >= from_) {
            // The tag is already read and its effect kept, so the next call goes on after it and
            // its opening "<p>" stands for the one not written here.
            if (out.size() >= size)
                return out; // (the next part begins with this paragraph)
            paragraph();
        }
    }
    i_ = s.size();
    return out;
}

bool PlainParagraphsReader::struckNow() const
{
    // Marks are passed over, not stopped at: a table inside an S is struck too, cells included.
    return std::any_of(struck_.crbegin(), struck_.crend(), [](const QString& e) { return !isMark(e); });
}

// A cell ends (or, with `table`, its table): what was opened in it no
// longer strikes.
void PlainParagraphsReader::endCell(bool table)
{
    const auto lastMark = [&] { return std::find_if(struck_.crbegin(), struck_.crend(), isMark); };
    // Only the innermost mark counts. If it is a table's, no cell is open in that table, and the
    // cell around it must stay. With S, table, cell, DEL in the list, a cell's end leaves S and
    // table; the table's end leaves S.
    if (auto m = lastMark(); m != struck_.crend() && *m == CellMark)
        struck_.erase(std::prev(m.base()), struck_.end());
    if (auto m = lastMark(); table && m != struck_.crend() && *m == TableMark)
        struck_.erase(std::prev(m.base()), struck_.end());
}

// What the tag does to what follows it: strikes it, ends striking, hides
// it (the reader goes on after it).
void PlainParagraphsReader::readTag(const TagRead& t, bool endTag)
{
    static const QSet<QString> cellEnds = NameSet({"td", "th", "caption", "tr", "tbody", "thead", "tfoot"});
    // The list is held to MaxReach entries, which bounds the search that each tag may make through
    // it.
    const bool room = qsizetype(struck_.size()) < MaxReach;
    if (endTag) {
        if (cellEnds.contains(t.name) || t.name == QLatin1String("table")) {
            endCell(t.name == QLatin1String("table"));
        } else if (t.name == QLatin1String("details") && !summaries_.empty()) {
            // summaries_ holds, for a closed DETAILS whose first SUMMARY is not yet finished, how
            // many SUMMARY tags are open.
            summaries_.pop_back();
        } else if (t.name == QLatin1String("summary") && !summaries_.empty() && --summaries_.back() == 0) {
            // The first SUMMARY read, the rest of its DETAILS is hidden.
            summaries_.pop_back();
            // A made-up start tag that ends at the current position lets hiddenContentEnd find the
            // matching end tag of the DETAILS. That end tag is skipped with the rest, so the count
            // had to be removed above. Of "<details><summary>a</summary>b</details>c", "a" and "c"
            // are written.
            TagRead details;
            details.name = QStringLiteral("details");
            details.end = i_;
            i_ = hiddenContentEnd(s_, details);
        } else if (const auto last = std::find(struck_.crbegin(), struck_.crend(), t.name); last != struck_.crend()) {
            // What was opened after the element goes with it: after "<s><del>x</s>" text is no
            // longer struck.
            struck_.erase(std::prev(last.base()), struck_.end());
        }
        return;
    }
    if (HidesContent(t)) {
        i_ = hiddenContentEnd(s_, t);
        return;
    }
    if (t.selfClosing || IsVoidName(t.name))
        return;
    if (t.name == QLatin1String("details") && !t.has(QLatin1String("open"))) {
        // Its first SUMMARY is shown where it comes first; nothing else.
        qsizetype j = t.end;
        // This only looks ahead; i_ stays, so that the SUMMARY is read in its turn and counted.
        while (j < s_.size() && (IsHtmlSpace(s_[j]) || QStringView(s_).mid(j, 4) == QLatin1String("<!--")))
            j = s_[j] == QLatin1Char('<') ? CommentEnd(s_, j) : j + 1;
        if (j < s_.size() && s_[j] == QLatin1Char('<') && ReadTag(s_, j + 1).name == QLatin1String("summary"))
            summaries_.push_back(0);
        else
            i_ = hiddenContentEnd(s_, t);
        return;
    }
    if (t.name == QLatin1String("summary") && !summaries_.empty())
        ++summaries_.back();
    // Must come before the new mark is added, or it would remove that one. In "<td><s>a<td>b" the
    // second TD drops the first cell's mark and its S, so "b" is not struck.
    if (cellEnds.contains(t.name))
        endCell(false); // (a cell's part ends the cell it stands in)
    if (room && (t.name == QLatin1String("td") || t.name == QLatin1String("th") || t.name == QLatin1String("caption")))
        struck_.push_back(CellMark);
    else if (room && t.name == QLatin1String("table"))
        struck_.push_back(TableMark);
    else if (room && StrikesText(t))
        struck_.push_back(t.name);
}

QString PlainParagraphs(const QString& parserText, qsizetype from)
{
    // With the largest size no part ends early, so one call reads to the end.
    PlainParagraphsReader reader(parserText, from);
    return reader.next(std::numeric_limits<qsizetype>::max());
}

} // namespace publish
