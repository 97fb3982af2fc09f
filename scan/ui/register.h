#pragma once
// The status scan on the main window: the wizard and the status report.
#include "core/registry.h"

namespace vrn_scan {

void Register(vrn_main::Registry& registry);

} // namespace vrn_scan
