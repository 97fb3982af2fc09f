#pragma once
// Helpers shared by the tests of the publishing engine.
#include "app/runstate.h"
#include "core/helpers.h"
#include "core/services.h"
#include "core/state.h"
#include "data/records.h"
#include "publish/page.h"
#include "publish/written.h"
#include "goldendates.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <memory>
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

// Compares a written page with its golden file (a path below tests/), the
// footer's date and time replaced by placeholders and the golden's date
// placeholders written out for the current locale (goldendates.h).
// VORN_UPDATE_GOLDEN=1 rewrites the golden file.
inline void compareGolden(const QString& file, const QString& golden)
{
    QString text = QString::fromUtf8(readAll(file));
    QVERIFY2(!text.isEmpty(), qPrintable(file));
    static const QRegularExpression footer(QStringLiteral("Published on (\\S+) at (\\d\\d:\\d\\d) by"));
    const QRegularExpressionMatch m = footer.match(text);
    if (m.hasMatch()) {
        const QString pattern = vrn_main::GetLocalDateFormat().replace(QStringLiteral("mm"), QStringLiteral("MM"));
        QCOMPARE(m.captured(1), dba::Now().date().toString(pattern));
        text.replace(footer, QStringLiteral("Published on {DATE} at {TIME} by"));
    }
    const QString goldenPath = testsupport::SourceDir() + QStringLiteral("/tests/") + golden;
    if (qEnvironmentVariableIntValue("VORN_UPDATE_GOLDEN") == 1) {
        const QString old = QString::fromUtf8(readAll(goldenPath));
        QFile g(goldenPath);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(testsupport::KeepGoldenDates(text, old).toUtf8());
    }
    const QByteArray stored = readAll(goldenPath);
    QVERIFY2(!stored.isEmpty(), qPrintable(goldenPath));
    const QByteArray expected = testsupport::ExpandGoldenDates(QString::fromUtf8(stored)).toUtf8();
    QCOMPARE(text.toUtf8(), expected);
}

// The files below a folder, relative to it, sorted.
inline QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        // The run's record of what it wrote is no page.
        if (file != QLatin1String(publish::WrittenRecordName))
            out << file;
    }
    out.sort();
    return out;
}

// A copy of the template, opened as the shared connection, whose output
// folder is an empty "Site" folder; the run's state is reset and the settings
// row loaded as the company's.
class Site {
public:
    // `settings`: further assignments to the settings row ("[Contact] = 'Ann'").
    explicit Site(const QString& settings = QString())
    {
        QDir().mkpath(out());
        db_.exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1', [Company Name] = 'Acme'%2 "
                                "WHERE [ID] = 1")
                     .arg(out(), settings.isEmpty() ? QString() : QStringLiteral(", ") + settings));
        vrn_main::ResetRunState();
        vrn_main::Company.SysSettings.ID = 1;
        if (!dba::GetSystemSettings(vrn_main::Company.SysSettings))
            throw std::runtime_error("cannot read the settings row");
        vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
        publish::HTML_Init();
    }
    QString out() const { return dir_.path() + QStringLiteral("/Site"); }
    QString page(const QString& below) const { return readText(out() + QLatin1Char('/') + below); }
    // Puts the pictures that list items name (paths below the output folder)
    // where the company keeps them: a page shows only a picture that is there.
    bool placePictures(const QStringList& below) const
    {
        for (const QString& file : below) {
            const QString path = out() + QLatin1Char('/') + file;
            if (!QDir().mkpath(QFileInfo(path).path()) || !testsupport::WriteFile(path, "GIF89a"))
                return false;
        }
        return true;
    }
    QString folder() const { return dir_.path(); }
    const testsupport::TemplateCopy& db() const { return db_; }

private:
    QTemporaryDir dir_;
    testsupport::TemplateCopy db_;
};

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
    void NotifyFormsUpdate(const dba::UpdatesRecord& entry) override
    {
        calls << QStringLiteral("form %1").arg(entry.QPID);
    }
    QStringList calls;
};

} // namespace publishtest
