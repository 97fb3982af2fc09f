// The layout of a flow chart on its grid and the chart page.
#include "pages/flowchart.h"

#include "core/helpers.h"
#include "core/state.h"
#include "data/contentviews.h"
#include "data/qualityprocedures.h"
#include "data/systemsettings.h"
#include "pages/processrows.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"

#include <memory>
#include <optional>
#include <utility>

namespace vrn_pages {

using namespace publish;
using Item = dba::FlowChart_OLJ_GroupsRecord;

// Lays the steps of a process out as boxes and arrows on a grid and draws the grid as an HTML
// table, on a chart page or for embedding. PublishFlowChart puts a part's first step in the centre
// column; PartLayout::place then follows the next, Yes and No references depth first, so branches
// laid earlier decide which cells later ones find free. A branch without room for its box becomes
// a link where it can, and a nested PublishFlowChart makes the linked step a part of its own.
// InitFlowChartImages has to run first, because the cells copy the picture tags during the layout.
FlowChartImageTags FlowChartImages;
// The first steps of the parts already begun, embedded ones included. A number enters before its
// part is laid out, so two parts that link to each other do not publish each other endlessly.
QSet<qint32> FlowChartsDone;

// Negative sizes count as 0.
FlowChartGrid::FlowChartGrid(qint32 columns, qint32 rows)
    : columns_(std::max(columns, 0)), rows_(std::max(rows, 0))
{
}

// Writing access: the first touch of a cell inside the grid adds an empty one to the map. Callers
// rely on the exception for cells outside, which is how a branch that runs off the grid is
// stopped.
FlowChartCell& FlowChartGrid::at(qint32 c, qint32 r)
{
    if (!inside(c, r))
        throw FlowGridOutside{c, r};
    return cells_[key(c, r)];
}

const FlowChartCell& FlowChartGrid::at(qint32 c, qint32 r) const
{
    if (!inside(c, r))
        throw FlowGridOutside{c, r};
    // Cells never written share this one empty cell, so reading adds nothing to the map.
    static const FlowChartCell empty;
    const auto it = cells_.find(key(c, r));
    return it == cells_.end() ? empty : it->second;
}

// Several cells can carry the same step number, since link cells store it as well as the step's
// own box. The leftmost wins, then the topmost, whatever order the map is walked in: of (5,3),
// (3,9) and (3,5) the result is (3,5). When false is returned, c and r are left as they were.
bool FlowChartGrid::find(qint32 id, qint32& c, qint32& r) const
{
    bool found = false;
    for (const auto& [k, cell] : cells_) {
        // The key holds the column in its upper 32 bits and the row in its lower 32; this must
        // stay in step with key().
        const auto col = qint32(k >> 32);
        const auto row = qint32(k & 0xFFFFFFFFu);
        // A cell to the right of the last regular column is passed over, so a loop is not led to a
        // link in the spare column.
        if (cell.ItemID != id || col > columns_)
            continue;
        if (!found || col < c || (col == c && row < r)) {
            c = col;
            r = row;
            found = true;
        }
    }
    return found;
}

namespace {

// The flow-chart folder, the base of every path in the chart cells.
QString flowChartFolder()
{
    return vrn_main::Company.SysSettings.OnLineFiles + QStringLiteral("\\fcharts");
}

// `before` has to end inside an open SRC attribute, whose quote and tag are closed here. The path
// is relative to the flow-chart folder, so the tag only works on pages at that depth.
QString imageTag(const char* before, const char* file)
{
    const QString path =
        vrn_main::GetRelativePath(GetFileName(SchemeFlowChartFolder) + QLatin1String(file), flowChartFolder());
    return QString::fromUtf8(before) + UrlEscape(path) + QStringLiteral("\">");
}

void cannotLink();

// While set, charts are laid out dry: no page is written and no message is
// shown; the pages that drawing them writes are collected here instead.
QSet<QString>* dryPages = nullptr;

// A message of the drawing; a dry layout keeps it to itself.
void say(const QString& text)
{
    // Messages of the layout have to go through here and not straight to platform::Message, or a
    // dry layout would show them.
    if (!dryPages)
        platform::Message(text);
}

// The instructions of the charts being laid out; emptied with the charts
// done, before each chart is published.
ProcessRows<Item>& chartItems()
{
    static ProcessRows<Item> rows(dba::FlowChart_OLJ_GroupsTable());
    // Each run starts from the steps as they are: another user may have
    // changed them since the program's last run.
    static quint64 run = 0;
    // Remembering the run number drops the stored steps once at the first call in a run, not at
    // each call. Outside a run they stay until Clear is called.
    if (publish::PublishRun.PublishInProgress && run != publish::PublishRun.RunNumber) {
        run = publish::PublishRun.RunNumber;
        rows.Clear();
    }
    return rows;
}

// Numbers below 1 name no step and are not looked up.
bool readItem(qint32 id, Item& item)
{
    return id >= 1 && chartItems().Read(id, item);
}

// The step that `ref` of `from` leads to; a reference to a step that is not
// there is named with both steps, and the chart ends there.
bool readNext(const Item& from, qint32 ref, const char* which, Item& to)
{
    if (readItem(ref, to))
        return true;
    // A reference of 0 is the ordinary end of a branch and passes silently. Any other number that
    // cannot be read, a negative one included, is reported.
    if (ref != 0)
        say(QStringLiteral("The flow-chart step %1 of process %2 leads (%3) to the step %4, which is not "
                                         "there: the chart ends at step %1. Mend step %1 in the process's flow "
                                         "chart: lead its %3 to the step that step %4 led to, or to 0. A status "
                                         "scan with \"Fix problems encountered\" ticked does so where the chart "
                                         "shows which step that was.")
                              .arg(from.ID)
                              .arg(from.ProcedureID)
                              .arg(QLatin1String(which))
                              .arg(ref));
    return false;
}

// One chart part being laid out: its grid, the items placed in it and the
// columns it uses.
class PartLayout {
public:
    // cols_ is taken from the grid, which works because grid is declared before it: members are
    // initialised in the order of their declaration. The part starts with both edges at the centre
    // column and widens as steps are placed.
    PartLayout(qint32 firstId, bool embedded)
        : grid(dba::Bounded(vrn_main::Company.SysSettings.FCCols, dba::FlowChartColumnsRange),
               dba::Bounded(vrn_main::Company.SysSettings.FCRows, dba::FlowChartRowsRange)),
          firstId_(firstId),
          embedded_(embedded), cols_(grid.columns()), attemptLoop_(vrn_main::Company.SysSettings.AttemptLoop)
    {
        leftmost = rightmost = qint16(centre());
    }
    // The middle column, or the right one of the middle two: 5 columns give 3, and 4 columns give
    // 3 as well.
    qint32 centre() const { return cols_ / 2 + 1; }

