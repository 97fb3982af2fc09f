// The publish run: sections and flags, the "/p" road, the site frame pages.
#include "app/runstate.h"
#include "core/registry.h"
#include "core/state.h"
#include "core/helpers.h"
#include "data/records.h"
#include "platform/files.h"
#include "platform/prompter.h"
#include "publish/writer.h"
#include "publishfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QLocale>
#include <QTest>
#include <sys/stat.h>

using namespace publish;
using publishtest::filesBelow;
using publishtest::RecordingNotifier;
using publishtest::readText;

namespace {

// Runs the publisher against a site made afresh for each test and checks the files, captions,
// messages, flags and exit statuses that result. A run is steered by shared state: the republish
// flags choose the sections, PublishRun holds the busy mark, the quiet switch and the error list,
// and Company.SysSettings names the output folder and the scheme. Tests set these first, then call
// PublishQualitySystem(), PublishFromCommandLine() or a single page writer, and read the state and
// the files afterwards. The recorders for status bar, prompter, notifier and standard error are
// created before the run they observe.
const QStringList AllCaptions = {
    "Publishing...", "Flash Screen", "Quality Menu", "Audit histories", "Audit Forms",
    "Unapproved Quality Processes", "QP Index", "QPs by Quality Standard", "QPs by Category", "QPs by ID",
    "Quality Processes", "Quality Documents", "Training needs", "Forms Register", "Document index",
    "Meeting index", "Action points", "Meetings", "Approval list", "Quality system updates", "Audit plan",
    "Individual Audit plans", "Overdue audits", "Auditor list", "Audit forms", "Audit issues", "Chart index",
    "Flowchart index", "Slides"};

// Gives midnight of a day counted from dba::Today(), in the text form the fixtures store: day(-1)
// is yesterday. The zeros and colons are no format codes, so they come out literally.
QString day(int offset)
{
    return dba::Today().addDays(offset).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
}

} // namespace

class TestRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    void cleanup();
    void flagsAsAWhole();
    void sectionsInOrder_data();
    void sectionsInOrder();
    void registeredStepsRunInTheirSection();
    void eachStepFailsAlone_data();
    void eachStepFailsAlone();
    void refusesToStart_data();
    void refusesToStart();
    void notifyDecision_data();
    void notifyDecision();
    void commandLineSeedsAndPublishes();
    void runOfChangesWithoutFlagsWritesNoSectionPage();
    void unwritableOutputFolderIsReported();
    void commandLineSeedingMisfitFailsItsStepAlone();
    void abandonedPartsAreRemoved();
    void missingSiteFilesArePutBack();
    void errorsAreShownAfterADialogRun();
    void dashboardAlerts_data();
    void dashboardAlerts();
    void customPageFramesTheCompanysPage();
    void storedTextIsEscaped();
    void treeEntries();
    void customisedMenuIsLeftAlone();
    void treeIsDatedByEveryRun();
    void publishInformation();
    void unknownSchemeIsRefused_data();
    void unknownSchemeIsRefused();
    void knownSchemePublishes_data();
    void knownSchemePublishes();
    void hostileSchemeStaysInsideItsAddresses_data();
    void hostileSchemeStaysInsideItsAddresses();
    void overdueAlertsAfter2030();

private:
    QString out() const { return site_->out(); }
    QString page(const QString& below) const { return site_->page(below); }
    QStringList pagesWritten() const;
    // Made by init() and dropped by cleanup(), so the files and rows of one test do not reach the
    // next. It is null while a data function runs, because Qt Test calls that before init().
    std::unique_ptr<publishtest::Site> site_;
};

void TestRun::init()
{
    site_ = std::make_unique<publishtest::Site>(QStringLiteral("[Contact] = 'Ann', [Email Address] = 'qa@acme.test'"));
    // Quiet is the starting point for every test. Those that start a run as a window would, such
    // as refusesToStart(), switch it off themselves.
    PublishRun.QuietPublish = true;
}

void TestRun::cleanup()
{
    // Qt Test calls this even after a failed check, so the site is also given up when a test stops
    // halfway.
    site_.reset();
}

// The pages below the output folder, the skeleton left out.
QStringList TestRun::pagesWritten() const
{
    QStringList pages = filesBelow(out());
    const QStringList skeleton = filesBelow(SkeletonFolder());
    // Both lists hold paths relative to their own root, so a skeleton file copied into the site
    // matches its source and drops out. The order of the remaining pages is kept, which the list
    // comparisons of the callers need. A page named like a skeleton file would not be listed here.
    pages.erase(std::remove_if(pages.begin(), pages.end(), [&](const QString& p) { return skeleton.contains(p); }),
                pages.end());
    return pages;
}

void TestRun::flagsAsAWhole()
{
    // One raised flag is enough for NeedToPublish(), and lowering that flag again must bring it
    // back to false.
    QVERIFY(!NeedToPublish());
    RepublishFlags.RepublishAuditHistories = true;
    QVERIFY(NeedToPublish());
    RepublishFlags.RepublishAuditHistories = false;
    FlagAllForPublish();
    // The list holds pointers to the flags themselves, hence the dereference. begin() and end()
    // come from two separate calls, so AllRepublishFlags() must hand out the same container each
    // time and not a fresh copy.
    QCOMPARE(int(std::count_if(AllRepublishFlags().begin(), AllRepublishFlags().end(), [](bool* f) { return *f; })),
             RepublishFlagCount);
    QVERIFY(NeedToPublish());
}

void TestRun::sectionsInOrder_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QList<int>>("flags"); // positions in AllRepublishFlags()
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("pages");

    // These three pages are written by a run even when no flag is set, so each row below contains
    // them.
    const QStringList always = {"documents/publish.html", "toolbars/f_publish.html", "toolbars/tb_main.html"};
    QTest::newRow("no flag: toolbar and information only")
        << false << QList<int>{} << QStringList{"Publishing..."} << always;
    // One flag can lead to several captions, which need not stand side by side in the run. The
    // page list stays at the usual three, since no writer is registered for these sections here.
    QTest::newRow("process flag: both process sections")
        << false << QList<int>{3}
        << QStringList{"Publishing...", "Audit Forms", "Unapproved Quality Processes", "Quality Processes"}
        << always;
    QTest::newRow("index flag")
        << false << QList<int>{2}
        << QStringList{"Publishing...", "QP Index", "QPs by Quality Standard", "QPs by Category", "QPs by ID"}
        << always;
    QTest::newRow("front page flag")
        << false << QList<int>{0} << QStringList{"Publishing...", "Flash Screen"}
        << QStringList{"documents/publish.html", "flashy.html", "index.html", "toolbars/f_publish.html",
                       "toolbars/tb_main.html"};
    // Flag 1 adds the caption "Quality Menu" and the page tree.html. Flag 19 adds two captions but
    // no page, again because no writer is registered.
    QTest::newRow("menu and flow-chart flags")
        << false << QList<int>{1, 19} << QStringList{"Publishing...", "Quality Menu", "Flowchart index", "Slides"}
        << QStringList{"documents/publish.html", "toolbars/f_publish.html", "toolbars/tb_main.html", "tree.html"};
    // A full run shows every caption whatever the flags say. AllCaptions is compared as a list, so
    // a new section has to be entered there at the place where it runs.
    QTest::newRow("everything, no flag set")
        << true << QList<int>{} << AllCaptions
        << QStringList{"documents/appforms.html", "documents/publish.html", "flashy.html", "index.html",
                       "toolbars/f_appforms.html", "toolbars/f_publish.html", "toolbars/tb_main.html", "tree.html"};
}

