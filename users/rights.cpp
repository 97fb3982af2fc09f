/*
 * Keeps the signed-in user's rights in the shared AccessFlags and supplies the tables and checks
 * built on them. SetAccess fills AccessFlags, CheckRight reads it before a command runs, and
 * ReapplyMenuRights calls the installed hook so that the menus can follow it. RightColumns ties
 * column names to members, which lets a new user's rights be set or copied in a loop;
 * AccessRightArea arranges the same members as rows and cells for the user window.
 */
#include "users/rights.h"

#include "platform/prompter.h"

#include <exception>

namespace vrn_users {

AccessFlagsType AccessFlags;

namespace {
using U = dba::UserRecord;
using R = dba::UserRights;
} // namespace

const std::array<RightColumn, RightsCount>& RightColumns()
{
    // Built on the first call and shared after that. One entry more than RightsCount does not
    // compile, but one fewer does, and leaves a null member pointer at the end for the loops over
    // this table to follow.
    static const std::array<RightColumn, RightsCount> t{{
        {"uPublish Quality System", &R::uPublishQualitySystem, true},
        {"aQuality Processes", &R::aQualityProcesses, true},
        {"eQuality Processes", &R::eQualityProcesses, true},
        {"dQuality Processes", &R::dQualityProcesses, true},
        {"aQuality Documents", &R::aQualityDocuments, true},
        {"eQuality Documents", &R::eQualityDocuments, true},
        {"dQuality Documents", &R::dQualityDocuments, true},
        {"uAudit Schedule", &R::uAuditSchedule, true},
        {"aUnscheduled Audits", &R::aUnscheduledAudits, true},
        {"eUnscheduled Audits", &R::eUnscheduledAudits, true},
        {"aScheduled Audits", &R::aScheduledAudits, true},
        {"eScheduled Audits", &R::eScheduledAudits, true},
        {"uApproval List", &R::uApprovalList, true},
        {"uQuality Tree", &R::uQualityTree, true},
        {"uOptions", &R::uOptions, true},
        // Managing users is never given by default.
        {"uUser Management", &R::uUserManagement, false},
        {"aOwnership", &R::aOwnership, true},
        {"eOwnership", &R::eOwnership, true},
        {"dOwnership", &R::dOwnership, true},
        {"aLinks", &R::aLinks, true},
        {"eLinks", &R::eLinks, true},
        {"dLinks", &R::dLinks, true},
        {"uFlow Charting", &R::uFlowCharting, true},
        {"aAudit Checklists", &R::aAuditChecklists, true},
        {"eAudit Checklists", &R::eAuditChecklists, true},
        {"dAudit Checklists", &R::dAuditChecklists, true},
        {"eAudit Frequency", &R::eAuditFrequency, true},
        {"eAuditor", &R::eAuditor, true},
        {"uLogin", &R::uLogin, true},
    }};
    return t;
}

void SetAccess(const dba::UserRecord& user)
{
    // The cast takes just the rights part of the record, by value, so later changes to the record
    // do not reach AccessFlags. Code that changes the signed-in user's stored rights has to call
    // this again, as EditUser does.
    AccessFlags = static_cast<const dba::UserRights&>(user);
}

dba::UserRecord GetDefaultUserRights(dba::UserRecord& user, qint32 copySource)
{
    try {
        // The defaults go in first and are replaced only if a source is found, so an unknown ID
        // still leaves a complete set. Copying is not held to the defaults: uUserManagement is
        // false here, but becomes true if the source user has it.
        for (const RightColumn& r : RightColumns())
            user.*(r.right) = r.newUserDefault;
        user.Auditor = false;
        user.ChangePW = true;
        user.DefaultApprove = false;
        if (copySource != -1) {
            dba::UserRecord source;
            source.ID = copySource;
            if (dba::GetUser(source)) {
                for (const RightColumn& r : RightColumns())
                    user.*(r.right) = source.*(r.right);
                user.Auditor = source.Auditor;
                user.ChangePW = source.ChangePW;
                user.DefaultApprove = source.DefaultApprove;
            }
        }
    } catch (const std::exception&) {
        // A failed read of the source ends here with a message, not an exception; the caller still
        // gets the record, with the defaults already in it.
        platform::Message(QStringLiteral("Could not set default user values"));
    }
    return user;
}

const std::array<AccessRightRow, AccessRightRows>& AccessRightArea()
{
    // The row order matters: the user window finds a row's entry here by its index. One member may
    // stand in two rows, as eScheduledAudits does in k6 and k16, and both cells then have to show
    // the same value.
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
    // Without a hook, or after an empty one was set, this does nothing; calling an empty
    // std::function would throw.
    if (menuRightsHook())
        menuRightsHook()();
}

} // namespace vrn_users
