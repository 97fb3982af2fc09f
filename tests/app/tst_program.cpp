// The program itself, started as a user or a scheduled job would start it.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>

// Runs the built vorn executable as a child process with "/p" and judges it from outside: exit
// code, standard error, the files it writes and the mail it hands over. Qt Test calls init()
// before each test, so each starts with a fresh home folder, database copy and data source. A test
// then sets up the database through direct SQLite connections, starts the program on that home,
// and inspects what is left behind. The helpers rely on the home folder and database path that
// init() sets.
class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void init();
    void publishRunWithDebugLog();
    void publishRunWithoutOutputFolderFails();
    void runKilledDuringAHandOverSendsTheNoticeWhole();

private:
    int run(const QStringList& args, QString* err = nullptr);
    void setOutputFolder(const QString& folder);
    // Held by pointer so that init() can swap in a new folder; dropping the old one deletes the
    // previous test's files.
    std::unique_ptr<QTemporaryDir> homeDir_;
    QTemporaryDir& home() { return *homeDir_; }
    // Path of this test's database copy. The data source in odbc.ini names the same file, so
    // changes made here directly are what the program reads.
    QString db_;
};

void TestProgram::init()
{
    // A home of its own for every run: settings store, data sources, data folder.
    homeDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home().isValid());
    const QString h = home().path();
    QDir(h).mkpath(QStringLiteral("odbc"));
    QDir(h).mkpath(QStringLiteral("db"));
    QFile::copy(QStringLiteral("/etc/odbcinst.ini"), h + QStringLiteral("/odbc/odbcinst.ini"));
    db_ = h + QStringLiteral("/db/VORN.MDB");
    QVERIFY(QFile::copy(testsupport::TemplatePath(), db_));
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // database that cannot be updated.
    QFile::setPermissions(db_, QFile::ReadOwner | QFile::WriteOwner);
    QFile ini(h + QStringLiteral("/odbc/odbc.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[VORN]\nDriver=SQLite3\nDatabase=%1\n").arg(db_).toLocal8Bit());
}

