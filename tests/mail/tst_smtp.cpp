// The SMTP conversation against a real server and a scripted one.
#include "mailfixture.h"

#include "mail/message.h"
#include "mail/queue.h"
#include "mail/smtp.h"
#include "platform/prompter.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>

using namespace mailtest;
using vrn_mail::SmtpClient;

namespace {

// A server that answers by a script: each command line is recorded and
// answered by `answer`, which returns the reply to write (empty: stay silent).
// The message between DATA's 354 and the end-of-data line is collected.
class ScriptedServer : public QObject {
public:
    std::function<QByteArray(const QString& command, ScriptedServer& self)> answer;
    QStringList commands;
    QList<QByteArray> bodies;
    QByteArray greeting = "220 scripted ESMTP\r\n";
    // Closes each connection as soon as it has taken it.
    bool closeAtOnce = false;
    // How long each reply after the greeting takes to come.
    int delayMs = 0;
    QTcpSocket* peer = nullptr;

    // Takes at most `bytes` of what the client sends every 10 ms, through a
    // small receive buffer: a server that reads a large message slowly.
    void Throttle(qint64 bytes)
    {
        pace_ = bytes;
        const int small = 16 * 1024;
        ::setsockopt(int(server_.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        connect(&paceTimer_, &QTimer::timeout, this, [this] {
            if (peer)
                read();
        });
        paceTimer_.start(10);
    }

    // Stops reading once `bytes` of a message have come, through small
    // buffers, so that the rest waits with the client, and then calls
    // `stalled`; Resume reads all that comes again.
    void StallInData(qint64 bytes, std::function<void()> stalled)
    {
        stallAt_ = bytes;
        stalled_ = std::move(stalled);
        const int small = 16 * 1024;
        ::setsockopt(int(server_.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    void Resume()
    {
        stallAt_ = 0;
        peer->setReadBufferSize(0);
        read();
    }
    // What came of a message not ended by its end-of-data line.
    qint64 unended() const { return data_.size(); }

    // Sends `bytes` of text without a line end, as fast as the peer reads.
    void Flood(qint64 bytes)
    {
        flood_ = bytes;
        connect(peer, &QTcpSocket::bytesWritten, this, [this] { floodMore(); });
        floodMore();
    }

    ScriptedServer()
    {
        server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            peer = server_.nextPendingConnection();
            buffer_.clear();
            data_.clear();
            inData_ = false;
            if (closeAtOnce) {
                peer->close();
                return;
            }
            if (pace_ > 0)
                peer->setReadBufferSize(pace_);
            else
                connect(peer, &QTcpSocket::readyRead, this, [this] { read(); });
            if (stallAt_ > 0)
                peer->setReadBufferSize(16 * 1024);
            if (!greeting.isEmpty())
                peer->write(greeting);
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(server_.serverPort()); }
    // The usual answers of a willing server.
    static QByteArray standard(const QString& c)
    {
        if (c.startsWith(QLatin1String("HELO")))
            return "250 scripted\r\n";
        if (c.startsWith(QLatin1String("DATA")))
            return "354 go ahead\r\n";
        if (c.startsWith(QLatin1String("QUIT")))
            return "221 bye\r\n";
        return "250 OK\r\n";
    }

private:
    void floodMore()
    {
        static const QByteArray chunk(64 * 1024, 'x');
        while (flood_ > 0 && peer->bytesToWrite() < 2 * chunk.size()) {
            peer->write(chunk.left(std::min<qint64>(flood_, chunk.size())));
            flood_ -= chunk.size();
        }
    }
    void read()
    {
        if (stallAt_ > 0 && inData_ && data_.size() >= stallAt_)
            return;
        buffer_ += pace_ > 0 ? peer->read(pace_) : peer->readAll();
        qsizetype end;
        while ((end = buffer_.indexOf("\r\n")) >= 0) {
            const QByteArray line = buffer_.left(end);
            buffer_.remove(0, end + 2);
            if (inData_) {
                if (line == ".") {
                    inData_ = false;
                    bodies << data_;
                    data_.clear();
                    reply(QStringLiteral("<end of data>"));
                } else {
                    data_ += line + "\r\n";
                    if (stallAt_ > 0 && data_.size() >= stallAt_ && stalled_)
                        std::exchange(stalled_, nullptr)();
                }
                continue;
            }
            reply(QString::fromUtf8(line));
        }
    }
    void reply(const QString& command)
    {
        commands << command;
        const QByteArray r = answer ? answer(command, *this) : standard(command);
        if (command == QLatin1String("DATA") && r.startsWith("354"))
            inData_ = true;
        if (r.isEmpty())
            return;
        if (delayMs > 0)
            QTimer::singleShot(delayMs, this, [this, r] { peer->write(r); });
        else
            peer->write(r);
    }
    QTcpServer server_;
    QByteArray buffer_;
    QByteArray data_;
    bool inData_ = false;
    qint64 flood_ = 0;
    qint64 pace_ = 0;
    qint64 stallAt_ = 0;
    std::function<void()> stalled_;
    QTimer paceTimer_;
};

// The most memory the process has held since the last ResetPeakMemory, in kB.
qint64 PeakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

class TestSmtp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init()
    {
        db_ = FreshDatabase();
        client_ = std::make_unique<SmtpClient>();
        vrn_mail::InstallSmtpClient(client_.get());
    }
    void cleanup()
    {
        client_.reset();
        db_.reset();
    }

    void noticeArrivesWellFormed();
    void refusedRecipientIsResetAndSkipped();
    void serviceClosingEndsWithMessage();
    void silenceSendsNoopTwiceThenTimesOut();
    void splitAndJoinedReplies();
    void addressWithLineBreakNeverReachesTheWire();
    void noPendingRowNoConnection();
    void refusedConnection();
    void serverSettingWithPort_data();
    void serverSettingWithPort();
    void headerValues();
    void quietRunNamesWhyANoticeWasNotSent_data();
    void quietRunNamesWhyANoticeWasNotSent();
    void slowServerEndsAtTheLimit();
    void limitInTheMiddleOfANotice();
    void largeNoticeToASlowReader_data();
    void largeNoticeToASlowReader();
    void failingServer_data();
    void failingServer();
    void unavailableServerGivesNoNoticeUp();
    void permanentRefusalAfterDataGivesTheNoticeUp();
    void twoConversationsAtOnceSendEachNoticeOnce();

private:
    bool converse(int limitMs = testmain::HangMs)
    {
        QSignalSpy done(client_.get(), &SmtpClient::finished);
        vrn_mail::SendEmail();
        return done.wait(limitMs) || !done.isEmpty();
    }
    std::unique_ptr<testsupport::TemplateCopy> db_;
    std::unique_ptr<SmtpClient> client_;
};

void TestSmtp::noticeArrivesWellFormed()
{
    SmtpSink sink;
    QVERIFY(sink.ready());
    MailSettings(vrn_mail::Smtp, sink.server());
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const QString html = QStringLiteral("<B>Qualitätshandbuch für Łódź</B><BR>\r\n.leading dot\r\n")
                         + QString(120, QLatin1Char('x'));
    const qint32 id = Queue(QStringLiteral("ann"), html, vrn_mail::ProcessRevised, 7);
    platform::ScopedScriptedPrompter boxes;
    RecordingStatus status;

    QVERIFY(converse());
    const QList<QByteArray> got = sink.messages(1);
    QCOMPARE(got.size(), 1);
    const QByteArray m = got.first();
    QVERIFY(CrLfOnly(m));
    QVERIFY(!HeaderLine(m, "Date").isEmpty());
    QVERIFY(QDateTime::fromString(HeaderLine(m, "Date"), Qt::RFC2822Date).isValid());
    QCOMPARE(HeaderLine(m, "From"), QStringLiteral("<vorn@example.com>"));
    QCOMPARE(HeaderLine(m, "To"), QStringLiteral("<ann@example.com>"));
    QCOMPARE(HeaderLine(m, "Subject"), QStringLiteral("Process has been revised"));
    QCOMPARE(HeaderLine(m, "MIME-Version"), QStringLiteral("1.0"));
    QCOMPARE(HeaderLine(m, "Content-Type"), QStringLiteral("text/html; charset=UTF-8"));
    QCOMPARE(HeaderLine(m, "Content-Transfer-Encoding"), QStringLiteral("quoted-printable"));
    for (const QByteArray& line : m.split('\n'))
        QVERIFY2(line.size() <= 78, line.constData());
    QCOMPARE(DecodeQuotedPrintable(BodyPart(m)), html + QStringLiteral("\r\n"));
    QVERIFY(sink.envelope(0).contains(QStringLiteral("ann@example.com")));

    const dba::NotificationLogRecord row = Row(id);
    QCOMPARE(row.Success, true);
    QCOMPARE(row.Attempts, qint16(1));
    QCOMPARE(status.statuses.last(), QStringLiteral("Ready"));
    QVERIFY(boxes->messages().isEmpty());
}

void TestSmtp::refusedRecipientIsResetAndSkipped()
{
    ScriptedServer server;
    server.answer = [](const QString& c, ScriptedServer&) -> QByteArray {
        if (c == QLatin1String("RCPT TO:<bad@example.com>"))
            return "550 no such user\r\n";
        return ScriptedServer::standard(c);
    };
    MailSettings(vrn_mail::Smtp, server.address());
    User(QStringLiteral("bad"), QStringLiteral("bad@example.com"));
    User(QStringLiteral("good"), QStringLiteral("good@example.com"));
    const qint32 refused = Queue(QStringLiteral("bad"), QStringLiteral("one"), 0, 1);
    const qint32 sent = Queue(QStringLiteral("good"), QStringLiteral("two"), 0, 2);
    platform::ScopedScriptedPrompter boxes;

    QVERIFY(converse());
    QCOMPARE(server.commands,
             QStringList({QStringLiteral("HELO example.com"), QStringLiteral("MAIL FROM:<vorn@example.com>"),
                          QStringLiteral("RCPT TO:<bad@example.com>"), QStringLiteral("RSET"),
                          QStringLiteral("MAIL FROM:<vorn@example.com>"), QStringLiteral("RCPT TO:<good@example.com>"),
                          QStringLiteral("DATA"), QStringLiteral("<end of data>"), QStringLiteral("QUIT")}));
    QCOMPARE(Row(refused).Success, false);
    // Refused for good: given up at once.
    QCOMPARE(Row(refused).Attempts, qint16(4));
    QCOMPARE(Row(sent).Success, true);
    QCOMPARE(Row(sent).Attempts, qint16(1));
    QVERIFY(boxes->messages().isEmpty());
}

void TestSmtp::serviceClosingEndsWithMessage()
{
    ScriptedServer server;
    server.answer = [](const QString& c, ScriptedServer&) -> QByteArray {
        return c.startsWith(QLatin1String("MAIL")) ? "421 closing down\r\n" : ScriptedServer::standard(c);
    };
    MailSettings(vrn_mail::Smtp, server.address());
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const qint32 id = Queue(QStringLiteral("ann"), QStringLiteral("one"), 0, 1);
    platform::ScopedScriptedPrompter boxes;
    RecordingStatus status;

    QVERIFY(converse());
    QCOMPARE(boxes->messages(),
             QStringList(QStringLiteral("An error occurred on the SMTP Server.  Some of your emails may not have been sent.\r\n"
                                        "VORN will attempt to resend any unsent emails the next time you publish.")));
    QCOMPARE(status.statuses.last(), QStringLiteral("Ready"));
    QCOMPARE(Row(id).Success, false);
    // The server broke off before the notice was offered: no attempt counts.
    QCOMPARE(Row(id).Attempts, qint16(0));
    QVERIFY(!client_->Busy());
}

void TestSmtp::silenceSendsNoopTwiceThenTimesOut()
{
    ScriptedServer server;
    server.answer = [](const QString& c, ScriptedServer&) -> QByteArray {
        return c.startsWith(QLatin1String("HELO")) || c == QLatin1String("NOOP") ? QByteArray()
                                                                                 : ScriptedServer::standard(c);
    };
    MailSettings(vrn_mail::Smtp, server.address());
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    Queue(QStringLiteral("ann"), QStringLiteral("one"), 0, 1);
    client_->SetReplyInterval(150);
    platform::ScopedScriptedPrompter boxes;
    RecordingStatus status;

    QVERIFY(converse());
    QTRY_COMPARE(server.commands.size(), 3);
    QCOMPARE(server.commands, QStringList({QStringLiteral("HELO example.com"), QStringLiteral("NOOP"),
                                           QStringLiteral("NOOP")}));
    QCOMPARE(boxes->messages(), QStringList(QStringLiteral("SMTP Server timed out waiting for response.\r\n"
                                                           "Your email notifications may have failed.")));
    QCOMPARE(status.statuses.last(), QStringLiteral("Ready"));
}

void TestSmtp::splitAndJoinedReplies()
{
    // The greeting arrives in pieces, HELO is answered with a reply of
    // several lines, and the answer to HELO comes only with the answer to the
    // NOOP that the silence provoked, in one packet.
    ScriptedServer server;
    server.greeting.clear();
    server.answer = [](const QString& c, ScriptedServer& s) -> QByteArray {
        if (c.startsWith(QLatin1String("HELO")))
            return QByteArray();
        if (c == QLatin1String("NOOP") && s.commands.size() == 2)
            return "250-scripted greets you\r\n250-SIZE 1000\r\n250 HELP\r\n250 noop ok\r\n";
        return ScriptedServer::standard(c);
    };
    MailSettings(vrn_mail::Smtp, server.address());
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    User(QStringLiteral("bob"), QStringLiteral("bob@example.com"));
    const qint32 first = Queue(QStringLiteral("ann"), QStringLiteral("one"), 0, 1);
    const qint32 second = Queue(QStringLiteral("bob"), QStringLiteral("two"), 0, 2);
    client_->SetReplyInterval(200);
    platform::ScopedScriptedPrompter boxes;

    QSignalSpy done(client_.get(), &SmtpClient::finished);
    vrn_mail::SendEmail();
    QTRY_VERIFY(server.peer);
    server.peer->write("22");
    server.peer->flush();
    QTest::qWait(30);
    server.peer->write("0 scripted");
    server.peer->flush();
    QTest::qWait(30);
    server.peer->write("\r\n");
    QVERIFY(done.wait(testmain::HangMs));
    QCOMPARE(server.commands.mid(0, 4),
             QStringList({QStringLiteral("HELO example.com"), QStringLiteral("NOOP"),
                          QStringLiteral("MAIL FROM:<vorn@example.com>"), QStringLiteral("RCPT TO:<ann@example.com>")}));
    QCOMPARE(server.bodies.size(), 2);
    QCOMPARE(server.commands.last(), QStringLiteral("QUIT"));
    QCOMPARE(Row(first).Success, true);
    QCOMPARE(Row(second).Success, true);
    QVERIFY(boxes->messages().isEmpty());
}

void TestSmtp::addressWithLineBreakNeverReachesTheWire()
{
    ScriptedServer server;
    MailSettings(vrn_mail::Smtp, server.address());
    User(QStringLiteral("eve\r\nBcc: x@evil.example"), QStringLiteral("eve@example.com\r\nBcc: x@evil.example"));
    const qint32 id = Queue(QStringLiteral("eve\r\nBcc: x@evil.example"), QStringLiteral("one"), 0, 1);
    platform::ScopedScriptedPrompter boxes;
    boxes->inputs.push_back(QStringLiteral("eve@example.com\r\nBcc: y@evil.example"));

    QVERIFY(converse());
    // The typed address never reaches the wire; the login name only as
    // text of the subject line.
    QVERIFY(!server.commands.join(QLatin1Char('\n')).contains(QLatin1String("evil")));
    QVERIFY(!server.bodies.value(0).contains("y@evil"));
    QVERIFY(server.commands.contains(QStringLiteral("RCPT TO:<quality@example.com>")));
    const QByteArray header = HeaderPart(server.bodies.value(0));
    QVERIFY(CrLfOnly(header));
    QCOMPARE(HeaderLine(server.bodies.value(0), "Subject"),
             QStringLiteral("VORN - Invalid email address given for: eve  Bcc: x@evil.example"));
    QVERIFY(!header.contains("\r\nBcc"));
    // Sent to the company instead; the user's own address is still missing.
    QCOMPARE(Row(id).Success, true);
}

void TestSmtp::noPendingRowNoConnection()
{
    ScriptedServer server;
    MailSettings(vrn_mail::Smtp, server.address());
    RecordingStatus status;
    vrn_mail::SendEmail();
    QVERIFY(!client_->Busy());
    QTest::qWait(50);
    QVERIFY(server.peer == nullptr);
    QVERIFY(status.statuses.isEmpty());
}

void TestSmtp::refusedConnection()
{
    MailSettings(vrn_mail::Smtp, QStringLiteral("127.0.0.1:") + QString::number(FreeLoopbackPort()));
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const qint32 id = Queue(QStringLiteral("ann"), QStringLiteral("one"), 0, 1);
    platform::ScopedScriptedPrompter boxes;
    RecordingStatus status;
    QVERIFY(converse());
    QCOMPARE(boxes->messages(), QStringList(QStringLiteral("It was not possible to connect to the mail server")));
    QCOMPARE(boxes->requests.back().title, QStringLiteral("SMTP Error"));
    QCOMPARE(status.statuses.last(), QStringLiteral("Ready"));
    QCOMPARE(Row(id).Attempts, qint16(0));
}

void TestSmtp::serverSettingWithPort_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host alone") << "mail.example.com" << true << "mail.example.com" << 25;
    QTest::newRow("host and port") << "127.0.0.1:2525" << true << "127.0.0.1" << 2525;
    QTest::newRow("v6 with port") << "[::1]:587" << true << "::1" << 587;
    QTest::newRow("port zero") << "mail:0" << false << "" << 0;
    QTest::newRow("port not a number") << "mail:smtp" << false << "" << 0;
    QTest::newRow("empty") << "" << false << "" << 0;
    QTest::newRow("line break") << "mail\r\nx" << false << "" << 0;
}

void TestSmtp::serverSettingWithPort()
{
    QFETCH(QString, setting);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);
    QString gotHost;
    quint16 gotPort = 0;
    QCOMPARE(vrn_mail::ParseSmtpServer(setting, gotHost, gotPort), valid);
    if (valid) {
        QCOMPARE(gotHost, host);
        QCOMPARE(int(gotPort), port);
    }
}

void TestSmtp::headerValues()
{
    QCOMPARE(vrn_mail::Rfc5322Date(QDateTime(QDate(2026, 3, 10), QTime(9, 5, 7), QTimeZone(-5 * 3600 - 1800))),
             QByteArray("Tue, 10 Mar 2026 09:05:07 -0530"));
    QCOMPARE(vrn_mail::Rfc5322Date(QDateTime(QDate(2026, 12, 1), QTime(23, 0), QTimeZone(3600))),
             QByteArray("Tue, 01 Dec 2026 23:00:00 +0100"));
    QCOMPARE(vrn_mail::EncodeHeaderText(QStringLiteral("Audits Overdue")), QByteArray("Audits Overdue"));
    QCOMPARE(vrn_mail::EncodeHeaderText(QStringLiteral("Prüfung")), QByteArray("=?UTF-8?B?UHLDvGZ1bmc=?="));
    QCOMPARE(vrn_mail::EncodeHeaderText(QStringLiteral("a\r\nBcc: b")), QByteArray("a  Bcc: b"));
    const QByteArray longWord = vrn_mail::EncodeHeaderText(QString(40, QChar(0x142)));
    for (const QByteArray& line : longWord.split('\n'))
        QVERIFY(line.trimmed().size() <= 75);
    // A whole message: the Subject header folded into encoded words of at
    // most 75 characters on lines of at most 76, "Subject: " counted, that
    // decode to the subject again.
    for (const QString& subject : {QString(40, QChar(0x142)), QStringLiteral("Qualitätshandbuch für Łódź: Prüfung "
                                                                               "der Lieferantenbewertung überfällig"),
                                   QStringLiteral("ü") + QString(200, QLatin1Char('x')),
                                   // Characters of four UTF-8 bytes (a surrogate pair each), one
                                   // of them where the first word is full: no word cuts one.
                                   QStringLiteral("x") + QString::fromUcs4(U"\U0001F600").repeated(20)}) {
        vrn_mail::MailMessage m;
        m.to = QStringLiteral("ann@example.com");
        m.subject = subject;
        m.body = QStringLiteral("x");
        const QByteArray message = vrn_mail::BuildMessage(m, QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone(0)));
        const QByteArray head = message.left(message.indexOf("\r\n\r\n") + 2);
        const qsizetype start = head.indexOf("Subject: ");
        QVERIFY(start >= 0);
        qsizetype end = start;
        QList<QByteArray> lines;
        while (true) {
            const qsizetype eol = head.indexOf("\r\n", end);
            lines << head.mid(end, eol - end);
            end = eol + 2;
            if (end >= head.size() || (head.at(end) != ' ' && head.at(end) != '\t'))
                break;
        }
        QVERIFY2(lines.size() >= (subject.size() > 30 ? 2 : 1), head.constData());
        QString decoded;
        for (QByteArray line : lines) {
            QVERIFY2(line.size() <= 76, line.constData());
            if (line.startsWith("Subject: "))
                line = line.mid(9);
            line = line.trimmed();
            QVERIFY2(line.size() <= 75 && line.startsWith("=?UTF-8?B?") && line.endsWith("?="), line.constData());
            decoded += QString::fromUtf8(QByteArray::fromBase64(line.mid(10, line.size() - 12)));
        }
        QCOMPARE(decoded, subject);
    }
    QCOMPARE(vrn_mail::DotStuff(".a\r\nb\r\n..c\r\n"), QByteArray("..a\r\nb\r\n...c\r\n"));
}

void TestSmtp::quietRunNamesWhyANoticeWasNotSent_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("attempts"); // of bad's notice afterwards
    QTest::newRow("recipient refused") << "550" << "the mail server answered \"550 5.1.1 no such user\"" << 4;
    QTest::newRow("no address anywhere")
        << "no address" << "the user bad has no valid email address, and the company's Email Address is not valid either"
        << 1;
    QTest::newRow("no sender") << "no sender"
                               << "they were not offered, since the sending stopped: there is no valid sender address"
                               << 0;
}

void TestSmtp::quietRunNamesWhyANoticeWasNotSent()
{
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QFETCH(int, attempts);
    ScriptedServer server;
    server.answer = [](const QString& c, ScriptedServer&) -> QByteArray {
        if (c == QLatin1String("RCPT TO:<bad@example.com>"))
            return "550 5.1.1 no such user\r\n";
        return ScriptedServer::standard(c);
    };
    MailSettings(vrn_mail::Smtp, server.address());
    User(QStringLiteral("bad"), fault == QLatin1String("no address") ? QString() : QStringLiteral("bad@example.com"));
    User(QStringLiteral("good"), QStringLiteral("good@example.com"));
    if (fault == QLatin1String("no address"))
        vrn_main::Company.SysSettings.EmailAddress = QStringLiteral("quality at example.com");
    if (fault == QLatin1String("no sender")) {
        vrn_main::Company.SysSettings.SMTPEmail = QStringLiteral("vorn");
        vrn_main::Company.SysSettings.EmailAddress.clear();
    }
    const qint32 bad = Queue(QStringLiteral("bad"), QStringLiteral("one"), 0, 1);
    const qint32 good = Queue(QStringLiteral("good"), QStringLiteral("two"), 0, 2);
    platform::ScopedScriptedPrompter boxes;

    const QStringList errors = QuietSend();
    QVERIFY(!client_->Busy());
    QCOMPARE(Row(bad).Success, false);
    QCOMPARE(Row(bad).Attempts, qint16(attempts));
    // Nothing goes out without a sender: no connection is even made, and
    // the one cause is named once for all the notices.
    if (fault == QLatin1String("no sender")) {
        QVERIFY(server.peer == nullptr);
        QCOMPARE(errors,
                 QStringList(QStringLiteral("The notices %1 to bad (\"Process due for approval\"), %2 to good (\"Process "
                                            "due for approval\") were not sent: %3; they stay queued for the next run.")
                                 .arg(bad)
                                 .arg(good)
                                 .arg(cause)));
        QCOMPARE(Row(good).Success, false);
        QVERIFY(boxes->messages().isEmpty());
    } else {
        const QString badLine =
            QStringLiteral("The notice %1 to bad (\"Process due for approval\") was not sent: ").arg(bad);
        QCOMPARE(errors.filter(badLine).size(), 1);
        QVERIFY2(errors.filter(badLine).first().startsWith(badLine + cause + QStringLiteral("; ")),
                 qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(Row(good).Success, true);
    }
}

void TestSmtp::slowServerEndsAtTheLimit()
{
    // The run's limit passes while the server has still to answer the third
    // notice's MAIL FROM (the test moves the clock past it there): the
    // conversation ends then, not when a reply timer runs out, and the
    // notices never offered are named together, with the limit.
    SteppedClock clock;
    ScriptedServer server;
    const vrn_mail::MailLimits limits;
    int mailFrom = 0;
    server.answer = [&](const QString& c, ScriptedServer&) -> QByteArray {
        if (c.startsWith(QLatin1String("MAIL")) && ++mailFrom == 3) {
            clock.Advance(limits.runMs);
            return QByteArray();
        }
        return ScriptedServer::standard(c);
    };
    client_->SetReplyInterval(testmain::HangMs / 3);
    MailSettings(vrn_mail::Smtp, server.address());
    QList<qint32> ids;
    QStringList notOffered;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("user%1").arg(i);
        User(name, name + QStringLiteral("@example.com"));
        ids << Queue(name, QStringLiteral("notice"), 0, i + 1);
        if (i >= 2)
            notOffered << QStringLiteral("%1 to %2 (\"Process due for approval\")").arg(ids.last()).arg(name);
    }
    platform::ScopedScriptedPrompter boxes;

    const QStringList errors = QuietSend(limits);
    QVERIFY(!client_->Busy());
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(Row(ids[i]).Success, i < 2);
        QCOMPARE(Row(ids[i]).Attempts, qint16(i < 2 ? 1 : 0));
    }
    QCOMPARE(errors, QStringList(QStringLiteral("The notices %1 were not sent: they were not offered, since the sending "
                                                "stopped: the run's mail took longer than its limit of 5 minutes; they "
                                                "stay queued for the next run.")
                                     .arg(notOffered.join(QStringLiteral(", ")))));
    QVERIFY(boxes->messages().isEmpty());
}

