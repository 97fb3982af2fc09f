#include "app/startup.h"
#include "app/database.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "core/siteplace.h"
#include "data/dba.h"
#include "data/systemsettings.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "publish/run.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vrn_main {

static_assert(ExitPublishedWithErrors == publish::PublishedWithErrors);


namespace {

ProgramEnd& programEnd()
{
    static ProgramEnd end;
    return end;
}

void toStandardError(const QString& text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Why a publish run cannot start, or "" when the output folder is there.
QString outputFolderProblem()
{
    const QString folder = Company.SysSettings.OnLineFiles.trimmed();
    if (folder.isEmpty())
        return QStringLiteral("VORN cannot publish: no output folder is set.");
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("VORN cannot publish: the output folder %1 does not exist.").arg(folder);
    const QString overlap = OutputFolderOverlap();
    if (!overlap.isEmpty())
        return QStringLiteral("VORN cannot publish: ") + overlap;
    return {};
}

} // namespace

void EndProgram(int status)
{
    if (programEnd()) {
        programEnd()(status);
        return;
    }
    // At once: no destructor or closing step runs. The settings store is
    // written through on every change, and the database commits every statement.
    std::fflush(nullptr);
    std::_Exit(status);
}

ProgramEnd SetProgramEnd(ProgramEnd end)
{
    ProgramEnd old = std::move(programEnd());
    programEnd() = std::move(end);
    return old;
}

QString ProgramVersion()
{
    return QStringLiteral("%1.%2.%3").arg(VORN_VERSION_MAJOR).arg(VORN_VERSION_MINOR).arg(VORN_VERSION_PATCH);
}

QString MainWindowCaption(const QString& organisation)
{
    return QStringLiteral("V.O.R.N. Professional - [") + organisation + QLatin1Char(']');
}

CommandSwitches ParseCommandSwitches(const QStringList& arguments)
{
    CommandSwitches s;
    // The first argument is the program's own path, whatever it holds.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString a = arguments[i].trimmed();
        if (a.compare(QLatin1String("/p"), Qt::CaseInsensitive) == 0)
            s.publish = true;
        else if (a.compare(QLatin1String("/debug"), Qt::CaseInsensitive) == 0)
            s.debug = true;
    }
    return s;
}

void GetCommandSwitches(const QStringList& arguments)
{
    const CommandSwitches s = ParseCommandSwitches(arguments);
    Startup.PublishOnStart = s.publish;
    Startup.DebugMode = s.debug;
    if (Startup.DebugMode)
        ClearDebugLog();
}

void GetStatupStatusFromRegistery()
{
    const QString title = platform::AppTitle();
    const std::pair<const char*, bool*> values[] = {{"CompanySettingsOK", &Startup.CompanySettingsOK},
                                                    {"DatabaseOK", &Startup.DatabaseOK},
                                                    {"PublishOK", &Startup.PublishOK}};
    for (const auto& [name, flag] : values) {
        bool ok = false;
        const bool b = platform::SettingToBool(
            platform::GetSetting(title, QStringLiteral("Installation"), QLatin1String(name),
                                 QStringLiteral("False")),
            &ok);
        if (!ok) {
            // A "/p" run has no one to read the box.
            if (!Startup.PublishOnStart)
                ShowShortErrorBox(QStringLiteral("GetStatupStatusFromRegistery"),
                                  QStringLiteral("Module VRN_Startup"), 13, QStringLiteral("Type mismatch"));
            return;
        }
        *flag = b;
    }
}

void SaveStartupStatusToRegistry()
{
    const QString title = platform::AppTitle();
    try {
        platform::SaveSetting(title, QStringLiteral("Installation"), QStringLiteral("CompanySettingsOK"),
                              boolText(Startup.CompanySettingsOK));
        platform::SaveSetting(title, QStringLiteral("Installation"), QStringLiteral("DatabaseOK"),
                              boolText(Startup.DatabaseOK));
        platform::SaveSetting(title, QStringLiteral("Installation"), QStringLiteral("PublishOK"),
                              boolText(Startup.PublishOK));
    } catch (const std::exception& e) {
        ShowShortErrorBox(QStringLiteral("SaveStartupStatusToRegistry"),
                          QStringLiteral("Module VRN_Startup"), 5, QString::fromUtf8(e.what()));
    }
}

void MakeTempFolder()
{
    QDir().mkpath(TempFolder());
}

void CheckDatabaseVersion()
{
    // A settings row that was never read holds defaults; writing it back would
    // wipe the company's settings.
    if (!Company.SysSettingsLoaded)
        return;
    // What start-up changed of them, and only that: a value the record
    // cannot hold as stored (a Null) stays as it is.
    dba::SystemSettingsRecord stored = Company.SysSettings;
    if (dba::GetSystemSettings(stored))
        dba::UpdateChanged(dba::SystemSettingsTable(), stored, Company.SysSettings);
}

