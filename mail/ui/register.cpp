#include "mail/ui/register.h"

#include "core/services.h"
#include "mail/notifier.h"
#include "mail/queue.h"
#include "mail/smtp.h"
#include "platform/clock.h"
#include "publish/run.h"

#include <QCoreApplication>

namespace vrn_mail {

void Register(vrn_main::Registry& registry)
{
    static MailNotifier notifier;
    vrn_main::InstallNotifier(&notifier);

    // One client for the program's run, owned by the application object.
    if (!CurrentSmtpClient())
        InstallSmtpClient(new SmtpClient(QCoreApplication::instance()));

    // The unattended run ends the program when it returns. Its own mail has
    // ended by then; a conversation started some other way gets the same
    // limit, and no more.
    std::function<int()> publish = registry.UnattendedPublish();
    registry.SetUnattendedPublish([publish] {
        const int status = publish ? publish() : 0;
        SmtpClient* client = CurrentSmtpClient();
        if (client && client->Busy()) {
            const MailLimits limits;
            client->EndBy(platform::SteadyMs() + limits.runMs, RunLimitCause(limits.runMs));
            if (!client->WaitForFinished())
                return status == 0 ? publish::PublishedWithErrors : status;
        }
        return status;
    });
}

} // namespace vrn_mail
