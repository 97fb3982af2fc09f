// The purposes (quality standards) and their clauses, through the Tools >
// Purpose commands as a user runs them.
#include "app/runstate.h"
#include "core/registry.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "platform/prompter.h"
#include "quality/ui/frmPurposeItem.h"
#include "quality/ui/frmPurposeStandard.h"
#include "quality/ui/purposeregister.h"
#include "testsupport.h"
#include "ui/modal.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_quality;
using platform::Answer;

namespace {

// Fetches the command registered under a menu name and calls it at once. The command opens its
// windows from inside this call, so the handlers that answer them have to be armed beforehand.
void run(const char* item) { vrn_main::Features().Command(QLatin1String(item))(); }

// Fills the clause dialog once it shows and confirms it.
void enterClause(const QString& clause, const QString& title, const QString& notes = QString())
{
    // Captures by value because enterClause returns before the dialog shows; references to its
    // parameters would be dangling by then.
    testsupport::onModal<frmPurposeItem>([=](frmPurposeItem* w) {
        w->Text1_2->setText(clause);
        w->Text1_3->setText(title);
        w->Text1_5->setPlainText(notes);
        w->Command1[1]->click();
    });
}

// Arms an answer for the pick list that the edit and delete commands show first. The text is
// compared with column 0, which holds the purpose's ID, so callers pass "2" and not a title.
void pickRow(const QString& text)
{
    testsupport::onModal<vrn_main::frmMatchList>([text](vrn_main::frmMatchList* w) {
        // The scan does not stop at a match, so the last equal row wins. With no equal row the
        // current row stays as the list set it, and the button is clicked all the same.
        for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i)
            if (w->ListView1->topLevelItem(i)->text(0) == text)
                w->ListView1->setCurrentItem(w->ListView1->topLevelItem(i));
        w->Command1[0]->click();
    });
}

} // namespace

// Each test works on its own database copy and a freshly filled command registry, so neither rows
// nor commands carry over. The tests arm handlers for the windows, run a menu command, and then
// read the result back with SQL.
class TestPurposes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init();
    // Qt Test calls this after each test function, a failed one included, so the copy is dropped
    // before init makes the next.
    void cleanup() { db_.reset(); }
    void standardWithClausesIsAddedEditedAndRemoved();
    void newPurposeTitleMustBeFree();
    void cancelledNewPurposeTakesItsClauses();
    void cancelledNewPurposeUnderARefusedDelete();
    void withoutPurposes();
    void screenshots();

private:
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
    // Joins a one-column result into one comma-separated string. The query must name its column r,
    // since it becomes a subquery; rows 1 and 2 come back as "1,2". group_concat leaves out NULLs,
    // and || gives NULL when one operand is NULL, so a row with a NULL column vanishes from the
    // text instead of showing as blank.
    QString rows(const QString& sql) const
    {
        return scalar(QStringLiteral("SELECT group_concat(r, ',') FROM (") + sql + QLatin1Char(')'));
    }
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestPurposes::init()
{
    // The run state is reset before the sign-in so that the user set below is the one the test
    // runs with. The user matters: ANN is expected in the [UserID] of a purpose added later.
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    // The registry is shared by the whole process, so it is emptied before the purpose commands
    // are registered again.
    vrn_main::Features().Clear();
    RegisterPurposes(vrn_main::Features());
}

