// The Flow tab of the process editor and its instruction dialog, driven as
// a user drives them: adding, linking, deleting, editing in place and the
// preview.
#include "../../publish/publishfixture.h"
#include "app/runstate.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "core/ui/placement.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "quality/ui/editorhooks.h"
#include "quality/ui/flowregister.h"
#include "quality/ui/flowtab.h"
#include "quality/ui/frmFlow.h"
#include "quality/ui/frmProcedure.h"
#include "quality/ui/process.h"
#include "quality/ui/register.h"
#include "editorfixture.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/rights.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_quality;
using platform::Answer;

namespace {

// What the dialog is given: the text typed (null: Cancel) and the references.
struct Typed {
    // Null and empty differ here. A default-made Typed has a null text and cancels the dialog,
    // while "" presses the save button with nothing typed.
    QString text;
    QString yes = QStringLiteral("0");
    QString no = QStringLiteral("0");
    QString next = QStringLiteral("0");
};

// Arms the answer for the next instruction dialog, so it has to be called before the command that
// opens it: that command does not return until the dialog has closed.
void answerDialog(const Typed& typed)
{
    // The values are captured by copy because the handler runs after this function has returned,
    // and callers pass temporaries.
    testsupport::onModal<frmFlow>([typed](frmFlow* d) {
        if (typed.text.isNull()) {
            d->Command1[0]->click();
            return;
        }
        d->Text1->setPlainText(typed.text);
        // The three boxes stand in the order Yes, No, Next, the same order in which stored() and
        // listed() write the references.
        d->Text2[0]->setText(typed.yes);
        d->Text2[1]->setText(typed.no);
        d->Text2[2]->setText(typed.next);
        d->Command1[1]->click();
    });
}

// Finds a top-level row by the exact text of its ID column, so "2" does not also find "20". The
// result is null when no row has that ID, and most callers use it without a check, so ask for rows
// the test has put there.
QTreeWidgetItem* rowOf(QTreeWidget* list, const QString& id)
{
    const auto found = list->findItems(id, Qt::MatchExactly, FlowColID);
    return found.isEmpty() ? nullptr : found.first();
}

// "Y N T" of the branch buttons and "F" of First that are enabled.
QString enabledButtons(const frmProcedure* w)
{
    QString s;
    // The position of a letter is the index of its button in Command3: D 0 deletes, Y 1, N 2 and T
    // 3 add a Yes, No or Next instruction, P 4 previews, F 5 is First. With 0, 3 and 4 enabled the
    // result is "DTP".
    const char* letters = "DYNTPF";
    for (int i = 0; i < 6; ++i)
        if (w->Command3[std::size_t(i)]->isEnabled())
            s += QLatin1Char(letters[i]);
    return s;
}

} // namespace

// Tests the Flow tab against a real database that init() fills anew for each test. A test opens
// process 7 (three linked instructions) or 8 (none), arms the dialog's answers, runs a command and
// then compares the table with the list. stored() and listed() write both in one notation, so a
// single expected string serves for the two. Message boxes are answered and recorded by a scripted
// prompter that each test creates before it opens the editor.
class TestFlowTabUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Done once, ahead of the first init(), so that no site or window is set up outside the
        // isolated environment.
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    void cleanup();

    void openingDemotesALaterStartRowAndShowsNoColours();
    void buttonsChangeTheRows_data();
    void buttonsChangeTheRows();
    void firstOnAnEmptyProcessKeepsACancelledStartRow();
    void deletingJoinsTheChartAroundTheInstruction_data();
    void deletingJoinsTheChartAroundTheInstruction();
    void danglingReferencesAreColoured();
    void deletingTheOnlyStartRow();
    void previewWritesTheChartAndLeavesTheProcessUnchanged();
    void previewWithoutAStartRow();
    void editInPlace();
    void editInPlaceNeedsTheRight();
    void editBesideAnotherUserShowsWhatIsStored_data();
    void editBesideAnotherUserShowsWhatIsStored();
    void dialogRefusesAReferenceThatIsNoNumber();
    void pickerBesideAReferenceOffersOtherProcesses();
    void clickSetsTheBranchButtons_data();
    void clickSetsTheBranchButtons();
    void screenshots();

private:
    // Opens the editor on a stored process and brings its Flow tab to the front. The result is
    // null if the process cannot be read or no editor came up, so callers verify it first.
    frmProcedure* open(qint32 id);
    QString scalar(const QString& sql) const { return site_->db().scalar(sql); }
    // The process's rows as "ID:Yes/No/Next", "*" after the Start row.
    QString stored(qint32 processId) const
    {
        // Row 1 of the test chart gives "1:2/3/0*": Yes 2, No 3, no Next, Start. In SQL a NULL
        // joined with || makes the whole piece NULL and GROUP_CONCAT skips it, so a row with a
        // NULL reference would drop out of the string. A process without rows gives an empty
        // result.
        return scalar(QStringLiteral(
                          "SELECT GROUP_CONCAT(s, ' ') FROM (SELECT [ID] || ':' || [YesRef] || '/' || [NoRef] || '/' || "
                          "[NextRef] || CASE WHEN [Start] THEN '*' ELSE '' END AS s FROM [Flow Chart] "
                          "WHERE [Procedure ID] = %1 ORDER BY [ID])")
                          .arg(processId));
    }
    // The list the same way.
    static QString listed(const QTreeWidget* list)
    {
        // Reads the cells as they are displayed, in list order, so a wrong order or a stale cell
        // shows up as a difference from stored().
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = list->topLevelItem(i);
            rows << r->text(FlowColID) + QLatin1Char(':') + r->text(FlowColYes) + QLatin1Char('/')
                        + r->text(FlowColNo) + QLatin1Char('/') + r->text(FlowColNext)
                        + (IsStartRow(r) ? QStringLiteral("*") : QString());
        }
        return rows.join(QLatin1Char(' '));
    }
    std::unique_ptr<publishtest::Site> site_;
    std::unique_ptr<QMainWindow> main_;
    // Addresses handed to the browser hook, in order. The preview tests read from it which page
    // would have been opened.
    QStringList shown_;
};

