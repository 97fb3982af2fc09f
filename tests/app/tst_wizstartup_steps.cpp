// What the first-run wizard does behind its pages, on real files: a new or an
// existing database with the data source "VORN", the output folder and the
// company details, and the start-up flags each step sets.
#include "app/runstate.h"
#include "app/database.h"
#include "app/firstrun.h"
#include "core/state.h"
#include "app/startup.h"
#include "data/dba.h"
#include "platform/odbc.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;

namespace {

// Runs the steps behind the first-run wizard without its pages: making or connecting a database,
// choosing the output folder and saving the company details. A test calls a step and then checks
// that the files and the settings row, the record in Company.SysSettings and the flags in Startup
// agree with the step's result, after failures as well as successes. These globals are shared by
// the whole process, so the run state is reset before each test and the connection closed after
// it. Where messages matter, a scripted prompter collects them.
QString dataSourceFile()
{
    return platform::LookupDataSource(QStringLiteral("VORN")).database;
}

void resetFlags()
{
    ResetRunState();
}

// A column of the settings row as the database holds it.
QString stored(const QString& column)
{
    // A fresh record, so that the answer comes from the database and not from Company.SysSettings.
    dba::SystemSettingsRecord r;
    r.ID = 1;
    // The marker equals no value the tests expect, so a failed read shows up in the comparison.
    if (!dba::GetSystemSettings(r))
        return QStringLiteral("<no row>");
    if (column == QLatin1String("OnLine Files"))
        return r.OnLineFiles;
    if (column == QLatin1String("Company Name"))
        return r.CompanyName;
    if (column == QLatin1String("Address"))
        return r.Address;
    // Reached for names not tested above; the tests use it for "Fax Number".
    return r.FaxNumber;
}

} // namespace

class TestWizardSteps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init() { resetFlags(); }
    // The connection can be null here, since some tests end without opening a database. The run
    // state is left alone because init resets it before the next test.
    void cleanup()
    {
        if (dba::DBAConnection)
            dba::DBAConnection->Close();
    }

    void newDatabase();
    void newDatabaseNotMade_data();
    void newDatabaseNotMade();
    void existingDatabase();
    void existingDatabaseDoesNotOpen();
    void existingDatabaseMissing();
    void dataSourceNotWritten();
    void outputFolder();
    void companyDetails();
    void stepsUnderALockKeepMemoryAsStored();
};

