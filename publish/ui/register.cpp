#include "publish/ui/register.h"

#include "publish/page.h"
#include "publish/run.h"
#include "publish/ui/frmPublish.h"

#include <QApplication>

namespace publish {

void Register(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_pubqs"), [] { PublishSystem(QApplication::activeWindow()); });
    registry.AddStartupStep(vrn_main::StartupStep::InitPublishing, [] { HTML_Init(); });
    registry.SetUnattendedPublish([] { return PublishFromCommandLine(); });
}

} // namespace publish
