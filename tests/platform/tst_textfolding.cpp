// Comparisons without regard to case fold every letter, German and Polish ones
// too, on the program's own connection to a copy of the template.
#include "platform/database.h"
#include "platform/odbc.h"
#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using platform::Connection;
using platform::DbError;

namespace {

// Turns a QString into an SQL literal. A null QString becomes the keyword NULL, unquoted, and
// like_data depends on that for its rows with a Null result. Other text is put between single
// quotes.
QString literal(const QString& text)
{
    if (text.isNull())
        return QStringLiteral("NULL");
    QString quoted = text;
    // A quote inside the text is doubled, as SQL requires: O'Neil becomes 'O''Neil'. Left single,
    // it would end the literal early and break the statement.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A template copy opened by the layer, with users of German and Polish names
// added after the template's own.
class Fixture {
public:
    // The members are built before this body runs, so the copy of the template already has its
    // path when the connection is opened on it.
    Fixture()
    {
        conn.Open(QStringLiteral("DBQ=") + file.path(), QString());
        // Read before any user is added, so that it marks the end of the template's own rows. On
        // an empty table MAX gives Null, which turns into an empty string and then into 0, and the
        // later filter [ID] > 0 still holds.
        base = firstColumn(QStringLiteral("SELECT MAX([ID]) FROM [User]")).value(0).toInt();
    }
    // Inserts the pairs of name and full name in the order given, in one transaction. If an insert
    // throws, control leaves before Commit is reached.
    void addUsers(const QList<std::pair<const char*, const char*>>& users)
    {
        platform::Transaction tx(conn);
        // The pairs are UTF-8 bytes and must be decoded before quoting. Both literals go into one
        // arg call, which fills the markers in a single pass, so text that came in with the first
        // is not searched for the second marker.
        for (const auto& [name, fullName] : users)
            conn.Execute(QStringLiteral("INSERT INTO [User] ([Name], [Full Name]) VALUES (%1, %2)")
                             .arg(literal(QString::fromUtf8(name)),
                                  literal(QString::fromUtf8(fullName))));
        tx.Commit();
    }
    // The order of this list matters: addedNames sorts by [ID] unless told otherwise, so expected
    // results follow it. The nine names hold two pairs that differ by case alone (Müller, Łódź),
    // and Mueller stands by to show that ü is not taken for ue.
    void addNamedUsers()
    {
        addUsers({{"Müller", "Hans Müller"},
                  {"MÜLLER", "MÜLLER & Söhne"},
                  {"Mueller", "Eva Mueller"},
                  {"Łódź", "Biuro Łódź"},
                  {"ŻANETA", "Żaneta Ćwik"},
                  {"ärger", "Ärger GmbH"},
                  {"Öl", "Öl AG"},
                  {"zoe", "Zoe Ąbel"},
                  {"ŁÓDŹ", "ŁÓDŹ Centrum"}});
    }
    // Reads the whole result and returns one column as text: the first one, or the named one if a
    // name is given. A Null value comes back as an empty string, so callers can't tell the two
    // apart here.
    QStringList firstColumn(const QString& sql, const QString& column = QString())
    {
        QStringList out;
        for (auto rs = conn.OpenRecordset(sql); !rs->Eof(); rs->MoveNext())
            out << (column.isEmpty() ? rs->Value(0) : rs->Value(column)).toString();
        return out;
    }
    // Names of the users added by the test that meet a condition. The condition is put in
    // parentheses so that an OR inside it could not let the template's own users back in.
    QStringList addedNames(const QString& where, const QString& order = QStringLiteral("[ID]"))
    {
        // The number goes in first and brings no new marker with it. The condition and the order
        // then go in together, so a condition full of percent signs, such as one with LIKE, is not
        // searched again for markers.
        return firstColumn(QStringLiteral("SELECT [Name] FROM [User] WHERE [ID] > %1 AND (%2) "
                                          "ORDER BY %3")
                               .arg(base)
                               .arg(where, order));
    }

    // Declared before the connection and therefore destroyed after it: the connection is gone
    // before the object that holds the file is.
    testsupport::TemplateCopy file{false};
    Connection conn;
    // Highest [ID] of the template's own users. Rows above it were added by the test.
    int base = 0;
};

// Decodes expected names from UTF-8 and keeps their order, which counts, because comparing two
// lists compares them place by place.
QStringList utf8List(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

// Checks the folding of case in comparisons, LIKE, sorting, grouping and indexes. Each test body
// builds its own Fixture, and so does each row of a table, since Qt Test calls the body once per
// row; no test sees what another one inserted. Results are read back through the Fixture's
// connection, and two tests also set them against another reader of the same file.
class TestTextFolding : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void findsInTheTable_data();
    void findsInTheTable();
    void like_data();
    void like();
    void likeRefusesWhatSqliteRefuses_data();
    void likeRefusesWhatSqliteRefuses();
    void ordersAndGroupsByFoldedText();
    void asciiTextsOrderAsSqliteOrdersThem();
    void indexesAgreeWithTheCollation();
    void otherClientsReadTheFile_data();
    void otherClientsReadTheFile();
};

// Each row gives a condition, the names it must find in order of [ID], and whether the query plan
// must show the index on the name. False means only that the plan is not looked at.
void TestTextFolding::findsInTheTable_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("byIndex");
    QTest::newRow("German name in capitals")
        << "[Name] = 'MÜLLER'" << utf8List({"Müller", "MÜLLER"}) << true;
    QTest::newRow("German name in small letters")
        << "[Name] = 'müller'" << utf8List({"Müller", "MÜLLER"}) << true;
    QTest::newRow("Polish name in capitals")
        << "[Name] = 'ŁÓDŹ'" << utf8List({"Łódź", "ŁÓDŹ"}) << true;
    QTest::newRow("Polish name in small letters")
        << "[Name] = 'żaneta'" << utf8List({"ŻANETA"}) << true;
    // Folding changes case and nothing else: ü and u stay different letters, so neither Müller nor
    // Mueller is found.
    QTest::newRow("accents are not dropped") << "[Name] = 'MULLER'" << QStringList() << true;
    QTest::newRow("ASCII as before") << "[Name] = 'MUELLER'" << utf8List({"Mueller"}) << true;
    QTest::newRow("list of names")
        << "[Name] IN ('ÄRGER', 'öl')" << utf8List({"ärger", "Öl"}) << false;
    QTest::newRow("column without index")
        << "[Full Name] = 'hans MÜLLER'" << utf8List({"Müller"}) << false;
    // Finds "Hans Müller" and "MÜLLER & Söhne" by their full names, but not "Eva Mueller", whose
    // name has ue in that place.
    QTest::newRow("like, part of the text")
        << "[Full Name] LIKE '%müll%'" << utf8List({"Müller", "MÜLLER"}) << false;
    QTest::newRow("like, one letter")
        << "[Name] LIKE '_ódź'" << utf8List({"Łódź", "ŁÓDŹ"}) << false;
    QTest::newRow("like, Polish ending")
        << "[Full Name] LIKE '%ĆWIK'" << utf8List({"ŻANETA"}) << false;
    // The first pattern drops Łódź and ŁÓDŹ, the second Müller, MÜLLER and Mueller. Öl stays,
    // because Ö and Ó are different letters.
    QTest::newRow("not like") << "[Name] NOT LIKE '%Ó%' AND [Name] NOT LIKE 'm%'"
                              << utf8List({"ŻANETA", "ärger", "Öl", "zoe"}) << false;
}

void TestTextFolding::findsInTheTable()
{
    QFETCH(QString, where);
    QFETCH(QStringList, names);
    QFETCH(bool, byIndex);
    Fixture db;
    db.addNamedUsers();
    QCOMPARE(db.addedNames(where), names);
    // The plan is asked for the bare condition, without the limit on [ID] and the sorting that
    // addedNames adds, as those could lead SQLite to another way through the table. A column whose
    // collation did not match the index would still give the right names, but by a full scan.
    if (byIndex) {
        // The login's look-up by name goes through the index on the name.
        const QString plan =
            db.firstColumn(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM [User] WHERE ") + where,
                           QStringLiteral("detail"))
                .join(QLatin1Char('\n'));
        QVERIFY2(plan.contains(QLatin1String("idx_User_Name")), qPrintable(plan));
    }
}

void TestTextFolding::like_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("escape");
    QTest::addColumn<int>("result"); // -1 for Null
    // A null string, not an empty one: like() tests for null and then leaves the ESCAPE clause
    // out.
    const QString none;
    QTest::newRow("German letters") << "MÜLLER & Söhne" << "%müll%" << none << 1;
    QTest::newRow("Polish letters") << "ŻÓŁW" << "żółw" << none << 1;
    // The capital ẞ folds to the single letter ß. No spelling with ss is involved.
    QTest::newRow("capital sharp s") << "STRAẞE" << "straße" << none << 1;
    QTest::newRow("accents are kept") << "Müller" << "Muller" << none << 0;
    QTest::newRow("underscore takes a letter of two bytes") << "Łódź" << "_ÓDŹ" << none << 1;
    // The two underscores take Ł and ó, which leaves "dź" to match "ódź". The pattern needs five
    // letters and the text has four.
    QTest::newRow("underscore takes one letter only") << "Łódź" << "__ódź" << none << 0;
    // These are the capital and small form of one letter, and each takes two units in UTF-16. They
    // must be read as whole characters to fold to each other and leave x for the underscore.
    QTest::newRow("underscore beyond 16 bits") << "\U00010400x" << "\U00010428_" << none << 1;
    QTest::newRow("percent takes nothing") << "Łódź" << "%łódź%" << none << 1;
    // After the first "aab", trying "aaab" at once fails at its third letter. The second percent
    // then has to take "aab" as well, so that the last four letters can match.
    QTest::newRow("percent gives back what it took") << "aabaabaaab" << "%aab%aaab" << none << 1;
    // The same text with an ending that never occurs: the search must try the other splits, give
    // up and answer 0.
    QTest::newRow("no way through") << "aabaabaaab" << "%aab%aaac" << none << 0;
    QTest::newRow("empty pattern, empty text") << "" << "" << none << 1;
    QTest::newRow("empty pattern") << "a" << "" << none << 0;
    QTest::newRow("escaped percent") << "100% Qualität" << "100\\% QUALITÄT" << "\\" << 1;
    // The escaped percent asks for a real percent sign after 100, and the text has a space there.
    // Only the second percent is a wildcard.
    QTest::newRow("escaped percent is no wildcard") << "100 Qualität" << "100\\%%" << "\\" << 0;
    QTest::newRow("escaped underscore") << "a_b" << "A\\_B" << "\\" << 1;
    QTest::newRow("escaped underscore is no wildcard") << "axb" << "a\\_b" << "\\" << 0;
    QTest::newRow("escaped letter still folds") << "Ä" << "\\ä" << "\\" << 1;
    // With the percent as escape character, the first one escapes the second and the pattern means
    // exactly "50%". The next row shows that no wildcard is left.
    QTest::newRow("wildcard as escape") << "50%" << "50%%" << "%" << 1;
    QTest::newRow("wildcard as escape is no wildcard") << "50x" << "50%%" << "%" << 0;
    // The last character of the pattern is the escape with nothing after it to escape. It does not
    // stand for itself, even though the text ends in the same character.
    QTest::newRow("escape at the end matches nothing") << "ab\\" << "ab\\" << "\\" << 0;
    QTest::newRow("non-ASCII escape") << "a%b" << "aŁ%b" << "Ł" << 1;
    QTest::newRow("null text") << QString() << "%" << none << -1;
    QTest::newRow("null pattern") << "a" << QString() << none << -1;
}

