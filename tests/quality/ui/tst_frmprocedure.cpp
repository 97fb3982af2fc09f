// The process editor and the process commands, driven as a user drives them.
#include "core/helpers.h"
#include "app/runstate.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "core/ui/popper.h"
#include "data/dba.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "platform/ui/textreviser.h"
#include "publish/flags.h"
#include "quality/processes.h"
#include "quality/ui/editorhooks.h"
#include "quality/ui/frmProcedure.h"
#include "quality/ui/process.h"
#include "quality/ui/register.h"
#include "changes/ui/frmSaveExit.h"
#include "core/ui/pickers.h"
#include "editorfixture.h"
#include "testsupport.h"
#include "../processfixture.h"
#include "ui/modal.h"
#include "users/rights.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_quality;
using platform::Answer;

// Drives the process editor through its buttons, its handlers and the registered menu commands.
// The editor is one document window inside the main window, reached through
// frmProcedure::instance(), which is null once the window has closed. It is not modal, so a test
// can look at it between steps; the summary dialog and the pickers are modal and need their
// onModal handler registered first. Process 7 starts approved at revision 3 and process 8 as an
// unapproved draft. Command1[0] is Cancel, Command1[1] is O.K. and index 2 is Preview.
class TestFrmProcedure : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    void cleanup();
    void opensAsOneDocumentWindowWithEveryControl();
    void unchangedCloseWritesOnlyItsColumns();
    void unchangedCloseUnderALockKeepsTheWindow();
    void cancelOfAnEditedProcess_data();
    void cancelOfAnEditedProcess();
    void cancelOfANewProcess_data();
    void cancelOfANewProcess();
    void saveOfAnEditedApprovedProcess_data();
    void saveOfAnEditedApprovedProcess();
    void draftProcessWithoutApprover();
    void invalidDateRefusesTheClose();
    void openingAnotherProcessDecidesOnTheShownOneFirst_data();
    void openingAnotherProcessDecidesOnTheShownOneFirst();
    void auditFrequencyChecks_data();
    void auditFrequencyChecks();
    void categoryDropAndRemoval();
    void popUpItemsFollowRightsAndLists();
    void commandsTestTheirRights();
    void openAndDeleteThroughThePicker();
    void screenshotsOfEveryTab();

private:
    frmProcedure* open(qint32 id, bool isNew = false);
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
    std::unique_ptr<testsupport::TemplateCopy> db_;
    std::unique_ptr<QMainWindow> main_;
    // Collects the addresses the program wanted to show in a browser, in the order of the calls.
    QStringList shown_;
};

void TestFrmProcedure::init()
{
    // Shared state is reset before the sign-in, the rights and the settings are put in, since a
    // reset after them would undo them.
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    for (const auto& right : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(right.right) = true;
    // The headings are given their own words here so that a test can tell a label filled from the
    // settings from one that kept a built-in text.
    auto& s = vrn_main::Company.SysSettings;
    s.CustomTitle = QStringLiteral("Process Title");
    s.CustomScope = QStringLiteral("Scope");
    s.CustomJustification = QStringLiteral("Why");
    s.CustomOwnership = QStringLiteral("Owners");
    s.CustomMain = QStringLiteral("Method");
    s.CustomLabel = QStringLiteral("Label:");
    s.OnLineFiles = db_->folder() + QStringLiteral("/site");
    db_->exec(QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title], [Scope], [Approved], [Revision], [Draft], [Audit Frequency], "
        "[CreationDate], [CreationAuthor], [Label], [Next Audit]) VALUES "
        "(7, 'Purchasing', 'All buying', 1, 3, 0, 6, '2025-03-02 14:15:00', 'ANN', 'PUR', '2026-09-01 00:00:00'), "
        "(8, 'Sales', '', 0, 1, 1, 12, '2025-04-01 00:00:00', 'BEA', '', '1899-12-30 00:00:00')"));
    // Qt Test runs all test functions on one object, so addresses from an earlier test would still
    // be in the list.
    shown_.clear();
    // The hook takes the place of a real browser. It holds a pointer to this object, which is why
    // cleanup() installs an empty one again.
    vrn_main::InstallBrowser([this](const QString& address) { shown_ << address; });
    // The editor opens as a subwindow, so the main window must be up before the first open().
    main_ = qualitytest::ShowMainWindow();
    vrn_main::Features().Clear();
    Register(vrn_main::Features());
}

void TestFrmProcedure::cleanup()
{
    // The editor goes first, while its main window and the database are still there; the database
    // copy goes last.
    qualitytest::DiscardProcessEditor();
    main_.reset();
    vrn_main::InstallBrowser({});
    vrn_main::Features().Clear();
    db_.reset();
}

// Reads the row as the commands do and hands the record to the editor. A missing row gives null.
// Otherwise the result is the current window, which need not show the requested process: when the
// shown one refuses to close, the window still holds the old one.
frmProcedure* TestFrmProcedure::open(qint32 id, bool isNew)
{
    dba::QualityProceduresRecord p;
    p.ID = id;
    if (!dba::GetQualityProcedures(p))
        return nullptr;
    OpenProcedureForm(p, isNew);
    return frmProcedure::instance();
}

