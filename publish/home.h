#pragma once
// The home page "index.html" and the summary dashboard "flashy.html".
#include <QDate>
#include <QString>

namespace publish {

// Writes index.html: the navigation tree beside the dashboard or the
// company's own front page ([Custom Page]).
void HTML_FlashScreen();
// Writes flashy.html, whose entries turn into alerts for overdue audits,
// breached critical levels, overdue actions and outstanding approvals.
void HTML_Flashy();

// The criteria of the dashboard's two overdue alerts on the given day: audits
// and actions dated before it and not complete.
QString OverdueAuditsCriteria(const QDate& today);
QString OverdueActionsCriteria(const QDate& today);

} // namespace publish
