#pragma once
// The mail queue: every notice to a user is a row of [Notification Log].
// Producers queue through QEmail, which refuses a repeated notice and
// escalates it instead; SendEmail hands the pending rows to the mail system
// chosen in the settings row.
#include "data/notificationlog.h"
#include "mail/mailrun.h"

#include <QString>
#include <functional>
#include <set>
#include <vector>

namespace vrn_mail {

// The mail system of [Email System].
enum EmailSystem : qint16 { Outlook = 0, Mapi = 1, Smtp = 2, MemoPage = 3 };

// The message types of [MsgType].
enum NotificationType : qint16 {
    ProcessDueForApproval = 0,
    DocumentDueForApproval = 1,
    ProcessRevised = 2,
    DocumentRevised = 3,
    AuditsOverdue = 4,
    MeetingNotification = 5,
    CriticalLevelBreached = 6,
    GeneralNotification = 7,
    FormChanged = 8,
};

struct MailState {
    // Set by the first notice queued in the program's run; never cleared.
    bool MailPending = false;
};
extern MailState Mail;

// A row waits to be sent while it is not sent and has fewer than MaxAttempts
// attempts; every try that fails counts one.
constexpr qint16 MaxAttempts = 4;
QString PendingCriteria();
// The pending rows with a recipient, in the given order (empty: the table's).
std::vector<dba::NotificationLogRecord> PendingNotices(const QString& order = QString());
// Writes what a send changed of a row (`row` as read) to that row alone, by
// its [ID]; false after one message when it was not written.
bool WriteBack(const dba::NotificationLogRecord& row, const dba::NotificationLogRecord& sent);

// A sending's hold on the notices it hands over. The queue has more than one
// reader (a nightly run, a user's Publish, another computer's run): each
// marks a notice as its own under the database's write lock before it
// offers it, so that no two offer one notice at the same time. The mark is
// the row's [Attachment] text, which nothing else of a queued notice uses:
// "claimed by <sending> at <UTC time>", empty when no sending holds it.
// A sending renews its marks every minute; a mark not renewed for ten
// minutes was left by a sending that died (or was stopped): it is taken back.
constexpr qint64 ClaimRenewMs = 60 * 1000;
constexpr qint64 ClaimStaleMs = 10 * 60 * 1000;

class NoticeClaims {
public:
    enum class Result {
        Ours,      // marked: this sending may offer it
        Elsewhere, // another sending holds it, or it is sent or given up
        TakenBack, // a dead sending's mark: it may have been delivered
        Failed,    // the mark could not be written: not offered
    };

    NoticeClaims();
    // Lets go of every mark still held.
    ~NoticeClaims();
    NoticeClaims(const NoticeClaims&) = delete;
    NoticeClaims& operator=(const NoticeClaims&) = delete;

    // Marks the notice `row.ID` as this sending's, if it is still to be sent
    // and no live sending holds it; `row` is then the row as it is under the
    // lock. A dead sending's mark is taken back: the notice is given up, its
    // attempts set to the most allowed, and `cause` says why. `cause` says
    // why a mark failed too.
    Result Take(dba::NotificationLogRecord& row, QString& cause);
    // The notice is settled (or was never offered): its mark goes.
    void Release(qint32 id);
    // Keeps the marks fresh; cheap to call often.
    void Renew();

private:
    QString prefix_;
    std::set<qint32> held_;
    qint64 renewedAt_ = 0;
};

// Called once a notice has been marked, before it is offered: where a test
// lets a second sending act.
using ClaimedHook = std::function<void(qint32 id)>;
ClaimedHook SetClaimedHook(ClaimedHook hook);

// Queues the notice (recipient, message, type and item filled in), or, when
// the same type, recipient and item were queued before, escalates the stored
// row instead.
void QEmail(dba::NotificationLogRecord notice);
// Escalates a stored notice to the recipient's escalation user once the
// recipient's escalation time has passed; a chain that comes back to a user
// already on it ends there.
void EscalateEmail(const dba::NotificationLogRecord& stored);

QString GetEmailSubject(const dba::NotificationLogRecord& notice);
// Whether the notice's body is HTML: the approval notices as they were made
// (by [HTML Format] when they were queued), the audit and form notices
// always, the others as [HTML Format] says.
bool IsHtmlNotice(const dba::NotificationLogRecord& notice);

// The user's address; asks for a missing or invalid one unless the run is
// unattended. A typed address is stored only into the signed-in user's own
// row or by a user with the user-management right; otherwise it serves this
// send only. Empty when the user is unknown or has no valid address.
QString GetEmailAddress(const QString& loginName);
// True when nobody is there to answer a question: the run started by "/p"
// or a quiet publish run.
bool UnattendedMail();

// Sends every pending row with the configured mail system. In a quiet run
// (one started by "/p") the mail ends within the limits' runMs, and every
// notice that was to go and did not is named in the run's errors with its
// cause and its attempts.
void SendEmail(const MailLimits& limits);
void SendEmail();

// The sender of every notice: the mail server's address of the settings,
// else the company's; empty when neither is a valid address, and then no
// notice may be sent.
QString SenderAddress();
// The message and the cause of each notice when there is no sender.
QString NoSenderMessage();
QString NoSenderCause();
// Why the recipient of a notice has no address: no such user, or none valid.
QString MissingAddressCause(const QString& loginName);

// The text fitted to exactly `length` characters with the pad text, cut or
// filled on the right, or on the left when right-aligned.
QString Pad(const QString& text, const QString& padText, qint32 length, bool rightAlign);

} // namespace vrn_mail
