#pragma once
// Whole-file writes for generated output, and the files below a folder
// that others write in too (the published site).
#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// Writes the bytes to a new file beside `path` and renames it over `path`,
// so that a reader sees the old file or the new one, never half of one. The
// file is not synced to disk: what goes through here (the published site)
// is rebuilt from the database, and a sync per file made a publish run
// several times slower. A new file gets the permissions 0666 less the umask,
// a replaced one keeps its own. A file that already holds the bytes is left
// untouched. Returns the error text, empty on success.
QString ReplaceFile(const QString& path, const QByteArray& bytes);

// True when `fileName` has the form of the new file that ReplaceFile writes
// beside its target before renaming it into place: the target's name, then
// ".<process id>-<number>.part".
bool IsReplaceFilePart(const QString& fileName);

// How long a new file of ReplaceFile may lie unchanged before it is taken
// for one that a stopped program left behind: writing one takes far less,
// and another program may be writing one in the same folder right now.
inline constexpr int AbandonedPartSeconds = 10 * 60;

// Removes, in `folder` alone (not the folders below it), the new files of
// ReplaceFile that a program stopped before renaming them left behind: files
// named `<name>.<process id>-<number>.part` where `written(<name>)` says the
// file of that name is one written there, untouched for AbandonedPartSeconds
// or more; nothing of another name, no folder or link. Only the names in the
// folder are read, and `written` is asked only about those of that form.
// Returns the paths removed.
QStringList RemoveAbandonedParts(const QString& folder, const std::function<bool(const QString& name)>& written);

// ---- Files below a folder that others may write in too.
// `root` is taken as given (the user chose it); every folder below it is
// opened without following a link, and each file is looked at, read, written
// or removed relative to the folder it lies in. So nothing that a link there
// points at is ever read, written or removed through it, and a folder
// swapped for a link between a look and a use cannot turn the use elsewhere.
// `relative` is a path below `root` with "/" separators; a path with an
// empty, "." or ".." part, or a NUL, is refused.

enum class EntryKind {
    Missing, // nothing there (or a folder on the way missing)
    File,    // a regular file
    Folder,
    Link,    // a symbolic link, whatever it points at
    Special, // a FIFO, socket or device
    Blocked, // a folder on the way is a link or no folder, or cannot be opened
};

struct EntryInfo {
    EntryKind kind = EntryKind::Missing;
    qint64 size = -1;
    qint64 modifiedNs = 0; // the time of the last change, in nanoseconds
    QString error;         // why the entry is Blocked
};

// What lies at `relative` below `root`, looked at without following a link.
EntryInfo LookBelow(const QString& root, const QString& relative);

// A few words for the user on what lies there ("a symbolic link", "a folder").
QString EntryKindText(EntryKind kind);

// Makes the folder `relative` below `root` and those on its way, the root
// too; the error text, empty when it is there. A link or a file on the way
// below the root is refused.
QString MakeFoldersBelow(const QString& root, const QString& relative);

// What WriteBelow found and did.
struct WriteOutcome {
    QString error;                        // empty when the file was written (or held the bytes already)
    EntryKind found = EntryKind::Missing; // what lay in its place before
};

// What lies in a file's place, for WriteBelow to decide whether to replace it.
struct FoundEntry {
    EntryKind kind = EntryKind::Missing;
    // The first `bytes` bytes of the regular file there, read without
    // following a link or blocking; none for anything else, or when it
    // cannot be read.
    std::function<std::optional<QByteArray>(qint64 bytes)> head;
};

// Writes `bytes` whole at `relative` below `root`: a new file in the same
// folder (named as ReplaceFile names it), renamed over the target, so that a
// link or special file in its place is replaced, never followed or opened.
// A missing folder on the way is an error (MakeFoldersBelow makes them). What lies there is
// replaced only when `mayReplace` says so (a missing file always goes in, a
// folder never); a regular file that holds the bytes already is
// left untouched. A replaced regular file keeps who may read and write it,
// unless that keeps its owner from reading it, but never a set-user,
// set-group or sticky bit. A regular file there is opened and read once,
// for `found.head` and the comparison alike.
WriteOutcome WriteBelow(const QString& root, const QString& relative, const QByteArray& bytes,
                        const std::function<bool(const FoundEntry& found)>& mayReplace);
// The same, where the kind of what lies there decides.
WriteOutcome WriteBelow(const QString& root, const QString& relative, const QByteArray& bytes,
                        const std::function<bool(EntryKind found)>& mayReplace);

// What ReadBelow found and read.
struct ReadOutcome {
    QByteArray bytes;
    EntryKind kind = EntryKind::Missing;
    qint64 links = 0; // the file's names (hard links), where ReadBelow opened it
    QString error; // empty when `bytes` holds the whole file
};

