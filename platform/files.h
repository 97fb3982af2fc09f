#pragma once
// Whole-file writes for generated output.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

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

} // namespace platform
