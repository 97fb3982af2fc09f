// The status scan's wizard, run from the main window as a user runs it: its
// pages and choices, the scan meeting it names, and the report and meeting
// pages it shows in the browser window.
#include "../../publish/publishfixture.h"
#include "app/ui/frmBrowser.h"
#include "app/ui/frmMain.h"
#include "core/registry.h"
#include "publish/flags.h"
#include "platform/prompter.h"
#include "scan/ui/WizStatusCheck.h"
#include "scan/ui/register.h"
#include "users/rights.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using namespace vrn_scan;

namespace {

// Qt takes this attribute only before the application object exists, and QTEST_MAIN builds that
// object in main. Initialising a namespace-scope constant runs the lambda earlier than main, which
// the web engine behind the browser window needs for sharing its OpenGL contexts.
const bool sharedContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

} // namespace

// Qt Test calls init before and cleanup after each test slot, so each of the three tests gets its
// own site, prompter, main window and feature registrations. The tests drive the wizard through
// its public widgets, by index into Command1 and Picture1.
class TestWizStatusCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pagesAndChoices();
    void fixRunNamesTheMeetingAndShowsPages();
    void reportOnlyHidesTheOffers();

private:
    WizStatusCheck* openFromMenu();
    static void walkToConfirmation(WizStatusCheck* w, bool fix = true, bool view = true);
    // Declared in the order init builds them. Members are destroyed in reverse, so the main window
    // goes before the prompter and the site even when cleanup stops early at a failed check.
    std::unique_ptr<publishtest::Site> site_;
    std::unique_ptr<platform::ScopedScriptedPrompter> prompter_;
    std::unique_ptr<vrn_main::frmMain> main_;
};

void TestWizStatusCheck::initTestCase()
{
    Q_UNUSED(sharedContexts);
    testsupport::IsolateEnvironment();
    // The web engine reads its flags when it starts, so they are set here, before a test opens a
    // browser window.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Points at a socket path that does not exist, so that connections to the session bus fail
    // instead of reaching the desktop's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
}

void TestWizStatusCheck::init()
{
    site_ = std::make_unique<publishtest::Site>();
    prompter_ = std::make_unique<platform::ScopedScriptedPrompter>();
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Ann Admin"));
    // openFromMenu turns this flag into the submenu's visibility, so without it the wizard could
    // not be opened from the menu.
    vrn_users::AccessFlags.uUserManagement = true;
    publish::PublishRun.QuietPublish = true;
    vrn_main::InstallBrowserHook();
    main_ = std::make_unique<vrn_main::frmMain>();
    main_->show();
    // Cleared first, so that the registry holds just what Register adds next.
    vrn_main::Features().Clear();
    Register(vrn_main::Features());
}

void TestWizStatusCheck::cleanup()
{
    // A test may end with the wizard open on its first page or its last. click() works on an
    // enabled button even when its page is not the one showing, so the same button closes it from
    // either.
    if (WizStatusCheck* w = OpenStatusCheck())
        w->Command1[11]->click();
    if (vrn_main::frmBrowser* b = vrn_main::frmBrowser::instance())
        b->CloseWindow();
    // The windows may go only once events are processed. QTRY_VERIFY keeps the event loop turning
    // until they have, so that neither outlives the main window reset below.
    QTRY_VERIFY(!vrn_main::frmBrowser::instance());
    QTRY_VERIFY(!OpenStatusCheck());
    main_.reset();
    vrn_main::Features().Clear();
    prompter_.reset();
    site_.reset();
    vrn_main::ResetRunState();
}

