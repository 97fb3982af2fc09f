#include "users/usermanagement.h"

#include "core/password.h"
#include "platform/prompter.h"
#include "users/rights.h"
#include "core/changes.h"
#include "data/engine.h"
#include "data/transaction.h"
#include "platform/database.h"

#include <QRandomGenerator>

#include <optional>

namespace vrn_users {

QString RandomPassword()
{
    // No 0/O, 1/I/L: the password is read off the screen and typed in again.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 10; ++i)
        password += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return password;
}

bool LoginNameTaken(const QString& name, qint32 exceptId)
{
    if (!dba::DBAConnection)
        return true;
    try {
        // The program's connection compares texts without regard to case.
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) AS [n] FROM [User] WHERE [Name]='%1' AND [ID]<>%2")
                .arg(dba::SQLQuote(name), QString::number(exceptId)));
        return rs->Value(QStringLiteral("n")).toLongLong() > 0;
    } catch (const platform::DbError& e) {
        dba::ShowDbError(e.description());
        return true;
    }
}

QString CaseTwinOf(const QString& name, qint32 exceptId)
{
    if (!dba::DBAConnection)
        throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT [Name] FROM [User] WHERE [Name]='%1' AND [ID]<>%2 ORDER BY [ID]")
            .arg(dba::SQLQuote(name), QString::number(exceptId)));
    return rs->Eof() ? QString() : dba::NullToStr(rs->Value(QStringLiteral("Name")));
}

QString CaseTwinText(const QString& name, const QString& twin)
{
    return QStringLiteral("The login %1 cannot be renamed: the login %2 is the same but for letter case, and the "
                          "rows that name either login cannot be told apart. Delete one of the two users first.")
        .arg(name, twin);
}

QString UserExistsMessage(const QString& name)
{
    return QStringLiteral("User: ") + name + QStringLiteral(" already exists!");
}

qint32 CreateUser(const QString& name, qint32 copySource, QString* password)
{
    if (name.isEmpty()) {
        platform::prompter().MsgBox(QStringLiteral("Please enter a name!"), platform::Buttons::OK,
                                    platform::Icon::Information);
        return 0;
    }
    if (LoginNameTaken(name)) {
        platform::prompter().MsgBox(UserExistsMessage(name), platform::Buttons::OK,
                                    platform::Icon::Information);
        return 0;
    }
    const QString initial = RandomPassword();
    dba::UserRecord user;
    user.Name = name;
    user.Password = vrn_main::HashPassword(initial);
    if (user.Password.isEmpty())
        return 0;
    GetDefaultUserRights(user, copySource > 0 ? copySource : -1);
    // An initial password is known to the administrator: the user replaces it.
    user.ChangePW = true;
    const qint32 id = dba::InsertUser(user, true);
    if (id > 0 && password)
        *password = initial;
    return id;
}

QString DeleteUserProblem(const dba::UserRecord& user)
{
    if (user.uUserManagement)
        return QStringLiteral("You cannot delete this user because this user has 'User Management' "
                              "access.  If you need to remove this user, ensure that another user has "
                              "this level of access before demoting and deleteing this user.");
    const QString outstanding = QStringLiteral("This person could not be deleted as they have outstanding issues.");
    try {
        if (!dba::DBAConnection)
            throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) AS [n] FROM [Actions] WHERE [UserID] = '%1'")
                .arg(dba::SQLQuote(user.Name)));
        if (rs->Value(QStringLiteral("n")).toLongLong() > 0)
            return outstanding;
    } catch (const platform::DbError& e) {
        return QStringLiteral("The user could not be checked and was not deleted: ") + e.description();
    }
    return QString();
}

bool RemoveUser(const dba::UserRecord& user)
{
    if (dba::DeleteUser(user.ID) == 0) {
        platform::Message(QStringLiteral("User could not be deleted."));
        return false;
    }
    return true;
}

