// The related-items tables of the process and document pages.
#include "app/runstate.h"
#include "core/state.h"
#include "pages/links.h"
#include "platform/prompter.h"
#include "publish/layout.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vrn_pages;

// Fills [Links] and the tables it points to, then checks the HTML that GetLinksHTML returns for
// process 5, or for document 8 in one call. init() gives every test and every data row its own
// database copy and reset run state, so rows added by one do not reach the next. The tests add
// links through link() and their targets by plain SQL, then pass page(), the page that addresses
// in the table are relative to. Expected cells are compared with their spaces and CR LF, so a
// change in the layout of the markup fails here too.
class TestLinksHtml : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init();
    // Also runs after a failed test, so the old database copy is gone before the next init() makes
    // another.
    void cleanup() { db_.reset(); }
    void linkKindNames_data();
    void linkKindNames();
    void documentTableInTargetOrderWithMissingTarget();
    void eachKindHasItsCaptionsAndCells();
    void fileAddresses_data();
    void fileAddresses();
    void noLinksNoTable();
    void formFileLinkedAsNamedOnDisk();

private:
    // The defaults make a link of process 5, the item whose page is page(). A test spells out
    // source and sourceType just for rows of another item.
    void link(const QString& type, int relatedId, const QString& fileName = QString(),
              const QString& path = QString(), int source = 5, const QString& sourceType = QStringLiteral("P"));
    // A page in the process folder. Other process pages are therefore addressed by bare name
    // (qp8.html), and forms and documents through ../forms and ../documents.
    QString page() const { return publish::GetFileName(publish::ProcessPage, 5); }
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestLinksHtml::init()
{
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    // Just a path for tests that need no files. eachKindHasItsCaptionsAndCells() relies on its
    // form and file not existing below it; tests that need real files set a temporary folder
    // instead.
    vrn_main::Company.SysSettings.OnLineFiles = QStringLiteral("/srv/Intranet");
}

void TestLinksHtml::link(const QString& type, int relatedId, const QString& fileName, const QString& path,
                         int source, const QString& sourceType)
{
    // Single quotes are doubled for SQL, which a path such as javascript:alert('x') needs. The
    // last three values go in by one arg() call, which replaces its markers in a single pass, so a
    // percent sign with digits in a file name or path is not taken for a later marker.
    db_->exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [File Name], [Path], "
                             "[Source Type]) VALUES (%1, '%2', %3, '%4', '%5', '%6')")
                  .arg(source)
                  .arg(type)
                  .arg(relatedId)
                  .arg(QString(fileName).replace(QLatin1Char('\''), QStringLiteral("''")),
                       QString(path).replace(QLatin1Char('\''), QStringLiteral("''")), sourceType));
}

// Codes with the name expected for each. A code that is no kind of link gives an empty name, just
// as an empty code does.
void TestLinksHtml::linkKindNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("process") << "P" << "Procedure";
    QTest::newRow("document") << "D" << "Document";
    QTest::newRow("file") << "F" << "File";
    QTest::newRow("form") << "R" << "Form";
    // The other codes are capitals; this row shows that a small letter finds its name as well.
    QTest::newRow("clause, small letter") << "s" << "Purpose item";
    QTest::newRow("manual log entry") << "X" << "";
    QTest::newRow("empty") << "" << "";
}

void TestLinksHtml::linkKindNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(RtnLinkName(code), name);
}