void TestPurposes::standardWithClausesIsAddedEditedAndRemoved()
{
    platform::ScopedScriptedPrompter boxes;
    bool buttonsOff = false;
    bool buttonsOn = false;
    // Answers the question the add command asks before it opens the window.
    boxes->answers = {Answer::Yes};
    testsupport::onModal<frmPurposeStandard>([&](frmPurposeStandard* w) {
        // Read before the first clause exists, when there is no row to edit or delete; the same
        // two buttons are read again once one has been added.
        buttonsOff = !w->Command1[1]->isEnabled() && !w->Command1[2]->isEnabled();
        // The apostrophe would end an SQL literal early if the title were put into a statement
        // unescaped, so reading it back unchanged checks the quoting.
        w->Text2->setText(QStringLiteral("Quality O'Standard"));
        w->Text3->setText(QStringLiteral("C-1"));
        // Armed before the click, because the click does not return until the clause dialog has
        // closed.
        enterClause(QStringLiteral("4.1"), QStringLiteral("Scope"));
        w->Command1[0]->click();
        buttonsOn = w->Command1[1]->isEnabled() && w->Command1[2]->isEnabled();
        // Notes alone are enough for a clause to be saved, although clause number and title are
        // empty.
        enterClause(QString(), QString(), QStringLiteral("only notes"));
        w->Command1[0]->click();
        // A clause with nothing in it is not saved; its cancel asks first.
        testsupport::onModal<frmPurposeItem>([](frmPurposeItem* i) {
            // The refused save leaves the dialog open, so the second click can cancel it. That
            // cancel takes the Yes queued below, which is in place before the dialog opens.
            i->Command1[1]->click();
            i->Command1[0]->click();
        });
        boxes->answers = {Answer::Yes};
        w->Command1[0]->click();
        // Three dialogs were opened, but the cancelled one left no row.
        QCOMPARE(w->ListView1->topLevelItemCount(), 2);
        w->Command1[4]->click();
    });
    run("mnuAddPurpose");
    QVERIFY(buttonsOff);
    QVERIFY(buttonsOn);
    QCOMPARE(boxes->requests[0].title, QStringLiteral("Add Purpose"));
    QVERIFY(boxes->messages().contains(QStringLiteral("You must enter some information, before you can save.")));
    const QString id = scalar(QStringLiteral("SELECT [ID] FROM [Purpose]"));
    QCOMPARE(rows(QStringLiteral("SELECT [Title] || '|' || [Certificate No] || '|' || [UserID] AS r FROM [Purpose]")),
             QStringLiteral("Quality O'Standard|C-1|ANN"));
    // With purpose ID 1 the expected text is "4.1|Scope||1,||only notes|1". The blanks must be
    // stored as empty strings: a NULL among them would drop the whole row from the joined text.
    QCOMPARE(rows(QStringLiteral("SELECT [Clause] || '|' || [Title] || '|' || [Notes] || '|' || [PurposeID] AS r "
                                 "FROM [Purpose Item] ORDER BY [ID]")),
             QStringLiteral("4.1|Scope||%1,||only notes|%1").arg(id));

    // Open: a clause edited and one deleted are written at once.
    boxes->clear();
    // The lowest ID belongs to clause 4.1, which was added first. It is kept to name the clause in
    // the delete question and in the links further down.
    const QString first = scalar(QStringLiteral("SELECT MIN([ID]) FROM [Purpose Item]"));
    // Two windows follow one another here, the pick list and then the purpose, and each has its
    // own handler armed before the command runs.
    pickRow(id);
    testsupport::onModal<frmPurposeStandard>([&](frmPurposeStandard* w) {
        QCOMPARE(w->Text2->text(), QStringLiteral("Quality O'Standard"));
        w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
        testsupport::onModal<frmPurposeItem>([](frmPurposeItem* i) {
            QCOMPARE(i->windowTitle(), QStringLiteral("[Quality O'Standard]"));
            i->Text1_3->setText(QStringLiteral("Scope of the system"));
            i->Command1[1]->click();
        });
        // Calls the double-click slot directly; it opens the clause of the current row, hence the
        // selection first.
        w->ListView1_DblClick();
        w->ListView1->setCurrentItem(w->ListView1->topLevelItem(1));
        // Deleting a clause asks for confirmation, so the Yes is queued before the click.
        boxes->answers = {Answer::Yes};
        w->Command1[2]->click();
        w->Text3->setText(QStringLiteral("C-2"));
        w->Command1[4]->click();
    });
    run("mnuEditPurpose");
    // The script was cleared before the edit, so this is the only message of the whole visit. The
    // number is the clause's ID: if the first clause is 1, the question names 2.
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("You are about to delete item number %1. Are you sure?")
                                                .arg(first.toInt() + 1)});
    QCOMPARE(rows(QStringLiteral("SELECT [Clause] || '|' || [Title] AS r FROM [Purpose Item]")),
             QStringLiteral("4.1|Scope of the system"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Certificate No] FROM [Purpose]")), QStringLiteral("C-2"));

    // Delete: the clauses go, and so do the links to them; other links stay.
    db_->exec(QStringLiteral("INSERT INTO [Purpose Item] ([ID], [Clause], [PurposeID]) VALUES (90, 'other', 99)"));
    // Of the four links, the two of type S to the deleted clause must go, whether their source
    // type is P or D. The S link to clause 90 stays, and so does the D link, whose related ID
    // merely has the same number.
    db_->exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) VALUES "
                             "(7, 'S', %1, 'P'), (3, 'S', %1, 'D'), (7, 'S', 90, 'P'), (7, 'D', %1, 'P')")
                  .arg(first));
    boxes->clear();
    boxes->answers = {Answer::Yes};
    pickRow(id);
    run("mnuDeletePurpose");
    QCOMPARE(boxes->requests[0].title, QStringLiteral("Corresponding Purpose Items found"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Purpose]")), QStringLiteral("0"));
    QCOMPARE(rows(QStringLiteral("SELECT [ID] AS r FROM [Purpose Item]")), QStringLiteral("90"));
    QCOMPARE(rows(QStringLiteral("SELECT [Type] || [Related ID] AS r FROM [Links] ORDER BY [ID]")),
             QStringLiteral("S90,D%1").arg(first));
}

