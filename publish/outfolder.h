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
    // A page, a frame or toolbar page, an old version: a regular file there
    // is replaced while it carries the program's mark for its kind of page
    // (CarriesPageMark, written.h), and then joins the record; one without
    // it is the user's, and is left as it is (the page is not written). A
    // link, a special file or a file that cannot be read is replaced only
    // where the record names the path (a link or special file is named
    // among the run's notices).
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
// when the file was written. A link or special file that it replaced is
// named among the run's notices.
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

// Whether a regular file lies at `path` below the output folder (a page
// there), looked at without following a link: a link is no page.
bool IsOutputFile(const QString& path);

// Whether the regular file at `path` below the output folder is the
// program's page, as the page writer judges it (OutputWrite::Page).
bool IsProgramsPage(const QString& path);

} // namespace publish
