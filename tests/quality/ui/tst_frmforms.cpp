// The approved-forms dialog and the form commands, driven as a user drives them.
#include "app/runstate.h"
#include "core/registry.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "quality/ui/docregister.h"
#include "quality/ui/frmForms.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_quality;
using platform::Answer;

// Runs the approved-forms dialog against a fresh copy of the template database for each test. A
// test first queues what the scripted prompter is to answer and hands onModal a handler, then
// starts a menu command or calls OpenModal_Forms. That call waits while the dialog is up, so the
// handler has to be in place beforehand and has to close the dialog itself. Once the call returns,
// the test compares the stored rows through scalar(). In the handlers Command2[0] is O.K. and
// Command2[1] is Cancel.
class TestFrmForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void newFormFromAFile_data();
    void newFormFromAFile();
    void cancelOfANewFormDeletesItsRow_data();
    void cancelOfANewFormDeletesItsRow();
    void revisionTakesOnlyAWholeNumber_data();
    void revisionTakesOnlyAWholeNumber();
    void changedFileAsksOnce_data();
    void changedFileAsksOnce();
    void missingFileFillsFromTheRowAndWarns();
    void okWithoutTitleAsksForAFile();
    void deleteLeavesFileAndOwners();
    void screenshots();

private:
    // This has to name the same folder that init() puts into OnLineFiles plus "/forms/"; otherwise
    // files written by writeForm() would lie outside the site folder the settings point to.
    QString forms() const { return db_->folder() + QStringLiteral("/site/forms/"); }
    // The default time equals the FileDate that the tests' rows hold, so a file written without a
    // date counts as unchanged against such a row.
    QString writeForm(const QString& name, const QString& touchDate = QStringLiteral("2026-01-02 03:04:05"));
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestFrmForms::init()
{
    // The run state is shared by the whole program, so it is reset before the sign-in and the
    // settings below; a later reset would wipe them.
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    // Each entry carries a pointer to its member in AccessFlags, so every right listed in
    // RightColumns is granted here without naming it, and one added there later is granted too.
    for (const auto& right : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(right.right) = true;
    vrn_main::Company.SysSettings.OnLineFiles = db_->folder() + QStringLiteral("/site");
    QDir().mkpath(forms());
    // The tests rely on these two IDs: choosing Personnel must store 7, and a row with group 8
    // must show Stores.
    db_->exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES "
                             "(7, 'Personnel', 'FRM'), (8, 'Stores', 'FRM')"));
    // The registry outlives a single test, so it is emptied before the commands are registered
    // again.
    vrn_main::Features().Clear();
    RegisterDocumentsAndForms(vrn_main::Features());
}

void TestFrmForms::cleanup()
{
    vrn_main::Features().Clear();
    db_.reset();
}

QString TestFrmForms::writeForm(const QString& name, const QString& touchDate)
{
    const QString path = forms() + name;
    testsupport::WriteFile(path, QByteArrayLiteral("form"));
    // The modification time is what the dialog compares with the stored FileDate. Setting it with
    // the touch program makes that comparison independent of when the test runs, and the call
    // waits until touch has ended.
    QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), touchDate, path});
    return path;
}

void TestFrmForms::newFormFromAFile_data()
{
    QTest::addColumn<QString>("revision");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("saved");
    // The title is the file name up to its first dot, so leave.request.pdf gives "leave" and not
    // "leave.request". The saved text reads title, file name, revision, group.
    QTest::newRow("7 saves 7") << "7" << true << "leave|leave.request.pdf|7|7";
    // With nothing chosen in the group box, its index stays at -1 and the row gets group 0.
    QTest::newRow("no group saves 0") << "2" << false << "leave|leave.request.pdf|2|0";
}