void TestTextFolding::like()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, escape);
    QFETCH(int, result);
    Fixture db;
    QString sql = QStringLiteral("SELECT %1 LIKE %2").arg(literal(text), literal(pattern));
    if (!escape.isNull())
        sql += QStringLiteral(" ESCAPE ") + literal(escape);
    const QVariant v = db.conn.OpenRecordset(sql)->Value(0);
    // Null is checked apart from the numbers, since toInt would turn it into 0 and make it look
    // like a plain mismatch.
    if (result < 0)
        QVERIFY(v.isNull());
    else
        QCOMPARE(v.toInt(), result);
}

void TestTextFolding::likeRefusesWhatSqliteRefuses_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    QTest::newRow("escape of two characters")
        << "SELECT 'a' LIKE 'a' ESCAPE 'ab'" << "ESCAPE expression must be a single character";
    QTest::newRow("empty escape")
        << "SELECT 'a' LIKE 'a' ESCAPE ''" << "ESCAPE expression must be a single character";
    // One character more than SQLite's default limit of 50000 for a LIKE pattern.
    QTest::newRow("pattern beyond the limit")
        << QStringLiteral("SELECT 'a' LIKE '%1'").arg(QString(50001, QLatin1Char('%')))
        << "LIKE or GLOB pattern too complex";
}

