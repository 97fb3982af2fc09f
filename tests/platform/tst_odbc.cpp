// Data sources in real unixODBC files: written, re-pointed, removed, and read
// by the driver manager as by the program.
#include "platform/odbc.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace platform;

class TestOdbc : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots; the paths they build start from the folder
    // kept in home_.
    void initTestCase() { home_ = testsupport::IsolateEnvironment(); }
    void init();
    void filesFollowTheEnvironment();
    void writeAndRepoint_data();
    void writeAndRepoint();
    void userSourceHidesSystemSource();
    void isqlReadsTheUserSource();
    void refusesWhatWouldBreakTheFile_data();
    void refusesWhatWouldBreakTheFile();
private:
    QString home_;
};

// Qt Test calls this before each test function and again before each data row, so both names are
// removed from the files then in force. The results are not checked, because a name need not be
// there.
void TestOdbc::init()
{
    for (const char* dsn : {"VORN", "Other"}) {
        RemoveDataSource(QLatin1String(dsn), DsnScope::User);
        RemoveDataSource(QLatin1String(dsn), DsnScope::System);
    }
}

void TestOdbc::filesFollowTheEnvironment()
{
    QCOMPARE(DataSourceFile(DsnScope::User), home_ + QStringLiteral("/odbc/odbc.ini"));
    // Under the isolated environment both scopes resolve to one file. Tests that must tell the two
    // lists apart therefore point ODBCINI at a second file first, and put it back at their end.
    QCOMPARE(DataSourceFile(DsnScope::System), home_ + QStringLiteral("/odbc/odbc.ini"));
}

void TestOdbc::writeAndRepoint_data()
{
    QTest::addColumn<bool>("user");
    QTest::newRow("system list") << false;
    QTest::newRow("user list") << true;
}

void TestOdbc::writeAndRepoint()
{
    QFETCH(bool, user);
    // Separate files for the two lists, as on a real machine.
    qputenv("ODBCINI", (home_ + QStringLiteral("/user.odbc.ini")).toLocal8Bit());
    const DsnScope scope = user ? DsnScope::User : DsnScope::System;
    // The list not written to, looked up below to show that an entry goes only where its scope
    // says.
    const DsnScope other = user ? DsnScope::System : DsnScope::User;
    QString why;
    QVERIFY2(WriteDataSource("VORN", "SQLite3", "/data/a/VORN.MDB", "Tavrin Database", scope, &why),
             qPrintable(why));
    QVERIFY(WriteDataSource("Other", "SQLite3", "/data/o.db", QString(), scope));
    DataSource ds = LookupDataSource("VORN", scope);
    QVERIFY(ds.exists);
    QCOMPARE(ds.driver, QStringLiteral("SQLite3"));
    QCOMPARE(ds.database, QStringLiteral("/data/a/VORN.MDB"));
    // Only the driver's name was written, so the library path has to be found from that name; the
    // driver must be registered as SQLite3 where the test runs.
    QVERIFY(ds.driverPath.contains(QStringLiteral("sqlite3odbc")));
    QVERIFY(ds.isSqlite());
    QVERIFY(!LookupDataSource("VORN", other).exists);

    // Writing an existing name again replaces its database, here a/VORN.MDB by b/VORN.MDB. The
    // lookups that follow give no scope and so have to find the entry in whichever list this row
    // uses.
    QVERIFY(WriteDataSource("VORN", "SQLite3", "/data/b/VORN.MDB", "Tavrin Database", scope));
    QCOMPARE(LookupDataSource("VORN").database, QStringLiteral("/data/b/VORN.MDB"));
    // Re-pointing one source leaves its neighbour alone.
    QCOMPARE(LookupDataSource("Other").database, QStringLiteral("/data/o.db"));

    QVERIFY(RemoveDataSource("VORN", scope));
    QVERIFY(!LookupDataSource("VORN").exists);
    QVERIFY(LookupDataSource("Other").exists);
    qputenv("ODBCINI", (home_ + QStringLiteral("/odbc/odbc.ini")).toLocal8Bit());
}

// One name stands in both lists with different paths. A lookup without a scope gives the user's
// entry, one with a scope reads that list alone, and removing the user's entry brings the system's
// back into view.
void TestOdbc::userSourceHidesSystemSource()
{
    qputenv("ODBCINI", (home_ + QStringLiteral("/user.odbc.ini")).toLocal8Bit());
    QVERIFY(WriteDataSource("VORN", "SQLite3", "/data/system.db", QString(), DsnScope::System));
    QVERIFY(WriteDataSource("VORN", "SQLite3", "/data/user.db", QString(), DsnScope::User));
    QCOMPARE(LookupDataSource("VORN").database, QStringLiteral("/data/user.db"));
    QCOMPARE(LookupDataSource("VORN", DsnScope::System).database, QStringLiteral("/data/system.db"));
    RemoveDataSource("VORN", DsnScope::User);
    QCOMPARE(LookupDataSource("VORN").database, QStringLiteral("/data/system.db"));
    qputenv("ODBCINI", (home_ + QStringLiteral("/odbc/odbc.ini")).toLocal8Bit());
}

void TestOdbc::isqlReadsTheUserSource()
{
    qputenv("ODBCINI", (home_ + QStringLiteral("/user.odbc.ini")).toLocal8Bit());
    testsupport::TemplateCopy db(false);
    // A value set only in this copy: finding it in isql's output proves that the driver manager
    // followed the written source to this very database.
    db.exec(QStringLiteral("UPDATE [System Settings] SET [Company Name] = 'User Source Ltd'"));
    QVERIFY(WriteDataSource("VORN", "SQLite3", db.path(), QString(), DsnScope::User));
    QProcess isql;
    isql.start(QStringLiteral("isql"), {QStringLiteral("VORN"), QStringLiteral("-b")});
    QVERIFY(isql.waitForStarted(testmain::HangMs));
    isql.write("SELECT [Company Name] FROM [System Settings];\n");
    // End of input is what makes isql finish after the query; with the channel left open, the wait
    // below would run to its limit.
    isql.closeWriteChannel();
    QVERIFY(testsupport::WaitToEnd(isql));
    const QString out = QString::fromUtf8(isql.readAll());
    QVERIFY2(out.contains(QStringLiteral("User Source Ltd")), qPrintable(out));
    qputenv("ODBCINI", (home_ + QStringLiteral("/odbc/odbc.ini")).toLocal8Bit());
}

void TestOdbc::refusesWhatWouldBreakTheFile_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("database");
    QTest::newRow("empty name") << "" << "/data/x.db";
    QTest::newRow("bracket in name") << "VORN]" << "/data/x.db";
    // Written as it stands, this path would end its own line and open a new section, so the file
    // would gain a source named Evil. The test looks for that name after each refusal.
    QTest::newRow("line break in path") << "VORN" << "/data/x.db\n[Evil]\nDriver=x";
    // Forty letters exceed the 32 that ODBC allows for a data source name.
    QTest::newRow("name too long") << QString(40, QLatin1Char('V')) << "/data/x.db";
}

void TestOdbc::refusesWhatWouldBreakTheFile()
{
    QFETCH(QString, dsn);
    QFETCH(QString, database);
    QString why;
    // A refusal has to return false and also fill in the reason.
    QVERIFY(!WriteDataSource(dsn, "SQLite3", database, QString(), DsnScope::System, &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!LookupDataSource("Evil").exists);
}

QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_odbc.moc"
