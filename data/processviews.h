#pragma once
// Saved queries over processes: their standards, audits and owners.
#include "data/engine.h"

namespace dba {

// [PurposeForQP]: the standards a process or document serves, one row per
// standard; an empty [Title] is a clause or standard that no longer exists.
struct PurposeForQPRecord {
    qint32 QPID = 0;
    QString Title;
};

const Table<PurposeForQPRecord>& PurposeForQPTable();
DBA_QUERY(PurposeForQP)

// [QP_IJ_Audits]: every audit beside its process.
struct QP_IJ_AuditsRecord {
    qint32 ID = 0;
    qint32 AuditID = 0;
    QString Title;
    QDateTime AuditDate = ZeroDate();
    QString Auditor;
    bool AuditComplete = false;
    qint16 status = 0;
};

const Table<QP_IJ_AuditsRecord>& QP_IJ_AuditsTable();
DBA_QUERY(QP_IJ_Audits)

// [QP_IJ_Ownership]: every owner of a process, with the owner's training group.
// Without an order the rows of one owner come together (the approval notices
// collect them into one message).
struct QP_IJ_OwnershipRecord {
    qint32 ID = 0;
    QString Title;
    QString Scope;
    QString User;
    bool Approved = false;
    bool Draft = false;
    bool ChangesApproved = false;
    bool ApprovesChanges = false;
    QString Type;
    bool NotifiedofChanges = false;
    QString Changes;
    qint16 Revision = 0;
    QDateTime DateChanged = ZeroDate();
    bool TrainingNeed = false;
    bool Trained = false;
    QString GroupName;
    QString GraphicFile;
};

const Table<QP_IJ_OwnershipRecord>& QP_IJ_OwnershipTable();
DBA_QUERY(QP_IJ_Ownership)

} // namespace dba
