// The links tab of the process editor: adding, re-pointing and deleting
// links of every kind, as a user does it.
#include "app/runstate.h"
#include "core/registry.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "quality/links.h"
#include "quality/ui/frmLinks.h"
#include "quality/ui/frmProcedure.h"
#include "quality/ui/process.h"
#include "quality/ui/register.h"
#include "editorfixture.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/rights.h"

#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_quality;
using platform::Answer;

namespace {

// Chooses the link kind (option 0 to 4) in the chooser once it shows.
void chooseKind(int option)
{
    // Must be set up before the click that opens the chooser, because that click returns only once
    // the dialog is closed. The option is captured by value since the lambda runs after chooseKind
    // has returned.
    testsupport::onModal<frmLinks>([option](frmLinks* w) {
        w->Option1[option]->setChecked(true);
        w->Command1[0]->click();
    });
}

// Picks the row with this text in the match list once it shows.
void pickRow(const QString& text)
{
    // Queued like chooseKind, ahead of the click that opens the list. If no row has the text, the
    // current row stays as it was and the list is still confirmed, so a mistyped key shows up only
    // in the later comparisons.
    testsupport::onModal<vrn_main::frmMatchList>([text](vrn_main::frmMatchList* w) {
        for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i)
            if (w->ListView1->topLevelItem(i)->text(0) == text)
                w->ListView1->setCurrentItem(w->ListView1->topLevelItem(i));
        w->Command1[0]->click();
    });
}

// Flattens the first three columns of each row into one string, such as "D|3|Manual", so a whole
// list can be compared at once. The fourth column, the link's own ID, is left out.
QStringList rowsOf(QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const auto* r = list->topLevelItem(i);
        rows << r->text(0) + QLatin1Char('|') + r->text(1) + QLatin1Char('|') + r->text(2);
    }
    rows.sort(); // the editor's list keeps its own sort order
    return rows;
}

// Selects the row of this kind (and reference, when given).
void select(QTreeWidget* list, const QString& type, const QString& ref = QString())
{
    // Compares column 0 with the kind and, if ref is given, column 1 with it. The loop runs on
    // after a hit, so the last matching row wins; with no match the selection is unchanged.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == type && (ref.isEmpty() || list->topLevelItem(i)->text(1) == ref))
            list->setCurrentItem(list->topLevelItem(i));
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, so each starts from a fresh
// database copy and main window. The tests drive the editor through its buttons, then compare both
// the list on screen and the rows stored in [Links], since either could be wrong alone.
class TestLinks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    void cleanup();
    void everyKindIsAddedRepointedAndDeleted();
    void duplicatesAreRefusedSilently();
    void chooserRemembersTheLastKind();
    void rightsAreTestedInTheHandlers();
    void repointBesideAnotherUser_data();
    void repointBesideAnotherUser();
    void screenshots();

private:
    frmProcedure* open(qint32 id);
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
    QString links() const
    {
        // Joins the rows in ID order, so new links appear at the end. A document link to 9 from
        // procedure 7 with no name, path or user reads "D9P7". In SQLite a NULL in one joined
        // column makes the whole row NULL, and group_concat skips it, so such a row would be
        // missing from the text.
        return scalar(QStringLiteral("SELECT group_concat([Type] || [Related ID] || [File Name] || [Path] || "
                                     "[Source Type] || [Procedure ID] || [UserID], ',') FROM "
                                     "(SELECT * FROM [Links] ORDER BY [ID])"));
    }
    std::unique_ptr<testsupport::TemplateCopy> db_;
    std::unique_ptr<QMainWindow> main_;
};