void TestFrmProcedure::opensAsOneDocumentWindowWithEveryControl()
{
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    // In a tab label a double ampersand stands for one visible ampersand, while a single one would
    // mark a shortcut key.
    const QStringList tabs{QStringLiteral("Summary"), QStringLiteral("Details"), QStringLiteral("Links"),
                           QStringLiteral("Flow"), QStringLiteral("Checklist"), QStringLiteral("Audit History && Status")};
    QCOMPARE(w->SSTab1->count(), 6);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(w->SSTab1->tabText(i), tabs[i]);
    // Widgets are looked up by object name. Elements of a button array carry their index in it, so
    // Command1[2] is found as Command1_2.
    const char* names[] = {"Label2", "Text1", "Image1", "TextReviser1", "TextReviser2", "TextReviser3", "TextReviser4",
                           "ListView1", "ListView2", "ListView3", "ListView4", "ListView5", "Command1_0", "Command1_2",
                           "Command2_2", "Command3_5", "Command5_3", "Command6_2", "MaskEdBox1", "Text2", "Text3",
                           "Text4", "Text5", "UpDown1", "Check2", "List1", "List2"};
    for (const char* name : names)
        QVERIFY2(w->findChild<QWidget*>(QLatin1String(name)), name);
    // isHidden() asks whether a widget was hidden itself. isVisible() would be false as well for
    // everything on a tab that is not in front, and would prove nothing here.
    QVERIFY(w->List2->isHidden());
    QVERIFY(w->TextReviser4->isHidden());
    QCOMPARE(w->ListView1->headerItem()->text(3), QStringLiteral("Link ID"));
    QCOMPARE(w->ListView5->headerItem()->text(3), QStringLiteral("Complete"));

    // Filled from the row; the headings from the settings row.
    QCOMPARE(w->Label2->text(), QStringLiteral("7"));
    QCOMPARE(w->Text1->text(), QStringLiteral("Purchasing"));
    QCOMPARE(w->TextReviser1->GetText(false), QStringLiteral("All buying"));
    // The row holds 14:15:00 too, but the box shows the date part alone.
    QCOMPARE(w->MaskEdBox1->text(), vrn_main::DateText(QDate(2025, 3, 2)));
    QCOMPARE(w->Text3->text(), QStringLiteral("3"));
    QCOMPARE(w->Text4->text(), QStringLiteral("6"));
    QCOMPARE(w->Text5->text(), QStringLiteral("PUR"));
    QVERIFY(!w->Check2->isChecked());
    // The picture follows approval and draft state: 2 for the approved process 7, 1 for process 8
    // as a draft, and 3 for process 8 once its draft box is cleared.
    QCOMPARE(w->Image1->property("image").toInt(), 2);
    QCOMPARE(w->lblReason->text(), QStringLiteral("Why"));
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Process Title"));
    // CHANGED is a text flag, not a bool, and filling the boxes from the row must leave it at
    // FALSE. A process opened from a stored row also has CancelDels at FALSE, so cancelling does
    // not delete it.
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));
    QCOMPARE(w->CancelDels, QStringLiteral("FALSE"));
    // Empty tabs: their buttons wait for rows.
    QVERIFY(!w->Command3[4]->isEnabled());
    QVERIFY(w->Command3[5]->isEnabled());
    QVERIFY(!w->Command5[0]->isEnabled());
    QVERIFY(!w->Command6[1]->isEnabled());

    // A second open fills the same window; the draft box sets the picture.
    open(8);
    QCOMPARE(frmProcedure::instance(), w);
    QCOMPARE(w->Label2->text(), QStringLiteral("8"));
    QCOMPARE(w->Image1->property("image").toInt(), 1);
    // Process 8 is stored as a draft, so this click clears the box. It counts as an edit and sets
    // CHANGED.
    QTest::mouseClick(w->Check2, Qt::LeftButton);
    QCOMPARE(w->Image1->property("image").toInt(), 3);
    QCOMPARE(w->CHANGED, QStringLiteral("TRUE"));

    // Preview: the process's page as typed, written and shown; nothing in the database.
    w->Command1_Click(2);
    QCOMPARE(shown_.size(), 1);
    QVERIFY(shown_[0].endsWith(QStringLiteral("process/qp8.html")));
    QFile page(shown_[0]);
    QVERIFY(page.open(QIODevice::ReadOnly));
    // Every string contains the empty string, so with an empty title the next check would pass
    // whatever the page held.
    QVERIFY(!w->Text1->text().isEmpty());
    // The page carries the title in escaped form, so the expected text is escaped before the
    // search.
    QVERIFY(QString::fromUtf8(page.readAll()).contains(w->Text1->text().toHtmlEscaped()));
    // The window's draft box is cleared at this point but the row still says 1: the preview took
    // the window's values without saving them.
    QCOMPARE(scalar(QStringLiteral("SELECT [Draft] FROM [Quality Procedures] WHERE [ID] = 8")), QStringLiteral("1"));
}

