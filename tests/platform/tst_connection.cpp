// Opening the database and saving several rows at once, all of them or none:
// on the SQLite connection and through Qt's ODBC driver, as a data source of
// any other driver opens.
#include "platform/database.h"
#include "platform/odbc.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using platform::Connection;
using platform::DbError;
using platform::Transaction;

namespace {

const char* const kDriverLibrary = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

QString insertGroup(const QString& name, int id = 0)
{
    if (id > 0)
        return QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name]) VALUES (%1, '%2')")
            .arg(id)
            .arg(name);
    return QStringLiteral("INSERT INTO [Groups] ([Group Name]) VALUES ('%1')").arg(name);
}

int firstValue(Connection& conn, const QString& sql)
{
    return conn.OpenRecordset(sql)->Value(0).toInt();
}

// A template copy and a connection to it, opened as a file or as a data source
// whose driver the layer does not take for SQLite.
class Fixture {
public:
    Fixture(bool odbc, const QString& driver)
    {
        if (odbc) {
            QString why;
            if (!platform::WriteDataSource(QStringLiteral("Plain"), driver, file.path(), QString(),
                                           platform::DsnScope::User, &why))
                throw std::runtime_error(why.toStdString());
            conn.Open(QStringLiteral("DSN=Plain"), QString());
        } else {
            conn.Open(QStringLiteral("DBQ=") + file.path(), QString());
        }
    }
    // What another connection sees: the committed rows only.
    int committed(const QString& group) const
    {
        return file.scalar(QStringLiteral("SELECT COUNT(*) FROM [Groups] WHERE [Group Name] = '%1'")
                               .arg(group))
            .toInt();
    }
    // What this connection sees, its own open transaction included.
    int visible(const QString& group)
    {
        return firstValue(
            conn, QStringLiteral("SELECT COUNT(*) FROM [Groups] WHERE [Group Name] = '%1'").arg(group));
    }
    // The connection is back to writing row by row: a plain write is committed at once.
    bool writesAutonomously()
    {
        conn.Execute(insertGroup(QStringLiteral("afterwards")));
        return committed(QStringLiteral("afterwards")) == 1;
    }

    testsupport::TemplateCopy file{false};
    Connection conn;
};

void addDriverColumn() { QTest::addColumn<bool>("odbc"); }

template <class F>
void forEachDriver(F addRow)
{
    for (bool odbc : {false, true})
        addRow(odbc, odbc ? "odbc data source" : "sqlite file");
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sqliteOpeningsFoldCase_data();
    void sqliteOpeningsFoldCase();
    void odbcDataSourceOpens_data();
    void odbcDataSourceOpens();
    void commitWritesEveryRow_data();
    void commitWritesEveryRow();
    void leavingWithoutCommitWritesNothing_data();
    void leavingWithoutCommitWritesNothing();
    void nestedGuardsShareOneTransaction_data();
    void nestedGuardsShareOneTransaction();
    void failedCommitIsReported_data();
    void failedCommitIsReported();
    void keptResultsServeRepeatedReads();
    void ownWritesAndTransactionsForgetKeptResults();
    void keptResultsReadOnceAreLetGo();
    void columnsFoundByNameInAnyOrder();
    void keptStatementFollowsAViewMadeAgain();
    void readsAnswerAsTheDriverDoes_data();
    void readsAnswerAsTheDriverDoes();

private:
    QString driver_;
};

void TestConnection::initTestCase()
{
    const QString home = testsupport::IsolateEnvironment();
    // The SQLite ODBC driver under a name that does not say SQLite, so the layer
    // opens the data source through Qt's ODBC driver.
    QDir(home).mkpath(QStringLiteral("drivers"));
    driver_ = home + QStringLiteral("/drivers/libplainodbc.so");
    QVERIFY(QFile::link(QLatin1String(kDriverLibrary), driver_));
}

void TestConnection::sqliteOpeningsFoldCase_data()
{
    QTest::addColumn<QString>("connection");
    QTest::newRow("DBQ") << "DBQ=%1";
    QTest::newRow("Database") << "Database=%1";
    QTest::newRow("bare path") << "%1";
    QTest::newRow("SQLite data source") << "DSN=VORN";
}