void TestLinks::init()
{
    // Run state, sign-in and rights are global to the process and would otherwise carry over from
    // the test before. The reset comes first so that the values set below are laid on top of it.
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    // Each entry holds a pointer to a member of AccessFlags, so the loop grants every listed
    // right. It has to run per test because rightsAreTestedInTheHandlers leaves aLinks switched
    // off.
    for (const auto& right : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(right.right) = true;
    vrn_main::Company.SysSettings.OnLineFiles = db_->folder() + QStringLiteral("/site");
    // No ID is shared between the four tables filled here, so a link stored with a target of the
    // wrong kind cannot pass for the right one.
    db_->exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Draft]) VALUES "
                             "(7, 'Purchasing', 0), (8, 'Sales', 0)"));
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName]) VALUES "
                             "(3, 'Manual', 'manual.doc'), (9, 'Handbook', 'hb.doc')"));
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [File Name]) VALUES (4, 'Order', 'order.xls')"));
    db_->exec(QStringLiteral("INSERT INTO [Purpose Item] ([ID], [Clause], [Title], [PurposeID]) VALUES "
                             "(2, '4.1', 'Scope', 1), (5, '7.4', 'Purchasing', 1)"));
    main_ = qualitytest::ShowMainWindow();
    // Features() is global too; clearing it before Register keeps registrations from piling up
    // with each test.
    vrn_main::Features().Clear();
    Register(vrn_main::Features());
}

void TestLinks::cleanup()
{
    // Taken down in the reverse order of init(): the editor goes before the main window, and the
    // database copy last, so that no window outlives the data it works on.
    qualitytest::DiscardProcessEditor();
    main_.reset();
    db_.reset();
}

frmProcedure* TestLinks::open(qint32 id)
{
    dba::QualityProceduresRecord p;
    p.ID = id;
    // An unknown ID gives nullptr, which is why callers check the result before using it.
    // Otherwise they get the editor's shared instance, which they must not delete; cleanup()
    // discards it.
    if (!dba::GetQualityProcedures(p))
        return nullptr;
    OpenProcedureForm(p, false);
    return frmProcedure::instance();
}

