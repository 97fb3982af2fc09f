// The per-user settings store: an INI file under the user's configuration folder.
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace platform;
using platform::ScopedScriptedPrompter;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { home_ = testsupport::IsolateEnvironment(); }
    void init()
    {
        ResetSettingsStore();
        QFile::remove(ini());
    }
    void missingValuesGiveTheDefault();
    void valuesAreKeptAsText();
    void handWrittenValuesReadAsWritten_data();
    void handWrittenValuesReadAsWritten();
    void handWrittenValuesSurviveTheProgramsWrites_data();
    void handWrittenValuesSurviveTheProgramsWrites();
    void programsValuesReadBackAsWritten_data();
    void programsValuesReadBackAsWritten();
    void writeIsWholeOrNothing();
    void truthValues_data();
    void truthValues();
    void unwritableStoreIsToldOnce();
    void unreadableFileIsMovedAside();
    void byteOrderMarkReadsAsNothing();
    void namesAreComparedWithoutRegardToCase();
    void somethingElseInTheFilesPlace_data();
    void somethingElseInTheFilesPlace();
    void fileLargerThanTheBound();
private:
    QString home_;
    QString ini() const { return home_ + QStringLiteral("/.config/VORN/VORN.ini"); }
    QByteArray stored() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
};

namespace {
// `after` is `before` with `inserted` put in at one place and nothing else changed.
bool onlyInserted(const QByteArray& before, const QByteArray& after, const QByteArray& inserted)
{
    if (after.size() != before.size() + inserted.size())
        return false;
    qsizetype at = 0;
    while (at < before.size() && before.at(at) == after.at(at))
        ++at;
    // An insertion that repeats the bytes before it may be placed earlier;
    // try each place from the first difference back.
    for (qsizetype from = at; from >= 0; --from)
        if (after.sliced(from, inserted.size()) == inserted && after.first(from) == before.first(from)
            && after.sliced(from + inserted.size()) == before.sliced(from))
            return true;
    return false;
}
} // namespace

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

void TestSettings::handWrittenValuesSurviveTheProgramsWrites_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("text"); // after "key = " on its line
    QTest::addColumn<QString>("value");
    QString longText;
    for (int i = 0; longText.size() < 10000; ++i)
        longText += QStringLiteral("ä,;\"\\#= ") + QString::number(i);
    longText.truncate(9999);
    longText += u'z';
    const std::pair<const char*, QString> texts[] = {
        {"comma", QStringLiteral("/opt/a,b/send")},
        {"comma and blank", QStringLiteral("/opt/a, b/send")},
        {"semicolon", QStringLiteral("semi;colon")},
        {"quotes inside", QStringLiteral("/usr/bin/msmtp --from=\"QA dept\"")},
        {"quote at the start", QStringLiteral("\"/opt/my mail/send\" -t")},
        {"backslash", QStringLiteral("back\\slash C:\\new")},
        {"hash", QStringLiteral("#not a comment")},
        {"equals", QStringLiteral("a=b==c")},
        {"non-ASCII", QStringLiteral("Qualitätshandbuch Łódź 品質")},
        {"10,000 characters", longText},
    };
    for (const SettingName& name : ProgramSettings())
        for (const auto& [what, text] : texts)
            QTest::addRow("%s/%s: %s", name.section, name.key, what)
                << QString::fromLatin1(name.section) << QString::fromLatin1(name.key) << text.toUtf8() << text;
    // Blanks around a value are no part of it: "key = value" as INI files have it.
    QTest::newRow("blanks around") << "Settings" << "Sendmail" << QByteArray("  /usr/sbin/sendmail  \t")
                                   << "/usr/sbin/sendmail";
    // A hand edit in another encoding: read as far as it is UTF-8, kept as it is.
    QTest::newRow("not UTF-8") << "Settings" << "Sendmail" << QByteArray("/opt/qualit\xe4t/send")
                               << QString::fromUtf8("/opt/qualit\xe4t/send");
}