void TestPurposes::newPurposeTitleMustBeFree()
{
    db_->exec(QStringLiteral("INSERT INTO [Purpose] ([ID], [Title]) VALUES (1, 'ISO A'), (2, 'ISO B')"));
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {Answer::Yes};
    QStringList refused;
    testsupport::onModal<frmPurposeStandard>([&](frmPurposeStandard* w) {
        // An empty title and one that differs from 'ISO A' only in case are both turned down. The
        // third is free, so its click closes the window and the loop ends.
        for (const char* title : {"", "iso a", "ISO C"}) {
            w->Text2->setText(QLatin1String(title));
            w->Command1[4]->click();
            // A window still visible after the click means that the title was refused.
            if (w->isVisible())
                refused << QLatin1String(title);
        }
    });
    run("mnuAddPurpose");
    QCOMPARE(refused, (QStringList{"", "iso a"}));
    // The seeded purposes hold IDs 1 and 2, so a higher ID can only be the new one.
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] FROM [Purpose] WHERE [ID]>2")), QStringLiteral("ISO C"));

    // An existing purpose may take another's title.
    pickRow(QStringLiteral("2"));
    // The same button that refused "iso a" for a new purpose accepts a taken title here, which
    // leaves two rows called 'ISO A'.
    testsupport::onModal<frmPurposeStandard>([](frmPurposeStandard* w) {
        w->Text2->setText(QStringLiteral("ISO A"));
        w->Command1[4]->click();
    });
    run("mnuEditPurpose");
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Purpose] WHERE [Title]='ISO A'")), QStringLiteral("2"));
}

void TestPurposes::cancelledNewPurposeTakesItsClauses()
{
    db_->exec(QStringLiteral("INSERT INTO [Purpose] ([ID], [Title]) VALUES (1, 'ISO A')"));
    // This clause belongs to the existing purpose and must survive when the new purpose's clauses
    // are removed.
    db_->exec(QStringLiteral("INSERT INTO [Purpose Item] ([ID], [Clause], [PurposeID]) VALUES (1, '1', 1)"));
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {Answer::Yes};
    testsupport::onModal<frmPurposeStandard>([&](frmPurposeStandard* w) {
        enterClause(QStringLiteral("4.1"), QStringLiteral("Scope"));
        w->Command1[0]->click();
        // The first cancel is answered No and leaves the window open; the second is answered Yes
        // and closes it.
        boxes->answers = {Answer::No, Answer::Yes};
        w->Command1[3]->click();
        QVERIFY(w->isVisible());
        w->Command1[3]->click();
    });
    run("mnuAddPurpose");
    // Adding a clause had already written to the database, so the cancel has to delete rows, not
    // just close the window. Only the seeded purpose and clause may remain.
    QCOMPARE(rows(QStringLiteral("SELECT [ID] AS r FROM [Purpose]")), QStringLiteral("1"));
    QCOMPARE(rows(QStringLiteral("SELECT [ID] AS r FROM [Purpose Item]")), QStringLiteral("1"));

    // Cancel of an existing purpose keeps its texts as stored.
    pickRow(QStringLiteral("1"));
    testsupport::onModal<frmPurposeStandard>([](frmPurposeStandard* w) {
        w->Text2->setText(QStringLiteral("changed"));
        w->Command1[3]->click();
    });
    run("mnuEditPurpose");
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] FROM [Purpose]")), QStringLiteral("ISO A"));
}

