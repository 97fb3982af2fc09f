/*
 * Builds the main window from two tables, one for menus and one for toolbar buttons, and runs the
 * commands behind them. The item names tie the parts together: they become the object names of the
 * actions, toolbar rows refer to them, and Features() is asked for a command by them at the moment
 * of use. An application-wide event filter decides who gets the keys that belong to the menu.
 * Closing runs from closeEvent through CloseRequest and the document windows to unload, and
 * unloaded_ keeps that last step from running twice.
 */
#include "app/ui/frmMain.h"

#include "core/state.h"
#include "core/helpers.h"
#include "app/startup.h"
#include "app/ui/arrange.h"
#include "app/ui/frmUpdate.h"
#include "app/ui/statusview.h"
#include "core/ui/placement.h"
#include "core/ui/docwindow.h"
#include "core/ui/windowfit.h"
#include "core/registry.h"
#include "publish/flags.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "users/password.h"
#include "users/rights.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <exception>
#include <map>
#include <numeric>
#include <vector>

namespace vrn_main {

namespace {

// The QPointer turns null by itself when the window is destroyed, so instance() returns nullptr
// after a close instead of a dangling pointer.
QPointer<frmMain>& current()
{
    static QPointer<frmMain> w;
    return w;
}

// Reads under the same AppTitle key that saveSetting writes under; the two have to stay matched.
QString stored(const QString& section, const QString& key, const QString& def)
{
    return platform::GetSetting(platform::AppTitle(), section, key, def);
}

// A placement value as the store keeps it: a number in the user's notation
// or the plain one.
bool placementValue(const QString& key, double def, double& out)
{
    // The default is turned into text first, so a missing value and a stored one pass through the
    // same reader. A false result tells applyPlacement to leave that edge alone.
    const QString text = stored(QStringLiteral("Settings"), key, SettingNumberText(def));
    return ReadSettingNumber(text, out);
}

// unload calls this several times in a row. An exception let through here would keep the later
// steps, closing the database among them, from running.
void saveSetting(const QString& section, const QString& key, const QString& value)
{
    try {
        platform::SaveSetting(platform::AppTitle(), section, key, value);
    } catch (const std::exception&) {
        // The placement and the last user are a convenience; losing them is harmless.
    }
}

// Twips do not depend on the pixel density: 100 pixels at 96 dpi are 1500 twips, which are 125
// pixels on a 120 dpi screen.
QString twipsText(const QWidget* w, int pixels)
{
    return SettingNumberText(PixelsToTwips(w, pixels));
}

// Looks for the icon in the desktop theme by name and falls back to a standard picture of the
// widget style.
QIcon toolbarIcon(const QString& key)
{
    static const QHash<QString, QPair<QString, QStyle::StandardPixmap>> names{
        {QStringLiteral("publish"), {QStringLiteral("internet-web-browser"), QStyle::SP_DriveNetIcon}},
        {QStringLiteral("manage"), {QStringLiteral("system-file-manager"), QStyle::SP_DirHomeIcon}},
        {QStringLiteral("log"), {QStringLiteral("accessories-text-editor"), QStyle::SP_FileDialogDetailedView}},
        {QStringLiteral("process"), {QStringLiteral("x-office-presentation"), QStyle::SP_FileIcon}},
        {QStringLiteral("document"), {QStringLiteral("x-office-document"), QStyle::SP_FileIcon}},
        {QStringLiteral("form"), {QStringLiteral("x-office-spreadsheet"), QStyle::SP_FileIcon}},
        {QStringLiteral("meeting"), {QStringLiteral("system-users"), QStyle::SP_DirIcon}},
        {QStringLiteral("audit"), {QStringLiteral("appointment-new"), QStyle::SP_DialogApplyButton}},
        {QStringLiteral("sched"), {QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView}},
        {QStringLiteral("auditp"), {QStringLiteral("x-office-calendar"), QStyle::SP_FileDialogListView}},
    };
    // A key without an entry yields an empty theme name and the zero enum value, so a new toolbar
    // button needs its own line above.
    const auto n = names.value(key);
    return QIcon::fromTheme(n.first, QApplication::style()->standardIcon(n.second));
}

} // namespace

// The rows are in display order, and a submenu has to stand before the rows under it, because
// buildMenus makes a single pass and looks the parent up among the menus made so far. A row
// without a shortcut holds an empty string, not a null pointer, since the readers dereference it.
// Renaming a row also means changing the toolbar table, the lookups in connectBuiltIns and the
// name its command is registered under.
const std::vector<MenuItem>& MenuTree()
{
    using K = MenuItem::Kind;
    static const std::vector<MenuItem> t{
        {"mnuFile", nullptr, "&File", "", K::Submenu, false, false, false},
        {"mnu_pubqs", "mnuFile", "&Distribute / Publish Quality System", "F12", K::Command, false, false, false},
        {"mnuFilePrint", "mnuFile", "&Printer Setup", "", K::Command, false, false, false},
        {"mnu_utilities", "mnuFile", "&Utilities", "", K::Submenu, false, false, false},
        {"mnuChangeDatabase", "mnu_utilities", "Change Database...", "", K::Command, false, false, false},
        {"mnu_import", "mnu_utilities", "&Import Records", "", K::Command, false, false, false},
        {"mnu_scanforms", "mnu_utilities", "&Scan Forms Folder", "", K::Command, true, false, false},
        {"mnuHyphen", "mnuFile", "-", "", K::Separator, false, false, false},
        {"mnuFileExit", "mnuFile", "E&xit", "", K::Command, false, false, false},

        {"mnu_Edit", nullptr, "&Edit", "", K::Submenu, false, false, false},
        {"mnu_QualProc", "mnu_Edit", "Quality &Processes", "", K::Submenu, false, false, false},
        {"mnu_addprocess", "mnu_QualProc", "&New Process", "", K::Command, false, false, false},
        {"mnuDatafrmQualityProcedures", "mnu_QualProc", "&Open Process", "Ctrl+Q", K::Command, false, false, false},
        {"mnu_delprocess", "mnu_QualProc", "&Delete Process", "", K::Command, false, false, false},
        {"mnu_QualDocs", "mnu_Edit", "Quality &Documents", "", K::Submenu, false, false, false},
        {"mnu_adddoc", "mnu_QualDocs", "&New Document", "", K::Command, false, false, false},
        {"mnu_editdoc", "mnu_QualDocs", "&Open Document", "Ctrl+D", K::Command, false, false, false},
        {"mnu_deldoc", "mnu_QualDocs", "&Delete Document", "", K::Command, false, false, false},
        {"mnu_br3", "mnu_Edit", "&Auditing", "", K::Submenu, false, false, false},
        {"mnu_audshed", "mnu_br3", "&Audit Schedule", "", K::Command, false, false, false},
        {"mnu_audit", "mnu_br3", "&Unscheduled Audit", "Ctrl+U", K::Command, false, false, false},
        {"mnu_edit_audit", "mnu_br3", "&Scheduled Audit", "Ctrl+S", K::Command, false, false, false},
        {"mnu_meetings", "mnu_Edit", "&Meetings", "", K::Submenu, false, false, false},
        {"mnu_add_meeting", "mnu_meetings", "&New Meeting", "", K::Command, false, false, false},
        {"mnu_editmeeting", "mnu_meetings", "&Open Meeting", "Ctrl+M", K::Command, false, false, false},
        {"mnu_delmeeting", "mnu_meetings", "&Delete Meeting", "", K::Command, false, false, false},
        {"mnu_appfrms", "mnu_Edit", "Approved &Forms", "", K::Submenu, false, false, false},
        {"mnu_addform", "mnu_appfrms", "&New Form", "", K::Command, false, false, false},
        {"mnu_editform", "mnu_appfrms", "&Open Form", "Ctrl+F", K::Command, false, false, false},
        {"mnu_delform", "mnu_appfrms", "&Delete Form", "", K::Command, false, false, false},

        {"mnuView", nullptr, "&View", "", K::Submenu, false, false, false},
        {"mnu_qpviewweb", "mnuView", "&Quality Process as Web Page", "Ctrl+W", K::Command, false, false, false},
        {"mnu_applist", "mnuView", "&Completion (Actions/Approvals/Training)", "Ctrl+P", K::Command, false, false, false},
        {"mnu_qstree", "mnuView", "Quality System &Tree", "Ctrl+T", K::Command, false, false, false},
        {"mnu_quality", "mnuView", "&On-Line Quality System", "Ctrl+O", K::Command, true, false, false},
        {"mnuViewBar0", "mnuView", "-", "", K::Separator, false, false, false},
        {"mnuViewToolbar", "mnuView", "&Toolbar", "", K::Command, false, false, true},
        {"mnuViewStatusBar", "mnuView", "Status &Bar", "", K::Command, false, false, true},
        {"mnu_br6", "mnuView", "-", "", K::Separator, true, false, false},
        {"mnu_publish_procedures", "mnuView", "&Approved Processes", "", K::Command, true, false, false},
        {"mnu_Publish_AuditPlan", "mnuView", "Audit &Plan", "", K::Command, true, false, false},
        {"mnu_issues", "mnuView", "&Issues From Audits", "", K::Command, true, false, false},

        {"mnuTools", nullptr, "&Tools", "", K::Submenu, false, false, false},
        {"mnu_editlists", "mnuTools", "Open Lists", "", K::Submenu, false, false, false},
        {"mnu_actionlist", "mnu_editlists", "Actions", "", K::Command, false, false, false},
        {"mnu_auditstatuslist", "mnu_editlists", "Audit Status", "", K::Command, false, false, false},
        {"mnu_auditissueslist", "mnu_editlists", "Audit Issues", "", K::Command, false, false, false},
        {"mnu_formgroups", "mnu_editlists", "Form Groups", "", K::Command, false, false, false},
        {"mnu_trainingneeds", "mnu_editlists", "Training Needs", "", K::Command, false, false, false},
        {"mnu_keysuccess", "mnu_editlists", "&Key Success Factors", "", K::Command, false, false, false},
        {"mnuFlowchartitems", "mnu_editlists", "Flowchart Item Types", "", K::Command, false, false, false},
        {"mnu_flow", "mnuTools", "Flow Charting", "", K::Command, true, true, false},
        {"mnu_ffanal", "mnuTools", "&Force field Analysis", "", K::Command, true, true, false},
        {"mnu_amendment", "mnuTools", "&Amendment Log", "", K::Command, false, false, false},
        {"mnu_empcurve", "mnuTools", "&Emphasis Curve", "", K::Command, true, true, false},
        {"mnuPurpose", "mnuTools", "&Purpose", "", K::Submenu, false, false, false},
        {"mnuAddPurpose", "mnuPurpose", "&New Purpose", "", K::Command, false, false, false},
        {"mnuEditPurpose", "mnuPurpose", "&Open Purpose", "", K::Command, false, false, false},
        {"mnuDeletePurpose", "mnuPurpose", "&Delete Purpose", "", K::Command, false, false, false},
        {"brrea", "mnuTools", "-", "", K::Separator, false, false, false},
        {"mnuToolsOptions", "mnuTools", "&Options", "", K::Command, false, false, false},
        {"mnuQueries", "mnuTools", "&Queries", "", K::Command, false, false, false},
        {"mnu_users", "mnuTools", "&User Management", "", K::Submenu, false, false, false},
        {"mnu_adduser", "mnu_users", "&New User", "", K::Command, false, false, false},
        {"mnu_edituser", "mnu_users", "&Open User", "", K::Command, false, false, false},
        {"mnu_deluser", "mnu_users", "Delete User", "", K::Command, false, false, false},
        {"mnu_chgpsw", "mnuTools", "Change &Password", "", K::Command, false, false, false},
        {"mnu_wizs", "mnuTools", "&Wizards", "", K::Submenu, false, false, false},
        {"mnu_qualmeetwiz", "mnu_wizs", "Meeting Wizard", "", K::Command, false, false, false},
        {"mnu_proc_wiz", "mnu_wizs", "Process Wizard", "", K::Command, false, true, false},
        {"mnuStatusCheck", "mnu_wizs", "Status Wizard", "", K::Submenu, true, false, false},
        {"mnuRunStatusCheck", "mnuStatusCheck", "Run Status Scan", "", K::Command, false, false, false},
        {"mnuStatusReport", "mnuStatusCheck", "View Status Report", "", K::Command, false, false, false},

        {"mnuWindow", nullptr, "&Window", "", K::Submenu, false, false, false},
        {"mnuWindowCascade", "mnuWindow", "&Cascade", "", K::Command, false, false, false},
        {"mnuWindowTileHorizontal", "mnuWindow", "Tile &Horizontal", "", K::Command, false, false, false},
        {"mnuWindowTileVertical", "mnuWindow", "Tile &Vertical", "", K::Command, false, false, false},
        {"mnuWindowArrangeIcons", "mnuWindow", "&Arrange Icons", "", K::Command, false, false, false},

        {"mnuHelp", nullptr, "&Help", "", K::Submenu, false, false, false},
        {"mnuHelpContents", "mnuHelp", "&Contents", "F1", K::Command, false, false, false},
        {"mnuHelpSearchForHelpOn", "mnuHelp", "&Index", "", K::Command, false, false, false},
        {"mnuHelpSearch", "mnuHelp", "&Search for Help", "", K::Command, true, false, false},
        {"mnu_liveup", "mnuHelp", "&Live Update", "", K::Command, true, false, false},
        {"mnuInstall", "mnuHelp", "&Install Help Files", "", K::Command, true, false, false},
        {"mnuHelpBar0", "mnuHelp", "-", "", K::Separator, false, false, false},
        {"mnuHelpAbout", "mnuHelp", "&About ", "", K::Command, false, false, false},
    };
    return t;
}

// The last column names the menu item a button stands for; its command and enabled state are taken
// from there. The first column is also the key into toolbarIcon. Row order is the order on the
// bar.
const std::vector<ToolbarButton>& ToolbarButtons()
{
    static const std::vector<ToolbarButton> t{
        {"publish", "Distribute / Publish", "mnu_pubqs"},
        {"manage", "Quality System Manager", "mnu_qstree"},
        {"log", "Amendment Log", "mnu_amendment"},
        {"process", "Processes", "mnuDatafrmQualityProcedures"},
        {"document", "Documents", "mnu_editdoc"},
        {"form", "Forms", "mnu_editform"},
        {"meeting", "Meetings", "mnu_editmeeting"},
        {"audit", "Scheduled Audit", "mnu_edit_audit"},
        {"sched", "Unscheduled Audit", "mnu_audit"},
        {"auditp", "Audit Plan", "mnu_audshed"},
    };
    return t;
}

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent)
{
    if (Startup.DebugMode)
        WriteDebugLog(QStringLiteral("frmMain"), QStringLiteral("Loaded"));
    // Set before anything is built, so that code called from this constructor, such as the command
    // run at its end, can find the window through instance().
    current() = this;
    setObjectName(QStringLiteral("frmMain"));
    // An accepted close deletes the object, so the window has to be created with new and not on
    // the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    // Toolbar pictures come from the desktop's icon theme, else from Tango.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Tango"));
    QIcon::setFallbackThemeName(QStringLiteral("Tango"));

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setBackground(palette().brush(QPalette::Dark));
    // Windows that lie past the area's edge (after Tile, or moved there) stay reachable.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);

    // The menus come first: the toolbar and the built-in connections look up their actions by
    // name.
    buildMenus();
    buildToolbar();
    buildStatusBar();
    connectBuiltIns();
    InstallQtStatusView();

    applyPlacement();
    // Installed on the application, the filter sees the events of dialogs and other windows as
    // well, not just those of this window's widgets.
    qApp->installEventFilter(this);
    // The document windows' own menus close a window with Ctrl+W as well,
    // which would leave that key to neither: the main menu keeps it.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        // Goes over all document windows at each activation, so one opened later is covered as
        // soon as it becomes active.
        for (QMdiSubWindow* sub : mdi_->subWindowList())
            if (QMenu* own = sub->systemMenu())
                for (QAction* a : own->actions()) {
                    // Collects the shortcuts the main menu does not use: Ctrl+W is dropped, while
                    // Ctrl+F4 would stay. An action that loses nothing is not written again, so
                    // repeated activations change nothing.
                    QList<QKeySequence> keep;
                    for (const QKeySequence& k : a->shortcuts())
                        if (!isMenuShortcut(k))
                            keep << k;
                    if (keep.size() != a->shortcuts().size())
                        a->setShortcuts(keep);
                }
    });
    setWindowTitle(QStringLiteral("VORN - [") + Company.OrganisationName + QLatin1Char(']'));

    bool ok = false;
    // A missing value counts as True, and a value that leaves ok false opens the list as well. It
    // takes a readable "no" to suppress it.
    const bool atStart = platform::SettingToBool(
        stored(QStringLiteral("default"), QStringLiteral("AppOnStart"), QStringLiteral("True")), &ok);
    if (atStart || !ok) {
        if (const auto c = Features().Command(QStringLiteral("mnu_applist"))) {
            // An exception leaving the constructor would destroy the half-built window, so a
            // failing start command is passed over.
            try {
                c();
            } catch (const std::exception&) {
            }
        }
    }
}

