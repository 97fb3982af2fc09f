// The login window, the Password dialog it demands, and the start of the
// program from the login to the main window.
#include "core/state.h"
#include "core/helpers.h"
#include "app/login.h"
#include "core/password.h"
#include "app/startup.h"
#include "app/ui/frmLogin.h"
#include "app/ui/frmMain.h"
#include "app/ui/wiring.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "ui/modal.h"
#include "testsupport.h"
#include "users.h"
#include "users/ui/Password.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace vrn_main;

using testsupport::onModal;

namespace {
// Fills in the form without pressing Start. The name is set as edit text, so it need not be an
// entry of the list, as with "Nobody".
void type(frmLogin* w, const QString& name, const QString& password, bool remember)
{
    w->txtUserName->setEditText(name);
    w->txtPassword->setText(password);
    w->Check1->setChecked(remember);
}
} // namespace

class TestFrmLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensWithTheLastUser();
    void refusals();
    void disabledAccountLeavesOnlyCancel();
    void signInClosesTheWindow();
    void demandedChangeThroughThePasswordDialog();
    void passwordDialogLeftWithoutAChange();
    void startUpToTheMainWindow();
    void startUpEndsWhenTheLoginIsCancelled();
private:
    // Held by pointer so that init() can give each test a fresh copy of the database and cleanup()
    // can let go of it.
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestFrmLogin::initTestCase()
{
    testsupport::IsolateEnvironment();
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    InstallUiServices();
}

void TestFrmLogin::init()
{
    // Removes settings left by an earlier test. Otherwise a stored last user or connection would
    // carry over, and the cancelled start-up could not expect an empty "LastLogged".
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/VORN/VORN.ini"));
    // AddLoginUsers() takes no argument, so the database copy has to be in place before it is
    // called.
    db_ = std::make_unique<testsupport::TemplateCopy>();
    testsupport::AddLoginUsers();
}

void TestFrmLogin::cleanup()
{
    // A successful login leaves a main window behind. It is deleted before the database copy is
    // released; where a test made none, deleting a null pointer does nothing.
    delete frmMain::instance();
    db_.reset();
    SignOut();
    // The access flags are global, so one user's rights would otherwise still hold in the next
    // test.
    vrn_users::AccessFlags = vrn_users::AccessFlagsType{};
}

void TestFrmLogin::opensWithTheLastUser()
{
    // Stored before the window is built, because the name is expected in the box without any
    // further step. The apostrophe also checks that such names come through intact.
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("User"), QStringLiteral("LastLogged"),
                          QStringLiteral("O'Brien"));
    frmLogin w;
    QCOMPARE(w.txtUserName->currentText(), QStringLiteral("O'Brien"));
    QCOMPARE(w.txtUserName->count(), 2); // ADMIN and O'Brien; jo may not log in
    QCOMPARE(w.txtPassword->text(), QString());
    QVERIFY(!w.Check1->isChecked());
    QCOMPARE(w.Check1->text(), QStringLiteral("Remember password"));
    QCOMPARE(w.cmdOK->text(), QStringLiteral("Start"));
    QVERIFY(w.cmdOK->isDefault());
    QCOMPARE(w.cmdCancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(w.Label1->text(), QStringLiteral("VORN 1.0"));
    QCOMPARE(w.Label2->text(), QStringLiteral("Data Source: ") + db_->path());
    // The window is never shown here, so isVisible() would be false for all its children;
    // isHidden() tells whether this label was hidden explicitly.
    QVERIFY(w.Protected->isHidden());
    QCOMPARE(w.txtPassword->echoMode(), QLineEdit::Password);
}

void TestFrmLogin::refusals()
{
    frmLogin w;
    w.show();
    platform::ScopedScriptedPrompter prompter;
    // The box is ticked on purpose, so that the check below can see the refusal untick it.
    type(&w, QStringLiteral("O'Brien"), QStringLiteral("wrong"), true);
    w.cmdOK->click();
    QCOMPARE(prompter->messages(), QStringList{QStringLiteral("Invalid Password, try again!")});
    QVERIFY(!w.Check1->isChecked());
    QCOMPARE(w.txtPassword->text(), QString());
    QVERIFY(w.cmdOK->isVisible() && w.cmdCancel->isVisible());
    QVERIFY(w.isVisible() && !w.result());

    // Drops the first message, so the next comparison covers the second attempt alone.
    prompter->clear();
    // The password is one that fits O'Brien, so the refusal comes from the unknown name and has
    // its own text.
    type(&w, QStringLiteral("Nobody"), QStringLiteral("Secret"), false);
    w.cmdOK->click();
    QCOMPARE(prompter->messages(), QStringList{QStringLiteral("User Name not Found.")});
    QVERIFY(w.cmdOK->isVisible() && w.isVisible());
    // Neither refusal may leave a user signed in.
    QCOMPARE(Session.CurrentUserName, QString());
}

