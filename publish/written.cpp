#include "publish/written.h"

#include "publish/layout.h"
#include "platform/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <map>
#include <optional>

namespace publish {

namespace {

// The record of the output folder as last read or written (its lines after
// the heading, and the file's size and time then), with the files noted
// since and those that left it.
struct Record {
    QString base;
    QByteArray text;
    qint64 size = -1;
    QDateTime modified;
    QSet<QString> added;
    QSet<QString> dropped;
};

Record& record()
{
    static Record r;
    return r;
}

std::map<QString, std::function<std::vector<PageFamily>()>>& families()
{
    static std::map<QString, std::function<std::vector<PageFamily>()>> f;
    return f;
}

QString recordPath(const QString& base)
{
    return base + QLatin1String(WrittenRecordName);
}

// The record of the output folder `base`, read again only when the file
// changed since (another program's run); notes made for another folder (the
// setting changed since) are let go.
Record& recordOf(const QString& base)
{
    Record& r = record();
    if (r.base != base) {
        r = Record{};
        r.base = base;
    }
    const QFileInfo file(recordPath(base));
    const qint64 size = file.exists() ? file.size() : -1;
    const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
    if (size == r.size && modified == r.modified)
        return r;
    r.size = size;
    r.modified = modified;
    r.text.clear();
    QFile f(file.filePath());
    if (size < 0 || !f.open(QIODevice::ReadOnly))
        return r;
    QByteArray all = f.readAll();
    const qsizetype firstLine = all.indexOf('\n');
    // A file of that name without the heading is no record of ours.
    if (firstLine >= 0 && all.left(firstLine).trimmed() == WrittenRecordHeading)
        r.text = std::move(all.remove(0, firstLine + 1));
    return r;
}

// Calls `each` with every file of the record text, in its order.
template <class Each>
void forEachLine(const QByteArray& text, Each each)
{
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        if (end > from)
            each(QString::fromUtf8(text.constData() + from, end - from));
        from = end + 1;
    }
}

// The folder of a path below the output folder, with its closing "/".
QString folderOf(const QString& relative)
{
    return relative.left(relative.lastIndexOf(QLatin1Char('/')) + 1);
}

bool insideFolder(const QString& folder, const QString& inside)
{
    return !folder.isEmpty() && (folder == inside || folder.startsWith(inside + QLatin1Char('/')));
}

enum class Found { Removed, Kept, NotOurs };

// Removes the recorded file at `path` when it is still the program's page of
// the kind: a file (no link), in a folder that really lies inside the output
// folder (`inside`, its canonical path), carrying one of `marks`.
Found removeIfOurs(const QString& path, const QList<QByteArray>& marks, const QString& inside)
{
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile())
        return Found::NotOurs;
    if (!insideFolder(QFileInfo(file.absolutePath()).canonicalFilePath(), inside))
        return Found::NotOurs;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Found::Kept;
    const QByteArray head = f.read(64 * 1024);
    f.close();
    bool marked = false;
    for (const QByteArray& mark : marks)
        marked = marked || head.contains(mark);
    if (!marked)
        return Found::NotOurs;
    return QFile::remove(path) ? Found::Removed : Found::Kept;
}

} // namespace

void RecordWrittenFile(const QString& path)
{
    const QString base = GetFileName(OutputFolder);
    const QString file = QDir::fromNativeSeparators(path);
    if (base.isEmpty() || file.size() <= base.size() || !file.startsWith(base, Qt::CaseInsensitive))
        return;
    const QString relative = file.mid(base.size());
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1String("../")))
        return;
    Record& r = record();
    if (r.base != base) {
        r = Record{};
        r.base = base;
    }
    r.added.insert(relative);
    r.dropped.remove(relative);
}

