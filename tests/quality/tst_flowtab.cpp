// The flow-chart instructions of a process as the Flow tab reads and
// changes them: references typed as text, the one Start row, the colour
// marks, the button rule, adding on a branch and the preview's pages.
#include "../publish/publishfixture.h"
#include "core/state.h"
#include "pages/flowchart.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/seed.h"
#include "quality/flowtab.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace vrn_quality;

// Each test runs on a site that init() builds and cleanup() drops, so the expected values can name
// steps 1 to 3 and processes 7 and 8 outright. Where the program would open a dialog, the tests
// pass a lambda that receives the fresh row and a save callback, and so decide what the user types
// or whether he cancels. Results are read back from the database through scalar() and row(), not
// only from what the functions return. A slot ending in _data supplies the cases of the slot named
// before that ending.
class TestFlowTab : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of everything else. Qt Test calls init() and cleanup() around every single
    // data row, but calls a _data slot before init(), so site_ is still null there and the tables
    // must not touch the database.
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    // Dropping the site here, and not leaving it to the assignment in init(), means the old site
    // is gone before the next one is built: make_unique would otherwise construct the new one
    // while the old still lived.
    void cleanup() { site_.reset(); }

    void referenceValues_data();
    void referenceValues();
    void referenceRefusals_data();
    void referenceRefusals();
    void laterStartRowsAreDemoted();
    void colourMarks_data();
    void colourMarks();
    void buttonRule_data();
    void buttonRule();
    void addOnABranch_data();
    void addOnABranch();
    void addOnABranchOfAMissingRow();
    void addOnABranchOfAStepChangedMeanwhile_data();
    void addOnABranchOfAStepChangedMeanwhile();
    void firstIsKeptEvenWhenCancelled();
    void previewWritesChartListAndSlides();
    void pickerOffersEveryProcess();

private:
    QString scalar(const QString& sql) const { return site_->db().scalar(sql); }
    // Joins six columns into one string so that a single comparison covers the whole step; step 1
    // starts as "7|Order approved?|2|3|0|1". In SQL a NULL operand makes the whole chain NULL, so
    // an expected string with its zeros also shows that none of these columns was left null. For a
    // step that no longer exists the tests expect an empty string.
    QString row(qint32 id) const
    {
        return scalar(QStringLiteral("SELECT [Procedure ID] || '|' || [Text] || '|' || [YesRef] || '|' || [NoRef] "
                                     "|| '|' || [NextRef] || '|' || [Start] FROM [Flow Chart] WHERE [ID] = %1")
                          .arg(id));
    }
    // Owns the database and the output folder of the current test; set only between init() and
    // cleanup().
    std::unique_ptr<publishtest::Site> site_;
};

void TestFlowTab::init()
{
    site_ = std::make_unique<publishtest::Site>(QStringLiteral("[FC Cols] = 10, [FC Rows] = 20, [Scheme] = 'corporate'"));
    // The signed-in name matters later: new rows are expected to carry ANN in [UserID].
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    // Process 8 gets no steps here. It serves as the other process in the Start row test and as
    // the empty chart to which the First test adds.
    site_->db().exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Draft]) VALUES "
                                    "(7, 'Purchasing', 0), (8, 'Sales', 0)"));
    // Process 7: a question (1) whose Yes leads to a step (2) and No to an end (3).
    site_->db().exec(QStringLiteral(
        "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], [NextRef], [Start]) VALUES "
        "(1, 7, 'Order approved?', 2, 3, 0, 1), (2, 7, 'Place the order', 0, 0, 3, 0), (3, 7, 'File it', 0, 0, 0, 0)"));
}

