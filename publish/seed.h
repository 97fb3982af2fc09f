#pragma once
// The site skeleton (style schemes, shared pictures, help pages) and the
// output folder the site is published into.
#include <QString>
#include <QStringList>

namespace publish {

// The skeleton installed with the program: "site" beside the executable, or
// the installed data folder.
QString SkeletonFolder();

// The style schemes the skeleton brings: the names of the folders below its
// css folder, sorted.
QStringList StyleSchemes();
// True when `name` is one of them. Pages address the scheme's folder in lower
// case, so the name counts in lower case; anything else (an empty name, a
// path, markup) is no scheme.
bool IsStyleScheme(const QString& name);
// Why `scheme` cannot be the style scheme of the site, in a sentence for the
// user; empty when it can.
QString StyleSchemeProblem(const QString& scheme);

// Why no page may be written into the output folder (no folder set, the
// folder does not exist, or the database lies in it); empty when the folder
// can be published into.
QString OutputFolderProblem();

// Copies the skeleton into the output folder when the folder has no home page
// yet. False, after a message, when the output folder cannot be used or the
// copy failed or was aborted.
bool EnsurePublishPathOK();

// Copies every file and folder of `source` into `destination` (the output
// folder, which must exist), creating folders; a file already in the
// destination stays (the company's own or a customised one). Each failure
// asks Abort, Retry or Ignore. False when the source cannot be listed or the
// user aborted.
bool CopyFolder(const QString& source, const QString& destination);

// The skeleton's files (style sheets, pictures, help) that are missing from
// the output folder, or there but no readable regular file, put back from
// the skeleton: a readable file the output folder holds is never replaced,
// so a customised one stays, and one that does not serve is replaced only
// where the record names it as the program's (anything else in its place is
// named and left as it is). Returns the files put back, below the output
// folder; each that could not be put back goes into `failures` with its
// cause, those that one folder on the way (no folder) keeps out in one line.
QStringList PutBackSiteFiles(QStringList& failures);

// The folders below the output folder that pages are written into.
QStringList OutputLayoutFolders();

// Creates the folders below the output folder that pages are written into;
// each folder that cannot be made goes into PublishRun.PublishErrors. True when all exist.
bool EnsureOutputLayout();

} // namespace publish
