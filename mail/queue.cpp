#include "mail/queue.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "data/records.h"
#include "mail/address.h"
#include "mail/memo.h"
#include "mail/sendmail.h"
#include "mail/smtp.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "users/password.h"
#include "users/rights.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace vrn_mail {

MailState Mail;

namespace {

QString textLiteral(const QString& text)
{
    return QLatin1Char('\'') + dba::SQLQuote(text) + QLatin1Char('\'');
}

QString noticeCriteria(qint16 type, const QString& recipient, qint32 item)
{
    return QStringLiteral("MsgType=") + QString::number(type) + QStringLiteral(" AND Recipient=")
           + textLiteral(recipient) + QStringLiteral(" AND [Item ID]=") + QString::number(item);
}

void insertPending(dba::NotificationLogRecord notice)
{
    notice.Date = dba::Now();
    notice.Attempts = 0;
    notice.Success = false;
    notice.Attachment.clear();
    if (dba::InsertNotificationLog(notice, true) > 0)
        Mail.MailPending = true;
}

// Login names are compared as the database compares them, without regard to case.
QString nameKey(const QString& name) { return name.toCaseFolded(); }

void escalate(const dba::NotificationLogRecord& stored, QSet<QString>& visited)
{
    // A chain that returns to a user already on it would never end.
    if (visited.contains(nameKey(stored.Recipient)))
        return;
    visited.insert(nameKey(stored.Recipient));

    dba::UserRecord user;
    if (!vrn_users::GetLoginUser(stored.Recipient, user) || user.EscalationUser.isEmpty())
        return;
    const qint64 days = stored.Date.date().daysTo(dba::Now().date());
    if (days < user.EscalationTime)
        return;

    dba::NotificationLogRecord escalated = stored;
    escalated.Msg = QStringLiteral("The following message has not been actioned by ")
                    + publish::HtmlEscape(stored.Recipient) + QStringLiteral(" within the specified ")
                    + QString::number(user.EscalationTime) + QStringLiteral(" days:<BR><BR>")
                    + stored.Msg;
    escalated.Recipient = user.EscalationUser;

    dba::NotificationLogRecord existing;
    if (dba::GetNotificationLog(existing,
                                noticeCriteria(stored.MsgType, escalated.Recipient, stored.ItemID)))
        escalate(existing, visited);
    else
        insertPending(escalated);
}

} // namespace

QString PendingCriteria() { return QStringLiteral("(Success=False) And (Attempts < 4)"); }

std::vector<dba::NotificationLogRecord> PendingNotices(const QString& order)
{
    std::vector<dba::NotificationLogRecord> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenNotificationLog(rs, QStringLiteral("*"), PendingCriteria(), order) <= 0)
        return rows;
    for (; !rs->Eof(); rs->MoveNext()) {
        dba::NotificationLogRecord row = dba::FetchNotificationLog(rs);
        // A notice without a recipient is sent to nobody and stays pending.
        if (!row.Recipient.isEmpty())
            rows.push_back(row);
    }
    return rows;
}

bool WriteBack(const dba::NotificationLogRecord& row, const dba::NotificationLogRecord& sent)
{
    return dba::UpdateChanged(dba::NotificationLogTable(), row, sent) == 1;
}

void QEmail(dba::NotificationLogRecord notice)
{
    dba::NotificationLogRecord stored;
    if (dba::GetNotificationLog(stored, noticeCriteria(notice.MsgType, notice.Recipient, notice.ItemID))) {
        QSet<QString> visited;
        escalate(stored, visited);
        return;
    }
    insertPending(notice);
}

void EscalateEmail(const dba::NotificationLogRecord& stored)
{
    QSet<QString> visited;
    escalate(stored, visited);
}

namespace {

ClaimedHook& claimedHook()
{
    static ClaimedHook hook;
    return hook;
}

const QString ClaimTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");

// Who holds a mark and since when; false for a text that is no mark.
bool readClaim(const QString& text, QString& holder, QDateTime& at)
{
    static const QRegularExpression claim(QStringLiteral("^claimed by (\\S+) at (\\S+)$"));
    const QRegularExpressionMatch m = claim.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    holder = m.captured(1);
    const QDateTime written = QDateTime::fromString(m.captured(2), ClaimTimeFormat);
    at = QDateTime(written.date(), written.time(), QTimeZone::utc());
    return true;
}

// The mark's text is compared from its start: the holder and " at ".
const QString HeldBy = QStringLiteral("substr([Attachment], 1, length(?)) = ?");

} // namespace

