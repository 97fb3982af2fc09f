#include "quality/ui/flowregister.h"

#include "pages/flowchart.h"

namespace vrn_quality {

void RegisterFlowCharts(vrn_main::Registry& registry)
{
    vrn_pages::RegisterFlowChartPages(registry);
}

} // namespace vrn_quality
