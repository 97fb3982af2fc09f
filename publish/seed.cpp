#include "publish/seed.h"

#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/written.h"
#include "platform/files.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <cerrno>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace publish {

namespace {

enum class Outcome { Done, Aborted };

// Copies one file whole or not at all; the error text, empty on success.
QString copyFile(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return in.errorString();
    const QString error = platform::ReplaceFile(to, bytes);
    if (error.isEmpty())
        RecordWrittenFile(to);
    return error;
}

// Makes a folder and those above it; the error text, empty on success.
QString makeFolder(const QString& path)
{
    errno = 0;
    if (QDir().mkpath(path))
        return QString();
    const int cause = errno;
    return QStringLiteral("Could not create the folder")
           + (cause ? QStringLiteral(": ") + qt_error_string(cause) : QString()) + QLatin1Char('.');
}

platform::Answer askAfterFailure(const QString& source, const QString& destination,
                                 const QString& description)
{
    // The cause first: whoever reads only the first line learns what to mend.
    return platform::prompter().MsgBox(
        description + CrLf + CrLf
            + QStringLiteral("Error occured while copying files. Please check that the Tavrin CDROM is in the drive.")
            + CrLf + CrLf + QStringLiteral("Current Path: ") + QDir::toNativeSeparators(source) + CrLf
            + CrLf + QStringLiteral("Destination Path: ") + QDir::toNativeSeparators(destination),
        platform::Buttons::AbortRetryIgnore, platform::Icon::Critical, QString());
}

Outcome copyLevel(const QString& source, const QString& destination)
{
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
        QDir::Name | QDir::DirsLast);
    for (const QFileInfo& e : entries) {
        const QString from = e.absoluteFilePath();
        const QString to = destination + QLatin1Char('/') + e.fileName();
        QString failure;
        if (e.isDir()) {
            failure = makeFolder(to);
            if (failure.isEmpty() && copyLevel(from, to) == Outcome::Aborted)
                return Outcome::Aborted;
        } else if (e.isFile()) {
            failure = copyFile(from, to);
        }
        if (failure.isEmpty())
            continue;
        switch (askAfterFailure(source, destination, failure)) {
        case platform::Answer::Retry:
            return copyLevel(source, destination);
        case platform::Answer::Ignore:
            continue;
        default:
            return Outcome::Aborted;
        }
    }
    return Outcome::Done;
}

} // namespace

QString SkeletonFolder()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/site");
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(dir + QStringLiteral("/../share/vorn/site"));
}

QStringList StyleSchemes()
{
    return QDir(SkeletonFolder() + QStringLiteral("/css")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

bool IsStyleScheme(const QString& name)
{
    return !name.isEmpty() && StyleSchemes().contains(name.toLower());
}

QString StyleSchemeProblem(const QString& scheme)
{
    if (IsStyleScheme(scheme))
        return QString();
    return QStringLiteral("The style \"") + scheme
           + QStringLiteral("\" is not one of the style schemes of the published Quality System: ")
           + StyleSchemes().join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString OutputFolderProblem()
{
    const QString folder = OutputFolderSetting();
    if (folder.isEmpty())
        return QStringLiteral("No output folder is set for the published Quality System. "
                              "Please choose one in the Options dialog.");
    if (!QFileInfo(QDir::fromNativeSeparators(folder)).isDir())
        return QStringLiteral("The output folder of the published Quality System does not exist:")
               + CrLf + folder;
    return QString();
}

bool EnsurePublishPathOK()
{
    const QString problem = OutputFolderProblem();
    if (!problem.isEmpty()) {
        platform::prompter().MsgBox(problem, platform::Buttons::OK, platform::Icon::Exclamation,
                                    QString());
        return false;
    }
    if (QFileInfo::exists(GetFileName(HomePage)))
        return true;
    return CopyFolder(SkeletonFolder(), GetFileName(OutputFolder));
}

bool CopyFolder(const QString& source, const QString& destination)
{
    const QString from = QDir::fromNativeSeparators(source);
    QString to = QDir::fromNativeSeparators(destination);
    while (to.size() > 1 && to.endsWith(QLatin1Char('/')))
        to.chop(1);
    if (!QFileInfo(from).isDir() || QDir(from).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        platform::prompter().MsgBox(QStringLiteral("Please ensure the correct CDROM drive was selected."),
                                    platform::Buttons::OK, platform::Icon::Critical,
                                    QStringLiteral("Drive not recognized"));
        return false;
    }
    while (!QFileInfo(to).isDir()) {
        if (askAfterFailure(from, to, QStringLiteral("The destination folder does not exist."))
            != platform::Answer::Retry)
            return false;
    }
    const bool done = copyLevel(from, to) == Outcome::Done;
    SaveWrittenRecord();
    return done;
}

QStringList PutBackSiteFiles(QStringList& failures)
{
    QStringList putBack;
    const QString from = QDir::fromNativeSeparators(SkeletonFolder());
    const QString to = GetFileName(OutputFolder);
    if (to.isEmpty() || !QFileInfo(from).isDir())
        return putBack;
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString below = source.mid(from.size() + 1);
        const QString target = to + below;
        if (QFileInfo::exists(target))
            continue;
        QString failure = makeFolder(QFileInfo(target).absolutePath());
        if (failure.isEmpty())
            failure = copyFile(source, target);
        if (failure.isEmpty())
            putBack << below;
        else
            failures << QStringLiteral("Could not put back the site's file \"") + QDir::toNativeSeparators(target)
                            + QStringLiteral("\": ") + failure;
    }
    putBack.sort();
    return putBack;
}

bool EnsureOutputLayout()
{
    static const char* const folders[] = {"toolbars", "process", "audit",    "charts",
                                          "fcharts",  "indexes", "documents", "meetings",
                                          "sqlreports", "forms"};
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return false;
    bool all = true;
    for (const char* f : folders) {
        const QString path = base + QLatin1String(f);
        if (!QDir().mkpath(path)) {
            AddPublishError(QStringLiteral("Could not create the folder \"")
                            + QDir::toNativeSeparators(path) + QStringLiteral("\"."));
            all = false;
        }
    }
    return all;
}

} // namespace publish
