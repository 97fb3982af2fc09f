// The rule frame: the percentage of a heading, the rule bar over the rows, the
// report section and the rows whose reference test failed.
#include "data/meeting.h"
#include "platform/prompter.h"
#include "scan/frame.h"
#include "testsupport.h"

#include <QTest>

using namespace vrn_scan;

namespace {

// A progress bar that only writes down what it is told. Values and tips are kept in call order, so
// a test can compare the whole sequence and not just the last state.
struct RecordingBar : RuleProgress {
    QList<qint32> values;
    QStringList tips;
    int eventRuns = 0;
    void SetValue(qint32 percent) override { values << percent; }
    void SetToolTip(const QString& text) override { tips << text; }
    void LetEventsRun() override { ++eventRuns; }
};

} // namespace

// The slots that need a database open their own TemplateCopy, so rows inserted by one test are not
// there for the next.
class TestFrame : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once, before the first test function.
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void percentage_data();
    void percentage();
    void ruleBarOverTheRows();
    void sectionText();
    void refusedItemIsNamed_data();
    void refusedItemIsNamed();
    void failedTestIsNotAFinding();
    void knownRowsAnswerAsTheDatabase();
};

void TestFrame::percentage_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    // The expected texts carry a leading space when the figure is 1 or more. 1 of 3 gives "
    // 33.3%", while 1 of 1000 gives "0.1%" without it.
    QTest::newRow("third") << 1 << 3 << " 33.3%";
    QTest::newRow("all") << 3 << 3 << " 100%";
    // 1 of 16 is exactly 6.25%, a tie at one decimal. Half to even gives 6.2; rounding half up
    // would give 6.3.
    QTest::newRow("half to even") << 1 << 16 << " 6.2%";
    QTest::newRow("below one") << 1 << 1000 << "0.1%";
    // 1 of 3000 is 0.033%, which rounds to zero but still prints "0%". A count of 0, in the next
    // row, gives an empty text instead.
    QTest::newRow("rounds to nothing") << 1 << 3000 << "0%";
    QTest::newRow("no count") << 0 << 5 << "";
    // A total of 0 must give an empty text even with a count of 5, so that no division by zero
    // shows up in a heading.
    QTest::newRow("no total") << 5 << 0 << "";
    QTest::newRow("whole") << 1 << 2 << " 50%";
}

void TestFrame::percentage()
{
    QFETCH(int, count);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(PercentageAffected(count, total, 1), text);
}

void TestFrame::ruleBarOverTheRows()
{
    testsupport::TemplateCopy db;
    // Eight rows make steps of 12.5%, so every second step is a tie: 12.5 becomes 12, 37.5 becomes
    // 38, 62.5 becomes 62 and 87.5 becomes 88. The expected bar values pin half-to-even rounding
    // here as well.
    for (int i = 1; i <= 8; ++i)
        db.exec(QStringLiteral("INSERT INTO [Attendees] ([Meeting ID], [Name]) VALUES (%1, 'n')").arg(i));
    RecordingBar bar;
    ScanState scan;
    scan.RuleBar = &bar;
    RuleFrame f(scan, StandardHeader(QStringLiteral("A"), QStringLiteral("B")), QStringLiteral(" <U>X</U> x: "));
    f.ShowCounter(true);
    int seen = 0;
    f.Walk(dba::AttendeesTable(), QString(), QString(), [&](const dba::AttendeesRecord&) { ++seen; });
    QCOMPARE(seen, 8);
    QCOMPARE(bar.values, (QList<qint32>{12, 25, 38, 50, 62, 75, 88, 100}));
    QCOMPARE(bar.tips.first(), QStringLiteral("1 records of 8 - 12%"));
    QCOMPARE(bar.tips.last(), QString()); // cleared after the walk
    // Events run once for a row walked; clearing the tip afterwards adds no further run.
    QCOMPARE(bar.eventRuns, 8);
    QCOMPARE(f.Result(), QString()); // nothing faulty, nothing to say

    // An empty row set leaves the bar alone.
    RecordingBar other;
    scan.RuleBar = &other;
    RuleFrame g(scan, QString(), QString());
    // The eight rows are still in the table. It is the condition that leaves nothing to walk, and
    // the callback does nothing because it is not expected to run.
    g.Walk(dba::AttendeesTable(), QStringLiteral("[ID]<0"), QString(), [](const dba::AttendeesRecord&) {});
    QVERIFY(other.values.isEmpty());
}

