// Tools > User Management: new users, the user editor, deleting users, and
// the right each command tests.
#include "app/login.h"
#include "app/runstate.h"
#include "app/ui/frmMain.h"
#include "core/password.h"
#include "core/ui/pickers.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/user.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users.h"
#include "users/rights.h"
#include "users/ui/frmUser.h"
#include "users/ui/register.h"
#include "users/usermanagement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_users;
using platform::Answer;

namespace {
// These tests create, edit and delete users through the commands of the program, and check both
// the stored rows and the rights in force. user() reads a row by name and leaves the ID at 0 when
// there is none, which the tests use as proof of deletion or renaming. Questions are answered by a
// scripted prompter, the choice of a user by a substitute picker, and modal windows by handlers
// set up before the command that opens them. A test signs in after its database copy exists,
// because the rights come from the ADMIN row.
dba::UserRecord user(const QString& name)
{
    dba::UserRecord u;
    dba::GetUser(u, QStringLiteral("Name='") + dba::SQLQuote(name) + QLatin1Char('\''));
    return u;
}

// Signs in as an administrator who holds every right.
void signInAsAdministrator()
{
    // The session, the data layer and the access flags each keep their own record of who is signed
    // in, so all three are set from the same row.
    dba::UserRecord admin = user(QStringLiteral("ADMIN"));
    vrn_main::SignIn(admin.Name, admin.FullName);
    dba::SetSignedInUser(admin.Name);
    SetAccess(admin);
}

// The picker answers with this user (empty: cancelled).
void pickUser(const QString& name)
{
    // The name is captured by value because the picker runs after this function has returned. The
    // ID is filled in for a chosen user and left alone when the pick is cancelled.
    SetUserPicker([name](qint32& id, QString&) {
        if (!name.isEmpty())
            id = user(name).ID;
        return name;
    });
}

QString passwordShown(const QStringList& messages)
{
    // The password stands on the third line of the message: section() counts from 0, so 2 is the
    // part after the second line break. With no such message the result is empty, and the length
    // check of the caller fails.
    for (const QString& m : messages)
        if (m.startsWith(QStringLiteral("The initial password of ")))
            return m.section(QStringLiteral("\r\n"), 2, 2);
    return {};
}
} // namespace

class TestUserManagement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        vrn_users::Register(vrn_main::Features());
    }
    // Clears the run state before each test, so sign-ins and rights from the last one do not
    // linger.
    void init() { vrn_main::ResetRunState(); }
    void newUserGetsDefaultsAndMustChangeThePassword();
    void copiedRightsStillDemandANewPassword();
    void nameTakenIsRefused_data();
    void nameTakenIsRefused();
    void deletionRefusals_data();
    void deletionRefusals();
    void editorWritesTheGridAndOwnRightsAtOnce();
    void escalationTimes_data();
    void escalationTimes();
    void saveUnderALockKeepsTheEditor();
    void commandsTestTheirRight();
    void openUserThroughThePicker();
    void loginLongerThanItsBoxShowsWhole();
};

void TestUserManagement::newUserGetsDefaultsAndMustChangeThePassword()
{
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    vrn_main::frmMain main;
    platform::ScopedScriptedPrompter prompter;
    // No declines copying the rights of an existing user, so the defaults apply; the next test
    // answers Yes and picks one.
    prompter->answers = {Answer::No};
    prompter->inputs = {QStringLiteral("jsmith")};
    QString editorName;
    testsupport::onModal<frmUser>([&](frmUser* w) {
        editorName = w->Text1[0]->text();
        // Closes the editor without saving. The user is found afterwards all the same, so the row
        // is written apart from the editor's O.K.
        w->Command1[1]->click();
    });
    main.menuAction(QStringLiteral("mnu_adduser"))->trigger();

    QCOMPARE(editorName, QStringLiteral("jsmith"));
    const dba::UserRecord u = user(QStringLiteral("jsmith"));
    QVERIFY(u.ID > 0);
    QVERIFY(u.ChangePW);
    // Walks the table of rights through member pointers, so a right added to that table is checked
    // without a change here.
    for (const RightColumn& r : RightColumns())
        QCOMPARE(u.*(r.right), r.newUserDefault);
    QVERIFY(!u.Auditor && !u.DefaultApprove);

    const QString password = passwordShown(prompter->messages());
    QCOMPARE(password.size(), 10);
    // The password shown to the administrator must match the stored form, or the new user could
    // not sign in.
    QVERIFY(vrn_main::VerifyPassword(password, u.Password));
    // Another new user gets another password.
    QString second;
    CreateUser(QStringLiteral("other"), 0, &second);
    QVERIFY(second != password);

    // Signs the administrator out before the new user's login is tried.
    vrn_main::SignOut();
    bool asked = false;
    // The callback is asked for a new password and returns none, as a user who cancels would. The
    // login must then end as PasswordNotChanged, although the initial password was right.
    const auto outcome = vrn_main::StartLogin(QStringLiteral("jsmith"), password, false, [&] {
        asked = true;
        return std::optional<QString>();
    });
    QVERIFY(asked);
    QCOMPARE(outcome, vrn_main::LoginOutcome::PasswordNotChanged);
}

