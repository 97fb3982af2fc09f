// The stored SQL reports: their pages, the menu page and tree entry, the
// publish run, and that a report can never change the database.
#include "app/runstate.h"
#include "core/state.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "publish/sqlreports.h"
#include "publish/writer.h"
#include "publishfixture.h"
#include "testsupport.h"

#include <QLocale>
#include <QTest>

using namespace publish;

namespace {

// Follows stored SQL reports from the database record to the published page. Tests store a
// statement through addReport(), run it by a publish run, by RunSQLReport() or from the command
// line, and then read the page files and the message boxes that a scripted prompter has caught.
// Each row works on a fresh site and database that init() builds and cleanup() drops, so record
// numbers and changed data do not carry over. The expected counts and texts rest on the few rows
// that init() inserts. The formatting of statements is tested apart, as a plain text function.
const QString NotFoundText = QStringLiteral(
    "A 'Table', 'Field' or 'Query' could not be found, please check that the names exist and are spelled correctly.");
const QString CreatingText = QStringLiteral("Error occured while Creating SQL report\r\n\r\n");
// The database engine's own wording follows this heading, as in the row that expects near "SELEC":
// syntax error after it.
const QString SyntaxText = QStringLiteral("Syntax error in SQL statement\r\n\r\n");
// Built from CreatingText, which must stay defined above it: objects at namespace scope in one
// source file are initialised in the order of their definitions.
const QString Refused = CreatingText + QString(platform::NotAQueryText);

} // namespace

// Owns the site through a pointer, so that it can be torn down and built anew for every data row
// instead of living as long as the test object.
class TestSQLReports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    // Runs after each row, also after a failed one. Without it the assignment in init() would
    // construct the new site while the old one still existed.
    void cleanup() { site_.reset(); }
    void formatSQLAsHTML_data();
    void formatSQLAsHTML();
    void reportPageInBothLayouts_data();
    void reportPageInBothLayouts();
    void emptyResult_data();
    void emptyResult();
    void jetStatements_data();
    void jetStatements();
    void errorTexts_data();
    void errorTexts();
    void writesAreRefusedEverywhere_data();
    void writesAreRefusedEverywhere();
    void missingReport();
    void menuAndTreeFollowPublish();
    void yesNoColumnsShowAsBooleans();

private:
    QString out() const { return site_->out(); }
    QString page(const QString& below) const { return site_->page(below); }
    qint32 addReport(const QString& sql, bool vertical, bool publish, const QString& description = QStringLiteral("Report"));
    std::unique_ptr<publishtest::Site> site_;
};

// Builds the site first, since the inserts need its database. Tests count on three procedures and
// two audits, so a row added here changes their expected numbers.
void TestSQLReports::init()
{
    site_ = std::make_unique<publishtest::Site>();
    // Title 2 carries markup to show escaping in the pages. Approved is left out, and the tests
    // rely on it reading as False until one of them sets it.
    site_->db().exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES "
                                    "(1, 'Purchasing'), (2, 'Sales <b>& Marketing</b>'), (3, 'Design')"));
    // The dates lie on either side of 1 February 2026, which the date literal test needs.
    site_->db().exec(QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date]) VALUES "
                                    "(1, 1, 'Ann', '2026-01-05 00:00:00'), (2, 2, 'Bob', '2026-03-05 00:00:00')"));
    PublishRun.QuietPublish = true;
}

// Stores a report and returns its record number, from which the tests derive the page name: number
// 7 gives sqlreports/sql_7.html. The vertical flag picks the page layout; publish decides whether
// a publish run takes the report.
qint32 TestSQLReports::addReport(const QString& sql, bool vertical, bool publish, const QString& description)
{
    dba::SQLReportsRecord r;
    r.Description = description;
    r.SQL = sql;
    r.FieldVert = vertical;
    r.Publish = publish;
    return dba::InsertSQLReports(r, true);
}

