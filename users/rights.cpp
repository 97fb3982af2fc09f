#include "users/rights.h"

#include "platform/prompter.h"

#include <exception>

namespace vrn_users {

AccessFlagsType AccessFlags;

namespace {
using U = dba::UserRecord;
using F = AccessFlagsType;
} // namespace

const std::array<RightColumn, RightsCount>& RightColumns()
{
    static const std::array<RightColumn, RightsCount> t{{
        {"uPublish Quality System", &U::uPublishQualitySystem, &F::uPublishQualitySystem, true},
        {"aQuality Processes", &U::aQualityProcesses, &F::aQualityProcesses, true},
        {"eQuality Processes", &U::eQualityProcesses, &F::eQualityProcesses, true},
        {"dQuality Processes", &U::dQualityProcesses, &F::dQualityProcesses, true},
        {"aQuality Documents", &U::aQualityDocuments, &F::aQualityDocuments, true},
        {"eQuality Documents", &U::eQualityDocuments, &F::eQualityDocuments, true},
        {"dQuality Documents", &U::dQualityDocuments, &F::dQualityDocuments, true},
        {"uAudit Schedule", &U::uAuditSchedule, &F::uAuditSchedule, true},
        {"aUnscheduled Audits", &U::aUnscheduledAudits, &F::aUnscheduledAudits, true},
        {"eUnscheduled Audits", &U::eUnscheduledAudits, &F::eUnscheduledAudits, true},
        {"aScheduled Audits", &U::aScheduledAudits, &F::aScheduledAudits, true},
        {"eScheduled Audits", &U::eScheduledAudits, &F::eScheduledAudits, true},
        {"uApproval List", &U::uApprovalList, &F::uApprovalList, true},
        {"uQuality Tree", &U::uQualityTree, &F::uQualityTree, true},
        {"uOptions", &U::uOptions, &F::uOptions, true},
        // Managing users is never given by default.
        {"uUser Management", &U::uUserManagement, &F::uUserManagement, false},
        {"aOwnership", &U::aOwnership, &F::aOwnership, true},
        {"eOwnership", &U::eOwnership, &F::eOwnership, true},
        {"dOwnership", &U::dOwnership, &F::dOwnership, true},
        {"aLinks", &U::aLinks, &F::aLinks, true},
        {"eLinks", &U::eLinks, &F::eLinks, true},
        {"dLinks", &U::dLinks, &F::dLinks, true},
        {"uFlow Charting", &U::uFlowCharting, &F::uFlowCharting, true},
        {"aAudit Checklists", &U::aAuditChecklists, &F::aAuditChecklists, true},
        {"eAudit Checklists", &U::eAuditChecklists, &F::eAuditChecklists, true},
        {"dAudit Checklists", &U::dAuditChecklists, &F::dAuditChecklists, true},
        {"eAudit Frequency", &U::eAuditFrequency, &F::eAuditFrequency, true},
        {"eAuditor", &U::eAuditor, &F::eAuditor, true},
        {"uLogin", &U::uLogin, &F::uLogin, true},
    }};
    return t;
}

void SetAccess(const dba::UserRecord& user)
{
    for (const RightColumn& r : RightColumns())
        AccessFlags.*(r.flag) = user.*(r.user);
}

dba::UserRecord GetDefaultUserRights(dba::UserRecord& user, qint32 copySource)
{
    try {
        for (const RightColumn& r : RightColumns())
            user.*(r.user) = r.newUserDefault;
        user.Auditor = false;
        user.ChangePW = true;
        user.DefaultApprove = false;
        if (copySource != -1) {
            dba::UserRecord source;
            source.ID = copySource;
            if (dba::GetUser(source)) {
                for (const RightColumn& r : RightColumns())
                    user.*(r.user) = source.*(r.user);
                user.Auditor = source.Auditor;
                user.ChangePW = source.ChangePW;
                user.DefaultApprove = source.DefaultApprove;
            }
        }
    } catch (const std::exception&) {
        platform::Message(QStringLiteral("Could not set default user values"));
    }
    return user;
}

const std::array<AccessRightRow, AccessRightRows>& AccessRightArea()
{
    static const std::array<AccessRightRow, AccessRightRows> t{{
        {"k1", "Publish Quality System", {&U::uPublishQualitySystem, nullptr, nullptr, nullptr}},
        {"k2", "Quality Processes",
         {nullptr, &U::aQualityProcesses, &U::eQualityProcesses, &U::dQualityProcesses}},
        {"k3", "Quality Documents",
         {nullptr, &U::aQualityDocuments, &U::eQualityDocuments, &U::dQualityDocuments}},
        {"k4", "Audit Schedule Manager", {&U::uAuditSchedule, nullptr, nullptr, nullptr}},
        {"k5", "Unsheduled Audits",
         {nullptr, &U::aUnscheduledAudits, &U::eUnscheduledAudits, nullptr}},
        {"k6", "Scheduled Audits", {nullptr, &U::aScheduledAudits, &U::eScheduledAudits, nullptr}},
        {"k7", "Approval List", {&U::uApprovalList, nullptr, nullptr, nullptr}},
        {"k8", "Quality System Tree", {&U::uQualityTree, nullptr, nullptr, nullptr}},
        {"k9", "System Options", {&U::uOptions, nullptr, nullptr, nullptr}},
        {"k10", "User Management", {&U::uUserManagement, nullptr, nullptr, nullptr}},
        {"k11", "Ownership Records", {nullptr, &U::aOwnership, &U::eOwnership, &U::dOwnership}},
        {"k12", "Quality Process Links", {nullptr, &U::aLinks, &U::eLinks, &U::dLinks}},
        {"k13", "Flow Charting", {&U::uFlowCharting, nullptr, nullptr, nullptr}},
        {"k14", "Audit Checklists",
         {nullptr, &U::aAuditChecklists, &U::eAuditChecklists, &U::dAuditChecklists}},
        {"k15", "Audit Frequency", {nullptr, nullptr, &U::eAuditFrequency, nullptr}},
        {"k16", "Audit Date (Scheduled)", {nullptr, nullptr, &U::eScheduledAudits, nullptr}},
        {"k17", "Auditors (Scheduled)", {nullptr, nullptr, &U::eAuditor, nullptr}},
        {"k18", "Log Into V.O.R.N.", {&U::uLogin, nullptr, nullptr, nullptr}},
    }};
    return t;
}

} // namespace vrn_users

namespace vrn_users {

namespace {
std::function<void()>& menuRightsHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

bool CheckRight(bool AccessFlagsType::*right)
{
    if (AccessFlags.*right)
        return true;
    platform::Message(QStringLiteral("You do not have the access rights for this function."));
    return false;
}

void SetMenuRightsHook(std::function<void()> apply) { menuRightsHook() = std::move(apply); }

void ReapplyMenuRights()
{
    if (menuRightsHook())
        menuRightsHook()();
}

} // namespace vrn_users