void TestFrmProcedure::unchangedCloseWritesOnlyItsColumns()
{
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    // Another user renames the process meanwhile; the date box is edited, which is no change.
    db_->exec(QStringLiteral("UPDATE [Quality Procedures] SET [Title] = 'Buying' WHERE [ID] = 7"));
    // Editing the date box does not set CHANGED, so O.K. takes the short way: no summary dialog
    // and no new revision.
    w->MaskEdBox1->setText(vrn_main::DateText(QDate(2024, 6, 5)));
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    QVERIFY(!frmProcedure::instance());
    // The title stays Buying although the window still showed Purchasing, so the close did not
    // write back the whole record it had loaded. The date is stored without a time, which turns
    // 14:15:00 into 00:00:00, and revision and approval are untouched.
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] || '|' || [CreationDate] || '|' || [Revision] || '|' || [Approved] "
                                   "FROM [Quality Procedures] WHERE [ID] = 7")),
             QStringLiteral("Buying|2024-06-05 00:00:00|3|1"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("0"));
    // The page shows the date written: it is due, as the row is.
    QVERIFY(publish::RepublishFlags.ChangedProcesses.contains(7));
    QVERIFY(boxes->messages().isEmpty());
}

// The column an unchanged close writes (the creation date) meets another
// user's write lock: the window stays with what was typed and the
// lock's message; the next O.K. stores it, once.
void TestFrmProcedure::unchangedCloseUnderALockKeepsTheWindow()
{
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    const QString typed = vrn_main::DateText(QDate(2024, 6, 5));
    w->MaskEdBox1->setText(typed);
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));
    const QString stored = QStringLiteral("SELECT [CreationDate] || '|' || [Audit Frequency] FROM [Quality Procedures] "
                                          "WHERE [ID] = 7");
    {
        // Stands in for the other user: it holds a write lock on the same database file until
        // releaseLock(), so the click inside this block meets a locked database.
        testsupport::SpoiltDatabase lock(QStringLiteral("write-locked"), db_->path());
        QVERIFY(lock.ok());
        QTest::mouseClick(w->Command1[1], Qt::LeftButton);
        QCOMPARE(frmProcedure::instance(), w);
        QCOMPARE(w->MaskEdBox1->text(), typed);
        QCOMPARE(boxes->messages(), QStringList{QString(dba::AnotherUserIsWriting)});
        lock.releaseLock();
    }
    // Releasing the lock changes nothing by itself. The refused write is not kept waiting
    // somewhere; it takes another O.K. to store the date.
    QCOMPARE(scalar(stored), QStringLiteral("2025-03-02 14:15:00|6"));
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    QVERIFY(!frmProcedure::instance());
    QCOMPARE(scalar(stored), QStringLiteral("2024-06-05 00:00:00|6"));
    // Still the one message from the first try: the second O.K. went through without a word.
    QCOMPARE(boxes->messages().size(), 1);
}

void TestFrmProcedure::cancelOfAnEditedProcess_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes discards") << true;
    QTest::newRow("No keeps the window") << false;
}

void TestFrmProcedure::cancelOfAnEditedProcess()
{
    QFETCH(bool, yes);
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    // Real key presses go through the box's own signals, so the editor notices the edit as it
    // would from a user.
    QTest::keyClicks(w->Text1, QStringLiteral(" and stores"));
    QCOMPARE(w->CHANGED, QStringLiteral("TRUE"));
    // Answers are taken from the queue when a box opens, so the answer has to be there before the
    // click.
    boxes->answers.push_back(yes ? Answer::Yes : Answer::No);
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    QCOMPARE(boxes->requests.size(), std::size_t(1));
    QCOMPARE(boxes->requests[0].title, QStringLiteral("Cancel Changes"));
    // The window is gone exactly when the answer was Yes; with No the same window stays.
    QCOMPARE(frmProcedure::instance() == nullptr, yes);
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] FROM [Quality Procedures] WHERE [ID] = 7")), QStringLiteral("Purchasing"));
    // Nothing was stored with either answer, so no page may be marked as due.
    QVERIFY(!publish::NeedToPublish());
}

void TestFrmProcedure::cancelOfANewProcess_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("Yes deletes it") << true << false;
    QTest::newRow("No keeps it") << false << false;
    QTest::newRow("Yes, the owners' delete refused") << true << true;
}

