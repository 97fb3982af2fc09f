#pragma once
// Attaches the publishing engine to the program's shell.
#include "core/registry.h"

namespace publish {

void Register(vrn_main::Registry& registry);

} // namespace publish
