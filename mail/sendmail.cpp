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

// One look at /proc: every process's parent and state.
struct ProcessEntry {
    pid_t parent = 0;
    char state = '?';
};
using ProcessTable = std::map<pid_t, ProcessEntry>;

ProcessTable processTable()
{
    ProcessTable table;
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
        if (close >= 0 && fields.size() > 1 && !fields.at(0).isEmpty())
            table[pid] = {pid_t(fields.at(1).toInt()), fields.at(0).at(0)};
    }
    return table;
}

std::set<pid_t> childrenIn(const ProcessTable& table, pid_t parent)
{
    std::set<pid_t> children;
    for (const auto& [pid, entry] : table)
        if (entry.parent == parent)
            children.insert(pid);
    return children;
}

std::set<pid_t> ownChildren() { return childrenIn(processTable(), ::getpid()); }

bool gone(char state) { return state == 'Z' || state == 'X'; }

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
// program's child when its parent ends, and so can be found, stopped and
// ended. Everything below the program that was not its child before is the
// mail program's.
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

    // Whether anything the mail program started still runs, the program
    // itself aside; those that ended are reaped.
    bool OthersRun(pid_t program)
    {
        bool running = false;
        const ProcessTable table = processTable();
        for (const pid_t pid : started(table)) {
            const char state = table.at(pid).state;
            if (pid == program)
                continue;
            if (!gone(state))
                running = true;
            else if (table.at(pid).parent == ::getpid())
                reap(pid);
        }
        return running;
    }
    // What the mail program started and left to itself: theirs to finish.
    void LeaveAdopted(pid_t program)
    {
        for (const pid_t pid : ownChildren())
            if (pid != program && before_.count(pid) == 0)
                leftRunning().insert(pid);
    }
    // Stops everything the mail program started, itself included, where it
    // is: a stopped process neither reads nor starts another, so what was
    // read of the message is settled. Done once a second look finds the
    // same processes all stopped (a child made just before its parent
    // stopped shows in the next look); within a few `stopMs`.
    void Freeze(int stopMs)
    {
        const QDeadlineTimer end(4 * qint64(stopMs) + 1000);
        std::set<pid_t> last;
        bool stillOnce = false;
        for (;;) {
            const ProcessTable table = processTable();
            const std::set<pid_t> now = started(table);
            bool still = true;
            for (const pid_t pid : now) {
                const char state = table.at(pid).state;
                if (state != 'T' && state != 't' && !gone(state)) {
                    ::kill(pid, SIGSTOP);
                    still = false;
                }
            }
            if (still && stillOnce && now == last)
                return;
            stillOnce = still;
            last = now;
            if (end.hasExpired())
                return;
            ::usleep(1000);
        }
    }
    // Kills everything the mail program started, itself included, and
    // reaps it: a process killed never reads the end of a message it was
    // given only a part of. Within a few `stopMs`.
    void Kill(int stopMs)
    {
        const QDeadlineTimer end(4 * qint64(stopMs) + 1000);
        for (;;) {
            const ProcessTable table = processTable();
            const std::set<pid_t> now = started(table);
            for (const pid_t pid : now) {
                if (!gone(table.at(pid).state))
                    ::kill(pid, SIGKILL);
                else if (table.at(pid).parent == ::getpid())
                    reap(pid);
            }
            if (now.empty() || end.hasExpired())
                return;
            ::usleep(1000);
        }
    }

private:
    // The mail program's processes: every descendant of this program below
    // a child it did not have before.
    std::set<pid_t> started(const ProcessTable& table) const
    {
        std::set<pid_t> found;
        std::vector<pid_t> next;
        for (const pid_t pid : childrenIn(table, ::getpid()))
            if (before_.count(pid) == 0)
                next.push_back(pid);
        while (!next.empty()) {
            const pid_t pid = next.back();
            next.pop_back();
            if (found.insert(pid).second)
                for (const pid_t child : childrenIn(table, pid))
                    next.push_back(child);
        }
        return found;
    }
    static void reap(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, WNOHANG);
    }

    bool was_ = false;
    std::set<pid_t> before_;
};

// How a mail program ended: its status, or the signal that ended it.
struct ProgramEnd {
    bool ended = false;
    // No longer ours to wait for (reaped elsewhere): it has ended, and its
    // number may be another's, so it is never signalled.
    bool lost = false;
    bool signalled = false;
    int code = 0;
    bool tookIt(bool whole) const { return ended && !lost && !signalled && code == 0 && whole; }
};

