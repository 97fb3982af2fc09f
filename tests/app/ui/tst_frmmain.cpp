// The main window: its menu tree, the items that follow the user's rights,
// the toolbar, the status bar, the close request and what unloading keeps.
#include "core/state.h"
#include "core/helpers.h"
#include "app/login.h"
#include "core/password.h"
#include "app/startup.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmUpdate.h"
#include "app/runstate.h"
#include "app/ui/wiring.h"
#include "core/registry.h"
#include "publish/flags.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"
#include "users.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using namespace vrn_main;
using platform::Answer;

// Makes CloseReason a type that QVariant can hold, which the "reason" column of
// closeRequest_data() and its QFETCH rely on. The macro has to stand outside any namespace, so it
// comes before the anonymous one.
Q_DECLARE_METATYPE(vrn_main::CloseReason)

namespace {
QString setting(const QString& section, const QString& key)
{
    return platform::GetSetting(platform::AppTitle(), section, key, QStringLiteral("<none>"));
}

// Writes under the same application title that setting() reads. The tests that feed the window
// this way call it before they construct frmMain, because the values are read in the constructor.
void setSetting(const QString& section, const QString& key, const QString& value)
{
    platform::SaveSetting(platform::AppTitle(), section, key, value);
}

// Every item of a menu, in order: "under/name caption [shortcut] {hidden,disabled,checked}".
void walk(const QMenu* menu, QStringList& out)
{
    // Goes depth first: the line of a submenu comes right before the lines of its items. A submenu
    // is listed under the object name of its QMenu, not of its action, so "mnuFile/mnu_utilities"
    // is followed by "mnu_utilities/mnuChangeDatabase".
    for (QAction* a : menu->actions()) {
        QString line = menu->objectName() + QLatin1Char('/')
                       + (a->menu() ? a->menu()->objectName() : a->objectName()) + QLatin1Char(' ')
                       + (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (!a->shortcut().isEmpty())
            line += QStringLiteral(" [") + a->shortcut().toString() + QLatin1Char(']');
        // The flags are added in a fixed order, so a hidden item reads "{hidden,disabled}" and the
        // lines can be compared as plain text. A checkable item that is off gets no flag and looks
        // like an ordinary one.
        QStringList flags;
        if (!a->isVisible())
            flags << QStringLiteral("hidden");
        if (!a->isEnabled())
            flags << QStringLiteral("disabled");
        if (a->isCheckable() && a->isChecked())
            flags << QStringLiteral("checked");
        if (!flags.isEmpty())
            line += QStringLiteral(" {") + flags.join(QLatin1Char(',')) + QLatin1Char('}');
        out << line;
        // Hidden submenus are entered too, so the items below mnuStatusCheck are listed although
        // their parent is hidden.
        if (a->menu())
            walk(a->menu(), out);
    }
}

// Counts calls by item name. Keys in angle brackets, "<end>" and "<publish>", count events that
// are not menu items. Reading a key that was never counted adds it with 0, so a test can compare
// against 0 directly.
std::map<QString, int> runs;
void countCommand(const QString& item)
{
    // The inner lambda copies the name, because it is kept as the command and runs long after the
    // reference passed in has gone.
    Features().SetCommand(item, [item] { ++runs[item]; });
}

// A user who holds every right but the one named; the 14 right-bound items
// are then applied through the login.
void signInWithoutRight(const QString& missing)
{
    // Needs the database copy in db_ to exist already, as the user is added to it and then signed
    // in through StartLogin().
    dba::UserRecord u = testsupport::LoginUser(QStringLiteral("pat"), QStringLiteral("pw"));
    // Writes each right through its member pointer: true unless the column name equals the one to
    // leave out. With "uOptions" only that right is false; a name that matches no column would
    // leave the user with every right, so the spelling in the data rows matters.
    for (const vrn_users::RightColumn& r : vrn_users::RightColumns())
        u.*(r.right) = QLatin1String(r.column) != missing;
    // Set after the loop so that it holds whatever the loop has written; the user has to be able
    // to sign in.
    u.uLogin = true;
    testsupport::AddUser(u);
    // A failing QCOMPARE leaves only this helper, not the test that called it, so the caller still
    // checks that the window exists before using it.
    QCOMPARE(StartLogin(QStringLiteral("pat"), QStringLiteral("pw"), false, {}), LoginOutcome::SignedIn);
}
} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test function and each
// of its data rows; a slot ending in _data fills the table for the slot of the same name. The
// window, the signed-in user, the rights, the run state and the commands are shared by the whole
// process, so whatever a test changes there has to be undone in cleanup() or by the test itself.
class TestFrmMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuTreeAsDesigned();
    void menuItemsFollowTheRights_data();
    void menuItemsFollowTheRights();
    void toolbarRunsTheCommandOfItsItem();
    void toolbarErrorBox();
    void statusBarAndProgressWindow();
    void viewTogglesAndWindowMenu();
    void completionListAtStart_data();
    void completionListAtStart();
    void placementIsReadValueByValue();
    void closeRequest_data();
    void closeRequest();
    void unloadKeepsPlacementAndLastUser_data();
    void unloadKeepsPlacementAndLastUser();
    void refusedCloseKeepsTheWindow();

private:
    // Made only by the tests that sign in or look at the connection, and null in the others.
    // cleanup() drops it after the window has been deleted.
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestFrmMain::initTestCase()
{
    testsupport::IsolateEnvironment();
    // Points the session bus at a socket that does not exist, so the tests cannot reach the bus of
    // the desktop they run on. It has to be set before anything connects.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    InstallUiServices();
    // Replaces the end of the program by a counter. Without it the closeRequest row that ends at
    // once would take the test process down with it.
    SetProgramEnd([](int) { ++runs[QStringLiteral("<end>")]; });
}

void TestFrmMain::init()
{
    // Every test starts from an empty settings store.
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/VORN/VORN.ini"));
}

void TestFrmMain::cleanup()
{
    // Removes a window that the login created or that refused to close. Windows built on the stack
    // are already gone when cleanup() runs, and deleting null does nothing.
    delete frmMain::instance();
    UnloadUpdateForm();
    db_.reset();
    runs.clear();
    // The signed-in user, the rights and the run state outlive the window. Left as they are, they
    // would decide which items the next test finds enabled and which question its close request
    // asks.
    SignOut();
    vrn_users::AccessFlags = vrn_users::AccessFlagsType{};
    ResetRunState();
    // An empty command takes the counter or the throwing lambda off the item. The list names the
    // items that single tests set; a new test that sets another one has to add it here or clear it
    // itself.
    for (const char* item : {"mnu_applist", "mnu_pubqs", "mnu_edit_audit", "mnu_audit", "mnu_qstree"})
        Features().SetCommand(QLatin1String(item), {});
}

void TestFrmMain::menuTreeAsDesigned()
{
    // Nobody has signed in, so this is the tree as built: the items bound to rights are still
    // enabled and the status scan is hidden.
    frmMain w;
    QStringList bar;
    // Each entry of the bar is expected to carry a menu; its name comes from that menu and its
    // caption from the action.
    for (QAction* a : w.menuBar()->actions())
        bar << a->menu()->objectName() + QLatin1Char(' ') + a->text();
    QCOMPARE(bar, (QStringList{"mnuFile &File", "mnu_Edit &Edit", "mnuView &View", "mnuTools &Tools",
                               "mnuWindow &Window", "mnuHelp &Help"}));
    // Qt disables every item it hides, so a hidden item also reads as disabled.
    QStringList items;
    for (QAction* a : w.menuBar()->actions())
        walk(a->menu(), items);
    // One line per item in the form walk() writes, in menu order. Spaces count, as in "&About "
    // with its trailing one, and an item that is added, moved or renamed has to be changed here as
    // well.
    const QStringList expected{
        "mnuFile/mnu_pubqs &Distribute / Publish Quality System [F12]",
        "mnuFile/mnuFilePrint &Printer Setup",
        "mnuFile/mnu_utilities &Utilities",
        "mnu_utilities/mnuChangeDatabase Change Database...",
        "mnu_utilities/mnu_import &Import Records",
        "mnu_utilities/mnu_scanforms &Scan Forms Folder {hidden,disabled}",
        "mnuFile/mnuHyphen -",
        "mnuFile/mnuFileExit E&xit",
        "mnu_Edit/mnu_QualProc Quality &Processes",
        "mnu_QualProc/mnu_addprocess &New Process",
        "mnu_QualProc/mnuDatafrmQualityProcedures &Open Process [Ctrl+Q]",
        "mnu_QualProc/mnu_delprocess &Delete Process",
        "mnu_Edit/mnu_QualDocs Quality &Documents",
        "mnu_QualDocs/mnu_adddoc &New Document",
        "mnu_QualDocs/mnu_editdoc &Open Document [Ctrl+D]",
        "mnu_QualDocs/mnu_deldoc &Delete Document",
        "mnu_Edit/mnu_br3 &Auditing",
        "mnu_br3/mnu_audshed &Audit Schedule",
        "mnu_br3/mnu_audit &Unscheduled Audit [Ctrl+U]",
        "mnu_br3/mnu_edit_audit &Scheduled Audit [Ctrl+S]",
        "mnu_Edit/mnu_meetings &Meetings",
        "mnu_meetings/mnu_add_meeting &New Meeting",
        "mnu_meetings/mnu_editmeeting &Open Meeting [Ctrl+M]",
        "mnu_meetings/mnu_delmeeting &Delete Meeting",
        "mnu_Edit/mnu_appfrms Approved &Forms",
        "mnu_appfrms/mnu_addform &New Form",
        "mnu_appfrms/mnu_editform &Open Form [Ctrl+F]",
        "mnu_appfrms/mnu_delform &Delete Form",
        "mnuView/mnu_qpviewweb &Quality Process as Web Page [Ctrl+W]",
        "mnuView/mnu_applist &Completion (Actions/Approvals/Training) [Ctrl+P]",
        "mnuView/mnu_qstree Quality System &Tree [Ctrl+T]",
        "mnuView/mnu_quality &On-Line Quality System [Ctrl+O] {hidden,disabled}",
        "mnuView/mnuViewBar0 -",
        "mnuView/mnuViewToolbar &Toolbar {checked}",
        "mnuView/mnuViewStatusBar Status &Bar {checked}",
        "mnuView/mnu_br6 - {hidden,disabled}",
        "mnuView/mnu_publish_procedures &Approved Processes {hidden,disabled}",
        "mnuView/mnu_Publish_AuditPlan Audit &Plan {hidden,disabled}",
        "mnuView/mnu_issues &Issues From Audits {hidden,disabled}",
        "mnuTools/mnu_editlists Open Lists",
        "mnu_editlists/mnu_actionlist Actions",
        "mnu_editlists/mnu_auditstatuslist Audit Status",
        "mnu_editlists/mnu_auditissueslist Audit Issues",
        "mnu_editlists/mnu_formgroups Form Groups",
        "mnu_editlists/mnu_trainingneeds Training Needs",
        "mnu_editlists/mnu_keysuccess &Key Success Factors",
        "mnu_editlists/mnuFlowchartitems Flowchart Item Types",
        "mnuTools/mnu_flow Flow Charting {hidden,disabled}",
        "mnuTools/mnu_ffanal &Force field Analysis {hidden,disabled}",
        "mnuTools/mnu_amendment &Amendment Log",
        "mnuTools/mnu_empcurve &Emphasis Curve {hidden,disabled}",
        "mnuTools/mnuPurpose &Purpose",
        "mnuPurpose/mnuAddPurpose &New Purpose",
        "mnuPurpose/mnuEditPurpose &Open Purpose",
        "mnuPurpose/mnuDeletePurpose &Delete Purpose",
        "mnuTools/brrea -",
        "mnuTools/mnuToolsOptions &Options",
        "mnuTools/mnuQueries &Queries",
        "mnuTools/mnu_users &User Management",
        "mnu_users/mnu_adduser &New User",
        "mnu_users/mnu_edituser &Open User",
        "mnu_users/mnu_deluser Delete User",
        "mnuTools/mnu_chgpsw Change &Password",
        "mnuTools/mnu_wizs &Wizards",
        "mnu_wizs/mnu_qualmeetwiz Meeting Wizard",
        "mnu_wizs/mnu_proc_wiz Process Wizard {disabled}",
        "mnu_wizs/mnuStatusCheck Status Wizard {hidden,disabled}",
        "mnuStatusCheck/mnuRunStatusCheck Run Status Scan",
        "mnuStatusCheck/mnuStatusReport View Status Report",
        "mnuWindow/mnuWindowCascade &Cascade",
        "mnuWindow/mnuWindowTileHorizontal Tile &Horizontal",
        "mnuWindow/mnuWindowTileVertical Tile &Vertical",
        "mnuWindow/mnuWindowArrangeIcons &Arrange Icons",
        "mnuHelp/mnuHelpContents &Contents [F1]",
        "mnuHelp/mnuHelpSearchForHelpOn &Index",
        "mnuHelp/mnuHelpSearch &Search for Help {hidden,disabled}",
        "mnuHelp/mnu_liveup &Live Update {hidden,disabled}",
        "mnuHelp/mnuInstall &Install Help Files {hidden,disabled}",
        "mnuHelp/mnuHelpBar0 -",
        "mnuHelp/mnuHelpAbout &About ",
    };
    // Runs to the longer of the two lists. value(i) gives an empty string past the end, so a
    // missing or surplus item fails too, and the failure shows the first line that differs.
    for (int i = 0; i < std::max(items.size(), expected.size()); ++i)
        QCOMPARE(items.value(i), expected.value(i));

    QStringList tools;
    // Joins key, tooltip and text. The buttons have no text, which is why each expected string
    // ends in a space.
    for (QAction* a : w.Toolbar1->actions())
        tools << a->data().toString() + QLatin1Char(' ') + a->toolTip() + QLatin1Char(' ') + a->text();
    QCOMPARE(tools, (QStringList{"publish Distribute / Publish ", "manage Quality System Manager ",
                                 "log Amendment Log ", "process Processes ", "document Documents ",
                                 "form Forms ", "meeting Meetings ", "audit Scheduled Audit ",
                                 "sched Unscheduled Audit ", "auditp Audit Plan "}));
    // Panels before the first status and before the login.
    QCOMPARE(w.statusPanel()->text(), QStringLiteral("Status"));
    QCOMPARE(w.userPanel()->text(), QStringLiteral("UserName"));
    // Date and time change with the clock, so only their presence is checked.
    QVERIFY(!w.datePanel()->text().isEmpty());
    QVERIFY(!w.timePanel()->text().isEmpty());
    QCOMPARE(w.objectName(), QStringLiteral("frmMain"));
}

void TestFrmMain::menuItemsFollowTheRights_data()
{
    // "right" is the column name that signInWithoutRight() compares with, and "button" the key of
    // the toolbar button that runs the item, left empty where no button does.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("button");
    QTest::newRow("publish") << "mnu_pubqs" << "uPublish Quality System" << "publish";
    QTest::newRow("new process") << "mnu_addprocess" << "aQuality Processes" << "";
    QTest::newRow("open process") << "mnuDatafrmQualityProcedures" << "eQuality Processes" << "process";
    QTest::newRow("delete process") << "mnu_delprocess" << "dQuality Processes" << "";
    QTest::newRow("new document") << "mnu_adddoc" << "aQuality Documents" << "";
    QTest::newRow("open document") << "mnu_editdoc" << "eQuality Documents" << "document";
    QTest::newRow("delete document") << "mnu_deldoc" << "dQuality Documents" << "";
    // The keys of the audit buttons are easy to mix up: "auditp" belongs to the schedule, "sched"
    // to the unscheduled audit and "audit" to the scheduled one.
    QTest::newRow("audit schedule") << "mnu_audshed" << "uAudit Schedule" << "auditp";
    QTest::newRow("unscheduled audit") << "mnu_audit" << "aUnscheduled Audits" << "sched";
    QTest::newRow("scheduled audit") << "mnu_edit_audit" << "aScheduled Audits" << "audit";
    QTest::newRow("completion list") << "mnu_applist" << "uApproval List" << "";
    QTest::newRow("quality tree") << "mnu_qstree" << "uQuality Tree" << "manage";
    QTest::newRow("options") << "mnuToolsOptions" << "uOptions" << "";
    QTest::newRow("user management") << "mnu_users" << "uUser Management" << "";
}

void TestFrmMain::menuItemsFollowTheRights()
{
    QFETCH(QString, item);
    QFETCH(QString, right);
    QFETCH(QString, button);
    db_ = std::make_unique<testsupport::TemplateCopy>();
    platform::ScopedScriptedPrompter prompter;
    // Without a window beforehand, the one found after the login must have been created by it.
    QVERIFY(!frmMain::instance());
    signInWithoutRight(right);
    // The login loaded the main window, hidden, with the user's rights.
    frmMain* w = frmMain::instance();
    QVERIFY(w);
    QVERIFY(!w->isVisible());
    // Checks both directions: the item whose right is missing is disabled, and every other item in
    // the table is enabled. On failure the item is named.
    for (const MenuRight& m : MenuRights()) {
        const QString name = QLatin1String(m.item);
        QVERIFY2(w->menuAction(name)->isEnabled() == (name != item), m.item);
    }
    // Changing the password depends on none of these rights, so it stays enabled in every row.
    QVERIFY(w->menuAction(QStringLiteral("mnu_chgpsw"))->isEnabled());
    // This name belongs to a submenu, so its own menu action is checked as well; that is the entry
    // the user sees greyed in the Tools menu.
    if (item == QLatin1String("mnu_users"))
        QVERIFY(!w->menu(QStringLiteral("mnu_users"))->menuAction()->isEnabled());
    // The status scan's submenu, hidden until someone signs in, is there for
    // whoever may manage users, who may repair what the scan finds.
    const QAction* scan = w->menuAction(QStringLiteral("mnuStatusCheck"));
    QCOMPARE(scan->isVisible(), item != QLatin1String("mnu_users"));
    QCOMPARE(scan->isEnabled(), item != QLatin1String("mnu_users"));

    // The toolbar button of a disabled item does nothing, the others run.
    for (const ToolbarButton& b : ToolbarButtons())
        countCommand(QLatin1String(b.item));
    // Calls the click handler by key, so the handler itself has to refuse a disabled item. In the
    // row "open process" the button "process" leaves its count at 0 and the others reach 1; in a
    // row without a button each one runs once.
    for (const ToolbarButton& b : ToolbarButtons()) {
        w->ToolbarButtonClick(QLatin1String(b.key));
        const bool off = QLatin1String(b.key) == button;
        QCOMPARE(runs[QLatin1String(b.item)], off ? 0 : 1);
        QCOMPARE(w->toolbarAction(QLatin1String(b.key))->isEnabled(), !off);
    }
    // Cleared here because cleanup() names only some of the items the toolbar covers.
    for (const ToolbarButton& b : ToolbarButtons())
        Features().SetCommand(QLatin1String(b.item), {});
}

void TestFrmMain::toolbarRunsTheCommandOfItsItem()
{
    frmMain w;
    countCommand(QStringLiteral("mnu_edit_audit"));
    countCommand(QStringLiteral("mnu_audit"));
    // Two ways into the same handler: triggering the button's action, as a mouse click does, and
    // calling the handler with the key.
    w.toolbarAction(QStringLiteral("audit"))->trigger();
    w.ToolbarButtonClick(QStringLiteral("sched"));
    w.ToolbarButtonClick(QStringLiteral("AUDIT")); // keys match exactly
    // The one run comes from the trigger on "audit". Had "AUDIT" matched as well, the count would
    // be 2.
    QCOMPARE(runs[QStringLiteral("mnu_edit_audit")], 1);
    QCOMPARE(runs[QStringLiteral("mnu_audit")], 1);
    // A menu click runs the same command; a hidden item has no shortcut.
    w.menuAction(QStringLiteral("mnu_edit_audit"))->trigger();
    QCOMPARE(runs[QStringLiteral("mnu_edit_audit")], 2);
    QVERIFY(!w.menuAction(QStringLiteral("mnu_quality"))->isVisible());
}

void TestFrmMain::toolbarErrorBox()
{
    frmMain w;
    platform::ScopedScriptedPrompter prompter;
    // The exception has to be caught inside ToolbarButtonClick(), which turns it into a message
    // box. If it got out, it would end the test instead of reaching the comparison below.
    Features().SetCommand(QStringLiteral("mnu_qstree"),
                        [] { throw std::runtime_error("Object variable not set"); });
    w.ToolbarButtonClick(QStringLiteral("manage"));
    // Exactly one box is expected. The text of the exception appears in it twice, on a line of its
    // own and again in the closing sentence with the procedure and the form.
    QCOMPARE(prompter->messages(),
             QStringList{QStringLiteral("An error has occurred:\r\nToolbar1_ButtonClick \r\n"
                                        "Object variable not set\r\n5 (Object variable not set) "
                                        "in procedure Toolbar1_ButtonClick of Form frmMain")});
}

void TestFrmMain::statusBarAndProgressWindow()
{
    frmMain w;
    UpdateStatus(QStringLiteral("Loading Users..."), 3, 8, true);
    QCOMPARE(w.statusPanel()->text(), QStringLiteral("Loading Users..."));
    // 3 of 8 is 37.5 percent, rounded to 38; cutting off the fraction would give 37.
    QCOMPARE(w.ProgressBar1->value(), 38);
    QCOMPARE(w.cursor().shape(), Qt::WaitCursor);
    // 9 of 8 would be 112.5 percent, so the bar is held at 100.
    UpdateStatus(QStringLiteral("Loading Users..."), 9, 8, true);
    QCOMPARE(w.ProgressBar1->value(), 100);
    // A negative step leaves the bar, the text is still written.
    UpdateStatus(QStringLiteral("Odd"), -1, 8, true);
    QCOMPARE(w.ProgressBar1->value(), 100);
    QCOMPARE(w.statusPanel()->text(), QStringLiteral("Odd"));
    // With the text alone, the call ends a piece of work: the bar goes back to 0 and the wait
    // cursor to the arrow.
    UpdateStatus(QStringLiteral("Ready"));
    QCOMPARE(w.ProgressBar1->value(), 0);
    QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);