frmMain::~frmMain()
{
    // The base class destroys the document area and the bars after this
    // body; nothing may reach the members of this half-gone window then.
    qApp->removeEventFilter(this);
    // Taking the area down can still change the active document window, and the handler connected
    // in the constructor works on mdi_.
    if (mdi_)
        mdi_->disconnect(this);
}

frmMain* frmMain::instance() { return current(); }

// findChild searches the whole tree, which is needed because the actions belong to their menus and
// not directly to the window. A null name would match the first action of any name, hence the
// check.
QAction* frmMain::menuAction(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    return findChild<QAction*>(name);
}

// A submenu and the action that opens it share one object name; the type given to findChild tells
// them apart. menuAction returns the action, this method the menu itself.
QMenu* frmMain::menu(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    return findChild<QMenu*>(name);
}

// Buttons are recognised by the key that buildToolbar stores as their data; they carry no object
// name.
QAction* frmMain::toolbarAction(const QString& key) const
{
    if (!Toolbar1)
        return nullptr;
    for (QAction* a : Toolbar1->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

// Makes one pass over MenuTree, noting each submenu in a map so that later rows can attach to it.
// mnu_scanforms, for example, goes under mnu_utilities, which was itself placed under mnuFile. A
// row without a parent goes on the menu bar.
void frmMain::buildMenus()
{
    QHash<QString, QMenu*> menus;
    for (const MenuItem& m : MenuTree()) {
        const QString name = QLatin1String(m.name);
        const QString caption = QString::fromLatin1(m.caption);
        QAction* action = nullptr;
        if (m.kind == MenuItem::Submenu) {
            QMenu* sub = m.under ? menus.value(QLatin1String(m.under))->addMenu(caption)
                                 : menuBar()->addMenu(caption);
            sub->setObjectName(name);
            menus.insert(name, sub);
            // The action that opens the submenu is treated like any other from here on: it takes
            // the row's name and flags, so ApplyMenuRights can switch a whole submenu by name.
            action = sub->menuAction();
        } else {
            QMenu* parentMenu = menus.value(QLatin1String(m.under));
            action = m.kind == MenuItem::Separator ? parentMenu->addSeparator()
                                                   : parentMenu->addAction(caption);
            if (m.kind == MenuItem::Command) {
                if (*m.shortcut)
                    action->setShortcut(QKeySequence(QLatin1String(m.shortcut)));
                if (m.checked) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                // Connected for all command rows, also those that connectBuiltIns serves.
                // runCommand does nothing for a name without a registered command, so an item such
                // as mnuWindowCascade can rely on its direct connection. The name is captured by
                // value because it is gone after this turn of the loop.
                connect(action, &QAction::triggered, this, [this, name] {
                    runCommand(name, name + QStringLiteral("_Click"));
                });
            }
        }
        action->setObjectName(name);
        if (m.hidden)
            action->setVisible(false);
        if (m.disabled)
            action->setEnabled(false);
    }
    // The list of open windows is made afresh whenever the menu opens, so nothing has to track
    // titles or closing windows in between.
    connect(menus.value(QStringLiteral("mnuWindow")), &QMenu::aboutToShow, this,
            &frmMain::fillWindowMenu);
}

void frmMain::buildToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(22, 22));
    // Qt lists this action in the context menu of the bars. Hiding the toolbar from there would
    // leave the tick at mnuViewToolbar standing.
    Toolbar1->toggleViewAction()->setVisible(false);
    for (const ToolbarButton& b : ToolbarButtons()) {
        const QString key = QLatin1String(b.key);
        QAction* a = Toolbar1->addAction(toolbarIcon(key), QString());
        a->setData(key);
        a->setToolTip(QLatin1String(b.tooltip));
        // A button follows the enabled state of its menu item.
        if (QAction* item = menuAction(QLatin1String(b.item))) {
            // enabledChanged reports changes only, so the present state has to be copied once
            // before connecting.
            a->setEnabled(item->isEnabled());
            connect(item, &QAction::enabledChanged, a, &QAction::setEnabled);
        }
        connect(a, &QAction::triggered, this, [this, key] { ToolbarButtonClick(key); });
    }
}

void frmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);

    // A panel of fixed width is never narrower than the longest text it shows.
    auto panel = [this, bar](const char* name, const QString& text, int width, int minimum, int stretch,
                             bool permanent, const QString& longest = QString()) {
        auto* l = new QLabel(text, bar);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(TwipsToPixels(this, minimum));
        // A panel without stretch gets the larger of its nominal width and its longest text plus
        // frame and 6 pixels. For example, 1050 twips are 70 pixels at 96 dpi; a text 74 pixels
        // wide in a frame of 1 makes the panel 74 + 2 + 6 = 82 pixels wide.
        if (stretch == 0)
            l->setFixedWidth(std::max(TwipsToPixels(this, width),
                                      l->fontMetrics().horizontalAdvance(longest) + 2 * l->frameWidth() + 6));
        if (permanent)
            bar->addPermanentWidget(l, stretch);
        else
            bar->addWidget(l, stretch);
        return l;
    };

    ProgressBar1 = new QProgressBar(bar);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedSize(TwipsToPixels(this, 2505), TwipsToPixels(this, 255));
    bar->addWidget(ProgressBar1);

    // The one panel with stretch: it takes the free room of the bar and keeps 1440 twips as its
    // lower bound.
    status_ = panel("status", QStringLiteral("Status"), 3630, 1440, 1, false);
    user_ = panel("user", QStringLiteral("UserName"), 1440, 1440, 0, true);
    const QLocale locale;
    // The sample dates and times have two digits in day, month, hour, minute and second, so the
    // panels are measured for the long forms and do not cut off the text later.
    date_ = panel("date", QString(), 1050, 900, 0, true,
                  locale.toString(QDate(2000, 12, 28), QLocale::ShortFormat));
    time_ = panel("time", QString(), 900, 900, 0, true,
                  locale.toString(QTime(23, 59, 59), QLocale::ShortFormat));

    // The date and time panels keep themselves up to date.
    auto tick = [this] {
        // The text is set only when it differs, so the date label is not touched every second for
        // a value that changes once a day.
        const QLocale l;
        const QString d = l.toString(QDate::currentDate(), QLocale::ShortFormat);
        const QString t = l.toString(QTime::currentTime(), QLocale::ShortFormat);
        if (date_->text() != d)
            date_->setText(d);
        if (time_->text() != t)
            time_->setText(t);
    };
    // Fills both panels at once; the timer would leave them empty for the first second.
    tick();
    auto* clock = new QTimer(this);
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, tick);
    clock->start();
}