void TestWizardSteps::newDatabase()
{
    ScopedScriptedPrompter p;
    QTemporaryDir dir;
    // A chosen path with the file name and a closing separator comes to the same folder.
    QCOMPARE(CreateDatabaseIn(dir.path() + QStringLiteral("/")), DatabaseStep::Opened);
    const QString file = dir.filePath(QStringLiteral("VORN.MDB"));
    QVERIFY(QFileInfo(file).isFile());
    // Canonical paths ignore differences in spelling, such as a doubled separator or a link. They
    // are empty for a missing file, so the isFile check above is needed to keep two empty paths
    // from passing as equal.
    QCOMPARE(QFileInfo(dataSourceFile()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    QVERIFY(Startup.DatabaseOK);
    QCOMPARE(Company.SysSettings.ID, 1);
    QCOMPARE(QFileInfo(dba::DBAConnection->DefaultDatabase()).canonicalFilePath(),
             QFileInfo(file).canonicalFilePath());
    // A new database settles only one of the three flags; the other two wait for the output folder
    // and the company details.
    QVERIFY(!Startup.CompanySettingsOK && !Startup.PublishOK);
    QVERIFY2(p->messages().isEmpty(), qPrintable(p->messages().join(QLatin1Char('|'))));
}

void TestWizardSteps::newDatabaseNotMade_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << false << "Error 76 (Path not found";
    QTest::newRow("overwrite declined") << true << "An V.O.R.N. database already exists";
}

void TestWizardSteps::newDatabaseNotMade()
{
    QFETCH(bool, existing);
    QFETCH(QString, message);
    ScopedScriptedPrompter p;
    // Declines the overwrite question in the second row. In the first row the one message is the
    // path error.
    p->answers.push_back(platform::Answer::No);
    QTemporaryDir dir;
    // This subfolder is never created, which gives the "Path not found" row.
    QString folder = dir.filePath(QStringLiteral("nowhere"));
    if (existing) {
        folder = dir.path();
        QFile f(dir.filePath(QStringLiteral("VORN.MDB")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Set beforehand, so the check below proves that the failed step clears the flag and does not
    // merely leave it false.
    Startup.DatabaseOK = true;
    QCOMPARE(CreateDatabaseIn(folder), DatabaseStep::NotMade);
    QVERIFY(!Startup.DatabaseOK);
    QCOMPARE(p->messages().size(), 1);
    QVERIFY2(p->messages().first().startsWith(message), qPrintable(p->messages().first()));
    // After the refusal the file must still hold the three bytes "old", so nothing was written
    // over it before the question was answered.
    if (existing) {
        QFile f(dir.filePath(QStringLiteral("VORN.MDB")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
}

void TestWizardSteps::existingDatabase()
{
    ScopedScriptedPrompter p;
    testsupport::TemplateCopy db(false);
    // Letters outside ASCII check that the text comes through the connection into memory
    // unchanged.
    db.exec(QStringLiteral("UPDATE [System Settings] SET [Company Name] = 'Acme Łódź' WHERE ID = 1"));
    QVERIFY(DatabaseFileFound(db.folder()));
    QCOMPARE(ConnectDatabaseIn(db.folder()), DatabaseStep::Opened);
    QVERIFY(Startup.DatabaseOK);
    QCOMPARE(Company.SysSettings.CompanyName, QStringLiteral("Acme Łódź"));
    QCOMPARE(QFileInfo(dataSourceFile()).canonicalFilePath(), QFileInfo(db.path()).canonicalFilePath());
    QVERIFY(p->messages().isEmpty());
}

void TestWizardSteps::existingDatabaseDoesNotOpen()
{
    // A file of the right name that is no database of this system.
    ScopedScriptedPrompter p;
    QTemporaryDir dir;
    QVERIFY(testsupport::WriteFile(dir.filePath(QStringLiteral("VORN.MDB")), "not a database"));
    // A marker value: a failed open must leave the settings in memory as they were.
    Company.SysSettings.CompanyName = QStringLiteral("kept");
    Startup.DatabaseOK = true;
    // The file exists under the right name, so the step gets as far as opening it. That is why the
    // result is NotOpened and not the NoDataSource of a missing file.
    QCOMPARE(ConnectDatabaseIn(dir.path()), DatabaseStep::NotOpened);
    QVERIFY(!Startup.DatabaseOK);
    QCOMPARE(Company.SysSettings.CompanyName, QStringLiteral("kept"));
    QCOMPARE(p->messages().size(), 1);
    QVERIFY(p->messages().first().startsWith(QLatin1String("VORN could not open the database:")));
}

void TestWizardSteps::existingDatabaseMissing()
{
    ScopedScriptedPrompter p;
    QTemporaryDir dir;
    QVERIFY(!DatabaseFileFound(dir.path()));
    // A null path counts as not found and does not fall back to the current folder.
    QVERIFY(!DatabaseFileFound(QString()));
    // A missing file gives the same result as a data source that could not be written; only the
    // message tells the two apart.
    QCOMPARE(ConnectDatabaseIn(dir.path()), DatabaseStep::NoDataSource);
    QVERIFY(!Startup.DatabaseOK);
    QCOMPARE(p->messages(), QStringList{QStringLiteral("Database file doesn't exist!")});
}

void TestWizardSteps::dataSourceNotWritten()
{
    // Neither list of data sources can be written.
    const QByteArray sys = qgetenv("ODBCSYSINI");
    const QByteArray user = qgetenv("ODBCINI");
    // Nothing can be created under /proc, not even by root, so the write fails whichever user runs
    // the test.
    qputenv("ODBCSYSINI", "/proc/vorn-none");
    qputenv("ODBCINI", "/proc/vorn-none/odbc.ini");
    ScopedScriptedPrompter p;
    testsupport::TemplateCopy db(false);
    const DatabaseStep step = ConnectDatabaseIn(db.folder());
    // Restored before the first check, because a failing QCOMPARE returns at once and would leave
    // the later tests with unusable paths.
    qputenv("ODBCSYSINI", sys);
    qputenv("ODBCINI", user);
    QCOMPARE(step, DatabaseStep::NoDataSource);
    QVERIFY(!Startup.DatabaseOK);
    QCOMPARE(p->messages().size(), 1);
    QVERIFY(p->messages().first().startsWith(
        QLatin1String("VORN could not set up the ODBC data source \"VORN\"")));
}

void TestWizardSteps::outputFolder()
{
    ScopedScriptedPrompter p;
    testsupport::TemplateCopy db;
    // The folder step works on the record in memory, so the row is loaded first.
    Company.SysSettings.ID = 1;
    QVERIFY(dba::GetSystemSettings(Company.SysSettings));
    // The list holds pointers to the live flags. Clearing them here means that each one found true
    // below was set by SetPublishFolder.
    for (bool* flag : publish::AllRepublishFlags())
        *flag = false;
    QTemporaryDir out;
    // The folder is stored as the user chose it, letter case included.
    const QString folder = out.filePath(QStringLiteral("Quality Site"));
    QVERIFY(QDir().mkpath(folder));
    SetPublishFolder(folder);
    QVERIFY(Startup.PublishOK);
    QCOMPARE(stored(QStringLiteral("OnLine Files")), folder);
    // The step does more than store the path: it also prepares the folder, here with its css
    // subfolder.
    QVERIFY(QFileInfo(folder + QStringLiteral("/css")).isDir());
    for (bool* flag : publish::AllRepublishFlags())
        QVERIFY(*flag);
    QVERIFY2(p->messages().isEmpty(), qPrintable(p->messages().join(QLatin1Char('|'))));
}

void TestWizardSteps::companyDetails()
{
    testsupport::TemplateCopy db;
    // An earlier page's folder, and a column no page shows holding a Null.
    db.exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '/srv/site', [PublishURL] = NULL"));
    Company.SysSettings.ID = 1;
    QVERIFY(dba::GetSystemSettings(Company.SysSettings));
    // The apostrophe, the ampersand and the line break have to reach the database unchanged; the
    // fifth value is left null.
    CompanyDetails d{QStringLiteral("Ann"), QStringLiteral("O'Neil & Sons"),
                     QStringLiteral("1 High St\r\nTown"), QStringLiteral("a@b.example"),
                     QString(), QStringLiteral("0123")};
    SaveCompanyDetails(d);
    QVERIFY(Startup.CompanySettingsOK);
    QCOMPARE(stored(QStringLiteral("Company Name")), QStringLiteral("O'Neil & Sons"));
    QCOMPARE(stored(QStringLiteral("Address")), QStringLiteral("1 High St\r\nTown"));
    QCOMPARE(stored(QStringLiteral("Fax Number")), QStringLiteral("0123"));
    // Only what the page changed is written: what an earlier page set stays,
    // and so does what no page shows.
    QCOMPARE(stored(QStringLiteral("OnLine Files")), QStringLiteral("/srv/site"));
    // quote() gives the word NULL for a Null but '' for empty text, so this tells a Null that was
    // kept from one turned into a blank.
    QCOMPARE(db.scalar(QStringLiteral("SELECT quote([PublishURL]) FROM [System Settings]")), QStringLiteral("NULL"));
    // Turns the record back into page values, so the two fields not read with stored() are checked
    // through memory.
    const CompanyDetails back = CompanyDetailsOf(Company.SysSettings);
    QCOMPARE(back.Contact, d.Contact);
    QCOMPARE(back.EmailAddress, d.EmailAddress);
}

// Each step's save under another user's write lock leaves the settings
// held in memory and the status flags as the database holds them, and says
// so; the same step saves once the lock is gone.
void TestWizardSteps::stepsUnderALockKeepMemoryAsStored()
{
    ScopedScriptedPrompter p;
    testsupport::TemplateCopy db;
    Company.SysSettings.ID = 1;
    QVERIFY(dba::GetSystemSettings(Company.SysSettings));
    // A copy and not a reference, so it keeps the old values whatever the steps do to the record.
    const dba::SystemSettingsRecord before = Company.SysSettings;
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("Site"));
    QVERIFY(QDir().mkpath(folder));
    const CompanyDetails d{QStringLiteral("Ann"), QStringLiteral("Sons"), QStringLiteral("1 High St"),
                           QStringLiteral("a@b.example"), QString(), QString()};
    {
        // The lock lasts for this block only; the checks after it run on a free database.
        testsupport::SpoiltDatabase lock(QStringLiteral("write-locked"), db.path());
        QVERIFY(lock.ok());
        QVERIFY(!SetPublishFolder(folder));
        QVERIFY(!SaveCompanyDetails(d));
        // One message for each refused save, and no other.
        QCOMPARE(p->messages(), QStringList(2, QString(dba::AnotherUserIsWriting)));
        QCOMPARE(Company.SysSettings.OnLineFiles, before.OnLineFiles);
        QCOMPARE(Company.SysSettings.CompanyName, before.CompanyName);
        QVERIFY(!Startup.PublishOK && !Startup.CompanySettingsOK);
        // A folder that was not saved must not mark pages for republishing either.
        QVERIFY(!publish::RepublishFlags.RepublishProcesses);
    }
    // Read once the lock is gone, to show that the refused saves left nothing behind in the row.
    QCOMPARE(stored(QStringLiteral("OnLine Files")), before.OnLineFiles);
    QCOMPARE(stored(QStringLiteral("Company Name")), before.CompanyName);
    QVERIFY(SetPublishFolder(folder));
    QVERIFY(SaveCompanyDetails(d));
    // Still the two from the locked saves: the repeated steps succeed without a message.
    QCOMPARE(p->messages().size(), 2);
    QCOMPARE(stored(QStringLiteral("OnLine Files")), folder);
    QCOMPARE(Company.SysSettings.OnLineFiles, folder);
    QCOMPARE(stored(QStringLiteral("Company Name")), QStringLiteral("Sons"));
    QVERIFY(Startup.PublishOK && Startup.CompanySettingsOK);
}

// As the pages themselves are not involved, a main without a GUI application object is enough.
QTEST_GUILESS_MAIN(TestWizardSteps)
#include "tst_wizstartup_steps.moc"
