#pragma once
// Meetings and actions on the main window: the meeting commands, the meeting
// wizard and the publish run's meeting and action pages.
#include "core/registry.h"

namespace vrn_meetings {

void Register(vrn_main::Registry& registry);

} // namespace vrn_meetings
