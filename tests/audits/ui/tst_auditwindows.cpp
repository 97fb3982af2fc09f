// The audit windows driven as a user drives them: an unscheduled audit
// completed in the completion window, an issue with an action, and the
// checklist and audit history of the process editor.
#include "core/helpers.h"
#include "../../publish/publishfixture.h"
#include "audits/audits.h"
#include "audits/ui/checklist.h"
#include "audits/ui/frmAuditCompletion.h"
#include "audits/ui/frmAuditIssue.h"
#include "audits/ui/register.h"
#include "core/registry.h"
#include "data/dba.h"
#include "core/services.h"
#include "meetings/ui/actions.h"
#include "platform/prompter.h"
#include "publish/layout.h"
#include "quality/ui/frmProcedure.h"
#include "quality/ui/process.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cmath>

using namespace vrn_audits;

namespace {
// The process editor on process 5, whose checklist the tests work on; null
// when it did not open.
vrn_quality::frmProcedure* openProcessWithChecklist()
{
    dba::QualityProceduresRecord p;
    p.ID = 5;
    if (!dba::GetQualityProcedures(p))
        return nullptr;
    vrn_quality::OpenProcedureForm(p, false);
    return vrn_quality::frmProcedure::instance();
}
} // namespace
using testsupport::onModal;

// Drives the completion window, the issue dialog and the process editor, then reads the tables to
// see what was really stored. init builds a site with process 5 and its three checklist items, and
// the tests add an audit through AddUnscheduledAudit or openAuditEight. Modal dialogs are worked
// by a handler given to onModal before the click that opens them, and a scripted prompter gives
// the answers and records the messages. cleanup closes what a test left open before the site goes.
class TestAuditWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
        // A local registry will do: these tests open their windows by direct calls and look up no
        // menu command.
        vrn_main::Registry registry;
        Register(registry);
    }
    void init();
    void cleanup();
    void unscheduledAuditCompleted();
    void issueWithActionAddedEditedDeleted();
    void issueSaveUnderALockKeepsTheWindow();
    void cancelledNewIssueUnderARefusedDelete();
    void completionSaveUnderALockKeepsTheWindow();
    void checklistThatCouldNotBeMadeIsNotCompleted();
    void unreadableResultKeysToldOnce();
    void checklistItemsInTheEditor();
    void historyNewestFirst();
    void checklistItemOkKeepsItsLevels_data();
    void checklistItemOkKeepsItsLevels();
    void checklistItemRefusesWhatIsNoNumber();
    void completionOkKeepsItsValues_data();
    void completionOkKeepsItsValues();
    void resultsLeftAsShownKeepAnotherUsersChanges();

private:
    // Returns the single value of a query as text. Many checks join several columns or rows into
    // that one value, so it is not only for counting.
    QString count(const QString& sql) const { return site_->db().scalar(sql); }
    // Audit 8 of process 5, opened in its completion window once `sql` has
    // run; null when the window did not open.
    frmAuditCompletion* openAuditEight(const QString& sql)
    {
        // Status 40 is the group 'New' that init adds. The audit goes in before `sql` runs, so
        // that `sql` can add results for it or set a trap for what opening writes.
        site_->db().exec(QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date], [Status]) "
                                        "VALUES (8, 5, 'ADMIN', '2026-03-10 00:00:00', 40)"));
        site_->db().exec(sql);
        dba::AuditRecord a;
        a.ID = 8;
        // Null covers both failures: the audit could not be read, or its window did not open.
        if (!dba::GetAudit(a) || !ShowAuditCompletion(a))
            return nullptr;
        return frmAuditCompletion::instance();
    }
    std::unique_ptr<publishtest::Site> site_;
    // Collects the addresses the program asks a browser to show, so that no real browser starts
    // during a test.
    QStringList shown_;
};

// An audit opened while the database refuses writes has no checklist rows to
// show: the window says so, and the audit is not completed from it, even
// once the database can be written again.
void TestAuditWindows::checklistThatCouldNotBeMadeIsNotCompleted()
{
    platform::ScopedScriptedPrompter prompter;
    // The trigger aborts every insert of a result with the text SQLite gives for a full disk. The
    // audit itself is already stored, so only the making of its checklist rows fails.
    frmAuditCompletion* w = openAuditEight(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON [Check List "
                                                          "Completion] BEGIN SELECT RAISE(ABORT, 'database or disk "
                                                          "is full'); END"));
    QVERIFY(w);
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);
    QVERIFY(w->ChecklistUnread);
    QVERIFY(!w->Check1->isEnabled());
    // Two messages are expected in this order: first why the write failed, then what it means for
    // this audit.
    const QStringList told = prompter->messages();
    QCOMPARE(told.size(), 2);
    QVERIFY(told[0].startsWith(QStringLiteral("The disk that holds the database is full, so nothing was saved.")));
    QVERIFY(told[1].startsWith(QStringLiteral("The checklist of this audit could not be read or made")));
    // With VORN_SHOTS naming a folder, a picture of the window is saved there; without it the test
    // runs the same and saves nothing.
    if (const QString folder = qEnvironmentVariable("VORN_SHOTS"); !folder.isEmpty())
        w->grab().save(folder + QStringLiteral("/frmAuditCompletion_unread.png"));

    // Ticked all the same (by keyboard or script) once the fault is gone:
    // the audit stays open and not complete, with no results.
    site_->db().exec(QStringLiteral("DROP TRIGGER refuse"));
    // setChecked also works on a disabled box. With the trigger gone as well, only the window's
    // own check at O.K. still keeps the audit open.
    w->Check1->setChecked(true);
    w->Command1[0]->click();
    QCOMPARE(frmAuditCompletion::instance(), w);
    QCOMPARE(prompter->messages().last(), told[1]);
    // The two numbers are the audit's complete mark and the count of results: "0/0" means not
    // complete, and no rows made late by the refused O.K.
    QCOMPARE(count(QStringLiteral("SELECT [Audit Complete] || '/' || (SELECT COUNT(*) FROM [Check List Completion]) "
                                  "FROM [Audit] WHERE [ID] = 8")),
             QStringLiteral("0/0"));
}

