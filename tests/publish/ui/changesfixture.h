#pragma once
// What the tests of whole publish runs over a generated quality system
// share: a copy of its database opened as the shared connection, a run into
// the output folder of its settings, and the saves of a process and a
// document as the windows make them.
#include "app/ui/wiring.h"
#include "changes/changecontrol.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/page.h"
#include "publish/run.h"
#include "publish/seed.h"
#include "quality/documents.h"
#include "quality/forms.h"
#include "quality/processes.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QTest>
#include <memory>

namespace changesfixture {

inline QVariant scalar(const QString& sql)
{
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(sql);
    return rs && !rs->Eof() ? rs->Value(0) : QVariant();
}

inline qint32 number(const QString& sql)
{
    return scalar(sql).toInt();
}

inline bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// The published pages below a folder, by relative path.
inline QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The process a change of one process is made to: one that is published,
// audited and charted (the fixture links another process's page to it).
inline qint32 busyProcess()
{
    return number(QStringLiteral(
        "SELECT p.[ID] FROM [Quality Procedures] p WHERE p.[Draft]=0 "
        "AND EXISTS (SELECT 1 FROM [Flow Chart] f WHERE f.[Procedure ID]=p.[ID]) "
        "AND EXISTS (SELECT 1 FROM [Audit] a WHERE a.[QP ID]=p.[ID] AND a.[Audit Complete]=0) "
        "ORDER BY p.[ID] LIMIT 1"));
}

// A document with owners who approve its changes.
inline qint32 ownedDocument()
{
    return number(QStringLiteral(
        "SELECT MIN(d.[ID]) FROM [Documents] d WHERE d.[Draft]=0 AND EXISTS (SELECT 1 FROM [Ownership] o "
        "WHERE o.[Type]='D' AND o.[Procedure ID]=d.[ID] AND o.[Approves Changes]<>0)"));
}

// The deletes as the windows make them, each of an item that other rows
// name: the process is linked from another process's page, charted,
// audited and named by audit issues, and its rows of those stay.
inline void processDeleted()
{
    vrn_quality::DeleteProcess(busyProcess());
}

inline void documentDeleted()
{
    QVERIFY(vrn_quality::DeleteDocument(ownedDocument()));
}

inline void formDeleted()
{
    QVERIFY(vrn_quality::DeleteForm(number(QStringLiteral("SELECT MIN([ID]) FROM [Forms]"))));
}

// The change summary a user gives an item's save (processFlag 1 for a
// process, 0 for a document).
inline vrn_changes::ChangeSummary summaryOf(qint32 revision, qint32 itemId, qint32 processFlag,
                                            const QString& details, const QDateTime& now)
{
    vrn_changes::ChangeSummary summary;
    summary.revision = revision;
    summary.itemId = itemId;
    summary.processFlag = processFlag;
    summary.details = details;
    summary.stampedAt = now;
    return summary;
}

inline void saveProcess(qint32 id, bool draft = false)
{
    dba::QualityProceduresRecord stored;
    stored.ID = id;
    QVERIFY(stored.ID > 0 && dba::GetQualityProcedures(stored));
    vrn_quality::ProcessEdits edits = vrn_quality::EditsAsStored(stored);
    edits.title += QStringLiteral(" (changed)");
    edits.draft = draft;
    const QDateTime now = dba::Now();
    const vrn_changes::ChangeSummary summary =
        summaryOf(vrn_quality::RevisionOnSave(stored), stored.ID, 1, QStringLiteral("Title changed. "), now);
    QVERIFY(vrn_quality::SaveChanged(stored, edits, summary, QStringLiteral("ADMIN"), now).saved);
}

inline void saveDocument(bool inTree)
{
    dba::DocumentsRecord stored;
    stored.ID = ownedDocument();
    QVERIFY(stored.ID > 0 && dba::GetDocuments(stored));
    vrn_quality::DocumentEdits edits;
    edits.title = stored.DocumentTitle + QStringLiteral(" (changed)");
    edits.fileName = stored.FileName;
    edits.draft = stored.Draft;
    edits.includeInTree = stored.IncludeinQualityTree && inTree;
    edits.details = stored.Details + QStringLiteral("<P>One more line.</P>");
    const QDateTime now = dba::Now();
    const vrn_changes::ChangeSummary summary =
        summaryOf(vrn_quality::DocumentRevisionOnSave(stored), stored.ID, 0, QStringLiteral("Text added. "), now);
    QCOMPARE(vrn_quality::SaveDocument(stored, edits, summary, QStringLiteral("ADMIN"), now), QString());
}

inline void documentSaved()
{
    saveDocument(true);
}

inline void processSaved()
{
    saveProcess(busyProcess());
}

// Starts a test of whole runs with windows' services and a scripted
// prompter, makes a small system of the benchmark's generator (every kind of
// row, a few of each; `sizes` its audits, updates and actions) whose output
// folder is `site`, and signs in its administrator with every right, so that
// the savers may do what they are asked.
inline void GenerateSystem(const QString& generated, const QString& site, const QStringList& sizes)
{
    testsupport::IsolateEnvironment();
    vrn_main::InstallUiServices();
    vrn_main::InstallPrompter(std::make_unique<platform::ScriptedPrompter>());
    const QString failed = testsupport::GenerateDatabase(
        generated, QStringList{QStringLiteral("--scale"), QStringLiteral("0.005"),
                          QStringLiteral("--users"), QStringLiteral("6"), QStringLiteral("--auditors"),
                          QStringLiteral("3"), QStringLiteral("--meetings"), QStringLiteral("3"),
                          QStringLiteral("--processes"), QStringLiteral("6"), QStringLiteral("--site"), site} + sizes);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    for (const auto& right : vrn_users::RightColumns())
        vrn_users::AccessFlags.*right.right = true;
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Zoë Admin"));
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
}

// Opens a copy of a database as the shared connection, with its settings
// row as the company's.
inline void OpenCopy(const QString& from, const QString& path)
{
    QFile::remove(path);
    QVERIFY(QFile::copy(from, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(dba::OpenConnection(QStringLiteral("DBQ=") + path, QString()));
    vrn_main::Company.SysSettings.ID = 1;
    QVERIFY(dba::GetSystemSettings(vrn_main::Company.SysSettings));
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    vrn_main::Company.InternetEnabled = vrn_main::Company.SysSettings.Internet;
    vrn_main::Company.IncludeDraftItems = vrn_main::Company.SysSettings.IncludeDraft;
    publish::HTML_Init();
    publish::RepublishFlags = {};
}

// A run into `site`, the output folder of the settings row.
inline void PublishInto(const QString& site, bool all)
{
    QVERIFY(QDir().mkpath(site));
    QVERIFY(publish::EnsurePublishPathOK());
    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    QVERIFY(publish::PublishQualitySystem(all, false));
}

// What a run of changes left that a full run does not write, and what it did
// not write that a full run does; empty when the two hold the same files.
inline QString filesApart(const QStringList& expected, const QStringList& got)
{
    const QSet<QString> want(expected.begin(), expected.end());
    const QSet<QString> have(got.begin(), got.end());
    QStringList extra = (have - want).values();
    QStringList missing = (want - have).values();
    if (extra.isEmpty() && missing.isEmpty())
        return {};
    extra.sort();
    missing.sort();
    return QStringLiteral("left behind: ") + extra.join(QStringLiteral(", ")) + QStringLiteral("; not written: ")
           + missing.join(QStringLiteral(", "));
}

// A page without the lines that carry when it was published: the footer of
// every page, the time a stored report was run on its page, and the time and
// length of the run on the publish information page.
inline QByteArray withoutPublishTime(const QString& file, const QByteArray& page)
{
    static const QRegularExpression footer(QStringLiteral("Published on .* at \\d\\d:\\d\\d by"));
    static const QRegularExpression run(QStringLiteral(">[^<>]*\\d\\d:\\d\\d:\\d\\d<|>\\d+ seconds<"));
    static const QRegularExpression reportRun(QStringLiteral("<B>Published on:</B>.*\\d\\d:\\d\\d:\\d\\d<"));
    const bool info = file.endsWith(QLatin1String("/publish.html"));
    const bool report = file.contains(QLatin1String("sqlreports/"));
    QByteArrayList kept;
    for (const QByteArray& line : page.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (!text.contains(footer) && !(info && text.contains(run)) && !(report && text.contains(reportRun)))
            kept << line;
    }
    return kept.join('\n');
}

// The local addresses in a site's pages that lead to no file, each with the
// page it is on.
inline QSet<QString> deadLinks(const QString& root)
{
    static const QRegularExpression address(QStringLiteral("(?:HREF|SRC)\\s*=\\s*\"([^\"]*)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    QSet<QString> dead;
    for (const QString& file : changesfixture::filesBelow(root)) {
        if (!file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            continue;
        const QDir folder = QFileInfo(root + QLatin1Char('/') + file).dir();
        const QString page = QString::fromUtf8(changesfixture::readAll(root + QLatin1Char('/') + file));
        for (auto it = address.globalMatch(page); it.hasNext();) {
            QString target = it.next().captured(1);
            // Web addresses, scripts and places on the page itself.
            if (target.isEmpty() || target.startsWith(QLatin1Char('#')) || target.contains(QLatin1Char(':')))
                continue;
            // The pages write their relative addresses with "\\".
            target = QUrl::fromPercentEncoding(target.section(QLatin1Char('#'), 0, 0).toUtf8())
                         .replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (!QFileInfo::exists(folder.filePath(target)))
                dead << file + QStringLiteral(" -> ") + target;
        }
    }
    return dead;
}

// The pages of a full run (in `full`) that a run of changes (in `updated`)
// wrote otherwise, apart from the lines that carry the time of publishing.
inline QStringList pagesApart(const QString& full, const QString& updated)
{
    QStringList stale;
    for (const QString& file : changesfixture::filesBelow(full))
        if (withoutPublishTime(file, changesfixture::readAll(updated + QLatin1Char('/') + file))
            != withoutPublishTime(file, changesfixture::readAll(full + QLatin1Char('/') + file)))
            stale << file;
    return stale;
}

} // namespace changesfixture
