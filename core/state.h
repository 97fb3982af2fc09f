#pragma once
// The state of one run of the program, gathered into named objects: who is
// signed in, the company's settings row, and how the program was started.
// Each object is a plain struct with its defaults in place, so a test starts
// afresh by assigning `{}` (app/state.h resets every layer's state at once).
#include "data/systemsettings.h"
#include "platform/database.h"

#include <QString>
#include <QStringList>

namespace vrn_main {

// The signed-in user; empty before login and in a "/p" run.
struct SessionState {
    QString CurrentUserName;
    QString CurrentUserFullName;
    // The user's "AllComplete" choice of the completion list.
    bool CurrentUserAllComplete = false;
};
extern SessionState Session;
// Sets the signed-in user, whose login name every insert then stamps into its
// row; SignOut clears it.
void SignIn(const QString& loginName, const QString& fullName);
void SignOut();

// The settings row [ID] 1 and what start-up copies out of it.
struct CompanyState {
    dba::SystemSettingsRecord SysSettings;
    // True once SysSettings holds the row as read from the database at
    // start-up; only then is it written back.
    bool SysSettingsLoaded = false;
    QString OrganisationName;
    bool IncludeDraftItems = false;
    bool InternetEnabled = false;
    qint16 DefaultAuditFrequency = 0;
};
extern CompanyState Company;

// How the program was started and what the first-run wizard has completed.
struct StartupState {
    // The command line asked for a publish run ("/p").
    bool PublishOnStart = false;
    // The question about an unsupported short-date pattern was met in this run.
    bool DateFormatAsked = false;
    // "/debug": every event is logged.
    bool DebugMode = false;
    // Every event logged while DebugMode is on: message, " | ", source.
    QStringList DebugLogList;
    // Which set-up steps the first-run wizard has completed ("Installation" in
    // the settings store). DatabaseOK is overwritten by the outcome of opening
    // the database.
    bool CompanySettingsOK = false;
    bool DatabaseOK = false;
    bool PublishOK = false;
    // The connection string and password the database was opened with.
    QString DatabaseConnectionString;
    QString DatabasePassword;
    // Why the last attempt to open the database failed (kind None when it opened).
    platform::OpenProblem DatabaseProblem;
};
extern StartupState Startup;

} // namespace vrn_main