// Results an older program numbered 2.5 and past 32 bits are named in one
// message when the audit opens, the readable one shown as stored.
void TestAuditWindows::unreadableResultKeysToldOnce()
{
    platform::ScopedScriptedPrompter prompter;
    // 4294967297 is 2 to the power 32 plus 1, so cut to 32 bits it would pass for ID 1. Only the
    // third result, with ID 9, has a key that fits.
    frmAuditCompletion* w = openAuditEight(QStringLiteral("INSERT INTO [Check List Completion] ([Audit ID], [Check "
                                                          "List ID], [Measurement], [ID]) VALUES (8, 1, 1, 2.5), (8, "
                                                          "2, 3, 4294967297), (8, 3, 1, 9)"));
    QVERIFY(w);
    // The two results with unreadable keys do not cost their items a line: all three are listed.
    QCOMPARE(w->ListView1->topLevelItemCount(), 3);
    const QStringList told = prompter->messages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(QStringLiteral("On-time deliveries (ID 2.5)\r\nRejected lots (ID 4294967297)\r\n\r\n")),
             qPrintable(told[0]));
    QVERIFY(!told[0].contains(QStringLiteral("Supplier list signed")));
    // Only the result with ID 9 is held as shown; the two named in the message are not.
    QCOMPARE(w->ResultsShown.size(), std::size_t(1));
}

void TestAuditWindows::init()
{
    // The setting of 14 days gives new actions their completion date: the fixed 10 March becomes
    // 24 March in the issue test.
    site_ = std::make_unique<publishtest::Site>(QStringLiteral("[Default Action Completion] = 14"));
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    // Full rights for all the tests here, so that no button is off for want of a right.
    auto& r = vrn_users::AccessFlags;
    r.eScheduledAudits = r.eAuditor = r.eOwnership = true;
    r.aAuditChecklists = r.eAuditChecklists = r.dAuditChecklists = true;
    vrn_main::InstallClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 30)); });
    shown_.clear();
    vrn_main::InstallBrowser([this](const QString& address) { shown_ << address; });
    auto& db = site_->db();
    // One group for each list the tests pick from: 40 is the status of an audit, 50 the type of an
    // issue and 60 the choice for a checklist item.
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (40, 'New', 'AST'), "
                           "(50, 'Minor', 'AIT'), (60, 'Speed', 'KSF')"));
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (5, 'Purchasing')"));
    // One item of each kind. Item 1 has a high target and is critical below 5, item 2 has a low
    // target and is critical above 5, and item 3 has no measurement and is just ticked off.
    db.exec(QStringLiteral(
        "INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [AuditText], [Measurement Name], [Measurement], "
        "[High Target], [Low Target], [Critical Level]) VALUES "
        "(1, 5, 'On-time deliveries', 'Deliveries', 7.5, 1, 0, 5), "
        "(2, 5, 'Rejected lots', 'Rejects', 1, 0, 1, 5), "
        "(3, 5, 'Supplier list signed', '', 0, 0, 0, 0)"));
}

void TestAuditWindows::cleanup()
{
    // The second button cancels, so nothing a failed test left in the window is saved.
    if (frmAuditCompletion* w = frmAuditCompletion::instance())
        w->Command1[1]->click();
    if (auto* editor = vrn_quality::frmProcedure::instance()) {
        platform::ScopedScriptedPrompter quiet;
        // Set before Unload, so that the editor closes as cancelled and unchanged.
        editor->Action = QStringLiteral("CANCEL");
        editor->CHANGED = QStringLiteral("FALSE");
        editor->CancelDels = QStringLiteral("FALSE");
        editor->Unload();
    }
    // Closed windows are destroyed here, while the site and its database still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    site_.reset();
    vrn_main::InstallClock({});
    // The handler holds a pointer to this test object, so it is taken out again after each test.
    vrn_main::InstallBrowser({});
}

