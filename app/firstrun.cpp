#include "app/firstrun.h"

#include "app/database.h"
#include "core/state.h"
#include "core/helpers.h"
#include "core/siteplace.h"
#include "app/startup.h"
#include "data/systemsettings.h"
#include "data/transaction.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/seed.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>

namespace vrn_main {

namespace {

// The data source pointed at the file, the database opened from the
// connection setting (by default that data source) and the settings row loaded.
DatabaseStep openChosenDatabase(const QString& file)
{
    if (!ConfigureDSN(DataSourceName(), DataSourceDriver(), file, ODBC_ADD_SYS_DSN)) {
        Startup.DatabaseOK = false;
        // A missing file has been reported already; a data source list that
        // cannot be written has not, and the user would be left guessing.
        if (QFileInfo(file).isFile())
            platform::prompter().MsgBox(
                QStringLiteral("VORN could not set up the ODBC data source \"VORN\" for the database:\r\n")
                    + QDir::toNativeSeparators(file)
                    + QStringLiteral("\r\n\r\nPlease check that your list of ODBC data sources can be "
                                     "written."),
                platform::Buttons::OK, platform::Icon::Exclamation, QString());
        return DatabaseStep::NoDataSource;
    }
    if (!InitialiseDB()) {
        // Going on would leave the program without a database behind a
        // wizard that reports success.
        Startup.DatabaseOK = false;
        platform::prompter().MsgBox(
            QStringLiteral("VORN could not open the database:\r\n") + QDir::toNativeSeparators(file)
                + QStringLiteral("\r\n\r\nPlease choose another location, or check that the file is "
                                 "a V.O.R.N. database that you may read and write."),
            platform::Buttons::OK, platform::Icon::Exclamation, QString());
        return DatabaseStep::NotOpened;
    }
    Startup.DatabaseOK = true;
    // A row that cannot be read leaves the settings empty but for their [ID].
    dba::SystemSettingsRecord fresh;
    fresh.ID = 1;
    dba::GetSystemSettings(fresh);
    Company.SysSettings = dba::WithinRanges(fresh);
    return DatabaseStep::Opened;
}

} // namespace

CompanyDetails CompanyDetailsOf(const dba::SystemSettingsRecord& s)
{
    return {s.Contact, s.CompanyName, s.Address, s.EmailAddress, s.TelephoneNumber, s.FaxNumber};
}

void ApplyCompanyDetails(const CompanyDetails& d, dba::SystemSettingsRecord& s)
{
    s.Contact = d.Contact;
    s.CompanyName = d.CompanyName;
    s.Address = d.Address;
    s.EmailAddress = d.EmailAddress;
    s.TelephoneNumber = d.TelephoneNumber;
    s.FaxNumber = d.FaxNumber;
}

bool CompanyDetailsComplete(const CompanyDetails& d)
{
    return !d.Contact.isEmpty() && !d.CompanyName.isEmpty() && !d.Address.isEmpty()
           && !d.EmailAddress.isEmpty();
}

QString DatabaseFileIn(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f + QLatin1Char('/') + DatabaseFileName();
}

bool DatabaseFileFound(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(DatabaseFileIn(folder)).isFile();
}

DatabaseStep CreateDatabaseIn(const QString& folder)
{
    QString cleaned = folder;
    if (!CreateNewVORNDatabase(cleaned)) {
        Startup.DatabaseOK = false;
        return DatabaseStep::NotMade;
    }
    return openChosenDatabase(DatabaseFileIn(cleaned));
}

DatabaseStep ConnectDatabaseIn(const QString& folder)
{
    return openChosenDatabase(DatabaseFileIn(folder));
}

namespace {
// The settings row as `change` leaves it: stored, and only then held in memory.
bool storeSettings(const std::function<void(dba::SystemSettingsRecord&)>& change)
{
    dba::SystemSettingsRecord s = Company.SysSettings;
    change(s);
    if (!dba::SaveInOneTransaction(QStringLiteral("Could not save system settings."),
                                   [&](platform::Connection&, const dba::Written& written) {
                                       written(dba::UpdateChanged(dba::SystemSettingsTable(), Company.SysSettings, s));
                                   }))
        return false;
    Company.SysSettings = s;
    return true;
}
} // namespace

QString ProposedDatabaseFolder()
{
    return QDir::homePath() + QStringLiteral("/VORN");
}

QString ProposedSiteFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        documents = QDir::homePath();
    return documents + QStringLiteral("/Quality System");
}

bool SaveNewPublishSettings(const QString& path)
{
    if (!storeSettings([&](dba::SystemSettingsRecord& s) { s.OnLineFiles = path; }))
        return false;
    Startup.PublishOK = true;
    return true;
}

bool SetPublishFolder(const QString& folder)
{
    const QString overlap = OutputFolderChoiceProblem(folder);
    if (!overlap.isEmpty()) {
        platform::prompter().MsgBox(overlap, platform::Buttons::OK, platform::Icon::Exclamation, QString());
        return false;
    }
    if (!SaveNewPublishSettings(folder))
        return false;
    // The seeding reports its own problems; a later publish run seeds again.
    publish::EnsurePublishPathOK();
    publish::FlagAllForPublish();
    return true;
}

bool SaveCompanyDetails(const CompanyDetails& details)
{
    if (!storeSettings([&](dba::SystemSettingsRecord& s) { ApplyCompanyDetails(details, s); }))
        return false;
    Startup.CompanySettingsOK = true;
    return true;
}

} // namespace vrn_main