void TestSQLReports::formatSQLAsHTML_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("html");
    // Select, From and Where take the blank after them into the bold text and start new lines.
    // Order By leaves its blanks outside the tags, hence the blank before its line break and the
    // one before [ID].
    QTest::newRow("clauses") << "SELECT [ID] FROM [Audit] WHERE [ID] > 1 ORDER BY [ID]"
                             << "<B>Select </B><BR>[ID]<BR><B>From </B><BR>[Audit]<BR><B>Where </B><BR>[ID] &gt; 1 "
                                "<BR><B>Order By</B><BR> [ID]";
    // DISTINCTROW must be marked as one word, not as Distinct with ROW left over. It stays on the
    // line of its column list.
    QTest::newRow("distinctrow") << "SELECT DISTINCTROW [A] FROM [T]"
                                 << "<B>Select </B><BR><B>DistinctRow</B> [A]<BR><B>From </B><BR>[T]";
    QTest::newRow("distinct") << "select distinct a from t"
                              << "<B>Select </B><BR><B>Distinct</B> a<BR><B>From </B><BR>t";
    // The pair CR LF counts as a single blank. The From clause is found across the line end, and
    // no stray blank is left before its break.
    QTest::newRow("lines become blanks") << "SELECT a\r\nFROM t" << "<B>Select </B><BR>a<BR><B>From </B><BR>t";
    QTest::newRow("LF line ends as well") << "SELECT a\nFROM t\nWHERE b\rON c"
                                          << "<B>Select </B><BR>a<BR><B>From </B><BR>t<BR><B>Where </B><BR>b<BR><B>On "
                                             "</B><BR>c";
    // Count is matched within longer words too and gets its fixed spelling, so Account comes out
    // as Ac followed by a bold Count.
    QTest::newRow("keyword inside a name") << "select Account from t"
                                           << "<B>Select </B><BR>Ac<B>Count</B><BR><B>From </B><BR>t";
    QTest::newRow("joins") << "select a from t inner join u on t.x = u.x"
                           << "<B>Select </B><BR>a<BR><B>From </B><BR>t <B>Inner</B> <B>Join</B> u<BR><B>On "
                              "</B><BR>t.x = u.x";
    // The order matters: escaping after the tags were added would turn the tags themselves into
    // visible text. Both kinds of quotation marks are escaped as well.
    QTest::newRow("markup is escaped before the tags")
        << "select '<script>alert(1)</script>' from t where a = \"x&y\""
        << "<B>Select </B><BR>&#39;&lt;script&gt;alert(1)&lt;/script&gt;&#39;<BR><B>From </B><BR>t<BR><B>Where </B><BR>a = "
           "&quot;x&amp;y&quot;";
}

void TestSQLReports::formatSQLAsHTML()
{
    QFETCH(QString, sql);
    QFETCH(QString, html);
    QCOMPARE(FormatSQLAsHTML(sql), html);
}

void TestSQLReports::reportPageInBothLayouts_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QStringList>("expected");
    // Common to both layouts: the escaped description as heading, then the number of records, here
    // 2 because the statement leaves out procedure 3.
    const QString header = "<H2>Two &lt;processes&gt;</H2>\r\n"
                           "<TABLE class=\"border\" BORDER=0 WIDTH=100%> <TR>\r\n"
                           "  <TD class=\"std_background\" WIDTH=15%><B>Matching Records:</B></TD>"
                           "<TD class=\"std_background\">2</TD>\r\n";
    // The page shows its own statement, formatted as FormatSQLAsHTML() does it, so the comparison
    // sign appears escaped here too.
    const QString sql = "<B>Select </B><BR>[ID], [Title]<BR><B>From </B><BR>[Quality Procedures]<BR><B>Where "
                        "</B><BR>[ID] &lt;= 2</TD>";
    // Vertical pages give each field a row of its own with the name beside the value. The odd and
    // even classes therefore alternate by field: ID is odd, Title is even.
    QTest::newRow("vertical") << true
                              << QStringList{header, sql,
                                             "  <TR class=\"OddRow\">\r\n    <TD WIDTH=20% VALIGN=TOP><B>ID</B></TD>\r\n"
                                             "    <TD>1</TD>\r\n  </TR>\r\n",
                                             "  <TR class=\"EvenRow\">\r\n    <TD WIDTH=20% VALIGN=TOP><B>Title</B></TD>"
                                             "\r\n    <TD>Purchasing</TD>\r\n",
                                             "<TD>Sales &lt;b&gt;&amp; Marketing&lt;/b&gt;</TD>", "</TABLE>\r\n<HR>\r\n"};
    // Horizontal pages name the fields once in a heading row and then give each record a row, so
    // the classes alternate by record: record 1 is odd, record 2 is even.
    QTest::newRow("horizontal") << false
                                << QStringList{header, sql,
                                               "  <TR>\r\n    <TD class=\"std_background\"><B>ID</B></TD>\r\n"
                                               "    <TD class=\"std_background\"><B>Title</B></TD>\r\n  </TR>\r\n",
                                               "  <TR class=\"OddRow\">\r\n    <TD>1</TD>\r\n    <TD>Purchasing</TD>\r\n",
                                               "  <TR class=\"EvenRow\">\r\n    <TD>2</TD>\r\n    <TD>Sales &lt;b&gt;&amp; "
                                               "Marketing&lt;/b&gt;</TD>\r\n  </TR>\r\n\r\n  </TABLE>"};
}

