#pragma once
// The per-user settings store: application title, section and value name,
// every value a text. Kept in ~/.config/VORN/VORN.ini (XDG_CONFIG_HOME).
// Users edit the file by hand: a write changes only the line of its own
// value (or adds it at the end of its section) and keeps every other byte.
// A value is the text after the first "=" of its line, without the blanks
// around it; one that is a whole double-quoted text with backslash escapes
// (\\, \", \n, \r, \t) is read without them. The program writes a value
// bare, unless bare it would read back otherwise. Section and value names
// are compared without regard to case; a byte-order mark before the first
// line reads as nothing. The file is read up to 8 MB, without waiting and
// only as a regular file: a FIFO, device, socket or folder in its place (or
// in its lock's, VORN.ini.lock) is told once, and the program goes on with
// its defaults.
#include <QString>
#include <QStringList>
#include <vector>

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

// A value the program reads by a fixed name; window placements take the
// window's name for the section ("Window_<name>").
struct SettingName {
    const char* section;
    const char* key;
};
// Every value the program reads or writes.
const std::vector<SettingName>& ProgramSettings();

// The text a value's line holds after its "=" for `value`, and the value a
// line's text reads as: what the file gets and gives.
QString SettingLineText(const QString& value);
QString SettingFromLineText(const QString& text);

} // namespace platform
