// The program as a scheduled "/p" job over a database with faults in its
// data or a mail system that does not take the notices: the run publishes
// what it can, names on standard error every item it left out with its
// cause, and ends with the status of a run that published with errors.
#include "../publish/publishfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int PublishedWithErrors = 5;

// Answers every SMTP connection with "421" and closes it, as a server that
// is shutting down does.
const char* const RefusingServer = R"(
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0))
s.listen(5)
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    c.sendall(b"421 mail.example.com Service not available, closing channel\r\n")
    c.close()
)";

} // namespace

class TestProgramBadData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanRunEndsWithZero();
    void faultIsNamedAndRunEndsWithErrors_data();
    void faultIsNamedAndRunEndsWithErrors();
    void everyPageLeftOutIsNamed();
    void pagesAFaultKeepsOutAreNamed_data();
    void pagesAFaultKeepsOutAreNamed();
    void skeletonMisfitFailsItsStepAlone_data();
    void skeletonMisfitFailsItsStepAlone();
    void reportEndsWithEachCauseOnce();

private:
    struct Result {
        int status = -1;
        QString err;
    };
    Result run();
    void exec(const QString& sql);
    Result runInto(const QString& folder);
    // A port on loopback where nothing listens.
    static quint16 closedPort();

    QTemporaryDir generated_;
    QString system_;
    std::unique_ptr<QTemporaryDir> homeDir_;
    QString home_;
    QString db_;
    QProcess server_;
};

