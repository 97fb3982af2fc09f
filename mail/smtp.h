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
#include <vector>

namespace vrn_mail {

class SmtpClient : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultReplyIntervalMs = 20000;

    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    // Starts a conversation over the pending rows, ending any conversation
    // still open; returns at once. Nothing happens when no row is pending.
    void SendSMTP();
    bool Busy() const { return await_ != Await::Nothing; }
    // Waits (running events) until the conversation has ended; False when it
    // had not ended after `limitMs`.
    bool WaitForFinished(int limitMs);
    // Ends the conversation at once; the notice it was trying (one whose
    // recipient the server was given) is noted unsent with the cause, the
    // notices after it as never offered.
    void Abandon(const QString& cause);
    // What the last conversation did not send, and why.
    const UnsentNotices& Unsent() const { return unsent_; }
    // A quiet conversation shows no box: its caller names what went wrong.
    void SetQuiet(bool quiet) { quiet_ = quiet; }

    // How long a command may go unanswered before a NOOP asks again; after
    // the third such wait the conversation gives up. The wait for the
    // answer to a notice starts when the whole notice has gone out; while it
    // goes, each part taken starts it again.
    void SetReplyInterval(int ms) { timer_.setInterval(ms); }
    int ReplyInterval() const { return timer_.interval(); }

signals:
    void finished();

private:
    enum class Await { Nothing, Greeting, Helo, MailFrom, RcptTo, Data, EndOfData, Between, Rset, Quit };

    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onTimeout();
    void onBytesWritten();
    void checkTaken();
    void handleReply(const QByteArray& code, const QString& text);
    void positive(char kind, const QString& text);
    void reject(const QString& text);

    void send(const QByteArray& command, const QString& status, bool noop = false);
    void startMessage();
    void sendRecipient();
    void sendBody();
    // Marks the current row sent or refused (by the server's reply) and goes
    // on with the next.
    void settleCurrent(bool sent, const QString& reply = QString());
    void serverTrouble(const QString& cause);
    void endWithStatus(const QString& status);
    // Ends the conversation. When it ends with a cause while a notice was
    // offered (its recipient given to the server, its attempt counted then),
    // that notice is noted unsent with the cause and the rows after it as
    // never offered; before any was offered, every row is noted as never
    // offered, for the cause, and none counts an attempt.
    void finish(const QString& cause = QString());
    void tell(const QString& message, platform::Icon icon, const QString& title = QString());

    QTcpSocket socket_;
    QTimer timer_;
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
    // The current notice has gone out whole: its answer is being waited for.
    bool noticeOut_ = false;
    // Of the notice handed to the system, what the server's end had not
    // acknowledged when last looked at; -1 before the first look.
    qint64 untaken_ = -1;
    UnsentNotices unsent_;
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
