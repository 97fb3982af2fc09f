// The page writer: page and frame files, links, images, text and table pieces.
#include "core/state.h"
#include "core/helpers.h"
#include "platform/prompter.h"
#include "publish/writer.h"
#include "publish/written.h"
#include "publishfixture.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLocale>
#include <QTest>

using namespace publish;
using publishtest::readAll;
using publishtest::readText;

// Writes pages, frames and toolbars into a temporary output folder and compares what lands on
// disk, or what a string builder returns, with exact expected text. Qt Test runs the private
// slots, calling init() before each test and each data row, and a slot ending in _data supplies
// the rows that its namesake fetches by column name. The writer takes its folder, scheme and user
// from global state, which init() resets, and it reports failures through
// PublishRun.PublishErrors. AltRowToggle is global too but is not reset there, so tests that build
// alternating rows set it themselves.
class TestPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void goldenPageAndFrame();
    void goldenMainToolbar();
    void pageShapes_data();
    void pageShapes();
    void marksStandFirst_data();
    void marksStandFirst();
    void ownPagesKnownByTheirMark_data();
    void ownPagesKnownByTheirMark();
    void stylesheetsRelativeToThePage_data();
    void stylesheetsRelativeToThePage();
    void missingFolderIsRecordedNotShown();
    void failedWriteKeepsTheOldPage();
    void noOutputFolderWritesNothing();
    void frameWithInternetAddressing();
    void processToolbar();
    void links_data();
    void links();
    void images_data();
    void images();
    void formatText_data();
    void formatText();
    void repeatString();
    void escaping_data();
    void escaping();
    void urlEscape_data();
    void urlEscape();
    void utf8OfParts();
    void pageText_data();
    void pageText();
    void headerCells_data();
    void headerCells();
    void alternatingRows();
    void iconPaths();

private:
    // Computed from dir_, so the temporary root stays the same for the whole run while the Site
    // folder below it is deleted and rebuilt by init().
    QString out() const { return dir_.path() + QStringLiteral("/Site"); }
    void compareGolden(const QString& file, const QString& golden);
    // Owns the temporary folder: QTemporaryDir deletes it with its contents when the test object
    // is destroyed.
    QTemporaryDir dir_;
};

void TestPage::initTestCase()
{
    testsupport::IsolateEnvironment();
}

void TestPage::init()
{
    // Starting from an empty folder keeps a file of an earlier test or row from satisfying a later
    // check.
    QDir(out()).removeRecursively();
    // The writer is expected to fail when the target folder does not exist, so the folders used by
    // the tests are made here. "meetings" must stay out of this list, because
    // missingFolderIsRecordedNotShown() relies on its absence.
    for (const char* f : {"indexes", "toolbars", "process", "documents"})
        QDir().mkpath(out() + QLatin1Char('/') + QLatin1String(f));
    vrn_main::Company.SysSettings.OnLineFiles = out();
    // The capital is deliberate input: expected paths contain "corporate", so the scheme name has
    // to be lowered on its way into an address.
    vrn_main::Company.SysSettings.Scheme = QStringLiteral("Corporate");
    // The name mixes a non-ASCII letter, an apostrophe and angle brackets, so the page footer
    // shows whether it is escaped: "Zoë O&#39;Brien &lt;QA&gt;".
    vrn_main::Session.CurrentUserFullName = QStringLiteral("Zoë O'Brien <QA>");
    vrn_main::Company.InternetEnabled = false;
    // Errors pile up in this global list, and several tests expect exactly one entry or none.
    PublishRun.PublishErrors.clear();
}

void TestPage::compareGolden(const QString& file, const QString& golden)
{
    publishtest::compareGolden(file, QStringLiteral("publish/golden/") + golden);
}

void TestPage::goldenPageAndFrame()
{
    // With the toggle at true the row in the body comes out as OddRow; without this line the
    // result would depend on how many rows earlier tests had built.
    AltRowToggle = true;
    const QString body = QStringLiteral("<!--HTML_QPsByRef()-->\r\n<H1>Qualitätshandbuch</H1>\r\n"
                                        "<TABLE class=\"Border\">\r\n")
                         + HTML_TrForAltRow() + QStringLiteral("   <TD>Łódź</TD>\r\n  </TR>\r\n</TABLE>");
    // The path is given in mixed case but read back below as indexes/aqpindex.html, so on a
    // case-sensitive file system this passes only if the part below the output folder is lowered.
    // The folder itself, ending in "Site", must keep its case.
    QVERIFY(HTML_WritePage(out() + QStringLiteral("/Indexes/AQPIndex.HTML"), body,
                           QStringLiteral("Processes & <Owners>"), QString(), false, true,
                           QStringLiteral("indexes")));
    // The first argument is the page shown in the frame, the second the frame file to write; true
    // as the last argument of GetFileName asks for the frame's name instead of the page's.
    QVERIFY(HTML_Frame(GetFileName(ProcessIndexById), GetFileName(ProcessIndexById, -1, 0, true)));
    compareGolden(out() + QStringLiteral("/indexes/aqpindex.html"), QStringLiteral("page.html"));
    compareGolden(out() + QStringLiteral("/toolbars/f_aqpidx.html"), QStringLiteral("frame.html"));
    QVERIFY(PublishRun.PublishErrors.isEmpty());
}