    // The progress window: shown by its form of the call, closed by an empty title.
    QVERIFY(!UpdateFormLoaded);
    // The title goes to Label1 and the text to Label2. The last number, 60, is set on ProgressBar1
    // as it is, while step 1 of 4 becomes 25 on ProgressBar2. The main window's status panel keeps
    // "Ready".
    UpdateStatus(QStringLiteral("Process pages"), 1, 4, false, true, QStringLiteral("Publishing"), 60);
    QVERIFY(UpdateFormLoaded);
    frmUpdate* u = UpdateForm();
    QVERIFY(u->isVisible());
    QCOMPARE(u->Label1->text(), QStringLiteral("Publishing"));
    QCOMPARE(u->Label2->text(), QStringLiteral("Process pages"));
    QCOMPARE(u->ProgressBar1->value(), 60);
    QCOMPARE(u->ProgressBar2->value(), 25);
    QCOMPARE(w.statusPanel()->text(), QStringLiteral("Ready"));
    // The form is unloaded here, and UpdateForm() gives null afterwards, so u must not be used
    // past this call.
    UpdateStatus(QString(), 0, 0, false, true, QString());
    QVERIFY(!UpdateFormLoaded);
    QVERIFY(!UpdateForm());

    // A publish run writes into the window's label and bar without showing it.
    SetProgressCaption(QStringLiteral("Document pages"));
    SetProgressValue(40);
    QVERIFY(UpdateFormLoaded);
    QCOMPARE(UpdateForm()->Label2->text(), QStringLiteral("Document pages"));
    QCOMPARE(UpdateForm()->ProgressBar1->value(), 40);
    QVERIFY(!UpdateForm()->isVisible());
}

