// The audit plans, the auditor list and the overdue audits, published on a
// small audit programme with a fixed today (10 March 2026): the scheduling of
// the approved processes, the pages against golden files, auditor names that
// would break page names or statements.
#include "../publish/publishfixture.h"
#include "audits/plans.h"
#include "core/registry.h"
#include "core/services.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/run.h"
#include "publish/seed.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QLocale>
#include <QTest>

using namespace vrn_audits;

class TestPlans : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void publishSchedulesAndWritesPages();
    void schedulingIsToldAsItEnded_data();
    void schedulingIsToldAsItEnded();
    void unreadProcessLeavesThePlanIncomplete();
    void auditorTokens_data();
    void auditorTokens();
    void auditorNamesStayOutOfStatements();

private:
    void exec(const QString& sql) const { site_->db().exec(sql); }
    QString scalar(const QString& sql) const { return site_->db().scalar(sql); }
    static bool publishAuditSections();
    std::unique_ptr<publishtest::Site> site_;
};

namespace {
const QString Robertson1 = QStringLiteral("Robertson/A");
const QString Robertson2 = QStringLiteral("Robertson..B");
const QString OBrien = QStringLiteral("O'Brien");
} // namespace

void TestPlans::init()
{
    site_ = std::make_unique<publishtest::Site>();
    vrn_main::InstallClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 30)); });
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    publish::PublishRun.QuietPublish = true;
    QVERIFY(publish::EnsureOutputLayout());
    RegisterPlanPages(vrn_main::Features());

    // Status IDs above 100, as an ordinary database has them.
    exec(QStringLiteral("DELETE FROM [Groups] WHERE [Group Type]='AST'"));
    exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                        "(250, 'Passed', 'AST', 'images/passed.gif'), (101, 'Planned <new>', 'AST', 'images/plan.gif')"));
    QVERIFY(site_->placePictures({QStringLiteral("images/passed.gif"), QStringLiteral("images/plan.gif")}));
    exec(QStringLiteral("INSERT INTO [User] ([Name], [Full Name], [Auditor], [Title]) VALUES "
                        "('Robertson/A', 'Ann Robertson', 1, 'Lead <auditor>'), "
                        "('Robertson..B', 'Bob Robertson', 1, 'Auditor'), "
                        "('O''Brien', 'Cy O''Brien', 1, 'Buyer'), "
                        "('Former', 'Dee Former', 0, 'Retired')"));
    // 1: audited every three months, no audit yet. 2: every six months, an
    // overdue audit opens the window in December. 3: every two months, its
    // last audit long enough ago that the next lies before today. 4: yearly,
    // audited late in the window's last month and today. 5: a draft.
    exec(QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title], [Approved], [Audit Frequency], [Draft]) VALUES "
        "(1, 'Goods in', 1, 3, 0), (2, 'Purchasing & <supply>', 1, 6, 0), (3, 'Calibration', 1, 2, 0), "
        "(4, 'Training', 1, 12, 0), (5, 'Draft process', 0, 0, 1), (6, 'Not audited', 1, 0, 0)"));
    exec(QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date], [Audit Complete], [Status]) VALUES "
        "(10, 2, 'O''Brien', '2025-12-20 00:00:00', 0, 101), "
        "(11, 2, 'Robertson/A', '2026-01-15 00:00:00', 1, 250), "
        "(12, 2, 'Robertson..B', '2026-03-02 00:00:00', 1, 250), "
        "(13, 2, '?', '2026-03-25 00:00:00', 0, 101), "
        "(14, 3, 'robertson/a', '2025-12-22 00:00:00', 1, 250), "
        "(15, 4, 'Robertson/A', '2026-11-28 00:00:00', 0, 101), "
        "(16, 4, 'O''Brien', '2026-03-10 00:00:00', 0, 101), "
        "(17, 5, 'Former', '2026-03-09 00:00:00', 0, 101)"));
    exec(QStringLiteral("INSERT INTO [Notification Log] ([Recipient], [Date], [Success], [MsgType], [Item ID]) "
                        "VALUES ('O''Brien', '2026-01-05 06:00:00', 1, 4, 10)"));
}

void TestPlans::cleanup()
{
    vrn_main::Features().Clear();
    vrn_main::InstallClock({});
    site_.reset();
    QLocale::setDefault(QLocale::system());
}

