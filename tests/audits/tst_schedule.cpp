// The audit schedule without its window: where a plan starts, which month an
// audit falls into, the lines, the totals with their colours, and the moves
// and auditor changes with the rights they need.
#include "app/runstate.h"
#include "audits/schedule.h"
#include "core/services.h"
#include "core/state.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QLocale>
#include <QTest>

using namespace vrn_audits;

namespace {
// Seconds are left at zero, so a date built here and stored as text ends in ":00", as the expected
// strings of the move test do.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test. A row
// therefore starts with a new database copy and can use audit 1 again without meeting the one an
// earlier row inserted.
class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void planStart_data();
    void planStart();
    void planStartWhenTheAuditsCannotBeRead();
    void columns_data();
    void columns();
    void lineShowsOnlyItsTwelveMonths();
    void totals_data();
    void totals();
    void moveClampsToTheMonthsEnd_data();
    void moveClampsToTheMonthsEnd();
    void changesNeedTheirRights();
    void auditorChange();

private:
    void addAudit(int id, int process, const QDateTime& date, const QString& auditor, bool complete = false);
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
    // Set up by init() and released by cleanup(). addAudit() and scalar() use it unchecked, so
    // they can only be called in between.
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

// Sets what the expected values rest on: both rights granted, today fixed at 10 March 2026, 09:30,
// and four processes. Only 5 and 8 are both approved and not drafts; 8 has an audit frequency of
// 0. A change to the clock or to these rows shifts the results of several tests.
void TestSchedule::init()
{
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    vrn_users::AccessFlags.eScheduledAudits = true;
    vrn_users::AccessFlags.eAuditor = true;
    vrn_main::InstallClock([] { return at(2026, 3, 10, 9, 30); });
    db_->exec(QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title], [Approved], [Draft], [Audit Frequency]) VALUES "
        "(5, 'Purchasing', 1, 0, 12), (6, 'Draft one', 1, 1, 12), (7, 'Unapproved', 0, 0, 12), "
        "(8, 'Never audited', 1, 0, 0)"));
}

void TestSchedule::cleanup()
{
    db_.reset();
    vrn_main::InstallClock({});
    vrn_main::ResetRunState();
}

// The values go straight into the SQL text, so an auditor name with an apostrophe would end its
// literal early; such a name needs its quote doubled by the caller. The ID is given rather than
// generated so that a test can address the audit afterwards.
void TestSchedule::addAudit(int id, int process, const QDateTime& date, const QString& auditor, bool complete)
{
    db_->exec(QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID], [Audit Date], [Auditor], [Audit Complete]) "
                             "VALUES (%1, %2, '%3', '%4', %5)")
                  .arg(id)
                  .arg(process)
                  .arg(date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), auditor)
                  .arg(complete ? 1 : 0));
}

// Process 0 stands for a record without an open audit. An earliest audit in the past or in the
// current month gives the start, cut to midnight: 15 March 2007 14:00 becomes 15 March 2007 00:00.
// One in a later month leaves the start at today, also at midnight.
void TestSchedule::planStart_data()
{
    QTest::addColumn<int>("process");
    QTest::addColumn<QDateTime>("earliest");
    QTest::addColumn<QDateTime>("start");
    QTest::newRow("no open audit") << 0 << QDateTime() << at(2026, 3, 10);
    QTest::newRow("earliest in the past") << 5 << at(2007, 3, 15, 14, 0) << at(2007, 3, 15);
    QTest::newRow("earliest later this month") << 5 << at(2026, 3, 25) << at(2026, 3, 25);
    QTest::newRow("earliest in a later month") << 5 << at(2026, 5, 2) << at(2026, 3, 10);
    QTest::newRow("process not approved") << 7 << at(2007, 3, 15) << at(2026, 3, 10);
    QTest::newRow("process never audited") << 8 << at(2007, 3, 15) << at(2026, 3, 10);
}

