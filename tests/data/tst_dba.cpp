#include "data/dba.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

using namespace dba;

class TestDba : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void sqlQuote_data();
    void sqlQuote();
    void nullHelpers();
    void jetSingle_data();
    void jetSingle();
    void jetDate();
    void storedDatesRead_data();
    void storedDatesRead();
    void conversionsRejectWhatDoesNotFit_data();
    void conversionsRejectWhatDoesNotFit();
    void openConnectionFailsSilently_data();
    void openConnectionFailsSilently();
    void openAfterFailedOpen();
    void openingAddsMissingIndexes();
    void openingMendsYesNoTestsOfViews();
};

void TestDba::sqlQuote_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("none") << "plain text" << "plain text";
    QTest::newRow("two apostrophes") << "O'Neil's file" << "O''Neil''s file";
    QTest::newRow("already doubled") << "a''b" << "a''''b";
    QTest::newRow("quotes and markup") << "<b>\"x\"</b> ' ;--" << "<b>\"x\"</b> '' ;--";
}

void TestDba::sqlQuote()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(SQLQuote(in), out);
}

void TestDba::nullHelpers()
{
    QCOMPARE(NullToStr(QVariant()), QString());
    QCOMPARE(NullToStr(QVariant(42)), QStringLiteral("42"));
    const QVariant z = NullToZero(QVariant());
    QCOMPARE(z.typeId(), int(QMetaType::Short));
    QCOMPARE(z.toInt(), 0);
    QCOMPARE(NullToZero(QVariant(7)).toInt(), 7);
    const QDateTime before = Now();
    const QDateTime now = NullToNow(QVariant());
    QVERIFY(now >= before && now.secsTo(Now()) <= 1);
    QCOMPARE(NullToNow(QVariant(QStringLiteral("2031-02-03 04:05:06"))),
             MakeDateTime(2031, 2, 3, 4, 5, 6));
}

void TestDba::jetSingle_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("12.5") << 12.5f << "12.5";
    QTest::newRow("0") << 0.0f << "0";
    QTest::newRow("negative") << -3.25f << "-3.25";
    QTest::newRow("0.1") << 0.1f << "0.1";
    QTest::newRow("small") << 0.00001f << "1E-05";
    QTest::newRow("0.0001 stays fixed") << 0.0001f << "0.0001";
    QTest::newRow("shortest that reads back") << 1234.5678f << "1234.5677";
    QTest::newRow("large stays plain") << 12345678.0f << "12345678";
    QTest::newRow("90") << 90.0f << "90";
    QTest::newRow("very large") << 1e16f << "1E+16";
    QTest::newRow("whole") << 100.0f << "100";
}

void TestDba::jetSingle()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(JetSingle(value), text);
}

void TestDba::jetDate()
{
    QCOMPARE(JetDate(MakeDateTime(2026, 3, 4, 5, 6, 7)), QStringLiteral("03/04/2026 05:06:07"));
    QCOMPARE(JetDate(ZeroDate()), QStringLiteral("12/30/1899 00:00:00"));
    QCOMPARE(JetDate(MakeDateTime(2045, 12, 31, 23, 59, 59)), QStringLiteral("12/31/2045 23:59:59"));
}

void TestDba::storedDatesRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime noon = MakeDateTime(2026, 2, 28, 12, 30, 15);
    QTest::newRow("date and time") << "2026-02-28 12:30:15" << noon;
    QTest::newRow("T between") << "2026-02-28T12:30:15" << noon;
    QTest::newRow("fractions") << "2026-02-28 12:30:15.250" << noon;
    QTest::newRow("date only") << "2026-02-28" << MakeDateTime(2026, 2, 28);
    QTest::newRow("minutes only") << "2026-02-28 12:30" << MakeDateTime(2026, 2, 28, 12, 30, 0);
    QTest::newRow("blanks around") << "  2026-02-28 12:30:15 " << noon;
    QTest::newRow("two blanks") << "2026-02-28  12:30:15" << noon;
    QTest::newRow("leap day") << "2024-02-29 00:00:00" << MakeDateTime(2024, 2, 29);
    QTest::newRow("no such day") << "2026-02-29 00:00:00" << QDateTime();
    QTest::newRow("no such hour") << "2026-02-28 24:00:00" << QDateTime();
    QTest::newRow("signed year") << "-026-02-28" << QDateTime();
    QTest::newRow("letters") << "2026-0a-28" << QDateTime();
}

// Dates as the database stores them, and what is not one.
void TestDba::storedDatesRead()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QString col = QStringLiteral("Date");
    if (expected.isValid())
        QCOMPARE(ToDateTime(QVariant(text), col), expected);
    else
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToDateTime(QVariant(text), col));
}

void TestDba::conversionsRejectWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("16-bit above") << "Integer" << QVariant(32768);
    QTest::newRow("16-bit below") << "Integer" << QVariant(-32769);
    QTest::newRow("32-bit above") << "Long" << QVariant(qint64(2147483648LL));
    QTest::newRow("text as number") << "Long" << QVariant(QStringLiteral("abc"));
    QTest::newRow("null boolean") << "Boolean" << QVariant();
    QTest::newRow("bad date") << "Date" << QVariant(QStringLiteral("yesterday"));
}

