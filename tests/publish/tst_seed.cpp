// Seeding the output folder with the site skeleton.
#include "core/state.h"
#include "platform/prompter.h"
#include "publish/writer.h"
#include "publishfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace publish;
using publishtest::filesBelow;

// Checks how an output folder is filled from the site skeleton and how site files are put back
// later, by running the publishing functions on a real temporary folder and comparing the files
// found there. Before each test row init() rebuilds an empty output folder and points the global
// settings at it, so a test may spoil both. A scripted prompter records the questions that the
// code puts to the user, and several tests demand that there were none. PublishRun.PublishErrors
// is global too, but init() does not reset it, so the tests concerned clear it themselves.
class TestSeed : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init();
    void emptyFolderReceivesTheWholeSkeleton();
    void folderWithHomePageIsLeftAlone();
    void seedingOverExistingFoldersAsksNothing();
    void unusableOutputFolder_data();
    void unusableOutputFolder();
    void missingSkeletonSaysSoOnce();
    void failureInASubfolder_data();
    void failureInASubfolder();
    void layoutFolders();
    void styleSchemesAreTheSkeletonsFolders();
    void styleSchemeNames_data();
    void styleSchemeNames();
    void seedingKeepsTheUsersFiles();
    void siteFilesThatDoNotServe_data();
    void siteFilesThatDoNotServe();

private:
    // A subfolder rather than the temporary folder itself, which leaves room beside it for things
    // that must lie outside the output, such as Src and outside.css.
    QString out() const { return dir_.path() + QStringLiteral("/Out"); }
    QTemporaryDir dir_;
};

// QtTest calls this before each test function and again before each data row. Only Out is rebuilt:
// dir_ lives as long as the test object, so whatever a row leaves beside Out is still there for
// the next one.
void TestSeed::init()
{
    // On the first call there is no such folder yet; removeRecursively() then has nothing to do
    // and counts that as success.
    QDir(out()).removeRecursively();
    QDir().mkpath(out());
    vrn_main::Company.SysSettings.OnLineFiles = out();
    vrn_main::Company.SysSettings.Scheme = QStringLiteral("corporate");
}

void TestSeed::emptyFolderReceivesTheWholeSkeleton()
{
    platform::ScopedScriptedPrompter prompter;
    const QStringList skeleton = filesBelow(SkeletonFolder());
    // The expected list is read from the skeleton itself, so an empty or wrongly located skeleton
    // would equal an empty output. Naming three files, two of them deep in subfolders, rules that
    // out.
    QVERIFY(skeleton.contains(QStringLiteral("css/corporate/screen.css")));
    QVERIFY(skeleton.contains(QStringLiteral("css/corporate/toolbar/back2.gif")));
    QVERIFY(skeleton.contains(QStringLiteral("help/index.html")));
    QVERIFY(EnsurePublishPathOK());
    QCOMPARE(filesBelow(out()), skeleton);
    QVERIFY(prompter->requests.empty());
}

void TestSeed::folderWithHomePageIsLeftAlone()
{
    platform::ScopedScriptedPrompter prompter;
    // The file stays empty: a home page of zero bytes at the top of the folder is enough to keep
    // the skeleton out.
    QFile home(out() + QStringLiteral("/index.html"));
    QVERIFY(home.open(QIODevice::WriteOnly));
    home.close();
    QVERIFY(EnsurePublishPathOK());
    QCOMPARE(filesBelow(out()), QStringList{QStringLiteral("index.html")});
    QVERIFY(prompter->requests.empty());
}

void TestSeed::seedingOverExistingFoldersAsksNothing()
{
    platform::ScopedScriptedPrompter prompter;
    // These folders are part of the skeleton, but there is no home page, so seeding still runs and
    // has to copy into folders that it finds already made.
    QVERIFY(QDir().mkpath(out() + QStringLiteral("/css/corporate/toolbar")));
    QVERIFY(EnsurePublishPathOK());
    QVERIFY(prompter->requests.empty());
    QCOMPARE(filesBelow(out()), filesBelow(SkeletonFolder()));
}