void TestPage::goldenMainToolbar()
{
    // The number -1 with an empty page address gives the general toolbar tb_main.html, whereas
    // processToolbar() passes 12 and gets tb_12.html.
    QVERIFY(GenerateToolBar(ToolbarFlags{}, -1, QString(), 0));
    compareGolden(out() + QStringLiteral("/toolbars/tb_main.html"), QStringLiteral("tb_main.html"));
}

void TestPage::pageShapes_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("footer");
    QTest::addColumn<QString>("bodyClass");
    QTest::addColumn<QString>("expectedTail");
    // Footer and body class are both set here, yet neither shows in the expected text: a raw page
    // ignores them and gets just the mark line in front and a line break behind.
    QTest::newRow("raw: the start mark, the body and one line break")
        << true << true << "indexes" << "<!--VORN page-->\r\n<P>x</P>\r\n";
    QTest::newRow("no footer") << false << false << "" << " <BODY>\r\n<P>x</P>\r\n </BODY>\r\n</HTML>\r\n";
    // The exact text is pinned, including the missing quotes round the class; with an empty class,
    // as in the row above, the attribute is left out altogether.
    QTest::newRow("body class unquoted") << false << false << "indexes"
                                         << " <BODY Class=indexes>\r\n<P>x</P>\r\n </BODY>\r\n</HTML>\r\n";
    QTest::newRow("footer and an empty line")
        << false << true << ""
        << "<P>x</P>\r\n  <DIV class=\"SameAsBackground\"><Br><Br><Small>Published on {DATE} at {TIME} by "
           "Zoë O&#39;Brien &lt;QA&gt;</Small></DIV>\r\n\r\n </BODY>\r\n</HTML>\r\n";
}

void TestPage::pageShapes()
{
    QFETCH(bool, raw);
    QFETCH(bool, footer);
    QFETCH(QString, bodyClass);
    QFETCH(QString, expectedTail);
    const QString file = out() + QStringLiteral("/documents/shape.html");
    QVERIFY(HTML_WritePage(file, QStringLiteral("<P>x</P>"), QStringLiteral("T"), QString(), raw, footer, bodyClass));
    QString text = readText(file);
    // Date and time follow the clock, so they are replaced by the placeholders of the expected
    // text. The pattern needs a date without blanks and a time of the form 09:05; any other form
    // stays as it is and the comparison fails.
    text.replace(QRegularExpression(QStringLiteral("Published on \\S+ at \\d\\d:\\d\\d by")),
                 QStringLiteral("Published on {DATE} at {TIME} by"));
    // A raw file has no generated head, so it can be compared as a whole. For the others only the
    // end is checked, as the head in front of it is covered by the golden page.
    if (raw)
        QCOMPARE(text, expectedTail);
    else
        QVERIFY2(text.endsWith(expectedTail), qPrintable(text.right(200)));
}

void TestPage::marksStandFirst_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("firstLine");
    // Longer than the part of a file that is searched for marks, so a mark placed after the title
    // would be missed.
    const QString longTitle(70000, QLatin1Char('T'));
    QTest::newRow("a long title")
        << longTitle << "<!--HTML_Procedure()-->\r\n<H1>" + longTitle + "</H1>" << false
        << "<!--VORN page--><!--function checkAge()--><!--HTML_Procedure()-->";
    // Only comments shaped like a call count, and a repeated one counts once. HTML_Document and
    // HTML_Frame qualify; the vorn:ins pair, the escaped HTML_Fake, the note starting with a
    // blank, the name starting with a digit and the script statement do not. The checkAge mark
    // comes from the writer's own head and stands before those of the body.
    QTest::newRow("each mark once, in its order, nothing else")
        << "T"
        << "<!--HTML_Document()--><!--vorn:ins-->x<!--vorn:/ins--> &lt;!--HTML_Fake()--&gt; <!--HTML_Document()-->"
           "<!-- a note() --><!--9x()--><SCRIPT><!-- var a = f(); --></SCRIPT><!--HTML_Frame()-->"
        << false << "<!--VORN page--><!--function checkAge()--><!--HTML_Document()--><!--HTML_Frame()-->";
    // The mark is found inside the head that the caller supplied, and checkAge is absent because
    // the writer adds no head of its own to a raw page.
    QTest::newRow("a raw page has no writer's head")
        << "T" << "<HTML>\r\n <HEAD>\r\n  <!--HTML_Frame()-->\r\n </HEAD></HTML>" << true
        << "<!--VORN page--><!--HTML_Frame()-->";
}

