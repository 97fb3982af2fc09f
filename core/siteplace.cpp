/*
 * Decides whether the output folder and the database file lie in each other's place, and words the
 * answer for the user. Both paths are made absolute with their links resolved, then compared as
 * text. The message functions build on that one verdict, adding advice to the plain problem; the
 * checks of the current set-up take the folder from Company and the file from the open connection,
 * so their answer follows the state at the time of the call.
 */
#include "core/siteplace.h"

#include "core/state.h"
#include "data/dba.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace vrn_main {

namespace {

// `path` with every link of the part that exists resolved; the rest, not made
// yet, as written below it.
QString resolved(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    QStringList rest;
    // canonicalFilePath gives an empty string for a path that does not exist, so this climbs to
    // the nearest ancestor that does. With only /srv present, /srv/site/new ends as existing =
    // /srv and rest = site, new.
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString up = info.path();
        // A root is its own parent; without this stop a missing drive would keep the loop running
        // for ever.
        if (up == existing)
            break;
        rest.prepend(info.fileName());
        existing = up;
    }
    QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty())
        real = existing;
    for (const QString& part : rest)
        real = QDir::cleanPath(real + QLatin1Char('/') + part);
    return real;
}

// True when `path` is `folder` or lies below it.
bool within(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    // The closing slash keeps siblings out: /srv/site2 starts with /srv/site but not with
    // /srv/site/. A root such as / already ends in one.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace

SiteOverlap SiteOverlapOf(const QString& siteFolder, const QString& databaseFile)
{
    if (siteFolder.trimmed().isEmpty() || databaseFile.trimmed().isEmpty())
        return SiteOverlap::None;
    const QString site = resolved(siteFolder.trimmed());
    // A link to the database inside the site serves it as well as the file
    // itself: the file is looked at both where its name is and where it leads.
    const QFileInfo named(resolved(QFileInfo(QDir::fromNativeSeparators(databaseFile)).path())
                          + QLatin1Char('/') + QFileInfo(databaseFile).fileName());
    // With /srv/site/db a link to /data/db, `named` lies in the site /srv/site and `real` does
    // not; either one is enough.
    const QString real = resolved(named.filePath());
    if (within(named.filePath(), site) || within(real, site))
        return SiteOverlap::DatabaseInSite;
    // Tested second, because a database directly in the output folder meets this condition too and
    // must be reported as DatabaseInSite.
    if (within(site, named.path()) || within(site, QFileInfo(real).path()))
        return SiteOverlap::SiteInDatabaseFolder;
    return SiteOverlap::None;
}

QString SiteOverlapProblem(const QString& siteFolder, const QString& databaseFile)
{
    const QString site = QDir::toNativeSeparators(siteFolder.trimmed());
    const QString file = QDir::toNativeSeparators(databaseFile);
    const QString why = QStringLiteral(" Everything in the output folder is served to all staff, and the "
                                       "database holds every user's password and every unpublished draft.");
    switch (SiteOverlapOf(siteFolder, databaseFile)) {
    case SiteOverlap::None:
        return {};
    case SiteOverlap::DatabaseInSite:
        return QStringLiteral("The database \"%1\" lies in the output folder \"%2\".").arg(file, site) + why;
    case SiteOverlap::SiteInDatabaseFolder:
        return QStringLiteral("The output folder \"%1\" lies in the folder of the database \"%2\".").arg(site, file)
               + why + QStringLiteral(" The output folder must be a folder of its own, outside the database's folder.");
    }
    return {};
}

QString SiteOverlapRepair()
{
    return QStringLiteral("Please choose an output folder of its own in Tools > Options (Publishing), "
                          "or move the database: close V.O.R.N. everywhere, move the file to a folder "
                          "outside the output folder and open it there with File > Utilities > Change "
                          "Database.");
}

QString DatabaseFileInUse()
{
    if (!dba::DBAConnection || !dba::DBAConnection->IsOpen())
        return {};
    const QString name = dba::DBAConnection->DefaultDatabase();
    // The empty result makes SiteOverlapOf answer None, so without a database file the checks
    // below find no problem.
    return QFileInfo(name).isFile() ? name : QString();
}

QString OutputFolderChoiceProblem(const QString& folder)
{
    const QString problem = SiteOverlapProblem(folder, DatabaseFileInUse());
    return problem.isEmpty() ? problem
                             : problem + QStringLiteral(" Please choose a folder of its own for the published "
                                                        "Quality System.");
}

QString OutputFolderOverlap()
{
    const QString problem = SiteOverlapProblem(Company.SysSettings.OnLineFiles, DatabaseFileInUse());
    return problem.isEmpty() ? problem : problem + QLatin1Char(' ') + SiteOverlapRepair();
}

QString DatabaseServedProblem()
{
    // A site below the database's folder gives an empty text here, although OutputFolderOverlap
    // reports it.
    return SiteOverlapOf(Company.SysSettings.OnLineFiles, DatabaseFileInUse()) == SiteOverlap::DatabaseInSite
               ? OutputFolderOverlap()
               : QString();
}

} // namespace vrn_main