ClaimedHook SetClaimedHook(ClaimedHook hook) { return std::exchange(claimedHook(), std::move(hook)); }

NoticeClaims::NoticeClaims()
{
    // Unique among the sendings of every computer that shares the database.
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression(QStringLiteral("\\s")), QStringLiteral("_"));
    prefix_ = QStringLiteral("claimed by %1/%2/%3 at ")
                  .arg(host.isEmpty() ? QStringLiteral("host") : host)
                  .arg(QCoreApplication::applicationPid())
                  .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

NoticeClaims::~NoticeClaims()
{
    if (held_.empty() || !dba::DBAConnection)
        return;
    try {
        dba::DBAConnection->Execute(QStringLiteral("UPDATE [Notification Log] SET [Attachment]='' WHERE ") + HeldBy,
                                    nullptr, {prefix_, prefix_});
    } catch (const platform::DbError&) {
        // Left to be taken back once stale.
    }
}

NoticeClaims::Result NoticeClaims::Take(dba::NotificationLogRecord& row, QString& cause)
{
    cause.clear();
    if (!dba::DBAConnection) {
        cause = QStringLiteral("the database is not open");
        return Result::Failed;
    }
    platform::Connection& c = *dba::DBAConnection;
    const QDateTime now = platform::CurrentDateTime().toUTC();
    try {
        // The write lock from the first read: nobody marks the row between
        // this look at it and the mark.
        platform::Transaction tx(c);
        const dba::RecordsetPtr rs =
            c.OpenRecordset(QStringLiteral("SELECT * FROM [Notification Log] WHERE [ID]=?"), {row.ID});
        if (rs->Eof())
            return Result::Elsewhere;
        dba::NotificationLogRecord stored = dba::FetchNotificationLog(rs);
        if (stored.Success || stored.Attempts >= MaxAttempts)
            return Result::Elsewhere;
        QString holder;
        QDateTime at;
        if (readClaim(stored.Attachment, holder, at)
            && prefix_ != QStringLiteral("claimed by ") + holder + QStringLiteral(" at ")) {
            if (at.isValid() && at.msecsTo(now) < ClaimStaleMs)
                return Result::Elsewhere;
            // Its sending ended without saying what became of it: it may
            // have been handed over whole. A second copy is worse than a
            // question, so it is not sent again by itself.
            const qint16 attempts = std::max<qint16>(qint16(stored.Attempts + 1), MaxAttempts);
            c.Execute(QStringLiteral("UPDATE [Notification Log] SET [Attempts]=?, [Attachment]='' WHERE [ID]=?"),
                      nullptr, {attempts, row.ID});
            tx.Commit();
            stored.Attempts = attempts;
            stored.Attachment.clear();
            row = stored;
            cause = QStringLiteral("the sending that claimed it at %1 (UTC) ended without saying what became of it, "
                                   "its claim not renewed for %2")
                        .arg(at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("an unknown time"),
                             DurationText(ClaimStaleMs));
            return Result::TakenBack;
        }
        const QString mark = prefix_ + now.toString(ClaimTimeFormat);
        c.Execute(QStringLiteral("UPDATE [Notification Log] SET [Attachment]=? WHERE [ID]=?"), nullptr, {mark, row.ID});
        tx.Commit();
        stored.Attachment = mark;
        row = stored;
    } catch (const platform::DbError& e) {
        cause = QStringLiteral("it could not be claimed for this sending (") + e.description() + QLatin1Char(')');
        return Result::Failed;
    }
    if (held_.empty())
        renewedAt_ = platform::SteadyMs();
    held_.insert(row.ID);
    if (claimedHook())
        claimedHook()(row.ID);
    return Result::Ours;
}

void NoticeClaims::Release(qint32 id)
{
    if (held_.erase(id) == 0 || !dba::DBAConnection)
        return;
    try {
        dba::DBAConnection->Execute(
            QStringLiteral("UPDATE [Notification Log] SET [Attachment]='' WHERE [ID]=? AND ") + HeldBy, nullptr,
            {id, prefix_, prefix_});
    } catch (const platform::DbError&) {
        // Left to be taken back once stale; the row says what became of it.
    }
}