void frmMain::applyPlacement()
{
    // Each value applies on its own; one that is not a number is skipped.
    QRect g = geometry();
    double v = 0;
    // Left and top may be negative, as they are on a screen to the left of or above the main one.
    // Width and height below have to be positive. The default of 1000 twips is about 67 pixels at
    // 96 dpi.
    if (placementValue(QStringLiteral("MainLeft"), 1000, v))
        g.moveLeft(TwipsToPixels(this, v));
    if (placementValue(QStringLiteral("MainTop"), 1000, v))
        g.moveTop(TwipsToPixels(this, v));
    if (placementValue(QStringLiteral("MainWidth"), 6500, v) && v > 0)
        g.setWidth(TwipsToPixels(this, v));
    if (placementValue(QStringLiteral("MainHeight"), 6500, v) && v > 0)
        g.setHeight(TwipsToPixels(this, v));
    // The stored place may belong to a screen that is no longer there, so it goes through OnScreen
    // before use.
    setGeometry(OnScreen(this, g));
    // The window starts maximized, and the geometry just set is what it returns to when restored.
    // unload reads that same normal geometry back.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Commands are looked up at each use, so they may be registered after the menus are built; a name
// without one is silently ignored. Exceptions have to end here, since Qt does not support them
// passing through its event loop. The procedure text only tells the error box where the call came
// from.
void frmMain::runCommand(const QString& item, const QString& procedure)
{
    const auto c = Features().Command(item);
    if (!c)
        return;
    try {
        c();
    } catch (const std::exception& e) {
        ShowErrorBox(procedure, QStringLiteral("Form frmMain"), 5, QString::fromUtf8(e.what()));
    }
}

// The key is translated into a menu item, so "log" runs mnu_amendment. The command is run directly
// instead of triggering the action, which lets an error box name the toolbar as its source. An
// unknown key does nothing.
void frmMain::ToolbarButtonClick(const QString& key)
{
    for (const ToolbarButton& b : ToolbarButtons()) {
        if (key != QLatin1String(b.key))
            continue;
        const QString item = QLatin1String(b.item);
        QAction* a = menuAction(item);
        // A button whose menu item the user's rights disable does nothing.
        if (a && a->isEnabled())
            runCommand(item, QStringLiteral("Toolbar1_ButtonClick"));
        return;
    }
}

// Counts hidden rows too, whereas shortcutItem passes over them.
bool frmMain::isMenuShortcut(const QKeySequence& keys)
{
    for (const MenuItem& m : MenuTree())
        if (*m.shortcut && QKeySequence(QLatin1String(m.shortcut)) == keys)
            return true;
    return false;
}

QAction* frmMain::shortcutItem(const QKeyEvent* key) const
{
    // A modifier pressed alone, or a key Qt cannot name, is no shortcut; leaving here spares the
    // walk through the table for these frequent events.
    const int k = key->key();
    if (k == 0 || k == Qt::Key_unknown || k == Qt::Key_Control || k == Qt::Key_Shift || k == Qt::Key_Alt
        || k == Qt::Key_Meta)
        return nullptr;
    // Key and modifiers are compared as one, so Ctrl+Q finds mnuDatafrmQualityProcedures while a
    // plain Q finds nothing. The hidden flag tested below is the one in the table, not the present
    // visibility of the action, and the action returned may be disabled.
    const QKeySequence typed(key->keyCombination());
    for (const MenuItem& m : MenuTree()) {
        if (!*m.shortcut || m.hidden)
            continue;
        if (QKeySequence(QLatin1String(m.shortcut)) == typed)
            return menuAction(QLatin1String(m.name));
    }
    return nullptr;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Everything but these two key events on a widget passes untouched; the casts below depend on
    // both tests.
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QAction* item = shortcutItem(key);
    if (!item)
        return QMainWindow::eventFilter(watched, event);
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    // Document windows count as this window, because window() climbs to the top level. Qt first
    // sends ShortcutOverride, asking whether the focused box wants the key. Ignoring it and
    // returning true keeps the box from claiming it, so the menu shortcut fires. With a disabled
    // item no shortcut fires and a KeyPress follows, which is swallowed below.
    if (window == this) {
        // A box that would use the key itself (Ctrl+U erases a line, Ctrl+W a
        // word) leaves it to the menu; an item the user's rights disable
        // leaves the box untouched too.
        if (type == QEvent::ShortcutOverride) {
            event->ignore();
            return true;
        }
        event->accept();
        return true;
    }
    // Another window, a modal dialog as a rule: only help is at hand there,
    // and the other keys of the menu leave its boxes as they are.
    if (type != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    event->accept();
    // A menu shortcut works only while its own window is active, so F1 pressed in a dialog is run
    // from here. The return below swallows the key in either case: Ctrl+S in a dialog's box, for
    // example, has no effect.
    if (item->objectName() == QLatin1String("mnuHelpContents") && item->isEnabled())
        runCommand(item->objectName(), QStringLiteral("mnuHelpContents_Click"));
    return true;
}

void frmMain::connectBuiltIns()
{
    // Bound to toggled rather than triggered, so a change of the tick made by code moves the bar
    // as well. buildMenus has already set the tick by now, and both bars start out shown.
    connect(menuAction(QStringLiteral("mnuViewToolbar")), &QAction::toggled, this,
            [this](bool on) { Toolbar1->setVisible(on); });
    connect(menuAction(QStringLiteral("mnuViewStatusBar")), &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });
    connect(menuAction(QStringLiteral("mnuWindowCascade")), &QAction::triggered, this, &frmMain::cascade);
    // The argument is the direction in which the windows follow one another, hence Vertical for
    // Tile Horizontal and Horizontal for Tile Vertical.
    connect(menuAction(QStringLiteral("mnuWindowTileHorizontal")), &QAction::triggered, this,
            [this] { tile(Qt::Vertical); });
    connect(menuAction(QStringLiteral("mnuWindowTileVertical")), &QAction::triggered, this,
            [this] { tile(Qt::Horizontal); });
    connect(menuAction(QStringLiteral("mnuWindowArrangeIcons")), &QAction::triggered, this,
            &frmMain::arrangeIcons);
    // Goes through close, so leaving by the menu meets the same questions and the same saving as
    // closing the window.
    connect(menuAction(QStringLiteral("mnuFileExit")), &QAction::triggered, this, &QWidget::close);
    connect(menuAction(QStringLiteral("mnuFilePrint")), &QAction::triggered, this,
            [] { platform::prompter().PrinterSetup(); });
}

// Takes out the entries of the last opening and adds one per visible window. windowEntries_ holds
// just these, so the fixed items of the menu stay in place.
void frmMain::fillWindowMenu()
{
    QMenu* m = menu(QStringLiteral("mnuWindow"));
    for (QAction* a : windowEntries_) {
        m->removeAction(a);
        a->deleteLater();
    }
    windowEntries_.clear();
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        if (!w->isVisible())
            continue;
        // The separator is added with the first visible window and kept in the same list, so it
        // disappears along with the entries.
        if (n == 0)
            windowEntries_.push_back(m->addSeparator());
        // The number is filled in before the title, so a "%1" inside a title is not taken for a
        // place to fill. It also serves as the entry's key: the third window answers to 3, while
        // the tenth, shown as 10, shares the key 1 with the first.
        ++n;
        // A title's own "&" (a document "Calibration & maintenance") is shown,
        // not taken as the entry's key.
        QAction* a = m->addAction(QStringLiteral("&%1 %2").arg(n).arg(QString(w->windowTitle()).replace(
            QLatin1Char('&'), QStringLiteral("&&"))));
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        // The window may be gone by the time the entry is chosen; the QPointer is then null and
        // the click does nothing.
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
            if (w)
                mdi_->setActiveSubWindow(w);
        });
        windowEntries_.push_back(a);
    }
}

