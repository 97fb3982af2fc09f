#pragma once
// The SMTP conversation that sends the pending notices: one connection, one
// message per row, driven by the socket's replies and a reply timer. The main
// window's registration owns one client; the "/p" run uses the same one and
// waits for it before the program ends.
#include "data/notificationlog.h"

#include <QByteArray>
#include <QHash>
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
    // Ends the conversation at once; the notices it had not settled are noted
    // as unsent with the cause, and the one it was trying counts an attempt.
    void Abandon(const QString& cause);
    // Why each notice of the last conversation was not sent, by its [ID]:
    // the first cause noted for a notice stays.
    const QHash<qint32, QString>& UnsentCauses() const { return unsent_; }

    // How long a command may go unanswered before a NOOP asks again; after
    // the third such wait the conversation gives up.
    void SetReplyInterval(int ms) { timer_.setInterval(ms); }
    int ReplyInterval() const { return timer_.interval(); }

signals:
    void finished();

private:
    enum class Await { Nothing, Greeting, Helo, MailFrom, RcptTo, Data, EndOfData, Between, Rset, Quit };

    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onTimeout();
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
    // Ends the conversation. When it ends with a cause, the row it was
    // trying counts its attempt and is noted unsent with the cause; the rows
    // after it, never offered, are noted as such (with the cause alone when
    // `sameForAll` or when no server was reached).
    void finish(const QString& cause = QString(), bool sameForAll = false);
    void noteUnsent(qint32 id, const QString& cause);

    QTcpSocket socket_;
    QTimer timer_;
    QByteArray buffer_;
    QString replyLines_;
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
    // The server took the connection: from then on the current row is tried.
    bool connected_ = false;
    // The current row's attempt is written already.
    bool counted_ = false;
    QHash<qint32, QString> unsent_;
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
