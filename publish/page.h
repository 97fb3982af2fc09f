#pragma once
// The page writer: every published page is built in memory and written here
// with the common head, script and footer; most pages also get a frame page
// that shows the main toolbar above them.
#include "publish/html.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace publish {

// ---- status icons of processes and documents (full paths), set by HTML_Init
extern QString ApprovedIconPath;
extern QString RevisedIconPath;
extern QString DraftIconPath;
// Builds the three icon paths from the output folder and style scheme; called
// at start-up and whenever the settings change.
void HTML_Init();

// What the head of every page that HTML_WritePage builds (not a raw one)
// holds: the mark of the page writer.
inline constexpr char PageWriterMark[] = "function checkAge()";

// Writes a page whole or not at all, replacing the file at `path` (lower case
// below the output folder), in UTF-8 with CR LF line ends. `title` is plain
// text; `body` is HTML. An empty `stylesheet` links the style scheme's
// screen.css and print.css; a raw page (`rawPage`) holds the body alone (and
// declares its own character set if it holds other than ASCII). False, with a
// line in PublishRun.PublishErrors and no message, when the page could not be written (a missing folder, a full disk, no
// output folder): any earlier file at the path is then left as it was.
bool HTML_WritePage(const QString& path, const QString& body, const QString& title,
                    const QString& stylesheet, bool rawPage, bool footer, const QString& bodyClass);

// In a publish run, declares a page (and its frame page, when it has one)
// that the step in progress means to write, before the rows of its item are
// read: whatever then keeps the step from writing it (a row that cannot be
// read, a missing view or column, a failed write), the page is named at the
// end of the step by its file, and its frame page is not written. Outside a
// run it does nothing.
void MeanToWrite(const QString& pagePath, const QString& framePath = QString());
// How a value that chooses which items have pages is read: as the number
// of another item, as a flag or as a date.
enum class ItemValue { Number, Flag, Date };
// A read of such values from every row that may have a page, and how each of
// its columns is read.
struct ItemValues {
    QString read;
    QList<ItemValue> kinds;
};

// The pages of one kind of item that a step means to write, known before
// the items' rows are read in full. `reads` are reads of the items' numbers
// (first column) and, where a page is named after another column, of that
// column second, the narrowest first: the first that can be read gives the
// items. Where none can be read (a table or view gone), the pages of the
// kind that the output folder's record names are declared instead: those of
// the last run that wrote them.
struct ItemPages {
    QStringList reads;
    // The page of an item, and its frame page (empty: none), from its number
    // and the second column read.
    std::function<QString(qint32 id, const QString& name)> page;
    std::function<QString(qint32 id, const QString& name)> frame;
    // Where nothing could be read: the item a file of the record (its path
    // below the output folder) is a page or frame page of; -1 for a file of
    // another kind, 0 for a page named after its item's name.
    std::function<qint32(const QString& relative)> recordedItem;
    // In a run of changes, the items whose pages are due (null: all).
    const std::optional<QSet<qint32>>* only = nullptr;
    // The pages may be written by a later step too: they are declared
    // through MeanToWriteInRun.
    bool untilRunEnd = false;
    // With untilRunEnd, why the pages declared from the record would not be
    // written (empty: their data could not be read).
    QString cause;
    // The values the reads choose the items by (the number of another item,
    // a flag, a date), from every row that may have a page. A read drops a
    // row whose value it cannot read without a word: where one cannot be
    // read (or these reads fail), that row's page cannot be told, and the
    // pages of the kind that the record names are declared as well.
    QList<ItemValues> values;
};
// Counts `cause`, a fault met in reading the rows of the page about to be
// written before its build began (its row, read with the others), as a
// message shown while it was built: the page is named as incomplete with it.
// Outside a run it does nothing.
void CountAgainstNextPage(const QString& cause);

// While it lives, the pages written are pages of their own that the page
// being built writes on its way (a process's page writes its toolbar, its
// history and the parts of its flow chart): the messages shown before count
// against the page around them, not against them, and those shown meanwhile
// count against the pages written meanwhile and, where the page around them
// shows what was drawn (`shownAround`), against that page too.
class PagesWithin {
public:
    explicit PagesWithin(bool shownAround);
    ~PagesWithin();
    PagesWithin(const PagesWithin&) = delete;
    PagesWithin& operator=(const PagesWithin&) = delete;

private:
    bool shownAround_;
    int outerBefore_;
    int start_;
    int keptStart_;
    QString outerLast_;
};

// Declares the pages of ItemPages through MeanToWrite. False where the
// items could not all be told (the record's pages were declared for them);
// outside a run it does nothing.
bool MeanToWriteItems(const ItemPages& pages);
// For ItemPages::recordedItem: the item number of a file of the record whose
// name `path` gives for that number (and the frame page `frame` gives), else -1.
std::function<qint32(const QString&)> NumberedPages(const std::function<QString(qint32)>& path,
                                                    const std::function<QString(qint32)>& frame = {});

// Like MeanToWrite, for a page that a later step of the run may write as
// well: it is named, if not written, only at the run's end.
// `cause` says why it would not be written (empty: its data could not be
// read).
void MeanToWriteInRun(const QString& pagePath, const QString& cause = QString());
// Takes back a page declared through MeanToWriteInRun that the run turned
// out not to mean: the drawing that would have written it ended whole
// without it.
void NoLongerMeanToWriteInRun(const QString& pagePath);
// In a publish run, a page that the step may write or not: it joins the
// output folder's record ahead of the step's pages, as a declared page
// does, and leaves it at the run's end if it was not written; it is never
// named as not written.
void MayWrite(const QString& pagePath);
// Names the pages declared for the run that it did not write.
void NamePagesNotWrittenInRun();

// Names, among the run's errors, each page declared since the step began that
// the run has not written, with the page an earlier run left in its place as
// out of date; the run calls it at the end of each step.
void NamePagesNotWritten();

// Among the run's errors, the pages of `paths` (full paths) named as not
// written with an out-of-date page in their place are named as removed
// instead: the sweep of gone items' pages removed that page.
void NamePagesRemoved(const QStringList& paths);

// Writes the frame page at `framePath` that shows the main toolbar in the
// frame "tbar" above the page at `pagePath` in the frame "main". In a run, a
// page declared or named as not written gets no frame page: the frame is
// named instead. A frame page is never named as incomplete.
bool HTML_Frame(const QString& pagePath, const QString& framePath);
// The frame page of a page that was just written or not (`pageWritten`): a
// frame page is not written for a page that could not be written, and is
// then named among the run's errors with the page it belongs to.
bool HTML_FrameOf(bool pageWritten, const QString& pagePath, const QString& framePath);

// One anchor. `text` is HTML; `title` is plain text (empty: "Click here to go
// to " and the text). The address gets "/" separators and lower case.
QString HTML_Link(const QString& href, const QString& text, const QString& title,
                  const QString& cls, const QString& target, bool absolute);
// One image tag; `title` is plain text. `plain` leaves out the border=0.
QString HTML_Img(const QString& source, const QString& title, bool plain);
// Stored multi-line text (which may hold the user's own HTML) made fit for a page.
QString HTML_FormatText(const QString& text);
QString RepeatString(const QString& text, qint16 count);

// Shows a page or file in the program's browser window (the browser service,
// core/services.h); without one only the status text is set.
void ShowInBrowser(const QString& address);

} // namespace publish
