#pragma once
// What must be republished, and the state of a publish run.
#include <QString>
#include <QStringList>
#include <array>

namespace publish {

// One flag per section of the published site. An edit sets the flags of the
// sections it touches; only a publish run clears them.
extern bool RepublishFlashScreen;
extern bool RepublishQualityMenu;
extern bool RepublishProcessIndexes;
extern bool RepublishProcesses;
extern bool RepublishDocuments;
extern bool RepublishTraining;
extern bool RepublishFormsRegister;
extern bool RepublishDocumentIndex;
extern bool RepublishMeetingIndex;
extern bool RepublishActionPoints;
extern bool RepublishMeetings;
extern bool RepublishApprovalList;
extern bool RepublishUpdates;
extern bool RepublishAuditPlan;
extern bool RepublishOverdueAudits;
extern bool RepublishAuditorList;
extern bool RepublishAuditForms;
extern bool RepublishAuditIssues;
extern bool RepublishChartIndex;
extern bool RepublishFlowCharts;
extern bool RepublishAuditHistories;

constexpr int RepublishFlagCount = 21;
// The 21 flags in their order of declaration.
const std::array<bool*, RepublishFlagCount>& RepublishFlags();

// Sets every flag: after a change that may touch every page.
void FlagAllForPublish();
// True when any flag is set.
bool NeedToPublish();

// True from the start of a run to its end; the main window will not close
// quietly while it is set.
extern bool PublishInProgress;
// A run started by "/p" is quiet: its errors go to standard error instead of
// a box.
extern bool QuietPublish;
// The pages and files a run could not write, one line each. Emptied when a
// run starts; a run reports them at its end.
extern QStringList PublishErrors;
void AddPublishError(const QString& line);

} // namespace publish
