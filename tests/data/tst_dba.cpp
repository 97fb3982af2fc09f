/*
 * Checks the database layer's text and value conversions, the opening of connections and the
 * changes that opening makes to an older database. The conversion tests are table driven: a slot
 * ending in _data lays out rows, and the slot of the same name fetches them one at a time. The
 * connection tests share the globals DBAConnection, DBAAccessMethod, DBAToolVersion and
 * DBACodeDate, so what one open leaves there is still visible to the next. Tests on a real
 * database change a TemplateCopy through exec, open it by its path, then read the outcome back
 * through the copy's own scalar queries.
 */
#include "data/dba.h"
#include "data/records.h"
#include "data/templateschema.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>
#include <limits>

using namespace dba;

class TestDba : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so none of them runs outside the isolated
    // environment.
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void sqlQuote_data();
    void sqlQuote();
    void nullHelpers();
    void jetSingle_data();
    void jetSingle();
    void jetDate();
    void storedDatesRead_data();
    void storedDatesRead();
    void yesNoReadsTheWordsShown_data();
    void yesNoReadsTheWordsShown();
    void conversionsRejectWhatDoesNotFit_data();
    void conversionsRejectWhatDoesNotFit();
    void openConnectionFailsSilently_data();
    void openConnectionFailsSilently();
    void openAfterFailedOpen();
    void openingAddsMissingIndexes();
    void mendYesNoTests_data();
    void mendYesNoTests();
    void openingMendsOnlyTheTemplatesViews();
    void templateSchema();
    void keptColumnsAreTheTables();
};

void TestDba::sqlQuote_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("none") << "plain text" << "plain text";
    QTest::newRow("two apostrophes") << "O'Neil's file" << "O''Neil''s file";
    // Quoting is not idempotent: each apostrophe is doubled on its own, so a pair becomes four. A
    // text must therefore be quoted exactly once on its way into a statement.
    QTest::newRow("already doubled") << "a''b" << "a''''b";
    // Inside a single-quoted literal only the apostrophe can end the text, so double quotes,
    // markup and ;-- pass unchanged.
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
    // A null and an empty QString compare equal, so this does not settle which of the two comes
    // back.
    QCOMPARE(NullToStr(QVariant()), QString());
    QCOMPARE(NullToStr(QVariant(42)), QStringLiteral("42"));
    const QVariant z = NullToZero(QVariant());
    // The zero put in place of Null is a 16-bit one. The type is checked apart from the value,
    // since toInt would give 0 for a zero of any width.
    QCOMPARE(z.typeId(), int(QMetaType::Short));
    QCOMPARE(z.toInt(), 0);
    QCOMPARE(NullToZero(QVariant(7)).toInt(), 7);
    // The clock is read before and after the call, so the result is bounded on both sides; one
    // second is allowed for the clock moving on meanwhile.
    const QDateTime before = Now();
    const QDateTime now = NullToNow(QVariant());
    QVERIFY(now >= before && now.secsTo(Now()) <= 1);
    QCOMPARE(NullToNow(QVariant(QStringLiteral("2031-02-03 04:05:06"))),
             MakeDateTime(2031, 2, 3, 4, 5, 6));
}