// Returns the program's exit code, or -1 if it did not end in time or crashed. After a crash err
// is still filled, because it is read before the exit status is looked at; after a timeout it is
// left as it was.
int TestProgram::run(const QStringList& args, QString* err)
{
    const QString h = home().path();
    QProcessEnvironment env = testsupport::ProgramEnvironment(h);
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // "/p" must need no display of its own
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // nor a session, as under cron
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(testsupport::BuildDir() + QStringLiteral("/vorn"), args);
    if (!testsupport::WaitToEnd(p))
        return -1;
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestProgram::setOutputFolder(const QString& folder)
{
    // Declared outside the block because removeDatabase() needs it after the connection object is
    // gone.
    const QString name = QStringLiteral("setout");
    {
        // The block ends the lives of the query and the connection before removeDatabase(), which
        // Qt requires; otherwise it warns that the connection is still in use. The name can then
        // be used again by the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(db_);
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = ?, [Company Name] = ?"));
        q.addBindValue(folder);
        // The name mixes letters outside Latin-1 (Ł, ź) with one inside it (ä), so the publish run
        // meets text that no Latin-1 conversion could hold.
        q.addBindValue(QStringLiteral("Łódź Qualitätshaus"));
        QVERIFY(q.exec());
    }
    QSqlDatabase::removeDatabase(name);
}

void TestProgram::publishRunWithDebugLog()
{
    const QString site = home().path() + QStringLiteral("/Web Site");
    QVERIFY(QDir().mkpath(site));
    setOutputFolder(site);
    const QString log = home().path() + QStringLiteral("/.local/share/VORN/Debug.html");
    QDir().mkpath(QFileInfo(log).absolutePath());
    {
        // A leftover log with a known line, so that the check further down can tell a log started
        // afresh from one appended to.
        QFile old(log);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier run<BR>\r\n");
    }
    QString err;
    QCOMPARE(run({QStringLiteral("/DEBUG"), QStringLiteral("/p")}, &err), 0);
    for (const char* page : {"index.html", "tree.html", "flashy.html", "toolbars/tb_main.html",
                             "documents/publish.html", "css/corporate/screen.css"})
        QVERIFY2(QFileInfo::exists(site + QLatin1Char('/') + QLatin1String(page)), page);
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY2(!text.contains(QStringLiteral("an earlier run")), qPrintable(text));
    // The text ends with a line break, which would leave an empty last element that the pattern
    // below could not match.
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    // Each line opens with the day in the short form of the program's locale,
    // the one this test runs in (the run may have begun the day before).
    const QDate today = QDate::currentDate();
    // The dates are escaped because short formats may contain characters such as dots that mean
    // something in a pattern. Every line must be a load or unload of frmUpdate, so any other entry
    // in the log fails the test.
    const QRegularExpression form(QStringLiteral("^(%1|%2) .+ frmUpdate (Loaded|UnLoaded)<BR>$")
                                      .arg(QRegularExpression::escape(QLocale::system().toString(today, QLocale::ShortFormat)),
                                           QRegularExpression::escape(
                                               QLocale::system().toString(today.addDays(-1), QLocale::ShortFormat))));
    for (const QString& line : lines)
        QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
    QVERIFY(!err.contains(QStringLiteral("error"), Qt::CaseInsensitive));
    // Cron's log holds the program's own lines only: none of Qt's about the session.
    QVERIFY2(!err.contains(QStringLiteral("XDG_RUNTIME_DIR")), qPrintable(err));
}

void TestProgram::publishRunWithoutOutputFolderFails()
{
    // A null string is bound as SQL NULL, so the setting holds no folder at all.
    setOutputFolder(QString());
    QString err;
    const int status = run({QStringLiteral("/p")}, &err);
    QVERIFY(status != 0);
    QVERIFY2(!err.trimmed().isEmpty(), "the reason goes to standard error");
}

// A publish run killed while the mail program has a large notice in hand:
// the mail program still gets the whole message. The killed run's claim
// keeps the next run from sending it again; once the claim is stale, a run
// names the notice as perhaps delivered and does not send it either.
void TestProgram::runKilledDuringAHandOverSendsTheNoticeWhole()
{
    const QString h = home().path();
    const QString site = h + QStringLiteral("/site");
    QVERIFY(QDir().mkpath(site));
    setOutputFolder(site);
    const QString mail = h + QStringLiteral("/mail");
    QVERIFY(QDir().mkpath(mail));
    // Opening a FIFO to read blocks until someone opens it to write, which holds the mail script
    // at a known point until the test lets it go.
    QCOMPARE(::mkfifo(QFile::encodeName(mail + QStringLiteral("/go")).constData(), 0600), 0);
    QVERIFY(testsupport::WriteFile(mail + QStringLiteral("/hold"), ""));
    // The first time, the program waits to be let go before it reads.
    const QString mailer = mail + QStringLiteral("/mailer");
    // The hold file is removed on first use, so later calls would not wait. Input goes to a .part
    // file that is renamed only once cat has succeeded, so a finished name means the input was
    // read to its end. The process id in the name gives a second sending its own file.
    QVERIFY(testsupport::WriteFile(mailer, "#!/bin/sh\n"
                                           "d=\"$(dirname \"$0\")\"\n"
                                           "if [ -e \"$d/hold\" ]; then rm \"$d/hold\"; : > \"$d/started\"; read x < \"$d/go\"; fi\n"
                                           "cat > \"$d/got.$$.part\" && mv \"$d/got.$$.part\" \"$d/got.$$\"\n"));
    QFile::setPermissions(mailer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(h + QStringLiteral("/.config/VORN"));
    QVERIFY(testsupport::WriteFile(h + QStringLiteral("/.config/VORN/VORN.ini"),
                                   (QStringLiteral("[Settings]\nSendmail=") + mailer + QLatin1Char('\n')).toUtf8()));
    QString body;
    // 20000 lines of 21 characters plus the digits of the number make 508,890 bytes, and the
    // closing line brings that to 508,907. That is far more than a pipe normally buffers, so it
    // cannot all be waiting in one while the script is held.
    for (int i = 0; i < 20000; ++i)
        body += QStringLiteral("line %1 of the notice\r\n").arg(i);
    body += QStringLiteral("end of the notice");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("notice"));
        db.setDatabaseName(db_);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("UPDATE [System Settings] SET [Email System] = 1, [SMTP Email] = 'vorn@example.com'")));
        QVERIFY(q.exec(QStringLiteral("UPDATE [User] SET [Email Address] = 'admin@example.com' WHERE [Name] = 'ADMIN'")));
        // A notice not yet sent: no success, no attempts and an empty [Attachment], the column in
        // which the run's claim is looked for later.
        q.prepare(QStringLiteral("INSERT INTO [Notification Log] ([New Record], [UserID], [Recipient], [Msg], [Date], "
                                 "[Success], [MsgType], [Item ID], [Attempts], [Attachment]) "
                                 "VALUES (0, 'ADMIN', 'ADMIN', ?, '2026-01-01 00:00:00', 0, 7, 1, 0, '')"));
        q.addBindValue(body);
        QVERIFY(q.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("notice"));

    // Started here and not through run(), which returns only after the program has ended; this
    // test has to kill it midway.
    QProcessEnvironment env = testsupport::ProgramEnvironment(h);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(testsupport::BuildDir() + QStringLiteral("/vorn"), {QStringLiteral("/p")});
    // The run publishes first; the bound is one no loaded machine reaches.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mail + QStringLiteral("/started")) || p.state() == QProcess::NotRunning,
                             testmain::HangMs);
    QVERIFY2(QFileInfo::exists(mail + QStringLiteral("/started")), p.readAllStandardError().constData());
    // On Unix this is SIGKILL, so the program gets no chance to finish the hand-over or withdraw
    // its claim.
    p.kill();
    QVERIFY(testsupport::WaitToEnd(p));
    {
        // Closing the file at the end of the block flushes the newline that completes the script's
        // read.
        QFile go(mail + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.write("\n");
    }
    // The pattern wants a digit at the end, so "got.123" counts while the unfinished
    // "got.123.part" does not.
    const auto got = [&] { return QDir(mail).entryList({QStringLiteral("got.*[0-9]")}, QDir::Files, QDir::Time); };
    QTRY_VERIFY_WITH_TIMEOUT(got().size() == 1, testmain::HangMs);

    QString err;
    QCOMPARE(run({QStringLiteral("/p")}, &err), 0);
    // Still one file: a second sending would have run the script unheld and left another under its
    // own process id.
    QCOMPARE(got().size(), 1);
    {
        // The claim as a run that died ten and more minutes ago left it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("claim"));
        db.setDatabaseName(db_);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Keeps the claim up to and including " at " and replaces only the time. In "claimed by ab
        // at T", " at " starts at position 14, so the first 17 characters stay.
        QVERIFY(q.exec(QStringLiteral("UPDATE [Notification Log] SET [Attachment] = substr([Attachment], 1, "
                                      "instr([Attachment], ' at ') + 3) || '2000-01-01T00:00:00Z' "
                                      "WHERE [Attachment] LIKE 'claimed by %'")));
        // Exactly one row also shows that the claim survived both the kill and the run after it.
        QCOMPARE(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("claim"));
    // The stale claim is reported through a non-zero exit code as well as on standard error. The
    // next run ends with 0 again, so the notice is reported once and not at every run.
    QCOMPARE(run({QStringLiteral("/p")}, &err), 5);
    QVERIFY2(err.contains(QStringLiteral(" may have been delivered: the sending that claimed it at 2000-01-01 00:00:00")),
             qPrintable(err));
    QCOMPARE(run({QStringLiteral("/p")}, &err), 0);
    QCOMPARE(got().size(), 1);
    QFile f(mail + QLatin1Char('/') + got().first());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray message = f.readAll();
    // The first empty line ends the mail headers; the 4 skips its two line breaks, leaving the
    // body alone.
    const QByteArray received = message.mid(message.indexOf("\r\n\r\n") + 4);
    QVERIFY(received.endsWith("end of the notice\r\n"));
    // The bound lies below the 508,907 bytes put in but far above what a cut-off hand-over would
    // leave; together with the closing line it shows that the body arrived whole.
    QVERIFY2(received.size() > 400000, qPrintable(QString::number(received.size())));
}

// No GUI application is needed, since the program under test runs in a process of its own.
QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
