// Links between published pages and the file dialogs of the main window.
#include "core/helpers.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;
using Kind = platform::ScriptedPrompter::Kind;

// Checks path helpers by comparing their results with literal strings, and the file dialog helpers
// by scripting the answers a user would give and then reading back the requests that were
// recorded. The paths are plain text, and no test here creates a file. The tests share the global
// output folder in Company.SysSettings.OnLineFiles, which is set again before each test function
// and data row, so a test may change it freely. Tests that can raise a dialog or message hold
// their own scoped prompter, so answers and recorded requests do not carry over between them.
class TestPaths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // The capital S matters: the rows below mostly write /srv/site, so they pass only if the
    // folder is matched without regard to case.
    void init() { Company.SysSettings.OnLineFiles = QStringLiteral("/srv/Site"); }
    void relativePath_data();
    void relativePath();
    void relativePathWithTrailingSeparator();
    void relativePathWithoutOutputFolder();
    void fixPath();
    void fileTitle_data();
    void fileTitle();
    void fileTitleOfEmptyPath();
    void openFileStartsWhereAsked();
    void saveAsCancelGivesNothing();
    void browseProposesLastChoice();
};

void TestPaths::relativePath_data()
{
    // Column names and types must agree with the QFETCH calls in relativePath(), as a mismatch
    // shows up only at run time.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("result");
    QTest::newRow("sibling folder") << "/srv/site/process/qp12.html" << "/srv/site/documents/doc3.html"
                                    << "..\\process\\qp12.html";
    // The result comes back in lower case with backslashes. From process the path climbs one
    // level, then descends through css.
    QTest::newRow("target in other case") << "/SRV/Site/css/corporate/main/approved.gif"
                                          << "/srv/site/process/qp12.html"
                                          << "..\\css\\corporate\\main\\approved.gif";
    QTest::newRow("from the home page") << "/srv/site/toolbars/tb_main.html" << "/srv/site/index.html"
                                        << "toolbars\\tb_main.html";
    QTest::newRow("same folder") << "/srv/site/process/old_qp4_2.html" << "/srv/site/process/qp4.html"
                                 << "old_qp4_2.html";
    QTest::newRow("backslashes, mixed case") << "\\srv\\site\\Process\\QP1.html"
                                             << "\\srv\\site\\process\\qp2.html" << "qp1.html";
    // The root keeps its closing separator, so a page in audit gets "..\" and not "..".
    QTest::newRow("the root itself") << "/srv/site/" << "/srv/site/audit/a5.html" << "..\\";
    // A base without a file name counts as a folder: process is one level down, hence the "..\".
    // Read as a file, it would give plain index.html.
    QTest::newRow("base is a folder") << "/srv/site/index.html" << "/srv/site/process" << "..\\index.html";
    QTest::newRow("same file") << "/srv/site/index.html" << "/srv/site/index.html" << "";
    QTest::newRow("folder with a full stop") << "/srv/site/process/qp1.html"
                                             << "/srv/site/rev.2/page.html" << "process\\qp1.html";
    // A target outside the output folder is returned untouched, with its capitals and forward
    // slashes kept.
    QTest::newRow("outside the output folder") << "/home/Forms/Form1.doc" << "/srv/site/process/qp4.html"
                                               << "/home/Forms/Form1.doc";
}

void TestPaths::relativePath()
{
    QFETCH(QString, target);
    QFETCH(QString, base);
    QFETCH(QString, result);
    QCOMPARE(GetRelativePath(target, base), result);
}

void TestPaths::relativePathWithTrailingSeparator()
{
    // However the folder's end was typed, pages below it are found relative to each other.
    const QStringList folders = {QStringLiteral("/srv/Site/"), QStringLiteral("/srv/Site//"),
                                 QStringLiteral("\\srv\\Site\\")};
    for (const QString& folder : folders) {
        // Replaces the value from init() on each pass; single, doubled and backslash endings must
        // all give the same link.
        Company.SysSettings.OnLineFiles = folder;
        QCOMPARE(GetRelativePath(QStringLiteral("/srv/site/indexes/a.html"),
                                 QStringLiteral("/srv/site/toolbars/f_a.html")),
                 QStringLiteral("..\\indexes\\a.html"));
    }
}

void TestPaths::relativePathWithoutOutputFolder()
{
    // With no output folder nothing counts as inside it, so even two pages in one folder yield the
    // full target and not a.html.
    Company.SysSettings.OnLineFiles.clear();
    QCOMPARE(GetRelativePath(QStringLiteral("/srv/site/a.html"), QStringLiteral("/srv/site/b.html")),
             QStringLiteral("/srv/site/a.html"));
}