void TestFrmForms::newFormFromAFile()
{
    QFETCH(QString, revision);
    QFETCH(bool, group);
    QFETCH(QString, saved);
    const QString path = writeForm(QStringLiteral("leave.request.pdf"));
    platform::ScopedScriptedPrompter boxes;
    boxes->files.push_back(path);
    // A failed QCOMPARE inside the handler returns from the handler alone, and a dialog that never
    // opened would run no check at all. The flag lets the test notice the second case.
    bool shown = false;
    testsupport::onModal<frmForms>([&](frmForms* d) {
        shown = true;
        QCOMPARE(d->Text2->text(), QStringLiteral("leave"));
        QCOMPARE(d->Text3->text(), QStringLiteral("leave.request.pdf"));
        QCOMPARE(d->Text1->text(), QStringLiteral("0"));
        QCOMPARE(d->Text4->text(), QStringLiteral("2026-01-02 03:04:05"));
        QCOMPARE(d->Combo1->currentIndex(), -1);
        d->Text1->setText(revision);
        if (group)
            d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("Personnel")));
        d->Command2[0]->click();
    });
    // The command asks for the file first, answered by the path queued above, and then shows the
    // dialog. It comes back after the handler has clicked O.K.
    vrn_main::Features().Command(QStringLiteral("mnu_addform"))();
    QVERIFY(shown);
    QCOMPARE(boxes->requests.front().kind, platform::ScriptedPrompter::Kind::OpenFile);
    QCOMPARE(boxes->requests.front().text, QStringLiteral("Select form file"));
    // Joining with || gives one value to compare. In SQLite a NULL in any of the joined columns
    // makes the whole result NULL, so a column left unset fails the comparison as well.
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] || '|' || [File Name] || '|' || [Revision] || '|' || [GroupID] "
                                   "FROM [Forms]")),
             saved);
    // The stored date is the file's own time as set by touch, not the time of saving.
    QCOMPARE(scalar(QStringLiteral("SELECT [FileDate] FROM [Forms]")), QStringLiteral("2026-01-02 03:04:05"));
    QVERIFY(boxes->messages().isEmpty());
}

void TestFrmForms::cancelOfANewFormDeletesItsRow_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("removed") << false;
    // The dialog shows again with what was typed; the next cancel takes it.
    QTest::newRow("the delete refused once") << true;
}

void TestFrmForms::cancelOfANewFormDeletesItsRow()
{
    QFETCH(bool, refused);
    const QString path = writeForm(QStringLiteral("leave.pdf"));
    platform::ScopedScriptedPrompter boxes;
    boxes->files.push_back(path);
    QString again;
    // The form's row already exists while the dialog is open: it has an ID that owners can refer
    // to. That is why Cancel has something to delete.
    testsupport::onModal<frmForms>([&](frmForms* d) {
        // Owners this window adds are written at once; they go with the form.
        db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Type], [UserID]) VALUES (%1, "
                                 "'BEA', 'R', 'ANN')")
                      .arg(d->FormID()));
        d->Text2->setText(QStringLiteral("Leave request"));
        if (refused) {
            db_->exec(QStringLiteral("CREATE TRIGGER keep_forms BEFORE DELETE ON [Forms] "
                                     "BEGIN SELECT RAISE(ABORT, 'forms kept'); END"));
            // This second handler is registered before the Cancel click below, because the refused
            // delete brings the dialog up again and something must be ready to close it.
            testsupport::onModal<frmForms>([&](frmForms* shown) {
                again = shown->Text2->text() + QLatin1Char('|') + scalar(QStringLiteral("SELECT COUNT(*) FROM [Forms]"));
                // The trigger has to go before the next Cancel; with it in place the delete would
                // be refused again and the dialog would come back a further time.
                db_->exec(QStringLiteral("DROP TRIGGER keep_forms"));
                shown->Command2[1]->click();
            });
        }
        d->Command2[1]->click();
    });
    vrn_main::Features().Command(QStringLiteral("mnu_addform"))();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Forms]")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership]")), QStringLiteral("0"));
    if (!refused) {
        QVERIFY(boxes->messages().isEmpty());
        return;
    }
    // The text typed before the first Cancel is still in the box, and the count of 1 shows that
    // the refused delete left the row where it was.
    QCOMPARE(again, QStringLiteral("Leave request|1"));
    QCOMPARE(boxes->messages().size(), 1);
    const QString told = boxes->messages().front();
    QVERIFY2(told.startsWith(QStringLiteral("The new form could not be removed, so it is still in the database. "
                                            "forms kept")),
             qPrintable(told));
    QVERIFY(told.contains(QStringLiteral("The window stays open with what you entered")));
}