// A notice still going out at the run's limit is broken off so that the
// server cannot complete it: the connection is reset, and neither the rest
// of the notice nor its end reaches the server, however long it reads after
// the run. The next run sends it, once.
void TestSmtp::limitInTheMiddleOfANotice()
{
    SteppedClock clock;
    ScriptedServer server;
    const vrn_mail::MailLimits limits;
    // The server stops reading 64 kB into the notice; the limit passes then.
    server.StallInData(64 * 1024, [&] { clock.Advance(limits.runMs); });
    client_->SetReplyInterval(testmain::HangMs / 3);
    MailSettings(vrn_mail::Smtp, server.address());
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const QString body = QString(2 * 1024 * 1024, QLatin1Char('n'));
    const qint32 id = Queue(QStringLiteral("ann"), body, 0, 1);
    platform::ScopedScriptedPrompter boxes;

    const QStringList errors = QuietSend(limits);
    QCOMPARE(Row(id).Success, false);
    QCOMPARE(Row(id).Attempts, qint16(1));
    QCOMPARE(errors, QStringList(QStringLiteral("The notice %1 to ann (\"Process due for approval\") was not sent: the "
                                                "run's mail took longer than its limit of 5 minutes; it stays queued for "
                                                "the next run (1 of 4 attempts made).")
                                     .arg(id)));
    // After the run the server reads all that still comes, to the end of
    // the connection: a part of the notice, never its end.
    QTcpSocket* first = server.peer;
    server.Resume();
    QTRY_VERIFY(first->state() == QAbstractSocket::UnconnectedState);
    QCOMPARE(server.bodies.size(), 0);
    QVERIFY2(server.unended() >= 64 * 1024, qPrintable(QString::number(server.unended())));

    QCOMPARE(QuietSend(limits), QStringList());
    QCOMPARE(server.bodies.size(), 1);
    QCOMPARE(DecodeQuotedPrintable(BodyPart(server.bodies[0])), body + QStringLiteral("\r\n"));
    QCOMPARE(Row(id).Success, true);
    QCOMPARE(Row(id).Attempts, qint16(2));
    QVERIFY(boxes->messages().isEmpty());
}

