#include "mail/smtp.h"

#include "core/helpers.h"
#include "mail/address.h"
#include "mail/message.h"
#include "mail/queue.h"
#include "platform/clock.h"
#include "platform/prompter.h"

#include <QEventLoop>
#include <QSysInfo>

#include <algorithm>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace vrn_mail {

namespace {

SmtpClient* installed = nullptr;

const QString Communicating = QStringLiteral("Communicating with SMTP Server...");

QString visible(const QByteArray& command)
{
    QString text = QString::fromUtf8(command);
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QStringLiteral("[LF]"));
    return text;
}

// A reply of the server as the cause of a notice left unsent.
QString answered(const QString& reply)
{
    return QStringLiteral("the mail server answered \"") + vrn_main::NamedOutsideText(reply.toUtf8())
           + QLatin1Char('"');
}

} // namespace

SmtpClient* InstallSmtpClient(SmtpClient* client)
{
    SmtpClient* previous = installed;
    installed = client;
    return previous;
}

SmtpClient* CurrentSmtpClient() { return installed; }

bool ParseSmtpServer(const QString& setting, QString& host, quint16& port)
{
    const QString s = setting.trimmed();
    port = 25;
    QString portText;
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        host = s.mid(1, close - 1);
        const QString rest = s.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            portText = rest.mid(1);
        }
    } else if (s.count(QLatin1Char(':')) == 1) {
        host = s.section(QLatin1Char(':'), 0, 0);
        portText = s.section(QLatin1Char(':'), 1);
    } else {
        host = s;
    }
    if (!portText.isNull()) {
        bool ok = false;
        const uint p = portText.toUInt(&ok);
        if (!ok || p == 0 || p > 65535)
            return false;
        port = quint16(p);
    }
    for (const QChar c : host)
        if (c.isSpace() || c.unicode() < 0x20)
            return false;
    return !host.isEmpty();
}

SmtpClient::SmtpClient(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(DefaultReplyIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &SmtpClient::onTimeout);
    // A tenth of a second: how late the end of the time given is seen.
    clock_.setInterval(100);
    connect(&clock_, &QTimer::timeout, this, &SmtpClient::onClock);
    connect(&socket_, &QTcpSocket::readyRead, this, &SmtpClient::onReadyRead);
    connect(&socket_, &QTcpSocket::bytesWritten, this, &SmtpClient::onBytesWritten);
    connect(&socket_, &QAbstractSocket::errorOccurred, this, &SmtpClient::onSocketError);
    // What the server sends waits in a bounded buffer until it is read.
    socket_.setReadBufferSize(64 * 1024);
}

SmtpClient::~SmtpClient()
{
    if (installed == this)
        installed = nullptr;
}

void SmtpClient::SendSMTP()
{
    // In the table's order, which an attempt counted does not change.
    std::vector<dba::NotificationLogRecord> rows = PendingNotices(QStringLiteral("[ID]"));
    if (rows.empty())
        return;
    // A new conversation replaces one still open; its rows are the new
    // conversation's to settle.
    if (Busy()) {
        rows_.clear();
        finish();
    }
    unsent_ = UnsentNotices();
    endBy_ = std::numeric_limits<qint64>::max();
    endByCause_.clear();
    brokenOff_ = false;

    const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
    const auto refuse = [this, &rows](const QString& message, const QString& cause) {
        for (const dba::NotificationLogRecord& row : rows)
            unsent_.NoteNotOffered(row.ID, 0, cause);
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        tell(message, platform::Icon::Exclamation, QStringLiteral("SMTP Error"));
    };
    sender_ = SenderAddress();
    if (sender_.isEmpty()) {
        refuse(NoSenderMessage(), NoSenderCause());
        return;
    }
    QString host;
    quint16 port = 25;
    if (!ParseSmtpServer(settings.SMTPServer, host, port)) {
        refuse(QStringLiteral("There is no connection to the Mail Server"),
               QStringLiteral("the mail server setting \"") + settings.SMTPServer + QStringLiteral("\" names no server"));
        return;
    }

    // Each notice is claimed just before it is offered: another sending,
    // here or in another program, may be sending the same rows.
    claims_ = std::make_unique<NoticeClaims>();
    // Every address is settled before the server waits on a question box.
    addresses_.clear();
    for (const dba::NotificationLogRecord& row : rows)
        addresses_.push_back(GetEmailAddress(row.Recipient));
    rows_ = std::move(rows);
    index_ = 0;
    counted_ = false;
    expiries_ = 0;
    lines_.Clear();
    reply_.clear();
    replyCut_ = false;
    noticeOut_ = false;
    owed_.assign(1, false); // the greeting
    await_ = Await::Greeting;
    server_ = settings.SMTPServer.trimmed();
    socket_.abort();
    socket_.connectToHost(host, port);
    // Connecting and the greeting are timed like any reply.
    timer_.start();
    clock_.start();
    vrn_main::UpdateStatus(QStringLiteral("Connecting to ") + server_ + QStringLiteral("..."));
    vrn_main::ClearDebugLog();
    vrn_main::WriteDebugLog(QStringLiteral("SMTP"), QStringLiteral("Connected to Server"));
}

