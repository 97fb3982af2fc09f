// Signing in without the window: what the login offers, its refusals, the
// identity and rights it sets, and the demanded change of password. This
// program runs without a keyring.
#include "app/runstate.h"
#include "app/database.h"
#include "core/state.h"
#include "app/login.h"
#include "core/password.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"
#include "users.h"
#include "users/password.h"

#include <QTest>

using namespace vrn_main;
using vrn_users::AccessFlags;

// The outcome column of refusals_data and its QFETCH pass values by metatype, so LoginOutcome has
// to be known to Qt's metatype system.
Q_DECLARE_METATYPE(vrn_main::LoginOutcome)

namespace {
// The menu items and their enabled flags from the latest call to the target set in initTestCase.
// Each call replaces the whole list, so an empty list means that no rights were handed out since
// resetSession.
std::vector<std::pair<QString, bool>> applied;

// Clearing the list comes after the reset, so that anything handed to the target during the reset
// is dropped too and an empty list keeps its meaning.
void resetSession()
{
    ResetRunState();
    applied.clear();
}
} // namespace

// Each test makes its own database copy and, where it needs more than the template's ADMIN, adds
// the shared login users. StartLogin is then judged from four sides: its outcome, the messages the
// scripted prompter recorded, the process-wide Session and AccessFlags, and the menu list in
// applied.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        // Whatever keyring the machine runs stays out of reach.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        // Set once for the whole run. The lambda captures nothing, because the list it fills lives
        // at file level and outlasts every test.
        SetMenuRightsTarget([](const std::vector<std::pair<QString, bool>>& items) { applied = items; });
    }
    // Runs before each test function and, for refusals, before each data row, so no row sees the
    // session of the one before.
    void init() { resetSession(); }
    void whatTheWindowOffers();
    void rememberedPasswordIsNotOfferedWhenDisabled();
    void refusals_data();
    void refusals();
    void signInIgnoresLetterCaseAndTakesTheStoredName();
    void menuRightsOfTheSignedInUser();
    void demandedChangeNotMadeLeavesNobodySignedIn();
    void demandedChangeMadeCompletesTheLogin();
    void rememberingWithoutAKeyringSaysSo();
};

void TestLogin::whatTheWindowOffers()
{
    // AddLoginUsers is given no database, so the copy has to be in place before it is called.
    testsupport::TemplateCopy db;
    testsupport::AddLoginUsers();
    // The apostrophe in the name also checks that such a name comes back unchanged from both the
    // settings and the user list.
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("User"), QStringLiteral("LastLogged"),
                          QStringLiteral("O'Brien"));
    Startup.DatabasePassword = QStringLiteral("db-secret");
    platform::ScopedScriptedPrompter prompter;
    const LoginStart s = PrepareLogin();
    // Startup is shared by the whole process. It is cleared before the first check, because a
    // failing QCOMPARE returns at once and would leave the password set for later tests, one of
    // which expects databaseProtected to be false.
    Startup.DatabasePassword.clear();
    // Only the users who may log in are listed.
    QCOMPARE(s.userNames, (QStringList{QStringLiteral("ADMIN"), QStringLiteral("O'Brien")}));
    QCOMPARE(s.lastUser, QStringLiteral("O'Brien"));
    QCOMPARE(s.version, QStringLiteral("VORN 1.0"));
    QCOMPARE(s.dataSource, QStringLiteral("Data Source: ") + db.path());
    QVERIFY(s.databaseProtected);
    // The two flags are separate: remembering is permitted by the system settings, but nothing is
    // ticked because no stored password was found.
    QVERIFY(s.rememberAllowed);
    QVERIFY(!s.remember);
    QCOMPARE(s.password, QString());
    QVERIFY(prompter->messages().isEmpty());
}

void TestLogin::rememberedPasswordIsNotOfferedWhenDisabled()
{
    testsupport::TemplateCopy db;
    // An UPDATE without a WHERE changes rows but makes none, so this relies on the settings row
    // that the template brings.
    db.exec(QStringLiteral("UPDATE [System Settings] SET [DisableRememberPwd] = 1"));
    const LoginStart s = PrepareLogin();
    QVERIFY(!s.rememberAllowed);
    QVERIFY(!s.remember);
    QCOMPARE(s.password, QString());
    // No database password was put into Startup here, the opposite case to whatTheWindowOffers.
    QVERIFY(!s.databaseProtected);
}