void TestFrmProcedure::cancelOfANewProcess()
{
    QFETCH(bool, yes);
    QFETCH(bool, refused);
    platform::ScopedScriptedPrompter boxes;
    // BEA is set up as a default approver, so the new process has an owner row that the cancel
    // must deal with.
    db_->exec(QStringLiteral("INSERT INTO [User] ([Name], [Full Name], [DefaultApprove]) VALUES ('BEA', 'Bea', 1)"));
    boxes->answers.push_back(Answer::Yes); // "Add Process"
    vrn_main::Features().Command(QStringLiteral("mnu_addprocess"))();
    frmProcedure* w = frmProcedure::instance();
    QVERIFY(w);
    const qint32 id = w->ProcessID();
    // The fixture already uses 7 and 8, so the new row has to get a higher ID.
    QVERIFY(id > 8);
    // This flag tells the editor that Cancel concerns a row made for this window, so that
    // cancelling offers to delete it.
    QCOMPARE(w->CancelDels, QStringLiteral("TRUE"));
    QCOMPARE(w->Text1->text(), QStringLiteral("New Process"));
    QVERIFY(w->Check2->isChecked());
    QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Procedure ID] = %1").arg(id)).toInt() >= 1);
    const QString owners = scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Procedure ID] = %1").arg(id));
    if (refused) {
        // The process's delete would go, its owners' is refused: neither goes,
        // and the window stays with what was typed, as the message says.
        db_->exec(QStringLiteral("CREATE TRIGGER keep_owners BEFORE DELETE ON [Ownership] "
                                 "BEGIN SELECT RAISE(ABORT, 'owners kept'); END"));
        QTest::keyClicks(w->Text1, QStringLiteral(" of returns"));
        boxes->answers.push_back(Answer::Yes);
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);
        QCOMPARE(frmProcedure::instance(), w);
        QCOMPARE(w->Text1->text(), QStringLiteral("New Process of returns"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Quality Procedures] WHERE [ID] = %1").arg(id)),
                 QStringLiteral("1"));
        // The owner count is compared with the one taken before the attempt, so a partial delete
        // would show up.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Procedure ID] = %1").arg(id)), owners);
        QCOMPARE(boxes->requests.back().title, QStringLiteral("VORN"));
        const QString told = boxes->requests.back().text;
        QVERIFY2(told.startsWith(QStringLiteral("The new process could not be removed, so it is still in the "
                                                "database. owners kept")),
                 qPrintable(told));
        QVERIFY(told.contains(QStringLiteral("The window stays open with what you entered")));
        db_->exec(QStringLiteral("DROP TRIGGER keep_owners"));
        // Empties the record of boxes, so that the count of 1 checked further down covers the last
        // Cancel alone.
        boxes->clear();
    }
    boxes->answers.push_back(yes ? Answer::Yes : Answer::No);
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    QCOMPARE(boxes->requests.back().title, QStringLiteral("Cancel Add Process"));
    if (refused)
        QCOMPARE(boxes->requests.size(), std::size_t(1));
    // Both answers close the window. They differ in what stays behind: Yes removes the process and
    // its owners, No leaves the new process in the database.
    QVERIFY(!frmProcedure::instance());
    const QString left = yes ? QStringLiteral("0") : QStringLiteral("1");
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Quality Procedures] WHERE [ID] = %1").arg(id)), left);
    if (yes)
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Procedure ID] = %1").arg(id)),
                 QStringLiteral("0"));
}

void TestFrmProcedure::saveOfAnEditedApprovedProcess_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::newRow("saved with a summary") << "saved";
    QTest::newRow("summary left untouched") << "untouched";
    QTest::newRow("process row refused") << "refused";
}

