#pragma once
// Attaches the mail feature to the program's shell: the publish run's notices
// and the SMTP client that the main window hosts.
#include "core/registry.h"

namespace vrn_mail {

void Register(vrn_main::Registry& registry);

} // namespace vrn_mail
