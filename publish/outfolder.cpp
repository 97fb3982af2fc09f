#include "publish/outfolder.h"

#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/written.h"

#include <QDir>

namespace publish {

namespace {

QString noRelative(const QString& path)
{
    return QStringLiteral("\"%1\" does not lie below the output folder").arg(QDir::toNativeSeparators(path));
}

} // namespace

QString OutputRelative(const QString& path)
{
    const QString base = GetFileName(OutputFolder);
    const QString file = QDir::fromNativeSeparators(path);
    if (base.isEmpty() || file.size() <= base.size() || !file.startsWith(base))
        return QString();
    return file.mid(base.size());
}

QString WriteOutputFile(const QString& path, const QByteArray& bytes, OutputWrite how)
{
    const QString relative = OutputRelative(path);
    if (relative.isEmpty())
        return noRelative(path);
    const platform::WriteOutcome out =
        platform::WriteBelow(GetFileName(OutputFolder), relative, bytes, [&](const platform::FoundEntry& found) {
            // Only what the program put there itself is taken back. A page
            // is the program's while it carries the program's mark, whether
            // the record names it or not (a site of an older version, a run
            // stopped before it saved its record): a file of the user's in
            // its place is left, even where the program wrote before. One
            // that cannot be read, and a link or special file, only where
            // the record names it.
            if (how == OutputWrite::Page && found.kind == platform::EntryKind::File) {
                const std::optional<QByteArray> head = found.head(PageMarkBytes);
                if (head)
                    return CarriesPageMark(relative, *head);
            }
            return InWrittenRecord(path);
        });
    // The page was written all the same: a notice, not an error of the run.
    if (out.error.isEmpty() && (out.found == platform::EntryKind::Link || out.found == platform::EntryKind::Special))
        AddPublishNotice(QStringLiteral("The file \"%1\" was %2, not the file the program wrote there: it was replaced.")
                             .arg(QDir::toNativeSeparators(path), platform::EntryKindText(out.found)));
    return out.error;
}

QString MakeOutputFolder(const QString& path)
{
    const QString base = GetFileName(OutputFolder);
    const QString folder = QDir::fromNativeSeparators(path);
    // The output folder itself, as the user typed it.
    if (!base.isEmpty() && (folder == base || folder + QLatin1Char('/') == base))
        return QDir().mkpath(base) ? QString() : QStringLiteral("the output folder cannot be made");
    QString relative = OutputRelative(path);
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    if (relative.isEmpty())
        return noRelative(path);
    return platform::MakeFoldersBelow(GetFileName(OutputFolder), relative);
}

platform::ReadOutcome ReadOutputFile(const QString& path, qint64 limit)
{
    const QString relative = OutputRelative(path);
    if (relative.isEmpty()) {
        platform::ReadOutcome out;
        out.kind = platform::EntryKind::Blocked;
        out.error = noRelative(path);
        return out;
    }
    return platform::ReadBelow(GetFileName(OutputFolder), relative, limit);
}

platform::EntryInfo LookInOutputFolder(const QString& path)
{
    const QString relative = OutputRelative(path);
    if (relative.isEmpty())
        return {platform::EntryKind::Blocked, -1, 0, noRelative(path)};
    return platform::LookBelow(GetFileName(OutputFolder), relative);
}

bool IsOutputFile(const QString& path)
{
    return LookInOutputFolder(path).kind == platform::EntryKind::File;
}

bool IsProgramsPage(const QString& path)
{
    const QString relative = OutputRelative(path);
    if (relative.isEmpty())
        return false;
    const platform::ReadOutcome head = platform::ReadHeadBelow(GetFileName(OutputFolder), relative, PageMarkBytes);
    if (head.kind != platform::EntryKind::File)
        return false;
    // As the page writer judges it.
    return head.error.isEmpty() ? CarriesPageMark(relative, head.bytes) : InWrittenRecord(path);
}

} // namespace publish