    void place(const Item& item, qint32 c, qint32 r, qint32 kind, bool follow);
    // The link that leads to the chart part of `id`.
    QString partLink(qint32 id, const QString& image, const char* title) const;

    FlowChartGrid grid;
    QSet<qint32> visited;
    // The edges of the columns in use. The drawing shows one column beyond rightmost, so a link or
    // note placed just right of the last box is still seen; rightmost itself must not pass cols_.
    qint16 leftmost = 0;
    qint16 rightmost = 0;

private:
    // as_const selects the reading at(), so asking does not create a cell. A cell outside the grid
    // throws instead of counting as free or taken, and the catch in place() ends the branch there.
    bool taken(qint32 c, qint32 r) const { return std::as_const(grid).at(c, r).Kind != CellEmpty; }
    FlowChartCell itemCell(const Item& item, qint32 kind) const;
    void widen(qint32 c);
    void nextRule(const Item& item, qint32 c, qint32 r, Item& last);
    void yesRule(const Item& item, qint32 c, qint32 r, Item& last);
    void noRule(const Item& item, qint32 c, qint32 r, Item& last);
    void completeLoop(qint32 c, qint32 r, const Item& target, const QString& label);
    bool loopPathClear(qint32 r, qint32 tr, qint32 c, qint32 tc);
    bool findCell(qint32 id, qint32& c, qint32& r) const;

