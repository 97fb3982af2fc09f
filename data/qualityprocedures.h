/*
 * Holds one process as a record whose members start out empty, zero or false, and declares the
 * table description that ties them to their columns.
 */
#pragma once
// [Quality Procedures]: the quality processes.
#include "data/engine.h"

namespace dba {

struct QualityProceduresRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString Title;
    QString Scope;
    QString Reason;
    QString MethodAndCommunication;
    QDateTime CreationDate = ZeroDate();
    QString CreationAuthor;
    bool Approved = false;
    // 16 bits wide, where the revision of a form has 32.
    qint16 Revision = 0;
    qint16 AuditFrequency = 0;
    bool Draft = false;
    QDateTime NextAudit = ZeroDate();
    QString Changes;
    QDateTime DateChanged = ZeroDate();
    QString Label;
    // A text column that bears the same name as its table.
    QString QualityProcedures;
    QString Purpose;
    QString Heading;
};

const Table<QualityProceduresRecord>& QualityProceduresTable();
DBA_COMMON_FAMILY(QualityProcedures)

} // namespace dba