void TestFrmForms::revisionTakesOnlyAWholeNumber_data()
{
    QTest::addColumn<QString>("locale"); // the user's locale, where the row is about a locale's notation
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");   // "" when refused
    QTest::addColumn<QString>("message"); // "" when saved
    const QString notANumber = QStringLiteral("Revision is not a number");
    const QString notWhole = QStringLiteral("Revision must be a whole number from 0 to 2147483647");
    const QString any;
    QTest::newRow("letters") << any << "abc" << "" << notANumber;
    QTest::newRow("empty") << any << "" << "" << notANumber;
    QTest::newRow("number then letters") << any << "12 months" << "" << notANumber;
    QTest::newRow("Arabic-Indic three") << any << "٣" << "3" << "";
    QTest::newRow("Arabic-Indic three in ar_EG") << "ar_EG" << "٣" << "3" << "";
    QTest::newRow("Myanmar twelve") << any << "၁၂" << "12" << "";
    QTest::newRow("minus zero is zero") << any << "-0" << "0" << "";
    QTest::newRow("negative") << any << "-1" << "" << notWhole;
    QTest::newRow("a thousandth") << any << "1e-3" << "" << notWhole;
    // Exponent notation is read as a number first and tested for wholeness afterwards: 1e3 is 1000
    // and is saved, while 1e-3 is 0.001 and is told to be not whole.
    QTest::newRow("a thousand in exponent form") << any << "1e3" << "1000" << "";
    QTest::newRow("a fraction") << any << "7.5" << "" << notWhole;
    // 3000000000 is a whole number but lies above 2147483647, the largest value of a signed 32-bit
    // integer, so it gets the range message rather than "not a number".
    QTest::newRow("beyond 32 bits") << any << "3000000000" << "" << notWhole;
    // A comma is a decimal separator in one locale and a bad group in another:
    // neither gives 12.
    QTest::newRow("12,5 in en_US") << "en_US" << "12,5" << "" << notANumber;
    // In German notation this is twelve and a half: a number, but not a whole one. In en_US the
    // same text is no number at all, hence the different message.
    QTest::newRow("12,5 in de_DE") << "de_DE" << "12,5" << "" << notWhole;
    // A space groups thousands only where the locale groups with one.
    QTest::newRow("2 000 in en_US") << "en_US" << "2 000" << "" << notANumber;
    QTest::newRow("2 000 in fr_FR") << "fr_FR" << "2 000" << "2000" << "";
}

// An existing form (revision 3): a text the box cannot take as a revision is
// refused on O.K. with its message, the dialog stays open, and Cancel leaves
// the stored revision.
void TestFrmForms::revisionTakesOnlyAWholeNumber()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QString, message);
    // A default-constructed QLocale takes the current default, so this keeps the locale to go back
    // to.
    const QLocale before;
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale));
    // The default locale holds for the whole process, and a failing QCOMPARE leaves the function
    // early. The guard puts the old one back on every way out, so later rows are not read in this
    // row's notation.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // The file's time matches the row's FileDate, so the question about a changed file stays away
    // and the revision message is the one box that can appear.
    writeForm(QStringLiteral("leave.pdf"), QStringLiteral("2026-01-02 03:04:05"));
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [GroupID], [FileDate]) "
                             "VALUES (3, 'Leave', 3, 'leave.pdf', 7, '2026-01-02 03:04:05')"));
    platform::ScopedScriptedPrompter boxes;
    bool stayedOpen = false;
    testsupport::onModal<frmForms>([&](frmForms* d) {
        d->Text1->setText(typed);
        d->Command2[0]->click();
        // An accepted O.K. hides the dialog at once, so visibility right after the click tells
        // refused from saved.
        stayedOpen = d->isVisible();
        // A refused dialog is still running its modal loop; without this Cancel, OpenModal_Forms
        // would not return.
        if (stayedOpen)
            d->Command2[1]->click();
    });
    OpenModal_Forms(3, true, false);
    QCOMPARE(boxes->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(stayedOpen, saved.isEmpty());
    // The stored revision is 3 before the test, so a refused text must leave 3 there, while an
    // accepted one such as "1e3" leaves 1000.
    QCOMPARE(scalar(QStringLiteral("SELECT [Revision] FROM [Forms] WHERE [ID] = 3")),
             saved.isEmpty() ? QStringLiteral("3") : saved);
}

