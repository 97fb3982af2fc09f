/*
 * Hands the audits' functions to the process editor through its hooks, and their pages and menu
 * commands to the registry, so that neither has to call the audits by name.
 */
#include "audits/ui/register.h"

#include "audits/issuepages.h"
#include "audits/pages.h"
#include "audits/plans.h"
#include "audits/ui/checklist.h"
#include "audits/ui/frmAuditCompletion.h"
#include "audits/ui/frmAuditShd.h"
#include "core/registry.h"
#include "quality/ui/editorhooks.h"

namespace vrn_audits {

void Register(vrn_main::Registry& registry)
{
    auto& hooks = vrn_quality::EditorHooks();
    hooks.FillAuditChecklistList = &FillAuditChecklistList;
    hooks.ChecklistCommand = &ChecklistCommand;
    hooks.FillAuditHistoryList = &FillAuditHistoryList;
    // The editor passes only an id, so the record is read first; an id without a stored audit
    // opens nothing.
    hooks.ShowAuditCompletion = [](qint32 auditId) {
        dba::AuditRecord audit;
        audit.ID = auditId;
        if (dba::GetAudit(audit))
            ShowAuditCompletion(audit);
    };
    RegisterPages(registry);
    RegisterPlanPages(registry);
    RegisterIssueAndChartPages(registry);
    registry.SetCommand(QStringLiteral("mnu_edit_audit"), [] { ScheduledAuditCommand(); });
    registry.SetCommand(QStringLiteral("mnu_audit"), [] { UnscheduledAuditCommand(); });
    registry.SetCommand(QStringLiteral("mnu_audshed"), [] { ShowAuditSchedule(); });
}

} // namespace vrn_audits
