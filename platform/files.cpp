#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace platform {

QString ReplaceFile(const QString& path, const QByteArray& bytes)
{
    // The new file is created like any other (0666 less the umask) under a
    // name of its own beside `path`; NewOnly never takes over another file.
    static std::atomic<quint32> counter{0};
    QFile out;
    do {
        out.setFileName(QStringLiteral("%1.%2-%3.part").arg(path).arg(::getpid()).arg(counter++));
    } while (out.exists());
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return out.errorString();
    const auto discard = [&out](const QString& error) {
        out.remove();
        return error;
    };
    if (out.write(bytes) != bytes.size() || !out.flush())
        return discard(out.errorString());
    const QFileInfo old(path);
    if (old.exists() && !out.setPermissions(old.permissions()))
        return discard(out.errorString());
    out.close();
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return discard(QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

} // namespace platform
