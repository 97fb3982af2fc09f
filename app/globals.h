#pragma once
// The program-wide state that the login and start-up set and every part reads.
#include "data/systemsettings.h"

#include <QString>

namespace vrn_main {

// Login name of the signed-in user; empty before login and in a "/p" run.
extern QString CurrentUserName;
extern QString CurrentUserFullName;
// The settings row [ID] 1, loaded at start-up.
extern dba::SystemSettingsRecord SysSettings;

} // namespace vrn_main
