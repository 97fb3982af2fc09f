/*
 * Turns a kind of page and its numbers into a path below the output folder, and relates other
 * paths to that folder. GetFileName joins the folder setting to the answer of place(), and the
 * functions that strip, normalise or look for files start from its OutputFolder answer. The
 * setting is read afresh on each call, so paths made before and after a change of it do not match.
 * Whether a process has a page is decided here too, from the run's set of numbers during a run and
 * from the record otherwise.
 */
#include "publish/layout.h"

#include "core/state.h"
#include "data/records.h"
#include "publish/flags.h"
#include "publish/outfolder.h"
#include "publish/runsets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace publish {

namespace {

// Works on its own copy and changes one character for one, so positions in the result also hold in
// the original; StripPublishPath relies on that. It converts on every platform, where
// QDir::fromNativeSeparators leaves "\" alone outside Windows.
QString slashes(QString s)
{
    return s.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The place of a kind below the output folder, as spelled before lower-casing.
QString place(qint32 kind, qint32 id, qint32 id2, bool frame, const QString& scheme)
{
    const QString n = QString::number(id);
    const QString css = QStringLiteral("css/") + scheme;
    switch (kind) {
    case SchemeBulletsFolder: return css + QStringLiteral("/bullets");
    case GrafixChart: return QStringLiteral("grafix/main/chart");
    case ToolbarPage:
        // The default id of -1 means the main toolbar here; the other numbered kinds would put
        // "-1" into the name.
        return id == -1 ? QStringLiteral("toolbars/tb_main.html")
                        : QStringLiteral("toolbars/tb_") + n + QStringLiteral(".html");
    case ProcessPage: return QStringLiteral("process/qp") + n + QStringLiteral(".html");
    case OldProcessPage:
        // Process 12 with id2 3 gives "process/old_qp12_3.html".
        return QStringLiteral("process/old_qp") + n + QLatin1Char('_') + QString::number(id2)
               + QStringLiteral(".html");
    case AuditFormPage: return QStringLiteral("audit/a") + n + QStringLiteral(".html");
    case ItemChartPage:
        return frame ? QStringLiteral("toolbars/framech") + n + QStringLiteral(".html")
                     : QStringLiteral("charts/ch") + n + QStringLiteral(".html");
    case FlowChartPage: return QStringLiteral("fcharts/ch") + n + QStringLiteral(".html");
    case AuditHistoryPage: return QStringLiteral("audit/ac") + n + QStringLiteral(".html");
    case HomePage: return QStringLiteral("index.html");
    case DocumentsApp: return QStringLiteral("documents/app") + n + QStringLiteral(".html");
    case TreePage: return QStringLiteral("tree.html");
    case FlashPage: return QStringLiteral("flash.html");
    case ProcessIndexById:
        return frame ? QStringLiteral("toolbars/f_aqpidx.html") : QStringLiteral("indexes/aqpindex.html");
    case UqpIndex:
        return frame ? QStringLiteral("toolbars/f_uqpidx.html") : QStringLiteral("indexes/uqpindex.html");
    case ProcessIndexByStandard:
        return frame ? QStringLiteral("toolbars/f_sqpidx.html") : QStringLiteral("indexes/sqpindex.html");
    case FlowChartIndex:
        return frame ? QStringLiteral("toolbars/f_fcidx.html") : QStringLiteral("indexes/fcindex.html");
    case ChartIndex:
        return frame ? QStringLiteral("toolbars/f_cidx.html") : QStringLiteral("indexes/cindex.html");
    // This folder and the next two end in "/", while the bullets, grafix and scheme folders do
    // not: there the caller has to add the separator before a file name.
    case SchemeToolbarFolder: return css + QStringLiteral("/toolbar/");
    case SchemeChartFolder: return css + QStringLiteral("/chart/");
    case SchemeFlowChartFolder: return css + QStringLiteral("/fchart/");
    case AuditResultsPage: return QStringLiteral("audit/acp") + n + QStringLiteral(".html");
    case AuditPlanPage:
        return frame ? QStringLiteral("toolbars/f_auditp.html") : QStringLiteral("audit/auditp.html");
    // The frame answer is the start of a file name, to which the caller joins the rest; for
    // AuditFolder it is a complete page name instead.
    case DocumentsFolder: return frame ? QStringLiteral("toolbars/f_") : QStringLiteral("documents/");
    case AmendmentLogPage:
        return frame ? QStringLiteral("toolbars/f_updates.html") : QStringLiteral("documents/updates.html");
    case ApprovalListPage:
        return frame ? QStringLiteral("toolbars/f_applist.html") : QStringLiteral("indexes/applist.html");
    // Empty on purpose: GetFileName then returns the output folder alone, with its closing "/".
    case OutputFolder: return QString();
    case ProcessIndexByTitle:
        return frame ? QStringLiteral("toolbars/f_azidxA.html") : QStringLiteral("indexes/azindexA.html");
    case ProcessIndexByLabel:
        return frame ? QStringLiteral("toolbars/f_azidxu.html") : QStringLiteral("Indexes/azindexu.html");
    case ProcessChartList: return QStringLiteral("charts/cl") + n + QStringLiteral(".html");
    case AuditFolder: return frame ? QStringLiteral("toolbars/f_adtrs.html") : QStringLiteral("Audit/");
    case ProcessIndexByCategory:
        return frame ? QStringLiteral("toolbars/f_catidx.html") : QStringLiteral("indexes/catindex.html");
    case MeetingPage:
    case MeetingPageAlt:
        return frame ? QStringLiteral("toolbars/f_m") + n + QStringLiteral(".html")
                     : QStringLiteral("meetings/m") + n + QStringLiteral(".html");
    case SlidePage: return QStringLiteral("fcharts/sl") + n + QStringLiteral(".html");
    case ChdPage: return QStringLiteral("charts/chd") + n + QStringLiteral(".html");
    case ToolbarsFolder: return QStringLiteral("toolbars/");
    case InstructionListPage: return QStringLiteral("fcharts/al") + n + QStringLiteral(".html");
    case SqlReportPage:
        return frame ? QStringLiteral("toolbars/fSQL") + n + QStringLiteral(".html")
                     : QStringLiteral("SQLReports/SQL_") + n + QStringLiteral(".html");
    case SchemeFolder: return css;
    default: return QString();
    }
}

} // namespace

QString OutputFolderSetting()
{
    return vrn_main::Company.SysSettings.OnLineFiles.trimmed();
}

QString GetFileName(qint32 kind, qint32 id, qint32 id2, bool frame)
{
    QString base = slashes(OutputFolderSetting());
    // The range is checked here because place() answers an unknown kind with an empty text, which
    // would otherwise come back as the output folder itself.
    if (base.isEmpty() || kind < 0 || kind >= PublishedPathKindCount)
        return QString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Only the place is lower-cased, which evens out spellings such as "SQLReports/SQL_"; the
    // user's folder keeps its case for file systems that tell cases apart. "D:\Site" with
    // ProcessPage and 12 gives "D:/Site/process/qp12.html".
    return base + slashes(place(kind, id, id2, frame, vrn_main::Company.SysSettings.Scheme)).toLower();
}

QString StripPublishPath(const QString& path)
{
    const QString folder = GetFileName(OutputFolder);
    const QString p = slashes(path);
    // The output folder itself has nothing below it and comes back unchanged, like a path outside.
    if (folder.isEmpty() || folder.size() >= p.size()
        || !p.startsWith(folder, Qt::CaseInsensitive))
        return path;
    // Cut from the path as given, so its separators and case survive: "d:\site\Docs\A.html" with
    // the folder "D:/Site/" gives "Docs\A.html".
    return path.mid(folder.size());
}

bool ProcessPagePublished(qint32 id)
{
    if (id <= 0)
        return false;
    // During a run the answer comes from the same statement that selects the pages to write, so
    // links and pages agree. The record test below states the same rule for a single process; a
    // change to one needs the same change in the other.
    if (PublishRun.PublishInProgress)
        return RunIds(PublishedProcessesSql())->contains(id);
    dba::QualityProceduresRecord p;
    p.ID = id;
    // Draft is looked at only once the record has been found; a missing process has no page.
    return dba::GetQualityProcedures(p) && (!p.Draft || vrn_main::Company.IncludeDraftItems);
}

QString PublishedProcessesSql()
{
    return vrn_main::Company.IncludeDraftItems ? QStringLiteral("SELECT [ID] FROM [Quality Procedures]")
                                               : QStringLiteral("SELECT [ID] FROM [Quality Procedures] WHERE [Draft]=0");
}

QString FitFileStem(const QString& stem, qsizetype extra)
{
    // Sizes are counted in UTF-8 bytes, not characters, since the limit is one of bytes.
    const QByteArray utf8 = stem.toUtf8();
    if (utf8.size() + extra <= MaxPageNameBytes)
        return stem;
    // The hash covers the whole stem and depends on nothing else, so each call gives the same
    // name. Its digits are lower-case hex, so lower-casing a path does not alter it.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex().left(10));
    // The 1 is for the "_". With extra 5 the room is 231 - 5 - 1 - 10 = 215 bytes, and 215 + 1 +
    // 10 + 5 makes 231 again. An extra above 220 leaves no room at all, and the result would no
    // longer fit.
    const qsizetype room = MaxPageNameBytes - extra - 1 - hash.size();
    // Whole characters only: a letter cut in its bytes would be no name.
    QString head;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < stem.size();) {
        // A surrogate pair is one character in two units and is taken or left as a whole.
        const qsizetype n = stem[i].isHighSurrogate() && i + 1 < stem.size() ? 2 : 1;
        const qsizetype size = QStringView(stem).mid(i, n).toUtf8().size();
        // With 215 bytes of room, 107 two-byte letters take 214 and the next would make 216, so
        // the head ends there.
        if (bytes + size > room)
            break;
        head += QStringView(stem).mid(i, n);
        bytes += size;
        i += n;
    }
    return head + QLatin1Char('_') + hash;
}

