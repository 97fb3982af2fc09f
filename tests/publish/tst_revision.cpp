// The pieces of a page under revision: the switching script's image
// addresses, the two toolbars and the amendment-log entry of the preview.
// What the script does in a browser is tested in tests/publish/browser.
#include "core/helpers.h"
#include "core/state.h"
#include "publish/writer.h"
#include "testsupport.h"

#include <QLocale>
#include <QTest>

using namespace publish;

// Compares the script, toolbar and preview markup that the publisher generates for pages under
// revision with literal strings, down to letter case and CRLF line ends. The database is filled
// once, before the first test, with log rows that the later tests only read. The settings are put
// back before each test, because one test empties the output folder. The script tests pass in a
// page's address and look for the image folder derived from it, while the preview test picks a log
// row by kind, item and revision.
class TestRevision : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void fixJsPath();
    void scriptAddressesFollowThePage_data();
    void scriptAddressesFollowThePage();
    void scriptWithoutOutputFolder();
    void revisionToolbar();
    void previewShowsTheRevisionsEntry_data();
    void previewShowsTheRevisionsEntry();

private:
    // Held by pointer so that the copy can be made inside initTestCase(), after the environment
    // has been isolated, and not when the test object is constructed.
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestRevision::initTestCase()
{
    testsupport::IsolateEnvironment();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    // All three rows belong to item 3 and differ in type or revision, so a lookup that ignored
    // either of them would bring up the wrong details. The doubled apostrophe is SQL's escape, so
    // the stored user is O'Brien <QA>, and the \r\n reaches the table as a real line break.
    db_->exec(QStringLiteral(
        "INSERT INTO [Updates] ([UserID], [Type], [QP ID], [Details], [Revision], [Date]) VALUES "
        "('O''Brien <QA>', 'P', 3, 'Scope widened.\r\n<B>Reason</B> rewritten.', 4, '2026-03-05 14:30:00'), "
        "('ADMIN', 'D', 3, 'Document entry', 4, '2026-03-06 00:00:00'), "
        "('ADMIN', 'P', 3, 'An older revision', 3, '2025-01-01 00:00:00')"));
}

// Qt Test calls this before each test function and again for each data row, so the folder emptied
// by scriptWithoutOutputFolder() is set again for whatever follows.
void TestRevision::init()
{
    vrn_main::Company.SysSettings.OnLineFiles = QStringLiteral("/srv/Published QS");
    // The capital is deliberate test input: the expected addresses say "corporate", so they match
    // only if the scheme is put into lower case.
    vrn_main::Company.SysSettings.Scheme = QStringLiteral("Corporate");
}

void TestRevision::fixJsPath()
{
    // Only the separators may change. The leading ".." and the file name come through as they
    // were, and a path that already has "/" is returned unchanged.
    QCOMPARE(FixJSPath(QStringLiteral("..\\css\\corporate\\main\\origon.gif")),
             QStringLiteral("../css/corporate/main/origon.gif"));
    QCOMPARE(FixJSPath(QStringLiteral("a/b")), QStringLiteral("a/b"));
}

void TestRevision::scriptAddressesFollowThePage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("folder");

    // The prefix depends on how deep the page lies: a process page is one folder down and needs
    // "../" to reach css, while the home page at the root needs none.
    QTest::newRow("a process page") << GetFileName(ProcessPage, 3) << QStringLiteral("../css/corporate/main/");
    QTest::newRow("the documents folder") << GetFileName(DocumentsFolder) << QStringLiteral("../css/corporate/main/");
    QTest::newRow("a page at the root") << GetFileName(HomePage) << QStringLiteral("css/corporate/main/");
}

// Each view lights its own button and dims the others, with addresses relative
// to the page, in lower case and with "/".
void TestRevision::scriptAddressesFollowThePage()
{
    QFETCH(QString, page);
    QFETCH(QString, folder);
    const QString script = RevisionScript(page);

    // The comparison is exact, so the mixed letter case and the doubled spans are part of the
    // expected text. Tidying this literal would make the test fail.
    QVERIFY(script.startsWith(QStringLiteral(
        "\r\n<spaN id=Insert style=\"display:None\"></spaN><spaN id=Insert style=\"display:None\"></spaN>\r\n"
        "<sPan id=Delete style=\"display:Normal\"></sPan><sPan id=Delete style=\"display:Normal\"></sPan>\r\n"
        "<Script language=JavaScript>\r\n\r\n")));
    QVERIFY(script.endsWith(QStringLiteral("document.onclick = clickHandler;\r\n</Script>\r\n")));
    // One row for each view: the class the click handler switches on, the picture names without
    // ".gif" in the order bOrig, bRev, bNew, and the function called last in that case.
    const struct {
        const char* cls;
        const char* images[3];
        const char* show;
    } views[] = {{"Original", {"origon", "revoff", "newoff"}, "showOriginal"},
                 {"Revision", {"origoff", "revon", "newoff"}, "showRevision"},
                 {"New", {"origoff", "revoff", "newon"}, "showNew"}};
    for (const auto& v : views) {
        // The whole case block is rebuilt and searched for in one piece, so the order of its lines
        // is checked too. For "Revision" on a root page the second call is setButton('bRev',
        // 'css/corporate/main/revon.gif').
        QString c = QStringLiteral("  case '%1':\r\n").arg(QLatin1String(v.cls));
        const char* buttons[] = {"bOrig", "bRev", "bNew"};
        for (int i = 0; i < 3; ++i)
            c += QStringLiteral("    setButton('%1', '%2%3.gif');\r\n")
                     .arg(QLatin1String(buttons[i]), folder, QLatin1String(v.images[i]));
        c += QStringLiteral("    %1();\r\n    break;\r\n").arg(QLatin1String(v.show));
        QVERIFY2(script.contains(c), qPrintable(c));
    }
}

