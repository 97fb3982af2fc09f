#pragma once
// Audits of the quality processes and the issues they raise.
#include "data/engine.h"

namespace dba {

// [Audit]: one row per audit, planned or unscheduled.
struct AuditRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint32 QPID = 0;
    QString Auditor;
    QDateTime AuditDate = ZeroDate();
    QString Observations;
    QString MinorNonconformances;
    QString MajorNonconformances;
    QString SuggestedChanges;
    bool CorrectiveActionReqd = false;
    QDateTime CorrectiveActionDate = ZeroDate();
    QString CorrectiiveActionText;
    bool AuditComplete = false;
    bool OutstandingIssue = false;
    bool Issued = false;
    qint16 Status = 0;
};

const Table<AuditRecord>& AuditTable();
DBA_COMMON_FAMILY(Audit)

// [Audit Issues]: the issues raised in audits.
struct AuditIssuesRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint32 AuditID = 0;
    bool Cleared = false;
    qint32 Type = 0;
    QString Details;
};

const Table<AuditIssuesRecord>& AuditIssuesTable();
DBA_COMMON_FAMILY(AuditIssues)

} // namespace dba