QString RelativeFileAddress(const QString& target, const QString& base)
{
    const QString b = slashes(base);
    // A page's folder is found from the text of its path, so the page need not exist yet.
    const QString folder = b.endsWith(QLatin1Char('/')) ? b : QFileInfo(b).path();
    // From "D:/Site/charts/cl4.html" the target "D:/Site/grafix/Pic.png" becomes
    // "../grafix/Pic.png". The result is a plain path and still needs url() in a page.
    return QDir(folder).relativeFilePath(slashes(target));
}

QString GroupPictureAddress(const QString& graphicFile, const QString& base)
{
    if (graphicFile.trimmed().isEmpty())
        return QString();
    // A list's pictures stand on many of a run's pages: each is looked for
    // once a run from each folder.
    return RunText(QStringLiteral("picture\n") + graphicFile + QLatin1Char('\n') + base, [&] {
        const QString folder = GetFileName(OutputFolder);
        if (folder.isEmpty())
            return QString();
        const QString file = folder + slashes(graphicFile);
        // A link at that place counts as no picture, since IsOutputFile accepts regular files
        // only.
        return IsOutputFile(file) ? RelativeFileAddress(file, base) : QString();
    });
}

QString NormalisePagePath(const QString& path)
{
    const QString p = slashes(path);
    const QString folder = GetFileName(OutputFolder);
    // The folder is put back in the spelling of the setting, which OutputRelative compares letter
    // by letter: "d:\site\Audit\A5.HTML" becomes "D:/Site/audit/a5.html".
    if (!folder.isEmpty() && p.startsWith(folder, Qt::CaseInsensitive))
        return folder + p.mid(folder.size()).toLower();
    // Without any "/" the search gives -1, the cut falls at 0 and the whole text is lower-cased.
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/')) + 1;
    return p.left(cut) + p.mid(cut).toLower();
}

} // namespace publish