// Each row gives what is typed and then the outcome, the one message and its title. An empty title
// means that the prompt is expected to carry none.
void TestLogin::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<LoginOutcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString notFound = QStringLiteral("User Name not Found.");
    QTest::newRow("unknown name") << "nobody" << "Secret" << LoginOutcome::NotFound << notFound << QString();
    // Pasted into the query text, this name would turn into a condition that is true for every
    // user. It has to be compared as a plain value and so match nobody.
    QTest::newRow("name that is a condition") << "x' OR '1'='1" << "" << LoginOutcome::NotFound
                                              << notFound << QString();
    QTest::newRow("empty name") << "" << "" << LoginOutcome::NotFound << notFound << QString();
    // The stored password with one letter added: a match on its beginning is not enough.
    QTest::newRow("wrong password") << "O'Brien" << "Secrets" << LoginOutcome::WrongPassword
                                    << "Invalid Password, try again!" << "Login";
    QTest::newRow("empty password") << "O'Brien" << "" << LoginOutcome::WrongPassword
                                    << "Invalid Password, try again!" << "Login";
    QTest::newRow("disabled account") << "JO" << "PW" << LoginOutcome::Disabled
                                      << "This User Account has been disabled.  Please contact "
                                         "your Systems Administrator"
                                      << QString();
    // The password is checked before the disabled flag: the same account gives Disabled with "PW"
    // but WrongPassword with "x", so only someone who knows the password learns that the account
    // is disabled.
    QTest::newRow("disabled account, wrong password") << "jo" << "x" << LoginOutcome::WrongPassword
                                                      << "Invalid Password, try again!" << "Login";
    // The scan's system user has no password, even when someone allowed it to log in.
    QTest::newRow("system user, nothing typed") << "vorn" << "" << LoginOutcome::WrongPassword
                                                << "Invalid Password, try again!" << "Login";
    QTest::newRow("system user, its name typed") << "VORN" << "VORN" << LoginOutcome::WrongPassword
                                                 << "Invalid Password, try again!" << "Login";
}

void TestLogin::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(LoginOutcome, outcome);
    QFETCH(QString, message);
    QFETCH(QString, title);
    testsupport::TemplateCopy db;
    testsupport::AddLoginUsers();
    // The row sets uLogin but no password, so the system user gets past the disabled check and has
    // to be stopped by the password check.
    db.exec(QStringLiteral("INSERT INTO [User] ([Name], [Full Name], [uLogin]) VALUES ('VORN', 'VORN', 1)"));
    platform::ScopedScriptedPrompter prompter;
    // Stands in for the window that asks for a new password. A refused login must never get as far
    // as calling it.
    bool asked = false;
    QCOMPARE(StartLogin(name, password, false, [&] { asked = true; return std::optional<QString>(); }),
             outcome);
    // Comparing the whole list demands exactly one message. It also has to come before the next
    // line, since front() needs a non-empty list and a failed QCOMPARE leaves the function.
    QCOMPARE(prompter->messages(), QStringList{message});
    QCOMPARE(prompter->requests.front().title, title);
    QVERIFY(!asked);
    QCOMPARE(Session.CurrentUserName, QString());
    QVERIFY(!AccessFlags.uOptions);
    // A refusal does not even switch the menus off: the target is not called at all.
    QVERIFY(applied.empty());
}

void TestLogin::signInIgnoresLetterCaseAndTakesTheStoredName()
{
    testsupport::TemplateCopy db;
    testsupport::AddLoginUsers();
    platform::ScopedScriptedPrompter prompter;
    // No callback is supplied, since this user owes no change of password.
    QCOMPARE(StartLogin(QStringLiteral("o'brien"), QStringLiteral("SECRET"), false, {}),
             LoginOutcome::SignedIn);
    QVERIFY(prompter->messages().isEmpty());
    QCOMPARE(Session.CurrentUserName, QStringLiteral("O'Brien"));
    QCOMPARE(Session.CurrentUserFullName, QStringLiteral("Pat O'Brien"));
    QVERIFY(Session.CurrentUserAllComplete);
    // Granted and withheld rights are checked side by side, unscheduled against scheduled audits
    // for example, so switching everything on or off would fail.
    QVERIFY(AccessFlags.uOptions && AccessFlags.aUnscheduledAudits && AccessFlags.eLinks);
    QVERIFY(!AccessFlags.uPublishQualitySystem && !AccessFlags.aScheduledAudits);
}

