// The approved forms on the published side: the form-file check of the run,
// the forms register and the holder pages.
#include "app/runstate.h"
#include "core/state.h"
#include "data/records.h"
#include "publish/flags.h"
#include "publish/formcheck.h"
#include "publish/formsreg.h"
#include "publish/layout.h"
#include "publish/run.h"
#include "publishfixture.h"
#include "testsupport.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTest>

using namespace publish;
using publishtest::RecordingNotifier;

// Runs the form-file check, the forms register and the holder pages against a copy of the template
// database and real files in a temporary output folder. init() builds a fresh Site before each
// test function and each data row, and cleanup() drops it, so no row or file passes from one test
// to the next. A test inserts forms with addForm(), gives them files of a chosen date with
// writeFormFile(), calls the engine, then reads back the database or the written page. PublishRun
// is global state, so the tests that count its errors empty the list just before the call they
// check.
class TestForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once, before the first init() opens a copy of the template.
        testsupport::IsolateEnvironment();
    }
    void init();
    // Runs after a failed test too. Without it the assignment in init() would build the new Site
    // while the old one still held the shared connection, because the old object is destroyed only
    // after the new one exists.
    void cleanup() { site_.reset(); }
    void formFilePaths_data();
    void formFilePaths();
    void changedFileRaisesTheRevisionOnce();
    void failingFormIsReportedAndTheCheckGoesOn();
    void unreadableFormIsLeftAsItIs();
    void linkedFormIsNamed();
    void registerAndHolderPages();
    void emptyRegister();
    void holderPageEmbedsByFileType_data();
    void holderPageEmbedsByFileType();

private:
    QString out() const { return site_->out(); }
    // Every form starts at revision 2, so an expected 3 means exactly one raise. By default the
    // stored file date is 2026-01-02 03:04:05; a file given that same time counts as unchanged.
    void addForm(int id, const QString& title, const QString& file, int group, bool scalable,
                 const QString& fileDate = QStringLiteral("2026-01-02 03:04:05"), bool print = false,
                 bool discontinued = false);
    void writeFormFile(const QString& name, const QString& touchDate);
    // Null outside a running test; out() and the helpers need init() to have run.
    std::unique_ptr<publishtest::Site> site_;
};

void TestForms::init()
{
    // The register title set here comes back in the page heading and in the sentence that
    // emptyRegister() expects.
    site_ = std::make_unique<publishtest::Site>(QStringLiteral("[Forms Register] = 'Forms Register', [Email System] = 1"));
    // Set after the Site is made, since its constructor resets the run's state.
    PublishRun.QuietPublish = true;
    // Site creates only the output folder itself. Tests that call UpdateForms(), HTML_FormsReg()
    // or HTML_Form() directly do without a full run, so the folders they read and write are made
    // here.
    QVERIFY(QDir().mkpath(out() + QStringLiteral("/forms")));
    QVERIFY(QDir().mkpath(out() + QStringLiteral("/documents")));
    QVERIFY(QDir().mkpath(out() + QStringLiteral("/toolbars")));
}

void TestForms::addForm(int id, const QString& title, const QString& file, int group, bool scalable,
                        const QString& fileDate, bool print, bool discontinued)
{
    // Each arg() call fills the lowest place numbers still open, so the calls must stay in this
    // order: the ID takes %1, then the two strings take %2 and %3 together. %2 stands twice, so
    // the title "Leave" also gives the description "About Leave". Quotes are not doubled, so
    // titles and file names must hold no apostrophe.
    site_->db().exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [GroupID], "
                                    "[FileDate], [Scalable], [Description], [Print], [Discontinued]) VALUES "
                                    "(%1, '%2', 2, '%3', %4, '%5', %6, 'About %2', %7, %8)")
                         .arg(id)
                         .arg(title, file)
                         .arg(group)
                         .arg(fileDate)
                         .arg(scalable ? 1 : 0)
                         .arg(print ? 1 : 0)
                         .arg(discontinued ? 1 : 0));
}

void TestForms::writeFormFile(const QString& name, const QString& touchDate)
{
    const QString path = out() + QStringLiteral("/forms/") + name;
    testsupport::WriteFile(path, QByteArrayLiteral("form"));
    // The date is set after the content, because writing the file would move its time to now.
    // touch reads the text as local time and takes fractions of a second. A failed check here
    // leaves only this helper: the test is marked as failed but its next statements still run.
    QCOMPARE(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), touchDate, path}), 0);
}

void TestForms::formFilePaths_data()
{
    // The accepted names are plain file names, one with a blank in it. A step to the parent
    // folder, an absolute path, a back-slash or an empty name must each give an empty path.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inFolder");
    QTest::newRow("plain") << "leave.pdf" << true;
    QTest::newRow("blank inside") << "leave request.doc" << true;
    QTest::newRow("parent folder") << "../documents/docindex.html" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("back-slash") << "..\\x.pdf" << false;
    QTest::newRow("empty") << "" << false;
}

