// The start of the program: start-up status, the roads of Main with the parts
// that plug into it, what it leaves in the settings store, and the program
// itself on its command line.
#include "app/database.h"
#include "app/runstate.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "app/startup.h"
#include "data/dba.h"
#include "data/systemsettings.h"
#include "lockwait.h"
#include "platform/database.h"
#include "platform/odbc.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <stdexcept>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;

namespace {

// Tests the start of the program against real files: a database made from a template, a data
// source list and a settings store, all kept apart from the user's own. Most tests prepare a
// database with useDatabase, plug a Recorder into Main, call Main with a chosen command line and
// then check the returned outcome, the order of the recorded calls, the globals Startup and
// Company, and the store. Those globals, the store and the data source outlive a single test, so
// init and cleanup reset them. The last test runs the built program as a child process and judges
// it by exit code, error output and the files it leaves.
const QString title = QStringLiteral("VORN");

// A key that was never written comes back as a null string. loginCancelled and publishRun rely on
// this when they use isNull() to show that a run saved nothing.
QString setting(const QString& section, const QString& key)
{
    return platform::GetSetting(title, section, key);
}

// Takes any text, so a test can plant a value that is no truth value, such as "maybe".
void store(const QString& section, const QString& key, const QString& value)
{
    platform::SaveSetting(title, section, key, value);
}

// Every hook, recording the order in which Main calls them.
struct Recorder {
    // Tests compare the whole list, so an extra call fails as surely as a missing one or one out
    // of order.
    QStringList calls;
    // False plays a user who cancels: the login hook then skips SignIn and returns false to Main.
    bool loginResult = true;
    // The result of the unattended publish, which Main has to hand on as its exit status.
    int publishStatus = 0;
    // The lambdas capture this, so the Recorder has to outlive the run of Main that uses them.
    // Some parts plug in through the registry and others through the returned struct; both write
    // to the same list. runFirstRunWizard is not set here, so a test that needs a wizard adds its
    // own.
    StartupHooks hooks()
    {
        StartupHooks h;
        Registry& r = Features();
        // The registry is shared by the whole process. Steps left from an earlier test would still
        // point to that test's Recorder, which is gone by now.
        r.Clear();
        r.AddStartupStep(StartupStep::InitPublishing, [this] { calls << QStringLiteral("initPublishing"); });
        r.SetUnattendedPublish([this] {
            calls << QStringLiteral("publishAll");
            return publishStatus;
        });
        // Signs in before it returns, because the title step that follows is expected to receive
        // the user name ADMIN.
        h.login = [this] {
            calls << QStringLiteral("login");
            if (loginResult)
                SignIn(QStringLiteral("ADMIN"), Session.CurrentUserFullName);
            return loginResult;
        };
        r.AddStartupStep(StartupStep::AfterLogin, [this] { calls << QStringLiteral("afterLogin"); });
        // Caption and user go into one entry, so a single comparison checks the wording as well as
        // the place in the order.
        h.titleMainWindow = [this](const QString& caption, const QString& user) {
            calls << QStringLiteral("title ") + caption + QStringLiteral(" / ") + user;
        };
        r.AddStartupStep(StartupStep::InitFlowChartImages,
                         [this] { calls << QStringLiteral("initFlowChartImages"); });
        h.showMainWindow = [this] { calls << QStringLiteral("showMainWindow"); };
        return h;
    }
};

} // namespace

// Qt Test runs the private slots: initTestCase once, then init and cleanup around each test and
// around each row of a test with a _data slot. useDatabase stands in the plain private section so
// that it is not run as a test.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void statusValues_data();
    void statusValues();
    void badStatusIsQuietOnPublishRun();
    void statusWrittenAsWords();
    void ordinaryStart();
    void loginCancelled();
    void publishRun();
    void publishRunWithoutOutputFolder_data();
    void publishRunWithoutOutputFolder();
    void publishRunWaitsForALockedDatabase();
    void wizardWhenTheDatabaseDoesNotOpen();
    void noWizardEndsTheRun();
    void unreadSettingsRowIsNotWrittenBack();
    void errorInMainShowsItsBox();
    void settingsStoreLayout();
    void programPublishRunWithoutOutputFolder();
