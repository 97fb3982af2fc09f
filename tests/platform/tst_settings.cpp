// The per-user settings store: an INI file under the user's configuration folder.
#include "platform/settings.h"
#include "testsupport.h"

#include <QFile>
#include <QSettings>
#include <QTest>
#include <stdexcept>

using namespace platform;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { home_ = testsupport::IsolateEnvironment(); }
    void missingValuesGiveTheDefault();
    void valuesAreKeptAsText();
    void truthValues_data();
    void truthValues();
    void unwritableStoreThrows();
private:
    QString home_;
};

void TestSettings::missingValuesGiveTheDefault()
{
    QCOMPARE(GetSetting("VORN", "Database", "Connection", "DSN=VORN"), QStringLiteral("DSN=VORN"));
    QVERIFY(GetSetting("VORN", "User", "LastLogged").isNull());
}

void TestSettings::valuesAreKeptAsText()
{
    SaveSetting("VORN", "Settings", "Email Notify", "True");
    SaveSetting("VORN", "Window_frmControl", "Left", "2587.5");
    SaveSetting("VORN", "User", "LastLogged", QStringLiteral("O'Brien, Łódź; = 1"));
    SaveSetting("VORN", "default", "AppOnStart", "false");
    QCOMPARE(GetSetting("VORN", "Settings", "Email Notify"), QStringLiteral("True"));
    QCOMPARE(GetSetting("VORN", "Window_frmControl", "Left"), QStringLiteral("2587.5"));
    QCOMPARE(GetSetting("VORN", "User", "LastLogged"), QStringLiteral("O'Brien, Łódź; = 1"));
    // Where the store lives, and that another reader sees the same sections.
    const QString ini = home_ + QStringLiteral("/.config/VORN/VORN.ini");
    QVERIFY(QFile::exists(ini));
    QSettings raw(ini, QSettings::IniFormat);
    QCOMPARE(raw.value("default/AppOnStart").toString(), QStringLiteral("false"));
    QCOMPARE(raw.value("Settings/Email Notify").toString(), QStringLiteral("True"));
    // Values do not leak between sections.
    QVERIFY(GetSetting("VORN", "Settings", "Left").isNull());
}

void TestSettings::truthValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("value");
    QTest::newRow("True") << "True" << true << true;
    QTest::newRow("false in small letters") << "false" << true << false;
    QTest::newRow("TRUE") << "TRUE" << true << true;
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("-1") << "-1" << true << true;
    QTest::newRow("2.5") << "2.5" << true << true;
    QTest::newRow("blanks around") << " True " << true << true;
    QTest::newRow("a word that is neither") << "maybe" << false << false;
    QTest::newRow("yes is no truth value") << "yes" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestSettings::truthValues()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, value);
    bool good = !ok;
    QCOMPARE(SettingToBool(text, &good), value);
    QCOMPARE(good, ok);
}

void TestSettings::unwritableStoreThrows()
{
    // A configuration folder that cannot exist: under a plain file.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    const QString blocker = home_ + QStringLiteral("/not-a-folder");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("XDG_CONFIG_HOME", (blocker + QStringLiteral("/config")).toLocal8Bit());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, SaveSetting("VORN", "User", "LastLogged", "x"));
    QCOMPARE(GetSetting("VORN", "User", "LastLogged", "default"), QStringLiteral("default"));
    qputenv("XDG_CONFIG_HOME", old);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(old));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