// Builds the same starting point for each test: site and database, signed-in user, rights, rows,
// browser hook, main window and registered features.
void TestFlowTabUi::init()
{
    site_ = std::make_unique<publishtest::Site>(QStringLiteral("[FC Cols] = 10, [FC Rows] = 20, [Scheme] = 'corporate'"));
    // The user's short name matters: tests expect ANN in the UserID of rows that were added or
    // edited.
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    // Grants all rights by walking the table of columns, so a test about a missing right has to
    // clear just that one flag before it opens the editor.
    for (const auto& right : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(right.right) = true;
    // Both processes start approved, which lets tests check that a command or a preview leaves the
    // approval alone. Process 8 gets no instructions here; tests that need some insert them.
    site_->db().exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Approved], [Draft], "
                                    "[CreationDate]) VALUES (7, 'Purchasing', 1, 0, '2025-03-02 00:00:00'), "
                                    "(8, 'Sales', 1, 0, '2025-04-01 00:00:00')"));
    // Process 7: a question (1) whose Yes leads to a step (2) and No to an end (3).
    site_->db().exec(QStringLiteral(
        "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], [NextRef], [Start], [Note]) "
        "VALUES (1, 7, 'Order approved?', 2, 3, 0, 1, ''), (2, 7, 'Place the order', 0, 0, 3, 0, 'By mail'), "
        "(3, 7, 'File it', 0, 0, 0, 0, '')"));
    // Two groups of type FLO supply the choices of the dialog's type box. editInPlace relies on
    // the pairs 5 Decision and 6 Step.
    site_->db().exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES "
                                    "(5, 'Decision', 'FLO'), (6, 'Step', 'FLO')"));
    shown_.clear();
    // Records the address instead of starting a browser. The hook captures this test object, so
    // cleanup() replaces it.
    vrn_main::InstallBrowser([this](const QString& address) { shown_ << address; });
    main_ = qualitytest::ShowMainWindow();
    // The registry is shared by the whole program, so it is emptied before this test's features
    // are entered.
    vrn_main::Features().Clear();
    Register(vrn_main::Features());
    RegisterFlowCharts(vrn_main::Features());
}

// Takes things down from the inside out. The editor goes first, while its main window and the
// database still exist, and the site goes last so that nothing closed before it loses its
// database.
void TestFlowTabUi::cleanup()
{
    qualitytest::DiscardProcessEditor();
    main_.reset();
    vrn_main::InstallBrowser({});
    vrn_main::Features().Clear();
    EditorHooks() = {};
    site_.reset();
}

frmProcedure* TestFlowTabUi::open(qint32 id)
{
    dba::QualityProceduresRecord p;
    // The ID is the key of the read that follows; the remaining fields of the record are filled
    // from the database.
    p.ID = id;
    if (!dba::GetQualityProcedures(p))
        return nullptr;
    OpenProcedureForm(p, false);
    frmProcedure* w = frmProcedure::instance();
    // Index 3 is the Flow tab. Clicks at screen positions, as in clickSetsTheBranchButtons, need
    // its list to be visible.
    if (w)
        w->SSTab1->setCurrentIndex(3);
    return w;
}