void TestFrmProcedure::saveOfAnEditedApprovedProcess()
{
    QFETCH(QString, outcome);
    platform::ScopedScriptedPrompter boxes;
    // The approver's row starts with its approval given, and the test watches whether saving
    // withdraws it.
    qualitytest::AddApprover(*db_, 7);
    if (outcome == QLatin1String("refused"))
        qualitytest::RefuseProcessUpdates(*db_);
    frmProcedure* w = open(7);
    QVERIFY(w);
    QTest::keyClicks(w->Text1, QStringLiteral(" and stores"));
    // The typed 9 must not reach the row: saving counts on from the stored revision, and 3 becomes
    // 4.
    w->Text3->setText(QStringLiteral("9"));
    bool asked = false;
    // The summary dialog is modal and opens inside the O.K. click further down, so its handler is
    // set up first.
    testsupport::onModal<vrn_changes::frmSaveExit>([&](vrn_changes::frmSaveExit* d) {
        asked = true;
        if (outcome == QLatin1String("untouched")) {
            // The dialog does not accept a summary to which nothing was added, so O.K. leaves it
            // open and the next click cancels it. Cancelling there must also call off the save.
            d->Command1[1]->click(); // refused by the dialog
            d->Command1[0]->click();
            return;
        }
        // The dialog opens with text already in it. Moving to the end puts the new words after
        // that text instead of in front of it.
        d->Text1->moveCursor(QTextCursor::End);
        d->Text1->insertPlainText(QStringLiteral("Stores added."));
        d->Command1[1]->click();
    });
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    QVERIFY(asked);

    const QString row = scalar(QStringLiteral("SELECT [Title] || '|' || [Revision] || '|' || [Approved] FROM "
                                              "[Quality Procedures] WHERE [ID] = 7"));
    const QString updates = scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]"));
    const QString approved = scalar(QStringLiteral("SELECT [Changes Approved] FROM [Ownership] WHERE [Procedure ID] = 7"));
    if (outcome == QLatin1String("saved")) {
        QVERIFY(!frmProcedure::instance());
        // An edit to an approved process takes its approval away: the row goes from 3|1 to 4|0,
        // and below, the owner's Changes Approved goes from 1 to 0.
        QCOMPARE(row, QStringLiteral("Purchasing and stores|4|0"));
        QCOMPARE(updates, QStringLiteral("1"));
        // The history entry carries the new revision, 4, and so matches the saved row.
        QCOMPARE(scalar(QStringLiteral("SELECT [Type] || '|' || [QP ID] || '|' || [Revision] FROM [Updates]")),
                 QStringLiteral("P|7|4"));
        QVERIFY(scalar(QStringLiteral("SELECT [Details] FROM [Updates]")).contains(QStringLiteral("Stores added.")));
        QCOMPARE(approved, QStringLiteral("0"));
        const auto& f = publish::RepublishFlags;
        // This process's pages are due, not every process's.
        QVERIFY(f.ChangedProcesses.contains(7));
        QVERIFY(f.RepublishProcessIndexes && f.RepublishApprovalList && f.RepublishAuditPlan
                && f.RepublishAuditIssues && f.RepublishAuditorList);
        return;
    }
    // Nothing written; the window stays open with the edits.
    QCOMPARE(frmProcedure::instance(), w);
    QCOMPARE(w->Text1->text(), QStringLiteral("Purchasing and stores"));
    QCOMPARE(row, QStringLiteral("Purchasing|3|1"));
    QCOMPARE(updates, QStringLiteral("0"));
    QCOMPARE(approved, QStringLiteral("1"));
    QVERIFY(!publish::NeedToPublish());
    // The untouched summary ends here: the dialog has told the user something, and there is no
    // failed save to repeat.
    if (outcome != QLatin1String("refused")) {
        QVERIFY(!boxes->messages().isEmpty());
        return;
    }
    QVERIFY(boxes->messages().last().contains(QStringLiteral("process row refused")));
    // The next O.K. offers the summary as it was typed, and what it saves
    // once the row may be written is that summary.
    db_->exec(QStringLiteral("DROP TRIGGER refuse_update"));
    QString offered;
    // This time the handler types nothing and goes straight to O.K. That is accepted because the
    // summary from the failed save was kept and still counts as written.
    testsupport::onModal<vrn_changes::frmSaveExit>([&](vrn_changes::frmSaveExit* d) {
        offered = d->Text1->toPlainText();
        d->Command1[1]->click();
    });
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    QVERIFY2(offered.endsWith(QStringLiteral("Stores added.")), qPrintable(offered));
    QVERIFY(!frmProcedure::instance());
    // The details may end in blank space or a line break, so they are trimmed before their ending
    // is compared.
    QVERIFY(scalar(QStringLiteral("SELECT [Details] FROM [Updates]")).trimmed().endsWith(QStringLiteral("Stores added.")));
}

void TestFrmProcedure::draftProcessWithoutApprover()
{
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(8);
    QVERIFY(w);
    // O.K.: the draft question (No keeps it draft), then no one can approve it.
    boxes->answers.push_back(Answer::No);
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    // Two boxes appear in order: the draft question, answered with No, and then the notice about
    // missing owners. The fixture gives process 8 no Ownership row, which brings up the second.
    QCOMPARE(boxes->requests.size(), std::size_t(2));
    QCOMPARE(boxes->requests[0].title, QStringLiteral("Draft Process"));
    QVERIFY(boxes->requests[1].text.startsWith(QStringLiteral("This process is unapproved, but has no-one with ownership rights")));
    // Having no approver stops the close altogether, so the window stays and the process remains a
    // draft.
    QCOMPARE(frmProcedure::instance(), w);
    QVERIFY(w->Check2->isChecked());
    // Cancel still closes it, without a question: nothing was edited.
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    QVERIFY(!frmProcedure::instance());
    QCOMPARE(boxes->requests.size(), std::size_t(2));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("0"));
}