// A run of the audit plan, overdue audits and auditor list sections.
bool TestPlans::publishAuditSections()
{
    publish::RepublishFlags.RepublishAuditPlan = true;
    publish::RepublishFlags.RepublishOverdueAudits = true;
    publish::RepublishFlags.RepublishAuditorList = true;
    return publish::PublishQualitySystem(false, false) && publish::PublishRun.PublishErrors.isEmpty();
}

void TestPlans::publishSchedulesAndWritesPages()
{
    // The plan's month pages are named and headed by the month names of the
    // locale ("a_mar.html", "Sept"); the golden pages hold the UK ones. The
    // other tests run in the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(publishAuditSections());
    QVERIFY(prompter->messages().isEmpty());

    // The window runs from 20 December 2025 to the end of November 2026.
    // Goods in: from a month ago, every three months. Purchasing: six months
    // after its latest audit. Calibration: February would lie before today, so
    // the two-monthly rhythm goes on from April. Training: its latest audit is
    // in the last month.
    const QString made = QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT [QP ID] || '@' || substr([Audit Date], 1, 10) "
                                        "|| [Auditor] || [Status] || [Audit Complete] AS x FROM [Audit] WHERE [ID] > 17 "
                                        "ORDER BY [QP ID], [Audit Date])");
    const QString expected = QStringLiteral(
        "1@2026-05-10?1010 1@2026-08-10?1010 1@2026-11-10?1010 2@2026-09-25?1010 "
        "3@2026-04-22?1010 3@2026-06-22?1010 3@2026-08-22?1010 3@2026-10-22?1010");
    QCOMPARE(scalar(made), expected);
    QVERIFY(!publish::RepublishFlags.RepublishAuditPlan);

    const QString out = site_->out() + QLatin1Char('/');
    for (int month = 1; month <= 12; ++month) {
        const QString page = out + QStringLiteral("audit/a_%1.html").arg(QLocale().monthName(month, QLocale::ShortFormat).toLower());
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
    }
    for (const QString& name : {Robertson1, Robertson2, OBrien}) {
        QVERIFY2(QFileInfo::exists(AuditorPlanPath(name)), qPrintable(name));
        QVERIFY2(QFileInfo::exists(AuditorFramePath(name)), qPrintable(name));
    }
    QVERIFY(QFileInfo::exists(out + QStringLiteral("toolbars/f_auditp.html")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("toolbars/f_adtrs.html")));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("toolbars/f_overdue.html")));
    // One plan per auditor (the template's administrator is one), none outside the audit folder.
    QCOMPARE(publishtest::filesBelow(out + QStringLiteral("audit")).filter(QStringLiteral("auditor_")),
             QStringList({"auditor_admin.html", "auditor_o_27brien.html", "auditor_robertson_2e_2eb.html",
                          "auditor_robertson_2fa.html"}));

    const QStringList goldens = {"audit/auditp.html", "audit/a_mar.html", "audit/a_jan.html",
                                 "audit/auditors.html", "documents/overdue.html"};
    for (const QString& page : goldens)
        publishtest::compareGolden(out + page, QStringLiteral("audits/golden/") + QFileInfo(page).fileName());
    publishtest::compareGolden(AuditorPlanPath(Robertson1), QStringLiteral("audits/golden/auditor_a.html"));

    // The same day again: nothing more to schedule.
    QVERIFY(publishAuditSections());
    QCOMPARE(scalar(made), expected);
}

// The run schedules before its first section and again with the plan: what
// it says of a process is what became of it in the end.
void TestPlans::schedulingIsToldAsItEnded_data()
{
    QTest::addColumn<bool>("refusedAgain");
    QTest::newRow("scheduled by the later pass") << false;
    QTest::newRow("refused by both passes") << true;
}