void TestSmtp::largeNoticeToASlowReader_data()
{
    QTest::addColumn<qint64>("answerAfterMs"); // after the notice went out; -1: never
    QTest::newRow("answers when it has the notice") << qint64(0);
    QTest::newRow("answers 9 minutes after the notice, past the run's limit") << qint64(9 * 60 * 1000);
    QTest::newRow("never answers the notice") << qint64(-1);
}

// A server that takes a 2 MB notice more slowly than the reply limit has the
// whole wait after the notice has gone out: the answer is awaited as long as
// SMTP gives it, past the run's own limit, and the notice is sent once. One
// that does not answer by then is named, and the notice, which it may have
// delivered, is not sent again by a later run.
void TestSmtp::largeNoticeToASlowReader()
{
    QFETCH(qint64, answerAfterMs);
    SteppedClock clock;
    ScriptedServer server;
    server.Throttle(16 * 1024);
    server.answer = [answerAfterMs](const QString& c, ScriptedServer&) -> QByteArray {
        if (answerAfterMs != 0 && c == QLatin1String("<end of data>"))
            return QByteArray();
        return ScriptedServer::standard(c);
    };
    // Three waits of 0.3 s: much less than the 2 MB take at 1.6 MB/s.
    client_->SetReplyInterval(300);
    MailSettings(vrn_mail::Smtp, server.address());
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const QString body = QString(2 * 1024 * 1024, QLatin1Char('n'));
    const qint32 id = Queue(QStringLiteral("ann"), body, 0, 1);
    platform::ScopedScriptedPrompter boxes;
    // Once the notice has gone out, the time passes; once the client has
    // seen it pass, and the server has the notice, a late answer comes.
    bool moved = false;
    QTimer late;
    QObject::connect(&late, &QTimer::timeout, &late, [&] {
        if (!moved && client_->AwaitingAnswer()) {
            clock.Advance(answerAfterMs > 0 ? answerAfterMs : SmtpClient::EndOfDataAnswerMs);
            moved = true;
        } else if (moved && answerAfterMs > 0 && clock.ReadsSinceAdvance() > 0 && server.bodies.size() == 1) {
            server.peer->write("250 OK\r\n");
            late.stop();
        }
    });
    if (answerAfterMs != 0)
        late.start(10);

    const QStringList errors = QuietSend();
    late.stop();
    QVERIFY2(server.bodies.size() == 1, qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(DecodeQuotedPrintable(BodyPart(server.bodies[0])), body + QStringLiteral("\r\n"));
    QCOMPARE(server.commands.filter(QStringLiteral("NOOP")), QStringList());
    if (answerAfterMs >= 0) {
        QCOMPARE(errors, QStringList());
        QCOMPARE(Row(id).Success, true);
        QCOMPARE(Row(id).Attempts, qint16(1));
    } else {
        QCOMPARE(errors, QStringList(QStringLiteral("The notice %1 to ann (\"Process due for approval\") may have been "
                                                    "delivered: the mail server %2 did not answer within 10 minutes "
                                                    "after the whole notice had gone out, so it may have delivered it; "
                                                    "it is not sent again by itself.")
                                         .arg(id)
                                         .arg(server.address())));
        QCOMPARE(Row(id).Success, false);
        QCOMPARE(Row(id).Attempts, vrn_mail::MaxAttempts);
    }
    // The next run sends nothing again.
    QCOMPARE(QuietSend(), QStringList());
    QCOMPARE(server.bodies.size(), 1);
    QVERIFY(boxes->messages().isEmpty());
}

void TestSmtp::failingServer_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("attemptsBefore");
    QTest::addColumn<bool>("offered"); // whether ann's notice reached the server
    QTest::addColumn<QString>("cause"); // why the sending stopped, as ann's line or the run's line says
    const QString brokeOff = QStringLiteral("the connection to the mail server broke off (");
    QTest::newRow("closes at once") << "close" << 0 << false << brokeOff;
    // Notices never offered are never given up, however often it happens.
    QTest::newRow("closes at once, at the last attempt") << "close" << 3 << false << brokeOff;
    QTest::newRow("421 greeting") << "421 greeting" << 3 << false
                                  << "the mail server answered \"421 mail.example.com closing\"";
    QTest::newRow("421 to MAIL FROM") << "421 mail" << 0 << false << "the mail server answered \"421 going down\"";
    QTest::newRow("sender refused") << "550 mail" << 3 << false
                                    << "the mail server answered \"550 5.7.1 sender refused\"";
    QTest::newRow("never answers HELO") << "silent" << 0 << false
                                        << "the mail server <server> did not answer within 0.3 seconds";
    QTest::newRow("floods without a line end") << "flood" << 0 << false
                                               << "the mail server <server> did not answer within 0.3 seconds";
    QTest::newRow("451 for the first recipient") << "451" << 0 << true
                                                 << "the mail server answered \"451 4.3.0 try again later\"";
    QTest::newRow("451 for the first recipient, at the last attempt")
        << "451" << 3 << true << "the mail server answered \"451 4.3.0 try again later\"";
    QTest::newRow("refusal of many megabytes")
        << "550 many" << 0 << true
        << "the mail server answered \"550-5.1.1 no such user 0 yyyyyyyyyyyyyyyyyyyy 550-5.1.1 no such user 1 ";
}