void TestAuditWindows::unscheduledAuditCompleted()
{
    platform::ScopedScriptedPrompter prompter;
    // Process 0 means no process: the call returns false and tells the user nothing.
    QVERIFY(!AddUnscheduledAudit(0));
    QVERIFY(prompter->requests.empty());
    QVERIFY(AddUnscheduledAudit(5));
    frmAuditCompletion* w = frmAuditCompletion::instance();
    QVERIFY(w);
    // The database gives the new audit its number; the window's label is where the test learns it.
    const QString audit = w->Label3->text();
    QCOMPARE(w->Label4->text(), QStringLiteral("Purchasing"));
    QCOMPARE(w->MaskEdBox1->text(), vrn_main::DateText(QDate(2026, 3, 10)));
    QCOMPARE(w->Combo1->currentText(), QStringLiteral("ADMIN"));
    // Opening the window has made one result row for each of the three checklist items.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Check List Completion] WHERE [Audit ID]=") + audit),
             QStringLiteral("3"));
    QCOMPARE(w->ListView1->topLevelItemCount(), 3);

    // The measured lines ask for a value (Cancel leaves the line as it was,
    // letters are refused and asked again); the plain one does not.
    prompter->inputs = {QString(), QStringLiteral("x"), QStringLiteral("4.5"), QStringLiteral("6")};
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    // The value before the cancelled prompt. The check after it joins column 1, the "Yes" mark,
    // with column 3, so it also fails if the line was marked complete.
    const QString shownValue = w->ListView1->topLevelItem(0)->text(3);
    w->Command4->click();
    QCOMPARE(w->ListView1->topLevelItem(0)->text(1) + w->ListView1->topLevelItem(0)->text(3), shownValue);
    // This click uses up two inputs: "x" is refused with a message, and the prompt comes again and
    // takes 4.5.
    w->Command4->click();
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(1));
    w->Command4->click();
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(2));
    w->Command4->click();
    // Four prompts for a value and one message make five; the plain third line asked nothing.
    QCOMPARE(prompter->requests.size(), std::size_t(5));
    QCOMPARE(prompter->messages(), QStringList{QStringLiteral("Deliveries is not a number")});
    QCOMPARE(w->ListView1->topLevelItem(0)->text(3), QStringLiteral("4.5"));
    QCOMPARE(w->ListView1->topLevelItem(2)->text(1), QStringLiteral("Yes"));
    // A second completion asks whether to undo it.
    prompter->answers = {platform::Answer::Yes};
    // Yes takes the mark off again, so the third line goes into the save as not complete.
    w->Command4->click();
    QCOMPARE(w->ListView1->topLevelItem(2)->text(1), QString());
    QCOMPARE(prompter->messages().last(),
             QStringLiteral("This item has already been marked as complete.  Do you want to mark it not complete?"));

    w->Check1->setChecked(true);
    w->Command1[0]->click();
    // Each part is ID, value and breach. 4.5 is under the critical 5 of a high target and 6 is
    // over the critical 5 of a low one, so both are breaches; the plain item has none.
    QCOMPARE(count(QStringLiteral("SELECT group_concat([ID] || ':' || [Measurement] || ':' || [Breach], ' ') FROM "
                                  "[Audit Checklist]")),
             QStringLiteral("1:4.5:1 2:6.0:1 3:0.0:0"));
    QCOMPARE(count(QStringLiteral("SELECT [Audit Complete] FROM [Audit] WHERE [ID]=") + audit), QStringLiteral("1"));
    // The save writes the process's history page and the audit's results page at once.
    const QString history = publishtest::readText(publish::GetFileName(8, 5));
    QVERIFY(publish::GetFileName(8, 5).endsWith(QStringLiteral("audit/ac5.html")));
    QVERIFY2(history.contains(QStringLiteral("HRef=\"acp") + audit + QStringLiteral(".html\"")), qPrintable(history));
    QVERIFY(history.contains(QStringLiteral("<TD>Early</TD>")));
    const QString results = publishtest::readText(publish::GetFileName(21, audit.toInt()));
    QVERIFY(results.contains(QStringLiteral("<TD>%1</TD>")
                                 .arg(QLocale().toString(QDate(2026, 3, 10), QStringLiteral("dd-MMMM-yyyy")))));
    QVERIFY(results.contains(QStringLiteral("Critical Low")));

    // Opened again, the audit keeps its three results and shows its own values.
    dba::AuditRecord a;
    a.ID = audit.toInt();
    QVERIFY(dba::GetAudit(a));
    QVERIFY(ShowAuditCompletion(a));
    // Fetched again, because the O.K. closed the earlier window and the old pointer is not this
    // one.
    w = frmAuditCompletion::instance();
    QCOMPARE(w->ListView1->topLevelItemCount(), 3);
    QCOMPARE(w->ListView1->topLevelItem(1)->text(3), QStringLiteral("6"));
    QVERIFY(w->Check1->isChecked());
    // Opening an audit that has its results makes no second set of them.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Check List Completion]")), QStringLiteral("3"));
}