void TestForms::formFilePaths()
{
    QFETCH(QString, name);
    QFETCH(bool, inFolder);
    const QString path = FormFilePath(name);
    QCOMPARE(!path.isEmpty(), inFolder);
    // GetFileName(OutputFolder) already ends in a slash. The blank in "leave request.doc" stays as
    // it is, since this is a path on disk and not a link.
    if (inFolder)
        QCOMPARE(path, GetFileName(OutputFolder) + QStringLiteral("forms/") + name);
}

void TestForms::changedFileRaisesTheRevisionOnce()
{
    // Three cases in one run: form 3 has a newer file, form 4 a file that differs from its stored
    // date by half a second only, and form 5 no file at all.
    addForm(3, QStringLiteral("Leave"), QStringLiteral("leave.pdf"), 0, false);
    addForm(4, QStringLiteral("Same"), QStringLiteral("same.pdf"), 0, false, QStringLiteral("2026-01-02 03:04:05"));
    addForm(5, QStringLiteral("Missing"), QStringLiteral("missing.pdf"), 0, false);
    writeFormFile(QStringLiteral("leave.pdf"), QStringLiteral("2026-02-03 10:11:12.75"));
    writeFormFile(QStringLiteral("same.pdf"), QStringLiteral("2026-01-02 03:04:05.5"));
    RecordingNotifier notifier;
    QCOMPARE(PublishFromCommandLine(), 0);

    const auto& db = site_->db();
    // The inner SELECT hands the rows over by ID, so the joined text has a fixed order. Only form
    // 3 goes from 2 to 3; the half second of form 4 and the missing file of form 5 change nothing.
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat([ID] || ':' || [Revision], ',') FROM "
                                      "(SELECT * FROM [Forms] ORDER BY [ID])")),
             QStringLiteral("3:3,4:2,5:2"));
    // The fraction is cut off, not rounded: 10:11:12.75 is stored as 10:11:12.
    QCOMPARE(db.scalar(QStringLiteral("SELECT [FileDate] FROM [Forms] WHERE [ID] = 3")),
             QStringLiteral("2026-02-03 10:11:12"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("1"));
    // The log row carries the revision after the raise and the date of the file, not the time of
    // the run.
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Type] || '|' || [QP ID] || '|' || [File Title] || '|' || [Revision] "
                                      "|| '|' || [Date] FROM [Updates]")),
             QStringLiteral("R|3|leave.pdf|3|2026-02-03 10:11:12"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Details] FROM [Updates]")),
             QStringLiteral("Form: Leave\r\nFile Name: leave.pdf has been changed."));
    QVERIFY(notifier.calls.contains(QStringLiteral("form 3")));

    // A second run finds nothing new.
    notifier.calls.clear();
    // The first run stored the file's date in whole seconds, and the comparison works in whole
    // seconds as well, so the .75 still on disk does not raise the revision again.
    QCOMPARE(PublishFromCommandLine(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("1"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Revision] FROM [Forms] WHERE [ID] = 3")), QStringLiteral("3"));
    QVERIFY(!notifier.calls.contains(QStringLiteral("form 3")));

    // An older date counts as a change too. Only the date and revision are
    // written: a column the check does not change keeps even a Null.
    db.exec(QStringLiteral("UPDATE [Forms] SET [Description] = NULL WHERE [ID] = 3"));
    writeFormFile(QStringLiteral("leave.pdf"), QStringLiteral("2025-01-01 00:00:00"));
    // The result counts the forms whose revision was raised. The file's 2025 date lies before the
    // stored 2026-02-03 10:11:12, and form 3 goes from 3 to 4.
    QCOMPARE(UpdateForms(false), 1);
    // quote() turns a Null into the text NULL; joined without it, a Null would make the whole
    // result Null.
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Revision] || '|' || quote([Description]) FROM [Forms] WHERE [ID] = 3")),
             QStringLiteral("4|NULL"));
}

void TestForms::failingFormIsReportedAndTheCheckGoesOn()
{
    addForm(3, QStringLiteral("Leave"), QStringLiteral("leave.pdf"), 0, false);
    addForm(4, QStringLiteral("Travel"), QStringLiteral("travel.pdf"), 0, false);
    writeFormFile(QStringLiteral("leave.pdf"), QStringLiteral("2026-02-03 10:11:12"));
    writeFormFile(QStringLiteral("travel.pdf"), QStringLiteral("2026-02-03 10:11:12"));
    // The trigger makes an update of form 3 fail while form 4 stays writable, so one call shows
    // both the failure and what happens after it.
    site_->db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Forms] WHEN OLD.[ID] = 3 "
                                    "BEGIN SELECT RAISE(ABORT, 'form refused'); END"));
    PublishRun.PublishErrors.clear();
    // Two files changed but the result is 1: the refused form is not counted.
    QCOMPARE(UpdateForms(false), 1);
    QCOMPARE(PublishRun.PublishErrors.size(), 1);
    QVERIFY(PublishRun.PublishErrors.first().contains(QStringLiteral("leave.pdf")));
    // The refused form wrote no amendment-log row; the next one went on.
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT group_concat([QP ID]) FROM [Updates]")), QStringLiteral("4"));
}

