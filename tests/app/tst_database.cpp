// Which database the program opens: new databases from the template, the data
// source "VORN" in real unixODBC files, the connection from the settings store.
#include "app/database.h"
#include "core/helpers.h"
#include "app/startup.h"
#include "data/dba.h"
#include "platform/odbc.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace vrn_main;
using platform::Answer;
using platform::DsnScope;
using platform::ScopedScriptedPrompter;

namespace {

// The SHA-256 of the whole file, used to tell whether a database was copied or left unchanged byte
// for byte. A file that cannot be opened gives an empty array, which never equals a real 32-byte
// digest.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Reads from the same "VORN" store the program writes to. A value that was never saved comes back
// null, which initialiseFailsSilently relies on to tell "not written" from "written empty".
QString setting(const char* section, const char* key)
{
    return platform::GetSetting(QStringLiteral("VORN"), QLatin1String(section), QLatin1String(key));
}

// A database made from the template in its own folder, with a company name of its own.
QString makeDatabase(const QString& folder, const QString& company)
{
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/VORN.MDB");
    // QFile::copy refuses to replace an existing file, so a leftover has to go first.
    QFile::remove(file);
    if (!QFile::copy(testsupport::TemplatePath(), file))
        return {};
    // The copy takes over the template's permissions. If the template is read-only, the UPDATE
    // below would fail without the owner's write permission.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // A named connection leaves Qt's default connection alone. The company name keeps two fixtures
    // in one test, such as "Alpha Ltd" and "Beta Ltd", on different connections.
    const QString name = QStringLiteral("fixture-") + company;
    {
        // The inner scope destroys the query and the database handle before removeDatabase runs.
        // Qt would otherwise warn that the connection is still in use, and the file could stay
        // open while the test works on it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // The company name makes the file differ from the template, so a digest can tell the old
        // database from a fresh copy, and isql output can tell one fixture from another.
        q.exec(QStringLiteral("UPDATE [System Settings] SET [Company Name] = '%1' WHERE [ID] = 1").arg(company));
    }
    QSqlDatabase::removeDatabase(name);
    return file;
}

// What isql (unixODBC's own client) reads through the data source.
QString isql(const QString& dsn, const QString& sql)
{
    QProcess p;
    // -b runs isql as a batch without its prompt, and -v makes it print full error messages, which
    // then appear in the returned text.
    p.start(QStringLiteral("isql"), {dsn, QStringLiteral("-b"), QStringLiteral("-v")});
    if (!p.waitForStarted(testmain::HangMs))
        return QStringLiteral("isql did not start");
    // isql takes a statement per line, so the newline is what submits it. Closing the channel
    // gives isql its end of input; it would otherwise wait for more and the wait below would run
    // out.
    p.write(sql.toUtf8() + '\n');
    p.closeWriteChannel();
    if (!testsupport::WaitToEnd(p))
        return QStringLiteral("isql did not end");
    // Output and errors are joined, so a failed connection returns its error text. The callers
    // only look for expected words in it, and a failure therefore shows as a missing word.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

// Each test starts with an empty folder, no "VORN" data source and cleared settings, and drives
// the program's functions through a scripted prompter that supplies the answers and records the
// questions. Qt Test runs initTestCase once, init before and cleanup after each test, and feeds a
// test with the rows of its _data function.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void backupName_data();
    void backupName();
    void newDatabase_data();
    void newDatabase();
    void newDatabaseInMissingFolder();
    void overwriteDeclined();
    void overwriteAccepted();
    void dataSourceWrittenAndRepointed();
    void dataSourceRefusals_data();
    void dataSourceRefusals();
    void userDataSourceIsTheOneRepointed();
    void initialiseFromDataSource();
    void initialiseFailsSilently();
    void initialiseFromConnectionSetting();
    void reconnect();
    void reconnectThatCannotOpenEnds();
    void changeDatabase();
private:
    QString home_;
    // The current test's folder. Replacing the pointer in init deletes the previous folder with
    // the databases in it.
    std::unique_ptr<QTemporaryDir> dir_;
    // The statuses handed to the program's end hook, in order. An empty list means the program
    // would have gone on.
    QList<int> ends_;
};

void TestDatabase::initTestCase()
{
    // The isolated home has to exist before ODBCINI is set, because the path of the user's data
    // source file is built from it.
    home_ = testsupport::IsolateEnvironment();
    // The user's data sources in a file of their own, as on a real machine.
    qputenv("ODBCINI", (home_ + QStringLiteral("/user.odbc.ini")).toLocal8Bit());
    // No desktop keyring in the test: the database password is simply absent.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // The hook only records the status, so control comes back to the test where the program would
    // have ended, and the test can go on checking.
    SetProgramEnd([this](int status) { ends_ << status; });
}

void TestDatabase::init()
{
    // A fresh folder per test, so that backups and databases of one test cannot change the file
    // lists another one compares.
    dir_ = std::make_unique<QTemporaryDir>();
    ends_.clear();
    // Both scopes are emptied. A source left in the user scope would be the one ConfigureDSN
    // repoints, and the tests that expect a system source would then fail.
    platform::RemoveDataSource(QStringLiteral("VORN"), DsnScope::System);
    platform::RemoveDataSource(QStringLiteral("VORN"), DsnScope::User);
    // A saved "Connection" value decides what InitialiseDB opens. Left over from
    // initialiseFromConnectionSetting, it would replace the "DSN=VORN" that other tests expect.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), QStringLiteral("VORN")).clear();
}

void TestDatabase::cleanup()
{
    // The pointer is null until something has made a connection, as in a run of backupName alone.
    // Closing here releases the database file before the next init deletes its folder.
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
}

// The name is day, month, hour and minute, two digits each: 5 March, 07:09 gives 05 03 07 09. Year
// and seconds are left out, so 23:59:59 ends in 2359, and two backups within a minute get the same
// name.
void TestDatabase::backupName_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("name");
    QTest::newRow("morning") << QDateTime(QDate(2026, 3, 5), QTime(7, 9)) << "05030709.mdb";
    QTest::newRow("last minute of the year") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))
                                             << "31122359.mdb";
    QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << "01010000.mdb";
}

