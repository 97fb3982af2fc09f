#include "mail/sendmail.h"

#include "core/helpers.h"
#include "mail/address.h"
#include "mail/message.h"
#include "mail/queue.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vrn_mail {

namespace {

// A file descriptor, closed when it goes.
class Fd {
public:
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void adopt(int fd)
    {
        reset();
        fd_ = fd;
    }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool makePipe(Fd& readEnd, Fd& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.adopt(fds[0]);
    writeEnd.adopt(fds[1]);
    return true;
}

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A write to a pipe whose reader is gone fails with EPIPE instead of
// raising SIGPIPE, which would end the whole program.
ssize_t writeWithoutSignal(int fd, const char* data, std::size_t size)
{
    sigset_t pipeSignal;
    sigset_t before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !alreadyPending) {
        const timespec now{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return n;
}

// Bytes written into the pipe that nobody has read yet.
int unreadBytes(const Fd& writeEnd)
{
    int n = 0;
    return writeEnd.isOpen() && ::ioctl(writeEnd.get(), FIONREAD, &n) == 0 ? n : 0;
}

// Ends the program's whole process group: asked first, killed after
// `stopMs`, reaped within `stopMs` more.
void endGroup(pid_t pid, int stopMs)
{
    ::kill(-pid, SIGTERM);
    const QDeadlineTimer asked(stopMs);
    for (;;) {
        // Whether the leader has ended, leaving it unreaped so that the
        // group's number stays its own until the group is killed.
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return; // no longer ours: its number may be another's
        if (info.si_pid == pid || asked.hasExpired())
            break;
        ::usleep(5000);
    }
    // Whatever of the group is left, the leader's children too.
    ::kill(-pid, SIGKILL);
    const QDeadlineTimer killed(stopMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0 && !killed.hasExpired())
        ::usleep(5000);
}

// Why the hand-over failed; empty when the program read the whole message
// and ended with status 0. The program runs in a process group of its own,
// which is ended when the program is still running after `limitMs`
// (`timedOut` is then the cause); the whole takes at most `limitMs` plus
// twice `stopMs`.
QString handOver(const QString& program, const QStringList& arguments, const QByteArray& message, qint64 limitMs,
                 int stopMs, const QString& timedOut)
{
    Fd inRead, inWrite, outRead, outWrite;
    if (!makePipe(inRead, inWrite) || !makePipe(outRead, outWrite))
        return QStringLiteral("it could not be started (") + errorText(errno) + QLatin1Char(')');

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that what it starts ends with it; signals as a
    // freshly started program has them.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int number : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&defaults, number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts{path};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    inRead.reset();
    outWrite.reset();
    if (started != 0)
        return QStringLiteral("it could not be started (") + errorText(started) + QLatin1Char(')');
    ::fcntl(inWrite.get(), F_SETFL, ::fcntl(inWrite.get(), F_GETFL) | O_NONBLOCK);
    ::fcntl(outRead.get(), F_SETFL, ::fcntl(outRead.get(), F_GETFL) | O_NONBLOCK);

    // The start of what it says is kept; the rest is read and dropped, so
    // that a program that writes without end neither blocks nor fills memory.
    constexpr qsizetype Kept = 2048;
    QByteArray said;
    bool saidMore = false;
    const auto readOutput = [&] {
        char buffer[4096];
        while (outRead.isOpen()) {
            const ssize_t n = ::read(outRead.get(), buffer, sizeof buffer);
            if (n > 0) {
                const qsizetype keep = std::min<qsizetype>(n, Kept - said.size());
                said.append(buffer, keep);
                saidMore = saidMore || keep < n;
            } else if (n == 0) {
                outRead.reset();
            } else if (errno != EINTR) {
                break;
            }
        }
    };

    const QDeadlineTimer limit(limitMs);
    qsizetype written = 0;
    int status = 0;
    bool ended = false;
    // A child that is no longer ours to wait for (reaped elsewhere) has
    // ended too, and its number may be another's: it is never signalled.
    bool lost = false;
    const auto reap = [&] {
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        lost = reaped < 0 && errno == ECHILD;
        ended = reaped == pid || lost;
        return ended;
    };
    while (!limit.hasExpired()) {
        if (reap())
            break;
        pollfd watched[2];
        nfds_t count = 0;
        if (outRead.isOpen())
            watched[count++] = {outRead.get(), POLLIN, 0};
        const bool toWrite = inWrite.isOpen() && written < message.size();
        if (toWrite)
            watched[count++] = {inWrite.get(), POLLOUT, 0};
        // Short waits: the end of the program and the reading of the last
        // bytes of the message give no event here.
        const qint64 tick = toWrite || !inWrite.isOpen() ? 20 : 5;
        ::poll(watched, count, int(std::min<qint64>(tick, std::max<qint64>(limit.remainingTime(), 0))));
        readOutput();
        if (toWrite) {
            const ssize_t n = writeWithoutSignal(inWrite.get(), message.constData() + written,
                                                 std::size_t(message.size() - written));
            if (n > 0)
                written += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break; // the program closed its input: it ends by itself or at the limit
        }
        // The end of the input is given only once the program has read every
        // byte, so that a program that ends early is known to have done so.
        if (inWrite.isOpen() && written == message.size() && unreadBytes(inWrite) == 0)
            inWrite.reset();
    }
    // Read all the message, or its unread rest is still in the pipe.
    const qsizetype unread = inWrite.isOpen() ? message.size() - written + unreadBytes(inWrite) : 0;
    if (!ended) {
        // An input closed early: the program gets until the limit to end.
        while (!limit.hasExpired() && !ended) {
            readOutput();
            if (!reap())
                ::usleep(5000);
        }
    }
    if (!ended) {
        endGroup(pid, stopMs);
        return timedOut;
    }
    readOutput();
    if (lost)
        return QStringLiteral("its end could not be learnt");
    const QString excerpt = OutputExcerpt(said, saidMore);
    const QString saying = excerpt.isEmpty() ? QString() : QStringLiteral(": ") + excerpt;
    if (WIFSIGNALED(status))
        return QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status)) + saying;
    const int code = WEXITSTATUS(status);
    if (unread > 0)
        return QStringLiteral("it ended with status %1 before it had read the whole message (%2 of %3 bytes)")
                   .arg(code)
                   .arg(message.size() - unread)
                   .arg(message.size())
               + saying;
    if (code != 0)
        return QStringLiteral("it ended with status %1").arg(code) + saying;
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

int SendThroughSendmail(bool htmlWithImportance, MailRun& run)
{
    const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
    const MailLimits& limits = run.Limits();
    const QString program = SendmailProgram();
    const QString from = SenderAddress();
    const std::vector<dba::NotificationLogRecord> rows = PendingNotices(QStringLiteral("Recipient"));
    // A message without a sender could neither be answered nor bounce.
    if (!rows.empty() && from.isEmpty()) {
        for (const dba::NotificationLogRecord& row : rows)
            run.NoteUnsent(row.ID, NoSenderCause());
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        platform::prompter().MsgBox(NoSenderMessage(), platform::Buttons::OK, platform::Icon::Exclamation, QString());
        return 0;
    }
    // Time for the last program to be stopped and for the row to be written
    // before the run's limit.
    const qint64 reserve = 2 * qint64(limits.stopMs) + 200;
    int sent = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        dba::NotificationLogRecord row = rows[i];
        const qint64 left = run.RemainingMs(limits.handOverMs + reserve) - reserve;
        if (left <= 0) {
            for (std::size_t j = i; j < rows.size(); ++j)
                run.NoteUnsent(rows[j].ID, run.LimitCause());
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
                run.NoteUnsent(row.ID, MissingAddressCause(row.Recipient));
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
        const qint64 limit = std::min<qint64>(limits.handOverMs, left);
        const QString timedOut = limit < limits.handOverMs
                                     ? QStringLiteral("it was still running at the run's mail limit of ")
                                           + DurationText(limits.runMs) + QStringLiteral(" and was stopped")
                                     : QStringLiteral("it did not finish within ") + DurationText(limit)
                                           + QStringLiteral(" and was stopped");
        // The envelope sender is the From address, so that bounces reach it
        // and not the account the program runs under.
        const QString problem = handOver(
            program, {QStringLiteral("-oi"), QStringLiteral("-f"), HeaderValue(m.from), QStringLiteral("-t")},
            BuildMessage(m, platform::CurrentDateTime()), limit, limits.stopMs, timedOut);
        // Every try counts, the failed ones too: a notice that can never go
        // is given up after the attempts allowed.
        row.Attempts = qint16(row.Attempts + 1);
        row.Success = problem.isEmpty();
        WriteBack(row);
        if (!problem.isEmpty()) {
            const QString cause = QStringLiteral("the mail program ") + program + QStringLiteral(" did not take it: ") + problem;
            run.NoteUnsent(row.ID, cause);
            const QString earlier = QStringLiteral("the mail program ") + program
                                    + QStringLiteral(" did not take the notice %1: ").arg(row.ID) + problem;
            for (std::size_t j = i + 1; j < rows.size(); ++j)
                run.NoteUnsent(rows[j].ID, NotOfferedCause(earlier));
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
        ++sent;
    }
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
    return sent;
}

} // namespace vrn_mail
