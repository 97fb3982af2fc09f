#pragma once
// Attaches the Tools > Purpose commands to the shell.
#include "core/registry.h"

namespace vrn_quality {

void RegisterPurposes(vrn_main::Registry& registry);

} // namespace vrn_quality