// Reads the regular file at `relative` below `root`, opened without
// following a link and without blocking, up to `limit` bytes: anything else
// (a link, a FIFO, a folder, a file larger than `limit`) is not read, and
// `error` says why.
ReadOutcome ReadBelow(const QString& root, const QString& relative, qint64 limit);

// The first `bytes` bytes of the regular file at `relative` below `root`
// (all of a shorter one), read as ReadBelow reads.
ReadOutcome ReadHeadBelow(const QString& root, const QString& relative, qint64 bytes);

// Why the regular file at `relative` below `root` cannot be opened for
// reading (without following a link or blocking); empty when it can.
QString UnreadableBelow(const QString& root, const QString& relative);

// What RemoveBelowIf did.
enum class RemoveOutcome {
    Removed,
    Kept,    // it could not be looked at or removed
    NotOurs, // gone, no regular file, or `ours` said no
};

// Removes the regular file at `relative` below `root` when `ours` says so of
// its first `headBytes` bytes; it is opened without following a link and
// without blocking, and removed from its folder only while it is still the
// file that was looked at.
RemoveOutcome RemoveBelowIf(const QString& root, const QString& relative, qint64 headBytes,
                            const std::function<bool(const QByteArray& head)>& ours);

// Sets the time of the last change of the regular file at `relative` below
// `root`, only while it has that one name (a hard link's other name may lie
// anywhere) and `ours` says so of its first `headBytes` bytes; the error
// text, empty on success.
QString SetFileTimeBelow(const QString& root, const QString& relative, const QDateTime& time, qint64 headBytes,
                         const std::function<bool(const QByteArray& head)>& ours);

// While one lives, the folders below `root` that the functions above reach
// are each opened once (without following a link, as always) and kept open
// until it goes: a publish run holds the output folder's. A folder moved or
// swapped for another while held is still the one that was opened and
// checked: its files are reached through it, never through what took its
// place, until CheckHeldFolders finds it gone from its path and lets it go.
// A write that finds its held folder removed (no new file can go in) does
// that check at once, and writes at the folder's path, made anew. It serves
// the thread that made it; one for another root may be made inside it.
class HeldFolders {
public:
    explicit HeldFolders(const QString& root);
    ~HeldFolders();
    HeldFolders(const HeldFolders&) = delete;
    HeldFolders& operator=(const HeldFolders&) = delete;

    struct State;
    // The folders held for `root`, by this or an outer one; null for none.
    State* stateFor(const QString& root);

private:
    std::unique_ptr<State> state_;
    HeldFolders* outer_;
};

// A held folder that no longer lies at its path.
struct FolderGone {
    QString relative;                   // its path below the root ("a/b"); empty for the root itself
    EntryKind now = EntryKind::Missing; // what lies at its path now
    bool removed = false;               // the folder held has no name left: removed, not moved
    // It was found gone by a write into it, and its path was opened (made)
    // anew then: what was written there since lies at its path.
    bool reopened = false;
};

// Compares each folder held for `root` with what lies at its path now, one
// look at each: those moved, removed or replaced (by a link, another folder,
// a file) since they were opened are let go, so that whatever reaches them
// from now on goes to their path; with them those found gone by a write
// since the last check. Only the topmost of a gone branch is told: the
// folders below it went with it. Nothing where `root` is not held.
std::vector<FolderGone> CheckHeldFolders(const QString& root);

// For tests: called after every file that WriteBelow put in place, with its
// root and its path below it, so that a test can act at a chosen moment of
// a run. Null to end.
void SetWrittenHook(std::function<void(const QString& root, const QString& relative)> hook);

// What the functions here did in the file system since the program started,
// on all threads: files and folders opened, and files written (renamed into
// place). A run's cost in opens per file written is told by two of these.
struct FileCounts {
    quint64 opened = 0;
    quint64 written = 0;
};
FileCounts CountFiles();

// The names in the folder `relative` below `root` (opened without following
// a link) that begin with `prefix`, in one listing of the folder: for a
// caller that would otherwise look for many names that are mostly not
// there. What each name is, is not looked at. Empty where the folder cannot
// be opened.
QSet<QByteArray> NamesBelow(const QString& root, const QString& relative, const QByteArray& prefix);

// RemoveAbandonedParts for the folder `relative` below `root`, opened
// without following a link. Returns the paths removed, below `root`.
QStringList RemoveAbandonedPartsBelow(const QString& root, const QString& relative,
                                      const std::function<bool(const QString& name)>& written);

} // namespace platform