void TestFrmProcedure::invalidDateRefusesTheClose()
{
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    QTest::keyClicks(w->Text1, QStringLiteral("!"));
    // An empty box is no valid date. No handler for the summary dialog is registered, so the
    // refusal has to come before that dialog would open.
    w->MaskEdBox1->clear();
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    QCOMPARE(frmProcedure::instance(), w);
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY(boxes->messages()[0].contains(QStringLiteral("not a valid date")));
    // The edit survives the refused close, while the row keeps its old title and no history entry
    // is written.
    QCOMPARE(w->Text1->text(), QStringLiteral("Purchasing!"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] FROM [Quality Procedures] WHERE [ID] = 7")), QStringLiteral("Purchasing"));
}

void TestFrmProcedure::openingAnotherProcessDecidesOnTheShownOneFirst_data()
{
    QTest::addColumn<bool>("exitAnyway");
    QTest::newRow("told: the shown process stays") << false;
    QTest::newRow("opened again: the other one shows") << true;
}

void TestFrmProcedure::openingAnotherProcessDecidesOnTheShownOneFirst()
{
    QFETCH(bool, exitAnyway);
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    QTest::keyClicks(w->Text1, QStringLiteral(" and stores"));
    // Another user deleted the shown process: its closing decision tells it
    // once, as every editor does; opening the other one again goes ahead.
    db_->exec(QStringLiteral("DELETE FROM [Quality Procedures] WHERE [ID] = 7"));
    // The first call meets the unsaved edit of process 7, whose row is gone. It tells the user and
    // leaves the window as it is, so open() returns a window still showing 7.
    open(8);
    if (exitAnyway)
        open(8);
    // One message in both cases: the second open(8) does not repeat it.
    QCOMPARE(boxes->messages(), QStringList{QString(dba::RowGoneText)});
    QCOMPARE(frmProcedure::instance(), w);
    // Going ahead means refilling the same window. Label, title and change flag must all move to
    // process 8 together, and the edit to process 7 is dropped.
    QCOMPARE(w->Label2->text(), exitAnyway ? QStringLiteral("8") : QStringLiteral("7"));
    QCOMPARE(w->Text1->text(), exitAnyway ? QStringLiteral("Sales") : QStringLiteral("Purchasing and stores"));
    QCOMPARE(w->CHANGED, exitAnyway ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
}

void TestFrmProcedure::auditFrequencyChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    const QString none = QStringLiteral("The audit frequency is set for 0, this will still allow you to publish "
                                        "audits, but no audits will be scheduled for it.");
    // A value above the limit is brought down to it, so 15 becomes 12. It is not put back to the
    // stored 6 as unreadable text is.
    QTest::newRow("over a year") << "15" << "12" << "Audit Frequency cannot be more than 12 Months";
    QTest::newRow("in range") << "4" << "4" << "";
    // What the box cannot read is told as such, and the box gets back the
    // months it held (6, as stored).
    QTest::newRow("letters") << "abc" << "6" << "Audit Frequency (Months) is not a number";
    QTest::newRow("empty") << "" << "6" << "Audit Frequency (Months) is not a number";
    QTest::newRow("a fraction") << "2.5" << "6" << "Audit Frequency (Months) must be a whole number from 0 to 12";
    QTest::newRow("Arabic-Indic three") << "٣" << "3" << "";
    // This is read as 0 and not refused, and like any 0 it brings the note that no audits will be
    // scheduled.
    QTest::newRow("a thousandth") << "1e-3" << "0" << none;
    QTest::newRow("minus zero") << "-0" << "0" << none;
}

void TestFrmProcedure::auditFrequencyChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QString, message);
    platform::ScopedScriptedPrompter boxes;
    frmProcedure* w = open(7);
    QVERIFY(w);
    w->Text4->setText(typed);
    // Setting the text from code moves no focus, so the check that runs on leaving the box is
    // called directly.
    w->Text4_LostFocus();
    QCOMPARE(w->Text4->text(), after);
    QCOMPARE(boxes->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // The spinner must hold the same number as the box; otherwise its next step would start from
    // an old value.
    QCOMPARE(w->UpDown1->value(), after.toInt());

    // A close with text the box cannot read stores nothing and keeps the window.
    boxes->clear();
    w->Text4->setText(QStringLiteral("abc"));
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    QCOMPARE(frmProcedure::instance(), w);
    QCOMPARE(boxes->messages(), QStringList{"Audit Frequency (Months) is not a number"});
    // The box returns to the last value it accepted in the window, not to the stored one: after 15
    // had become 12 it shows 12, while the row still holds 6.
    QCOMPARE(w->Text4->text(), after);
    QCOMPARE(scalar(QStringLiteral("SELECT [Audit Frequency] FROM [Quality Procedures] WHERE [ID] = 7")),
             QStringLiteral("6"));

    // The spinner goes through the same check.
    boxes->clear();
    w->Text4->setText(QStringLiteral("1"));
    // Box and spinner are both put at 1, so one step down lands on 0. That has to bring the same
    // single note as typing 0.
    w->UpDown1->setValue(1);
    QTest::mouseClick(w->UpDown1->down, Qt::LeftButton);
    QCOMPARE(w->Text4->text(), QStringLiteral("0"));
    QCOMPARE(boxes->messages().size(), 1);
}

