#pragma once
// The publish run: the site rebuilt section by section in one fixed order,
// every section whose republish flag is set (or all of them), then the
// publish information page and, when asked, the notices.
#include <QString>
#include <functional>

namespace publish {

// One publish run. `all` rebuilds every section; otherwise only the flagged
// ones. The run notifies when `notify` is set or it was started by "/p",
// never when no mail system is chosen. It refuses to start (False, after a
// message) while another run is busy, while the output folder is unset or
// missing, or while the style scheme is not one of the skeleton's.
// PublishRun.PublishErrors is emptied at its start and reported at its end, in a box
// unless the run is quiet.
bool PublishQualitySystem(bool all, bool notify);

// The choices of the publish dialog.
enum class PublishOption { ViewOnly = 0, PublishChanges = 1, RepublishAll = 2 };

// True when the signed-in user may publish; otherwise says so and returns False.
bool MayPublish();

// What the publish command does once the dialog was answered with O.K.:
// seeds the output folder when it has no home page, then only notifies
// (ViewOnly with `notify`), publishes the changes or republishes
// everything, and shows the home page in the browser window. Publishing the
// changes into a folder without a published site (no home page, navigation
// tree, dashboard or style scheme) publishes everything instead and says so
// in the status bar. A publish with
// a style scheme that is not one of the skeleton's is refused with a message
// before anything is copied or written.
void CarryOutPublishChoice(PublishOption option, bool notify);

// For tests: called as each step of a run begins, with its caption ("QPs by
// Category", "Flowchart index", ...), so that a test can act at a chosen
// moment of a run. Null to end.
void SetStepHook(std::function<void(const QString& caption)> hook);

// The exit status of a "/p" run that published, but left something out: a
// page not written, a notice not sent, a report refused.
inline constexpr int PublishedWithErrors = 5;

// Told once after the rows that refer to rows that are not there, which
// the run names as notes: what clears them.
inline constexpr char MissingReferencesRepair[] =
    "These rows name items that were deleted. Their pages are written and show the items as missing. To remove "
    "the rows, a user with the right to manage users runs Tools > Wizards > Status Wizard > Run Status Scan with "
    "\"Fix problems encountered\" ticked.";

// The "/p" road: seeds the output folder when needed and publishes
// everything with notices, without login or window. Problems go to standard
// error; what the run could not write or send is named there at its end,
// each with its cause. Returns the exit status: 0 when everything was
// written and sent, PublishedWithErrors when the run ended with errors, 1
// when it could not start.
int PublishFromCommandLine();

} // namespace publish
