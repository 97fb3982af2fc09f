#pragma once
// The mail feature's side of the publish run's notice step.
#include "core/services.h"

namespace vrn_mail {

class MailNotifier : public vrn_main::Notifier {
public:
    void NotifyOverDueAudits() override;
    void NotifyOutstandingQPApprovals() override;
    void NotifyOutstandingDocApprovals() override;
    void SendEmail() override;
    void NotifyFormsUpdate(const dba::UpdatesRecord& entry) override;
};

} // namespace vrn_mail
