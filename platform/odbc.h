#pragma once
// The ODBC data sources of unixODBC (odbc.ini), read and written through its
// installer library.
#include <QString>

namespace platform {

struct DataSource {
    bool exists = false;
    QString name;
    QString driver;      // as odbc.ini names it ("SQLite3" or a library path)
    QString driverPath;  // the driver library, when odbcinst.ini knows the name
    QString database;    // the "Database" attribute: the database file
    bool isSqlite() const;
};

// Looks a data source up among the user's and the system's data sources.
DataSource LookupDataSource(const QString& dsn);

// The two lists of data sources: the user's own (~/.odbc.ini, or $ODBCINI)
// and the machine's ($ODBCSYSINI/odbc.ini, normally /etc/odbc.ini).
enum class DsnScope { User, System };

QString DataSourceFile(DsnScope scope);
// Looks a data source up in one list only; the user's list is read first by
// the driver manager, so a user data source hides a system one of the same name.
DataSource LookupDataSource(const QString& dsn, DsnScope scope);
// The list this user can write: the system list for root when its file can be
// written, otherwise the user's own.
DsnScope WritableScope();

// Writes (or re-points) a data source: the driver, the "Database" attribute
// and a description, replacing whatever the section held. False, with the
// installer's reason in *error, when the list could not be written.
bool WriteDataSource(const QString& dsn, const QString& driver, const QString& database,
                     const QString& description, DsnScope scope, QString* error = nullptr);
bool RemoveDataSource(const QString& dsn, DsnScope scope, QString* error = nullptr);

} // namespace platform