void NoticeClaims::Renew()
{
    if (held_.empty() || !dba::DBAConnection)
        return;
    const qint64 now = platform::SteadyMs();
    if (now - renewedAt_ < ClaimRenewMs)
        return;
    try {
        dba::DBAConnection->Execute(QStringLiteral("UPDATE [Notification Log] SET [Attachment]=? WHERE ") + HeldBy,
                                    nullptr,
                                    {prefix_ + platform::CurrentDateTime().toUTC().toString(ClaimTimeFormat), prefix_,
                                     prefix_});
        renewedAt_ = now;
    } catch (const platform::DbError&) {
        // Another writer holds the database: tried again at the next call.
    }
}

QString GetEmailSubject(const dba::NotificationLogRecord& notice)
{
    static const char* const subjects[] = {"Process due for approval", "Document due for approval",
                                           "Process has been revised", "Document has been revised",
                                           "Audits Overdue",           "Meeting Notification",
                                           "Critical Level Breached",  "Notification"};
    if (notice.MsgType < 0 || notice.MsgType > 7)
        return QStringLiteral("(No subject)");
    return QString::fromLatin1(subjects[notice.MsgType]);
}

bool IsHtmlNotice(const dba::NotificationLogRecord& notice)
{
    // The approval notices are made as HTML or as a plain-text table by what
    // [HTML Format] said when they were queued, and go out as they were made:
    // the HTML ones open with a tag, the plain ones with their sentence.
    if (notice.MsgType == ProcessDueForApproval || notice.MsgType == DocumentDueForApproval)
        return notice.Msg.startsWith(QLatin1Char('<'));
    return vrn_main::Company.SysSettings.HTMLFormat || notice.MsgType == AuditsOverdue
           || notice.MsgType == FormChanged;
}

bool UnattendedMail() { return publish::PublishRun.QuietPublish || vrn_main::Startup.PublishOnStart; }

QString GetEmailAddress(const QString& loginName)
{
    dba::UserRecord user;
    if (loginName.isEmpty() || !vrn_users::GetLoginUser(loginName, user))
        return QString();
    if (IsValidEmailAddress(user.EmailAddress))
        return user.EmailAddress;
    // Nobody is there to answer in an unattended run.
    if (UnattendedMail())
        return QString();

    const QString company = vrn_main::Company.SysSettings.EmailAddress;
    QString answer;
    platform::prompter().InputBox(
        QStringLiteral("User: ") + loginName
            + QStringLiteral(" does not have an email address.  Please enter an email address otherwise VORN will deliver this alert to ")
            + company,
        QStringLiteral("Email Address Missing"), company, answer);
    answer = answer.trimmed();
    if (!IsValidEmailAddress(answer))
        return QString();

    const bool own = QString::compare(loginName, vrn_main::Session.CurrentUserName, Qt::CaseInsensitive) == 0
                     && !vrn_main::Session.CurrentUserName.isEmpty();
    if (own || vrn_users::AccessFlags.uUserManagement) {
        // The address alone, on the login's own row.
        dba::UserRecord addressed = user;
        addressed.EmailAddress = answer;
        dba::UpdateChanged(dba::UserTable(), user, addressed);
    }
    return answer;
}

