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

} // namespace vrn_main
