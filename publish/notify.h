#pragma once
// The notices a publish run queues and sends. The mail module installs its
// implementation; until one is installed the run queues and sends nothing.
namespace publish {

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void NotifyOverDueAudits() = 0;
    virtual void NotifyOutstandingQPApprovals() = 0;
    virtual void NotifyOutstandingDocApprovals() = 0;
    // Sends the whole queue with the configured mail system.
    virtual void SendEmail() = 0;
};

// Installs the notifier (not owned); nullptr removes it.
void SetNotifier(Notifier* notifier);
Notifier* CurrentNotifier();

} // namespace publish
