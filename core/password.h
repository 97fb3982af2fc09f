#pragma once
// Login passwords are kept as a salted one-way hash of the upper-cased
// password, so that passwords match without regard to case and no stored
// value gives the password back.
#include <QString>

namespace vrn_main {

// The stored form of a password (Argon2id); empty when hashing failed.
QString HashPassword(const QString& password);
// True when the typed password matches the stored hash (case ignored).
bool VerifyPassword(const QString& typed, const QString& stored);

// Passwords that must be given back (the remembered login password under
// "User"/"Pwd", the database password under "Database"/"PWD") are kept in the
// desktop keyring under the name of their settings-store value, never in the
// store itself. Call RememberPassword only once the password has worked.
// An empty password forgets the entry. When no keyring can keep it, the user
// is told that it was not remembered, and the result is false.
bool RememberPassword(const QString& section, const QString& value, const QString& password);
// The remembered password; empty when none is kept or no keyring is available.
QString RecallPassword(const QString& section, const QString& value);

} // namespace vrn_main
