/*
 * Hands the shell's registry callbacks for two menu commands, a startup step and the unattended
 * publish; none of them runs here.
 */
#include "publish/ui/register.h"

#include "publish/page.h"
#include "publish/run.h"
#include "publish/ui/frmPublish.h"
#include "publish/ui/frmSQL.h"

#include <QApplication>

namespace publish {

void Register(vrn_main::Registry& registry)
{
    // The active window is looked up at each call, not at registration.
    registry.SetCommand(QStringLiteral("mnu_pubqs"), [] { PublishSystem(QApplication::activeWindow()); });
    registry.SetCommand(QStringLiteral("mnuQueries"), [] { ShowSQLReports(); });
    registry.AddStartupStep(vrn_main::StartupStep::InitPublishing, [] { HTML_Init(); });
    registry.SetUnattendedPublish([] { return PublishFromCommandLine(); });
}

} // namespace publish
