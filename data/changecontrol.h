#pragma once
// Change control: the owners of items, the amendment log and completed training.
#include "data/engine.h"

namespace dba {

// [Ownership]: one owner of a process, document or form ([Type] "P", "D", "R").
struct OwnershipRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint32 ProcedureID = 0;
    QString Scope;
    QString User;
    bool ApprovesChanges = false;
    bool NotifiedofChanges = false;
    bool ChangesApproved = false;
    QString Type;
    bool NoAuditing = false;
    bool TrainingNeed = false;
    bool Trained = false;
    qint32 TrainingGroup = 0;
};

const Table<OwnershipRecord>& OwnershipTable();
DBA_COMMON_FAMILY(Ownership)

// [Updates]: the amendment log, one entry per revision or form change.
struct UpdatesRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString Type;
    qint32 QPID = 0;
    QString FileTitle;
    QString Details;
    qint32 Revision = 0;
    QDateTime Date = ZeroDate();
};

const Table<UpdatesRecord>& UpdatesTable();
DBA_COMMON_FAMILY(Updates)

// [Training]: completed training; written once and never read back, so it
// has no Open, Fetch or Delete (Get and Update serve the insert).
struct TrainingRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint32 QPID = 0;
    QString Type;
    QDateTime Date = ZeroDate();
    QString User;
    qint32 LevelID = 0;
    qint32 Revision = 0;
    bool Completed = false;
    QString CompletedBy;
};

const Table<TrainingRecord>& TrainingTable();
DBA_GET(Training) DBA_UPDATE(Training) DBA_INSERT(Training)

} // namespace dba