// The first line of every page holds its marks, before any text of an item.
void TestPage::marksStandFirst()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, raw);
    QFETCH(QString, firstLine);
    const QString file = out() + QStringLiteral("/documents/marked.html");
    QVERIFY(HTML_WritePage(file, body, title, QString(), raw, true, QString()));
    const QString text = readText(file);
    // Compares the complete first line, so an extra mark or a changed order fails as well as a
    // missing one.
    QCOMPARE(text.section(QStringLiteral("\r\n"), 0, 0), firstLine);
    // A page of the writer's head still begins its HTML with its type.
    if (!raw)
        QVERIFY(text.section(QStringLiteral("\r\n"), 1, 1).startsWith(QLatin1String("<!DOCTYPE")));
}

void TestPage::ownPagesKnownByTheirMark_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("own");
    const QByteArray filler(70000, 'T');
    QTest::newRow("marks first, a long title after")
        << QByteArray("<!--VORN page--><!--function checkAge()-->\r\n<TITLE>" + filler) << true;
    QTest::newRow("frame page, marks first") << QByteArray("<!--VORN page--><!--HTML_Frame()-->\r\n<HTML>") << true;
    // This row and the next bracket PageMarkBytes: after 60000 filler bytes the text "function
    // checkAge()" must still lie within the part that is read, after 70000 it must not. Changing
    // the constant beyond either bound breaks one of them.
    QTest::newRow("earlier layout, mark inside the head")
        << QByteArray("<!DOCTYPE HTML>\r\n<TITLE>" + filler.left(60000) + "</TITLE><SCRIPT> function checkAge() {")
        << true;
    QTest::newRow("earlier layout, mark pushed out of the head")
        << QByteArray("<!DOCTYPE HTML>\r\n<TITLE>" + filler + "</TITLE><SCRIPT> function checkAge() {")
               .left(PageMarkBytes)
        << false;
    // Once the start mark is there, a kind mark has to follow it on the first line. The same words
    // further down are page text and must not make the file one of the program's.
    QTest::newRow("start mark without a mark of the kind")
        << QByteArray("<!--VORN page-->\r\n<P>function checkAge()</P>") << false;
    QTest::newRow("a file of the user's") << QByteArray("<HTML><BODY>Our own page</BODY></HTML>") << false;
}

// Pages of the program are known by their mark, at the start of the file
// or, as the earlier layout wrote them, anywhere in the head that is read.
void TestPage::ownPagesKnownByTheirMark()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, own);
    // The head is cut to the length the check is meant to receive, so filler beyond PageMarkBytes
    // has no influence on the answer.
    QCOMPARE(CarriesPageMark(QStringLiteral("indexes/anypage.html"), head.left(PageMarkBytes)), own);
}

void TestPage::stylesheetsRelativeToThePage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("stylesheet");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("print");
    // The path climbs one level for each folder between the page and the output folder: none for
    // index2.html, one "..\" for process/qp1.html.
    QTest::newRow("at the root") << "index2.html" << "" << "css\\corporate\\screen.css" << "css\\corporate\\print.css";
    QTest::newRow("one folder down") << "process/qp1.html" << "" << "..\\css\\corporate\\screen.css"
                                     << "..\\css\\corporate\\print.css";
    // A sheet named by the caller is used unchanged for both media, with neither the scheme folder
    // nor a relative prefix added.
    QTest::newRow("given sheet for both") << "process/qp1.html" << "my.css" << "my.css" << "my.css";
}

void TestPage::stylesheetsRelativeToThePage()
{
    QFETCH(QString, page);
    QFETCH(QString, stylesheet);
    QFETCH(QString, screen);
    QFETCH(QString, print);
    const QString file = out() + QLatin1Char('/') + page;
    QVERIFY(HTML_WritePage(file, QString(), QString(), stylesheet, false, false, QString()));
    const QString text = readText(file);
    QVERIFY(text.contains(QStringLiteral("  <LINK REL=\"STYLESHEET\" HREF=\"") + screen
                          + QStringLiteral("\" MEDIA=\"SCREEN\" TYPE=\"Text/css\">\r\n")));
    QVERIFY(text.contains(QStringLiteral("  <LINK REL=\"STYLESHEET\" HREF=\"") + print
                          + QStringLiteral("\" MEDIA=\"PRINT\" TYPE=\"Text/css\">\r\n")));
}

void TestPage::missingFolderIsRecordedNotShown()
{
    // Stands in for the user dialogs while in scope and lists what was asked, so an empty list
    // proves that the failure raised no prompt.
    platform::ScopedScriptedPrompter prompter;
    const QString file = out() + QStringLiteral("/meetings/m1.html");
    QVERIFY(!HTML_WritePage(file, QStringLiteral("x"), QString(), QString(), false, true, QString()));
    QVERIFY(prompter->requests.empty());
    QCOMPARE(PublishRun.PublishErrors.size(), 1);
    // The error has to name the file concerned; the second argument prints the actual message when
    // the check fails.
    QVERIFY2(PublishRun.PublishErrors[0].contains(QStringLiteral("meetings/m1.html")), qPrintable(PublishRun.PublishErrors[0]));
    QVERIFY(!QFile::exists(file));
}