void TestAuditWindows::issueWithActionAddedEditedDeleted()
{
    QStringList edited;
    // The hooks connect the issue dialog to the actions: fill lists an issue's actions, and edit
    // is called for the action to be edited.
    ActionHooks().fill = [](qint32 auditId, qint32 issueId, QTreeWidget* list) {
        vrn_meetings::FillActionList(auditId, issueId, list, true);
    };
    // Stands in for the action window: it notes the action's number and whether it is new, and
    // writes a name into the stored row as a user would.
    ActionHooks().edit = [this, &edited](qint32 actionId, bool isNew) {
        edited << QStringLiteral("%1:%2").arg(actionId).arg(isNew);
        site_->db().exec(QStringLiteral("UPDATE [Actions] SET [Person Actioned]='BEA' WHERE [ID]=%1").arg(actionId));
    };
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(AddUnscheduledAudit(5));
    frmAuditCompletion* w = frmAuditCompletion::instance();
    const QString audit = w->Label3->text();
    w->SSTab1->setCurrentIndex(1);

    // O.K. without a type is refused; then a typed issue with one action.
    onModal<frmAuditIssue>([](frmAuditIssue* d) {
        d->Text1->setPlainText(QStringLiteral("Supplier's list out of date"));
        d->Check1->setChecked(true);
        d->SSTab1->setCurrentIndex(1);
        // With no action in the list yet, the second button has nothing to work on and is off.
        QVERIFY(!d->Command3[1]->isEnabled());
        d->Command3[0]->click();
        QCOMPARE(d->ListView1->topLevelItemCount(), 1);
        // The first O.K. comes without a type and must leave the dialog open; the one after the
        // type is chosen closes it.
        d->Command2[0]->click();
        QVERIFY(d->isVisible());
        d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("Minor")));
        d->Command2[0]->click();
    });
    // This click returns only when the dialog has closed, so the handler that works the dialog had
    // to be set before it.
    w->Command2[0]->click();
    QCOMPARE(prompter->messages(), QStringList{QStringLiteral("Please choose an Issue Type.")});
    QCOMPARE(w->ListView2->topLevelItemCount(), 1);
    const QString issue = w->ListView2->topLevelItem(0)->text(0);
    // Type holds the number of the group 'Minor', which is 50. Cleared is 0 for the new issue; the
    // tick in the later edit is the one that shows as Cleared.
    QCOMPARE(count(QStringLiteral("SELECT [Audit ID] || '|' || [Cleared] || '|' || [Type] || '|' || [Details] FROM "
                                  "[Audit Issues] WHERE [ID]=") + issue),
             audit + QStringLiteral("|0|50|Supplier's list out of date"));
    // For an action from an audit, Agenda ID holds the audit's number and Audit is 1. The date is
    // 10 March plus the 14 days of the setting, and BEA comes from the edit hook.
    QCOMPARE(count(QStringLiteral("SELECT [Agenda ID] || '|' || [Audit] || '|' || [Completion Date] || '|' || "
                                  "[Person Actioned] FROM [Actions] WHERE [Audit Issue ID]=") + issue),
             audit + QStringLiteral("|1|2026-03-24 00:00:00|BEA"));

    // Edit: cleared, new text.
    w->ListView2->setCurrentItem(w->ListView2->topLevelItem(0));
    // Type and action must come back from the database before the text is changed.
    onModal<frmAuditIssue>([](frmAuditIssue* d) {
        QCOMPARE(d->Combo1->currentText(), QStringLiteral("Minor"));
        QCOMPARE(d->ListView1->topLevelItemCount(), 1);
        d->Text1->setPlainText(QStringLiteral("List renewed"));
        d->Check1->setChecked(true);
        d->Command2[0]->click();
    });
    w->Command2[1]->click();
    QCOMPARE(w->ListView2->topLevelItem(0)->text(3), QStringLiteral("Cleared"));
    QCOMPARE(w->ListView2->topLevelItem(0)->text(2), QStringLiteral("List renewed"));

    // Delete takes the action with it.
    prompter->answers = {platform::Answer::Yes};
    w->ListView2->setCurrentItem(w->ListView2->topLevelItem(0));
    // The button asks before it deletes, and the Yes was put in place above.
    w->Command2[2]->click();
    QCOMPARE(w->ListView2->topLevelItemCount(), 0);
    QVERIFY(!w->Command2[2]->isEnabled());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Audit Issues]")), QStringLiteral("0"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Actions]")), QStringLiteral("0"));
    // Only adding the action called the edit hook; editing and deleting the issue did not.
    QCOMPARE(edited.size(), 1);
    // The hooks are shared by the whole program, and the edit hook refers to a local list of this
    // test, so they must not outlive it.
    ActionHooks() = {};
}

// A save that meets another user's write lock keeps the issue window open
// with what was typed, as the message says; O.K. once the lock is gone saves it.
void TestAuditWindows::issueSaveUnderALockKeepsTheWindow()
{
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(AddUnscheduledAudit(5));
    frmAuditCompletion* w = frmAuditCompletion::instance();
    w->SSTab1->setCurrentIndex(1);
    bool stayed = false;
    QString kept;
    onModal<frmAuditIssue>([&](frmAuditIssue* d) {
        d->Text1->setPlainText(QStringLiteral("Calibration overdue"));
        d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("Minor")));
        // The lock starts only once the dialog is open: a new issue has its row from the moment
        // its dialog shows, and that write has to succeed first.
        testsupport::SpoiltDatabase lock(QStringLiteral("write-locked"), site_->db().path());
        QVERIFY(lock.ok());
        d->Command2[0]->click();
        // Noted while the lock is still held, because the second O.K. closes the dialog; the
        // checks follow after the click has returned.
        stayed = d->isVisible();
        kept = d->Text1->toPlainText() + QLatin1Char('|') + d->Combo1->currentText();
        lock.releaseLock();
        d->Command2[0]->click();
    });
    w->Command2[0]->click();
    QVERIFY(stayed);
    QCOMPARE(kept, QStringLiteral("Calibration overdue|Minor"));
    // One message only: the second O.K. saved without telling anything.
    QCOMPARE(prompter->messages(), QStringList{QString(dba::AnotherUserIsWriting)});
    QCOMPARE(count(QStringLiteral("SELECT [Type] || '|' || [Details] FROM [Audit Issues]")),
             QStringLiteral("50|Calibration overdue"));
}