void TestFrmMain::viewTogglesAndWindowMenu()
{
    frmMain w;
    // A child widget counts as visible only when its window is shown. The main window starts
    // maximised, so it is brought to normal before the resize.
    w.showNormal();
    w.resize(800, 600);
    QAction* toolbar = w.menuAction(QStringLiteral("mnuViewToolbar"));
    QAction* status = w.menuAction(QStringLiteral("mnuViewStatusBar"));
    // Both items start checked, so the first trigger switches the bar off and a second one brings
    // it back.
    toolbar->trigger();
    status->trigger();
    QVERIFY(!toolbar->isChecked() && !w.Toolbar1->isVisible());
    QVERIFY(!status->isChecked() && !w.statusBar()->isVisible());
    toolbar->trigger();
    QVERIFY(toolbar->isChecked() && w.Toolbar1->isVisible());

    // The order matters further down: the first window is expected above or to the left of the
    // second, and it gets number 1 in the Window menu.
    QMdiSubWindow* a = w.mdiArea()->addSubWindow(new QLabel(QStringLiteral("one")));
    QMdiSubWindow* b = w.mdiArea()->addSubWindow(new QLabel(QStringLiteral("two")));
    a->setWindowTitle(QStringLiteral("Quality System Tree"));
    b->setWindowTitle(QStringLiteral("Quality Document - [Calibration & maintenance]"));
    a->show();
    b->show();
    w.menuAction(QStringLiteral("mnuWindowTileHorizontal"))->trigger();
    QCOMPARE(a->width(), b->width());
    // bottom() is the last row inside the rectangle, so windows that touch still pass: one from
    // row 0 with a height of 100 ends at 99, and the next begins at 100.
    QVERIFY(a->geometry().bottom() < b->geometry().top());
    w.menuAction(QStringLiteral("mnuWindowTileVertical"))->trigger();
    QCOMPARE(a->height(), b->height());
    QVERIFY(a->geometry().right() < b->geometry().left());

    // The Window menu lists the open document windows below its own items.
    QMenu* menu = w.menu(QStringLiteral("mnuWindow"));
    // Emits the signal without opening the menu, so the entries for the open windows are brought
    // up to date before they are read.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QStringList texts;
    for (QAction* act : menu->actions())
        if (!act->isSeparator())
            texts << act->text();
    // A menu shows "&&" as one "&".
    QCOMPARE(texts.mid(4),
             (QStringList{"&1 Quality System Tree", "&2 Quality Document - [Calibration && maintenance]"}));
    // The last action is the entry for the second window, so triggering it has to make b the
    // active one.
    menu->actions().last()->trigger();
    QCOMPARE(w.mdiArea()->activeSubWindow(), b);
}

