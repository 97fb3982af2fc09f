#pragma once
// Shared fixtures of the mail tests: a database with mail settings and users,
// a real SMTP server (aiosmtpd) on a free loopback port, a status recorder
// and a reader of the quoted-printable bodies that arrive.
#include "../publish/publishfixture.h"
#include "app/runstate.h"
#include "core/helpers.h"
#include "core/services.h"
#include "data/records.h"
#include "mail/queue.h"
#include "platform/clock.h"
#include "publish/flags.h"
#include "testsupport.h"
#include "users.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>

namespace mailtest {

// The steady clock the mail's limits are measured with, for the life of the
// object: the real one plus what the test moved it on by. Where a limit is
// what a test checks, the test moves the clock past it at a moment it
// chooses instead of waiting for the time to pass; the readings since the
// last move tell it when the program has seen the new time.
class SteppedClock {
public:
    SteppedClock()
    {
        previous_ = platform::setSteadyClock([this] {
            if (when_ && when_()) {
                when_ = nullptr;
                Advance(whenMs_);
            }
            ++reads_;
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count()
                   + offset_;
        });
    }
    ~SteppedClock() { platform::setSteadyClock(previous_); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    void Advance(qint64 ms)
    {
        offset_ += ms;
        reads_ = 0;
    }
    // Moves the clock on by `ms` at the first reading at which `when` holds.
    void AdvanceWhen(std::function<bool()> when, qint64 ms)
    {
        when_ = std::move(when);
        whenMs_ = ms;
    }
    int ReadsSinceAdvance() const { return reads_; }

private:
    platform::SteadyClock previous_;
    qint64 offset_ = 0;
    int reads_ = 0;
    std::function<bool()> when_;
    qint64 whenMs_ = 0;
};

// A free port on 127.0.0.1, found by binding and releasing it.
inline quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return 0;
    return probe.serverPort();
}

inline dba::NotificationLogRecord Row(qint32 id)
{
    dba::NotificationLogRecord r;
    r.ID = id;
    dba::GetNotificationLog(r, QString());
    return r;
}

inline qint32 Queue(const QString& recipient, const QString& msg, qint16 type, qint32 item)
{
    dba::NotificationLogRecord n;
    n.Recipient = recipient;
    n.Msg = msg;
    n.MsgType = type;
    n.ItemID = item;
    n.Date = dba::Now();
    return dba::InsertNotificationLog(n, true);
}

inline qint32 User(const QString& name, const QString& email, const QString& escalation = {},
                   qint16 escalationTime = 0)
{
    dba::UserRecord u = testsupport::LoginUser(name, QStringLiteral("pw"), name + QStringLiteral(" Full"));
    u.EmailAddress = email;
    u.EscalationUser = escalation;
    u.EscalationTime = escalationTime;
    return testsupport::AddUser(u);
}

// The company's mail settings in memory, as start-up loads them.
inline void MailSettings(qint16 system, const QString& server = {})
{
    dba::SystemSettingsRecord& s = vrn_main::Company.SysSettings;
    s.EmailSystem = system;
    s.SMTPServer = server;
    s.SMTPEmail = QStringLiteral("vorn@example.com");
    s.EmailAddress = QStringLiteral("quality@example.com");
    s.HTMLFormat = true;
    s.Importance = 2;
}

using publishtest::RecordingStatus;

// Sends the queue as the run started by "/p" does; the errors the run named.
inline QStringList QuietSend(const vrn_mail::MailLimits& limits = vrn_mail::MailLimits())
{
    publish::PublishRun.QuietPublish = true;
    publish::PublishRun.PublishInProgress = true;
    publish::PublishRun.PublishErrors.clear();
    vrn_mail::SendEmail(limits);
    publish::PublishRun.PublishInProgress = false;
    return publish::PublishRun.PublishErrors;
}

// Whether the process still runs (a zombie left to be reaped does not).
inline bool ProcessRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < text.size() ? text.at(close + 2) : '?';
    return state != 'Z' && state != 'X';
}