void TestRun::sectionsInOrder()
{
    QFETCH(bool, all);
    QFETCH(QList<int>, flags);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, pages);
    // Writes through the pointer into the global flag, which the run then reads.
    for (int f : flags)
        *AllRepublishFlags()[std::size_t(f)] = true;
    // A flag set by an edit while a full run goes on is cleared by it too.
    if (all)
        FlagAllForPublish();
    // Must exist before the run starts, since the captions are collected while it goes on.
    publishtest::RecordingStatus status;
    QVERIFY(PublishQualitySystem(all, false));
    QCOMPARE(status.captions, captions);
    QCOMPARE(pagesWritten(), pages);
    // Both kinds of run end with every flag down and the busy mark cleared, so the next run of
    // changes starts with nothing waiting.
    QVERIFY(!NeedToPublish());
    QVERIFY(!PublishRun.PublishInProgress);
    QVERIFY(PublishRun.PublishErrors.isEmpty());
}

void TestRun::registeredStepsRunInTheirSection()
{
    // A feature's writer runs where its caption stands, only when its section
    // is flagged; a writer that fails is reported and the run goes on.
    QStringList ran;
    vrn_main::Registry& features = vrn_main::Features();
    // A step is tied to the run by its caption, so this text has to match the caption exactly.
    features.SetPublishStep(QStringLiteral("Quality Processes"), [&] { ran << QStringLiteral("processes"); });
    // Registered although its flag stays down, so "meetings" must not turn up in the list of steps
    // that ran.
    features.SetPublishStep(QStringLiteral("Meetings"), [&] { ran << QStringLiteral("meetings"); });
    // Throws an ordinary standard exception, not a database error. Its text ends up in the
    // reported message, between the colon and the full stop.
    features.SetPublishStep(QStringLiteral("Audit plan"), [] { throw std::runtime_error("disk full"); });
    features.SetPublishStep(QStringLiteral("Individual Audit plans"), [&] { ran << QStringLiteral("plans"); });
    RepublishFlags.RepublishProcesses = true;
    // This flag covers both "Audit plan" and "Individual Audit plans". The first one throws, so
    // "plans" in the result shows that the run went on to the next caption of the same flag.
    RepublishFlags.RepublishAuditPlan = true;
    publishtest::RecordingStatus status;
    QVERIFY(PublishQualitySystem(false, false));
    // Cleared before the comparisons, because a failed QCOMPARE leaves the function at once, while
    // the registered steps still refer to the local list.
    features.Clear();
    QCOMPARE(ran, QStringList({"processes", "plans"}));
    QCOMPARE(PublishRun.PublishErrors,
             QStringList{"The section \"Audit plan\" could not be published: disk full."});
    // The flag of the failed section is lowered too, so a later run of changes does not try that
    // section again by itself.
    QVERIFY(!NeedToPublish());
}

void TestRun::eachStepFailsAlone_data()
{
    QTest::addColumn<QString>("failing");
    // Three of these names, "Scheduling audits", "Pages of gone items" and "Actions chart", are
    // not among AllCaptions: a step can be registered for a point of the run that shows no caption
    // of its own.
    for (const char* step : {"Scheduling audits", "Audit histories", "Slides", "Pages of gone items", "Actions chart"})
        QTest::newRow(step) << step;
}

void TestRun::eachStepFailsAlone()
{
    // A step that meets a missing table fails with its error named; every
    // other step of the run, the notices included, still runs.
    QFETCH(QString, failing);
    // Listed in the order in which the run calls them, because the steps that ran are compared
    // with this list after the failing one has been taken out.
    const QStringList registered = {"Scheduling audits", "Audit histories", "Slides", "Pages of gone items",
                                    "Actions chart"};
    QStringList ran;
    vrn_main::Registry& features = vrn_main::Features();
    // Each step keeps its own copy of its name and of the failing name, but shares the list by
    // reference. The registry therefore has to be cleared before the list goes out of scope.
    for (const QString& step : registered)
        features.SetPublishStep(step, [step, failing, &ran] {
            if (step == failing)
                throw platform::DbError(QStringLiteral("no such table: Flow Chart"));
            ran << step;
        });
    // Value 2 is the mail system that notifyDecision_data() labels SMTP. With value 3 nobody would
    // be notified, and the notifier check below would find no calls.
    site_->db().exec(QStringLiteral("UPDATE [System Settings] SET [Email System] = 2"));
    // A report marked for publishing is what brings documents/sqlmenu.html into the site. The full
    // run in sectionsInOrder_data() has no such row and does not list that page.
    site_->db().exec(QStringLiteral("INSERT INTO [SQLReports] ([UserID], [Description], [SQL], [Publish]) VALUES "
                                    "('ADMIN', 'Users', 'SELECT [Name] FROM [User]', 1)"));
    RecordingNotifier notifier;
    publishtest::RecordingStatus status;
    QVERIFY(PublishQualitySystem(true, true));
    features.Clear();
    QStringList others = registered;
    others.removeAll(failing);
    QCOMPARE(ran, others);
    // Exactly one error is expected, so a failing step must neither be reported twice nor make a
    // later step fail.
    QCOMPARE(PublishRun.PublishErrors,
             QStringList{"The section \"" + failing + "\" could not be published: no such table: Flow Chart."});
    // "send" stands last: the notices of all three kinds are set before anything is sent.
    QCOMPARE(notifier.calls, (QStringList{"audits", "processes", "documents", "send"}));
    for (const char* p : {"documents/publish.html", "documents/sqlmenu.html", "tree.html", "toolbars/tb_main.html"})
        QVERIFY2(QFileInfo::exists(out() + QLatin1Char('/') + QLatin1String(p)), p);
}

void TestRun::refusesToStart_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("message");
    // The row can hold only a marker for the output folder, because the site does not exist yet
    // when the data function runs. The test replaces it with the real path.
    QTest::newRow("another run busy") << "{OUT}" << true << "already in progress";
    QTest::newRow("no output folder") << "" << false << "No output folder is set";
    // The parent folder is missing as well, so the test can check that a refused run creates no
    // part of the path.
    QTest::newRow("missing output folder") << "/nonexistent/vorn-site" << false << "does not exist";
}

