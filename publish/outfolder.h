#pragma once
// The one road into and out of the output folder. The folder is the user's
// too, and others may write in it: every file there is written, read and
// removed through these, relative to the output folder, never through a
// link below it (platform/files.h).
#include "platform/files.h"

#include <QByteArray>
#include <QString>

namespace publish {

// What a write into the output folder may replace.
enum class OutputWrite {
    // A page, a frame or toolbar page, an old version, the record: a file of
    // the program's there is replaced; a link or special file only where the
    // record names the path as written by the program (and it is named).
    Page,
    // A file of the site's skeleton: it goes in where nothing is, and
    // replaces only what the record names as the program's.
    SiteFile,
};

// The path of a file below the output folder (a full path that begins with
// the output folder as the user typed it); empty for any other path.
QString OutputRelative(const QString& path);

// Writes `bytes` whole at `path`, below the output folder, through a new
// file in the same folder renamed over it; a folder on the way that is
// missing, a link or no folder is refused. The error text, empty
// when the file was written. What it replaced other than a file of the
// program's is named among the run's errors.
QString WriteOutputFile(const QString& path, const QByteArray& bytes, OutputWrite how = OutputWrite::Page);

// Makes the folder at `path` below the output folder, and those on its way;
// the error text, empty when it is there.
QString MakeOutputFolder(const QString& path);

// Reads the regular file at `path` below the output folder, up to `limit`
// bytes, without following a link or blocking.
platform::ReadOutcome ReadOutputFile(const QString& path, qint64 limit);

// What lies at `path` below the output folder, looked at without following
// a link.
platform::EntryInfo LookInOutputFolder(const QString& path);

} // namespace publish