void TestConnection::sqliteOpeningsFoldCase()
{
    QFETCH(QString, connection);
    testsupport::TemplateCopy file(false);
    QVERIFY(platform::WriteDataSource(QStringLiteral("VORN"), QStringLiteral("SQLite3"),
                                      file.path(), QString(), platform::DsnScope::User));
    file.exec(QStringLiteral("INSERT INTO [Groups] ([Group Name]) VALUES ('Qualität')"));
    Connection conn;
    conn.Open(QString(connection).replace(QLatin1String("%1"), file.path()), QString());
    QCOMPARE(firstValue(conn, QStringLiteral("SELECT COUNT(*) FROM [Groups] "
                                             "WHERE [Group Name] = 'QUALITÄT'")),
             1);
}

void TestConnection::odbcDataSourceOpens_data()
{
    QTest::addColumn<QString>("connection");
    QTest::newRow("name alone") << "DSN=Plain";
    QTest::newRow("name first") << "DSN=Plain;UID=someone";
    QTest::newRow("name later") << "uid=someone; dsn=Plain";
}

void TestConnection::odbcDataSourceOpens()
{
    QFETCH(QString, connection);
    testsupport::TemplateCopy file(false);
    QVERIFY(platform::WriteDataSource(QStringLiteral("Plain"), driver_, file.path(), QString(),
                                      platform::DsnScope::User));
    Connection conn;
    conn.Open(connection, QString());
    QCOMPARE(conn.DefaultDatabase(), QStringLiteral("Plain"));
    QCOMPARE(firstValue(conn, QStringLiteral("SELECT COUNT(*) FROM [System Settings]")), 1);
}

void TestConnection::commitWritesEveryRow_data()
{
    addDriverColumn();
    forEachDriver([](bool odbc, const char* name) { QTest::newRow(name) << odbc; });
}

void TestConnection::commitWritesEveryRow()
{
    QFETCH(bool, odbc);
    Fixture db(odbc, driver_);
    Transaction tx(db.conn);
    db.conn.Execute(insertGroup(QStringLiteral("first")));
    db.conn.Execute(insertGroup(QStringLiteral("second")));
    QCOMPARE(db.committed(QStringLiteral("first")), 0);
    tx.Commit();
    QCOMPARE(db.committed(QStringLiteral("first")), 1);
    QCOMPARE(db.committed(QStringLiteral("second")), 1);
    // A guard commits once.
    QVERIFY_THROWS_EXCEPTION(DbError, tx.Commit());
    QVERIFY(db.writesAutonomously());
}

void TestConnection::leavingWithoutCommitWritesNothing_data()
{
    addDriverColumn();
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("second");
    forEachDriver([](bool odbc, const char* driver) {
        QTest::addRow("%s, constraint violation", driver)
            << odbc << "fail" << insertGroup(QStringLiteral("second"), 9001);
        QTest::addRow("%s, missing table", driver)
            << odbc << "fail" << QStringLiteral("INSERT INTO [No Such Table] ([x]) VALUES (1)");
        QTest::addRow("%s, exception between writes", driver) << odbc << "throw" << QString();
        QTest::addRow("%s, early return", driver) << odbc << "return" << QString();
    });
}

void TestConnection::leavingWithoutCommitWritesNothing()
{
    QFETCH(bool, odbc);
    QFETCH(QString, how);
    QFETCH(QString, second);
    Fixture db(odbc, driver_);
    auto save = [&]() -> bool {
        Transaction tx(db.conn);
        db.conn.Execute(insertGroup(QStringLiteral("first"), 9001));
        if (how == QLatin1String("return"))
            return false;
        if (how == QLatin1String("throw"))
            throw std::runtime_error("stopped between the writes");
        db.conn.Execute(second);
        tx.Commit();
        return true;
    };
    if (how == QLatin1String("fail"))
        QVERIFY_THROWS_EXCEPTION(DbError, save());
    else if (how == QLatin1String("throw"))
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, save());
    else
        QVERIFY(!save());
    QCOMPARE(db.visible(QStringLiteral("first")), 0);
    QCOMPARE(db.committed(QStringLiteral("first")), 0);
    QVERIFY(db.writesAutonomously());
}

