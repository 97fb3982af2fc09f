/*
 * Ties two command names in the registry to the functions that show the scan's wizard and its
 * report.
 */
#include "scan/ui/register.h"

#include "scan/run.h"
#include "scan/ui/WizStatusCheck.h"

namespace vrn_scan {

void Register(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnuRunStatusCheck"), [] { ShowStatusCheck(); });
    registry.SetCommand(QStringLiteral("mnuStatusReport"), [] { ShowStatusReport(); });
}

} // namespace vrn_scan
