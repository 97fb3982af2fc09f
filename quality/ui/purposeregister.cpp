/*
 * Ties the three purpose menu names to their operations; the lambdas hold no state, so they can
 * run at any later time.
 */
#include "quality/ui/purposeregister.h"

#include "quality/ui/frmPurposeStandard.h"

namespace vrn_quality {

void RegisterPurposes(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnuAddPurpose"), [] { AddNewPurpose(); });
    registry.SetCommand(QStringLiteral("mnuEditPurpose"), [] { OpenPurpose(); });
    registry.SetCommand(QStringLiteral("mnuDeletePurpose"), [] { RemovePurpose(); });
}

} // namespace vrn_quality