void TestFrmMain::completionListAtStart_data()
{
    // A null string means that no value is stored at all. The list opens unless the stored value
    // reads as false, so a missing or unreadable value counts as true.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("opened");
    QTest::newRow("nothing stored") << QString() << 1;
    QTest::newRow("True") << "True" << 1;
    QTest::newRow("false") << "false" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("unreadable") << "maybe" << 1;
}

void TestFrmMain::completionListAtStart()
{
    QFETCH(QString, stored);
    QFETCH(int, opened);
    // Tests for null rather than empty, so that a row with an empty text would still be written.
    if (!stored.isNull())
        setSetting(QStringLiteral("default"), QStringLiteral("AppOnStart"), stored);
    // The counter has to be in place before the window is built, as the constructor itself runs
    // the command.
    countCommand(QStringLiteral("mnu_applist"));
    frmMain w;
    QCOMPARE(runs[QStringLiteral("mnu_applist")], opened);
}

void TestFrmMain::placementIsReadValueByValue()
{
    // Not a number, so only the left edge falls back to its default; the other three values are
    // still used.
    setSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("left"));
    // Stored values are 15 to the pixel: 1500 gives 100, 7500 gives 500 and 6000 gives 400.
    setSetting(QStringLiteral("Settings"), QStringLiteral("MainTop"), QStringLiteral("1500"));
    setSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("7500"));
    setSetting(QStringLiteral("Settings"), QStringLiteral("MainHeight"), QStringLiteral("6000"));
    Company.OrganisationName = QStringLiteral("Acme's Ltd");
    frmMain w;
    // The constructor has already read the name for the title. It is cleared before the checks
    // because a failing QCOMPARE leaves the function at once and would pass the name on to later
    // tests.
    Company.OrganisationName.clear();
    QCOMPARE(w.windowTitle(), QStringLiteral("VORN - [Acme's Ltd]"));
    QCOMPARE(w.geometry().top(), 100);
    QCOMPARE(w.geometry().size(), QSize(500, 400));
    // A plain QMainWindow shows what the left edge is when nobody sets it.
    QCOMPARE(w.geometry().left(), QMainWindow().geometry().left());
    // The window has not been shown, so geometry() still gives the stored placement although the
    // state is already maximised.
    QVERIFY(w.windowState() & Qt::WindowMaximized);
}

