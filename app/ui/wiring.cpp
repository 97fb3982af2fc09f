/*
 * Joins the features to one another and to the main window. InstallUiServices puts the on-screen
 * services in place, lets the features register with the shared registry, and then hands over
 * small functions that lead from the audits and the completion list into meetings and quality.
 * SetUiStartupHooks fills the hooks by which the start-up runs the wizard, the login and the main
 * window. The window hooks share one frmMain, reached through mainWindow, which makes it on first
 * need.
 */
#include "app/ui/wiring.h"

#include "app/database.h"
#include "app/login.h"
#include "app/ui/contexthelp.h"
#include "core/ui/windowfit.h"
#include "app/ui/frmAbout.h"
#include "app/ui/frmBrowser.h"
#include "app/ui/frmLogin.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmOptions.h"
#include "app/ui/statusview.h"
#include "app/ui/wizStartup.h"
#include "audits/issuepages.h"
#include "audits/ui/frmAuditIssue.h"
#include "audits/ui/register.h"
#include "changes/ui/frmApprovalList.h"
#include "changes/ui/ownership.h"
#include "changes/ui/register.h"
#include "core/registry.h"
#include "core/services.h"
#include "mail/ui/register.h"
#include "meetings/pages.h"
#include "meetings/ui/actions.h"
#include "meetings/ui/register.h"
#include "pages/ui/register.h"
#include "platform/ui/qt_prompter.h"
#include "publish/ui/register.h"
#include "data/qualityprocedures.h"
#include "quality/ui/docregister.h"
#include "quality/ui/documents.h"
#include "quality/ui/flowregister.h"
#include "quality/ui/process.h"
#include "quality/ui/purposeregister.h"
#include "quality/ui/register.h"
#include "quality/ui/treeregister.h"
#include "scan/ui/register.h"
#include "users/ui/frmEditList.h"
#include "users/ui/register.h"

#include <QLabel>

namespace vrn_main {

namespace {
// The main window as the login left it; loaded with the signed-in user's
// rights when nothing loaded it yet.
frmMain* mainWindow()
{
    // SetMenuRights may leave a window behind it, so the instance is asked for a second time
    // before one is made here.
    if (!frmMain::instance())
        SetMenuRights();
    if (!frmMain::instance())
        new frmMain();
    // The pointer from new is not kept: the instance is read back, and the hooks below use it
    // without a null test, so frmMain has to be known to instance() once it is constructed.
    return frmMain::instance();
}
} // namespace

void InstallUiServices()
{
    InstallPrompter(std::make_unique<platform::QtPrompter>());
    InstallQtStatusView();
    InstallBrowserHook();
    InstallWindowHabits();
    SetMenuRightsTarget(ApplyMenuRights);

    // The features, lowest first; a later one may replace an earlier one's command.
    Registry& features = Features();
    vrn_users::Register(features);
    publish::Register(features);
    vrn_mail::Register(features);
    vrn_pages::Register(features);
    vrn_changes::Register(features);
    vrn_quality::Register(features);
    vrn_quality::RegisterDocumentsAndForms(features);
    vrn_quality::RegisterTreeAndImport(features);
    vrn_quality::RegisterFlowCharts(features);
    vrn_quality::RegisterPurposes(features);
    vrn_audits::Register(features);
    vrn_meetings::Register(features);
    vrn_scan::Register(features);
    // The actions of an audit issue are the meetings' actions.
    vrn_audits::ActionHooks().fill = [](qint32 auditId, qint32 issueId, QTreeWidget* list) {
        // The last argument is settled here and not by the caller. EditAction likewise gets true
        // when reached from an audit issue and false from the completion list.
        vrn_meetings::FillActionList(auditId, issueId, list, true);
    };
    vrn_audits::ActionHooks().edit = [](qint32 actionId, bool isNew) { vrn_meetings::EditAction(actionId, isNew, true); };
    vrn_audits::IssueActionRow() = [](const dba::Actions_IJ_GroupsRecord& action, const QString& pagePath) {
        return vrn_meetings::HTML_ActionPoint(action, pagePath, false);
    };
    // The completion list opens processes, documents and actions and completes actions.
    vrn_changes::CompletionHooks& completion = vrn_changes::ApprovalListHooks();
    // Picks the overload of FillActionList that goes by person; the audit issue above uses the one
    // that goes by audit and issue.
    completion.fillActions = [](QTreeWidget* list, const QString& person) { vrn_meetings::FillActionList(list, person); };
    completion.completeAction = [](qint32 actionId) { return vrn_meetings::CompleteAction(actionId); };
    completion.editAction = [](qint32 actionId) { vrn_meetings::EditAction(actionId, false, false); };
    completion.openDocument = [](qint32 documentId) { vrn_quality::OpenDocumentForm(documentId, false); };
    // The list knows only the id, while the procedure form takes a whole record, so the record is
    // read first with just its ID filled in. A process that cannot be read opens nothing.
    completion.openProcess = [](qint32 processId) {
        dba::QualityProceduresRecord p;
        p.ID = processId;
        if (dba::GetQualityProcedures(p))
            vrn_quality::OpenProcedureForm(p, false);
    };

    // The shell's own commands.
    features.SetCommand(QStringLiteral("mnuChangeDatabase"), [] { ChangeDatabase(); });
    // The window is looked up when the command runs. Captured here, the pointer would be the one
    // of start-up, before the login has made the window.
    features.SetCommand(QStringLiteral("mnuToolsOptions"), [] { ShowOptions(frmMain::instance()); });
    vrn_users::SetMenuRightsHook([] { SetMenuRights(); });
    vrn_changes::SetEditListHook([](int kind) { return vrn_users::EditList(kind); });
    features.SetCommand(QStringLiteral("mnuHelpAbout"), [] { ShowAbout(frmMain::instance()); });
    features.SetCommand(QStringLiteral("mnuHelpContents"), [] { ShowContextHelp(); });
    features.SetCommand(QStringLiteral("mnuHelpSearchForHelpOn"), [] { ShowHelpIndex(); });
}

// The functions capture nothing, so they may be kept and called long after this call has returned.
void SetUiStartupHooks(StartupHooks& hooks)
{
    hooks.runFirstRunWizard = [] { return RunFirstRunWizard(); };
    // The window is made only after a successful login, because the rights applied to it are those
    // of the signed-in user.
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
    hooks.showMainWindow = [] {
        frmMain* w = mainWindow();
        // Maximised, whatever the windows shown before it (the first-run
        // wizard, the login, the password change) left of its state.
        w->showMaximized();
        // Showing a window promises neither that it lies on top nor that it has the keyboard, so
        // both are asked for.
        w->raise();
        w->activateWindow();
    };
}

} // namespace vrn_main