void TestFrmProcedure::categoryDropAndRemoval()
{
    platform::ScopedScriptedPrompter boxes;
    db_->exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description]) VALUES ('A1', 'Sales'), ('B2', 'Stock')"));
    db_->exec(QStringLiteral("INSERT INTO [Category Item] ([Procedure ID], [Category ID]) VALUES (7, 'B2')"));
    frmProcedure* w = open(7);
    QVERIFY(w);
    QCOMPARE(w->List1->count(), 1);
    // A dropped category is written to the database at once and not with O.K., which is why
    // CHANGED is still FALSE afterwards. The second drop is already in the list; it gives a
    // message and adds no row.
    w->DropCategory(QStringLiteral("A1"), QStringLiteral("Sales"));
    w->DropCategory(QStringLiteral("B2"), QStringLiteral("Stock"));
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("This category is already attributed to this Process")});
    QCOMPARE(w->List1->count(), 2);
    // The hidden List2 holds the category IDs in the same order as the descriptions in List1. Row
    // 1 is the new Sales entry, so it must hold A1.
    QCOMPARE(w->List2->item(1)->text(), QStringLiteral("A1"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Category Item] WHERE [Procedure ID] = 7")), QStringLiteral("2"));
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));

    // Row 0 is Stock with ID B2, the category the process had from the start.
    w->List1->setCurrentRow(0);
    boxes->answers.push_back(Answer::Yes);
    w->List1_DblClick();
    QCOMPARE(boxes->requests.back().title, QStringLiteral("Remove Category"));
    QCOMPARE(w->List1->count(), 1);
    // Both lists lose the same row. If List2 kept B2 here, the remaining Sales line would be tied
    // to the wrong ID.
    QCOMPARE(w->List2->item(0)->text(), QStringLiteral("A1"));
}

void TestFrmProcedure::popUpItemsFollowRightsAndLists()
{
    platform::ScopedScriptedPrompter boxes;
    // These three rights are taken away after init() had granted all of them, so every other right
    // still holds.
    vrn_users::AccessFlags.dLinks = false;
    vrn_users::AccessFlags.uFlowCharting = false;
    vrn_users::AccessFlags.aOwnership = false;
    frmProcedure* w = open(7);
    QVERIFY(w);
    vrn_main::Popper* pop = vrn_main::Popper::instance();
    w->PrepareMenu(QStringLiteral("pop_links_"));
    // Adding a link needs another right than deleting one, so within the same menu one item is
    // enabled and the other is not.
    QVERIFY(pop->Item(QStringLiteral("pop_links_add"))->isEnabled());
    QVERIFY(!pop->Item(QStringLiteral("pop_links_del"))->isEnabled());
    w->PrepareMenu(QStringLiteral("proc_own"));
    QVERIFY(!pop->Item(QStringLiteral("proc_own_add"))->isEnabled());
    // The flow list needs a row, because an empty list would disable items by itself. With a row
    // present, the disabled add item can be put down to the missing right.
    new QTreeWidgetItem(w->ListView3, QStringList{QStringLiteral("1"), QStringLiteral("Start")});
    w->PrepareMenu(QStringLiteral("pop_proc_flow"));
    QVERIFY(!pop->Item(QStringLiteral("pop_proc_flow_addyes"))->isEnabled());
    QVERIFY(pop->Item(QStringLiteral("pop_proc_flow_preview"))->isEnabled());

    // A chosen item runs its button: the flow preview reaches the flow hook,
    // the rights of the others are tested in the handler too.
    QList<int> flow;
    EditorHooks().FlowCommand = [&flow](int index, frmProcedure*) { flow << index; };
    // Takes the place of showing the menu: it returns the preview action as if it had been
    // clicked, and null if the menu lacks it. InstallChooser hands back the chooser used so far,
    // which is put back below.
    const auto before = vrn_main::Popper::InstallChooser([](QMenu* menu, const QPoint&) {
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("pop_proc_flow_preview"))
                return a;
        return static_cast<QAction*>(nullptr);
    });
    w->ShowMenu(QStringLiteral("pop_proc_flow"), QPoint(10, 10));
    // Calls the handler of a button whose right is missing. It must stop there, so this call may
    // not add its index to the list.
    w->Command3_Click(1);
    vrn_main::Popper::InstallChooser(before);
    // The hook refers to the local list by reference, so it must be gone before this function
    // ends.
    EditorHooks().FlowCommand = {};
    // The preview item runs button 4. A 1 in the list would mean that the direct call had got past
    // the rights check.
    QCOMPARE(flow, QList<int>{4});
}

void TestFrmProcedure::commandsTestTheirRights()
{
    platform::ScopedScriptedPrompter boxes;
    // Assigning an empty value clears every right at once, undoing what init() granted.
    vrn_users::AccessFlags = {};
    for (const char* item : {"mnu_addprocess", "mnuDatafrmQualityProcedures", "mnu_delprocess"})
        vrn_main::Features().Command(QLatin1String(item))();
    // No box may have been asked, and no picker handler was registered: the commands have to stop
    // at the rights check before they open anything.
    QVERIFY(boxes->requests.empty());
    QVERIFY(!frmProcedure::instance());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Quality Procedures]")), QStringLiteral("2"));
    QVERIFY(!publish::NeedToPublish());

    // The editor's buttons test the rights too, whatever their enabled state.
    vrn_users::AccessFlags.eQualityProcesses = true;
    frmProcedure* w = open(7);
    QVERIFY(w);
    QList<int> ran;
    // Adding 10 marks the entries as coming from this hook: button 0 is recorded as 10, button 1
    // as 11.
    EditorHooks().ChecklistCommand = [&ran](int index, frmProcedure*) { ran << 10 + index; };
    for (int i = 0; i < 3; ++i) {
        w->Command2_Click(i); // an owner dialog would wait here
        w->Command6_Click(i);
    }
    // Buttons 1 to 3 work on links. Button 0 is called apart from them because it is open to a
    // user without the rights.
    for (int i = 1; i < 4; ++i)
        w->Command5_Click(i);
    w->Command5_Click(0); // the chart needs no right
    w->Text4->setText(QStringLiteral("6"));
    // The spinner is moved to 12 and its handler called by hand. Without the right, the 12 must
    // not be carried over into the box, which keeps its 6.
    w->UpDown1->setValue(12);
    w->UpDown1_Change();
    EditorHooks() = {};
    // Of the three checklist buttons, the first alone got through to the hook; the other two were
    // stopped by the missing rights.
    QCOMPARE(ran, QList<int>{10});
    // No link chooser opened (it would have waited) and no link was written.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Links]")), QStringLiteral("0"));
    QCOMPARE(w->Text4->text(), QStringLiteral("6"));
    QVERIFY(boxes->requests.empty());
}