void TestFrmMain::closeRequest_data()
{
    // The first four columns set the scene, and "answers" are handed out one per box. "closes" is
    // what CloseRequest() returns, "published" whether the publish command ran, and "ended"
    // whether the program end was called.
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("mayPublish");
    QTest::addColumn<CloseReason>("reason");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("boxes"); // "title: text"
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("published");
    QTest::addColumn<bool>("ended");

    const QString logOut = QStringLiteral("Log out of Quality System: ");
    const QString sure = logOut + QStringLiteral("Are you sure you want to close VORN?");
    const QString running = logOut + QStringLiteral("VORN is still running.\r\nDo you want to log out now?");
    const QString changes = logOut + QStringLiteral(
        "Some parts of the Quality System have changed.  To ensure that the published system is "
        "kept up to date, you need to publish the Quality System before exiting.\r\n"
        "Do you want to exit the Quality System without publishing?");
    // The part before the first colon is the title of the box, here "VORN is busy" and below
    // "WARNING", because the test joins title and text with ": ".
    const QString busyBox = QStringLiteral("VORN is busy: Please wait for all processes to finish "
                                           "before quitting.\r\nClick Yes to return to VORN.");
    const QString warning = QStringLiteral(
        "WARNING: VORN is still busy.  If you quit the program now, your published system may not "
        "function properly.\r\nThis option should only be used as a last resort.\r\n"
        "Do you want to continue?");
    using A = Answer;
    const auto U = CloseReason::User;
    QTest::newRow("user, yes") << false << false << true << U << QList<A>{A::Yes} << QStringList{sure} << true << false << false;
    QTest::newRow("user, no") << false << false << true << U << QList<A>{A::No} << QStringList{sure} << false << false << false;
    QTest::newRow("exit command, yes") << false << false << true << CloseReason::Program << QList<A>{A::Yes} << QStringList{sure} << true << false << false;
    // For any other reason than the user or the exit command, the question says that VORN is still
    // running.
    QTest::newRow("session ends, no") << false << false << true << CloseReason::Other << QList<A>{A::No} << QStringList{running} << false << false << false;
    QTest::newRow("changes, exit without publishing") << false << true << true << U << QList<A>{A::Yes} << QStringList{changes} << true << false << false;
    // The question is whether to exit without publishing, so No means publish first; the window
    // then closes without a further question. Yes closes it and leaves the changes unpublished.
    QTest::newRow("changes, publish first") << false << true << true << U << QList<A>{A::No} << QStringList{changes} << true << true << false;
    // Pending changes come before the reason: the box is the one about publishing, not the one
    // about logging out.
    QTest::newRow("changes, session ends") << false << true << true << CloseReason::Other << QList<A>{A::No} << QStringList{changes} << true << true << false;
    // Publishing is offered only to a user who may publish.
    QTest::newRow("changes, no publish right") << false << true << false << U << QList<A>{A::No} << QStringList{sure} << false << false << false;
    // A publish in progress comes before pending changes. Yes means going back to VORN, so the
    // close is refused.
    QTest::newRow("busy, return") << true << true << true << U << QList<A>{A::Yes} << QStringList{busyBox} << false << false << false;
    QTest::newRow("busy, no, no") << true << false << true << U << QList<A>{A::No, A::No} << QStringList{busyBox, warning} << false << false << false;
    // The end handler only counts here, so control comes back from it and the request still
    // returns false; the window is not closed in the usual way.
    QTest::newRow("busy, no, yes: ends at once") << true << false << true << U << QList<A>{A::No, A::Yes} << QStringList{busyBox, warning} << false << false << true;
}