// Compares the whole table in one piece, which fixes row order, the alternating row classes,
// escaping and line ends together. Seven links are inserted, and four of them belong to this
// table.
void TestLinksHtml::documentTableInTargetOrderWithMissingTarget()
{
    // Only a document with a page of its own is linked: in the quality tree,
    // no draft, a name a page may take.
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Draft], "
                             "[Include in Quality Tree]) VALUES (3, 'Three', 'Three #1.html', 0, 1), "
                             "(7, 'Seven <&> Co', 'Seven.html', 1, 1), (12, 'Twelve', 'twelve.html', 0, 0)"));
    // Inserted as 12, 40, 3, 7 and expected as 3, 7, 12, 40. Sorting by title would put Seven
    // before Three, so neither that nor the order of insertion passes.
    link(QStringLiteral("D"), 12);
    link(QStringLiteral("D"), 40); // deleted since
    link(QStringLiteral("D"), 3);
    link(QStringLiteral("D"), 7);
    link(QStringLiteral("D"), 3, {}, {}, 6);                   // another process
    link(QStringLiteral("D"), 7, {}, {}, 5, QStringLiteral("D")); // a document's link
    link(QStringLiteral("R"), 3);                              // another kind

    // Three is the one linked row: its address is in small letters and percent-encoded (Three
    // #1.html becomes three%20%231.html), while the cell beside it keeps the stored name. Seven is
    // a draft and Twelve is outside the quality tree, so both titles stay plain text.
    const QString expected = QStringLiteral(
        "<H2>Related Documents</H2><TABLE WIDTH=\"100%\" BORDER=\"0\" class=\"border\">\r\n"
        " <TR>\r\n"
        "  <TD class=\"tHead\" WIDTH=50%><B>Title</B></TD>\r\n"
        "  <TD class=\"tHead\"><B>Filename</B></TD>\r\n"
        " </TR>\r\n"
        "  <TR class=\"OddRow\">\r\n"
        "  <TD><A Title=\"Click here to go to Three\" HRef=\"../documents/three%20%231.html\">Three</A></TD>\r\n"
        "  <TD>Three #1.html</TD>\r\n"
        " </TR>\r\n"
        "  <TR class=\"EvenRow\">\r\n"
        "  <TD>Seven &lt;&amp;&gt; Co</TD>\r\n"
        "  <TD>Seven.html</TD>\r\n"
        " </TR>\r\n"
        "  <TR class=\"OddRow\">\r\n"
        "  <TD>Twelve</TD>\r\n"
        "  <TD>twelve.html</TD>\r\n"
        " </TR>\r\n"
        "  <TR class=\"EvenRow\">\r\n"
        "  <TD>Not found</TD>\r\n"
        "  <TD>Need to reselect this link</TD>\r\n"
        " </TR>\r\n"
        "</TABLE>\r\n"
        "<BR>\r\n");
    platform::ScopedScriptedPrompter boxes;
    QCOMPARE(GetLinksHTML(5, QStringLiteral("P"), QStringLiteral("D"), page()), expected);
    // The lost target 40 is reported in its table row and must not raise a message box as well.
    QVERIFY(boxes->requests.empty());
}

