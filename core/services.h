#pragma once
// The services every part of the program reaches without knowing who provides
// them: boxes and dialogs (the prompter), status and progress, the browser
// window, the mail notices of a publish run, and the clock. The program's
// wiring installs the real ones once; tests install their fakes the same way.
// Every Install call returns what it replaced, so a test can put it back.
#include "platform/clock.h"
#include "platform/prompter.h"

#include <QString>
#include <functional>
#include <memory>

namespace dba {
struct UpdatesRecord;
}

namespace vrn_main {

// Where status and progress go: the main window and the progress window, or
// nothing in a run without windows. A percent outside 0 to 100 leaves its bar
// as it is; each control should be written only when its value changes.
class StatusView {
public:
    virtual ~StatusView() = default;
    virtual void SetBusy(bool busy) = 0;
    virtual void ShowStatus(const QString& text, qint32 percent) = 0;
    virtual void ShowProgressWindow(const QString& title, const QString& text, qint32 overall,
                                    qint32 percent) = 0;
    virtual void HideProgressWindow() = 0;
    virtual void SetProgressCaption(const QString& text) = 0;
    virtual void SetProgressValue(qint32 value) = 0;
};

// The notices a publish run queues and sends. The mail feature provides them;
// while none is installed a run queues and sends nothing.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void NotifyOverDueAudits() = 0;
    virtual void NotifyOutstandingQPApprovals() = 0;
    virtual void NotifyOutstandingDocApprovals() = 0;
    // Sends the whole queue with the configured mail system.
    virtual void SendEmail() = 0;
    // Queues the notice to a form's owners of the form's new version, the
    // amendment-log row that recorded it.
    virtual void NotifyFormsUpdate(const dba::UpdatesRecord& entry) = 0;
};

// Shows a page or file in the program's browser window.
using BrowserTarget = std::function<void(const QString& address)>;

// Boxes and dialogs; until one is installed they go to standard error.
std::unique_ptr<platform::Prompter> InstallPrompter(std::unique_ptr<platform::Prompter> prompter);
// Not owned; nullptr: status and progress go nowhere.
StatusView* InstallStatusView(StatusView* view);
// Empty: ShowInBrowser only sets the status text.
BrowserTarget InstallBrowser(BrowserTarget show);
// Not owned; nullptr: a publish run sends no notices.
Notifier* InstallNotifier(Notifier* notifier);
// Empty: the system clock.
platform::Clock InstallClock(platform::Clock clock);

// The installed services (the prompter is platform::prompter()).
StatusView* CurrentStatusView();
const BrowserTarget& CurrentBrowser();
Notifier* CurrentNotifier();

// Every service back to its neutral default: boxes to standard error, no
// status view, no browser, no notifier, the system clock.
void ResetServices();

} // namespace vrn_main