private:
    void useDatabase(const QString& company, const QString& outputFolder);
    // The isolated home folder; settingsStoreLayout builds the path of the ini file from it.
    QString home_;
    // Made anew in init, which also removes the folder of the test before. It serves as output
    // folder, as the wizard's target and as the child program's working folder.
    std::unique_ptr<QTemporaryDir> dir_;
    // Lives as long as the test object. The database stays out of dir_, so the last test can
    // demand that its working folder holds no files at all.
    QTemporaryDir dbDir_;
    // Set by useDatabase, so it is valid only in tests that have called it.
    QString file_;
};

void TestStartup::initTestCase()
{
    home_ = testsupport::IsolateEnvironment();
    // The child program inherits this too; through a socket that does not exist, neither process
    // can reach a session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // Main has to report its end through StartupOutcome. QFAIL returns from the lambda only, so a
    // call marks the test as failed while Main carries on.
    SetProgramEnd([](int) { QFAIL("Main must not end the program itself"); });
}

void TestStartup::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // All tests share one store under the isolated home. Without this, a "True" saved by one run
    // would be read as start-up status by the next.
    QSettings(QSettings::IniFormat, QSettings::UserScope, title, title).clear();
    // Each test thus begins without a data source, the state that noWizardEndsTheRun and the
    // wizard test start from.
    platform::RemoveDataSource(QStringLiteral("VORN"), platform::DsnScope::System);
    ResetRunState();
}

void TestStartup::cleanup()
{
    // The pointer is null when nothing has opened a connection. Closing here lets useDatabase
    // replace the file with no connection of this process still on it.
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
    ResetRunState();
}

// A database made from the template, reached through the data source "VORN",
// in a folder of its own beside the one the tests publish into.
void TestStartup::useDatabase(const QString& company, const QString& outputFolder)
{
    file_ = dbDir_.filePath(QStringLiteral("VORN.MDB"));
    // QFile::copy refuses to overwrite, so the copy left by an earlier test has to go first.
    QFile::remove(file_);
    QVERIFY(QFile::copy(testsupport::TemplatePath(), file_));
    // The copy takes over the permissions of its source; from a read-only template the UPDATE
    // below would fail.
    QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(platform::WriteDataSource(QStringLiteral("VORN"), DataSourceDriver(), file_, QString(),
                                      platform::DsnScope::System));
    QVERIFY(dba::OpenConnection(QStringLiteral("DSN=VORN"), QString()));
    // SQLQuote is needed because a name such as O'Brien would otherwise end the SQL literal early.
    // The fixed values are the ones ordinaryStart looks for in Company, such as the audit
    // frequency of 6.
    dba::DBAConnection->Execute(QStringLiteral("UPDATE [System Settings] SET [Company Name] = '%1', "
                                               "[OnLine Files] = '%2', [Internet] = True, "
                                               "[IncludeDraft] = True, [Default Audit Frequency] = 6 "
                                               "WHERE [ID] = 1")
                                    .arg(dba::SQLQuote(company), dba::SQLQuote(outputFolder)));
    // Closed again so that Main has to open the database itself through the data source.
    dba::DBAConnection->Close();
}

void TestStartup::statusValues_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("companyOK");
    QTest::addColumn<bool>("databaseOK");
    QTest::addColumn<bool>("box");
    QTest::newRow("words") << "True" << "false" << true << false << false;
    QTest::newRow("any case") << "TRUE" << "tRuE" << true << true << false;
    QTest::newRow("numbers") << "1" << "0" << true << false << false;
    QTest::newRow("minus one") << "0" << "-1" << false << true << false;
    // Empty text means that statusValues does not store the key, so this row covers absent keys,
    // which read as false without a message.
    QTest::newRow("missing") << "" << "" << false << false << false;
    // Traced: "True" sets CompanySettingsOK, then "maybe" raises error 13, DatabaseOK keeps the
    // false it had after the reset, and PublishOK is not reached.
    QTest::newRow("a word that is neither") << "True" << "maybe" << true << false << true;
}