void TestUserManagement::copiedRightsStillDemandANewPassword()
{
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    dba::UserRecord source = testsupport::LoginUser(QStringLiteral("model"), QStringLiteral("pw"));
    // Switched off in the model, so the flag found set on the copy cannot have been copied.
    source.ChangePW = false;
    source.Auditor = true;
    source.uOptions = true;
    testsupport::AddUser(source);
    platform::ScopedScriptedPrompter prompter;
    prompter->answers = {Answer::Yes};
    prompter->inputs = {QStringLiteral("copy")};
    pickUser(QStringLiteral("model"));
    testsupport::onModal<frmUser>([](frmUser* w) { w->Command1[1]->click(); });
    NewUser();
    const dba::UserRecord u = user(QStringLiteral("copy"));
    QVERIFY(u.ChangePW);
    QVERIFY(u.Auditor && u.uOptions && u.uLogin);
    // The model lacks this right, so the copy must not gain it.
    QVERIFY(!u.aQualityProcesses);
}

void TestUserManagement::nameTakenIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Logins are compared without regard to letter case, so "JSMITH" collides with "jsmith". The
    // message repeats the name as it was typed.
    QTest::newRow("other letter case") << "JSMITH" << "User: JSMITH already exists!";
    QTest::newRow("same") << "jsmith" << "User: jsmith already exists!";
    QTest::newRow("empty") << "" << "Please enter a name!";
}

void TestUserManagement::nameTakenIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    testsupport::AddUser(testsupport::LoginUser(QStringLiteral("jsmith"), QStringLiteral("pw")));
    const QString users = db.scalar(QStringLiteral("SELECT count(*) FROM [User]"));
    platform::ScopedScriptedPrompter prompter;
    prompter->answers = {Answer::No};
    prompter->inputs = {name};
    // No handler for the editor is set up, since the name is refused before it would open.
    NewUser();
    QCOMPARE(prompter->messages().last(), message);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM [User]")), users);

    // Renaming another user to the name is refused in the editor, which stays open.
    testsupport::AddUser(testsupport::LoginUser(QStringLiteral("mary"), QStringLiteral("pw")));
    prompter->clear();
    bool stayed = false;
    testsupport::onModal<frmUser>([&](frmUser* w) {
        // The same names go through the editor of another user, so the rename must give the same
        // messages as the creation.
        w->Text1[0]->setText(name);
        w->Command1[0]->click();
        stayed = w->isVisible();
        // The refused editor is still open and has to be closed, or EditUser() would not return.
        w->Command1[1]->click();
    });
    EditUser(QStringLiteral("mary"));
    QVERIFY(stayed);
    QCOMPARE(prompter->messages(), QStringList{message});
    QVERIFY(user(QStringLiteral("mary")).ID > 0);
}

void TestUserManagement::deletionRefusals_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("deleted");
    // The victim's own right blocks the deletion, although the signed-in ADMIN holds it as well.
    QTest::newRow("administrator") << "UPDATE [User] SET [uUser Management]=1 WHERE [Name]='victim'"
                                   << "You cannot delete this user because this user has 'User Management' access.  "
                                      "If you need to remove this user, ensure that another user has this level of "
                                      "access before demoting and deleteing this user."
                                   << false;
    // The name is in capitals and the action is already complete; both still count as a tie to the
    // user.
    QTest::newRow("made an action") << "INSERT INTO [Actions] ([UserID], [Complete]) VALUES ('VICTIM', 1)"
                                    << "This person could not be deleted as they have outstanding issues." << false;
    // Renaming the table makes the query fail. A check that cannot be carried out must end in no
    // deletion, not be taken as "nothing found".
    QTest::newRow("check fails") << "ALTER TABLE [Actions] RENAME TO [Gone]"
                                 << "The user could not be checked and was not deleted: " << false;
    // The question is the last message here, so a successful deletion adds no message of its own.
    QTest::newRow("free to go") << "" << "Are you sure you want to permanently remove victim from the System?" << true;
}

