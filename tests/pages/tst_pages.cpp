// The published pages of processes, their indexes and the amendment log, on a
// small quality system: an approved, an unapproved and a draft process, owners
// with training needs, a checklist with a measured item, categories and clauses
// of a standard the processes are filed under, and amendment-log entries in two
// years.
#include "../publish/publishfixture.h"
#include "core/registry.h"
#include "pages/documents.h"
#include "pages/indexes.h"
#include "pages/processes.h"
#include "pages/publishsteps.h"
#include "pages/training.h"
#include "pages/updates.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/run.h"
#include "publish/seed.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QLocale>
#include <QTest>

using namespace vrn_pages;

namespace {

// The rows of the fixture that name rows that are not there, as every run
// names them.
// Notes, not errors: their pages are written.
const QStringList FixtureReferences = {
    QStringLiteral("The row of [Category Item] ([Procedure ID] 77, [Category ID] 01) refers by [Procedure ID] to the "
                   "row 77 of [Quality Procedures], which is not there: the pages show it as missing."),
    QStringLiteral("The row of [Links] ([ID] 3) refers by [Procedure ID] to the row 3 of [Documents], which is not "
                   "there: the pages show it as missing."),
    QStringLiteral("The row of [Links] ([ID] 2) refers by [Related ID] to the row 99 of [Purpose Item], which is not "
                   "there: the pages show it as missing."),
    QStringLiteral("The row of [Ownership] ([ID] 3) refers by [Procedure ID] to the row 1 of [Documents], which is "
                   "not there: the pages show it as missing."),
    QString::fromLatin1(publish::MissingReferencesRepair),
};
// The title that init() gives to process 2 and document 6; a change here has to be made in the SQL
// there too. It holds an angle bracket pair, an ampersand and a quote, which must be escaped in
// HTML text or attributes.
const QString Hostile = QStringLiteral("A<b>&\"x");
const QString HostileText = QStringLiteral("A&lt;b&gt;&amp;&quot;x");
} // namespace

// Publishes a small quality system into a site of its own and checks the files that come out.
// init() makes the site and fills its database. A test then calls the page writers directly, often
// through writeEverything(), or registers the publishing steps and runs PublishQualitySystem.
// Results are read back from the files below site_->out() and from the lists of errors and notices
// in publish::PublishRun. The tests and the golden files share the rows and IDs of init(), so a
// changed row there can change many expected pages.
class TestPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void goldenPages_data();
    void goldenPages();
    void hostileTitleIsTextEverywhere();
    void unsafeDocumentNameIsSkippedAndReported();
    void documentsWithoutPagesAreNotLinked();
    void documentsSharingAFileAreNeitherWritten_data();
    void documentsSharingAFileAreNeitherWritten();
    void processesFlagRewritesOnlyItsPages();
    void changedProcessRewritesItsPagesAndItsLinkers_data();
    void changedProcessRewritesItsPagesAndItsLinkers();
    void draftProcessesFollowTheSetting();
    void draftsInCategoryAndClauseIndexes_data();
    void draftsInCategoryAndClauseIndexes();
    void categoryAndClauseIndexesWithoutRows();
    void textBeyondTheCleanersBudgetIsNamedOnce();

private:
    void makeSiteOld();
    QStringList rewrittenFiles() const;
    void exec(const QString& sql) const { site_->db().exec(sql); }
    void writeEverything();
    // Owns the database and the output folder of the current test. It is null outside init() to
    // cleanup(), and the helpers use it unchecked.
    std::unique_ptr<publishtest::Site> site_;
};

