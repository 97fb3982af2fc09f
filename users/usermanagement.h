#pragma once
// Creating and deleting users: the checks and writes behind the commands of
// Tools > User Management, without their windows.
#include "data/user.h"

#include <QString>

namespace vrn_users {

// A fresh initial password of ten letters and digits (no look-alikes), for
// the administrator to hand over once.
QString RandomPassword();

// True when another user (any [ID] but exceptId) already has the login name,
// letter case ignored. A failed lookup counts as taken.
bool LoginNameTaken(const QString& name, qint32 exceptId = 0);

// The login of another user (any [ID] but exceptId) that equals `name` but
// for letter case (or wholly), the oldest first; empty when none. Throws
// platform::DbError when the users cannot be read.
QString CaseTwinOf(const QString& name, qint32 exceptId);
// Why a login with such a twin is not renamed.
QString CaseTwinText(const QString& name, const QString& twin);

// "User: <name> already exists!"
QString UserExistsMessage(const QString& name);

// Inserts a user with the given name, a random initial password (given back
// in *password) and the default rights or those of the user copySource
// (0: none); the new user must change the password at the first login
// whatever the source demanded. The new [ID]; 0 after a refusal (the name is
// empty or taken: its message is shown) or a failed insert.
qint32 CreateUser(const QString& name, qint32 copySource, QString* password);

// Why the user may not be deleted, shown to the administrator; empty when the
// deletion may go ahead. A check that cannot be made refuses the deletion.
QString DeleteUserProblem(const dba::UserRecord& user);

// Deletes the user's row by its [ID]; false (after "User could not be
// deleted.") when nothing was deleted.
bool RemoveUser(const dba::UserRecord& user);

// Writes the columns of the user's row that the user editor changed from
// `before`, the row as it read it; a changed login also goes to every row
// that names the user by it, in the same transaction. False, after a
// message, when nothing was written. Names, addresses and auditors are shown
// on the published pages.
bool StoreUser(const dba::UserRecord& before, const dba::UserRecord& user);
// The same, against the row as it is stored now.
bool StoreUser(const dba::UserRecord& user);

} // namespace vrn_users
