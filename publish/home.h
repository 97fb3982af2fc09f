#pragma once
// The home page "index.html" and the summary dashboard "flashy.html".
#include <QString>

namespace publish {

// Writes index.html: the navigation tree beside the dashboard or the
// company's own front page ([Custom Page]).
void HTML_FlashScreen();
// Writes flashy.html, whose entries turn into alerts for overdue audits,
// breached critical levels, overdue actions and outstanding approvals.
void HTML_Flashy();

} // namespace publish