// Runs before every test and every data row, so each golden page is made from a fresh system. If a
// check in here fails, the test is marked as failed and its body does not run.
void TestPages::init()
{
    // Two of the texts hold markup characters, so that pages showing them have something to
    // escape.
    site_ = std::make_unique<publishtest::Site>(QStringLiteral(
        "[Custom Title] = 'Title', [Custom Scope] = 'Scope', [Custom Justification] = 'Why', "
        "[Custom Main] = 'Method & <Comms>', [Custom Label] = 'Label', [Custom Ownership] = 'Owners', "
        "[Use Revisions] = 1, [Printed Message] = 'Printed <copy> is uncontrolled'"));
    // The signed-in user is set twice, in the session and in the database layer, and both have to
    // name the same one.
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    vrn_main::Session.CurrentUserFullName = QStringLiteral("Ann Admin");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    publish::PublishRun.QuietPublish = true;
    QVERIFY(publish::EnsureOutputLayout());

    // Process 1 is approved; 2 is not, has the Hostile title and carries marks for deleted and
    // inserted text; 3 is a draft. char(13, 10) is SQLite's way to put CR LF into a value, so the
    // scope of process 1 holds a real line break.
    exec(QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title], [Scope], [Reason], [Method And Communication], "
        "[CreationDate], [CreationAuthor], [Approved], [Revision], [Audit Frequency], [Draft], [Next Audit], "
        "[Date Changed], [Label]) VALUES "
        "(1, 'Goods in Qualitätsprüfung', 'Line one' || char(13, 10) || '<B>two</B>', 'Because', 'Do it', "
        "'2025-01-15 00:00:00', 'Bob', 1, 2, 6, 0, '2026-07-01 00:00:00', '2026-02-01 00:00:00', 'GI'), "
        "(2, 'A<b>&\"x', 'Keep <!--vorn:del-->old<!--vorn:/del--><!--vorn:ins-->new<!--vorn:/ins--> text', "
        "'Safety', 'Steps', '2025-06-01 00:00:00', 'Cy <c>', 0, 3, 12, 0, '2026-09-01 00:00:00', "
        "'2026-03-01 00:00:00', 'L&2'), "
        "(3, 'Draft process', 'S', 'R', 'M', '2026-01-01 00:00:00', 'Dee', 0, 0, 0, 1, "
        "'1899-12-30 00:00:00', '2026-01-02 00:00:00', 'D3')"));
    // Group 31 names a picture, which is put in place below; the other groups have none.
    exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                        "(30, 'Forklift <licence>', 'TNA', ''), (31, 'Nonconformity', 'AIT', 'images/nc.gif'), "
                        "(32, 'Fix', 'ACT', ''), (33, 'Train', 'ACT', '')"));
    QVERIFY(site_->placePictures({QStringLiteral("images/nc.gif")}));
    // The IDs follow the order of insertion. FixtureReferences names the third row here as [ID] 3,
    // and rows 2 and 3 of [Links] in the same way, so a row added before them changes the expected
    // notices. That third row has type D: it belongs to a document with the number 1, not to
    // process 1. Training group 99 is not in [Groups].
    exec(QStringLiteral(
        "INSERT INTO [Ownership] ([Procedure ID], [Scope], [User], [Approves Changes], [Notified of Changes], "
        "[Type], [Training Need], [Trained], [TrainingGroup]) VALUES "
        "(1, 'Receiving' || char(13, 10) || 'and <checks>', 'Bob', 1, 1, 'P', 1, 0, 30), "
        "(1, 'Stores', 'Cy', 0, 1, 'P', 0, 0, 30), "
        "(1, 'Same ID, a document', 'Dee', 0, 0, 'D', 0, 0, 0), "
        "(2, 'All', 'Ann', 1, 0, 'P', 1, 1, 99), "
        "(1, 'Checks', 'O''Neil', 0, 0, 'P', 1, 1, 30)"));
    // Only two owners get a full name; Cy and Ann have no row here. One name has an apostrophe,
    // doubled for SQL.
    exec(QStringLiteral("INSERT INTO [User] ([Name], [Full Name]) VALUES ('Bob', 'Bob <Builder>'), "
                        "('O''Neil', 'Olive O''Neil')"));
    // Item 41 has a measurement with a name and a critical level; item 40 has neither.
    exec(QStringLiteral(
        "INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [AuditText], [Measurement], [Measurement Name], "
        "[Critical Level], [High Target]) VALUES "
        "(40, 1, 'Records kept', 0, '', 0, 0), (41, 1, 'Temperature <C>', 21.5, 'Temp', 30, 1)"));
    exec(QStringLiteral("INSERT INTO [Purpose] ([ID], [Title]) VALUES (1, 'ISO 9001 & more')"));
    // Clause 5 has no title, and the title of clause 6 holds markup characters and quotes.
    exec(QStringLiteral("INSERT INTO [Purpose Item] ([ID], [PurposeID], [Clause], [Title]) VALUES "
                        "(5, 1, '7.4', ''), (6, 1, '8.2', 'Control of <records> & \"forms\"')"));
    // Clause 99 no longer exists.
    exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) VALUES "
                        "(1, 'S', 5, 'P'), (2, 'S', 99, 'P'), (3, 'S', 5, 'D'), (2, 'S', 6, 'P'), (1, 'S', 6, 'P')"));
    // A tree of categories: one with two processes and a process that no
    // longer exists, a child of it, one with only the draft, and an empty one.
    exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key]) VALUES "
                        "('01', 'Operations & <Stores>', ''), ('0101', 'Goods in', '01'), "
                        "('02', 'Drafts only', ''), ('03', 'Empty', '')"));
    exec(QStringLiteral("INSERT INTO [Category Item] ([Procedure ID], [Category ID]) VALUES "
                        "(2, '01'), (1, '01'), (77, '01'), (1, '0101'), (3, '02')"));
    // Entry 51 at 17:30 on the last day of March and entry 54 at midnight on 1 April lie on both
    // sides of a month's end. A log that compared with 31 March at midnight would lose entry 51.
    // Entry 52 was made by hand and belongs to no process.
    exec(QStringLiteral(
        "INSERT INTO [Updates] ([ID], [Type], [QP ID], [File Title], [Details], [Revision], [Date]) VALUES "
        "(50, 'P', 1, '', 'First issue', 1, '2025-03-10 09:00:00'), "
        "(51, 'P', 1, '', 'Second' || char(13, 10) || '<I>issue</I>', 2, '2026-03-31 17:30:00'), "
        "(52, 'X', 9, '', 'Manual entry', 1, '2026-03-05 10:00:00'), "
        "(53, 'P', 3, '', 'Draft started', 0, '2026-01-20 08:00:00'), "
        "(54, 'P', 2, '', 'Under way', 3, '2026-04-01 00:00:00')"));
    // Only documents 5 and 6 have pages: 7 is a draft and 8 is outside the quality tree. The page
    // of a document is written in small letters, so Manual.html becomes documents/manual.html.
    exec(QStringLiteral(
        "INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Include in Quality Tree], [Details], "
        "[Creation Date], [Last Edited], [User Edited], [Revision], [Approved], [Draft]) VALUES "
        "(5, 'Manual & <m>', 'Manual.html', 1, '<P>Our manual</P>' || char(13, 10) || 'line', "
        "'2025-02-01 10:30:00', '2026-02-02 00:00:00', 'Eve', 1, 1, 0), "
        "(6, 'A<b>&\"x', 'escape.html', 1, 'Use <!--vorn:ins-->new<!--vorn:/ins-->tools', "
        "'2025-05-01 00:00:00', '2026-03-03 00:00:00', 'Fay', 2, 0, 0), "
        "(7, 'Draft doc', 'draft.html', 1, 'x', '2026-01-01 00:00:00', '2026-01-01 00:00:00', 'Gus', 0, 0, 1), "
        "(8, 'Not in tree', 'hidden.html', 0, 'x', '2026-01-01 00:00:00', '2026-01-01 00:00:00', 'Hal', 1, 1, 0)"));
    // Dated in March 2026, so it appears in documents/log20263.html with a link to document 6.
    exec(QStringLiteral(
        "INSERT INTO [Updates] ([ID], [Type], [QP ID], [File Title], [Details], [Revision], [Date], [UserID]) "
        "VALUES (55, 'D', 6, 'escape.html', 'Tools' || char(13, 10) || '<B>renewed</B>', 2, "
        "'2026-03-04 11:00:00', 'FAY')"));
    exec(QStringLiteral("INSERT INTO [Notification Log] ([Recipient], [Date], [Success], [MsgType], [Item ID]) "
                        "VALUES ('Bob', '2026-04-01 12:00:00', 1, 2, 51)"));
    // An audit history of process 1 was published earlier.
    QVERIFY(testsupport::WriteFile(site_->out() + QStringLiteral("/audit/ac1.html"), "<HTML></HTML>"));
}