void TestTextFolding::likeRefusesWhatSqliteRefuses()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    Fixture db;
    try {
        // The error has to come from opening the recordset, as no value is read afterwards. If
        // nothing is thrown, the next line fails the test.
        db.conn.OpenRecordset(sql);
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.description().contains(error), qPrintable(e.description()));
    }
}

void TestTextFolding::ordersAndGroupsByFoldedText()
{
    Fixture db;
    // Folded, u comes before ü, so Mueller leads. All names starting with an ASCII letter come
    // before ä, ö, ł and ż, in that order of code points. [ID] settles ties, which puts Müller
    // before MÜLLER.
    db.addNamedUsers();
    // Case variants sit together; letters order by code point once folded.
    QCOMPARE(db.addedNames(QStringLiteral("1"), QStringLiteral("[Name], [ID]")),
             utf8List({"Mueller", "Müller", "MÜLLER", "zoe", "ärger", "Öl", "Łódź", "ŁÓDŹ",
                       "ŻANETA"}));
    // Nine names were added and two pairs fold together, which leaves seven.
    QCOMPARE(db.firstColumn(QStringLiteral("SELECT COUNT(DISTINCT [Name]) FROM [User] "
                                           "WHERE [ID] > %1")
                                .arg(db.base)),
             QStringList{QStringLiteral("7")});
}