void TestLinks::everyKindIsAddedRepointedAndDeleted()
{
    // Stands in for the user while in scope: answers, inputs and files are used up in order by
    // questions, text entries and file dialogs, and requests records what was asked.
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    // Command6 holds add (0), re-point (1) and delete (2). With no links yet, the last two have
    // nothing to act on.
    QVERIFY(!w->Command6[1]->isEnabled());
    QVERIFY(!w->Command6[2]->isEnabled());

    // Both replies are queued before the add button is clicked, because that single click runs
    // through the chooser and then the match list before it returns.
    chooseKind(0);
    pickRow(QStringLiteral("8"));
    w->Command6[0]->click();
    chooseKind(1);
    pickRow(QStringLiteral("3"));
    w->Command6[0]->click();
    chooseKind(2);
    pickRow(QStringLiteral("4"));
    w->Command6[0]->click();
    chooseKind(4);
    pickRow(QStringLiteral("2"));
    w->Command6[0]->click();
    // A typed address, then a browsed file whose title is left empty.
    boxes->answers = {Answer::No, Answer::Yes};
    // The first pass answers No and takes the address and "Intranet"; the second answers Yes,
    // takes the path from files and then the empty title. The apostrophe in the address would
    // break SQL text built without escaping it.
    boxes->inputs = {QStringLiteral("http://intra/it's"), QStringLiteral("Intranet"), QStringLiteral("")};
    boxes->files = {QStringLiteral("/data/plan.doc")};
    chooseKind(3);
    w->Command6[0]->click();
    chooseKind(3);
    w->Command6[0]->click();

    // The clause is listed by its number 4.1, while the database row below holds its ID 2.
    QCOMPARE(rowsOf(w->ListView1), (QStringList{"D|3|Manual", "F|/data/plan.doc|", "F|http://intra/it's|Intranet",
                                                "P|8|Sales", "R|4|Order", "S|4.1|Scope"}));
    // File links have no target record, so Related ID is 0; the title goes into [File Name] and
    // the address into [Path].
    QCOMPARE(links(), QStringLiteral("P8P7ANN,D3P7ANN,R4P7ANN,S2P7ANN,F0Intranethttp://intra/it'sP7ANN,"
                                     "F0/data/plan.docP7ANN"));
    QVERIFY(w->Command6[1]->isEnabled());
    QVERIFY(w->Command6[2]->isEnabled());
    // For the typed address, request 0 is the browse question, request 1 the address and request 2
    // the title, which shows the address as its detail.
    QCOMPARE(boxes->requests[0].text, QStringLiteral("Do you want to browse to the file?\r\nSelect [No] to enter "
                                                     "the filename or web address directly"));
    QCOMPARE(boxes->requests[2].text, QStringLiteral("Enter a title to appear for this link"));
    QCOMPARE(boxes->requests[2].detail, QStringLiteral("http://intra/it's"));
    boxes->clear();

    // Re-pointing keeps the kind; a cancelled picker leaves the row as it was.
    select(w->ListView1, QStringLiteral("D"));
    // Only a picker reply is queued here: the kind comes from the selected row, so no chooser
    // opens. A chooseKind call would wait for a dialog that never shows.
    pickRow(QStringLiteral("9"));
    w->Command6[1]->click();
    select(w->ListView1, QStringLiteral("S"));
    pickRow(QStringLiteral("5"));
    w->Command6[1]->click();
    select(w->ListView1, QStringLiteral("P"));
    // Command1[1] is the cancel button of the match list, where pickRow uses Command1[0] to
    // confirm.
    testsupport::onModal<vrn_main::frmMatchList>([](vrn_main::frmMatchList* m) { m->Command1[1]->click(); });
    w->Command6[1]->click();
    select(w->ListView1, QStringLiteral("F"), QStringLiteral("/data/plan.doc"));
    boxes->files = {QStringLiteral("/data/new.doc")};
    boxes->inputs = {QStringLiteral("")}; // an empty name becomes the path
    w->Command6_Click(1); // as a double-click does
    // The empty name is treated differently from adding: there the title stayed empty, here it is
    // filled with the path. The P row still shows 8 after the cancelled pick.
    QCOMPARE(rowsOf(w->ListView1),
             (QStringList{"D|9|Handbook", "F|/data/new.doc|/data/new.doc", "F|http://intra/it's|Intranet",
                          "P|8|Sales", "R|4|Order", "S|7.4|Purchasing"}));

    // A re-pointing the database refuses keeps what was picked until Retry
    // or Cancel; Cancel leaves the row as it was, and once the database
    // takes writes again the pick is saved.
    db_->exec(QStringLiteral("CREATE TABLE [Refusals] ([n] INTEGER)"));
    // The trigger refuses updates only while [Refusals] is empty, so inserting one row later lets
    // writes through without touching the trigger.
    db_->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Links] WHEN (SELECT COUNT(*) FROM [Refusals]) = 0 "
                             "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    boxes->clear();
    // OK closes the first error, Retry saves again and fails again, OK closes the second error and
    // Cancel gives up. That makes four boxes: errors at 0 and 2, Retry/Cancel questions at 1 and
    // 3.
    boxes->answers = {Answer::OK, Answer::Retry, Answer::OK, Answer::Cancel};
    select(w->ListView1, QStringLiteral("D"));
    pickRow(QStringLiteral("3"));
    w->Command6[1]->click();
    QCOMPARE(rowsOf(w->ListView1).first(), QStringLiteral("D|9|Handbook"));
    QCOMPARE(boxes->messages().size(), 4);
    QVERIFY(boxes->messages()[0].startsWith(QStringLiteral("The disk that holds the database is full")));
    QCOMPARE(boxes->messages()[2], boxes->messages()[0]);
    QCOMPARE(boxes->requests[1].buttons, platform::Buttons::RetryCancel);
    QCOMPARE(boxes->requests[3].buttons, platform::Buttons::RetryCancel);
    db_->exec(QStringLiteral("INSERT INTO [Refusals] VALUES (1)"));
    boxes->clear();
    // This Retry should stay unused, as the write now succeeds at once; the empty message list
    // further down proves that no question came up.
    boxes->answers = {Answer::Retry};
    select(w->ListView1, QStringLiteral("D"));
    pickRow(QStringLiteral("3"));
    w->Command6[1]->click();
    QCOMPARE(rowsOf(w->ListView1).first(), QStringLiteral("D|3|Manual"));
    QVERIFY(boxes->messages().isEmpty());
    // Puts the document link back to 9 with the trigger gone, because the list compared at the end
    // of this test expects the Handbook row.
    db_->exec(QStringLiteral("DROP TRIGGER refuse"));
    select(w->ListView1, QStringLiteral("D"));
    pickRow(QStringLiteral("9"));
    w->Command6[1]->click();

    // Deleting asks with the kind's name and the title.
    select(w->ListView1, QStringLiteral("R"));
    boxes->clear();
    // The first click is answered No and must leave all six rows; the second, answered Yes,
    // deletes. Both ask the same question, hence the doubled message.
    boxes->answers = {Answer::No, Answer::Yes};
    w->Command6[2]->click();
    QCOMPARE(w->ListView1->topLevelItemCount(), 6);
    w->Command6[2]->click();
    QCOMPARE(boxes->messages(), (QStringList(2, QStringLiteral("You are about to delete link to Form 'Order', "
                                                               "are you sure?"))));
    QCOMPARE(boxes->requests[0].title, QStringLiteral("Delete link"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Links] WHERE [Type]='R'")), QStringLiteral("0"));

    // Targets gone since: the clause asks to be reselected, an unknown kind says so.
    db_->exec(QStringLiteral("DELETE FROM [Purpose Item] WHERE [ID]=5"));
    // Only the X row belongs in the list. The second row has another procedure as its source and
    // the third has source type D, so they show that the list filters on both.
    db_->exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) "
                             "VALUES (7, 'X', 1, 'P'), (8, 'P', 7, 'P'), (7, 'P', 8, 'D')"));
    // The rows were changed behind the editor, so the list must be refilled before it can show
    // them.
    FillLinksListview(w->ListView1, QStringLiteral("P"), 7, w);
    QCOMPARE(rowsOf(w->ListView1),
             (QStringList{"D|9|Handbook", "F|/data/new.doc|/data/new.doc", "F|http://intra/it's|Intranet",
                          "P|8|Sales", "S|5|(VORN-RESELECT THIS LINK)", "X|1|{LINK NOT RECOGNISED!}"}));
    select(w->ListView1, QStringLiteral("P"));
    // The fourth column carries the link's ID. Three P links are stored by now, so this makes sure
    // the listed one is the row of this procedure and source type.
    QCOMPARE(w->ListView1->currentItem()->text(3),
             scalar(QStringLiteral("SELECT [ID] FROM [Links] WHERE [Type]='P' AND [Procedure ID]=7 AND [Source Type]='P'")));
}

