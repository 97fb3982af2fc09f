#pragma once
// The SMTP conversation that sends the pending notices: one connection, one
// message per row, driven by the socket's replies and a reply timer. The main
// window's registration owns one client; the "/p" run uses the same one and
// waits for it before the program ends.
#include "core/outsidetext.h"
#include "data/notificationlog.h"
#include "mail/mailrun.h"
#include "platform/prompter.h"

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace vrn_mail {

class NoticeClaims;

class SmtpClient : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultReplyIntervalMs = 20000;
    // How long the answer to a notice that has gone out whole is awaited, as
    // SMTP gives it (RFC 5321, 4.5.3.2.6): a server may deliver a notice
    // whose answer never came, so one not answered by then is named as
    // perhaps delivered and not sent again by itself.
    static constexpr qint64 EndOfDataAnswerMs = vrn_mail::EndOfDataAnswerMs;

    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    // Starts a conversation over the pending rows, ending any conversation
    // still open; returns at once. Nothing happens when no row is pending.
    void SendSMTP();
    bool Busy() const { return await_ != Await::Nothing; }
    // Whether a notice has gone out whole and its answer is awaited.
    bool AwaitingAnswer() const { return await_ == Await::EndOfData && noticeOut_; }
    // The conversation ends by `atMs` on the steady clock (platform::SteadyMs):
    // then it is broken off with `cause`, the connection reset so that
    // nothing more of a notice reaches the server. The notice it was trying
    // (one whose recipient the server was given) is noted unsent with the
    // cause, the notices after it as never offered. Only a notice that has
    // gone out whole has its answer awaited past that time, up to
    // EndOfDataAnswerMs after it went out, and no notice follows it.
    void EndBy(qint64 atMs, const QString& cause);
    // Waits (running events) until the conversation has ended; False when it
    // was broken off at the time EndBy gave.
    bool WaitForFinished();
    // What the last conversation did not send, and why.
    const UnsentNotices& Unsent() const { return unsent_; }
    // A quiet conversation shows no box: its caller names what went wrong.
    void SetQuiet(bool quiet) { quiet_ = quiet; }

    // How long a command may go unanswered before a NOOP asks again; after
    // the third such wait the conversation gives up. While a notice goes
    // out, each part taken starts the wait again; once it has gone out
    // whole, its answer is awaited EndOfDataAnswerMs instead, without a NOOP.
    void SetReplyInterval(int ms) { timer_.setInterval(ms); }
    int ReplyInterval() const { return timer_.interval(); }

signals:
    void finished();

private:
    enum class Await { Nothing, Greeting, Helo, MailFrom, RcptTo, Data, EndOfData, Between, Rset, Quit };

    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onTimeout();
    void onClock();
    void onBytesWritten();
    void checkTaken();
    void handleReply(const QByteArray& code, const QString& text);
    void positive(char kind, const QString& text);
    void reject(const QString& text);

    void send(const QByteArray& command, const QString& status, bool noop = false);
    void startMessage();
    void sendRecipient();
    void sendBody();
    // Marks the current row sent, or refused for good by the server's reply
    // (given up at once), and goes on with the next.
    void settleCurrent(bool sent, const QString& reply = QString());
    void serverTrouble(const QString& cause);
    void endWithStatus(const QString& status);
    // Ends the conversation. When it ends with a cause while a notice was
    // offered (its recipient given to the server, its attempt counted then),
    // that notice is noted unsent with the cause and the rows after it as
    // never offered; before any was offered, every row is noted as never
    // offered, for the cause, and none counts an attempt. Any end but the
    // one after QUIT resets the connection: a normal close would let the
    // rest of a notice, and its end, still reach the server.
    void finish(const QString& cause = QString());
    // The answer to the notice that went out whole did not come in time.
    void answerNeverCame();
    void tell(const QString& message, platform::Icon icon, const QString& title = QString());

    QTcpSocket socket_;
    QTimer timer_;
    // Looks at the steady clock while the conversation runs: the time it is
    // to end by, and the wait for the answer to a notice.
    QTimer clock_;
    qint64 endBy_ = std::numeric_limits<qint64>::max();
    QString endByCause_;
    bool brokenOff_ = false;
    vrn_main::OutsideLines lines_;
    // The lines of the reply being read, joined; at most a few kilobytes.
    QByteArray reply_;
    bool replyCut_ = false;
    bool reading_ = false;
    // One entry per command still to be answered, in order; True for a NOOP
    // sent while waiting, whose answer is taken for nothing else.
    std::deque<bool> owed_;
    Await await_ = Await::Nothing;
    int expiries_ = 0;
    std::vector<dba::NotificationLogRecord> rows_;
    std::vector<QString> addresses_; // of rows_, as GetEmailAddress gave them
    std::size_t index_ = 0;
    QString to_;
    bool addressMissing_ = false;
    // The current row's attempt is written already.
    bool counted_ = false;
    // The current notice has gone out whole: its answer is being waited for,
    // since `outAt_` on the steady clock.
    bool noticeOut_ = false;
    qint64 outAt_ = 0;
    // Of the notice handed to the system, what the server's end had not
    // acknowledged when last looked at; -1 before the first look.
    qint64 untaken_ = -1;
    UnsentNotices unsent_;
    // The conversation's hold on the notice it offers; let go at its end.
    std::unique_ptr<NoticeClaims> claims_;
    bool quiet_ = false;
    QString server_;
    QString sender_;
};

// The client that SendEmail uses; not owned. nullptr: SMTP sends nothing.
SmtpClient* InstallSmtpClient(SmtpClient* client);
SmtpClient* CurrentSmtpClient();

// "host", "host:port" or "[v6 address]:port"; port 25 when none is given.
// False when the text names no host or an impossible port.
bool ParseSmtpServer(const QString& setting, QString& host, quint16& port);

} // namespace vrn_mail