void TestRun::refusesToStart()
{
    QFETCH(QString, setting);
    QFETCH(bool, busy);
    QFETCH(QString, message);
    vrn_main::Company.SysSettings.OnLineFiles = setting.replace(QStringLiteral("{OUT}"), out());
    // Raises the busy mark by hand, as if another run were going on. The last check wants it back
    // exactly as it was, since a refused run must not clear a mark that belongs to another run.
    PublishRun.PublishInProgress = busy;
    PublishRun.QuietPublish = false;
    FlagAllForPublish();
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(!PublishQualitySystem(true, false));
    // A refusal is told once, and the pages are never started, so the output folder stays empty.
    QCOMPARE(prompter->messages().size(), 1);
    QVERIFY2(prompter->messages()[0].contains(message), qPrintable(prompter->messages()[0]));
    QVERIFY(filesBelow(out()).isEmpty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/nonexistent")));
    // All flags are still up, so the work that was asked for waits for the next run that can
    // start.
    QCOMPARE(int(std::count_if(AllRepublishFlags().begin(), AllRepublishFlags().end(), [](bool* f) { return *f; })),
             RepublishFlagCount);
    QCOMPARE(PublishRun.PublishInProgress, busy);
}

void TestRun::notifyDecision_data()
{
    QTest::addColumn<int>("emailSystem");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<bool>("publishOnStart");
    QTest::addColumn<bool>("notified");
    // Notices go out only if there is a mail system and the caller asked for them or the program
    // was started with "/p". So system 2 with notify false still sends under "/p", while system 3
    // sends nothing even when asked.
    QTest::newRow("no mail system, asked") << 3 << true << false << false;
    QTest::newRow("no mail system, /p") << 3 << false << true << false;
    QTest::newRow("SMTP, not asked") << 2 << false << false << false;
    QTest::newRow("SMTP, asked") << 2 << true << false << true;
    QTest::newRow("SMTP, /p notifies anyway") << 2 << false << true << true;
}

void TestRun::notifyDecision()
{
    QFETCH(int, emailSystem);
    QFETCH(bool, notify);
    QFETCH(bool, publishOnStart);
    QFETCH(bool, notified);
    site_->db().exec(QStringLiteral("UPDATE [System Settings] SET [Email System] = %1").arg(emailSystem));
    // This mark alone stands for the "/p" start here. The run itself is begun through
    // PublishQualitySystem(), so that both ways of asking can be tried in one test.
    vrn_main::Startup.PublishOnStart = publishOnStart;
    RecordingNotifier notifier;
    publishtest::RecordingStatus status;
    QVERIFY(PublishQualitySystem(false, notify));
    // When nobody is to be notified the list must be empty, so not even the preparing calls may be
    // made.
    const QStringList expected = notified ? QStringList{"audits", "processes", "documents", "send"} : QStringList{};
    QCOMPARE(notifier.calls, expected);
    // Compared with the expected flag and not just looked for, so the status line and the caption
    // must also be absent when no notice is sent.
    QCOMPARE(status.statuses.contains(QStringLiteral("Setting notifications: Overdue Audits")), notified);
    QCOMPARE(status.captions.contains(QStringLiteral("Notifying users...")), notified);
}

void TestRun::commandLineSeedsAndPublishes()
{
    FlagAllForPublish();
    publishtest::CapturedStandardError err;
    QCOMPARE(PublishFromCommandLine(), 0);
    QCOMPARE(err.text(), QString());
    // The site starts without any files, so each skeleton file found here was copied by the run
    // itself.
    const QStringList files = filesBelow(out());
    for (const QString& f : filesBelow(SkeletonFolder()))
        QVERIFY2(files.contains(f), qPrintable(f));
    // The same pages as in the full run of sectionsInOrder_data(): "/p" with every flag raised
    // leaves no section out.
    QCOMPARE(pagesWritten(), (QStringList{"documents/appforms.html", "documents/publish.html", "flashy.html",
                                          "index.html", "toolbars/f_appforms.html", "toolbars/f_publish.html",
                                          "toolbars/tb_main.html", "tree.html"}));
    QVERIFY(!NeedToPublish());
    QVERIFY(PublishRun.QuietPublish);
    // The home page shows the flash page in a frame, and each toolbar page frames its document.
    // The frame addresses are relative to the page that holds them, hence the ".." from the
    // toolbars folder.
    QVERIFY(page(QStringLiteral("index.html")).contains(QStringLiteral("Src=\"flashy.html\" Name=\"flash\"")));
    QVERIFY(page(QStringLiteral("toolbars/f_publish.html")).contains(QStringLiteral("<FRAME SRC=\"..\\documents\\publish.html\" NAME=\"main\"")));
}

void TestRun::runOfChangesWithoutFlagsWritesNoSectionPage()
{
    // In this new site the command line run writes all five pages although no flag is set. The
    // removals below rely on it, as removing a file that is not there fails.
    QCOMPARE(PublishFromCommandLine(), 0);
    for (const char* p : {"index.html", "flashy.html", "tree.html", "toolbars/tb_main.html", "documents/publish.html"})
        QVERIFY(QFile::remove(out() + QLatin1Char('/') + QLatin1String(p)));
    // A run of changes goes by the flags and not by what is missing from the folder. The three
    // section pages therefore stay away, while the toolbar and the publish information are written
    // anew.
    QVERIFY(PublishQualitySystem(false, false));
    for (const char* p : {"index.html", "flashy.html", "tree.html"})
        QVERIFY2(!QFileInfo::exists(out() + QLatin1Char('/') + QLatin1String(p)), p);
    for (const char* p : {"toolbars/tb_main.html", "documents/publish.html"})
        QVERIFY2(QFileInfo::exists(out() + QLatin1Char('/') + QLatin1String(p)), p);
}

void TestRun::unwritableOutputFolderIsReported()
{
    QCOMPARE(PublishFromCommandLine(), 0);
    // Pages that differ from what the run makes, so that it must write them
    // (a page that comes out as it was is left alone).
    for (const char* p : {"toolbars/tb_main.html", "tree.html", "index.html", "flashy.html", "documents/publish.html",
                          "toolbars/f_publish.html"}) {
        QFile f(out() + QLatin1Char('/') + QLatin1String(p));
        QVERIFY2(f.open(QIODevice::Append), p);
        f.write("<!--old-->");
    }
    // Read after the marker was appended, so the comparison at the end proves that a failed write
    // leaves the previous page whole.
    const QString oldTree = page(QStringLiteral("tree.html"));
    FlagAllForPublish();
    // Declared outside the block so that the results outlive the lock and the capture: the folders
    // are writable again before the checks run.
    QString text;
    int status = 0;
    {
        publishtest::Unwritable lock({out(), out() + QStringLiteral("/toolbars"), out() + QStringLiteral("/documents")});
        // Where the lock does not take hold the run would write its pages normally and the checks
        // below would fail for no fault of the publisher, so the test is skipped.
        if (!lock.ok())
            QSKIP("this file system cannot lock a folder");
        publishtest::CapturedStandardError err;
        status = PublishFromCommandLine();
        text = err.text();
    }
    // Pages that cannot be written do not stop the run. The exit status tells this outcome from a
    // clean run, and each of the six pages is named with its full path.
    QCOMPARE(status, PublishedWithErrors);
    QVERIFY2(text.contains(QStringLiteral("Published, but with errors:\n")), qPrintable(text));
    for (const char* p : {"toolbars/tb_main.html", "tree.html", "index.html", "flashy.html", "documents/publish.html",
                          "toolbars/f_publish.html"})
        QVERIFY2(text.contains(out() + QLatin1Char('/') + QLatin1String(p)), p);
    QCOMPARE(page(QStringLiteral("tree.html")), oldTree);
}

// A file of the user's where the skeleton has a folder, in a folder without
// a home page: "/p" names it once, leaves it, publishes the rest and ends
// with errors.
void TestRun::commandLineSeedingMisfitFailsItsStepAlone()
{
    QVERIFY(testsupport::WriteFile(out() + QStringLiteral("/css"), "mine")); // where the skeleton has a folder
    // Even with a window's prompter in force, "/p" asks nobody.
    platform::ScopedScriptedPrompter prompter;
    publishtest::CapturedStandardError err;
    QCOMPARE(PublishFromCommandLine(), 5);
    const QString text = err.text();
    QVERIFY(prompter->requests.empty());
    // No skeleton file below css can be put back while a file of that name is in the way, yet the
    // message may appear only once. The slash after "css" shows that it names something inside the
    // folder.
    QCOMPARE(text.count(QStringLiteral("Could not put back the site's file \"") + out() + QStringLiteral("/css/")), 1);
    QVERIFY2(!text.contains(QStringLiteral("The site skeleton could not be copied")), qPrintable(text));
    // The home page exists, so the misfit in css did not keep the run from writing its pages, and
    // the user's file was neither replaced nor turned into a folder.
    QVERIFY(QFileInfo::exists(out() + QStringLiteral("/index.html")));
    QVERIFY(QFileInfo(out() + QStringLiteral("/css")).isFile());
}

// New files that a stopped run left beside its pages go at the next run;
// files of similar names, or as young as one another program may be writing
// now, stay.
void TestRun::abandonedPartsAreRemoved()
{
    // The first run makes the folders and pages beside which the leftovers are placed.
    QCOMPARE(PublishFromCommandLine(), 0);
    const QString toolbar = GetFileName(SchemeFolder) + QStringLiteral("/toolbar/");
    // The form that is cleared away is the name of a file the run writes, a dot, two numbers
    // joined by a hyphen, and ".part". Pictures of the skeleton count as such files, just like
    // pages.
    const QStringList abandoned = {toolbar + QStringLiteral("back2.gif.4242-7.part"),
                                   out() + QStringLiteral("/index.html.31337-0.part"),
                                   out() + QStringLiteral("/toolbars/f_publish.html.99-12.part")};
    // The first six names each miss the form at one point: no numbers, numbers after the ending,
    // "parts" for "part", a letter before the numbers, or no file name in front.
    const QStringList kept = {toolbar + QStringLiteral("back2.gif.part"), out() + QStringLiteral("/notes.part"),
                              out() + QStringLiteral("/forms/plan.part.12-3"),
                              out() + QStringLiteral("/forms/plan.12-3.parts"),
                              out() + QStringLiteral("/forms/plan.x12-3.part"),
                              out() + QStringLiteral("/forms/.12-3.part"),
                              // Names of the right form: in a folder the run never
                              // writes, and of a file the run does not write.
                              out() + QStringLiteral("/userdata/x.12-3.part"),
                              // No run wrote a page of process 1 here.
                              out() + QStringLiteral("/process/qp1.html.99-12.part"),
                              out() + QStringLiteral("/forms/plan.2024-03.part")};
    // Right in form and beside a real page, but just written, so its age alone must save it.
    const QString young = out() + QStringLiteral("/tree.html.4243-1.part");
    // Twice the age limit keeps these files well clear of the boundary, even if the test runs
    // slowly.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-2 * platform::AbandonedPartSeconds);
    QVERIFY(QDir().mkpath(out() + QStringLiteral("/userdata")));
    for (const QString& path : abandoned + kept + QStringList{young}) {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
        f.write("<HTML>half a page");
        // The text has to reach the file before its date is set back. If it were written out only
        // on closing, the file would be dated now and would count as young.
        f.flush();
        if (path != young)
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // A folder can bear a name of this form too, and it must still be there after the run.
    const QString folder = out() + QStringLiteral("/documents/old.1-1.part");
    QVERIFY(QDir().mkpath(folder));

    // No flag is set, so this shows that the clearing up belongs to every run and does not wait
    // for a section to be published.
    QVERIFY(PublishQualitySystem(false, false));
    for (const QString& path : abandoned)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    for (const QString& path : kept + QStringList{young, folder})
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QCOMPARE(PublishRun.PublishErrors, QStringList());
}

// Style sheets and pictures of the skeleton deleted from a published site
// are put back by the next run, which says so; a file the site holds is
// never replaced, so a customised style sheet stays.
void TestRun::missingSiteFilesArePutBack()
{
    QCOMPARE(PublishFromCommandLine(), 0);
    const QString scheme = QStringLiteral("css/") + vrn_main::Company.SysSettings.Scheme.toLower();
    // The three files lie at different places and depths, two in the scheme's folder and one
    // outside it, so that putting back is not tested for a single folder only.
    const QStringList deleted = {scheme + QStringLiteral("/screen.css"), scheme + QStringLiteral("/toolbar/main1.gif"),
                                 QStringLiteral("grafix/warning.gif")};
    for (const QString& f : deleted)
        QVERIFY2(QFile::remove(out() + QLatin1Char('/') + f), qPrintable(f));
    const QString customised = out() + QLatin1Char('/') + scheme + QStringLiteral("/print.css");
    // Replaces the skeleton's print.css with other text. The file is present, so the next run must
    // leave it alone although it differs from the skeleton.
    QVERIFY(testsupport::WriteFile(customised, "body { color: black }"));

    publishtest::CapturedStandardError err;
    QCOMPARE(PublishFromCommandLine(), 0);
    const QString text = err.text();
    for (const QString& f : filesBelow(SkeletonFolder()))
        QVERIFY2(QFileInfo::exists(out() + QLatin1Char('/') + f), qPrintable(f));
    QCOMPARE(readText(customised), QStringLiteral("body { color: black }"));
    // One line break means one message for all three files, not one for each.
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
    QVERIFY2(text.startsWith(QStringLiteral("The site's own files that were missing from the output folder were put "
                                            "back: ")),
             qPrintable(text));
    for (const QString& f : deleted)
        QVERIFY2(text.contains(f), qPrintable(text));

    // A whole folder of pictures: the first ten named, the rest counted.
    const QString fchart = out() + QLatin1Char('/') + scheme + QStringLiteral("/fchart");
    // Counted from the published folder, so the test does not depend on how many pictures the
    // skeleton has. There must be more than ten for the shortened message to appear: with 14, ten
    // are named and the text ends in " and 4 more."
    const int pictures = int(QDir(fchart).entryList(QDir::Files).size());
    QVERIFY(pictures > 10);
    QVERIFY(QDir(fchart).removeRecursively());
    {
        publishtest::CapturedStandardError folder;
        QCOMPARE(PublishFromCommandLine(), 0);
        QVERIFY2(folder.text().endsWith(QStringLiteral(" and %1 more.\n").arg(pictures - 10)), qPrintable(folder.text()));
        QCOMPARE(QDir(fchart).entryList(QDir::Files).size(), pictures);
    }

    // Nothing missing: nothing said.
    {
        publishtest::CapturedStandardError again;
        QCOMPARE(PublishFromCommandLine(), 0);
        QCOMPARE(again.text(), QString());
    }

    // From the publish dialog: said in the status bar once the run is done.
    QVERIFY(QFile::remove(out() + QStringLiteral("/grafix/warning.gif")));
    PublishRun.QuietPublish = false;
    platform::ScopedScriptedPrompter prompter;
    publishtest::RecordingStatus status;
    CarryOutPublishChoice(PublishOption::PublishChanges, false);
    QVERIFY(QFileInfo::exists(out() + QStringLiteral("/grafix/warning.gif")));
    QVERIFY(prompter->requests.empty());
    QVERIFY(!status.statuses.isEmpty());
    // The message must be the last status of the run. If a later step wrote to the status bar
    // after it, the user would never get to read it.
    QCOMPARE(status.statuses.last(), QStringLiteral("The site's own files that were missing from the output folder "
                                                    "were put back: grafix/warning.gif."));
}

void TestRun::errorsAreShownAfterADialogRun()
{
    PublishRun.QuietPublish = false;
    // A plain file named "documents" keeps the folder from being made, so the page
    // documents/publish.html cannot be written and the run has an error to show.
    QFile blocker(out() + QStringLiteral("/documents"));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where a folder belongs
    blocker.close();
    // An entry from before the run: the list has to be emptied when a run starts, so this text
    // must not show up in the dialog.
    PublishRun.PublishErrors << QStringLiteral("left over from an earlier run");
    platform::ScopedScriptedPrompter prompter;
    // True means that the run took place, not that it was free of errors. Those are told in a
    // single message afterwards.
    QVERIFY(PublishQualitySystem(false, false));
    QCOMPARE(prompter->requests.size(), std::size_t(1));
    QCOMPARE(prompter->requests[0].title, QStringLiteral("Errors during publish"));
    const QString text = prompter->requests[0].text;
    QVERIFY(text.startsWith(QStringLiteral("Published OK, but with errors...\r\n\r\n")));
    QVERIFY(text.contains(QStringLiteral("documents/publish.html")));
    QVERIFY(!text.contains(QStringLiteral("left over")));
}

void TestRun::dashboardAlerts_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<bool>("raisesAlert");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("plain");
    // Every entry of the page has two forms, a linked alert and a plain text, and a row names
    // both. The slashes, titles and line breaks differ from entry to entry and are compared
    // exactly.
    const QString audits =
        "<span class=\"QSalert\"><A Title=\"Click here to go to Overdue Audits\" HRef=\"toolbars/f_overdue.html\">"
        "Overdue Audits</A></span><br><br>";
    const QString noAudits = "<span class=\"QSok\">Overdue Audits</span><br>\r\n";
    const QString approvals =
        "<span class=\"QSalert\"><A HRef=\"toolbars\\f_applist.html\">Outstanding Approvals</A></span><br>\r\n";
    const QString noApprovals = "<span class=\"QSok\">Outstanding Approvals</span><br><br>";
    // The user has to approve changes to process 5 and has not done so. Whether this counts as
    // outstanding then depends on the draft mark of the process itself.
    const QString owner = "INSERT INTO [Ownership] ([Procedure ID], [User], [Type], [Approves Changes], "
                          "[Changes Approved]) VALUES (5, 'ann', 'P', 1, 0)";
    QTest::newRow("audit overdue since yesterday")
        << QStringList{"INSERT INTO [Audit] ([QP ID], [Audit Date], [Audit Complete]) VALUES (1, '" + day(-1) + "', 0)"}
        << true << audits << noAudits;
    // The boundary case: an audit is overdue only from the day after its date, so one dated today
    // at midnight stays plain.
    QTest::newRow("audit due today is not overdue")
        << QStringList{"INSERT INTO [Audit] ([QP ID], [Audit Date], [Audit Complete]) VALUES (1, '" + day(0) + "', 0)"}
        << false << audits << noAudits;
    // Nine days past its date, so only the completed mark keeps it from raising the alert.
    QTest::newRow("completed audit is not overdue")
        << QStringList{"INSERT INTO [Audit] ([QP ID], [Audit Date], [Audit Complete]) VALUES (1, '" + day(-9) + "', 1)"}
        << false << audits << noAudits;
    // The two forms bear different labels, "Critical Limits" in the alert and "Critical Items" in
    // the plain text.
    QTest::newRow("breached item")
        << QStringList{"INSERT INTO [Audit Checklist] ([Procedure ID], [Breach]) VALUES (1, 1)"} << true
        << "<span class=\"QSalert\"><A Title=\"Click here to go to Critical Limits\" HRef=\"toolbars/f_cidx.html\">"
           "Critical Limits</A></span><br><br>"
        << "<span class=\"QSok\">Critical Items</span><br><br>";
    QTest::newRow("overdue action")
        << QStringList{"INSERT INTO [Actions] ([Completion Date], [Complete]) VALUES ('" + day(-1) + "', 0)"} << true
        << "<span class=\"QSalert\"><A Title=\"Click here to go to Outstanding Actions\" "
           "HRef=\"toolbars/f_actp.html\">Outstanding Actions</A></span><br><br>"
        << "<span class=\"QSok\">Outstanding Actions</span><br><br>";
    QTest::newRow("outstanding approval")
        << QStringList{"INSERT INTO [Quality Procedures] ([ID], [Title], [Draft]) VALUES (5, 'Purchasing', 0)", owner}
        << true << approvals << noApprovals;
    // Differs from the row above only in the draft mark, which is enough to keep the entry plain.
    QTest::newRow("draft awaiting approval raises no alert")
        << QStringList{"INSERT INTO [Quality Procedures] ([ID], [Title], [Draft]) VALUES (5, 'Purchasing', 1)", owner}
        << false << approvals << noApprovals;
}

void TestRun::dashboardAlerts()
{
    QFETCH(QStringList, fixture);
    QFETCH(bool, raisesAlert);
    QFETCH(QString, alert);
    QFETCH(QString, plain);
    // The page writer is called directly here, without a run that would first prepare the folders,
    // so they have to be made by hand.
    QVERIFY(EnsureOutputLayout());
    platform::ScopedScriptedPrompter prompter;
    for (const QString& sql : fixture)
        site_->db().exec(sql);
    HTML_Flashy();
    QString text = page(QStringLiteral("flashy.html"));
    // The two checks together demand exactly one form of the entry: an alert beside a leftover
    // plain text would fail as well.
    QCOMPARE(text.contains(alert), raisesAlert);
    QCOMPARE(text.contains(plain), !raisesAlert);

    // Once the rows are gone every entry is plain again.
    for (const char* table : {"Audit", "Audit Checklist", "Actions", "Ownership", "Quality Procedures"})
        site_->db().exec(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(table)));
    // The second call must query the tables again. An answer kept from the first call would leave
    // the alert standing.
    HTML_Flashy();
    text = page(QStringLiteral("flashy.html"));
    QVERIFY(text.contains(plain));
    QVERIFY(!text.contains(QStringLiteral("QSalert")));
    QVERIFY(prompter->requests.empty());
}

