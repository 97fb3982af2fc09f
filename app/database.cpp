/*
 * Opens, creates and switches the database the program works on. InitialiseDB reads the connection
 * text from the settings store, opens the shared connection and leaves the cause of a failed open
 * in Startup, which the two text functions put into words. CreateNewVORNDatabase only makes the
 * file and ConfigureDSN only points a data source at one; ReconnectDatabase joins the second step
 * with a reopen. ChangeDatabase drives them in the order the work needs: file, data source,
 * connection, end of program.
 */
#include "app/database.h"
#include "core/helpers.h"
#include "core/password.h"
#include "app/startup.h"
#include "data/dba.h"
#include "platform/odbc.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace vrn_main {


namespace {

const QString crlf = QStringLiteral("\r\n");

// A failure of a file step, with the number and text that its box shows.
struct FileError {
    // Goes unchanged to ShowShortErrorBox in the catch of CreateNewVORNDatabase.
    qint32 number;
    QString description;
};

// Checks both ends before copying so that a missing source (53) and a missing target folder (76)
// get messages of their own; whatever else stops the copy ends as 75. Failures are thrown, not
// returned, so a caller has to catch FileError.
void copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.exists())
        throw FileError{53, QStringLiteral("File not found: ") + from};
    if (!QFileInfo(QFileInfo(to).absolutePath()).isDir())
        throw FileError{76, QStringLiteral("Path not found: ") + QFileInfo(to).absolutePath()};
    // QFile::copy does not overwrite: it fails when the target exists. Callers therefore pass a
    // name they have found free or have cleared.
    if (!source.copy(to))
        throw FileError{75, QStringLiteral("Path/File access error: ") + source.errorString()};
    // The template may come from a read-only program folder; the copy is the user's.
    QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

QString DataSourceName() { return QStringLiteral("VORN"); }
QString DataSourceDriver() { return QStringLiteral("SQLite3"); }
QString DatabaseFileName() { return QStringLiteral("VORN.MDB"); }
QString TemplateFile() { return ProgramFolder() + QStringLiteral("/VORN.STR"); }

