/*
 * Binds command names to the functions that add, open and delete meetings and start the wizard,
 * then registers the publish steps; the lambdas capture nothing, so no reference can go stale.
 */
#include "meetings/ui/register.h"

#include "meetings/pages.h"
#include "meetings/ui/windows.h"
#include "meetings/ui/wizQMeet.h"

namespace vrn_meetings {

void Register(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_add_meeting"), [] { NewMeetingCommand(); });
    registry.SetCommand(QStringLiteral("mnu_editmeeting"), [] { OpenMeetingCommand(); });
    registry.SetCommand(QStringLiteral("mnu_delmeeting"), [] { DeleteMeetingCommand(); });
    registry.SetCommand(QStringLiteral("mnu_qualmeetwiz"), [] { ShowMeetingWizard(); });
    RegisterPublishSteps(registry);
}

} // namespace vrn_meetings
