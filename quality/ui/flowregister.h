#pragma once
// The flow charts' part of the shell: their publish-run steps and the
// preparation of their images at start-up.
namespace vrn_main {
class Registry;
}

namespace vrn_quality {

void RegisterFlowCharts(vrn_main::Registry& registry);

} // namespace vrn_quality
