#include "publish/written.h"

#include "publish/flags.h"
#include "publish/layout.h"
#include "platform/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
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
    // The files noted: the run that wrote each (0 outside a run), and
    // whether the record on disk may still lack it. A run's notes are also
    // its list of the pages it wrote, kept once for both.
    struct Note {
        quint64 run = 0;
        bool unsaved = true;
    };
    QHash<QString, Note> added;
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

// The record's state for the output folder `base`: notes made for another
// folder (the setting changed since) are let go.
Record& recordFor(const QString& base)
{
    Record& r = record();
    if (r.base != base) {
        r = Record{};
        r.base = base;
    }
    return r;
}

// The record of the output folder `base`, read again only when the file
// changed since (another program's run).
Record& recordOf(const QString& base)
{
    Record& r = recordFor(base);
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

// Calls `each` with every file of the record text, in its order, as the
// record's own UTF-8 bytes: a site's record names tens of thousands of
// files, and each run looks at them all. `each` returns false to stop.
template <class Each>
void forEachLine(const QByteArray& text, Each each)
{
    const char* from = text.constData();
    const char* const end = from + text.size();
    while (from < end) {
        const char* line = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
        if (!line)
            line = end;
        if (line > from && !each(QByteArrayView(from, line - from)))
            return;
        from = line + 1;
    }
}

// The folder of a path below the output folder, with its closing "/".
QByteArrayView folderOf(QByteArrayView relative)
{
    return relative.first(relative.lastIndexOf('/') + 1);
}

QString folderOf(const QString& relative)
{
    return relative.left(relative.lastIndexOf(QLatin1Char('/')) + 1);
}

// The UTF-8 forms of `files`, kept in `store`, to be looked up by the
// record's lines as they are.
template <class Files>
QSet<QByteArrayView> utf8Set(const Files& files, std::vector<QByteArray>& store)
{
    QSet<QByteArrayView> set;
    set.reserve(files.size());
    for (const QString& file : files) {
        store.push_back(file.toUtf8());
        set.insert(store.back());
    }
    return set;
}

// The path of a file below the output folder `base`; empty for any other.
QString relativeTo(const QString& base, const QString& path)
{
    const QString file = QDir::fromNativeSeparators(path);
    if (base.isEmpty() || file.size() <= base.size() || !file.startsWith(base, Qt::CaseInsensitive))
        return QString();
    const QString relative = file.mid(base.size());
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1String("../")))
        return QString();
    return relative;
}

