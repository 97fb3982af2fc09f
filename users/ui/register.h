#pragma once
// Attaches the users feature to the program's shell.
#include "core/registry.h"

namespace vrn_users {

void Register(vrn_main::Registry& registry);

} // namespace vrn_users
