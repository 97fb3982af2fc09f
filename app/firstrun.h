#pragma once
// The steps of the first-run wizard that need no window: making or choosing
// the database, the output folder and the company details. Each step updates
// the start-up flags (app/startup.h) and Company.SysSettings as it goes.
#include "data/systemsettings.h"

#include <QString>

namespace vrn_main {

// The company details the wizard asks for; the first four are required.
struct CompanyDetails {
    QString Contact;
    QString CompanyName;
    QString Address;
    QString EmailAddress;
    QString TelephoneNumber;
    QString FaxNumber;
};
CompanyDetails CompanyDetailsOf(const dba::SystemSettingsRecord& settings);
void ApplyCompanyDetails(const CompanyDetails& details, dba::SystemSettingsRecord& settings);
// True when every required detail holds some text (blanks count as text).
bool CompanyDetailsComplete(const CompanyDetails& details);

// The database file in a folder, and whether it is there.
QString DatabaseFileIn(const QString& folder);
bool DatabaseFileFound(const QString& folder);

enum class DatabaseStep {
    Opened,       // the database is open and Company.SysSettings loaded; Startup.DatabaseOK is true
    NotMade,      // no new database was made (declined, or the copy failed)
    NoDataSource, // the data source could not be set up
    NotOpened     // the database did not open; the user has been told
};

// A new database from the template in `folder`, the data source "VORN"
// pointed at it, opened, and Company.SysSettings loaded.
DatabaseStep CreateDatabaseIn(const QString& folder);
// The data source "VORN" pointed at the database in `folder`, opened, and
// Company.SysSettings loaded.
DatabaseStep ConnectDatabaseIn(const QString& folder);

// The saves of the wizard's pages change Company.SysSettings and the status
// flags only once the settings row is stored: false, after the box that says
// why, leaves memory and database as they were and the page as typed.
// Stores the output folder in the settings row (as given) and sets Startup.PublishOK.
bool SaveNewPublishSettings(const QString& path);
// The output folder step: the folder stored, seeded with the site skeleton
// when it has no home page, and every section flagged for publishing. A
// folder that the database in use lies in, or that lies in the database's
// folder, is refused with a box that says why.
bool SetPublishFolder(const QString& folder);

// The folders the wizard proposes, each of its own beside the other: the
// database's "VORN" in the home folder, the site's "Quality System" in the
// user's documents folder (the home folder where there is none). Neither is
// made until it is taken.
QString ProposedDatabaseFolder();
QString ProposedSiteFolder();

// Writes the company details into the settings row and sets Startup.CompanySettingsOK.
bool SaveCompanyDetails(const CompanyDetails& details);

} // namespace vrn_main
