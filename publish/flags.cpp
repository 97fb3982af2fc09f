#include "publish/flags.h"

namespace publish {

bool RepublishFlashScreen = false;
bool RepublishQualityMenu = false;
bool RepublishProcessIndexes = false;
bool RepublishProcesses = false;
bool RepublishDocuments = false;
bool RepublishTraining = false;
bool RepublishFormsRegister = false;
bool RepublishDocumentIndex = false;
bool RepublishMeetingIndex = false;
bool RepublishActionPoints = false;
bool RepublishMeetings = false;
bool RepublishApprovalList = false;
bool RepublishUpdates = false;
bool RepublishAuditPlan = false;
bool RepublishOverdueAudits = false;
bool RepublishAuditorList = false;
bool RepublishAuditForms = false;
bool RepublishAuditIssues = false;
bool RepublishChartIndex = false;
bool RepublishFlowCharts = false;
bool RepublishAuditHistories = false;

bool PublishInProgress = false;
bool QuietPublish = false;
QStringList PublishErrors;

const std::array<bool*, RepublishFlagCount>& RepublishFlags()
{
    static const std::array<bool*, RepublishFlagCount> flags = {
        &RepublishFlashScreen,   &RepublishQualityMenu,   &RepublishProcessIndexes,
        &RepublishProcesses,     &RepublishDocuments,     &RepublishTraining,
        &RepublishFormsRegister, &RepublishDocumentIndex, &RepublishMeetingIndex,
        &RepublishActionPoints,  &RepublishMeetings,      &RepublishApprovalList,
        &RepublishUpdates,       &RepublishAuditPlan,     &RepublishOverdueAudits,
        &RepublishAuditorList,   &RepublishAuditForms,    &RepublishAuditIssues,
        &RepublishChartIndex,    &RepublishFlowCharts,    &RepublishAuditHistories,
    };
    return flags;
}

void FlagAllForPublish()
{
    for (bool* f : RepublishFlags())
        *f = true;
}

bool NeedToPublish()
{
    for (const bool* f : RepublishFlags())
        if (*f)
            return true;
    return false;
}

void AddPublishError(const QString& line)
{
    PublishErrors << line;
}

} // namespace publish
