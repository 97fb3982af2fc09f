#pragma once
// The per-user settings store: application title, section and value name,
// every value a text. Kept in ~/.config/VORN/VORN.ini (XDG_CONFIG_HOME).
#include <QString>
#include <QStringList>

namespace platform {

QString GetSetting(const QString& appTitle, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// A store that cannot be written is no reason to stop: the user is told once
// (through the prompter), the value is kept for the rest of the run, and the
// program goes on. Throws std::runtime_error only for an empty section or name.
void SaveSetting(const QString& appTitle, const QString& section, const QString& key,
                 const QString& value);

// Checks the store before the program relies on it. A file that cannot be read
// is moved aside (<file>.unreadable-<date and time>) and a fresh one written;
// a store that cannot be written is reported. Each problem is told once, in
// plain words, through the prompter.
void CheckSettingsStore(const QString& appTitle);
// What the user has been told about the store in this run, in order.
QStringList SettingsStoreProblems();
// Forgets the problems told and the values kept in memory (a fresh run).
void ResetSettingsStore();

// Truth values as the store keeps them: "True"/"False" in any case, or a number.
// Sets *ok to false when the text is neither.
bool SettingToBool(const QString& text, bool* ok = nullptr);

} // namespace platform