void TestDba::jetSingle_data()
{
    // Expected texts use few digits and a plain point. The rows mark where the exponent form
    // starts: 0.0001 is still fixed and 0.00001 is not, 12345678 is still plain and 1e16 is not.
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("12.5") << 12.5f << "12.5";
    QTest::newRow("0") << 0.0f << "0";
    QTest::newRow("negative") << -3.25f << "-3.25";
    QTest::newRow("0.1") << 0.1f << "0.1";
    // The exponent has a sign and at least two digits: 1E-05, not 1E-5.
    QTest::newRow("small") << 0.00001f << "1E-05";
    QTest::newRow("0.0001 stays fixed") << 0.0001f << "0.0001";
    // The float nearest to 1234.5678 is about 1234.567749. Both 1234.5677 and 1234.5678 read back
    // to it, and the first is the closer of the two, hence the 7 at the end.
    QTest::newRow("shortest that reads back") << 1234.5678f << "1234.5677";
    // Below 2^24 (16777216) a float holds each whole number exactly, so all eight digits are real.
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
    // The month comes first. 4 March gives 03/04, which would also pass for 3 April, so a swap of
    // day and month raises no error for days up to 12.
    QCOMPARE(JetDate(MakeDateTime(2026, 3, 4, 5, 6, 7)), QStringLiteral("03/04/2026 05:06:07"));
    // The zero date is 30 December 1899, and its midnight is written out rather than left off.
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
    // The fraction must be dropped, not kept: QDateTime compares milliseconds, so a result with
    // .250 would differ from noon.
    QTest::newRow("fractions") << "2026-02-28 12:30:15.250" << noon;
    QTest::newRow("date only") << "2026-02-28" << MakeDateTime(2026, 2, 28);
    QTest::newRow("minutes only") << "2026-02-28 12:30" << MakeDateTime(2026, 2, 28, 12, 30, 0);
    QTest::newRow("blanks around") << "  2026-02-28 12:30:15 " << noon;
    QTest::newRow("two blanks") << "2026-02-28  12:30:15" << noon;
    QTest::newRow("leap day") << "2024-02-29 00:00:00" << MakeDateTime(2024, 2, 29);
    // An invalid QDateTime as the expected value marks a text that must be refused. 2026 is no
    // leap year, so 29 February does not roll over to 1 March.
    QTest::newRow("no such day") << "2026-02-29 00:00:00" << QDateTime();
    // Hour 24 is refused too, not taken as midnight of the next day.
    QTest::newRow("no such hour") << "2026-02-28 24:00:00" << QDateTime();
    // The sign fills the place of a digit, and "-026" would convert to the number -26. Conversion
    // alone is thus no proof of a year; the characters have to be digits.
    QTest::newRow("signed year") << "-026-02-28" << QDateTime();
    QTest::newRow("letters") << "2026-0a-28" << QDateTime();
}

// Dates as the database stores them, and what is not one.
void TestDba::storedDatesRead()
{
    QFETCH(QString, text);
    // The validity of this value picks the branch below: a valid one is compared, an invalid one
    // demands a DbError rather than an invalid date as the result.
    QFETCH(QDateTime, expected);
    const QString col = QStringLiteral("Date");
    if (expected.isValid())
        QCOMPARE(ToDateTime(QVariant(text), col), expected);
    else
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToDateTime(QVariant(text), col));
}

// A Yes/No cell typed by hand holds the words the pages show for it, or the
// database's own; any other word is no Yes/No.
void TestDba::yesNoReadsTheWordsShown_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("read"); // 1 Yes, 0 No, -1 refused
    QTest::newRow("Yes") << QVariant(QStringLiteral("Yes")) << 1;
    QTest::newRow("No") << QVariant(QStringLiteral("No")) << 0;
    // Case and surrounding blanks do not count.
    QTest::newRow("yes, spaced") << QVariant(QStringLiteral(" yes ")) << 1;
    QTest::newRow("NO") << QVariant(QStringLiteral("NO")) << 0;
    QTest::newRow("True") << QVariant(QStringLiteral("True")) << 1;
    QTest::newRow("false") << QVariant(QStringLiteral("false")) << 0;
    // Jet stores True as -1, so that number is Yes even when it arrives as text.
    QTest::newRow("-1 as text") << QVariant(QStringLiteral("-1")) << 1;
    // The whole word has to match. A first letter is not enough, nor is a longer text that begins
    // with Yes or No.
    QTest::newRow("Y") << QVariant(QStringLiteral("Y")) << -1;
    QTest::newRow("Yes please") << QVariant(QStringLiteral("Yes please")) << -1;
    QTest::newRow("Nope") << QVariant(QStringLiteral("Nope")) << -1;
}

void TestDba::yesNoReadsTheWordsShown()
{
    QFETCH(QVariant, value);
    // Three outcomes are kept apart so that a refused word cannot pass for a No.
    QFETCH(int, read);
    if (read < 0)
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToBoolean(value, QStringLiteral("Draft")));
    else
        QCOMPARE(ToBoolean(value, QStringLiteral("Draft")), read == 1);
}

