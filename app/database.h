#pragma once
// Which database the program works on and how it is reached: the connection
// from the settings store, the ODBC data source "VORN", new databases made from
// the template, and the switch to another database file.
#include "platform/database.h"

#include <QDateTime>
#include <QString>

namespace vrn_main {


// The data source the program's connection string names by default, the
// driver it is written with, and the file name of every database.
QString DataSourceName();    // "VORN"
QString DataSourceDriver();  // "SQLite3" (libsqliteodbc)
QString DatabaseFileName();  // "VORN.MDB"
// The template every new database is copied from, in the program folder.
QString TemplateFile();

// Opens the shared connection from the settings store ("Database",
// "Connection", default "DSN=VORN"); true when it is open. A failure is silent;
// its cause is kept in Startup.DatabaseProblem for whoever tells the user.
bool InitialiseDB();
// Why the database did not open, for a user about to choose what to do next:
// "The database <file> is locked by another program." and what that means.
QString DatabaseProblemText(const platform::OpenProblem& problem);
// The same in one line for standard error, naming the data source, the file
// and the cause.
QString DatabaseProblemLine(const platform::OpenProblem& problem);
// "DBQ=" and the path of the open database file; "" (after an error box)
// when the connection names no file.
QString GetADODatabaseName();

// The installer's requests: add a user data source, configure, remove, add a
// system data source.
enum DsnRequest : qint32 { ODBC_ADD_DSN = 1, ODBC_CONFIG_DSN = 2, ODBC_REMOVE_DSN = 3, ODBC_ADD_SYS_DSN = 4 };
// Sets up a data source for a database file. An add request writes it to the
// list where it takes effect for this user: a data source of the user's own
// hides the machine's, and a user who may not write the machine's list gets
// one of the user's own. True only when the data source was written.
bool ConfigureDSN(const QString& dsn, const QString& driver, const QString& databaseFile,
                  qint32 request);

// Makes VORN.MDB in a folder from the template; an existing database is
// overwritten only after the user agrees, and is backed up first. The folder
// comes back cleaned of a trailing "/VORN.MDB" and "/".
bool CreateNewVORNDatabase(QString& folder);
// The backup's file name for a moment: day, month, hour and minute, ".mdb".
QString BackupFileName(const QDateTime& when);

// Closes the shared connection, points "VORN" at the file and reopens it.
// When it cannot be reopened the user is told and the program ends.
void ReconnectDatabase(const QString& databaseFile);
// File > Utilities > Change Database: connect to an existing database or make
// a new one, then tell the user to log back in and end the program.
void ChangeDatabase();

} // namespace vrn_main
