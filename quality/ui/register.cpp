/*
 * Ties the three process menu names to their commands; the access checks happen when a command
 * runs, not on registration.
 */
#include "quality/ui/register.h"

#include "quality/ui/commands.h"

namespace vrn_quality {

void Register(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_addprocess"), [] { NewProcessCommand(); });
    registry.SetCommand(QStringLiteral("mnuDatafrmQualityProcedures"), [] { OpenProcessCommand(); });
    registry.SetCommand(QStringLiteral("mnu_delprocess"), [] { DeleteProcessCommand(); });
}

} // namespace vrn_quality
