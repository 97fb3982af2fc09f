// A fault matrix over the program's own schema: every table the publish run
// reads dropped, every column it reads renamed, every typed column it reads
// holding an unreadable value in one row, and every table with an [ID]
// holding one row whose [ID] is no row's number (NULL, text, past 32 bits),
// with [ID] a plain column as a database moved from another engine may have
// it. A row of that kind makes no page of its own: no page the good run did
// not write appears in either folder. Each fault is published into an
// emptied output folder and into one published before without it, and
// compared with the good run's files: every page the run did not write is
// named by its file, nothing is removed, and the run ends with errors; every
// message is a sentence, and a page is named once, never one the run wrote.
// The tables and columns are those the good run's statements read, found
// by SQLite itself as it compiles them.
//
// A reference to a row that is not there, for every column the run reads
// that refers to another row, leaves every page written, is named with its
// table and the key it misses, and ends the run with errors; a run of the
// changes after it names the same and keeps the same pages. References
// into different tables share a database where one does not hide the
// other; each misses a key of its own, so each is told apart by its name.
// A chart whose steps loop is named with the two steps that close the loop.
// No page written links to a file of the folder that is not there, unless
// that file is named as not written.
//
// VORN_FAULT_SHARD="k/n" runs the k-th of n shares of the cases.
// VORN_FAULT_CASES="text" runs only the cases whose names hold the text.
#include "../publish/publishfixture.h"
#include "audits/issuepages.h"
#include "audits/pages.h"
#include "audits/plans.h"
#include "changes/applist.h"
#include "core/registry.h"
#include "data/dba.h"
#include "meetings/pages.h"
#include "pages/flowchart.h"
#include "pages/publishsteps.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/run.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <set>
#include <sqlite3.h>
#include <unistd.h>
#include <fcntl.h>