void TestFlowTab::referenceValues_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value"); // "-" for none
    QTest::newRow("number") << "12" << "12";
    QTest::newRow("zero") << "0" << "0";
    QTest::newRow("blanks around") << " 7 " << "7";
    // A minus sign alone does not decide: -4 lies below the range, while "-0" in the next case is
    // simply 0 and is taken.
    QTest::newRow("negative") << "-4" << "-";
    QTest::newRow("minus zero") << "-0" << "0";
    QTest::newRow("half is no whole number") << "2.5" << "-";
    QTest::newRow("fraction is no whole number") << "3.6" << "-";
    // 0.001 must be refused and not rounded to 0, because 0 is a valid entry that means no
    // reference. "1e1" in the next case is exactly 10 and passes, so the notation is not what
    // counts.
    QTest::newRow("small fraction") << "1e-3" << "-";
    QTest::newRow("exponent of a whole number") << "1e1" << "10";
    QTest::newRow("empty") << "" << "-";
    QTest::newRow("text") << "abc" << "-";
    QTest::newRow("number then text") << "12a" << "-";
    // One above 2147483647, the largest signed 32-bit number, which the next case shows is still
    // taken.
    QTest::newRow("beyond 32 bits") << "2147483648" << "-";
    QTest::newRow("largest") << "2147483647" << "2147483647";
}

void TestFlowTab::referenceValues()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    const auto got = FlowRefValue(typed);
    // The optional is turned into text so that one column can hold both outcomes; "-" can never be
    // the text of a number, so it cannot hide a wrong value.
    QCOMPARE(got ? QString::number(*got) : QStringLiteral("-"), value);
}

void TestFlowTab::referenceRefusals_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: taken
    // The tail shared by the range messages. The caption is put in front, so a refusal for the No
    // box starts with "No must be a whole number".
    const QString whole = QStringLiteral(" must be a whole number from 0 to 2147483647");
    QTest::newRow("a step") << "Yes" << "2" << "";
    // Taken although no step 0 exists: 0 stands for no reference and is not looked up as a step.
    QTest::newRow("none") << "Next" << "0" << "";
    // The function is told only the caption and the text, not a process, and it accepts the blanks
    // around the number as well.
    QTest::newRow("a step of another process") << "No" << " 3 " << "";
    // 999 is within the range, so this refusal comes from looking the step up; it depends on
    // init() having filled only steps 1 to 3.
    QTest::newRow("no such step") << "Yes" << "999" << "Yes names no instruction: there is no instruction 999.";
    QTest::newRow("negative") << "No" << "-7" << QStringLiteral("No") + whole;
    QTest::newRow("half") << "Next" << "2.5" << QStringLiteral("Next") + whole;
    QTest::newRow("small fraction") << "Yes" << "1e-3" << QStringLiteral("Yes") + whole;
    QTest::newRow("beyond 32 bits") << "Yes" << "2147483648" << QStringLiteral("Yes") + whole;
    // Text that is no number at all gets a different message, without the caption. "2.5" is a
    // number, only not a whole one, and so gets the range message above.
    QTest::newRow("text") << "No" << "two" << "Value must be numeric!";
    QTest::newRow("empty") << "Next" << "" << "Value must be numeric!";
}

void TestFlowTab::referenceRefusals()
{
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QCOMPARE(FlowRefRefusal(caption, typed), refusal);
}