void TestUserManagement::deletionRefusals()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    QFETCH(bool, deleted);
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    testsupport::AddUser(testsupport::LoginUser(QStringLiteral("victim"), QStringLiteral("pw")));
    // A second user who must survive each case, which shows that a deletion is limited to the
    // picked one.
    db.exec(QStringLiteral("INSERT INTO [User] ([Name]) VALUES ('bystander')"));
    if (!fixture.isEmpty())
        db.exec(fixture);
    platform::ScopedScriptedPrompter prompter;
    prompter->answers = {Answer::Yes};
    pickUser(QStringLiteral("victim"));
    DeleteUserCommand();
    // Compares the beginning alone, because the failed check appends the error's own text.
    QVERIFY(prompter->messages().last().startsWith(message));
    QCOMPARE(user(QStringLiteral("victim")).ID == 0, deleted);
    QVERIFY(user(QStringLiteral("bystander")).ID > 0);
}

void TestUserManagement::editorWritesTheGridAndOwnRightsAtOnce()
{
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    // Makes sure the right is held at the start, since its loss at the end is what the test
    // proves.
    QVERIFY(AccessFlags.uOptions);
    platform::ScopedScriptedPrompter prompter;
    QStringList cells;
    testsupport::onModal<frmUser>([&](frmUser* w) {
        QTreeWidget* grid = w->ListView1;
        cells << grid->topLevelItem(8)->text(0) << grid->topLevelItem(8)->text(1) << grid->topLevelItem(8)->text(2);
        // System Options: Use off, through FrmAccess.
        grid->setCurrentItem(grid->topLevelItem(8));
        // Set up inside the first handler, because editRights() opens the second window from the
        // open editor.
        testsupport::onModal<FrmAccess>([&](FrmAccess* a) {
            // The right has no second level, shown as "N/A" in the grid, so its box must be
            // disabled and gives "0".
            cells << QString::number(a->Check1[1]->isEnabled());
            a->Check1[0]->setChecked(false);
            a->Command1->click();
        });
        w->editRights();
        w->Text1[1]->setText(QStringLiteral("newpw"));
        w->Text1[2]->setText(QStringLiteral("The Administrator"));
        // A real click, so whatever hangs on the check box runs before the name and time are
        // filled in.
        w->Check5->click();
        w->Combo1->setEditText(QStringLiteral("ADMIN"));
        w->Text2->setText(QStringLiteral("12"));
        w->Command1[0]->click();
    });
    EditUser(QStringLiteral("ADMIN"));
    QCOMPARE(cells, (QStringList{"System Options", "True", "N/A", "0"}));
    const dba::UserRecord u = user(QStringLiteral("ADMIN"));
    QVERIFY(!u.uOptions);
    // Stored from "newpw" and verified with capitals, as letter case does not matter in a
    // password.
    QVERIFY(vrn_main::VerifyPassword(QStringLiteral("NEWPW"), u.Password));
    QCOMPARE(u.FullName, QStringLiteral("The Administrator"));
    QCOMPARE(u.EscalationUser, QStringLiteral("ADMIN"));
    QCOMPARE(u.EscalationTime, qint16(12));
    // The signed-in user's own change holds now.
    QVERIFY(!AccessFlags.uOptions);
}