// True needs both the open and the saving of the LiteDB setting to succeed. The values in Startup
// are replaced on each call, so after a failed open they describe the failed attempt.
bool InitialiseDB()
{
    const QString title = platform::AppTitle();
    Startup.DatabasePassword = RecallPassword(QStringLiteral("Database"), QStringLiteral("PWD"));
    Startup.DatabaseConnectionString = platform::GetSetting(title, QStringLiteral("Database"),
                                                    QStringLiteral("Connection"),
                                                    QStringLiteral("DSN=VORN"));
    // Cleared before the attempt so that the cause of an earlier failure does not outlive a
    // successful reopen.
    Startup.DatabaseProblem = {};
    if (!dba::OpenConnection(Startup.DatabaseConnectionString, Startup.DatabasePassword)) {
        // The shared pointer may be null after a failed open, and then there is no recorded cause
        // to fetch.
        if (dba::DBAConnection)
            Startup.DatabaseProblem = dba::DBAConnection->LastOpenProblem();
        // A failure must not stay recorded as None: DatabaseProblemText returns an empty text for
        // that kind, and the user would see no reason.
        if (Startup.DatabaseProblem.kind == platform::OpenProblem::None)
            Startup.DatabaseProblem.kind = platform::OpenProblem::Other;
        return false;
    }
    try {
        // Has to follow the open, because GetADODatabaseName reads the file from the open
        // connection.
        platform::SaveSetting(title, QStringLiteral("Database"), QStringLiteral("LiteDB"),
                              GetADODatabaseName());
    } catch (const std::exception& e) {
        // Unlike a failed open, a failed save is reported here, and Startup.DatabaseProblem stays
        // empty.
        ShowErrorBox(QStringLiteral("InitialiseDB"), QStringLiteral("Module VRN_Main"), 5,
                     QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

namespace {

QString quotedFile(const platform::OpenProblem& p)
{
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(p.file));
}

// The cause alone, as it ends a sentence about the database.
QString cause(const platform::OpenProblem& p)
{
    using platform::OpenProblem;
    switch (p.kind) {
    case OpenProblem::None: return QStringLiteral("it opened");
    case OpenProblem::NoDataSource:
        return QStringLiteral("the data source \"%1\" does not exist").arg(p.dataSource);
    case OpenProblem::NoFile:
        return QStringLiteral("the data source \"%1\" names no database file").arg(p.dataSource);
    case OpenProblem::NotFound: return QStringLiteral("the database file was not found");
    case OpenProblem::NotReadable: return QStringLiteral("the database file may not be read");
    case OpenProblem::NotVornDatabase:
        // The size is read from the disk when the text is made, not taken from the recorded
        // problem.
        return QFileInfo(p.file).size() == 0 ? QStringLiteral("the file is empty: it is not a VORN database")
                                             : QStringLiteral("the file is not a VORN database");
    case OpenProblem::Damaged: return QStringLiteral("the database is damaged (%1)").arg(p.detail);
    case OpenProblem::Locked: return QStringLiteral("the database is locked by another program");
    case OpenProblem::Other: break;
    }
    return p.detail;
}

} // namespace

QString DatabaseProblemText(const platform::OpenProblem& p)
{
    using platform::OpenProblem;
    const QString file = quotedFile(p);
    // Added to the kinds where a file may still hold data, and to Other, where nothing is known.
    // The data source kinds and NotFound go without it, since they have no file to lose.
    const QString keep = QStringLiteral("\n\nYour data may still be in it: create a new database only if you "
                                        "mean to start again.");
    switch (p.kind) {
    case OpenProblem::None: return {};
    case OpenProblem::NoDataSource:
    case OpenProblem::NoFile:
        // For a missing data source VORN this reads: No database has been set up yet: the data
        // source "VORN" does not exist.
        return QStringLiteral("No database has been set up yet: %1.").arg(cause(p));
    case OpenProblem::NotFound:
        return QStringLiteral("The database %1 was not found.").arg(file);
    case OpenProblem::NotReadable:
        return QStringLiteral("The database %1 may not be read by you.").arg(file) + keep;
    case OpenProblem::NotVornDatabase:
        return QStringLiteral("The file %1 is not a VORN database.").arg(file) + keep;
    case OpenProblem::Damaged:
        return QStringLiteral("The database %1 is damaged.").arg(file) + keep;
    case OpenProblem::Locked:
        return QStringLiteral("The database %1 is locked by another program. Wait until that "
                              "program has finished with it, then start VORN again.")
                   .arg(file)
               + keep;
    case OpenProblem::Other: break;
    }
    return QStringLiteral("The database could not be opened: %1").arg(p.detail) + keep;
}

QString DatabaseProblemLine(const platform::OpenProblem& p)
{
    // Holds only the parts that are known. With both set, the brackets read: data source "VORN",
    // file "/d/VORN.MDB".
    QStringList where;
    if (!p.dataSource.isEmpty())
        where << QStringLiteral("data source \"%1\"").arg(p.dataSource);
    if (!p.file.isEmpty())
        where << QStringLiteral("file %1").arg(quotedFile(p));
    // The connection text itself may carry a password; it is not shown.
    if (where.isEmpty())
        where << QStringLiteral("the connection set in the settings store");
    // The two-argument arg fills both places in one pass, so a "%2" inside a file name is left
    // alone. Two chained calls would replace it.
    return QStringLiteral("VORN cannot open its database (%1): %2.").arg(where.join(QStringLiteral(", ")),
                                                                         cause(p));
}

// A DBQ entry in the connection text is used first, and the file the connection resolved comes
// second. Each dead end shows the same box with number 5 and returns an empty string.
QString GetADODatabaseName()
{
    const QString description = QStringLiteral("Invalid procedure call or argument");
    if (!dba::DBAConnection || !dba::DBAConnection->IsOpen()) {
        ShowErrorBox(QStringLiteral("GetADODatabaseName"), QStringLiteral("Module VRN_Main"), 5,
                     description);
        return {};
    }
    const QString cs = dba::DBAConnection->ConnectionString();
    // The search is case-sensitive, so an entry written "dbq=" is not found and the resolved file
    // is used instead.
    const qsizetype at = cs.indexOf(QLatin1String("DBQ="));
    if (at >= 0) {
        // The entry must be closed by a semicolon. In "DBQ=/d/VORN.MDB;UID=a" the start is 0 and
        // the end 15, which gives "DBQ=/d/VORN.MDB" with the key kept.
        const qsizetype end = cs.indexOf(QLatin1Char(';'), at);
        if (end >= 0)
            return cs.mid(at, end - at);
        ShowErrorBox(QStringLiteral("GetADODatabaseName"), QStringLiteral("Module VRN_Main"), 5,
                     description);
        return {};
    }
    // The connection resolved its data source to a database file.
    const QString file = dba::DBAConnection->DefaultDatabase();
    // Keeps an empty path, a folder or a file that is gone from being returned as the database.
    if (QFileInfo(file).isFile())
        return QStringLiteral("DBQ=") + file;
    ShowErrorBox(QStringLiteral("GetADODatabaseName"), QStringLiteral("Module VRN_Main"), 5,
                 description);
    return {};
}

// Chooses the list first, then checks the file, and only then writes or removes. A request outside
// the four known values ends like a missing data source, with the same box.
bool ConfigureDSN(const QString& dsn, const QString& driver, const QString& databaseFile,
                  qint32 request)
{
    using platform::DsnScope;
    const auto notThere = [&] {
        platform::prompter().MsgBox(QStringLiteral("DSN: ") + dsn + QStringLiteral(" doesn't exist!"),
                                    platform::Buttons::OK, platform::Icon::None, QString());
        return false;
    };
    const bool inUserList = platform::LookupDataSource(dsn, DsnScope::User).exists;
    const bool inSystemList = platform::LookupDataSource(dsn, DsnScope::System).exists;
    DsnScope scope = DsnScope::User;
    switch (request) {
    case ODBC_ADD_DSN:
        scope = DsnScope::User;
        break;
    case ODBC_ADD_SYS_DSN:
        // A data source of the user's own hides the machine's: re-point that one.
        scope = inUserList ? DsnScope::User : platform::WritableScope();
        break;
    case ODBC_CONFIG_DSN:
    case ODBC_REMOVE_DSN:
        if (!inUserList && !inSystemList)
            return notThere();
        // When both lists hold the name, the user's entry is the one changed and the machine's
        // stays as it is.
        scope = inUserList ? DsnScope::User : DsnScope::System;
        break;
    default:
        return notThere();
    }
    // Checked before the lists are touched, so a refused file leaves the data sources as they
    // were.
    if (!QFileInfo(databaseFile).isFile()) {
        platform::prompter().MsgBox(QStringLiteral("Database file doesn't exist!"),
                                    platform::Buttons::OK, platform::Icon::Critical,
                                    QStringLiteral("Cannot Continue"));
        return false;
    }
    QString reason;
    bool ok = false;
    if (request == ODBC_REMOVE_DSN) {
        ok = platform::RemoveDataSource(dsn, scope, &reason);
    } else {
        // The name of the original driver stands for the one this system uses.
        const QString drv = driver.startsWith(QLatin1String("Microsoft Access Driver"))
                                ? DataSourceDriver()
                                : driver;
        // The path is made absolute because a relative one would depend on the current folder of
        // whichever program opens the data source.
        ok = platform::WriteDataSource(dsn, drv, QFileInfo(databaseFile).absoluteFilePath(),
                                       QStringLiteral("Tavrin Database"), scope, &reason);
    }
    // The reason goes to the debug log alone; telling the user is left to the caller, as
    // ReconnectDatabase does.
    if (!ok)
        WriteDebugLog(QStringLiteral("ConfigureDSN"), reason);
    return ok;
}

// 5 March, 14:07 gives "05031407.mdb". Year and seconds are not part of the name, so names can
// repeat and the caller has to check for an existing file.
QString BackupFileName(const QDateTime& when)
{
    return when.toString(QStringLiteral("ddMMHHmm")) + QStringLiteral(".mdb");
}

bool CreateNewVORNDatabase(QString& folder)
{
    // Callers may pass a folder or the full name of the database file: "/d/VORN.MDB" and "/d/"
    // both become "/d". The result goes back through the reference, and ChangeDatabase builds the
    // path to reconnect from it.
    folder.remove(QLatin1Char('/') + DatabaseFileName());
    folder.remove(QLatin1Char('\\') + DatabaseFileName());
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    const QString target = folder + QLatin1Char('/') + DatabaseFileName();
    try {
        if (!QFileInfo::exists(target)) {
            copyFile(TemplateFile(), target);
            return true;
        }
        // An answer other than Yes returns before a file is touched.
        if (platform::prompter().MsgBox(
                QStringLiteral("An V.O.R.N. database already exists at this location.") + crlf
                    + QStringLiteral("Do you want to overwrite the file?") + crlf + target,
                platform::Buttons::YesNo, platform::Icon::Critical,
                QStringLiteral("Overwrite existing database"))
            != platform::Answer::Yes)
            return false;
        // An earlier backup of the same minute is never overwritten.
        const QString backup = folder + QLatin1Char('/') + BackupFileName(QDateTime::currentDateTime());
        if (QFileInfo::exists(backup))
            throw FileError{58, QStringLiteral("File already exists: ") + backup};
        // The backup comes before the first change to the target, so a failure here leaves the old
        // database in place.
        copyFile(target, backup);
        // The new database is complete before the old one goes.
        const QString fresh = target + QStringLiteral(".new");
        // A leftover ".new" file would make the copy fail. The result is ignored because there is
        // normally nothing to remove.
        QFile::remove(fresh);
        copyFile(TemplateFile(), fresh);
        // QFile::rename does not replace an existing file, so the old database has to go first. If
        // it cannot be removed, the fresh copy is dropped and the old database stays in use.
        if (!QFile::remove(target)) {
            QFile::remove(fresh);
            throw FileError{75, QStringLiteral("Path/File access error: ") + target};
        }
        if (!QFile::rename(fresh, target))
            throw FileError{75, QStringLiteral("Path/File access error: ") + target};
        platform::Message(QStringLiteral("Your old database was backed up to: ") + backup);
        return true;
    } catch (const FileError& e) {
        // Callers get the same false as for a declined overwrite; the difference is that the box
        // has already been shown.
        ShowShortErrorBox(QStringLiteral("CreateNewVORNDatabase"), QStringLiteral("Module VRN_Startup"),
                          e.number, e.description);
        return false;
    }
}

// A data source that cannot be written is reported but does not stop the call. InitialiseDB alone
// decides whether the program goes on, since it opens whatever the connection setting names.
void ReconnectDatabase(const QString& databaseFile)
{
    // Closed before the data source changes, so that the reopen works from the new entry. The
    // pointer is null when no connection was ever made.
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
    if (!ConfigureDSN(DataSourceName(), DataSourceDriver(), databaseFile, ODBC_ADD_SYS_DSN))
        platform::Message(QStringLiteral(
            "VORN encountered a problem configuring your database connection.  Please ensure you "
            "are logged in as Administrator to complete this operation."));
    if (InitialiseDB())
        return;
    platform::Message(QStringLiteral(
        "VORN could not open the database.  Please try logging back in.  If this does not work, "
        "you will need to configure the database connection manually."));
    EndProgram(0);
}

void ChangeDatabase()
{
    const QString filter = QStringLiteral("V.O.R.N. Database|VORN.MDB");
    const platform::Answer a = platform::prompter().MsgBox(
        QStringLiteral("Do you want to connect to an existing database?"),
        platform::Buttons::YesNoCancel, platform::Icon::Information, QString());
    if (a == platform::Answer::Cancel)
        return;
    if (a == platform::Answer::No) {
        const QString chosen =
            SaveAs(DatabaseFileName(), filter, QStringLiteral("Select new database location..."));
        // A copy, because CreateNewVORNDatabase shortens its argument to the bare folder.
        QString folder = chosen;
        if (!chosen.isEmpty() && CreateNewVORNDatabase(folder))
            ReconnectDatabase(folder + QLatin1Char('/') + DatabaseFileName());
    } else {
        const QString chosen = OpenFile(QStringLiteral("Select database file..."), filter, QString());
        if (!chosen.isEmpty())
            ReconnectDatabase(chosen);
    }
    platform::Message(
        QStringLiteral("You will need to log back into V.O.R.N. for your changes to take effect."));
    EndProgram(0);
}

} // namespace vrn_main