// Tile Horizontal stacks the windows one above the other; Tile Vertical
// puts them side by side (app/ui/arrange.h says how).
void frmMain::tile(Qt::Orientation sequence)
{
    // Hidden and minimized windows are left out. Windows of fixed size are handed over separately,
    // because they cannot be stretched to fill a tile.
    QList<QMdiSubWindow*> fixed;
    QList<QMdiSubWindow*> sizable;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isVisible() || w->isMinimized())
            continue;
        // Restored first, since a maximized window fills the area and would cover the tiles.
        if (w->isMaximized())
            w->showNormal();
        (HasFixedSize(w) ? fixed : sizable) << w;
    }
    TileWindows(mdi_->viewport()->rect(), fixed, sizable, sequence == Qt::Vertical);
}

// Cascade: every window whole in the area at its size, a resizable one at
// least at its usable size, the captions behind in sight.
void frmMain::cascade()
{
    const QRect area = mdi_->viewport()->rect();
    // Without any room there is no place to compute, so the windows are left alone, maximized ones
    // included.
    if (area.isEmpty())
        return;
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isVisible() || w->isMinimized())
            continue;
        if (w->isMaximized())
            w->showNormal();
        windows << w;
    }
    CascadeWindows(area, windows);
}

// Lines the minimized windows up from the bottom left, starting a new row above when one is full.
// In an area of 500 by 400 with windows of 160 by 30, three stand at x 0, 160 and 320 with y 370.
// The fourth would end at 640, so it goes to x 0, y 340.
void frmMain::arrangeIcons()
{
    const QRect area = mdi_->viewport()->rect();
    int x = 0;
    int y = area.height();
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isVisible() || !w->isMinimized())
            continue;
        const QSize s = w->size();
        // The test for x > 0 lets a window wider than the area take the start of a row instead of
        // leaving an empty row below it.
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= s.height();
        }
        w->move(x, y - s.height());
        x += s.width();
    }
}