// Returns null when an action is missing or the submenu is hidden or disabled, which lets a test
// check that a user is kept out. Triggering runs the connected slots before it returns, so the
// wizard can be fetched straight after.
WizStatusCheck* TestWizStatusCheck::openFromMenu()
{
    // The submenu is hidden until someone signs in, and then shown only to
    // a user who may manage users, as the login applies the rights.
    QAction* item = main_->menuAction(QStringLiteral("mnuRunStatusCheck"));
    QAction* submenu = main_->menuAction(QStringLiteral("mnuStatusCheck"));
    if (!item || !submenu)
        return nullptr;
    // Applied anew at each call, so a test that changes the flag sees the effect at its next
    // opening.
    vrn_main::ApplyMenuRights({{QStringLiteral("mnu_users"), vrn_users::AccessFlags.uUserManagement}});
    if (!submenu->isVisible() || !submenu->isEnabled())
        return nullptr;
    item->trigger();
    return OpenStatusCheck();
}

// Leads from page 0 to page 4 without starting the scan; the caller clicks Command1[8] for that.
// The boxes are set before the Next of their own page, since the confirmation labels show the
// choices made. A failed comparison returns from this helper alone, not from the calling test.
void TestWizStatusCheck::walkToConfirmation(WizStatusCheck* w, bool fix, bool view)
{
    w->Command1[0]->click(); // Yes, run it
    w->Command1[3]->click(); // Yes, backed up
    w->chkFix->setChecked(fix);
    w->Command1[4]->click(); // Next
    w->ChkView->setChecked(view);
    w->Command1[7]->click(); // Next
    QCOMPARE(w->Picture1->currentIndex(), 4);
}

void TestWizStatusCheck::pagesAndChoices()
{
    WizStatusCheck* w = openFromMenu();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("VORN Status Check"));
    QCOMPARE(w->Picture1->currentIndex(), 0);
    QVERIFY(w->chkFix->isChecked() && w->ChkView->isChecked());

    // No on the backup question closes it without scanning.
    w->Command1[0]->click();
    QCOMPARE(w->Picture1->currentIndex(), 1);
    w->Command1[2]->click();
    QTRY_VERIFY(!OpenStatusCheck());
    // The site is new for this test, so a report here could only come from a scan that should not
    // have run.
    QVERIFY(!QFile::exists(site_->out() + QStringLiteral("/status report.html")));

    // Opened again it starts afresh; both boxes cleared ask for the
    // recommendation, which Back takes away and Next writes again.
    w = openFromMenu();
    QCOMPARE(w->Picture1->currentIndex(), 0);
    walkToConfirmation(w, false, false);
    QCOMPARE(w->Label8[0]->text(), QStringLiteral("Database backed up"));
    QCOMPARE(w->Label8[1]->text(), QStringLiteral("Do not fix problems"));
    QCOMPARE(w->Label8[2]->text(), QStringLiteral("Do not show report"));
    QCOMPARE(w->Label1->text(), QStringLiteral("It is recommended that you choose to view the final report AND/OR "
                                               "fix any problems it finds"));
    const QString recommendation = w->Label1->text();
    w->Command1[9]->click();
    QCOMPARE(w->Picture1->currentIndex(), 3);
    QCOMPARE(w->Label1->text(), QString());
    w->Command1[7]->click();
    QCOMPARE(w->Label1->text(), recommendation);
    w->Command1[9]->click();
    w->Command1[6]->click();
    QCOMPARE(w->Picture1->currentIndex(), 2);
    w->Command1[5]->click();
    QCOMPARE(w->Picture1->currentIndex(), 1);

    w->Command1[2]->click();
    QTRY_VERIFY(!OpenStatusCheck());
    // A user who may not manage users does not see the submenu; the scan,
    // run by its command, may only report.
    vrn_users::AccessFlags.uUserManagement = false;
    // Null here comes from the hidden submenu: the rights are applied with the flag off, and the
    // command is not triggered.
    QVERIFY(!openFromMenu());
    QVERIFY(!main_->menuAction(QStringLiteral("mnuStatusCheck"))->isVisible());
    main_->menuAction(QStringLiteral("mnuRunStatusCheck"))->trigger();
    w = OpenStatusCheck();
    QVERIFY(w);
    QVERIFY(!w->chkFix->isChecked());
    QVERIFY(!w->chkFix->isEnabled());
}