void TestPage::failedWriteKeepsTheOldPage()
{
    const QString file = out() + QStringLiteral("/documents/old.html");
    QVERIFY(HTML_WritePage(file, QStringLiteral("first"), QString(), QString(), true, false, QString()));
    {
        // The folder is locked only within this block, after the first version has been written,
        // so that the second write is the one that fails.
        publishtest::Unwritable lock({out() + QStringLiteral("/documents")});
        // Where the lock does not take hold, the second write would succeed and prove nothing, so
        // the test is skipped instead of failing.
        if (!lock.ok())
            QSKIP("this file system cannot lock a folder");
        QVERIFY(!HTML_WritePage(file, QStringLiteral("second"), QString(), QString(), true, false, QString()));
    }
    // The first version must survive complete, with its mark line and closing line break, so a
    // failed write may not truncate the file.
    QCOMPARE(readText(file), QStringLiteral("<!--VORN page-->\r\nfirst\r\n"));
    QCOMPARE(PublishRun.PublishErrors.size(), 1);
    // Also shows that the failed attempt leaves no temporary file beside the page.
    QCOMPARE(publishtest::filesBelow(out() + QStringLiteral("/documents")), QStringList{QStringLiteral("old.html")});
}

void TestPage::noOutputFolderWritesNothing()
{
    vrn_main::Company.SysSettings.OnLineFiles.clear();
    const QString cwd = QDir::currentPath();
    // With no output folder the name could shrink to a bare "tree.html", which would be written to
    // the current folder. Moving into the temporary folder makes such a stray file land where the
    // check below looks for it.
    QDir::setCurrent(dir_.path());
    const bool written = HTML_WritePage(GetFileName(OutputFolder) + QStringLiteral("tree.html"), QStringLiteral("x"),
                                        QString(), QString(), false, true, QString());
    // Restored before the checks, because a failing QVERIFY returns from the function at once and
    // would leave later tests in the wrong folder.
    QDir::setCurrent(cwd);
    QVERIFY(!written);
    QVERIFY(!QFile::exists(dir_.path() + QStringLiteral("/tree.html")));
    QCOMPARE(PublishRun.PublishErrors.size(), 1);
}

void TestPage::frameWithInternetAddressing()
{
    // Covers the addressing that goldenPageAndFrame() does not, since init() turns this setting
    // off; the frame must then use relative addresses with forward slashes.
    vrn_main::Company.InternetEnabled = true;
    QVERIFY(HTML_Frame(GetFileName(ProcessIndexById), GetFileName(ProcessIndexById, -1, 0, true)));
    const QString text = readText(out() + QStringLiteral("/toolbars/f_aqpidx.html"));
    QVERIFY(text.contains(QStringLiteral(" <FRAME SRC=\"../indexes/aqpindex.html\" NAME=\"main\" Frameborder=\"0\">\r\n")));
    QVERIFY(text.contains(QStringLiteral("SRC=\"tb_main.html\" NAME=\"tbar\"")));
}

void TestPage::processToolbar()
{
    ToolbarFlags flags;
    flags.AuditForm = true;
    QVERIFY(GenerateToolBar(flags, 12, GetFileName(ProcessPage, 12), 0));
    QString text = readText(out() + QStringLiteral("/toolbars/tb_12.html"));
    QVERIFY(text.contains(QStringLiteral("<A Target=\"_top\" Title=\"Quality System Index\" HRef=\"../index.html\">")));
    QVERIFY(text.contains(QStringLiteral("<A Target=\"main\" Title=\"Audit Form\" HRef=\"../audit/a12.html\">")));
    QVERIFY(text.contains(QStringLiteral("HRef=\"../process/qp12.html\"><IMG class=\"icon\" SRC=\"..\\css\\corporate\\toolbar\\fullscr1.gif\" border=0></A>")));
    // The expected text ends in "</TD>" directly after the image, so a greyed button has no link
    // round it, unlike the full screen button above, where "</A>" follows.
    for (const char* greyed : {"fc0.gif", "ch0.gif", "hist0.gif"})
        QVERIFY2(text.contains(QStringLiteral("<IMG class=\"icon\" SRC=\"..\\css\\corporate\\toolbar\\")
                               + QLatin1String(greyed) + QStringLiteral("\" border=0></TD>")),
                 greyed);

    flags.FlowChart = true;
    // The last argument selects the chart: 40 leads to ch40.html. The toolbar name depends on the
    // process number alone, so the same tb_12.html is written again and has to be read anew.
    QVERIFY(GenerateToolBar(flags, 12, GetFileName(ProcessPage, 12), 40));
    text = readText(out() + QStringLiteral("/toolbars/tb_12.html"));
    QVERIFY(text.contains(QStringLiteral("Title=\"Flow Chart\" HRef=\"../fcharts/ch40.html\"")));
}

