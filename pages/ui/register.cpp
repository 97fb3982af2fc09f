/*
 * Binds the web view command to the process picked when it runs, and registers the publish steps.
 */
#include "pages/ui/register.h"

#include "core/registry.h"
#include "core/ui/pickers.h"
#include "pages/publishsteps.h"

namespace vrn_pages {

void Register(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_qpviewweb"), [] { ShowPublishedProcess(vrn_main::GetProcedureID()); });
    RegisterPublishSteps(registry);
}

} // namespace vrn_pages