// Reading the rows of a chart also repairs it: the first Start row stays and the later ones lose
// their mark, both in the returned rows and in the database.
void TestFlowTab::laterStartRowsAreDemoted()
{
    // A second and third Start row, as First chosen twice would leave them.
    site_->db().exec(QStringLiteral("UPDATE [Flow Chart] SET [Start] = 1 WHERE [ID] IN (2, 3)"));
    // A Start row in another process. It has to survive the reading of process 7, which is why the
    // check further down expects "1,4" and not "1".
    site_->db().exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [Start]) "
                                    "VALUES (4, 8, 'Other process', 1)"));
    qint32 count = 0;
    const auto rows = ReadFlowChartRows(7, &count);
    QCOMPARE(count, 3);
    QCOMPARE(rows.size(), std::size_t(3));
    QCOMPARE(rows[0].ID, 1);
    QVERIFY(rows[0].Start);
    QVERIFY(!rows[1].Start && !rows[2].Start);
    // Asks the database itself, since the rows checked above could have been corrected in memory
    // only. Steps 2 and 3 have lost their mark; step 4 belongs to process 8 and keeps it.
    QCOMPARE(scalar(QStringLiteral("SELECT GROUP_CONCAT([ID]) FROM [Flow Chart] WHERE [Start] = 1")),
             QStringLiteral("1,4"));
    // The repair altered stored steps, so process 7 has to be listed as changed.
    QVERIFY(publish::RepublishFlags.ChangedProcesses.contains(7));

    // One Start row raises nothing.
    publish::RepublishFlags.RepublishFlowCharts = false;
    // The flag was cleared just before, so if either reading raised it the check below would show
    // it. By now both processes have exactly one Start row, which leaves nothing to repair.
    ReadFlowChartRows(7);
    ReadFlowChartRows(8);
    QVERIFY(!publish::RepublishFlags.RepublishFlowCharts);
    // An unknown process gives an empty list and no error; the count argument may be left out.
    QVERIFY(ReadFlowChartRows(99).empty());
}

// The texts come as the list shows them, with Next before No, unlike the Yes, No, Next order of
// row() and of the inserts. Swapping two columns here would still compile and quietly test
// something else.
void TestFlowTab::colourMarks_data()
{
    QTest::addColumn<QList<QStringList>>("rows"); // id, yes, next, no
    QTest::addColumn<QList<unsigned>>("marks");
    QTest::addColumn<int>("firstIncomplete");
    using L = QList<QStringList>;
    // A step without any reference gets all three marks, because nothing tells whether it was
    // meant as a question or as a plain step.
    const unsigned end = MissingYes | MissingNo | MissingNext;
    // A question needs Yes and No but no Next; a plain step needs only Next. Step 3 leads back to
    // step 1, since a chart that simply stopped would have an end point and so an incomplete row.
    QTest::newRow("complete chart")
        << L{{"1", "2", "0", "3"}, {"2", "0", "3", "0"}, {"3", "0", "1", "0"}} << QList<unsigned>{0, 0, 0} << -1;
    // firstIncomplete is a position counted from 0 and not a step number: step 2 is the second
    // row, hence 1. It is -1 when no row is incomplete.
    QTest::newRow("end point") << L{{"1", "0", "2", "0"}, {"2", "0", "0", "0"}} << QList<unsigned>{0, end} << 1;
    // One filled branch makes the row a question, so only the other branch is marked and Next is
    // not. Step 2 is incomplete too, but the first such row wins, hence 0.
    QTest::newRow("question without No")
        << L{{"1", "2", "0", "0"}, {"2", "0", "0", "0"}} << QList<unsigned>{MissingNo, end} << 0;
    QTest::newRow("question without Yes") << L{{"1", "0", "0", "2"}, {"2", "0", "1", "0"}}
                                          << QList<unsigned>{MissingYes, 0} << 0;
    // Step 1 points to a missing step 9 and gets its own mark, yet it does not count as
    // incomplete. The first incomplete row is therefore step 2, at position 1.
    QTest::newRow("dangling Next is not selected")
        << L{{"1", "0", "9", "0"}, {"2", "0", "0", "0"}} << QList<unsigned>{DanglingNext, end} << 1;
    // Yes and No numbers are never looked up.
    QTest::newRow("dangling Yes and No") << L{{"1", "8", "0", "9"}} << QList<unsigned>{0} << -1;
    // As the list shows it: "07" names no row.
    QTest::newRow("Next compared as shown") << L{{"1", "0", "07", "0"}, {"7", "0", "1", "0"}}
                                            << QList<unsigned>{DanglingNext, 0} << -1;
    QTest::newRow("empty list") << L{} << QList<unsigned>{} << -1;
}

