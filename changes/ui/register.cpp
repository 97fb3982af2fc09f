/*
 * Attaches two menu commands and one publishing step to the shell; registering only stores the
 * lambdas, and their windows and page wait until these are called.
 */
#include "changes/ui/register.h"

#include "changes/applist.h"
#include "changes/ui/frmApprovalList.h"
#include "changes/ui/frmUpdateLogList.h"

namespace vrn_changes {

void Register(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_amendment"), [] { frmUpdateLogList::ShowWindow(); });
    registry.SetCommand(QStringLiteral("mnu_applist"), [] { frmApprovalList::ShowWindow(); });
    registry.SetPublishStep(QStringLiteral("Approval list"), [] { PublishApprovalList(); });
}

} // namespace vrn_changes