// Some tests register the publishing steps in a registry shared by the whole program. It is
// emptied so that the next test starts without them.
void TestPages::cleanup()
{
    vrn_main::Features().Clear();
    site_.reset();
}

// Calls the writers one by one instead of going through a run, so the pages do not depend on flags
// or settings that choose steps. Process 3 is therefore written although it is a draft. A failed
// check in here ends this helper only: the failure is recorded, but the calling test goes on.
void TestPages::writeEverything()
{
    // One record serves all three processes: the ID is set, and GetQualityProcedures fills in the
    // rest.
    dba::QualityProceduresRecord p;
    for (const qint32 id : {1, 2, 3}) {
        p.ID = id;
        QVERIFY(dba::GetQualityProcedures(p));
        QVERIFY(HTML_Procedure(p, publish::GetFileName(publish::ProcessPage, id), false));
    }
    PublishAuditForms();
    PublishDocuments();
    HTML_DocumentIndex(false);
    HTML_TNA(false);
    HTML_TrainingRequirements();
    HTML_TNA(true);
    HTML_QPsByLabel();
    HTML_QPsByRef(true, true);
    HTML_QPsByRef(true, false);
    HTML_QPsByRef(false, false);
    HTML_QPIndexByCat();
    HTML_QPsByQualStd();
    HTML_UpdateSummary();
}