void TestFlowTab::colourMarks()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<unsigned>, marks);
    QFETCH(int, firstIncomplete);
    std::vector<FlowRowTexts> texts;
    // Copies the four texts in the order of the table: number, Yes, Next, No.
    for (const QStringList& r : rows)
        texts.push_back({r[0], r[1], r[2], r[3]});
    const FlowColouring c = FlowChartColouring(texts);
    QCOMPARE(QList<unsigned>(c.marks.begin(), c.marks.end()), marks);
    QCOMPARE(c.firstIncomplete, firstIncomplete);
}

// Next decides first: once it is set, only the Next button stays, even when both branches are
// filled. With Next at 0, two filled branches leave Yes and No, and anything less leaves all three
// buttons.
void TestFlowTab::buttonRule_data()
{
    QTest::addColumn<QStringList>("row"); // yes, next, no
    QTest::addColumn<bool>("firstRow");
    QTest::addColumn<QString>("enabled"); // of Y, N, T (Next); F when First is disabled
    QTest::newRow("step") << QStringList{"0", "5", "0"} << false << "T";
    QTest::newRow("step with branches too") << QStringList{"3", "5", "4"} << false << "T";
    QTest::newRow("question") << QStringList{"3", "0", "4"} << false << "YN";
    // Yes is 3 but No is still 0, so the row may yet become either kind of step and no branch
    // button is taken away.
    QTest::newRow("half question") << QStringList{"3", "0", "0"} << false << "YNT";
    QTest::newRow("end point, first row") << QStringList{"0", "0", "0"} << true << "FYNT";
    // Texts that are not numbers count as empty references, so this row behaves like an end point.
    QTest::newRow("text counts as 0") << QStringList{"x", "y", "z"} << false << "YNT";
    // Any value other than 0 counts as set, negative ones included; a test for values above 0
    // would give "YNT" here.
    QTest::newRow("negative Next") << QStringList{"0", "-1", "0"} << false << "T";
}

void TestFlowTab::buttonRule()
{
    QFETCH(QStringList, row);
    QFETCH(bool, firstRow);
    QFETCH(QString, enabled);
    // The rule takes the step's number first and then Yes, Next, No, the order of the row column.
    // The number is the same in all cases; whether it is the first row is passed separately.
    const FlowButtonStates s = FlowButtonRule({QStringLiteral("1"), row[0], row[1], row[2]}, firstRow);
    QString got;
    // The letters are added in the fixed order F, Y, N, T, so the expected strings must be written
    // in that order too.
    if (s.disableFirst)
        got += QLatin1Char('F');
    if (s.yes)
        got += QLatin1Char('Y');
    if (s.no)
        got += QLatin1Char('N');
    if (s.next)
        got += QLatin1Char('T');
    QCOMPARE(got, enabled);
}

// The focus column says which branch button should come next. After Yes it is No, and the other
// way round, so that a question gets its second branch; if the new row already has that other
// branch filled, it is Next.
void TestFlowTab::addOnABranch_data()
{
    QTest::addColumn<int>("branch");
    QTest::addColumn<QString>("text");   // typed; empty: cancelled
    QTest::addColumn<int>("typedYes");
    QTest::addColumn<int>("typedNo");
    QTest::addColumn<QString>("selected"); // row 3 afterwards, %1 the new [ID]
    QTest::addColumn<int>("focus");
    QTest::newRow("yes") << int(BranchYes) << "Check stock" << 0 << 0 << "7|File it|%1|0|0|0" << int(BranchNo);
    // The new step has No set to 2, so the focus passes from the expected No button on to Next.
    QTest::newRow("yes, new row has a No") << int(BranchYes) << "Check stock" << 0 << 2 << "7|File it|%1|0|0|0"
                                           << int(BranchNext);
    QTest::newRow("no") << int(BranchNo) << "Check stock" << 0 << 0 << "7|File it|0|%1|0|0" << int(BranchYes);
    QTest::newRow("no, new row has a Yes") << int(BranchNo) << "Check stock" << 2 << 0 << "7|File it|0|%1|0|0"
                                           << int(BranchNext);
    QTest::newRow("next") << int(BranchNext) << "Check stock" << 0 << 0 << "7|File it|0|0|%1|0" << int(BranchNext);
    // Cancelling leaves step 3 as it was, but the focus still moves on to No, just as after a
    // saved step.
    QTest::newRow("cancelled yes") << int(BranchYes) << "" << 0 << 0 << "7|File it|0|0|0|0" << int(BranchNo);
    QTest::newRow("cancelled next") << int(BranchNext) << "" << 0 << 0 << "7|File it|0|0|0|0" << int(BranchNext);
}

