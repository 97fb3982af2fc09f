// The first-run wizard on screen: its pages and buttons, the two paths to a
// database, the required company details, Finish and Exit.
#include "app/firstrun.h"
#include "core/state.h"
#include "app/startup.h"
#include "app/ui/wizStartup.h"
#include "data/dba.h"
#include "platform/odbc.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "ui/modal.h"
#include "ui/wizard.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;

namespace {

// Clicks through a live wizStartup window and checks the outcome in three places: the window, the
// Startup and Company globals, and the stored installation settings that installation() reads
// back. Answers to the browse dialogs are queued in a scripted prompter, which also records the
// messages the wizard gives. The globals and settings outlive a single test, so init() puts both
// back before each run and cleanup() closes the shared database connection. The path tests must
// keep the page order, because each Next acts on what the earlier pages set up.
QString installation(const QString& key)
{
    return platform::GetSetting(QStringLiteral("VORN"), QStringLiteral("Installation"), key,
                                QStringLiteral("<none>"));
}

struct Buttons {
    bool previous, next, finish;
};

// A failed QCOMPARE here returns from this helper only, so the calling test carries on and may
// report more failures further down.
void checkButtons(wizStartup& w, int page, Buttons b)
{
    QCOMPARE(w.CurrentPage(), page);
    QCOMPARE(w.SSTab1->currentIndex(), page);
    // Command1 is the Exit button: it must be usable on every page checked here, whatever the
    // other three buttons do.
    QVERIFY(w.Command1->isEnabled());
    QCOMPARE(w.cmdPrevious->isEnabled(), b.previous);
    QCOMPARE(w.cmdNext->isEnabled(), b.next);
    QCOMPARE(w.cmdFinish->isEnabled(), b.finish);
    QVERIFY(!w.Animation1->isVisible());
}

// The folder has to be queued first: mouseClick delivers the click at once, so the browse handler
// has already asked for its answer when the call returns.
void choose(ScopedScriptedPrompter& p, QPushButton* browse, const QString& folder)
{
    p->files.push_back(folder);
    QTest::mouseClick(browse, Qt::LeftButton);
}

} // namespace

class TestWizStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // Qt Test runs this before each test and before each data row, so every row of
    // requiredDetails() and modal() starts from a blank state too.
    void init()
    {
        Startup.DatabaseOK = Startup.CompanySettingsOK = Startup.PublishOK = false;
        Company.SysSettings = dba::SystemSettingsRecord();
        clearInstallation();
    }
    void cleanup()
    {
        // The pointer can be null, as some tests never open a database.
        if (dba::DBAConnection)
            dba::DBAConnection->Close();
    }

    void opening();
    void newDatabasePath();
    void requiredDetails_data();
    void requiredDetails();
    void finishOnCompanyPage();
    void existingDatabasePath();
    void databaseDoesNotOpen();
    void exitAndEsc();
    void modal_data();
    void modal();

private:
    // Writes the same text that installation() gives for an absent key, so a key that was reset
    // and one that was never written read alike.
    static void clearInstallation()
    {
        for (const char* key : {"CompanySettingsOK", "DatabaseOK", "PublishOK"})
            platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("Installation"),
                                  QLatin1String(key), QStringLiteral("<none>"));
    }
};

void TestWizStartup::opening()
{
    wizStartup w;
    w.show();
    checkButtons(w, wizStartup::Choice, {false, false, false});
    // Neither path is chosen beforehand, which is why Next starts disabled; picking one enables it
    // without leaving the page.
    QVERIFY(!w.opt[0]->isChecked() && !w.opt[1]->isChecked());
    QVERIFY(w.lblStep->text().isEmpty());
    QTest::mouseClick(w.opt[1], Qt::LeftButton);
    checkButtons(w, wizStartup::Choice, {false, true, false});
    // The window is a fixed dialog at least as large as it was designed.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(w.width() >= 484 && w.height() >= 350);
}

