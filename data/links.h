#pragma once
// Links from a process or document to other items.
#include "data/engine.h"

namespace dba {

// [Links]: one link from a process or document ([Source Type] "P" or "D")
// to a process, document, form, file or clause ([Type] "P", "D", "R", "F", "S").
struct LinksRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint32 ProcedureID = 0;
    QString Type;
    qint32 RelatedID = 0;
    QString RelatedStd;
    QString FileName;
    QString Path;
    QString SourceType;
};

const Table<LinksRecord>& LinksTable();
DBA_COMMON_FAMILY(Links)

} // namespace dba