// A new issue's cancel whose delete the database refuses leaves the issue
// whole and shows the dialog again with what was typed; the next cancel,
// the refusal gone, takes it.
void TestAuditWindows::cancelledNewIssueUnderARefusedDelete()
{
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(AddUnscheduledAudit(5));
    frmAuditCompletion* w = frmAuditCompletion::instance();
    w->SSTab1->setCurrentIndex(1);
    // Every delete of an issue now fails with a text of its own, which must turn up in the message
    // to the user.
    site_->db().exec(QStringLiteral("CREATE TRIGGER keep_issues BEFORE DELETE ON [Audit Issues] "
                                    "BEGIN SELECT RAISE(ABORT, 'issues kept'); END"));
    bool shownAgain = false;
    QString kept;
    QString told;
    QString left;
    onModal<frmAuditIssue>([&](frmAuditIssue* d) {
        d->Text1->setPlainText(QStringLiteral("Calibration overdue"));
        // The second handler is set from inside the first, before the cancel, because the dialog
        // shows again before the outer click returns.
        onModal<frmAuditIssue>([&](frmAuditIssue* again) {
            shownAgain = true;
            kept = again->Text1->toPlainText();
            // value() gives an empty text when there was no message, so a missing message fails
            // the check below and does not crash here.
            told = prompter->messages().value(prompter->messages().size() - 1);
            // Counted before the trigger goes, to show that the refused delete left the row in
            // place.
            left = count(QStringLiteral("SELECT COUNT(*) FROM [Audit Issues]"));
            site_->db().exec(QStringLiteral("DROP TRIGGER keep_issues"));
            prompter->answers = {platform::Answer::Yes};
            again->Command2[1]->click();
        });
        // Cancelling a new issue asks first, so each of the two cancels needs its own Yes.
        prompter->answers = {platform::Answer::Yes};
        d->Command2[1]->click();
    });
    w->Command2[0]->click();
    QVERIFY(shownAgain);
    QCOMPARE(kept, QStringLiteral("Calibration overdue"));
    QCOMPARE(left, QStringLiteral("1"));
    QVERIFY2(told.startsWith(QStringLiteral("The new issue could not be removed, so it is still in the database. "
                                            "issues kept")),
             qPrintable(told));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Audit Issues]")), QStringLiteral("0"));
    // The cancelled issue does not stay behind in the completion window's list either.
    QCOMPARE(w->ListView2->topLevelItemCount(), 0);
}

// The completion window under another user's write lock stays open with
// what was typed, as the message says; its next O.K. saves it, once.
void TestAuditWindows::completionSaveUnderALockKeepsTheWindow()
{
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(AddUnscheduledAudit(5));
    frmAuditCompletion* w = frmAuditCompletion::instance();
    const QString audit = w->Label3->text();
    prompter->inputs = {QStringLiteral("4.5")};
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    w->Command4->click();
    w->Check1->setChecked(true);
    w->Combo1->setCurrentText(QStringLiteral("Bea"));
    // One text with the values of the three tables this save writes: the audit, its results and
    // the checklist items. The same query runs again under the lock, so a part of the save that
    // got through would show.
    const QString stored = count(QStringLiteral("SELECT (SELECT group_concat([Audit Complete] || [Auditor]) FROM "
                                                "[Audit]) || '|' || (SELECT group_concat([Measurement] || [OK]) "
                                                "FROM [Check List Completion]) || '|' || (SELECT group_concat("
                                                "[Measurement]) FROM [Audit Checklist])"));
    // Drops the prompt for 4.5, so that only what the saves tell is counted from here.
    prompter->clear();
    {
        // The lock lasts as long as this block, so the O.K. after it meets a free database.
        testsupport::SpoiltDatabase lock(QStringLiteral("write-locked"), site_->db().path());
        QVERIFY(lock.ok());
        w->Command1[0]->click();
        // Had the window closed itself, it would be destroyed here and the next check would
        // notice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(frmAuditCompletion::instance(), w);
        QVERIFY(w->isVisible());
        QVERIFY(w->Check1->isChecked());
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("Bea"));
        // The value and the "Yes" mark of the first line are read as one text.
        QCOMPARE(w->ListView1->topLevelItem(0)->text(3) + w->ListView1->topLevelItem(0)->text(1),
                 QStringLiteral("4.5Yes"));
        QCOMPARE(prompter->messages(), QStringList{QString(dba::AnotherUserIsWriting)});
        QCOMPARE(count(QStringLiteral("SELECT (SELECT group_concat([Audit Complete] || [Auditor]) FROM "
                                      "[Audit]) || '|' || (SELECT group_concat([Measurement] || [OK]) "
                                      "FROM [Check List Completion]) || '|' || (SELECT group_concat("
                                      "[Measurement]) FROM [Audit Checklist])")),
                 stored);
    }
    // Nothing is typed again before this O.K.: what it saves is what the window kept.
    w->Command1[0]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmAuditCompletion::instance());
    // Still the one message from the locked try.
    QCOMPARE(prompter->messages().size(), 1);
    // A count of 1 shows that the second try did not add the audit again; "1Bea" is the complete
    // mark followed by the auditor.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) || '|' || group_concat([Audit Complete] || [Auditor]) FROM [Audit] "
                                  "WHERE [ID]=") + audit),
             QStringLiteral("1|1Bea"));
    // "4.51" is two columns run together: the measurement 4.5 and the OK mark 1.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) || '|' || group_concat([Measurement] || [OK]) FROM "
                                  "[Check List Completion] WHERE [Check List ID]=1")),
             QStringLiteral("1|4.51"));
}

