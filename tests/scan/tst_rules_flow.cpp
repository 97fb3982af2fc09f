// The scan's rules on flow charts: how the items point to each other, the
// items of missing processes (repaired by asking the user) and item types.
#include "rulecase.h"
#include "rulerun.h"

#include <QTest>

using namespace scantest;

namespace {


const QString StartBroken = QStringLiteral(
    "The start reference has a non-existing 'Next' value or there are associated Yes/No references, when there "
    "should be none.<BR>");
const QString NotUsed = QStringLiteral("This record is not used with any other flow chart item");

// Processes 1 and 2. 1 starts the chart of process 1 and leads to 2, 3 and
// the end 4; 3's No answer is missing; nothing leads to 5; 6 starts process
// 2 without a next step; 7 and 8 belong to the missing process 9.
const QString Chart = QStringLiteral(
    "INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (1, 'Sales'), (2, 'Buying');\n"
    "INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (1, 'Box', 'FLO'), (2, 'Open', 'AST');\n"
    "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], [NextRef], [Start], "
    "[FlowChart Item Type]) VALUES "
    "(1, 1, 'Begin', 0, 0, 2, 1, 1), (2, 1, 'Step', 0, 0, 3, 0, 0), (3, 1, 'Ask', 4, 99, 0, 0, 2), "
    "(4, 1, 'End', 0, 0, 0, 0, 0), (5, 1, 'Stray', 0, 0, 4, 0, 0), (6, 2, 'Second', 0, 0, 0, 1, 0), "
    "(7, 9, '', 0, 0, 0, 0, 5), (8, 9, 'Lost <step>', 0, 0, 0, 0, 0);\n");

const QString ReferencesHeading =
    QStringLiteral(" <U>Flow Chart</U> records with non-existing references - Percentage effected: ");
const QString ProceduresHeading =
    QStringLiteral(" <U>Flow Chart</U> records with non-existing Quality Procedures - Percentage effected: ");

const QString Question = QStringLiteral(
    "A flow chart item was found with a non-existing Quality Procedure ID: 9\n\nDetails:  %1\n\n"
    "Flow Chart Item ID:  %2\n\nWould you like VORN to delete this record?\n"
    "(Or by pressing NO, you can select a procedure ID to assign to it.)");

} // namespace

class TestRulesFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitRuleTests(); }
    void init() { db_ = std::make_unique<RuleDatabase>(); }
    void cleanup() { db_.reset(); }
    void rule_data();
    void rule();
    void procedureRepair_data();
    void procedureRepair();
    void procedureQuestion();
    void failedLookupIsNotAFinding();

private:
    std::unique_ptr<RuleDatabase> db_;
};

