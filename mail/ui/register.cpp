#include "mail/ui/register.h"

#include "core/services.h"
#include "mail/notifier.h"
#include "mail/smtp.h"

#include <QCoreApplication>

namespace vrn_mail {

namespace {
// Long enough for every reply wait of a conversation to run out.
constexpr int UnattendedMailLimitMs = 60 * 60 * 1000;
} // namespace

void Register(vrn_main::Registry& registry)
{
    static MailNotifier notifier;
    vrn_main::InstallNotifier(&notifier);

    // One client for the program's run, owned by the application object.
    if (!CurrentSmtpClient())
        InstallSmtpClient(new SmtpClient(QCoreApplication::instance()));

    // The unattended run ends the program when it returns, so it first lets
    // the SMTP conversation it started finish or time out.
    std::function<int()> publish = registry.UnattendedPublish();
    registry.SetUnattendedPublish([publish] {
        const int status = publish ? publish() : 0;
        SmtpClient* client = CurrentSmtpClient();
        if (client && !client->WaitForFinished(UnattendedMailLimitMs))
            return 1;
        return status;
    });
}

} // namespace vrn_mail
