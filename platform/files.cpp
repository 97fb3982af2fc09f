#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

QFileDevice::Permissions newFilePermissions()
{
    // umask can only be read by setting it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    const std::pair<mode_t, QFileDevice::Permission> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}};
    for (const auto& [bit, permission] : bits)
        if (mode & bit)
            p |= permission;
    return p;
}

} // namespace

QString ReplaceFile(const QString& path, const QByteArray& bytes)
{
    QTemporaryFile out(path + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return out.errorString();
    if (out.write(bytes) != bytes.size() || !out.flush())
        return out.errorString();
    const QFileInfo old(path);
    if (!out.setPermissions(old.exists() ? old.permissions() : newFilePermissions()))
        return out.errorString();
    out.close();
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    out.setAutoRemove(false);
    return QString();
}

} // namespace platform