void TestWizStartup::newDatabasePath()
{
    ScopedScriptedPrompter p;
    QTemporaryDir root;
    const QString dbFolder = root.filePath(QStringLiteral("data"));
    const QString outFolder = root.filePath(QStringLiteral("Site"));
    QVERIFY(QDir().mkpath(dbFolder) && QDir().mkpath(outFolder));

    wizStartup w;
    w.show();
    QTest::mouseClick(w.opt[0], Qt::LeftButton);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    checkButtons(w, wizStartup::NewLocation, {true, true, false});
    QCOMPARE(w.lblStep->text(), QStringLiteral("Step 1 of 4"));
    choose(p, w.cmdBrowse[0], dbFolder);
    // The box shows the path with the platform's own separators, so it is turned back to forward
    // slashes before comparing.
    QCOMPARE(QDir::fromNativeSeparators(w.Dir1->text()), dbFolder);

    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    checkButtons(w, wizStartup::OutputFolder, {true, true, false});
    QCOMPARE(w.lblStep->text(), QStringLiteral("Step 2 of 4"));
    QVERIFY(Startup.DatabaseOK);
    QVERIFY(QFileInfo(dbFolder + QStringLiteral("/VORN.MDB")).isFile());
    // Canonical paths make two spellings of one file equal, for instance through a linked
    // temporary folder. They are empty for a missing file, so the isFile check above must come
    // first or two empty texts could match.
    QCOMPARE(QFileInfo(platform::LookupDataSource(QStringLiteral("VORN")).database).canonicalFilePath(),
             QFileInfo(dbFolder + QStringLiteral("/VORN.MDB")).canonicalFilePath());

    choose(p, w.cmdBrowse[1], outFolder);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    // The template's row holds no company details yet: Next waits for them.
    checkButtons(w, wizStartup::Company, {true, false, false});
    QCOMPARE(w.lblStep->text(), QStringLiteral("Step 3 of 4"));
    QVERIFY(Startup.PublishOK);
    QVERIFY(!w.lblPath_3->isVisible());
    QVERIFY(QFileInfo(outFolder + QStringLiteral("/css")).isDir());

    testsupport::FillCompany(w);
    QVERIFY(w.cmdNext->isEnabled());
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    checkButtons(w, wizStartup::Complete, {true, false, true});
    QCOMPARE(w.lblStep->text(), QStringLiteral("Step 4 of 4"));
    QVERIFY(Startup.CompanySettingsOK);

    // Back on the company page the stored details are shown again.
    QTest::mouseClick(w.cmdPrevious, Qt::LeftButton);
    // Unlike the first visit to this page, Next is on because the details are filled, and Finish
    // stays on because the last page has been reached.
    checkButtons(w, wizStartup::Company, {true, true, true});
    QCOMPARE(w.Text2_1->text(), QStringLiteral("Acme Łódź"));
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);

    QTest::mouseClick(w.cmdFinish, Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    for (const char* key : {"CompanySettingsOK", "DatabaseOK", "PublishOK"})
        QCOMPARE(installation(QLatin1String(key)), QStringLiteral("True"));

    // The ID picks the row to read, so it is set before the call; the other fields are then
    // compared with what the wizard stored.
    dba::SystemSettingsRecord row;
    row.ID = 1;
    QVERIFY(dba::GetSystemSettings(row));
    QCOMPARE(row.OnLineFiles, outFolder);
    QCOMPARE(row.CompanyName, QStringLiteral("Acme Łódź"));
    // Line breaks are stored as CR LF although the text box itself works with a bare LF.
    QCOMPARE(row.Address, QStringLiteral("1 High Street\r\nTown"));
    QVERIFY2(p->messages().isEmpty(), qPrintable(p->messages().join(QLatin1Char('|'))));
}

// The number is the suffix of the Text2_ box to empty, with -1 for none. Boxes 0 to 3 are
// required, so emptying one turns Next off; 4 and 5 are optional.
void TestWizStartup::requiredDetails_data()
{
    QTest::addColumn<int>("cleared");
    QTest::addColumn<bool>("next");
    QTest::newRow("all") << -1 << true;
    QTest::newRow("contact") << 0 << false;
    QTest::newRow("company") << 1 << false;
    QTest::newRow("address") << 2 << false;
    QTest::newRow("email") << 3 << false;
    QTest::newRow("telephone") << 4 << true;
    QTest::newRow("fax") << 5 << true;
}