void TestSmtp::failingServer()
{
    QFETCH(QString, fault);
    QFETCH(int, attemptsBefore);
    QFETCH(bool, offered);
    QFETCH(QString, cause);
    ScriptedServer server;
    server.closeAtOnce = fault == QLatin1String("close");
    if (fault == QLatin1String("421 greeting"))
        server.greeting = "421 mail.example.com closing\r\n";
    server.answer = [fault](const QString& c, ScriptedServer& self) -> QByteArray {
        if (fault == QLatin1String("451") && c.startsWith(QLatin1String("RCPT")))
            return "451 4.3.0 try again later\r\n";
        if (fault == QLatin1String("550 many") && c == QLatin1String("RCPT TO:<ann@example.com>")) {
            // 5 MB of lines that continue the reply, then its last line.
            QByteArray reply;
            for (int i = 0; i < 100000; ++i)
                reply += "550-5.1.1 no such user " + QByteArray::number(i) + ' ' + QByteArray(20, 'y') + "\r\n";
            return reply + "550 5.1.1 end\r\n";
        }
        if (fault.endsWith(QLatin1String(" mail")) && c.startsWith(QLatin1String("MAIL")))
            return fault.startsWith(QLatin1String("421")) ? "421 going down\r\n" : "550 5.7.1 sender refused\r\n";
        if (fault == QLatin1String("flood") && c.startsWith(QLatin1String("HELO"))) {
            self.Flood(qint64(200) * 1024 * 1024);
            return QByteArray();
        }
        if ((fault == QLatin1String("silent") || fault == QLatin1String("flood"))
            && (c.startsWith(QLatin1String("HELO")) || c == QLatin1String("NOOP")))
            return QByteArray();
        return ScriptedServer::standard(c);
    };
    // Only a server that does not answer is to be waited out; for any other,
    // the reply limit bounds a hang only (megabytes of reply lines take time
    // to read on a slow machine).
    const bool silent = cause.contains(QLatin1String("did not answer"));
    client_->SetReplyInterval(silent ? 100 : testmain::HangMs / 3);
    cause.replace(QLatin1String("<server>"), server.address());
    MailSettings(vrn_mail::Smtp, server.address());
    QList<qint32> ids;
    for (const char* name : {"ann", "bob", "cid"}) {
        User(QString::fromLatin1(name), QString::fromLatin1(name) + QStringLiteral("@example.com"));
        ids << Queue(QString::fromLatin1(name), QStringLiteral("notice"), 0, int(ids.size()) + 1);
    }
    db_->exec(QStringLiteral("UPDATE [Notification Log] SET Attempts=%1").arg(attemptsBefore));
    platform::ScopedScriptedPrompter boxes;
    vrn_mail::MailLimits limits;
    limits.runMs = 30000;

    QVERIFY(ResetPeakMemory());
    const qint64 peakBefore = PeakMemoryKb();
    const QStringList errors = QuietSend(limits);
    QVERIFY(!client_->Busy());
    // What the server sends is read with a bound: a flood does not grow
    // the program, and a report line names only the start of a reply.
    if (fault == QLatin1String("flood"))
        QVERIFY2(PeakMemoryKb() - peakBefore < 16 * 1024, qPrintable(QString::number(PeakMemoryKb() - peakBefore)));
    for (const QString& line : errors)
        QVERIFY2(line.size() < 800, qPrintable(QString::number(line.size())));
    // Each failure is named once, in the run's report; no box.
    QVERIFY(boxes->messages().isEmpty());

    const auto notice = [](qint32 id, const char* name) {
        return QStringLiteral("%1 to %2 (\"Process due for approval\")").arg(id).arg(QLatin1String(name));
    };
    if (fault == QLatin1String("550 many")) {
        // A refused recipient, given up at once: the others are sent.
        QCOMPARE(Row(ids[0]).Attempts, qint16(4));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("The notice ") + notice(ids[0], "ann") + QStringLiteral(" was not sent: ")
                                      + cause),
                 qPrintable(errors[0]));
        QVERIFY(Row(ids[1]).Success && Row(ids[2]).Success);
        return;
    }
    if (offered) {
        // The notice offered counts the try; the ones never offered count
        // nothing and are named together, with the notice the sending stopped at.
        QCOMPARE(Row(ids[0]).Attempts, qint16(attemptsBefore + 1));
        QVERIFY2(errors.size() == 2, qPrintable(errors.join(QLatin1Char('\n'))));
        const QString fate = attemptsBefore + 1 >= 4
                                 ? QStringLiteral("; it is given up and will not be sent again (4 attempts made).")
                                 : QStringLiteral("; it stays queued for the next run (%1 of 4 attempts made).")
                                       .arg(attemptsBefore + 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("The notice ") + notice(ids[0], "ann") + QStringLiteral(" was not sent: ")
                                      + cause),
                 qPrintable(errors[0]));
        QVERIFY2(errors[0].endsWith(fate), qPrintable(errors[0]));
        QCOMPARE(errors[1], QStringLiteral("The notices %1, %2 were not sent: they were not offered, since the sending "
                                           "stopped at the notice %3; they stay queued for the next run.")
                                .arg(notice(ids[1], "bob"), notice(ids[2], "cid"))
                                .arg(ids[0]));
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("The notices %1, %2, %3 were not sent: they were not offered, since "
                                                     "the sending stopped: ")
                                          .arg(notice(ids[0], "ann"), notice(ids[1], "bob"), notice(ids[2], "cid"))
                                      + cause),
                 qPrintable(errors[0]));
        QVERIFY2(errors[0].endsWith(QStringLiteral("; they stay queued for the next run.")), qPrintable(errors[0]));
    }
    for (const qint32 id : ids) {
        QCOMPARE(Row(id).Success, false);
        if (id != ids[0] || !offered)
            QCOMPARE(Row(id).Attempts, qint16(attemptsBefore));
    }
}