void TestRun::customPageFramesTheCompanysPage()
{
    QVERIFY(EnsureOutputLayout());
    vrn_main::Company.SysSettings.CustomPage = true;
    HTML_FlashScreen();
    // The whole page is compared, so the marker lines at its top and the spacing count as well.
    // The menu is framed as usual, and only the source of the "flash" frame changes, to
    // custom.html.
    QCOMPARE(page(QStringLiteral("index.html")),
             QStringLiteral("<!--VORN page--><!--HTML_FlashScreen()-->\r\n"
                            "<!--HTML_FlashScreen()-->\r\n<HTML>\r\n <HEAD>\r\n </HEAD>\r\n"
                            "<Body LeftMargin=0 TopMargin=0>\r\n"
                            "    <Table Width=100% Height=100% Border=0 CellPadding=0 CellSpacing=0>\r\n"
                            "     <TR>\r\n"
                            "      <TD Width=200><IFrame Src=\"tree.html\" Name=\"tree\" scrolling=\"no\" "
                            "frameborder=\"0\" height=100% width=200 marginwidth=0></IFrame></TD>\r\n"
                            "      <TD Align=left><IFrame Src=\"custom.html\" Name=\"flash\" scrolling=\"no\" "
                            "frameborder=\"0\" height=100% width=100% marginwidth=0></IFrame></TD>\r\n"
                            "     </TR>\r\n    </Table>\r\n</Body>\r\n</HTML>\r\n"));
    // The framed page belongs to the company: the publisher refers to it but must not create it.
    QVERIFY(!QFileInfo::exists(out() + QStringLiteral("/custom.html")));
}

