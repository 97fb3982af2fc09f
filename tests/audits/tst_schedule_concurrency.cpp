// The scheduling of audits by the audit plan while other programs use the
// same database: a program killed at any point leaves no stray audit and no
// process with part of its audits, and another program's saves meanwhile
// either go in whole or are told and kept for a second try.
#include "audits/plans.h"
#include "changes/changedsave.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/systemsettings.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/page.h"
#include "publish/seed.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Processes = 300;

// The child: schedules the audits of every process again and again, each
// round from none, until it is killed.
int scheduleForever(const QString& database)
{
    testsupport::IsolateEnvironment();
    platform::setPrompter(std::make_unique<platform::ConsolePrompter>());
    if (!dba::OpenConnection(QStringLiteral("DBQ=") + database, QString()))
        return 2;
    vrn_main::Company.SysSettings.ID = 1;
    if (!dba::GetSystemSettings(vrn_main::Company.SysSettings))
        return 3;
    publish::HTML_Init();
    if (!publish::EnsureOutputLayout())
        return 4;
    publish::PublishRun.QuietPublish = true;
    bool told = false;
    for (;;) {
        dba::DBAConnection->Execute(QStringLiteral("DELETE FROM [Audit] WHERE [Auditor] = '?'"));
        if (!told) {
            std::fputs("READY\n", stdout);
            std::fflush(stdout);
            told = true;
        }
        vrn_audits::PublishAuditPlan2(QString());
    }
}

} // namespace

class TestScheduleConcurrency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void killsLeaveNoStrayAudit();
    void savesDuringSchedulingGoInWholeOrAreKept();

private:
    bool startChild(QProcess& child);
    std::unique_ptr<testsupport::TemplateCopy> db_;
    std::unique_ptr<QTemporaryDir> site_;
};

void TestScheduleConcurrency::initTestCase()
{
    testsupport::IsolateEnvironment();
}

void TestScheduleConcurrency::init()
{
    db_ = std::make_unique<testsupport::TemplateCopy>(false);
    site_ = std::make_unique<QTemporaryDir>();
    QVERIFY(site_->isValid());
    db_->exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1' WHERE [ID] = 1").arg(site_->path()));
    // Approved processes audited every month and never yet: each gets an
    // audit in every month of the plan.
    db_->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO [Quality Procedures] ([Title], [Approved], [Draft], [Audit Frequency]) "
                             "SELECT 'Process ' || i, 1, 0, 1 FROM n")
                  .arg(Processes));
}

bool TestScheduleConcurrency::startChild(QProcess& child)
{
    // The test program holds every test of its folder: the child is this
    // test, named first, in its scheduling mode.
    return testsupport::StartAndReadFirstLine(
               child, QCoreApplication::applicationFilePath(),
               {QFileInfo(QStringLiteral(__FILE__)).baseName(), QStringLiteral("--schedule"), db_->path()})
           == "READY";
}

void TestScheduleConcurrency::killsLeaveNoStrayAudit()
{
    constexpr int Kills = 20;
    int midway = 0;
    for (int k = 0; k < Kills; ++k) {
        QProcess child;
        QVERIFY2(startChild(child), child.readAllStandardError().constData());
        QTest::qSleep(int(QRandomGenerator::global()->bounded(20, 400)));
        child.kill();
        QVERIFY(testsupport::WaitToEnd(child));

        // Opening the database rolls back what the killed program left open.
        QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM [Audit] WHERE [QP ID] = 0 OR [New Record] <> 0 "
                                            "OR [Audit Date] < '1900-01-01' OR [Auditor] <> '?'")),
                 QStringLiteral("0"));
        // Every process has all its audits of the plan or none of them.
        const QString sizes = db_->scalar(QStringLiteral(
            "SELECT COUNT(DISTINCT n) FROM (SELECT COUNT(*) AS n FROM [Audit] GROUP BY [QP ID])"));
        QVERIFY2(sizes == QLatin1String("0") || sizes == QLatin1String("1"), qPrintable(sizes));
        const int scheduled = db_->scalar(QStringLiteral("SELECT COUNT(DISTINCT [QP ID]) FROM [Audit]")).toInt();
        if (scheduled > 0 && scheduled < Processes)
            ++midway;
    }
    // The kills fell while audits were being written, not only around it.
    QVERIFY2(midway >= 3, qPrintable(QString::number(midway)));
}

void TestScheduleConcurrency::savesDuringSchedulingGoInWholeOrAreKept()
{
    QVERIFY(dba::OpenConnection(QStringLiteral("DBQ=") + db_->path(), QString()));
    QProcess child;
    QVERIFY2(startChild(child), child.readAllStandardError().constData());

    constexpr int Saves = 30;
    int told = 0;
    // The child starts each round by deleting its audits, so a single look
    // may fall between two rounds: the most seen at any look counts.
    int scheduled = 0;
    for (int i = 1; i <= Saves; ++i) {
        const QString text = QStringLiteral("save %1").arg(i);
        const auto save = [&](platform::Connection& c) {
            c.Execute(QStringLiteral("UPDATE [Quality Procedures] SET [Title] = '%1' WHERE [ID] = 1").arg(text));
            c.Execute(QStringLiteral("INSERT INTO [Updates] ([QP ID], [Type], [Details]) VALUES (1, 'P', '%1')").arg(text));
        };
        QString error = vrn_changes::WriteInOneTransaction(save);
        // Told: the user presses O.K. again with the same edits.
        for (int again = 0; again < 3 && error == QString(dba::AnotherUserIsWriting); ++again) {
            ++told;
            error = vrn_changes::WriteInOneTransaction(save);
        }
        QVERIFY2(error.isEmpty(), qPrintable(text + QStringLiteral(": ") + error));
        // Through the connection that saves, which waits for the lock.
        const platform::RecordsetPtr count =
            dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM [Audit]"));
        scheduled = std::max(scheduled, dba::ToLong(count->Value(0), QStringLiteral("COUNT")));
        QTest::qSleep(15);
    }
    child.kill();
    QVERIFY(testsupport::WaitToEnd(child));
    dba::DBAConnection->Close();

    // Every save whole: its title and its one amendment-log row.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Title] FROM [Quality Procedures] WHERE [ID] = 1")),
             QStringLiteral("save %1").arg(Saves));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates] WHERE [Details] LIKE 'save %'")),
             QString::number(Saves));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(DISTINCT [Details]) FROM [Updates] WHERE [Details] LIKE 'save %'")),
             QString::number(Saves));
    // The other program was scheduling all along.
    QVERIFY(scheduled > 0);
    qInfo("saves told to try again: %d of %d", told, Saves);
}

namespace {

// A main of its own, for the child's scheduling mode; registered as the
// other tests' mains are.
int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--schedule")
        return scheduleForever(QString::fromLocal8Bit(argv[2]));
    TestScheduleConcurrency test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

[[maybe_unused]] const bool added = testmain::Add(__FILE__, run);

} // namespace

#include "tst_schedule_concurrency.moc"