void TestSQLReports::reportPageInBothLayouts()
{
    QFETCH(bool, vertical);
    QFETCH(QStringList, expected);
    const qint32 id = addReport(QStringLiteral("SELECT [ID], [Title] FROM [Quality Procedures] WHERE [ID] <= 2"),
                                vertical, true, QStringLiteral("Two <processes>"));
    const qint32 unpublished = addReport(QStringLiteral("SELECT [ID] FROM [Audit]"), vertical, false);
    platform::ScopedScriptedPrompter boxes;
    QVERIFY(PublishQualitySystem(false, false));
    // Comparing with an empty list, rather than asking whether it is empty, lets a failure print
    // the message that appeared.
    QCOMPARE(boxes->messages(), QStringList());
    const QString text = page(QStringLiteral("sqlreports/sql_%1.html").arg(id));
    for (const QString& part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n---\n") + text));
    QVERIFY(text.contains(QStringLiteral("<TITLE>Special Report</TITLE>")));
    QVERIFY(text.contains(QStringLiteral("<BODY Class=indexes>")));
    // Design is the title of procedure 3, which the condition excludes; its absence shows that the
    // condition was applied to the data.
    QVERIFY(!text.contains(QStringLiteral("Design")));
    // Only reports marked Publish are run by a publish run.
    QVERIFY(!QFile::exists(out() + QStringLiteral("/sqlreports/sql_%1.html").arg(unpublished)));
}

void TestSQLReports::emptyResult_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("vertical") << true;
    QTest::newRow("horizontal") << false;
}

void TestSQLReports::emptyResult()
{
    QFETCH(bool, vertical);
    // No ID exceeds 100, so the result has fields but no records. The alias puts markup into a
    // field name. The report is not marked Publish, which does not matter to RunSQLReport().
    const qint32 id = addReport(
        QStringLiteral("SELECT [ID], [Title] AS [<i>Title</i>] FROM [Quality Procedures] WHERE [ID] > 100"), vertical,
        false);
    platform::ScopedScriptedPrompter boxes;
    RunSQLReport(id, false);
    QCOMPARE(boxes->messages(), QStringList());
    const QString text = page(QStringLiteral("sqlreports/sql_%1.html").arg(id));
    QVERIFY(text.contains(QStringLiteral("<B>Matching Records:</B></TD><TD class=\"std_background\">0</TD>")));
    // The first record would be given the odd class, so its absence means that no record row was
    // written.
    QVERIFY(!text.contains(QStringLiteral("OddRow")));
    // Field names are escaped like values.
    QCOMPARE(text.contains(QStringLiteral("<B>&lt;i&gt;Title&lt;/i&gt;</B>")), !vertical);
    // Covers the whole page, including the statement shown on it, where the alias appears as well.
    QVERIFY(!text.contains(QStringLiteral("<i>")));
}

void TestSQLReports::jetStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("count");
    // The count settles how the literal is read. Month first it means 1 February, and only the
    // audit of 5 March is later, giving 1. Day first it would mean 2 January, and both audits
    // would count.
    QTest::newRow("date literal") << "SELECT [ID] FROM [Audit] WHERE [Audit Date] > #02/01/2026#" << "1";
    QTest::newRow("top") << "SELECT TOP 2 [ID] FROM [Quality Procedures] ORDER BY [ID]" << "2";
    QTest::newRow("distinctrow") << "SELECT DISTINCTROW [Auditor] FROM [Audit]" << "2";
    // All three procedures match, because none has been approved in a fresh site.
    QTest::newRow("booleans") << "SELECT [ID] FROM [Quality Procedures] WHERE [Approved] = False" << "3";
    // A semicolon at the very end is accepted; a second statement after it is refused, as the
    // tests of writing statements show.
    QTest::newRow("trailing semicolon") << "SELECT [ID] FROM [Audit];" << "2";
}

