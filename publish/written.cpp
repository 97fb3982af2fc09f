#include "publish/written.h"

#include "core/helpers.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/seed.h"
#include "publish/writtennotes.h"
#include "platform/files.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <optional>

namespace publish {

namespace {

// The record of the output folder as last read or written (the file's
// bytes, and its size and time then), with the files noted since and those
// that left it. A site's record names tens of thousands of files, and a run
// saves it before each of its steps: its lines are kept sorted as the file's
// own UTF-8 bytes, found by a binary search, and the new ones merged in.
struct Record {
    QString base;
    // The file as last read or written: the heading, the files written
    // (sorted, each line starting at one of `starts`, up to `finalEnd`),
    // then the pages listed ahead of writing them.
    QByteArray file;
    std::vector<quint32> starts;
    qsizetype finalEnd = 0;
    bool looked = false;
    platform::EntryKind kind = platform::EntryKind::Missing;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    // Why the record could not be read (then nothing is removed, and the
    // record is left as it is), or written.
    QString problem;
    QString writeError;
    // The lines left out as read (no file the program writes), and whether
    // the file differs from what was kept of it (left-out lines, CR ends,
    // lines out of order, pages listed ahead).
    qsizetype badLines = 0;
    bool rewrite = false;
    // The files noted, by their paths below the output folder in UTF-8: the
    // run that wrote each (0 outside a run), and whether the record on disk
    // may still lack it. A run's notes are also its list of the pages it
    // wrote, kept once for both. A page that the run in progress listed
    // ahead of writing it is noted too, as `ahead` until it is written: the
    // record holds it apart, as listed only, never as written.
    WrittenNotes added;
    QSet<QByteArray> dropped;
    // The notes made or changed since the record was last saved (a save
    // looks at these alone), and the number of pages listed ahead in the
    // file as last written.
    std::vector<WrittenNotes::Id> touched;
    qsizetype aheadSaved = 0;
    // The files written that the record held before the run numbered
    // `beforeRun` (0: not kept) and its command began.
    QByteArray beforeFile;
    std::vector<quint32> beforeStarts;
    qsizetype beforeEnd = 0;
    quint64 beforeRun = 0;
};

// A record larger than this is no record of ours: the record of a site of
// 94,000 pages holds 2.5 MB.
constexpr qint64 MaxRecordBytes = 32 * 1024 * 1024;

// A page listed ahead of its writing stands on a line of its own that
// begins with this (a line no path of the record has).
constexpr char AheadMark = '\t';

Record& record()
{
    static Record r;
    return r;
}

std::map<QString, std::function<std::vector<PageFamily>(bool)>>& families()
{
    static std::map<QString, std::function<std::vector<PageFamily>(bool)>> f;
    return f;
}

// The families for their names and marks, asked once for each output folder.
struct MarkFamilies {
    QString base;
    bool asked = false;
    std::vector<PageFamily> list;
};

MarkFamilies& markFamilies()
{
    static MarkFamilies m;
    return m;
}

QString recordPath(const QString& base)
{
    return base + QLatin1String(WrittenRecordName);
}

// The folders the program writes files into, below the output folder, with
// their closing "/" (the output folder itself as ""): those of the pages and
// those of the skeleton. The record names files in these alone.
const QSet<QByteArray>& foldersWritten()
{
    static const QSet<QByteArray> folders = [] {
        QSet<QByteArray> set{QByteArray()};
        for (const QString& folder : OutputLayoutFolders())
            set.insert(folder.toUtf8() + '/');
        const QString skeleton = QDir::fromNativeSeparators(SkeletonFolder());
        QDirIterator it(skeleton, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext())
            set.insert(it.next().mid(skeleton.size() + 1).toUtf8() + '/');
        return set;
    }();
    return folders;
}

// Whether a line of the record names a file the program may have written: a
// relative path in one of its folders, without "." or ".." parts, control
// characters or anything that is not UTF-8.
bool isRecordLine(QByteArrayView line)
{
    // One pass over the bytes: a run reads every line of a site's record.
    bool ascii = true;
    qsizetype part = 0;
    qsizetype lastSlash = -1;
    const char* const d = line.data();
    const qsizetype n = line.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || d[i] == '/') {
            const qsizetype length = i - part;
            if (length == 0 || (d[part] == '.' && (length == 1 || (length == 2 && d[part + 1] == '.'))))
                return false;
            if (i < n)
                lastSlash = i;
            part = i + 1;
            continue;
        }
        const auto u = static_cast<unsigned char>(d[i]);
        if (u < 0x20 || u == 0x7f || u == '\\')
            return false;
        ascii = ascii && u < 0x80;
    }
    if (!foldersWritten().contains(QByteArray::fromRawData(d, lastSlash + 1)))
        return false;
    return ascii || QString::fromUtf8(line).toUtf8() == line;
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

std::string_view viewOf(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

// The `i`th file written of a record's bytes, without its line end.
std::string_view lineAt(const QByteArray& file, const std::vector<quint32>& starts, qsizetype finalEnd, size_t i)
{
    const qsizetype from = starts[i];
    const qsizetype to = i + 1 < starts.size() ? qsizetype(starts[i + 1]) : finalEnd;
    return {file.constData() + from, size_t(to - from - 1)};
}

std::string_view lineAt(const Record& r, size_t i)
{
    return lineAt(r.file, r.starts, r.finalEnd, i);
}

// Where the files written of a record's bytes name `line`; -1 where they do not.
qsizetype findLine(const QByteArray& file, const std::vector<quint32>& starts, qsizetype finalEnd,
                   std::string_view line)
{
    size_t low = 0;
    size_t high = starts.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (lineAt(file, starts, finalEnd, middle) < line)
            low = middle + 1;
        else
            high = middle;
    }
    return low < starts.size() && lineAt(file, starts, finalEnd, low) == line ? qsizetype(low) : -1;
}

qsizetype findLine(const Record& r, std::string_view line)
{
    return findLine(r.file, r.starts, r.finalEnd, line);
}

bool inText(const Record& r, QByteArrayView line)
{
    return findLine(r, viewOf(line)) >= 0;
}

// Calls `each` with every file written of the record, in its order, as the
// record's own UTF-8 bytes. `each` returns false to stop.
template <class Each>
void forEachLine(const Record& r, Each each)
{
    for (size_t i = 0; i < r.starts.size(); ++i) {
        const std::string_view line = lineAt(r, i);
        if (!each(QByteArrayView(line.data(), qsizetype(line.size()))))
            return;
    }
}

// The bytes of a record's file, and where its files written lie in them.
struct RecordFile {
    QByteArray file;
    std::vector<quint32> starts;
    qsizetype finalEnd = 0;
};

// The record's file made from its heading, the files written `lines` (in
// order, each once) and the pages listed ahead `ahead`.
RecordFile makeFile(const std::vector<std::string_view>& lines, const std::vector<std::string_view>& ahead)
{
    const QByteArrayView heading(WrittenRecordHeading);
    qsizetype size = heading.size() + 1;
    for (const std::string_view line : lines)
        size += qsizetype(line.size()) + 1;
    RecordFile made;
    made.finalEnd = size;
    for (const std::string_view line : ahead)
        size += qsizetype(line.size()) + 2;
    made.file.reserve(size);
    made.file.append(heading).append('\n');
    made.starts.reserve(lines.size());
    for (const std::string_view line : lines) {
        made.starts.push_back(quint32(made.file.size()));
        made.file.append(line.data(), qsizetype(line.size())).append('\n');
    }
    for (const std::string_view line : ahead)
        made.file.append(AheadMark).append(line.data(), qsizetype(line.size())).append('\n');
    return made;
}

void take(Record& r, RecordFile&& made)
{
    r.file = std::move(made.file);
    r.starts = std::move(made.starts);
    r.finalEnd = made.finalEnd;
}

// Takes the record's file `all` as read (its heading checked): the lines that
// name files the program writes, without CR ends, in order; and returns the
// pages listed ahead by a run that did not end.
std::vector<QByteArray> takeLines(Record& r, QByteArray all, qsizetype firstLine)
{
    std::vector<std::string_view> lines;
    std::vector<QByteArray> ahead;
    bool clean = all.endsWith('\n');
    const char* from = all.constData() + firstLine + 1;
    const char* const end = all.constData() + all.size();
    while (from < end) {
        const char* stop = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
        if (!stop)
            stop = end;
        QByteArrayView line(from, stop - from);
        if (line.endsWith('\r')) {
            line.chop(1);
            clean = false;
        }
        if (isRecordLine(line)) {
            clean = clean && (lines.empty() || lines.back() < viewOf(line));
            lines.push_back(viewOf(line));
        } else if (line.startsWith(AheadMark) && isRecordLine(line.sliced(1))) {
            ahead.push_back(line.sliced(1).toByteArray());
            clean = false;
        } else {
            r.badLines += line.isEmpty() ? 0 : 1;
            clean = false;
        }
        from = stop + 1;
    }
    if (clean && QByteArrayView(all).first(firstLine) == WrittenRecordHeading) {
        // As the program writes it: kept as read, its lines where they lie.
        r.starts.clear();
        r.starts.reserve(lines.size());
        for (const std::string_view line : lines)
            r.starts.push_back(quint32(line.data() - all.constData()));
        r.finalEnd = all.size();
        r.file = std::move(all);
        r.file.squeeze();
        return ahead;
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    take(r, makeFile(lines, {}));
    r.rewrite = true;
    return ahead;
}

// The pages that a run stopped before its end listed ahead: each that lies
// there as a page of the program's was written whole by it, and joins the
// files written; the others (never written, or the user's) leave the record.
// Read once, after such a run.
void settleAhead(Record& r, const std::vector<QByteArray>& ahead)
{
    for (const QByteArray& line : ahead) {
        if (inText(r, line) || r.added.contains(line))
            continue;
        const QString relative = QString::fromUtf8(line);
        const platform::ReadOutcome head = platform::ReadHeadBelow(r.base, relative, PageMarkBytes);
        if (head.kind == platform::EntryKind::File && head.error.isEmpty() && head.links == 1
            && CarriesPageMark(relative, head.bytes))
        {
            const WrittenNotes::Id id = r.added.take(line);
            r.added[id] = WrittenNotes::Note{0, true, false};
            r.touched.push_back(id);
        }
    }
}

// The record of the output folder `base`, read again only when the file
// changed since (another program's run). A record that is no regular file,
// is too large or lacks the heading is not read, and is left as it is.
Record& recordOf(const QString& base)
{
    Record& r = recordFor(base);
    const platform::EntryInfo file = platform::LookBelow(base, QLatin1String(WrittenRecordName));
    if (r.looked && file.kind == r.kind && file.size == r.size && file.modifiedNs == r.modifiedNs)
        return r;
    r.looked = true;
    r.kind = file.kind;
    r.size = file.size;
    r.modifiedNs = file.modifiedNs;
    r.file.clear();
    r.starts.clear();
    r.finalEnd = 0;
    r.problem.clear();
    r.badLines = 0;
    r.rewrite = false;
    r.aheadSaved = 0;
    if (file.kind == platform::EntryKind::Missing)
        return r;
    platform::ReadOutcome read = platform::ReadBelow(base, QLatin1String(WrittenRecordName), MaxRecordBytes);
    if (!read.error.isEmpty()) {
        r.problem = read.error;
        return r;
    }
    // A file with another name (a hard link) may be anyone's, anywhere: its
    // lines are not taken into the record.
    if (read.links != 1) {
        r.problem = QStringLiteral("it has %1 names (hard links), and one may lie outside the output folder: it is "
                                   "no record of this program")
                        .arg(read.links);
        return r;
    }
    const qsizetype firstLine = read.bytes.indexOf('\n');
    // A file of that name without the heading is no record of ours.
    if (firstLine < 0 || read.bytes.left(firstLine).trimmed() != WrittenRecordHeading) {
        r.problem = QStringLiteral("it does not begin with the line \"%1\": it is no record of this program")
                        .arg(QLatin1String(WrittenRecordHeading));
        return r;
    }
    const std::vector<QByteArray> ahead = takeLines(r, std::move(read.bytes), firstLine);
    settleAhead(r, ahead);
    return r;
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

// The path of a file below the output folder `base` that the record may
// name, in UTF-8; empty for any other.
QByteArray relativeTo(const QString& base, const QString& path)
{
    const QString file = QDir::fromNativeSeparators(path);
    if (base.isEmpty() || file.size() <= base.size() || !file.startsWith(base))
        return QByteArray();
    QByteArray relative = QStringView(file).sliced(base.size()).toUtf8();
    return isRecordLine(relative) ? relative : QByteArray();
}

// Whether the record names the file at `relative` as written by the program.
bool names(const Record& r, const QByteArray& relative)
{
    if (!r.problem.isEmpty() || r.dropped.contains(relative))
        return false;
    const WrittenNotes::Note* note = r.added.find(relative);
    if (note && !note->ahead)
        return true;
    return inText(r, relative);
}

// The run that a note made now belongs to: the run in progress, or the one
// that a publish command is about to start (the skeleton it copies in first
// is that run's); 0 for none.
quint64 runOfNotes(const Record& r)
{
    if (PublishRun.PublishInProgress)
        return PublishRun.RunNumber;
    return r.beforeRun == PublishRun.RunNumber + 1 ? r.beforeRun : 0;
}

// The notes saved, and no longer a run's in progress, are let go.
void forgetSavedNotes(Record& r)
{
    const quint64 run = runOfNotes(r);
    for (const WrittenNotes::Id id : r.touched) {
        if (!r.added.live(id))
            continue;
        WrittenNotes::Note& note = r.added[id];
        note.unsaved = false;
        if (run == 0 || note.run != run)
            r.added.erase(id);
    }
    r.touched = {};
    r.dropped.clear();
    if (r.added.mostlyErased())
        r.added.squeeze();
}

// Notes that the file `relative` was written, or is listed ahead.
void note(Record& r, const QByteArray& relative, bool ahead)
{
    const WrittenNotes::Id id = r.added.take(relative);
    WrittenNotes::Note& note = r.added[id];
    note.run = runOfNotes(r);
    note.unsaved = true;
    note.ahead = ahead;
    r.touched.push_back(id);
}

// Whether one of `marks` is in the head of a page: in its first line where
// that begins with the start mark, else anywhere in the head (a page of the
// earlier layout).
bool marked(const QByteArray& head, const QList<QByteArray>& marks)
{
    QByteArrayView look(head);
    if (look.startsWith(PageStartMark)) {
        const qsizetype end = look.indexOf('\n');
        if (end >= 0)
            look = look.first(end);
    }
    for (const QByteArray& mark : marks)
        if (look.contains(mark))
            return true;
    return false;
}

// Whether `c` may stand in a generator's name in a mark comment.
bool isMarkChar(QChar c)
{
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('_');
}

} // namespace

bool RecordWrittenFile(const QString& path)
{
    const QString base = GetFileName(OutputFolder);
    const QByteArray relative = relativeTo(base, path);
    if (relative.isEmpty())
        return false;
    Record& r = recordFor(base);
    note(r, relative, false);
    r.dropped.remove(relative);
    return true;
}

bool WrittenInThisRun(const QString& path)
{
    if (!PublishRun.PublishInProgress)
        return false;
    const Record& r = record();
    const QByteArray relative = relativeTo(r.base, path);
    const WrittenNotes::Note* note = relative.isEmpty() ? nullptr : r.added.find(relative);
    return note && note->run == PublishRun.RunNumber && !note->ahead;
}

void ForgetRunNotes()
{
    Record& r = record();
    // A page still listed ahead is no longer to be written.
    r.added.forEach([&](WrittenNotes::Id id, const WrittenNotes::Note& note) {
        if (note.ahead || !note.unsaved)
            r.added.erase(id);
    });
    r.added.squeeze();
    // Those left are unsaved: the next save looks at them.
    r.touched.clear();
    r.added.forEach([&](WrittenNotes::Id id, const WrittenNotes::Note&) { r.touched.push_back(id); });
}

void RecordPagesAhead(const QStringList& paths)
{
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty() || !PublishRun.PublishInProgress)
        return;
    Record& r = recordOf(base);
    // A record that could not be read is left as it is.
    if (!r.problem.isEmpty())
        return;
    bool added = false;
    for (const QString& path : paths) {
        const QByteArray relative = relativeTo(base, path);
        // A page listed ahead is no page of the program's until written:
        // whatever lies there now is the writer's to judge.
        if (relative.isEmpty() || r.added.contains(relative) || names(r, relative))
            continue;
        note(r, relative, true);
        added = true;
    }
    if (added)
        SaveWrittenRecord();
}

QStringList RecordedFiles()
{
    QStringList files;
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return files;
    const Record& r = recordOf(base);
    files.reserve(qsizetype(r.starts.size()));
    forEachLine(r, [&](QByteArrayView line) {
        files << QString::fromUtf8(line);
        return true;
    });
    QSet<WrittenNotes::Id> listed;
    for (const WrittenNotes::Id id : r.touched)
        if (r.added.live(id) && r.added[id].unsaved && !r.added[id].ahead && !inText(r, r.added.key(id))
            && !listed.contains(id)) {
            listed.insert(id);
            files << QString::fromUtf8(r.added.key(id));
        }
    return files;
}

void KeepRecordBeforeRun()
{
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return;
    Record& r = recordOf(base);
    // A run in progress keeps what its command kept before it.
    if (PublishRun.PublishInProgress && r.beforeRun == PublishRun.RunNumber)
        return;
    // Shared with the record's own bytes until either changes.
    r.beforeFile = r.file;
    r.beforeStarts = r.starts;
    r.beforeEnd = r.finalEnd;
    r.beforeRun = PublishRun.PublishInProgress ? PublishRun.RunNumber : PublishRun.RunNumber + 1;
}

void DropRecordBeforeRun()
{
    Record& r = record();
    r.beforeFile.clear();
    r.beforeStarts.clear();
    r.beforeEnd = 0;
    r.beforeRun = 0;
}

void SaveWrittenRecord()
{
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return;
    Record& r = recordOf(base);
    // A record that could not be read is left as it is: what this run adds
    // is then never removed, which is the safe side.
    if (!r.problem.isEmpty())
        return;
    // The pages listed ahead go in as they come.
    std::vector<std::string_view> ahead;
    r.added.forEach([&](WrittenNotes::Id id, const WrittenNotes::Note& note) {
        if (note.ahead)
            ahead.push_back(viewOf(r.added.key(id)));
    });
    std::vector<std::string_view> fresh;
    bool changed = r.rewrite || qsizetype(ahead.size()) != r.aheadSaved;
    for (const WrittenNotes::Id id : r.touched) {
        if (!r.added.live(id) || !r.added[id].unsaved)
            continue;
        const QByteArrayView key = r.added.key(id);
        if (r.added[id].ahead)
            changed = true;
        else if (!r.dropped.contains(QByteArray::fromRawData(key.data(), key.size())) && !inText(r, key))
            fresh.push_back(viewOf(key));
    }
    std::vector<size_t> gone;
    for (const QByteArray& file : std::as_const(r.dropped))
        if (const qsizetype at = findLine(r, viewOf(file)); at >= 0)
            gone.push_back(size_t(at));
    if (!changed && fresh.empty() && gone.empty()) {
        forgetSavedNotes(r);
        return;
    }
    // The new files are merged into the sorted ones, not sorted with them.
    std::sort(fresh.begin(), fresh.end());
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    std::sort(gone.begin(), gone.end());
    std::vector<std::string_view> lines;
    lines.reserve(r.starts.size() + fresh.size());
    auto next = fresh.cbegin();
    auto skip = gone.cbegin();
    for (size_t i = 0; i < r.starts.size(); ++i) {
        if (skip != gone.cend() && *skip == i) {
            ++skip;
            continue;
        }
        const std::string_view line = lineAt(r, i);
        while (next != fresh.cend() && *next < line)
            lines.push_back(*next++);
        lines.push_back(line);
    }
    lines.insert(lines.end(), next, fresh.cend());
    RecordFile made = makeFile(lines, ahead);
    lines = {};
    // A record that cannot be written leaves the one before it: what it would
    // have added is then never removed, which is the safe side.
    // Only a record is replaced: a file of that name put there since it was
    // read (that does not begin with the heading, as read) is left as it is.
    const platform::WriteOutcome written = platform::WriteBelow(
        base, QLatin1String(WrittenRecordName), made.file,
        [](const platform::FoundEntry& found) {
            if (found.kind != platform::EntryKind::File)
                return false;
            const std::optional<QByteArray> head = found.head(256);
            const qsizetype end = head ? head->indexOf('\n') : -1;
            return end >= 0 && head->left(end).trimmed() == WrittenRecordHeading;
        });
    r.writeError = written.error;
    if (!written.error.isEmpty())
        return;
    r.aheadSaved = qsizetype(ahead.size());
    fresh = {};
    ahead = {};
    take(r, std::move(made));
    forgetSavedNotes(r);
    r.rewrite = false;
    const platform::EntryInfo file = platform::LookBelow(base, QLatin1String(WrittenRecordName));
    r.kind = file.kind;
    r.size = file.size;
    r.modifiedNs = file.modifiedNs;
}

bool InWrittenRecord(const QString& path)
{
    const QString base = GetFileName(OutputFolder);
    const QByteArray relative = relativeTo(base, path);
    if (relative.isEmpty())
        return false;
    return names(recordOf(base), relative);
}

void SetPageFamilies(const QString& owner, std::function<std::vector<PageFamily>(bool readItems)> list)
{
    families()[owner] = std::move(list);
    markFamilies() = MarkFamilies{};
}

bool CarriesPageMark(const QString& relative, const QByteArray& head)
{
    MarkFamilies& m = markFamilies();
    const QString base = GetFileName(OutputFolder);
    if (!m.asked || m.base != base) {
        m.list.clear();
        for (const auto& [owner, list] : families())
            if (list)
                for (PageFamily& f : list(false))
                    m.list.push_back(std::move(f));
        m.base = base;
        m.asked = true;
    }
    const QString folder = folderOf(relative);
    const QString name = relative.mid(folder.size());
    QList<QByteArray> marks;
    for (const PageFamily& f : m.list)
        if (f.folder == folder && !f.key(name).isNull())
            marks << f.mark;
    // The marks of pages of no family: the page writer's head, a frame
    // page's (HTML_Frame) and the home page's (HTML_FlashScreen).
    if (marks.isEmpty())
        marks = {QByteArray(PageWriterMark), QByteArrayLiteral("<!--HTML_Frame()-->"),
                 QByteArrayLiteral("<!--HTML_FlashScreen()-->")};
    return marked(head, marks);
}

QString PageStartLine(QStringView body, bool writerMark)
{
    // Item text reaches a page escaped, and the sanitizer keeps no comment
    // of this form: every one in the body is a generator's mark.
    QString line = QLatin1String(PageStartMark);
    if (writerMark)
        line += QStringLiteral("<!--%1-->").arg(QLatin1String(PageWriterMark));
    const QStringView open = u"<!--";
    const QStringView close = u"()-->";
    QSet<QStringView> seen;
    // Every page passes through here whole: the comments are found by their
    // "!", which is rare in a page, with the quick search for one character.
    for (qsizetype bang = body.indexOf(u'!', 1); bang >= 0; bang = body.indexOf(u'!', bang + 1)) {
        if (body[bang - 1] != u'<' || !body.sliced(bang + 1).startsWith(u"--"))
            continue;
        // A name runs from the comment's start to its "()-->".
        const qsizetype from = bang + 3;
        qsizetype end = from;
        while (end < body.size() && end - from <= 64 && isMarkChar(body[end]))
            ++end;
        const QStringView name = body.sliced(from, end - from);
        if (end == from || name.front().isDigit() || !body.sliced(end).startsWith(close) || seen.contains(name))
            continue;
        seen.insert(name);
        line.append(open).append(name).append(close);
    }
    return line + QStringLiteral("\r\n");
}

std::function<QString(const QString&)> NumberedName(const QString& prefix, const QString& suffix)
{
    return [prefix, suffix](const QString& name) -> QString {
        if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
            return {};
        const QStringView number = QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - suffix.size());
        // The program writes numbers as QString::number does: no leading
        // zero or plus sign, a minus only before a number other than 0. The
        // sweep asks this of every file of the record: the text is checked
        // as it is, and only a number is copied.
        const QStringView digits = number.startsWith(u'-') ? number.sliced(1) : number;
        if (digits.isEmpty() || digits.size() > 10 || (digits.front() == u'0' && number.size() > 1))
            return {};
        qint64 value = 0;
        for (const QChar c : digits) {
            if (c < u'0' || c > u'9')
                return {};
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > (digits.size() < number.size() ? qint64(1) << 31 : (qint64(1) << 31) - 1))
            return {};
        return number.toString();
    };
}