void TestDba::conversionsRejectWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("value");
    // The 16-bit range ends at 32767 and -32768; this row and the next lie one step outside it.
    QTest::newRow("16-bit above") << "Integer" << QVariant(32768);
    QTest::newRow("16-bit below") << "Integer" << QVariant(-32769);
    QTest::newRow("32-bit above") << "Long" << QVariant(qint64(2147483648LL));
    QTest::newRow("text as number") << "Long" << QVariant(QStringLiteral("abc"));
    // A Null is an error here and not a quiet No, unlike the Null helpers, which put a value in
    // its place.
    QTest::newRow("null boolean") << "Boolean" << QVariant();
    QTest::newRow("bad date") << "Date" << QVariant(QStringLiteral("yesterday"));
    QTest::newRow("null key") << "Key" << QVariant();
    QTest::newRow("key as text") << "Key" << QVariant(QStringLiteral("12a"));
    // Rounding or cutting 12.5 would name the row of another key, so it is refused, while 12.0 is
    // accepted further down.
    QTest::newRow("key as fraction") << "Key" << QVariant(12.5);
    // Narrowed to 32 bits, 3000000000 would wrap to -1294967296. Negative keys are valid, so
    // nothing later would notice the wrong row.
    QTest::newRow("key past 32 bits") << "Key" << QVariant(qint64(3000000000LL));
    // 1e20 is beyond a 64-bit integer as well (about 9.2e18), so the range has to be tested before
    // the value becomes an integer.
    QTest::newRow("key past 64 bits") << "Key" << QVariant(1e20);
    // QVariant turns true into 1, which would quietly name the row with key 1.
    QTest::newRow("key as Yes") << "Key" << QVariant(true);
}

void TestDba::conversionsRejectWhatDoesNotFit()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, value);
    const QString col = QStringLiteral("Revision");
    // The last branch takes whatever the others do not name, which is how "Date" gets there. A new
    // kind needs a branch of its own, or it would be tested as a date.
    if (kind == QLatin1String("Integer"))
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToInteger(value, col));
    else if (kind == QLatin1String("Long"))
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToLong(value, col));
    else if (kind == QLatin1String("Boolean"))
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToBoolean(value, col));
    else if (kind == QLatin1String("Key"))
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToKey(value, col));
    else
        QVERIFY_THROWS_EXCEPTION(platform::DbError, ToDateTime(value, col));
    // The limits themselves fit.
    QCOMPARE(ToInteger(QVariant(32767), col), qint16(32767));
    QCOMPARE(ToInteger(QVariant(-32768), col), qint16(-32768));
    // A key may be 0, negative or stored as text of a whole number.
    QCOMPARE(ToKey(QVariant(0), col), 0);
    QCOMPARE(ToKey(QVariant(-7), col), -7);
    QCOMPARE(ToKey(QVariant(QStringLiteral(" 12")), col), 12);
    QCOMPARE(ToKey(QVariant(12.0), col), 12);
    // The lowest 32-bit value is still a key; the range check must include its end.
    QCOMPARE(ToKey(QVariant(qint64(-2147483648LL)), col), std::numeric_limits<qint32>::min());
}

void TestDba::openConnectionFailsSilently_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("unknown data source") << "dsn";
    QTest::newRow("text file") << "text";
    QTest::newRow("other SQLite file") << "sqlite";
}

// Prepares a source that cannot be opened, then checks that the failure shows in the return value
// alone: no message box, no new file, and a connection object that is there but closed.
void TestDba::openConnectionFailsSilently()
{
    QFETCH(QString, kind);
    // Has to be in place before the open: it collects the prompts requested meanwhile, so an empty
    // list shows that none was raised.
    platform::ScopedScriptedPrompter boxes;
    QTemporaryDir dir;
    QString cs;
    const QString file = dir.filePath(QStringLiteral("VORN.MDB"));
    if (kind == QLatin1String("missing")) {
        // The path is left without a file. SQLite by default creates a missing database when it
        // opens one, so the open has to keep that from happening.
        cs = QStringLiteral("DBQ=") + file;
    } else if (kind == QLatin1String("dsn")) {
        cs = QStringLiteral("DSN=NoSuchSource");
    } else if (kind == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("This is not a database at all.\n");
        // Closing writes out the buffered text; before that, the open could find an empty file.
        f.close();
        cs = QStringLiteral("DBQ=") + file;
    } else {
        // A valid SQLite file without the [System Settings] table. Being readable as a database is
        // not enough; the open must look at the contents.
        testsupport::TemplateCopy other(false);
        other.exec(QStringLiteral("DROP TABLE [System Settings]"));
        QVERIFY(QFile::copy(other.path(), file));
        cs = QStringLiteral("DBQ=") + file;
    }
    // Noted before the open: false for the missing file and the data source, true for the other
    // two. The comparison below then covers both creation and deletion.
    const bool existed = QFile::exists(file);
    QVERIFY(!OpenConnection(cs, QStringLiteral("secret")));
    QVERIFY(boxes->requests.empty());
    QCOMPARE(QFile::exists(file), existed); // nothing created
    // The access method is set even though the open failed, so it says nothing about success;
    // IsOpen does.
    QCOMPARE(DBAAccessMethod, QStringLiteral("ADO"));
    QVERIFY(DBAConnection && !DBAConnection->IsOpen());
}

