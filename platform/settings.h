#pragma once
// The per-user settings store: application title, section and value name,
// every value a text. Kept in ~/.config/VORN/VORN.ini (XDG_CONFIG_HOME).
#include <QString>

namespace platform {

QString GetSetting(const QString& appTitle, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// Throws std::runtime_error when the store cannot be written.
void SaveSetting(const QString& appTitle, const QString& section, const QString& key,
                 const QString& value);

// Truth values as the store keeps them: "True"/"False" in any case, or a number.
// Sets *ok to false when the text is neither.
bool SettingToBool(const QString& text, bool* ok = nullptr);

} // namespace platform
