/*
 * Holds the status view, browser target and notifier in one struct that lives as long as the
 * program, and swaps each with an exchange that stores the new one and returns the old. The
 * prompter and the clock are kept by the platform layer, to which their calls are passed on.
 */
#include "core/services.h"

namespace vrn_main {

namespace {
struct Installed {
    StatusView* status = nullptr;
    BrowserTarget browser;
    Notifier* notifier = nullptr;
};
Installed& installed()
{
    static Installed s;
    return s;
}
} // namespace

std::unique_ptr<platform::Prompter> InstallPrompter(std::unique_ptr<platform::Prompter> prompter)
{
    return platform::setPrompter(std::move(prompter));
}

StatusView* InstallStatusView(StatusView* view) { return std::exchange(installed().status, view); }

BrowserTarget InstallBrowser(BrowserTarget show)
{
    return std::exchange(installed().browser, std::move(show));
}

Notifier* InstallNotifier(Notifier* notifier) { return std::exchange(installed().notifier, notifier); }

platform::Clock InstallClock(platform::Clock clock) { return platform::setClock(std::move(clock)); }

StatusView* CurrentStatusView() { return installed().status; }
const BrowserTarget& CurrentBrowser() { return installed().browser; }
Notifier* CurrentNotifier() { return installed().notifier; }

void ResetServices()
{
    // Clearing the struct alone would leave the prompter and the clock as they were installed.
    platform::setPrompter(std::make_unique<platform::ConsolePrompter>());
    installed() = {};
    platform::setClock({});
}

} // namespace vrn_main