void TestPlans::schedulingIsToldAsItEnded()
{
    QFETCH(bool, refusedAgain);
    platform::ScopedScriptedPrompter prompter;
    exec(QStringLiteral("CREATE TRIGGER [Refuse] BEFORE INSERT ON [Audit] WHEN NEW.[QP ID] = 3 "
                        "BEGIN SELECT RAISE(ABORT, 'refused by a trigger'); END"));
    publish::PublishRun.PublishErrors.clear();
    ScheduleNextAudits();
    QCOMPARE(publish::PublishRun.PublishErrors.filter(QStringLiteral("process 3 could not")).size(), 1);
    if (!refusedAgain)
        exec(QStringLiteral("DROP TRIGGER [Refuse]"));
    PublishAuditPlan2(QString());

    const QStringList told = publish::PublishRun.PublishErrors.filter(QStringLiteral("could not be scheduled"));
    const QString audits = scalar(QStringLiteral("SELECT COUNT(*) FROM [Audit] WHERE [QP ID] = 3 AND [ID] > 17"));
    if (refusedAgain) {
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(QStringLiteral("The audits of process 3 could not be scheduled: "))
                     && told[0].contains(QStringLiteral("refused by a trigger")),
                 qPrintable(told[0]));
        QCOMPARE(audits, QStringLiteral("0"));
    } else {
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
        QCOMPARE(audits, QStringLiteral("4"));
    }
}

// A planned process whose next audit cannot be read is not scheduled:
// which month its audit would fall in is not known, so no page of the plan
// may pass for whole.
void TestPlans::unreadProcessLeavesThePlanIncomplete()
{
    platform::ScopedScriptedPrompter prompter;
    exec(QStringLiteral("UPDATE [Quality Procedures] SET [Next Audit] = 'yesterday' WHERE [ID] = 1"));
    QVERIFY(!publishAuditSections());
    const QString errors = publish::PublishRun.PublishErrors.join(QLatin1Char('\n'));
    QStringList pages;
    for (int month = 1; month <= 12; ++month)
        pages << publish::GetFileName(publish::AuditFolder)
                     + QStringLiteral("a_%1.html").arg(QLocale().monthName(month, QLocale::ShortFormat).toLower());
    pages << publish::GetFileName(publish::AuditPlanPage);
    for (const QString& name : {Robertson1, Robertson2, OBrien})
        pages << AuditorPlanPath(name);
    for (const QString& page : std::as_const(pages)) {
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
        QVERIFY2(errors.contains(QStringLiteral("The page \"%1\" is incomplete").arg(QDir::toNativeSeparators(page))),
                 qPrintable(page + QStringLiteral("\n---\n") + errors));
    }
}

void TestPlans::auditorTokens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("token");
    QTest::newRow("slash") << Robertson1 << "robertson_2fa";
    QTest::newRow("dots") << Robertson2 << "robertson_2e_2eb";
    QTest::newRow("dots alone") << ".." << "_2e_2e";
    QTest::newRow("apostrophe, case") << OBrien << "o_27brien";
    QTest::newRow("a name like a token") << "robertson_2fa" << "robertson_5f2fa";
    QTest::newRow("non-ASCII") << QStringLiteral("Zoë") << "zo_c3_ab";
}

void TestPlans::auditorTokens()
{
    QFETCH(QString, name);
    QFETCH(QString, token);
    QCOMPARE(AuditorToken(name), token);
}

void TestPlans::auditorNamesStayOutOfStatements()
{
    exec(QStringLiteral("UPDATE [User] SET [Name] = 'x'' OR ''1''=''1' WHERE [Name] = 'Robertson..B'"));
    exec(QStringLiteral("UPDATE [Audit] SET [Auditor] = 'x'' OR ''1''=''1' WHERE [Auditor] = 'Robertson..B'"));
    testsupport::StatementLog log;
    QVERIFY(publishAuditSections());
    for (const QString& statement : log.statements())
        QVERIFY2(!statement.contains(QStringLiteral("Brien")) && !statement.contains(QStringLiteral("OR '")),
                 qPrintable(statement));
    // The name that would have opened the statement counts only its own audits.
    const QString list = site_->page(QStringLiteral("audit/auditors.html"));
    QVERIFY(list.contains(QStringLiteral("Bob Robertson</A></TD>\r\n   <TD>Auditor</TD>\r\n"
                                         "   <TD Align=center>1</TD>\r\n   <TD Align=center>0</TD>")));
    const QString plan = publishtest::readText(AuditorPlanPath(QStringLiteral("x' OR '1'='1")));
    QVERIFY(plan.contains(QStringLiteral("<H1>Audit Plan for x&#39; OR &#39;1&#39;=&#39;1</H1>")));
    QVERIFY(!plan.contains(QStringLiteral("Training")));
}

QTEST_GUILESS_MAIN(TestPlans)
#include "tst_plans.moc"