// Returns true when the window may go on closing; closeEvent still has to close the documents
// after that. It asks different questions while a publish run is going, when changes wait to be
// published, and otherwise.
bool frmMain::CloseRequest(CloseReason reason)
{
    if (publish::PublishRun.PublishInProgress) {
        // Yes means staying here, the reverse of the question after it. Quitting during a run
        // therefore takes a No and then a Yes.
        if (Confirm(platform::AppTitle() + QStringLiteral(" is busy"),
                    QStringLiteral("Please wait for all processes to finish before quitting.\r\n"
                                   "Click Yes to return to VORN.")))
            return false;
        if (!Confirm(QStringLiteral("WARNING"),
                     platform::AppTitle()
                         + QStringLiteral(" is still busy.  If you quit the program now, your "
                                          "published system may not function properly.\r\n"
                                          "This option should only be used as a last resort.\r\n"
                                          "Do you want to continue?")))
            return false;
        // Ends the program without the normal path through unload. Should control come back, false
        // keeps the window open.
        EndProgram(0);
        return false;
    }
    const QString title = QStringLiteral("Log out of Quality System");
    // Only a user who may publish is offered to publish on the way out.
    if (vrn_users::AccessFlags.uPublishQualitySystem && publish::NeedToPublish()) {
        // Yes leaves without publishing; No publishes first and then leaves as well, so both
        // answers end in true. A publish run that throws does not hold up the exit.
        if (!Confirm(title, QStringLiteral("Some parts of the Quality System have changed.  To "
                                           "ensure that the published system is kept up to date, "
                                           "you need to publish the Quality System before "
                                           "exiting.\r\nDo you want to exit the Quality System "
                                           "without publishing?"))) {
            if (const auto publishNow = Features().Command(QStringLiteral("mnu_pubqs"))) {
                try {
                    publishNow();
                } catch (const std::exception&) {
                }
            }
        }
        UnloadUpdateForm();
        return true;
    }
    if (reason == CloseReason::Other)
        return Confirm(title, QStringLiteral("VORN is still running.\r\nDo you want to log out now?"));
    return Confirm(title, QStringLiteral("Are you sure you want to close VORN?"));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // After unload has run, the questions are answered and the state is saved, so a further close
    // event is accepted at once.
    if (unloaded_) {
        event->accept();
        return;
    }
    // The end of the desktop session is tested first. A spontaneous event comes from the window
    // system, such as the title bar's close button; a call of close(), as from mnuFileExit, is not
    // spontaneous. CloseRequest words its question differently for Other alone.
    const CloseReason reason = qApp->isSavingSession()
                                   ? CloseReason::Other
                                   : (event->spontaneous() ? CloseReason::User : CloseReason::Program);
    if (!CloseRequest(reason)) {
        event->ignore();
        return;
    }
    // Every document window may still refuse to close.
    mdi_->closeAllSubWindows();
    // A document window that refused is still visible and stops the close. Those that agreed are
    // already closed by then, and the next attempt asks the questions again.
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (w->isVisible()) {
            event->ignore();
            return;
        }
    }
    unload();
    event->accept();
}