// Links of four kinds are stored together for one process, so each call also shows that it picks
// its own kind. Documents have the test above.
void TestLinksHtml::eachKindHasItsCaptionsAndCells()
{
    db_->exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Draft]) VALUES "
                             "(8, 'Sales', 0), (9, 'Draft one', 1)"));
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [File Name]) VALUES (4, 'Order', 'Order.XLS')"));
    db_->exec(QStringLiteral("INSERT INTO [Purpose Item] ([ID], [Clause], [Title], [PurposeID]) VALUES "
                             "(2, '4.1', 'Scope', 1)"));
    link(QStringLiteral("P"), 9);
    link(QStringLiteral("P"), 8);
    link(QStringLiteral("R"), 4);
    link(QStringLiteral("S"), 2);
    link(QStringLiteral("S"), 30); // clause deleted since
    // A file link points to no row of another table: its related ID is 0, and the name and path
    // shown are those stored in the link itself.
    link(QStringLiteral("F"), 0, QStringLiteral("Site"), QStringLiteral("/srv/Intranet/Docs/Plan.HTML"));

    platform::ScopedScriptedPrompter boxes;
    const QString p = GetLinksHTML(5, QStringLiteral("P"), QStringLiteral("P"), page());
    QVERIFY(p.startsWith(QStringLiteral("<H2>Related Procedures</H2>")));
    QVERIFY(p.contains(QStringLiteral("<B>Process ID</B></TD>\r\n  <TD class=\"tHead\"><B>Procedure Title</B>")));
    // Sales (8) is linked to its page, the draft (9) is plain text; both rows in [ID] order.
    QVERIFY(p.contains(QStringLiteral("<TR class=\"OddRow\">\r\n  <TD><A Title=\"Click here to go to 8\" "
                                      "HRef=\"qp8.html\">8</A></TD>\r\n  <TD>Sales</TD>")));
    QVERIFY(p.contains(QStringLiteral("<TR class=\"EvenRow\">\r\n  <TD>9</TD>\r\n  <TD>Draft one</TD>")));

    const QString r = GetLinksHTML(5, QStringLiteral("P"), QStringLiteral("R"), page());
    QVERIFY(r.startsWith(QStringLiteral("<H2>Related Forms</H2>")));
    QVERIFY(r.contains(QStringLiteral("<B>Form Name</B>")));
    // No such file in the forms folder: its name without a link.
    QVERIFY(r.contains(QStringLiteral("<TR class=\"OddRow\">\r\n  <TD>Order</TD>\r\n  <TD>Order.XLS</TD>")));

    const QString s = GetLinksHTML(5, QStringLiteral("P"), QStringLiteral("S"), page());
    QVERIFY(s.startsWith(QStringLiteral("<H2>Related Purpose items</H2>")));
    QVERIFY(s.contains(QStringLiteral("<B>Clause</B>")));
    QVERIFY(s.contains(QStringLiteral("<TD>4.1</TD>\r\n  <TD>Scope</TD>")));
    // Clause 30 comes after clause 2 and so takes the even row class. Its two cells are the ones a
    // lost document gets.
    QVERIFY(s.contains(QStringLiteral("<TR class=\"EvenRow\">\r\n  <TD>Not found</TD>\r\n  <TD>Need to reselect "
                                      "this link</TD>")));

    const QString f = GetLinksHTML(5, QStringLiteral("P"), QStringLiteral("F"), page());
    QVERIFY(f.startsWith(QStringLiteral("<H2>Related Files</H2>")));
    QVERIFY(f.contains(QStringLiteral("<B>File Name</B></TD>\r\n  <TD class=\"tHead\"><B>Path</B>")));
    // No such file: its name and path without a link.
    QVERIFY(f.contains(QStringLiteral("<TD>Site</TD>\r\n  <TD>/srv/Intranet/Docs/Plan.HTML</TD>")));
    QVERIFY(boxes->requests.empty());
}

