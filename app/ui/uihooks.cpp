/*
 * Connects the user interface to code that reaches it through hooks. InstallUiServices registers
 * the prompter, the status view, the menu commands and the publish hooks, while SetUiStartupHooks
 * fills in the callbacks of the startup sequence. The login, title and show callbacks share
 * mainWindow(), so whichever comes first gets the window loaded.
 */
#include "app/ui/uihooks.h"

#include "app/database.h"
#include "app/login.h"
#include "app/ui/contexthelp.h"
#include "app/ui/frmAbout.h"
#include "app/ui/frmBrowser.h"
#include "app/ui/frmLogin.h"
#include "app/ui/frmMain.h"
#include "app/ui/statusview.h"
#include "app/ui/wizStartup.h"
#include "platform/ui/qt_prompter.h"
#include "publish/flags.h"
#include "publish/page.h"
#include "publish/run.h"
#include "publish/ui/frmPublish.h"

#include <QLabel>

namespace vrn_main {

namespace {
// The main window as the login left it; loaded with the signed-in user's
// rights when nothing loaded it yet.
frmMain* mainWindow()
{
    // The instance is tested again after SetMenuRights because that call may already have loaded
    // the window. The result of new is not kept, so this relies on the constructor registering
    // itself as the instance.
    if (!frmMain::instance())
        SetMenuRights();
    if (!frmMain::instance())
        new frmMain();
    return frmMain::instance();
}
} // namespace

void InstallUiServices()
{
    platform::InstallQtPrompter();
    InstallQtStatusView();
    SetMenuRightsTarget(ApplyMenuRights);
    frmMain::SetCommand(QStringLiteral("mnuChangeDatabase"), [] { ChangeDatabase(); });
    // The main window is looked up when the command runs, not here, so it need not exist yet.
    frmMain::SetCommand(QStringLiteral("mnu_pubqs"), [] { publish::PublishSystem(frmMain::instance()); });
    frmMain::SetCommand(QStringLiteral("mnuHelpAbout"), [] { ShowAbout(frmMain::instance()); });
    frmMain::SetCommand(QStringLiteral("mnuHelpContents"), [] { ShowContextHelp(); });
    frmMain::SetCommand(QStringLiteral("mnuHelpSearchForHelpOn"), [] { ShowHelpIndex(); });
    InstallBrowserHook();
    // The publish flag is likewise read afresh at each call.
    frmMain::SetPublishHooks({[] { return publish::PublishInProgress; },
                              [] { return publish::NeedToPublish(); },
                              [] { publish::PublishSystem(frmMain::instance()); }});
}

void SetUiStartupHooks(StartupHooks& hooks)
{
    hooks.runFirstRunWizard = [] { return RunFirstRunWizard(); };
    hooks.initPublishing = [] { publish::HTML_Init(); };
    hooks.publishAll = [] { return publish::PublishFromCommandLine(); };
    // When Login fails, the hook reports false without calling mainWindow().
    hooks.login = [] {
        if (!Login())
            return false;
        mainWindow();
        return true;
    };
    hooks.titleMainWindow = [](const QString& caption, const QString& userName) {
        frmMain* w = mainWindow();
        w->setWindowTitle(caption);
        w->userPanel()->setText(userName);
    };
    // show() alone would leave an already visible window behind others, hence the raise and
    // activation.
    hooks.showMainWindow = [] {
        frmMain* w = mainWindow();
        w->show();
        w->raise();
        w->activateWindow();
    };
}

} // namespace vrn_main
