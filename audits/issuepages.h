#pragma once
// The published pages of audit issues, outstanding and cleared: the issues
// grouped by type, a count per type, and under each issue its actions.
#include "data/records.h"

#include <QString>
#include <functional>
#include <vector>

namespace vrn_main {
class Registry;
}

namespace vrn_audits {

// One action as a row of an action table, with icons and links relative to
// `pagePath`; the actions' own page writer, installed by the program's wiring
// (actions are a later feature). Without it the issues show no action rows.
using ActionPointRow = std::function<QString(const dba::Actions_IJ_GroupsRecord& action, const QString& pagePath)>;
ActionPointRow& IssueActionRow();

// documents/aissuesc.html (cleared) or documents/aissues.html (outstanding)
// and its frame page.
void HTML_AuditIssues(bool cleared);
// The count of issues of each issue type in that state, icons relative to
// `basePath`.
QString HTML_AuditIssuesSummary(const QString& basePath, bool cleared);
// The table of the actions raised against one audit issue.
QString HTML_ActionsForItem(const std::vector<dba::Actions_IJ_GroupsRecord>& actions);

// Joins the issue pages and the measurement charts to the publish run, and
// the chart writer to the windows' chart buttons.
void RegisterIssueAndChartPages(vrn_main::Registry& registry);

} // namespace vrn_audits