void TestSeed::unusableOutputFolder_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("message");
    QTest::newRow("none set") << "" << "No output folder is set";
    QTest::newRow("missing") << "/nonexistent/vorn-site" << "does not exist";
}

void TestSeed::unusableOutputFolder()
{
    QFETCH(QString, setting);
    QFETCH(QString, message);
    platform::ScopedScriptedPrompter prompter;
    // Replaces the value that init() has just set; the next init() sets it back, so the unusable
    // folder does not reach other tests.
    vrn_main::Company.SysSettings.OnLineFiles = setting;
    QVERIFY(!EnsurePublishPathOK());
    QCOMPARE(prompter->messages().size(), 1);
    QVERIFY2(prompter->messages()[0].contains(message), qPrintable(prompter->messages()[0]));
    // A missing output folder must be reported, not created. Looking at the topmost part of the
    // path also catches a half-made one.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/nonexistent")));
}

void TestSeed::missingSkeletonSaysSoOnce()
{
    platform::ScopedScriptedPrompter prompter;
    // Calls the copy directly with a source that was never created, so the failure comes before
    // there is a file to copy; the output must stay empty.
    QVERIFY(!CopyFolder(dir_.path() + QStringLiteral("/NoSuchSkeleton"), out()));
    QCOMPARE(prompter->requests.size(), std::size_t(1));
    QCOMPARE(prompter->requests[0].title, QStringLiteral("Drive not recognized"));
    QCOMPARE(prompter->requests[0].text, QStringLiteral("Please ensure the correct CDROM drive was selected."));
    QVERIFY(filesBelow(out()).isEmpty());
}

void TestSeed::failureInASubfolder_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("laterFolderCopied");
    // The enum travels as an int, a type QtTest can store in a column without further declaration,
    // and is cast back where the answer is queued.
    QTest::newRow("abort stops the whole copy") << int(platform::Answer::Abort) << false << false;
    QTest::newRow("ignore goes on") << int(platform::Answer::Ignore) << true << true;
}