// Without addresses the script still switches the texts.
void TestRevision::scriptWithoutOutputFolder()
{
    vrn_main::Company.SysSettings.OnLineFiles.clear();
    const QString script = RevisionScript(QStringLiteral("process/qp3.html"));
    // The quote after the bracket limits the search to calls with a literal button name. A
    // definition of setButton in the script would not match.
    QVERIFY(!script.contains(QStringLiteral("setButton('")));
    // The show call must follow its case label directly, which proves that the button lines are
    // left out and not written with empty addresses.
    QVERIFY(script.contains(QStringLiteral("  case 'Revision':\r\n    showRevision();\r\n")));
}

void TestRevision::revisionToolbar()
{
    // The toolbar starts in the state of the original view: bOrig is lit and has the default
    // cursor, while the other two are dimmed and have the pointer. The addresses keep their
    // backslashes in this markup; in a JavaScript string a backslash would begin an escape, which
    // is why the script's addresses have "/".
    QCOMPARE(RevisionToolBar(),
             QStringLiteral(
                 "<TABLE class=\"toolbar\" border=0>\r\n"
                 "  <TR>\r\n"
                 "    <TD align=center colspan=3><B>Revision Toolbar</B></TD>\r\n"
                 "  </TR>\r\n"
                 "  <TR>\r\n"
                 "    <TD align=center><IMG id=\"bOrig\" class=\"Original\" style=\"cursor: default;\" "
                 "title=\"Original Version\" src=\"..\\css\\corporate\\main\\origon.gif\" border=0></TD>\r\n"
                 "    <TD align=center><IMG id=\"bRev\" class=\"Revision\" style=\"cursor: pointer;\" "
                 "title=\"Proposed Changes\" src=\"..\\css\\corporate\\main\\revoff.gif\" border=0></TD>\r\n"
                 "    <TD align=center><IMG id=\"bNew\" class=\"New\" style=\"cursor: pointer;\" "
                 "title=\"Proposed New Version\" src=\"..\\css\\corporate\\main\\newoff.gif\" border=0></TD>\r\n"
                 "  </TR>\r\n"
                 "</TABLE>\r\n"));
}

void TestRevision::previewShowsTheRevisionsEntry_data()
{
    QTest::addColumn<qint32>("kind");
    QTest::addColumn<qint16>("revision");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("details");

    // Picks the 'P' row of revision 4. The apostrophe becomes &#39;, the angle brackets become
    // entities, and the stored line break becomes <BR>, so only markup added by the publisher
    // takes effect.
    QTest::newRow("process") << qint32(RevisedProcess) << qint16(4)
                             << QStringLiteral("<H2>Details of Proposed Changes to this Process</H2>")
                             << QStringLiteral("Last updated: %1 | by: O&#39;Brien &lt;QA&gt;")
                                    .arg(vrn_main::PageDateText(QDateTime(QDate(2026, 3, 5), QTime(14, 30))))
                             << QStringLiteral("Scope widened.<BR>&lt;B&gt;Reason&lt;/B&gt; rewritten.");
    // Same item and revision as the row above, but the 'D' entry must be found, with its own user
    // and date.
    QTest::newRow("document") << qint32(RevisedDocument) << qint16(4)
                              << QStringLiteral("<H2>Details of Proposed Changes to this Document</H2>")
                              << QStringLiteral("Last updated: %1 | by: ADMIN")
                                     .arg(vrn_main::PageDateText(QDateTime(QDate(2026, 3, 6), QTime(0, 0))))
                              << QStringLiteral("Document entry");
    // Revision 5 has no entry. The block is still made, with date, user and details empty, which
    // leaves two spaces before the bar.
    QTest::newRow("no entry for the revision") << qint32(RevisedProcess) << qint16(5)
                                               << QStringLiteral("<H2>Details of Proposed Changes to this Process</H2>")
                                               << QStringLiteral("Last updated:  | by: ")
                                               << QString();
}

void TestRevision::previewShowsTheRevisionsEntry()
{
    QFETCH(qint32, kind);
    QFETCH(qint16, revision);
    QFETCH(QString, heading);
    QFETCH(QString, stamp);
    QFETCH(QString, details);

    const QString block = HTML_RevisionToolBar(kind, 3, revision);
    QVERIFY(block.startsWith(heading + QStringLiteral("\r\n<TABLE width=\"70%\" border=0 align=center cellpadding=5 "
                                                      "class=\"RevMain\">\r\n")));
    // The line break after the stamp matters most for the row without an entry: it shows that
    // nothing follows "by: ". The closing tags after the details do the same for the empty text
    // below.
    QVERIFY2(block.contains(QStringLiteral("<TD valign=top>") + stamp + QStringLiteral("\r\n")), qPrintable(block));
    QVERIFY(block.contains(QStringLiteral("<TD colspan=2><DIV align=left>") + details + QStringLiteral("</DIV></TD>")));
    QVERIFY(block.contains(QStringLiteral("<STRONG>Revision Preview </STRONG>")));
    QVERIFY(block.contains(QStringLiteral("id=\"bOrig\" class=\"Original\" style=\"cursor: default;\" "
                                          "title=\"Original Version\" src=\"..\\css\\corporate\\main\\origon.gif\"")));
}

QTEST_GUILESS_MAIN(TestRevision)
#include "tst_revision.moc"
