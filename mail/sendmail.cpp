#include "mail/sendmail.h"

#include "core/helpers.h"
#include "core/outsidetext.h"
#include "mail/address.h"
#include "mail/message.h"
#include "mail/queue.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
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

// The message on its way to the mail program: a pipe, so that what the
// program consumed is known however it reads (its standard input, or
// /dev/stdin opened anew, as many wrappers do): what is still in the pipe at
// its end is what it left. What the pipe holds is written before the
// program starts; the rest of a larger message is written by a process of
// its own, the feeder, which finishes the message even when this run is
// killed meanwhile. So a program never reads a part of a notice as if it
// were the whole.
class MessagePipe {
public:
    MessagePipe() = default;
    MessagePipe(const MessagePipe&) = delete;
    MessagePipe& operator=(const MessagePipe&) = delete;
    ~MessagePipe()
    {
        StopFeeder();
        if (written_)
            ::munmap(written_, sizeof *written_);
    }

    // Makes the pipe and writes what it takes of the message; false with
    // errno set when that fails.
    bool Open(const QByteArray& message)
    {
        message_ = message;
        void* shared = ::mmap(nullptr, sizeof *written_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return false;
        written_ = new (shared) std::atomic<qint64>(0);
        if (!makePipe(read_, write_))
            return false;
        ::fcntl(write_.get(), F_SETFL, ::fcntl(write_.get(), F_GETFL) | O_NONBLOCK);
        qint64 done = 0;
        while (done < message.size()) {
            const ssize_t n = ::write(write_.get(), message.constData() + done, std::size_t(message.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            if (n <= 0)
                return false;
            done += n;
        }
        written_->store(done);
        if (done == message.size())
            write_.reset();
        return true;
    }

    // The end the program reads.
    int ReadEnd() const { return read_.get(); }

    // Starts the feeder for what the pipe did not take; false with errno set
    // when it cannot be started. Called before the program starts, so that
    // the program is never started with a part of the message.
    bool StartFeeder()
    {
        if (!write_.isOpen())
            return true;
        const pid_t pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0)
            feed(); // never returns
        feeder_ = pid;
        write_.reset();
        return true;
    }

    // After the program's end: whether the feeder may still write, which
    // it does only while the pipe has room and the message is not written
    // whole.
    bool FeederWriting()
    {
        if (feeder_ <= 0)
            return false;
        int status = 0;
        if (::waitpid(feeder_, &status, WNOHANG) != 0)
            feeder_ = 0;
        return feeder_ > 0 && written_->load() < message_.size() && Unread() == 0;
    }

    // Ends the feeder, if it still runs.
    void StopFeeder()
    {
        if (feeder_ <= 0)
            return;
        ::kill(feeder_, SIGKILL);
        int status = 0;
        while (::waitpid(feeder_, &status, 0) < 0 && errno == EINTR) {
        }
        feeder_ = 0;
    }
    // Leaves the feeder to end by itself (it has written the whole message).
    pid_t LeaveFeeder() { return std::exchange(feeder_, 0); }

    qint64 Size() const { return message_.size(); }
    qint64 Written() const { return written_ ? written_->load() : 0; }
    // What was written and is still in the pipe.
    qint64 Unread() const
    {
        int n = 0;
        return ::ioctl(read_.get(), FIONREAD, &n) == 0 ? n : 0;
    }
    // What the program consumed: the message written, less what it left.
    // Read in this order, so that nothing written after the first look is
    // taken for consumed.
    qint64 Consumed() const
    {
        const qint64 written = Written();
        return written - Unread();
    }

private:
    // In the feeder: only calls that are safe after a fork, and an end
    // without the program's own clean-up.
    [[noreturn]] void feed()
    {
        // A group of its own, so that a signal to the run's group (a Ctrl+C)
        // leaves it to finish the message; with the default answer to
        // signals, so that the run can end it, and so that it ends once
        // nobody can read the pipe any more.
        ::setpgid(0, 0);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        for (const int number : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            ::sigaction(number, &byDefault, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Only the pipe's end it writes stays open: it keeps nothing else
        // of the run's (the database, a socket) when the run has ended.
        const int out = ::dup2(write_.get(), 3);
        if (out != 3)
            ::_exit(1);
        ::close_range(4, ~0U, 0);
        ::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) & ~O_NONBLOCK);
        // In pieces the pipe takes whole or not at all (PIPE_BUF), so that
        // while the feeder waits for room none of a piece is in the pipe
        // uncounted.
        qint64 done = written_->load();
        while (done < message_.size()) {
            const std::size_t piece = std::size_t(std::min<qint64>(message_.size() - done, PIPE_BUF));
            const ssize_t n = ::write(out, message_.constData() + done, piece);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(1);
            done += n;
            written_->store(done);
        }
        ::_exit(0);
    }

    QByteArray message_;
    Fd read_, write_;
    std::atomic<qint64>* written_ = nullptr;
    pid_t feeder_ = 0;
};

// Every process by its parent, as each names it in /proc, from one look.
std::multimap<pid_t, pid_t> processesByParent()
{
    std::multimap<pid_t, pid_t> byParent;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold anything but ends at the last ')'.
        const QByteArray text = stat.read(1024);
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (close >= 0 && fields.size() > 1)
            byParent.emplace(pid_t(fields.at(1).toInt()), pid);
    }
    return byParent;
}

std::set<pid_t> childrenIn(const std::multimap<pid_t, pid_t>& byParent, pid_t parent)
{
    std::set<pid_t> children;
    const auto [from, to] = byParent.equal_range(parent);
    for (auto it = from; it != to; ++it)
        children.insert(it->second);
    return children;
}

std::set<pid_t> ownChildren() { return childrenIn(processesByParent(), ::getpid()); }

// The descendants that mail programs which accepted their notice left
// running: theirs to finish, and reaped here once they have.
std::set<pid_t>& leftRunning()
{
    static std::set<pid_t> pids;
    return pids;
}

void reapLeftRunning()
{
    std::set<pid_t>& left = leftRunning();
    for (auto it = left.begin(); it != left.end();) {
        int status = 0;
        const pid_t reaped = ::waitpid(*it, &status, WNOHANG);
        it = reaped == 0 ? std::next(it) : left.erase(it);
    }
}

// While it lives, the program is the reaper of what a mail program leaves
// behind: a descendant that made a group or session of its own becomes the
// program's child when its parent ends, and so can be waited for and ended.
class Reaper {
public:
    Reaper()
    {
        reapLeftRunning();
        int was = 0;
        ::prctl(PR_GET_CHILD_SUBREAPER, &was);
        was_ = was != 0;
        if (!was_)
            ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        before_ = ownChildren();
    }
    ~Reaper()
    {
        if (!was_)
            ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;

    // What the mail program started and left to itself: theirs to finish.
    void LeaveAdopted(pid_t program)
    {
        for (const pid_t pid : ownChildren())
            if (pid != program && before_.count(pid) == 0)
                leftRunning().insert(pid);
    }
    // Ends every descendant left: asked first, killed after `stopMs`. A
    // process hands its children to the program before it ends, so once
    // every child seen has been reaped, a look that finds none finds all.
    void EndAdopted(pid_t program, int stopMs)
    {
        const QDeadlineTimer asked(stopMs);
        const QDeadlineTimer end(4 * qint64(stopMs) + 1000);
        for (;;) {
            const std::multimap<pid_t, pid_t> byParent = processesByParent();
            std::vector<pid_t> running;
            bool seen = false;
            for (const pid_t pid : childrenIn(byParent, ::getpid())) {
                if (pid == program || before_.count(pid) != 0)
                    continue;
                seen = true;
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == 0)
                    running.push_back(pid);
            }
            if (!seen || end.hasExpired())
                return;
            // Their descendants too, in the same round: a chain of processes
            // each in a session of its own ends at once, not a link a round,
            // which on a busy machine outlasted the limit.
            std::set<pid_t> listed(running.begin(), running.end());
            for (std::size_t i = 0; i < running.size(); ++i)
                for (const pid_t child : childrenIn(byParent, running[i]))
                    if (listed.insert(child).second)
                        running.push_back(child);
            for (const pid_t pid : running)
                ::kill(pid, asked.hasExpired() ? SIGKILL : SIGTERM);
            if (!running.empty())
                ::usleep(5000);
        }
    }

private:
    bool was_ = false;
    std::set<pid_t> before_;
};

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

// Why a program that ended did not take the message; empty when it read
// the whole of it (`read` of `size` bytes) and ended with status 0.
QString outcome(bool lost, int status, const QByteArray& said, bool saidMore, qint64 read, qint64 size)
{
    if (lost)
        return QStringLiteral("its end could not be learnt");
    const QString excerpt = vrn_main::NamedOutsideText(said, saidMore);
    const QString saying = excerpt.isEmpty() ? QString() : QStringLiteral(": ") + excerpt;
    if (WIFSIGNALED(status))
        return QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status)) + saying;
    const int code = WEXITSTATUS(status);
    // What it left of the message in the pipe, or never got.
    if (read >= 0 && read < size)
        return QStringLiteral("it ended with status %1 before it had read the whole message (%2 of %3 bytes)")
                   .arg(code)
                   .arg(read)
                   .arg(size)
               + saying;
    if (code != 0)
        return QStringLiteral("it ended with status %1").arg(code) + saying;
    return QString();
}