void TestDatabase::backupName()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, name);
    QCOMPARE(BackupFileName(when), name);
}

// Three spellings of one place. The file name and the closing slash are both expected to be cut
// off, leaving "/data" below the test's folder.
void TestDatabase::newDatabase_data()
{
    QTest::addColumn<QString>("given");
    QTest::newRow("file path") << "/data/VORN.MDB";
    QTest::newRow("trailing slash") << "/data/";
    QTest::newRow("folder") << "/data";
}

void TestDatabase::newDatabase()
{
    QFETCH(QString, given);
    ScopedScriptedPrompter p;
    const QString data = dir_->path() + QStringLiteral("/data");
    QDir().mkpath(data);
    // Passed by reference: CreateNewVORNDatabase writes the bare folder back, so "/data/VORN.MDB"
    // comes out as "/data". The comparison with data below checks this.
    QString folder = dir_->path() + given;
    QVERIFY(CreateNewVORNDatabase(folder));
    QCOMPARE(folder, data);
    QCOMPARE(digest(data + QStringLiteral("/VORN.MDB")), digest(TemplateFile()));
    // The user has to be able to write to the new database, whatever permissions the template file
    // has.
    QVERIFY(QFileInfo(data + QStringLiteral("/VORN.MDB")).isWritable());
    // With no database at the place yet, there is nothing to ask or report.
    QVERIFY(p->requests.empty());
}

void TestDatabase::newDatabaseInMissingFolder()
{
    ScopedScriptedPrompter p;
    // The name in another case is not taken for the file name: it names a folder.
    QString folder = dir_->path() + QStringLiteral("/vorn.mdb");
    // Since "vorn.mdb" is kept as a folder name and no such folder exists, creation stops with
    // error 76 instead of making the folder.
    QVERIFY(!CreateNewVORNDatabase(folder));
    QCOMPARE(p->messages().size(), 1);
    // Only the error number, the procedure and the module are fixed. The description in the
    // parentheses may be any non-empty text.
    static const QRegularExpression box(
        QStringLiteral(R"(^Error 76 \(.+\) in procedure CreateNewVORNDatabase of Module VRN_Startup$)"));
    QVERIFY2(box.match(p->messages()[0]).hasMatch(), qPrintable(p->messages()[0]));
}

