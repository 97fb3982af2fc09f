#pragma once
// Creating quality processes in bulk from a text file with one process per
// line of nine fields: title, scope, reason, method, author, creation date,
// audit frequency, approved, revision.
#include "data/qualityprocedures.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vrn_quality {

struct ImportOptions {
    QString delimiter = QStringLiteral(",");
    // One character stripped from both ends of each field; empty strips nothing.
    QString qualifier = QStringLiteral("\"");
    // The first line names the fields and is not imported.
    bool headerRow = false;
};

// The fields of one line: cut at every occurrence of the delimiter, each
// field stripped of one qualifier at its start and one at its end.
QStringList SplitImportLine(const QString& line, const ImportOptions& options);

// The process a line of nine fields describes, stamped with `now`; nothing
// when a value cannot be stored (`problem` then says why).
std::optional<dba::QualityProceduresRecord> ImportedProcess(const QStringList& fields,
                                                            const QDateTime& now, QString& problem);

// The most of an import file that is read; a larger file imports nothing.
constexpr qint64 ImportFileLimit = qint64(64) * 1024 * 1024;

// Imports the file: one process per line until the end or the first line that
// cannot be imported, whose message is shown. Ends with "Finished Importing
// <n> records", n the processes inserted. The number inserted.
int ImportProcesses(const QString& fileName, const ImportOptions& options);

} // namespace vrn_quality