// One row for each page, named by its path, so a difference is reported for the page it is in and
// does not hide the others. qp3.html can be listed because writeEverything() writes the draft as
// well.
void TestPages::goldenPages_data()
{
    QTest::addColumn<QString>("page");
    for (const char* page :
         {"process/qp1.html", "process/qp2.html", "process/qp3.html", "toolbars/frame1.html", "audit/a1.html",
          "toolbars/frame1a.html", "toolbars/tb_1.html", "charts/cl1.html", "process/old_hist1.html",
          "indexes/azindexu.html", "indexes/azindexa.html", "indexes/aqpindex.html", "indexes/uqpindex.html",
          "indexes/catindex.html", "indexes/sqpindex.html", "documents/updates.html", "documents/log20263.html", "documents/log20253.html", "documents/manual.html",
          "documents/f_manual.html", "documents/escape.html", "documents/docindex.html", "documents/old_hist6.html",
          "documents/tna.html", "documents/treq.html", "documents/compet.html"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

void TestPages::goldenPages()
{
    QFETCH(QString, page);
    writeEverything();
    QCOMPARE(publish::PublishRun.PublishErrors, QStringList());
    const QString file = site_->out() + QLatin1Char('/') + page;
    // The line ends are counted in the bytes of the file. With 40 line feeds, one of them without
    // its carriage return, the counts are 40 and 39 and the test fails.
    const QByteArray text = publishtest::readAll(file);
    // Every line ends in CR LF.
    QCOMPARE(text.count("\n"), text.count("\r\n"));
    // The golden file is found by the page's name without its folder, so two listed pages must not
    // share a name even in different folders.
    publishtest::compareGolden(file, QStringLiteral("pages/golden/") + QFileInfo(page).fileName());
}

// A stored name that would leave the documents folder or take one of the
// site's own pages is never written; the run reports it.
void TestPages::unsafeDocumentNameIsSkippedAndReported()
{
    // Writes the site first, so that there is a document index which the second name could
    // overwrite.
    writeEverything();
    publish::PublishRun.PublishErrors.clear();
    dba::DocumentsRecord d;
    d.ID = 5;
    QVERIFY(dba::GetDocuments(d));
    // The first name climbs out of the documents folder, the second is that of the index page.
    // Both are set in the record in memory only; the stored row keeps Manual.html.
    for (const char* name : {"../../outside.html", "docindex.html"}) {
        // Read again before each call. Were document 5 written as docindex.html, its page would
        // replace the index and the two texts would differ.
        const QString index = site_->page(QStringLiteral("documents/docindex.html"));
        d.FileName = QString::fromLatin1(name);
        HTML_Document(d);
        QCOMPARE(site_->page(QStringLiteral("documents/docindex.html")), index);
    }
    // From the documents folder the name leads two levels up, to the folder that holds the site.
    // The next two checks cover one level up and the bare name inside the documents folder.
    QVERIFY(!QFile::exists(site_->folder() + QStringLiteral("/outside.html")));
    QVERIFY(!QFile::exists(site_->out() + QStringLiteral("/outside.html")));
    QVERIFY(!QFile::exists(site_->out() + QStringLiteral("/documents/outside.html")));
    // One error for each of the two names, in the order they were tried.
    QCOMPARE(publish::PublishRun.PublishErrors.size(), 2);
    QVERIFY(publish::PublishRun.PublishErrors.first().startsWith(QStringLiteral("Document 5 (../../outside.html)")));
}

void TestPages::documentsWithoutPagesAreNotLinked()
{
    // Document 5 under a name no page may take; document 8 is not in the
    // quality tree: neither has a page, so the index and the amendment log
    // name them without a link.
    exec(QStringLiteral("UPDATE [Documents] SET [FileName] = 'Health/Safety policy.html', [Approved] = 1 "
                        "WHERE [ID] = 5"));
    // Both entries are dated in March 2026, so they land in the same log page as entry 55 of
    // document 6, which is still linked.
    exec(QStringLiteral("INSERT INTO [Updates] ([ID], [Type], [QP ID], [File Title], [Details], [Revision], [Date]) "
                        "VALUES (56, 'D', 8, 'hidden.html', 'Hidden change', 1, '2026-03-06 10:00:00'), "
                        "(57, 'D', 5, 'Health/Safety policy.html', 'Safety change', 1, '2026-03-07 10:00:00')"));
    writeEverything();
    const QString index = site_->page(QStringLiteral("documents/docindex.html"));
    QVERIFY2(index.contains(QStringLiteral("   <TD>Manual &amp; &lt;m&gt;</TD>")), qPrintable(index));
    // Addresses of document pages are in small letters, so a link would contain safety. The stored
    // name has a capital S and would not match this check.
    QVERIFY(!index.contains(QStringLiteral("safety")));
    // The name that would be left if the part before the slash were simply cut off.
    QVERIFY(!QFile::exists(site_->out() + QStringLiteral("/documents/safety policy.html")));
    const QString log = site_->page(QStringLiteral("documents/log20263.html"));
    QVERIFY2(log.contains(QStringLiteral("<TD vAlign=top Align=center>D8</TD>")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("<TD vAlign=top Align=center>D5</TD>")));
    QVERIFY(!log.contains(QStringLiteral("hidden.html")));
    // Document 6 has a page. Its link shows that the missing links above are due to the documents
    // and not to the log as a whole.
    QVERIFY(log.contains(QStringLiteral("HRef=\"escape.html\">D6</A>")));
}

void TestPages::documentsSharingAFileAreNeitherWritten_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("other"); // the document that shares document 5's file; empty: none does
    // Document 9 is in the quality tree and no draft, so it would get a page if its file name were
    // free.
    const QString insert = QStringLiteral(
        "INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Include in Quality Tree], [Details], "
        "[Revision], [Approved], [Draft]) VALUES (9, 'Copy', '%1', 1, 'Copied', 1, 1, 0)");
    // Both names give documents/manual.html once they are in small letters, although the stored
    // names differ.
    QTest::newRow("the same name in capitals") << insert.arg(QStringLiteral("MANUAL.html"))
                                               << "Document 9 (MANUAL.html)";
    // Document 5 also has a frame page, f_manual.html, and that is the page this document would be
    // written to.
    QTest::newRow("a name that is the frame page's")
        << insert.arg(QStringLiteral("f_Manual.html")) << "Document 9 (f_Manual.html)";
    // Document 7 is a draft and 8 is outside the quality tree. Neither gets a page, so document 5
    // keeps its own even under the same name.
    QTest::newRow("documents without a page share nothing")
        << "UPDATE [Documents] SET [FileName] = 'manual.html' WHERE [ID] IN (7, 8)" << "";
}

// Two documents under one file (from older data) are both left out and
// named; neither page is written over the other, every other page is.
void TestPages::documentsSharingAFileAreNeitherWritten()
{
    QFETCH(QString, sql);
    QFETCH(QString, other);
    exec(sql);
    publish::PublishRun.PublishErrors.clear();
    // As in a run, which works out once which documents share a file.
    publish::PublishRun.PublishInProgress = true;
    // The state of a run is set by hand, because the writers are called here without
    // PublishQualitySystem. The lines after the calls put it back in the same way.
    ++publish::PublishRun.RunNumber;
    PublishDocuments();
    HTML_DocumentIndex(true);
    publish::PublishRun.PublishInProgress = false;
    publish::PublishRun.PagesMeant.clear();
    const QStringList& errors = publish::PublishRun.PublishErrors;
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/documents/escape.html")));
    const QString index = site_->page(QStringLiteral("documents/docindex.html"));
    QVERIFY(index.contains(QStringLiteral("escape.html")));
    // The row without a clash ends here: no error, and manual.html holds the text of document 5.
    if (other.isEmpty()) {
        QCOMPARE(errors, QStringList());
        QVERIFY(site_->page(QStringLiteral("documents/manual.html")).contains(QStringLiteral("Our manual")));
        return;
    }
    // The index links neither: no page of theirs is written.
    QVERIFY2(!index.contains(QStringLiteral("manual.html"), Qt::CaseInsensitive), qPrintable(index));
    // One error for each of the two documents; which comes first does not matter to the checks
    // below.
    QCOMPARE(errors.size(), 2);
    // Each is named with the other.
    QVERIFY2(errors.filter(QStringLiteral("Document 5 (Manual.html)")).filter(QStringLiteral("document 9")).size() == 1,
             qPrintable(errors.join('\n')));
    QVERIFY2(errors.filter(other).filter(QStringLiteral("document 5 (\"Manual.html\")")).size() == 1,
             qPrintable(errors.join('\n')));
    // f_f_manual.html would be the frame page of document 9 when its file is named f_Manual.html.
    for (const char* page : {"manual.html", "f_manual.html", "f_f_manual.html"})
        QVERIFY2(!QFile::exists(site_->out() + QStringLiteral("/documents/") + QLatin1String(page)), page);
}

void TestPages::hostileTitleIsTextEverywhere()
{
    writeEverything();
    // Each of these pages shows the title of process 2 or document 6. The index of approved
    // processes is left out, as process 2 is not approved.
    const QStringList pages = {"process/qp2.html",       "audit/a2.html",          "indexes/azindexu.html",
                               "indexes/azindexa.html",  "indexes/uqpindex.html",  "indexes/catindex.html",
                               "indexes/sqpindex.html",  "documents/escape.html",  "documents/docindex.html"};
    for (const QString& page : pages) {
        const QString text = site_->page(page);
        // Two checks, because a page could escape the title in one place and write it raw in
        // another, or leave it out altogether.
        QVERIFY2(text.contains(HostileText), qPrintable(page));
        QVERIFY2(!text.contains(Hostile), qPrintable(page));
    }
    // A stored file name names a page in the documents folder, never a place outside it.
    QVERIFY(!QFile::exists(site_->folder() + QStringLiteral("/escape.html")));
    // The page title and the links' titles keep the text whole.
    QVERIFY(site_->page(QStringLiteral("process/qp2.html")).contains(QStringLiteral("<TITLE>QP2 - ") + HostileText));
    // These indexes repeat the title inside an attribute, where an unescaped quote would cut it
    // short.
    for (const char* index : {"indexes/azindexa.html", "indexes/catindex.html", "indexes/sqpindex.html"})
        QVERIFY2(site_->page(QString::fromLatin1(index))
                     .contains(QStringLiteral("Title=\"Click here to go to ") + HostileText + QLatin1Char('"')),
                 index);
    // The approved index lists no unapproved process; the unapproved one no approved process.
    QVERIFY(site_->page(QStringLiteral("indexes/aqpindex.html")).contains(QStringLiteral("frame2.html")));
    QVERIFY(!site_->page(QStringLiteral("indexes/uqpindex.html")).contains(QStringLiteral("frame1.html")));
}

// Every page of the published site made to look old: a page holds a mark
// that no run writes (a page that comes out as it was is not written again),
// and every file has an old time.
void TestPages::makeSiteOld()
{
    // rewrittenFiles() compares with this same time, so the two have to be changed together.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    for (const QString& f : publishtest::filesBelow(site_->out())) {
        QFile file(site_->out() + QLatin1Char('/') + f);
        // Append keeps the page as it is and adds the mark at its end.
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
        // Only pages get the mark; other files are just dated. The text is flushed before the time
        // is set, as a write that came later would give the file a new time again.
        if (f.endsWith(QLatin1String(".html")))
            QVERIFY(file.write("<!--old-->") > 0 && file.flush());
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
}

// The files a run wrote since makeSiteOld().
QStringList TestPages::rewrittenFiles() const
{
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    QStringList rewritten;
    for (const QString& f : publishtest::filesBelow(site_->out())) {
        const QString path = site_->out() + QLatin1Char('/') + f;
        // A file counts as soon as its time differs from the old one. One that was only dated
        // again is therefore listed too, as tree.html is.
        if (QFileInfo(path).lastModified() != old)
            rewritten << f;
    }
    return rewritten;
}

void TestPages::processesFlagRewritesOnlyItsPages()
{
    RegisterPublishSteps(vrn_main::Features());
    // The first run publishes the whole site, so the second one has pages it must leave alone.
    QVERIFY(publish::PublishQualitySystem(true, false));
    QCOMPARE(publish::PublishRun.PublishErrors, QStringList());
    QCOMPARE(publish::PublishRun.PublishNotices, FixtureReferences);
    makeSiteOld();

    publish::RepublishFlags.RepublishProcesses = true;
    QVERIFY(publish::PublishQualitySystem(false, false));
    // A run that succeeds takes back the flags it was started for, so nothing is left to publish.
    QVERIFY(!publish::NeedToPublish());
    const QStringList rewritten = rewrittenFiles();
    // The list is checked in both directions: every page on it must have been rewritten, and
    // nothing else may have been, apart from files below sqlreports. No page of process 3 is
    // expected, as drafts are left out here.
    const QStringList expected = {
        "charts/cl1.html",         "documents/publish.html",
        "indexes/azindexa.html",   "indexes/uqpindex.html",   "process/old_f_hist1.html",
        "process/old_f_hist2.html", "process/old_hist1.html", "process/old_hist2.html",
        "process/qp1.html",        "process/qp2.html",        "toolbars/f_azidxa.html",
        "toolbars/f_publish.html", "toolbars/f_uqpidx.html",
        "toolbars/frame1.html",    "toolbars/frame2.html",    "toolbars/tb_1.html",
        "toolbars/tb_2.html",      "toolbars/tb_main.html",
        // Not written again, but dated by every run for its age notice.
        "tree.html"};
    for (const QString& page : expected)
        QVERIFY2(rewritten.contains(page), qPrintable(page));
    // Nothing of the other sections: not the other indexes, the audit forms or the amendment log.
    for (const QString& page : rewritten)
        QVERIFY2(expected.contains(page) || page.startsWith(QLatin1String("sqlreports/")), qPrintable(page));
}

void TestPages::changedProcessRewritesItsPagesAndItsLinkers_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("no other page links to it") << false;
    QTest::newRow("process 1 and document 5 link to it") << true;
}

// A process saved alone: the next run rewrites its pages and those of the
// processes whose pages show its title, not every process's.
void TestPages::changedProcessRewritesItsPagesAndItsLinkers()
{
    QFETCH(bool, linked);
    if (linked)
        exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) "
                            "VALUES (1, 'P', 2, 'P'), (5, 'P', 2, 'D')"));
    RegisterPublishSteps(vrn_main::Features());
    QVERIFY(publish::PublishQualitySystem(true, false));
    makeSiteOld();

    // Plain SQL changes the row without marking anything, so the test itself notes process 2 as
    // changed on the next line.
    exec(QStringLiteral("UPDATE [Quality Procedures] SET [Title] = 'Renamed' WHERE [ID] = 2"));
    publish::RepublishFlags.ChangedProcesses.insert(2);
    QVERIFY(publish::NeedToPublish());
    QVERIFY(publish::PublishQualitySystem(false, false));
    QCOMPARE(publish::PublishRun.PublishErrors, QStringList());
    // The smaller run gives the same notices as a full one. The links added above add none,
    // because the rows they name exist.
    QCOMPARE(publish::PublishRun.PublishNotices, FixtureReferences);
    QVERIFY(!publish::NeedToPublish());
    // The restriction to some processes belongs to a single run. Left set, it could narrow the
    // next one.
    QVERIFY(!publish::PublishRun.ProcessesOnly);

    const QStringList rewritten = rewrittenFiles();
    QVERIFY(rewritten.contains(QStringLiteral("process/qp2.html")));
    QVERIFY(site_->page(QStringLiteral("process/qp2.html")).contains(QStringLiteral("Renamed")));
    // One check serves both rows: with the links the page must have been rewritten, without them
    // it must have been left alone.
    QCOMPARE(rewritten.contains(QStringLiteral("process/qp1.html")), linked);
    QCOMPARE(rewritten.contains(QStringLiteral("documents/manual.html")), linked);
    // Document 6 has no link to process 2, so it stays untouched in both rows.
    QVERIFY(!rewritten.contains(QStringLiteral("documents/escape.html")));
    if (linked) {
        QVERIFY(site_->page(QStringLiteral("process/qp1.html")).contains(QStringLiteral("Renamed")));
        QVERIFY(site_->page(QStringLiteral("documents/manual.html")).contains(QStringLiteral("Renamed")));
    }
}