void TestStartup::statusValues()
{
    QFETCH(QString, company);
    QFETCH(QString, database);
    QFETCH(bool, companyOK);
    QFETCH(bool, databaseOK);
    QFETCH(bool, box);
    if (!company.isEmpty())
        store(QStringLiteral("Installation"), QStringLiteral("CompanySettingsOK"), company);
    if (!database.isEmpty())
        store(QStringLiteral("Installation"), QStringLiteral("DatabaseOK"), database);
    // Stored as "True" in each row, so the flag shows how far the read came: it turns true after
    // readable values and stays false after "maybe".
    store(QStringLiteral("Installation"), QStringLiteral("PublishOK"), QStringLiteral("True"));
    ScopedScriptedPrompter p;
    GetStatupStatusFromRegistery();
    QCOMPARE(Startup.CompanySettingsOK, companyOK);
    QCOMPARE(Startup.DatabaseOK, databaseOK);
    // The read stops at a value that is no truth value; the rest keep theirs.
    QCOMPARE(Startup.PublishOK, !box);
    QCOMPARE(p->messages(), box ? QStringList{"Error 13 (Type mismatch) in procedure "
                                              "GetStatupStatusFromRegistery of Module VRN_Startup"}
                                : QStringList());
}

void TestStartup::badStatusIsQuietOnPublishRun()
{
    // "yes" is no truth value either, but with PublishOnStart set the error must not open a box
    // that nobody would answer. The flag therefore has to be set before the read.
    store(QStringLiteral("Installation"), QStringLiteral("CompanySettingsOK"), QStringLiteral("yes"));
    ScopedScriptedPrompter p;
    Startup.PublishOnStart = true;
    GetStatupStatusFromRegistery();
    QVERIFY(p->requests.empty());
}

void TestStartup::statusWrittenAsWords()
{
    // The values are mixed, so a save that wrote the same word under each key would fail.
    Startup.CompanySettingsOK = true;
    Startup.DatabaseOK = false;
    Startup.PublishOK = true;
    SaveStartupStatusToRegistry();
    QCOMPARE(setting(QStringLiteral("Installation"), QStringLiteral("CompanySettingsOK")), QStringLiteral("True"));
    QCOMPARE(setting(QStringLiteral("Installation"), QStringLiteral("DatabaseOK")), QStringLiteral("False"));
    QCOMPARE(setting(QStringLiteral("Installation"), QStringLiteral("PublishOK")), QStringLiteral("True"));
}