// The form's file exists here, so its name becomes a link. The address is the same from a process
// page and from a document page, because both folders lie directly below the output folder.
void TestLinksHtml::formFileLinkedAsNamedOnDisk()
{
    // Deleted with its files when the test ends. The output folder set from it is then stale, and
    // init() replaces it before the next test.
    QTemporaryDir site;
    vrn_main::Company.SysSettings.OnLineFiles = site.path();
    // Opening a file for writing does not create its folder, so the folder has to be there first.
    QVERIFY(QDir(site.path()).mkpath(QStringLiteral("forms")));
    QFile file(site.filePath(QStringLiteral("forms/Order #2.XLS")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [File Name]) VALUES (4, 'Order', 'Order #2.XLS')"));
    link(QStringLiteral("R"), 4);
    // The same form linked from document 8, for the second call below.
    link(QStringLiteral("R"), 4, {}, {}, 8, QStringLiteral("D"));
    // The address brings percent signs of its own (%20, %23). It is filled in by a single arg()
    // call, with no later call that could take them for markers.
    const QString anchor = QStringLiteral("<TD>Order</TD>\r\n  <TD><A Title=\"Click here to go to Order #2.XLS\" "
                                          "HRef=\"%1\">Order #2.XLS</A></TD>");
    // The file name keeps its capitals in the address, unlike the address of a document's page,
    // which is in small letters.
    QVERIFY(GetLinksHTML(5, QStringLiteral("P"), QStringLiteral("R"), page())
                .contains(anchor.arg(QStringLiteral("../forms/Order%20%232.XLS"))));
    // A document's page: from the documents folder.
    QVERIFY(GetLinksHTML(8, QStringLiteral("D"), QStringLiteral("R"), publish::GetFileName(publish::DocumentsFolder))
                .contains(anchor.arg(QStringLiteral("../forms/Order%20%232.XLS"))));
}

// Each row is a stored path and the exact cell expected for it. The placeholders stand in both
// columns because the rows are built before fileAddresses() makes its temporary folders.
void TestLinksHtml::fileAddresses_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cell"); // the second cell as written

    // The first marker takes the address as readable text, the second the address as the browser
    // gets it: Plan #2.HTML in the title is Plan%20%232.HTML in the link. Both go in by one arg()
    // call, so the %20 of an address is not replaced.
    const QString anchor = QStringLiteral("<A TITLE=\"Click here to go to file %1\"  href= \"%2\">T</A>");
    QTest::newRow("web address as stored") << "https://intra.example/Plan?a=1&b=2"
                                           << anchor.arg(QStringLiteral("https://intra.example/Plan?a=1&amp;b=2"),
                                                         QStringLiteral("https://intra.example/Plan?a=1&amp;b=2"));
    QTest::newRow("mail") << "mailto:qa@example.org"
                          << anchor.arg(QStringLiteral("mailto:qa@example.org"), QStringLiteral("mailto:qa@example.org"));
    // Files are linked only where they are, in the letter case they have
    // ("$SITE" is the output folder, "$OTHER" a folder outside it).
    QTest::newRow("file below the output folder, in capitals")
        << "$SITE/Docs/Plan #2.HTML"
        << anchor.arg(QStringLiteral("../Docs/Plan #2.HTML"), QStringLiteral("../Docs/Plan%20%232.HTML"));
    // The same file as in the row before. Backslashes count as folder separators and come out as
    // slashes, so the cell is identical.
    QTest::newRow("file below the output folder, with \\") << "$SITE\\Docs\\Plan #2.HTML"
                                                          << anchor.arg(QStringLiteral("../Docs/Plan #2.HTML"),
                                                                        QStringLiteral("../Docs/Plan%20%232.HTML"));
    // A bare name is looked up from the page's own folder; fileAddresses() puts Notes.PDF into the
    // process folder for this row.
    QTest::newRow("file beside the page") << "Notes.PDF" << anchor.arg(QStringLiteral("Notes.PDF"), QStringLiteral("Notes.PDF"));
    QTest::newRow("file outside the output folder")
        << "$OTHER/Manual.PDF" << anchor.arg(QStringLiteral("$OTHER/Manual.PDF"), QStringLiteral("$OTHER/Manual.PDF"));
    QTest::newRow("file address") << "file://$OTHER/Manual.PDF"
                                  << anchor.arg(QStringLiteral("file://$OTHER/Manual.PDF"),
                                                QStringLiteral("file://$OTHER/Manual.PDF"));
    // A published document's page, which the run writes after the process pages.
    QTest::newRow("page of the site")
        << "../documents/handbook.html"
        << anchor.arg(QStringLiteral("../documents/handbook.html"), QStringLiteral("../documents/handbook.html"));
    // No document has this page, so the address stays plain text. The row before is linked because
    // fileAddresses() stores a document named Handbook.html.
    QTest::newRow("page no item has") << "../documents/gone.html" << QStringLiteral("../documents/gone.html");
    QTest::newRow("missing file below the output folder") << "$SITE/Docs/Gone.HTML" << QStringLiteral("$SITE/Docs/Gone.HTML");
    // The file on disk is Docs/Plan #2.HTML. Where the file system ignores letter case, asking
    // whether the path exists would accept this one, yet plain text is expected there too.
    QTest::newRow("file in other letter case") << "$SITE/docs/plan #2.html" << QStringLiteral("$SITE/docs/plan #2.html");
    QTest::newRow("missing file address") << "file://$OTHER/Gone.PDF" << QStringLiteral("file://$OTHER/Gone.PDF");
    QTest::newRow("network path") << "\\\\server\\share\\a.doc" << QStringLiteral("\\\\server\\share\\a.doc");
    QTest::newRow("drive path") << "C:\\Docs\\A.doc" << QStringLiteral("C:\\Docs\\A.doc");
    // The quote becomes &quot; in the title and %22 in the address, so it cannot end either
    // attribute and the rest remains part of the value.
    QTest::newRow("quote breaking out of the attribute")
        << "http://x/\" onmouseover=\"alert(1)"
        << anchor.arg(QStringLiteral("http://x/&quot; onmouseover=&quot;alert(1)"),
                      QStringLiteral("http://x/%22%20onmouseover=%22alert(1)"));
    QTest::newRow("script address") << "javascript:alert('x')" << QStringLiteral("javascript:alert(&#39;x&#39;)");
    // Browsers drop leading spaces and tabs inside an address, so as a link this would still be a
    // script address. The cell shows both characters as stored.
    QTest::newRow("script address in capitals, with a tab")
        << " JavaScript\t:alert(1)" << QStringLiteral(" JavaScript\t:alert(1)");
    QTest::newRow("other scheme") << "vbscript:msgbox" << QStringLiteral("vbscript:msgbox");
    QTest::newRow("markup in the address") << "data:text/html,<script>x</script>"
                                           << QStringLiteral("data:text/html,&lt;script&gt;x&lt;/script&gt;");
}