void TestPages::draftProcessesFollowTheSetting()
{
    // Starts with the setting as init() leaves it: the page of process 1 is written and that of
    // the draft is not.
    PublishProcedures();
    PublishAuditForms();
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/process/qp1.html")));
    QVERIFY(!QFile::exists(site_->out() + QStringLiteral("/process/qp3.html")));
    // The same calls once more with drafts included. The page of process 3 appears now, which
    // shows that its absence came from the setting.
    vrn_main::Company.IncludeDraftItems = true;
    PublishProcedures();
    PublishAuditForms();
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/process/qp3.html")));
    // Drafts never get an audit form.
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/audit/a2.html")));
    QVERIFY(!QFile::exists(site_->out() + QStringLiteral("/audit/a3.html")));
}

void TestPages::draftsInCategoryAndClauseIndexes_data()
{
    QTest::addColumn<bool>("includeDrafts");
    QTest::newRow("drafts left out") << false;
    QTest::newRow("drafts included") << true;
}

// The category index follows the setting; the clause index never lists a draft.
void TestPages::draftsInCategoryAndClauseIndexes()
{
    QFETCH(bool, includeDrafts);
    // The draft is linked to clause 5, which process 1 shares, and to clause 7, which nothing else
    // is linked to. That tests both a mixed clause and one that must vanish.
    exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) VALUES "
                        "(3, 'S', 5, 'P'), (3, 'S', 7, 'P')"));
    exec(QStringLiteral("INSERT INTO [Purpose Item] ([ID], [PurposeID], [Clause]) VALUES (7, 1, '9.9')"));
    vrn_main::Company.IncludeDraftItems = includeDrafts;
    HTML_QPIndexByCat();
    HTML_QPsByQualStd();
    const QString byCategory = site_->page(QStringLiteral("indexes/catindex.html"));
    // A draft is plain text, with the draft icon.
    QCOMPARE(byCategory.contains(QStringLiteral("<TD>Draft process</TD>")), includeDrafts);
    QCOMPARE(byCategory.contains(QStringLiteral("draft.gif")), includeDrafts);
    // Each category with a process to show has one table. Without drafts those are 01 and 0101,
    // which makes 2; with them 02 is added, which makes 3. Category 03 is empty and has no table
    // either way.
    QCOMPARE(byCategory.count(QStringLiteral("<TABLE")), includeDrafts ? 3 : 2);
    const QString byClause = site_->page(QStringLiteral("indexes/sqpindex.html"));
    // Checked in both rows, so including drafts must not bring them into this index.
    QVERIFY(!byClause.contains(QStringLiteral("Draft process")));
    // A clause only a draft is linked to gets no heading.
    QVERIFY(!byClause.contains(QStringLiteral("<H2>9.9 - ")));
}