void TestUserManagement::escalationTimes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");      // -1: refused, the window stays open
    QTest::addColumn<QString>("message"); // the refusal
    const QString whole = QStringLiteral("Time must be a whole number from 1 to 32767");
    QTest::newRow("days") << "3" << 3 << "";
    QTest::newRow("blanks around") << " 7 " << 7 << "";
    // Read as a number and not digit by digit: 1e1 is 10, which is whole and so accepted.
    QTest::newRow("exponent of a whole number") << "1e1" << 10 << "";
    // The largest value of a signed 16-bit number, which is the type the time is held in.
    QTest::newRow("largest") << "32767" << 32767 << "";
    // Paired with 3.5 because rounding halves to even would turn them into 2 and 4; neither may be
    // rounded at all.
    QTest::newRow("half") << "2.5" << -1 << whole;
    QTest::newRow("half above") << "3.5" << -1 << whole;
    QTest::newRow("beyond the column") << "40000" << -1 << whole;
    // Below 1 there is a message of its own that quotes the number, and it comes before the
    // whole-number check: 0.5 gets this one and not the other.
    QTest::newRow("zero") << "0" << -1 << "You cannot have 0 as a time period";
    QTest::newRow("below one") << "0.5" << -1 << "You cannot have 0.5 as a time period";
    QTest::newRow("no number") << "soon" << -1 << "Enter a valid number in the 'Time Period' box";
}

// The escalation time is read as every whole-number box reads one: refused
// with the box's own message, never rounded, never an error of the editor.
void TestUserManagement::escalationTimes()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, message);
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    platform::ScopedScriptedPrompter prompter;
    bool stayed = false;
    testsupport::onModal<frmUser>([&](frmUser* w) {
        w->Check5->setChecked(true);
        // setChecked() sends no clicked signal, unlike the click() used in the test before, so the
        // escalation part is switched on by a direct call.
        w->setEscalation(true);
        w->Combo1->setEditText(QStringLiteral("ADMIN"));
        w->Text2->setText(typed);
        w->Command1[0]->click();
        stayed = w->isVisible();
        if (stayed) {
            // A refusal must leave the text as typed, blanks and all, so the user can mend it.
            QCOMPARE(w->Text2->text(), typed);
            w->Command1[1]->click();
        }
    });
    EditUser(QStringLiteral("ADMIN"));
    QCOMPARE(stayed, stored < 0);
    QCOMPARE(prompter->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    const dba::UserRecord u = user(QStringLiteral("ADMIN"));
    // The row starts with a time of 0, so 0 after a refusal means that nothing was written.
    QCOMPARE(u.EscalationTime, qint16(stored < 0 ? 0 : stored));
}

// A login rename that meets another user's write lock keeps the editor open
// with what was typed, as the message says; O.K. once the lock is gone saves it.
void TestUserManagement::saveUnderALockKeepsTheEditor()
{
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    testsupport::AddUser(testsupport::LoginUser(QStringLiteral("mary"), QStringLiteral("pw"), QStringLiteral("Mary Jones")));
    platform::ScopedScriptedPrompter prompter;
    bool stayed = false;
    QString kept;
    testsupport::onModal<frmUser>([&](frmUser* w) {
        w->Text1[0]->setText(QStringLiteral("maryj"));
        w->Text1[2]->setText(QStringLiteral("Mary Jones-Smith"));
        // The lock is taken once the editor is open, so reading the user is not disturbed and the
        // save alone meets it.
        testsupport::SpoiltDatabase lock(QStringLiteral("write-locked"), db.path());
        QVERIFY(lock.ok());
        w->Command1[0]->click();
        stayed = w->isVisible();
        // Both boxes are noted after the failed save, to show that the typed login and full name
        // are kept.
        kept = w->Text1[0]->text() + QLatin1Char('|') + w->Text1[2]->text();
        // Has to come before the second O.K.; the object itself lives until the handler ends and
        // would hold the lock too long.
        lock.releaseLock();
        w->Command1[0]->click();
    });
    EditUser(QStringLiteral("mary"));
    QVERIFY(stayed);
    QCOMPARE(kept, QStringLiteral("maryj|Mary Jones-Smith"));
    QCOMPARE(prompter->messages().size(), 1);
    // The editor puts words of its own before the lock message, so the end is compared.
    QVERIFY2(prompter->messages().first().endsWith(QString(dba::AnotherUserIsWriting)),
             qPrintable(prompter->messages().first()));
    QCOMPARE(user(QStringLiteral("maryj")).FullName, QStringLiteral("Mary Jones-Smith"));
    // The old login is gone, so the row was renamed and not copied.
    QCOMPARE(user(QStringLiteral("mary")).ID, 0);
}