void TestLinks::duplicatesAreRefusedSilently()
{
    platform::ScopedScriptedPrompter boxes;
    // In SQL the doubled quote stands for one, so the stored path is /data/it's.doc, the same as
    // the file browsed to below.
    db_->exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Path], [Source Type]) "
                             "VALUES (7, 'D', 3, '', 'P'), (7, 'F', 0, '/data/it''s.doc', 'P'), "
                             "(7, 'S', 2, '', 'P'), (7, 'P', 8, '', 'P')"));
    frmProcedure* w = open(7);
    QVERIFY(w);
    const QString before = links();
    chooseKind(1);
    pickRow(QStringLiteral("3"));
    w->Command6[0]->click();
    chooseKind(4);
    pickRow(QStringLiteral("2"));
    w->Command6[0]->click();
    boxes->answers = {Answer::Yes};
    boxes->files = {QStringLiteral("/data/it's.doc")};
    chooseKind(3);
    w->Command6[0]->click();
    // Re-pointing to a target the process already links writes nothing.
    select(w->ListView1, QStringLiteral("D"));
    // Written straight to the table after the row was selected, so the list does not show it. The
    // duplicate can be found only by asking the database.
    db_->exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) "
                             "VALUES (7, 'D', 9, 'P')"));
    pickRow(QStringLiteral("9"));
    w->Command6[1]->click();
    // The one difference is the row inserted by the test itself; the selected link still points to
    // document 3.
    QCOMPARE(links(), before + QStringLiteral(",D9P7"));
    // The browse question and the file dialog; no title is asked.
    QCOMPARE(boxes->requests.size(), std::size_t(2));
    QVERIFY(boxes->requests[1].kind == platform::ScriptedPrompter::Kind::OpenFile);
    // The test is per source: the same target from a document is no duplicate.
    QVERIFY(CheckLink(QStringLiteral("P"), QStringLiteral("D"), 7, 3, QString()));
    QVERIFY(!CheckLink(QStringLiteral("D"), QStringLiteral("D"), 7, 3, QString()));
    QVERIFY(CheckLink(QStringLiteral("P"), QStringLiteral("F"), 7, 0, QStringLiteral("/data/it's.doc")));
}