// The earliest open audit alone decides. In the rows for processes 7 and 8 it falls on 15 March
// 2007, and process 5 has an open audit on 15 May 2007, yet the expected start is today and not
// that later audit.
void TestSchedule::planStart()
{
    QFETCH(int, process);
    QFETCH(QDateTime, earliest);
    QFETCH(QDateTime, start);
    if (process) {
        addAudit(1, process, earliest, QStringLiteral("Ann"));
        addAudit(2, 5, earliest.addMonths(2), QStringLiteral("Ann"));
    }
    // Its date lies before every open audit in the rows, so a query that dropped the condition
    // passed in could not return the expected start unnoticed.
    addAudit(3, 5, at(2001, 1, 1), QStringLiteral("Ann"), true); // complete: not in the plan
    QCOMPARE(ScheduleStartDate(QStringLiteral("[Audit Complete] = False")), start);
}

// The unknown column makes the query fail. The fallback is one month before the fixed today, 10
// February 2026, and the user is told. Only the last message is compared, which leaves room for
// others before it.
void TestSchedule::planStartWhenTheAuditsCannotBeRead()
{
    platform::ScopedScriptedPrompter prompter;
    QCOMPARE(ScheduleStartDate(QStringLiteral("[No Such Column] = 1")), at(2026, 2, 10));
    QCOMPARE(prompter->messages().last(),
             QStringLiteral("Could not calculate starting date for Audit Plan.  VORN will start the Audit Plan from "
                            "last Month."));
}

// Columns count calendar months from 1 to 12, and 0 means outside the plan. Days play no part:
// with a start of 15 March 2007, an audit on 1 March is still in column 1, and one on 29 February
// 2008 at 23:59 is in column 12.
void TestSchedule::columns_data()
{
    QTest::addColumn<QDateTime>("audit");
    QTest::addColumn<int>("column");
    QTest::newRow("start month") << at(2007, 3, 1) << 1;
    QTest::newRow("eleven months on") << at(2008, 2, 29, 23, 59) << 12;
    QTest::newRow("twelve months on: next year's March") << at(2008, 3, 1) << 0;
    QTest::newRow("thirteen months on") << at(2008, 4, 20) << 0;
    QTest::newRow("the month before") << at(2007, 2, 28) << 0;
}

void TestSchedule::columns()
{
    QFETCH(QDateTime, audit);
    QFETCH(int, column);
    const QDateTime start = at(2007, 3, 15);
    QCOMPARE(ScheduleColumn(start, audit), column);
    // The month's name in the user's language, cut to three letters.
    const auto label = [](int month, const char* year) {
        return QLocale().monthName(month, QLocale::LongFormat).left(3) + QLatin1Char('-') + QLatin1String(year);
    };
    // Column 1 is the start month itself, so column 12 is eleven months on and its label carries
    // the next year: March 2007 gives February 2008.
    QCOMPARE(ScheduleMonthLabel(start, 1), label(3, "07"));
    QCOMPARE(ScheduleMonthLabel(start, 12), label(2, "08"));
}

void TestSchedule::lineShowsOnlyItsTwelveMonths()
{
    db_->exec(QStringLiteral("UPDATE [Quality Procedures] SET [Title] = 'Buy & Sell<Br>Goods' WHERE [ID] = 5"));
    const QDateTime start = at(2026, 3, 1);
    addAudit(1, 5, at(2026, 2, 20), QStringLiteral("Ann"));  // before the plan: left out, the rest still placed
    addAudit(2, 5, at(2026, 4, 2), QStringLiteral("Ann"));
    addAudit(3, 5, at(2026, 4, 28), QStringLiteral("?"));    // same month, later: holds the cell
    addAudit(4, 5, at(2027, 4, 5), QStringLiteral("Bea"));   // next year's April: not on this year's cell
    addAudit(5, 5, at(2027, 2, 5), QStringLiteral("Bea"));
    addAudit(6, 5, at(2026, 6, 5), QStringLiteral("Cy"), true); // complete: not shown, it is the last audit
    const std::vector<dba::QualityProceduresRecord> processes = ScheduledProcesses();
    QCOMPARE(processes.size(), std::size_t(2)); // 5 and 8: approved and not draft
    const ScheduleLine line = ReadScheduleLine(processes[0], start);
    // The ampersand is doubled, which is how Qt widget captions show a plain one, and the line
    // break tag becomes a space.
    QCOMPARE(line.title, QStringLiteral("Buy && Sell Goods"));
    QCOMPARE(line.processId, 5);
    QVERIFY(line.hasAudits);
    QCOMPARE(line.lastAuditColumn, -8.0); // June is nine months behind March's column 1
    QStringList cells;
    for (const ScheduleCell& c : line.cells)
        cells << (c.auditId ? QStringLiteral("%1:%2").arg(c.auditId).arg(c.auditor) : QStringLiteral("-"));
    // April 2026 is column 2, where audit 3 on the 28th replaces audit 2 on the 2nd. February 2027
    // is column 12. Audits 1, 4 and 6 appear nowhere.
    QCOMPARE(cells.join(QLatin1Char(' ')), QStringLiteral("- 3:? - - - - - - - - - 5:Bea"));
    QVERIFY(!ReadScheduleLine(processes[1], start).hasAudits);
}