void TestRun::storedTextIsEscaped()
{
    // Letters outside ASCII must pass through unchanged, while the ampersand and the angle
    // brackets become entities.
    const QString company = QStringLiteral("Łódź & Söhne <Qualität>");
    const QString escaped = QStringLiteral("Łódź &amp; Söhne &lt;Qualität&gt;");
    vrn_main::Company.OrganisationName = company;
    vrn_main::Company.SysSettings.Contact = QStringLiteral("Ann & Bob");
    // The quote would end the HRef attribute and let the rest become an attribute of its own.
    // Written as &quot; it stays inside the address.
    vrn_main::Company.SysSettings.EmailAddress = QStringLiteral("qa@acme.test\" onmouseover=\"x");
    vrn_main::Company.SysSettings.FormsRegister = QStringLiteral("Forms <Register>");
    vrn_main::Company.SysSettings.PrintedMessage = QStringLiteral("Uncontrolled \"copy\" </script>");
    vrn_main::Session.CurrentUserFullName = QStringLiteral("Zoë <i>");
    QVERIFY(PublishQualitySystem(true, false));

    const QString tree = page(QStringLiteral("tree.html"));
    QVERIFY(tree.contains(QStringLiteral("<P class=\"logo\">") + escaped + QStringLiteral("</P>")));
    QVERIFY(tree.contains(QStringLiteral("<A HRef=\"MailTo:qa@acme.test&quot; onmouseover=&quot;x\">Ann &amp; Bob</A>")));
    QVERIFY(tree.contains(QStringLiteral("Title=\"Forms &lt;Register&gt;\"")));
    QVERIFY(tree.contains(QStringLiteral("&nbspForms &lt;Register&gt;</SPAN>")));
    // This text stands inside a script, where HTML entities are not decoded, so it needs
    // JavaScript escapes: \" for the quotes and \x3C and \x3E for the brackets. A literal closing
    // tag would end the script element even within a string.
    QVERIFY(tree.contains(QStringLiteral("alert('Uncontrolled \\\"copy\\\" \\x3C/script\\x3E');")));
    QVERIFY(page(QStringLiteral("flashy.html")).contains(QStringLiteral("<DIV id=\"titlebar\">") + escaped));
    const QString info = page(QStringLiteral("documents/publish.html"));
    QVERIFY(info.contains(QStringLiteral(" <H2>") + escaped + QStringLiteral("</H2>")));
    // The publisher's name appears in two places of this page, in the table and in the small
    // print, and each has to be escaped.
    QVERIFY(info.contains(QStringLiteral("width=5%>Zoë &lt;i&gt;</TD>")));
    QVERIFY(info.contains(QStringLiteral("by Zoë &lt;i&gt;</Small>")));
}