void TestRulesFlow::rule_data()
{
    AddRuleColumns();

    QTest::addRow("references, fix 0")
        << "ScanFlowChartReferences" << Chart << false
        << Section(3, ReferencesHeading, QStringLiteral(" 37.5%"), Header60("Description", "Procedure ID"),
                   {tc("3") + td("Missing link to : , No ref of 99, ") + tc("1") + Fixed("-"),
                    tc("5") + td(NotUsed) + tc("1") + Fixed("-"), tc("6") + td(StartBroken) + tc("2") + Fixed("-")})
        << QStringList();
    // The missing 99 led to 5, the one step of its chart that nothing leads
    // to: 3's No leads there now, and both rows are repaired.
    QTest::addRow("references, fix 1")
        << "ScanFlowChartReferences" << Chart << true
        << Section(3, ReferencesHeading, QStringLiteral(" 37.5%"), Header60("Description", "Procedure ID"),
                   {tc("3") + td("Missing link to : , No ref of 99, ") + tc("1") + Fixed("YES"),
                    tc("5") + td(NotUsed) + tc("1") + Fixed("YES"),
                    tc("6") + td(StartBroken) + tc("2") + Fixed("SEE MEETING")})
        << QStringList{"+Agenda#1 1|(1) Flow chart records have broken links!|VORN|"
                       "Procedure ID: 2 - Flow Chart ID: 6\r\n",
                       "+Meeting#1", "~Flow Chart#3 [NoRef]=5"};

    // Steps deleted from the middle of charts by another program. Process 1:
    // 20 > 21 > (22 gone) > 23: 21 leads to 23, which nothing led to. Process
    // 2: the question 30's Yes led to 31 (gone), which led to 33, which 30's
    // No reaches as well: nothing shows where 31 led, and 30's Yes ends. Process
    // 3: two steps gone and two that nothing leads to: left to the meeting.
    const QString middles = QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (1, 'Sales'), (2, 'Buying'), (3, 'Paying');\n"
        "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], [NextRef], [Start]) VALUES "
        "(20, 1, 'a', 0, 0, 21, 1), (21, 1, 'b', 0, 0, 22, 0), (23, 1, 'd', 0, 0, 24, 0), (24, 1, 'e', 0, 0, 0, 0), "
        "(29, 2, 'p', 0, 0, 30, 1), (30, 2, 'q', 31, 32, 0, 0), (32, 2, 'n', 0, 0, 33, 0), (33, 2, 'end', 0, 0, 0, 0), "
        "(40, 3, 's', 0, 0, 41, 1), (41, 3, 'x', 0, 0, 42, 0), (43, 3, 'y', 0, 0, 44, 0), "
        "(44, 3, 'z', 0, 0, 45, 0), (46, 3, 'w', 0, 0, 0, 0);\n");
    QTest::addRow("references, steps gone from the middle")
        << "ScanFlowChartReferences" << middles << true
        << Section(6, ReferencesHeading, QStringLiteral(" 46.2%"), Header60("Description", "Procedure ID"),
                   {tc("21") + td("Missing link to : , , Next ref of 22") + tc("1") + Fixed("YES"),
                    tc("23") + td(NotUsed) + tc("1") + Fixed("YES"),
                    tc("30") + td("Missing link to : Yes ref of 31, , ") + tc("2") + Fixed("YES"),
                    tc("41") + td("Missing link to : , , Next ref of 42") + tc("3") + Fixed("SEE MEETING"),
                    tc("43") + td(NotUsed) + tc("3") + Fixed("SEE MEETING"),
                    tc("44") + td("Missing link to : , , Next ref of 45") + tc("3") + Fixed("SEE MEETING")})
        << QStringList{"+Agenda#1 1|(2) Flow chart records have broken links!|VORN|"
                       "Procedure ID: 3 - Flow Chart ID: 41\r\nProcedure ID: 3 - Flow Chart ID: 44\r\n",
                       "+Agenda#2 1|(1) Flow chart records are not linked to any other!|VORN|"
                       "Procedure ID: 3 - Chart ID: 43\r\n",
                       "+Meeting#1", "~Flow Chart#21 [NextRef]=23", "~Flow Chart#30 [YesRef]=0"};

    // A start with a Yes answer; a self-reference; a referrer in another
    // process's chart; a missing next step of an item nothing leads to is
    // reported once, as not referred to. Only broken items: one agenda item.
    const QString edges = QStringLiteral(
        "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], [NextRef], [Start]) VALUES "
        "(10, 1, 'a', 12, 0, 11, 1), (11, 1, 'b', 0, 0, 11, 0), (12, 1, 'c', 0, 0, 77, 0), "
        "(13, 1, 'd', 0, 0, 88, 0), (14, 1, 'e', 11, 0, 0, 0), (15, 2, 'f', 0, 0, 14, 0);\n");
    QTest::addRow("references, edges")
        << "ScanFlowChartReferences" << edges << false
        << Section(4, ReferencesHeading, QStringLiteral(" 66.7%"), Header60("Description", "Procedure ID"),
                   {tc("10") + td(StartBroken) + tc("1") + Fixed("-"),
                    tc("12") + td("Missing link to : , , Next ref of 77") + tc("1") + Fixed("-"),
                    tc("13") + td(NotUsed) + tc("1") + Fixed("-"), tc("15") + td(NotUsed) + tc("2") + Fixed("-")})
        << QStringList();
    const QString brokenOnly = QStringLiteral(
        "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], [NextRef], [Start]) VALUES "
        "(1, 1, 'a', 0, 0, 0, 1);\n");
    QTest::addRow("references, only broken")
        << "ScanFlowChartReferences" << brokenOnly << true
        << Section(1, ReferencesHeading, QStringLiteral(" 100%"), Header60("Description", "Procedure ID"),
                   {tc("1") + td(StartBroken) + tc("1") + Fixed("SEE MEETING")})
        << QStringList{"+Agenda#1 1|(1) Flow chart records have broken links!|VORN|Procedure ID: 1 - Flow Chart ID: 1\r\n",
                       "+Meeting#1"};

    QTest::addRow("procedures, report only")
        << "ScanFlowChartProcedures" << Chart << false
        << Section(2, ProceduresHeading, QStringLiteral(" 25%"), Header60("Text", "QP ID"),
                   {tc("7") + td("(No details)") + tc("9") + Fixed("-"),
                    tc("8") + td("Lost &lt;step&gt;") + tc("9") + Fixed("-")})
        << QStringList();

    // Item types: 0 is untested; a group of another list is no item type.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        QTest::addRow("item types, fix %d", fix)
            << "ScanFlowChartItemTypes" << Chart << fix
            << Section(2, QStringLiteral(" <U>Flow Chart</U> records with non-existing Groups - Percentage effected: "),
                       QStringLiteral(" 25%"), Header60("Text", "Item Type"),
                       {tc("3") + td("Ask") + tc("2") + Fixed(f), tc("7") + td("(No details)") + tc("5") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(2) Non-Existing Flow Chart Item Type|VORN|"
                                  "Procedure ID: 1 - Item Type: 2\r\nProcedure ID: 9 - Item Type: 5\r\n",
                                  "+Meeting#1"}
                    : QStringList());
    }
}

