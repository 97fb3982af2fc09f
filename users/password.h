#pragma once
// The signed-in user's change of password: the checks of the Password dialog
// and the writing of the new password. The dialog only relays its three boxes.
#include <QString>

namespace dba {
struct UserRecord;
}

namespace vrn_users {

// The user row of a login name, found as the login finds it; False when
// there is none (or it could not be read, after the database's message).
bool GetLoginUser(const QString& loginName, dba::UserRecord& user);

// The boxes of the dialog, where a failed check puts the focus.
enum class PasswordBox { Old, New, Confirm };

enum class ChangeOutcome {
    Changed,    // the new password is stored and [ChangePW] cleared; the dialog closes
    Refused,    // a check failed and its message was shown; the dialog stays open
    NotChanged  // the row could not be read or written; the dialog closes, nothing changed
};

struct ChangeResult {
    ChangeOutcome outcome = ChangeOutcome::NotChanged;
    PasswordBox focus = PasswordBox::Old;  // for Refused
    bool clearNew = false;                 // for Refused: empty the new-password box
};

// OK of the dialog for the user `userName`: proves the old password against the
// stored one, checks the new one and its confirmation, and stores it. Each
// failed check shows its message through the prompter.
ChangeResult ChangePassword(const QString& userName, const QString& oldPassword,
                            const QString& newPassword, const QString& confirmation);

// The checks run when the user leaves the new-password box; both run, each
// with its message. Returns where the focus goes (New when a check failed)
// and whether the new-password box is to be emptied.
struct LeaveCheck {
    bool failed = false;
    bool clearNew = false;
};
LeaveCheck CheckNewPasswordLeft(const QString& oldPassword, const QString& newPassword);

// The Tools menu's question before the dialog opens.
bool ConfirmChangePassword();

} // namespace vrn_users