void TestPage::links_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("expected");
    // Pins the order Target, Title, Class, HRef. An empty title is replaced by "Click here to go
    // to" and the text, and the address is lowered with its backslashes turned:
    // "..\Process\QP3.html" becomes "../process/qp3.html".
    QTest::newRow("all attributes in order")
        << "..\\Process\\QP3.html" << "QP 3" << "" << "Item" << "main" << false
        << "<A Target=\"main\" Title=\"Click here to go to QP 3\" Class=\"Item\" HRef=\"../process/qp3.html\">QP 3</A>";
    QTest::newRow("given title alone") << "a.html" << "A" << "Go" << "" << "" << false
                                       << "<A Title=\"Go\" HRef=\"a.html\">A</A>";
    QTest::newRow("title is plain text") << "a.html" << "A" << "R&D \"Lab\"" << "" << "" << false
                                         << "<A Title=\"R&amp;D &quot;Lab&quot;\" HRef=\"a.html\">A</A>";
    // The link text goes out as markup, but a title cannot hold tags, so the default title keeps
    // just the "A" of "<B>A</B>".
    QTest::newRow("text is HTML, the default title is what a reader sees of it")
        << "a.html" << "<B>A</B>" << "" << "" << "" << false
        << "<A Title=\"Click here to go to A\" HRef=\"a.html\"><B>A</B></A>";
    // The entities of the text must be resolved before the title is escaped; escaping them
    // directly would give "R&amp;amp;D" in the tooltip.
    QTest::newRow("escaped text is escaped once in the default title")
        << "a.html" << "R&amp;D &lt;Lab&gt;" << "" << "" << "" << false
        << "<A Title=\"Click here to go to R&amp;D &lt;Lab&gt;\" HRef=\"a.html\">R&amp;D &lt;Lab&gt;</A>";
    QTest::newRow("absolute") << "Indexes\\A.html" << "A" << "t" << "" << "" << true
                              << "<A Title=\"t\" HRef=\"{OUT}/indexes/a.html\">A</A>";
    // A place in the same page gets no folder in front even when an absolute address is asked for,
    // though it is still lowered.
    QTest::newRow("anchor never absolute") << "#Top" << "A" << "t" << "" << "" << true
                                           << "<A Title=\"t\" HRef=\"#top\">A</A>";
}

void TestPage::links()
{
    QFETCH(QString, href);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, cls);
    QFETCH(QString, target);
    QFETCH(bool, absolute);
    QFETCH(QString, expected);
    // The temporary folder has a different name in each run, so the rows carry a placeholder for
    // it.
    expected.replace(QStringLiteral("{OUT}"), out());
    QCOMPARE(HTML_Link(href, text, title, cls, target, absolute), expected);
}

void TestPage::images_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("expected");
    // The plain flag only drops "border=0", and an empty title drops the whole Title attribute;
    // the two are independent, which the rows cover in their four combinations.
    QTest::newRow("title, plain") << "Approved" << true << "<IMG Title=\"Approved\" SRC=\"..\\a.gif\">";
    QTest::newRow("title, border") << "Approved" << false << "<IMG border=0 Title=\"Approved\" SRC=\"..\\a.gif\">";
    QTest::newRow("no title") << "" << false << "<IMG border=0 SRC=\"..\\a.gif\">";
    QTest::newRow("no title, plain") << "" << true << "<IMG SRC=\"..\\a.gif\">";
}

void TestPage::images()
{
    QFETCH(QString, title);
    QFETCH(bool, plain);
    QFETCH(QString, expected);
    QCOMPARE(HTML_Img(QStringLiteral("..\\a.gif"), title, plain), expected);
}

void TestPage::formatText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two lines") << "one\r\ntwo" << "one<BR>two";
    // Breaks next to list tags stay as line ends, so no blank lines appear inside the list. The
    // exception pinned here is the break between the last item and "</UL>", which becomes "<BR>".
    QTest::newRow("list kept on its lines") << "<UL>\r\n<LI>a\r\n<LI>b\r\n</UL>\r\nend"
                                            << "<UL>\r\n<LI>a\r\n<LI>b<BR></UL>\r\nend";
    QTest::newRow("table kept on its lines") << "x\r\n<TABLE><TR>\r\n<TD>a</TD>\r\n</TR>\r\n"
                                             << "x\r\n<TABLE><TR>\r\n<TD>a</TD>\r\n</TR>\r\n";
    QTest::newRow("tabs become blanks") << "a\tb" << "a b";
    // This function formats but does not escape: markup typed by the user passes through, and so
    // do a bare "<" and "&".
    QTest::newRow("user's HTML left alone") << "a < b & <i>c</i>" << "a < b & <i>c</i>";
}