// The average is the total divided by twelve in whole numbers: 30 gives 2, 11 gives 0. A month at
// the average is blue; below it the colour moves towards green, above it towards red, which is
// full at twice the average. With an average of 4 each audit of difference is worth 255 / 4 =
// 63.75, so a month of 3 has green 64 and blue 191. With an average of 0 an empty month is blue
// and any other red.
void TestSchedule::totals_data()
{
    using Counts = std::array<int, ScheduleColumns>;
    using Colours = std::array<MonthColour, ScheduleColumns>;
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<Colours>("colours");
    QTest::addColumn<QString>("caption");
    const MonthColour blue{0, 0, 255}, green{0, 255, 0}, red{255, 0, 0}, half{0, 128, 127};
    // 30 audits, average 2: the factor 127.5 makes the month of 1 a half step, rounded to even.
    QTest::newRow("30 audits") << Counts{2, 0, 1, 5, 2, 2, 2, 2, 2, 2, 2, 8}
                               << Colours{blue, green, half, red, blue, blue, blue, blue, blue, blue, blue, red}
                               << QStringLiteral("Total Audits: 30 (Average: 2)");
    QTest::newRow("11 audits, average 0") << Counts{1, 0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0}
                                          << Colours{red, blue, red, red, red, red, red, red, red, red, red, blue}
                                          << QStringLiteral("Total Audits: 11 (Average: 0)");
    QTest::newRow("48 audits, average 4") << Counts{4, 3, 5, 6, 2, 0, 4, 4, 4, 4, 4, 8}
                                          << Colours{blue, MonthColour{0, 64, 191}, MonthColour{64, 0, 191},
                                                     MonthColour{128, 0, 127}, MonthColour{0, 128, 127}, green,
                                                     blue, blue, blue, blue, blue, red}
                                          << QStringLiteral("Total Audits: 48 (Average: 4)");
}

void TestSchedule::totals()
{
    using Counts = std::array<int, ScheduleColumns>;
    using Colours = std::array<MonthColour, ScheduleColumns>;
    QFETCH(Counts, counts);
    QFETCH(Colours, colours);
    QFETCH(QString, caption);
    const ScheduleTotals t = CalcScheduleTotals(counts);
    for (int c = 0; c < ScheduleColumns; ++c) {
        const MonthColour& got = t.colours[std::size_t(c)];
        const MonthColour& want = colours[std::size_t(c)];
        // The message counts months from 1, as the plan's columns do, and gives the colour
        // received, since a failed comparison alone would not show it.
        QVERIFY2(got == want, qPrintable(QStringLiteral("month %1: %2,%3,%4").arg(c + 1).arg(got.red).arg(got.green)
                                            .arg(got.blue)));
    }
    QCOMPARE(t.caption, caption);
}