void TestFrame::sectionText()
{
    testsupport::TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [Attendees] ([Meeting ID], [Name]) VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    const QString heading = QStringLiteral(" <U>Thing</U> records - Percentage effected: ");
    // The order matters. Both passes share one database, and the agenda count is expected to be 0
    // after the pass without repair and 1 after the one with it.
    for (const bool fix : {false, true}) {
        ScanState scan;
        scan.Fix = fix;
        RuleFrame f(scan, StandardHeader(QStringLiteral("Name"), QStringLiteral("M")), heading);
        f.Walk(dba::AttendeesTable(), QString(), QStringLiteral("[ID]"), [&](const dba::AttendeesRecord& r) {
            // Rows that return early still count in the total, so one faulty row of three gives
            // 33.3%.
            if (r.Name != QLatin1String("b"))
                return;
            // The text goes in raw and is stored escaped, as the check on [Details] after the loop
            // shows. The return value fills the FIXED cell: "SEE MEETING" with repair, "-"
            // without.
            const QString fixed = f.ToMeeting(QStringLiteral("Name <b> & ") + r.Name);
            // The two cells cover both sides of Cell: a filled value is escaped to &lt;i&gt;, an
            // empty one is replaced by the fallback text.
            f.Row({Centred(r.ID), Cell(QStringLiteral("<i>"), QStringLiteral("(No Name)")),
                   Cell(QString(), QStringLiteral("(No Name)"))},
                  fixed);
        });
        // The argument starts with a closing bracket because it follows "(" and the number of
        // faulty rows: one row gives the agenda title "(1) Things to look at".
        const QString out = f.Result(QStringLiteral(") Things to look at"));
        const QString expected =
            QStringLiteral("<H2>1 <U>Thing</U> records - Percentage effected:  33.3%</H2>\r\n"
                           "<TABLE WIDTH=100% BORDER=1>\r\n <TR>\r\n"
                           "  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER WIDTH=55%><B>Name</B></TD>"
                           "<TD ALIGN=CENTER><B>M</B></TD><TD WIDTH=5% ALIGN=CENTER><B>FIXED</B></TD>\r\n"
                           " </TR>\r\n <TR>\r\n"
                           "  <TD ALIGN=CENTER>2</TD><TD>&lt;i&gt;</TD><TD>(No Name)</TD><TD ALIGN=CENTER>%1</TD>\r\n"
                           " </TR>\r\n</TABLE>\r\n")
                .arg(fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-"));
        QCOMPARE(out, expected);
        // The meeting is created only when repairing; otherwise its ID stays 0.
        QCOMPARE(scan.MeetingID != 0, fix);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Agenda]")), fix ? "1" : "0");
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Title] || '|' || [Contributor] || '|' || [Details] FROM [Agenda]")),
             QStringLiteral("(1) Things to look at|VORN|Name &lt;b&gt; &amp; b\r\n"));
}

// Rows go to the scan meeting only once its item is there: where the
// database refuses the meeting or its item, the rows say so with its cause,
// and the scan has no meeting to show.
void TestFrame::refusedItemIsNamed_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("the meeting") << "Meeting";
    QTest::newRow("its agenda item") << "Agenda";
}

void TestFrame::refusedItemIsNamed()
{
    QFETCH(QString, table);
    testsupport::TemplateCopy db;
    // Database errors are shown through the prompter, so the scripted one has to be in place
    // before the refused insert.
    platform::ScopedScriptedPrompter prompter;
    db.exec(QStringLiteral("INSERT INTO [Attendees] ([Meeting ID], [Name]) VALUES (1, 'a'), (2, 'b')"));
    // The trigger aborts inserts into the one table named by the data row. Its message contains
    // "<now>" so that the test also sees the cause escaped in the report cell.
    db.exec(QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON [%1] BEGIN SELECT RAISE(ABORT, 'closed for <now>'); END")
                .arg(table));
    ScanState scan;
    scan.Fix = true;
    RuleFrame f(scan, QString(), QStringLiteral(" <U>Thing</U> records: "));
    f.Walk(dba::AttendeesTable(), QString(), QStringLiteral("[ID]"), [&](const dba::AttendeesRecord& r) {
        f.Row({Centred(r.ID)}, f.ToMeeting(r.Name));
    });
    const QString out = f.Result(QStringLiteral(") Things to look at"));
    QVERIFY2(!out.contains(SeeMeetingText), qPrintable(out));
    // Both rows must carry the refusal, not only the one whose insert failed first.
    QCOMPARE(out.count(QStringLiteral("<TD ALIGN=CENTER>No: its agenda item could not be added (closed for "
                                      "&lt;now&gt;)</TD>")),
             2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Agenda]")), QStringLiteral("0"));
    // The meeting is inserted before its agenda item. A refused item therefore leaves MeetingID
    // set, while a refused meeting leaves it at 0.
    QCOMPARE(scan.MeetingID != 0, table == QLatin1String("Agenda"));
}

