#pragma once
// The output folder is the user's too: the program keeps a record of the
// files it wrote there, and removes only files of that record. The record is
// one text file in the output folder (WrittenRecordName), so that it goes
// with the site when the folder is moved or another database publishes into
// it: a first line that names the form (WrittenRecordHeading), then one file
// a line, as its path below the output folder with "/" separators, in the
// letter case it was written with; then the pages a run listed ahead of
// writing them, each on a line that begins with a tab. A folder without a record (a site
// published by an older version) starts one with the next run; nothing that
// the record does not name is ever removed.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace publish {

inline constexpr char WrittenRecordName[] = ".vorn-written";
inline constexpr char WrittenRecordHeading[] = "VORN files written 1";

// Notes that the file at `path` (a full path below the output folder) was
// written whole; a path outside the output folder, or in a folder the
// program does not write, is not noted (false). The note joins the record
// with the next SaveWrittenRecord.
bool RecordWrittenFile(const QString& path);

// Whether the record names the file at `path` (a full path below the output
// folder) as written by the program; false while the record cannot be read.
bool InWrittenRecord(const QString& path);

// Whether the run in progress noted the file at `path` as written.
bool WrittenInThisRun(const QString& path);

// Before a run writes its pages, lists those of `paths` (full paths below
// the output folder) that the record does not name in the record on disk,
// in one write, as listed ahead: a run stopped before its end, or whose disk
// filled up, leaves the pages it wrote named there, for the next run to
// take as written where they carry the program's mark (and then update, and
// the sweep remove). A page listed ahead is named as written only once
// written; those the run then does not write leave the record at its end.
void RecordPagesAhead(const QStringList& paths);
// Keeps what the output folder's record holds now, before a publish command
// changes the folder (the skeleton it copies first included): what earlier
// runs wrote is what it held then. Outside a run, kept for the next run;
// in a run, unless its command kept it.
void KeepRecordBeforeRun();
// Lets go of what KeepRecordBeforeRun kept, once the command is done (or its
// run did not start).
void DropRecordBeforeRun();
// Lets go of the notes of a run that ended, once they are in the record.
void ForgetRunNotes();

// The files of the output folder's record, as paths below it ("process/qp1.html"),
// with those noted since it was last saved; not those the run in progress
// added ahead and has not written.
QStringList RecordedFiles();

// Adds the files noted since the last save to the record in the output
// folder, and leaves out those removed. The record is read anew first, so
// that what another program's run added meanwhile stays. It is read without
// following a link or blocking, up to a bound, and its lines are checked as
// read: each a relative path in a folder the program writes (a line that is
// not is left out; CR line ends are ignored). A record that is no regular
// file, is larger than the bound or lacks the heading is left as it is, and
// then nothing is removed.
void SaveWrittenRecord();

// One kind of page that the program names after its item: the folder below
// the output folder ("process/"), the item's key in a file name of the kind
// (a null string for any other name), the mark that every page of the kind
// carries, and whether the item of a key has such a page now.
struct PageFamily {
    QString folder;
    std::function<QString(const QString& name)> key;
    QByteArray mark;
    std::function<bool(const QString& key)> hasPage;
    // Whether the item of a key could not be read (null: every item was):
    // its page stays, and the sweep names it as kept.
    std::function<bool(const QString& key)> unread = {};
};

// The page families of one feature: `families(true)` is asked once in each
// sweep (where it reads what has pages); `families(false)` reads nothing,
// and gives the families for their names and marks alone (`hasPage` may be
// null). Replaces what `owner` set before.
void SetPageFamilies(const QString& owner, std::function<std::vector<PageFamily>(bool readItems)> families);

// How much of the start of a file is looked at for the program's mark.
inline constexpr qint64 PageMarkBytes = 64 * 1024;

// The first line of every page the program writes begins with this, and
// holds the page's marks: no text of an item comes before it, however long.
// Pages of the earlier layout carry their marks anywhere in their first
// PageMarkBytes instead.
inline constexpr char PageStartMark[] = "<!--VORN page-->";

// The first line of a page whose text is `body` (the writer's own head
// and the generator's page), with its CR LF end: the start mark, then each
// mark comment of the body ("<!--HTML_Procedure()-->") once, in its order.
// `writerMark` adds the page writer's mark (PageWriterMark, page.h).
QString PageStartLine(QStringView body, bool writerMark);

// Whether `head`, the start of the file at `relative` (a path below the
// output folder), carries the program's mark for its kind of page: that of
// a page family that names the file, as the sweep asks it; for a file that
// no family names, that of the page writer's head, a frame page or the
// home page. The marks are looked for in the first line of a page that
// begins with PageStartMark, anywhere in the head of any other. A file of
// the user's that holds none is never replaced.
bool CarriesPageMark(const QString& relative, const QByteArray& head);

// A family of pages named by a prefix, the item's number and a suffix
// ("qp" 12 ".html", "qp" -3 ".html"); the key is the number, as the
// program writes it (no leading zero or plus sign, within 32 bits).
std::function<QString(const QString&)> NumberedName(const QString& prefix, const QString& suffix = QStringLiteral(".html"));

// Removes the files of the record whose names are those of a page family
// and whose items no longer have such a page, each only when it still
// carries the family's mark and is a regular file; it is looked at and
// removed relative to its folder, opened without following a link. A record
// that could not be read removes nothing. Only the files of the record are
// looked at, so the cost follows what is gone, not what else lies in the
// folder. The files removed,
// and those no longer there or no longer the program's, leave the record.
// Returns the paths removed, below the output folder; `kept` gets those of
// the record that are there and stay because their items could not be read.
QStringList RemoveRecordedPagesWithoutItems(QStringList* kept = nullptr);

// The pages of the record that RemoveRecordedPagesWithoutItems would remove
// now (but for those no longer the program's), as paths below the output
// folder; removes, records and names nothing.
QStringList RecordedPagesWithoutItems();

// Checks once each folder of the output folder that the run holds: one
// moved, removed or replaced meanwhile is named, with each file the run
// wrote into it that is not at its path, and the record's files below it
// leave the record, but for those at their path in a folder the run made
// anew (platform::HeldFolders). Then saves the record, and removes the new
// files that a stopped run left beside the files of the record
// (platform::RemoveAbandonedParts), in the folders the program writes only.
// A record that could not be read or written, or held lines that were left
// out, is named among the run's errors.
void FinishWrittenRecord();

} // namespace publish