// Why a program that ended did not take the message; empty when it read
// the whole of it (`read` of `size` bytes) and ended with status 0.
QString outcome(const ProgramEnd& end, const QByteArray& said, bool saidMore, qint64 read, qint64 size)
{
    if (end.lost)
        return QStringLiteral("its end could not be learnt");
    const QString excerpt = vrn_main::NamedOutsideText(said, saidMore);
    const QString saying = excerpt.isEmpty() ? QString() : QStringLiteral(": ") + excerpt;
    if (end.signalled)
        return QStringLiteral("it was ended by signal %1").arg(end.code) + saying;
    // What it left of the message in the pipe, or never got.
    if (read >= 0 && read < size)
        return QStringLiteral("it ended with status %1 before it had read the whole message (%2 of %3 bytes)")
                   .arg(end.code)
                   .arg(read)
                   .arg(size)
               + saying;
    if (end.code != 0)
        return QStringLiteral("it ended with status %1").arg(end.code) + saying;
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
    // A group of its own, so that a signal to the run's group leaves it be;
    // signals as a freshly started program has them.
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

// What became of one hand-over.
struct HandOver {
    // Why the program did not take the message; empty when it did.
    QString problem;
    // The program was started with the message.
    bool offered = false;
    // It had read the whole message when it was stopped: it may have
    // delivered it.
    bool perhapsDelivered = false;
};

// Hands the message to the program, started in a process group of its own.
// It took the message when it ended with status 0 and it, or what it
// started, consumed the whole message; what it started is then left
// running, and not waited for. A program that ended with status 0 leaving
// part of the message unread has what it started given until `limitMs` to
// read the rest. Before any other verdict everything the program started is
// stopped where it is, the verdict is made on what was read by then, and
// all of it is killed, and only then the feeder: nothing reads the message
// after the verdict, nor a part of it and then its end. A program still
// running after `limitMs` is stopped so (`timedOut` is the cause); once it
// has read the whole message it has EndOfDataAnswerMs from then, and
// stopped after that it may have delivered the message. The whole takes
// at most that plus a few `stopMs`.
HandOver handOver(const QString& program, const QStringList& arguments, const QByteArray& message, qint64 limitMs,
                  int stopMs, const QString& timedOut, NoticeClaims& claims)
{
    HandOver result;
    MessagePipe input;
    Fd outRead, outWrite;
    if (!input.Open(message) || !makePipe(outRead, outWrite) || !input.StartFeeder()) {
        result.problem = QStringLiteral("it could not be started (") + errorText(errno) + QLatin1Char(')');
        return result;
    }

    Reaper reaper;
    pid_t pid = 0;
    const int started = spawn(program, arguments, input.ReadEnd(), outWrite.get(), pid);
    outWrite.reset();
    if (started != 0) {
        result.problem = QStringLiteral("it could not be started (") + errorText(started) + QLatin1Char(')');
        return result;
    }
    result.offered = true;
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
    qint64 limitAt = platform::SteadyMs() + limitMs;
    const auto remaining = [&] { return std::max<qint64>(limitAt - platform::SteadyMs(), 0); };
    // Once the whole message is read, the program is a relay awaiting its
    // server's answer to it, and has the time SMTP gives that answer.
    bool whole = false;
    const auto noteWhole = [&] {
        if (!whole && input.Consumed() >= input.Size()) {
            whole = true;
            limitAt = std::max(limitAt, platform::SteadyMs() + EndOfDataAnswerMs);
        }
        return whole;
    };
    ProgramEnd end;
    // Its end is learnt without reaping it, so that its number stays its
    // own while what it started is dealt with.
    const auto ended = [&] {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            end.lost = end.ended = errno == ECHILD;
        } else if (info.si_pid == pid) {
            end.ended = true;
            end.signalled = info.si_code != CLD_EXITED;
            end.code = info.si_status;
        }
        return end.ended;
    };
    // Short waits: the end of the program gives no event here.
    const auto wait = [&](int ms) {
        pollfd watched{outRead.get(), POLLIN, 0};
        ::poll(&watched, outRead.isOpen() ? 1 : 0, int(std::min<qint64>(ms, remaining())));
        readOutput();
        claims.Renew();
    };
    // Its end is looked for before the limit is: a program that ended while
    // this process was stopped has ended, however late this looks.
    while (!ended()) {
        noteWhole();
        if (remaining() <= 0)
            break;
        wait(5);
    }
    // Ended with status 0: what it started may still be reading, and the
    // feeder may be writing the last of the message, which may have been
    // read without waiting for its end. What was consumed is known once the
    // whole is, or the feeder has written all (or ended, or the pipe holds
    // what was left) and nothing the program started runs.
    if (end.tookIt(true))
        while (!noteWhole() && (input.FeederWriting() || reaper.OthersRun(pid)) && remaining() > 0)
            wait(1);
    readOutput();
    if (end.tookIt(noteWhole())) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The feeder has written all and is ending: reaped with the rest.
        if (const pid_t feeder = input.LeaveFeeder())
            leftRunning().insert(feeder);
        reaper.LeaveAdopted(pid);
        return result;
    }

    reaper.Freeze(stopMs);
    // Nothing reads now; the feeder fills the pipe or ends.
    const QDeadlineTimer settle(stopMs);
    while (input.FeederWriting() && !settle.hasExpired())
        ::usleep(1000);
    const qint64 consumed = input.Consumed();
    reaper.Kill(stopMs);
    input.StopFeeder();
    readOutput();
    if (consumed >= input.Size() && (!end.ended || end.tookIt(true))) {
        result.perhapsDelivered = true;
        result.problem = QStringLiteral("read the whole message but had not finished %1 after that, and was stopped")
                             .arg(DurationText(EndOfDataAnswerMs));
    } else {
        result.problem = end.ended ? outcome(end, said, saidMore, consumed, input.Size()) : timedOut;
    }
    return result;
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
    NoticeClaims claims;
    // Time for the last program and what it left to be stopped, and for the
    // row to be written, before the run's limit.
    const qint64 reserve = 3 * qint64(limits.stopMs) + 200;
    int sent = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const qint64 left = run.RemainingMs(limits.handOverMs + reserve) - reserve;
        if (left <= 0) {
            for (std::size_t j = i; j < rows.size(); ++j)
                unsent.NoteNotOffered(rows[j].ID, 0, run.LimitCause());
            break;
        }
        vrn_main::UpdateStatus(QStringLiteral("Sending Emails..."), qint32(i + 1), qint32(rows.size()), true);
        // Asked before the notice is claimed: a question may wait long.
        const QString to = GetEmailAddress(rows[i].Recipient);
        dba::NotificationLogRecord claimed = rows[i];
        QString claimCause;
        switch (claims.Take(claimed, claimCause)) {
        case NoticeClaims::Result::Ours:
            break;
        case NoticeClaims::Result::Elsewhere:
            unsent.NoteElsewhere(claimed.ID);
            continue;
        case NoticeClaims::Result::TakenBack:
            unsent.NotePerhapsDelivered(claimed.ID, claimCause);
            continue;
        case NoticeClaims::Result::Failed:
            unsent.NoteUnsent(claimed.ID, claimCause);
            continue;
        }
        dba::NotificationLogRecord row = claimed;
        if (to.isEmpty()) {
            // Someone at the screen is asked again next time; an unattended
            // run cannot ask, so the notice counts an attempt and is named.
            if (UnattendedMail()) {
                row.Attempts = qint16(row.Attempts + 1);
                WriteBack(claimed, row);
                unsent.NoteUnsent(row.ID, MissingAddressCause(row.Recipient));
            }
            claims.Release(row.ID);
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
        const HandOver done = handOver(
            program, {QStringLiteral("-oi"), QStringLiteral("-f"), HeaderValue(m.from), QStringLiteral("-t")},
            BuildMessage(m, platform::CurrentDateTime()), limit, limits.stopMs, timedOut, claims);
        if (done.offered) {
            // Every try counts, the failed ones too: a notice that can never
            // go is given up after the attempts allowed, and one that may
            // have gone at once.
            row.Attempts = qint16(row.Attempts + 1);
            if (done.perhapsDelivered)
                row.Attempts = std::max(row.Attempts, MaxAttempts);
            row.Success = done.problem.isEmpty();
            WriteBack(claimed, row);
        }
        claims.Release(row.ID);
        if (done.problem.isEmpty()) {
            ++sent;
            continue;
        }
        const QString cause = QStringLiteral("the mail program ") + program
                              + (done.perhapsDelivered ? QStringLiteral(" ") : QStringLiteral(" did not take it: "))
                              + done.problem;
        vrn_main::WriteDebugLog(QStringLiteral("Error"), program + QStringLiteral(": ") + done.problem);
        // A program that could not be started was offered no notice: none
        // counts an attempt, and the sending stops.
        if (done.perhapsDelivered)
            unsent.NotePerhapsDelivered(row.ID, cause);
        else if (done.offered)
            unsent.NoteUnsent(row.ID, cause);
        // "it could not be started (...)": the program could not.
        const QString notStarted = QStringLiteral("the mail program ") + program + done.problem.mid(2);
        for (std::size_t j = done.offered ? i + 1 : i; j < rows.size(); ++j)
            unsent.NoteNotOffered(rows[j].ID, done.offered ? row.ID : 0, notStarted);
        tell(done.perhapsDelivered
                 ? QStringLiteral("The mail program %1 %2 (the notice to %3).\r\nIt may have delivered it: VORN does "
                                  "not send it again by itself.")
                       .arg(program, done.problem, row.Recipient)
                 : QStringLiteral("The mail program ") + program + QStringLiteral(" did not accept the notice to ")
                       + row.Recipient + QStringLiteral(" (") + done.problem + QStringLiteral(").")
                       + QStringLiteral("\r\n")
                       + QStringLiteral("VORN will attempt to resend any unsent emails the next time you publish."));
        return sent;
    }
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
    return sent;
}

} // namespace vrn_mail