void TestRun::treeEntries()
{
    QVERIFY(EnsureOutputLayout());
    vrn_main::Company.SysSettings.CustomLabel.clear();
    vrn_main::Company.SysSettings.CustomTitle = QStringLiteral("Title");
    publishtest::RecordingStatus status;
    HTML_Tree();
    // The list is compared as a whole, so writing the menu reports one status and nothing more.
    QCOMPARE(status.statuses, QStringList{QStringLiteral("Publishing Quality Tree...")});
    const QString tree = page(QStringLiteral("tree.html"));
    QVERIFY(tree.contains(QStringLiteral(
        "    <A Title=\"Click to show choices\" id=Out4 class=\"nav\" style=\"cursor: hand;\">+ Documents</A>\r\n")));
    QVERIFY(tree.contains(QStringLiteral(
        "       <A Target=\"flash\" Title=\"Quality System Amendment Log\" HRef=\"toolbars/f_updates.html\">"
        "<SPAN class=Item>&nbsp&nbsp&nbsp&nbsp&nbsp&nbspQuality System Changes</SPAN></A><Br>\r\n")));
    QVERIFY(tree.contains(QStringLiteral("Title=\"Process Index by Title\" HRef=\"toolbars/f_azidxa.html\"")));
    // The custom label was emptied above, and the entry is still written, reading just "By " with
    // nothing after it.
    QVERIFY(tree.contains(QStringLiteral("HRef=\"toolbars/f_azidxu.html\"><SPAN class=Item>&nbsp&nbsp&nbsp&nbsp&nbsp&nbspBy </SPAN></A><Br>")));
    // The last entries of the audits and the charts sections have no line break.
    QVERIFY(tree.contains(QStringLiteral("HRef=\"toolbars/f_adtrs.html\"><SPAN class=Item>&nbsp&nbsp&nbsp&nbsp&nbsp&nbspAuditor List</SPAN></A>\r\n")));
    QVERIFY(tree.contains(QStringLiteral("HRef=\"toolbars/f_cidx.html\"><SPAN class=Item>&nbsp&nbsp&nbsp&nbsp&nbsp&nbspGraphs</SPAN></A>\r\n")));
    QVERIFY(tree.contains(QStringLiteral("<A Target=\"flash\" Title=\"Publish Information about the Quality System\" "
                                         "HRef=\"toolbars/f_publish.html\">")));
    QVERIFY(!tree.contains(QStringLiteral("Special Reports")));
    QVERIFY(!tree.contains(QStringLiteral("Published on")));
}