namespace {

// A quiet run names every notice it was to send and did not, with why: its
// owner has no box to read and must learn it from the run. Each failure is
// named once: the notices never offered because the sending stopped are
// named together, with why it stopped.
void reportUnsent(const std::vector<dba::NotificationLogRecord>& before, const MailRun& run)
{
    const UnsentNotices& unsent = run.Unsent();
    QStringList notOffered;
    for (dba::NotificationLogRecord row : before) {
        if (dba::GetNotificationLog(row, QStringLiteral("[ID]=") + QString::number(row.ID)) && row.Success)
            continue;
        // Another sending holds it and names what became of it.
        if (unsent.Elsewhere(row.ID))
            continue;
        const QString notice = QStringLiteral("%1 to %2 (\"%3\")").arg(row.ID).arg(row.Recipient, GetEmailSubject(row));
        if (unsent.PerhapsDelivered(row.ID)) {
            publish::AddPublishError(QStringLiteral("The notice %1 may have been delivered: %2; it is not sent again "
                                                    "by itself.")
                                         .arg(notice, unsent.Cause(row.ID)));
            continue;
        }
        if (!unsent.Offered(row.ID)) {
            notOffered << notice;
            continue;
        }
        QString cause = unsent.Cause(row.ID);
        if (cause.isEmpty())
            cause = QStringLiteral("the mail system did not take it");
        const QString fate =
            unsent.Refused(row.ID)
                ? QStringLiteral("it is given up at once, as the refusal is permanent, and will not be sent again")
            : row.Attempts >= MaxAttempts
                ? QStringLiteral("it is given up and will not be sent again (%1 attempts made)").arg(row.Attempts)
            : row.Attempts > 0 ? QStringLiteral("it stays queued for the next run (%1 of %2 attempts made)")
                                     .arg(row.Attempts)
                                     .arg(MaxAttempts)
                               : QStringLiteral("it stays queued for the next run");
        publish::AddPublishError(QStringLiteral("The notice %1 was not sent: %2; %3.").arg(notice, cause, fate));
    }
    if (notOffered.size() == 1)
        publish::AddPublishError(QStringLiteral("The notice %1 was not sent: it was not offered, %2; it stays queued "
                                                "for the next run.")
                                     .arg(notOffered.first(), unsent.NotOfferedReason()));
    else if (notOffered.size() > 1)
        publish::AddPublishError(QStringLiteral("The notices %1 were not sent: they were not offered, %2; they stay "
                                                "queued for the next run.")
                                     .arg(notOffered.join(QStringLiteral(", ")), unsent.NotOfferedReason()));
}

} // namespace

QString SenderAddress()
{
    const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
    if (IsValidEmailAddress(settings.SMTPEmail))
        return settings.SMTPEmail;
    return IsValidEmailAddress(settings.EmailAddress) ? settings.EmailAddress : QString();
}

QString NoSenderMessage()
{
    return QStringLiteral("There is no valid sender address: neither the Email Address of the mail server nor that of "
                          "the company in the Options is a valid email address. No email was sent.");
}

QString NoSenderCause() { return QStringLiteral("there is no valid sender address"); }

QString MissingAddressCause(const QString& loginName)
{
    dba::UserRecord user;
    if (loginName.isEmpty() || !dba::GetUser(user, QStringLiteral("Name=") + textLiteral(loginName)))
        return QStringLiteral("there is no user named \"%1\"").arg(loginName);
    return QStringLiteral("the user %1 has no valid email address").arg(loginName);
}

void SendEmail() { SendEmail(MailLimits()); }

void SendEmail(const MailLimits& limits)
{
    const bool quietRun = publish::PublishRun.QuietPublish && publish::PublishRun.PublishInProgress;
    // The limit holds for the whole of the run's mail, whichever way it goes.
    MailRun run(quietRun, limits);
    const std::vector<dba::NotificationLogRecord> before =
        quietRun ? PendingNotices() : std::vector<dba::NotificationLogRecord>();
    switch (vrn_main::Company.SysSettings.EmailSystem) {
    case Outlook:
    case Mapi:
        SendThroughSendmail(vrn_main::Company.SysSettings.EmailSystem == Outlook, run);
        break;
    case Smtp:
        if (SmtpClient* client = CurrentSmtpClient()) {
            // A quiet run names what went wrong in its report, once: no box.
            client->SetQuiet(quietRun);
            client->SendSMTP();
            // A quiet run waits for the conversation, so that what it did not
            // send is known before the run ends, and ends it at the limit.
            if (quietRun) {
                client->EndBy(run.DeadlineMs(), run.LimitCause());
                client->WaitForFinished();
                run.Unsent().Add(client->Unsent());
            }
        }
        break;
    case MemoPage:
        MailMemo();
        break;
    default:
        break;
    }
    if (quietRun)
        reportUnsent(before, run);
}

QString Pad(const QString& text, const QString& padText, qint32 length, bool rightAlign)
{
    if (length <= 0)
        return QString();
    const QString padding = padText.repeated(length);
    if (rightAlign)
        return (padding + text).right(length);
    return (text + padding).left(length);
}

} // namespace vrn_mail