void TestSmtp::unavailableServerGivesNoNoticeUp()
{
    // A server that stays unavailable, run after run: every notice stays
    // queued with the attempts it had, and the run's report names the
    // failure once each time.
    ScriptedServer server;
    server.greeting = "421 mail.example.com Service not available, closing channel\r\n";
    MailSettings(vrn_mail::Smtp, server.address());
    QList<qint32> ids;
    for (const char* name : {"ann", "bob"}) {
        User(QString::fromLatin1(name), QString::fromLatin1(name) + QStringLiteral("@example.com"));
        ids << Queue(QString::fromLatin1(name), QStringLiteral("notice"), 0, int(ids.size()) + 1);
    }
    db_->exec(QStringLiteral("UPDATE [Notification Log] SET Attempts=2 WHERE [ID]=%1").arg(ids[1]));
    platform::ScopedScriptedPrompter boxes;
    for (int run = 0; run < 6; ++run) {
        const QStringList errors = QuietSend();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("since the sending stopped: the mail server answered \"421 ")),
                 qPrintable(errors[0]));
        QCOMPARE(Row(ids[0]).Attempts, qint16(0));
        QCOMPARE(Row(ids[1]).Attempts, qint16(2));
    }
    QVERIFY(boxes->messages().isEmpty());
}