void TestDatabase::overwriteDeclined()
{
    const QString file = makeDatabase(dir_->path(), QStringLiteral("Old"));
    // Taken before the call, as the proof afterwards that the declined overwrite left the file's
    // bytes alone.
    const QByteArray before = digest(file);
    ScopedScriptedPrompter p;
    p->answers = {Answer::No};
    QString folder = dir_->path();
    QVERIFY(!CreateNewVORNDatabase(folder));
    QCOMPARE(digest(file), before);
    // The exact file list also shows that no backup is made until the user has agreed.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"VORN.MDB"});
    QCOMPARE(p->requests.size(), std::size_t(1));
    QCOMPARE(p->requests[0].title, QStringLiteral("Overwrite existing database"));
    QCOMPARE(p->requests[0].buttons, platform::Buttons::YesNo);
    QCOMPARE(p->requests[0].icon, platform::Icon::Critical);
    QCOMPARE(p->requests[0].text, QStringLiteral("An V.O.R.N. database already exists at this location.\r\n"
                                                 "Do you want to overwrite the file?\r\n")
                                      + file);
}

void TestDatabase::overwriteAccepted()
{
    const QString file = makeDatabase(dir_->path(), QStringLiteral("Old"));
    // The old content is remembered here because the file itself is replaced; the backup is
    // compared with it below.
    const QByteArray before = digest(file);
    ScopedScriptedPrompter p;
    p->answers = {Answer::Yes};
    QString folder = dir_->path();
    QVERIFY(CreateNewVORNDatabase(folder));
    QCOMPARE(digest(file), digest(TemplateFile()));
    // Two files are expected: the new VORN.MDB and the backup. Taking the known name out leaves
    // the backup, whose name depends on the clock and so is checked only as eight digits and
    // ".mdb".
    QStringList files = QDir(dir_->path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    QVERIFY(files.removeOne(QStringLiteral("VORN.MDB")));
    const QStringList backups = files;
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}\\.mdb$")).match(backups[0]).hasMatch(),
             qPrintable(backups[0]));
    const QString backup = dir_->path() + QLatin1Char('/') + backups[0];
    QCOMPARE(digest(backup), before);
    // The overwrite question is recorded among the messages too, so the note about the backup is
    // looked for at the end.
    QCOMPARE(p->messages().last(), QStringLiteral("Your old database was backed up to: ") + backup);

    // A second overwrite in the same minute keeps the first backup and stops.
    if (BackupFileName(QDateTime::currentDateTime()) == backups[0]) {
        // The backup's name has a resolution of one minute. Once the clock has moved on, the name
        // would be a new one and the overwrite would succeed, so this part runs only while the
        // name is still the same.
        p->answers = {Answer::Yes};
        p->clear();
        QVERIFY(!CreateNewVORNDatabase(folder));
        QCOMPARE(digest(backup), before);
        QVERIFY(p->messages().last().startsWith(QStringLiteral("Error 58 (")));
        // The stop has to come before the current database is removed, so that a failed backup
        // costs the user nothing.
        QVERIFY(QFile::exists(file));
    }
}