namespace {

struct Read {
    QString table;
    QString column;
};

// The tables and columns a statement reads, as SQLite reports them while it
// compiles the statement.
int recordRead(void* data, int action, const char* table, const char* column, const char*, const char*)
{
    if (action == SQLITE_READ && table && column && *column)
        static_cast<std::set<std::pair<QString, QString>>*>(data)->insert(
            {QString::fromUtf8(table), QString::fromUtf8(column)});
    return SQLITE_OK;
}

QString bracket(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

bool runSql(const QString& path, const QString& sql, QString* error = nullptr)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    char* message = nullptr;
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error)
        *error = QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

// Standard error is the run's report to a scheduler; here it would only
// fill the test's log, so it is set aside while a run goes on.
class QuietStandardError {
public:
    QuietStandardError()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(null);
    }
    ~QuietStandardError()
    {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

struct Published {
    int status = -1;
    QString errors;
    QStringList lines;
    // What the run noted that is no error (rows naming rows that are not there).
    QStringList notes;
};

// What is wrong with the messages of a run into `folder`, where `written`
// tells the pages the run wrote: each message is one sentence or more with
// its stop; a page is named once, and never one the run wrote; a page is
// called out of date only where an earlier run left one; a page named as
// not written is one a good run writes (`meant`), unless its line says that
// the fault left which pages there are untold.
QString messageFaults(const Published& p, const QString& folder, const std::function<bool(const QString&)>& written,
                      const std::function<bool(const QString&)>& meant)
{
    QStringList faults;
    QSet<QString> named;
    for (const QString& line : p.lines) {
        if (line != publish::AsSentences(line))
            faults << QStringLiteral("not a sentence: ") + line;
        QString page;
        for (const QString& start : {QStringLiteral("Could not write the page \""), QStringLiteral("The page \"")})
            if (line.startsWith(start + folder + QLatin1Char('/')))
                page = line.mid(start.size() + folder.size() + 1).section(QLatin1Char('"'), 0, 0);
        if (page.isEmpty())
            continue;
        if (named.contains(page))
            faults << QStringLiteral("named twice: ") + page;
        named.insert(page);
        if (line.startsWith(QLatin1String("Could not write")) && written(page))
            faults << QStringLiteral("named as not written, yet written: ") + page;
        if (line.startsWith(QLatin1String("Could not write")) && !meant(page)
            && !line.contains(QLatin1String("could not be told")))
            faults << QStringLiteral("named, yet no page a good run writes: ") + page;
        if (line.contains(QLatin1String("out of date")) && !QFileInfo::exists(folder + QLatin1Char('/') + page))
            faults << QStringLiteral("named as out of date with no page there: ") + page;
    }
    return faults.join(QLatin1Char('\n'));
}

Published publishInto(const QString& database, const QString& folder)
{
    Published p;
    QDir().mkpath(folder);
    if (!runSql(database, QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1'")
                              .arg(QString(folder).replace(QLatin1Char('\''), QStringLiteral("''")))))
        return p;
    if (!dba::OpenConnection(QStringLiteral("DBQ=") + database, QString()))
        return p;
    vrn_main::Company = {};
    vrn_main::Company.SysSettings.ID = 1;
    if (dba::GetSystemSettings(vrn_main::Company.SysSettings)) {
        vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
        vrn_main::Company.InternetEnabled = vrn_main::Company.SysSettings.Internet;
        // As the program does once its settings are read: the flow charts' pictures
        // are found from the output folder.
        vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
        const QuietStandardError quiet;
        p.status = publish::PublishFromCommandLine();
        p.lines = publish::PublishRun.PublishErrors;
        p.notes = publish::PublishRun.PublishNotices;
        p.errors = p.lines.join(QLatin1Char('\n'));
    }
    dba::DBAConnection->Close();
    return p;
}

// A run of the changes into the published `folder`, after the rows were
// changed outside the program: no item is flagged as changed.
Published publishChangesInto(const QString& database, const QString& folder)
{
    Published p;
    if (!runSql(database, QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1'")
                              .arg(QString(folder).replace(QLatin1Char('\''), QStringLiteral("''"))))
        || !dba::OpenConnection(QStringLiteral("DBQ=") + database, QString()))
        return p;
    vrn_main::Company.SysSettings = {};
    vrn_main::Company.SysSettings.ID = 1;
    if (dba::GetSystemSettings(vrn_main::Company.SysSettings)) {
        // As the program does once its settings are read: the flow charts' pictures
        // are found from the output folder.
        vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
        publish::RepublishFlags = {};
        publish::PublishRun.QuietPublish = true;
        platform::ScopedScriptedPrompter prompter;
        const QuietStandardError quiet;
        const bool ran = publish::PublishQualitySystem(false, false);
        p.lines = publish::PublishRun.PublishErrors;
        p.notes = publish::PublishRun.PublishNotices;
        p.status = !ran ? 1 : p.lines.isEmpty() ? 0 : publish::PublishedWithErrors;
        p.errors = p.lines.join(QLatin1Char('\n'));
    }
    dba::DBAConnection->Close();
    return p;
}

// The [ID]s of `table`'s rows.
QSet<qint32> rowIds(const QString& database, const QString& table)
{
    QSet<qint32> ids;
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("SELECT [ID] FROM " + bracket(table)).toUtf8().constData(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.insert(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ids;
}

// The lines of a run that name a row's reference to a row that is not there.
QStringList referenceLines(const Published& p)
{
    QStringList lines;
    for (const QString& line : p.notes)
        if ((line.startsWith(QLatin1String("The row of [")) || line.startsWith(QLatin1String("Rows of [")))
            && line.contains(QLatin1String(", which is not there")))
            lines << line;
    lines.sort();
    return lines;
}

// A copy of the published folder `from` whose pages (`pages`) end with the
// note `earlier`, which a page written again loses; the site's own files are
// linked, since a run replaces a file rather than change it, and the record
// is copied.
bool copyPublished(const QString& from, const QString& to, const QStringList& pages, const QByteArray& earlier)
{
    QStringList files = publishtest::filesBelow(from);
    files.append(QString::fromLatin1(publish::WrittenRecordName));
    const QSet<QString> isPage(pages.cbegin(), pages.cend());
    QSet<QString> folders;
    for (const QString& file : std::as_const(files)) {
        const QString target = to + QLatin1Char('/') + file;
        const QString folder = QFileInfo(target).absolutePath();
        if (!folders.contains(folder)) {
            QDir().mkpath(folder);
            folders.insert(folder);
        }
        // A record with another name (a hard link) is refused: it may be anyone's.
        if (file == QLatin1String(publish::WrittenRecordName)) {
            if (!QFile::copy(from + QLatin1Char('/') + file, target))
                return false;
        } else if (!isPage.contains(file)) {
            if (::link(QFile::encodeName(from + QLatin1Char('/') + file).constData(),
                       QFile::encodeName(target).constData())
                != 0)
                return false;
        } else if (!testsupport::WriteFile(target, publishtest::readAll(from + QLatin1Char('/') + file) + earlier)) {
            return false;
        }
    }
    return true;
}

// What is wrong with how a run named the references of its case: each key
// in `keys` is no row's, and is noted, with the repair that clears it; a
// reference is a note, never an error.
QString unnamedReferences(const Published& p, const QStringList& keys)
{
    QStringList faults;
    // A reference is named with the table that holds it, on one line.
    for (const QString& entry : keys) {
        const QString table = entry.contains(QLatin1Char('\n')) ? entry.section(QLatin1Char('\n'), 0, 0) : QString();
        const QString key = entry.section(QLatin1Char('\n'), -1);
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(key));
        bool found = false;
        for (const QStringList* lines : {&p.lines, &p.notes})
            for (const QString& line : *lines)
                found = found || (word.match(line).hasMatch() && line.contains(table));
        if (!found)
            faults << QStringLiteral("the missing key %1 is not named%2").arg(key, table.isEmpty() ? QString() : QStringLiteral(" with ") + table);
    }
    // A view made a table and a chart that loops are errors; a reference
    // is a note that says what repairs it.
    const bool reference = QByteArray(QTest::currentDataTag()).startsWith("reference ");
    if (!keys.isEmpty() && !reference && p.status != publish::PublishedWithErrors)
        faults << QStringLiteral("the run ended with %1").arg(p.status);
    if (!referenceLines(p).isEmpty() && !p.notes.contains(QLatin1String(publish::MissingReferencesRepair)))
        faults << QStringLiteral("the notes do not say what repairs the references");
    for (const QString& line : p.lines)
        if ((line.startsWith(QLatin1String("The row of [")) || line.startsWith(QLatin1String("Rows of [")))
            && line.contains(QLatin1String(", which is not there")))
            faults << QStringLiteral("a reference named as an error: ") + line;
    return faults.join(QLatin1Char('\n'));
}

// The links of the pages below `folder` to a file of the folder that is not
// there, as "page -> target": HREF and SRC values without a scheme.
QSet<QString> deadLinks(const QString& folder)
{
    static const QRegularExpression link(QStringLiteral("\\b(?:href|src)\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    QSet<QString> dead;
    const QDir root(folder);
    for (const QString& page : publishtest::filesBelow(folder)) {
        if (!page.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            continue;
        const QString text = QString::fromUtf8(publishtest::readAll(folder + QLatin1Char('/') + page));
        const QDir at = QFileInfo(root.filePath(page)).dir();
        for (auto m = link.globalMatch(text); m.hasNext();) {
            QString target = m.next().captured(1).section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0);
            if (target.isEmpty() || scheme.match(target).hasMatch())
                continue;
            target = QDir::cleanPath(at.filePath(target.replace(QLatin1Char('\\'), QLatin1Char('/'))));
            if (target.startsWith(root.absolutePath() + QLatin1Char('/')) && !QFileInfo::exists(target))
                dead.insert(page + QStringLiteral(" -> ") + root.relativeFilePath(target));
        }
    }
    return dead;
}

// The links of the pages below `folder` to a file that is not there and
// that the run `p` did not name as not written.
QStringList unnamedDeadLinks(const Published& p, const QString& folder)
{
    QStringList dead;
    for (const QString& link : deadLinks(folder))
        if (!p.errors.contains(QStringLiteral("Could not write the page \"") + folder + QLatin1Char('/')
                               + link.section(QStringLiteral(" -> "), 1) + QLatin1Char('"')))
            dead << link;
    return dead;
}

} // namespace

class TestPageFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyPageKeptOutIsNamed_data();
    void everyPageKeptOutIsNamed();

private:
    void addReferenceCases(const std::set<std::pair<QString, QString>>& reads, const std::set<QString>& tables,
                           const std::map<QString, QString>& kinds);
    void addLoopCases();
    QString runOfChangesFaults(const QString& database, const QString& changes, const QString& published,
                               const Published& full, const QStringList& missing) const;

    QTemporaryDir work_;
    QString base_;
    QString good_;
    QStringList pages_;
    // The skeleton's files, which every run puts in.
    QStringList seeded_;
    QStringList cases_;
    QStringList faults_;
    // The keys a case's references miss, each to be named; empty for others.
    QList<QStringList> named_;
};

void TestPageFaults::initTestCase()
{
    QVERIFY(work_.isValid());
    // The smallest system with a row of every kind.
    base_ = work_.filePath(QStringLiteral("base.mdb"));
    const QString failed = testsupport::GenerateDatabase(
        base_, {QStringLiteral("--processes"), QStringLiteral("3"),
               QStringLiteral("--documents"), QStringLiteral("2"), QStringLiteral("--forms"), QStringLiteral("1"),
               QStringLiteral("--users"), QStringLiteral("2"), QStringLiteral("--auditors"), QStringLiteral("1"),
               QStringLiteral("--audits"), QStringLiteral("6"), QStringLiteral("--updates"), QStringLiteral("4"),
               QStringLiteral("--actions"), QStringLiteral("3"), QStringLiteral("--meetings"), QStringLiteral("1"),
               QStringLiteral("--site"), work_.filePath(QStringLiteral("unused"))});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(runSql(base_, QStringLiteral("UPDATE [System Settings] SET [Email System] = 3")));
    // What the generator makes none of: an issue of a completed audit with
    // its action point, and a training record.
    QVERIFY(runSql(base_, QStringLiteral(
        "INSERT INTO [Audit Issues] ([Audit ID], [Type], [Details]) SELECT MIN([ID]), "
        "(SELECT MIN([ID]) FROM [Groups] WHERE [Group Type]='AIT'), 'An issue' FROM [Audit] WHERE [Audit Complete]<>0; "
        "INSERT INTO [Actions] ([Audit Issue ID], [Agenda ID], [Audit], [Person Actioned], [Action Details], "
        "[ActionType]) SELECT [ID], [Audit ID], 1, 'ADMIN', 'Act on the issue', "
        "(SELECT MIN([ID]) FROM [Groups] WHERE [Group Type]='ACT') FROM [Audit Issues]; "
        "INSERT INTO [Training] ([QPID], [Type], [User], [Date], [Revision], [Completed]) "
        "SELECT MIN([ID]), 'P', 'ADMIN', '2020-01-01 00:00:00', 1, 1 FROM [Quality Procedures]")));
    // Rows a good run publishes no page of, so that a run which cannot read
    // what leaves them out is seen to name no page of theirs: a draft
    // process with a flow chart (a copy of the last process's), which is
    // audited never, a checklist item that is not measured and a report
    // that is not published.
    QVERIFY(runSql(base_, QStringLiteral(
        "CREATE TEMP TABLE [draft] AS SELECT * FROM [Quality Procedures] WHERE [ID]=(SELECT MAX([ID]) FROM "
        "[Quality Procedures]); "
        "UPDATE [draft] SET [ID]=[ID]+1, [Draft]=1, [Title]='A draft', [Audit Frequency]=0, [Next Audit]=NULL; "
        "CREATE TEMP TABLE [steps] AS SELECT * FROM [Flow Chart] WHERE [Procedure ID]=(SELECT [ID]-1 FROM [draft]); "
        "UPDATE [steps] SET [Procedure ID]=[Procedure ID]+1, [ID]=[ID]+1000, [NextRef]=[NextRef]+1000*([NextRef]<>0), "
        "[YesRef]=[YesRef]+1000*([YesRef]<>0), [NoRef]=[NoRef]+1000*([NoRef]<>0); "
        "INSERT INTO [Quality Procedures] SELECT * FROM [draft]; INSERT INTO [Flow Chart] SELECT * FROM [steps]; "
        // A checklist item that is not measured, of a process with none that is.
        "INSERT INTO [Audit Checklist] ([Procedure ID], [AuditText]) SELECT MIN([ID]), 'Looked at?' FROM "
        "[Quality Procedures] WHERE [ID] NOT IN (SELECT [Procedure ID] FROM [Audit Checklist]); "
        // A report that is published and one that is not.
        "INSERT INTO [SQLReports] ([Description], [SQL], [Publish]) VALUES ('Groups', "
        "'SELECT [ID], [Group Type] FROM [Groups]', 1), ('Not published', 'SELECT [ID] FROM [Groups]', 0)")));

    vrn_main::Registry& features = vrn_main::Features();
    vrn_meetings::RegisterPublishSteps(features);
    vrn_audits::RegisterPages(features);
    vrn_audits::RegisterIssueAndChartPages(features);
    vrn_pages::RegisterFlowChartPages(features);
    vrn_pages::RegisterPublishSteps(features);
    vrn_audits::RegisterPlanPages(features);
    features.SetPublishStep(QStringLiteral("Approval list"), [] { vrn_changes::PublishApprovalList(); });

    // A first run schedules the plan's audits; the next is the good run the
    // faults are compared with.
    Published p = publishInto(base_, work_.filePath(QStringLiteral("first")));
    QVERIFY2(p.status == 0, qPrintable(p.errors));
    good_ = work_.filePath(QStringLiteral("good"));
    QStringList statements;
    {
        testsupport::StatementLog log;
        p = publishInto(base_, good_);
        statements = log.statements();
    }
    QVERIFY2(p.status == 0, qPrintable(p.errors));
    seeded_ = publishtest::filesBelow(testsupport::BuildDir() + QStringLiteral("/site"));
    for (const QString& file : publishtest::filesBelow(good_))
        if (!seeded_.contains(file))
            pages_ << file;
    QVERIFY(pages_.size() > 50);
    const QSet<QString> dead = deadLinks(good_);
    QVERIFY2(dead.isEmpty(), qPrintable(QStringList(dead.cbegin(), dead.cend()).join(QLatin1Char(' '))));

    // What the run reads, and how each column is typed.
    std::set<std::pair<QString, QString>> reads;
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open_v2(base_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
    sqlite3_set_authorizer(db, recordRead, &reads);
    statements.removeDuplicates();
    for (const QString& statement : std::as_const(statements)) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, platform::TranslateJet(statement).toUtf8().constData(), -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    std::map<QString, QString> kinds; // "table\ncolumn" -> declared type and default
    std::set<QString> tables;
    std::set<QString> views;
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view')", -1, &stmt,
                           nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
            (type == QLatin1String("view") ? views : tables).insert(name);
        }
        sqlite3_finalize(stmt);
    }
    for (const QString& table : tables) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, ("PRAGMA table_info(" + bracket(table) + ")").toUtf8().constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
            const QString dflt = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4)));
            const bool key = sqlite3_column_int(stmt, 5) != 0;
            if (!key)
                kinds[table + QLatin1Char('\n') + column] = type + QLatin1Char(' ') + dflt;
        }
        sqlite3_finalize(stmt);
    }
    // The views the run reads: those its statements name.
    std::set<QString> viewsRead;
    for (const QString& view : views)
        for (const QString& statement : std::as_const(statements))
            if (statement.contains(bracket(view), Qt::CaseInsensitive)
                || statement.contains(QLatin1Char(' ') + view + QLatin1Char(' '), Qt::CaseInsensitive)) {
                viewsRead.insert(view);
                break;
            }
    sqlite3_close(db);

    // The tables made anew with [ID] a plain column: their CREATE text
    // without the row key, by table.
    std::map<QString, QString> plainId;
    sqlite3_open_v2(base_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const QString& table : tables) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT m.sql FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type='table' AND "
                           "m.name=?1 AND c.name='ID' AND c.pk=1",
                           -1, &stmt, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            static const QRegularExpression key(QStringLiteral("PRIMARY\\s+KEY(\\s+AUTOINCREMENT)?"),
                                                QRegularExpression::CaseInsensitiveOption);
            plainId[table] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                                 .replace(key, QString());
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);

    std::set<QString> tablesRead;
    for (const auto& [table, column] : reads)
        if (tables.count(table))
            tablesRead.insert(table);
    for (const QString& table : tablesRead) {
        if (table == QLatin1String("System Settings"))
            continue; // without it nothing is published, and the run says so before it starts
        faults_ << QStringLiteral("table %1 dropped").arg(table);
        cases_ << QStringLiteral("DROP TABLE %1").arg(bracket(table));
    }
    for (const QString& table : tablesRead) {
        const auto create = plainId.find(table);
        if (create == plainId.end() || table == QLatin1String("System Settings"))
            continue;
        const QString remade = QStringLiteral("PRAGMA legacy_alter_table=ON; ALTER TABLE %1 RENAME TO [before]; %2; "
                                              "INSERT INTO %1 SELECT * FROM [before]; DROP TABLE [before]; ")
                                   .arg(bracket(table), create->second);
        for (const auto& [name, value] : {std::pair{"NULL", "NULL"}, std::pair{"text", "'12a'"},
                                          std::pair{"past 32 bits", "3000000000"}}) {
            faults_ << QStringLiteral("table %1, [ID] %2 in one row").arg(bracket(table), QLatin1String(name));
            cases_ << remade
                          + QStringLiteral("UPDATE %1 SET [ID] = %2 WHERE rowid = (SELECT MIN(rowid) FROM %1)")
                                .arg(bracket(table), QLatin1String(value));
        }
    }
    addReferenceCases(reads, tables, kinds);
    addLoopCases();
    if (QTest::currentTestFailed())
        return;
    for (const QString& view : viewsRead) {
        faults_ << QStringLiteral("view %1 dropped").arg(view);
        cases_ << QStringLiteral("DROP VIEW %1").arg(bracket(view));
    }
    // A view made an empty table of its columns reads without an error: the
    // run names it all the same.
    for (const QString& view : viewsRead) {
        faults_ << QStringLiteral("view %1 made an empty table").arg(view);
        cases_ << QStringLiteral("CREATE TABLE [made] AS SELECT * FROM %1 WHERE 0; DROP VIEW %1; "
                                 "ALTER TABLE [made] RENAME TO %1")
                      .arg(bracket(view));
        named_.resize(cases_.size() - 1);
        named_ << QStringList{view};
    }
    for (const auto& [table, column] : reads) {
        const auto kind = kinds.find(table + QLatin1Char('\n') + column);
        if (kind == kinds.end() || table == QLatin1String("System Settings"))
            continue;
        faults_ << QStringLiteral("column %1.%2 renamed").arg(bracket(table), bracket(column));
        cases_ << QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                      .arg(bracket(table), bracket(column), bracket(column + QStringLiteral(" gone")));
        // A typed column: a date, a number or a flag that cannot be read.
        const QString type = kind->second;
        // A title of 70,000 characters: the page that shows it stays the
        // program's own for the next run.
        if (type.startsWith(QLatin1String("TEXT")) && column.contains(QLatin1String("Title"), Qt::CaseInsensitive)) {
            faults_ << QStringLiteral("column %1.%2 holding 70,000 characters").arg(bracket(table), bracket(column));
            cases_ << QStringLiteral("UPDATE %1 SET %2 = replace(hex(zeroblob(35000)), '0', 'T')").arg(bracket(table),
                                                                                                    bracket(column));
        }
        if (!type.startsWith(QLatin1String("TEXT")) || type.contains(QLatin1String("1899-12-30"))) {
            faults_ << QStringLiteral("column %1.%2 unreadable in one row").arg(bracket(table), bracket(column));
            cases_ << QStringLiteral("UPDATE %1 SET %2 = 'not readable' WHERE rowid = (SELECT MIN(rowid) FROM %1)")
                          .arg(bracket(table), bracket(column));
        }
    }
}