StartupOutcome Main(const QStringList& arguments, const StartupHooks& hooks)
{
    try {
        GetCommandSwitches(arguments);
        // A store that cannot be read or written is told about now, once; it
        // never stands in the way of the database.
        platform::CheckSettingsStore(platform::AppTitle());
        GetStatupStatusFromRegistery();

        Company.SysSettingsLoaded = false;
        if (InitialiseDB()) {
            Startup.DatabaseOK = true;
            Company.SysSettings.ID = 1;
            Company.SysSettingsLoaded = dba::GetSystemSettings(Company.SysSettings);
            Company.SysSettings = dba::WithinRanges(Company.SysSettings);
        } else {
            Startup.DatabaseOK = false;
        }

        bool wizardRan = false;
        if (!Startup.DatabaseOK) {
            // The wizard waits for answers that an unattended run never gets.
            if (Startup.PublishOnStart || !hooks.runFirstRunWizard) {
                toStandardError(DatabaseProblemLine(Startup.DatabaseProblem));
                return {false, ExitDatabaseNotOpened};
            }
            if (!hooks.runFirstRunWizard())
                return {false, 0};
            wizardRan = true;
        }

        SaveStartupStatusToRegistry();
        GetStatupStatusFromRegistery();

        dba::SystemSettingsRecord work;
        work.ID = 1;
        const bool readAgain = dba::GetSystemSettings(work);
        if (!readAgain)
            work = dba::SystemSettingsRecord();
        work = dba::WithinRanges(work);
        // The wizard loads Company.SysSettings from the row it opened; it counts as read
        // when the row can be read now.
        Company.SysSettingsLoaded = readAgain && (Company.SysSettingsLoaded || wizardRan);

        MakeTempFolder();

        Company.SysSettings.OnLineFiles = work.OnLineFiles;
        Company.OrganisationName = work.CompanyName;
        Company.DefaultAuditFrequency = work.DefaultAuditFrequency;
        Company.InternetEnabled = work.Internet;
        Company.IncludeDraftItems = work.IncludeDraft;

        Features().RunStartupSteps(StartupStep::InitPublishing);

        if (Startup.PublishOnStart) {
            // Without its settings row the run knows neither its folder nor its
            // mail: the row's own fault is named (it went to standard error as
            // it was met), not a folder that may well be set.
            if (!Company.SysSettingsLoaded) {
                const QString file = dba::DBAConnection ? dba::DBAConnection->DefaultDatabase() : QString();
                toStandardError(QStringLiteral("VORN cannot publish: the system settings ([System Settings]) of the "
                                               "database \"%1\" could not be read.")
                                    .arg(file));
                return {false, ExitDatabaseNotOpened};
            }
            // Never publish into nowhere: the pages would land in the working folder.
            const QString problem = outputFolderProblem();
            if (!problem.isEmpty()) {
                toStandardError(problem);
                return {false, ExitNoOutputFolder};
            }
            const auto& publishAll = Features().UnattendedPublish();
            if (!publishAll) {
                toStandardError(QStringLiteral("VORN cannot publish: publishing is not available."));
                return {false, ExitNoPublishing};
            }
            const int status = publishAll();
            // The job's owner has settings to look after, even when the site is out.
            if (status == 0 && !platform::SettingsStoreProblems().isEmpty())
                return {false, ExitSettingsProblem};
            return {false, status};
        }

        if (!hooks.login || !hooks.login())
            return {false, 0};
        Features().RunStartupSteps(StartupStep::AfterLogin);

        const QString title = platform::AppTitle();
        platform::SaveSetting(title, QStringLiteral("Database"), QStringLiteral("DbVersion"),
                              QString::number(Company.SysSettings.DbVersion));
        platform::SaveSetting(title, QStringLiteral("Database"), QStringLiteral("SysVersion"),
                              ProgramVersion());
        platform::SaveSetting(title, QStringLiteral("Database"), QStringLiteral("DBMode"),
                              dba::DBAAccessMethod);

        if (hooks.titleMainWindow)
            hooks.titleMainWindow(MainWindowCaption(Company.OrganisationName), Session.CurrentUserName);
        Features().RunStartupSteps(StartupStep::InitFlowChartImages);
        CheckDatabaseVersion();
        if (!hooks.showMainWindow)
            return {false, 0};
        hooks.showMainWindow();
        UpdateStatus(QStringLiteral("Ready"));
        return {true, 0};
    } catch (const std::exception& e) {
        // The main window is not on screen yet: a program without a window
        // would run on unseen, so it ends.
        ShowErrorBox(QStringLiteral("Main"), QStringLiteral("Module VRN_Main"), 5,
                     QString::fromUtf8(e.what()));
        return {false, 1};
    }
}

} // namespace vrn_main
