#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Named apart from settings.cpp's errorText, which lowers its case: the two may share a batch.
QString osErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString lastError()
{
    return osErrorText(errno);
}

// A descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

EntryKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Special;
}

// A path below the root, taken apart: its folder ("a/b", empty for the root
// itself) and its last name. False for a path with an empty, "." or ".."
// part or a NUL.
bool split(const QString& relative, QByteArray& folder, QByteArray& name)
{
    const QByteArray bytes = QFile::encodeName(relative);
    if (bytes.isEmpty() || bytes.contains('\0'))
        return false;
    qsizetype from = 0;
    for (;;) {
        qsizetype to = bytes.indexOf('/', from);
        const qsizetype end = to < 0 ? bytes.size() : to;
        const QByteArrayView part = QByteArrayView(bytes).sliced(from, end - from);
        if (part.isEmpty() || part == "." || part == "..")
            return false;
        if (to < 0)
            break;
        from = to + 1;
    }
    const qsizetype slash = bytes.lastIndexOf('/');
    folder = slash < 0 ? QByteArray() : bytes.left(slash);
    name = slash < 0 ? bytes : bytes.mid(slash + 1);
    return true;
}

// Files and folders opened here, and files written, on any thread.
std::atomic<quint64> opened{0};
std::atomic<quint64> written{0};

int openCounted(int dir, const char* name, int flags, mode_t mode = 0)
{
    ++opened;
    return ::openat(dir, name, flags, mode);
}

const int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

// The folders a HeldFolders keeps open: the root's descriptor, and those of
// the folders below it by their path ("a/b").
struct HeldFolders::State {
    QString root;
    int rootFd = -1;
    QHash<QByteArray, int> folders;
    // Found gone by a write since the last check, and the folders let go
    // since the hold began: these are made anew where missing, as the run
    // made them at its start.
    std::vector<FolderGone> gone;
    QSet<QByteArray> remake;
};