void TestDba::openAfterFailedOpen()
{
    QVERIFY(!OpenConnection(QStringLiteral("DSN=Nothing"), QString()));
    // Kept for comparison: a later successful open must install another connection object, not
    // revive this one.
    const auto failed = DBAConnection;
    // A failed open sets this to ADO as well. Without clearing it, the check below would pass on
    // the leftover value.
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
    // Shows that the drop worked; otherwise the 1 found after the open would prove nothing.
    QCOMPARE(copy.scalar(count), QStringLiteral("0"));
    QVERIFY(OpenConnection(QStringLiteral("DBQ=") + copy.path(), QString()));
    QCOMPARE(copy.scalar(count), QStringLiteral("1"));
    QCOMPARE(DBAConnection->LastError(), QString());
}

// The Yes/No tests of a view text: only a column that is Yes/No in the
// template's schema where the text finds it, only a test that stands alone,
// never text in quotes or a comment.
void TestDba::mendYesNoTests_data()
{
    QTest::addColumn<QString>("sql");
    // An empty text here means that the statement must come back unchanged.
    QTest::addColumn<QString>("mended");
    const QString from = QStringLiteral("SELECT D.[ID] FROM [Documents] AS D WHERE ");
    // A Yes may be stored as 1, -1 or another nonzero number, so tests for Yes turn into <> 0 and
    // the test against Yes into = 0. The column keeps its spelling, with or without brackets and
    // alias, while the operator gets blanks around it: D.[Draft]=1 becomes D.[Draft] <> 0.
    QTest::newRow("= True, = 1, = -1, <> 1")
        << from + "D.[Approved] = True AND D.[Draft]=1 OR ([Include in Quality Tree] = -1) AND D.Draft <> 1"
        << from + "D.[Approved] <> 0 AND D.[Draft] <> 0 OR ([Include in Quality Tree] <> 0) AND D.Draft = 0";
    QTest::newRow("not a Yes/No column") << from + "D.[Revision] = 1" << QString();
    // Single quotes hold a text and double quotes a name; the same characters outside them would
    // be a test.
    QTest::newRow("in quotes") << from + "D.[Changes] = 'Draft = 1' AND \"Draft = 1\" = 0" << QString();
    QTest::newRow("in a comment") << from + "D.[ID] > 0 -- AND Draft = 1\n" << QString();
    // Arithmetic binds tighter than comparison. The first test compares a sum and the second a
    // product, so changing = 1 to <> 0 would give D.[Draft] <> 0 * 2, another condition
    // altogether.
    QTest::newRow("part of a sum") << from + "D.[Revision] + D.[Draft] = 1 AND D.[Draft] = 1 * 2" << QString();
    // 10 and 1.5 both begin with a 1, so the number must be read to its end before it is judged. A
    // test for 0 already covers every No.
    QTest::newRow("other numbers") << from + "D.[Draft] = 10 OR D.[Draft] = 1.5 OR D.[Draft] = 0" << QString();
    // [Auditor] is Yes/No in [User] but text in [Audit], so the alias decides: A.[Auditor] = 1
    // compares a text and stays.
    QTest::newRow("alias of a table where the name is text")
        << "SELECT A.[ID] FROM [Audit] AS A, [User] U WHERE A.[Auditor] = 1 OR U.[Auditor] = True"
        << "SELECT A.[ID] FROM [Audit] AS A, [User] U WHERE A.[Auditor] = 1 OR U.[Auditor] <> 0";
    // Without an alias the name could belong to either table, and in doubt the text is left alone.
    QTest::newRow("unqualified, Yes/No in one table and text in another")
        << "SELECT A.[ID] FROM [Audit] AS A INNER JOIN [User] AS U ON U.[Name] = A.[Auditor] WHERE [Auditor] = 1"
        << QString();
    // [MyTable] might have a [Draft] of its own, so one unknown table is enough to leave an
    // unqualified name alone.
    QTest::newRow("unqualified beside a table the template does not know")
        << "SELECT [ID] FROM [Documents] JOIN [MyTable] USING ([ID]) WHERE [Draft] = 1" << QString();
    // S names a sub-query, not a table, and is not followed inward, even where the columns plainly
    // come from [Documents].
    QTest::newRow("sub-query alias") << "SELECT S.[ID] FROM (SELECT * FROM [Documents]) AS S WHERE S.[Draft] = 1"
                                     << QString();
}