void TestStartup::ordinaryStart()
{
    // The apostrophe has to survive the SQL of the setup, the window caption and the row that Main
    // writes back.
    useDatabase(QStringLiteral("Acme O'Brien"), dir_->path());
    // Removed first, so that finding the folder afterwards proves Main created it.
    QDir(TempFolder()).removeRecursively();
    Recorder r;
    StartupHooks hooks = r.hooks();
    // What the login changes in the settings row is written back before the window shows.
    hooks.login = [&] {
        // This hook replaces the Recorder's own, so it has to add the "login" entry itself.
        r.calls << QStringLiteral("login");
        SignIn(QStringLiteral("ADMIN"), Session.CurrentUserFullName);
        Company.SysSettings.ISORegistration = QStringLiteral("ISO 9001:2015");
        return true;
    };
    ScopedScriptedPrompter p;
    const StartupOutcome o = Main({QStringLiteral("vorn")}, hooks);
    QVERIFY(o.runEventLoop);
    // The complete order of an ordinary start: publishing is prepared before the login, and the
    // window shows only after the title and the flow chart images are done.
    QCOMPARE(r.calls, QStringList({"initPublishing", "login", "afterLogin",
                                   "title V.O.R.N. Professional - [Acme O'Brien] / ADMIN",
                                   "initFlowChartImages", "showMainWindow"}));
    QVERIFY(Startup.DatabaseOK);
    QCOMPARE(Company.OrganisationName, QStringLiteral("Acme O'Brien"));
    QCOMPARE(Company.SysSettings.OnLineFiles, dir_->path());
    QCOMPARE(Company.DefaultAuditFrequency, qint16(6));
    QVERIFY(Company.InternetEnabled);
    QVERIFY(Company.IncludeDraftItems);
    QVERIFY(QFileInfo(TempFolder()).isDir());
    QCOMPARE(setting(QStringLiteral("Database"), QStringLiteral("DbVersion")),
             QString::number(Company.SysSettings.DbVersion));
    QCOMPARE(setting(QStringLiteral("Database"), QStringLiteral("SysVersion")), ProgramVersion());
    QVERIFY(ProgramVersion().contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))));
    QCOMPARE(setting(QStringLiteral("Database"), QStringLiteral("DBMode")), QStringLiteral("ADO"));
    QCOMPARE(setting(QStringLiteral("Installation"), QStringLiteral("DatabaseOK")), QStringLiteral("True"));
    // Read into a fresh record, so the checks see what the database holds and not what is still in
    // Company.SysSettings.
    dba::SystemSettingsRecord row;
    row.ID = 1;
    QVERIFY(dba::GetSystemSettings(row));
    QCOMPARE(row.ISORegistration, QStringLiteral("ISO 9001:2015"));
    QCOMPARE(row.CompanyName, QStringLiteral("Acme O'Brien"));
    QVERIFY(p->requests.empty());
}

void TestStartup::loginCancelled()
{
    useDatabase(QStringLiteral("Acme"), dir_->path());
    Recorder r;
    r.loginResult = false;
    const StartupOutcome o = Main({QStringLiteral("vorn")}, r.hooks());
    QVERIFY(!o.runEventLoop);
    // Cancelling is the user's choice and no failure, hence status 0 although the event loop does
    // not run.
    QCOMPARE(o.exitStatus, 0);
    QCOMPARE(r.calls, QStringList({"initPublishing", "login"}));
    // The version is saved only further on, so a null here shows that the run stopped at the
    // login.
    QVERIFY(setting(QStringLiteral("Database"), QStringLiteral("DbVersion")).isNull());
}

void TestStartup::publishRun()
{
    useDatabase(QStringLiteral("Acme"), dir_->path());
    Recorder r;
    // Neither 0 nor 1, so the test notices if Main reduces the status to plain success or failure.
    r.publishStatus = 4;
    // Upper case here and lower case in the other publish tests: the switch works in both.
    const StartupOutcome o = Main({QStringLiteral("vorn"), QStringLiteral("/P")}, r.hooks());
    QVERIFY(!o.runEventLoop);
    QCOMPARE(o.exitStatus, 4);
    QCOMPARE(r.calls, QStringList({"initPublishing", "publishAll"}));
    QVERIFY(Startup.PublishOnStart);
    // A publish run leaves the Database section without the version and mode entries that an
    // ordinary start writes.
    for (const char* key : {"DbVersion", "SysVersion", "DBMode"})
        QVERIFY(setting(QStringLiteral("Database"), QLatin1String(key)).isNull());
}

void TestStartup::publishRunWithoutOutputFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << "";
    QTest::newRow("missing") << "/nonexistent/vorn-site";
}

void TestStartup::publishRunWithoutOutputFolder()
{
    QFETCH(QString, folder);
    useDatabase(QStringLiteral("Acme"), folder);
    Recorder r;
    // Kept to show that a run which fails over its output folder leaves the process in the folder
    // it started from.
    const QString cwd = QDir::currentPath();
    const StartupOutcome o = Main({QStringLiteral("vorn"), QStringLiteral("/p")}, r.hooks());
    QVERIFY(!o.runEventLoop);
    QVERIFY(o.exitStatus != 0);
    // The database did open and publishing was prepared, but the run ended before publishAll.
    QCOMPARE(r.calls, QStringList{"initPublishing"});
    QCOMPARE(QDir::currentPath(), cwd);
}