void TestAuditWindows::checklistItemsInTheEditor()
{
    platform::ScopedScriptedPrompter prompter;
    auto* editor = openProcessWithChecklist();
    QVERIFY(editor);
    QCOMPARE(editor->ListView4->topLevelItemCount(), 3);
    // The critical level 5 shows in column 5 for the high target of item 1, and in column 4 for
    // the low target of item 2.
    QCOMPARE(editor->ListView4->topLevelItem(0)->text(5), QStringLiteral("5"));
    QCOMPARE(editor->ListView4->topLevelItem(1)->text(4), QStringLiteral("5"));

    // Add: high target 10, critically low 5 (a critical level at the target warns).
    onModal<frmAuditChk>([](frmAuditChk* d) {
        d->Text2->setText(QStringLiteral("Lead time"));
        d->Text1->setPlainText(QStringLiteral("Days from order to delivery"));
        d->Check2->setChecked(true);
        d->Text3->setText(QStringLiteral("3"));
        // Ticking the high target drops the other mode: the 3 just typed goes back to 0 and its
        // box is switched off.
        d->Check1->setChecked(true);
        QCOMPARE(d->Text3->text(), QStringLiteral("0"));
        QVERIFY(!d->Text3->isEnabled());
        d->Text7->setText(QStringLiteral("10"));
        d->Text5->setText(QStringLiteral("10"));
        // Called directly, so that the check made on leaving the box does not depend on real
        // keyboard focus. The critical level equals the target of 10 here, which is enough for the
        // warning.
        d->Text5_LostFocus();
        d->Text5->setText(QStringLiteral("5"));
        d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("Speed")));
        d->Command1[0]->click();
    });
    editor->Command5[1]->click();
    // Only the level of 10 brought a warning; 5, below the target, passes at O.K. without one.
    QCOMPARE(prompter->messages().size(), 1);
    QVERIFY(prompter->messages().first().startsWith(QStringLiteral("The critically low value you set is above")));
    QCOMPARE(editor->CHANGED, QStringLiteral("TRUE"));
    QCOMPARE(editor->ListView4->topLevelItemCount(), 4);
    // The first two digits are separate columns, high target 1 and low target 0; then come the
    // target level, the critical level and the group 'Speed', 60.
    QCOMPARE(count(QStringLiteral("SELECT [High Target] || [Low Target] || '|' || [Target Level] || '|' || [Critical "
                                  "Level] || '|' || [KSF] FROM [Audit Checklist] WHERE [AuditText] LIKE 'Days%'")),
             QStringLiteral("10|10.0|5.0|60"));

    // Edit the first item: its last value and breach stay; unticking its mode clears the level.
    site_->db().exec(QStringLiteral("UPDATE [Audit Checklist] SET [Breach]=1 WHERE [ID]=1"));
    // The breach was written straight to the table after the list was filled. Together with the
    // value 7.5 from init it must survive an edit in a dialog that changes neither.
    editor->ListView4->setCurrentItem(editor->ListView4->topLevelItem(0));
    onModal<frmAuditChk>([](frmAuditChk* d) {
        QVERIFY(d->Check1->isChecked());
        QCOMPARE(d->Text5->text(), QStringLiteral("5"));
        // Without a target mode there is no critical level, so the box falls back to 0.
        d->Check1->setChecked(false);
        QCOMPARE(d->Text5->text(), QStringLiteral("0"));
        d->Command1[0]->click();
    });
    editor->Command5[2]->click();
    // Value and breach are as before; the high target and its level are gone.
    QCOMPARE(count(QStringLiteral("SELECT [Measurement] || '|' || [Breach] || '|' || [High Target] || '|' || [Critical "
                                  "Level] FROM [Audit Checklist] WHERE [ID]=1")),
             QStringLiteral("7.5|1|0|0.0"));

    // Delete all four; Edit and Delete go off with the last.
    for (int i = 0; i < 4; ++i) {
        // Each delete asks once, so each pass puts in a fresh Yes.
        prompter->answers = {platform::Answer::Yes};
        // The list gets shorter with each delete, so the next item to go is at the top again.
        editor->ListView4->setCurrentItem(editor->ListView4->topLevelItem(0));
        editor->Command5[3]->click();
    }
    QCOMPARE(editor->ListView4->topLevelItemCount(), 0);
    QVERIFY(!editor->Command5[0]->isEnabled());
    QVERIFY(!editor->Command5[2]->isEnabled());
    QVERIFY(!editor->Command5[3]->isEnabled());

    // The first item of an empty list enables Chart with Edit and Delete.
    onModal<frmAuditChk>([](frmAuditChk* d) {
        // A text alone is enough for an item; name and targets stay empty.
        d->Text1->setPlainText(QStringLiteral("Orders are signed"));
        d->Command1[0]->click();
    });
    editor->Command5[1]->click();
    QCOMPARE(editor->ListView4->topLevelItemCount(), 1);
    QVERIFY(editor->Command5[0]->isEnabled());
    QVERIFY(editor->Command5[2]->isEnabled());
}

void TestAuditWindows::historyNewestFirst()
{
    // The dates run March, January, February for IDs 11, 12, 13, so a list in ID order or in the
    // order of insertion cannot pass.
    site_->db().exec(QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID], [Audit Date], [Auditor], [Audit Complete]) "
                                    "VALUES (11, 5, '2026-03-01 00:00:00', 'BEA', 0), (12, 5, '2026-01-01 00:00:00', "
                                    "'ADMIN', 1), (13, 5, '2026-02-01 00:00:00', '?', 0)"));
    // The function fills whatever tree it is given, so a bare list serves and no editor is opened.
    QTreeWidget list;
    list.setColumnCount(4);
    dba::QualityProceduresRecord p;
    p.ID = 5;
    // The return value is the number of rows put in the list.
    QCOMPARE(FillAuditHistoryList(p, &list), 3);
    QStringList rows;
    // Column 0 is the audit's number, column 1 its date and column 3 whether it is complete.
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        rows << list.topLevelItem(i)->text(0) + QLatin1Char(' ') + list.topLevelItem(i)->text(1) + QLatin1Char(' ')
                    + list.topLevelItem(i)->text(3);
    const auto first = [](int month) { return vrn_main::DateText(QDate(2026, month, 1)); };
    QCOMPARE(rows, (QStringList{QStringLiteral("11 %1 False").arg(first(3)), QStringLiteral("13 %1 False").arg(first(2)),
                                QStringLiteral("12 %1 True").arg(first(1))}));
}