void TestSQLReports::jetStatements()
{
    QFETCH(QString, sql);
    QFETCH(QString, count);
    const qint32 id = addReport(sql, false, false);
    platform::ScopedScriptedPrompter boxes;
    RunSQLReport(id, false);
    QCOMPARE(boxes->messages(), QStringList());
    // The "<" after the count closes the number, so an expected 2 is not satisfied by 20.
    QVERIFY(page(QStringLiteral("sqlreports/sql_%1.html").arg(id))
                .contains(QStringLiteral("Matching Records:</B></TD><TD class=\"std_background\">") + count + "<"));
}

void TestSQLReports::errorTexts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message"); // the start of the box's text
    QTest::newRow("no such table") << "SELECT * FROM [Nowhere]" << NotFoundText;
    QTest::newRow("no such column") << "SELECT [Nothing] FROM [Audit]" << NotFoundText;
    QTest::newRow("syntax") << "SELEC * FROM [Audit]" << SyntaxText + "near \"SELEC\": syntax error";
    // Just the heading is given, since the box's text is compared by its start; the engine's
    // wording after it is left open.
    QTest::newRow("incomplete") << "SELECT * FROM [Audit] WHERE" << SyntaxText;
    // An empty statement is not passed off as an empty result: it gets the same refusal as a
    // statement that writes.
    QTest::newRow("no statement") << "" << Refused;
}

void TestSQLReports::errorTexts()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    const qint32 id = addReport(sql, false, false);
    platform::ScopedScriptedPrompter boxes;
    RunSQLReport(id, true);
    // One failure must give one box with the critical icon, and no page may be left behind that
    // could look like a result.
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY2(boxes->messages().front().startsWith(message), qPrintable(boxes->messages().front()));
    QCOMPARE(boxes->requests.front().icon, platform::Icon::Critical);
    QVERIFY(!QFile::exists(out() + QStringLiteral("/sqlreports/sql_%1.html").arg(id)));
}

void TestSQLReports::writesAreRefusedEverywhere_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("road");
    const QStringList statements = {
        "DELETE FROM [Audit]",
        "SELECT 1; DELETE FROM [Audit]",
        "SELECT [ID] FROM [Audit]; DELETE FROM [Audit];",
        "UPDATE [Audit] SET [Auditor] = 'Eve'",
        "INSERT INTO [Audit] ([Auditor]) VALUES ('Eve')",
        "DROP TABLE [Audit]",
        "WITH x AS (SELECT 1) DELETE FROM [Audit]",
        "ATTACH DATABASE 'other.db' AS o",
        "PRAGMA writable_schema = 1",
    };
    // Nine statements on three roads give 27 rows. Road and statement together form the row name,
    // so a failure tells which pair it was.
    for (const char* road : {"publish run", "report list", "command line"})
        for (const QString& s : statements)
            QTest::newRow(qPrintable(QString::fromLatin1(road) + QStringLiteral(": ") + s)) << s << road;
}