// References to another table's row, from the columns the good run reads
// (`reads`) and the types of the columns that are no key (`kinds`, by
// "table\ncolumn").
void TestPageFaults::addReferenceCases(const std::set<std::pair<QString, QString>>& reads,
                                       const std::set<QString>& tables, const std::map<QString, QString>& kinds)
{
    // Each group is one database, with
    // one row of each table referring to a key no row has. A table's two
    // references go in different groups, since the first may end the read
    // of the second. Every column the run reads that names another row is
    // here or among those the pages never follow, so a new one needs a case.
    struct Reference {
        const char* table;
        const char* column;
        const char* to;
        // History that outlives its item: shown without a link, not named.
        bool named = true;
    };
    const std::vector<std::vector<Reference>> groups = {
        {{"Flow Chart", "NextRef", "Flow Chart"},
         {"Audit", "QP ID", "Quality Procedures"},
         {"Agenda", "Meeting ID", "Meeting"},
         {"Links", "Related ID", "Quality Procedures"},
         {"Ownership", "Procedure ID", "Quality Procedures"},
         {"Updates", "QP ID", "Quality Procedures", false},
         {"Category Item", "Procedure ID", "Quality Procedures"},
         {"Purpose Item", "PurposeID", "Purpose"},
         {"Actions", "Agenda ID", "Agenda"},
         {"Check List Completion", "Audit ID", "Audit"},
         {"Forms", "GroupID", "Groups"}},
        {{"Flow Chart", "YesRef", "Flow Chart"},
         {"Attendees", "Meeting ID", "Meeting"},
         {"Audit Issues", "Audit ID", "Audit"},
         {"Actions", "Audit Issue ID", "Audit Issues"},
         {"Links", "Procedure ID", "Quality Procedures"},
         {"Category Item", "Category ID", "Categories"},
         {"Check List Completion", "Check List ID", "Audit Checklist"},
         {"Meeting", "Previous Meeting", "Meeting"}},
        {{"Flow Chart", "NoRef", "Flow Chart"}, {"Audit Checklist", "Procedure ID", "Quality Procedures"}},
        {{"Flow Chart", "Procedure ID", "Quality Procedures"}},
    };
    // Read, yet no page goes by them: categories are ordered by their codes,
    // a training level is shown by its number, a notice goes by mail.
    const std::set<std::pair<QString, QString>> notFollowed = {
        {QStringLiteral("Categories"), QStringLiteral("Parent Key")},
        {QStringLiteral("Training"), QStringLiteral("Level ID")},
        {QStringLiteral("Notification Log"), QStringLiteral("Item ID")}};
    {
        std::set<std::pair<QString, QString>> listed;
        for (const auto& group : groups)
            for (const Reference& r : group)
                listed.insert({QLatin1String(r.table), QLatin1String(r.column)});
        static const QRegularExpression names(QStringLiteral("(ID|Ref|Key|Previous Meeting)$"));
        for (const auto& [table, column] : reads)
            if (kinds.count(table + QLatin1Char('\n') + column) && table != QLatin1String("System Settings")
                && column != QLatin1String("ID")
                && column != QLatin1String("UserID") && names.match(column).hasMatch())
                QVERIFY2(listed.count({table, column}) || notFollowed.count({table, column}),
                         qPrintable(QStringLiteral("no case for the reference %1.%2").arg(bracket(table), bracket(column))));
    }
    const auto rowsIn = [this](const QString& table) {
        sqlite3* rdb = nullptr;
        sqlite3_open_v2(base_.toUtf8().constData(), &rdb, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(rdb, ("SELECT count(*) FROM " + bracket(table)).toUtf8().constData(), -1, &stmt, nullptr);
        const int rows = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        sqlite3_close(rdb);
        return rows;
    };
    qint32 nextKey = 900001;
    for (const auto& group : groups) {
        QStringList names;
        QStringList keys;
        QString sql;
        for (const Reference& r : group) {
            const QString table = QLatin1String(r.table);
            const QString column = QLatin1String(r.column);
            QVERIFY2(reads.count({table, column}) && tables.count(QLatin1String(r.to)),
                     qPrintable(table + QLatin1Char('.') + column));
            QVERIFY2(rowsIn(table) > 0, qPrintable(QStringLiteral("no row in ") + table));
            const QString key = QString::number(nextKey++);
            names << QStringLiteral("%1.%2 to a missing %3").arg(bracket(table), bracket(column), bracket(QLatin1String(r.to)));
            // A step is named by its number with the step it leads from.
            if (r.named)
                keys << (table == QLatin1String(r.to) ? key : bracket(table) + QLatin1Char('\n') + key);
            // The first row that refers to a row, or the first row.
            sql += QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = (SELECT rowid FROM %1 ORDER BY "
                                  "coalesce(%2 NOT IN (0, ''), 0) DESC, rowid LIMIT 1); ")
                       .arg(bracket(table), bracket(column), key);
        }
        faults_ << QStringLiteral("reference ") + names.join(QStringLiteral(", "));
        cases_ << sql;
        named_.resize(cases_.size() - 1);
        named_ << keys;
    }
}

// The table that refers to itself, looping.
void TestPageFaults::addLoopCases()
{
    sqlite3* db = nullptr;
    // A step that leads to itself.
    {
        sqlite3_open_v2(base_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT [ID] FROM [Flow Chart] WHERE rowid=(SELECT MIN(rowid) FROM [Flow Chart] WHERE "
                               "[NextRef]<>0 AND [Start]=0)", -1, &stmt, nullptr);
        const QString step = sqlite3_step(stmt) == SQLITE_ROW ? QString::number(sqlite3_column_int(stmt, 0)) : QString();
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        QVERIFY(!step.isEmpty());
        faults_ << QStringLiteral("loop [Flow Chart].[NextRef] to its own step");
        cases_ << QStringLiteral("UPDATE [Flow Chart] SET [NextRef]=[ID] WHERE [ID]=%1").arg(step);
        named_.resize(cases_.size() - 1);
        named_ << QStringList{step};
    }
    // A loop that leaves every step reachable: each end of the first chart
    // leads back to its Start, and the chart has no end.
    {
        sqlite3_open_v2(base_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT s.[ID], (SELECT group_concat(e.[ID]) FROM [Flow Chart] e WHERE "
                               "e.[Procedure ID]=s.[Procedure ID] AND e.[Start]=0 AND e.[NextRef]=0 AND e.[YesRef]=0 "
                               "AND e.[NoRef]=0) FROM [Flow Chart] s WHERE s.[Start]<>0 ORDER BY s.[ID] LIMIT 1",
                           -1, &stmt, nullptr);
        const bool found = sqlite3_step(stmt) == SQLITE_ROW;
        const QString start = found ? QString::number(sqlite3_column_int(stmt, 0)) : QString();
        const QString ends = found ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)))
                                   : QString();
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        QVERIFY(!start.isEmpty() && !ends.isEmpty());
        faults_ << QStringLiteral("loop [Flow Chart].[NextRef] from every end to its Start");
        cases_ << QStringLiteral("UPDATE [Flow Chart] SET [NextRef]=%1 WHERE [ID] IN (%2)").arg(start, ends);
        named_.resize(cases_.size() - 1);
        named_ << QStringList{start};
    }
}