void TestConnection::nestedGuardsShareOneTransaction_data()
{
    addDriverColumn();
    QTest::addColumn<bool>("innerCommits");
    QTest::addColumn<bool>("outerCommits");
    QTest::addColumn<bool>("written");
    forEachDriver([](bool odbc, const char* driver) {
        QTest::addRow("%s, both commit", driver) << odbc << true << true << true;
        QTest::addRow("%s, inner leaves without commit", driver) << odbc << false << true << false;
        QTest::addRow("%s, outer leaves without commit", driver) << odbc << true << false << false;
    });
}

void TestConnection::nestedGuardsShareOneTransaction()
{
    QFETCH(bool, odbc);
    QFETCH(bool, innerCommits);
    QFETCH(bool, outerCommits);
    QFETCH(bool, written);
    Fixture db(odbc, driver_);
    {
        Transaction outer(db.conn);
        db.conn.Execute(insertGroup(QStringLiteral("outer")));
        {
            Transaction inner(db.conn);
            db.conn.Execute(insertGroup(QStringLiteral("inner")));
            if (innerCommits)
                inner.Commit();
        }
        // Only the outermost guard writes.
        QCOMPARE(db.committed(QStringLiteral("inner")), 0);
        if (outerCommits) {
            if (written)
                outer.Commit();
            else
                QVERIFY_THROWS_EXCEPTION(DbError, outer.Commit());
        }
    }
    QCOMPARE(db.committed(QStringLiteral("outer")), written ? 1 : 0);
    QCOMPARE(db.committed(QStringLiteral("inner")), written ? 1 : 0);
    QCOMPARE(db.visible(QStringLiteral("inner")), written ? 1 : 0);
    // A failed transaction does not fail the next one.
    Transaction next(db.conn);
    db.conn.Execute(insertGroup(QStringLiteral("next")));
    next.Commit();
    QCOMPARE(db.committed(QStringLiteral("next")), 1);
}

void TestConnection::failedCommitIsReported_data()
{
    addDriverColumn();
    QTest::addColumn<QString>("cause");
    forEachDriver([](bool odbc, const char* driver) {
        QTest::addRow("%s, deferred constraint", driver) << odbc << "constraint";
        QTest::addRow("%s, connection closed", driver) << odbc << "closed";
    });
}

