// The per-user settings store: an INI file under the user's configuration folder.
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <stdexcept>

using namespace platform;
using platform::ScopedScriptedPrompter;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { home_ = testsupport::IsolateEnvironment(); }
    void init() { ResetSettingsStore(); }
    void missingValuesGiveTheDefault();
    void valuesAreKeptAsText();
    void handWrittenValuesReadAsWritten_data();
    void handWrittenValuesReadAsWritten();
    void truthValues_data();
    void truthValues();
    void unwritableStoreIsToldOnce();
    void unreadableFileIsMovedAside();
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

void TestSettings::handWrittenValuesReadAsWritten_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");
    QTest::newRow("comma in a path") << QByteArray("Sendmail=/opt/mail/c,d/send") << "/opt/mail/c,d/send";
    QTest::newRow("comma and blank") << QByteArray("Sendmail = /opt/mail/c, d/send ") << "/opt/mail/c, d/send";
    QTest::newRow("commas only") << QByteArray("Sendmail=,,") << ",,";
    QTest::newRow("no comma") << QByteArray("Sendmail=/usr/sbin/sendmail") << "/usr/sbin/sendmail";
}

// A value written by hand into the file (the way to set the mail program)
// is read back exactly as it was written, whatever each value holds.
void TestSettings::handWrittenValuesReadAsWritten()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    const QString ini = home_ + QStringLiteral("/.config/VORN/VORN.ini");
    QDir().mkpath(QFileInfo(ini).absolutePath());
    QVERIFY(testsupport::WriteFile(ini, "[User]\nLastLogged=ann\n\n[Settings]\nEmail%20Notify=a,b\n" + line
                                            + "\n\n[Other]\nSendmail=x,y\n"));
    // A hand edit comes after the program's last write, as the store sees it:
    // it rereads a file whose size or time changed, and the rows write
    // theirs (two of the same size) within one millisecond.
    QFile edited(ini);
    QVERIFY(edited.open(QIODevice::ReadWrite));
    QVERIFY(edited.setFileTime(QDateTime::currentDateTimeUtc().addSecs(2), QFileDevice::FileModificationTime));
    edited.close();
    QCOMPARE(GetSetting("VORN", "Settings", "Sendmail"), value);
    QCOMPARE(GetSetting("VORN", "Settings", "Email Notify"), QStringLiteral("a,b"));
    QCOMPARE(GetSetting("VORN", "Other", "Sendmail"), QStringLiteral("x,y"));
    // Written by the program and read again, each value as it was.
    SaveSetting("VORN", "Settings", "Sendmail", value);
    QCOMPARE(GetSetting("VORN", "Settings", "Sendmail"), value);
    QFile::remove(ini);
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

void TestSettings::unwritableStoreIsToldOnce()
{
    // A configuration folder that cannot exist: under a plain file.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    const QString blocker = home_ + QStringLiteral("/not-a-folder");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("XDG_CONFIG_HOME", (blocker + QStringLiteral("/config")).toLocal8Bit());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));
    const QString file = blocker + QStringLiteral("/config/VORN/VORN.ini");
    {
        ScopedScriptedPrompter p;
        CheckSettingsStore("VORN");
        QCOMPARE(p->messages(), QStringList{QStringLiteral(
                                    "VORN cannot save its settings in %1: the folder %2 cannot be created. "
                                    "Settings changed from now on are kept only until VORN ends.")
                                                .arg(file, QFileInfo(file).absolutePath())});
        // The program goes on: values are kept for the run, and nobody is told twice.
        SaveSetting("VORN", "User", "LastLogged", "x");
        SaveSetting("VORN", "User", "LastLogged", "y");
        CheckSettingsStore("VORN");
        QCOMPARE(p->messages().size(), 1);
        QCOMPARE(GetSetting("VORN", "User", "LastLogged", "default"), QStringLiteral("y"));
        QCOMPARE(SettingsStoreProblems(), p->messages());
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SaveSetting("VORN", "", "LastLogged", "x"));
    }
    // A store that works again is written and read as usual.
    qputenv("XDG_CONFIG_HOME", old);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(old));
    ResetSettingsStore();
    SaveSetting("VORN", "User", "Theme", "plain");
    QCOMPARE(GetSetting("VORN", "User", "Theme"), QStringLiteral("plain"));
}

void TestSettings::unreadableFileIsMovedAside()
{
    ScopedScriptedPrompter p;
    const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope, "VORN", "VORN").fileName();
    // A store that reads well is left as it is.
    SaveSetting("VORN", "User", "LastLogged", "ADMIN");
    CheckSettingsStore("VORN");
    QVERIFY(p->messages().isEmpty());
    QCOMPARE(GetSetting("VORN", "User", "LastLogged"), QStringLiteral("ADMIN"));

    QByteArray junk(4096, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) % 251);
    testsupport::WriteFile(file, junk);
    CheckSettingsStore("VORN");
    QCOMPARE(p->messages().size(), 1);
    const QStringList aside = QDir(QFileInfo(file).absolutePath())
                                  .entryList({QStringLiteral("VORN.ini.unreadable-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    const QString moved = QFileInfo(file).absolutePath() + QLatin1Char('/') + aside[0];
    QCOMPARE(p->messages()[0], QStringLiteral("VORN could not read its settings file %1. It was moved to "
                                              "%2, and VORN starts with new settings.")
                                   .arg(file, moved));
    QFile kept(moved);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), junk);
    // A fresh store, written and read as usual.
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(GetSetting("VORN", "User", "LastLogged", "none"), QStringLiteral("none"));
    SaveSetting("VORN", "User", "LastLogged", "ADMIN");
    QCOMPARE(QSettings(file, QSettings::IniFormat).value("User/LastLogged").toString(), QStringLiteral("ADMIN"));
    QCOMPARE(p->messages().size(), 1);
    QFile::remove(moved);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
