#pragma once
// The stored SQL reports: each report's page in the sqlreports folder and the
// "Special Reports" menu page that lists the published ones.
//
// A report is the user's own statement, so it runs on a connection of its own
// that is opened for reading only and runs nothing but one statement that
// reads; whatever it asks, the data stay as they were.
#include <QString>

namespace publish {

// Runs one report and writes its page (sqlreports/sql_<ID>.html); with `show`
// the page is then shown in the browser window. Every failure ends in one
// message box and no page.
void RunSQLReport(qint32 reportId, bool show);

// The statement as HTML (escaped), its keywords in bold and its main clauses
// on lines of their own.
QString FormatSQLAsHTML(const QString& statement);

// Writes the "Special Reports" menu page (documents/sqlmenu.html) and its
// frame page when at least one report is marked Publish, and then returns
// True; otherwise writes nothing and returns False.
bool CreateSQLMenu();

// Runs every report marked Publish; part of every publish run.
void PublishSQLReports();

// Why a report could not be run, in the words the user is shown, for the
// description the database gave.
QString SQLReportErrorText(const QString& description);

} // namespace publish
