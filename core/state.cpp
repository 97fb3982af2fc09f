/*
 * Defines the shared state objects, and keeps Session and the data layer in step about who is
 * signed in.
 */
#include "core/state.h"
#include "data/dba.h"

namespace vrn_main {

SessionState Session;
CompanyState Company;
StartupState Startup;

void SignIn(const QString& loginName, const QString& fullName)
{
    Session.CurrentUserName = loginName;
    Session.CurrentUserFullName = fullName;
    dba::SetSignedInUser(loginName);
}

void SignOut()
{
    Session = {};
    dba::SetSignedInUser(QString());
}

} // namespace vrn_main
