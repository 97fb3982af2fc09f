#include "mail/sendmail.h"

#include "core/helpers.h"
#include "mail/address.h"
#include "mail/message.h"
#include "mail/queue.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QProcess>

#include <algorithm>

namespace vrn_mail {

namespace {

// Long enough for a mail program that relays at once; a program that hangs
// must not hold the run for ever.
constexpr int HandOverLimitMs = 60000;

// Why the hand-over failed; empty when the program took the message.
QString handOver(const QString& program, const QString& from, const QByteArray& message, int limitMs)
{
    QProcess p;
    p.setProgram(program);
    // The envelope sender is the From address, so that bounces reach it and
    // not the account the program runs under.
    p.setArguments({QStringLiteral("-oi"), QStringLiteral("-f"), HeaderValue(from), QStringLiteral("-t")});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QIODevice::ReadWrite);
    if (!p.waitForStarted(limitMs))
        return QStringLiteral("it could not be started");
    p.write(message);
    p.closeWriteChannel();
    if (!p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished(5000);
        return QStringLiteral("it did not finish in time");
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("it stopped abnormally");
    if (p.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
        return QStringLiteral("it ended with status ") + QString::number(p.exitCode())
               + (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    }
    return QString();
}

} // namespace

QString DefaultSendmailProgram() { return QStringLiteral("/usr/sbin/sendmail"); }

QString SendmailProgram()
{
    const QString path = platform::GetSetting(platform::AppTitle(), QStringLiteral("Settings"),
                                              QStringLiteral("Sendmail"), DefaultSendmailProgram())
                             .trimmed();
    return path.isEmpty() ? DefaultSendmailProgram() : path;
}

int SendThroughSendmail(bool htmlWithImportance, QDeadlineTimer deadline)
{
    const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
    const QString program = SendmailProgram();
    const QString from = SenderAddress();
    const std::vector<dba::NotificationLogRecord> rows = PendingNotices(QStringLiteral("Recipient"));
    // A message without a sender could neither be answered nor bounce.
    if (!rows.empty() && from.isEmpty()) {
        for (const dba::NotificationLogRecord& row : rows)
            NoteUnsent(row.ID, NoSenderCause());
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        platform::prompter().MsgBox(NoSenderMessage(), platform::Buttons::OK, platform::Icon::Exclamation, QString());
        return 0;
    }
    int sent = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        dba::NotificationLogRecord row = rows[i];
        if (deadline.hasExpired()) {
            for (std::size_t j = i; j < rows.size(); ++j)
                NoteUnsent(rows[j].ID, UnattendedLimitCause());
            break;
        }
        vrn_main::UpdateStatus(QStringLiteral("Sending Emails..."), qint32(i + 1), qint32(rows.size()), true);
        const QString to = GetEmailAddress(row.Recipient);
        if (to.isEmpty()) {
            // Someone at the screen is asked again next time; an unattended
            // run cannot ask, so the notice counts an attempt and is named.
            if (UnattendedMail()) {
                row.Attempts = qint16(row.Attempts + 1);
                WriteBack(row);
                NoteUnsent(row.ID, MissingAddressCause(row.Recipient));
            }
            continue;
        }
        MailMessage m;
        m.from = from;
        m.to = to;
        m.subject = GetEmailSubject(row);
        m.body = row.Msg;
        m.html = htmlWithImportance && IsHtmlNotice(row);
        m.importance = htmlWithImportance ? settings.Importance : qint16(-1);
        const int limit = int(std::min<qint64>(HandOverLimitMs, deadline.remainingTime() < 0 ? HandOverLimitMs
                                                                                             : deadline.remainingTime()));
        const QString problem = handOver(program, m.from, BuildMessage(m, platform::CurrentDateTime()), limit);
        if (!problem.isEmpty()) {
            NoteUnsent(row.ID, QStringLiteral("the mail program ") + program + QStringLiteral(" did not take it: ")
                                   + problem);
            for (std::size_t j = i + 1; j < rows.size(); ++j)
                NoteUnsent(rows[j].ID, QStringLiteral("the mail program ") + program
                                           + QStringLiteral(" failed on an earlier notice"));
            vrn_main::WriteDebugLog(QStringLiteral("Error"), program + QStringLiteral(": ") + problem);
            vrn_main::UpdateStatus(QStringLiteral("Ready"));
            platform::prompter().MsgBox(
                QStringLiteral("The mail program ") + program
                    + QStringLiteral(" did not accept the notice to ") + row.Recipient + QStringLiteral(" (")
                    + problem + QStringLiteral(").") + QStringLiteral("\r\n")
                    + QStringLiteral("VORN will attempt to resend any unsent emails the next time you publish."),
                platform::Buttons::OK, platform::Icon::Exclamation, QString());
            return sent;
        }
        row.Success = true;
        row.Attempts = qint16(row.Attempts + 1);
        WriteBack(row);
        ++sent;
    }
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
    return sent;
}

} // namespace vrn_mail