void TestPage::formatText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(HTML_FormatText(text), expected);
}

void TestPage::repeatString()
{
    QCOMPARE(RepeatString(QStringLiteral("&nbsp;"), 3), QStringLiteral("&nbsp;&nbsp;&nbsp;"));
    // Zero and negative counts give an empty string, so callers may pass a computed indent without
    // checking it first.
    QCOMPARE(RepeatString(QStringLiteral("&nbsp;"), 0), QString());
    QCOMPARE(RepeatString(QStringLiteral("&nbsp;"), -2), QString());
}

void TestPage::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("js");
    QTest::addColumn<QString>("attribute");
    QTest::newRow("plain") << "Quality" << "Quality" << "'Quality'" << "Quality";
    // The script form supplies its own single quotes and writes "<", ">" and "&" as \x escapes, so
    // the text can contain neither an end tag nor an entity that the page parser would act on.
    QTest::newRow("markup") << "<b>A&B</b>" << "&lt;b&gt;A&amp;B&lt;/b&gt;" << "'\\x3Cb\\x3EA\\x26B\\x3C/b\\x3E'"
                            << "&lt;b&gt;A&amp;B&lt;/b&gt;";
    QTest::newRow("quotes") << "O'Brien \"Q\"" << "O&#39;Brien &quot;Q&quot;" << "'O\\'Brien \\\"Q\\\"'"
                            << "O&#39;Brien &quot;Q&quot;";
    QTest::newRow("closing script") << "</script>" << "&lt;/script&gt;" << "'\\x3C/script\\x3E'" << "&lt;/script&gt;";
    // The attribute form differs from the page form here: CR and LF become references, because an
    // HTML parser would merge a literal pair into a single line feed.
    QTest::newRow("line break and backslash") << "a\r\nb\\c" << "a\r\nb\\c" << "'a\\r\\nb\\\\c'"
                                              << "a&#13;&#10;b\\c";
    QTest::newRow("tab") << "a\tb" << "a\tb" << "'a\\tb'" << "a&#9;b";
    QTest::newRow("non-ASCII kept") << "Łódź" << "Łódź" << "'Łódź'" << "Łódź";
    // The zero character is added separately because fromUtf16 stops at the first one. Page and
    // attribute text lose these characters, while the script form keeps each as an escape such as
    // \x1f.
    QTest::newRow("control characters dropped from the page")
        << QString::fromUtf16(u"a") + QChar(0) + QString::fromUtf16(u"b\u0001c\u001Fd\u007Fe\u0085f") << "abcdef"
        << "'a\\x00b\\x01c\\x1fd\\x7fe\\x85f'" << "abcdef";
    // A parser reads a noncharacter written as it is as a broken one.
    const QString nonCharacters = QString::fromUtf16(u"a\uFDD0b\uFFFEc\U0010FFFFd\U0001F600");
    // U+10FFFF takes two UTF-16 units but must yield one reference, so pairs have to be joined
    // before the test. U+1F600 is also a pair but an ordinary character, and stays as it is.
    const QString references = QString::fromUtf16(u"a&#xFDD0;b&#xFFFE;c&#x10FFFF;d\U0001F600");
    QTest::newRow("noncharacters as references") << nonCharacters << references << "'" + nonCharacters + "'"
                                                 << references;
}

void TestPage::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, js);
    QFETCH(QString, attribute);
    QCOMPARE(HtmlEscape(text), html);
    QCOMPARE(JsString(text), js);
    QCOMPARE(AttrEscape(text), attribute);
}