void TestFlowTabUi::openingDemotesALaterStartRowAndShowsNoColours()
{
    // The prompter has to exist before the editor opens, or boxes raised while opening would not
    // be recorded.
    platform::ScopedScriptedPrompter boxes;
    // First chosen a second time left another Start row.
    site_->db().exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [Start]) "
                                    "VALUES (4, 7, 'Second start', 1)"));
    frmProcedure* w = open(7);
    QVERIFY(w);
    // Row 1 keeps its star and row 4 loses the one it was inserted with. The same string for the
    // table shows that the demotion is written back and not just displayed.
    QCOMPARE(listed(w->ListView3), QStringLiteral("1:2/3/0* 2:0/0/3 3:0/0/0 4:0/0/0"));
    QCOMPARE(stored(7), QStringLiteral("1:2/3/0* 2:0/0/3 3:0/0/0 4:0/0/0"));
    // Demoting a row alters the published chart, so the process is due on the site, although
    // CHANGED below stays FALSE because the user has done nothing.
    QVERIFY(publish::RepublishFlags.ChangedProcesses.contains(7));
    // The key is the ID with an "x" before it. It is kept in the item's data, apart from the
    // visible text.
    QCOMPARE(w->ListView3->topLevelItem(0)->data(FlowColID, vrn_main::ListKeyRole).toString(), QStringLiteral("x1"));
    QCOMPARE(w->ListView3->topLevelItem(3)->data(FlowColID, vrn_main::ListKeyRole).toString(), QStringLiteral("x4"));
    QCOMPARE(w->ListView3->topLevelItem(1)->text(FlowColNote), QStringLiteral("By mail"));
    // Incomplete rows are not marked until the first change in the tab.
    for (int i = 0; i < 4; ++i)
        for (int c : {FlowColYes, FlowColNext, FlowColNo})
            QCOMPARE(w->ListView3->topLevelItem(i)->foreground(c).color() == QColor(200, 0, 0), false);
    // Opening enables all three branch buttons even though row 1 is a question; a click on that
    // row narrows them, see clickSetsTheBranchButtons.
    QCOMPARE(enabledButtons(w), QStringLiteral("DYNTP"));
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));
    QVERIFY(boxes->requests.empty());
}

// Each row of data names the instruction selected, the button pressed and what is then expected of
// the rows, the boxes and the focus.
void TestFlowTabUi::buttonsChangeTheRows_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("typed"); // "<cancel>": the dialog is cancelled
    QTest::addColumn<QString>("typedNo");
    QTest::addColumn<int>("answer");    // to the delete question
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus"); // the button's name, or ""
    const QString before = QStringLiteral("1:2/3/0* 2:0/0/3 3:0/0/0");
    // A null text for the delete rows, which open no dialog. The -1 used in other rows means that
    // no question is expected and no answer is queued.
    const QString none;
    // The new instruction takes the next free ID, 4, and the selected row's Yes points to it:
    // 3:0/0/0 becomes 3:4/0/0. Focus then moves on to the No button, the branch still to be
    // filled.
    QTest::newRow("yes on an end point") << "3" << 1 << "Check stock" << "0" << -1
                                         << "1:2/3/0* 2:0/0/3 3:4/0/0 4:0/0/0" << QStringList{} << "Command3_2";
    QTest::newRow("yes, the new one has a No") << "3" << 1 << "Check stock" << "1" << -1
                                               << "1:2/3/0* 2:0/0/3 3:4/0/0 4:0/1/0" << QStringList{} << "Command3_3";
    QTest::newRow("no on an end point") << "3" << 2 << "Check stock" << "0" << -1
                                        << "1:2/3/0* 2:0/0/3 3:0/4/0 4:0/0/0" << QStringList{} << "Command3_1";
    // The new instruction is not spliced in: row 2's Next goes from 3 to 4, while 4 itself keeps
    // the Next that was typed, 0, so it does not lead on to 3.
    QTest::newRow("next replaces a Next") << "2" << 3 << "Check stock" << "0" << -1
                                          << "1:2/3/0* 2:0/0/4 3:0/0/0 4:0/0/0" << QStringList{} << "Command3_3";
    QTest::newRow("yes cancelled") << "3" << 1 << "<cancel>" << "0" << -1 << before << QStringList{} << "Command3_2";
    // Saving with an empty text ends like a cancel: no instruction stays behind and row 3 keeps
    // its Next of 0.
    QTest::newRow("next with no text") << "3" << 3 << "" << "0" << -1 << before << QStringList{} << "Command3_3";
    // Row 3 is an end point, so the references to it fall to 0: row 1's No and row 2's Next,
    // giving 1:2/0/0* and 2:0/0/0.
    QTest::newRow("delete confirmed") << "3" << 0 << none << "0" << int(Answer::Yes) << "1:2/0/0* 2:0/0/0"
                                      << QStringList{QStringLiteral("Are you sure you want to delete this item?")}
                                      << "";
    QTest::newRow("delete declined") << "3" << 0 << none << "0" << int(Answer::No) << before
                                     << QStringList{QStringLiteral("Are you sure you want to delete this item?")}
                                     << "";
    // The refusal comes in place of the question, so the box recorded is the refusal alone.
    QTest::newRow("delete of the Start row refused")
        << "1" << 0 << none << "0" << -1 << before
        << QStringList{QStringLiteral("You cannot delete the Start Point for the Flow Chart until all other "
                                      "instructions have been deleted first.")}
        << "";
}