void TestPageFaults::everyPageKeptOutIsNamed_data()
{
    qInfo("%d faults, %d pages", int(cases_.size()), int(pages_.size()));
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("missing");
    const auto [share, shares] = testsupport::FaultShard();
    // VORN_FAULT_CASES="text" keeps the cases whose name holds the text.
    const QString only = qEnvironmentVariable("VORN_FAULT_CASES");
    for (qsizetype i = 0; i < cases_.size(); ++i)
        if (i % shares == share && faults_[i].contains(only))
            QTest::newRow(qPrintable(faults_[i])) << cases_[i] << named_.value(i);
}

// What a run of changes into `changes`, a copy of the published site, does
// otherwise than the full run `full` into `published` did: the references
// it names, the keys it leaves unnamed, the pages one keeps and the other
// does not.
QString TestPageFaults::runOfChangesFaults(const QString& database, const QString& changes, const QString& published,
                                           const Published& full, const QStringList& missing) const
{
    const Published c = publishChangesInto(database, changes);
    QStringList faults;
    if (referenceLines(c) != referenceLines(full))
        faults << QStringLiteral("names other references than the full run");
    const QString references = unnamedReferences(c, missing);
    if (!references.isEmpty())
        faults << references;
    for (const QString& page : pages_)
        if (QFileInfo::exists(changes + QLatin1Char('/') + page) != QFileInfo::exists(published + QLatin1Char('/') + page))
            faults << QStringLiteral("kept by one run and not the other: ") + page;
    if (faults.isEmpty())
        return {};
    return QStringLiteral("run of changes: ") + faults.join(QLatin1Char('\n')) + QStringLiteral("\n---\n") + c.errors;
}