void SmtpClient::EndBy(qint64 atMs, const QString& cause)
{
    endBy_ = atMs;
    endByCause_ = cause;
    onClock();
}

bool SmtpClient::WaitForFinished()
{
    // The conversation always ends: by an answer, a reply timer, the time
    // EndBy gave, or the wait for the answer to a notice.
    if (Busy()) {
        QEventLoop loop;
        connect(this, &SmtpClient::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !brokenOff_;
}

void SmtpClient::onClock()
{
    if (!Busy())
        return;
    if (claims_)
        claims_->Renew();
    const qint64 now = platform::SteadyMs();
    // A notice that has gone out whole may be delivered whatever this side
    // does now: its answer is awaited, whatever time was given.
    if (await_ == Await::EndOfData && noticeOut_) {
        if (now - outAt_ >= EndOfDataAnswerMs)
            answerNeverCame();
        return;
    }
    if (now < endBy_)
        return;
    // Every notice is settled: only the goodbye is left.
    if (await_ == Await::Quit) {
        finish();
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        return;
    }
    brokenOff_ = true;
    vrn_main::WriteDebugLog(QStringLiteral("SMTP"), QStringLiteral("Broken off: ") + endByCause_);
    finish(endByCause_);
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
}

void SmtpClient::answerNeverCame()
{
    const QString cause = QStringLiteral("the mail server ") + server_ + QStringLiteral(" did not answer within ")
                          + DurationText(EndOfDataAnswerMs)
                          + QStringLiteral(" after the whole notice had gone out, so it may have delivered it");
    // Not sent again by itself: a second copy is worse than a question.
    dba::NotificationLogRecord row = rows_[index_];
    row.Attempts = std::max<qint16>(qint16(row.Attempts + 1), MaxAttempts);
    WriteBack(rows_[index_], row);
    claims_->Release(row.ID);
    unsent_.NotePerhapsDelivered(row.ID, cause);
    vrn_main::WriteDebugLog(QStringLiteral("SMTP"), QStringLiteral("No answer: ") + cause);
    finish(cause);
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
    tell(QStringLiteral("SMTP Server timed out waiting for response.\r\n"
                        "Your email notifications may have failed."),
         platform::Icon::None);
}

void SmtpClient::send(const QByteArray& command, const QString& status, bool noop)
{
    owed_.push_back(noop);
    vrn_main::WriteDebugLog(QStringLiteral("SMTP"), QStringLiteral("S: ") + visible(command));
    socket_.write(command);
    timer_.start();
    // Status texts let pending events run; the state is complete by now.
    vrn_main::UpdateStatus(status);
}

void SmtpClient::onReadyRead()
{
    // A reply handler that lets events run must not read the same lines
    // twice: what arrives meanwhile waits in the socket for this loop.
    if (reading_)
        return;
    reading_ = true;
    char chunk[16 * 1024];
    vrn_main::OutsideLines::Line line;
    while (Busy()) {
        if (!lines_.Next(line)) {
            const qint64 n = socket_.read(chunk, sizeof chunk);
            if (n <= 0)
                break;
            lines_.Append(QByteArrayView(chunk, n));
            continue;
        }
        // "250-..." lines continue the reply; "250 ..." or "250" ends it.
        // However many lines come, the reply keeps its first few kilobytes.
        const qsizetype room = vrn_main::OutsideTextBytes - reply_.size();
        if (!reply_.isEmpty() && room > 0)
            reply_ += ' ';
        reply_ += QByteArrayView(line.text).first(std::clamp<qsizetype>(room - 1, 0, line.text.size()));
        replyCut_ = replyCut_ || line.cut || line.text.size() > room - 1;
        if (line.text.size() > 3 && line.text.at(3) == '-')
            continue;
        QString reply = QString::fromUtf8(reply_);
        if (replyCut_)
            reply += QStringLiteral("...");
        reply_.clear();
        replyCut_ = false;
        vrn_main::WriteDebugLog(QStringLiteral("SMTP"), QStringLiteral("R: ") + reply);
        handleReply(line.text.left(3), reply);
    }
    reading_ = false;
}

void SmtpClient::handleReply(const QByteArray& code, const QString& text)
{
    timer_.stop();
    const bool wellFormed = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
                                return c >= '0' && c <= '9';
                            });
    if (owed_.empty()) {
        endWithStatus(text);
        return;
    }
    const bool noopAnswer = owed_.front();
    owed_.pop_front();
    if (noopAnswer) {
        // The answer to a NOOP sent while waiting; the command's own answer follows.
        if (wellFormed && code.at(0) == '4')
            serverTrouble(answered(text));
        else if (!owed_.empty())
            timer_.start();
        return;
    }
    expiries_ = 0;
    if (!wellFormed) {
        endWithStatus(text);
        return;
    }
    switch (code.at(0)) {
    case '2':
    case '3':
        positive(code.at(0), text);
        break;
    case '4':
        serverTrouble(answered(text));
        break;
    case '5':
        reject(text);
        break;
    default:
        endWithStatus(text);
    }
    if (Busy() && !owed_.empty() && !timer_.isActive())
        timer_.start();
}