void SaveWrittenRecord()
{
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return;
    Record& r = recordOf(base);
    if (r.added.isEmpty() && r.dropped.isEmpty())
        return;
    QSet<QString> missing = r.added;
    bool dropping = false;
    forEachLine(r.text, [&](const QString& file) {
        missing.remove(file);
        dropping = dropping || r.dropped.contains(file);
    });
    if (missing.isEmpty() && !dropping) {
        r.added.clear();
        r.dropped.clear();
        return;
    }
    QStringList lines;
    forEachLine(r.text, [&](const QString& file) {
        if (!r.dropped.contains(file))
            lines << file;
    });
    for (const QString& file : std::as_const(missing))
        if (!r.dropped.contains(file))
            lines << file;
    lines.sort();
    QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (lines.isEmpty())
        text.clear();
    // A record that cannot be written leaves the one before it: what it would
    // have added is then never removed, which is the safe side.
    if (!platform::ReplaceFile(recordPath(base), QByteArray(WrittenRecordHeading) + '\n' + text).isEmpty())
        return;
    r.added.clear();
    r.dropped.clear();
    r.text = text;
    const QFileInfo file(recordPath(base));
    r.size = file.size();
    r.modified = file.lastModified();
}

void SetPageFamilies(const QString& owner, std::function<std::vector<PageFamily>()> list)
{
    families()[owner] = std::move(list);
}

std::function<QString(const QString&)> NumberedName(const QString& prefix, const QString& suffix)
{
    return [prefix, suffix](const QString& name) -> QString {
        if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
            return {};
        const QString number = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
        // The program writes numbers without leading zeros or signs.
        if (number.size() > 10 || number.front() == QLatin1Char('0'))
            return {};
        for (const QChar c : number)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        return number;
    };
}

QStringList RemoveRecordedPagesWithoutItems()
{
    QStringList removed;
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return removed;
    const QString inside = QFileInfo(base).canonicalFilePath();
    Record& r = recordOf(base);
    if (inside.isEmpty() || (r.text.isEmpty() && r.added.isEmpty()))
        return removed;
    std::vector<PageFamily> all;
    for (const auto& [owner, list] : families())
        if (list)
            for (PageFamily& f : list())
                all.push_back(std::move(f));
    QHash<QString, std::vector<const PageFamily*>> byFolder;
    for (const PageFamily& f : all)
        byFolder[f.folder].push_back(&f);

    QStringList gone;
    const auto look = [&](const QString& relative) {
        if (r.dropped.contains(relative))
            return;
        const auto it = byFolder.constFind(folderOf(relative));
        if (it == byFolder.cend())
            return;
        const QString name = relative.mid(it.key().size());
        bool claimed = false;
        QList<QByteArray> marks;
        for (const PageFamily* f : *it) {
            const QString key = f->key(name);
            if (key.isNull())
                continue;
            if (f->hasPage(key))
                return;
            claimed = true;
            marks << f->mark;
        }
        if (!claimed)
            return;
        switch (removeIfOurs(base + relative, marks, inside)) {
        case Found::Removed:
            removed << relative;
            r.dropped.insert(relative);
            break;
        case Found::NotOurs:
            // Gone, or taken over by the user: no longer the program's to touch.
            r.dropped.insert(relative);
            break;
        case Found::Kept:
            break;
        }
    };
    forEachLine(r.text, look);
    for (const QString& relative : QSet<QString>(r.added))
        look(relative);
    SaveWrittenRecord();
    return removed;
}

void FinishWrittenRecord()
{
    SaveWrittenRecord();
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return;
    const QString inside = QFileInfo(base).canonicalFilePath();
    const Record& r = recordOf(base);
    QSet<QString> folders{QString()};
    forEachLine(r.text, [&](const QString& file) { folders.insert(folderOf(file)); });
    for (const QString& file : r.added)
        folders.insert(folderOf(file));
    // The names written in a folder are gathered only when a half-written
    // file of that form lies there.
    for (const QString& folder : std::as_const(folders)) {
        // Never through a link to a folder elsewhere.
        if (!insideFolder(QFileInfo(base + folder).canonicalFilePath(), inside))
            continue;
        std::optional<QSet<QString>> names;
        platform::RemoveAbandonedParts(base + folder, [&](const QString& name) {
            if (!names) {
                names.emplace();
                if (folder.isEmpty())
                    names->insert(QLatin1String(WrittenRecordName));
                const auto add = [&](const QString& file) {
                    if (folderOf(file) == folder)
                        names->insert(file.mid(folder.size()));
                };
                forEachLine(r.text, add);
                for (const QString& file : r.added)
                    add(file);
            }
            return names->contains(name);
        });
    }
}

} // namespace publish