void TestAuditWindows::checklistItemOkKeepsItsLevels_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<float>("value");
    // Eight locales by seventeen values give 136 rows. The locales differ in decimal sign, minus
    // sign or digits, and the values run from zero and tiny fractions to nearly the largest float.
    for (const char* l : {"C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "he_IL.UTF-8",
                          "ar_EG.UTF-8", "fa_IR.UTF-8"})
        for (const float v : {0.0f, 0.5f, 1.0f, 9.0f, 10.0f, 12.5f, 90.0f, 100.0f, 1000.0f, 0.001f, 123456.7f, -5.0f,
                              -0.25f, 0.00005f, 1e-7f, 1e15f, 3.4e38f})
            QTest::newRow((QByteArray(l) + ' ' + QByteArray::number(double(v), 'g', 9)).constData())
                << QString::fromLatin1(l) << v;
}

void TestAuditWindows::checklistItemOkKeepsItsLevels()
{
    // The item dialog opened on stored levels and closed with O.K. untouched
    // stores the same levels, in either mode.
    QFETCH(QString, locale);
    QFETCH(float, value);
    // "C.UTF-8" becomes Qt's C locale; from the other names the part before the dot is used, such
    // as "de_DE".
    QLocale::setDefault(locale.startsWith(QLatin1String("C.")) ? QLocale::c()
                                                               : QLocale(locale.section(QLatin1Char('.'), 0, 0)));
    platform::ScopedScriptedPrompter prompter;
    // The value as text for the statement. Both levels use the same placeholder, and one arg()
    // call fills every place it stands in.
    const QString v = dba::JetSingle(value);
    site_->db().exec(QStringLiteral("UPDATE [Audit Checklist] SET [Target Level]=%1, [Critical Level]=%1 WHERE [ID] IN (1, 2)")
                         .arg(v));
    auto* editor = openProcessWithChecklist();
    QVERIFY(editor);
    // Row 0 is the item with the high target and row 1 the one with the low target, which covers
    // both modes.
    for (int row : {0, 1}) {
        QTreeWidgetItem* item = editor->ListView4->topLevelItem(row);
        // From 0.0001 up to but not including 1e15 the list must show plain digits. Zero, 0.00005,
        // 1e-7, 1e15 and 3.4e38 are outside this rule.
        if (std::fabs(value) >= 0.0001f && std::fabs(value) < 1e15f)
            QVERIFY(!item->text(3).contains(QLatin1Char('e'), Qt::CaseInsensitive));
        float shown = 0;
        // The shown text is read back with the program's own reader, so that showing and reading
        // must agree in each locale.
        QVERIFY2(vrn_main::ReadNumber(item->text(3), shown), qPrintable(item->text(3)));
        QCOMPARE(shown, value);
        editor->ListView4->setCurrentItem(item);
        onModal<frmAuditChk>([](frmAuditChk* d) { d->Command1[0]->click(); });
        editor->Command5[2]->click();
    }
    for (qint32 id : {1, 2}) {
        dba::AuditChecklistRecord r;
        r.ID = id;
        QVERIFY(dba::GetAuditChecklist(r));
        // QCOMPARE on two floats allows a tiny relative difference, but zero matches only zero.
        QCOMPARE(r.TargetLevel, value);
        QCOMPARE(r.CriticalLevel, value);
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::system());
}

// A level box that holds no number is refused by name at O.K., and nothing is stored.
void TestAuditWindows::checklistItemRefusesWhatIsNoNumber()
{
    platform::ScopedScriptedPrompter prompter;
    auto* editor = openProcessWithChecklist();
    QVERIFY(editor);
    // The levels of all items in one text; it must be the same after the four refused tries.
    const QString before = count(QStringLiteral("SELECT group_concat([Target Level] || ':' || [Critical Level], ' ') "
                                                "FROM [Audit Checklist]"));
    // Misplaced commas, a stray letter, a unit after the number, and an empty box, which is
    // refused as well and not taken for 0.
    for (const QString& text : {QStringLiteral("12,5,1"), QStringLiteral("1e-3x"), QStringLiteral("5 units"), QString()}) {
        // Emptied in each pass, so that the first message checked below belongs to this text.
        prompter->requests.clear();
        editor->ListView4->setCurrentItem(editor->ListView4->topLevelItem(0));
        bool stayed = false;
        onModal<frmAuditChk>([&](frmAuditChk* d) {
            d->Text5->setText(text);
            d->Command1[0]->click();
            // Both must hold: the dialog still shows, and it has not marked itself as finished.
            stayed = d->isVisible() && d->ACTION != QLatin1String("EXIT");
            // The refused dialog is still open, and the click on Edit returns only when it closes,
            // so it is cancelled here.
            d->Command1[1]->click();
        });
        editor->Command5[2]->click();
        QVERIFY2(stayed, qPrintable(text));
        QCOMPARE(prompter->messages().value(0), QStringLiteral("Critically Low Level is not a number"));
    }
    QCOMPARE(count(QStringLiteral("SELECT group_concat([Target Level] || ':' || [Critical Level], ' ') "
                                  "FROM [Audit Checklist]")),
             before);
}

void TestAuditWindows::completionOkKeepsItsValues_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* l : {"C", "he_IL", "ar_EG", "fa_IR", "de_DE"})
        QTest::newRow(l) << QString::fromLatin1(l);
}