void TestFlowTab::addOnABranch()
{
    QFETCH(int, branch);
    QFETCH(QString, text);
    QFETCH(int, typedYes);
    QFETCH(int, typedNo);
    QFETCH(QString, selected);
    QFETCH(int, focus);
    const QString before = scalar(QStringLiteral("SELECT COUNT(*) FROM [Flow Chart]"));
    dba::FlowChartRecord shown;
    // Plays the dialog: it keeps the row it was offered for the checks below, fills in the typed
    // values and calls save. A refused save is answered with an empty record.
    const auto out = AddBranchInstruction(3, FlowBranch(branch), 7, [&](const dba::FlowChartRecord& r, const FlowItemSave& save) {
        shown = r;
        dba::FlowChartRecord e = r;
        e.Text = text;
        e.YesRef = typedYes;
        e.NoRef = typedNo;
        // Set on purpose against the rule, so that the expected 0 at the end of the new row shows
        // the mark was dropped on the way to the database.
        e.Start = true; // a branch row is never a Start row
        if (!save(e))
            return dba::FlowChartRecord{};
        return e;
    });
    QVERIFY(out.selectedRead);
    QCOMPARE(out.focus, focus);
    // The dialog saw a fresh row of this process.
    QVERIFY(shown.ID > 3);
    // The row handed to the dialog must already carry a number, the process and the signed-in
    // user, since the chosen branch of step 3 is to point to that number.
    QCOMPARE(shown.ProcedureID, 7);
    QCOMPARE(shown.UserID, QStringLiteral("ANN"));
    QVERIFY(shown.Text.isEmpty());
    // The new number is known only at run time and replaces %1 here. QString(selected) makes a
    // copy because replace() changes the string it is called on.
    QCOMPARE(row(3), QString(selected).replace(QLatin1String("%1"), QString::number(shown.ID)));
    // In the cancelled cases the lambda still calls save, only with an empty text. Even so, no
    // number may be returned and the table must hold as many rows as before.
    if (text.isEmpty()) {
        QCOMPARE(out.newId, 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Flow Chart]")), before);
    } else {
        QCOMPARE(out.newId, shown.ID);
        QCOMPARE(row(shown.ID), QStringLiteral("7|Check stock|%1|%2|0|0").arg(typedYes).arg(typedNo));
    }
}

// The step to branch from is read before the dialog opens. With no step 42 the lambda is never
// called, focus stays 0, and the table keeps its three rows.
void TestFlowTab::addOnABranchOfAMissingRow()
{
    bool asked = false;
    const auto out = AddBranchInstruction(42, BranchNext, 7, [&](const dba::FlowChartRecord& r, const FlowItemSave&) {
        asked = true;
        return r;
    });
    QVERIFY(!out.selectedRead);
    QVERIFY(!asked);
    QCOMPARE(out.focus, 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Flow Chart]")), QStringLiteral("3"));
}

