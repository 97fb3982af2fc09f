// Publishes the generator's small quality system with hostile text appended to
// every stored text that users type, for the browser crawl of the site:
//
//   publish_hostile_site DATABASE OUTPUT-FOLDER
//
// DATABASE is a database made by vorn_gendb; it is changed in place. Columns
// that name files, rows or codes (paths, types, user names, dates) keep their
// values: they are keys, not texts shown as typed. The payload holds a script
// element, event attributes, script addresses, closing tags and a typed
// "<more>"; a script that runs sets window.__hostile. One process under
// revision has a Scope of 20,000 nested elements below a box that would cover
// the window.
#include "audits/issuepages.h"
#include "audits/pages.h"
#include "audits/plans.h"
#include "changes/applist.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "core/state.h"
#include "meetings/pages.h"
#include "meetings/wizard.h"
#include "pages/flowchart.h"
#include "pages/publishsteps.h"
#include "data/records.h"
#include "publish/writer.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

const char Payload[] =
    " <B>rich-bold</B> a < b & <more> <script>window.__hostile='script'</script>"
    "<img src=\"data:image/gif;base64,R0lGOD\" onerror=\"window.__hostile='onerror'\">"
    "<a href=\"javascript:window.__hostile='href'\" onclick=\"window.__hostile='onclick'\">js</a>"
    "<iframe src=\"javascript:parent.__hostile='iframe'\"></iframe>"
    "\"'></TD></TR></TABLE></DIV><svg onload=\"window.__hostile='svg'\"></svg>";

// Columns that are keys, codes, names of files or of users: not texts.
bool keyColumn(const QString& table, const QString& column)
{
    static const QRegularExpression keys(
        QStringLiteral("file|path|graphic|type|password|userid|^user$|^name$|auditor|cat id|parent key|category id|"
                       "^clause$|recipient|person actioned|chair person|^msg$|^sql$"),
        QRegularExpression::CaseInsensitiveOption);
    // A link's [File Name] is the caption it is shown under.
    if (table == QLatin1String("Links") && column == QLatin1String("File Name"))
        return false;
    if (keys.match(column).hasMatch())
        return true;
    // The settings row: only the captions and texts shown on pages.
    if (table == QLatin1String("System Settings"))
        return !column.startsWith(QLatin1String("Custom")) && column != QLatin1String("Company Name")
               && column != QLatin1String("Printed Message");
    return false;
}

bool poison(const QString& path)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile"));
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery tables(db);
        tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        QSqlQuery q(db);
        const QString payload = QString::fromUtf8(Payload).replace(QLatin1Char('\''), QStringLiteral("''"));
        for (const QString& table : names) {
            QSqlQuery info(db);
            info.exec(QStringLiteral("PRAGMA table_info([%1])").arg(table));
            while (info.next()) {
                const QString column = info.value(1).toString();
                const QString type = info.value(2).toString();
                const QString initial = info.value(4).toString();
                // Date-times are texts too; their default gives them away.
                if (!type.startsWith(QLatin1String("TEXT"), Qt::CaseInsensitive) || initial.contains(QLatin1String("1899"))
                    || keyColumn(table, column))
                    continue;
                if (!q.exec(QStringLiteral("UPDATE [%1] SET [%2] = [%2] || '%3'").arg(table, column, payload))) {
                    std::fprintf(stderr, "%s.%s: %s\n", qPrintable(table), qPrintable(column),
                                 qPrintable(q.lastError().text()));
                    ok = false;
                }
            }
        }
        ok = ok && q.exec(QStringLiteral("UPDATE [Meeting] SET [Meeting Complete] = 1"));
        // One process under revision whose Scope nests deeper than any parser
        // or browser goes, holds a box as large as the window and names
        // elements after the lookups of the page's own scripts.
        const QString deep = QStringLiteral("<DIV style=\"position:fixed;top:0;left:0;width:100%;height:100%;"
                                            "z-index:2147483647;background:white\">covered</DIV>"
                                            "<IMG name=\"getElementById\"><IMG name=\"querySelectorAll\">"
                                            "<SPAN id=\"bRev\" class=\"Original\">x</SPAN>")
                             + QStringLiteral("<div><b>").repeated(10000) + QStringLiteral("deep-innermost");
        q.prepare(QStringLiteral("UPDATE [Quality Procedures] SET [Scope] = ?, [Approved] = 0, [Draft] = 0 "
                                 "WHERE [ID] = (SELECT MIN([ID]) FROM [Quality Procedures])"));
        q.addBindValue(deep);
        ok = ok && q.exec() && q.exec(QStringLiteral("UPDATE [System Settings] SET [Use Revisions] = 1"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: publish_hostile_site DATABASE OUTPUT-FOLDER\n", stderr);
        return 2;
    }
    testsupport::IsolateEnvironment();
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (!poison(database))
        return 2;
    if (!dba::OpenConnection(QStringLiteral("DBQ=") + database, QString()))
        return 2;
    dba::DBAConnection->Execute(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1' WHERE [ID] = 1")
                                    .arg(QString(folder).replace(QLatin1Char('\''), QStringLiteral("''"))));

    vrn_meetings::RegisterPublishSteps(vrn_main::Features());
    vrn_audits::RegisterPages(vrn_main::Features());
    vrn_audits::RegisterIssueAndChartPages(vrn_main::Features());
    vrn_pages::RegisterFlowChartPages(vrn_main::Features());
    vrn_pages::RegisterPublishSteps(vrn_main::Features());
    vrn_audits::RegisterPlanPages(vrn_main::Features());
    // Registered by the program's windows; the approval list itself is not one.
    vrn_main::Features().SetPublishStep(QStringLiteral("Approval list"), [] { vrn_changes::PublishApprovalList(); });

    vrn_main::Company.SysSettings.ID = 1;
    if (!dba::GetSystemSettings(vrn_main::Company.SysSettings))
        return 2;
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    vrn_main::Company.InternetEnabled = vrn_main::Company.SysSettings.Internet;
    publish::HTML_Init();
    // The meeting wizard's own markup in an agenda, its links to process and
    // audit pages given as the wizard gives them.
    dba::AgendaRecord wizard;
    wizard.MeetingID = dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT MIN([ID]) FROM [Meeting]"))->Value(0).toInt();
    wizard.Title = QStringLiteral("Issues arising from Audits<BR>");
    wizard.Contributor = QStringLiteral("Meeting<Br><Small>30/09/2026</Small>\r\n");
    wizard.Details = vrn_meetings::AuditIssuesDetails();
    if (dba::InsertAgenda(wizard, true) <= 0)
        return 2;

    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    return publish::PublishFromCommandLine();
}