void TestDatabase::dataSourceWrittenAndRepointed()
{
    ScopedScriptedPrompter p;
    const QString a = makeDatabase(dir_->path() + QStringLiteral("/a"), QStringLiteral("Alpha Ltd"));
    const QString b = makeDatabase(dir_->path() + QStringLiteral("/b"), QStringLiteral("Beta Ltd"));
    // The same add request serves both cases: here it makes the source, and further down it moves
    // the existing one from a to b.
    QVERIFY(ConfigureDSN(QStringLiteral("VORN"), DataSourceDriver(), a, ODBC_ADD_SYS_DSN));
    platform::DataSource ds = platform::LookupDataSource(QStringLiteral("VORN"));
    QCOMPARE(ds.database, a);
    QCOMPARE(ds.driver, QStringLiteral("SQLite3"));
    // Reading through isql shows that the written entry is valid for unixODBC itself and not just
    // for the program's own lookup.
    QVERIFY(isql(QStringLiteral("VORN"), QStringLiteral("SELECT [Company Name] FROM [System Settings];"))
                .contains(QStringLiteral("Alpha Ltd")));

    // The original driver's name stands for this system's.
    QVERIFY(ConfigureDSN(QStringLiteral("VORN"), QStringLiteral("Microsoft Access Driver (*.mdb)"), b,
                         ODBC_ADD_SYS_DSN));
    ds = platform::LookupDataSource(QStringLiteral("VORN"));
    QCOMPARE(ds.database, b);
    QCOMPARE(ds.driver, QStringLiteral("SQLite3"));

    // The program and unixODBC's own client open the same database.
    QVERIFY(InitialiseDB());
    QCOMPARE(dba::DBAConnection->DefaultDatabase(), b);
    // Written through the program and read back through isql below. Seeing both "Beta Ltd" and the
    // new address proves that the two use the same file and that the change has reached it.
    dba::DBAConnection->Execute(QStringLiteral("UPDATE [System Settings] SET [Address] = 'Written by VORN' "
                                               "WHERE [ID] = 1"));
    const QString out = isql(QStringLiteral("VORN"), QStringLiteral("SELECT [Company Name], [Address] FROM "
                                                                    "[System Settings];"));
    QVERIFY2(out.contains(QStringLiteral("Beta Ltd")) && out.contains(QStringLiteral("Written by VORN")),
             qPrintable(out));
    QVERIFY(p->requests.empty());
}

// The first row fails on the file. The other three are given a file that exists, so their refusal
// can only come from the source's name or the request. Request 7 on an absent source gets the same
// message as requests 2 and 3.
void TestDatabase::dataSourceRefusals_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("missing file") << "VORN" << 4 << false << "Database file doesn't exist!" << "Cannot Continue";
    QTest::newRow("configure an absent source") << "NOPE" << 2 << true << "DSN: NOPE doesn't exist!" << "";
    QTest::newRow("remove an absent source") << "NOPE" << 3 << true << "DSN: NOPE doesn't exist!" << "";
    QTest::newRow("unknown request") << "VORN" << 7 << true << "DSN: VORN doesn't exist!" << "";
}

void TestDatabase::dataSourceRefusals()
{
    QFETCH(QString, dsn);
    QFETCH(int, request);
    QFETCH(bool, fileExists);
    QFETCH(QString, message);
    QFETCH(QString, title);
    // The "none" folder is never made, so that path is sure to be missing.
    const QString file = fileExists ? makeDatabase(dir_->path(), QStringLiteral("X"))
                                    : dir_->path() + QStringLiteral("/none/VORN.MDB");
    ScopedScriptedPrompter p;
    QVERIFY(!ConfigureDSN(dsn, DataSourceDriver(), file, request));
    // Comparing the whole list also checks that a refusal shows exactly one message.
    QCOMPARE(p->messages(), QStringList{message});
    QCOMPARE(p->requests[0].title, title);
    // A refused request must leave no source behind under the name it was given.
    QVERIFY(!platform::LookupDataSource(dsn).exists);
}

void TestDatabase::userDataSourceIsTheOneRepointed()
{
    ScopedScriptedPrompter p;
    const QString a = makeDatabase(dir_->path() + QStringLiteral("/a"), QStringLiteral("Alpha Ltd"));
    const QString b = makeDatabase(dir_->path() + QStringLiteral("/b"), QStringLiteral("Beta Ltd"));
    // Written directly in the user's scope, since ConfigureDSN with the system request would make
    // a system source when none exists.
    QVERIFY(platform::WriteDataSource(QStringLiteral("VORN"), DataSourceDriver(), a, QString(), DsnScope::User));
    // The request names the system scope, yet the existing user source is the one changed.
    // unixODBC looks at the user's sources first, so a new system source of the same name would
    // stay hidden behind the old one.
    QVERIFY(ConfigureDSN(QStringLiteral("VORN"), DataSourceDriver(), b, ODBC_ADD_SYS_DSN));
    QCOMPARE(platform::LookupDataSource(QStringLiteral("VORN"), DsnScope::User).database, b);
    QVERIFY(!platform::LookupDataSource(QStringLiteral("VORN"), DsnScope::System).exists);
    QVERIFY(isql(QStringLiteral("VORN"), QStringLiteral("SELECT [Company Name] FROM [System Settings];"))
                .contains(QStringLiteral("Beta Ltd")));
    QVERIFY(p->requests.empty());
}

