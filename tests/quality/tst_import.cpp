// The import of processes from a text file: cutting lines, converting
// fields, counting what was inserted and stopping at a bad line.
#include "core/state.h"
#include "data/qualityprocedures.h"
#include "platform/prompter.h"
#include "quality/import.h"
#include "testsupport.h"

#include <QTest>

using namespace vrn_quality;

namespace {
// Cuts and converts one line with a fixed current time, so fields that fall back to it can be
// compared exactly. A refused line gives an empty record and its message is dropped; the caller
// notices by the title, which is then not "T".
dba::QualityProceduresRecord fromLine(const QString& line, const ImportOptions& options = {})
{
    QString problem;
    const auto p = ImportedProcess(SplitImportLine(line, options), dba::MakeDateTime(2026, 3, 4, 5, 6, 7), problem);
    return p.value_or(dba::QualityProceduresRecord{});
}

// Uses the same name on each call, so a second file in one test would replace the first. The bytes
// are written as given, which lets a test choose its own line ends.
QString file(const testsupport::TemplateCopy& db, const QByteArray& text)
{
    const QString path = db.folder() + QStringLiteral("/import.txt");
    testsupport::WriteFile(path, text);
    return path;
}

// The inner query puts the rows in the order they were inserted, by [ID], before they are joined.
// Empty parts are skipped so that a table without rows gives an empty list and not a list holding
// one empty title.
QStringList titles(const testsupport::TemplateCopy& db)
{
    return db.scalar(QStringLiteral("SELECT group_concat([Title], '|') FROM (SELECT [Title] FROM "
                                    "[Quality Procedures] ORDER BY [ID])"))
        .split(QLatin1Char('|'), Qt::SkipEmptyParts);
}
} // namespace

// The cutting and field tests work on a single line and need no database. The others run a whole
// import on a fresh copy of the template and compare three things: the number returned, the boxes
// shown and the titles stored. Rows inserted before a bad line stay, so these three have to agree
// on how far the import got.
class TestImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void cutting_data();
    void cutting();
    void fieldValues_data();
    void fieldValues();
    void countsInsertedRowsAndStopsAtABadLine();
    void headerRowIsSkippedWhenTicked();
    void revisionOutOfRangeStops();
    void endlessFileImportsNothing();
};

void TestImport::cutting_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("qualified fields") << "a,\"b\",\"c\"" << "," << "\"" << QStringList{"a", "b", "c"};
    // A qualifier does not protect a delimiter inside it. The line is cut at each comma first,
    // giving "x and y" with one quote each, and a quote at either end is then stripped.
    QTest::newRow("qualified comma cuts") << "\"x,y\",z" << "," << "\"" << QStringList{"x", "y", "z"};
    // The delimiter is matched as a whole, so the single semicolon stays inside the first field.
    QTest::newRow("two-character delimiter") << "a;b;;c" << ";;" << "\"" << QStringList{"a;b", "c"};
    // A field that is nothing but one qualifier becomes empty; the one character must not be
    // stripped twice.
    QTest::newRow("lone qualifier") << "\",b" << "," << "\"" << QStringList{"", "b"};
    QTest::newRow("empty qualifier strips nothing") << "\"a\",b" << "," << "" << QStringList{"\"a\"", "b"};
    QTest::newRow("long qualifier never matches") << "''a'',b" << "," << "''" << QStringList{"''a''", "b"};
    QTest::newRow("blanks kept") << " a , b " << "," << "\"" << QStringList{" a ", " b "};
}

void TestImport::cutting()
{
    QFETCH(QString, line);
    QFETCH(QString, delimiter);
    QFETCH(QString, qualifier);
    QFETCH(QStringList, fields);
    ImportOptions o;
    o.delimiter = delimiter;
    o.qualifier = qualifier;
    QCOMPARE(SplitImportLine(line, o), fields);
}

void TestImport::fieldValues_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("approved");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("created");
    // The nine fields are title, scope, reason, method, author, creation date, audit frequency,
    // approved and revision.
    QTest::newRow("plain") << "T,\"S\",\"R\",M,A,2025-01-02,6,Y,2" << 6 << true << 2 << "2025-01-02 00:00:00";
    // Values that cannot be used fall back and do not stop the import: the date to the current
    // time, a frequency of 0 to 12, and a revision that is no number to 1.
    QTest::newRow("not a date") << "T,S,R,M,A,soon,0,n,abc" << 12 << false << 1 << "2026-03-04 05:06:07";
    QTest::newRow("thirteen") << "T,S,R,M,A,,13,No,2.5" << 12 << false << 2 << "2026-03-04 05:06:07";
    // The frequency is checked before it is rounded: 12.6 passes and becomes 13, while a typed 13
    // in the case above is replaced by 12. Halves go to the even number, so revision 3.5 gives 4
    // and 2.5 gives 2.
    QTest::newRow("rounds up to 13") << "T,S,R,M,A,,12.6,false,3.5" << 13 << false << 4 << "2026-03-04 05:06:07";
    // The same order at the lower end: 0.4 is above 0 and passes, then rounds to 0.
    QTest::newRow("rounds down to 0") << "T,S,R,M,A,,0.4,0,1" << 0 << false << 1 << "2026-03-04 05:06:07";
    QTest::newRow("text frequency, empty approved") << "T,S,R,M,A,,x,,7" << 12 << true << 7 << "2026-03-04 05:06:07";
    // The approved field is compared with its blanks, and what is not recognised as a no counts as
    // approved, an empty field included.
    QTest::newRow("leading blank is not NO") << "T,S,R,M,A,,3, NO,1" << 3 << true << 1 << "2026-03-04 05:06:07";
}

