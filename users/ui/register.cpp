/*
 * Binds menu item names to the users feature's commands in the shell's registry. Each handler is a
 * small lambda that runs only when its command is invoked.
 */
#include "users/ui/register.h"

#include "core/ui/pickers.h"
#include "users/lists.h"
#include "users/password.h"
#include "users/ui/Password.h"
#include "users/ui/frmEditList.h"
#include "users/ui/frmUser.h"

#include <QApplication>

namespace vrn_users {

void Register(vrn_main::Registry& registry)
{
    // The password dialog opens only if ConfirmChangePassword agrees; its parent is the window
    // active at that moment, not at registration.
    registry.SetCommand(QStringLiteral("mnu_chgpsw"), [] {
        if (ConfirmChangePassword())
            RunPasswordDialog(QApplication::activeWindow());
    });

    // Hands the user commands their picker, so that frmUser need not call the core pickers itself.
    SetUserPicker([](qint32& id, QString& fullName) { return vrn_main::GetUserName(id, fullName); });
    registry.SetCommand(QStringLiteral("mnu_adduser"), [] { NewUser(); });
    registry.SetCommand(QStringLiteral("mnu_edituser"), [] { OpenUser(); });
    registry.SetCommand(QStringLiteral("mnu_deluser"), [] { DeleteUserCommand(); });

    // Tools > Open Lists: every user may edit the lookup lists.
    static const std::pair<const char*, int> lists[] = {
        {"mnu_actionlist", ActionTypes},         {"mnu_auditstatuslist", AuditStatuses},
        {"mnu_auditissueslist", AuditIssueTypes}, {"mnu_formgroups", FormGroups},
        {"mnu_trainingneeds", TrainingTypes},     {"mnu_keysuccess", KeySuccessFactors},
        {"mnuFlowchartitems", FlowChartItemTypes}};
    for (const auto& [item, kind] : lists) {
        // A plain copy, because C++17 lambdas cannot capture a structured binding; each handler
        // keeps its own kind after the loop ends.
        const int k = kind;
        registry.SetCommand(QLatin1String(item), [k] { EditList(k); });
    }
}

} // namespace vrn_users