void SmtpClient::positive(char kind, const QString& text)
{
    const bool done = kind == '2';
    switch (await_) {
    case Await::Greeting: {
        if (!done)
            break;
        QString domain = sender_.section(QLatin1Char('@'), 1);
        if (domain.isEmpty())
            domain = QSysInfo::machineHostName();
        await_ = Await::Helo;
        send("HELO " + HeaderValue(domain).toUtf8() + "\r\n", QStringLiteral("Connected to Mail Server"));
        return;
    }
    case Await::Helo:
    case Await::Between:
    case Await::Rset:
        if (!done)
            break;
        startMessage();
        return;
    case Await::MailFrom:
        if (!done)
            break;
        sendRecipient();
        return;
    case Await::RcptTo:
        if (!done)
            break;
        await_ = Await::Data;
        send("DATA\r\n", Communicating);
        return;
    case Await::Data:
        if (kind != '3')
            break;
        sendBody();
        return;
    case Await::EndOfData:
        if (!done)
            break;
        settleCurrent(true);
        return;
    case Await::Quit:
        finish();
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        return;
    case Await::Nothing:
        return;
    }
    endWithStatus(text);
}

void SmtpClient::startMessage()
{
    // No notice is begun after the time given.
    if (platform::SteadyMs() >= endBy_) {
        onClock();
        return;
    }
    const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
    while (index_ < rows_.size()) {
        dba::NotificationLogRecord& row = rows_[index_];
        // Claimed before anything of it is counted or offered; read again
        // under the lock.
        QString claimCause;
        const NoticeClaims::Result claim = claims_->Take(row, claimCause);
        if (claim != NoticeClaims::Result::Ours) {
            if (claim == NoticeClaims::Result::Elsewhere)
                unsent_.NoteElsewhere(row.ID);
            else if (claim == NoticeClaims::Result::TakenBack)
                unsent_.NotePerhapsDelivered(row.ID, claimCause);
            else
                unsent_.NoteUnsent(row.ID, claimCause);
            ++index_;
            continue;
        }
        to_ = addresses_[index_];
        addressMissing_ = to_.isEmpty();
        if (addressMissing_ && IsValidEmailAddress(settings.EmailAddress))
            to_ = settings.EmailAddress;
        if (!to_.isEmpty())
            break;
        // Neither the user nor the company has an address: an attempt that failed.
        dba::NotificationLogRecord failed = row;
        failed.Attempts = qint16(failed.Attempts + 1);
        WriteBack(row, failed);
        claims_->Release(row.ID);
        unsent_.NoteUnsent(row.ID, MissingAddressCause(row.Recipient)
                                       + QStringLiteral(", and the company's Email Address is not valid either"));
        ++index_;
        counted_ = false;
    }
    if (index_ >= rows_.size()) {
        await_ = Await::Quit;
        send("QUIT\r\n", QString());
        return;
    }
    await_ = Await::MailFrom;
    send("MAIL FROM:<" + sender_.toUtf8() + ">\r\n", QStringLiteral("Sending Header."));
}

