// Seeding the output folder with the site skeleton.
#include "core/state.h"
#include "platform/prompter.h"
#include "publish/writer.h"
#include "publishfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace publish;
using publishtest::filesBelow;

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

private:
    QString out() const { return dir_.path() + QStringLiteral("/Out"); }
    QTemporaryDir dir_;
};

void TestSeed::init()
{
    QDir(out()).removeRecursively();
    QDir().mkpath(out());
    vrn_main::Company.SysSettings.OnLineFiles = out();
    vrn_main::Company.SysSettings.Scheme = QStringLiteral("corporate");
}

void TestSeed::emptyFolderReceivesTheWholeSkeleton()
{
    platform::ScopedScriptedPrompter prompter;
    const QStringList skeleton = filesBelow(SkeletonFolder());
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
    vrn_main::Company.SysSettings.OnLineFiles = setting;
    QVERIFY(!EnsurePublishPathOK());
    QCOMPARE(prompter->messages().size(), 1);
    QVERIFY2(prompter->messages()[0].contains(message), qPrintable(prompter->messages()[0]));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/nonexistent")));
}

void TestSeed::missingSkeletonSaysSoOnce()
{
    platform::ScopedScriptedPrompter prompter;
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
    QDir(src).removeRecursively();
    QVERIFY(QDir().mkpath(src + QStringLiteral("/a/sub")));
    QVERIFY(QDir().mkpath(src + QStringLiteral("/z")));
    for (const char* f : {"/a/sub/f.txt", "/z/g.txt"}) {
        QFile file(src + QLatin1String(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QVERIFY(QDir().mkpath(out() + QStringLiteral("/a")));
    QFile blocker(out() + QStringLiteral("/a/sub"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    platform::ScopedScriptedPrompter prompter;
    prompter->answers.push_back(platform::Answer(answer));
    QCOMPARE(CopyFolder(src, out()), result);
    QCOMPARE(prompter->requests.size(), std::size_t(1));
    QCOMPARE(prompter->requests[0].buttons, platform::Buttons::AbortRetryIgnore);
    // The cause comes first, the system's own wording after it.
    const QString text = prompter->requests[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Could not create the folder: ")), qPrintable(text));
    QVERIFY2(text.section(QStringLiteral("\r\n"), 0, 0).size() > 30, qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\r\n\r\nError occured while copying files. Please check that the Tavrin CDROM is "
                                         "in the drive.")));
    QVERIFY(prompter->requests[0].text.contains(QStringLiteral("Current Path: ") + src + QStringLiteral("/a")));
    QCOMPARE(QFileInfo::exists(out() + QStringLiteral("/z/g.txt")), laterFolderCopied);
}

void TestSeed::layoutFolders()
{
    PublishRun.PublishErrors.clear();
    QVERIFY(EnsureOutputLayout());
    for (const char* f : {"toolbars", "process", "audit", "charts", "fcharts", "indexes", "documents", "meetings",
                          "sqlreports", "forms"})
        QVERIFY2(QFileInfo(out() + QLatin1Char('/') + QLatin1String(f)).isDir(), f);
    QVERIFY(PublishRun.PublishErrors.isEmpty());
}

void TestSeed::styleSchemesAreTheSkeletonsFolders()
{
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
    QTest::newRow("letter case as pages lower it") << "Corporate" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("unknown") << "modern" << false;
    QTest::newRow("trailing blank") << "corporate " << false;
    QTest::newRow("a folder inside a scheme") << "bullets" << false;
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
    QCOMPARE(problem.isEmpty(), scheme);
    if (!scheme)
        QCOMPARE(problem, QStringLiteral("The style \"") + name
                              + QStringLiteral("\" is not one of the style schemes of the published Quality "
                                               "System: classic, corporate."));
}

QTEST_GUILESS_MAIN(TestSeed)
#include "tst_seed.moc"