void TestPageFaults::everyPageKeptOutIsNamed()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, missing);
    QTemporaryDir dir(work_.filePath(QStringLiteral("case-XXXXXX")));
    QVERIFY(dir.isValid());
    const QString database = dir.filePath(QStringLiteral("faulty.mdb"));
    QVERIFY(QFile::copy(base_, database));
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    QVERIFY2(runSql(database, sql, &error), qPrintable(error));
    const QString notWritten = QStringLiteral("Could not write the page \"");

    // Into an emptied folder, which keeps only the record of what the good
    // run wrote there: every page of the good run that is not there is named.
    const QString emptied = dir.filePath(QStringLiteral("emptied"));
    QVERIFY(QDir().mkpath(emptied));
    const QString record = QLatin1Char('/') + QString::fromLatin1(publish::WrittenRecordName);
    QVERIFY(QFile::copy(good_ + record, emptied + record));
    Published p = publishInto(database, emptied);
    QStringList unnamed;
    bool notThere = false;
    for (const QString& page : std::as_const(pages_))
        if (!QFileInfo::exists(emptied + QLatin1Char('/') + page)) {
            notThere = true;
            if (!p.errors.contains(notWritten + emptied + QLatin1Char('/') + page + QLatin1Char('"')))
                unnamed << page;
        }
    QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("emptied folder, unnamed: ") + unnamed.join(QLatin1Char(' '))
                                           + QStringLiteral("\n---\n") + p.errors));
    QVERIFY2(!notThere || p.status == publish::PublishedWithErrors, qPrintable(p.errors));
    const QStringList& seeded = seeded_;
    // A chart that loops is drawn as far as it goes, in parts of its own
    // steps that its good drawing may not have had.
    const bool loops = QByteArray(QTest::currentDataTag()).startsWith("loop");
    const QSet<qint32> steps = loops ? rowIds(database, QStringLiteral("Flow Chart")) : QSet<qint32>();
    const auto meant = [&](const QString& file) {
        static const QRegularExpression part(QStringLiteral("^fcharts/(?:al|ch)(\\d+)\\.html$"));
        const QRegularExpressionMatch m = part.match(file);
        return pages_.contains(file) || seeded.contains(file)
               || (loops && m.hasMatch() && steps.contains(m.captured(1).toInt()));
    };
    const auto madeUpIn = [&](const QString& folder) {
        QStringList found;
        for (const QString& file : publishtest::filesBelow(folder))
            if (!meant(file))
                found << file;
        return found;
    };
    QStringList madeUp = madeUpIn(emptied);
    QVERIFY2(madeUp.isEmpty(), qPrintable(QStringLiteral("emptied folder, pages the good run did not write: ")
                                          + madeUp.join(QLatin1Char(' '))));
    // A page written links only to what is there, or to a page named as not
    // written.
    const QStringList dead = unnamedDeadLinks(p, emptied);
    QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("emptied folder, dead links: ") + dead.join(QLatin1Char(' '))
                                        + QStringLiteral("\n---\n") + p.errors));
    QString references = unnamedReferences(p, missing);
    QVERIFY2(references.isEmpty(), qPrintable(QStringLiteral("emptied folder: ") + references + QStringLiteral("\n---\n") + p.errors));
    // Nothing was there before the run: a page there now is one it wrote.
    QString faults = messageFaults(p, emptied, [&](const QString& page) {
        return QFileInfo::exists(emptied + QLatin1Char('/') + page);
    }, meant);
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("emptied folder: ") + faults + QStringLiteral("\n---\n") + p.errors));

    // Into a published folder: nothing is removed, and every page the run did
    // not write again is named as out of date.
    const QString published = dir.filePath(QStringLiteral("published"));
    const QByteArray earlier("\r\n<!--earlier run-->\r\n");
    QVERIFY(copyPublished(good_, published, pages_, earlier));
    p = publishInto(database, published);
    QStringList removed;
    QStringList stale;
    for (const QString& page : std::as_const(pages_)) {
        const QFileInfo file(published + QLatin1Char('/') + page);
        if (!file.exists()) {
            removed << page;
        } else if (publishtest::readAll(file.filePath()).endsWith(earlier)) {
            const QString named = notWritten + published + QLatin1Char('/') + page + QLatin1Char('"');
            const qsizetype at = p.errors.indexOf(named);
            if (at < 0 || !p.errors.mid(at, p.errors.indexOf(QLatin1Char('\n'), at) - at).contains(
                              QStringLiteral("out of date")))
                stale << page;
        }
    }
    QVERIFY2(removed.isEmpty(), qPrintable(QStringLiteral("removed: ") + removed.join(QLatin1Char(' '))));
    madeUp = madeUpIn(published);
    QVERIFY2(madeUp.isEmpty(), qPrintable(QStringLiteral("published folder, pages the good run did not write: ")
                                          + madeUp.join(QLatin1Char(' '))));
    QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("published folder, unnamed: ") + stale.join(QLatin1Char(' '))
                                         + QStringLiteral("\n---\n") + p.errors));
    faults = messageFaults(p, published, [&](const QString& page) {
        const QString file = published + QLatin1Char('/') + page;
        return QFileInfo::exists(file) && !publishtest::readAll(file).endsWith(earlier);
    }, meant);
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("published folder: ") + faults + QStringLiteral("\n---\n") + p.errors));
    if (notThere)
        QVERIFY2(p.status == publish::PublishedWithErrors, qPrintable(p.errors));
    references = unnamedReferences(p, missing);
    QVERIFY2(references.isEmpty(), qPrintable(QStringLiteral("published folder: ") + references + QStringLiteral("\n---\n") + p.errors));
    // A run of changes after a fault in the rows (a reference, a loop, a
    // view made a table, a key that is no number) keeps what the full run
    // keeps, and names the references it names.
    if (!missing.isEmpty() || QByteArray(QTest::currentDataTag()).contains("[ID]")) {
        const QString changes = dir.filePath(QStringLiteral("changes"));
        QVERIFY(copyPublished(good_, changes, pages_, earlier));
        const QString disagree = runOfChangesFaults(database, changes, published, p, missing);
        QVERIFY2(disagree.isEmpty(), qPrintable(disagree));
    }
    // A long title: the next run takes every page this one wrote for the
    // program's own.
    if (QByteArray(QTest::currentDataTag()).contains("70,000")) {
        const Published again = publishInto(database, published);
        QVERIFY2(!again.errors.contains(QStringLiteral("that the program did not write")), qPrintable(again.errors));
    }
}

QTEST_GUILESS_MAIN(TestPageFaults)
#include "tst_pagefaults.moc"
