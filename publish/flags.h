#pragma once
// What must be republished, and the state of a publish run.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace publish {

// One flag per section of the published site. An edit sets the flags of the
// sections it touches; only a publish run clears them.
struct RepublishFlagsType {
    bool RepublishFlashScreen = false;
    bool RepublishQualityMenu = false;
    bool RepublishProcessIndexes = false;
    bool RepublishProcesses = false;
    bool RepublishDocuments = false;
    bool RepublishTraining = false;
    bool RepublishFormsRegister = false;
    bool RepublishDocumentIndex = false;
    bool RepublishMeetingIndex = false;
    bool RepublishActionPoints = false;
    bool RepublishMeetings = false;
    bool RepublishApprovalList = false;
    bool RepublishUpdates = false;
    bool RepublishAuditPlan = false;
    bool RepublishOverdueAudits = false;
    bool RepublishAuditorList = false;
    bool RepublishAuditForms = false;
    bool RepublishAuditIssues = false;
    bool RepublishChartIndex = false;
    bool RepublishFlowCharts = false;
    bool RepublishAuditHistories = false;
    // Processes whose own pages are due in the sections with one page per
    // process, while those sections' flags stay clear: a change to one
    // process lists it here, so that the next run rewrites its pages (and,
    // for its title, those linking to it) and not those of every process.
    QSet<qint32> ChangedProcesses;
    // Processes whose amendment-log entries read differently (a new entry,
    // a kept old version, a changed state) while the log's flag stays clear:
    // the log's pages of the months that list them are due.
    QSet<qint32> LoggedProcesses;
};
extern RepublishFlagsType RepublishFlags;
constexpr int RepublishFlagCount = 21;
// The 21 flags of RepublishFlags in their order of declaration.
const std::array<bool*, RepublishFlagCount>& AllRepublishFlags();

// For the flag of a section whose pages follow processes (process pages,
// documents that link to processes, audit forms, slides, audit histories,
// the amendment log's months), the processes whose pages a run of changes
// rewrites there while the flag is clear; nullptr for the other sections.
const QSet<qint32>* ProcessesDueIn(const bool* flag);

// Sets every flag: after a change that may touch every page.
void FlagAllForPublish();
// True when any flag is set or any process is listed as changed.
bool NeedToPublish();

// The state of a publish run.
struct PublishRunState {
    // True from the start of a run to its end; the main window will not close
    // quietly while it is set.
    bool PublishInProgress = false;
    // A run started by "/p" is quiet: its errors go to standard error instead
    // of a box.
    bool QuietPublish = false;
    // The pages and files a run could not write, one line each. Emptied when a
    // run starts; a run reports them at its end.
    QStringList PublishErrors;
    // What a run did that its reader should know and that is no error (a
    // link in the place of one of the program's files, replaced), one line
    // each; emptied when a run starts, and told at its end.
    QStringList PublishNotices;
    // What a generator is writing, when it names it: a quiet run puts it
    // before the messages it keeps as errors.
    QString CurrentItem;
    // In the section the run is writing, the processes whose pages it
    // rewrites, when not all of them: those listed as changed.
    std::optional<QSet<qint32>> ProcessesOnly;
    // The processes whose linking documents the run rewrites, when not every
    // document page is due.
    std::optional<QSet<qint32>> DocumentsOnly;
    // A page for the user to read was shown while the run went on (the memo
    // of the notices it sent): the run then leaves it in the browser instead
    // of showing the home page.
    bool ReaderPageShown = false;
    // The error messages shown while the run goes on, and how many had been
    // shown when the last page was written or the step began: a page built
    // while one was shown lacks what the message was about.
    int ErrorMessages = 0;
    int ErrorMessagesBefore = 0;
    // The items whose rich text was shown as plain paragraphs past the
    // cleaner's budget: each is named once among the run's notices.
    QSet<QString> ItemsShownPlain;
    // The text of the last of them, on one line: a page named as incomplete
    // names it as the cause.
    QString LastErrorMessage;
    // The pages the run wrote outside the output folder (those inside are
    // the record's notes), and those it named as not written or as
    // incomplete (each is named once), by their paths as written.
    QSet<QString> PagesWritten;
    QSet<QString> PagesNamed;
    // The pages that the step in progress declared it means to write, each
    // with its frame page or an empty path.
    QHash<QString, QString> PagesMeant;
    // Those declared for the run as a whole: a later step may write them;
    // each with why it would not be written (empty: its data could not be
    // read).
    QHash<QString, QString> PagesMeantInRun;
    // Counts the runs: what a run works out once for all its pages is worked
    // out again by the next.
    quint64 RunNumber = 0;
};
extern PublishRunState PublishRun;

// While it lives, PublishRun.CurrentItem names the item being written; the
// messages shown meanwhile count against its pages only.
class NamedRunItem {
public:
    explicit NamedRunItem(const QString& item) : previous_(PublishRun.CurrentItem)
    {
        PublishRun.CurrentItem = item;
        PublishRun.ErrorMessagesBefore = PublishRun.ErrorMessages;
    }
    ~NamedRunItem()
    {
        PublishRun.CurrentItem = previous_;
        PublishRun.ErrorMessagesBefore = PublishRun.ErrorMessages;
    }
    NamedRunItem(const NamedRunItem&) = delete;
    NamedRunItem& operator=(const NamedRunItem&) = delete;

private:
    QString previous_;
};
// Adds a line to PublishErrors, ended by a full stop when it has none.
void AddPublishError(const QString& line);
// Adds a line to PublishNotices, ended by a full stop when it has none.
void AddPublishNotice(const QString& line);
// The text as one or more whole sentences: trimmed, and ended by a full stop
// unless it ends with one, a question or exclamation mark, or a quote or
// bracket after one.
QString AsSentences(const QString& text);

} // namespace publish