// Runs `act` once, when the first notice has been claimed and before it is
// offered: a second sending at that moment. Removed with the object.
class OnFirstClaim {
public:
    explicit OnFirstClaim(std::function<void(qint32 id)> act)
    {
        previous_ = vrn_mail::SetClaimedHook([this, act = std::move(act)](qint32 id) {
            if (done_)
                return;
            done_ = true;
            act(id);
        });
    }
    ~OnFirstClaim() { vrn_mail::SetClaimedHook(previous_); }
    OnFirstClaim(const OnFirstClaim&) = delete;
    OnFirstClaim& operator=(const OnFirstClaim&) = delete;
    bool Done() const { return done_; }

private:
    vrn_mail::ClaimedHook previous_;
    bool done_ = false;
};

// A fresh run: the run's state reset and a new copy of the template database.
inline std::unique_ptr<testsupport::TemplateCopy> FreshDatabase()
{
    vrn_main::ResetRunState();
    return std::make_unique<testsupport::TemplateCopy>();
}

// aiosmtpd on a free loopback port, stopped on destruction; a slow one
// answers the end of each message `answerDelay` seconds late.
class SmtpSink {
public:
    explicit SmtpSink(double answerDelay = 0)
    {
        port_ = FreeLoopbackPort();
        ready_ = testsupport::StartAndReadFirstLine(proc_, QStringLiteral("/usr/bin/python3"),
                                                    {testsupport::SourceDir() + QStringLiteral("/tests/mail/smtpsink.py"),
                                                     QString::number(port_), dir_.path(), QString::number(answerDelay)})
                 == "READY";
    }
    ~SmtpSink()
    {
        proc_.closeWriteChannel();
        if (!proc_.waitForFinished(10000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    bool ready() const { return ready_; }
    quint16 port() const { return port_; }
    QString server() const { return QStringLiteral("127.0.0.1:") + QString::number(port_); }
    // The messages received, in order (waits up to `timeoutMs` for `count`).
    QList<QByteArray> messages(int count, int timeoutMs = testmain::HangMs) const
    {
        QList<QByteArray> out;
        (void)QTest::qWaitFor([&] { return QDir(dir_.path()).entryList({QStringLiteral("*.eml")}).size() >= count; },
                        timeoutMs);
        for (const QString& f : QDir(dir_.path()).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile file(dir_.filePath(f));
            if (file.open(QIODevice::ReadOnly))
                out << file.readAll();
        }
        return out;
    }
    QString envelope(int n) const
    {
        QFile f(dir_.filePath(QStringLiteral("%1.rcpt").arg(n, 3, 10, QLatin1Char('0'))));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    QProcess proc_;
    quint16 port_ = 0;
    bool ready_ = false;
};

// The header block of a message and its body.
inline QByteArray HeaderPart(const QByteArray& m) { return m.left(m.indexOf("\r\n\r\n") + 2); }
inline QByteArray BodyPart(const QByteArray& m) { return m.mid(m.indexOf("\r\n\r\n") + 4); }

// The value of one header line ("Subject"), empty when it is missing.
inline QString HeaderLine(const QByteArray& m, const char* name)
{
    for (const QByteArray& line : HeaderPart(m).split('\n'))
        if (line.startsWith(QByteArray(name) + ": "))
            return QString::fromUtf8(line.mid(qstrlen(name) + 2).trimmed());
    return QString();
}

// True when every line feed of the bytes follows a carriage return and no
// carriage return stands alone.
inline bool CrLfOnly(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            return false;
        if (bytes.at(i) == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n'))
            return false;
    }
    return true;
}

inline QString DecodeQuotedPrintable(const QByteArray& body)
{
    QByteArray out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == '=') {
            if (body.mid(i + 1, 2) == "\r\n") {
                i += 2;
                continue;
            }
            out += char(body.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += body.at(i);
        }
    }
    return QString::fromUtf8(out);
}

} // namespace mailtest
