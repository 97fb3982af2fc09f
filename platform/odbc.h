#pragma once
// The ODBC data sources of unixODBC (odbc.ini), read through its installer library.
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

} // namespace platform
