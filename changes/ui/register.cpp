#include "changes/ui/register.h"

#include "changes/ui/frmUpdateLogList.h"

namespace vrn_changes {

void Register(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_amendment"), [] { frmUpdateLogList::ShowWindow(); });
}

} // namespace vrn_changes