void TestFrmForms::changedFileAsksOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("revision");
    QTest::newRow("yes raises") << int(Answer::Yes) << "4";
    QTest::newRow("no keeps") << int(Answer::No) << "3";
}

void TestFrmForms::changedFileAsksOnce()
{
    QFETCH(int, answer);
    QFETCH(QString, revision);
    // The file is dated months after the FileDate in the row below, which is what makes the dialog
    // treat it as changed.
    writeForm(QStringLiteral("leave.pdf"), QStringLiteral("2026-05-06 07:08:09"));
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [GroupID], [FileDate]) "
                             "VALUES (3, 'Leave', 3, 'leave.pdf', 7, '2026-01-02 03:04:05')"));
    platform::ScopedScriptedPrompter boxes;
    boxes->answers.push_back(Answer(answer));
    testsupport::onModal<frmForms>([&](frmForms* d) {
        // The question is answered before the dialog shows, so the box already holds the outcome:
        // Yes turns 3 into 4, No leaves 3.
        QCOMPARE(d->Text1->text(), revision);
        QCOMPARE(d->Combo1->currentText(), QStringLiteral("Personnel"));
        d->Command2[0]->click();
    });
    QVERIFY(OpenModal_Forms(3, true, false));
    QCOMPARE(boxes->requests.size(), std::size_t(1));
    QCOMPARE(boxes->requests.front().title, QStringLiteral("Leave Updated!"));
    // The new file date is stored with either answer. If No left the old date in the row, the same
    // question would come up at each opening.
    QCOMPARE(scalar(QStringLiteral("SELECT [Revision] || '|' || [FileDate] FROM [Forms]")),
             revision + QStringLiteral("|2026-05-06 07:08:09"));
    // Seen and saved: opening again asks nothing.
    boxes->clear();
    testsupport::onModal<frmForms>([](frmForms* d) { d->Command2[1]->click(); });
    // OpenModal_Forms returns true after a save and false after Cancel.
    QVERIFY(!OpenModal_Forms(3, true, false));
    QVERIFY(boxes->requests.empty());
}

void TestFrmForms::missingFileFillsFromTheRowAndWarns()
{
    // No file named gone.pdf is written, so the dialog can fill its boxes from this row alone. The
    // missing file costs one warning that names it; O.K. still saves, and the revision stays at 3.
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [GroupID], [FileDate], "
                             "[Description]) VALUES (3, 'Leave', 3, 'gone.pdf', 8, '2026-01-02 03:04:05', 'Holidays')"));
    platform::ScopedScriptedPrompter boxes;
    testsupport::onModal<frmForms>([](frmForms* d) {
        QCOMPARE(d->Text2->text(), QStringLiteral("Leave"));
        QCOMPARE(d->Text3->text(), QStringLiteral("gone.pdf"));
        QCOMPARE(d->Text1->text(), QStringLiteral("3"));
        QCOMPARE(d->Combo1->currentText(), QStringLiteral("Stores"));
        QCOMPARE(d->Text5->toPlainText(), QStringLiteral("Holidays"));
        d->Command2[0]->click();
    });
    QVERIFY(OpenModal_Forms(3, true, false));
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY(boxes->messages().first().contains(QStringLiteral("gone.pdf")));
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] || '|' || [Revision] || '|' || [Description] FROM [Forms]")),
             QStringLiteral("Leave|3|Holidays"));
}