void TestFrmLogin::disabledAccountLeavesOnlyCancel()
{
    frmLogin w;
    w.show();
    platform::ScopedScriptedPrompter prompter;
    // The name is typed, not chosen: this account is not offered in the list, yet it gets its own
    // message instead of "User Name not Found."
    type(&w, QStringLiteral("JO"), QStringLiteral("pw"), false);
    w.cmdOK->click();
    QCOMPARE(prompter->messages(),
             QStringList{QStringLiteral("This User Account has been disabled.  Please contact your "
                                        "Systems Administrator")});
    // Unlike a wrong password, which leaves both buttons for another try, this refusal takes Start
    // away.
    QVERIFY(!w.cmdOK->isVisible());
    QVERIFY(w.cmdCancel->isVisible());
    w.cmdCancel->click();
    QVERIFY(!w.isVisible());
    QVERIFY(!w.result());
}

void TestFrmLogin::signInClosesTheWindow()
{
    frmLogin w;
    w.show();
    platform::ScopedScriptedPrompter prompter;
    // Name and password are typed in a different case on purpose. Both must match, and the session
    // must then hold the stored spelling "O'Brien", not the typed one.
    type(&w, QStringLiteral("o'brien"), QStringLiteral("SECRET"), false);
    w.cmdOK->click();
    QVERIFY(prompter->messages().isEmpty());
    QVERIFY(w.result());
    QVERIFY(!w.isVisible());
    QCOMPARE(Session.CurrentUserName, QStringLiteral("O'Brien"));
    // The login loaded the main window with the user's rights, still hidden.
    QVERIFY(frmMain::instance() && !frmMain::instance()->isVisible());
    // One item enabled and another disabled show that this user's rights were applied, rather than
    // the whole menu being switched one way.
    QVERIFY(frmMain::instance()->menuAction(QStringLiteral("mnuToolsOptions"))->isEnabled());
    QVERIFY(!frmMain::instance()->menuAction(QStringLiteral("mnu_pubqs"))->isEnabled());
}

void TestFrmLogin::demandedChangeThroughThePasswordDialog()
{
    frmLogin w;
    w.show();
    platform::ScopedScriptedPrompter prompter;
    QStringList seen;
    // Registered before the click, because the dialog opens while cmdOK->click() is still running
    // and that call returns only after the dialog has closed.
    onModal<vrn_users::Password>([&](vrn_users::Password* p) {
        seen << p->windowTitle();
        // First a confirmation that differs, then the right one.
        p->Text1->setText(QStringLiteral("vorn"));
        p->Text2->setText(QStringLiteral("Better1"));
        p->Text3->setText(QStringLiteral("Better2"));
        p->Command1->click();
        // Records whether the dialog is still open after the mismatch; "1" in the comparison below
        // means it stayed for another try.
        seen << QString::number(p->isVisible());
        // "BETTER1" must be accepted as confirming "Better1", so the comparison ignores case.
        p->Text3->setText(QStringLiteral("BETTER1"));
        p->Command1->click();
    });
    type(&w, QStringLiteral("Admin"), QStringLiteral("vorn"), false);
    w.cmdOK->click();
    QCOMPARE(seen, (QStringList{QStringLiteral("Change Password"), QStringLiteral("1")}));
    // The demand comes first, then the complaint about Better1 against Better2. The successful
    // second attempt adds no message.
    QCOMPARE(prompter->messages(),
             (QStringList{QStringLiteral("You must change your password before you can log into "
                                         "V.O.R.N.  Press OK to proceed."),
                          QStringLiteral("Password not confirmed correctly")}));
    QVERIFY(w.result());
    // The demand must also be cleared in the stored user data, or the next login would ask again.
    QVERIFY(!testsupport::MustChangePassword(QStringLiteral("ADMIN")));
}