void TestLinks::chooserRemembersTheLastKind()
{
    // The setting outlives the dialog, so it is overwritten first to keep a kind chosen in an
    // earlier test from deciding which button starts checked.
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("LastLinkType"),
                          QString());
    {
        frmLinks first;
        QVERIFY(first.Option1[0]->isChecked());
        first.Option1[2]->setChecked(true);
        // Leaves by the button that does not confirm: ACTION is "0", yet kind 2 is still
        // remembered for the next chooser.
        first.Command1[1]->click();
        QCOMPARE(first.ACTION, QStringLiteral("0"));
    }
    frmLinks next;
    QVERIFY(next.Option1[2]->isChecked());
    QCOMPARE(platform::GetSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("LastLinkType")),
             QStringLiteral("2"));
    // A value edited by hand out of range falls back to the first kind.
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("LastLinkType"),
                          QStringLiteral("9"));
    frmLinks spoilt;
    QVERIFY(spoilt.Option1[0]->isChecked());
}

void TestLinks::rightsAreTestedInTheHandlers()
{
    platform::ScopedScriptedPrompter boxes;
    db_->exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) "
                             "VALUES (7, 'D', 3, 'P')"));
    frmProcedure* w = open(7);
    QVERIFY(w);
    vrn_users::AccessFlags.aLinks = false;
    vrn_users::AccessFlags.eLinks = false;
    vrn_users::AccessFlags.dLinks = false;
    // The rights change after the editor opened, and refilling the list is what brings the buttons
    // into line with them.
    FillLinksListview(w->ListView1, QStringLiteral("P"), 7, w);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!w->Command6[i]->isEnabled());
    // Called directly, as the pop-up menu and the document editor do: nothing
    // opens (a chooser or picker would wait here), nothing is asked or written.
    const QString before = links();
    for (int op = 0; op < 3; ++op)
        AddEditDeleteLinks(op, QStringLiteral("P"), 7, w->ListView1, w);
    QVERIFY(boxes->requests.empty());
    QCOMPARE(links(), before);
    // With the rights back, an edit through an empty list changes no row.
    vrn_users::AccessFlags.eLinks = true;
    vrn_users::AccessFlags.dLinks = true;
    // An empty list has no current row, so the handler is called with nothing selected to edit.
    w->ListView1->clear();
    AddEditDeleteLinks(1, QStringLiteral("P"), 7, w->ListView1, w);
    boxes->answers = {Answer::Yes};
    w->ListView1->clear();
    AddEditDeleteLinks(2, QStringLiteral("P"), 7, w->ListView1, w);
    // With no row selected, kind name and title are both empty, which leaves two spaces before the
    // quotes. Even a Yes then deletes nothing.
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("You are about to delete link to  '', are you sure?")});
    QCOMPARE(links(), before);
    // The list was cleared just before the call, so the one row shows that the delete handler
    // refills it from the table.
    QCOMPARE(w->ListView1->topLevelItemCount(), 1);
}

void TestLinks::repointBesideAnotherUser_data()
{
    QTest::addColumn<QString>("theirs");     // another user's write while the picker shows
    QTest::addColumn<QList<Answer>>("asked"); // the user's answers to "Changed by another user"
    QTest::addColumn<QString>("stored");      // [Related ID]|[File Name] after the save, empty when gone
    QTest::addColumn<QStringList>("boxes");   // the titles of the boxes shown

    const QString question = QStringLiteral("Changed by another user");
    // The two users change different columns, so both changes survive: Related ID becomes 9 and
    // File Name keeps their.doc.
    QTest::newRow("another column is theirs")
        << QStringLiteral("UPDATE [Links] SET [File Name]='their.doc' WHERE [Type]='D'") << QList<Answer>{}
        << QStringLiteral("9|their.doc") << QStringList{};
    // Both users move the link away from document 3, one to 11 and one to 9, so the user is asked.
    // Yes stores 9; No, in the next row, leaves 11.
    QTest::newRow("same column, mine kept")
        << QStringLiteral("UPDATE [Links] SET [Related ID]=11 WHERE [Type]='D'") << QList<Answer>{Answer::Yes}
        << QStringLiteral("9|") << QStringList{question};
    QTest::newRow("same column, theirs kept")
        << QStringLiteral("UPDATE [Links] SET [Related ID]=11 WHERE [Type]='D'") << QList<Answer>{Answer::No}
        << QStringLiteral("11|") << QStringList{question};
    // Told once; no offer to save again into a row that is gone, none made.
    QTest::newRow("deleted meanwhile") << QStringLiteral("DELETE FROM [Links] WHERE [Type]='D'") << QList<Answer>{}
                                       << QString() << QStringList{QStringLiteral("VORN")};
}