void TestForms::unreadableFormIsLeftAsItIs()
{
    // A row another program spoilt: its group is text. Its file changed, but
    // the row is not written back from what could be read of it.
    addForm(3, QStringLiteral("Leave"), QStringLiteral("leave.pdf"), 0, true);
    addForm(4, QStringLiteral("Travel"), QStringLiteral("travel.pdf"), 0, false);
    // SQLite keeps text that is no number as text even in a numeric column, so the row really
    // holds 'none'.
    site_->db().exec(QStringLiteral("UPDATE [Forms] SET [GroupID] = 'none' WHERE [ID] = 3"));
    writeFormFile(QStringLiteral("leave.pdf"), QStringLiteral("2026-02-03 10:11:12"));
    writeFormFile(QStringLiteral("travel.pdf"), QStringLiteral("2026-02-03 10:11:12"));
    // Gives "2|1|About Leave|2026-01-02 03:04:05". Form 3 was added as scalable and with a
    // description, so a write-back with defaults in place of unread columns would show here, as
    // would a raised revision or a new date.
    const QString before = site_->db().scalar(QStringLiteral("SELECT [Revision] || '|' || [Scalable] || '|' || "
                                                              "[Description] || '|' || [FileDate] FROM [Forms] "
                                                              "WHERE [ID] = 3"));
    PublishRun.PublishErrors.clear();
    platform::ScopedScriptedPrompter boxes;
    QCOMPARE(UpdateForms(false), 1);
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT [Revision] || '|' || [Scalable] || '|' || [Description] || "
                                               "'|' || [FileDate] FROM [Forms] WHERE [ID] = 3")),
             before);
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT group_concat([QP ID]) FROM [Updates]")), QStringLiteral("4"));
    // filter() picks out the message for this form, so the check holds whatever other errors the
    // call reports.
    QCOMPARE(PublishRun.PublishErrors.filter(QStringLiteral("The form 3 could not be read")).size(), 1);
}

// A form whose file is a link to a file elsewhere: its date is not read
// through the link, so a change of the target raises no revision, and the
// run names it; a plain form beside it is checked as ever.
void TestForms::linkedFormIsNamed()
{
    addForm(3, QStringLiteral("Leave"), QStringLiteral("leave.pdf"), 0, false);
    addForm(4, QStringLiteral("Travel"), QStringLiteral("travel.pdf"), 0, false);
    // The target lies beside the output folder, not below it.
    const QString target = site_->folder() + QStringLiteral("/elsewhere.pdf");
    QVERIFY(testsupport::WriteFile(target, "form"));
    // The target's date differs from the stored one. Were it read through the link, form 3 would
    // go to revision 3 just as form 4 does.
    QCOMPARE(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2026-02-03 10:11:12"), target}), 0);
    const QString link = out() + QStringLiteral("/forms/leave.pdf");
    QVERIFY(QFile::link(target, link));
    writeFormFile(QStringLiteral("travel.pdf"), QStringLiteral("2026-02-03 10:11:12"));
    QVERIFY(!FormFileDate(link).isValid());
    PublishRun.PublishErrors.clear();
    QCOMPARE(UpdateForms(false), 1);
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT group_concat([ID] || ':' || [Revision], ',') FROM "
                                               "(SELECT * FROM [Forms] ORDER BY [ID])")),
             QStringLiteral("3:2,4:3"));
    // The report must name the link in the forms folder, which is the path a maintainer of the
    // site can look up, and not the target.
    const QStringList named = PublishRun.PublishErrors.filter(QDir::toNativeSeparators(link));
    QCOMPARE(named.size(), 1);
    QVERIFY2(named.first().contains(QStringLiteral("symbolic link")), qPrintable(named.first()));
}