void TestFlowTabUi::buttonsChangeTheRows()
{
    QFETCH(QString, select);
    QFETCH(int, button);
    QFETCH(QString, typed);
    QFETCH(QString, typedNo);
    QFETCH(int, answer);
    QFETCH(QString, rows);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    platform::ScopedScriptedPrompter boxes;
    // Queued before the editor opens. A data row with -1 leaves the queue empty, because its
    // command should ask nothing.
    if (answer >= 0)
        boxes->answers.push_back(Answer(answer));
    frmProcedure* w = open(7);
    QVERIFY(w);
    w->activateWindow();
    // The commands work on the list's current row, so it is chosen before the button is pressed.
    w->ListView3->setCurrentItem(rowOf(w->ListView3, select));
    if (button >= 1 && button <= 3) {
        Typed t;
        // Just "<cancel>" may leave the text null, since null is what makes answerDialog press
        // Cancel. A null from the data is therefore turned into an empty text.
        if (typed != QLatin1String("<cancel>"))
            t.text = typed.isNull() ? QStringLiteral("") : typed;
        t.no = typedNo;
        answerDialog(t);
    }
    w->Command3_Click(button);
    // Table and list are held to the same string: the command must write the database and bring
    // the display along.
    QCOMPARE(stored(7), rows);
    QCOMPARE(listed(w->ListView3), rows);
    QCOMPARE(boxes->messages(), messages);
    if (button == 0 && answer >= 0)
        QCOMPARE(boxes->requests.front().title, QStringLiteral("Delete Flowchart item"));
    // Every command but the preview marks the process changed, refused ones too.
    QCOMPARE(w->CHANGED, QStringLiteral("TRUE"));
    if (!focus.isEmpty()) {
        QVERIFY(w->focusWidget());
        QCOMPARE(w->focusWidget()->objectName(), focus);
    }
    // The process is marked changed, yet its approval is still stored as 1: the command itself
    // does not withdraw it.
    QCOMPARE(scalar(QStringLiteral("SELECT [Approved] FROM [Quality Procedures] WHERE [ID] = 7")),
             QStringLiteral("1"));
}

