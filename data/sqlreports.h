#pragma once
// Stored reports of the report tool.
#include "data/engine.h"

namespace dba {

// [SQLReports]: a stored SQL statement with its description and page layout.
struct SQLReportsRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString Description;
    QString SQL;
    QString Path;
    bool FieldVert = false;
    bool Publish = false;
    bool ShowTable = false;
};

const Table<SQLReportsRecord>& SQLReportsTable();
DBA_COMMON_FAMILY(SQLReports)

} // namespace dba