void TestStartup::publishRunWaitsForALockedDatabase()
{
    // Another program holds the database past the wait: the run waits the
    // whole of it before it names the lock, and publishes nothing. The lock is
    // this thread's own, so the wait is counted, not slept.
    useDatabase(QStringLiteral("Acme"), dir_->path());
    // Comes after useDatabase, which sets file_ and still has to write to the database.
    testsupport::SpoiltDatabase locked(QStringLiteral("locked"), file_);
    QVERIFY(locked.ok());
    Recorder r;
    ScopedScriptedPrompter p;
    // The counter adds up over the whole process, so only the difference belongs to this run.
    const qint64 waitedBefore = testsupport::SkippedLockWaitMs();
    const StartupOutcome o = Main({QStringLiteral("vorn"), QStringLiteral("/p")}, r.hooks());
    const qint64 waited = testsupport::SkippedLockWaitMs() - waitedBefore;
    locked.releaseLock();
    QVERIFY(!o.runEventLoop);
    QCOMPARE(o.exitStatus, int(ExitDatabaseNotOpened));
    QVERIFY2(waited >= platform::LockWaitMilliseconds,
             qPrintable(QStringLiteral("the run gave up after %1 ms of waiting").arg(waited)));
    QCOMPARE(Startup.DatabaseProblem.kind, platform::OpenProblem::Locked);
    const QString line = DatabaseProblemLine(Startup.DatabaseProblem);
    QVERIFY2(line.contains(QStringLiteral("the database is locked by another program")), qPrintable(line));
    // The line names the data source and the file, so whoever reads it knows which database is
    // held.
    QVERIFY2(line.contains(QStringLiteral("data source \"VORN\", file \"%1\"").arg(file_)), qPrintable(line));
    QVERIFY(r.calls.isEmpty());
    QVERIFY(p->requests.empty());
    // Equal digests show that the waiting run changed nothing in the file.
    QCOMPARE(testsupport::FileDigest(file_), locked.digestBefore());
}