namespace {

// The sweep: with `remove`, removes the record's pages whose items have none
// any more and returns them; else only lists them, naming and changing
// nothing.
QStringList sweepRecordedPages(QStringList* kept, bool remove)
{
    QStringList removed;
    const QString base = GetFileName(OutputFolder);
    if (base.isEmpty())
        return removed;
    Record& r = recordOf(base);
    // Without a record that could be read nothing is known to be the program's.
    if (!r.problem.isEmpty() || (r.starts.empty() && r.added.isEmpty()))
        return removed;
    std::vector<PageFamily> all;
    for (const auto& [owner, list] : families())
        if (list)
            for (PageFamily& f : list(true))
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
            if (f->unread && f->unread(key)) {
                if (kept && platform::LookBelow(base, QString::fromUtf8(line)).kind == platform::EntryKind::File)
                    *kept << QString::fromUtf8(line);
                return true;
            }
            if (f->hasPage(key))
                return true;
            claimed = true;
            marks << f->mark;
        }
        if (!claimed)
            return true;
        const QByteArray bytes = line.toByteArray();
        if (r.dropped.contains(bytes))
            return true;
        const QString relative = QString::fromUtf8(bytes);
        if (!remove) {
            removed << relative;
            return true;
        }
        // Looked at and removed relative to its folder, which is opened
        // without following a link: nothing outside the output folder.
        switch (platform::RemoveBelowIf(base, relative, PageMarkBytes,
                                        [&](const QByteArray& head) { return marked(head, marks); })) {
        case platform::RemoveOutcome::Removed:
            removed << relative;
            r.dropped.insert(bytes);
            break;
        case platform::RemoveOutcome::NotOurs:
            // Gone, or taken over by the user: no longer the program's to touch.
            r.dropped.insert(bytes);
            break;
        case platform::RemoveOutcome::Kept:
            break;
        }
        return true;
    };
    forEachLine(r, look);
    // The files noted since the record was saved; those saved are among its lines.
    // (Nothing is noted meanwhile: the paths stay where they are.)
    std::vector<WrittenNotes::Id> unsaved;
    for (const WrittenNotes::Id id : r.touched)
        if (r.added.live(id) && r.added[id].unsaved && !inText(r, r.added.key(id)))
            unsaved.push_back(id);
    for (const WrittenNotes::Id id : unsaved) {
        // The folder looked at before lay in the bytes of the last one.
        looked = false;
        look(r.added.key(id));
    }
    if (remove)
        SaveWrittenRecord();
    return removed;
}

} // namespace

