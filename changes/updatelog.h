#pragma once
// The amendment log ([Updates]) as its maintenance window shows and edits it.
#include "data/changecontrol.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vrn_changes {

// The filters of the list: every row, the processes' rows, the documents' rows.
enum class UpdateLogFilter { All = 0, Processes = 1, Documents = 2 };

// The rows of a filter, newest first or oldest first.
std::vector<dba::UpdatesRecord> UpdateLogRows(UpdateLogFilter filter, bool newestFirst);

// The texts of a row's list item: "Date", "Type", "Ref ID", "Revision",
// "Details", "ID", "User".
QStringList UpdateLogItemTexts(const dba::UpdatesRecord& row);

// The name of an item type as the record dialog shows it.
QString UpdateTypeName(const QString& type);

// Inserts a manual entry (type "X") dated `now`; its [ID], 0 when it failed.
qint32 AddManualUpdate(const QDateTime& now);

// Writes the revision and details typed for the row back; false when the
// revision is no whole number from 0 up (nothing written) or no row was written.
bool SaveUpdateLogEntry(qint32 id, const QString& revisionText, const QString& details);

} // namespace vrn_changes