// A value written by hand is read as its line has it, and stays byte for
// byte, with every other line, across the program's writes.
void TestSettings::handWrittenValuesSurviveTheProgramsWrites()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, text);
    QFETCH(QString, value);
    const QByteArray original = "; VORN settings, edited by hand\r\n"
                                "[Other]\r\n"
                                "Sendmail = x, \"y\" ; z\r\n"
                                "\r\n[" + section.toUtf8() + "]\r\n"
                                "# the line below is ours\r\n"
                                + key.toUtf8() + " = " + text + "\r\n"
                                "Before Key=1,2\r\n"
                                "; a closing comment\r\n"
                                "\r\n[Last]\r\n"
                                "x=y";
    QDir().mkpath(QFileInfo(ini()).absolutePath());
    QVERIFY(testsupport::WriteFile(ini(), original));
    QCOMPARE(GetSetting("VORN", section, key), value);

    // Another value of the same section: one line after the section's last value.
    SaveSetting("VORN", section, QStringLiteral("Written By VORN"), QStringLiteral("1, 2; \"3\""));
    QByteArray now = stored();
    QVERIFY2(onlyInserted(original, now, "Written%20By%20VORN=1, 2; \"3\"\r\n"), now.left(400).constData());
    QVERIFY(now.indexOf("Written%20By%20VORN") > now.indexOf("Before Key"));
    QVERIFY(now.indexOf("Written%20By%20VORN") < now.indexOf("; a closing"));
    // A value of a section not in the file: the section at the file's end.
    const QByteArray withOne = now;
    SaveSetting("VORN", QStringLiteral("New Section"), QStringLiteral("n"), QStringLiteral("v"));
    now = stored();
    QVERIFY2(onlyInserted(withOne, now, "\r\n\r\n[New%20Section]\r\nn=v\r\n"), now.right(200).constData());
    // The value itself written again by the program: only its line changes.
    QByteArray withTwo = now;
    SaveSetting("VORN", section, key, value);
    // The blanks before the value's text stay; the text is the program's.
    const QByteArray blanks = text.first(text.indexOf(text.trimmed()));
    QCOMPARE(stored(), withTwo.replace(key.toUtf8() + " = " + text, key.toUtf8() + " = " + blanks + value.toUtf8()));

    QCOMPARE(GetSetting("VORN", section, key), value);
    QCOMPARE(GetSetting("VORN", section, QStringLiteral("Written By VORN")), QStringLiteral("1, 2; \"3\""));
    QCOMPARE(GetSetting("VORN", QStringLiteral("Other"), QStringLiteral("Sendmail")), QStringLiteral("x, \"y\" ; z"));
    QCOMPARE(GetSetting("VORN", section, QStringLiteral("Before Key")), QStringLiteral("1,2"));
    QCOMPARE(GetSetting("VORN", QStringLiteral("Last"), QStringLiteral("x")), QStringLiteral("y"));
    QVERIFY(SettingsStoreProblems().isEmpty());
    QFile::remove(ini());
}

void TestSettings::programsValuesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line"); // as the file has it
    QTest::newRow("plain") << "plain" << QByteArray("k=plain");
    QTest::newRow("comma, semicolon, quote, backslash") << "a, b; \"c\" \\d" << QByteArray("k=a, b; \"c\" \\d");
    QTest::newRow("empty") << "" << QByteArray("k=");
    QTest::newRow("leading blank") << " a" << QByteArray("k=\" a\"");
    QTest::newRow("trailing tab") << "a\t" << QByteArray("k=\"a\t\"");
    QTest::newRow("only blanks") << "   " << QByteArray("k=\"   \"");
    QTest::newRow("line ends") << "one\ntwo\r\nthree" << QByteArray("k=\"one\\ntwo\\r\\nthree\"");
    QTest::newRow("quoted whole") << "\"q\"" << QByteArray("k=\"\\\"q\\\"\"");
    QTest::newRow("quoted whole with escape") << "\"a\\nb\"" << QByteArray("k=\"\\\"a\\\\nb\\\"\"");
    QTest::newRow("blank and backslash") << " C:\\new " << QByteArray("k=\" C:\\\\new \"");
    QTest::newRow("quotes not whole") << "\"a\" b \"c\"" << QByteArray("k=\"a\" b \"c\"");
    QTest::newRow("non-ASCII") << "Łódź" << QByteArray("k=\xc5\x81\xc3\xb3""d\xc5\xba");
}