void TestRulesFlow::rule()
{
    QFETCH(QString, rule);
    QFETCH(QString, fixture);
    QFETCH(bool, fix);
    QFETCH(QString, section);
    QFETCH(QStringList, changes);
    CheckRule(rule, fixture, fix, section, changes);
    QCOMPARE(db_->prompter->requests.size(), std::size_t(0));
}

// Items 7 and 8 of the missing process 9, each answered in turn: Yes
// deletes; No asks for a process number, read as every typed number is: what
// is no whole number or names no process is refused, named and asked again;
// Cancel or an empty answer writes nothing.
void TestRulesFlow::procedureRepair_data()
{
    QTest::addColumn<QStringList>("answers"); // per item: "yes", or the texts typed after No ("/" between, "<cancel>")
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("refusals");
    const QString notANumber = QStringLiteral("Quality Procedure ID is not a number");
    const QString range = QStringLiteral("Quality Procedure ID must be a whole number from 1 to 2147483647");
    QTest::addRow("delete, then a process") << QStringList{"yes", "2"} << QStringList{"YES", "YES"}
                                            << QStringList{"-Flow Chart#7", "~Flow Chart#8 [Procedure ID]=2"}
                                            << QStringList();
    QTest::addRow("refused until a process") << QStringList{"12abc/2.5/3.5/٣/9/ 1 ", "<cancel>"}
                                             << QStringList{"YES", "No"}
                                             << QStringList{"~Flow Chart#7 [Procedure ID]=1"}
                                             << QStringList{notANumber, range, range,
                                                            QStringLiteral("Quality Procedure 3 not found."),
                                                            QStringLiteral("Quality Procedure 9 not found.")};
    QTest::addRow("letters, empty") << QStringList{"abc/<cancel>", ""} << QStringList{"No", "No"} << QStringList()
                                    << QStringList{notANumber};
    QTest::addRow("zero, 10,000 digits") << QStringList{"0/<cancel>", QString(10000, QLatin1Char('7')) + "/<cancel>"}
                                         << QStringList{"No", "No"} << QStringList() << QStringList{range, range};
}