void TestLinksHtml::fileAddresses()
{
    QFETCH(QString, path);
    QFETCH(QString, cell);
    QTemporaryDir folders;
    const QString site = folders.filePath(QStringLiteral("site"));
    const QString other = folders.filePath(QStringLiteral("other"));
    // Creates the three files the rows refer to, each after its folder. All exist for every row,
    // so a row for a missing file differs by its path alone.
    for (const QString& file : {site + QStringLiteral("/Docs/Plan #2.HTML"), site + QStringLiteral("/process/Notes.PDF"),
                                other + QStringLiteral("/Manual.PDF")})
        QVERIFY(QDir().mkpath(QFileInfo(file).path()) && testsupport::WriteFile(file, "x"));
    vrn_main::Company.SysSettings.OnLineFiles = site;
    // Takes the text by value, so the replacement works on a copy. Path and cell go through it
    // alike and end up naming the same temporary folders.
    const auto placed = [&](QString text) {
        return text.replace(QStringLiteral("$SITE"), site).replace(QStringLiteral("$OTHER"), other);
    };
    path = placed(path);
    cell = placed(cell);
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Draft], "
                             "[Include in Quality Tree]) VALUES (3, 'Handbook', 'Handbook.html', 0, 1)"));
    link(QStringLiteral("F"), 0, QStringLiteral("T"), path);
    const QString html = GetLinksHTML(5, QStringLiteral("P"), QStringLiteral("F"), page());
    // The match runs from the name cell to the end tag of the path cell, so extra text around the
    // expected content fails.
    QVERIFY2(html.contains(QStringLiteral("  <TD>T</TD>\r\n  <TD>") + cell + QStringLiteral("</TD>\r\n")),
             qPrintable(html));
    // The stored path stays as typed.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Path] FROM [Links]")), path);
}

// A link exists, but it belongs to process 6. For process 5 each of the five kinds must give an
// empty text, with no heading or empty table left over.
void TestLinksHtml::noLinksNoTable()
{
    link(QStringLiteral("D"), 3, {}, {}, 6);
    for (const char* kind : {"P", "D", "S", "R", "F"})
        QCOMPARE(GetLinksHTML(5, QStringLiteral("P"), QLatin1String(kind), page()), QString());
}

// Runs with a QCoreApplication, so nothing tested here may need a window. The moc file is included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestLinksHtml)
#include "tst_links.moc"