void TestDba::mendYesNoTests()
{
    QFETCH(QString, sql);
    QFETCH(QString, mended);
    QCOMPARE(MendYesNoTests(sql, Template()), mended.isEmpty() ? sql : mended);
}

// Opening a database mends the Yes/No tests of the template's own views, so
// that -1 reads as Yes, and keeps the triggers a user put on them; a user's
// own views, tables and triggers stay exactly as they were.
void TestDba::openingMendsOnlyTheTemplatesViews()
{
    testsupport::TemplateCopy copy(false);
    // The values are chosen to tell the tests apart: document 1 stores Yes as -1, document 2 as 7,
    // and document 3 holds No. None has [Approved] equal to 1, so an unmended = True finds no row.
    copy.exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [Approved], [Draft], [Revision], "
                             "[Include in Quality Tree], [Changes]) VALUES (1, 'Manual', -1, 0, 1, -1, 'Draft = 1'), "
                             "(2, 'Guide', 7, 7, 1, 1, ''), (3, 'Old', 0, 0, 1, 0, '')"));
    copy.exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [Type], [Approves Changes]) "
                             "VALUES (1, 'D', -1), (2, 'D', 1), (3, 'D', 0)"));
    // Audit 1 is complete, stored as -1; audit 2 is not, but its auditor is the text '1'. Each
    // meets a different half of the [QP_IJ_Audits] condition.
    copy.exec(QStringLiteral("INSERT INTO [Audit] ([ID], [Auditor], [Audit Complete]) VALUES (1, 'jo', -1), (2, '1', 0)"));
    // The template's views as another tool wrote them, one with a user's trigger.
    const QString docs = QStringLiteral(
        "CREATE VIEW [Docs_IJ_Ownership] AS SELECT D.[ID] AS [ID], D.[Changes] AS [Changes] FROM [Documents] AS D "
        "INNER JOIN [Ownership] AS O ON O.[Procedure ID] = D.[ID] AND O.[Type] = 'D' "
        "WHERE D.[Approved] = True AND O.[Approves Changes]=1 AND ([Draft] <> 1) AND D.[Changes] <> 'Approved = True' "
        "AND D.[Revision] = 1");
    // SQLite drops a view's triggers along with the view and cannot alter a view in place, so a
    // mended view keeps this trigger only if it is created again.
    const QString docsTrigger = QStringLiteral(
        "CREATE TRIGGER [DocsDelete] INSTEAD OF DELETE ON [Docs_IJ_Ownership] "
        "BEGIN DELETE FROM [Documents] WHERE [ID] = old.[ID]; END");
    const QString audits = QStringLiteral("CREATE VIEW [QP_IJ_Audits] AS SELECT A.[ID] AS [AuditID] FROM [Audit] AS A "
                                          "WHERE A.[Auditor] = 1 OR A.[Audit Complete] = True");
    copy.exec(QStringLiteral("DROP VIEW [Docs_IJ_Ownership]"));
    copy.exec(docs);
    copy.exec(docsTrigger);
    copy.exec(QStringLiteral("DROP VIEW [QP_IJ_Audits]"));
    copy.exec(audits);
    // The user's own: views on the template's tables, a table with a column
    // that looks like a Yes/No one, a view with an INSTEAD OF trigger.
    const QStringList own{
        QStringLiteral("CREATE VIEW [MyApproved] AS SELECT [ID] FROM [Documents] WHERE [Approved] = True"),
        QStringLiteral("CREATE VIEW [MyTree] AS SELECT D.[ID] FROM [Documents] AS D WHERE D.[Include in Quality Tree] = 1"),
        QStringLiteral("CREATE VIEW [MyNotes] AS SELECT [ID] FROM [Documents] WHERE [Changes] = 'Draft = 1'"),
        QStringLiteral("CREATE TABLE [Stock] ([ID] INTEGER PRIMARY KEY, [Qty] INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE VIEW [OneEach] AS SELECT [ID] FROM [Stock] WHERE Qty = 1"),
        QStringLiteral("CREATE VIEW [MyDrafts] AS SELECT [ID], [Draft] FROM [Documents] WHERE Draft = -1"),
        QStringLiteral("CREATE TRIGGER [MyDraftsInsert] INSTEAD OF INSERT ON [MyDrafts] "
                       "BEGIN INSERT INTO [Documents] ([ID], [Draft]) VALUES (new.[ID], new.[Draft]); END"),
    };
    // List order matters: the trigger can be created only once [MyDrafts] exists.
    for (const QString& statement : own)
        copy.exec(statement);
    copy.exec(QStringLiteral("INSERT INTO [Stock] VALUES (1, 1), (2, 2)"));
    const QStringList ownViews{QStringLiteral("MyApproved"), QStringLiteral("MyTree"), QStringLiteral("MyNotes"),
                               QStringLiteral("OneEach"), QStringLiteral("MyDrafts")};
    // Joins the IDs of a view into one text, sorted by its first column, which is [ID] in the
    // views passed here. A view without rows gives an empty text.
    auto rowsOf = [&](const QString& view) {
        return copy.scalar(QStringLiteral("SELECT group_concat([ID]) FROM (SELECT * FROM [%1] ORDER BY 1)").arg(view));
    };
    QStringList ownRows;
    for (const QString& view : ownViews)
        ownRows << rowsOf(view);
    // = True means = 1, which none of the values -1, 7 and 0 meets, so [MyApproved] is empty;
    // [MyTree] finds only document 2. Mended, both would return 1 and 2, so these rows reveal a
    // change to a user's view.
    QCOMPARE(ownRows, (QStringList{QString(), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
                                   QString()}));
    const QString schema = QStringLiteral("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                                          "WHERE name IN ('MyApproved', 'MyTree', 'MyNotes', 'Stock', 'OneEach', "
                                          "'MyDrafts', 'MyDraftsInsert') ORDER BY name)");
    // Taken before the open, as the state to compare with afterwards.
    const QString ownSchema = copy.scalar(schema);

    QVERIFY(OpenConnection(QStringLiteral("DBQ=") + copy.path(), QString()));
    QCOMPARE(DBAConnection->LastError(), QString());
    // The expected text is the old one with just three replacements, so the rest must match
    // character for character. The alias in the first pattern keeps it off the quoted 'Approved =
    // True'.
    QString mended = docs;
    mended.replace(QStringLiteral("D.[Approved] = True"), QStringLiteral("D.[Approved] <> 0"))
        .replace(QStringLiteral("O.[Approves Changes]=1"), QStringLiteral("O.[Approves Changes] <> 0"))
        .replace(QStringLiteral("([Draft] <> 1)"), QStringLiteral("([Draft] = 0)"));
    QCOMPARE(copy.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Docs_IJ_Ownership'")), mended);
    // Document 2 drops out as a draft (7 is not 0) and document 3 as not approved, which leaves
    // document 1 with its -1.
    QCOMPARE(rowsOf(QStringLiteral("Docs_IJ_Ownership")), QStringLiteral("1"));
    QCOMPARE(copy.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'DocsDelete'")), docsTrigger);
    QCOMPARE(copy.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'QP_IJ_Audits'")),
             QString(audits).replace(QStringLiteral("= True"), QStringLiteral("<> 0")));
    // Audit 1 comes in through the mended half, since -1 <> 0. Audit 2 comes in through the
    // untouched one, where SQLite compares the text '1' with 1 as texts.
    QCOMPARE(copy.scalar(QStringLiteral("SELECT group_concat([AuditID]) FROM [QP_IJ_Audits]")), QStringLiteral("1,2"));

    QCOMPARE(copy.scalar(schema), ownSchema);
    for (qsizetype i = 0; i < ownViews.size(); ++i)
        QCOMPARE(rowsOf(ownViews[i]), ownRows[i]);
    // The kept trigger still works on the view made again.
    copy.exec(QStringLiteral("DELETE FROM [Docs_IJ_Ownership] WHERE [ID] = 1"));
    // A view accepts DELETE only through an INSTEAD OF trigger. Counting in [Documents] shows that
    // it reached the table behind the view.
    QCOMPARE(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM [Documents] WHERE [ID] = 1")), QStringLiteral("0"));
    // The connection is global and would otherwise stay open on the copy after the copy goes out
    // of scope.
    DBAConnection->Close();
}

// The template's schema as the program reads it: its tables' Yes/No columns
// and its views' names, nothing from the comments.
void TestDba::templateSchema()
{
    const TemplateSchema& t = Template();
    QVERIFY(t.IsYesNo(QStringLiteral("Documents"), QStringLiteral("Draft")));
    // Lookups through IsYesNo ignore case: "user" here and "User" below find the same table.
    QVERIFY(t.IsYesNo(QStringLiteral("user"), QStringLiteral("DefaultApprove")));
    QVERIFY(t.IsYesNo(QStringLiteral("User"), QStringLiteral("Auditor")));
    QVERIFY(!t.IsYesNo(QStringLiteral("Audit"), QStringLiteral("Auditor")));
    QVERIFY(!t.IsYesNo(QStringLiteral("Documents"), QStringLiteral("Revision")));
    QVERIFY(!t.IsYesNo(QStringLiteral("Documents"), QStringLiteral("ID")));
    // The containers themselves hold lower-case names, so direct access has to use lower case,
    // unlike IsYesNo.
    QVERIFY(t.columns.value(QStringLiteral("documents")).contains(QStringLiteral("revision")));
    QVERIFY(t.views.contains(QStringLiteral("docs_ij_ownership")));
    QVERIFY(t.views.contains(QStringLiteral("actions_ij_groups")));
    // Every table and view of the template file built beside the program.
    testsupport::TemplateCopy copy(false);
    QCOMPARE(qsizetype(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view'")).toInt()),
             t.views.size());
    // Names beginning with sqlite belong to SQLite's own tables, such as sqlite_sequence, and are
    // not part of the schema read from the template.
    QCOMPARE(qsizetype(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                                  "AND name NOT LIKE 'sqlite%'")).toInt()),
             t.columns.size());
    // Counts the NOT NULL columns outside the keys and expects as many Yes/No columns. This holds
    // as long as the template declares no other kind of column NOT NULL; adding one breaks the
    // check. The quotes are needed because NOTNULL is an SQLite keyword.
    QCOMPARE(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master AS T, pragma_table_info(T.name) AS C "
                                        "WHERE T.type = 'table' AND C.\"notnull\" = 1 AND C.pk = 0")).toInt(),
             [&] {
                 int n = 0;
                 for (const auto& cols : t.yesNo)
                     n += int(cols.size());
                 return n;
             }());
}


// A window keeps what it shows by the table's own column names: a name that
// is none fails at once, rather than leaving the column it meant to be
// judged two ways, and so does a column the saves set themselves.
void TestDba::keptColumnsAreTheTables()
{
    QualityProceduresRecord p;
    p.ID = 5;
    // One wrong name is enough to refuse the whole list, even beside a right one.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             KeepShown(QualityProceduresTable(), p, {QStringLiteral("Title"), QStringLiteral("Titel")}));
    // Names match in any case: "title" stands for [Title].
    QVERIFY(KeepShown(QualityProceduresTable(), p, {QStringLiteral("title")}).kept());
    const auto setBySave = [](const std::vector<QString>& names) { return QStringList(names.begin(), names.end()); };
    // Nothing is compared here: the call passes by returning, and an exception out of it is what
    // would fail the test.
    detail::requireColumns(QualityProceduresTable(), setBySave(QualityProceduresTable().setBySave));
    detail::requireColumns(DocumentsTable(), setBySave(DocumentsTable().setBySave));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include below belongs
// to it, because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDba)
#include "tst_dba.moc"