void SmtpClient::sendRecipient()
{
    // Counted now, so that a conversation that breaks off still counts the
    // attempt; a recipient without an address of his own is given up.
    dba::NotificationLogRecord row = rows_[index_];
    row.Attempts = qint16(row.Attempts + (addressMissing_ ? 100 : 1));
    WriteBack(rows_[index_], row);
    counted_ = true;
    await_ = Await::RcptTo;
    send("RCPT TO:<" + to_.toUtf8() + ">\r\n", QStringLiteral("Sending Header.."));
}

void SmtpClient::sendBody()
{
    const dba::NotificationLogRecord& row = rows_[index_];
    MailMessage m;
    m.from = sender_;
    m.to = to_;
    m.subject = addressMissing_ ? QStringLiteral("VORN - Invalid email address given for: ") + row.Recipient
                                : GetEmailSubject(row);
    m.body = row.Msg;
    m.html = IsHtmlNotice(row);
    const QByteArray data = DotStuff(BuildMessage(m, platform::CurrentDateTime())) + ".\r\n";
    await_ = Await::EndOfData;
    noticeOut_ = false;
    vrn_main::UpdateStatus(QStringLiteral("Sending Data."));
    send(data, QStringLiteral("Waiting for reply from server..."));
}

void SmtpClient::reject(const QString& text)
{
    switch (await_) {
    case Await::RcptTo:
    case Await::Data:
    case Await::EndOfData:
        settleCurrent(false, text);
        return;
    default:
        endWithStatus(text);
    }
}

void SmtpClient::settleCurrent(bool sent, const QString& reply)
{
    dba::NotificationLogRecord row = rows_[index_];
    row.Success = sent;
    row.Attempts = qint16(row.Attempts + 1);
    // A refusal for good is not asked again: it would only be refused again.
    if (!sent)
        row.Attempts = std::max(row.Attempts, MaxAttempts);
    WriteBack(rows_[index_], row);
    claims_->Release(row.ID);
    if (!sent)
        unsent_.NoteRefused(row.ID, answered(reply));
    ++index_;
    counted_ = false;
    if (index_ >= rows_.size()) {
        await_ = Await::Quit;
        send("QUIT\r\n", sent ? QString() : Communicating);
    } else if (sent) {
        await_ = Await::Between;
        send("NOOP\r\n", Communicating);
    } else {
        // The refused message's envelope is dropped before the next one.
        await_ = Await::Rset;
        send("RSET\r\n", QStringLiteral("Recipient Rejected by Server"));
    }
}

void SmtpClient::onBytesWritten()
{
    // The wait for the answer to a notice starts when the notice has gone
    // out: handed to the system whole and taken by the server's end. Until
    // then each part that goes starts it again, so that a server that takes
    // a large notice slowly has the whole wait after it.
    if (await_ != Await::EndOfData || noticeOut_)
        return;
    expiries_ = 0;
    timer_.start();
    if (socket_.bytesToWrite() == 0) {
        untaken_ = -1;
        checkTaken();
    }
}

void SmtpClient::checkTaken()
{
    if (await_ != Await::EndOfData || noticeOut_)
        return;
    // What the system has sent and the server's end has not acknowledged,
    // or has still to send; no event tells when it falls, so it is looked at.
    int untaken = 0;
    if (::ioctl(int(socket_.socketDescriptor()), SIOCOUTQ, &untaken) != 0)
        untaken = 0;
    if (untaken_ < 0 || untaken < untaken_) {
        expiries_ = 0;
        timer_.start();
    }
    untaken_ = untaken;
    noticeOut_ = untaken == 0;
    if (!noticeOut_) {
        QTimer::singleShot(20, this, &SmtpClient::checkTaken);
        return;
    }
    // Gone out whole: from now on its answer is awaited, and nothing else.
    outAt_ = platform::SteadyMs();
    timer_.stop();
    expiries_ = 0;
}