void TestPaths::fixPath()
{
    QCOMPARE(FixPath(QStringLiteral("  D:/Site/Index.HTML ")), QStringLiteral("d:\\site\\index.html"));
    // Only the separators and the case change here: the doubled separator and the "." step
    // survive, so two spellings of one location can still differ after FixPath.
    QCOMPARE(FixPath(QStringLiteral("/srv//Site/./x")), QStringLiteral("\\srv\\\\site\\.\\x"));
}

void TestPaths::fileTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("slashes") << "/srv/site/forms/Form 7.doc" << "Form 7.doc";
    QTest::newRow("backslashes") << "d:\\site\\forms\\Form1.doc" << "Form1.doc";
    QTest::newRow("no folder") << "Form1.doc" << "Form1.doc";
    // A path ending in a separator has an empty title but is not an error; fileTitle() also
    // requires that no message appears.
    QTest::newRow("ends with separator") << "/srv/site/forms/" << "";
}

void TestPaths::fileTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    ScopedScriptedPrompter p;
    QCOMPARE(GetFileTitleFromFullPath(path), title);
    QVERIFY(p->messages().isEmpty());
}

void TestPaths::fileTitleOfEmptyPath()
{
    ScopedScriptedPrompter p;
    QCOMPARE(GetFileTitleFromFullPath(QString()), QString());
    // Exactly one message must be reported. This check comes first because QCOMPARE leaves the
    // function on failure, which keeps the index below within range.
    QCOMPARE(p->messages().size(), 1);
    QVERIFY(p->messages()[0].startsWith(
        QStringLiteral("Sorry, the following error has occurred in GetFileTitleFromFullPath:\r\n")));
}

void TestPaths::openFileStartsWhereAsked()
{
    ScopedScriptedPrompter p;
    // Answers are used up in order, one per dialog; the empty string plays the user cancelling.
    p->files = {QStringLiteral("/srv/Site/forms/f.doc"), QString()};
    QCOMPARE(OpenFile(QStringLiteral("Select form file"), QStringLiteral("All Files|*.*"),
                      QStringLiteral("/srv/site\\forms")),
             QStringLiteral("/srv/Site/forms/f.doc"));
    QCOMPARE(OpenFile(QStringLiteral("Select database file..."),
                      QStringLiteral("V.O.R.N. Database|VORN.MDB"), QString()),
             QString());
    QCOMPARE(p->requests.size(), std::size_t(2));
    QCOMPARE(p->requests[0].kind, Kind::OpenFile);
    QCOMPARE(p->requests[0].text, QStringLiteral("Select form file"));
    // The mixed separators of "/srv/site\forms" reach the dialog as forward slashes, while the
    // case stays as given.
    QCOMPARE(p->requests[0].detail, QStringLiteral("/srv/site/forms"));
    // No folder given: the output folder, as stored.
    QCOMPARE(p->requests[1].detail, QStringLiteral("/srv/Site"));
}

void TestPaths::saveAsCancelGivesNothing()
{
    ScopedScriptedPrompter p;
    // Run only for its side effect of remembering /data, so the result is ignored. It also takes
    // requests[0], which makes the first SaveAs requests[1].
    OpenFile(QStringLiteral("Select form file"), QStringLiteral("All Files|*.*"), QStringLiteral("/data"));
    // Set after the open dialog has run, so both answers go to the SaveAs calls: first a cancel,
    // then a chosen path.
    p->files = {QString(), QStringLiteral("/data/x/VORN.MDB")};
    QCOMPARE(SaveAs(QStringLiteral("VORN.MDB"), QStringLiteral("V.O.R.N. Database|VORN.MDB"),
                    QStringLiteral("Select new database location...")),
             QString());
    QCOMPARE(SaveAs(QStringLiteral("VORN.MDB"), QStringLiteral("V.O.R.N. Database|VORN.MDB"),
                    QStringLiteral("Select new database location...")),
             QStringLiteral("/data/x/VORN.MDB"));
    QCOMPARE(p->requests[1].kind, Kind::SaveFile);
    QCOMPARE(p->requests[1].text, QStringLiteral("Select new database location..."));
    // The proposed name stands in the folder the open dialog used last.
    QCOMPARE(p->requests[1].detail, QStringLiteral("/data/VORN.MDB"));
}

void TestPaths::browseProposesLastChoice()
{
    ScopedScriptedPrompter p;
    p->files = {QStringLiteral("/data/import.txt"), QString()};
    QCOMPARE(BrowseForFile(QStringLiteral("Select Import File"), QStringLiteral("All Files|*.*")),
             QStringLiteral("/data/import.txt"));
    // Cancelling returns an empty string, not the earlier choice that the dialog proposed.
    QCOMPARE(BrowseForFile(QStringLiteral("Select File"), QStringLiteral("All Files|*.*")), QString());
    // The second request carries the whole path picked in the first call, file name included, not
    // just its folder.
    QCOMPARE(p->requests[1].detail, QStringLiteral("/data/import.txt"));
}

// No GUI application is needed, since the scripted prompter answers in place of real dialogs. The
// moc include after it is required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
