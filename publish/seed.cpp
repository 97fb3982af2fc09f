#include "publish/seed.h"

#include "core/siteplace.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/written.h"
#include "platform/files.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace publish {

namespace {

enum class Outcome { Done, Aborted };

// Copies one file of the skeleton whole or not at all into the output
// folder, where none is or where the record names it as the program's; the
// error text, empty on success.
QString copyFile(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return in.errorString();
    const QString error = WriteOutputFile(to, bytes, OutputWrite::SiteFile);
    if (error.isEmpty())
        RecordWrittenFile(to);
    return error;
}

// Makes a folder below the output folder and those above it; the error
// text, empty on success.
QString makeFolder(const QString& path)
{
    const QString error = MakeOutputFolder(path);
    return error.isEmpty() ? error : QStringLiteral("Could not create the folder: ") + error + QLatin1Char('.');
}

// What a skeleton file's place in the output folder holds: nothing, a file
// that serves (left alone, the company's own or not), or something that does
// not serve. That last is put back where the record names it as the
// program's; anything else in its place is named and left as it is. A place
// behind a folder on the way that is no folder is blocked.
enum class SitePlace { Empty, Serves, Unusable, Blocked };

SitePlace sitePlace(const QString& target, QString& cause)
{
    const platform::EntryInfo there = LookInOutputFolder(target);
    switch (there.kind) {
    case platform::EntryKind::Missing:
        return SitePlace::Empty;
    case platform::EntryKind::File:
        cause = platform::UnreadableBelow(GetFileName(OutputFolder), OutputRelative(target));
        if (cause.isEmpty())
            return SitePlace::Serves;
        cause = QStringLiteral("it cannot be read (") + cause + QLatin1Char(')');
        return SitePlace::Unusable;
    case platform::EntryKind::Blocked:
        cause = there.error;
        return SitePlace::Blocked;
    default:
        cause = QStringLiteral("it is ") + platform::EntryKindText(there.kind) + QStringLiteral(", not a file");
        return SitePlace::Unusable;
    }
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
            // The company's own file, or one of the program's that serves, stays.
            QString cause;
            if (sitePlace(to, cause) == SitePlace::Empty)
                failure = copyFile(from, to);
        }
        if (failure.isEmpty())
            continue;
        // Nobody is there to answer: what did not fit is passed over, and
        // the run's check of the site's files names it.
        if (PublishRun.QuietPublish)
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
    return vrn_main::DatabaseServedProblem();
}

bool EnsurePublishPathOK()
{
    const QString problem = OutputFolderProblem();
    if (!problem.isEmpty()) {
        platform::prompter().MsgBox(problem, platform::Buttons::OK, platform::Icon::Exclamation,
                                    QString());
        return false;
    }
    if (LookInOutputFolder(GetFileName(HomePage)).kind != platform::EntryKind::Missing)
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
    bool done = false;
    {
        // Each folder of the output folder is opened once in the copy.
        const platform::HeldFolders folders(GetFileName(OutputFolder));
        done = copyLevel(from, to) == Outcome::Done;
    }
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
    // What one folder on the way blocks is named once, by its first file.
    struct Blocked {
        qsizetype line;
        QString first;
        int more;
    };
    QHash<QString, Blocked> blocked; // by the cause
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString below = source.mid(from.size() + 1);
        const QString target = to + below;
        QString cause;
        const SitePlace place = sitePlace(target, cause);
        if (place == SitePlace::Serves)
            continue;
        if (place == SitePlace::Blocked) {
            auto seen = blocked.find(cause);
            if (seen == blocked.end()) {
                seen = blocked.insert(cause, {failures.size(), QDir::toNativeSeparators(target), 0});
                failures << QString();
            } else {
                ++seen->more;
            }
            failures[seen->line] = QStringLiteral("Could not put back the site's file \"") + seen->first
                                   + (seen->more > 0 ? QStringLiteral("\" and %1 more behind it: ").arg(seen->more)
                                                     : QStringLiteral("\": "))
                                   + cause;
            continue;
        }
        QString failure;
        if (place == SitePlace::Unusable && !InWrittenRecord(target))
            failure = cause + QStringLiteral(", and the program did not put it there: it was left as it is.");
        if (failure.isEmpty())
            failure = makeFolder(QFileInfo(target).absolutePath());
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

QStringList OutputLayoutFolders()
{
    return {QStringLiteral("toolbars"), QStringLiteral("process"),  QStringLiteral("audit"),
            QStringLiteral("charts"),   QStringLiteral("fcharts"),  QStringLiteral("indexes"),
            QStringLiteral("documents"), QStringLiteral("meetings"), QStringLiteral("sqlreports"),
            QStringLiteral("forms")};
}

bool EnsureOutputLayout()
{
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return false;
    bool all = true;
    for (const QString& f : OutputLayoutFolders()) {
        const QString path = base + f;
        const QString error = MakeOutputFolder(path);
        if (!error.isEmpty()) {
            AddPublishError(QStringLiteral("Could not create the folder \"") + QDir::toNativeSeparators(path)
                            + QStringLiteral("\": ") + error + QLatin1Char('.'));
            all = false;
        }
    }
    return all;
}

} // namespace publish