// Saves the placement and the last user, then closes the database. It runs after the documents
// have closed, so they can still use the connection while closing.
void frmMain::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    if (Startup.DebugMode)
        WriteDebugLog(QStringLiteral("frmMain"), QStringLiteral("UnLoaded"));
    // A minimized window gives no useful placement, so the values stored earlier are left as they
    // are.
    if (!isMinimized()) {
        // For a maximized window geometry() would give the filled screen, and restoring it next
        // time would change nothing visible. The normal geometry is stored instead, or the current
        // one if Qt has no valid normal one.
        QRect g = (isMaximized() || isFullScreen()) ? normalGeometry() : geometry();
        if (!g.isValid())
            g = geometry();
        saveSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft"), twipsText(this, g.x()));
        saveSetting(QStringLiteral("Settings"), QStringLiteral("MainTop"), twipsText(this, g.y()));
        saveSetting(QStringLiteral("Settings"), QStringLiteral("MainWidth"), twipsText(this, g.width()));
        saveSetting(QStringLiteral("Settings"), QStringLiteral("MainHeight"), twipsText(this, g.height()));
    }
    saveSetting(QStringLiteral("User"), QStringLiteral("LastLogged"), Session.CurrentUserName);
    // The program is on its way out, so a connection that fails to close must not keep the window
    // from closing.
    try {
        if (dba::DBAConnection)
            dba::DBAConnection->Close();
    } catch (const std::exception&) {
    }
    UnloadUpdateForm();
}

// Takes pairs of item name and enabled state and applies them in order; names without an action
// are skipped. Toolbar buttons follow through the signal connected in buildToolbar.
void ApplyMenuRights(const std::vector<std::pair<QString, bool>>& items)
{
    frmMain* w = frmMain::instance();
    // Rights may be set before the main window exists. The constructor records the new window in
    // current(), so instance() finds it later; it is not shown here.
    if (!w)
        w = new frmMain();
    for (const auto& [name, enabled] : items) {
        if (QAction* a = w->menuAction(name))
            a->setEnabled(enabled);
        // The status scan repairs rows of every user, which only a user
        // manager may do: its submenu is shown to whoever may repair what a
        // publish run notes, and to no one else.
        if (name == QLatin1String("mnu_users"))
            if (QAction* scan = w->menuAction(QStringLiteral("mnuStatusCheck"))) {
                scan->setVisible(enabled);
                scan->setEnabled(enabled);
            }
    }
}

} // namespace vrn_main