void TestFrmMain::closeRequest()
{
    QFETCH(bool, busy);
    QFETCH(bool, changed);
    QFETCH(bool, mayPublish);
    QFETCH(CloseReason, reason);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, closes);
    QFETCH(bool, published);
    QFETCH(bool, ended);

    // These flags are what CloseRequest() decides by. Each row sets all three, so no row depends
    // on the one before.
    vrn_users::AccessFlags.uPublishQualitySystem = mayPublish;
    publish::PublishRun.PublishInProgress = busy;
    publish::RepublishFlags.RepublishProcesses = changed;
    // Stands in for a publish: it counts the run and loads the progress window, so that the last
    // check can show that the close request takes that window down again.
    Features().SetCommand(QStringLiteral("mnu_pubqs"), [] {
        ++runs[QStringLiteral("<publish>")];
        LoadUpdateForm();
    });
    frmMain w;
    platform::ScopedScriptedPrompter prompter;
    // The answers are used in order, the first for the first box. The row "busy, no, yes" needs
    // both of its answers.
    prompter->answers.assign(answers.begin(), answers.end());
    QCOMPARE(w.CloseRequest(reason), closes);
    QStringList shown;
    for (const auto& r : prompter->requests) {
        QCOMPARE(r.buttons, platform::Buttons::YesNo);
        QCOMPARE(r.icon, platform::Icon::Question);
        shown << r.title + QStringLiteral(": ") + r.text;
    }
    QCOMPARE(shown, boxes);
    QCOMPARE(runs[QStringLiteral("<publish>")], published ? 1 : 0);
    QCOMPARE(runs[QStringLiteral("<end>")], ended ? 1 : 0);
    // The progress window of a publish on the way out is gone.
    QVERIFY(!UpdateFormLoaded);
}