void TestSeed::failureInASubfolder()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(bool, laterFolderCopied);
    // Source a/sub/f.txt and z/g.txt; in the destination a/sub is a file, so
    // the copy fails inside the folder a.
    const QString src = dir_.path() + QStringLiteral("/Src");
    // init() clears Out only, so the source tree of the previous row is still here and is built
    // anew.
    QDir(src).removeRecursively();
    QVERIFY(QDir().mkpath(src + QStringLiteral("/a/sub")));
    QVERIFY(QDir().mkpath(src + QStringLiteral("/z")));
    for (const char* f : {"/a/sub/f.txt", "/z/g.txt"}) {
        QFile file(src + QLatin1String(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QVERIFY(QDir().mkpath(out() + QStringLiteral("/a")));
    // A folder cannot be made under a name that a file already holds, which gives a dependable
    // failure without touching permissions.
    QFile blocker(out() + QStringLiteral("/a/sub"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    platform::ScopedScriptedPrompter prompter;
    // One answer is queued and exactly one request is expected below. After Ignore the copy must
    // therefore reach z without a second question.
    prompter->answers.push_back(platform::Answer(answer));
    QCOMPARE(CopyFolder(src, out()), result);
    QCOMPARE(prompter->requests.size(), std::size_t(1));
    QCOMPARE(prompter->requests[0].buttons, platform::Buttons::AbortRetryIgnore);
    // The cause comes first, the system's own wording after it.
    const QString text = prompter->requests[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Could not create the folder: ")), qPrintable(text));
    // The prefix is 29 characters long, so a first line of more than 30 proves that at least two
    // characters of cause follow it. The cause itself is not compared, as its wording is the
    // system's.
    QVERIFY2(text.section(QStringLiteral("\r\n"), 0, 0).size() > 30, qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\r\n\r\nError occured while copying files. Please check that the Tavrin CDROM is "
                                         "in the drive.")));
    QVERIFY(prompter->requests[0].text.contains(QStringLiteral("Current Path: ") + src + QStringLiteral("/a")));
    // The folder z lies outside the failing folder a, so its file shows whether the answer given
    // inside a ended the whole copy or just that part.
    QCOMPARE(QFileInfo::exists(out() + QStringLiteral("/z/g.txt")), laterFolderCopied);
}

void TestSeed::layoutFolders()
{
    // Messages left by an earlier test would make the final check fail, since init() does not
    // empty this list.
    PublishRun.PublishErrors.clear();
    QVERIFY(EnsureOutputLayout());
    for (const char* f : {"toolbars", "process", "audit", "charts", "fcharts", "indexes", "documents", "meetings",
                          "sqlreports", "forms"})
        QVERIFY2(QFileInfo(out() + QLatin1Char('/') + QLatin1String(f)).isDir(), f);
    QVERIFY(PublishRun.PublishErrors.isEmpty());
}

void TestSeed::styleSchemesAreTheSkeletonsFolders()
{
    // The expected names come from the source tree, sorted by name. StyleSchemes() has to return
    // the same order, as the lists are compared element by element.
    const QStringList folders = QDir(testsupport::SourceDir() + QStringLiteral("/resources/site/css"))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY(folders.contains(QStringLiteral("classic")));
    QVERIFY(folders.contains(QStringLiteral("corporate")));
    QCOMPARE(StyleSchemes(), folders);
}

void TestSeed::styleSchemeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("scheme");
    QTest::newRow("corporate") << "corporate" << true;
    QTest::newRow("classic") << "classic" << true;
    // Letter case is ignored, but nothing else is forgiven: the trailing blank further down is
    // enough to refuse a name.
    QTest::newRow("letter case as pages lower it") << "Corporate" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("unknown") << "modern" << false;
    QTest::newRow("trailing blank") << "corporate " << false;
    QTest::newRow("a folder inside a scheme") << "bullets" << false;
    // As a path this would lead to an existing scheme folder. It is refused because a scheme is
    // known by its bare name, not by whether the path resolves.
    QTest::newRow("a path") << "corporate/../classic" << false;
    QTest::newRow("the parent") << ".." << false;
    QTest::newRow("markup") << "corporate\"><img src=x onerror=alert(1)>" << false;
}

void TestSeed::styleSchemeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, scheme);
    QCOMPARE(IsStyleScheme(name), scheme);
    const QString problem = StyleSchemeProblem(name);
    // The two functions must agree: there is a problem text exactly when the name is refused. That
    // text repeats the name unchanged, even with markup in it, and lists the schemes, so adding a
    // scheme changes the expected sentence.
    QCOMPARE(problem.isEmpty(), scheme);
    if (!scheme)
        QCOMPARE(problem, QStringLiteral("The style \"") + name
                              + QStringLiteral("\" is not one of the style schemes of the published Quality "
                                               "System: classic, corporate."));
}

// A folder without a home page that holds the company's own files: the
// skeleton goes in only where nothing is.
void TestSeed::seedingKeepsTheUsersFiles()
{
    platform::ScopedScriptedPrompter prompter;
    // All three must be names that the skeleton has too, because the file list is later compared
    // with the skeleton's. help/index.html is not the home page, which lies at the top, so seeding
    // still takes place.
    const QStringList own = {QStringLiteral("LICENSES"), QStringLiteral("help/index.html"),
                             QStringLiteral("grafix/warning.gif")};
    for (const QString& file : own) {
        QVERIFY(QDir().mkpath(QFileInfo(out() + QLatin1Char('/') + file).path()));
        QVERIFY(testsupport::WriteFile(out() + QLatin1Char('/') + file, "the company's own"));
    }
    QVERIFY(EnsurePublishPathOK());
    QVERIFY(prompter->requests.empty());
    QCOMPARE(filesBelow(out()), filesBelow(SkeletonFolder()));
    for (const QString& file : own)
        QCOMPARE(publishtest::readAll(out() + QLatin1Char('/') + file), QByteArray("the company's own"));
}

