#pragma once
// The flow charts of the processes as pages: the chart laid out on a grid of
// cells and written as a table (its own page, or embedded in a process page),
// the numbered instruction list, one slide per instruction and the index of
// every flow chart. A chart too big for its grid continues in further chart
// parts, each a page named after the instruction it starts from.
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

namespace dba {
struct QualityProceduresRecord;
struct FlowChart_OLJ_GroupsRecord;
} // namespace dba

namespace vrn_main {
class Registry;
}

namespace vrn_pages {

enum FlowCellKind : qint32 {
    CellEmpty = 0,
    CellStart = 1,         // first item of a top part, or the return link of a continuation
    CellItem = 2,          // a step or an end item
    CellQuestion = 3,      // an item with its Yes and No branches
    CellLoopTo = 4,        // the "Loop to" marker of a No branch
    CellRightArrow = 5,    // a Yes arrow or a piece of a loop line
    CellLeftArrow = 6,     // a No arrow or the end of a loop line
    CellVerticalArrow = 7, // a down arrow or an up arrow of a loop line
    CellDownLink = 8,      // links to other chart parts
    CellRightLink = 9,
    CellLeftLink = 10,
};

struct FlowChartCell {
    QString Text;      // HTML
    qint32 Kind = CellEmpty;
    QString Graphic;   // picture of the item type, relative to the output folder
    QString GroupName; // name of the item type
    QString Class;     // replaces the item's usual class
    qint32 ItemID = 0; // the item shown, or the item a link leads to
    QString Note;
};

// The cells of one chart part, (column, row) from (1, 1); the columns run to
// the usable count plus one spare column on the right. Only the cells a
// chart writes are kept, so a grid costs what its chart uses, not what its
// bounds allow.
class FlowChartGrid {
public:
    FlowChartGrid(qint32 columns, qint32 rows);
    qint32 columns() const { return columns_; } // usable columns, without the spare
    qint32 rows() const { return rows_; }
    bool inside(qint32 c, qint32 r) const { return c >= 1 && c <= columns_ + 1 && r >= 1 && r <= rows_; }
    // Throws FlowGridOutside for a position outside the grid. A cell never
    // written reads as empty.
    FlowChartCell& at(qint32 c, qint32 r);
    const FlowChartCell& at(qint32 c, qint32 r) const;
    // The first cell, by column and then by row within the usable columns,
    // whose ItemID is `id`.
    bool find(qint32 id, qint32& c, qint32& r) const;
    // How many cells have been written.
    std::size_t cellsHeld() const { return cells_.size(); }

private:
    static quint64 key(qint32 c, qint32 r) { return (quint64(quint32(c)) << 32) | quint32(r); }
    qint32 columns_;
    qint32 rows_;
    std::unordered_map<quint64, FlowChartCell> cells_;
};

struct FlowGridOutside {
    qint32 column;
    qint32 row;
};

// The ready-made image tags of arrows, links and loop corners that the layout
// copies into cells; their paths are relative to the flow-chart folder.
struct FlowChartImageTags {
    QString DownArrow, UpArrow, RightArrow, LeftArrow;
    QString DownLink, UpLink, RightLink, LeftLink;
    QString TopRight, BottomRight;
};
extern FlowChartImageTags FlowChartImages;

// Builds the image tags from the output folder and style scheme of the
// moment; run once after the settings row is read, before any publish run.
void InitFlowChartImages();

// The chart parts laid out since the set was last emptied; every caller of
// PublishFlowChart empties it first.
extern QSet<qint32> FlowChartsDone;
void ClearFlowChartsDone();
bool IsFlowChartDone(qint32 id);

// Lays out the chart part that starts at `firstId`. A top part starts with
// its item; a continuation part with a link back to the page of `parentId`.
// With `writePages` the part's instruction list and chart page are written
// and the result is empty; without, the chart's table is returned (for a
// process page or audit form, whose links it addresses) and nothing is
// written for this part. Linked parts are always written as pages. Empty
// too when the part was laid out since FlowChartsDone was emptied.
QString PublishFlowChart(qint32 firstId, bool topPart, qint32 parentId, bool writePages);
// The pages (instruction lists and chart pages) that drawing the charts whose
// first steps are `starts` writes, from a layout that writes nothing and
// shows no message; none where a step could not be read.
std::optional<QSet<QString>> ChartPartPages(const QList<qint32>& starts);

// The type a placement gives an item: 4 already placed in this part, 2 a
// step, 3 a question, 0 an end item.
qint32 GetFlowItemType(const dba::FlowChart_OLJ_GroupsRecord& item, const QSet<qint32>& visited);

// The chart table of a laid-out part, or with `writePage` the whole chart
// page fcharts/ch<id>.html (then the result is empty).
QString HTML_FlowChart(const FlowChartGrid& grid, qint32 id, qint16 leftmost, qint16 rightmost,
                       const dba::QualityProceduresRecord& process, bool writePage);

// The details table at the top of a chart page; links relative to `pagePath`.
QString HTML_FlowChartSubHeader(qint32 chartId, const dba::QualityProceduresRecord& process,
                                const QString& pagePath);

// ---- instruction lists, slides, the index
// Writes fcharts/al<startId>.html, every instruction numbered in the order of
// a depth-first walk (No branch before Yes branch).
void PublishInstructionList(qint32 startId);
// The rows of the instruction `id` and of everything reached from it that
// `visited` does not yet hold; questions name their branches by "$<ID>$".
QString HTML_Algorithm(qint32 id, QList<qint32>& visited, bool first);
// Writes the slide of every instruction of the process (0: of every process).
qint32 PublishSlides(qint32 processId);
// Writes indexes/fcindex.html and its frame page, and every flow chart.
void HTML_FlowChartIndex();
// In a run, after the flow chart of a process (0: of every process) was
// drawn with errors: declares the pages of its parts, which only the drawing
// finds, so that the ones left out are named: those a dry layout of its steps
// finds, with those of its steps an earlier run wrote. Where its steps cannot
// be read, those an earlier run wrote (into a folder never published, those
// of every step), named as parts that could not be told.
void DeclareChartParts(qint32 processId);

// The publish-run steps "Flowchart index" and "Slides", and the images'
// start-up step.
void RegisterFlowChartPages(vrn_main::Registry& registry);

} // namespace vrn_pages
