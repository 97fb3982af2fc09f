/*
 * Turns a typed name and password into a signed-in session, and that user's rights into enabled
 * menu items. PrepareLogin gathers what the window shows; StartLogin then runs the checks in
 * order, fills the session and the access flags, and may demand a new password before it reports
 * success. SetMenuRights passes the flags on to the installed target, so it has to run after each
 * change of session or flags. Standard exceptions in PrepareLogin and StartLogin end in an error
 * box.
 */
#include "app/login.h"

#include "app/database.h"
#include "core/state.h"
#include "core/helpers.h"
#include "core/password.h"
#include "data/systemsettings.h"
#include "platform/prompter.h"
#include "platform/secrets.h"
#include "platform/settings.h"
#include "scan/run.h"
#include "users/password.h"

#include <exception>

namespace vrn_main {


namespace {

MenuRightsTarget& menuTarget()
{
    static MenuRightsTarget t;
    return t;
}

void errorBox(const QString& procedure, const QString& description)
{
    ShowErrorBox(procedure, QStringLiteral("Form frmLogin"), 5, description);
}

QString lastUser()
{
    return platform::GetSetting(platform::AppTitle(), QStringLiteral("User"),
                                QStringLiteral("LastLogged"), QString());
}

// An empty remembered password and no remembered password are the same.
void forgetPassword() { platform::DeleteSecret(RememberedPasswordKey()); }

// A failed store only brings up a message: StartLogin has already let the user in and still
// returns SignedIn.
void rememberPassword(const QString& password)
{
    QString why;
    if (!platform::StoreSecret(RememberedPasswordKey(), password, &why))
        platform::Message(QStringLiteral("Your password could not be remembered, because no "
                                         "keyring is available on this computer.")
                          + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
}

// SetMenuRights comes last because it reads what the two calls before it set: the flags for the
// items and the session's user name for AllComplete.
void signIn(const dba::UserRecord& user)
{
    SignIn(user.Name, user.FullName);
    vrn_users::SetAccess(user);
    SetMenuRights();
}

// Undoes signIn when the login does not complete after all.
void signOut()
{
    SignOut();
    vrn_users::AccessFlags = vrn_users::AccessFlagsType{};
    SetMenuRights();
}

bool passwordMatches(const QString& typed, const QString& stored)
{
    // VerifyPassword refuses every comparison with an empty hash, so an account without a password
    // is settled here: only empty input matches it.
    if (stored.isEmpty())
        return typed.isEmpty();
    return VerifyPassword(typed, stored);
}

} // namespace

QString RememberedPasswordKey() { return platform::SecretKey(QStringLiteral("User"), QStringLiteral("Pwd")); }

LoginStart PrepareLogin()
{
    LoginStart s;
    // Set before the try block, so the version is present even when loading fails; fields not yet
    // reached at a throw keep their defaults.
    s.version = QStringLiteral("VORN %1.%2").arg(VORN_VERSION_MAJOR).arg(VORN_VERSION_MINOR);
    try {
        dba::SystemSettingsRecord settings;
        settings.ID = 1;
        dba::GetSystemSettings(settings);

        dba::RecordsetPtr rs;
        if (dba::OpenUser(rs, QStringLiteral("Name"), QStringLiteral("uLogin<>False")) > 0) {
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                s.userNames << dba::NullToStr(rs->Value(QStringLiteral("Name")));
        }
        if (rs)
            rs->Close();

        s.lastUser = lastUser();
        s.databaseProtected = !Startup.DatabasePassword.isEmpty();
        if (dba::DBAConnection)
            s.dataSource = QStringLiteral("Data Source: ") + dba::DBAConnection->DefaultDatabase();

        // With remembering disabled the keyring is not read at all, so remember stays false and
        // password empty even if an older entry exists.
        if (settings.DisableRememberPwd) {
            s.rememberAllowed = false;
        } else {
            QString remembered;
            if (platform::ReadSecret(RememberedPasswordKey(), remembered) && !remembered.isEmpty()) {
                s.remember = true;
                s.password = remembered;
            }
        }
    } catch (const std::exception& e) {
        errorBox(QStringLiteral("Form_Load"), QString::fromUtf8(e.what()));
    }
    return s;
}

LoginOutcome StartLogin(const QString& userName, const QString& password, bool remember,
                        const ChangePasswordPrompt& changePassword)
{
    try {
        // Runs before any check, so an unticked box clears the old entry even when the login then
        // fails.
        if (!remember)
            forgetPassword();

        dba::UserRecord user;
        if (!vrn_users::GetLoginUser(userName, user)) {
            platform::prompter().MsgBox(QStringLiteral("User Name not Found."),
                                        platform::Buttons::OK, platform::Icon::None, QString());
            return LoginOutcome::NotFound;
        }
        // The scan's system user holds no password and is no person: it never
        // signs in, whatever is typed and whatever its rights say.
        const bool systemUser = user.Name.compare(vrn_scan::SystemUserName, Qt::CaseInsensitive) == 0;
        if (systemUser || !passwordMatches(password, user.Password)) {
            platform::prompter().MsgBox(QStringLiteral("Invalid Password, try again!"),
                                        platform::Buttons::OK, platform::Icon::None,
                                        QStringLiteral("Login"));
            // A remembered password that no longer matches would otherwise be offered again at the
            // next start.
            forgetPassword();
            return LoginOutcome::WrongPassword;
        }
        // Tested after the password, so only someone who typed the right one learns that the
        // account is disabled.
        if (!user.uLogin) {
            platform::prompter().MsgBox(
                QStringLiteral("This User Account has been disabled.  Please contact your "
                               "Systems Administrator"),
                platform::Buttons::OK, platform::Icon::None, QString());
            return LoginOutcome::Disabled;
        }

        // The sign-in precedes the password prompt, so the prompt runs with the session and rights
        // in place; that is why a refused change has to be undone with signOut.
        signIn(user);
        QString working = password;
        if (user.ChangePW) {
            platform::prompter().MsgBox(
                QStringLiteral("You must change your password before you can log into V.O.R.N.  "
                               "Press OK to proceed."),
                platform::Buttons::OK, platform::Icon::None, QString());
            // An empty callback counts as a refused change.
            const std::optional<QString> changed = changePassword ? changePassword() : std::nullopt;
            if (!changed) {
                signOut();
                platform::Message(QStringLiteral("Your password has not been changed, so you "
                                                 "cannot log into V.O.R.N. yet."));
                return LoginOutcome::PasswordNotChanged;
            }
            // From here the new password counts: with "old1" typed and "new2" chosen, "new2" goes
            // into the keyring.
            working = *changed;
        }
        if (remember)
            rememberPassword(working);
        return LoginOutcome::SignedIn;
    } catch (const std::exception& e) {
        errorBox(QStringLiteral("cmdOK_Click"), QString::fromUtf8(e.what()));
        return LoginOutcome::Failed;
    }
}

const std::array<MenuRight, MenuRightsCount>& MenuRights()
{
    using F = vrn_users::AccessFlagsType;
    // The count must match the rows: too many do not compile, while too few leave null entries
    // that SetMenuRights would then use.
    static const std::array<MenuRight, MenuRightsCount> t{{
        {"mnu_pubqs", &F::uPublishQualitySystem},
        {"mnu_addprocess", &F::aQualityProcesses},
        {"mnuDatafrmQualityProcedures", &F::eQualityProcesses},
        {"mnu_delprocess", &F::dQualityProcesses},
        {"mnu_adddoc", &F::aQualityDocuments},
        {"mnu_editdoc", &F::eQualityDocuments},
        {"mnu_deldoc", &F::dQualityDocuments},
        {"mnu_audshed", &F::uAuditSchedule},
        {"mnu_audit", &F::aUnscheduledAudits},
        // Starting a scheduled audit is what the scheduled-audits right is for.
        {"mnu_edit_audit", &F::aScheduledAudits},
        {"mnu_applist", &F::uApprovalList},
        {"mnu_qstree", &F::uQualityTree},
        {"mnuToolsOptions", &F::uOptions},
        {"mnu_users", &F::uUserManagement},
    }};
    return t;
}

void SetMenuRightsTarget(MenuRightsTarget target) { menuTarget() = std::move(target); }

// Pairs each item with the flag its member pointer selects, hands the whole list to the target,
// then refreshes AllComplete. With no user name in the session, AllComplete becomes false without
// a user lookup.
void SetMenuRights()
{
    std::vector<std::pair<QString, bool>> items;
    items.reserve(MenuRightsCount);
    for (const MenuRight& m : MenuRights())
        items.emplace_back(QString::fromLatin1(m.item), vrn_users::AccessFlags.*(m.right));
    if (menuTarget()) {
        // A failing window must not stop the AllComplete update below.
        try {
            menuTarget()(items);
        } catch (const std::exception&) {
        }
    }
    dba::UserRecord user;
    Session.CurrentUserAllComplete =
        !Session.CurrentUserName.isEmpty() && vrn_users::GetLoginUser(Session.CurrentUserName, user)
        && user.AllComplete;
}

} // namespace vrn_main