void TestFlowTabUi::firstOnAnEmptyProcessKeepsACancelledStartRow()
{
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(8);
    QVERIFY(w);
    QCOMPARE(enabledButtons(w), QStringLiteral("F"));
    // An empty Typed has a null text, so the dialog that First opens is cancelled.
    answerDialog({});
    w->Command3_Click(5);
    // Unlike a cancelled Yes or Next, a cancelled First leaves its row, with empty text and type
    // 0. Its ID is 4 because IDs run on across processes and process 7 holds 1 to 3.
    QCOMPARE(stored(8), QStringLiteral("4:0/0/0*"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Text] || '|' || [FlowChart Item Type] FROM [Flow Chart] WHERE [ID] = 4")),
             QStringLiteral("|0"));
    QCOMPARE(listed(w->ListView3), QStringLiteral("4:0/0/0*"));
    // Now that a Start row exists, First is off and the commands that need a row are on.
    QCOMPARE(enabledButtons(w), QStringLiteral("DYNTP"));
    QCOMPARE(w->CHANGED, QStringLiteral("TRUE"));
    // The new end point is marked at once.
    QCOMPARE(w->ListView3->topLevelItem(0)->foreground(FlowColNext).color(), QColor(200, 0, 0));

    // Next on it: the new instruction and its reference.
    answerDialog({QStringLiteral("Ship"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    w->Command3_Click(3);
    // The link is stored in the old row, 4, whose Next becomes 5, and the new row 5 is the end
    // point.
    QCOMPARE(stored(8), QStringLiteral("4:0/0/5* 5:0/0/0"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Text] || '|' || [UserID] FROM [Flow Chart] WHERE [ID] = 5")),
             QStringLiteral("Ship|ANN"));
    // The end point is the first incomplete row and so the selected one.
    QCOMPARE(w->ListView3->currentItem()->text(FlowColID), QStringLiteral("5"));
    QVERIFY(boxes->requests.empty());
}

// Deleting an instruction redirects what led to it to the place where it led. The cases differ in
// how many ways lead out of the deleted row and in who refers to it.
void TestFlowTabUi::deletingJoinsTheChartAroundTheInstruction_data()
{
    QTest::addColumn<QString>("extra");    // more rows of process 7, or of process 8
    QTest::addColumn<QString>("selected"); // the row deleted
    QTest::addColumn<QString>("rows7");    // process 7's rows after it
    QTest::addColumn<QString>("rows8");    // process 8's rows after it
    QTest::addColumn<QString>("told");     // the box shown, if any
    // Row 2 goes on to 3, so row 1's Yes changes from 2 to 3. Its No was 3 already, which gives
    // 1:3/3/0*.
    QTest::newRow("a step: what led to it leads on") << QString() << "2" << "1:3/3/0* 3:0/0/0" << "" << "";
    QTest::newRow("an end: what led to it ends") << QString() << "3" << "1:2/0/0* 2:0/0/0" << "" << "";
    // A question in the middle: 1 Yes 4, 4 Yes 2 No 3.
    QTest::newRow("a question led to: refused")
        << "UPDATE [Flow Chart] SET [YesRef]=4 WHERE [ID]=1; INSERT INTO [Flow Chart] ([ID], [Procedure ID], "
           "[Text], [YesRef], [NoRef]) VALUES (4, 7, 'In stock?', 2, 3)"
        << "4" << "1:4/3/0* 2:0/0/3 3:0/0/0 4:2/3/0" << "" << QString::fromLatin1(CannotJoinAroundText);
    // A question no row leads to goes, its branches stay as they were.
    QTest::newRow("a question no row leads to")
        << "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef]) VALUES (4, 7, 'Loose', 2, 3)"
        << "4" << "1:2/3/0* 2:0/0/3 3:0/0/0" << "" << "";
    // A row of another process leads to it: that chart is joined too.
    QTest::newRow("led to from another process")
        << "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [NextRef], [Start]) VALUES (9, 8, 'Sales', 2, 1)"
        << "2" << "1:3/3/0* 3:0/0/0" << "9:0/0/3*" << "";
}

void TestFlowTabUi::deletingJoinsTheChartAroundTheInstruction()
{
    QFETCH(QString, extra);
    QFETCH(QString, selected);
    QFETCH(QString, rows7);
    QFETCH(QString, rows8);
    QFETCH(QString, told);
    // A case may hold several statements, separated by a semicolon and a space, so that pair must
    // not occur inside a text value. A case without extra rows runs none.
    for (const QString& sql : extra.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        site_->db().exec(sql);
    publish::RepublishFlags = {};
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {Answer::Yes};
    frmProcedure* w = open(7);
    QVERIFY(w);
    // Cleared again after opening, because opening can itself mark a process, as when it demotes a
    // second Start row. What is checked below then comes from the delete alone.
    publish::RepublishFlags = {};
    w->ListView3->setCurrentItem(rowOf(w->ListView3, selected));
    w->Command3_Click(0);
    QCOMPARE(stored(7), rows7);
    QCOMPARE(stored(8), rows8);
    QCOMPARE(listed(w->ListView3), rows7);
    QStringList texts;
    for (const auto& r : boxes->requests)
        texts << r.text;
    // Looks at the last box: the refusal where one is expected, otherwise the delete question with
    // nothing after it.
    QCOMPARE(texts.last(), told.isEmpty() ? QStringLiteral("Are you sure you want to delete this item?") : told);
    // The charts that changed are due on the site; a refusal changed none.
    QCOMPARE(publish::RepublishFlags.ChangedProcesses.contains(7), told.isEmpty());
    // Process 8 has rows in one case only, the one in which its chart is joined too, so having
    // rows stands here for having changed.
    QCOMPARE(publish::RepublishFlags.ChangedProcesses.contains(8), !rows8.isEmpty());
}

// A row that another program deleted leaves a Next naming nothing: the
// list marks it.
void TestFlowTabUi::danglingReferencesAreColoured()
{
    platform::ScopedScriptedPrompter boxes;
    // Deleted directly in the table, past the joining that the Delete command does, so the
    // references to 3 remain.
    site_->db().exec(QStringLiteral("DELETE FROM [Flow Chart] WHERE [ID] = 3"));
    frmProcedure* w = open(7);
    QVERIFY(w);
    QCOMPARE(listed(w->ListView3), QStringLiteral("1:2/3/0* 2:0/0/3"));
    // Called by the test itself because opening the editor leaves the rows unmarked.
    SetFlowChartColours(w->ListView3);
    // Row 2's Next names no row any more; row 1's No names the same row but is not looked up.
    QCOMPARE(rowOf(w->ListView3, QStringLiteral("2"))->foreground(FlowColNext).color(), QColor(200, 0, 100));
    QVERIFY(rowOf(w->ListView3, QStringLiteral("1"))->foreground(FlowColNo).color() != QColor(200, 0, 100));
    QVERIFY(rowOf(w->ListView3, QStringLiteral("1"))->foreground(FlowColNo).color() != QColor(200, 0, 0));
}

void TestFlowTabUi::deletingTheOnlyStartRow()
{
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {Answer::Yes};
    site_->db().exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [Start]) "
                                    "VALUES (9, 8, 'Only', 1)"));
    frmProcedure* w = open(8);
    QVERIFY(w);
    // No row is chosen first: the editor already has one selected after opening. The Start row may
    // go here because it is the last instruction, whereas process 7 refuses it while others
    // remain.
    w->Command3_Click(0);
    QCOMPARE(stored(8), QString());
    QCOMPARE(w->ListView3->topLevelItemCount(), 0);
    // With no rows left First is available again and the three branch buttons are off, as they
    // have no row to start from.
    QCOMPARE(enabledButtons(w), QStringLiteral("DPF"));
    // On the empty list Delete does nothing, asks nothing.
    boxes->clear();
    // The recorded boxes were dropped just before, so an empty record speaks for this second press
    // alone.
    w->Command3_Click(0);
    QVERIFY(boxes->requests.empty());
}

void TestFlowTabUi::previewWritesTheChartAndLeavesTheProcessUnchanged()
{
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    // Goes through the real button instead of calling Command3_Click, so the connection of the
    // button is tested as well.
    w->Command3[4]->click();
    const QString page = site_->out() + QStringLiteral("/fcharts/ch1.html");
    // The browser hook gets a single address, the chart page in the site's output folder.
    QCOMPARE(shown_, QStringList{page});
    QVERIFY(QFileInfo::exists(page));
    for (const char* name : {"al1.html", "sl1.html", "sl3.html"})
        QVERIFY2(QFileInfo::exists(site_->out() + QStringLiteral("/fcharts/") + QLatin1String(name)), name);
    // A preview is no change: closing the editor keeps the approval.
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));
    // Closes the editor, so w must not be used afterwards. What follows asks instance() and the
    // database instead.
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    QVERIFY(!frmProcedure::instance());
    QCOMPARE(scalar(QStringLiteral("SELECT [Approved] FROM [Quality Procedures] WHERE [ID] = 7")),
             QStringLiteral("1"));
    QVERIFY(boxes->requests.empty());
}