// Sorts the same rows through the program's connection and through the copy's own scalar query,
// and expects the same sequence. For example, "a_b" comes before "ab" when folded down, since the
// underscore lies below b, but after it when folded up, since it lies above B.
void TestTextFolding::asciiTextsOrderAsSqliteOrdersThem()
{
    // The characters between Z and a order differently when folded up instead
    // of down; SQLite folds down.
    const QStringList texts{"a",   "A",   "ab",  "aB",  "Ab",  "a b", "a_b", "a[b", "a^b",
                            "a`b", "a{b", "a~b", "Z",   "z",   "_",   "[",   "`",   "0",
                            "9",   "a1",  "A1",  "zz",  "ZZ",  "@",   "",    "a\tb", "ZZZ"};
    Fixture db;
    for (const QString& t : texts)
        db.conn.Execute(QStringLiteral("INSERT INTO [Groups] ([Group Name]) VALUES (%1)")
                            .arg(literal(t)));
    // Texts such as "a" and "A" are equal under the collation, so [ID] alone decides between them.
    // Running both directions shows that they really count as equal: if case broke the tie,
    // turning [ID] round would not change their order.
    for (const char* ties : {"ASC", "DESC"}) {
        const QString inner =
            QStringLiteral("SELECT [Group Name] FROM [Groups] ORDER BY [Group Name], [ID] %1")
                .arg(QLatin1String(ties));
        const QString ours = db.firstColumn(inner).join(QLatin1Char('|'));
        // group_concat packs the column into one value, as scalar returns just one. The separator
        // occurs in none of the texts added above, so it can't blur where one ends.
        const QString sqlites = db.file.scalar(
            QStringLiteral("SELECT group_concat([Group Name], '|') FROM (%1)").arg(inner));
        QCOMPARE(ours, sqlites);
    }
}