void TestFrmLogin::passwordDialogLeftWithoutAChange()
{
    frmLogin w;
    w.show();
    platform::ScopedScriptedPrompter prompter;
    // Leaves the dialog without changing anything. The login must then fail but stay open with an
    // empty password box, and the demand must still stand.
    onModal<vrn_users::Password>([](vrn_users::Password* p) { p->reject(); });
    type(&w, QStringLiteral("ADMIN"), QStringLiteral("VORN"), false);
    w.cmdOK->click();
    QVERIFY(!w.result());
    QVERIFY(w.isVisible());
    QVERIFY(w.cmdOK->isVisible() && w.cmdCancel->isVisible());
    QCOMPARE(w.txtPassword->text(), QString());
    QCOMPARE(Session.CurrentUserName, QString());
    QVERIFY(testsupport::MustChangePassword(QStringLiteral("ADMIN")));
    QCOMPARE(prompter->messages().size(), 2);
}

void TestFrmLogin::startUpToTheMainWindow()
{
    // The doubled apostrophe is the SQL escape for a single one, so the caption later reads
    // "Acme's Ltd".
    db_->exec(QStringLiteral("UPDATE [System Settings] SET [Company Name] = 'Acme''s Ltd'"));
    // Directs the start-up to this test's database copy through the stored connection string.
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Database"), QStringLiteral("Connection"),
                          QStringLiteral("DBQ=") + db_->path() + QLatin1Char(';'));
    StartupHooks hooks;
    SetUiStartupHooks(hooks);
    platform::ScopedScriptedPrompter prompter;
    // Must be in place before Main(), which opens the login modally and would otherwise wait for
    // input that never comes.
    onModal<frmLogin>([](frmLogin* w) {
        type(w, QStringLiteral("o'brien"), QStringLiteral("secret"), false);
        w->cmdOK->click();
    });
    // Main() does not run the event loop itself; it returns an outcome whose runEventLoop tells
    // the caller to do so. The test can therefore inspect the main window straight away.
    const StartupOutcome o = Main({QStringLiteral("vorn")}, hooks);
    // On failure the joined messages are printed, showing what the start-up complained about.
    QVERIFY2(prompter->messages().isEmpty(), qPrintable(prompter->messages().join(QLatin1Char('|'))));
    QVERIFY(o.runEventLoop);
    frmMain* w = frmMain::instance();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("V.O.R.N. Professional - [Acme's Ltd]"));
    QCOMPARE(w->statusPanel()->text(), QStringLiteral("Ready"));
    QCOMPARE(w->userPanel()->text(), QStringLiteral("O'Brien"));
    QVERIFY(w->isMaximized());

    // QPointer becomes null when the window is destroyed, so the test can wait for that without
    // touching a dangling pointer.
    QPointer<frmMain> guard = w;
    w->menuAction(QStringLiteral("mnuFileExit"))->trigger();
    QTRY_VERIFY(!guard);
    // Read back after the exit: the stored name has the spelling of the user record, not the typed
    // "o'brien".
    QCOMPARE(platform::GetSetting(platform::AppTitle(), QStringLiteral("User"), QStringLiteral("LastLogged")),
             QStringLiteral("O'Brien"));
}

void TestFrmLogin::startUpEndsWhenTheLoginIsCancelled()
{
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Database"), QStringLiteral("Connection"),
                          QStringLiteral("DBQ=") + db_->path() + QLatin1Char(';'));
    StartupHooks hooks;
    SetUiStartupHooks(hooks);
    platform::ScopedScriptedPrompter prompter;
    // Cancels the login as soon as it appears; no name or password is entered.
    onModal<frmLogin>([](frmLogin* w) { w->cmdCancel->click(); });
    const StartupOutcome o = Main({QStringLiteral("vorn")}, hooks);
    QVERIFY(!o.runEventLoop);
    // Cancelling counts as an ordinary end, so the status is 0 and no main window may have been
    // created.
    QCOMPARE(o.exitStatus, 0);
    QVERIFY(!frmMain::instance());
    // init() removed the settings file, so a name found here could only have been written by this
    // cancelled run.
    QCOMPARE(platform::GetSetting(platform::AppTitle(), QStringLiteral("User"), QStringLiteral("LastLogged")),
             QString());
}

QTEST_MAIN(TestFrmLogin)
#include "tst_frmlogin.moc"
