#pragma once
// What the features attach to the program's shell. Each feature folder offers
// one registration function (`<feature>::Register(Registry&)`) that the
// program's wiring calls in order; the shell then finds here the commands of
// its menu items and toolbar buttons, the start-up steps, and the writers of
// the publish run's sections.
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace vrn_main {

// The places in the start-up sequence where features add work.
enum class StartupStep {
    InitPublishing,      // before the "/p" run or the login: page icons, refresh
    AfterLogin,          // right after a successful login
    InitFlowChartImages, // before the main window shows
};

class Registry {
public:
    // The command of a menu item, by the item's name; toolbar buttons run the
    // command of their item. A later call replaces it; an empty one removes it.
    void SetCommand(const QString& item, std::function<void()> command);
    // Empty when the item has no command.
    std::function<void()> Command(const QString& item) const;
    // The names of the items that have a command, in order of name.
    std::vector<QString> CommandItems() const;

    // The writer of one step of the publish run, by the step's caption
    // ("Quality Processes", "Audit plan", ...). A later call replaces it.
    void SetPublishStep(const QString& caption, std::function<void()> write);
    std::function<void()> PublishStep(const QString& caption) const;
    std::vector<QString> PublishStepCaptions() const;

    // Work at one place of the start-up sequence, run in the order added.
    void AddStartupStep(StartupStep step, std::function<void()> run);
    void RunStartupSteps(StartupStep step) const;

    // The unattended publish run of "/p": returns the program's exit status.
    void SetUnattendedPublish(std::function<int()> run);
    const std::function<int()>& UnattendedPublish() const { return unattendedPublish_; }

    // Forgets everything registered (tests).
    void Clear();

private:
    std::map<QString, std::function<void()>> commands_;
    std::map<QString, std::function<void()>> publishSteps_;
    std::multimap<StartupStep, std::function<void()>> startupSteps_;
    std::function<int()> unattendedPublish_;
};

// The one registry of the program.
Registry& Features();

} // namespace vrn_main