void TestForms::registerAndHolderPages()
{
    // The name of group 8 holds characters that HTML reserves, so the register has to deal with
    // them. Group 99, used by form 4 below, has no row here.
    site_->db().exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                                    "(7, 'Personnel', 'FRM', 'grafix/people.gif'), (8, 'Stores & <Goods>', 'FRM', '')"));
    QVERIFY(site_->placePictures({QStringLiteral("grafix/people.gif")}));
    // The forms differ in one trait each: two dots in the file name, the print flag, a file that
    // is absent, a name without extension in an unknown group, a discontinued form, and a name
    // that leads out of the forms folder.
    addForm(1, QStringLiteral("Leave"), QStringLiteral("leave.request.pdf"), 7, true);
    addForm(2, QStringLiteral("Plan"), QStringLiteral("Plan.doc"), 7, false, QStringLiteral("2026-01-02 03:04:05"),
            true);
    addForm(3, QStringLiteral("Gone"), QStringLiteral("gone.pdf"), 8, false);
    addForm(4, QStringLiteral("Readme"), QStringLiteral("README"), 99, false);
    addForm(5, QStringLiteral("Old"), QStringLiteral("old.pdf"), 7, false, QStringLiteral("2026-01-02 03:04:05"),
            false, true);
    addForm(6, QStringLiteral("Escape"), QStringLiteral("../documents/docindex.html"), 8, false);
    for (const char* f : {"leave.request.pdf", "Plan.doc", "README", "old.pdf"})
        writeFormFile(QLatin1String(f), QStringLiteral("2026-01-02 03:04:05"));
    PublishRun.PublishErrors.clear();
    HTML_FormsReg();
    publishtest::compareGolden(out() + QStringLiteral("/documents/appforms.html"),
                               QStringLiteral("publish/golden/appforms.html"));
    publishtest::compareGolden(out() + QStringLiteral("/forms/formholder1.html"),
                               QStringLiteral("publish/golden/formholder1.html"));
    QVERIFY(QFileInfo::exists(out() + QStringLiteral("/toolbars/f_appforms.html")));
    // Form 2 is not scalable and so gets no holder page, while form 1 does.
    QVERIFY(!QFileInfo::exists(out() + QStringLiteral("/forms/formholder2.html")));
    // The one error is for form 6, whose name leaves the forms folder. The absent gone.pdf of form
    // 3 adds none.
    QCOMPARE(PublishRun.PublishErrors.size(), 1);
    QVERIFY(PublishRun.PublishErrors.first().contains(QStringLiteral("docindex")));
}

void TestForms::emptyRegister()
{
    // The only form is discontinued, so the table has a row and the register must still count as
    // empty.
    addForm(5, QStringLiteral("Old"), QStringLiteral("old.pdf"), 7, false, QStringLiteral("2026-01-02 03:04:05"),
            false, true);
    HTML_FormsReg();
    const QString page = site_->page(QStringLiteral("documents/appforms.html"));
    QVERIFY(page.contains(QStringLiteral(" Forms Register</H1>\r\n<Br><HR>There are no Forms Register.")));
    QVERIFY(!page.contains(QStringLiteral("<TABLE")));
}

void TestForms::holderPageEmbedsByFileType_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("element");
    // The extension picks the element, and its case matters for a PDF: "plan.pdf" gets EMBED,
    // "plan.PDF" falls through to the IFRAME that a text file gets too.
    QTest::newRow("pdf") << "plan.pdf" << "<EMBED SRC = \"plan.pdf\"";
    QTest::newRow("PDF in capitals") << "plan.PDF" << "<IFRAME WIDTH=100% HEIGHT=100% SRC=\"plan.PDF\"></IFRAME>";
    QTest::newRow("jpeg") << "logo.jpeg" << "<IMG WIDTH=100% SRC = \"logo.jpeg\">";
    QTest::newRow("png") << "logo.png" << "<IMG WIDTH=100% SRC = \"logo.png\">";
    QTest::newRow("text") << "notes.txt" << "<IFRAME WIDTH=100% HEIGHT=100% SRC=\"notes.txt\"></IFRAME>";
}

void TestForms::holderPageEmbedsByFileType()
{
    QFETCH(QString, file);
    QFETCH(QString, element);
    // Scalable is what asks for a holder page; the update further down clears it to test the
    // direct link.
    addForm(12, QStringLiteral("Plan"), file, 0, true);
    writeFormFile(file, QStringLiteral("2026-01-02 03:04:05"));
    // The second argument is the folder of the page that will carry the link, so the result climbs
    // out of documents/ first.
    QCOMPARE(HTML_Form(12, GetFileName(DocumentsFolder)), QStringLiteral("../forms/formholder12.html"));
    QVERIFY(site_->page(QStringLiteral("forms/formholder12.html")).contains(element));
    // Without a header the form's file itself is linked.
    site_->db().exec(QStringLiteral("UPDATE [Forms] SET [Scalable] = 0"));
    QCOMPARE(HTML_Form(12, GetFileName(DocumentsFolder)), QStringLiteral("../forms/") + file);
}

// A core application without a GUI runs the tests. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestForms)
#include "tst_forms.moc"