void TestRun::customisedMenuIsLeftAlone()
{
    QVERIFY(EnsureOutputLayout());
    QFile own(out() + QStringLiteral("/tree.html"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("our own menu");
    own.close();
    // With this setting on, HTML_Tree() must leave before it reports anything or touches the file,
    // so both the empty status list and the old text are checked.
    vrn_main::Company.SysSettings.CustomiseMenu = true;
    publishtest::RecordingStatus status;
    HTML_Tree();
    QVERIFY(status.statuses.isEmpty());
    QCOMPARE(page(QStringLiteral("tree.html")), QStringLiteral("our own menu"));
}

// The age notice of the navigation page reads the page's date: a run that
// leaves its text as it was still dates it, so the notice warns only when no
// run has been made for a month.
void TestRun::treeIsDatedByEveryRun()
{
    const QString tree = out() + QStringLiteral("/tree.html");
    const QDateTime monthAgo = QDateTime::currentDateTime().addDays(-40);
    // The run is made as if 40 days ago. InstallClock() hands back the clock it replaces, which is
    // kept so that the later runs see the present again.
    const platform::Clock before = vrn_main::InstallClock([monthAgo] { return monthAgo; });
    QCOMPARE(PublishFromCommandLine(), 0);
    vrn_main::InstallClock(before);
    const QByteArray text = publishtest::readAll(tree);
    QVERIFY(!text.isEmpty());
    // Unpublished since: the page is as old as that run, and the notice warns.
    QVERIFY(qAbs(QFileInfo(tree).lastModified().secsTo(monthAgo)) <= 2);
    // Measured against the real present: 40 days is past the month after which the notice warns.
    QVERIFY(QFileInfo(tree).lastModified().daysTo(QDateTime::currentDateTime()) > 30);
    // A page replaced by a new file would get another inode. An unchanged number therefore shows
    // that the file was kept, which comparing the text alone could not tell.
    const auto inode = [&tree] {
        struct stat st {};
        return ::stat(QFile::encodeName(tree).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const auto written = inode();

    // A run of changes today leaves the page's text alone, and dates it today.
    QVERIFY(PublishQualitySystem(false, false));
    QCOMPARE(inode(), written);
    QCOMPARE(publishtest::readAll(tree), text);
    // The allowance covers the time the run itself takes. The old date, 40 days back, is far
    // outside it.
    QVERIFY(qAbs(QFileInfo(tree).lastModified().secsTo(QDateTime::currentDateTime())) <= 60);

    // A company's own menu keeps its own date.
    const QDateTime own = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(tree);
        // Qt can set the date only on an open file. ReadWrite opens it without emptying it, so the
        // text of the page stays.
        QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(own, QFileDevice::FileModificationTime));
    }
    vrn_main::Company.SysSettings.CustomiseMenu = true;
    QVERIFY(PublishQualitySystem(false, false));
    // With the company's own menu in force a run must not even renew the date, as the page no
    // longer says anything about when the publisher ran.
    QVERIFY(qAbs(QFileInfo(tree).lastModified().secsTo(own)) <= 2);
}

void TestRun::publishInformation()
{
    QVERIFY(EnsureOutputLayout());
    // A trailing slash in the setting is shown as it was entered, and the pages must still land in
    // their usual folders.
    vrn_main::Company.SysSettings.OnLineFiles = out() + QStringLiteral("/");
    // The argument is the time at which the run began, and the page shows the time passed since.
    // Six seconds is accepted too, because the clock may move on between this call and the reading
    // of it.
    HTML_PublishInformation(dba::Now().addSecs(-5));
    const QString info = page(QStringLiteral("documents/publish.html"));
    QVERIFY(info.contains(QStringLiteral("<B>Publisher:</B></TD>\r\n   <TD class=\"std_background\" width=5%></TD>")));
    QVERIFY(info.contains(QStringLiteral(">5 seconds</TD>")) || info.contains(QStringLiteral(">6 seconds</TD>")));
    QVERIFY(info.contains(QStringLiteral("width=5%>") + out() + QStringLiteral("/</TD>")));
    QVERIFY(info.contains(QStringLiteral("width=5%>") + site_->db().path() + QStringLiteral("</TD>")));
    QVERIFY(info.contains(QStringLiteral("width=5%>corporate</TD>")));
    QVERIFY(info.contains(QStringLiteral("width=5%>VORN %1.%2</TD>").arg(VORN_VERSION_MAJOR).arg(VORN_VERSION_MINOR)));
    QVERIFY(QFileInfo::exists(out() + QStringLiteral("/toolbars/f_publish.html")));
}

void TestRun::unknownSchemeIsRefused_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("scheme");
    const QString hostile = QStringLiteral("corporate\"><img src=x onerror=alert(1)>");
    // The same refusal is tried on each road, as they report differently: the dialog and a run in
    // a window through one message box, "/p" on standard error.
    QTest::newRow("publish dialog") << "dialog" << hostile;
    QTest::newRow("run in a window") << "run" << hostile;
    QTest::newRow("/p") << "command line" << hostile;
    // An empty scheme is refused like an unknown one, and so is "modern", which is harmless as
    // text but has no folder in the skeleton.
    QTest::newRow("/p, empty scheme") << "command line" << "";
    QTest::newRow("/p, a scheme the skeleton lacks") << "command line" << "modern";
}

void TestRun::unknownSchemeIsRefused()
{
    QFETCH(QString, road);
    QFETCH(QString, scheme);
    vrn_main::Company.SysSettings.Scheme = scheme;
    FlagAllForPublish();
    platform::ScopedScriptedPrompter prompter;
    publishtest::CapturedStandardError err;
    QString told;
    if (road == QLatin1String("dialog")) {
        // This call is judged by the message alone. The one message expected shows that the choice
        // and the run do not both report the refusal.
        CarryOutPublishChoice(PublishOption::RepublishAll, false);
        told = prompter->messages().join(QLatin1Char('\n'));
        QCOMPARE(prompter->messages().size(), 1);
    } else if (road == QLatin1String("run")) {
        PublishRun.QuietPublish = false;
        QVERIFY(!PublishQualitySystem(true, false));
        told = prompter->messages().join(QLatin1Char('\n'));
        QCOMPARE(prompter->messages().size(), 1);
    } else {
        // Status 1 means that nothing was published, as distinct from 0 and from the status of a
        // run that ended with errors.
        QCOMPARE(PublishFromCommandLine(), 1);
        told = err.text();
        QVERIFY(prompter->requests.empty());
    }
    // The message quotes the setting as it stands and lists the schemes that can be chosen, so the
    // user sees both what is wrong and what would work.
    QVERIFY2(told.contains(QStringLiteral("The style \"") + scheme
                           + QStringLiteral("\" is not one of the style schemes of the published Quality System: "
                                            "classic, corporate. Nothing was published")),
             qPrintable(told));
    // Not even the skeleton is copied, and every section still waits.
    QCOMPARE(filesBelow(out()), QStringList());
    QCOMPARE(int(std::count_if(AllRepublishFlags().begin(), AllRepublishFlags().end(), [](bool* f) { return *f; })),
             RepublishFlagCount);
    QVERIFY(!PublishRun.PublishInProgress);
}

void TestRun::knownSchemePublishes_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("folder");
    QTest::newRow("classic") << "classic" << "classic";
    // Schemes are matched without regard to case, and the folder name in the pages and on disk is
    // always in lower case.
    QTest::newRow("in capitals") << "Corporate" << "corporate";
}

