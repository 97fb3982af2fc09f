/*
 * Resets the global state of several layers in one call, so that a new run starts without
 * leftovers of the last.
 */
#include "app/runstate.h"

#include "core/state.h"
#include "mail/queue.h"
#include "pages/flowchart.h"
#include "platform/settings.h"
#include "publish/flags.h"
#include "publish/page.h"
#include "publish/tables.h"
#include "users/rights.h"

namespace vrn_main {

void ResetRunState()
{
    SignOut();
    Company = {};
    // Startup also holds the database password and the command line's switches, so those go too.
    Startup = {};
    platform::ResetSettingsStore();
    vrn_users::AccessFlags = {};
    publish::RepublishFlags = {};
    vrn_mail::Mail = {};
    publish::PublishRun = {};
    publish::AltRowToggle = false;
    publish::ApprovedIconPath.clear();
    publish::RevisedIconPath.clear();
    publish::DraftIconPath.clear();
    vrn_pages::FlowChartImages = {};
    vrn_pages::ClearFlowChartsDone();
}

} // namespace vrn_main
