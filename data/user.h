#pragma once
// [User]: the people the system knows, their passwords and rights.
#include "data/engine.h"

namespace dba {

// The 29 rights of a user, one member per rights column of [User] in column
// order. The record carries them, and so does the signed-in user's copy
// (vrn_users::AccessFlags).
struct UserRights {
    bool uPublishQualitySystem = false;
    bool aQualityProcesses = false;
    bool eQualityProcesses = false;
    bool dQualityProcesses = false;
    bool aQualityDocuments = false;
    bool eQualityDocuments = false;
    bool dQualityDocuments = false;
    bool uAuditSchedule = false;
    bool aUnscheduledAudits = false;
    bool eUnscheduledAudits = false;
    bool aScheduledAudits = false;
    bool eScheduledAudits = false;
    bool uApprovalList = false;
    bool uQualityTree = false;
    bool uOptions = false;
    bool uUserManagement = false;
    bool aOwnership = false;
    bool eOwnership = false;
    bool dOwnership = false;
    bool aLinks = false;
    bool eLinks = false;
    bool dLinks = false;
    bool uFlowCharting = false;
    bool aAuditChecklists = false;
    bool eAuditChecklists = false;
    bool dAuditChecklists = false;
    bool eAuditFrequency = false;
    bool eAuditor = false;
    bool uLogin = false;
};

struct UserRecord : UserRights {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QString Name;
    QString FullName;
    QString Password;
    bool Auditor = false;
    QString Title;
    QString EmailAddress;
    bool ChangePW = false;
    bool DefaultApprove = false;
    bool NoAuditing = false;
    bool AllComplete = false;
    QString EscalationUser;
    qint16 EscalationTime = 0;
};

const Table<UserRecord>& UserTable();
DBA_COMMON_FAMILY(User)

} // namespace dba