void TestFlowTabUi::previewWithoutAStartRow()
{
    platform::ScopedScriptedPrompter boxes;
    // The single row has Start 0. Opening demotes surplus Start rows but does not promote one, so
    // the preview finds no place to begin.
    site_->db().exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [Start]) "
                                    "VALUES (9, 8, 'No start', 0)"));
    frmProcedure* w = open(8);
    QVERIFY(w);
    w->Command3_Click(4);
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("Could not find Start Point for Flow Chart")});
    QVERIFY(shown_.isEmpty());
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));
}

void TestFlowTabUi::editInPlace()
{
    platform::ScopedScriptedPrompter boxes;
    // Type and user start out different from what the edit will store, 5 and BEA against 6 and
    // ANN, so both writes can be seen.
    site_->db().exec(QStringLiteral("UPDATE [Flow Chart] SET [FlowChart Item Type] = 5, [UserID] = 'BEA' WHERE [ID] = 1"));
    frmProcedure* w = open(7);
    QVERIFY(w);
    QTreeWidgetItem* start = rowOf(w->ListView3, QStringLiteral("1"));
    w->ListView3->setCurrentItem(start);
    QStringList seen;
    // Notes what the dialog was loaded with before overwriting it, so that loading and saving are
    // tested in one pass.
    testsupport::onModal<frmFlow>([&seen](frmFlow* d) {
        seen << d->StoreID << d->Text1->toPlainText() << d->Text2[0]->text() << d->Text2[1]->text()
             << d->Text2[2]->text() << d->Combo1->currentText();
        d->Text1->setPlainText(QStringLiteral("Order signed?"));
        // The leading blank is deliberate: the table stores the number 2, while the list keeps the
        // text as typed, " 2".
        d->Text2[1]->setText(QStringLiteral(" 2"));
        d->Text3->setPlainText(QStringLiteral("Two signatures"));
        d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("Step")));
        d->Command1[1]->click();
    });
    // Emits the list's signal directly, which does not depend on where the row is drawn. The call
    // returns after the dialog has closed.
    emit w->ListView3->itemDoubleClicked(start, FlowColText);
    QCOMPARE(seen, (QStringList{"1", "Order approved?", "2", "3", "0", "Decision"}));
    // Besides the edited fields this checks two the dialog was not asked to alter: the row is
    // still the Start row and still belongs to process 7.
    QCOMPARE(scalar(QStringLiteral("SELECT [Text] || '|' || [NoRef] || '|' || [Note] || '|' || [Start] || '|' || "
                                   "[FlowChart Item Type] || '|' || [UserID] || '|' || [Procedure ID] "
                                   "FROM [Flow Chart] WHERE [ID] = 1")),
             QStringLiteral("Order signed?|2|Two signatures|1|6|ANN|7"));
    // The row shows what was typed.
    QCOMPARE(start->text(FlowColText), QStringLiteral("Order signed?"));
    QCOMPARE(start->text(FlowColNo), QStringLiteral(" 2"));
    QCOMPARE(start->text(FlowColNote), QStringLiteral("Two signatures"));
    QVERIFY(IsStartRow(start));
    // The edit marks nothing changed; it shows the colours: 3 is an end point now.
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));
    // Row 3 has no references of its own, so its Next is marked as missing.
    QCOMPARE(rowOf(w->ListView3, QStringLiteral("3"))->foreground(FlowColNext).color(), QColor(200, 0, 0));

    // Cancel writes nothing.
    testsupport::onModal<frmFlow>([](frmFlow* d) {
        d->Text1->setPlainText(QStringLiteral("Never"));
        d->reject();
    });
    w->ListView3->setCurrentItem(start);
    emit w->ListView3->itemDoubleClicked(start, FlowColText);
    QCOMPARE(scalar(QStringLiteral("SELECT [Text] FROM [Flow Chart] WHERE [ID] = 1")), QStringLiteral("Order signed?"));
    QVERIFY(boxes->requests.empty());
}

// Covers a write by someone else between loading and saving. Different columns are merged without
// a question; for the same column the user decides, and Yes keeps the user's own value.
void TestFlowTabUi::editBesideAnotherUserShowsWhatIsStored_data()
{
    QTest::addColumn<QString>("theirs");     // another user's write while the dialog shows
    QTest::addColumn<QList<Answer>>("asked"); // the user's answers to "Changed by another user"
    QTest::addColumn<QString>("line");       // the list's line after the save: text|yes|note
    // The other user changes the note and Yes, this user the text. All three survive: the new
    // text, Yes 4 and their note.
    QTest::newRow("another column")
        << QStringLiteral("UPDATE [Flow Chart] SET [Note]='Their note', [YesRef]=4 WHERE [ID]=1") << QList<Answer>{}
        << QStringLiteral("Order signed?|4|Their note");
    QTest::newRow("same column, mine kept") << QStringLiteral("UPDATE [Flow Chart] SET [Text]='Their text' WHERE [ID]=1")
                                            << QList<Answer>{Answer::Yes} << QStringLiteral("Order signed?|2|");
    QTest::newRow("same column, theirs kept") << QStringLiteral("UPDATE [Flow Chart] SET [Text]='Their text' WHERE [ID]=1")
                                              << QList<Answer>{Answer::No} << QStringLiteral("Their text|2|");
}