void TestWizStatusCheck::fixRunNamesTheMeetingAndShowsPages()
{
    // The action names agenda item 42, which this test never adds, so the scan has a problem to
    // repair and a reason for a meeting.
    site_->db().exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Person Actioned], [Action Details], [Agenda ID]) "
                                    "VALUES (1, 'ADMIN', 'orphan', 42)"));
    WizStatusCheck* w = openFromMenu();
    walkToConfirmation(w);
    QCOMPARE(w->Label8[1]->text(), QStringLiteral("Fix any problems encountered"));
    QCOMPARE(w->Label8[2]->text(), QStringLiteral("View HTML report"));
    w->Command1[8]->click();
    QCOMPARE(w->Picture1->currentIndex(), 5);
    QCOMPARE(w->Label3->text(), QStringLiteral("Scan Complete!"));
    // Read from the database rather than the label, so that the label and the page name are
    // checked against the stored row: meeting 7 would give meetings/m7.html.
    const QString id = site_->db().scalar(QStringLiteral("SELECT [ID] FROM [Meeting]"));
    QVERIFY(!id.isEmpty());
    QCOMPARE(w->Label2->text(), QStringLiteral("Meeting ID scheduled: ") + id);
    QVERIFY(w->Command1[10]->isEnabled() && w->Command1[12]->isEnabled() && w->Command1[11]->isEnabled());
    QVERIFY(w->ProgressBar1->isHidden() && w->ProgressBar2->isHidden());

    // View Report shows the report in the browser window.
    w->Command1[10]->click();
    vrn_main::frmBrowser* b = vrn_main::frmBrowser::instance();
    QVERIFY(b);
    // Pages load asynchronously, so title and address are polled rather than compared once.
    QTRY_COMPARE(b->LocationName(), QStringLiteral("System Status Report"));
    QVERIFY(b->LocationURL().endsWith(QStringLiteral("/status report.html")));

    // View Meeting writes and shows the scan meeting's page.
    w->Command1[12]->click();
    QTRY_VERIFY(b->LocationURL().endsWith(QStringLiteral("meetings/m") + id + QStringLiteral(".html")));
    QVERIFY(site_->page(QStringLiteral("meetings/m") + id + QStringLiteral(".html"))
                .contains(QStringLiteral("VORN - System Report")));

    // The main window's own command shows the report too.
    main_->menuAction(QStringLiteral("mnuStatusReport"))->trigger();
    QTRY_VERIFY(b->LocationURL().endsWith(QStringLiteral("/status report.html")));

    // A second run needs no meeting.
    w->Command1[11]->click();
    QTRY_VERIFY(!OpenStatusCheck());
    w = openFromMenu();
    walkToConfirmation(w);
    w->Command1[8]->click();
    QCOMPARE(w->Label2->text(), QStringLiteral("Your System is running at its optimium, no meeting was needed!"));
    QVERIFY(!w->Command1[12]->isEnabled());
    // Still the first run's meeting: its repair left the second run nothing to raise.
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM [Meeting]")), QStringLiteral("1"));
}

void TestWizStatusCheck::reportOnlyHidesTheOffers()
{
    site_->db().exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Person Actioned], [Agenda ID]) VALUES (1, 'x', 42)"));
    WizStatusCheck* w = openFromMenu();
    walkToConfirmation(w, false, false);
    w->Command1[8]->click();
    QCOMPARE(w->Label3->text(), QStringLiteral("Scan Complete!"));
    QCOMPARE(w->Label2->text(), QString());
    QVERIFY(w->Command1[10]->isHidden());
    QVERIFY(w->Command1[12]->isHidden());
    // With the fix box cleared the row keeps its 42, while the report, written even though viewing
    // was declined, lists that value.
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT [Agenda ID] FROM [Actions]")), QStringLiteral("42"));
    QVERIFY(site_->page(QStringLiteral("status report.html")).contains(QStringLiteral("<TD>42</TD>")));
}

QTEST_MAIN(TestWizStatusCheck)
#include "tst_wizstatuscheck.moc"
