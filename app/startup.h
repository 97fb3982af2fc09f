#pragma once
// The program's start: command line, start-up status, the database, and then
// either the publish run of "/p" or the login and the main window.
#include <QString>
#include <QStringList>
#include <functional>

namespace vrn_main {

// Which set-up steps the first-run wizard has completed ("Installation" in the
// settings store). DatabaseOK is overwritten by the outcome of opening the database.
extern bool CompanySettingsOK;
extern bool DatabaseOK;
extern bool PublishOK;
// True once SysSettings holds the settings row as read from the database at
// start-up; only then does CheckDatabaseVersion write it back.
extern bool SysSettingsLoaded;

// What later parts of the program plug into the start. Main calls each one at
// its place in the sequence; a hook left empty takes the neutral road noted
// beside it. Every hook runs on the user-interface thread.
struct StartupHooks {
    // When the database did not open: shows the first-run wizard modally. It
    // opens a database and loads SysSettings, or ends the program itself (its
    // Exit). Return false when the program is to end. Empty: the program ends.
    std::function<bool()> runFirstRunWizard;
    // Before the publish run or the login: the status-icon paths of the published pages and
    // the page refresh (HTML_Init). Empty: nothing.
    std::function<void()> initPublishing;
    // "/p": publishes every section, with notices and without questions, into
    // the progress window, unloads it and returns the exit status (0 when every
    // page was written). Runs only when the output folder exists. Empty: the
    // run ends with a message on standard error and status 3.
    std::function<int()> publishAll;
    // The login dialog, modal. True when a user signed in: CurrentUserName and
    // the rights are set and the main window is loaded (not yet shown). False:
    // the program ends. Empty: the program ends.
    std::function<bool()> login;
    // Right after a successful login: the mail transports forget any mail
    // client (OutlookReady := False). Empty: nothing.
    std::function<void()> afterLogin;
    // The main window's caption and the user's name for its status bar. Empty: nothing.
    std::function<void(const QString& caption, const QString& userName)> titleMainWindow;
    // The image tags of the flow-chart cells. Empty: nothing.
    std::function<void()> initFlowChartImages;
    // Shows the main window (not modally); Main then returns and the event loop
    // runs. Empty: the program ends.
    std::function<void()> showMainWindow;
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
// Sets PublishOnStart and DebugMode; with "/debug" the debug log starts empty.
void GetCommandSwitches(const QStringList& arguments);

// The start-up status in the settings store (section "Installation").
void GetStatupStatusFromRegistery();
void SaveStartupStatusToRegistry();
// Makes the temporary folder; every failure is ignored.
void MakeTempFolder();
// Writes SysSettings back to its row, when it was read from there at start-up.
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
