#pragma once
// Signing in: what the login window offers, the checks of its Start button,
// the signed-in user's identity and rights, and the menu items those rights
// enable. The window itself only relays its controls.
#include "data/user.h"
#include "users/rights.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vrn_main {


// The keyring entry of the remembered login password.
QString RememberedPasswordKey();

// What the login window shows when it opens.
struct LoginStart {
    QStringList userNames;     // the users who may log in
    QString lastUser;          // the last signed-in user, from the settings store
    bool rememberAllowed = true;
    bool remember = false;     // "Remember password" ticked
    QString password;          // the remembered password, when there is one
    QString version;           // "VORN " major "." minor
    QString dataSource;        // "Data Source: " and the open database
    bool databaseProtected = false;
};
// Reads the settings row, the users and the remembered values. Errors are
// shown as the login window's load errors.
LoginStart PrepareLogin();

enum class LoginOutcome {
    NotFound,            // message shown; focus to the user name
    WrongPassword,       // message shown; "Remember password" to be unticked, password emptied
    Disabled,            // message shown; only Cancel stays offered
    PasswordNotChanged,  // a change was demanded and did not happen; the login stays open
    SignedIn,            // the user is signed in; the login window closes
    Failed               // an error box was shown
};

// Asks the user for a new password (the Password dialog). Gives the new
// password as typed when it was changed, nothing when it was not.
using ChangePasswordPrompt = std::function<std::optional<QString>()>;

// Start: checks the name and password, refuses a disabled account, signs the
// user in (identity, AccessFlags, menu rights) and, when the user's row asks
// for it, demands a new password before the login completes. The password is
// remembered in the keyring only once the login has succeeded.
LoginOutcome StartLogin(const QString& userName, const QString& password, bool remember,
                        const ChangePasswordPrompt& changePassword);

// ---- menu rights
// The main-window items that the signed-in user's rights enable.
struct MenuRight {
    const char* item;
    bool vrn_users::AccessFlagsType::*right;
};
constexpr int MenuRightsCount = 14;
const std::array<MenuRight, MenuRightsCount>& MenuRights();

// Where SetMenuRights applies the rights: the main window installs it; it
// loads the main window when it is not loaded yet, then sets each item.
using MenuRightsTarget = std::function<void(const std::vector<std::pair<QString, bool>>&)>;
void SetMenuRightsTarget(MenuRightsTarget target);

// Applies AccessFlags to the main window's items and reads the signed-in
// user's [AllComplete].
void SetMenuRights();

} // namespace vrn_main