// What the program writes, it reads back exactly; it escapes only what
// would not read back bare.
void TestSettings::programsValuesReadBackAsWritten()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, line);
    SaveSetting("VORN", "Probe", "k", value);
    QCOMPARE(stored(), "[Probe]\n" + line + "\n");
    QCOMPARE(GetSetting("VORN", "Probe", "k"), value);
    // Written again over its own line.
    SaveSetting("VORN", "Probe", "k", value + QStringLiteral(" x"));
    QCOMPARE(GetSetting("VORN", "Probe", "k"), value + QStringLiteral(" x"));
    SaveSetting("VORN", "Probe", "k", value);
    QCOMPARE(stored(), "[Probe]\n" + line + "\n");
    QFile::remove(ini());
}

// A store whose new text cannot be written whole is left as it was, byte
// for byte, with no file beside it; the value is kept for the run and the
// user told once.
void TestSettings::writeIsWholeOrNothing()
{
    const QByteArray original = "# mine\n[User]\nLastLogged = ann , bob\n";
    QDir().mkpath(QFileInfo(ini()).absolutePath());
    QVERIFY(testsupport::WriteFile(ini(), original));
    // No file larger than the store's may be written: the new one breaks off.
    rlimit was{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit small = was;
    small.rlim_cur = rlim_t(original.size());
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ScopedScriptedPrompter p;
    SaveSetting("VORN", "User", "Theme", "plain");
    SaveSetting("VORN", "User", "LastLogged", "cid");
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(stored(), original);
    QCOMPARE(p->messages().size(), 1);
    QVERIFY2(p->messages()[0].startsWith(QStringLiteral("VORN cannot save its settings in ") + ini()
                                         + QStringLiteral(": the file could not be written whole.")),
             qPrintable(p->messages()[0]));
    QCOMPARE(GetSetting("VORN", "User", "Theme"), QStringLiteral("plain"));
    QCOMPARE(GetSetting("VORN", "User", "LastLogged"), QStringLiteral("cid"));
    QCOMPARE(QDir(QFileInfo(ini()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("VORN.ini")});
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

// A file saved by an editor that puts a byte-order mark first: its first
// section is read, and written to, as any other.
void TestSettings::byteOrderMarkReadsAsNothing()
{
    const QByteArray original = "\xEF\xBB\xBF[Settings]\r\nSendmail=/usr/bin/msmtp\r\n\r\n[Database]\r\n"
                                "Connection=DSN=Other\r\n";
    QDir().mkpath(QFileInfo(ini()).absolutePath());
    QVERIFY(testsupport::WriteFile(ini(), original));
    QCOMPARE(GetSetting("VORN", "Settings", "Sendmail"), QStringLiteral("/usr/bin/msmtp"));
    QCOMPARE(GetSetting("VORN", "Database", "Connection"), QStringLiteral("DSN=Other"));
    SaveSetting("VORN", "Settings", "Sendmail", "/usr/sbin/sendmail");
    QByteArray expected = original;
    QCOMPARE(stored(), expected.replace("/usr/bin/msmtp", "/usr/sbin/sendmail"));
    // A file of the mark alone is an empty one.
    QVERIFY(testsupport::WriteFile(ini(), "\xEF\xBB\xBF"));
    SaveSetting("VORN", "Settings", "Sendmail", "/x");
    QCOMPARE(stored(), QByteArray("\xEF\xBB\xBF[Settings]\nSendmail=/x\n"));
    QVERIFY(SettingsStoreProblems().isEmpty());
    QFile::remove(ini());
}

// Names written by hand in other letter cases are the program's names, as
// the README says: read, and written where they stand.
void TestSettings::namesAreComparedWithoutRegardToCase()
{
    const QByteArray original = "[settings]\nSENDMAIL = /opt/send\n[Window_FRMMAIN]\nleft=10\n";
    QDir().mkpath(QFileInfo(ini()).absolutePath());
    QVERIFY(testsupport::WriteFile(ini(), original));
    QCOMPARE(GetSetting("VORN", "Settings", "Sendmail"), QStringLiteral("/opt/send"));
    QCOMPARE(GetSetting("VORN", "Window_frmMain", "Left"), QStringLiteral("10"));
    SaveSetting("VORN", "Settings", "Sendmail", "/opt/other");
    SaveSetting("VORN", "Window_frmMain", "Top", "20");
    QCOMPARE(stored(), QByteArray("[settings]\nSENDMAIL = /opt/other\n[Window_FRMMAIN]\nleft=10\nTop=20\n"));
    QFile::remove(ini());
}

void TestSettings::somethingElseInTheFilesPlace_data()
{
    QTest::addColumn<bool>("atLock"); // in the lock's place, not the file's
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("told"); // after the file's name
    const QString readNone = QStringLiteral(". VORN goes on with its default settings, and settings changed from now "
                                            "on are kept only until VORN ends.");
    const QString keptInMemory = QStringLiteral(". Settings changed from now on are kept only until VORN ends.");
    QTest::newRow("FIFO at the file") << false << "fifo" << ": it is a FIFO (named pipe), not a file" + readNone;
    QTest::newRow("link to a device at the file")
        << false << "device link" << ": it is a link to a device, not a file" + readNone;
    QTest::newRow("folder at the file") << false << "folder" << ": it is a folder, not a file" + readNone;
    QTest::newRow("FIFO at the lock") << true << "fifo" << ": its lock file %1 is a FIFO (named pipe), not a file" + keptInMemory;
    QTest::newRow("link to a device at the lock")
        << true << "device link" << ": its lock file %1 is a link to a device, not a file" + keptInMemory;
    QTest::newRow("folder at the lock") << true << "folder" << ": its lock file %1 is a folder, not a file" + keptInMemory;
    QTest::newRow("link to nothing at the lock")
        << true << "dangling link" << ": its lock file %1 is a link to nothing, not a file" + keptInMemory;
    QTest::newRow("lock held by another program")
        << true << "held" << ": its lock file %1 is held by another program" + keptInMemory;
}

// Whatever stands in the place of the settings file or its lock, the store
// neither waits on it nor reads without end: it is told once, the program
// goes on with its defaults and keeps what it sets for the run, and it is
// left as it is. Each run of the store is bounded: on a thread of its own,
// waited for up to the hang limit, and with the process's memory bounded.
void TestSettings::somethingElseInTheFilesPlace()
{
    QFETCH(bool, atLock);
    QFETCH(QString, what);
    QFETCH(QString, told);
    const QString lock = ini() + QStringLiteral(".lock");
    const QString place = atLock ? lock : ini();
    if (atLock)
        told = told.arg(lock);
    QDir().mkpath(QFileInfo(ini()).absolutePath());
    const QByteArray original = "[Settings]\nSendmail=/opt/send\n";
    if (atLock)
        QVERIFY(testsupport::WriteFile(ini(), original));
    int held = -1;
    if (what == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(place).constData(), 0600), 0);
    else if (what == QLatin1String("device link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), place));
    else if (what == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(place));
    else if (what == QLatin1String("dangling link"))
        QVERIFY(QFile::link(home_ + QStringLiteral("/nowhere"), place));
    else if (what == QLatin1String("held")) {
        held = ::open(QFile::encodeName(place).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    }
    const auto cleanup = qScopeGuard([&] {
        if (held >= 0)
            ::close(held);
        if (QFileInfo(place).isDir() && !QFileInfo(place).isSymLink())
            QDir(place).removeRecursively();
        QFile::remove(place);
        QFile::remove(ini());
    });
    ScopedScriptedPrompter p;

    // A store that reads without end fails the test, not the machine.
    rlimit was{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &was), 0);
    QFile status(QStringLiteral("/proc/self/status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    qint64 vmKb = 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            vmKb = line.mid(7).trimmed().split(' ').first().toLongLong();
    QVERIFY(vmKb > 0);
    rlimit bounded = was;
    bounded.rlim_cur = rlim_t(vmKb * 1024 + 1024LL * 1024 * 1024);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_AS, &was); });
    QCOMPARE(::setrlimit(RLIMIT_AS, &bounded), 0);

    struct Outcome {
        std::atomic<bool> done{false};
        QString before, after;
    };
    const auto outcome = std::make_shared<Outcome>();
    std::thread([outcome] {
        CheckSettingsStore("VORN");
        outcome->before = GetSetting("VORN", "Settings", "Sendmail", "default");
        SaveSetting("VORN", "User", "LastLogged", "ann");
        outcome->after = GetSetting("VORN", "User", "LastLogged");
        outcome->done = true;
    }).detach();
    QTRY_VERIFY(outcome->done);
    ::setrlimit(RLIMIT_AS, &was);

    QCOMPARE(outcome->before, atLock ? QStringLiteral("/opt/send") : QStringLiteral("default"));
    QCOMPARE(outcome->after, QStringLiteral("ann"));
    QCOMPARE(p->messages(), QStringList(QStringLiteral("VORN %1 %2")
                                            .arg(atLock ? QStringLiteral("cannot save its settings in")
                                                        : QStringLiteral("cannot read its settings file"),
                                                 ini())
                                        + told));
    QCOMPARE(SettingsStoreProblems(), p->messages());
    // Left as it was.
    if (atLock)
        QCOMPARE(stored(), original);
    if (what == QLatin1String("fifo"))
        QVERIFY(QFileInfo(place).exists() && !QFileInfo(place).isFile() && !QFileInfo(place).isDir());
    if (what == QLatin1String("folder"))
        QVERIFY(QFileInfo(place).isDir());
    if (what.endsWith(QLatin1String("link")))
        QVERIFY(QFileInfo(place).isSymLink());
}

// A settings file of many megabytes is not read: the program goes on with its
// defaults, and the check at start moves it aside as it does a file of no text.
void TestSettings::fileLargerThanTheBound()
{
    QDir().mkpath(QFileInfo(ini()).absolutePath());
    QVERIFY(testsupport::WriteFile(ini(), "[Settings]\nSendmail=/opt/send\n" + QByteArray(8 * 1024 * 1024, '\n')));
    ScopedScriptedPrompter p;
    QCOMPARE(GetSetting("VORN", "Settings", "Sendmail", "default"), QStringLiteral("default"));
    QCOMPARE(GetSetting("VORN", "Settings", "Sendmail", "default"), QStringLiteral("default"));
    QCOMPARE(p->messages(), QStringList(QStringLiteral("VORN cannot read its settings file %1: it is larger than 8 MB. "
                                                       "VORN goes on with its default settings, and settings changed "
                                                       "from now on are kept only until VORN ends.")
                                            .arg(ini())));
    ResetSettingsStore();
    CheckSettingsStore("VORN");
    QCOMPARE(p->messages().size(), 2);
    QVERIFY2(p->messages()[1].startsWith(QStringLiteral("VORN could not read its settings file %1. It was moved to ")
                                             .arg(ini())),
             qPrintable(p->messages()[1]));
    QCOMPARE(QFileInfo(ini()).size(), 0);
    for (const QString& aside : QDir(QFileInfo(ini()).absolutePath()).entryList({QStringLiteral("VORN.ini.unreadable-*")}))
        QFile::remove(QFileInfo(ini()).absolutePath() + QLatin1Char('/') + aside);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