// The completion window opened on stored results and closed with O.K. keeps
// every value; a value that reads as no number is refused by its variable's
// name and nothing is saved (never 0 in its place).
void TestAuditWindows::completionOkKeepsItsValues()
{
    QFETCH(QString, locale);
    // The locale is set before any window opens, so that values are shown and read back in the
    // same one.
    QLocale::setDefault(locale == QLatin1String("C") ? QLocale::c() : QLocale(locale));
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(AddUnscheduledAudit(5));
    frmAuditCompletion* w = frmAuditCompletion::instance();
    QVERIFY(w);
    const QString audit = w->Label3->text();
    // This window was needed only to make the audit and its result rows; cancelling leaves both in
    // the database.
    w->Command1[1]->click();
    // A value so small that it is written with an exponent, a negative one and a very large one:
    // forms that are easily lost on the way through a text column.
    site_->db().exec(QStringLiteral("UPDATE [Check List Completion] SET [Measurement] = CASE [Check List ID] "
                                    "WHEN 1 THEN 5e-05 WHEN 2 THEN -5 ELSE 1e15 END WHERE [Audit ID] = ")
                     + audit);
    // The inner query sorts first, so that the joined text has the values in item order and two
    // readings can be compared.
    const QString values = QStringLiteral("SELECT group_concat([Measurement], ' ') FROM (SELECT [Measurement] FROM "
                                          "[Check List Completion] ORDER BY [Check List ID])");
    const QString stored = count(values);
    dba::AuditRecord a;
    a.ID = audit.toInt();
    QVERIFY(dba::GetAudit(a));

    QVERIFY(ShowAuditCompletion(a));
    w = frmAuditCompletion::instance();
    // Written straight into the column, since the prompt behind the button would refuse letters
    // before O.K. could meet them.
    w->ListView1->topLevelItem(1)->setText(3, QStringLiteral("six"));
    w->Command1[0]->click();
    // The message names the line by its measurement, 'Rejects', and not by the item's text
    // 'Rejected lots'.
    QVERIFY2(prompter->messages().contains(QStringLiteral("Rejects is not a number")),
             qPrintable(prompter->messages().join(QLatin1Char('|'))));
    QCOMPARE(frmAuditCompletion::instance(), w);
    QCOMPARE(count(values), stored);
    w->Command1[1]->click();

    // Untouched, O.K. changes nothing.
    const QString items =
        QStringLiteral("SELECT group_concat([Measurement], ' ') FROM [Audit Checklist] WHERE [ID] IN (1, 2)");
    // The items still hold 7.5 and 1 from init. No line is marked complete, so O.K. must not pass
    // the results on to them.
    const QString itemsBefore = count(items);
    QVERIFY(ShowAuditCompletion(a));
    // Clears the refusal of the first part, which would otherwise spoil the next check.
    prompter->requests.clear();
    frmAuditCompletion::instance()->Command1[0]->click();
    QVERIFY(!prompter->messages().join(QLatin1Char('|')).contains(QStringLiteral("not a number")));
    QCOMPARE(count(values), stored);
    QCOMPARE(count(items), itemsBefore);

    // Lines ticked as complete are saved with their values read back as
    // shown, and the items take them as their latest measurement.
    QVERIFY(ShowAuditCompletion(a));
    w = frmAuditCompletion::instance();
    for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* line = w->ListView1->topLevelItem(i);
        // Turns each mark round directly in the list, because the button would ask for a new value
        // on the measured lines.
        line->setText(1, line->text(1) == QLatin1String("Yes") ? QString() : QStringLiteral("Yes"));
    }
    w->Command1[0]->click();
    QVERIFY(!prompter->messages().join(QLatin1Char('|')).contains(QStringLiteral("not a number")));
    QCOMPARE(count(values), stored);
    QCOMPARE(count(items), QStringLiteral("5.0e-05 -5.0"));
    QLocale::setDefault(QLocale::system());
}

// Another user changes one result and deletes another while the window is
// open; the user enters a third. O.K. stores the user's value and keeps the
// other user's: the changed result is not written back, the deleted one is
// not made again, and nothing is asked or told.
void TestAuditWindows::resultsLeftAsShownKeepAnotherUsersChanges()
{
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(AddUnscheduledAudit(5));
    frmAuditCompletion* w = frmAuditCompletion::instance();
    QVERIFY(w);
    QCOMPARE(w->ListView1->topLevelItemCount(), 3);
    const QString audit = w->Label3->text();
    // Direct SQL plays the other user, after the window has read its three results: the first
    // becomes 9 and marked OK.
    site_->db().exec(QStringLiteral("UPDATE [Check List Completion] SET [Measurement] = 9, [OK] = 1 WHERE "
                                    "[Check List ID] = 1 AND [Audit ID] = ") + audit);
    site_->db().exec(QStringLiteral("DELETE FROM [Check List Completion] WHERE [Check List ID] = 3 AND [Audit ID] = ")
                     + audit);
    // Only the value is entered and the line is not marked complete, so its OK mark is expected to
    // stay 0.
    w->ListView1->topLevelItem(1)->setText(3, QStringLiteral("6"));
    w->Check1->setChecked(true);
    w->Command1[0]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmAuditCompletion::instance());
    QCOMPARE(prompter->messages(), QStringList());
    // Each part is item, value and OK mark. Item 1 keeps the other user's 9, item 2 has the 6
    // entered here, and item 3 is missing because its result stays deleted.
    QCOMPARE(count(QStringLiteral("SELECT group_concat([Check List ID] || '=' || [Measurement] || '/' || [OK], ' ') "
                                  "FROM (SELECT * FROM [Check List Completion] WHERE [Audit ID] = %1 ORDER BY "
                                  "[Check List ID])").arg(audit)),
             QStringLiteral("1=9.0/1 2=6.0/0"));
    // The audit is completed all the same; the other user's changes do not hold it up.
    QCOMPARE(count(QStringLiteral("SELECT [Audit Complete] FROM [Audit] WHERE [ID]=") + audit), QStringLiteral("1"));
}

QTEST_MAIN(TestAuditWindows)
#include "tst_auditwindows.moc"