void TestFrmMain::unloadKeepsPlacementAndLastUser_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::newRow("normal") << false;
    QTest::newRow("minimised") << true;
}

void TestFrmMain::unloadKeepsPlacementAndLastUser()
{
    QFETCH(bool, minimised);
    // The unload closes the database connection, which is checked below, so the test needs a
    // database to begin with.
    db_ = std::make_unique<testsupport::TemplateCopy>();
    // In debug mode loading and unloading a form leaves a line in DebugLogList. The list is
    // emptied first, so the lines found below come from this window.
    Startup.DebugMode = true;
    Startup.DebugLogList.clear();
    // The apostrophe has to come back unchanged from the settings store.
    SignIn(QStringLiteral("O'Brien"), Session.CurrentUserFullName);
    // On the heap because the window deletes itself once closed; on the stack it would be
    // destroyed twice. The QPointer turns null when that happens.
    QPointer<frmMain> w = new frmMain();
    w->showNormal();
    // Saved at 15 to the pixel: 100, 80, 500 and 400 become 1500, 1200, 7500 and 6000.
    w->setGeometry(100, 80, 500, 400);
    if (minimised)
        w->showMinimized();
    // No answer is scripted, and the prompter's default lets the close go through.
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(w->close());
    // Keeps the event loop turning until the window is gone, since the deletion may come only
    // after close() has returned.
    QTRY_VERIFY(!w); // unloaded
    Startup.DebugMode = false;
    QCOMPARE(setting(QStringLiteral("User"), QStringLiteral("LastLogged")), QStringLiteral("O'Brien"));
    // A minimised window has no useful placement, so none of the four values is written and
    // setting() gives its fallback. The last user is kept in both cases.
    const QStringList expected = minimised
        ? QStringList{"<none>", "<none>", "<none>", "<none>"}
        : QStringList{"1500", "1200", "7500", "6000"};
    QCOMPARE((QStringList{setting(QStringLiteral("Settings"), QStringLiteral("MainLeft")),
                          setting(QStringLiteral("Settings"), QStringLiteral("MainTop")),
                          setting(QStringLiteral("Settings"), QStringLiteral("MainWidth")),
                          setting(QStringLiteral("Settings"), QStringLiteral("MainHeight"))}),
             expected);
    QVERIFY(!dba::DBAConnection->IsOpen());
    QVERIFY(Startup.DebugLogList.contains(QStringLiteral("Loaded | frmMain")));
    QVERIFY(Startup.DebugLogList.contains(QStringLiteral("UnLoaded | frmMain")));
    QCOMPARE(prompter->messages(), QStringList{QStringLiteral("Are you sure you want to close VORN?")});
}