void TestPage::urlEscape_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative path as the pages write it") << "..\\css\\corporate\\toolbar\\back1.gif"
                                                         << "..\\css\\corporate\\toolbar\\back1.gif";
    QTest::newRow("a place in this page") << "#12" << "#12";
    // Without a scheme the address is a file name, so "#" and "?" are encoded; left alone they
    // would start a fragment or a query and the file would not be found. A leading "#", as in the
    // row above, is instead kept as a place in the page.
    QTest::newRow("file names with marks a URL reads") << "/srv/site/documents/doc2 #1?.html"
                                                       << "/srv/site/documents/doc2%20%231%3F.html";
    QTest::newRow("quotes and brackets cannot leave the attribute")
        << "a\"><img src=x onerror='y'>.gif" << "a%22%3E%3Cimg%20src=x%20onerror=%27y%27%3E.gif";
    QTest::newRow("ampersand for the attribute") << "http://intranet/q?a=1&b=2" << "http://intranet/q?a=1&amp;b=2";
    // In a file name every percent sign is literal, so even "%20" becomes "%2520". The next row is
    // the counterpart: an address with a scheme may already be encoded, so "%20" stays and only
    // signs without two hex digits behind them become "%25".
    QTest::newRow("a percent sign in a file name") << "a%20b%zz%" << "a%2520b%25zz%25";
    QTest::newRow("escapes of a stored address kept, a lone percent sign encoded")
        << "http://intranet/a%20b%zz%" << "http://intranet/a%20b%25zz%25";
    QTest::newRow("control characters") << "a\tb\r\nc" << "a%09b%0D%0Ac";
    QTest::newRow("non-ASCII as UTF-8") << "documents/Łódź.html" << "documents/%C5%81%C3%B3d%C5%BA.html";
    // Having a scheme, this address keeps its "#1" as a fragment, unlike the file name "doc2
    // #1?.html" above.
    QTest::newRow("non-ASCII of a stored address") << "https://intranet/Łódź #1" << "https://intranet/%C5%81%C3%B3d%C5%BA%20#1";
    QTest::newRow("mail") << "MailTo:qa@acme.test" << "MailTo:qa@acme.test";
    // A single letter before the colon is taken as a drive, not as an unknown scheme, so the path
    // is not refused.
    QTest::newRow("drive letter") << "C:\\VORN\\site\\index.html" << "C:\\VORN\\site\\index.html";
    // A refused scheme turns the whole address into "#", which leads no further than the page
    // itself.
    QTest::newRow("script scheme refused") << "javascript:alert(1)" << "#";
    QTest::newRow("script scheme in capitals refused") << "JavaScript:alert(1)" << "#";
    QTest::newRow("other schemes refused") << "data:text/html,<script>x</script>" << "#";
    // Browsers strip leading blanks and drop tabs when they read an address, which would bring the
    // scheme back. Written as %20 or %09 the character stays part of the text, and the address is
    // a relative path.
    QTest::newRow("blank before a scheme makes it a path") << " javascript:alert(1)" << "%20javascript:alert(1)";
    QTest::newRow("tab inside a scheme makes it a path") << "java\tscript:alert(1)" << "java%09script:alert(1)";
    QTest::newRow("a scheme with digits and marks refused") << "svn+ssh.2://host/x" << "#";
    // A colon ends a scheme only if a letter starts the text and nothing but letters, digits and
    // marks such as "+" and "." stand before it. Here the slash rules that out, and in the rows
    // below the leading digit and the empty name do.
    QTest::newRow("a colon after a folder is in a path") << "process/qp1.html:2" << "process/qp1.html:2";
    QTest::newRow("a scheme cannot start with a digit") << "1javascript:alert(1)" << "1javascript:alert(1)";
    QTest::newRow("a colon alone") << ":x" << ":x";
}

void TestPage::urlEscape()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(UrlEscape(address), expected);
}

void TestPage::utf8OfParts()
{
    // A pair of surrogates split between two parts is one character.
    const QString high = QStringLiteral("a") + QChar(0xD83D);
    // 0xD83D and 0xDE00 together are U+1F600. Encoding each part by itself would turn both halves
    // into replacement characters, so the encoder has to carry an open half over to the next part.
    const QString low = QChar(0xDE00) + QStringLiteral("b");
    QCOMPARE(Utf8Of({high, low}), QStringLiteral("a\U0001F600b").toUtf8());
    const QString text = QStringLiteral("Qualit\u00E4t \u0141\u00F3d\u017A \U0001F600\r\n").repeated(1000);
    // A long input with an empty part in the middle: the parts must join exactly as if the strings
    // had been added before encoding.
    QCOMPARE(Utf8Of({text, u"", text}), (text + text).toUtf8());
    QCOMPARE(Utf8Of({}), QByteArray());
}

void TestPage::pageText_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    const QString hostile = QStringLiteral("<script>alert('x')</script> & \"q\"");
    const QString escaped = QStringLiteral("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
    QTest::newRow("line escapes its arguments")
        << PageText().line("<TD>%1</TD>", hostile).html() << "<TD>" + escaped + "</TD>\r\n";
    QTest::newRow("text escapes") << PageText().text(hostile).html() << escaped;
    QTest::newRow("a literal argument is plain text too") << fragment("<P>%1</P>", "<b>").html
                                                          << "<P>&lt;b&gt;</P>";
    // Only the calls named raw let markup through. line() still escapes by default, so its
    // argument has to be wrapped in raw() to stay bold.
    QTest::newRow("raw HTML by name only")
        << PageText().raw(hostile).rawLine(QStringLiteral("<i>y</i>")).line("<P>%1</P>", raw("<B>b</B>")).html()
        << hostile + "<i>y</i>\r\n<P><B>b</B></P>\r\n";
    // Each wrapper picks the escaping for the place where its value lands: an address, an
    // attribute value, or a script string that brings its own quotes.
    QTest::newRow("address, attribute and script arguments")
        << fragment("<A HRef=\"%1\" Title=\"%2\" OnClick=\"f(%3)\">", url("a b\".html"), attr("1\r\n2"), js("</script>"))
               .html
        << "<A HRef=\"a%20b%22.html\" Title=\"1&#13;&#10;2\" OnClick=\"f('\\x3C/script\\x3E')\">";
    // Placeholders are filled in a single pass over the markup. Replacing them one after another
    // would read the inserted "%2" as a placeholder and give "x|x".
    QTest::newRow("an argument is never read as a placeholder") << fragment("%1|%2", "%2", "x").html << "%2|x";
    QTest::newRow("numbers, an argument twice") << fragment("%1-%2-%1", "a", qint16(-1)).html << "a--1-a";
    // A percent sign that is not followed by the number of a given argument is ordinary text: "2%"
    // stays, and so does "%3" when one argument is passed.
    QTest::newRow("percent signs of the markup stay") << fragment("<TD width=2%>%1</TD>%3", "x").html
                                                      << "<TD width=2%>x</TD>%3";
    QTest::newRow("markup without arguments as it is") << PageText().add("100%1").line("").html() << "100%1\r\n";
}