namespace {
// The columns besides [User].[Name] that name a person by login: who made each
// row, and the people a row is about. A meeting's chair is text that holds the
// login where it was chosen from the users' list (the meeting wizard) and a
// full name elsewhere: only the login is renamed.
struct LoginColumn {
    const char* table;
    const char* column;
};
constexpr LoginColumn loginColumns[] = {
    {"Actions", "UserID"},          {"Actions", "Person Actioned"},     {"Meeting", "UserID"},
    {"Meeting", "Chair Person"},
    {"Agenda", "UserID"},           {"Agenda", "Contributor"},          {"Attendees", "UserID"},
    {"Attendees", "Name"},          {"Audit", "UserID"},                {"Audit", "Auditor"},
    {"Audit Issues", "UserID"},     {"Audit Checklist", "UserID"},      {"Quality Procedures", "UserID"},
    {"Quality Procedures", "CreationAuthor"}, {"Documents", "UserID"},  {"Documents", "User Edited"},
    {"Flow Chart", "UserID"},       {"Forms", "UserID"},                {"Groups", "UserID"},
    {"Links", "UserID"},            {"Ownership", "UserID"},            {"Ownership", "User"},
    {"Updates", "UserID"},          {"Training", "UserID"},             {"Training", "User"},
    {"Training", "Completed By"},   {"Notification Log", "UserID"},     {"Notification Log", "Recipient"},
    {"Purpose", "UserID"},          {"Purpose Item", "UserID"},         {"System Settings", "UserID"},
    {"SQLReports", "UserID"},       {"User", "UserID"},                 {"User", "EscalationUser"},
};
} // namespace

bool StoreUser(const dba::UserRecord& before, const dba::UserRecord& user)
{
    // A new login goes to every row that names the user, with the user's own
    // row: all of them or none. Logins are compared without regard to case,
    // as the columns do. The row is judged in the same transaction: a
    // question of whose value to keep is asked with the database free, and
    // asked again where the column changed again while it was shown.
    bool unchanged = false;
    bool renamed = false;
    const QString error = dba::WriteInOneTransaction([&](platform::Connection& c) {
        renamed = false;
        const QString write = dba::UpdateChangedText(dba::UserTable(), before, user);
        unchanged = write.isEmpty();
        if (unchanged)
            return;
        // The login as stored now: another user may have renamed it meanwhile,
        // and their rows went with it.
        const auto loginOf = [&c, id = before.ID]() -> std::optional<QString> {
            const dba::RecordsetPtr r =
                c.OpenRecordset(QStringLiteral("SELECT [Name] FROM [User] WHERE [ID] = %1").arg(id));
            if (r->Eof())
                return std::nullopt;
            return r->Value(QStringLiteral("Name")).toString();
        };
        const std::optional<QString> was = loginOf();
        if (!was || c.Execute(write) != 1)
            throw platform::DbError(QString(dba::RowGoneText));
        // Where the user kept another writer's login, the rows keep theirs.
        const QString now = loginOf().value_or(*was);
        if (now == *was)
            return;
        // Under the write lock: a login another user has too, letter case
        // aside, names that user's rows as well, which must not move.
        if (const QString twin = CaseTwinOf(*was, before.ID); !twin.isEmpty())
            throw platform::DbError(CaseTwinText(*was, twin));
        renamed = true;
        for (const LoginColumn& l : loginColumns)
            c.Execute(QStringLiteral("UPDATE [%1] SET [%2] = '%3' WHERE [%2] = '%4'")
                          .arg(QLatin1String(l.table), QLatin1String(l.column), dba::SQLQuote(now),
                               dba::SQLQuote(*was)));
    });
    if (error == dba::RowGoneText || error == dba::SaveCancelledText) {
        // Deleted meanwhile, or the user kept what the window shows.
        dba::ShowDbError(error);
        return false;
    }
    if (!error.isEmpty()) {
        platform::Message(QStringLiteral("The user could not be saved; nothing has been changed.\r\n") + error);
        return false;
    }
    if (unchanged)
        return true;
    // Pages that show a login without reading the users' rows are due too.
    if (renamed)
        vrn_main::NoteChange(vrn_main::Change::LoginRenamed);
    return true;
}

bool StoreUser(const dba::UserRecord& user)
{
    dba::UserRecord stored;
    stored.ID = user.ID;
    return dba::GetUser(stored) && StoreUser(stored, user);
}

} // namespace vrn_users
