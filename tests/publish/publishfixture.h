#pragma once
// Helpers shared by the tests of the publishing engine.
#include "core/helpers.h"
#include "core/services.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace publishtest {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString readText(const QString& path)
{
    return QString::fromUtf8(readAll(path));
}

// The files below a folder, relative to it, sorted.
inline QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Folders nobody may create or replace files in, not even root (which
// ignores permissions): root gets the immutable attribute, anyone else loses
// the write permission. Undone on destruction.
class Unwritable {
public:
    explicit Unwritable(const QStringList& folders)
    {
        for (const QString& f : folders) {
            if (!set(f, true)) {
                ok_ = false;
                break;
            }
            done_ << f;
        }
    }
    ~Unwritable()
    {
        for (const QString& f : done_)
            set(f, false);
    }
    bool ok() const { return ok_; }

private:
    static bool set(const QString& folder, bool locked)
    {
        if (geteuid() != 0)
            return QFile::setPermissions(folder, locked ? QFile::ReadOwner | QFile::ExeOwner
                                                        : QFile::ReadOwner | QFile::WriteOwner
                                                              | QFile::ExeOwner);
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool good = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (good) {
            flags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            good = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return good;
    }
    QStringList done_;
    bool ok_ = true;
};

// Collects what a run writes to standard error.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    ~CapturedStandardError() { restore(); }
    QString text()
    {
        restore();
        return readText(file_.fileName());
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// Records the progress captions and status texts of a run.
class RecordingStatus : public vrn_main::StatusView {
public:
    RecordingStatus() { vrn_main::InstallStatusView(this); }
    ~RecordingStatus() override { vrn_main::InstallStatusView(nullptr); }
    void SetBusy(bool) override {}
    void ShowStatus(const QString& text, qint32) override { statuses << text; }
    void ShowProgressWindow(const QString&, const QString&, qint32, qint32) override {}
    void HideProgressWindow() override {}
    void SetProgressCaption(const QString& text) override { captions << text; }
    void SetProgressValue(qint32 value) override { values << value; }
    QStringList captions;
    QStringList statuses;
    QList<qint32> values;
};

// Records the notices a run asks for, in place of the mail subsystem.
class RecordingNotifier : public vrn_main::Notifier {
public:
    RecordingNotifier() { vrn_main::InstallNotifier(this); }
    ~RecordingNotifier() override { vrn_main::InstallNotifier(nullptr); }
    void NotifyOverDueAudits() override { calls << QStringLiteral("audits"); }
    void NotifyOutstandingQPApprovals() override { calls << QStringLiteral("processes"); }
    void NotifyOutstandingDocApprovals() override { calls << QStringLiteral("documents"); }
    void SendEmail() override { calls << QStringLiteral("send"); }
    QStringList calls;
};

} // namespace publishtest
