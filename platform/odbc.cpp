/*
 * Reads, writes and removes unixODBC data sources through the installer library's profile calls.
 * Which list such a call reaches depends on a config mode kept inside the library, so each
 * operation sets the mode, makes its calls and puts back ODBC_BOTH_DSN. A write first checks its
 * values and makes sure the list's file exists, then fills the section and looks it up again.
 * Writing and removing both report success from that second look, not from the installer's word
 * alone.
 */
#include "platform/odbc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <odbcinst.h>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// A missing section or key gives the empty default, so a caller cannot tell it from an empty
// value. The buffer holds 2047 bytes and the terminator; a longer value comes back cut.
QString profileString(const QString& section, const char* key, const char* file)
{
    char buf[2048] = {0};
    const QByteArray sec = section.toLocal8Bit();
    SQLGetPrivateProfileString(sec.constData(), key, "", buf, sizeof buf, file);
    return QString::fromLocal8Bit(buf).trimmed();
}

DataSource lookup(const QString& dsn, UWORD mode)
{
    DataSource ds;
    ds.name = dsn;
    if (dsn.trimmed().isEmpty())
        return ds;
    // The mode must be set before the odbc.ini reads, as it decides whose list they search.
    SQLSetConfigMode(mode);
    ds.driver = profileString(dsn, "Driver", "odbc.ini");
    ds.database = profileString(dsn, "Database", "odbc.ini");
    SQLSetConfigMode(ODBC_BOTH_DSN);
    // The Driver entry decides: a section without one counts as no data source, even if it names a
    // database.
    ds.exists = !ds.driver.isEmpty();
    // The driver's name is itself a section of odbcinst.ini: "SQLite3" is looked up as [SQLite3].
    // Where there is no such section, driverPath stays empty.
    if (ds.exists)
        ds.driverPath = profileString(ds.driver, "Driver", "odbcinst.ini");
    return ds;
}

UWORD modeOf(DsnScope scope) { return scope == DsnScope::User ? ODBC_USER_DSN : ODBC_SYSTEM_DSN; }

// Reads the first entry of the installer's error list. Callers take it before their next installer
// call, which may clear the list.
QString installerError()
{
    DWORD code = 0;
    char msg[SQL_MAX_MESSAGE_LENGTH] = {0};
    WORD len = 0;
    const SQLRETURN rc = SQLInstallerError(1, &code, msg, sizeof msg, &len);
    if ((rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && msg[0])
        return QString::fromLocal8Bit(msg);
    return QStringLiteral("The ODBC installer could not write the data source.");
}

// A data source name the installer keeps as one entry (at most 32 characters,
// none of the characters that ODBC reserves).
bool validName(const QString& dsn)
{
    if (dsn.trimmed().isEmpty() || dsn.size() > 32)
        return false;
    // Brackets and control characters would break the [name] line that starts a section.
    for (const QChar c : dsn)
        if (QStringLiteral("[]{}(),;?*=!@\\").contains(c) || c.unicode() < 32)
            return false;
    return true;
}

} // namespace

// Either text is enough: a driver named "Local" whose library is libsqlite3odbc.so counts, and so
// does a library path given directly as the driver.
bool DataSource::isSqlite() const
{
    return driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive)
           || driverPath.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

DataSource LookupDataSource(const QString& dsn) { return lookup(dsn, ODBC_BOTH_DSN); }

DataSource LookupDataSource(const QString& dsn, DsnScope scope) { return lookup(dsn, modeOf(scope)); }

QString DataSourceFile(DsnScope scope)
{
    if (scope == DsnScope::User) {
        const QString env = qEnvironmentVariable("ODBCINI");
        if (!env.isEmpty())
            return env;
        // unixODBC finds the user's list in the home folder of the account, not $HOME.
        const struct passwd* pw = getpwuid(getuid());
        // An account without a password entry falls back to Qt's home folder.
        const QString home = pw && pw->pw_dir ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath();
        return home + QStringLiteral("/.odbc.ini");
    }
    const QString env = qEnvironmentVariable("ODBCSYSINI");
    // ODBCSYSINI names a folder while ODBCINI names a whole file: /opt/odbc here gives
    // /opt/odbc/odbc.ini.
    return (env.isEmpty() ? QStringLiteral("/etc") : env) + QStringLiteral("/odbc.ini");
}

