#include "platform/files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// True when the regular file at `path` (of `size` bytes) holds `bytes`.
bool holds(const QByteArray& path, qint64 size, const QByteArray& bytes)
{
    if (size != bytes.size())
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray old(bytes.size(), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < old.size()) {
        const ssize_t n = ::read(fd, old.data() + got, std::size_t(old.size() - got));
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    return got == old.size() && old == bytes;
}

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

} // namespace

bool IsReplaceFilePart(const QString& fileName)
{
    static const QRegularExpression form(QStringLiteral("^.+\\.[0-9]{1,10}-[0-9]{1,10}\\.part$"));
    return form.match(fileName).hasMatch();
}

QStringList RemoveAbandonedParts(const QString& folder, const std::function<bool(const QString& name)>& written)
{
    QStringList removed;
    const QByteArray dir = QFile::encodeName(folder);
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return removed;
    const qint64 before = QDateTime::currentSecsSinceEpoch() - AbandonedPartSeconds;
    static const QRegularExpression form(QStringLiteral("^(.+)\\.[0-9]{1,10}-[0-9]{1,10}\\.part$"));
    QStringList due;
    // Only the names are read here: the folder may hold many files of the user's.
    while (const dirent* e = ::readdir(d)) {
        const qsizetype length = qsizetype(std::strlen(e->d_name));
        if (length < 8 || std::strcmp(e->d_name + length - 5, ".part") != 0)
            continue;
        const QString name = QFile::decodeName(QByteArray(e->d_name, length));
        const QRegularExpressionMatch m = form.match(name);
        if (m.hasMatch())
            due << name;
    }
    ::closedir(d);
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString& name : due) {
        if (!written(form.match(name).captured(1)))
            continue;
        const QByteArray path = QFile::encodeName(base + name);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || qint64(st.st_mtime) > before)
            continue;
        if (::unlink(path.constData()) == 0)
            removed << base + name;
    }
    return removed;
}

QString ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    // A page that came out as it was is left alone: no write, and its time
    // stays that of its last change.
    if (replacing && S_ISREG(old.st_mode) && holds(target, qint64(old.st_size), bytes))
        return QString();

    // The new file is created like any other (0666 less the umask) under a
    // name of its own beside `path`; O_EXCL never takes over another file.
    static std::atomic<quint32> counter{0};
    QByteArray part;
    int fd = -1;
    do {
        part = target + '.' + QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(counter++) + ".part";
        fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0)
        return lastError();
    const auto discard = [&](int fdToClose) {
        const QString error = lastError();
        if (fdToClose >= 0)
            ::close(fdToClose);
        ::unlink(part.constData());
        return error;
    };
    if (!writeAll(fd, bytes))
        return discard(fd);
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        return discard(fd);
    if (::close(fd) != 0)
        return discard(-1);
    if (std::rename(part.constData(), target.constData()) != 0)
        return discard(-1);
    return QString();
}

} // namespace platform
