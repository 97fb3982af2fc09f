// Passwords: the one-way form of login passwords, and the keyring for the
// ones that must be given back, which the tests run without.
#include "core/password.h"
#include "platform/prompter.h"
#include "platform/secrets.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

using namespace vrn_main;

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hashMatchesWithoutRegardToCase();
    void noKeyringMeansNotRemembered();
};

void TestPassword::initTestCase()
{
    testsupport::IsolateEnvironment();
    // No desktop keyring: no session bus to find one on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    qunsetenv("DISPLAY");
}

void TestPassword::hashMatchesWithoutRegardToCase()
{
    const QString stored = HashPassword(QStringLiteral("Secret1"));
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QStringLiteral("SECRET1"), Qt::CaseInsensitive));
    QVERIFY(VerifyPassword(QStringLiteral("secret1"), stored));
    QVERIFY(VerifyPassword(QStringLiteral("SECRET1"), stored));
    QVERIFY(!VerifyPassword(QStringLiteral("secret2"), stored));
    // Salted: the same password never gives the same stored form.
    QVERIFY(HashPassword(QStringLiteral("Secret1")) != stored);
}

void TestPassword::noKeyringMeansNotRemembered()
{
    QString why;
    QVERIFY(!platform::StoreSecret(platform::SecretKey("User", "Pwd"), QStringLiteral("pw"), &why));
    QVERIFY(!why.isEmpty());
    QString value = QStringLiteral("stale");
    QVERIFY(!platform::ReadSecret(platform::SecretKey("User", "Pwd"), value));
    QVERIFY(value.isEmpty());

    platform::ScopedScriptedPrompter p;
    QVERIFY(!RememberPassword(QStringLiteral("User"), QStringLiteral("Pwd"), QStringLiteral("pw")));
    QCOMPARE(p->messages().size(), 1);
    QCOMPARE(p->messages()[0], QStringLiteral("Your password cannot be remembered: no keyring (desktop "
                                              "secret service) is running."));
    QCOMPARE(RecallPassword(QStringLiteral("User"), QStringLiteral("Pwd")), QString());
    // Forgetting needs no keyring.
    QVERIFY(RememberPassword(QStringLiteral("User"), QStringLiteral("Pwd"), QString()));
    QCOMPARE(p->messages().size(), 1);
    // Nothing went to the settings store instead.
    QVERIFY(platform::GetSetting("VORN", "User", "Pwd").isNull());
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