    qint32 firstId_;
    bool embedded_;
    qint32 cols_;
    bool attemptLoop_;
};

void PartLayout::widen(qint32 c)
{
    if (c < leftmost)
        leftmost = qint16(c);
    if (c > rightmost)
        rightmost = qint16(c);
}

// Only builds the link; the caller has to publish the part it leads to. The trailing text "FC" and
// number are added by the callers too.
QString PartLayout::partLink(qint32 id, const QString& image, const char* title) const
{
    // A table embedded in a process page or audit form lies one folder below
    // the output folder, like the chart pages: it reaches them through "..".
    const QString base = embedded_ ? GetFileName(ProcessPage, 0) : flowChartFolder();
    return HTML_Link(vrn_main::GetRelativePath(GetFileName(FlowChartPage, id), base), image,
                     QString::fromUtf8(title), QString(), QString(), false);
}

FlowChartCell PartLayout::itemCell(const Item& item, qint32 kind) const
{
    FlowChartCell cell;
    // The drawing inserts Text as finished HTML, so plain text has to be escaped when it enters a
    // cell. Note and GroupName stay plain here and are escaped when drawn.
    cell.Text = HtmlEscape(item.Text);
    cell.Kind = kind;
    cell.Graphic = item.GraphicFile;
    cell.GroupName = item.GroupName;
    cell.Note = item.Note;
    cell.ItemID = item.ID;
    return cell;
}

// Puts one step, or a link to it, into a cell and then follows the step's references, which call
// place() again for the steps they reach. One call for the first step therefore lays out the whole
// part. Kind 0 is a step that leads nowhere: it is drawn as an ordinary item and not followed.
void PartLayout::place(const Item& item, qint32 c, qint32 r, qint32 kind, bool follow)
{
    widen(c);
    if (kind == CellVerticalArrow) {
        FlowChartCell cell;
        cell.Kind = CellVerticalArrow;
        cell.Text = FlowChartImages.DownArrow;
        cell.ItemID = item.ID;
        grid.at(c, r) = cell;
        return;
    }
    if (kind == CellDownLink || kind == CellLeftLink) {
        FlowChartCell cell;
        cell.Kind = kind;
        cell.ItemID = item.ID;
        cell.Text = kind == CellDownLink
                        ? partLink(item.ID, FlowChartImages.DownLink,
                                   "Click here to jump to the next part of the flow chart")
                              + QStringLiteral("<Small>Link to <Br>FC")
                        : partLink(item.ID, FlowChartImages.LeftLink,
                                   "Click here to jump to the next part of the flow chart")
                              + QStringLiteral("<Br><Small>Link to <Br>FC");
        cell.Text += QString::number(item.ID) + QStringLiteral("</Small>");
        {
            // A part of its own: this one links to it.
            const PagesWithin linked(false);
            PublishFlowChart(item.ID, true, firstId_, true);
        }
        grid.at(c, r) = cell;
        return;
    }
    grid.at(c, r) = itemCell(item, kind == 0 ? CellItem : kind);
    // The step must be marked before its references are followed; otherwise a step leading back to
    // itself or to an earlier one would be placed again and again instead of being closed as a
    // loop.
    visited.insert(item.ID);
    if (kind == 0 || !follow)
        return;
    // The rules set this to the step they are about to place, so that the message below can name
    // where the layout stopped.
    Item last = item;
    try {
        if (kind == CellQuestion) {
            // The whole Yes branch is laid before the No branch begins. The No branch thus sees
            // the cells and visited steps of the Yes branch, and swapping the two would change the
            // chart.
            yesRule(item, c, r, last);
            noRule(item, c, r, last);
        } else {
            nextRule(item, c, r, last);
        }
    } catch (const FlowGridOutside&) {
        // Only this step's box is marked; the rest of the part stays and is drawn. A nested
        // place() whose own cell lies outside the grid throws before its try block, so the error
        // lands in the step that led to it.
        say(QStringLiteral("An error occurred in flow-chart: ") + QString::number(last.ID)
                          + QStringLiteral(" QP ID: ") + QString::number(last.ProcedureID));
        grid.at(c, r).Text = QStringLiteral("Error");
    }
}

// Leads straight down: an arrow in the row below and the next step in the row after it, so steps
// in one column are two rows apart, for example in rows 1, 3 and 5.
void PartLayout::nextRule(const Item& item, qint32 c, qint32 r, Item& last)
{
    Item next;
    if (!readNext(item, item.NextRef, "next", next))
        return;
    last = next;
    const qint32 t = GetFlowItemType(next, visited);
    if (t == 4) {
        completeLoop(c, r, next, QStringLiteral("Loop "));
        return;
    }
    // When another branch already fills the next step's place, a link to a new part goes directly
    // below instead. If that row is outside the grid, the test itself throws and place() reports
    // it.
    if (taken(c, r + 2)) {
        place(next, c, r + 1, CellDownLink, true);
        return;
    }
    FlowChartCell& arrow = grid.at(c, r + 1);
    arrow.Kind = CellVerticalArrow;
    arrow.Text = FlowChartImages.DownArrow;
    place(next, c, r + 2, t, true);
}

// Tries the right side first: arrow at c + 1, step at c + 2. Failing that, a link takes the
// nearest free cell, to the right and then below.
void PartLayout::yesRule(const Item& item, qint32 c, qint32 r, Item& last)
{
    Item yes;
    if (!readNext(item, item.YesRef, "Yes", yes))
        return;
    last = yes;
    const qint32 t = GetFlowItemType(yes, visited);
    if (t == 4) {
        completeLoop(c, r, yes, QStringLiteral("[Yes] Loop back "));
    } else if (c + 2 > cols_) {
        // No room to the right: the spare column links to a continuation.
        FlowChartCell& link = grid.at(c + 1, r);
        // With 5 columns, a question in column 4 gets its link in column 5, and one in column 5
        // gets it in column 6, the spare one.
        link.Kind = CellRightLink;
        link.Text = partLink(yes.ID, FlowChartImages.RightLink, "Click here to go to next part of flow chart")
                    + QStringLiteral("<Br><Small>Link to <Br>FC") + QString::number(yes.ID)
                    + QStringLiteral("</Small>");
        {
            const PagesWithin linked(false);
            // With topPart false the new part begins with a link back to this one, unlike the
            // parts behind down and left links.
            PublishFlowChart(yes.ID, false, firstId_, true);
        }
        // The drawing goes to rightmost + 1, so this brings the spare column into the table. It
        // also leaves fewer than two free columns, so later loops in this part are written as text
        // and not drawn.
        rightmost = qint16(cols_);
    } else if (!taken(c + 2, r)) {
        FlowChartCell& arrow = grid.at(c + 1, r);
        arrow.Kind = CellRightArrow;
        arrow.Text = FlowChartImages.RightArrow + QStringLiteral("<Br><Small>Yes</Small>");
        place(yes, c + 2, r, t, true);
    } else if (!taken(c + 1, r)) {
        // The Yes item's place is taken: its link takes the arrow's place.
        place(yes, c + 1, r, CellDownLink, true);
    } else if (!taken(c, r + 1)) {
        // Reached from the right, the arrow's place holds the arrow leading
        // in: the link goes below and the No branch takes another way.
        place(yes, c, r + 1, CellDownLink, true);
    } else {
        cannotLink();
    }
}

// The mirror of yesRule, but there is no spare column on the left: a question in column 3 can
// place its No step in column 1, one in column 2 has room only for a link, and one in column 1 has
// to link downwards.
void PartLayout::noRule(const Item& item, qint32 c, qint32 r, Item& last)
{
    Item no;
    if (!readNext(item, item.NoRef, "No", no))
        return;
    last = no;
    if (c - 2 <= 0) {
        // No room to the left: a left link in column 1, or a down link where
        // there is not even that column.
        if (c - 1 >= 1)
            place(no, c - 1, r, CellLeftLink, true);
        else if (!taken(c, r + 1))
            place(no, c, r + 1, CellDownLink, true);
        else
            cannotLink();
        return;
    }
    if (!taken(c - 2, r)) {
        FlowChartCell& arrow = grid.at(c - 1, r);
        arrow.Kind = CellLeftArrow;
        arrow.Text = FlowChartImages.LeftArrow + QStringLiteral("<Br><Small>No</Small>");
        // The type is asked after the Yes branch is laid. A step that both branches reach is
        // therefore visited already and shows here as "Loop to", even when the process does not
        // run backwards.
        const qint32 t = GetFlowItemType(no, visited);
        if (t == 4) {
            FlowChartCell& mark = grid.at(c - 2, r);
            mark.Text = QStringLiteral("<B>Loop to</B><Br>") + HtmlEscape(no.Text);
            mark.Kind = CellLoopTo;
            qint32 tc = 0, tr = 0;
            if (findCell(no.ID, tc, tr))
                grid.at(tc, tr).Class = QStringLiteral("fc_highlight");
            // place() is not called for the loop mark, so the edge has to be widened by hand or
            // the mark would fall outside the drawn columns.
            if (c - 2 < leftmost)
                leftmost = qint16(c - 2);
        } else {
            place(no, c - 2, r, t, true);
        }
        return;
    }
    if (!taken(c - 1, r)) {
        place(no, c - 1, r, CellLeftLink, true);
        return;
    }
    // With the left side full, the No branch goes down like a next step and needs both cells, the
    // arrow's and the step's. If only the upper one is free, a link is put there.
    if (!taken(c, r + 1) && !taken(c, r + 2)) {
        FlowChartCell& arrow = grid.at(c, r + 1);
        arrow.Kind = CellVerticalArrow;
        arrow.Text = FlowChartImages.DownArrow + QStringLiteral("<Br><Small>No</Small>");
        const qint32 t = GetFlowItemType(no, visited);
        if (t == 4)
            completeLoop(c, r, no, QString());
        else
            place(no, c, r + 2, t, true);
        return;
    }
    if (!taken(c, r + 1)) {
        place(no, c, r + 1, CellDownLink, true);
        return;
    }
    // Nowhere to go: the No branch stays out of this chart.
    cannotLink();
}

// Joins the step at (c, r) to a step already placed. Where the way is clear, arrows run right from
// the source, up a new column and back left to the target; otherwise the source's box names the
// target in words.
void PartLayout::completeLoop(qint32 c, qint32 r, const Item& target, const QString& label)
{
    try {
        qint32 tc = 0, tr = 0;
        // The target has no cell in the regular columns: a short note beside the source names its
        // number instead.
        if (!findCell(target.ID, tc, tr)) {
            FlowChartCell& note = grid.at(c + 1, r);
            note.Text = QStringLiteral("<HR>Link To ") + QString::number(target.ID);
            note.Kind = CellItem;
            return;
        }
        if (loopPathClear(r, tr, c, tc)) {
            // The loop climbs in the second column right of the chart, which is still empty
            // because the rules fill no cell beyond rightmost + 1. For a source at (4,7), a target
            // at (4,3) and rightmost 4, m is 6: up arrows go in rows 4 to 6 of column 6, one arrow
            // in column 5 of rows 7 and 3, and the corners at (6,7) and (6,3).
            rightmost = qint16(rightmost + 2);
            const qint32 m = rightmost;
            for (qint32 row = tr + 1; row <= r - 1; ++row) {
                FlowChartCell& up = grid.at(m, row);
                up.Kind = CellVerticalArrow;
                up.Text = FlowChartImages.UpArrow;
            }
            for (qint32 col = c + 1; col <= m - 1; ++col) {
                FlowChartCell& right = grid.at(col, r);
                right.Kind = CellRightArrow;
                right.Text = QStringLiteral("<BR>") + FlowChartImages.RightArrow + QStringLiteral("<BR><Small>")
                             + label + QStringLiteral("</Small><BR>");
            }
            for (qint32 col = tc + 1; col <= m - 1; ++col) {
                FlowChartCell& left = grid.at(col, tr);
                left.Kind = CellLeftArrow;
                left.Text = FlowChartImages.LeftArrow;
            }
            FlowChartCell& bottom = grid.at(m, r);
            bottom.Kind = CellRightArrow;
            bottom.Text = FlowChartImages.BottomRight;
            FlowChartCell& top = grid.at(m, tr);
            top.Kind = CellRightArrow;
            top.Text = FlowChartImages.TopRight;
            return;
        }
        FlowChartCell& source = grid.at(c, r);
        source.Text += QStringLiteral("<HR>") + label + QStringLiteral("to ") + HtmlEscape(target.Text);
        // The drawing looks at Class only for items and empty cells, so the kind must change for
        // the highlight to show; a question loses its question style by this.
        source.Kind = CellItem;
        source.Class = QStringLiteral("fc_highlight");
        if (findCell(target.ID, tc, tr))
            grid.at(tc, tr).Class = QStringLiteral("fc_highlight");
    } catch (const FlowGridOutside&) {
        say(QStringLiteral("An error occurred when attempting to complete the loop.  Please report "
                                         "this problem to Tavrin."));
    }
}

// A loop needs the option switched on and two unused columns, one for the horizontal arrows and
// one to climb in. With 7 columns and rightmost 5 it still fits; with rightmost 6 it does not.
bool PartLayout::loopPathClear(qint32 r, qint32 tr, qint32 c, qint32 tc)
{
    if (!attemptLoop_ || c + 1 >= cols_ || cols_ - rightmost < 2)
        return false;
    if (!grid.inside(c + 1, r) || !grid.inside(tc + 1, tr))
        return false;
    // Both rows must be free from beside the box up to rightmost + 1. The climbing column at
    // rightmost + 2 needs no test, since nothing has been placed there yet.
    for (qint32 col = c + 1; col <= rightmost + 1; ++col)
        if (!grid.inside(col, r) || taken(col, r))
            return false;
    for (qint32 col = tc + 1; col <= rightmost + 1; ++col)
        if (!grid.inside(col, tr) || taken(col, tr))
            return false;
    return true;
}

bool PartLayout::findCell(qint32 id, qint32& c, qint32& r) const
{
    return grid.find(id, c, r);
}

void cannotLink()
{
    say(QStringLiteral("The flow chart cannot link in any direction.  Try spacing some information "
                                     "out more by providing intermediary processes."));
}

void publishFailure(qint32 id, const QString& description)
{
    say(QStringLiteral("The following error occurred when attempting to publish Flowchart ID: ")
                      + QString::number(id) + QStringLiteral(":\r\n") + description);
}

} // namespace

// Builds the tags from the scheme folder and the output folder as they are now. If either changes,
// this has to run again before the next chart is laid out.
void InitFlowChartImages()
{
    FlowChartImageTags& t = FlowChartImages;
    const char* const arrow = "<IMG border=\"0\" width=30 SRC=\"";
    const char* const wide = "<IMG border=\"0\" width=100% height=30 SRC=\"";
    const char* const plain = "<IMG border=\"0\" SRC=\"";
    t.DownArrow = imageTag(arrow, "darrow.gif");
    t.UpArrow = imageTag(arrow, "uarrow.gif");
    t.RightArrow = imageTag(wide, "rarrow.gif");
    t.LeftArrow = imageTag(wide, "larrow.gif");
    t.DownLink = imageTag(plain, "dlink.gif");
    t.UpLink = imageTag(plain, "ulink.gif");
    t.RightLink = imageTag(plain, "rlink.gif");
    t.LeftLink = imageTag(plain, "llink.gif");
    t.TopRight = imageTag(plain, "topright.gif");
    t.BottomRight = imageTag(plain, "btmright.gif");
}

// Both are emptied together: a chart laid out anew should also see the steps anew. Without this
// call, charts drawn earlier are skipped and come back as empty text.
void ClearFlowChartsDone()
{
    FlowChartsDone.clear();
    chartItems().Clear();
}

bool IsFlowChartDone(qint32 id)
{
    return FlowChartsDone.contains(id);
}

// The result also serves as the cell kind in place(). 4 is a step already placed, 2 one with a
// next step, 3 a question and 0 an end. The visited test has to come first, or a loop would be
// followed again; NextRef outranks Yes and No when a step has both.
qint32 GetFlowItemType(const Item& item, const QSet<qint32>& visited)
{
    if (visited.contains(item.ID))
        return 4;
    if (item.NextRef > 0)
        return 2;
    if (item.NoRef > 0 || item.YesRef > 0)
        return 3;
    return 0;
}

// Lays out and draws the part that starts at firstId. With writePages the chart page is written
// and the result is empty; without it the table is returned for embedding, though the parts it
// links to are still written as pages. parentId is used only when topPart is false, for the link
// back.
QString PublishFlowChart(qint32 firstId, bool topPart, qint32 parentId, bool writePages)
{
    const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
    if (dba::Bounded(settings.FCRows, dba::FlowChartRowsRange) < 1
        || dba::Bounded(settings.FCCols, dba::FlowChartColumnsRange) < 1) {
        publishFailure(firstId, QStringLiteral("The flow chart has no grid: set its columns and rows in the options."));
        return {};
    }
    if (writePages) {
        // This comes before the check for parts already done, so the instruction list is written,
        // or noted in a dry layout, even when the chart itself is skipped.
        if (dryPages)
            dryPages->insert(GetFileName(InstructionListPage, firstId));
        else
            PublishInstructionList(firstId);
    }
    if (IsFlowChartDone(firstId))
        return {};
    FlowChartsDone.insert(firstId);

    PartLayout part(firstId, !writePages);
    Item first;
    readItem(firstId, first);
    // The number asked for stands even when the step could not be read, so the box and the links
    // keep it.
    first.ID = firstId;
    dba::QualityProceduresRecord process;
    process.ID = first.ProcedureID;
    // A process that is not there has no page to go to: its number stands
    // alone, as a draft's does. A dry layout needs none of its words.
    if (!dryPages && !dba::GetQualityProcedures(process)) {
        process.Title = QStringLiteral("Not found");
        process.Draft = true;
    }

    const qint32 c = part.centre();
    try {
        qint32 kind = 0;
        qint32 row = 1;
        if (topPart) {
            // A top step counts as a question as soon as it has a Yes or No reference. Otherwise
            // it is a start, whose next reference is followed even when it is 0, which simply ends
            // the chart.
            kind = first.NoRef > 0 || first.YesRef > 0 ? CellQuestion : CellStart;
        } else {
            // Nothing is visited yet, so the first step cannot come out as a loop.
            kind = GetFlowItemType(first, {});
            FlowChartCell back;
            back.Kind = CellStart;
            back.Text = HTML_Link(vrn_main::GetRelativePath(GetFileName(FlowChartPage, parentId), flowChartFolder()),
                                  QStringLiteral("Return to previous section of flowchart"), QString(), QString(),
                                  QString(), false);
            part.grid.at(c, 1) = back;
            FlowChartCell arrow;
            arrow.Kind = CellVerticalArrow;
            arrow.Text = FlowChartImages.DownArrow;
            part.grid.at(c, 2) = arrow;
            // Rows 1 and 2 hold the link back and its arrow.
            row = 3;
        }
        part.place(first, c, row, kind, true);
    } catch (const FlowGridOutside& outside) {
        // Reached only when the first cells do not fit, for example in a grid too short for row 3.
        // Overruns further on are caught in place() and leave a chart that is still drawn.
        publishFailure(firstId, QStringLiteral("The cell (%1, %2) lies outside the flow chart's grid.")
                                    .arg(outside.column)
                                    .arg(outside.row));
        return {};
    }
    // The edge test below repeats the one at the start of HTML_FlowChart; the two must agree, or
    // the collected pages would differ from the ones written.
    if (dryPages) {
        // The chart page is drawn where the chart's columns fit its grid.
        if (writePages && part.leftmost >= 1 && part.rightmost <= part.grid.columns())
            dryPages->insert(GetFileName(FlowChartPage, firstId));
        return {};
    }
    return HTML_FlowChart(part.grid, firstId, part.leftmost, part.rightmost, process, writePages);
}

namespace {

// Takes the boxes of a dry layout (a read that failed says so in one): the
// run's messages have named the fault already.
class SilentPrompter : public platform::Prompter {
public:
    platform::Answer MsgBox(const QString&, platform::Buttons buttons, platform::Icon icon, const QString&) override
    {
        // A dry layout keeps its own messages in say(), so a box counted here comes from the code
        // it calls. ChartPartPages takes any count above 0 as a failed layout.
        ++boxes;
        return platform::DefaultAnswer(buttons, icon);
    }
    // Answers as if the user had cancelled, and counts as a box too.
    bool InputBox(const QString&, const QString&, const QString&, QString& value) override
    {
        ++boxes;
        value.clear();
        return false;
    }
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString ExistingFolder(const QString&, const QString&) override { return {}; }
    bool PrinterSetup() override { return false; }
    int boxes = 0;
};

} // namespace

// Finds the pages that publishing the charts of `starts` would write, by laying them out with
// dryPages set. An empty set means there are none; nullopt means a read failed and the pages are
// not known.
std::optional<QSet<QString>> ChartPartPages(const QList<qint32>& starts)
{
    QSet<QString> pages;
    // The parts already done are set aside and put back at the end. Otherwise parts published
    // earlier would be missing from the result, and parts only laid out dry would later count as
    // published.
    const QSet<qint32> done = std::exchange(FlowChartsDone, {});
    // The steps as they are now, not as a drawing earlier read them.
    chartItems().Clear();
    auto silent = std::make_unique<SilentPrompter>();
    SilentPrompter* const told = silent.get();
    std::unique_ptr<platform::Prompter> previous = platform::setPrompter(std::move(silent));
    dryPages = &pages;
    bool whole = true;
    try {
        // The parent -1 is never linked to, because a top part has no link back; the parts below
        // it get their real parent. Starts that share a part lay it out once, which is enough for
        // a set.
        for (const qint32 start : starts)
            PublishFlowChart(start, true, -1, true);
    } catch (const std::exception&) {
        whole = false;
    }
    // A step that could not be read: which parts the chart has is not known.
    whole = whole && told->boxes == 0;
    dryPages = nullptr;
    // Putting the old prompter back hands over the silent one, which is then destroyed. `told`
    // must not be used after this line.
    platform::setPrompter(std::move(previous));
    FlowChartsDone = done;
    // The steps read for the dry layout are dropped too, so the next drawing reads its own.
    chartItems().Clear();
    if (!whole) {
        // The failed read is answered by nullopt; its errors should not stay on the connection for
        // later work to find.
        if (dba::DBAConnection)
            dba::DBAConnection->ErrorsClear();
        return std::nullopt;
    }
    return pages;
}

// Turns a finished grid into a table. The title and sub-header are added only for a page of its
// own; an embedded table comes back as text, while a written page returns an empty string.
QString HTML_FlowChart(const FlowChartGrid& grid, qint32 id, qint16 leftmost, qint16 rightmost,
                       const dba::QualityProceduresRecord& process, bool writePage)
{
    const QString pagePath = GetFileName(FlowChartPage, id);
    // Comes down to rightmost > columns(): the spare column may be drawn, but nothing beyond it.
    // It guards the reads below, which would throw outside the grid.
    if (leftmost < 1 || rightmost + 1 > grid.columns() + 1) {
        say(QStringLiteral("Error during production of Flow-chart: \r\n")
                          + QStringLiteral("The chart's columns %1 to %2 lie outside its grid.")
                                .arg(leftmost)
                                .arg(rightmost + 1));
        return {};
    }
    PageText b;
    if (writePage) {
        b.line(" <TABLE Border=0 Class=\"fcTitle\" Width=100%>");
        b.line("  <TR>");
        b.line("   <TD width=\"200\"><B>%1</B></TD>", vrn_main::Company.OrganisationName);
        b.line("   <TD width=\"300\" align=\"center\"><B>Flow Chart</B></TD>");
        b.line("   <TD width=\"200\" align=\"right\"><B>%1</B></TD>", process.Purpose);
        b.line("  </TR>");
        b.line(" </TABLE>");
        b.line(" <Br>");
        b.raw(HTML_FlowChartSubHeader(id, process, pagePath));
        b.line(" <Br>");
        b.line(" <Br>");
    }
    b.line("<DIV Align=\"center\">");
    b.line("<TABLE class=\"fc_table\" cellpadding=\"0\" cellspacing=\"0\">");
    for (qint32 r = 1; r <= grid.rows(); ++r) {
        b.line(" <TR>");
        bool empty = true;
        for (qint32 c = leftmost; c <= rightmost + 1; ++c) {
            const FlowChartCell& cell = grid.at(c, r);
            // Text already holds finished HTML with its plain parts escaped, so it goes in
            // unchanged; escaping it here would show the tags as text.
            const Html text = raw(cell.Text);
            switch (cell.Kind) {
            case CellStart: b.add("  <TD class=\"fc_start\">%1", text); break;
            case CellQuestion: b.add("  <TD class=\"fc_question\">%1", text); break;
            case CellLoopTo: b.add("  <TD class=\"fc_highlight\">%1", text); break;
            case CellRightLink: b.add("  <TD align=\"left\">%1", text); break;
            case CellLeftLink: b.add("  <TD align=\"right\">%1", text); break;
            case CellEmpty:
            case CellItem: {
                // A highlight set by a loop takes precedence over the note, so a highlighted step
                // loses its tooltip.
                if (!cell.Class.isEmpty())
                    b.add("  <TD class=\"%1\">", attr(cell.Class));
                else if (!cell.Note.isEmpty())
                    b.add("  <TD Title=\"%1\" class=\"fc_note\">", attr(cell.Note));
                else
                    b.add("  <TD class=\"fc_instruct\">");
                if (!cell.Graphic.isEmpty()) {
                    // A type whose picture's file is missing is named instead.
                    const QString picture = GroupPictureAddress(cell.Graphic, pagePath);
                    if (picture.isEmpty())
                        b.add("%1<Br>", cell.GroupName);
                    else
                        b.add("<IMG SRC=\"%1\" Title=\"%2\"><Br>", url(picture), attr(cell.GroupName));
                }
                b.raw(cell.Text);
                break;
            }
            default: b.add("  <TD class=\"fc_blank\">%1", text); break;
            }
            b.line("</TD>");
            // An item without text counts as empty, just like a cell never written.
            if ((cell.Kind != CellEmpty && cell.Kind != CellItem) || !cell.Text.isEmpty())
                empty = false;
        }
        b.line(" </TR>");
        // Drawing stops after the first row without content, so the unused rest of the grid is not
        // shown. The layout leaves no gap between rows, as arrows or links fill the row between
        // two steps.
        if (empty)
            break;
    }
    b.line("</TABLE>");
    b.line("</DIV>");
    if (!writePage)
        return b.html();
    HTML_WritePage(pagePath, b.html(), QStringLiteral("Flow Chart ") + QString::number(id), QString(), false, true,
                   QStringLiteral("indexes"));
    return {};
}

// The block under the chart's title: the process with a link to its page, and links to the slides
// and the instruction list of the same chart number. A draft's number is shown without a link.
QString HTML_FlowChartSubHeader(qint32 chartId, const dba::QualityProceduresRecord& process,
                                const QString& pagePath)
{
    // Targets are made relative to the page being written, so pagePath has to be the page that
    // will hold this block.
    const auto rel = [&](const QString& target) { return vrn_main::GetRelativePath(target, pagePath); };
    const QString images = GetFileName(SchemeFlowChartFolder);
    const QString id = QString::number(process.ID);
    PageText b;
    b.line(" <TABLE Class=\"Details\" Border=0 Width=100%>");
    b.line("  <TR>");
    b.line("   <TD width=115><B>Process ID:</B></TD>");
    b.line("   <TD width=470>%1</TD>",
           process.Draft ? raw(id)
                         : raw(HTML_Link(rel(GetFileName(ProcessPage, process.ID)), id,
                                         QStringLiteral("Click here to go to ") + id, QString(), QString(), false)));
    b.line("   <TD width=105><B>Process Title:</B></TD>");
    b.line("   <TD width=297>%1</TD>", process.Title);
    b.line("  </TR>");
    b.line("  <TR>");
    b.line("   <TD><B>Flow Chart ID:</B></TD>");
    b.line("   <TD>%1</TD>", chartId);
    b.line("   <TD></TD>");
    b.line("   <TD>%1 %2</TD>",
           raw(HTML_Link(rel(GetFileName(SlidePage, chartId)),
                         HTML_Img(rel(images + QStringLiteral("slides.gif")), QString(), false),
                         QStringLiteral("Click here to view slides"), QString(), QString(), false)),
           raw(HTML_Link(rel(GetFileName(InstructionListPage, chartId)),
                         HTML_Img(rel(images + QStringLiteral("instruct.gif")), QString(), false),
                         QStringLiteral("Click here to view instruction list"), QString(), QString(), false)));
    b.line("  </TR>");
    b.line(" </TABLE>");
    return b.html();
}

} // namespace vrn_pages
