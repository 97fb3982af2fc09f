#pragma once
// Users of the test databases, beside the template's ADMIN (password "VORN",
// who must change it at the first login).
#include "data/user.h"

#include <QString>

namespace testsupport {

// A user who may log in, with a hashed password and no other right.
dba::UserRecord LoginUser(const QString& name, const QString& password, const QString& fullName = {});
// Inserts the user into the shared connection's database; its new [ID].
qint32 AddUser(dba::UserRecord user);
// The users the login tests share: "O'Brien" ("Pat O'Brien", password
// "Secret", may log in, with the options right, AllComplete, the right to add
// unscheduled audits and to edit links) and "jo" (password "pw", login
// disabled, with the options right).
void AddLoginUsers();
// The user's [ChangePW]: whether the next login must change the password.
bool MustChangePassword(const QString& name);

} // namespace testsupport