void TestPages::categoryAndClauseIndexesWithoutRows()
{
    // The clauses and processes remain, but nothing connects them, and the rows of [Category Item]
    // now name categories that are gone. Both pages must say so in a sentence.
    exec(QStringLiteral("DELETE FROM [Links]"));
    exec(QStringLiteral("DELETE FROM [Categories]"));
    HTML_QPIndexByCat();
    HTML_QPsByQualStd();
    QVERIFY(site_->page(QStringLiteral("indexes/catindex.html"))
                .contains(QStringLiteral("<H1>Quality Processes / Procedures By Category</H1>\r\n"
                                         "There are no processes currently in the system")));
    QVERIFY(site_->page(QStringLiteral("indexes/sqpindex.html"))
                .contains(QStringLiteral("<H1>Quality Processes / Procedures By Standard Clause</H1>\r\n"
                                         "There are no standard clauses currently linked to any processes")));
    // The frame pages are still written, so the addresses of both indexes keep working.
    for (const char* frame : {"toolbars/f_catidx.html", "toolbars/f_sqpidx.html"})
        QVERIFY2(QFile::exists(site_->out() + QLatin1Char('/') + QLatin1String(frame)), frame);
}

// A text the parser could read only beyond its memory's budget (unclosed
// look reopened in every paragraph) is shown as plain paragraphs, every word
// kept; the run names its item once among its notices, no error, whichever
// pages show it, and names no item whose text was read whole.
void TestPages::textBeyondTheCleanersBudgetIsNamedOnce()
{
    // Six formatting tags are opened before each of 20000 paragraphs and never closed, so an HTML
    // parser carries more and more of them into the next paragraph. The marker q7 stands once in
    // each, which lets the words be counted later.
    const QString text = QStringLiteral("<b><i><u><s><em><strong><p>q7").repeated(20000) + QStringLiteral("<p>last words");
    // The text has no single quote and so goes into the SQL as it is.
    exec(QStringLiteral("UPDATE [Quality Procedures] SET [Method And Communication] = '%1' WHERE [ID] = 2").arg(text));
    publish::PublishRun.PublishErrors.clear();
    publish::PublishRun.PublishNotices.clear();
    // Remembers which items were already named. It is emptied with the lists above so that nothing
    // from before this test keeps the notice back.
    publish::PublishRun.ItemsShownPlain.clear();
    publish::PublishRun.PublishInProgress = true;
    dba::QualityProceduresRecord p;
    // Process 2 is written twice, to show that its notice is not repeated. Process 1 comes
    // between, with a text that can be read whole, and must not be named.
    for (const qint32 id : {2, 1, 2}) {
        p.ID = id;
        QVERIFY(dba::GetQualityProcedures(p));
        // Names the item being written, which is where the start of the notice, process 2, comes
        // from. It is a named variable so that it lives until the page is written; a temporary
        // would be gone before the call.
        const publish::NamedRunItem named(QStringLiteral("process %1").arg(id));
        QVERIFY(HTML_Procedure(p, publish::GetFileName(publish::ProcessPage, id), false));
    }
    publish::PublishRun.PublishInProgress = false;
    publish::PublishRun.PagesMeant.clear();
    QCOMPARE(publish::PublishRun.PublishErrors, QStringList());
    const QStringList notices = publish::PublishRun.PublishNotices;
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().startsWith(QStringLiteral("process 2: "))
                 && notices.first().contains(QStringLiteral("without its formatting")),
             qPrintable(notices.first()));
    const QString page = site_->page(QStringLiteral("process/qp2.html"));
    // All 20000 markers and the final words are there, so showing the text as plain paragraphs
    // lost nothing.
    QCOMPARE(page.count(QStringLiteral("q7")), 20000);
    QVERIFY(page.contains(QStringLiteral("last words")));
}

// Runs the private slots with a QCoreApplication and no windows. Qt calls initTestCase(), init()
// and cleanup() by name, as well as the slots ending in _data, so renaming one of them silently
// takes it out of use.
QTEST_GUILESS_MAIN(TestPages)
#include "tst_pages.moc"