void TestConnection::failedCommitIsReported()
{
    QFETCH(bool, odbc);
    QFETCH(QString, cause);
    Fixture db(odbc, driver_);
    if (cause == QLatin1String("constraint")) {
        // A deferred foreign key is checked by the commit itself.
        db.file.exec(QStringLiteral("CREATE TABLE [Parent] ([ID] INTEGER PRIMARY KEY)"));
        db.file.exec(QStringLiteral("CREATE TABLE [Child] ([Parent ID] INTEGER REFERENCES "
                                    "[Parent] ([ID]) DEFERRABLE INITIALLY DEFERRED)"));
        db.conn.Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    {
        Transaction tx(db.conn);
        db.conn.Execute(insertGroup(QStringLiteral("first")));
        if (cause == QLatin1String("constraint"))
            db.conn.Execute(QStringLiteral("INSERT INTO [Child] ([Parent ID]) VALUES (7)"));
        else
            db.conn.Close();
        QVERIFY_THROWS_EXCEPTION(DbError, tx.Commit());
    }
    QCOMPARE(db.committed(QStringLiteral("first")), 0);
    if (!db.conn.IsOpen())
        db.conn.Open(db.conn.ConnectionString(), QString());
    QCOMPARE(db.visible(QStringLiteral("first")), 0);
    QVERIFY(db.writesAutonomously());
}

// While a cache lives, a read asked again is answered from the rows it
// returned; another program's write shows once the cache is gone.
void TestConnection::keptResultsServeRepeatedReads()
{
    Fixture db(false, driver_);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM [Groups] WHERE [Group Name] = 'kept';");
    const QString byName = QStringLiteral("SELECT [Group Name] FROM [Groups] WHERE [Group Name] = ?");
    {
        platform::QueryCache cache(&db.conn);
        QCOMPARE(firstValue(db.conn, count), 0);
        QCOMPARE(db.conn.OpenRecordset(byName, {QStringLiteral("kept")})->RecordCount(), 0);
        db.file.exec(insertGroup(QStringLiteral("kept")));
        QCOMPARE(firstValue(db.conn, count), 0);
        QCOMPARE(db.conn.OpenRecordset(byName, {QStringLiteral("kept")})->RecordCount(), 0);
        // Other bound values are another question.
        QCOMPARE(db.conn.OpenRecordset(byName, {QStringLiteral("KEPT")})->RecordCount(), 1);

        // Each answer has its own position in the shared rows.
        db.file.exec(insertGroup(QStringLiteral("second")));
        const QString all =
            QStringLiteral("SELECT [Group Name] FROM [Groups] WHERE [Group Name] IN ('kept', 'second') ORDER BY 1");
        const auto first = db.conn.OpenRecordset(all);
        QCOMPARE(first->RecordCount(), 2);
        first->MoveNext();
        const auto second = db.conn.OpenRecordset(all);
        QVERIFY(!second->Eof());
        QCOMPARE(second->Value(0), db.conn.OpenRecordset(all)->Value(0));
        second->Close();
        QCOMPARE(db.conn.OpenRecordset(all)->RecordCount(), 2);

        // What is read while results are not kept is asked anew each time,
        // and what was kept before still answers.
        const QString fresh = QStringLiteral("SELECT COUNT(*) FROM [Groups] WHERE [Group Name] = 'fresh';");
        {
            platform::ResultsNotKept once(&db.conn);
            QCOMPARE(firstValue(db.conn, fresh), 0);
            QCOMPARE(firstValue(db.conn, count), 0);
        }
        db.file.exec(insertGroup(QStringLiteral("fresh")));
        QCOMPARE(firstValue(db.conn, fresh), 1);
        QCOMPARE(firstValue(db.conn, fresh), 1);

        // A result that holds a long text is not kept (each statement
        // would keep a copy of it): it is asked anew, a short one is kept.
        const QString withText =
            QStringLiteral("SELECT COUNT(*), ? FROM [Groups] WHERE [Group Name] = 'text';");
        const QString longText(300 * 1024, QLatin1Char('x'));
        const QString shortText(100, QLatin1Char('x'));
        QCOMPARE(db.conn.OpenRecordset(withText, {longText})->Value(0).toInt(), 0);
        QCOMPARE(db.conn.OpenRecordset(withText, {shortText})->Value(0).toInt(), 0);
        db.file.exec(insertGroup(QStringLiteral("text")));
        const auto again = db.conn.OpenRecordset(withText, {longText});
        QCOMPARE(again->Value(0).toInt(), 1);
        QCOMPARE(again->Value(1).toString(), longText);
        QCOMPARE(db.conn.OpenRecordset(withText, {shortText})->Value(0).toInt(), 0);
    }
    QCOMPARE(firstValue(db.conn, count), 1);
}

// A part of a run that is done lets go of the results nobody asked for
// again, and keeps the rest as they were; each must be asked again before
// the next such call to stay.
void TestConnection::keptResultsReadOnceAreLetGo()
{
    Fixture db(false, driver_);
    const QString again = QStringLiteral("SELECT COUNT(*) FROM [Groups] WHERE [Group Name] = 'again';");
    const QString once = QStringLiteral("SELECT COUNT(*) FROM [Groups] WHERE [Group Name] = 'once';");
    platform::QueryCache cache(&db.conn);
    const auto first = db.conn.OpenRecordset(again);
    QCOMPARE(firstValue(db.conn, again), 0);
    QCOMPARE(firstValue(db.conn, once), 0);
    db.file.exec(insertGroup(QStringLiteral("again")));
    db.file.exec(insertGroup(QStringLiteral("once")));
    const quint64 changes = db.conn.ChangeCount();

    cache.KeepOnlyReadAgain();
    QVERIFY(db.conn.OpenRecordset(again)->SameRows(*first));
    QCOMPARE(firstValue(db.conn, again), 0);
    QCOMPARE(firstValue(db.conn, once), 1);
    // Nothing was written: what the connection returned still holds.
    QCOMPARE(db.conn.ChangeCount(), changes);

    // Asked again since the last call, both stay; not asked, both go.
    QCOMPARE(firstValue(db.conn, once), 1);
    cache.KeepOnlyReadAgain();
    db.file.exec(insertGroup(QStringLiteral("again")));
    db.file.exec(insertGroup(QStringLiteral("once")));
    QCOMPARE(firstValue(db.conn, again), 0);
    QCOMPARE(firstValue(db.conn, once), 1);
    cache.KeepOnlyReadAgain();
    cache.KeepOnlyReadAgain();
    QCOMPARE(firstValue(db.conn, again), 2);
    QCOMPARE(firstValue(db.conn, once), 2);
}

void TestConnection::ownWritesAndTransactionsForgetKeptResults()
{
    Fixture db(false, driver_);
    platform::QueryCache cache(&db.conn);
    QCOMPARE(db.visible(QStringLiteral("mine")), 0);
    db.conn.Execute(insertGroup(QStringLiteral("mine")));
    QCOMPARE(db.visible(QStringLiteral("mine")), 1);

    // Rows read inside a transaction that is rolled back are not kept.
    {
        Transaction tx(db.conn);
        db.conn.Execute(insertGroup(QStringLiteral("undone")));
        QCOMPARE(db.visible(QStringLiteral("undone")), 1);
    }
    QCOMPARE(db.visible(QStringLiteral("undone")), 0);

    // A write inside a transaction forgets what was read before it.
    QCOMPARE(db.visible(QStringLiteral("later")), 0);
    {
        Transaction tx(db.conn);
        db.conn.Execute(insertGroup(QStringLiteral("later")));
        tx.Commit();
    }
    QCOMPARE(db.visible(QStringLiteral("later")), 1);
}

// A name finds its first column, whatever was asked before.
void TestConnection::columnsFoundByNameInAnyOrder()
{
    const platform::Recordset plain({"ID", "Name", "Date"}, {{1, "a", "d"}});
    for (const auto& [name, index] : {std::pair{"id", 0}, {"NAME", 1}, {"Date", 2}, {"ID", 0}, {"Date", 2},
                                      {"Name", 1}, {"Nothing", -1}, {"ID", 0}})
        QCOMPARE(plain.FieldIndex(QString::fromLatin1(name)), index);
    // Two columns of one name: the first is the one meant.
    const platform::Recordset joined({"ID", "Name", "id"}, {{1, "a", 2}});
    QCOMPARE(joined.FieldIndex(QStringLiteral("Name")), 1);
    QCOMPARE(joined.FieldIndex(QStringLiteral("ID")), 0);
    QCOMPARE(joined.Value(QStringLiteral("id")).toInt(), 1);
}

// Another program makes a view again with its columns in another order (and
// as many of them): a statement kept from before reads each value under its
// own name.
void TestConnection::keptStatementFollowsAViewMadeAgain()
{
    Fixture db(false, driver_);
    db.file.exec(insertGroup(QStringLiteral("Welding"), 41));
    const QString sql = QStringLiteral("SELECT * FROM [Turned] WHERE [ID] = 41");
    for (const QString& columns : {QStringLiteral("[ID], [Group Name]"), QStringLiteral("[Group Name], [ID]"),
                                  QStringLiteral("[ID], [Group Name]")}) {
        db.file.exec(QStringLiteral("DROP VIEW IF EXISTS [Turned]"));
        db.file.exec(QStringLiteral("CREATE VIEW [Turned] AS SELECT %1 FROM [Groups]").arg(columns));
        for (int pass = 0; pass < 2; ++pass) {
            const auto rs = db.conn.OpenRecordset(sql);
            QVERIFY(!rs->Eof());
            QCOMPARE(rs->Value(QStringLiteral("ID")).toInt(), 41);
            QCOMPARE(rs->Value(QStringLiteral("Group Name")).toString(), QStringLiteral("Welding"));
            QCOMPARE(QLatin1Char('[') + rs->FieldName(0) + QLatin1Char(']'), columns.section(QLatin1Char(','), 0, 0));
        }
    }
}

// Statements that read are run on SQLite directly, kept prepared and with the
// values of their conditions bound: each must still answer, column names,
// types and Nulls included, exactly as Qt's own SQLite driver answers it.
void TestConnection::readsAnswerAsTheDriverDoes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    const QString order = QStringLiteral(" ORDER BY [ID]");
    QTest::newRow("empty text is not Null")
        << QStringLiteral("SELECT [ID], [Group Name] FROM [Groups] WHERE [Group Name] = ''") + order << QVariantList();
    QTest::newRow("apostrophe doubled")
        << QStringLiteral("SELECT * FROM [Groups] WHERE [Group Name] = 'O''Brien'") << QVariantList();
    QTest::newRow("other value, same shape")
        << QStringLiteral("SELECT * FROM [Groups] WHERE [Group Name] = 'Łódź'") << QVariantList();
    QTest::newRow("numbers compared")
        << QStringLiteral("SELECT [ID], [Group Type] FROM [Groups] WHERE [ID] >= 2 AND [ID]<>3") + order << QVariantList();
    QTest::newRow("column named by its expression")
        << QStringLiteral("SELECT [ID] = 1, 'a' AS \"quoted\" FROM [Groups] WHERE [ID] = 1") << QVariantList();
    QTest::newRow("order by position")
        << QStringLiteral("SELECT [Group Name], [ID] FROM [Groups] WHERE [ID] > 0 ORDER BY 2 DESC") << QVariantList();
    QTest::newRow("limit") << QStringLiteral("SELECT TOP 2 [ID] FROM [Groups] WHERE [ID] > 1") + order
                           << QVariantList();
    QTest::newRow("date literal")
        << QStringLiteral("SELECT [ID] FROM [Groups] WHERE [Group Name] <> #12/14/2026#") + order << QVariantList();
    QTest::newRow("bound by the caller")
        << QStringLiteral("SELECT * FROM [Groups] WHERE [Group Name] = ? OR [ID] = ?")
        << QVariantList{QStringLiteral("O'Brien"), 2};
    QTest::newRow("null, number and text columns")
        << QStringLiteral("SELECT NULL AS n, 1.5 AS f, 7 AS i, x'00ff' AS b, [Group Name] FROM [Groups] WHERE [ID] = 2")
        << QVariantList();
}