void TestDatabase::initialiseFromDataSource()
{
    ScopedScriptedPrompter p;
    const QString file = makeDatabase(dir_->path(), QStringLiteral("Acme"));
    QVERIFY(platform::WriteDataSource(QStringLiteral("VORN"), DataSourceDriver(), file, QString(),
                                      DsnScope::System));
    QVERIFY(InitialiseDB());
    // Nothing is saved under "Connection", so the connection string falls back to the data source.
    QCOMPARE(Startup.DatabaseConnectionString, QStringLiteral("DSN=VORN"));
    QCOMPARE(Startup.DatabasePassword, QString());
    QVERIFY(dba::DBAConnection->IsOpen());
    QCOMPARE(dba::DBAConnection->DefaultDatabase(), file);
    QCOMPARE(GetADODatabaseName(), QStringLiteral("DBQ=") + file);
    // A successful start also records the opened file, with "DBQ=" in front, in the form
    // GetADODatabaseName returns.
    QCOMPARE(setting("Database", "LiteDB"), QStringLiteral("DBQ=") + file);
    QVERIFY(p->requests.empty());
}

void TestDatabase::initialiseFailsSilently()
{
    ScopedScriptedPrompter p;
    // init has removed the source from both scopes, so there is nothing to open. InitialiseDB
    // reports this by its result alone and leaves any message to its caller.
    QVERIFY(!InitialiseDB());
    QCOMPARE(Startup.DatabaseConnectionString, QStringLiteral("DSN=VORN"));
    QVERIFY(p->requests.empty());
    // The connection string is set even though opening failed, but the file's name is recorded
    // only after a success. Null means that the value was never written.
    QVERIFY(setting("Database", "LiteDB").isNull());

    // The name of the open file cannot be told without a connection.
    GetADODatabaseName();
    QCOMPARE(p->messages(),
             QStringList{"An error has occurred:\r\nGetADODatabaseName \r\nInvalid procedure call or "
                         "argument\r\n5 (Invalid procedure call or argument) in procedure "
                         "GetADODatabaseName of Module VRN_Main"});
}

void TestDatabase::initialiseFromConnectionSetting()
{
    ScopedScriptedPrompter p;
    const QString file = makeDatabase(dir_->path(), QStringLiteral("Acme"));
    // No data source exists in this test, so opening can succeed only through the saved string.
    // Its closing semicolon does not become part of the file's name: the value recorded below ends
    // with the path.
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("Database"), QStringLiteral("Connection"),
                          QStringLiteral("DBQ=") + file + QLatin1Char(';'));
    QVERIFY(InitialiseDB());
    QCOMPARE(setting("Database", "LiteDB"), QStringLiteral("DBQ=") + file);
    QVERIFY(p->requests.empty());
}

void TestDatabase::reconnect()
{
    ScopedScriptedPrompter p;
    const QString a = makeDatabase(dir_->path() + QStringLiteral("/a"), QStringLiteral("Alpha Ltd"));
    const QString b = makeDatabase(dir_->path() + QStringLiteral("/b"), QStringLiteral("Beta Ltd"));
    QVERIFY(ConfigureDSN(QStringLiteral("VORN"), DataSourceDriver(), a, ODBC_ADD_SYS_DSN));
    QVERIFY(InitialiseDB());
    // One call does both steps: it points the data source at b and reopens the connection on it.
    ReconnectDatabase(b);
    QCOMPARE(dba::DBAConnection->DefaultDatabase(), b);
    QCOMPARE(platform::LookupDataSource(QStringLiteral("VORN")).database, b);
    QVERIFY(ends_.isEmpty());

    // A missing file: the data source stays and is reopened.
    ReconnectDatabase(dir_->path() + QStringLiteral("/gone/VORN.MDB"));
    // The first message is ConfigureDSN's refusal, the second is ReconnectDatabase's own. Neither
    // ends the program, because the source still names b and b can be reopened.
    QCOMPARE(p->messages(),
             QStringList({"Database file doesn't exist!",
                          "VORN encountered a problem configuring your database connection.  Please "
                          "ensure you are logged in as Administrator to complete this operation."}));
    QCOMPARE(dba::DBAConnection->DefaultDatabase(), b);
    QVERIFY(ends_.isEmpty());
}