// A notice the server refuses for good after its data (a 552) is given up
// at once, with the server's reply in the run's report; the next notice
// goes, and no later run offers the refused one again.
void TestSmtp::permanentRefusalAfterDataGivesTheNoticeUp()
{
    ScriptedServer server;
    int ends = 0;
    server.answer = [&ends](const QString& c, ScriptedServer&) -> QByteArray {
        if (c == QLatin1String("<end of data>") && ++ends == 1)
            return "552 5.3.4 message too big\r\n";
        return ScriptedServer::standard(c);
    };
    MailSettings(vrn_mail::Smtp, server.address());
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    User(QStringLiteral("bob"), QStringLiteral("bob@example.com"));
    const qint32 refused = Queue(QStringLiteral("ann"), QStringLiteral("large"), 0, 1);
    const qint32 sent = Queue(QStringLiteral("bob"), QStringLiteral("small"), 0, 2);
    platform::ScopedScriptedPrompter boxes;

    QCOMPARE(QuietSend(), QStringList(QStringLiteral("The notice %1 to ann (\"Process due for approval\") was not sent: "
                                                     "the mail server answered \"552 5.3.4 message too big\"; it is given "
                                                     "up at once, as the refusal is permanent, and will not be sent again.")
                                          .arg(refused)));
    QCOMPARE(Row(refused).Success, false);
    QCOMPARE(Row(refused).Attempts, qint16(4));
    QCOMPARE(Row(sent).Success, true);
    QCOMPARE(server.bodies.size(), 2);
    QCOMPARE(QuietSend(), QStringList());
    QCOMPARE(server.bodies.size(), 2);
    QVERIFY(boxes->messages().isEmpty());
}