void TestFrmForms::okWithoutTitleAsksForAFile()
{
    const QString readme = writeForm(QStringLiteral("README"));
    platform::ScopedScriptedPrompter boxes;
    boxes->files.push_back(readme);
    testsupport::onModal<frmForms>([&boxes](frmForms* d) {
        // README has no dot and yields no title. The refusal that follows comes from the empty
        // title although a file was chosen, and typing a title is enough for the second O.K. to go
        // through.
        QCOMPARE(d->Text2->text(), QString());
        d->Command2[0]->click();
        QVERIFY(d->isVisible());
        QCOMPARE(boxes->messages().last(), QStringLiteral("Please select a file"));
        d->Text2->setText(QStringLiteral("Read me"));
        d->Command2[0]->click();
    });
    vrn_main::Features().Command(QStringLiteral("mnu_addform"))();
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] || '|' || [File Name] FROM [Forms]")),
             QStringLiteral("Read me|README"));
}

void TestFrmForms::deleteLeavesFileAndOwners()
{
    const QString path = writeForm(QStringLiteral("leave.pdf"));
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [File Name]) VALUES (3, 'Leave', 'leave.pdf')"));
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Type]) VALUES (3, 'BEA', 'R')"));
    platform::ScopedScriptedPrompter boxes;
    testsupport::onModal<vrn_main::frmMatchList>([](vrn_main::frmMatchList* d) { d->choose(QStringLiteral("SEARCH")); });
    vrn_main::Features().Command(QStringLiteral("mnu_delform"))();
    QCOMPARE(boxes->requests.back().title, QStringLiteral("Delete Form"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Forms]")), QStringLiteral("0"));
    // Deleting a stored form leaves its owner rows, whereas cancelling a new form removes them
    // together with it.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership]")), QStringLiteral("1"));
    QVERIFY(QFileInfo::exists(path));
    // Removing the row makes the published register out of date, so the delete has to mark it as
    // due.
    QVERIFY(publish::RepublishFlags.RepublishFormsRegister);
}

void TestFrmForms::screenshots()
{
    writeForm(QStringLiteral("leave.pdf"));
    db_->exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [GroupID], [FileDate], "
                             "[Description], [Scalable]) VALUES (3, 'Leave request', 3, 'leave.pdf', 7, "
                             "'2026-01-02 03:04:05', 'Asks for days off.', 1)"));
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Scope], [Type]) VALUES "
                             "(3, 'BEA', 'Keeps the form', 'R')"));
    // Without VORN_SHOTS in the environment the test still draws both tabs and checks them, but
    // writes no picture.
    const QString folder = qEnvironmentVariable("VORN_SHOTS");
    platform::ScopedScriptedPrompter boxes;
    testsupport::onModal<frmForms>([&folder](frmForms* d) {
        for (int tab = 0; tab < 2; ++tab) {
            d->SSTab1->setCurrentIndex(tab);
            // Switching the tab only posts the layout and paint work; handling the events here
            // lets the page settle before it is grabbed.
            QCoreApplication::processEvents();
            const QPixmap shot = d->grab();
            QVERIFY(!shot.isNull());
            if (!folder.isEmpty())
                shot.save(QStringLiteral("%1/frmForms_tab%2.png").arg(folder).arg(tab));
        }
        // The one Ownership row inserted above must show as one line in the list.
        QCOMPARE(d->ListView1->topLevelItemCount(), 1);
        d->Command2[1]->click();
    });
    OpenModal_Forms(3, true, false);
}

QTEST_MAIN(TestFrmForms)
#include "tst_frmforms.moc"