void TestStartup::wizardWhenTheDatabaseDoesNotOpen()
{
    // The same hooks go through three runs of Main: unattended, ordinary with a wizard that
    // succeeds, and ordinary with a wizard that is left. useDatabase is not called, so at first
    // there is no data source to open.
    Recorder r;
    StartupHooks hooks = r.hooks();
    // The wizard makes a database, points the data source at it and opens it.
    hooks.runFirstRunWizard = [&] {
        r.calls << QStringLiteral("wizard");
        QString folder = dir_->path();
        // The short circuit keeps the data source from being written when the file could not be
        // made.
        if (!CreateNewVORNDatabase(folder)
            || !ConfigureDSN(QStringLiteral("VORN"), DataSourceDriver(),
                             folder + QStringLiteral("/VORN.MDB"), ODBC_ADD_SYS_DSN))
            return false;
        // Has to follow ConfigureDSN, since the data source leads to the new file, and come before
        // the settings row is read.
        InitialiseDB();
        Startup.DatabaseOK = true;
        Company.SysSettings.ID = 1;
        // The row is read before two fields change, so the record passed to UpdateSystemSettings
        // carries the template's values in the others.
        dba::GetSystemSettings(Company.SysSettings);
        Company.SysSettings.CompanyName = QStringLiteral("New Co");
        Company.SysSettings.OnLineFiles = dir_->path();
        dba::UpdateSystemSettings(Company.SysSettings);
        Startup.CompanySettingsOK = Startup.PublishOK = true;
        return true;
    };
    ScopedScriptedPrompter p;
    // An unattended run has no one to answer the wizard: it ends, and says why.
    const StartupOutcome unattended = Main({QStringLiteral("vorn"), QStringLiteral("/p")}, hooks);
    QVERIFY(!unattended.runEventLoop);
    QCOMPARE(unattended.exitStatus, int(ExitDatabaseNotOpened));
    // An empty list shows that the wizard was not called, although the hook was there.
    QVERIFY(r.calls.isEmpty());
    QCOMPARE(Startup.DatabaseProblem.kind, platform::OpenProblem::NoDataSource);
    QCOMPARE(DatabaseProblemLine(Startup.DatabaseProblem),
             QStringLiteral("VORN cannot open its database (data source \"VORN\"): the data source \"VORN\" "
                            "does not exist."));
    QVERIFY(p->requests.empty());

    // Clears what the unattended run left behind, its publish switch and its database problem, so
    // that the next run starts like a new process.
    ResetRunState();
    const StartupOutcome o = Main({QStringLiteral("vorn")}, hooks);
    QVERIFY(o.runEventLoop);
    // Nothing else is called before the wizard has provided a database; after it, the order is
    // that of an ordinary start.
    QCOMPARE(r.calls.mid(0, 3), QStringList({"wizard", "initPublishing", "login"}));
    QCOMPARE(Company.OrganisationName, QStringLiteral("New Co"));
    for (const char* key : {"CompanySettingsOK", "DatabaseOK", "PublishOK"})
        QCOMPARE(setting(QStringLiteral("Installation"), QLatin1String(key)), QStringLiteral("True"));
    QVERIFY(p->requests.empty());

    // The wizard's Exit ends the run.
    cleanup();
    // The second run left a working data source. With it, Main would open the database and not ask
    // the wizard at all.
    platform::RemoveDataSource(QStringLiteral("VORN"), platform::DsnScope::System);
    hooks.runFirstRunWizard = [] { return false; };
    r.calls.clear();
    const StartupOutcome exited = Main({QStringLiteral("vorn")}, hooks);
    QVERIFY(!exited.runEventLoop);
    // Leaving the wizard counts as a choice and gives 0, whereas a start with no wizard to offer
    // gives a failure in noWizardEndsTheRun.
    QCOMPARE(exited.exitStatus, 0);
    QVERIFY(r.calls.isEmpty());
}

void TestStartup::noWizardEndsTheRun()
{
    Recorder r;
    ScopedScriptedPrompter p;
    // No data source and no wizard hook: nothing can provide a database, so Main has to end the
    // run itself.
    const StartupOutcome o = Main({QStringLiteral("vorn")}, r.hooks());
    QVERIFY(!o.runEventLoop);
    QVERIFY(o.exitStatus != 0);
    QVERIFY(r.calls.isEmpty());
    QVERIFY(!Startup.DatabaseOK);
    // Opening failed silently.
    QVERIFY(p->requests.empty());
}

void TestStartup::unreadSettingsRowIsNotWrittenBack()
{
    useDatabase(QStringLiteral("Acme"), dir_->path());
    // A row the program cannot read: a number column holding a word.
    {
        QVERIFY(dba::OpenConnection(QStringLiteral("DSN=VORN"), QString()));
        // The column accepts the word as it stands, as the last check shows, so it is the
        // program's reading of the row that fails.
        dba::DBAConnection->Execute(
            QStringLiteral("UPDATE [System Settings] SET [DbVersion] = 'abc' WHERE [ID] = 1"));
        dba::DBAConnection->Close();
    }
    Recorder r;
    ScopedScriptedPrompter p;
    const StartupOutcome o = Main({QStringLiteral("vorn")}, r.hooks());
    // The start goes on without the settings; the cleared SysSettingsLoaded tells that the record
    // in memory does not reflect the row.
    QVERIFY(o.runEventLoop);
    QVERIFY(!Company.SysSettingsLoaded);
    QVERIFY(!p->messages().isEmpty()); // the accessor reported the row
    QVERIFY(dba::OpenConnection(QStringLiteral("DSN=VORN"), QString()));
    const platform::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT [Company Name], [DbVersion] FROM [System Settings] WHERE [ID] = 1"));
    // Had Main written its record back, the name and the word 'abc' would have been replaced by
    // what it held in memory.
    QCOMPARE(rs->Value(QStringLiteral("Company Name")).toString(), QStringLiteral("Acme"));
    QCOMPARE(rs->Value(QStringLiteral("DbVersion")).toString(), QStringLiteral("abc"));
}