void TestPage::pageText()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestPage::headerCells_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    const QString end = QStringLiteral("ID</TD>\r\n");
    // A width of -1 means that none was given, and the kind then decides: 40 for kind 0, 50 for
    // kind 2, no width for kinds 1 and 4. From 0 upwards the value is a percentage, which is why a
    // width of 0 must give "0%" further down.
    QTest::newRow("0 fixed") << 0 << -1 << "   <TD class=\"tHead\" Align=\"center\" WIDTH=\"40\">" + end;
    QTest::newRow("0 percent") << 0 << 10 << "   <TD class=\"tHead\" Align=\"center\" WIDTH=\"10%\">" + end;
    QTest::newRow("1") << 1 << -1 << "   <TD class=\"tHead\" Align=\"center\">" + end;
    QTest::newRow("1 percent") << 1 << 20 << "   <TD class=\"tHead\" Align=\"center\" Width=\"20%\">" + end;
    QTest::newRow("2 fixed") << 2 << -1 << "   <TD class=\"tHead\" Align=\"center\" WIDTH=\"50\">" + end;
    QTest::newRow("3 zero percent") << 3 << 0 << "   <TD class=\"tHead\" Align=\"left\" WIDTH=\"0%\">" + end;
    QTest::newRow("4") << 4 << -1 << "   <TD class=\"tHead\" Align=\"right\">" + end;
    QTest::newRow("5 percent") << 5 << 30 << "   <TD class=\"tHead\" Align=\"Center\" WIDTH=\"30%\">" + end;
    // A kind outside 0 to 5 yields no cell at all, not even an empty one.
    QTest::newRow("6 unknown") << 6 << -1 << "";
}

void TestPage::headerCells()
{
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(TdHead(QStringLiteral("ID"), kind, qint16(width)), expected);
}

void TestPage::alternatingRows()
{
    AltRowToggle = true;
    // Each call returns the class for the current state and then flips it, so true gives OddRow
    // first; setting it back to true restarts the stripes for a new table.
    QCOMPARE(HTML_TrForAltRow(), QStringLiteral("  <TR class=\"OddRow\">\r\n"));
    QCOMPARE(HTML_TrForAltRow(), QStringLiteral("  <TR class=\"EvenRow\">\r\n"));
    QCOMPARE(HTML_TrForAltRow(), QStringLiteral("  <TR class=\"OddRow\">\r\n"));
    AltRowToggle = true;
    QCOMPARE(HTML_TrForAltRow(), QStringLiteral("  <TR class=\"OddRow\">\r\n"));
    // The three cells have the shapes of kinds 2, 1 and 3 from headerCells(), the first with its
    // fixed width of 50. The header row has no stripe class.
    QCOMPARE(HTML_ActionPointHeader(),
             QStringLiteral("  <TR>\r\n   <TD class=\"tHead\" Align=\"center\" WIDTH=\"50\">Action Type</TD>\r\n"
                            "   <TD class=\"tHead\" Align=\"center\">Date</TD>\r\n"
                            "   <TD class=\"tHead\" Align=\"left\">Details</TD>\r\n  </TR>\r\n"));
}

void TestPage::iconPaths()
{
    // The icon paths are globals built from the output folder and the scheme, so this has to run
    // after init() has set both.
    HTML_Init();
    QCOMPARE(ApprovedIconPath, out() + QStringLiteral("/css/corporate/main/approved.gif"));
    QCOMPARE(DraftIconPath, out() + QStringLiteral("/css/corporate/main/draft.gif"));
    // Seen from a page in the process folder, the absolute path becomes one step up and then down
    // again, with backslashes.
    QCOMPARE(vrn_main::GetRelativePath(RevisedIconPath, GetFileName(ProcessPage, 3)),
             QStringLiteral("..\\css\\corporate\\main\\revised.gif"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestPage)
#include "tst_page.moc"
