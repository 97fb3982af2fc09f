#include "publish/run.h"
#include "publish/runsummary.h"

#include "core/helpers.h"
#include "core/registry.h"
#include "data/dba.h"
#include "data/references.h"
#include "data/records.h"
#include "platform/files.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/formcheck.h"
#include "publish/formsreg.h"
#include "publish/home.h"
#include "publish/html.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/seed.h"
#include "publish/sqlreports.h"
#include "publish/toolbar.h"
#include "publish/tree.h"
#include "publish/written.h"
#include "users/rights.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <exception>
#include <functional>
#include <vector>

namespace publish {

namespace {

struct Step {
    const char* caption;
    qint32 bar;
    // The publishing engine's own pages; nullptr: the feature that writes the
    // step's pages registers its writer under the step's caption.
    void (*work)();
};

struct Section {
    bool* flag;
    bool clearsFlag;
    std::vector<Step> steps;
};

// The sections in the order of the run. The process flag serves two
// sections and is cleared only after the later one, so that a run of changes
// writes both the process lists and the process pages.
const std::vector<Section>& sections()
{
    static const std::vector<Section> list = {
        {&RepublishFlags.RepublishFlashScreen, true, {{"Flash Screen", 2, [] { HTML_FlashScreen(); HTML_Flashy(); }}}},
        {&RepublishFlags.RepublishQualityMenu, true, {{"Quality Menu", 4, [] { HTML_Tree(); }}}},
        {&RepublishFlags.RepublishAuditHistories, true, {{"Audit histories", 6, nullptr}}},
        {&RepublishFlags.RepublishProcesses, false,
         {{"Audit Forms", 8, nullptr}, {"Unapproved Quality Processes", 11, nullptr}}},
        {&RepublishFlags.RepublishProcessIndexes, true,
         {{"QP Index", 15, nullptr},
          {"QPs by Quality Standard", 20, nullptr},
          {"QPs by Category", 25, nullptr},
          {"QPs by ID", 30, nullptr}}},
        {&RepublishFlags.RepublishProcesses, true, {{"Quality Processes", 35, nullptr}}},
        {&RepublishFlags.RepublishDocuments, true, {{"Quality Documents", 40, nullptr}}},
        {&RepublishFlags.RepublishTraining, true, {{"Training needs", 45, nullptr}}},
        {&RepublishFlags.RepublishFormsRegister, true, {{"Forms Register", 50, [] { HTML_FormsReg(); }}}},
        {&RepublishFlags.RepublishDocumentIndex, true, {{"Document index", 55, nullptr}}},
        {&RepublishFlags.RepublishMeetingIndex, true, {{"Meeting index", 60, nullptr}}},
        {&RepublishFlags.RepublishActionPoints, true, {{"Action points", 65, nullptr}}},
        {&RepublishFlags.RepublishMeetings, true, {{"Meetings", 70, nullptr}}},
        {&RepublishFlags.RepublishApprovalList, true, {{"Approval list", 75, nullptr}}},
        {&RepublishFlags.RepublishUpdates, true, {{"Quality system updates", 80, nullptr}}},
        {&RepublishFlags.RepublishAuditPlan, true,
         {{"Audit plan", 82, nullptr}, {"Individual Audit plans", 83, nullptr}}},
        {&RepublishFlags.RepublishOverdueAudits, true, {{"Overdue audits", 85, nullptr}}},
        {&RepublishFlags.RepublishAuditorList, true, {{"Auditor list", 90, nullptr}}},
        {&RepublishFlags.RepublishAuditForms, true, {{"Audit forms", 95, nullptr}}},
        {&RepublishFlags.RepublishAuditIssues, true, {{"Audit issues", 96, nullptr}}},
        {&RepublishFlags.RepublishChartIndex, true, {{"Chart index", 97, nullptr}}},
        {&RepublishFlags.RepublishFlowCharts, true, {{"Flowchart index", 98, nullptr}, {"Slides", 100, nullptr}}},
    };
    return list;
}

// The step of the run in progress, for the messages of a quiet run.
QString currentStep;

std::function<void(const QString&)>& stepHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// The run goes on with the step of that caption: the messages shown from
// now on count against its pages.
void beginStep(const QString& caption)
{
    if (stepHook())
        stepHook()(caption);
    currentStep = caption;
    PublishRun.ErrorMessagesBefore = PublishRun.ErrorMessages;
}

// Runs one step of the run on its own: a step that fails is named with its
// error and the run goes on with the next; the pages the step meant to
// write and did not are named at its end.
void runStep(const QString& caption, const std::function<void()>& work)
{
    beginStep(caption);
    try {
        work();
    } catch (const std::exception& e) {
        AddPublishError(QStringLiteral("The section \"") + caption + QStringLiteral("\" could not be published: ")
                        + QString::fromLocal8Bit(e.what()));
    }
    NamePagesNotWritten();
    currentStep.clear();
}

// A registered step of the run, where the feature that writes it is there.
void runRegisteredStep(const QString& caption)
{
    runStep(caption, [&] {
        if (const auto write = vrn_main::Features().PublishStep(caption))
            write();
    });
}

// A box that only tells (or warns of a failure) rather than asks.
bool isErrorBox(platform::Buttons buttons, platform::Icon icon)
{
    return buttons == platform::Buttons::OK || icon == platform::Icon::Critical;
}

// In a quiet run every message that a generator, the report runner or the mail
// would have shown in a box is an error of the run: it is kept, with the step
// it came from, and told once at the end with the run's other errors, so that
// the run ends with the status of one that published with errors.
class RunMessages : public platform::ConsolePrompter {
public:
    platform::Answer MsgBox(const QString& text, platform::Buttons buttons, platform::Icon icon,
                            const QString& title) override
    {
        if (!PublishRun.PublishInProgress || !isErrorBox(buttons, icon))
            return ConsolePrompter::MsgBox(text, buttons, icon, title);
        QString line = text.trimmed();
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (!PublishRun.CurrentItem.isEmpty())
            line = PublishRun.CurrentItem + QStringLiteral(": ") + line;
        if (!currentStep.isEmpty())
            line = currentStep + QStringLiteral(": ") + line;
        // Kept in its place among the run's errors, so that what names a
        // page it concerns follows it; a message that comes again is counted there.
        line = AsSentences(line);
        QStringList& errors = PublishRun.PublishErrors;
        auto& seen = seen_[line];
        if (seen.count++ == 0) {
            seen.at = errors.size();
            errors << line;
            return platform::DefaultAnswer(buttons, icon);
        }
        // Found again where a line before it was taken back.
        if (seen.at >= errors.size() || !errors[seen.at].startsWith(line))
            seen.at = std::find_if(errors.cbegin(), errors.cend(),
                                   [&](const QString& e) { return e.startsWith(line); })
                      - errors.cbegin();
        if (seen.at < errors.size())
            errors[seen.at] = line + QStringLiteral(" (%1 times).").arg(seen.count);
        return platform::DefaultAnswer(buttons, icon);
    }

private:
    struct Seen {
        int count = 0;
        qsizetype at = 0;
    };
    QHash<QString, Seen> seen_;
};

// While a run goes on, counts the error messages shown (PublishRun.ErrorMessages),
// so that a page built while one was shown is named as incomplete; every
// request goes on to the prompter that was in force.
class CountingPrompter : public platform::Prompter {
public:
    platform::Answer MsgBox(const QString& text, platform::Buttons buttons, platform::Icon icon,
                            const QString& title) override
    {
        if (isErrorBox(buttons, icon)) {
            ++PublishRun.ErrorMessages;
            PublishRun.LastErrorMessage = text.simplified();
        }
        return inner->MsgBox(text, buttons, icon, title);
    }
    bool InputBox(const QString& prompt, const QString& title, const QString& defaultValue, QString& value) override
    {
        return inner->InputBox(prompt, title, defaultValue, value);
    }
    QString OpenFileName(const QString& title, const QString& startPath, const QString& filter) override
    {
        return inner->OpenFileName(title, startPath, filter);
    }
    QString SaveFileName(const QString& title, const QString& proposedPath, const QString& filter) override
    {
        return inner->SaveFileName(title, proposedPath, filter);
    }
    QString ExistingFolder(const QString& title, const QString& startPath) override
    {
        return inner->ExistingFolder(title, startPath);
    }
    bool PrinterSetup() override { return inner->PrinterSetup(); }