void TestProgramBadData::initTestCase()
{
    // A small quality system of every kind of row, made once.
    QVERIFY(generated_.isValid());
    system_ = generated_.filePath(QStringLiteral("system.mdb"));
    const QString failed = testsupport::GenerateDatabase(
        system_, {QStringLiteral("--processes"), QStringLiteral("12"),
               QStringLiteral("--documents"), QStringLiteral("6"), QStringLiteral("--forms"), QStringLiteral("3"),
               QStringLiteral("--users"), QStringLiteral("8"), QStringLiteral("--auditors"), QStringLiteral("3"),
               QStringLiteral("--audits"), QStringLiteral("40"), QStringLiteral("--updates"), QStringLiteral("40"),
               QStringLiteral("--actions"), QStringLiteral("20"), QStringLiteral("--meetings"), QStringLiteral("3"),
               QStringLiteral("--site"), generated_.filePath(QStringLiteral("unused"))});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestProgramBadData::init()
{
    homeDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(homeDir_->isValid());
    home_ = homeDir_->path();
    QDir(home_).mkpath(QStringLiteral("odbc"));
    QDir(home_).mkpath(QStringLiteral("db"));
    QDir(home_).mkpath(QStringLiteral("site"));
    QFile::copy(QStringLiteral("/etc/odbcinst.ini"), home_ + QStringLiteral("/odbc/odbcinst.ini"));
    db_ = home_ + QStringLiteral("/db/VORN.MDB");
    QVERIFY(QFile::copy(system_, db_));
    QFile::setPermissions(db_, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(testsupport::WriteFile(home_ + QStringLiteral("/odbc/odbc.ini"),
                                   QStringLiteral("[VORN]\nDriver=SQLite3\nDatabase=%1\n").arg(db_).toLocal8Bit()));
    exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1'").arg(home_ + QStringLiteral("/site")));
}

void TestProgramBadData::cleanup()
{
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

void TestProgramBadData::exec(const QString& sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baddata"));
        db.setDatabaseName(db_);
        QVERIFY(db.open());
        for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(statement), qPrintable(statement + QStringLiteral(": ") + q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("baddata"));
}

quint16 TestProgramBadData::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

TestProgramBadData::Result TestProgramBadData::run()
{
    QProcessEnvironment env = testsupport::ProgramEnvironment(home_);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home_);
    p.start(testsupport::BuildDir() + QStringLiteral("/vorn"), {QStringLiteral("/p")});
    Result r;
    if (!testsupport::WaitToEnd(p)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

void TestProgramBadData::cleanRunEndsWithZero()
{
    const Result r = run();
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("error"), Qt::CaseInsensitive), qPrintable(r.err));
}

void TestProgramBadData::faultIsNamedAndRunEndsWithErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("mail"); // "", "refused", "421", "sendmail fails" or "no sender"
    QTest::addColumn<QStringList>("named");

    QTest::newRow("dropped table") << "DROP TABLE [Flow Chart]" << ""
                                   << QStringList{"Quality Processes: process 1 (process/qp1.html): no such table: Flow Chart",
                                                  "Flowchart index: no such table: Flow Chart"};
    QTest::newRow("dropped view") << "DROP VIEW [QP_IJ_Ownership]" << ""
                                  << QStringList{"no such table: QP_IJ_Ownership",
                                                 "documents/tna.html\" is incomplete: it was written without"};
    QTest::newRow("text in a date column")
        << "UPDATE [Quality Procedures] SET [Date Changed] = 'last week' WHERE [ID] = 3" << ""
        << QStringList{"Quality Processes: process 3 (process/qp3.html): Type mismatch: the value 'last week' of "
                       "column [Date Changed] is not a date. (table [Quality Procedures], row with [ID] 3)"};
    QTest::newRow("text in a number column")
        << "UPDATE [Audit] SET [Status] = 'open' WHERE [ID] = 5" << ""
        << QStringList{"the value 'open' of column [Status] is not a number. (table [Audit], row with [ID] 5)"};
    QTest::newRow("flow chart that loops without end")
        << "UPDATE [Flow Chart] SET [NextRef] = [ID], [YesRef] = 0, [NoRef] = 0 WHERE [ID] = (SELECT MIN([ID]) FROM "
           "[Flow Chart] WHERE [Start] = 1 AND [Procedure ID] = 4)"
        << "" << QStringList{"of process 4 has no end: its instructions loop"};
    const QString twoDocuments = QStringLiteral(
        "UPDATE [Documents] SET [Include in Quality Tree] = 1, [Draft] = 0 WHERE [ID] IN (1, 2);"
        "UPDATE [Documents] SET [FileName] = '%1' WHERE [ID] = 1;"
        "UPDATE [Documents] SET [FileName] = '%2' WHERE [ID] = 2");
    QTest::newRow("two documents in one file")
        << twoDocuments.arg(QStringLiteral("Doc.html"), QStringLiteral("doc.html")) << ""
        << QStringList{"Document 1 (Doc.html): ", "Document 2 (doc.html): "};
    QTest::newRow("a document in another's frame page")
        << twoDocuments.arg(QStringLiteral("doc2.html"), QStringLiteral("f_doc2.html")) << ""
        << QStringList{"Document 1 (doc2.html): ", "Document 2 (f_doc2.html): "};
    QTest::newRow("refused SQL report")
        << "INSERT INTO [SQLReports] ([UserID], [Description], [SQL], [Publish]) VALUES ('ADMIN', 'Clean-up', "
           "'DELETE FROM [Audit]', 1)"
        << "" << QStringList{"SQL report 1 \"Clean-up\" not written", "nothing was changed"};
    const QString notice = QStringLiteral("INSERT INTO [Notification Log] ([UserID], [Recipient], [Msg], [MsgType]) "
                                          "SELECT 'ADMIN', [Name], 'hello', 7 FROM [User] WHERE [Email Address] <> '' "
                                          "ORDER BY [ID] LIMIT 1");
    const QStringList unsent{" 1 to ", "(\"Notification\")", " not sent: "};
    QTest::newRow("SMTP server not listening")
        << notice << "refused"
        << (QStringList(unsent) << "since the sending stopped: it was not possible to connect to the mail server");
    QTest::newRow("SMTP server answers 421")
        << notice << "421"
        << (QStringList(unsent) << "since the sending stopped: the mail server answered \"421 mail.example.com");
    QTest::newRow("sendmail fails") << notice << "sendmail fails"
                                    << (QStringList(unsent) << "the mail program /bin/false did not take it");
    QTest::newRow("no valid sender address")
        << notice << "no sender" << (QStringList(unsent) << "since the sending stopped: there is no valid sender address");
}

void TestProgramBadData::faultIsNamedAndRunEndsWithErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, mail);
    QFETCH(QStringList, named);

    exec(sql);
    if (mail == QLatin1String("refused") || mail == QLatin1String("421")) {
        quint16 port = 0;
        if (mail == QLatin1String("refused")) {
            port = closedPort();
        } else {
            port = quint16(testsupport::StartAndReadFirstLine(server_, QStringLiteral("python3"),
                                                              {QStringLiteral("-c"), QString::fromLatin1(RefusingServer)})
                               .toUInt());
        }
        QVERIFY(port != 0);
        exec(QStringLiteral("UPDATE [System Settings] SET [Email System] = 2, [SMTP Server] = '127.0.0.1:%1', "
                            "[SMTP Email] = 'vorn@example.com'")
                 .arg(port));
    } else if (mail == QLatin1String("sendmail fails") || mail == QLatin1String("no sender")) {
        exec(QStringLiteral("UPDATE [System Settings] SET [Email System] = 1"));
        // A mail program that takes anything: without a sender nothing may reach it.
        if (mail == QLatin1String("no sender"))
            exec(QStringLiteral("UPDATE [System Settings] SET [SMTP Email] = 'vorn', [Email Address] = ''"));
        QDir().mkpath(home_ + QStringLiteral("/.config/VORN"));
        QVERIFY(testsupport::WriteFile(home_ + QStringLiteral("/.config/VORN/VORN.ini"),
                                       mail == QLatin1String("no sender") ? "[Settings]\nSendmail=/bin/true\n"
                                                                          : "[Settings]\nSendmail=/bin/false\n"));
    }

    const Result r = run();
    QVERIFY2(r.status == PublishedWithErrors, qPrintable(QString::number(r.status) + QLatin1Char('\n') + r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Published, but with errors:\n")), qPrintable(r.err));
    for (const QString& text : named)
        QVERIFY2(r.err.contains(text), qPrintable(text + QStringLiteral("\n---\n") + r.err));
    // What could be written was written, the steps after the failing one too.
    for (const char* page : {"index.html", "process/qp2.html", "documents/publish.html", "documents/sumact.html"})
        QVERIFY2(QFileInfo::exists(home_ + QStringLiteral("/site/") + QLatin1String(page)), page);
}

// A run into an output folder where no page can be written (each of its
// folders a plain file, each page at its top a folder) names every page that
// a run into a good folder writes: frame and toolbar pages too.
void TestProgramBadData::everyPageLeftOutIsNamed()
{
    Result r = run();
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QString good = home_ + QStringLiteral("/site");
    const QString skeleton = testsupport::BuildDir() + QStringLiteral("/site");
    const QStringList seeded = publishtest::filesBelow(skeleton);
    QStringList pages = publishtest::filesBelow(good);
    pages.erase(std::remove_if(pages.begin(), pages.end(), [&](const QString& p) { return seeded.contains(p); }),
                pages.end());
    QVERIFY(pages.size() > 100);

    const QString blocked = home_ + QStringLiteral("/blocked");
    QVERIFY(QDir().mkpath(blocked));
    for (const QString& file : seeded) {
        QVERIFY(QDir().mkpath(QFileInfo(blocked + QLatin1Char('/') + file).absolutePath()));
        QVERIFY(QFile::copy(skeleton + QLatin1Char('/') + file, blocked + QLatin1Char('/') + file));
    }
    for (const QString& page : pages) {
        const QString top = page.section(QLatin1Char('/'), 0, 0);
        const QString path = blocked + QLatin1Char('/') + (page.contains(QLatin1Char('/')) ? top : page);
        if (QFileInfo::exists(path))
            continue;
        if (page.contains(QLatin1Char('/')) && !QFileInfo::exists(skeleton + QLatin1Char('/') + top))
            QVERIFY(testsupport::WriteFile(path, "not a folder"));
        else
            QVERIFY(QDir().mkpath(blocked + QLatin1Char('/') + page));
    }
    exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1'").arg(blocked));
    r = run();
    QVERIFY2(r.status == PublishedWithErrors, qPrintable(QString::number(r.status) + QLatin1Char('\n') + r.err));
    QStringList unnamed;
    for (const QString& page : pages)
        if (!r.err.contains(blocked + QLatin1Char('/') + page))
            unnamed << page;
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' ')) + QStringLiteral("\n---\n") + r.err));
}

