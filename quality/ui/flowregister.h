#pragma once
// The flow charts' part of the shell: their publish-run steps, the
// preparation of their images at start-up and the Flow tab of the process
// editor.
namespace vrn_main {
class Registry;
}

namespace vrn_quality {

void RegisterFlowCharts(vrn_main::Registry& registry);

} // namespace vrn_quality
