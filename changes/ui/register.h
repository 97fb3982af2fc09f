#pragma once
// Attaches change control (the amendment log, the completion list and the
// approval list page) to the program's shell.
#include "core/registry.h"

namespace vrn_changes {

void Register(vrn_main::Registry& registry);

} // namespace vrn_changes