void TestWizStartup::requiredDetails()
{
    QFETCH(int, cleared);
    QFETCH(bool, next);
    ScopedScriptedPrompter p;
    QTemporaryDir dir;
    QTemporaryDir out;
    wizStartup w;
    w.show();
    QTest::mouseClick(w.opt[0], Qt::LeftButton);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    // Typing the folder straight into the box is enough for Next, so no browse answer has to be
    // queued.
    w.Dir1->setText(dir.path());
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    w.Dir2->setText(out.path());
    // The company page shows what the settings row holds; blanks count as filled.
    Company.SysSettings.Contact = QStringLiteral("a");
    Company.SysSettings.CompanyName = QStringLiteral("b");
    Company.SysSettings.Address = QStringLiteral("c\r\nd");
    Company.SysSettings.EmailAddress = QStringLiteral(" ");
    Company.SysSettings.TelephoneNumber = QStringLiteral("e");
    Company.SysSettings.FaxNumber = QStringLiteral("f");
    QTest::mouseClick(w.cmdNext, Qt::LeftButton); // page 4, filled from Company.SysSettings
    QCOMPARE(w.CurrentPage(), int(wizStartup::Company));
    QCOMPARE(w.Text2_2->toPlainText(), QStringLiteral("c\nd"));
    // Next must be on before a box is emptied; otherwise the final check could pass for a reason
    // other than the cleared box.
    QVERIFY(w.cmdNext->isEnabled());
    switch (cleared) {
    case 0: w.Text2_0->clear(); break;
    case 1: w.Text2_1->clear(); break;
    case 2: w.Text2_2->clear(); break;
    case 3: w.Text2_3->clear(); break;
    case 4: w.Text2_4->clear(); break;
    case 5: w.Text2_5->clear(); break;
    default: break;
    }
    // No events are processed in between, so the wizard has to update Next directly when the text
    // changes.
    QCOMPARE(w.cmdNext->isEnabled(), next);
}