namespace {
// Types an ID into the process picker and searches.
void pickProcess(const QString& id)
{
    // The handler runs later, when the picker opens, so it keeps its own copy of the ID. Each call
    // serves one opening and has to come before the command that triggers it.
    testsupport::onModal<vrn_main::frmGetProc>([id](vrn_main::frmGetProc* w) {
        w->Text1->setText(id);
        w->Command1[0]->click();
    });
}
} // namespace

void TestFrmProcedure::openAndDeleteThroughThePicker()
{
    platform::ScopedScriptedPrompter boxes;
    const auto openCommand = vrn_main::Features().Command(QStringLiteral("mnuDatafrmQualityProcedures"));
    pickProcess(QStringLiteral("99"));
    openCommand();
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("Quality Process not found")});
    // An unknown ID ends with the message and opens no empty editor.
    QVERIFY(!frmProcedure::instance());
    pickProcess(QStringLiteral("8"));
    openCommand();
    QVERIFY(frmProcedure::instance());
    QCOMPARE(frmProcedure::instance()->Text1->text(), QStringLiteral("Sales"));

    // Delete Process: the question names the ID; only the process row goes.
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Type]) VALUES (7, 'BEA', 'P')"));
    boxes->clear();
    boxes->answers.push_back(Answer::Yes);
    pickProcess(QStringLiteral("7"));
    vrn_main::Features().Command(QStringLiteral("mnu_delprocess"))();
    QCOMPARE(boxes->requests.size(), std::size_t(1));
    QCOMPARE(boxes->requests[0].title, QStringLiteral("Delete Process Record"));
    QCOMPARE(boxes->requests[0].text, QStringLiteral("This will automatically delete Process: 7\r\nAre you sure you want to do this"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Quality Procedures] WHERE [ID] = 7")), QStringLiteral("0"));
    // The owner row stays behind here. Cancelling a new process, by contrast, removes the owners
    // along with it.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Procedure ID] = 7")), QStringLiteral("1"));
    // A delete marks the process pages as a whole, where saving one edited process marks just that
    // one in ChangedProcesses.
    QVERIFY(publish::RepublishFlags.RepublishProcesses && publish::RepublishFlags.RepublishProcessIndexes);
}

void TestFrmProcedure::screenshotsOfEveryTab()
{
    platform::ScopedScriptedPrompter boxes;
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Scope], [Approves Changes], "
                             "[Notified of Changes], [Type]) VALUES (7, 'BEA', 'Buying and its approvals', 1, 1, 'P')"));
    db_->exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description]) VALUES ('A1', 'Sales')"));
    db_->exec(QStringLiteral("INSERT INTO [Category Item] ([Procedure ID], [Category ID]) VALUES (7, 'A1')"));
    frmProcedure* w = open(7);
    QVERIFY(w);
    const QString folder = qEnvironmentVariable("VORN_SHOTS");
    // The parent is the subwindow around the editor, so the pictures include its frame and title
    // bar.
    QWidget* frame = w->parentWidget();
    for (int i = 0; i < w->SSTab1->count(); ++i) {
        w->SSTab1->setCurrentIndex(i);
        // Lets the newly chosen tab lay itself out; measured earlier, its controls could still
        // have their old places and sizes.
        QCoreApplication::processEvents();
        // Nothing sticks out of the window.
        for (QWidget* child : w->SSTab1->currentWidget()->findChildren<QWidget*>()) {
            // Widgets that are hidden on purpose take no part in the layout, so their position
            // says nothing about what the user sees.
            if (!child->isVisible())
                continue;
            // A child's position is relative to its own parent. It is converted to the editor's
            // coordinates so that controls nested at different depths can be held against the same
            // rectangle.
            const QRect r(child->mapTo(w, QPoint(0, 0)), child->size());
            QVERIFY2(w->rect().contains(r), qPrintable(child->objectName()));
        }
        if (!folder.isEmpty())
            frame->grab().save(folder + QStringLiteral("/frmProcedure_tab%1.png").arg(i));
    }
}

QTEST_MAIN(TestFrmProcedure)
#include "tst_frmprocedure.moc"