void TestConnection::readsAnswerAsTheDriverDoes()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    Fixture db(false, driver_);
    for (const QString& name : {QStringLiteral(""), QStringLiteral("O'Brien"), QStringLiteral("Łódź")})
        db.file.exec(QStringLiteral("INSERT INTO [Groups] ([Group Name]) VALUES ('%1')")
                         .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))));

    QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
    plain.setDatabaseName(db.file.path());
    QVERIFY(plain.open());
    {
        QSqlQuery q(plain);
        QVERIFY(q.prepare(platform::TranslateJet(sql)));
        for (const QVariant& v : values)
            q.addBindValue(v);
        QVERIFY(q.exec());
        QList<QVariantList> expected;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            expected << row;
        }
        // Twice, so that the second runs on the statement kept from the first.
        for (int pass = 0; pass < 2; ++pass) {
            const auto rs = db.conn.OpenRecordset(sql, values);
            QCOMPARE(rs->FieldCount(), q.record().count());
            for (int i = 0; i < rs->FieldCount(); ++i)
                QCOMPARE(rs->FieldName(i), q.record().fieldName(i));
            QCOMPARE(rs->RecordCount(), int(expected.size()));
            for (const QVariantList& row : expected) {
                for (int i = 0; i < int(row.size()); ++i) {
                    QCOMPARE(rs->Value(i).typeId(), row[i].typeId());
                    QCOMPARE(rs->Value(i).isNull(), row[i].isNull());
                    QCOMPARE(rs->Value(i), row[i]);
                }
                rs->MoveNext();
            }
        }
    }
    plain = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
