#pragma once
// Where the site and the database may lie. Everything in the output folder is
// served to all staff, and the database holds every user's password hash and
// every unpublished draft: neither may lie in the other's place.
#include <QString>

namespace vrn_main {

enum class SiteOverlap {
    None,
    DatabaseInSite,       // the database file lies in the output folder or below it
    SiteInDatabaseFolder, // the output folder lies below the database's folder
};

// How `siteFolder` and `databaseFile` lie to each other, compared as the
// files they name (links resolved; a part not made yet taken as written
// below the part that exists). Either one empty: None.
SiteOverlap SiteOverlapOf(const QString& siteFolder, const QString& databaseFile);

// Why `siteFolder` and `databaseFile` cannot go together, in plain words for
// the user; empty when they can.
QString SiteOverlapProblem(const QString& siteFolder, const QString& databaseFile);

// What a user whose site and database already overlap does about it.
QString SiteOverlapRepair();

// The file of the database in use; empty when none is open or the data
// source names no file (a database server serves no page).
QString DatabaseFileInUse();

// Why `folder` cannot become the output folder beside the database in use,
// with what to choose instead; empty when it can.
QString OutputFolderChoiceProblem(const QString& folder);

// SiteOverlapProblem for the output folder set and the database in use,
// followed by the repair; empty when they do not overlap.
QString OutputFolderOverlap();

// The same, only where the database lies in the output folder, so that a
// run would serve it; empty otherwise.
QString DatabaseServedProblem();

} // namespace vrn_main
