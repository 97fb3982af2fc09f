#pragma once
// What the windows contribute to the start of the program: the on-screen
// prompter and status, the login, and the main window.
#include "app/startup.h"

namespace vrn_main {

// Message boxes and file dialogs as real dialogs, status and progress on
// screen, the menu rights applied to the main window, and the main window's
// commands that exist so far. Call once the application object exists, before Main.
void InstallUiServices();

// Fills the hooks of the first-run wizard, the login, the main window and the publish run.
void SetUiStartupHooks(StartupHooks& hooks);

} // namespace vrn_main