// The other program's statement runs while the dialog is open, after step 3 was read and before it
// is saved. The cases differ in whether that change touches the Yes branch, which is the one being
// linked.
void TestFlowTab::addOnABranchOfAStepChangedMeanwhile_data()
{
    QTest::addColumn<QString>("meanwhile"); // what another program does while the dialog is open
    QTest::addColumn<QList<platform::Answer>>("answers");
    QTest::addColumn<QString>("step");      // row 3 afterwards; %1 the new instruction
    QTest::addColumn<QStringList>("told");  // the boxes' titles (their texts when untitled)
    using A = QList<platform::Answer>;
    const QString gone = QString(dba::RowGoneText);
    const QString asked = QStringLiteral("Changed by another user");
    // With step 3 gone there is nothing to link to, so the save fails, one box tells so, and the
    // new instruction must not stay behind either.
    QTest::newRow("deleted") << "DELETE FROM [Flow Chart] WHERE [ID] = 3" << A{} << "" << QStringList{gone};
    // Text and No were changed but not Yes. Both changes survive next to the new link and no
    // question is asked, so only the branch's own column is written.
    QTest::newRow("other columns changed")
        << "UPDATE [Flow Chart] SET [Text] = 'File it twice', [NoRef] = 2 WHERE [ID] = 3" << A{}
        << "7|File it twice|%1|2|0|0" << QStringList{};
    QTest::newRow("same branch linked, mine kept")
        << "UPDATE [Flow Chart] SET [YesRef] = 2 WHERE [ID] = 3" << A{platform::Answer::Yes} << "7|File it|%1|0|0|0"
        << QStringList{asked};
    // Answering No leaves the other program's link to step 2 in place. The save still counts as
    // done, so the new instruction exists although step 3 does not lead to it.
    QTest::newRow("same branch linked, theirs kept")
        << "UPDATE [Flow Chart] SET [YesRef] = 2 WHERE [ID] = 3" << A{platform::Answer::No} << "7|File it|2|0|0|0"
        << QStringList{asked};
}

void TestFlowTab::addOnABranchOfAStepChangedMeanwhile()
{
    QFETCH(QString, meanwhile);
    QFETCH(QList<platform::Answer>, answers);
    QFETCH(QString, step);
    QFETCH(QStringList, told);
    platform::ScopedScriptedPrompter boxes;
    boxes->answers.assign(answers.begin(), answers.end());
    QStringList shown;
    bool held = false;
    // Called for each box as it is shown. It notes the title, or the text when the title is empty
    // or just the program's name, and tests at that very moment whether the database can be
    // written; held stays true once any box has failed that test.
    boxes->onRequest = [&](const platform::ScriptedPrompter::Request& r) {
        shown << (r.title.isEmpty() || r.title == platform::AppTitle() ? r.text : r.title);
        held = held || !site_->db().writable();
    };
    bool saved = false;
    const auto out = AddBranchInstruction(3, BranchYes, 7, [&](const dba::FlowChartRecord& r, const FlowItemSave& save) {
        site_->db().exec(meanwhile);
        dba::FlowChartRecord e = r;
        e.Text = QStringLiteral("Check stock");
        saved = save(e);
        // A save that failed leaves the dialog to be cancelled.
        return saved ? e : dba::FlowChartRecord{};
    });
    // Compares the complete list, so a box too many fails as well as a missing one.
    QCOMPARE(shown, told);
    QVERIFY2(!held, "a box was shown while the database was held");
    QCOMPARE(saved, !step.isEmpty());
    QCOMPARE(row(3), QString(step).replace(QLatin1String("%1"), QString::number(out.newId)));
    // What was not saved leaves no instruction behind.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Flow Chart] WHERE [ID] > 3")), QString::number(saved ? 1 : 0));
    if (saved)
        QCOMPARE(row(out.newId), QStringLiteral("7|Check stock|0|0|0|0"));
}

// The First button differs from a branch: its row is kept even if the dialog is cancelled, whereas
// a cancelled branch leaves no row.
void TestFlowTab::firstIsKeptEvenWhenCancelled()
{
    // A cancelled dialog hands back the row with its text, references and type emptied.
    const qint32 id = AddFirstInstruction(8, [](const dba::FlowChartRecord& r, const FlowItemSave&) {
        // Only the number, process, Start mark and user are copied and save is never called, so
        // whatever is in the table afterwards was put there by AddFirstInstruction itself.
        dba::FlowChartRecord e;
        e.ID = r.ID;
        e.ProcedureID = r.ProcedureID;
        e.Start = r.Start;
        e.UserID = r.UserID;
        return e;
    });
    QVERIFY(id > 3);
    // An empty text between the bars, no references, and the Start mark set for process 8.
    QCOMPARE(row(id), QStringLiteral("8||0|0|0|1"));
    QCOMPARE(scalar(QStringLiteral("SELECT [UserID] || [New Record] FROM [Flow Chart] WHERE [ID] = %1").arg(id)),
             QStringLiteral("ANN0"));
}