    std::unique_ptr<platform::Prompter> inner;
};

// While it lives, the messages of the run are counted.
class CountedMessages {
public:
    CountedMessages()
    {
        auto own = std::make_unique<CountingPrompter>();
        counting_ = own.get();
        counting_->inner = platform::setPrompter(std::move(own));
        PublishRun.ErrorMessages = PublishRun.ErrorMessagesBefore = 0;
        PublishRun.ItemsShownPlain.clear();
    }
    ~CountedMessages() { platform::setPrompter(std::move(counting_->inner)); }
    CountedMessages(const CountedMessages&) = delete;
    CountedMessages& operator=(const CountedMessages&) = delete;

private:
    CountingPrompter* counting_ = nullptr;
};

void toStandardError(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// A quiet ("/p") run has no one to show a box to.
void report(const QString& text, platform::Icon icon)
{
    if (PublishRun.QuietPublish)
        toStandardError(text);
    else
        platform::prompter().MsgBox(text, platform::Buttons::OK, icon, QString());
}

// Every image and stylesheet address of the pages names the style scheme, so a
// scheme that is not one of the skeleton's is refused before anything is
// written.
QString schemeProblem()
{
    const QString problem = StyleSchemeProblem(vrn_main::Company.SysSettings.Scheme);
    if (problem.isEmpty())
        return problem;
    return problem + QStringLiteral(" Nothing was published: please choose one of them in the Options dialog.");
}

// Why no page may be published now; empty when the run may start.
QString publishProblem()
{
    const QString folder = OutputFolderProblem();
    return folder.isEmpty() ? schemeProblem() : folder;
}

// The stylesheet of the site's style scheme, which comes with the skeleton.
QString schemeStylesheet()
{
    return GetFileName(SchemeFolder) + QStringLiteral("/screen.css");
}

// A site can be read only with its home page, the navigation tree and the
// dashboard beside it, and the style scheme of the skeleton. A run of changes
// into a folder that lacks one of them (a new or emptied output folder) would
// leave the site unreadable.
bool siteInPlace()
{
    const QString base = GetFileName(OutputFolder);
    for (const QString& file : {GetFileName(HomePage), GetFileName(TreePage), base + QStringLiteral("flashy.html"),
                                schemeStylesheet()})
        if (!IsOutputFile(file))
            return false;
    return true;
}

// Set by the two roads that publish a site for its readers (the publish
// dialog and "/p"): their run checks the site's own files first.
bool siteFilesDue = false;
// What that check put back, told after a run with windows in the status bar.
QString siteFilesTold;

// Puts back the skeleton's files that are missing from the output folder (a
// style sheet or picture deleted by hand leaves every page that shows it
// broken) and says so; one that cannot be put back is an error of the run.
void putBackSiteFiles()
{
    QStringList failures;
    const QStringList putBack = PutBackSiteFiles(failures);
    for (const QString& failure : failures)
        AddPublishError(failure);
    if (putBack.isEmpty())
        return;
    constexpr qsizetype Listed = 10;
    QString files = putBack.mid(0, Listed).join(QStringLiteral(", "));
    if (putBack.size() > Listed)
        files += QStringLiteral(" and %1 more").arg(putBack.size() - Listed);
    const QString told = QStringLiteral("The site's own files that were missing from the output folder were put "
                                        "back: ")
                         + files + QLatin1Char('.');
    vrn_main::WriteDebugLog(QStringLiteral("PublishQualitySystem"), told);
    if (PublishRun.QuietPublish)
        toStandardError(told);
    else
        siteFilesTold = told;
}

struct InProgress {
    InProgress()
    {
        PublishRun.PublishInProgress = true;
        ++PublishRun.RunNumber;
        dba::FetchStopsAtUnreadableKey = true;
    }
    ~InProgress()
    {
        dba::FetchStopsAtUnreadableKey = false;
        PublishRun.PublishInProgress = false;
        PublishRun.CurrentItem.clear();
        PublishRun.ProcessesOnly.reset();
        PublishRun.DocumentsOnly.reset();
        PublishRun.PagesWritten.clear();
        PublishRun.PagesNamed.clear();
        PublishRun.PagesMeant.clear();
        PublishRun.PagesMeantInRun.clear();
        ForgetRunNotes();
    }
};

void runSections(bool all, platform::QueryCache& rows)
{
    auto& flags = RepublishFlags;
    for (const Section& section : sections()) {
        // A section with one page per process whose flag is clear still
        // rewrites the pages of the processes listed as changed.
        const bool whole = all || *section.flag;
        const QSet<qint32>* due = whole ? nullptr : ProcessesDueIn(section.flag);
        if (!whole && (!due || due->isEmpty()))
            continue;
        PublishRun.ProcessesOnly.reset();
        PublishRun.DocumentsOnly.reset();
        if (due) {
            PublishRun.ProcessesOnly = *due;
            PublishRun.DocumentsOnly = *due;
        }
        for (const Step& step : section.steps) {
            const QString caption = QString::fromLatin1(step.caption);
            vrn_main::SetProgressCaption(caption);
            vrn_main::SetProgressValue(step.bar);
            // A generator that fails leaves its section to the next run; the
            // run goes on with the next section.
            runStep(caption, [&] {
                if (step.work)
                    step.work();
                else if (const auto write = vrn_main::Features().PublishStep(caption))
                    write();
            });
        }
        if (section.clearsFlag)
            *section.flag = false;
        // The rows a section read once go with it; those that the sections
        // look up again and again stay.
        rows.KeepOnlyReadAgain();
    }
    PublishRun.ProcessesOnly.reset();
    PublishRun.DocumentsOnly.reset();
    flags.ChangedProcesses.clear();
    flags.LoggedProcesses.clear();
}

void notifyAndSend()
{
    vrn_main::SetProgressCaption(QStringLiteral("Notifying users..."));
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    vrn_main::Notifier* n = vrn_main::CurrentNotifier();
    vrn_main::UpdateStatus(QStringLiteral("Setting notifications: Overdue Audits"), 2, 5, true, false, QString(), 0);
    if (n)
        n->NotifyOverDueAudits();
    vrn_main::UpdateStatus(QStringLiteral("Setting notifications: Outstanding QP Approvals"), 3, 5, true, false,
                           QString(), 0);
    if (n)
        n->NotifyOutstandingQPApprovals();
    vrn_main::UpdateStatus(QStringLiteral("Setting notifications: Outstanding Doc Approvals"), 4, 5, true, false,
                           QString(), 0);
    if (n)
        n->NotifyOutstandingDocApprovals();
    vrn_main::UpdateStatus(QStringLiteral("Sending..."), 5, 5, false, false, QString(), 0);
    if (n)
        n->SendEmail();
}

// A row that refers to a row that is not there is what a delete leaves (the
// windows delete an item, not every row that names it): its pages are all
// written and show the item as missing, so it is a note, not an error, told
// once with the repair that clears it.
void nameMissingReferences()
{
    const QList<dba::MissingReference> missing = dba::MissingReferences();
    for (const dba::MissingReference& m : missing) {
        QString rows = m.rows.join(QStringLiteral("; "));
        if (m.moreRows > 0)
            rows += QStringLiteral(" and %1 more").arg(m.moreRows);
        AddPublishNotice(QStringLiteral("%1 of [%2] (%3) refer%4 by [%5] to the row %6 of [%7], which is not there: the pages "
                                       "show it as missing.")
                            .arg(m.rows.size() + m.moreRows > 1 ? QStringLiteral("Rows") : QStringLiteral("The row"),
                                 m.table, rows, m.rows.size() + m.moreRows > 1 ? QString() : QStringLiteral("s"),
                                 m.column, m.key, m.to));
    }
    if (!missing.isEmpty())
        AddPublishNotice(MissingReferencesRepair);
    // Rows that no page shows: their pages are not missing, they never had one.
    for (const dba::UnreachedStep& s : dba::StepsReachedByNone())
        AddPublishNotice(QStringLiteral("The step %1 of the flow chart of process %2 is led to by no step of its chart: "
                                        "no page shows it. Lead a step of the chart to it, or delete it, in the "
                                        "process's flow chart.")
                             .arg(s.step, s.process));
    for (const dba::UnlistedRows& u : dba::RowsOfNoListedItem()) {
        const bool several = u.rows.size() + u.moreRows > 1;
        QString rows = u.rows.join(QStringLiteral("; "));
        if (u.moreRows > 0)
            rows += QStringLiteral(" and %1 more").arg(u.moreRows);
        AddPublishNotice(QStringLiteral("%1 of [%2] (%3) ha%4 in [%5] the value %6, which is no %7: no page shows %8. %9")
                             .arg(several ? QStringLiteral("Rows") : QStringLiteral("The row"), u.table, rows,
                                  several ? QStringLiteral("ve") : QStringLiteral("s"), u.column, u.value, u.list,
                                  several ? QStringLiteral("them") : QStringLiteral("it"), u.repair));
    }
    for (const dba::SharedKey& k : dba::SharedKeys())
        AddPublishNotice(QStringLiteral("%1 rows of [%2] share the [ID] %3: the pages show one of them. To give each "
                                        "later row a number of its own, a user with the right to manage users runs "
                                        "Tools > Wizards > Status Wizard > Run Status Scan with \"Fix problems "
                                        "encountered\" ticked.")
                             .arg(k.rows)
                             .arg(k.table, k.key));
}

// While it lives, the program's connection reads the database as it was at
// its start: a copy made under one short read lock, so that every page of
// the run shows one state of it, whatever other users save or delete
// meanwhile, and no save waits for the run (a read transaction held for the
// whole run would stop every writer). Writes through it fail. Where no copy
// can be made, the run reads the database as it changes, and says so.
class OneStateOfTheDatabase {
public:
    OneStateOfTheDatabase()
    {
        if (!dba::DBAConnection || !dba::DBAConnection->IsOpen())
            return;
        QString cause = folder_.isValid() ? QString() : folder_.errorString();
        if (cause.isEmpty()) {
            try {
                auto copy = dba::DBAConnection->Snapshot(folder_.filePath(QStringLiteral("state.db")));
                live_ = std::exchange(dba::DBAConnection, std::move(copy));
                return;
            } catch (const platform::DbError& e) {
                cause = e.description();
            }
        }
        AddPublishNotice(QStringLiteral("The run read the database as other users changed it, not as it was at "
                                        "its start: a page may show an item that another page written in the same "
                                        "run does not (%1).")
                             .arg(cause));
    }
    ~OneStateOfTheDatabase()
    {
        if (!live_)
            return;
        dba::DBAConnection->Close();
        dba::DBAConnection = std::move(live_);
    }
    OneStateOfTheDatabase(const OneStateOfTheDatabase&) = delete;
    OneStateOfTheDatabase& operator=(const OneStateOfTheDatabase&) = delete;

private:
    // A folder of this user's alone: the copy holds every row of the database.
    QTemporaryDir folder_;
    platform::ConnectionPtr live_;
};

void unloadProgressWindow()
{
    vrn_main::UpdateStatus(QString(), 0, 0, false, true, QString(), 0);
}

} // namespace

bool PublishQualitySystem(bool all, bool notify)
{
    const bool checkSiteFiles = std::exchange(siteFilesDue, false);
    if (PublishRun.PublishInProgress) {
        report(QStringLiteral("A publish run is already in progress. Please wait until it has finished."),
               platform::Icon::Exclamation);
        return false;
    }
    const QString problem = publishProblem();
    if (!problem.isEmpty()) {
        report(problem, platform::Icon::Exclamation);
        return false;
    }

    PublishRun.PublishErrors.clear();
    PublishRun.PublishNotices.clear();
    PublishRun.PagesWritten.clear();
    PublishRun.PagesNamed.clear();
    PublishRun.PagesMeant.clear();
    PublishRun.PagesMeantInRun.clear();
    dba::SystemSettingsRecord settings = vrn_main::Company.SysSettings;
    settings.ID = 1;
    dba::GetSystemSettings(settings, QString());
    const QDateTime start = dba::Now();
    const bool notifying = settings.EmailSystem != 3 && (vrn_main::Startup.PublishOnStart || notify);

    vrn_main::SetProgressCaption(QStringLiteral("Publishing..."));
    vrn_main::SetProgressValue(2);
    {
        InProgress busy;
        KeepRecordBeforeRun();
        CountedMessages counted;
        // Each folder of the output folder is opened once in the run.
        platform::HeldFolders folders(GetFileName(OutputFolder));
        std::optional<platform::QueryCache> cache(std::in_place, dba::DBAConnection.get());
        runStep(QStringLiteral("Output folders"), [] { EnsureOutputLayout(); });
        // A view made a table still reads, and the pages built on it show
        // what the table holds, perhaps nothing: the run says so.
        runStep(QStringLiteral("Views"), [] {
            for (const QString& name : dba::TemplateViewsHeldAsTables())
                AddPublishError(QStringLiteral("The view [%1] is a table in this database: the pages that show its "
                                               "rows show the table's instead, which may be none.")
                                    .arg(name));
        });
        // A row that refers to a row that is not there shows it as missing,
        // without a link, on whatever page shows it: every run notes it.
        runStep(QStringLiteral("References"), [] { nameMissingReferences(); });
        if (checkSiteFiles)
            runStep(QStringLiteral("Site files"), [] { putBackSiteFiles(); });
        runStep(QStringLiteral("Main toolbar"), [] {
            MeanToWrite(GetFileName(ToolbarPage, -1));
            GenerateToolBar(ToolbarFlags{}, -1, QString(), 0);
        });
        // The plan's next audits exist before any page is written, and make
        // the pages that show them due in this run.
        if (all || RepublishFlags.RepublishAuditPlan)
            runRegisteredStep(QStringLiteral("Scheduling audits"));
        {
            // From here to the sweep every page reads one state of the
            // database, the sweep included: it removes the pages of what was
            // gone at the start, never one that a page of this run links to.
            cache.reset();
            OneStateOfTheDatabase oneState;
            cache.emplace(dba::DBAConnection.get());
            // A run of changes rewrites what links to the pages its sweep will
            // remove, as a full run would.
            if (!all)
                runRegisteredStep(QStringLiteral("Links to gone items"));
            runSections(all, *cache);
            // The rows the sections kept serve the sections; the steps after
            // them read other tables, and would otherwise hold the sections' rows
            // beside their own until the end of the run.
            cache.reset();
            cache.emplace(dba::DBAConnection.get());
            // Before the sweep, which would otherwise name a report's page as
            // only kept where the step names it as out of date.
            runStep(QStringLiteral("SQL reports"), [] { PublishSQLReports(); });
            runStep(QStringLiteral("Pages of the run"), [] { NamePagesNotWrittenInRun(); });
            // Every run, whatever failed before, so that no page of a deleted
            // item outlives it: the sweep reads for itself which items are gone,
            // and keeps the pages of a kind whose items it could not read.
            runRegisteredStep(QStringLiteral("Pages of gone items"));
            // The actions chart: every run, whatever the flags say.
            runRegisteredStep(QStringLiteral("Actions chart"));
            runStep(QStringLiteral("Publish information"), [&] {
                HTML_PublishInformation(start);
                DateTree(start);
            });
            cache.reset();
        }
        cache.emplace(dba::DBAConnection.get());
        // Forms whose files were replaced get their next revision, and their
        // owners a notice in the run's mail below.
        runStep(QStringLiteral("Forms"), [&] { UpdateForms(notifying); });
        if (notifying)
            runStep(QStringLiteral("Notices"), [] { notifyAndSend(); });
        // What the run wrote joins the output folder's record, and the new
        // files that a stopped run left beside them go.
        runStep(QStringLiteral("Record of written files"), [] { FinishWrittenRecord(); });
    }
    vrn_main::UpdateStatus(QStringLiteral("Ready"), 0, 0, false, false, QString(), 0);

    if (!PublishRun.PublishErrors.isEmpty() && !PublishRun.QuietPublish)
        platform::prompter().MsgBox(QStringLiteral("Published OK, but with errors...") + CrLf + CrLf
                                        + PublishRun.PublishErrors.join(CrLf),
                                    platform::Buttons::OK, platform::Icon::Information,
                                    QStringLiteral("Errors during publish"));
    return true;
}

void SetStepHook(std::function<void(const QString& caption)> hook)
{
    stepHook() = std::move(hook);
}

bool MayPublish()
{
    if (vrn_users::AccessFlags.uPublishQualitySystem)
        return true;
    platform::prompter().MsgBox(QStringLiteral("You do not have the right to publish the Quality System."),
                                platform::Buttons::OK, platform::Icon::Exclamation, QString());
    return false;
}

void CarryOutPublishChoice(PublishOption option, bool notify)
{
    PublishRun.ReaderPageShown = false;
    const QString scheme = option == PublishOption::ViewOnly ? QString() : schemeProblem();
    // Publishing the changes into a new or emptied output folder would leave
    // a site that cannot be read: the whole site is published instead, as the
    // first time, with the skeleton. Looked at before the skeleton is seeded.
    const bool noSite = option == PublishOption::PublishChanges && scheme.isEmpty()
                        && OutputFolderProblem().isEmpty() && !siteInPlace();
    bool wroteWhole = false;
    // What the output folder's record holds before the skeleton is copied
    // in: what earlier runs wrote.
    if (option != PublishOption::ViewOnly && scheme.isEmpty() && OutputFolderProblem().isEmpty())
        KeepRecordBeforeRun();
    if (!scheme.isEmpty()) {
        platform::prompter().MsgBox(scheme, platform::Buttons::OK, platform::Icon::Exclamation, QString());
    } else if (EnsurePublishPathOK()) {
        if (noSite && !IsOutputFile(schemeStylesheet()))
            CopyFolder(SkeletonFolder(), GetFileName(OutputFolder));
        siteFilesTold.clear();
        switch (option) {
        case PublishOption::ViewOnly:
            if (notify) {
                if (vrn_main::Notifier* n = vrn_main::CurrentNotifier()) {
                    n->NotifyOverDueAudits();
                    n->NotifyOutstandingQPApprovals();
                    n->NotifyOutstandingDocApprovals();
                    n->SendEmail();
                }
            }
            break;
        case PublishOption::PublishChanges:
        case PublishOption::RepublishAll:
            PublishRun.QuietPublish = false;
            siteFilesDue = true;
            wroteWhole = PublishQualitySystem(option == PublishOption::RepublishAll || noSite, notify) && noSite;
            break;
        }
        if (!PublishRun.ReaderPageShown)
            ShowInBrowser(GetFileName(HomePage));
        PublishRun.ReaderPageShown = false;
    }
    DropRecordBeforeRun();
    unloadProgressWindow();
    // Last, so that the status bar still says it once the home page is shown.
    QStringList told = PublishRun.PublishNotices;
    if (!siteFilesTold.isEmpty())
        told.prepend(siteFilesTold);
    if (!told.isEmpty())
        vrn_main::UpdateStatus(told.join(QLatin1Char(' ')));
    siteFilesTold.clear();
    if (wroteWhole) {
        const QString told = QStringLiteral("The output folder held no published Quality System: the whole "
                                            "Quality System was published.");
        vrn_main::WriteDebugLog(QStringLiteral("CarryOutPublishChoice"), told);
        vrn_main::UpdateStatus(told);
    }
}

int PublishFromCommandLine()
{
    // Nobody is there to answer a box: every message goes to standard error.
    struct ConsoleBoxes {
        ConsoleBoxes()
        {
            previous = platform::setPrompter(std::make_unique<RunMessages>());
        }
        ~ConsoleBoxes() { platform::setPrompter(std::move(previous)); }
        std::unique_ptr<platform::Prompter> previous;
    } console;

    PublishRun.QuietPublish = true;
    int status = 0;
    const QString problem = publishProblem();
    if (problem.isEmpty())
        KeepRecordBeforeRun();
    if (!problem.isEmpty()) {
        toStandardError(problem);
        status = 1;
    } else if (!EnsurePublishPathOK()) {
        toStandardError(QStringLiteral("The site skeleton could not be copied into the output folder ")
                        + OutputFolderSetting() + QLatin1Char('.'));
        status = 1;
    } else {
        siteFilesDue = true;
        if (!PublishQualitySystem(true, true))
            status = 1;
    }
    // What the run did that is no error, each on a line.
    for (const QString& line : std::as_const(PublishRun.PublishNotices))
        toStandardError(line);
    if (status == 0) {
        if (!PublishRun.PublishErrors.isEmpty()) {
            toStandardError(QStringLiteral("Published, but with errors:"));
            for (const QString& line : PublishRun.PublishErrors)
                toStandardError(line);
            status = PublishedWithErrors;
        }
        // Last, after the detail: what to do, each cause once.
        for (const QString& line : RunSummary(PublishRun.PublishErrors, PublishRun.PublishNotices, OutputFolderSetting()))
            toStandardError(line);
    }
    DropRecordBeforeRun();
    unloadProgressWindow();
    return status;
}

} // namespace publish
