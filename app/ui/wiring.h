#pragma once
// The one place where the program is wired together: the services (boxes and
// dialogs, status and progress, the browser window), the features'
// registration in order, the shell's own commands, and the start-up hooks of
// the windows.
#include "app/startup.h"

namespace vrn_main {

// Installs the on-screen services and registers every feature and the shell's
// own commands. Call once the application object exists, before Main.
void InstallUiServices();

// Fills the hooks of the first-run wizard, the login and the main window.
void SetUiStartupHooks(StartupHooks& hooks);

} // namespace vrn_main