void TestFrame::failedTestIsNotAFinding()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    ScanState scan;
    scan.Fix = true;
    RuleFrame f(scan, QString(), QStringLiteral(" <U>Thing</U> records: "));
    QCOMPARE(UserExists(QStringLiteral("ADMIN")), Found::Yes);
    // The apostrophe must reach the database properly quoted; otherwise the lookup would end as
    // Failed and not as No.
    QCOMPARE(UserExists(QStringLiteral("nobody's")), Found::No);
    const Found failed = RowExists(QStringLiteral("No Such Table"), QStringLiteral("[ID]=1"));
    QCOMPARE(failed, Found::Failed);
    QCOMPARE(prompter->messages().size(), 1); // the database's own text, as the accessors show it
    // Missing is true only for a proven absence. A failed lookup returns false and has its row ID,
    // here 7, noted for the report.
    QVERIFY(!f.Missing(failed, 7));
    QVERIFY(f.Missing(Found::No, 8));
    // Missing itself does not count a finding, not even for row 8. In sectionText it is the call
    // to Row that makes a row count.
    QCOMPARE(f.Count(), 0);
    QCOMPARE(f.Result(), QStringLiteral("<P>1 <U>Thing</U> records could not be checked (database error): 7</P>\r\n"));
    QCOMPARE(scan.MeetingID, 0);
}

// During a scan a reference by number is answered from the column's values:
// as the database itself answers, and after a change through the connection
// as the changed database answers.
void TestFrame::knownRowsAnswerAsTheDatabase()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    // The user IDs are text: '5' looks like a number, '07' has a leading zero and 'x' is no number
    // at all.
    db.exec(QStringLiteral("INSERT INTO [Updates] ([ID], [UserID], [QP ID], [Revision]) VALUES "
                           "(41, '5', 7, 2), (42, '07', -3, 2), (43, 'x', 7, 2)"));
    const QList<QPair<QString, QString>> asked = {
        {"Updates", "[ID]=41"},      {"Updates", "[ID]=44"},      {"Updates", "[QP ID]=-3"},
        {"Updates", "[QP ID] = 7"},  {"Updates", "[UserID]=5"},   {"Updates", "[UserID]=7"},
        {"Updates", "[Revision]=3"}, {"Updates", "[ID]=41 AND [Revision]=2"},
    };
    QList<Found> direct;
    for (const auto& [table, criteria] : asked)
        direct << RowExists(table, criteria);
    // The direct answers are pinned first, so the comparison inside the scope has a known base.
    // '5' matches 5, but '07' does not match 7, as the column compares as text.
    QCOMPARE(direct, (QList<Found>{Found::Yes, Found::No, Found::Yes, Found::Yes, Found::Yes, Found::No, Found::No,
                                   Found::Yes}));
    {
        KnownRowsScope scope;
        for (qsizetype i = 0; i < asked.size(); ++i)
            QVERIFY2(RowExists(asked[i].first, asked[i].second) == direct[i], qPrintable(asked[i].second));
        // The delete is made while the scope is still alive, after the same column has already
        // been asked about, so an answer kept from before would show up as a wrong Yes.
        dba::DBAConnection->Execute(QStringLiteral("DELETE FROM [Updates] WHERE [ID] = 41"));
        QCOMPARE(RowExists(QStringLiteral("Updates"), QStringLiteral("[ID]=41")), Found::No);
        // Row 41 was the only one with user '5', so the change must reach the values of [UserID]
        // too and not just those of [ID].
        QCOMPARE(RowExists(QStringLiteral("Updates"), QStringLiteral("[UserID]=5")), Found::No);
        // A column that is not there fails as the row query does.
        QCOMPARE(RowExists(QStringLiteral("Updates"), QStringLiteral("[No Such]=1")), Found::Failed);
    }
    // Only the lookup on the column that is not there raised a message; the others, inside and
    // outside the scope, raised none.
    QCOMPARE(prompter->messages().size(), 1);
}

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