void TestLogin::menuRightsOfTheSignedInUser()
{
    testsupport::TemplateCopy db;
    testsupport::AddLoginUsers();
    platform::ScopedScriptedPrompter prompter;
    QCOMPARE(StartLogin(QStringLiteral("O'BRIEN"), QStringLiteral("secret"), false, {}),
             LoginOutcome::SignedIn);
    QCOMPARE(int(applied.size()), MenuRightsCount);
    // A map keeps one entry per name, so an unchanged size after the conversion proves that no
    // item was handed over twice.
    std::map<QString, bool> on(applied.begin(), applied.end());
    QCOMPARE(int(on.size()), MenuRightsCount);
    QCOMPARE(on[QStringLiteral("mnuToolsOptions")], true);
    QCOMPARE(on[QStringLiteral("mnu_audit")], true);
    // A scheduled audit needs the scheduled-audits right, not the unscheduled one.
    QCOMPARE(on[QStringLiteral("mnu_edit_audit")], false);
    QCOMPARE(on[QStringLiteral("mnu_users")], false);
    QCOMPARE(on[QStringLiteral("mnu_pubqs")], false);
}

void TestLogin::demandedChangeNotMadeLeavesNobodySignedIn()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    QString userDuringChange;
    bool rightsDuringChange = false;
    // The user and the right are copied inside the callback, because both are taken back by the
    // time StartLogin returns. The empty optional tells it that no change was made.
    const LoginOutcome o = StartLogin(QStringLiteral("admin"), QStringLiteral("vorn"), false, [&] {
        userDuringChange = Session.CurrentUserName;
        rightsDuringChange = AccessFlags.uUserManagement;
        return std::optional<QString>();
    });
    QCOMPARE(o, LoginOutcome::PasswordNotChanged);
    // The change is asked for as the signed-in user, with the menus already set.
    QCOMPARE(userDuringChange, QStringLiteral("ADMIN"));
    QVERIFY(rightsDuringChange);
    // value(0) gives an empty string when there is no message, so the comparison fails cleanly
    // instead of reading past the list.
    QCOMPARE(prompter->messages().value(0),
             QStringLiteral("You must change your password before you can log into V.O.R.N.  "
                            "Press OK to proceed."));
    QCOMPARE(prompter->messages().size(), 2);
    // Nobody is signed in, and every right-bound item is off again.
    QCOMPARE(Session.CurrentUserName, QString());
    QVERIFY(!AccessFlags.uUserManagement);
    for (const auto& [item, enabled] : applied)
        QVERIFY2(!enabled, qPrintable(item));
    // The demand stays in the database, so the next login will ask again.
    QVERIFY(testsupport::MustChangePassword(QStringLiteral("ADMIN")));
}

void TestLogin::demandedChangeMadeCompletesTheLogin()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const LoginOutcome o = StartLogin(QStringLiteral("ADMIN"), QStringLiteral("VORN"), false,
                                      [&]() -> std::optional<QString> {
        // The callback itself writes the new password to the database, under the name already in
        // Session. The repeated password differs from the new one only in letter case, which is
        // accepted.
        const auto r = vrn_users::ChangePassword(Session.CurrentUserName, QStringLiteral("vorn"),
                                                 QStringLiteral("Better1"), QStringLiteral("better1"));
        // A refused change is reported as not made, which shows up below as an outcome other than
        // SignedIn.
        if (r.outcome != vrn_users::ChangeOutcome::Changed)
            return std::nullopt;
        return QStringLiteral("Better1");
    });
    QCOMPARE(o, LoginOutcome::SignedIn);
    QCOMPARE(Session.CurrentUserName, QStringLiteral("ADMIN"));
    QVERIFY(!testsupport::MustChangePassword(QStringLiteral("ADMIN")));
    // The next login asks for nothing.
    resetSession();
    // init does not run inside a test, so the session is reset by hand, and the demand recorded
    // during the first login has to go before the empty list is checked.
    prompter->clear();
    QCOMPARE(StartLogin(QStringLiteral("admin"), QStringLiteral("BETTER1"), false, {}),
             LoginOutcome::SignedIn);
    QVERIFY(prompter->messages().isEmpty());
}

void TestLogin::rememberingWithoutAKeyringSaysSo()
{
    testsupport::TemplateCopy db;
    testsupport::AddLoginUsers();
    platform::ScopedScriptedPrompter prompter;
    QCOMPARE(StartLogin(QStringLiteral("O'Brien"), QStringLiteral("Secret"), true, {}),
             LoginOutcome::SignedIn);
    // The login itself succeeds. The failure to remember is only reported, once.
    QCOMPARE(prompter->messages().size(), 1);
    QVERIFY2(prompter->messages().front().startsWith(
                 QStringLiteral("Your password could not be remembered, because no keyring is "
                                "available on this computer.")),
             qPrintable(prompter->messages().front()));
    // Nothing of the password reaches the settings store.
    QCOMPARE(platform::GetSetting(platform::AppTitle(), QStringLiteral("User"), QStringLiteral("Pwd")),
             QString());
}

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