DsnScope WritableScope()
{
    if (geteuid() != 0)
        return DsnScope::User;
    const QFileInfo file(DataSourceFile(DsnScope::System));
    // A file not there yet is judged by its folder, where WriteDataSource would create it.
    const bool writable = file.exists() ? file.isWritable() : QFileInfo(file.absolutePath()).isWritable();
    return writable ? DsnScope::System : DsnScope::User;
}

bool WriteDataSource(const QString& dsn, const QString& driver, const QString& database,
                     const QString& description, DsnScope scope, QString* error)
{
    if (!validName(dsn) || driver.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Invalid data source name or driver.");
        return false;
    }
    // Attribute values end at a line break in the file; refuse one rather than
    // write a second entry.
    for (const QString* v : {&driver, &database, &description})
        if (v->contains(QLatin1Char('\n')) || v->contains(QLatin1Char('\r'))) {
            if (error)
                *error = QStringLiteral("A data source attribute may not hold a line break.");
            return false;
        }
    // The installer writes into an existing file only.
    const QString file = DataSourceFile(scope);
    // Append mode keeps the contents should another program create the file after the check. The
    // file is closed at the end of this block, before the installer writes to it.
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile create(file);
        if (!create.open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (error)
                *error = QStringLiteral("%1 cannot be created: %2").arg(file, create.errorString());
            return false;
        }
    }
    const QByteArray name = dsn.toLocal8Bit();
    const QByteArray drv = driver.toLocal8Bit();
    const QByteArray db = database.toLocal8Bit();
    const QByteArray desc = description.toLocal8Bit();
    SQLSetConfigMode(modeOf(scope));
    // Writing the entry anew replaces every attribute it held before.
    bool ok = SQLWriteDSNToIni(name.constData(), drv.constData());
    // The first failure skips the remaining writes; what was already written stays in the file.
    ok = ok && SQLWritePrivateProfileString(name.constData(), "Database", db.constData(), "odbc.ini");
    ok = ok && SQLWritePrivateProfileString(name.constData(), "Description", desc.constData(), "odbc.ini");
    const QString reason = ok ? QString() : installerError();
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (ok) {
        // Only what can be read back counts as written.
        const DataSource back = LookupDataSource(dsn, scope);
        // The lookup trims what it reads, so the trimmed arguments are compared: " /a/b.db" comes
        // back as "/a/b.db". The description is not compared.
        ok = back.exists && back.driver == driver.trimmed() && back.database == database.trimmed();
        if (!ok && error)
            *error = QStringLiteral("The data source could not be read back from %1.")
                         .arg(DataSourceFile(scope));
    } else if (error) {
        *error = reason;
    }
    return ok;
}

bool RemoveDataSource(const QString& dsn, DsnScope scope, QString* error)
{
    if (!validName(dsn)) {
        if (error)
            *error = QStringLiteral("Invalid data source name.");
        return false;
    }
    // Without a file there is no entry to remove, which counts as success.
    if (!QFileInfo::exists(DataSourceFile(scope)))
        return true;
    const QByteArray name = dsn.toLocal8Bit();
    SQLSetConfigMode(modeOf(scope));
    // Removing the section through the profile writer also drops the
    // installer's cache of the file, which SQLRemoveDSNFromIni leaves stale.
    const bool ok = SQLWritePrivateProfileString(name.constData(), nullptr, nullptr, "odbc.ini");
    const QString reason = ok ? QString() : installerError();
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (!ok && error)
        *error = reason;
    // An entry that can still be looked up in this list makes the removal a failure, though *error
    // is then left as it was.
    return ok && !LookupDataSource(dsn, scope).exists;
}

} // namespace platform