void TestImport::fieldValues()
{
    QFETCH(QString, line);
    QFETCH(int, frequency);
    QFETCH(bool, approved);
    QFETCH(int, revision);
    QFETCH(QString, created);
    const dba::QualityProceduresRecord p = fromLine(line);
    QCOMPARE(p.Title, QStringLiteral("T"));
    QCOMPARE(p.Scope, QStringLiteral("S"));
    QCOMPARE(p.Reason, QStringLiteral("R"));
    QCOMPARE(p.MethodAndCommunication, QStringLiteral("M"));
    QCOMPARE(p.CreationAuthor, QStringLiteral("A"));
    QCOMPARE(int(p.AuditFrequency), frequency);
    QCOMPARE(p.Approved, approved);
    QCOMPARE(int(p.Revision), revision);
    QCOMPARE(p.CreationDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), created);
    QVERIFY(!p.Draft);
    QCOMPARE(p.DateChanged, dba::MakeDateTime(2026, 3, 4, 5, 6, 7));
}

void TestImport::countsInsertedRowsAndStopsAtABadLine()
{
    testsupport::TemplateCopy db;
    vrn_main::SignIn(QStringLiteral("ADMIN"), QString());
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    platform::ScopedScriptedPrompter prompter;
    // The third line has five fields where nine are needed. The two lines before it stay imported,
    // and the good fourth line is never reached.
    const QString path = file(db, "One,s,r,m,a,,6,Y,2\r\nTwo,s,r,m,a,,6,N,1\r\nThree,only,five,fields,here\r\nFour,s,r,m,a,,6,Y,2\r\n");
    QCOMPARE(ImportProcesses(path, {}), 2);
    // The closing box appears even after a bad line, and its count covers only what was inserted.
    QCOMPARE(prompter->messages(), (QStringList{"Wrong number of fields in Import File.  Expected 9\r\nLine 3",
                                                "Finished Importing 2 records"}));
    QCOMPARE(titles(db), (QStringList{"One", "Two"}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [UserID] FROM [Quality Procedures] WHERE [Title]='Two'")),
             QStringLiteral("ADMIN"));

    prompter->clear();
    // A file that is not there gives one box and no closing count.
    QCOMPARE(ImportProcesses(db.folder() + QStringLiteral("/missing.txt"), {}), 0);
    QCOMPARE(prompter->messages().size(), 1);
}

void TestImport::headerRowIsSkippedWhenTicked()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    // The header has nine fields too, and its words would merely fall back to default values, so
    // without the option it would be stored as a process called Title.
    const QString path = file(db, "Title,Scope,Reason,Method,Author,Date,Freq,Approved,Rev\nReal,s,r,m,a,,6,Y,2\n");
    ImportOptions o;
    o.headerRow = true;
    QCOMPARE(ImportProcesses(path, o), 1);
    QCOMPARE(titles(db), QStringList{"Real"});
    QCOMPARE(prompter->messages(), QStringList{"Finished Importing 1 records"});
}

void TestImport::revisionOutOfRangeStops()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    // 40000 is above 32767, the largest signed 16-bit number. Unlike a revision that is no number,
    // which becomes 1, this stops the import; A stays and C is not read.
    QCOMPARE(ImportProcesses(file(db, "A,s,r,m,a,,6,Y,2\nB,s,r,m,a,,6,Y,40000\nC,s,r,m,a,,6,Y,2\n"), {}), 1);
    QCOMPARE(prompter->messages(), (QStringList{"Overflow\r\nLine 2", "Finished Importing 1 records"}));
}

// A file that never ends (a device) is read only up to the bound: nothing is
// imported and the user is told why.
void TestImport::endlessFileImportsNothing()
{
    // The template copy is needed only to show that nothing was stored in it.
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    QCOMPARE(ImportProcesses(QStringLiteral("/dev/zero"), {}), 0);
    QCOMPARE(prompter->messages(), QStringList{"The import file is larger than 64 MB: nothing was imported."});
    QVERIFY(titles(db).isEmpty());
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
