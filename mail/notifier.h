#pragma once
// The mail feature's side of the publish run's notice step.
#include "core/services.h"
#include "mail/mailrun.h"

namespace vrn_mail {

class MailNotifier : public vrn_main::Notifier {
public:
    // The limits of the mail it sends: the program's own unless a test
    // shortens them.
    explicit MailNotifier(const MailLimits& limits = MailLimits()) : limits_(limits) {}
    void NotifyOverDueAudits() override;
    void NotifyOutstandingQPApprovals() override;
    void NotifyOutstandingDocApprovals() override;
    void SendEmail() override;
    void NotifyFormsUpdate(const dba::UpdatesRecord& entry) override;

private:
    MailLimits limits_;
};

} // namespace vrn_mail