void TestFlowTabUi::editBesideAnotherUserShowsWhatIsStored()
{
    QFETCH(QString, theirs);
    QFETCH(QList<Answer>, asked);
    QFETCH(QString, line);
    platform::ScopedScriptedPrompter boxes;
    boxes->answers.assign(asked.begin(), asked.end());
    frmProcedure* w = open(7);
    QVERIFY(w);
    QTreeWidgetItem* start = rowOf(w->ListView3, QStringLiteral("1"));
    w->ListView3->setCurrentItem(start);
    // The other user's statement runs inside the handler, when the dialog has already loaded the
    // row but has not saved it. Run earlier, it would simply be loaded and there would be no
    // conflict.
    testsupport::onModal<frmFlow>([this, theirs](frmFlow* d) {
        site_->db().exec(theirs);
        d->Text1->setPlainText(QStringLiteral("Order signed?"));
        d->Command1[1]->click();
    });
    emit w->ListView3->itemDoubleClicked(start, FlowColText);
    // As many boxes as prepared answers: none for the merge, one for a clash.
    QCOMPARE(int(boxes->requests.size()), int(asked.size()));
    QCOMPARE(scalar(QStringLiteral("SELECT [Text] || '|' || [YesRef] || '|' || ifnull([Note], '') FROM [Flow Chart] "
                                   "WHERE [ID] = 1")),
             line);
    // The list must show the merged row, including values this user never typed, such as Yes 4.
    QCOMPARE(start->text(FlowColText) + QLatin1Char('|') + start->text(FlowColYes) + QLatin1Char('|')
                 + start->text(FlowColNote),
             line);
}

void TestFlowTabUi::editInPlaceNeedsTheRight()
{
    platform::ScopedScriptedPrompter boxes;
    // Withdrawn before the editor opens, since the buttons are set during opening.
    vrn_users::AccessFlags.uFlowCharting = false;
    frmProcedure* w = open(7);
    QVERIFY(w);
    // A dialog would wait here until the test's time runs out.
    FlowCommand(-1, w);
    QCOMPARE(stored(7), QStringLiteral("1:2/3/0* 2:0/0/3 3:0/0/0"));
    QCOMPARE(enabledButtons(w), QStringLiteral("P"));
    // A preview alters no instruction, so it works without the right and still hands one page to
    // the browser.
    w->Command3_Click(4);
    QCOMPARE(shown_.size(), 1);
}

void TestFlowTabUi::dialogRefusesAReferenceThatIsNoNumber()
{
    platform::ScopedScriptedPrompter boxes;
    // The dialog is used by itself, without an editor and not modally, so the test can press save
    // repeatedly and look at it in between.
    frmFlow d;
    d.show();
    d.activateWindow();
    d.Text2[0]->setText(QStringLiteral("0"));
    // An empty box counts as not numeric. It stands before the "x" in Next, so the first save
    // stops here and puts the focus here.
    d.Text2[1]->setText(QString());
    d.Text2[2]->setText(QStringLiteral("x"));
    d.Command1_Click(1);
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("Value must be numeric!")});
    QCOMPARE(boxes->requests[0].icon, platform::Icon::Information);
    QVERIFY(d.isVisible());
    QVERIFY(d.ACTION.isEmpty());
    QCOMPARE(d.focusWidget(), d.Text2[1]);
    // With No corrected the next save gets as far as Next, whose text is selected so that typing
    // replaces it.
    d.Text2[1]->setText(QStringLiteral("0"));
    d.Command1_Click(1);
    QCOMPARE(boxes->messages().size(), 2);
    QCOMPARE(d.Text2[2]->selectedText(), QStringLiteral("x"));
    // A number that names no instruction, and a fraction, are refused in
    // the box's own words; an instruction's number is taken.
    d.Text2[2]->setText(QStringLiteral("12"));
    d.Command1_Click(1);
    QCOMPARE(boxes->messages().last(), QStringLiteral("Next names no instruction: there is no instruction 12."));
    // Next still holds 12, but the last message is about Yes, whose box comes first. The upper
    // limit in it is the largest signed 32-bit number.
    d.Text2[0]->setText(QStringLiteral("2.5"));
    d.Command1_Click(1);
    QCOMPARE(boxes->messages().last(), QStringLiteral("Yes must be a whole number from 0 to 2147483647"));
    QCOMPARE(d.focusWidget(), d.Text2[0]);
    QVERIFY(d.ACTION.isEmpty());
    // Instructions 2 and 3 exist, so the references pass. ACTION stays empty through all refusals
    // and becomes SAVE as the dialog closes.
    d.Text2[0]->setText(QStringLiteral("2"));
    d.Text2[2]->setText(QStringLiteral("3"));
    d.Command1_Click(1);
    QCOMPARE(d.ACTION, QStringLiteral("SAVE"));
    QVERIFY(!d.isVisible());
}

