#pragma once
// Where every page, frame page and image folder of the published site lies.
// Only GetFileName knows the places, so a page and every link to it agree.
#include <QString>

namespace publish {

// The kind argument of GetFileName.
enum PublishedPathKind : qint32 {
    SchemeBulletsFolder = 0,
    GrafixChart = 1,
    ToolbarPage = 2,
    ProcessPage = 3,
    OldProcessPage = 4,
    AuditFormPage = 5,
    ItemChartPage = 6,
    FlowChartPage = 7,
    AuditHistoryPage = 8,
    HomePage = 9,
    DocumentsApp = 10,
    TreePage = 11,
    FlashPage = 12,
    ProcessIndexById = 13,
    UqpIndex = 14,
    ProcessIndexByStandard = 15,
    FlowChartIndex = 16,
    ChartIndex = 17,
    SchemeToolbarFolder = 18,
    SchemeChartFolder = 19,
    SchemeFlowChartFolder = 20,
    AuditResultsPage = 21,
    AuditPlanPage = 22,
    DocumentsFolder = 23,
    AmendmentLogPage = 24,
    ApprovalListPage = 25,
    OutputFolder = 26,
    ProcessIndexByTitle = 27,
    ProcessIndexByLabel = 28,
    ProcessChartList = 29,
    AuditFolder = 30,
    ProcessIndexByCategory = 31,
    MeetingPage = 32,
    MeetingPageAlt = 33,
    SlidePage = 34,
    ChdPage = 35,
    ToolbarsFolder = 36,
    InstructionListPage = 37,
    SqlReportPage = 38,
    SchemeFolder = 39,
};
constexpr qint32 PublishedPathKindCount = 40;

// The full path of a page or folder of the given kind: the output folder
// ([OnLine Files]) as the user typed it, with "/" separators and a closing
// "/", followed by the place of the kind in lower case. `id` and `id2` number
// the page where the kind has one; `frame` asks for the frame page where the
// kind has one. Empty for an unknown kind and while no output folder is set,
// so that nothing is ever written at the root of the file system.
QString GetFileName(qint32 kind, qint32 id = -1, qint32 id2 = 0, bool frame = false);

// The part of a path below the output folder, or the path unchanged when it
// does not lie below it (letter case and "\" or "/" do not matter).
QString StripPublishPath(const QString& path);

// A file the user named (a group's picture, a form's file) as an address
// relative to a page, or to a folder given with a closing "/": "/" separators
// and the letter case of the stored name, which a case-sensitive file system
// holds to.
QString RelativeFileAddress(const QString& target, const QString& base);

// A list item's picture ([Graphic File], below the output folder) as an
// address relative to `base` as RelativeFileAddress makes it; empty when the
// item names no picture or its file is not there, so that a page shows the
// item without it rather than a broken picture.
QString GroupPictureAddress(const QString& graphicFile, const QString& base);

// Whether a publish run writes the page of process `id`: the process exists
// and is no draft, or drafts are published. A link to it is made only then.
bool ProcessPagePublished(qint32 id);
// The statement that reads the numbers of the processes whose pages a run
// writes.
QString PublishedProcessesSql();

// The longest name a page is given, in bytes: the file systems of an output
// folder take 255, and the page writer first writes a page beside it under
// its name and a suffix of at most 24 bytes (".<pid>-<count>.part").
constexpr qsizetype MaxPageNameBytes = 255 - 24;

// A name the system makes a file name of (a document's page, an auditor's
// plan), fitted to the file system when `extra` more bytes (a prefix and an
// extension) join it: unchanged when it fits, else its first part and a short
// hash of the whole name, so that two long names stay two files. A page and
// every link to it ask for the same name and get the same answer.
QString FitFileStem(const QString& stem, qsizetype extra);

// The output folder setting, stripped of blanks; empty when none is set.
QString OutputFolderSetting();

// The path with "\" turned into "/" and, for the part below the output
// folder, lower case. A path outside the output folder keeps its folders as
// given and gets a lower-case file name.
QString NormalisePagePath(const QString& path);

} // namespace publish