void TestSeed::siteFilesThatDoNotServe_data()
{
    QTest::addColumn<QString>("misfit");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("putBack");
    // Put back is true only where the record names the file and the thing in its place is not a
    // folder; the five rows cover both conditions.
    QTest::newRow("folder where the program's file was") << "folder" << true << false;
    QTest::newRow("link where the program's file was") << "link" << true << true;
    QTest::newRow("FIFO where the program's file was") << "fifo" << true << true;
    QTest::newRow("link the program did not write") << "link" << false << false;
    QTest::newRow("FIFO the program did not write") << "fifo" << false << false;
}

// The style sheet in use, there but no file that serves: put back where the
// record names it as the program's, else named and left as it is; never
// followed, and a folder never removed.
void TestSeed::siteFilesThatDoNotServe()
{
    QFETCH(QString, misfit);
    QFETCH(bool, recorded);
    QFETCH(bool, putBack);
    platform::ScopedScriptedPrompter prompter;
    // Seeding also writes the record of written files, which the branch below edits.
    QVERIFY(EnsurePublishPathOK());
    const QString below = QStringLiteral("css/corporate/screen.css");
    const QString sheet = out() + QLatin1Char('/') + below;
    if (!recorded) {
        // A record that names every file but the sheet.
        const QString record = out() + QLatin1Char('/') + QLatin1String(WrittenRecordName);
        QByteArray text = publishtest::readAll(record);
        // The record holds one path to a line. Without this check a change of its format would
        // make the replace below do nothing, and the row would quietly test the recorded case.
        QVERIFY(text.contains(below.toUtf8() + '\n'));
        text.replace(below.toUtf8() + '\n', QByteArray());
        QVERIFY(testsupport::WriteFile(record, text));
    }
    const QString outside = dir_.path() + QStringLiteral("/outside.css");
    QVERIFY(testsupport::WriteFile(outside, "outside"));
    QVERIFY(QFile::remove(sheet));
    // The name was freed just before, so the misfit can take it. Opening a FIFO for reading
    // normally waits for a writer, so code that opened the sheet to inspect it could hang here.
    if (misfit == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(sheet));
    else if (misfit == QLatin1String("link"))
        QVERIFY(QFile::link(outside, sheet));
    else
        QVERIFY(::mkfifo(QFile::encodeName(sheet).constData(), 0644) == 0);

    PublishRun.PublishErrors.clear();
    QStringList failures;
    const QStringList back = PutBackSiteFiles(failures);
    QCOMPARE(back.contains(below), putBack);
    // Writing through the link would have changed its target, so the file outside must keep its
    // content in all rows.
    QCOMPARE(publishtest::readAll(outside), QByteArray("outside"));
    if (putBack) {
        QCOMPARE(publishtest::readAll(sheet), publishtest::readAll(SkeletonFolder() + QLatin1Char('/') + below));
        QVERIFY(!QFileInfo(sheet).isSymLink());
        QVERIFY(failures.isEmpty());
    } else {
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].contains(sheet), qPrintable(failures[0]));
        // For the FIFO both comparisons expect false; for the folder and the link one of them
        // expects true. Either way the misfit must still be what it was.
        QCOMPARE(QFileInfo(sheet).isDir(), misfit == QLatin1String("folder"));
        QCOMPARE(QFileInfo(sheet).isSymLink(), misfit == QLatin1String("link"));
    }
    QVERIFY(prompter->requests.empty());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSeed)
#include "tst_seed.moc"
