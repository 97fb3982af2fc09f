/*
 * Hands each notifier call on to the namespace's free function of the same name.
 */
#include "mail/notifier.h"

#include "mail/notices.h"
#include "mail/queue.h"

namespace vrn_mail {

// Unqualified, the name would find this member first and call itself without end.
void MailNotifier::NotifyOverDueAudits() { vrn_mail::NotifyOverDueAudits(); }
void MailNotifier::NotifyOutstandingQPApprovals() { vrn_mail::NotifyOutstandingQPApprovals(); }
void MailNotifier::NotifyOutstandingDocApprovals() { vrn_mail::NotifyOutstandingDocApprovals(); }
// Without the argument the overload taking none would run with default limits.
void MailNotifier::SendEmail() { vrn_mail::SendEmail(limits_); }
void MailNotifier::NotifyFormsUpdate(const dba::UpdatesRecord& entry) { vrn_mail::NotifyFormsUpdate(entry); }

} // namespace vrn_mail