QStringList RemoveRecordedPagesWithoutItems(QStringList* kept)
{
    return sweepRecordedPages(kept, true);
}

QStringList RecordedPagesWithoutItems()
{
    // The families name what they could not read; the sweep names it.
    const qsizetype errors = PublishRun.PublishErrors.size();
    QStringList gone = sweepRecordedPages(nullptr, false);
    PublishRun.PublishErrors.resize(std::min(errors, PublishRun.PublishErrors.size()));
    return gone;
}

namespace {

// Whether the record held the file before the run in progress began; so
// taken where what it held then was not kept.
bool heldBeforeRun(const Record& r, QByteArrayView line)
{
    return r.beforeRun != PublishRun.RunNumber || findLine(r.beforeFile, r.beforeStarts, r.beforeEnd, viewOf(line)) >= 0;
}

// What became of a folder the run held, for its messages.
QString goneText(const platform::FolderGone& gone)
{
    const QString what = gone.removed ? QStringLiteral("removed") : QStringLiteral("moved away");
    if (gone.now == platform::EntryKind::Missing)
        return what;
    return what + QStringLiteral(", and ") + platform::EntryKindText(gone.now) + QStringLiteral(" put in its place");
}

// The folders of the output folder that were moved, removed or replaced
// while the run held them, checked once each: what the run wrote into them
// does not lie at its path. Each is named with the files the run wrote
// there; those, and the record's other files below it, leave the record,
// but for those at their path in a folder the run made anew and wrote on in.
void settleGoneFolders(Record& r, const QString& base)
{
    for (const platform::FolderGone& gone : platform::CheckHeldFolders(base)) {
        const QByteArray prefix = gone.relative.isEmpty() ? QByteArray() : gone.relative.toUtf8() + '/';
        QStringList astray;
        qsizetype earlier = 0;
        const auto settle = [&](QByteArrayView line) {
            if (!line.startsWith(prefix))
                return true;
            const QByteArray bytes = line.toByteArray();
            if (r.dropped.contains(bytes))
                return true;
            const QString relative = QString::fromUtf8(bytes);
            if (gone.reopened && platform::LookBelow(base, relative).kind == platform::EntryKind::File)
                return true;
            r.dropped.insert(bytes);
            const WrittenNotes::Note* note = r.added.find(bytes);
            if (note && !note->ahead && note->run == PublishRun.RunNumber)
                astray << relative;
            else if (heldBeforeRun(r, bytes))
                ++earlier;
            else
                astray << relative; // put there by this run's command before its pages
            return true;
        };
        forEachLine(r, settle);
        std::vector<WrittenNotes::Id> unsaved;
        for (const WrittenNotes::Id id : r.touched)
            if (r.added.live(id) && !r.added[id].ahead && !inText(r, r.added.key(id)))
                unsaved.push_back(id);
        for (const WrittenNotes::Id id : unsaved)
            settle(r.added.key(id));
        // The files of the site that the record on disk no longer names, its
        // file having gone with the folder: what it held before the run, and
        // what the run wrote and saved there.
        if (r.beforeRun == PublishRun.RunNumber)
            for (size_t i = 0; i < r.beforeStarts.size(); ++i) {
                const std::string_view line = lineAt(r.beforeFile, r.beforeStarts, r.beforeEnd, i);
                settle(QByteArrayView(line.data(), qsizetype(line.size())));
            }
        std::vector<WrittenNotes::Id> ran;
        r.added.forEach([&](WrittenNotes::Id id, const WrittenNotes::Note& note) {
            if (!note.ahead && note.run == PublishRun.RunNumber)
                ran.push_back(id);
        });
        for (const WrittenNotes::Id id : ran)
            settle(r.added.key(id));
        astray.sort();
        astray.removeDuplicates();
        const QString folder = QDir::toNativeSeparators(gone.relative.isEmpty() ? base : base + gone.relative);
        const QString how = goneText(gone);
        // Made anew, with every file of the site in it again: nothing is
        // missing, and the run ends as a good one.
        if (astray.isEmpty() && earlier == 0) {
            AddPublishNotice(QStringLiteral("The folder \"%1\" was %2 while the run wrote into it; no file of the "
                                            "site is missing from it.")
                                 .arg(folder, how));
            continue;
        }
        // One line for the folder, however many files it took: each of them
        // goes to the debug log alone.
        AddPublishError(QStringLiteral("The folder \"%1\" was %2 while the run wrote into it: %3 file(s) that the "
                                       "run wrote there and %4 that earlier runs wrote there are not in the output "
                                       "folder, and left its record. Publish the whole site again (\"Re-publish "
                                       "entire system\", or vorn /p) to write them there again.")
                            .arg(folder, how)
                            .arg(astray.size())
                            .arg(earlier));
        for (const QString& file : std::as_const(astray))
            vrn_main::WriteDebugLog(QStringLiteral("Publish"),
                                    QStringLiteral("The file \"%1\" is not in the output folder: the run wrote it "
                                                   "into the folder \"%2\", which was %3.")
                                        .arg(QDir::toNativeSeparators(base + file), folder, how));
        // The window's next run of changes writes them again too.
        FlagAllForPublish();
    }
}

} // namespace