void TestWizStartup::finishOnCompanyPage()
{
    ScopedScriptedPrompter p;
    QTemporaryDir dir;
    QTemporaryDir out;
    wizStartup w;
    w.show();
    testsupport::WalkToCompanyPage(w, dir.path(), out.path());
    testsupport::FillCompany(w);
    // Finish is off on the first visit to the company page, so the walk goes on to the last page
    // and back to turn it on.
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    QTest::mouseClick(w.cmdPrevious, Qt::LeftButton);
    checkButtons(w, wizStartup::Company, {true, true, true});

    // Required details missing: Finish says so and the wizard stays.
    w.Text2_3->clear();
    // Finish stays clickable with a required box empty; the refusal comes as one message, which a
    // disabled button could not give.
    QTest::mouseClick(w.cmdFinish, Qt::LeftButton);
    QVERIFY(w.isVisible());
    QCOMPARE(p->messages().size(), 1);
    QVERIFY(p->messages().first().contains(QLatin1String("red *")));

    // What is typed on the page is stored by Finish.
    w.Text2_3->setText(QStringLiteral("new@acme.example"));
    w.Text2_5->setText(QStringLiteral("0999"));
    QTest::mouseClick(w.cmdFinish, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    dba::SystemSettingsRecord row;
    row.ID = 1;
    QVERIFY(dba::GetSystemSettings(row));
    QCOMPARE(row.EmailAddress, QStringLiteral("new@acme.example"));
    QCOMPARE(row.FaxNumber, QStringLiteral("0999"));
    QCOMPARE(installation(QStringLiteral("CompanySettingsOK")), QStringLiteral("True"));
}

void TestWizStartup::existingDatabasePath()
{
    ScopedScriptedPrompter p;
    testsupport::TemplateCopy db(false);
    QTemporaryDir empty;
    wizStartup w;
    w.show();
    QTest::mouseClick(w.opt[1], Qt::LeftButton);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    QCOMPARE(w.lblStep->text(), QStringLiteral("Step 1 of 2"));
    // The existing path carries the publish and company settings of the database.
    QVERIFY(Startup.CompanySettingsOK && Startup.PublishOK);

    choose(p, w.cmdBrowse[2], empty.path());
    // A folder without a database leaves Next off and lblPath_1 hidden; the folder chosen next
    // turns both on.
    checkButtons(w, wizStartup::ExistingLocation, {true, false, false});
    QVERIFY(!w.lblPath_1->isVisible());
    choose(p, w.cmdBrowse[2], db.folder());
    checkButtons(w, wizStartup::ExistingLocation, {true, true, false});
    QVERIFY(w.lblPath_1->isVisible());

    // Back and forth: the chooser still stands on the database, so Next is on.
    QTest::mouseClick(w.cmdPrevious, Qt::LeftButton);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    checkButtons(w, wizStartup::ExistingLocation, {true, true, false});

    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    checkButtons(w, wizStartup::Complete, {true, false, true});
    QCOMPARE(w.lblStep->text(), QStringLiteral("Step 2 of 2"));
    QVERIFY(Startup.DatabaseOK);
    // init() blanked this record, so an ID of 1 shows that the settings row was loaded from the
    // chosen database.
    QCOMPARE(Company.SysSettings.ID, 1);
    // Previous from the end goes back along the path taken.
    QTest::mouseClick(w.cmdPrevious, Qt::LeftButton);
    QCOMPARE(w.CurrentPage(), int(wizStartup::ExistingLocation));
    QVERIFY(w.cmdFinish->isEnabled());
    QVERIFY(p->messages().isEmpty());
}

void TestWizStartup::databaseDoesNotOpen()
{
    ScopedScriptedPrompter p;
    QTemporaryDir dir;
    // The file has the expected name but not the content, so it passes the check that enables Next
    // and fails only when it is opened.
    QVERIFY(testsupport::WriteFile(dir.filePath(QStringLiteral("VORN.MDB")), "not a database"));
    wizStartup w;
    w.show();
    QTest::mouseClick(w.opt[1], Qt::LeftButton);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    w.Dir3->setText(dir.path());
    QVERIFY(w.cmdNext->isEnabled());
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    // Told, kept on the page, and Next waits for another folder.
    checkButtons(w, wizStartup::ExistingLocation, {false, false, false});
    QVERIFY(!Startup.DatabaseOK);
    QCOMPARE(p->messages().size(), 1);
    // Only the fixed beginning is compared, leaving the reason after the colon free to vary.
    QVERIFY(p->messages().first().startsWith(QLatin1String("VORN could not open the database:")));
}

void TestWizStartup::exitAndEsc()
{
    wizStartup w;
    w.show();
    // A QDialog normally rejects itself on Escape; this window must stay open.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    // Rejected is also the result of a dialog that was never closed, so the visibility check above
    // is what proves that Exit worked.
    QCOMPARE(w.result(), int(QDialog::Rejected));
    // Exit stores nothing.
    QCOMPARE(installation(QStringLiteral("DatabaseOK")), QStringLiteral("<none>"));
}

void TestWizStartup::modal_data()
{
    QTest::addColumn<bool>("finish");
    QTest::newRow("exit") << false;
    QTest::newRow("finish") << true;
}

void TestWizStartup::modal()
{
    QFETCH(bool, finish);
    ScopedScriptedPrompter p;
    testsupport::TemplateCopy db(false);
    // The steps must be registered first, because RunFirstRunWizard() does not return until the
    // dialog closes. They run inside that call, so the locals captured by reference are still
    // alive.
    testsupport::onModal<wizStartup>([&](wizStartup* w) {
        if (!finish) {
            w->Command1->click();
            return;
        }
        w->opt[1]->click();
        w->cmdNext->click();
        w->Dir3->setText(db.folder());
        w->cmdNext->click();
        w->cmdFinish->click();
    });
    QCOMPARE(RunFirstRunWizard(), finish);
    QCOMPARE(Startup.DatabaseOK, finish);
}

// Creates a QApplication, which the widgets need.
QTEST_MAIN(TestWizStartup)
#include "tst_wizstartup.moc"