// A new purpose's cancel whose delete of its clauses the database refuses
// leaves the purpose and its clauses whole and shows the window again with
// what was typed; the next cancel, the refusal gone, takes them.
void TestPurposes::cancelledNewPurposeUnderARefusedDelete()
{
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {Answer::Yes};
    // These are filled inside the handlers and compared after the command has returned, when both
    // windows are gone.
    bool shownAgain = false;
    QString kept;
    QString told;
    QString left;
    testsupport::onModal<frmPurposeStandard>([&](frmPurposeStandard* w) {
        w->Text2->setText(QStringLiteral("ISO B"));
        enterClause(QStringLiteral("4.1"), QStringLiteral("Scope"));
        w->Command1[0]->click();
        // Created only after the clause has been added. It makes SQLite abort each delete from
        // [Purpose Item] with the text 'clauses kept', which must then turn up in the message to
        // the user.
        db_->exec(QStringLiteral("CREATE TRIGGER keep_clauses BEFORE DELETE ON [Purpose Item] "
                                 "BEGIN SELECT RAISE(ABORT, 'clauses kept'); END"));
        // The window comes up a second time from within the first cancel, so its handler is armed
        // before that click.
        testsupport::onModal<frmPurposeStandard>([&](frmPurposeStandard* again) {
            shownAgain = true;
            kept = again->Text2->text() + QLatin1Char('|') + QString::number(again->ListView1->topLevelItemCount());
            // value() gives an empty string for an index out of range, so a missing message fails
            // the later comparison instead of crashing here.
            told = boxes->messages().value(boxes->messages().size() - 1);
            // UNION ALL keeps both counts even when they are equal; a plain UNION would merge 1
            // and 1 into a single row.
            left = rows(QStringLiteral("SELECT COUNT(*) AS r FROM [Purpose] UNION ALL "
                                       "SELECT COUNT(*) AS r FROM [Purpose Item]"));
            // With the trigger gone the next cancel can delete. It asks again, so it needs a Yes
            // of its own.
            db_->exec(QStringLiteral("DROP TRIGGER keep_clauses"));
            boxes->answers = {Answer::Yes};
            again->Command1[3]->click();
        });
        boxes->answers = {Answer::Yes};
        w->Command1[3]->click();
    });
    run("mnuAddPurpose");
    QVERIFY(shownAgain);
    QCOMPARE(kept, QStringLiteral("ISO B|1"));
    QCOMPARE(left, QStringLiteral("1,1"));
    // Only the beginning is compared, since more text may follow the database's own words.
    QVERIFY2(told.startsWith(QStringLiteral("The new purpose could not be removed, so it is still in the database. "
                                            "clauses kept")),
             qPrintable(told));
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) AS r FROM [Purpose] UNION ALL "
                                 "SELECT COUNT(*) AS r FROM [Purpose Item]")),
             QStringLiteral("0,0"));
}

void TestPurposes::withoutPurposes()
{
    platform::ScopedScriptedPrompter boxes;
    // No window handler is armed: with an empty table both commands must stop at the message,
    // before a pick list opens.
    run("mnuEditPurpose");
    run("mnuDeletePurpose");
    const QString none = QStringLiteral("There are no purposes currently in the system!\r\n\r\nPlease add some and "
                                        "then try again");
    QCOMPARE(boxes->messages(), (QStringList{none, none}));
    // No to the first question adds nothing.
    boxes->answers = {Answer::No};
    run("mnuAddPurpose");
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Purpose]")), QStringLiteral("0"));
}

void TestPurposes::screenshots()
{
    db_->exec(QStringLiteral("INSERT INTO [Purpose] ([ID], [Title], [Certificate No]) VALUES (1, 'ISO 9001', 'FM 1')"));
    db_->exec(QStringLiteral("INSERT INTO [Purpose Item] ([Clause], [Title], [Explanantion], [PurposeID]) VALUES "
                             "('4.1', 'Scope', 'What the system covers', 1), ('7.4', 'Purchasing', '', 1)"));
    // Names the folder for the pictures. When it is unset nothing is saved, yet both windows are
    // still opened and the clause count is still checked.
    const QString dir = qEnvironmentVariable("VORN_SHOTS");
    testsupport::onModal<frmPurposeStandard>([&](frmPurposeStandard* w) {
        QCOMPARE(w->ListView1->topLevelItemCount(), 2);
        if (!dir.isEmpty())
            w->grab().save(dir + QStringLiteral("/frmPurposeStandard.png"));
        testsupport::onModal<frmPurposeItem>([&](frmPurposeItem* i) {
            if (!dir.isEmpty())
                i->grab().save(dir + QStringLiteral("/frmPurposeItem.png"));
            i->Command1[1]->click();
        });
        w->ListView1_DblClick();
        w->Command1[3]->click();
    });
    // Opens the seeded purpose 1 directly, without a menu command or pick list, so only the two
    // handlers above are needed.
    DisplayPurposeStandard(1, false);
}

QTEST_MAIN(TestPurposes)
#include "tst_purposes.moc"