namespace {

thread_local HeldFolders* heldNow = nullptr;

// A folder below the root, open: its descriptor, owned here or by the
// HeldFolders that keeps it.
struct Folder {
    Fd owned;
    int fd = -1;
    bool ok() const { return fd >= 0; }
};

// Why the folder `part` in `dir` (at `way` below the root) could not be
// opened; `missing` when it is not there.
QString folderError(int dir, const QByteArray& part, const QByteArray& way, int cause, bool& missing)
{
    struct stat st {};
    const bool there = ::fstatat(dir, part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there && cause == ENOENT) {
        missing = true;
        return QStringLiteral("the folder \"%1\" is missing").arg(QFile::decodeName(way));
    }
    if (there && !S_ISDIR(st.st_mode))
        return QStringLiteral("\"%1\" on its way is %2, not a folder: nothing is written, read or removed "
                              "through it")
            .arg(QFile::decodeName(way), EntryKindText(kindOf(st.st_mode)));
    return QStringLiteral("the folder \"%1\" cannot be opened: %2").arg(QFile::decodeName(way), osErrorText(cause));
}

// The folder `folder` ("a/b", empty for the root) below `root`, opened
// without following a link on the way (the root itself is taken as given);
// made where missing when `create`. Where a HeldFolders holds `root`, each
// folder is opened once and kept there.
Folder openFolder(const QString& root, const QByteArray& folder, bool create, QString& error, bool& missing)
{
    missing = false;
    HeldFolders::State* held = heldNow ? heldNow->stateFor(root) : nullptr;
    Folder out;
    if (held) {
        const auto it = held->folders.constFind(folder);
        if (it != held->folders.cend()) {
            out.fd = *it;
            return out;
        }
    }
    Fd chain;
    int dir = held ? held->rootFd : -1;
    if (dir < 0) {
        const QByteArray top = QFile::encodeName(root);
        Fd fd(openCounted(AT_FDCWD, top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // The root is the user's choice, made as given where it is missing.
        if (!fd.ok() && errno == ENOENT && create && QDir().mkpath(root))
            fd.reset(openCounted(AT_FDCWD, top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.ok()) {
            missing = errno == ENOENT;
            error = QStringLiteral("the folder \"%1\" cannot be opened: %2").arg(root, lastError());
            return out;
        }
        dir = fd.get();
        if (held)
            held->rootFd = fd.release();
        else
            chain = std::move(fd);
    }
    for (qsizetype from = 0; from < folder.size();) {
        qsizetype to = folder.indexOf('/', from);
        if (to < 0)
            to = folder.size();
        const QByteArray way = folder.left(to);
        const QByteArray part = folder.mid(from, to - from);
        from = to + 1;
        if (held) {
            const auto it = held->folders.constFind(way);
            if (it != held->folders.cend()) {
                dir = *it;
                continue;
            }
        }
        const bool make = create || (held && held->remake.contains(way));
        int fd = openCounted(dir, part.constData(), FolderFlags);
        if (fd < 0 && errno == ENOENT && make && (::mkdirat(dir, part.constData(), 0777) == 0 || errno == EEXIST))
            fd = openCounted(dir, part.constData(), FolderFlags);
        if (fd < 0) {
            error = folderError(dir, part, way, errno, missing);
            return Folder();
        }
        if (held)
            held->folders.insert(way, fd);
        else
            chain.reset(fd);
        dir = fd;
    }
    if (!held)
        out.owned = std::move(chain);
    out.fd = dir;
    return out;
}

// Whether the open folder `held` is the one at `name` in `dir`, looked at
// without following a link; what lies there in `now`.
bool stillThere(int held, int dir, const char* name, FolderGone& now)
{
    struct stat mine {};
    struct stat there {};
    const bool opened = ::fstat(held, &mine) == 0;
    const bool found = ::fstatat(dir, name, &there, AT_SYMLINK_NOFOLLOW) == 0;
    now.now = found ? kindOf(there.st_mode) : EntryKind::Missing;
    now.removed = opened && mine.st_nlink == 0;
    return opened && found && S_ISDIR(there.st_mode) && there.st_dev == mine.st_dev && there.st_ino == mine.st_ino;
}

// Lets go of the held folder `key` ("" for the root): what reaches it next
// opens it at its path, and with `remake` makes it where it is missing.
void letGo(HeldFolders::State& held, const QByteArray& key, bool remake)
{
    if (key.isEmpty())
        ::close(std::exchange(held.rootFd, -1));
    else
        ::close(held.folders.take(key));
    if (remake)
        held.remake.insert(key);
}

// The held folders of `held` that no longer lie at their path, let go (the
// topmost of each gone branch told); one look at each folder.
std::vector<FolderGone> checkHeld(HeldFolders::State& held, bool reopened)
{
    std::vector<FolderGone> gone;
    if (held.rootFd >= 0) {
        // The root is the user's choice, reached as given: through a link too.
        struct stat mine {};
        struct stat there {};
        FolderGone root;
        const QByteArray path = QFile::encodeName(held.root);
        if (::fstat(held.rootFd, &mine) != 0 || ::stat(path.constData(), &there) != 0 || !S_ISDIR(there.st_mode)
            || there.st_dev != mine.st_dev || there.st_ino != mine.st_ino) {
            root.now = ::lstat(path.constData(), &there) == 0 ? kindOf(there.st_mode) : EntryKind::Missing;
            root.removed = mine.st_nlink == 0;
            root.reopened = reopened;
            gone.push_back(root);
            for (const QByteArray& key : held.folders.keys())
                letGo(held, key, reopened);
            letGo(held, QByteArray(), reopened);
            return gone;
        }
    }
    QList<QByteArray> keys = held.folders.keys();
    // A folder before those below it.
    std::sort(keys.begin(), keys.end());
    QList<QByteArray> left;
    for (const QByteArray& key : std::as_const(keys)) {
        const bool below = std::any_of(left.cbegin(), left.cend(), [&](const QByteArray& g) {
            return key.startsWith(g) && key.at(g.size()) == '/';
        });
        const qsizetype slash = key.lastIndexOf('/');
        const QByteArray parent = slash < 0 ? QByteArray() : key.left(slash);
        const int dir = parent.isEmpty() ? held.rootFd : held.folders.value(parent, -1);
        FolderGone seen;
        if (below || dir < 0 || !stillThere(held.folders.value(key), dir, key.constData() + slash + 1, seen)) {
            if (!below && dir >= 0) {
                seen.relative = QFile::decodeName(key);
                seen.reopened = reopened;
                gone.push_back(seen);
            }
            left << key;
        }
    }
    for (const QByteArray& key : std::as_const(left))
        letGo(held, key, reopened);
    return gone;
}

std::function<void(const QString&, const QString&)>& writtenHook()
{
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

// The folder of `relative` below `root` and the file's name in it.
struct Place {
    Folder dir;
    QByteArray name;
    QString error;
    bool missing = false;
};

Place placeOf(const QString& root, const QString& relative, bool create)
{
    Place p;
    QByteArray folder;
    if (!split(relative, folder, p.name)) {
        p.error = QStringLiteral("\"%1\" is no path below the folder").arg(relative);
        return p;
    }
    p.dir = openFolder(root, folder, create, p.error, p.missing);
    return p;
}

bool readAll(int fd, QByteArray& into, qint64 limit)
{
    into.clear();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (into.size() + n > limit) {
            errno = EFBIG;
            return false;
        }
        into.append(buffer, n);
    }
}

// Up to `bytes` bytes from the start of the open file `fd` of `size` bytes.
bool readHead(int fd, qint64 size, qint64 bytes, QByteArray& head)
{
    head = QByteArray(qsizetype(std::max<qint64>(0, std::min(bytes, size))), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, std::size_t(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            head.clear();
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    head.truncate(got);
    return true;
}

// The regular file `name` in `dir`, opened for reading without following a
// link and without blocking; -1 for anything else.
Fd openRegular(int dir, const QByteArray& name, struct stat& st, EntryKind& kind)
{
    Fd fd(openCounted(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.ok()) {
        const int cause = errno;
        struct stat seen {};
        kind = ::fstatat(dir, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) == 0 ? kindOf(seen.st_mode)
                                                                                   : EntryKind::Missing;
        errno = cause;
        return Fd();
    }
    if (::fstat(fd.get(), &st) != 0) {
        kind = EntryKind::Missing;
        return Fd();
    }
    kind = kindOf(st.st_mode);
    if (kind != EntryKind::File)
        return Fd();
    // Back to blocking reads: a regular file never blocks, and a read that
    // is told "try again" would end the read early.
    // (No other status flag was set: clearing them all clears that one.)
    ::fcntl(fd.get(), F_SETFL, 0);
    return fd;
}

// The regular file at `relative` below `root`, opened for reading; else -1
// and why in `error`.
Fd openRegularBelow(const QString& root, const QString& relative, QString& error)
{
    Place p = placeOf(root, relative, false);
    if (!p.dir.ok()) {
        error = p.error;
        return Fd();
    }
    struct stat st {};
    EntryKind kind = EntryKind::Missing;
    Fd fd = openRegular(p.dir.fd, p.name, st, kind);
    if (!fd.ok())
        error = kind == EntryKind::Missing ? lastError() : QStringLiteral("it is ") + EntryKindText(kind);
    return fd;
}

// The regular file at `relative` below `root`, opened for ReadBelow and
// ReadHeadBelow; else -1, with what is there and why in `out`.
Fd openToRead(const QString& root, const QString& relative, struct stat& st, ReadOutcome& out)
{
    Place p = placeOf(root, relative, false);
    if (!p.dir.ok()) {
        out.kind = p.missing ? EntryKind::Missing : EntryKind::Blocked;
        out.error = p.error;
        return Fd();
    }
    Fd fd = openRegular(p.dir.fd, p.name, st, out.kind);
    if (!fd.ok()) {
        if (out.kind != EntryKind::Missing)
            out.error = QStringLiteral("it is ") + EntryKindText(out.kind) + QStringLiteral(", not a file: it was not read");
        else
            out.error = errno == ENOENT ? QStringLiteral("it is not there") : lastError();
    }
    return fd;
}

// The regular file that WriteBelow found in its target's place, opened and
// read once for both the caller's look at its head and the comparison with
// the new bytes: where its size is theirs, the first read takes all of it.
class OldFile {
public:
    OldFile(int dir, const QByteArray& name, const struct stat& seen, qint64 newSize)
        : dir_(dir), name_(name), seen_(seen), newSize_(newSize)
    {
    }

    std::optional<QByteArray> head(qint64 bytes)
    {
        if (!open())
            return std::nullopt;
        // A file of the new bytes' size is read whole at once, for holds().
        const qint64 size = qint64(st_.st_size);
        if (!readTo(std::min(size, size == newSize_ ? std::max(bytes, size) : bytes)))
            return std::nullopt;
        return content_.left(qsizetype(std::min<qint64>(bytes, content_.size())));
    }

    // True when the file holds `bytes`: its size, as it was opened, and
    // their bytes.
    bool holds(const QByteArray& bytes)
    {
        if (!open() || qint64(st_.st_size) != bytes.size())
            return false;
        return readTo(qint64(bytes.size())) && content_ == bytes;
    }

private:
    // Only the file that was looked at: another may have been put in its place.
    bool open()
    {
        if (!tried_) {
            tried_ = true;
            EntryKind kind = EntryKind::Missing;
            fd_ = openRegular(dir_, name_, st_, kind);
            if (fd_.ok() && (st_.st_ino != seen_.st_ino || st_.st_dev != seen_.st_dev))
                fd_.reset();
        }
        return fd_.ok();
    }

    // Reads on until `bytes` bytes are in, or the end of the file.
    bool readTo(qint64 bytes)
    {
        while (!ended_ && content_.size() < bytes) {
            const qsizetype had = content_.size();
            content_.resize(qsizetype(bytes));
            const ssize_t n = ::read(fd_.get(), content_.data() + had, std::size_t(bytes - had));
            content_.truncate(had + std::max<qsizetype>(0, n));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                fd_.reset();
                return false;
            }
            ended_ = n == 0;
        }
        return true;
    }

    int dir_;
    const QByteArray& name_;
    const struct stat& seen_;
    qint64 newSize_;
    bool tried_ = false;
    bool ended_ = false;
    Fd fd_;
    struct stat st_ {};
    QByteArray content_;
};

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

const QRegularExpression& partForm()
{
    static const QRegularExpression form(QStringLiteral("^(.+)\\.[0-9]{1,10}-[0-9]{1,10}\\.part$"));
    return form;
}

// Calls `each` with the name of every entry of the open folder `dir`, in one
// listing; false where it cannot be listed. Only the names are read: the
// folder may hold many files of the user's.
bool eachName(int dir, const std::function<void(const char* name)>& each)
{
    const int listed = ::dup(dir);
    DIR* d = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!d) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    // The copy shares its place in the listing with `dir`, which a
    // HeldFolders may have listed before.
    ::rewinddir(d);
    while (const dirent* e = ::readdir(d))
        each(e->d_name);
    ::closedir(d);
    return true;
}

// The folder `relative` below `root` (the root itself when empty), opened
// for reading without following a link; not ok where `relative` is no path
// below the root or the folder cannot be opened.
Folder existingFolderBelow(const QString& root, const QString& relative)
{
    QByteArray folder, name;
    if (!relative.isEmpty() && !split(relative, folder, name))
        return Folder();
    QString error;
    bool missing = false;
    return openFolder(root, QFile::encodeName(relative), false, error, missing);
}

// Removes the abandoned new files in the open folder `dir`.
QStringList removeParts(int dir, const QString& shownFolder, const std::function<bool(const QString& name)>& written)
{
    QStringList removed;
    const qint64 before = QDateTime::currentSecsSinceEpoch() - AbandonedPartSeconds;
    QStringList due;
    const bool listed = eachName(dir, [&due](const char* entry) {
        const qsizetype length = qsizetype(std::strlen(entry));
        if (length < 8 || std::strcmp(entry + length - 5, ".part") != 0)
            return;
        const QString name = QFile::decodeName(QByteArray(entry, length));
        if (partForm().match(name).hasMatch())
            due << name;
    });
    if (!listed)
        return removed;
    for (const QString& name : due) {
        if (!written(partForm().match(name).captured(1)))
            continue;
        const QByteArray file = QFile::encodeName(name);
        struct stat st {};
        if (::fstatat(dir, file.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || qint64(st.st_mtime) > before)
            continue;
        if (::unlinkat(dir, file.constData(), 0) == 0)
            removed << shownFolder + name;
    }
    return removed;
}

} // namespace

bool IsReplaceFilePart(const QString& fileName)
{
    return partForm().match(fileName).hasMatch();
}

QStringList RemoveAbandonedParts(const QString& folder, const std::function<bool(const QString& name)>& written)
{
    const Fd dir(openCounted(AT_FDCWD, QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok())
        return {};
    return removeParts(dir.get(), folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), written);
}

QStringList RemoveAbandonedPartsBelow(const QString& root, const QString& relative,
                                      const std::function<bool(const QString& name)>& written)
{
    const Folder dir = existingFolderBelow(root, relative);
    if (!dir.ok())
        return {};
    return removeParts(dir.fd, relative.isEmpty() ? QString() : relative + QLatin1Char('/'), written);
}

QSet<QByteArray> NamesBelow(const QString& root, const QString& relative, const QByteArray& prefix)
{
    QSet<QByteArray> names;
    const Folder dir = existingFolderBelow(root, relative);
    if (dir.ok())
        eachName(dir.fd, [&](const char* entry) {
            if (std::strncmp(entry, prefix.constData(), std::size_t(prefix.size())) == 0)
                names.insert(QByteArray(entry));
        });
    return names;
}

QString EntryKindText(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Missing:
        return QStringLiteral("nothing");
    case EntryKind::File:
        return QStringLiteral("a file");
    case EntryKind::Folder:
        return QStringLiteral("a folder");
    case EntryKind::Link:
        return QStringLiteral("a symbolic link");
    case EntryKind::Special:
        return QStringLiteral("a special file (a FIFO, socket or device)");
    case EntryKind::Blocked:
        return QStringLiteral("out of reach");
    }
    return QString();
}

EntryInfo LookBelow(const QString& root, const QString& relative)
{
    EntryInfo info;
    Place p = placeOf(root, relative, false);
    if (!p.dir.ok()) {
        if (!p.missing) {
            info.kind = EntryKind::Blocked;
            info.error = p.error;
        }
        return info;
    }
    struct stat st {};
    if (::fstatat(p.dir.fd, p.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return info;
    info.kind = kindOf(st.st_mode);
    info.size = qint64(st.st_size);
    info.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return info;
}

QString MakeFoldersBelow(const QString& root, const QString& relative)
{
    QByteArray folder, name;
    if (!split(relative, folder, name))
        return QStringLiteral("\"%1\" is no path below the folder").arg(relative);
    QString error;
    bool missing = false;
    const Folder dir = openFolder(root, QFile::encodeName(relative), true, error, missing);
    return dir.ok() ? QString() : error;
}

WriteOutcome WriteBelow(const QString& root, const QString& relative, const QByteArray& bytes,
                        const std::function<bool(EntryKind found)>& mayReplace)
{
    return WriteBelow(root, relative, bytes,
                      [&](const FoundEntry& found) { return mayReplace && mayReplace(found.kind); });
}

namespace {

WriteOutcome writeBelow(const QString& root, const QString& relative, const QByteArray& bytes,
                        const std::function<bool(const FoundEntry& found)>& mayReplace, bool mayRetry)
{
    WriteOutcome out;
    Place p = placeOf(root, relative, false);
    if (!p.dir.ok()) {
        out.error = p.error;
        out.found = EntryKind::Blocked;
        return out;
    }
    const int dir = p.dir.fd;
    struct stat old {};
    if (::fstatat(dir, p.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0)
        out.found = kindOf(old.st_mode);
    if (out.found == EntryKind::Folder) {
        out.error = QStringLiteral("a folder is in its place");
        return out;
    }
    OldFile oldFile(dir, p.name, old, bytes.size());
    if (out.found != EntryKind::Missing) {
        FoundEntry found;
        found.kind = out.found;
        found.head = [&](qint64 size) -> std::optional<QByteArray> {
            return out.found == EntryKind::File ? oldFile.head(size) : std::nullopt;
        };
        if (!(mayReplace && mayReplace(found))) {
            out.error = EntryKindText(out.found) + QStringLiteral(" that the program did not write is in its place; "
                                                                  "it was left as it is");
            return out;
        }
    }
    // A page that came out as it was is left alone: no write, and its time
    // stays that of its last change.
    if (out.found == EntryKind::File && oldFile.holds(bytes))
        return out;

    // The new file is created like any other (0666 less the umask) under a
    // name of its own beside the target; O_EXCL never takes over another file.
    static std::atomic<quint32> counter{0};
    static const QByteArray pid = QByteArray::number(qint64(::getpid()));
    QByteArray part;
    Fd fd;
    do {
        part = p.name + '.' + pid + '-' + QByteArray::number(counter++) + ".part";
        fd.reset(openCounted(dir, part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    } while (!fd.ok() && errno == EEXIST);
    if (!fd.ok()) {
        // No new file goes into a folder that was removed: a held one that
        // went is let go, and the file goes to its path, made anew.
        HeldFolders::State* held = heldNow ? heldNow->stateFor(root) : nullptr;
        if (errno == ENOENT && held && mayRetry) {
            std::vector<FolderGone> gone = checkHeld(*held, true);
            if (!gone.empty()) {
                held->gone.insert(held->gone.end(), gone.begin(), gone.end());
                return writeBelow(root, relative, bytes, mayReplace, false);
            }
            errno = ENOENT;
        }
        out.error = lastError();
        return out;
    }
    const auto discard = [&] {
        out.error = lastError();
        fd.reset();
        ::unlinkat(dir, part.constData(), 0);
        return out;
    };
    if (!writeAll(fd.get(), bytes))
        return discard();
    // A replaced page keeps who may read it, never a set-user or set-group
    // bit (nor the sticky one): the program makes no file that runs as
    // anyone.
    if (out.found == EntryKind::File && (old.st_mode & S_IRUSR) && ::fchmod(fd.get(), old.st_mode & 0777) != 0)
        return discard();
    if (::close(fd.release()) != 0)
        return discard();
    if (::renameat(dir, part.constData(), dir, p.name.constData()) != 0)
        return discard();
    ++written;
    if (writtenHook())
        writtenHook()(root, relative);
    return out;
}

} // namespace

WriteOutcome WriteBelow(const QString& root, const QString& relative, const QByteArray& bytes,
                        const std::function<bool(const FoundEntry& found)>& mayReplace)
{
    return writeBelow(root, relative, bytes, mayReplace, true);
}

ReadOutcome ReadBelow(const QString& root, const QString& relative, qint64 limit)
{
    ReadOutcome out;
    struct stat st {};
    const Fd fd = openToRead(root, relative, st, out);
    if (!fd.ok())
        return out;
    out.links = qint64(st.st_nlink);
    if (qint64(st.st_size) > limit) {
        out.error = QStringLiteral("it is larger than %1 bytes: it was not read").arg(limit);
        return out;
    }
    if (!readAll(fd.get(), out.bytes, limit)) {
        out.error = errno == EFBIG ? QStringLiteral("it is larger than %1 bytes: it was not read").arg(limit)
                                   : lastError();
        out.bytes.clear();
    }
    return out;
}

ReadOutcome ReadHeadBelow(const QString& root, const QString& relative, qint64 bytes)
{
    ReadOutcome out;
    struct stat st {};
    const Fd fd = openToRead(root, relative, st, out);
    if (!fd.ok())
        return out;
    out.links = qint64(st.st_nlink);
    if (!readHead(fd.get(), qint64(st.st_size), bytes, out.bytes))
        out.error = lastError();
    return out;
}

QString UnreadableBelow(const QString& root, const QString& relative)
{
    QString error;
    openRegularBelow(root, relative, error);
    return error;
}

RemoveOutcome RemoveBelowIf(const QString& root, const QString& relative, qint64 headBytes,
                            const std::function<bool(const QByteArray& head)>& ours)
{
    Place p = placeOf(root, relative, false);
    if (!p.dir.ok())
        return p.missing ? RemoveOutcome::NotOurs : RemoveOutcome::Kept;
    struct stat st {};
    EntryKind kind = EntryKind::Missing;
    const Fd fd = openRegular(p.dir.fd, p.name, st, kind);
    if (!fd.ok())
        return kind == EntryKind::File ? RemoveOutcome::Kept : RemoveOutcome::NotOurs;
    QByteArray head;
    if (!readHead(fd.get(), qint64(st.st_size), headBytes, head))
        return RemoveOutcome::Kept;
    if (!ours(head))
        return RemoveOutcome::NotOurs;
    // Still the file that was read: another may have been put in its place.
    struct stat now {};
    if (::fstatat(p.dir.fd, p.name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != st.st_ino
        || now.st_dev != st.st_dev)
        return RemoveOutcome::Kept;
    return ::unlinkat(p.dir.fd, p.name.constData(), 0) == 0 ? RemoveOutcome::Removed : RemoveOutcome::Kept;
}

QString SetFileTimeBelow(const QString& root, const QString& relative, const QDateTime& time, qint64 headBytes,
                         const std::function<bool(const QByteArray& head)>& ours)
{
    QString error;
    const Fd fd = openRegularBelow(root, relative, error);
    if (!fd.ok())
        return error;
    struct stat st {};
    QByteArray head;
    if (::fstat(fd.get(), &st) != 0 || !readHead(fd.get(), qint64(st.st_size), headBytes, head))
        return lastError();
    // Another name of the same file may lie outside the folder.
    if (st.st_nlink != 1)
        return QStringLiteral("it has %1 names (hard links), and one may lie outside the folder: its time was left "
                              "as it is")
            .arg(qulonglong(st.st_nlink));
    if (!ours(head))
        return QStringLiteral("it is not the program's: its time was left as it is");
    const qint64 ms = time.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = time_t(ms / 1000);
    times[0].tv_nsec = long(ms % 1000) * 1000000;
    times[1] = times[0];
    return ::futimens(fd.get(), times) == 0 ? QString() : lastError();
}

HeldFolders::HeldFolders(const QString& root) : state_(std::make_unique<State>()), outer_(heldNow)
{
    state_->root = root;
    heldNow = this;
}

HeldFolders::~HeldFolders()
{
    heldNow = outer_;
    for (const int fd : std::as_const(state_->folders))
        ::close(fd);
    if (state_->rootFd >= 0)
        ::close(state_->rootFd);
}

HeldFolders::State* HeldFolders::stateFor(const QString& root)
{
    if (root == state_->root)
        return state_.get();
    return outer_ ? outer_->stateFor(root) : nullptr;
}

std::vector<FolderGone> CheckHeldFolders(const QString& root)
{
    HeldFolders::State* held = heldNow ? heldNow->stateFor(root) : nullptr;
    if (!held)
        return {};
    std::vector<FolderGone> gone = std::exchange(held->gone, {});
    const std::vector<FolderGone> found = checkHeld(*held, false);
    gone.insert(gone.end(), found.begin(), found.end());
    return gone;
}

void SetWrittenHook(std::function<void(const QString& root, const QString& relative)> hook)
{
    writtenHook() = std::move(hook);
}

FileCounts CountFiles()
{
    return {opened.load(), written.load()};
}

QString ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : path.left(slash));
    // Whatever lies there is the caller's to replace; a folder never is.
    return WriteBelow(folder, path.mid(slash + 1), bytes, [](EntryKind) { return true; }).error;
}

} // namespace platform
