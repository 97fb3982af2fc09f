#include "core/helpers.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QVarLengthArray>
#include <utility>

namespace vrn_main {

namespace {

// The folder the last open dialog started in and the file last chosen: the
// save dialog starts where the open dialog was, the browse dialog proposes the
// previous choice again.
QString& lastFolder()
{
    static QString f;
    return f;
}

QString& lastFile()
{
    static QString f;
    return f;
}

// "Text Files|*.txt|All Files|*.*" -> "Text Files (*.txt);;All Files (*.*)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty())
                patterns << p.trimmed();
        out << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                   + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString slashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

} // namespace

QString OutputRoot()
{
    // One separator after the folder, however the user typed its end.
    QString folder = slashes(Company.SysSettings.OnLineFiles.trimmed());
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return (folder + QLatin1Char('/')).toLower();
}

QString ProgramFolder()
{
    const QString exe = QCoreApplication::applicationDirPath();
    if (exe.isEmpty() || QFileInfo::exists(exe + QStringLiteral("/VORN.STR")))
        return exe;
    const QString installed = QDir::cleanPath(exe + QStringLiteral("/../share/vorn"));
    if (QFileInfo::exists(installed + QStringLiteral("/VORN.STR")))
        return installed;
    return exe;
}

QString TempFolder()
{
    return QDir::tempPath() + QStringLiteral("/VORNTemp");
}

QString FixPath(const QString& path)
{
    QString p = path.toLower();
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return p.trimmed();
}

namespace {

// `under`, when given, tells whether the target lay below the output folder
// (else the target is given back as it is).
QString relativePath(const QString& target, const QString& base, bool* under = nullptr);

} // namespace

QString GetRelativePath(const QString& target, const QString& base)
{
    // A run asks for the same few addresses from thousands of pages. A base's
    // file name (with a dot, so never a "..") matters only where the target
    // holds it; elsewhere every page of a folder gets the same answer, which
    // is kept while the output folder stays.
    const qsizetype cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QStringView name = QStringView(base).mid(cut);
    if (!name.contains(QLatin1Char('.')) || target.contains(name, Qt::CaseInsensitive))
        return relativePath(target, base);
    struct Kept {
        QString folder;
        QHash<QString, QString> paths;
        // The answer for a target's folder, with a mark in place of its file.
        QHash<QString, std::pair<QString, bool>> folders;
    };
    static Kept kept;
    if (kept.folder != Company.SysSettings.OnLineFiles) {
        kept.paths.clear();
        kept.folders.clear();
        kept.folder = Company.SysSettings.OnLineFiles;
    }
    // Likewise the target's file name matters only where the base holds it
    // (a name may match a folder of the base's path); elsewhere every file of
    // a folder gets its folder's answer with its own name, as lower case as
    // the rest. A page links thousands of files, each once.
    const qsizetype fileCut = std::max(target.lastIndexOf(QLatin1Char('/')), target.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QStringView file = QStringView(target).mid(fileCut);
    if (fileCut > 0 && !file.isEmpty() && !file.back().isSpace() && !base.contains(file, Qt::CaseInsensitive)) {
        constexpr QChar mark(1);
        QString key = target.left(fileCut);
        key += QChar(0);
        key += QStringView(base).left(cut);
        auto found = kept.folders.constFind(key);
        if (found == kept.folders.cend()) {
            if (kept.folders.size() >= 4096)
                kept.folders.clear();
            bool under = false;
            QString path = relativePath(target.left(fileCut) + mark, base, &under);
            path.chop(1);
            found = kept.folders.insert(key, {path, under});
        }
        return found->second ? found->first + file.toString().toLower() : target;
    }
    QString key = target;
    key += QChar(0);
    key += QStringView(base).left(cut);
    const auto found = kept.paths.constFind(key);
    if (found != kept.paths.cend())
        return *found;
    QString path = relativePath(target, base);
    if (kept.paths.size() >= 4096)
        kept.paths.clear();
    kept.paths.insert(key, path);
    return path;
}

namespace {

// The parts of a path between its "\" separators, empty ones included.
QVarLengthArray<QStringView, 16> parts(QStringView path)
{
    QVarLengthArray<QStringView, 16> out;
    if (path.isEmpty())
        return out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = path.indexOf(QLatin1Char('\\'), from);
        if (at < 0) {
            out.append(path.mid(from));
            return out;
        }
        out.append(path.mid(from, at - from));
        from = at + 1;
    }
}

QString relativePath(const QString& target, const QString& base, bool* under)
{
    if (under)
        *under = false;
    // Without an output folder nothing lies under it.
    if (Company.SysSettings.OnLineFiles.trimmed().isEmpty())
        return target;
    static QString setting;
    static QString root;
    if (setting != Company.SysSettings.OnLineFiles || root.isEmpty()) {
        setting = Company.SysSettings.OnLineFiles;
        root = FixPath(OutputRoot());
    }
    QString t = FixPath(target);
    const qsizetype fixedSize = t.size();
    QString b = FixPath(base);
    t.remove(root);
    b.remove(root);
    if (t.size() == fixedSize)
        return target;
    if (under)
        *under = true;
    if (t.endsWith(QLatin1Char('\\')))
        t.chop(1);
    if (b.endsWith(QLatin1Char('\\')))
        b.chop(1);
    const auto tp = parts(t);
    const auto bp = parts(b);
    qsizetype n = 0;
    while (n < tp.size() && n < bp.size() && tp[n] == bp[n])
        ++n;
    QString result;
    result.reserve(t.size() + 3 * bp.size());
    for (qsizetype i = n; i < bp.size(); ++i)
        if (!bp[i].contains(QLatin1Char('.')))
            result += QStringLiteral("..\\");
    for (qsizetype i = n; i < tp.size(); ++i) {
        if (i > n)
            result += QLatin1Char('\\');
        result += tp[i];
    }
    return result;
}

} // namespace

QString GetFileTitleFromFullPath(const QString& path)
{
    if (path.isEmpty()) {
        platform::Message(QStringLiteral("Sorry, the following error has occurred in "
                                         "GetFileTitleFromFullPath:\r\nSubscript out of range"));
        return {};
    }
    return slashes(path).section(QLatin1Char('/'), -1);
}

QString OpenFile(const QString& title, const QString& filter, const QString& initialFolder)
{
    const QString folder = initialFolder.isEmpty() ? Company.SysSettings.OnLineFiles : slashes(initialFolder);
    lastFolder() = folder;
    const QString chosen = platform::prompter().OpenFileName(title, folder, qtFilter(filter));
    if (!chosen.isEmpty())
        lastFile() = chosen;
    return chosen;
}

QString SaveAs(const QString& proposedName, const QString& filter, const QString& title)
{
    // A name without a folder of its own is proposed in the folder the last
    // open dialog used. Cancel gives "", so that no caller mistakes it for a choice.
    QString proposed = slashes(proposedName);
    if (!proposed.contains(QLatin1Char('/')) && !lastFolder().isEmpty())
        proposed = lastFolder() + QLatin1Char('/') + proposed;
    const QString chosen = platform::prompter().SaveFileName(title, proposed, qtFilter(filter));
    if (!chosen.isEmpty())
        lastFile() = chosen;
    return chosen;
}

QString BrowseForFile(const QString& title, const QString& filter)
{
    const QString chosen = platform::prompter().OpenFileName(title, lastFile(), qtFilter(filter));
    if (!chosen.isEmpty())
        lastFile() = chosen;
    return chosen;
}

} // namespace vrn_main
