#pragma once
// The program's start: command line, start-up status, the database, and then
// either the publish run of "/p" or the login and the main window.
#include <QString>
#include <QStringList>
#include <functional>

namespace vrn_main {


// What the windows of the shell plug into the start. Main calls each one at
// its place in the sequence; a hook left empty takes the neutral road noted
// beside it. Every hook runs on the user-interface thread. The features' own
// steps (the page icons, the unattended publish run of "/p", the work after
// login, the flow-chart images) come from their registration (core/registry.h);
// "/p" without a registered publish run ends with a message on standard error
// and status 3. "/p" never runs the wizard: a database that does not open ends
// the run with its cause on standard error.
struct StartupHooks {
    // When the database did not open (interactive start only; the cause is in
    // Startup.DatabaseProblem): shows the first-run wizard modally. It
    // opens a database and loads Company.SysSettings, or ends the program itself (its
    // Exit). Return false when the program is to end. Empty: the program ends.
    std::function<bool()> runFirstRunWizard;
    // The login dialog, modal. True when a user signed in: Session.CurrentUserName and
    // the rights are set and the main window is loaded (not yet shown). False:
    // the program ends. Empty: the program ends.
    std::function<bool()> login;
    // The main window's caption and the user's name for its status bar. Empty: nothing.
    std::function<void(const QString& caption, const QString& userName)> titleMainWindow;
    // Shows the main window (not modally); Main then returns and the event loop
    // runs. Empty: the program ends.
    std::function<void()> showMainWindow;
};

// The exit statuses of a run that ends without the main window, besides 0
// (done) and the publish run's own failure status.
enum ExitStatus : int {
    ExitDatabaseNotOpened = 1, // the cause went to standard error
    ExitNoOutputFolder = 2,
    ExitNoPublishing = 3,
    ExitSettingsProblem = 4, // "/p" published, but the settings store could not be read or written
    ExitPublishedWithErrors = 5, // "/p" published, but pages, notices or reports are missing (named on standard error)
};

struct StartupOutcome {
    bool runEventLoop = false; // true: the main window is open, run the event loop
    int exitStatus = 0;        // otherwise: end with this status
};

// The start-up sequence. `arguments` is the whole command line, the program's
// own path first.
StartupOutcome Main(const QStringList& arguments, const StartupHooks& hooks);

// The switches of a command line: a whole argument after the program's path
// that equals "/p" or "/debug" in any case.
struct CommandSwitches {
    bool publish = false;
    bool debug = false;
};
CommandSwitches ParseCommandSwitches(const QStringList& arguments);
// Sets Startup.PublishOnStart and Startup.DebugMode; with "/debug" the debug log starts empty.
void GetCommandSwitches(const QStringList& arguments);

// The start-up status in the settings store (section "Installation").
void GetStatupStatusFromRegistery();
void SaveStartupStatusToRegistry();
// Makes the temporary folder; every failure is ignored.
void MakeTempFolder();
// Writes Company.SysSettings back to its row, when it was read from there at start-up.
void CheckDatabaseVersion();

// The program's version, "major.minor.revision".
QString ProgramVersion();
// "V.O.R.N. Professional - [" organisation "]".
QString MainWindowCaption(const QString& organisation);

// Ends the program at once: no window's closing steps run and nothing more is
// saved. Callers return right after it. Tests install a stand-in that records
// the end instead (SetProgramEnd returns the previous one).
void EndProgram(int status = 0);
using ProgramEnd = std::function<void(int)>;
ProgramEnd SetProgramEnd(ProgramEnd end);

} // namespace vrn_main