// Two sendings over one slow server at once, the second started when the
// first has claimed its first notice: every notice arrives once.
void TestSmtp::twoConversationsAtOnceSendEachNoticeOnce()
{
    SmtpSink sink(0.2);
    QVERIFY(sink.ready());
    MailSettings(vrn_mail::Smtp, sink.server());
    const QStringList names{QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cid"), QStringLiteral("dan"),
                            QStringLiteral("eve")};
    QList<qint32> ids;
    for (const QString& name : names) {
        User(name, name + QStringLiteral("@example.com"));
        ids << Queue(name, QStringLiteral("notice to ") + name, 0, int(ids.size()) + 1);
    }
    platform::ScopedScriptedPrompter boxes;
    SmtpClient second;
    QSignalSpy secondDone(&second, &SmtpClient::finished);
    OnFirstClaim start([&](qint32) { second.SendSMTP(); });

    QVERIFY(converse());
    QVERIFY(start.Done());
    QVERIFY(!secondDone.isEmpty() || secondDone.wait(testmain::HangMs));
    const QList<QByteArray> got = sink.messages(int(names.size()));
    QStringList to;
    for (const QByteArray& m : got)
        to << HeaderLine(m, "To");
    to.sort();
    QStringList expected;
    for (const QString& name : names)
        expected << QStringLiteral("<%1@example.com>").arg(name);
    QCOMPARE(to, expected);
    // The second found notices the first held or had sent.
    QVERIFY(!second.Unsent().elsewhere.isEmpty());
    for (const qint32 id : ids) {
        QCOMPARE(Row(id).Success, true);
        QCOMPARE(Row(id).Attempts, qint16(1));
        QCOMPARE(Row(id).Attachment, QString());
    }
    QVERIFY(boxes->messages().isEmpty());
}

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
