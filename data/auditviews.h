#pragma once
// Saved queries over check lists, audits, actions and issues.
#include "data/engine.h"

namespace dba {

// [ACL_IJ_CLC_IJ_AUDIT]: every result with its check-list item and its audit.
struct ACL_IJ_CLC_IJ_AUDITRecord {
    qint32 AuditID = 0;
    qint32 QPID = 0;
    QString Auditor;
    qint32 AuditCheckListID = 0;
    bool AuditComplete = false;
    QDateTime AuditDate = ZeroDate();
    QString AuditText;
    QString MeasurementName;
    float TargetLevel = 0.0f;
    QString Goal;
    qint32 KSF = 0;
    bool HighTarget = false;
    bool LowTarget = false;
    float CriticalLevel = 0.0f;
    float Measurement = 0.0f;
    QDateTime Date = ZeroDate();
    bool OK = false;
};

const Table<ACL_IJ_CLC_IJ_AUDITRecord>& ACL_IJ_CLC_IJ_AUDITTable();
DBA_QUERY(ACL_IJ_CLC_IJ_AUDIT)

// [ACL_IJ_CLComp]: every result with its check-list item; [Measurement] and
// [Audit Date] are the item's, the result's own are [MeasurementCLC] and [DateCLC].
struct ACL_IJ_CLCompRecord {
    qint32 ID = 0;
    qint32 AuditID = 0;
    qint32 ProcedureID = 0;
    QString MeasurementName;
    float MeasurementCLC = 0.0f;
    float TargetLevel = 0.0f;
    bool HighTarget = false;
    bool LowTarget = false;
    float CriticalLevel = 0.0f;
    QDateTime DateCLC = ZeroDate();
    bool OK = false;
    QString AuditText;
    bool Breach = false;
    float Measurement = 0.0f;
    QDateTime AuditDate = ZeroDate();
};

const Table<ACL_IJ_CLCompRecord>& ACL_IJ_CLCompTable();
DBA_QUERY(ACL_IJ_CLComp)

// [ACL_OLJ_CLComp]: every check-list item with each of its results; an item
// without results comes once with [Audit ID] and [OK] Null (its Fetch fails at [OK]).
struct ACL_OLJ_CLCompRecord {
    qint32 ID = 0;
    qint32 AuditID = 0;
    QString MeasurementName;
    float Measurement = 0.0f;
    float TargetLevel = 0.0f;
    bool HighTarget = false;
    bool LowTarget = false;
    float CriticalLevel = 0.0f;
    bool OK = false;
    QString AuditText;
    QString Goal;
    qint32 KSF = 0;
};

const Table<ACL_OLJ_CLCompRecord>& ACL_OLJ_CLCompTable();
DBA_QUERY(ACL_OLJ_CLComp)

// [Actions_IJ_Groups]: actions whose type is an item of the action-type list.
struct Actions_IJ_GroupsRecord {
    qint32 ID = 0;
    QDateTime CompletionDate = ZeroDate();
    QString PersonActioned;
    QString ActionDetails;
    qint32 AgendaID = 0;
    bool Complete = false;
    qint32 ActionType = 0;
    bool Audit = false;
    qint32 AuditIssueID = 0;
    QString GroupName;
    QString GraphicFile;
    QString Outcome;
    QDateTime Closed = ZeroDate(); // the completion date; empty on rows completed before it was kept
};

const Table<Actions_IJ_GroupsRecord>& Actions_IJ_GroupsTable();
DBA_QUERY(Actions_IJ_Groups)

// [ActionsByMonth]: the number of actions per year and month of their
// [Completion Date] and action type.
struct ActionsByMonthRecord {
    qint16 Yr = 0;
    qint16 Mth = 0;
    qint32 ActionType = 0;
    qint32 Instances = 0;
};

const Table<ActionsByMonthRecord>& ActionsByMonthTable();
DBA_QUERY(ActionsByMonth)

// [AuditIssues_IJ_Groups]: audit issues whose type is an item of the issue-type list.
struct AuditIssues_IJ_GroupsRecord {
    qint32 ID = 0;
    qint32 AuditID = 0;
    bool Cleared = false;
    QString Details;
    QString GroupName;
    QString GroupType;
    QString GraphicFile;
};

const Table<AuditIssues_IJ_GroupsRecord>& AuditIssues_IJ_GroupsTable();
DBA_QUERY(AuditIssues_IJ_Groups)

} // namespace dba
