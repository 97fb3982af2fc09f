/*
 * Makes user records and stores them through the program's own data layer, so that tests can log
 * in as known users.
 */
#include "users.h"

#include "core/password.h"
#include "data/dba.h"

#include <stdexcept>

namespace testsupport {

dba::UserRecord LoginUser(const QString& name, const QString& password, const QString& fullName)
{
    dba::UserRecord u;
    u.Name = name;
    u.FullName = fullName;
    u.Password = vrn_main::HashPassword(password);
    u.uLogin = true;
    return u;
}

qint32 AddUser(dba::UserRecord user)
{
    const qint32 id = dba::InsertUser(user, true);
    // An id of 0 or less means the insert failed; throwing stops the test at its fixture.
    if (id <= 0)
        throw std::runtime_error("the test user could not be inserted");
    return id;
}

void AddLoginUsers()
{
    dba::UserRecord pat = LoginUser(QStringLiteral("O'Brien"), QStringLiteral("Secret"), QStringLiteral("Pat O'Brien"));
    pat.AllComplete = true;
    pat.uOptions = true;
    pat.aUnscheduledAudits = true;
    pat.eLinks = true;
    AddUser(pat);

    dba::UserRecord jo = LoginUser(QStringLiteral("jo"), QStringLiteral("pw"));
    // LoginUser turned this on; jo is the user without it, beside O'Brien who has it.
    jo.uLogin = false;
    jo.uOptions = true;
    AddUser(jo);
}

bool MustChangePassword(const QString& name)
{
    dba::UserRecord u;
    // The name goes through SQLQuote because it may hold an apostrophe, as O'Brien does.
    dba::GetUser(u, QStringLiteral("Name='") + dba::SQLQuote(name) + QLatin1Char('\''));
    return u.ChangePW;
}

} // namespace testsupport