void TestFlowTabUi::pickerBesideAReferenceOffersOtherProcesses()
{
    platform::ScopedScriptedPrompter boxes;
    site_->db().exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text]) VALUES (20, 8, 'Elsewhere')"));
    frmProcedure* w = open(7);
    QVERIFY(w);
    w->ListView3->setCurrentItem(rowOf(w->ListView3, QStringLiteral("3")));
    QStringList offered;
    // Two dialogs are nested. The handler for the picker is armed inside the one for the
    // instruction dialog, before Command2_Click(2) opens the picker, because that call waits until
    // the picker has closed.
    testsupport::onModal<frmFlow>([&offered](frmFlow* d) {
        d->Text1->setPlainText(QStringLiteral("Hand over"));
        testsupport::onModal<vrn_main::frmMatchList>([&offered](vrn_main::frmMatchList* m) {
            for (int i = 0; i < m->ListView1->topLevelItemCount(); ++i)
                offered << m->ListView1->topLevelItem(i)->text(0);
            m->ListView1->setCurrentItem(m->ListView1->findItems(QStringLiteral("20"), Qt::MatchExactly).value(0));
            // In the picker button 0 accepts the chosen line, whereas in the instruction dialog
            // button 0 cancels.
            m->Command1[0]->click();
        });
        d->Command2_Click(2);
        d->Command1[1]->click();
    });
    w->Command3_Click(3);
    // The picker lists instructions of both processes. 21 is the new instruction itself, already
    // on offer while its own dialog is open.
    QCOMPARE(offered, (QStringList{"1", "2", "3", "20", "21"}));
    // The new instruction 21 continues with process 8's instruction: a dangling Next.
    QCOMPARE(stored(7), QStringLiteral("1:2/3/0* 2:0/0/3 3:0/0/21 21:0/0/20"));
    // Row 20 exists in the table but belongs to process 8 and so is not in this list, which is
    // what the colour goes by.
    QCOMPARE(rowOf(w->ListView3, QStringLiteral("21"))->foreground(FlowColNext).color(), QColor(200, 0, 100));
    QVERIFY(boxes->requests.empty());
}

// The expected letters leave out F, which the test adds itself for the rows where the First button
// should keep its state.
void TestFlowTabUi::clickSetsTheBranchButtons_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("enabled");
    // A question may get another Yes or No but no Next, a step just a Next, and an end point may
    // become either.
    QTest::newRow("question, the first row") << "1" << true << "DYNP";
    QTest::newRow("step") << "2" << true << "DTP";
    QTest::newRow("end point") << "3" << true << "DYNTP";
    QTest::newRow("without the right") << "3" << false << "P";
}

void TestFlowTabUi::clickSetsTheBranchButtons()
{
    QFETCH(QString, row);
    QFETCH(bool, right);
    QFETCH(QString, enabled);
    platform::ScopedScriptedPrompter boxes;
    vrn_users::AccessFlags.uFlowCharting = right;
    frmProcedure* w = open(7);
    QVERIFY(w);
    // The First button stays as it was on any row but the first.
    w->Command3[5]->setEnabled(right);
    w->Command3[1]->setEnabled(false);
    QTreeWidgetItem* item = rowOf(w->ListView3, row);
    // A real click in the middle of the row, since it is the list's reaction to the mouse that is
    // tested.
    QTest::mouseClick(w->ListView3->viewport(), Qt::LeftButton, {}, w->ListView3->visualItemRect(item).center());
    QString expected = enabled;
    if (right && row != QLatin1String("1"))
        expected += QLatin1Char('F');
    QCOMPARE(enabledButtons(w), expected);
}

void TestFlowTabUi::screenshots()
{
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    SetFlowChartColours(w->ListView3);
    // Another row selected, so that the marks of the incomplete one show.
    w->ListView3->setCurrentItem(rowOf(w->ListView3, QStringLiteral("2")));
    // Pictures are saved when this variable names a folder. Without it the test still runs and
    // checks the layout of the dialog.
    const QString folder = qEnvironmentVariable("VORN_SHOTS");
    QCoreApplication::processEvents();
    if (!folder.isEmpty())
        w->parentWidget()->grab().save(folder + QStringLiteral("/flowtab.png"));
    QStringList outside;
    // Capturing by reference works here because FlowCommand below returns after the dialog has
    // closed, while these locals still exist.
    testsupport::onModal<frmFlow>([&](frmFlow* d) {
        QCoreApplication::processEvents();
        // The position of a child is relative to its own parent, so it is mapped to the dialog
        // before the comparison. A visible child that sticks out at any side is noted by name.
        for (QWidget* child : d->findChildren<QWidget*>())
            if (child->isVisible() && !d->rect().contains(QRect(child->mapTo(d, QPoint(0, 0)), child->size())))
                outside << child->objectName();
        if (!folder.isEmpty())
            d->grab().save(folder + QStringLiteral("/frmFlow.png"));
        // Cancels the dialog, without which FlowCommand would not return.
        d->Command1[0]->click();
    });
    // FlowCommand(-1) opens the dialog for editing the current row, so a row has to be chosen
    // first.
    w->ListView3->setCurrentItem(rowOf(w->ListView3, QStringLiteral("2")));
    FlowCommand(-1, w);
    QVERIFY(outside.isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestFlowTabUi)
#include "tst_flowtab.moc"