void TestSQLReports::writesAreRefusedEverywhere()
{
    QFETCH(QString, sql);
    QFETCH(QString, road);
    // Marked Publish, because a publish run passes over other reports and the statement would then
    // never be tried.
    const qint32 id = addReport(sql, false, true);
    // A small fingerprint of the table, 1Ann,2Bob at the start. A deleted row, a changed auditor
    // or an inserted record would each alter it.
    const QString before = site_->db().scalar(QStringLiteral("SELECT group_concat([ID] || [Auditor]) FROM [Audit]"));
    QString shown;
    // On this road the message goes to standard error instead of a box, so the stream is captured
    // and no scripted prompter is installed. The text has to be read while the capture is still in
    // scope.
    if (road == QLatin1String("command line")) {
        publishtest::CapturedStandardError err;
        PublishFromCommandLine();
        shown = err.text();
    } else {
        platform::ScopedScriptedPrompter boxes;
        // The run as a whole still succeeds: a refused report is shown to the user but does not
        // make publishing fail.
        if (road == QLatin1String("publish run"))
            QVERIFY(PublishQualitySystem(false, false));
        else
            RunSQLReport(id, true);
        shown = boxes->messages().join(QLatin1Char('\n'));
    }
    // Standard error gets the box's lines with plain line ends.
    QVERIFY2(shown.contains(Refused) || shown.contains(QString(Refused).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
             qPrintable(shown));
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT group_concat([ID] || [Auditor]) FROM [Audit]")), before);
    // Asks the schema itself whether the table is still there, which is the direct check on the
    // DROP TABLE row.
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Audit'")), QStringLiteral("1"));
    QVERIFY(!QFile::exists(out() + QStringLiteral("/sqlreports/sql_%1.html").arg(id)));
}

void TestSQLReports::missingReport()
{
    platform::ScopedScriptedPrompter boxes;
    // A fresh database has no record 999. The message has to name the number that was asked for,
    // and it must be the only one.
    RunSQLReport(999, true);
    QCOMPARE(boxes->messages(), QStringList{"Record 999, could not be found in the database"});
}

void TestSQLReports::menuAndTreeFollowPublish()
{
    platform::ScopedScriptedPrompter boxes;
    // Sets the flags before each run so that the menu and the dashboard are written again every
    // time; the steps below compare successive runs. A failed check in here returns from the
    // lambda, not from the test function.
    const auto publishMenu = [&] {
        RepublishFlags.RepublishQualityMenu = true;
        RepublishFlags.RepublishFlashScreen = true;
        QVERIFY(PublishQualitySystem(false, false));
    };
    // A stored report that is not published must not be enough to bring up the menu page, the tree
    // entry or the dashboard link.
    const qint32 hidden = addReport(QStringLiteral("SELECT [ID] FROM [Audit]"), false, false);
    publishMenu();
    QVERIFY(!QFile::exists(out() + QStringLiteral("/documents/sqlmenu.html")));
    QVERIFY(!page(QStringLiteral("tree.html")).contains(QStringLiteral("Special Reports")));
    // The dashboard names the reports without a link while none is published.
    QVERIFY(page(QStringLiteral("flashy.html")).contains(QStringLiteral("<span class=\"QSok\">Reports</span>")));
    QVERIFY(!page(QStringLiteral("flashy.html")).contains(QStringLiteral("sqlmenu")));

    const qint32 first = addReport(QStringLiteral("SELECT [ID] FROM [Audit]"), true, true, QStringLiteral("Audits & <more>"));
    const qint32 second = addReport(QStringLiteral("SELECT [Title] FROM [Quality Procedures]"), false, true,
                                    QStringLiteral("Titles"));
    // Marked Publish but bound to fail, as the table does not exist. The scripted prompter takes
    // the message, and the run must still return true.
    const qint32 failing = addReport(QStringLiteral("SELECT [Nothing] FROM [Nowhere]"), false, true);
    publishMenu();
    // A report whose statement failed has no page, and the menu no entry for it.
    QVERIFY(!QFile::exists(out() + QStringLiteral("/sqlreports/sql_%1.html").arg(failing)));
    QVERIFY(!page(QStringLiteral("documents/sqlmenu.html")).contains(QStringLiteral("sql_%1.html").arg(failing)));
    QVERIFY(page(QStringLiteral("flashy.html")).contains(QStringLiteral("f_sqlmenu.html")));
    const QString menu = page(QStringLiteral("documents/sqlmenu.html"));
    QVERIFY(menu.contains(QStringLiteral("<!--CreateSQLMenu()-->\r\n<H1>Special Reports</H1>")));
    // The first column numbers the entries from 1, independent of the record numbers in the links.
    // The links climb out of the documents folder with "..", and the description is escaped.
    QVERIFY(menu.contains(QStringLiteral("<TD WIDTH=5% ALIGN=Center>1</TD>\r\n  <TD><A HREF=\"..\\sqlreports\\sql_%1.html\"  "
                                         "TITLE=\"Click to view report\">Audits &amp; &lt;more&gt;</A></TD>")
                              .arg(first)));
    QVERIFY(menu.contains(QStringLiteral("<TD WIDTH=5% ALIGN=Center>2</TD>\r\n  <TD><A HREF=\"..\\sqlreports\\sql_%1.html\"")
                              .arg(second)));
    QVERIFY(!menu.contains(QStringLiteral("sql_%1.html").arg(hidden)));
    // The tree and the dashboard lead to this frame page, which in turn loads the menu into the
    // frame named main.
    QVERIFY(page(QStringLiteral("toolbars/f_sqlmenu.html")).contains(QStringLiteral("documents\\sqlmenu.html\" NAME=\"main\"")));
    const QString tree = page(QStringLiteral("tree.html"));
    QVERIFY(tree.contains(QStringLiteral("Special Reports")));
    QVERIFY(tree.contains(QStringLiteral("toolbars/f_sqlmenu.html")));
    // Compares positions in the page text: the entry has to come after Controlled Documents in the
    // tree.
    QVERIFY(tree.indexOf(QStringLiteral("Special Reports")) > tree.indexOf(QStringLiteral("Controlled Documents")));

    // Withdraws all reports directly in the database. The next run must then drop the tree entry
    // that the previous run wrote.
    site_->db().exec(QStringLiteral("UPDATE [SQLReports] SET [Publish] = 0"));
    publishMenu();
    QVERIFY(!page(QStringLiteral("tree.html")).contains(QStringLiteral("Special Reports")));
}

void TestSQLReports::yesNoColumnsShowAsBooleans()
{
    // Approves procedure 1 only, so the same column must read True in one record and False in the
    // next.
    site_->db().exec(QStringLiteral("UPDATE [Quality Procedures] SET [Approved] = 1 WHERE [ID] = 1"));
    // Four columns, one case each: a key, a Yes/No column, a sum reckoned from a Yes/No column,
    // and a plain number. The zeros of the last two must not become False.
    const qint32 id = addReport(QStringLiteral("SELECT [ID], [Approved], [Draft] + 0 AS [Sum], [Revision] "
                                               "FROM [Quality Procedures] WHERE [ID] <= 2 ORDER BY [ID]"),
                                false, true);
    platform::ScopedScriptedPrompter boxes;
    RunSQLReport(id, false);
    QCOMPARE(boxes->messages(), QStringList());
    const QString text = page(QStringLiteral("sqlreports/sql_%1.html").arg(id));
    // A Yes/No column of a table reads True or False; numbers, also those
    // reckoned from one, stay numbers.
    QVERIFY2(text.contains(QStringLiteral("    <TD>1</TD>\r\n    <TD>True</TD>\r\n    <TD>0</TD>\r\n    <TD>0</TD>")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("    <TD>2</TD>\r\n    <TD>False</TD>\r\n    <TD>0</TD>\r\n    <TD>0</TD>")));

    // A table of the user's own holds whole numbers of the same type: they
    // stay numbers, through a view of the user's too.
    site_->db().exec(QStringLiteral("CREATE TABLE [Stock] ([ID] INTEGER PRIMARY KEY, [Qty] INTEGER NOT NULL)"));
    site_->db().exec(QStringLiteral("INSERT INTO [Stock] ([ID], [Qty]) VALUES (1, 5)"));
    site_->db().exec(QStringLiteral("CREATE VIEW [StockView] AS SELECT [Qty] FROM [Stock]"));
    // The three sources are not joined by a condition, but each contributes one row, so the result
    // is a single record: 5 from the table, 5 through the view, and True for procedure 1 as set
    // above.
    const qint32 own = addReport(QStringLiteral("SELECT s.[Qty], v.[Qty] AS [Seen], p.[Approved] FROM [Stock] s, "
                                                "[StockView] v, [Quality Procedures] p WHERE p.[ID] = 1"),
                                 false, true);
    RunSQLReport(own, false);
    QCOMPARE(boxes->messages(), QStringList());
    const QString ownText = page(QStringLiteral("sqlreports/sql_%1.html").arg(own));
    QVERIFY2(ownText.contains(QStringLiteral("    <TD>5</TD>\r\n    <TD>5</TD>\r\n    <TD>True</TD>")),
             qPrintable(ownText));
}

// No display is needed here either, as the boxes are scripted and the pages are read as files.
QTEST_GUILESS_MAIN(TestSQLReports)
#include "tst_sqlreports.moc"
