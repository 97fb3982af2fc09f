#include "users/password.h"

#include "core/helpers.h"
#include "core/password.h"
#include "data/transaction.h"
#include "data/user.h"
#include "platform/prompter.h"

namespace vrn_users {

namespace {
const int MinimumLength = 3;

QString tooShort() { return QStringLiteral("Password must be at least 3 digits long!"); }
QString samePassword() { return QStringLiteral("You cannot use the same password!"); }

// Passwords are stored upper-cased, so two passwords that differ only in
// letter case are the same password.
bool samePasswords(const QString& a, const QString& b) { return a.toUpper() == b.toUpper(); }

bool oldPasswordMatches(const QString& typed, const QString& stored)
{
    // A user created without a password proves it with an empty box.
    if (stored.isEmpty())
        return typed.isEmpty();
    return vrn_main::VerifyPassword(typed, stored);
}

ChangeResult refuse(const QString& message, PasswordBox focus, bool clearNew = false)
{
    platform::Message(message);
    ChangeResult r;
    r.outcome = ChangeOutcome::Refused;
    r.focus = focus;
    r.clearNew = clearNew;
    return r;
}

} // namespace

bool GetLoginUser(const QString& loginName, dba::UserRecord& user)
{
    // Names compare without regard to case; of two rows that differ only in
    // case (made elsewhere), the older one is the login's.
    return dba::GetUser(user, QStringLiteral("Name='") + dba::SQLQuote(loginName)
                                  + QStringLiteral("' ORDER BY [ID]"));
}

ChangeResult ChangePassword(const QString& userName, const QString& oldPassword,
                            const QString& newPassword, const QString& confirmation)
{
    dba::UserRecord user;
    if (!GetLoginUser(userName, user))
        return {};
    const dba::UserRecord stored = user;
    if (!oldPasswordMatches(oldPassword, user.Password))
        return refuse(QStringLiteral("Old Password is not correct"), PasswordBox::Old);
    if (newPassword.size() < MinimumLength)
        return refuse(tooShort(), PasswordBox::New);
    if (samePasswords(newPassword, oldPassword))
        return refuse(samePassword(), PasswordBox::New, true);
    if (newPassword.toUpper() != confirmation.toUpper())
        return refuse(QStringLiteral("Password not confirmed correctly"), PasswordBox::Confirm);

    const QString hash = vrn_main::HashPassword(newPassword);
    if (hash.isEmpty())
        return {};  // never replace a password by an empty one
    user.Password = hash;
    user.ChangePW = false;
    // A write that fails (another user holding the database) is told, and
    // the dialog stays with what was typed so that O.K. saves it again.
    if (!dba::SaveInOneTransaction(QStringLiteral("The password could not be changed."),
                                   [&](platform::Connection&, const dba::Written& written) {
                                       written(dba::UpdateChanged(dba::UserTable(), stored, user));
                                   })) {
        ChangeResult kept;
        kept.outcome = ChangeOutcome::Refused;
        kept.focus = PasswordBox::New;
        return kept;
    }
    ChangeResult r;
    r.outcome = ChangeOutcome::Changed;
    return r;
}

LeaveCheck CheckNewPasswordLeft(const QString& oldPassword, const QString& newPassword)
{
    LeaveCheck c;
    if (newPassword.size() < MinimumLength) {
        platform::Message(tooShort());
        c.failed = true;
    }
    if (samePasswords(newPassword, oldPassword)) {
        platform::Message(samePassword());
        c.failed = true;
        c.clearNew = true;
    }
    return c;
}

bool ConfirmChangePassword()
{
    return vrn_main::Confirm(QStringLiteral("Change Password for VORN"),
                             QStringLiteral("Are you sure you want to change your password?"));
}

} // namespace vrn_users