void TestRulesFlow::procedureRepair()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, refusals);
    Seed(Chart);
    for (const QString& a : answers) {
        if (a == QLatin1String("yes")) {
            db_->prompter->answers.push_back(platform::Answer::Yes);
            continue;
        }
        db_->prompter->answers.push_back(platform::Answer::No);
        const QStringList typed = a.split(QLatin1Char('/'));
        for (const QString& t : typed)
            db_->prompter->inputs.push_back(t == QLatin1String("<cancel>") ? QString() : t);
        // Each answer but the last is refused: its box takes an answer of the queue.
        for (qsizetype i = 1; i < typed.size(); ++i)
            db_->prompter->answers.push_back(platform::Answer::OK);
    }
    const Picture before = TakePicture();
    const RuleOutcome out = RunRule(QStringLiteral("ScanFlowChartProcedures"), true);
    QCOMPARE(out.section,
             Section(2, ProceduresHeading, QStringLiteral(" 25%"), Header60("Text", "QP ID"),
                     {tc("7") + td("(No details)") + tc("9") + Fixed(cells[0]),
                      tc("8") + td("Lost &lt;step&gt;") + tc("9") + Fixed(cells[1])}));
    QCOMPARE(Changes(before, TakePicture()), changes);
    QCOMPARE(out.meetingId, 0);
    QStringList told = db_->prompter->messages();
    told.removeIf([](const QString& m) { return m.startsWith(QLatin1String("A flow chart item was found")); });
    QCOMPARE(told, refusals);
}

void TestRulesFlow::procedureQuestion()
{
    Seed(Chart);
    db_->prompter->answers = {platform::Answer::No, platform::Answer::Yes};
    db_->prompter->inputs = {QStringLiteral("2")};
    RunRule(QStringLiteral("ScanFlowChartProcedures"), true);
    const auto& r = db_->prompter->requests;
    QCOMPARE(r.size(), std::size_t(3));
    using K = platform::ScriptedPrompter::Kind;
    QCOMPARE(r[0].kind, K::Box);
    QCOMPARE(r[0].text, Question.arg(QStringLiteral("(No details)"), QStringLiteral("7")));
    QCOMPARE(r[0].title, QStringLiteral("Non-existing QP ID found"));
    QCOMPARE(r[0].buttons, platform::Buttons::YesNo);
    QCOMPARE(r[0].icon, platform::Icon::Question);
    QCOMPARE(r[1].kind, K::Input);
    QCOMPARE(r[1].text, QStringLiteral("Please enter a Quality Procedure ID to associate with this flow chart item."));
    QCOMPARE(r[1].title, QString());
    QCOMPARE(r[1].detail, QString());
    QCOMPARE(r[2].text, Question.arg(QStringLiteral("Lost <step>"), QStringLiteral("8")));
}

// A process lookup that fails with a database error asks nothing and
// changes nothing.
void TestRulesFlow::failedLookupIsNotAFinding()
{
    Seed(Chart + QStringLiteral("DROP TABLE [Quality Procedures];\n"));
    const Picture before = TakePicture();
    db_->prompter->clear();
    const RuleOutcome out = RunRule(QStringLiteral("ScanFlowChartProcedures"), true);
    QVERIFY2(out.section.contains(NotCheckedText()), qPrintable(out.section));
    for (const auto& r : db_->prompter->requests)
        QVERIFY2(r.title != QLatin1String("Non-existing QP ID found"), qPrintable(r.text));
    QCOMPARE(Changes(before, TakePicture()), QStringList());
}

QTEST_GUILESS_MAIN(TestRulesFlow)
#include "tst_rules_flow.moc"