// Starts the program with the message file as its standard input and the
// pipe's end as its output, in a process group of its own; 0 or the error.
int spawn(const QString& program, const QStringList& arguments, int input, int output, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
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
    const int started = ::posix_spawnp(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return started;
}

// Why the hand-over failed; empty when the program read the whole message
// and ended with status 0. `offered` says whether the program was started
// with the message at all. The program runs in a process group of its own;
// when it is still running after `limitMs`, it and all it started are ended
// (`timedOut` is then the cause). What a program that took the message
// started is left running, and not waited for; what one that failed started
// is ended. The whole takes at most `limitMs` plus a few `stopMs`.
QString handOver(const QString& program, const QStringList& arguments, const QByteArray& message, qint64 limitMs,
                 int stopMs, const QString& timedOut, bool& offered)
{
    offered = false;
    MessagePipe input;
    Fd outRead, outWrite;
    if (!input.Open(message) || !makePipe(outRead, outWrite) || !input.StartFeeder())
        return QStringLiteral("it could not be started (") + errorText(errno) + QLatin1Char(')');

    Reaper reaper;
    pid_t pid = 0;
    const int started = spawn(program, arguments, input.ReadEnd(), outWrite.get(), pid);
    outWrite.reset();
    if (started != 0)
        return QStringLiteral("it could not be started (") + errorText(started) + QLatin1Char(')');
    offered = true;
    ::fcntl(outRead.get(), F_SETFL, ::fcntl(outRead.get(), F_GETFL) | O_NONBLOCK);

    // The start of what it says is kept; the rest is read and dropped, so
    // that a program that writes without end neither blocks nor fills memory.
    // Each reading takes what is there, up to a bound: a child left holding
    // the pipe keeps neither a reading nor the hand-over waiting.
    constexpr qsizetype Kept = vrn_main::OutsideTextBytes;
    QByteArray said;
    bool saidMore = false;
    const auto readOutput = [&] {
        char buffer[4096];
        for (int chunks = 0; chunks < 64 && outRead.isOpen(); ++chunks) {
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

    // On the steady clock, which a test may move on.
    const qint64 limitAt = platform::SteadyMs() + limitMs;
    const auto remaining = [&] { return std::max<qint64>(limitAt - platform::SteadyMs(), 0); };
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
    // Short waits: the end of the program gives no event here.
    const auto wait = [&](int ms) {
        pollfd watched{outRead.get(), POLLIN, 0};
        ::poll(&watched, outRead.isOpen() ? 1 : 0, int(std::min<qint64>(ms, remaining())));
        readOutput();
    };
    // Its end is looked for before the limit is: a program that ended while
    // this process was stopped has ended, however late this looks.
    while (!reap() && remaining() > 0)
        wait(5);
    if (!ended) {
        endGroup(pid, stopMs);
        input.StopFeeder();
        reaper.EndAdopted(pid, stopMs);
        return timedOut;
    }
    // The feeder may be writing the last of the message, which the program
    // may have read without waiting for its end: what the program consumed
    // is known once the feeder has written all, or ended, or the pipe holds
    // what the program left.
    while (input.FeederWriting() && remaining() > 0)
        wait(1);
    readOutput();
    const qint64 consumed = input.Consumed();
    const QString problem = outcome(lost, status, said, saidMore, consumed, input.Size());
    // A program that took the notice is left what it started; any other end
    // takes what it started with it.
    if (problem.isEmpty()) {
        // The feeder has written all and is ending: reaped with the rest.
        if (const pid_t feeder = input.LeaveFeeder())
            leftRunning().insert(feeder);
        reaper.LeaveAdopted(pid);
    } else {
        input.StopFeeder();
        reaper.EndAdopted(pid, stopMs);
    }
    return problem;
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
    UnsentNotices& unsent = run.Unsent();
    // A quiet run names what went wrong in its report, once: no box.
    const auto tell = [&run](const QString& message) {
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
        if (!run.Quiet())
            platform::prompter().MsgBox(message, platform::Buttons::OK, platform::Icon::Exclamation, QString());
    };
    const std::vector<dba::NotificationLogRecord> rows = PendingNotices(QStringLiteral("Recipient, [ID]"));
    // A message without a sender could neither be answered nor bounce.
    if (!rows.empty() && from.isEmpty()) {
        for (const dba::NotificationLogRecord& row : rows)
            unsent.NoteNotOffered(row.ID, 0, NoSenderCause());
        tell(NoSenderMessage());
        return 0;
    }
    // Time for the last program and what it left to be stopped, and for the
    // row to be written, before the run's limit.
    const qint64 reserve = 3 * qint64(limits.stopMs) + 200;
    int sent = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        dba::NotificationLogRecord row = rows[i];
        const qint64 left = run.RemainingMs(limits.handOverMs + reserve) - reserve;
        if (left <= 0) {
            for (std::size_t j = i; j < rows.size(); ++j)
                unsent.NoteNotOffered(rows[j].ID, 0, run.LimitCause());
            break;
        }
        vrn_main::UpdateStatus(QStringLiteral("Sending Emails..."), qint32(i + 1), qint32(rows.size()), true);
        const QString to = GetEmailAddress(row.Recipient);
        if (to.isEmpty()) {
            // Someone at the screen is asked again next time; an unattended
            // run cannot ask, so the notice counts an attempt and is named.
            if (UnattendedMail()) {
                row.Attempts = qint16(row.Attempts + 1);
                WriteBack(rows[i], row);
                unsent.NoteUnsent(row.ID, MissingAddressCause(row.Recipient));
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
        bool offered = false;
        const QString problem = handOver(
            program, {QStringLiteral("-oi"), QStringLiteral("-f"), HeaderValue(m.from), QStringLiteral("-t")},
            BuildMessage(m, platform::CurrentDateTime()), limit, limits.stopMs, timedOut, offered);
        if (problem.isEmpty() || offered) {
            // Every try counts, the failed ones too: a notice that can never
            // go is given up after the attempts allowed.
            row.Attempts = qint16(row.Attempts + 1);
            row.Success = problem.isEmpty();
            WriteBack(rows[i], row);
        }
        if (problem.isEmpty()) {
            ++sent;
            continue;
        }
        const QString cause = QStringLiteral("the mail program ") + program + QStringLiteral(" did not take it: ") + problem;
        vrn_main::WriteDebugLog(QStringLiteral("Error"), program + QStringLiteral(": ") + problem);
        // A program that could not be started was offered no notice: none
        // counts an attempt, and the sending stops.
        if (offered)
            unsent.NoteUnsent(row.ID, cause);
        // "it could not be started (...)": the program could not.
        const QString notStarted = QStringLiteral("the mail program ") + program + problem.mid(2);
        for (std::size_t j = offered ? i + 1 : i; j < rows.size(); ++j)
            unsent.NoteNotOffered(rows[j].ID, offered ? row.ID : 0, notStarted);
        tell(QStringLiteral("The mail program ") + program + QStringLiteral(" did not accept the notice to ")
             + row.Recipient + QStringLiteral(" (") + problem + QStringLiteral(").") + QStringLiteral("\r\n")
             + QStringLiteral("VORN will attempt to resend any unsent emails the next time you publish."));
        return sent;
    }
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
    return sent;
}

} // namespace vrn_mail