TestProgramBadData::Result TestProgramBadData::runInto(const QString& folder)
{
    exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1'").arg(folder));
    return run();
}

void TestProgramBadData::pagesAFaultKeepsOutAreNamed_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("missing"); // one page the fault keeps out, for certain
    QTest::newRow("unreadable row") << "UPDATE [Meeting] SET [Date] = 'soon' WHERE [ID] = 1"
                                    << "meetings/m1.html";
    QTest::newRow("flow-chart reference holding text")
        << "UPDATE [Flow Chart] SET [NextRef] = 'next' WHERE [ID] = (SELECT MIN([ID]) FROM [Flow Chart] WHERE "
           "[Start] = 1 AND [Procedure ID] = 4)"
        << "";
    QTest::newRow("dropped view") << "DROP VIEW [FlowChart_OLJ_Groups]" << "";
    QTest::newRow("renamed column") << "ALTER TABLE [Meeting] RENAME COLUMN [Venue] TO [Place]"
                                    << "meetings/m2.html";
    QTest::newRow("unreadable document row") << "UPDATE [Documents] SET [Last Edited] = 'soon' WHERE [ID] = 2"
                                             << "documents/doc2.html";
}

// Against a good run's pages: every page a fault keeps out of a new site is
// named by its file, once, and nothing that was written is named as missing;
// in a site published before, the page left in its place is named as out of
// date. A frame page is written only with its page and is never incomplete.
void TestProgramBadData::pagesAFaultKeepsOutAreNamed()
{
    QFETCH(QString, sql);
    QFETCH(QString, missing);
    const QString good = home_ + QStringLiteral("/good");
    const QString fresh = home_ + QStringLiteral("/site");
    QVERIFY(QDir().mkpath(good));
    Result r = runInto(good);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QStringList pages = publishtest::filesBelow(good);

    exec(sql);
    r = runInto(fresh);
    QVERIFY2(r.status == PublishedWithErrors, qPrintable(QString::number(r.status) + QLatin1Char('\n') + r.err));
    QStringList kept;
    for (const QString& page : pages)
        if (!QFileInfo::exists(fresh + QLatin1Char('/') + page))
            kept << page;
    QVERIFY2(!kept.isEmpty(), qPrintable(r.err));
    if (!missing.isEmpty())
        QVERIFY2(kept.contains(missing), qPrintable(kept.join(QLatin1Char(' '))));
    const QString notWritten = QStringLiteral("Could not write the page \"");
    for (const QString& page : kept) {
        const int named = int(r.err.count(notWritten + fresh + QLatin1Char('/') + page + QLatin1Char('"')));
        QVERIFY2(named == 1, qPrintable(page + QStringLiteral("\n---\n") + r.err));
    }
    // A page named is one the good run wrote, unless the fault left which
    // pages a chart has untold, and its line says so.
    const QStringList lines = r.err.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(notWritten)) {
            const QString named = line.mid(notWritten.size()).section(QLatin1Char('"'), 0, 0);
            QVERIFY2(!QFileInfo::exists(named), qPrintable(line));
            QVERIFY2(pages.contains(QDir(fresh).relativeFilePath(named)) || line.contains(QStringLiteral("could not be told")),
                     qPrintable(line));
        }
        if (line.contains(QStringLiteral("\" is incomplete")))
            QVERIFY2(!line.contains(fresh + QStringLiteral("/toolbars/f")), qPrintable(line));
    }

    // The pages of the good run stay where the faulty run left them out.
    r = runInto(good);
    QVERIFY2(r.status == PublishedWithErrors, qPrintable(r.err));
    const QStringList again = r.err.split(QLatin1Char('\n'));
    for (const QString& page : kept) {
        const QStringList named = again.filter(notWritten + good + QLatin1Char('/') + page + QLatin1Char('"'));
        // Named, and either still there as out of date or removed as stale.
        const bool there = QFileInfo::exists(good + QLatin1Char('/') + page);
        QVERIFY2(named.size() == 1 && (!there || named[0].contains(QStringLiteral("out of date"))),
                 qPrintable(page + QStringLiteral("\n---\n") + r.err));
    }
}

