/*
 * Holds one row of [Actions] in memory, with a default for every field, and declares the table
 * description and the accessors that work on such rows.
 */
#pragma once
// [Actions]: action points raised by meetings and audits.
#include "data/engine.h"

namespace dba {

struct ActionsRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QDateTime CompletionDate = ZeroDate();
    QString PersonActioned;
    QString ActionDetails;
    qint32 AgendaID = 0;
    bool Complete = false;
    qint32 AuditIssueID = 0;
    qint32 ActionType = 0;
    bool Audit = false;
    QString Outcome;
    QDateTime Closed = ZeroDate();
};

const Table<ActionsRecord>& ActionsTable();
DBA_COMMON_FAMILY(Actions)

} // namespace dba