void TestDba::conversionsRejectWhatDoesNotFit()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, value);
    const QString col = QStringLiteral("Revision");
    if (kind == QLatin1String("Integer"))
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToInteger(value, col));
    else if (kind == QLatin1String("Long"))
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToLong(value, col));
    else if (kind == QLatin1String("Boolean"))
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToBoolean(value, col));
    else
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToDateTime(value, col));
    // The limits themselves fit.
    QCOMPARE(ToInteger(QVariant(32767), col), qint16(32767));
    QCOMPARE(ToInteger(QVariant(-32768), col), qint16(-32768));
}

void TestDba::openConnectionFailsSilently_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("unknown data source") << "dsn";
    QTest::newRow("text file") << "text";
    QTest::newRow("other SQLite file") << "sqlite";
}

void TestDba::openConnectionFailsSilently()
{
    QFETCH(QString, kind);
    platform::ScopedScriptedPrompter boxes;
    QTemporaryDir dir;
    QString cs;
    const QString file = dir.filePath(QStringLiteral("VORN.MDB"));
    if (kind == QLatin1String("missing")) {
        cs = QStringLiteral("DBQ=") + file;
    } else if (kind == QLatin1String("dsn")) {
        cs = QStringLiteral("DSN=NoSuchSource");
    } else if (kind == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("This is not a database at all.\n");
        f.close();
        cs = QStringLiteral("DBQ=") + file;
    } else {
        testsupport::TemplateCopy other(false);
        other.exec(QStringLiteral("DROP TABLE [System Settings]"));
        QVERIFY(QFile::copy(other.path(), file));
        cs = QStringLiteral("DBQ=") + file;
    }
    const bool existed = QFile::exists(file);
    QVERIFY(!OpenConnection(cs, QStringLiteral("secret")));
    QVERIFY(boxes->requests.empty());
    QCOMPARE(QFile::exists(file), existed); // nothing created
    QCOMPARE(DBAAccessMethod, QStringLiteral("ADO"));
    QVERIFY(DBAConnection && !DBAConnection->IsOpen());
}

void TestDba::openAfterFailedOpen()
{
    QVERIFY(!OpenConnection(QStringLiteral("DSN=Nothing"), QString()));
    const auto failed = DBAConnection;
    DBAAccessMethod.clear();
    testsupport::TemplateCopy copy(false);
    QVERIFY(OpenConnection(QStringLiteral("DBQ=") + copy.path(), QString()));
    QVERIFY(DBAConnection != failed);
    QVERIFY(DBAConnection->IsOpen());
    QCOMPARE(DBAAccessMethod, QStringLiteral("ADO"));
    QCOMPARE(DBAToolVersion, QStringLiteral("2.8.8"));
    QCOMPARE(DBACodeDate, MakeDateTime(2007, 9, 6, 14, 36, 33));
    QCOMPARE(DBAConnection->DefaultDatabase(), copy.path());
}

// A database made before an index joined the template gets it when opened.
void TestDba::openingAddsMissingIndexes()
{
    testsupport::TemplateCopy copy(false);
    copy.exec(QStringLiteral("DROP INDEX idx_CheckListCompletion_CheckListID"));
    const QString count = QStringLiteral(
        "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_CheckListCompletion_CheckListID'");
    QCOMPARE(copy.scalar(count), QStringLiteral("0"));
    QVERIFY(OpenConnection(QStringLiteral("DBQ=") + copy.path(), QString()));
    QCOMPARE(copy.scalar(count), QStringLiteral("1"));
    QCOMPARE(DBAConnection->LastError(), QString());
}

// A view that tests a Yes/No column against True or 1 (as other tools write
// them) is made again when the database is opened, so that -1 counts as Yes;
// tests of other columns stay as they are.
void TestDba::openingMendsYesNoTestsOfViews()
{
    testsupport::TemplateCopy copy(false);
    copy.exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [Include in Quality Tree], [Draft]) "
                             "VALUES (1, 'Manual', -1, 0), (2, 'Guide', 1, 7), (3, 'Old', 0, 0)"));
    copy.exec(QStringLiteral("CREATE VIEW [TreeDocuments] AS SELECT D.[ID] AS [ID] FROM [Documents] AS D "
                             "WHERE D.[Include in Quality Tree]=True AND ([Draft] <> 1) AND D.[ID] = 1 OR D.[ID] = 2"));
    copy.exec(QStringLiteral("CREATE VIEW [Drafts] AS SELECT [ID] FROM [Documents] WHERE Draft = -1"));
    QVERIFY(OpenConnection(QStringLiteral("DBQ=") + copy.path(), QString()));
    QCOMPARE(copy.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'TreeDocuments'")),
             QStringLiteral("CREATE VIEW [TreeDocuments] AS SELECT D.[ID] AS [ID] FROM [Documents] AS D "
                            "WHERE D.[Include in Quality Tree] <> 0 AND ([Draft] = 0) AND D.[ID] = 1 OR D.[ID] = 2"));
    QCOMPARE(copy.scalar(QStringLiteral("SELECT group_concat([ID]) FROM [TreeDocuments]")), QStringLiteral("1,2"));
    QCOMPARE(copy.scalar(QStringLiteral("SELECT group_concat([ID]) FROM [Drafts]")), QStringLiteral("2"));
    QCOMPARE(DBAConnection->LastError(), QString());
}

QTEST_GUILESS_MAIN(TestDba)
#include "tst_dba.moc"