void TestProgramBadData::skeletonMisfitFailsItsStepAlone_data()
{
    QTest::addColumn<QString>("folder"); // of the skeleton, where the user's file stands
    for (const QString& folder :
         QDir(testsupport::BuildDir() + QStringLiteral("/site")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QTest::newRow(qPrintable(folder)) << folder;
}

// Into a folder without a home page, where a file of the user's stands in
// the place of a folder of the skeleton: the run publishes, names the
// skeleton's files that could not go in, leaves the user's file as it is,
// and ends with errors, not as a run that published nothing.
void TestProgramBadData::skeletonMisfitFailsItsStepAlone()
{
    QFETCH(QString, folder);
    const QString site = home_ + QStringLiteral("/misfit");
    QVERIFY(QDir().mkpath(site));
    const QString mine = site + QLatin1Char('/') + folder;
    QVERIFY(testsupport::WriteFile(mine, "the user's own file"));

    const Result r = runInto(site);
    QVERIFY2(r.status == PublishedWithErrors, qPrintable(QString::number(r.status) + QLatin1Char('\n') + r.err));
    // Named once, with the number of the skeleton's files it keeps out.
    const QStringList named = r.err.split(QLatin1Char('\n')).filter(QStringLiteral("Could not put back"));
    QVERIFY2(named.size() == 1, qPrintable(r.err));
    const int files = int(publishtest::filesBelow(testsupport::BuildDir() + QStringLiteral("/site/") + folder).size());
    QVERIFY2(named[0].startsWith(QStringLiteral("Could not put back the site's file \"") + mine + QLatin1Char('/')),
             qPrintable(named[0]));
    QVERIFY2(named[0].contains(files > 1 ? QStringLiteral("\" and %1 more behind it: ").arg(files - 1)
                                         : QStringLiteral("\": ")),
             qPrintable(named[0]));
    QFile kept(mine);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the user's own file"));
    for (const char* page : {"index.html", "tree.html", "process/qp2.html"})
        QVERIFY2(QFileInfo::exists(site + QLatin1Char('/') + QLatin1String(page)), page);
}

// One bad cell spoils dozens of pages and steps, and a folder in a page's
// place spoils that page and its frame: after the detail, the report ends
// with each of the two causes once, with what it touched and what to do.
void TestProgramBadData::reportEndsWithEachCauseOnce()
{
    Result r = run();
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QString page = home_ + QStringLiteral("/site/documents/sumact.html");
    QVERIFY(QFile::remove(page) && QDir().mkpath(page));
    exec(QStringLiteral("UPDATE [Quality Procedures] SET [Audit Frequency] = 'often' WHERE [ID] = 2"));

    r = run();
    QVERIFY2(r.status == PublishedWithErrors, qPrintable(r.err));
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() > 10, qPrintable(r.err));
    const QStringList summary = lines.mid(lines.size() - 3);
    QCOMPARE(summary[0], QStringLiteral("What to do:"));
    QVERIFY2(summary[1].startsWith(QStringLiteral("1. The value 'often' of [Audit Frequency] in the row with [ID] 2 of "
                                                  "[Quality Procedures] is not a number (")),
             qPrintable(summary[1]));
    QVERIFY2(summary[1].endsWith(QStringLiteral("Open process 2 in the Quality Process window, give [Audit Frequency] "
                                                "a number, save and publish again.")),
             qPrintable(summary[1]));
    QCOMPARE(summary[2], QStringLiteral("2. Pages not written: a folder is in its place (2 pages). Move what stands "
                                        "there out of the output folder and publish again."));
    // The detail stays above it.
    QVERIFY(r.err.contains(QStringLiteral("Could not write the page \"") + page + QStringLiteral("\": a folder is in its place.")));
}

QTEST_GUILESS_MAIN(TestProgramBadData)
#include "tst_program_baddata.moc"
