#pragma once
// Secrets that must be given back (the remembered login password, the
// database password) live in the desktop keyring, never in the settings store.
#include <QString>

namespace platform {

// The keyring entry that stands for a value of the settings store
// ("User", "Pwd" -> "User/Pwd"), under the service "VORN".
QString SecretKey(const QString& section, const QString& value);

// False (with the reason in plain words in *error, such as "no keyring
// (desktop secret service) is running") when no keyring is available or it refused.
bool StoreSecret(const QString& key, const QString& value, QString* error = nullptr);
// False when there is no such secret or no keyring; `value` is then empty.
bool ReadSecret(const QString& key, QString& value);
bool DeleteSecret(const QString& key);

} // namespace platform
