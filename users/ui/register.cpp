#include "users/ui/register.h"

#include "users/password.h"
#include "users/ui/Password.h"

#include <QApplication>

namespace vrn_users {

void Register(vrn_main::Registry& registry)
{
    registry.SetCommand(QStringLiteral("mnu_chgpsw"), [] {
        if (ConfirmChangePassword())
            RunPasswordDialog(QApplication::activeWindow());
    });
}

} // namespace vrn_users
