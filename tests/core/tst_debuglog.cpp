// The debug log: its line form, the switch that empties it, and the report of
// windows that were never unloaded.
#include "core/helpers.h"
#include "app/startup.h"
#include "data/dba.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

using namespace vrn_main;

// The tests share two things: the global Startup, with its DebugMode flag and its list of events,
// and the log file on disk. init resets the first before each test. The file is left alone there,
// so a test that depends on its absence or content prepares it itself.
class TestDebugLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void lineForm();
    void lineEscapesMarkup();
    void debugSwitchEmptiesThenWrites();
    void nothingWithoutDebugMode();
    void unloadedForms_data();
    void unloadedForms();
private:
    static QString readLog();
};

void TestDebugLog::initTestCase()
{
    // The log has to lie below the isolated home before anything is written or deleted. If this
    // check fails, Qt Test does not run the test functions at all.
    const QString home = testsupport::IsolateEnvironment();
    QVERIFY(DebugLogPath().startsWith(home + QStringLiteral("/.local/share/VORN/")));
}

// Also called before each data row, so the rows of unloadedForms start with an empty list and do
// not see each other's events.
void TestDebugLog::init()
{
    Startup.DebugMode = false;
    Startup.DebugLogList.clear();
}

// Gives an empty text when the file cannot be opened, so a missing log and an empty one look alike
// here. The file is opened without the Text flag, which keeps the CR LF pairs as they were
// written.
QString TestDebugLog::readLog()
{
    QFile f(DebugLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void TestDebugLog::lineForm()
{
    const QDateTime when(QDate(2026, 3, 5), QTime(14, 7, 9));
    const QLocale loc;
    // Short date, long time, source, message, then the break tag. The expected text uses the same
    // default locale, so the test holds under any regional setting. The CR LF is no part of this
    // line; it is found in the file alone.
    QCOMPARE(DebugLogLine(when, QStringLiteral("frmUser"), QStringLiteral("Loaded")),
             loc.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                 + loc.toString(when.time(), QLocale::LongFormat) + QStringLiteral(" frmUser Loaded<BR>"));
}

void TestDebugLog::lineEscapesMarkup()
{
    // Source and message both carry markup, while the closing tag must stay real. The ampersand
    // has to be escaped ahead of the rest, or "&lt;" would turn into "&amp;lt;".
    const QString line = DebugLogLine(QDateTime::currentDateTime(), QStringLiteral("SMTP <x>"),
                                      QStringLiteral("R: 250 <ok> & \"done\""));
    // Only the end is compared, because the line starts with the current time.
    QVERIFY(line.endsWith(QStringLiteral(" SMTP &lt;x&gt; R: 250 &lt;ok&gt; &amp; &quot;done&quot;<BR>")));
}

void TestDebugLog::debugSwitchEmptiesThenWrites()
{
    // QFile::open does not create folders, and the test writes the old log itself before the
    // program has had reason to make one.
    QDir().mkpath(QFileInfo(DebugLogPath()).absolutePath());
    {
        // The inner block closes the file, so its content is on disk and no handle is open when
        // the switch deletes it.
        QFile old(DebugLogPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an old run<BR>\r\n");
    }
    // The first entry stands for the program path. The switch turns the mode on and removes the
    // old file, and no new file exists until the first line is written.
    GetCommandSwitches({QStringLiteral("vorn"), QStringLiteral("/DEBUG")});
    QVERIFY(Startup.DebugMode);
    QVERIFY(!QFile::exists(DebugLogPath()));

    WriteDebugLog(QStringLiteral("frmUser"), QStringLiteral("Loaded"));
    WriteDebugLog(QStringLiteral("frmUser"), QStringLiteral("UnLoaded"));
    const QString log = readLog();
    QVERIFY(!log.contains(QStringLiteral("an old run")));
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    // Both lines end in CR LF, so splitting on that pair gives two lines and an empty last part.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[2], QString());
    // The time stamp depends on the locale, so the pattern asks just for a line that does not
    // start with a blank and ends in source, message and tag.
    static const QRegularExpression form(QStringLiteral(R"(^\S.* frmUser (Loaded|UnLoaded)<BR>$)"));
    QVERIFY2(form.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith(QStringLiteral(" frmUser Loaded<BR>")));
    QVERIFY(lines[1].endsWith(QStringLiteral(" frmUser UnLoaded<BR>")));
    // The list holds the message first and the source second, the reverse of the order in the
    // file. The report of unloaded windows works from this list.
    QCOMPARE(Startup.DebugLogList, QStringList({"Loaded | frmUser", "UnLoaded | frmUser"}));

    // Deleting the file leaves the list as it is.
    ClearDebugLog();
    QCOMPARE(Startup.DebugLogList.size(), 2);
    // Without the switch the mode is switched off again, so the call sets the flag both ways.
    GetCommandSwitches({QStringLiteral("vorn")});
    QVERIFY(!Startup.DebugMode);
}

void TestDebugLog::nothingWithoutDebugMode()
{
    // The file outlives the single tests. Without this, a log left by another test would make the
    // check for its absence fail.
    ClearDebugLog();
    WriteDebugLog(QStringLiteral("SMTP"), QStringLiteral("Connected to Server"));
    QVERIFY(!QFile::exists(DebugLogPath()));
    QVERIFY(Startup.DebugLogList.isEmpty());
    QCOMPARE(CheckForUnloadedForms(), QString());
}

void TestDebugLog::unloadedForms_data()
{
    // An event is written as source:message and cut at its first colon, so the message may hold
    // further colons.
    QTest::addColumn<QStringList>("events"); // source:message
    QTest::addColumn<QString>("report");
    QTest::newRow("main left loaded") << QStringList{"frmMain:Loaded", "frmUser:Loaded", "frmUser:UnLoaded"}
                                      << "<BR>frmMain";
    // One later unload answers for both loads, while the next row shows that each load without a
    // later unload is reported by itself.
    QTest::newRow("loaded twice, unloaded once after")
        << QStringList{"frmUser:Loaded", "frmUser:Loaded", "frmUser:UnLoaded"} << "";
    QTest::newRow("loaded twice, never unloaded")
        << QStringList{"frmControl:Loaded", "frmControl:Loaded"} << "<BR>frmControl<BR>frmControl";
    QTest::newRow("unload before the load does not count")
        << QStringList{"frmUser:UnLoaded", "frmUser:Loaded"} << "<BR>frmUser";
    // Names have to match whole. If the start of the name were enough, the unload of frmUpdateLog
    // would wrongly clear frmUpdate.
    QTest::newRow("a longer name is another window")
        << QStringList{"frmUpdate:Loaded", "frmUpdateLog:Loaded", "frmUpdateLog:UnLoaded"}
        << "<BR>frmUpdate";
    QTest::newRow("other sources are not windows") << QStringList{"SMTP:R: 220 ready"} << "";
}

void TestDebugLog::unloadedForms()
{
    QFETCH(QStringList, events);
    QFETCH(QString, report);
    // WriteDebugLog adds to the list in debug mode only, so the mode is on while the events are
    // played in.
    Startup.DebugMode = true;
    // "SMTP:R: 220 ready" becomes the source "SMTP" and the message "R: 220 ready", as the second
    // call takes everything after the first colon.
    for (const QString& e : events)
        WriteDebugLog(e.section(QLatin1Char(':'), 0, 0), e.section(QLatin1Char(':'), 1));
    // The report is asked for with the mode off again: it depends on the collected list and not on
    // the flag.
    Startup.DebugMode = false;
    QCOMPARE(CheckForUnloadedForms(), report);
}

QTEST_GUILESS_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
