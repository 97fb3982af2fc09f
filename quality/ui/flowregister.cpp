/*
 * Registers the flow-chart pages with the shell and installs the Flow tab's hooks.
 */
#include "quality/ui/flowregister.h"

#include "pages/flowchart.h"
#include "quality/ui/flowtab.h"

namespace vrn_quality {

void RegisterFlowCharts(vrn_main::Registry& registry)
{
    vrn_pages::RegisterFlowChartPages(registry);
    InstallFlowTab();
}

} // namespace vrn_quality