void TestFrmMain::refusedCloseKeepsTheWindow()
{
    db_ = std::make_unique<testsupport::TemplateCopy>();
    SignIn(QStringLiteral("pat"), Session.CurrentUserFullName);
    QPointer<frmMain> w = new frmMain();
    w->show();
    // A document window that refuses to close keeps the main window too.
    auto* child = new QLabel(QStringLiteral("editor"));
    // Refuses only close events and lets the others through. ignore() marks the close as refused,
    // and returning true keeps the event from the sub-window, which would otherwise accept it.
    struct Refuse : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::Close)
                return false;
            e->ignore();
            return true;
        }
    } refuse;
    QMdiSubWindow* sub = w->mdiArea()->addSubWindow(child);
    sub->installEventFilter(&refuse);
    sub->show();
    platform::ScopedScriptedPrompter prompter;
    // The first attempt stops at the question with No. The second gets past it with Yes and is
    // then stopped by the document window, so the two refusals have different causes.
    prompter->answers = {Answer::No, Answer::Yes};
    QVERIFY(!w->close());
    QVERIFY(!w->close());
    QVERIFY(w && w->isVisible());
    // The last user is stored and the connection closed only when the window really unloads, so
    // after two refusals neither has happened.
    QCOMPARE(setting(QStringLiteral("User"), QStringLiteral("LastLogged")), QStringLiteral("<none>"));
    QVERIFY(dba::DBAConnection->IsOpen());
    // The window lives on until cleanup() deletes it, while the filter ends with this function.
    sub->removeEventFilter(&refuse);
}

// Creates the QApplication that widgets need and runs the slots. The .moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