void TestStartup::errorInMainShowsItsBox()
{
    useDatabase(QStringLiteral("Acme"), dir_->path());
    Recorder r;
    StartupHooks hooks = r.hooks();
    // Added after hooks(), because hooks() clears the registry and would drop this step.
    Features().AddStartupStep(StartupStep::InitFlowChartImages,
                              [] { throw std::runtime_error("Path not found"); });
    ScopedScriptedPrompter p;
    const StartupOutcome o = Main({QStringLiteral("vorn")}, hooks);
    QVERIFY(!o.runEventLoop);
    QVERIFY(o.exitStatus != 0);
    // A plain runtime_error carries no number, and the box reports it as error 5.
    QCOMPARE(p->messages(), QStringList{"An error has occurred:\r\nMain \r\nPath not found\r\n5 (Path not "
                                        "found) in procedure Main of Module VRN_Main"});
    QVERIFY(!r.calls.contains(QStringLiteral("showMainWindow")));
}

void TestStartup::settingsStoreLayout()
{
    useDatabase(QStringLiteral("Acme"), dir_->path());
    Recorder r;
    Main({QStringLiteral("vorn")}, r.hooks());
    const QString ini = home_ + QStringLiteral("/.config/VORN/VORN.ini");
    QVERIFY(QFileInfo::exists(ini));
    // Opened by its path and not through platform::GetSetting, so the test pins the file's place
    // and its group and key names on disk.
    QSettings raw(ini, QSettings::IniFormat);
    QCOMPARE(raw.childGroups(), QStringList({"Database", "Installation"}));
    raw.beginGroup(QStringLiteral("Installation"));
    QCOMPARE(raw.childKeys(), QStringList({"CompanySettingsOK", "DatabaseOK", "PublishOK"}));
    QCOMPARE(raw.value(QStringLiteral("DatabaseOK")).toString(), QStringLiteral("True"));
    raw.endGroup();
    raw.beginGroup(QStringLiteral("Database"));
    QCOMPARE(raw.childKeys(), QStringList({"DBMode", "DbVersion", "LiteDB", "SysVersion"}));
    // The entry holds the file path and nothing more, as in "DBQ=" followed by the full path of
    // VORN.MDB.
    QCOMPARE(raw.value(QStringLiteral("LiteDB")).toString(), QStringLiteral("DBQ=") + file_);
    // Nothing secret: no password of any kind in the store.
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Lower-casing first makes the search catch "PWD" and "Pwd" as well.
    QVERIFY(!f.readAll().toLower().contains("pwd"));
}

void TestStartup::programPublishRunWithoutOutputFolder()
{
    // The program itself, with the debug switch: the old log goes, and a
    // publish run without an output folder ends with a message and a failure.
    const QString program = testsupport::BuildDir() + QStringLiteral("/vorn");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    // The child inherits the isolated environment, so it finds this same data source.
    useDatabase(QStringLiteral("Acme"), QString());
    QDir().mkpath(QFileInfo(DebugLogPath()).absolutePath());
    {
        // The planted log has to be gone at the end. The block closes the file before the program
        // starts.
        QFile old(DebugLogPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an old run<BR>\r\n");
    }
    QProcess vorn;
    vorn.setWorkingDirectory(dir_->path());
    vorn.start(program, {QStringLiteral("/DEBUG"), QStringLiteral("/p")});
    QVERIFY(testsupport::WaitToEnd(vorn));
    const QString err = QString::fromUtf8(vorn.readAllStandardError());
    // A crash can also give a code other than 0, so a normal exit is required as well.
    QVERIFY2(vorn.exitStatus() == QProcess::NormalExit && vorn.exitCode() != 0, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("no output folder")), qPrintable(err));
    QVERIFY(!QFile::exists(DebugLogPath()));
    // Nothing landed in the working folder.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
}

// Runs without a GUI application object, so the tests need no display.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