void TestDatabase::reconnectThatCannotOpenEnds()
{
    ScopedScriptedPrompter p;
    const QString a = makeDatabase(dir_->path(), QStringLiteral("Alpha Ltd"));
    // There is no source yet, so this call makes it. The program must not end here, or the single
    // status expected at the end would prove nothing.
    ReconnectDatabase(a);
    QVERIFY(ends_.isEmpty());
    // The data source points at a file that is no database any more.
    QFile::remove(a);
    // The path has to exist again: a missing file would be refused while the source is configured,
    // as in reconnect, and this test is about the opening that follows.
    QFile junk(a);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    p->clear();
    ReconnectDatabase(a);
    QCOMPARE(p->messages().last(),
             QStringLiteral("VORN could not open the database.  Please try logging back in.  If this does "
                            "not work, you will need to configure the database connection manually."));
    // Without a database the program cannot go on, so after the message it ends once, with status
    // 0.
    QCOMPARE(ends_, QList<int>{0});
}

void TestDatabase::changeDatabase()
{
    // Shown last whenever the user did not cancel the first question, even if the file dialog was
    // then cancelled.
    const QString logBackIn =
        QStringLiteral("You will need to log back into V.O.R.N. for your changes to take effect.");
    const QString a = makeDatabase(dir_->path() + QStringLiteral("/a"), QStringLiteral("Alpha Ltd"));
    // An existing source at a gives the cancelled runs something that must stay unchanged.
    QVERIFY(ConfigureDSN(QStringLiteral("VORN"), DataSourceDriver(), a, ODBC_ADD_SYS_DSN));
    ScopedScriptedPrompter p;

    // Cancel: nothing more, the program goes on.
    p->answers = {Answer::Cancel};
    ChangeDatabase();
    QVERIFY(ends_.isEmpty());
    QCOMPARE(p->requests[0].buttons, platform::Buttons::YesNoCancel);
    QCOMPARE(p->requests[0].text, QStringLiteral("Do you want to connect to an existing database?"));

    // Existing database, dialog cancelled: nothing reconnected, the program ends.
    p->clear();
    // Yes means an existing database and No a new one. With no file scripted, the file dialog
    // counts as cancelled.
    p->answers = {Answer::Yes};
    ChangeDatabase();
    QCOMPARE(p->messages(), QStringList({"Do you want to connect to an existing database?", logBackIn}));
    QCOMPARE(platform::LookupDataSource(QStringLiteral("VORN")).database, a);
    QCOMPARE(ends_, QList<int>{0});

    // New database, save dialog cancelled: nothing made.
    ends_.clear();
    p->clear();
    p->answers = {Answer::No};
    ChangeDatabase();
    QCOMPARE(p->messages(), QStringList({"Do you want to connect to an existing database?", logBackIn}));
    QCOMPARE(ends_, QList<int>{0});

    // New database in a chosen folder: made, pointed at, reopened.
    const QString c = dir_->path() + QStringLiteral("/c");
    QDir().mkpath(c);
    ends_.clear();
    p->clear();
    p->answers = {Answer::No};
    p->files = {c + QStringLiteral("/VORN.MDB")};
    ChangeDatabase();
    // Compared after the new database has been opened, so this also shows that connecting to it
    // changes nothing in the file.
    QCOMPARE(digest(c + QStringLiteral("/VORN.MDB")), digest(TemplateFile()));
    QCOMPARE(platform::LookupDataSource(QStringLiteral("VORN")).database, c + QStringLiteral("/VORN.MDB"));
    QCOMPARE(dba::DBAConnection->DefaultDatabase(), c + QStringLiteral("/VORN.MDB"));
    QCOMPARE(p->messages().last(), logBackIn);
    QCOMPARE(ends_, QList<int>{0});

    // Existing database chosen.
    ends_.clear();
    p->clear();
    p->answers = {Answer::Yes};
    p->files = {a};
    ChangeDatabase();
    // The source pointed at c after the previous step, so finding a here shows that the chosen
    // file was really taken over.
    QCOMPARE(platform::LookupDataSource(QStringLiteral("VORN")).database, a);
    QCOMPARE(ends_, QList<int>{0});
}

// Runs with a QCoreApplication and so needs no display; the questions and file dialogs are
// answered by the scripted prompter.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