void TestFlowTab::previewWritesChartListAndSlides()
{
    platform::ScopedScriptedPrompter boxes;
    // The output folders and the chart pictures have to be in place before the preview writes its
    // pages into them.
    QVERIFY(publish::EnsureOutputLayout());
    vrn_pages::InitFlowChartImages();
    // The pages that a preview writes never count as changes to publish.
    const QString page = PublishFlowChartPreview(1, 7);
    // The first argument of the preview numbers the pages and the second is the process: chart 1
    // of process 7 becomes ch1.html.
    QCOMPARE(page, publish::GetFileName(publish::FlowChartPage, 1));
    QVERIFY(page.endsWith(QLatin1String("/fcharts/ch1.html")));
    QVERIFY(QFileInfo::exists(page));
    const QString fcharts = site_->out() + QStringLiteral("/fcharts/");
    // One list page and one slide for each of the three steps from init().
    for (const char* name : {"al1.html", "sl1.html", "sl2.html", "sl3.html"})
        QVERIFY2(QFileInfo::exists(fcharts + QLatin1String(name)), name);
    QVERIFY(site_->page(QStringLiteral("fcharts/ch1.html")).contains(QLatin1String("Order approved?")));
    // Into a folder never published to, the pictures the chart shows come too.
    const QString chart = site_->page(QStringLiteral("fcharts/ch1.html"));
    // Captures what stands between the quotes of each SRC attribute; the case of the tag does not
    // matter.
    const QRegularExpression source(QStringLiteral("SRC=\"([^\"]+)\""), QRegularExpression::CaseInsensitiveOption);
    int pictures = 0;
    for (const QRegularExpressionMatch& m : source.globalMatch(chart)) {
        // Links keep their backslashes, which browsers read as slashes.
        const QString target = QUrl(m.captured(1).replace(QLatin1Char('\\'), QLatin1Char('/'))).path();
        // Scripts also use SRC but are not pictures, so they are neither looked for nor counted.
        if (target.endsWith(QLatin1String(".js")))
            continue;
        ++pictures;
        // The targets are relative to the chart's own folder: with a page in fcharts, "../x/a.gif"
        // is looked up as fcharts/../x/a.gif.
        QVERIFY2(QFileInfo::exists(fcharts + target), qPrintable(target));
    }
    // Without this check the loop would pass on a page with no pictures at all.
    QVERIFY(pictures > 0);
    // The preview must leave no publishing due, and the next check shows that it asked and told
    // the user nothing.
    QVERIFY(!publish::NeedToPublish());
    QVERIFY(boxes->requests.empty());
}

void TestFlowTab::pickerOffersEveryProcess()
{
    // A text of 120 letters in a second process, to show both that the list crosses processes and
    // where it cuts a title.
    site_->db().exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text]) VALUES (20, 8, '%1')")
                         .arg(QString(120, QLatin1Char('w'))));
    const auto rows = FlowPickRows();
    QCOMPARE(rows.size(), std::size_t(4));
    QCOMPARE(rows[0].id, 1);
    QCOMPARE(rows[0].title, QStringLiteral("Order approved?"));
    QCOMPARE(rows[3].id, 20);
    // The stored text has 120 letters and the list shows the first 100.
    QCOMPARE(rows[3].title, QString(100, QLatin1Char('w')));
}

// The class with Q_OBJECT lives in this .cpp, so the moc output has to be included after it or the
// program will not link.
QTEST_MAIN(TestFlowTab)
#include "tst_flowtab.moc"