void TestLinks::repointBesideAnotherUser()
{
    QFETCH(QString, theirs);
    QFETCH(QList<Answer>, asked);
    QFETCH(QString, stored);
    QFETCH(QStringList, boxes);

    platform::ScopedScriptedPrompter prompts;
    frmProcedure* w = open(7);
    QVERIFY(w);
    chooseKind(1);
    pickRow(QStringLiteral("3"));
    w->Command6[0]->click();
    // Fixes the starting point at 3, so that both 9 and 11 count as changes from what the editor
    // read.
    QCOMPARE(scalar(QStringLiteral("SELECT [Related ID] FROM [Links] WHERE [Type]='D'")), QStringLiteral("3"));
    prompts->clear();

    // The other user writes while this user is choosing the new document.
    select(w->ListView1, QStringLiteral("D"));
    // pickRow will not do here: the other user's write has to fall after the re-pointing has begun
    // and before the pick is confirmed and saved.
    testsupport::onModal<vrn_main::frmMatchList>([this, theirs](vrn_main::frmMatchList* m) {
        db_->exec(theirs);
        for (int i = 0; i < m->ListView1->topLevelItemCount(); ++i)
            if (m->ListView1->topLevelItem(i)->text(0) == QLatin1String("9"))
                m->ListView1->setCurrentItem(m->ListView1->topLevelItem(i));
        m->Command1[0]->click();
    });
    prompts->answers.assign(asked.begin(), asked.end());
    w->Command6[1]->click();

    // ifnull keeps a missing file name from turning the whole text into NULL. Once the row is
    // deleted the query finds nothing, which matches the empty stored value.
    QCOMPARE(scalar(QStringLiteral("SELECT [Related ID] || '|' || ifnull([File Name], '') FROM [Links] "
                                   "WHERE [Type]='D'")),
             stored);
    QStringList titles;
    for (const auto& r : prompts->requests)
        titles << r.title;
    QCOMPARE(titles, boxes);
    if (stored.isEmpty())
        QCOMPARE(prompts->messages(), QStringList{QString(dba::RowGoneText)});
}

void TestLinks::screenshots()
{
    frmLinks chooser;
    chooser.show();
    // A window can be grabbed properly only once it is on screen, so this waits for it and fails
    // the test if the time runs out.
    QVERIFY(QTest::qWaitForWindowExposed(&chooser, testmain::HangMs));
    const QString dir = qEnvironmentVariable("VORN_SHOTS");
    // Pictures are written only when VORN_SHOTS names a folder; without it the checks in this test
    // still run.
    if (!dir.isEmpty())
        chooser.grab().save(dir + QStringLiteral("/frmLinks.png"));
    // Inserted before the editor opens, so that opening it fills the list with these three rows.
    db_->exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [File Name], [Path], "
                             "[Source Type]) VALUES (7, 'D', 3, '', '', 'P'), (7, 'S', 2, '', '', 'P'), "
                             "(7, 'F', 0, 'Intranet', 'http://intra/', 'P')"));
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    w->SSTab1->setCurrentIndex(2);
    QCOMPARE(w->ListView1->topLevelItemCount(), 3);
    // Lets pending layout and paint events run after the tab change, so the picture shows the
    // links page finished.
    QCoreApplication::processEvents();
    if (!dir.isEmpty())
        w->window()->grab().save(dir + QStringLiteral("/linksTab.png"));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here after it.
QTEST_MAIN(TestLinks)
#include "tst_links.moc"