// The day is cut to the length of the target month, and the time of day is kept. A move of two
// months is made in one step from the original date: 31 January gives 31 March, where going
// through February would have left the 28th.
void TestSchedule::moveClampsToTheMonthsEnd_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("stored");
    QTest::newRow("31 Jan, one on") << at(2026, 1, 31, 10, 15) << 1 << QStringLiteral("2026-02-28 10:15:00");
    QTest::newRow("31 Jan leap year, one on") << at(2028, 1, 31) << 1 << QStringLiteral("2028-02-29 00:00:00");
    QTest::newRow("31 Jan, two on") << at(2026, 1, 31, 10, 15) << 2 << QStringLiteral("2026-03-31 10:15:00");
    QTest::newRow("31 Mar, one back") << at(2026, 3, 31) << -1 << QStringLiteral("2026-02-28 00:00:00");
    QTest::newRow("31 May, one on") << at(2026, 5, 31) << 1 << QStringLiteral("2026-06-30 00:00:00");
    QTest::newRow("30 Nov, two on, next year") << at(2026, 11, 30) << 2 << QStringLiteral("2027-01-30 00:00:00");
}

void TestSchedule::moveClampsToTheMonthsEnd()
{
    QFETCH(QDateTime, from);
    QFETCH(int, months);
    QFETCH(QString, stored);
    addAudit(1, 5, from, QStringLiteral("Ann"));
    QCOMPARE(MoveScheduledAudit(1, months), ScheduleChange::Done);
    QCOMPARE(scalar(QStringLiteral("SELECT [Audit Date] FROM [Audit] WHERE [ID] = 1")), stored);
}

// A refusal changes nothing and shows no message, whereas a missing audit is reported to the user.
void TestSchedule::changesNeedTheirRights()
{
    addAudit(1, 5, at(2026, 1, 31), QStringLiteral("Ann"));
    // Date and auditor are joined into one text so that a single comparison covers both columns.
    const QString before = scalar(QStringLiteral("SELECT [Audit Date] || [Auditor] FROM [Audit]"));
    platform::ScopedScriptedPrompter prompter;
    vrn_users::AccessFlags.eScheduledAudits = false;
    // The auditor right is still granted here, which shows that it does not stand in for the
    // scheduling right when an audit is moved.
    QCOMPARE(MoveScheduledAudit(1, 1), ScheduleChange::Refused);
    vrn_users::AccessFlags.eAuditor = false;
    QCOMPARE(SetScheduledAuditor(1, QStringLiteral("Bea")), ScheduleChange::Refused);
    QCOMPARE(scalar(QStringLiteral("SELECT [Audit Date] || [Auditor] FROM [Audit]")), before);
    QVERIFY(prompter->requests.empty());

    // Both rights must be back before the calls for audit 2, which does not exist; otherwise they
    // would end as refused and never reach the search for the record.
    vrn_users::AccessFlags.eScheduledAudits = vrn_users::AccessFlags.eAuditor = true;
    QCOMPARE(MoveScheduledAudit(2, 1), ScheduleChange::NotFound);
    QCOMPARE(SetScheduledAuditor(2, QStringLiteral("Bea")), ScheduleChange::NotFound);
    QCOMPARE(prompter->messages(), QStringList(2, QStringLiteral("Could not find audit record to change")));
}

// The list holds only users marked as auditors, in name order and not in order of insertion; ADMIN
// comes with the template. The name with an apostrophe must reach the table intact, and setting it
// a second time is reported as unchanged.
void TestSchedule::auditorChange()
{
    addAudit(1, 5, at(2026, 4, 1), QStringLiteral("?"));
    db_->exec(QStringLiteral("INSERT INTO [User] ([Name], [Auditor]) VALUES ('Zoe', 1), ('Bea O''Neil', 1), "
                             "('Cy', 0)"));
    QCOMPARE(AuditorNames(), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("Bea O'Neil"), QStringLiteral("Zoe")}));
    QCOMPARE(SetScheduledAuditor(1, QStringLiteral("Bea O'Neil")), ScheduleChange::Done);
    QCOMPARE(scalar(QStringLiteral("SELECT [Auditor] FROM [Audit] WHERE [ID] = 1")), QStringLiteral("Bea O'Neil"));
    QCOMPARE(SetScheduledAuditor(1, QStringLiteral("Bea O'Neil")), ScheduleChange::Unchanged);
}

// Runs the tests without a GUI application. The moc include that follows is needed because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
