#include "platform/odbc.h"

#include <odbcinst.h>

namespace platform {

namespace {
QString profileString(const QString& section, const char* key, const char* file)
{
    char buf[2048] = {0};
    const QByteArray sec = section.toLocal8Bit();
    SQLGetPrivateProfileString(sec.constData(), key, "", buf, sizeof buf, file);
    return QString::fromLocal8Bit(buf).trimmed();
}
} // namespace

bool DataSource::isSqlite() const
{
    return driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive)
           || driverPath.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

DataSource LookupDataSource(const QString& dsn)
{
    DataSource ds;
    ds.name = dsn;
    if (dsn.trimmed().isEmpty())
        return ds;
    SQLSetConfigMode(ODBC_BOTH_DSN);
    ds.driver = profileString(dsn, "Driver", "odbc.ini");
    ds.database = profileString(dsn, "Database", "odbc.ini");
    ds.exists = !ds.driver.isEmpty();
    if (ds.exists)
        ds.driverPath = profileString(ds.driver, "Driver", "odbcinst.ini");
    return ds;
}

} // namespace platform
