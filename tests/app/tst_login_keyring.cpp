// The remembered login password with a real keyring: a private session bus
// with an unlocked keyring of the test's own.
#include "core/state.h"
#include "app/login.h"
#include "core/password.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "platform/secrets.h"
#include "testsupport.h"
#include "users.h"
#include "users/password.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace vrn_main;

namespace {
// The string starts empty and the result of the read is not looked at, so the tests take an empty
// string to mean that nothing is remembered.
QString remembered()
{
    QString v;
    platform::ReadSecret(RememberedPasswordKey(), v);
    return v;
}

// Puts the keyring into a known state, whatever an earlier row left there. QVERIFY returns from
// the function it stands in, so this helper has to return void; a failure marks the test as failed
// but does not stop the caller.
void setRemembered(const QString& password)
{
    if (password.isEmpty())
        platform::DeleteSecret(RememberedPasswordKey());
    else
        QVERIFY(platform::StoreSecret(RememberedPasswordKey(), password));
}
// Asks the bus, not the secrets service. NameHasOwner only looks the name up, whereas a call to
// the service itself could make the bus start one. dbus-send finds the private bus through the
// environment, so this is of use only once initTestCase has set the address.
bool secretsServiceOwned()
{
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
    return testsupport::WaitToEnd(ask) && ask.readAllStandardOutput().contains("boolean true");
}
} // namespace

// One bus and one keyring serve all tests, while each data row gets a fresh database. A stored
// password therefore outlives its row, and each test sets the keyring itself before it starts.
class TestLoginKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void rememberedOnlyOnceSignedIn_data();
    void rememberedOnlyOnceSignedIn();
    void theWindowOffersTheRememberedPassword();
private:
    // Members, because both daemons have to run from initTestCase until cleanupTestCase.
    QProcess bus_;
    QProcess keyring_;
};

void TestLoginKeyring::initTestCase()
{
    const QString home = testsupport::IsolateEnvironment();
    // A skip in initTestCase skips all the tests of the program, so a machine without these
    // daemons reports no failure.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        QSKIP("needs dbus-daemon and gnome-keyring-daemon");
    const QString run = home + QStringLiteral("/run");
    QDir(home).mkpath(QStringLiteral("run"));
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before either daemon starts, since a child process takes its environment at its start.
    qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());

    // With --nofork the daemon stays the direct child that bus_ can kill later. Its first output
    // line is the address, so reading it also waits until the bus is up.
    const QByteArray address = testsupport::StartAndReadFirstLine(
        bus_, QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(!address.isEmpty());
    // From here on this process and its children, the keyring daemon included, use the private bus
    // and not the one of the desktop session.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // The keyring is created and unlocked with the password read from its input.
    keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--unlock"), QStringLiteral("--foreground"),
                    QStringLiteral("--components=secrets")});
    QVERIFY(keyring_.waitForStarted(testmain::HangMs));
    keyring_.write("test-keyring");
    // The end of the input tells the daemon that the password is complete.
    keyring_.closeWriteChannel();
    // Ask only once the unlocked daemon owns the secrets name: a request made
    // before would have the bus start a second, locked daemon that never answers.
    QTRY_VERIFY(secretsServiceOwned());
    // Owning the name does not yet prove that a secret can be stored, so a probe is retried until
    // it succeeds. It has its own key and is deleted again.
    QTRY_VERIFY(platform::StoreSecret(QStringLiteral("probe"), QStringLiteral("x")));
    platform::DeleteSecret(QStringLiteral("probe"));
}

// Also runs after a skip, where neither process was started and these calls do nothing. The
// keyring goes first, while its bus is still there.
void TestLoginKeyring::cleanupTestCase()
{
    keyring_.kill();
    keyring_.waitForFinished();
    bus_.kill();
    bus_.waitForFinished();
}

// Resets the signed-in user and the rights only; the keyring is left as it is.
void TestLoginKeyring::init()
{
    SignOut();
    vrn_users::AccessFlags = vrn_users::AccessFlagsType{};
}

void TestLoginKeyring::rememberedOnlyOnceSignedIn_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("newPassword"); // the demanded change; empty: not made
    QTest::addColumn<QString>("after");
    const QString none;
    // The password is kept as typed, "SeCret", although the account was made with "secret" and the
    // login ignores letter case.
    QTest::newRow("signed in: remembered as typed") << none << "pat" << "SeCret" << true << none << "SeCret";
    QTest::newRow("signed in, not ticked: forgotten") << "old" << "pat" << "Secret" << false << none << none;
    QTest::newRow("unknown name: nothing remembered") << none << "nobody" << "Secret" << true << none << none;
    QTest::newRow("unknown name: earlier one stays") << "old" << "nobody" << "x" << true << none << "old";
    // Unlike an unknown name, which leaves the earlier password alone, a wrong password for a
    // known user removes it.
    QTest::newRow("wrong password: forgotten") << "old" << "pat" << "Wrong" << true << none << none;
    QTest::newRow("disabled account: nothing remembered") << none << "off" << "pw" << true << none << none;
    QTest::newRow("demanded change not made") << none << "ADMIN" << "VORN" << true << none << none;
    QTest::newRow("demanded change made: the new one") << none << "ADMIN" << "VORN" << true << "Better1" << "Better1";
}

void TestLoginKeyring::rememberedOnlyOnceSignedIn()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, remember);
    QFETCH(QString, newPassword);
    QFETCH(QString, after);
    testsupport::TemplateCopy db;
    // ADMIN comes with the template and owes a change of password; pat and off are added here, the
    // second barred from logging in.
    testsupport::AddUser(testsupport::LoginUser(QStringLiteral("pat"), QStringLiteral("secret")));
    dba::UserRecord off = testsupport::LoginUser(QStringLiteral("off"), QStringLiteral("pw"));
    off.uLogin = false;
    testsupport::AddUser(off);
    setRemembered(before);

    platform::ScopedScriptedPrompter prompter;
    StartLogin(name, password, remember, [&]() -> std::optional<QString> {
        if (newPassword.isEmpty())
            return std::nullopt;
        // The name comes from Session, which is already set while the change is demanded. The
        // typed password serves as the old one.
        vrn_users::ChangePassword(Session.CurrentUserName, password, newPassword, newPassword);
        return newPassword;
    });
    // Only the keyring is compared. For "wrong password: forgotten", "old" is stored, "Wrong" is
    // refused and the read gives an empty string, which equals a null QString.
    QCOMPARE(remembered(), after);
    // A working keyring must not lead to the notice that none is available.
    for (const QString& m : prompter->messages())
        QVERIFY2(!m.contains(QStringLiteral("keyring")), qPrintable(m));
}

void TestLoginKeyring::theWindowOffersTheRememberedPassword()
{
    testsupport::TemplateCopy db;
    setRemembered(QStringLiteral("Secret"));
    LoginStart s = PrepareLogin();
    QVERIFY(s.remember);
    QCOMPARE(s.password, QStringLiteral("Secret"));

    db.exec(QStringLiteral("UPDATE [System Settings] SET [DisableRememberPwd] = 1"));
    // The password is still in the keyring; the setting alone keeps it from being offered.
    s = PrepareLogin();
    QVERIFY(!s.rememberAllowed);
    QVERIFY(!s.remember);
    QCOMPARE(s.password, QString());
}

QTEST_GUILESS_MAIN(TestLoginKeyring)
#include "tst_login_keyring.moc"