// The notes saved, and no longer a run's in progress, are let go.
void forgetSavedNotes(Record& r)
{
    const bool running = PublishRun.PublishInProgress;
    for (auto it = r.added.begin(); it != r.added.end();) {
        it->unsaved = false;
        if (!running || it->run != PublishRun.RunNumber)
            it = r.added.erase(it);
        else
            ++it;
    }
    r.dropped.clear();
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

bool RecordWrittenFile(const QString& path)
{
    const QString base = GetFileName(OutputFolder);
    const QString relative = relativeTo(base, path);
    if (relative.isEmpty())
        return false;
    Record& r = recordFor(base);
    Record::Note& note = r.added[relative];
    note.run = PublishRun.PublishInProgress ? PublishRun.RunNumber : 0;
    note.unsaved = true;
    r.dropped.remove(relative);
    return true;
}

bool WrittenInThisRun(const QString& path)
{
    if (!PublishRun.PublishInProgress)
        return false;
    const Record& r = record();
    const QString relative = relativeTo(r.base, path);
    const auto it = relative.isEmpty() ? r.added.cend() : r.added.constFind(relative);
    return it != r.added.cend() && it->run == PublishRun.RunNumber;
}

void ForgetRunNotes()
{
    Record& r = record();
    for (auto it = r.added.begin(); it != r.added.end();)
        it = it->unsaved ? std::next(it) : r.added.erase(it);
}

QStringList RecordedFiles()
{
    QStringList files;
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return files;
    const Record& r = recordOf(base);
    forEachLine(r.text, [&](QByteArrayView file) {
        files << QString::fromUtf8(file);
        return true;
    });
    for (auto it = r.added.cbegin(); it != r.added.cend(); ++it)
        if (it->unsaved)
            files << it.key();
    return files;
}

void SaveWrittenRecord()
{
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return;
    Record& r = recordOf(base);
    QStringList unsaved;
    for (auto it = r.added.cbegin(); it != r.added.cend(); ++it)
        if (it->unsaved)
            unsaved << it.key();
    if (unsaved.isEmpty() && r.dropped.isEmpty())
        return;
    std::vector<QByteArray> store;
    store.reserve(size_t(unsaved.size() + r.dropped.size()));
    QSet<QByteArrayView> missing = utf8Set(unsaved, store);
    const QSet<QByteArrayView> dropped = utf8Set(r.dropped, store);
    bool dropping = false;
    forEachLine(r.text, [&](QByteArrayView file) {
        missing.remove(file);
        dropping = dropping || dropped.contains(file);
        return !dropping && (!missing.isEmpty() || !dropped.isEmpty());
    });
    if (missing.isEmpty() && !dropping) {
        forgetSavedNotes(r);
        return;
    }
    std::vector<std::string_view> lines;
    forEachLine(r.text, [&](QByteArrayView file) {
        if (!dropped.contains(file))
            lines.emplace_back(file.data(), size_t(file.size()));
        return true;
    });
    for (const QByteArrayView file : std::as_const(missing))
        if (!dropped.contains(file))
            lines.emplace_back(file.data(), size_t(file.size()));
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    qsizetype size = 0;
    for (const std::string_view line : lines)
        size += qsizetype(line.size()) + 1;
    QByteArray text;
    text.reserve(size);
    for (const std::string_view line : lines)
        text.append(line.data(), qsizetype(line.size())).append('\n');
    // A record that cannot be written leaves the one before it: what it would
    // have added is then never removed, which is the safe side.
    if (!platform::ReplaceFile(recordPath(base), QByteArray(WrittenRecordHeading) + '\n' + text).isEmpty())
        return;
    forgetSavedNotes(r);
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

    // The families of the folder of the line before: the record is sorted,
    // so its lines of one folder mostly follow each other.
    QByteArrayView lastFolder;
    const std::vector<const PageFamily*>* kinds = nullptr;
    bool looked = false;
    const auto look = [&](QByteArrayView line) {
        const QByteArrayView folder = folderOf(line);
        if (!looked || folder != lastFolder) {
            looked = true;
            lastFolder = folder;
            const auto it = byFolder.constFind(QString::fromUtf8(folder));
            kinds = it == byFolder.cend() ? nullptr : &*it;
        }
        if (!kinds)
            return true;
        const QString name = QString::fromUtf8(line.sliced(folder.size()));
        bool claimed = false;
        QList<QByteArray> marks;
        for (const PageFamily* f : *kinds) {
            const QString key = f->key(name);
            if (key.isNull())
                continue;
            if (f->hasPage(key))
                return true;
            claimed = true;
            marks << f->mark;
        }
        if (!claimed)
            return true;
        const QString relative = QString::fromUtf8(line);
        if (r.dropped.contains(relative))
            return true;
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
        return true;
    };
    forEachLine(r.text, look);
    for (const QString& relative : r.added.keys()) {
        // The folder looked at before lay in the bytes of the last one.
        looked = false;
        look(relative.toUtf8());
    }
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
    QByteArrayView lastFolder;
    forEachLine(r.text, [&](QByteArrayView file) {
        const QByteArrayView folder = folderOf(file);
        if (folder != lastFolder) {
            lastFolder = folder;
            folders.insert(QString::fromUtf8(folder));
        }
        return true;
    });
    for (auto it = r.added.cbegin(); it != r.added.cend(); ++it)
        folders.insert(folderOf(it.key()));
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
                const QByteArray folderBytes = folder.toUtf8();
                forEachLine(r.text, [&](QByteArrayView file) {
                    if (folderOf(file) == folderBytes)
                        names->insert(QString::fromUtf8(file.sliced(folderBytes.size())));
                    return true;
                });
                for (auto it = r.added.cbegin(); it != r.added.cend(); ++it)
                    if (folderOf(it.key()) == folder)
                        names->insert(it.key().mid(folder.size()));
            }
            return names->contains(name);
        });
    }
}

} // namespace publish
