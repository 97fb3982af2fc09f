// The output folder replaced while a full run writes into it: moved to
// another file system (copied, then removed) or renamed, with an empty
// folder put at its path. Counted against a good run's site, every file
// that is not at its path is counted in the run's errors, no folder that
// lacks one is said to lack none, and what earlier runs wrote is only what
// the record held before the run.
#include "core/services.h"
#include "publish/written.h"
#include "changesfixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace replacedfolder {

using namespace changesfixture;

// How the folder leaves its path.
enum Fate { OtherFileSystem, Renamed };

struct Counted {
    qint64 thisRun = 0;
    qint64 earlier = 0;
};

// The files the errors count as not in the output folder, for the folders
// below `site`.
Counted countedMissing(const QStringList& errors, const QString& site)
{
    static const QRegularExpression line(QStringLiteral(
        "^The folder \"(.*)\" was .* while the run wrote into it: (\\d+) file\\(s\\) that the run wrote there and "
        "(\\d+) that earlier runs wrote there"));
    Counted c;
    for (const QString& e : errors)
        if (const QRegularExpressionMatch m = line.match(e);
            m.hasMatch() && QDir::fromNativeSeparators(m.captured(1)).startsWith(site)) {
            c.thisRun += m.captured(2).toLongLong();
            c.earlier += m.captured(3).toLongLong();
        }
    return c;
}

// A full run as the publish dialog starts it.
void publishFromDialog()
{
    const vrn_main::BrowserTarget browser = vrn_main::InstallBrowser({});
    platform::ScopedScriptedPrompter boxes;
    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    publish::CarryOutPublishChoice(publish::PublishOption::RepublishAll, false);
    vrn_main::InstallBrowser(browser);
}

} // namespace replacedfolder

using namespace replacedfolder;

class TestReplacedFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void replacedDuringARun_data();
    void replacedDuringARun();
    void cleanup();

private:
    QString site() const { return work_.filePath(QStringLiteral("site")); }
    QTemporaryDir work_;
    QString base_;
    QString goodSite_;
};

void TestReplacedFolder::initTestCase()
{
    const QString generated = work_.filePath(QStringLiteral("generated.db"));
    GenerateSystem(generated, site(), {QStringLiteral("--audits"), QStringLiteral("10")});
    if (QTest::currentTestFailed())
        return;
    base_ = work_.filePath(QStringLiteral("base.db"));
    OpenCopy(generated, base_);
    PublishInto(site(), true);
    QCOMPARE(publish::PublishRun.PublishErrors, QStringList());
    dba::DBAConnection->Close();
    goodSite_ = work_.filePath(QStringLiteral("good"));
    QVERIFY(QDir().rename(site(), goodSite_));
}

void TestReplacedFolder::replacedDuringARun_data()
{
    QTest::addColumn<int>("fate");
    QTest::addColumn<bool>("siteBefore"); // an earlier run's site was there, else an empty folder
    QTest::newRow("another file system, over an earlier site") << int(OtherFileSystem) << true;
    QTest::newRow("another file system, the first run") << int(OtherFileSystem) << false;
    QTest::newRow("renamed, over an earlier site") << int(Renamed) << true;
}

void TestReplacedFolder::replacedDuringARun()
{
    QFETCH(int, fate);
    QFETCH(bool, siteBefore);
    OpenCopy(base_, work_.filePath(QStringLiteral("case.db")));
    if (siteBefore)
        QVERIFY(copyTree(goodSite_, site()));
    else
        QVERIFY(QDir().mkpath(site()));
    const QString away = work_.filePath(QStringLiteral("away"));
    // Late in the run, as it begins the flow-chart index. A move to
    // another file system copies the folder, then removes what is in it,
    // folder by folder, while the run goes on writing, and the folder itself
    // last.
    int stage = 0;
    publish::SetStepHook([&](const QString& caption) {
        if (stage == 0 && caption != QLatin1String("Flowchart index"))
            return;
        if (fate == Renamed) {
            if (stage++ == 0)
                QVERIFY(QDir().rename(site(), away) && QDir().mkpath(site()));
            return;
        }
        switch (stage++) {
        case 0:
            for (const QFileInfo& entry : QDir(site()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                QVERIFY(entry.isDir() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath()));
            break;
        case 1:
            QVERIFY(QDir(site()).removeRecursively() && QDir().mkpath(site()));
            break;
        default:
            break;
        }
    });
    publishFromDialog();
    publish::SetStepHook(nullptr);
    QVERIFY(stage >= (fate == Renamed ? 1 : 2));

    const QStringList errors = publish::PublishRun.PublishErrors;
    const QStringList present = filesBelow(site());
    QStringList missing;
    for (const QString& file : filesBelow(goodSite_))
        if (!present.contains(file) && file != QLatin1String(publish::WrittenRecordName))
            missing << file;
    for (const char* page : {"index.html", "tree.html"})
        QVERIFY2(missing.contains(QLatin1String(page)), page);
    QVERIFY(std::any_of(missing.cbegin(), missing.cend(),
                        [](const QString& f) { return f.startsWith(QLatin1String("documents/")); }));
    const Counted counted = countedMissing(errors, site());
    QVERIFY2(counted.thisRun + counted.earlier == missing.size(),
             qPrintable(QStringLiteral("%1 + %2 counted, %3 missing\n").arg(counted.thisRun).arg(counted.earlier).arg(missing.size())
                        + errors.mid(0, 20).join(QLatin1Char('\n'))));
    // Only what the record held before the run was written by earlier runs.
    if (!siteBefore)
        QCOMPARE(counted.earlier, 0);
    // No folder that lacks a file is said to lack none.
    static const QRegularExpression none(QStringLiteral("^The folder \"(.*)\" was .*; no file of the site is missing"));
    for (const QString& notice : std::as_const(publish::PublishRun.PublishNotices))
        if (const QRegularExpressionMatch m = none.match(notice); m.hasMatch()) {
            QString folder = QDir::fromNativeSeparators(m.captured(1)).mid(site().size() + 1);
            if (!folder.isEmpty())
                folder += QLatin1Char('/');
            for (const QString& file : std::as_const(missing))
                QVERIFY2(!file.startsWith(folder), qPrintable(notice + QStringLiteral(" but ") + file));
        }

    // The next run puts the site back whole.
    publishFromDialog();
    QCOMPARE(publish::PublishRun.PublishErrors, QStringList());
    QCOMPARE(filesBelow(site()), filesBelow(goodSite_));
}

void TestReplacedFolder::cleanup()
{
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
    QDir(site()).removeRecursively();
    QDir(work_.filePath(QStringLiteral("away"))).removeRecursively();
}

QTEST_MAIN(TestReplacedFolder)
#include "tst_replacedfolder.moc"