void SmtpClient::onTimeout()
{
    if (!Busy() || (await_ == Await::EndOfData && noticeOut_))
        return;
    const bool writing = await_ == Await::EndOfData;
    if (++expiries_ <= 2) {
        // No NOOP before the greeting, nor while DATA is unanswered: the
        // server would take it for the first line of the message; none
        // either behind a notice the server is not taking.
        if (await_ != Await::Greeting && await_ != Await::Data && !writing
            && socket_.state() == QAbstractSocket::ConnectedState)
            send("NOOP\r\n", Communicating, true);
        else
            timer_.start();
        return;
    }
    const QString limit = QString::number(3 * qint64(timer_.interval()) / 1000.0) + QStringLiteral(" seconds");
    finish(writing ? QStringLiteral("the mail server ") + server_ + QStringLiteral(" took no more of the notice within ") + limit
                   : QStringLiteral("the mail server ") + server_ + QStringLiteral(" did not answer within ") + limit);
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
    tell(QStringLiteral("SMTP Server timed out waiting for response.\r\n"
                        "Your email notifications may have failed."),
         platform::Icon::None);
}

void SmtpClient::onSocketError(QAbstractSocket::SocketError error)
{
    if (!Busy())
        return;
    vrn_main::WriteDebugLog(QStringLiteral("Error"), socket_.errorString());
    if (await_ == Await::Quit) {
        // The server closed the connection after QUIT: the conversation is over.
        finish();
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        return;
    }
    if (await_ == Await::Greeting && owed_.size() == 1 && error != QAbstractSocket::RemoteHostClosedError) {
        const bool noHost = error == QAbstractSocket::HostNotFoundError;
        finish((noHost ? QStringLiteral("there is no connection to the mail server ")
                       : QStringLiteral("it was not possible to connect to the mail server "))
               + server_ + QStringLiteral(" (") + socket_.errorString() + QLatin1Char(')'));
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        tell(noHost ? QStringLiteral("There is no connection to the Mail Server")
                    : QStringLiteral("It was not possible to connect to the mail server"),
             platform::Icon::Exclamation, QStringLiteral("SMTP Error"));
        return;
    }
    serverTrouble(QStringLiteral("the connection to the mail server broke off (") + socket_.errorString()
                  + QLatin1Char(')'));
}

// Each ending settles the conversation before the status text lets events
// run: a server that closes right after its last reply (a "421") must not
// have that close settle it first, with another cause.
void SmtpClient::serverTrouble(const QString& cause)
{
    finish(cause);
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
    tell(QStringLiteral("An error occurred on the SMTP Server.  Some of your emails may not have been sent.\r\n"
                        "VORN will attempt to resend any unsent emails the next time you publish."),
         platform::Icon::None);
}

void SmtpClient::endWithStatus(const QString& status)
{
    finish(answered(status));
    vrn_main::UpdateStatus(vrn_main::NamedOutsideText(status.toUtf8()));
}

void SmtpClient::tell(const QString& message, platform::Icon icon, const QString& title)
{
    if (!quiet_)
        platform::prompter().MsgBox(message, platform::Buttons::OK, icon, title);
}

void SmtpClient::finish(const QString& cause)
{
    if (await_ == Await::Nothing)
        return;
    const bool orderly = await_ == Await::Quit;
    std::size_t next = index_;
    qint32 at = 0;
    if (counted_ && index_ < rows_.size() && !cause.isEmpty()) {
        unsent_.NoteUnsent(rows_[index_].ID, cause);
        at = rows_[index_].ID;
        ++next;
    }
    const QString why =
        cause.isEmpty() ? QStringLiteral("the conversation with the mail server ended before them") : cause;
    for (std::size_t i = next; i < rows_.size(); ++i)
        unsent_.NoteNotOffered(rows_[i].ID, at, why);
    timer_.stop();
    clock_.stop();
    await_ = Await::Nothing;
    owed_.clear();
    rows_.clear();
    addresses_.clear();
    index_ = 0;
    counted_ = false;
    noticeOut_ = false;
    // A notice broken off was reset before its end: another sending may offer it.
    claims_.reset();
    if (!orderly && socket_.socketDescriptor() >= 0) {
        // Reset, not closed: what the system still holds of a notice, and
        // its end, never go out.
        const linger reset{1, 0};
        ::setsockopt(int(socket_.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    socket_.abort();
    emit finished();
}

} // namespace vrn_mail
