#pragma once
// Check-list items of the processes and the result of each item in each audit.
#include "data/engine.h"

namespace dba {

// [Audit Checklist]: what an auditor checks, with an optional measurement.
struct AuditChecklistRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint32 ProcedureID = 0;
    QString AuditText;
    float Measurement = 0.0f;
    QString MeasurementName;
    float TargetLevel = 0.0f;
    float High = 0.0f;
    float Low = 0.0f;
    QString Goal;
    qint32 KSF = 0;
    bool HighTarget = false;
    bool LowTarget = false;
    float CriticalLevel = 0.0f;
    bool Breach = false;
    QDateTime AuditDate = ZeroDate();
};

const Table<AuditChecklistRecord>& AuditChecklistTable();
DBA_COMMON_FAMILY(AuditChecklist)

// [Check List Completion]: one result row per audit and check-list item, the
// pair ([Audit ID], [Check List ID]). Get and Delete without criteria go by
// [Audit ID] alone (every row of the audit). The program numbers each row's
// [ID] (the table has no key of its own), and Update goes by that number; a
// row of an older database still numbered 0 goes by its pair.
struct CheckListCompletionRecord {
    qint32 AuditID = 0;
    qint32 CheckListID = 0;
    float Measurement = 0.0f;
    bool OK = false;
    QDateTime Date = ZeroDate();
    qint32 ID = 0;
};

const Table<CheckListCompletionRecord>& CheckListCompletionTable();
DBA_GET(CheckListCompletion) DBA_OPEN(CheckListCompletion) DBA_UPDATE(CheckListCompletion)
DBA_DELETE(CheckListCompletion, qint32) DBA_INSERT_PLAIN(CheckListCompletion)

// The highest [ID] of `table` that the program can key a row by, 0 when
// none: an SQL expression. A number beyond 32 bits or a fraction left by
// another program is passed over, so the next number is one a save can use.
QString HighestKeyText(const QString& table);

// Inserts the row with the next free [ID], which `r` takes; False after the
// database's message.
bool AddCheckListCompletion(CheckListCompletionRecord& r);

// Numbers the rows that an older database left without one ([ID] 0), once
// when the database opens; a database that may not be written is left as it is.
void NumberCheckListCompletion();

} // namespace dba