void TestUserManagement::commandsTestTheirRight()
{
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    // Withdrawn after the sign-in, which had just set every right from the row.
    AccessFlags.uUserManagement = false;
    const QString users = db.scalar(QStringLiteral("SELECT count(*) FROM [User]"));
    for (const char* item : {"mnu_adduser", "mnu_edituser", "mnu_deluser"}) {
        platform::ScopedScriptedPrompter prompter;
        // Answers, a name and a picked user stand ready, so a command that skipped the test of the
        // right would go on and be noticed by its further messages.
        prompter->answers = {Answer::Yes, Answer::Yes};
        prompter->inputs = {QStringLiteral("sneaky")};
        pickUser(QStringLiteral("ADMIN"));
        vrn_main::Features().Command(QLatin1String(item))();
        QCOMPARE(prompter->messages(), QStringList{"You do not have the access rights for this function."});
    }
    // The user count confirms that no command added or removed anyone.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM [User]")), users);
}

void TestUserManagement::openUserThroughThePicker()
{
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    testsupport::AddUser(testsupport::LoginUser(QStringLiteral("mary"), QStringLiteral("pw"), QStringLiteral("Mary Jones")));
    // Other tests replace the picker through pickUser(), so registering again puts the real one
    // back.
    vrn_users::Register(vrn_main::Features()); // the program's own picker
    platform::ScopedScriptedPrompter prompter;
    // Two handlers wait side by side, each for its own type of window: first the list of users,
    // then the editor of the one chosen.
    testsupport::onModal<vrn_main::frmMatchList>([](vrn_main::frmMatchList* m) {
        const auto rows = m->ListView1->findItems(QStringLiteral("mary"), Qt::MatchExactly);
        // If the name is missing from the list, the test goes on with the current row and fails at
        // the final comparison.
        if (!rows.isEmpty())
            m->ListView1->setCurrentItem(rows.first());
        m->Command1[0]->click();
    });
    QString shown;
    testsupport::onModal<frmUser>([&](frmUser* w) {
        shown = w->Text1[2]->text();
        w->Command1[1]->click();
    });
    vrn_main::Features().Command(QStringLiteral("mnu_edituser"))();
    QCOMPARE(shown, QStringLiteral("Mary Jones"));
}

// A login longer than the box's typing limit (made by another tool or an
// older program) shows whole: an edit starts from it, may change it within
// its length but not lengthen it, and an untouched box keeps it.
void TestUserManagement::loginLongerThanItsBoxShowsWhole()
{
    testsupport::TemplateCopy db;
    signInAsAdministrator();
    // 14 letters, against the limit of 10 that a new user's box has.
    const QString login = QStringLiteral("QUALITYMANAGER");
    testsupport::AddUser(testsupport::LoginUser(login, QStringLiteral("pw"), QStringLiteral("Quinn Manning")));
    platform::ScopedScriptedPrompter prompter;
    QStringList shown;
    testsupport::onModal<frmUser>([&](frmUser* w) {
        shown << w->Text1[0]->text();
        w->Text1[0]->setFocus();
        w->Text1[0]->end(false);
        // The box is already full at 14 letters, so the S is not taken and the text stays the
        // same.
        QTest::keyClicks(w->Text1[0], QStringLiteral("S"));
        shown << w->Text1[0]->text();
        // Leaves 13 letters, so one more fits. The R makes it 14 again and restores the login.
        QTest::keyClick(w->Text1[0], Qt::Key_Backspace);
        QTest::keyClicks(w->Text1[0], QStringLiteral("R"));
        shown << w->Text1[0]->text();
        // Setting the whole login must not cut it to 10 letters, or the save would rename the
        // user.
        w->Text1[0]->setText(login);
        w->Text1[2]->setText(QStringLiteral("Quinn Manning-Smith"));
        w->Command1[0]->click();
    });
    EditUser(login);
    QCOMPARE(shown, (QStringList{login, login, QStringLiteral("QUALITYMANAGER").chopped(1) + QLatin1Char('R')}));
    QCOMPARE(user(login).FullName, QStringLiteral("Quinn Manning-Smith"));

    // A new user's box keeps its own limit.
    frmUser fresh;
    QCOMPARE(fresh.Text1[0]->maxLength(), 10);
}

QTEST_MAIN(TestUserManagement)
#include "tst_usermanagement.moc"
