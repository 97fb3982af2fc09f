#pragma once
// The quality processes' part of the program: the process commands.
#include "core/registry.h"

namespace vrn_quality {

void Register(vrn_main::Registry& registry);

} // namespace vrn_quality
