#pragma once
// Whole-file writes for generated output.
#include <QByteArray>
#include <QString>

namespace platform {

// Writes the bytes to a new file beside `path` and renames it over `path`,
// so that a reader sees the old file or the new one, never half of one. The
// file is not synced to disk: what goes through here (the published site)
// is rebuilt from the database, and a sync per file made a publish run
// several times slower. A new file gets the permissions 0666 less the umask,
// a replaced one keeps its own. A file that already holds the bytes is left
// untouched. Returns the error text, empty on success.
QString ReplaceFile(const QString& path, const QByteArray& bytes);

} // namespace platform