void TestTextFolding::indexesAgreeWithTheCollation()
{
    Fixture db;
    // The template's indexes were built by SQLite's own NOCASE.
    QCOMPARE(db.firstColumn(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    // The new names enter the indexes in the order of this connection's collation, and the second
    // check compares them by the same one. A collation that contradicted itself would show here as
    // rows out of order.
    db.addNamedUsers();
    QCOMPARE(db.firstColumn(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

// "@file" stands for the path, which is not known until the test has made its copy. The isql row
// names a data source instead, which the test writes before starting the program.
void TestTextFolding::otherClientsReadTheFile_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("sqlite3 shell") << "sqlite3" << QStringList{"-batch", "@file"};
    QTest::newRow("isql") << "isql" << QStringList{"VORN", "-b"};
}

void TestTextFolding::otherClientsReadTheFile()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    Fixture db;
    // No two indexed names here whose order turns on the case of a non-ASCII
    // letter ("Müller" and "MÜLLER", "ärger" and "Öl"): SQLite's own NOCASE
    // orders those otherwise, and its index check reports them.
    db.addUsers({{"a_b", "Żaneta Ćwik"},
                 {"A[b", "Ärger GmbH"},
                 {"Müller", "Hans Müller"},
                 {"Łódź", "Biuro Łódź"},
                 {"zz^", "Zoe Ąbel"}});
    // Closed before the other program opens the file, so that the two don't hold it at the same
    // time.
    db.conn.Close();
    const QString path = db.file.path();
    // Changes nothing in the isql row, whose arguments don't contain the marker.
    arguments.replaceInStrings(QStringLiteral("@file"), path);
    QVERIFY(platform::WriteDataSource(QStringLiteral("VORN"), QStringLiteral("SQLite3"), path,
                                      QString(), platform::DsnScope::User));
    QProcess client;
    client.start(program, arguments);
    QVERIFY(client.waitForStarted(testmain::HangMs));
    // The conditions differ from the stored text only in the case of ASCII letters, which SQLite
    // folds by itself: 'A_B' finds "a_b" and 'biuro%' finds "Biuro Łódź". The angle brackets mark
    // both ends of a value, so cut or padded text would not pass.
    client.write("PRAGMA integrity_check;\n"
                 "SELECT '<' || [Full Name] || '>' FROM [User] WHERE [Name] = 'A_B';\n"
                 "SELECT '<' || [Name] || '>' FROM [User] WHERE [Full Name] LIKE 'biuro%';\n");
    // The end of input tells the client that no more statements follow. Without it, the client
    // would go on waiting for them and not end.
    client.closeWriteChannel();
    QVERIFY(testsupport::WaitToEnd(client));
    const QString out = QString::fromUtf8(client.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("\\bok\\b"))), qPrintable(out));
    QVERIFY2(out.contains(QString::fromUtf8("<Żaneta Ćwik>")), qPrintable(out));
    QVERIFY2(out.contains(QString::fromUtf8("<Łódź>")), qPrintable(out));
    // Without its first letter the word is found as both "Error" and "error".
    QVERIFY2(!out.contains(QLatin1String("rror")), qPrintable(out));
}

// Needs no screen: this main creates a QCoreApplication, which is enough for QProcess.
QTEST_GUILESS_MAIN(TestTextFolding)
#include "tst_textfolding.moc"