void TestRun::knownSchemePublishes()
{
    QFETCH(QString, scheme);
    QFETCH(QString, folder);
    vrn_main::Company.SysSettings.Scheme = scheme;
    publishtest::CapturedStandardError err;
    QCOMPARE(PublishFromCommandLine(), 0);
    QCOMPARE(err.text(), QString());
    const QString toolbar = page(QStringLiteral("toolbars/tb_main.html"));
    QVERIFY(toolbar.contains(QStringLiteral("HREF=\"..\\css\\") + folder + QStringLiteral("\\screen.css\"")));
    QVERIFY(toolbar.contains(QStringLiteral("SRC=\"..\\css\\") + folder + QStringLiteral("\\toolbar\\back1.gif\"")));
    // Checks the file behind the address just found, so a page cannot point to a scheme folder
    // that was never copied.
    QVERIFY(QFileInfo::exists(out() + QStringLiteral("/css/") + folder + QStringLiteral("/toolbar/back1.gif")));
}

void TestRun::hostileSchemeStaysInsideItsAddresses_data()
{
    // Each value tries to leave its place by another way: the end of a double-quoted attribute,
    // the end of a single-quoted one, and the end of a script.
    QTest::addColumn<QString>("scheme");
    QTest::newRow("double quote") << "corporate\"><img src=x onerror=alert(1)>";
    QTest::newRow("single quote") << "corporate' onload='alert(1)";
    QTest::newRow("closing tag") << "</script><script>alert(1)</script>";
}

// Pages written while the settings hold a scheme that was never checked keep
// it inside their addresses: as many tags and quotes as with a real scheme,
// and the text never verbatim.
void TestRun::hostileSchemeStaysInsideItsAddresses()
{
    QFETCH(QString, scheme);
    QVERIFY(EnsureOutputLayout());
    // The writers are called one by one, since a run would refuse such a scheme before it wrote
    // anything.
    const auto writePages = [] {
        QVERIFY(GenerateToolBar(ToolbarFlags{}, -1, QString(), 0));
        HTML_Tree();
        HTML_Flashy();
        HTML_PublishInformation(dba::Now());
    };
    const QStringList pages = {"toolbars/tb_main.html", "tree.html", "flashy.html", "documents/publish.html"};
    // Counts the characters and the tag that a scheme could smuggle in. Case is ignored, because
    // the pages write their tags in both cases.
    const auto tags = [&](const QString& text) {
        QList<qsizetype> n;
        for (const char* c : {"<", ">", "\"", "'", "<img"})
            n << text.count(QLatin1String(c), Qt::CaseInsensitive);
        return n;
    };
    // The pages are first written with the site's own scheme to get the counts to compare with.
    // Nothing but the scheme changes before the second writing.
    writePages();
    QList<QList<qsizetype>> expected;
    for (const QString& p : pages)
        expected << tags(page(p));

    vrn_main::Company.SysSettings.Scheme = scheme;
    writePages();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString text = page(pages[i]);
        // Case is ignored here as well, since the scheme is put into lower case on its way into
        // the pages and a plain search could miss it.
        QVERIFY2(!text.contains(scheme, Qt::CaseInsensitive), qPrintable(pages[i]));
        QCOMPARE(tags(text), expected[i]);
    }
}

void TestRun::overdueAlertsAfter2030()
{
    // Day and month differ, so the expected text also shows that the month comes first: 5 March is
    // written 03/05.
    const QDate day(2031, 3, 5);
    QCOMPARE(OverdueAuditsCriteria(day),
             QStringLiteral("[Audit Date] < #03/05/2031 00:00:00# AND [Audit Complete]=False"));
    QCOMPARE(OverdueActionsCriteria(day), QStringLiteral("[Completion Date] < #03/05/2031 00:00:00# AND Complete=False"));

    // The day before is overdue and the day itself is not; a two-digit year
    // would have asked about 1931 and found neither.
    for (const char* date : {"2031-03-04 00:00:00", "2031-03-05 00:00:00"}) {
        // The rows store their dates year first, while the criteria use the #month/day/year# form,
        // so the counts below also show that the two are compared as dates.
        site_->db().exec(QStringLiteral("INSERT INTO [Audit] ([QP ID], [Audit Date], [Audit Complete]) VALUES (1, '%1', 0)")
                      .arg(QLatin1String(date)));
        site_->db().exec(QStringLiteral("INSERT INTO [Actions] ([Completion Date], [Complete]) VALUES ('%1', 0)")
                      .arg(QLatin1String(date)));
    }
    dba::RecordsetPtr rs;
    // The call returns the number of records found. One of two means that the row of 4 March
    // matched and the row of 5 March, at midnight exactly, did not.
    QCOMPARE(dba::OpenAudit(rs, QStringLiteral("*"), OverdueAuditsCriteria(day), QString()), 1);
    // Closed before the same variable is used for the next query.
    rs->Close();
    QCOMPARE(dba::OpenActions(rs, QStringLiteral("*"), OverdueActionsCriteria(day), QString()), 1);
    rs->Close();
}

QTEST_GUILESS_MAIN(TestRun)
#include "tst_run.moc"