void FinishWrittenRecord()
{
    const QString base = GetFileName(OutputFolder);
    Record& r = base.isEmpty() ? record() : recordOf(base);
    // The pages listed ahead that the run did not write leave the record.
    r.added.forEach([&](WrittenNotes::Id id, const WrittenNotes::Note& note) {
        if (note.ahead)
            r.added.erase(id);
    });
    // Before the record is saved: it names only files at their path.
    if (!base.isEmpty())
        settleGoneFolders(r, base);
    SaveWrittenRecord();
    if (base.isEmpty())
        return;
    const QString file = QDir::toNativeSeparators(recordPath(base));
    if (!r.problem.isEmpty()) {
        AddPublishError(QStringLiteral("The record of the files written in the output folder \"%1\" could not be "
                                       "read: %2. It was left as it is: no page was removed, and the files of this "
                                       "run were not added to it.")
                            .arg(file, r.problem));
        return;
    }
    if (!r.writeError.isEmpty())
        AddPublishError(QStringLiteral("The record of the files written in the output folder \"%1\" could not be "
                                       "written: %2. The files of this run were not added to it.")
                            .arg(file, r.writeError));
    if (r.badLines > 0) {
        AddPublishError(QStringLiteral("The record of the files written in the output folder \"%1\" held %2 "
                                       "line(s) that name no file the program writes: they were left out of it.")
                            .arg(file)
                            .arg(r.badLines));
        r.badLines = 0;
    }
    // Half-written files are looked for in the folders the program writes
    // alone, whatever the record's lines name.
    for (const QByteArray& folderBytes : foldersWritten()) {
        const QString folder = QString::fromUtf8(folderBytes);
        std::optional<QSet<QString>> names;
        platform::RemoveAbandonedPartsBelow(base, folder.isEmpty() ? folder : folder.chopped(1), [&](const QString& name) {
            if (!names) {
                names.emplace();
                if (folder.isEmpty())
                    names->insert(QLatin1String(WrittenRecordName));
                const auto take = [&](QByteArrayView line) {
                    if (folderOf(line) == folderBytes)
                        names->insert(QString::fromUtf8(line.sliced(folderBytes.size())));
                    return true;
                };
                forEachLine(r, take);
                r.added.forEach([&](WrittenNotes::Id id, const WrittenNotes::Note&) { take(r.added.key(id)); });
            }
            return names->contains(name);
        });
    }
}

} // namespace publish
