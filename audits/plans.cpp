#include "audits/plans.h"

#include "audits/audits.h"
#include "audits/auditors.h"
#include "audits/pagekit.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/forms.h"
#include "data/processviews.h"
#include "data/user.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/tables.h"
#include "publish/written.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QLocale>
#include <array>
#include <memory>
#include <vector>

namespace vrn_audits {

using publish::PageText;
using publish::raw;

namespace {

// The calendar month of a day as one number, so that months of different
// years compare as whole months.
int monthNumber(const QDate& day) { return day.year() * 12 + day.month() - 1; }

QDate firstOfMonth(const QDate& day) { return QDate(day.year(), day.month(), 1); }

QString monthPagePath(const QDate& month)
{
    return publish::GetFileName(publish::AuditFolder) + QStringLiteral("a_")
           + QLocale().toString(month, QStringLiteral("MMM")).toLower() + QStringLiteral(".html");
}

// The audit statuses by [ID], whatever the size of their IDs.
class StatusIcons {
public:
    StatusIcons()
    {
        dba::RecordsetPtr rs;
        if (dba::OpenGroups(rs, QStringLiteral("*"), QStringLiteral("[Group Type]='AST'")) <= 0)
            return;
        for (; !rs->Eof(); rs->MoveNext()) {
            const dba::GroupsRecord g = dba::FetchGroups(rs);
            byId_.insert(g.ID, g);
        }
    }
    QString name(qint32 status) const { return byId_.value(status).GroupName; }
    // The status's image as seen from `page`, with the attributes given
    // before its source; empty for a status without an image, the status's
    // name for one whose image's file is missing.
    QString image(qint32 status, const char* attributes, const QString& page) const
    {
        const QString graphic = byId_.value(status).GraphicFile;
        if (graphic.isEmpty())
            return QString();
        const QString source = publish::GroupPictureAddress(graphic, page);
        if (source.isEmpty())
            return publish::HtmlEscape(name(status));
        return publish::fragment("<IMG %1SRC=\"%2\">", raw(QString::fromLatin1(attributes)), publish::url(source)).html;
    }

private:
    QHash<qint32, dba::GroupsRecord> byId_;
};

// The months of the plan: the first column's day and the last day of the
// twelfth column's month, so that the grid shows every audit of that month.
struct Window {
    QDate first;
    QDate last;
    QString criteria() const
    {
        return QStringLiteral("([Audit Date] >= %1) And ([Audit Date] < %2)")
            .arg(dba::JetDateLiteral(dba::MakeDateTime(first)),
                 dba::JetDateLiteral(dba::MakeDateTime(last.addDays(1))));
    }
};

// Audits of the process, its frequency apart, counted on from its latest
// audit in the window, up to the window's last month. New audits are never
// dated before today: a latest audit long past would otherwise fill the past
// with audits that are overdue the moment they are made.
// The date of each process's last audit on or after the window's first day,
// in one read.
QHash<qint32, QDate> lastAudits(const Window& window)
{
    QHash<qint32, QDate> last;
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT [QP ID], MAX([Audit Date]) FROM [Audit] WHERE [Audit Date] >= %1 GROUP BY [QP ID]")
            .arg(dba::JetDateLiteral(dba::MakeDateTime(window.first))));
    for (; !rs->Eof(); rs->MoveNext())
        last.insert(dba::ToLong(rs->Value(0), QStringLiteral("QP ID")),
                    dba::ToDateTime(rs->Value(1), QStringLiteral("Audit Date")).date());
    return last;
}

// A run schedules in two passes (before its first section and again with the
// audit plan), and each pass may find a process's audits in a state the other
// did not. What the run says of a process is what finally became of it: a
// failure is named once, with the latest cause, and taken back when a later
// pass schedules the audits after all. Keeps the line told of each process.
void tellScheduled(qint32 processId, const QString& cause)
{
    static QHash<qint32, QString> told;
    QStringList& errors = publish::PublishRun.PublishErrors;
    const QString before = told.take(processId);
    const qsizetype at = before.isEmpty() ? -1 : errors.indexOf(before);
    if (cause.isEmpty()) {
        if (at >= 0)
            errors.removeAt(at);
        return;
    }
    const QString line =
        publish::AsSentences(QStringLiteral("The audits of process %1 could not be scheduled: %2").arg(processId).arg(cause));
    if (at >= 0)
        errors[at] = line;
    else
        publish::AddPublishError(line);
    told.insert(processId, line);
}

// `note`: each audit made makes the pages that show it due.
void scheduleAudits(const dba::QualityProceduresRecord& process, const Window& window, const QDate& today,
                    const QHash<qint32, QDate>& lastAudit, bool note)
{
    const qint32 every = process.AuditFrequency;
    if (every <= 0)
        return;
    QDate next;
    if (const auto last = lastAudit.constFind(process.ID); last != lastAudit.cend())
        next = last->addMonths(every);
    else
        next = today.addMonths(-1).addMonths(every);
    while (next < today)
        next = next.addMonths(every);
    if (monthNumber(next) > monthNumber(window.last) || !dba::DBAConnection) {
        tellScheduled(process.ID, QString());
        return;
    }
    // One short transaction per process: the process gets all its audits or
    // none, and other programs' saves get the database between two processes
    // rather than waiting for the whole plan.
    QString cause;
    try {
        platform::Transaction tx(*dba::DBAConnection);
        dba::DBAConnection->ErrorsClear();
        while (monthNumber(next) <= monthNumber(window.last)) {
            const dba::AuditRecord made =
                note ? MakeAuditRecord(process, next, QStringLiteral("?")) : MakePlannedAudit(process, next);
            if (made.ID == 0) {
                cause = dba::DBAConnection->LastError();
                if (cause.isEmpty())
                    cause = QStringLiteral("the audit row could not be written");
                break;
            }
            next = next.addMonths(every);
        }
        if (cause.isEmpty())
            tx.Commit();
    } catch (const platform::DbError& e) {
        cause = e.description();
    }
    tellScheduled(process.ID, cause);
}

// Each process commits on its own, but the next one would take the write lock
// again at once: a program waiting for it polls only every tenth of a second
// and would starve. So after each tenth of a second of writing the lock is
// left free for a moment.
void scheduleAll(const std::vector<dba::QualityProceduresRecord>& processes, const Window& window,
                 const QDate& today, bool note)
{
    const QHash<qint32, QDate> last = lastAudits(window);
    QElapsedTimer writing;
    writing.start();
    for (const dba::QualityProceduresRecord& process : processes) {
        scheduleAudits(process, window, today, last, note);
        if (writing.elapsed() >= 100) {
            QThread::msleep(30);
            writing.restart();
        }
    }
}

// The twelve month cells of one process's row; audits of one month share a
// cell, which takes the state of the first.
void monthCells(PageText& body, const dba::RecordsetPtr& audits, const Window& window, const QDate& today,
                const StatusIcons& icons, const QString& page)
{
    std::array<std::vector<dba::AuditRecord>, 12> columns;
    for (; !audits->Eof(); audits->MoveNext()) {
        const dba::AuditRecord audit = dba::FetchAudit(audits);
        const int column = monthNumber(audit.AuditDate.date()) - monthNumber(window.first);
        if (column >= 0 && column < 12)
            columns[std::size_t(column)].push_back(audit);
    }
    for (const std::vector<dba::AuditRecord>& cell : columns) {
        if (cell.empty()) {
            body.line("   <TD class=\"plain\"></TD>");
            continue;
        }
        const dba::AuditRecord& first = cell.front();
        const bool overdue = !first.AuditComplete && monthNumber(first.AuditDate.date()) < monthNumber(today);
        body.add("   <TD align=\"center\" class=\"%1\">", overdue ? "overdue" : "ok");
        bool shared = false;
        for (const dba::AuditRecord& audit : cell) {
            if (shared)
                body.add("<Br>");
            shared = true;
            if (audit.Auditor != QLatin1String("?") && audit.AuditComplete)
                body.add("%1", raw(LinkFrom(publish::GetFileName(publish::AuditResultsPage, audit.ID), page,
                                        publish::fragment("%1<Br><small>%2</small>",
                                                          raw(icons.image(audit.Status, "border=0 ", page)),
                                                          audit.Auditor),
                                        QStringLiteral("Click here to go to Audit Record: %1").arg(audit.ID))));
            else
                body.add("%1<Br><small>%2<BR> (%3)</small>", raw(icons.image(audit.Status, "", page)), audit.Auditor,
                         audit.ID);
        }
        body.line("</TD>");
    }
}

} // namespace

void ShowPageError(const char* procedure, const QString& description)
{
    vrn_main::ShowErrorBox(QString::fromLatin1(procedure), QStringLiteral("Module VRN_HTML"), 0, description);
}

QString LinkFrom(const QString& target, const QString& page, const QString& html, const QString& title,
                 const QString& frameTarget)
{
    return publish::HTML_Link(vrn_main::GetRelativePath(target, page), html, title, QString(), frameTarget, false);
}

QString GoToTitle(const QString& plain)
{
    return QStringLiteral("Click here to go to ") + plain;
}

// The run whose scheduling could not read every planned process, and why:
// which audits it would have made is not known, so every page of that run's
// plan may lack some.
quint64 unscheduledRun = 0;
QString unscheduledCause;

bool WriteListPage(const QString& path, const QString& body, const QString& title)
{
    // Counted as a message shown while the page was built, so that the page
    // is named as incomplete with that cause.
    if (unscheduledRun == publish::PublishRun.RunNumber)
        publish::CountAgainstNextPage(unscheduledCause);
    return publish::HTML_WritePage(path, body, title, QString(), false, true, QStringLiteral("indexes"));
}

QDate GetAuditPlanStartDate(const QString& criteria, const QVariantList& values)
{
    const QDate today = dba::Today().date();
    if (dba::DBAConnection)
        dba::DBAConnection->ErrorsClear();
    dba::RecordsetPtr rs;
    // The earliest is the one wanted: one row is read.
    if (dba::Open(dba::QP_IJ_AuditsTable(), rs, QStringLiteral("TOP 1 *"), criteria, QStringLiteral("[Audit Date]"),
                  values)
        <= 0) {
        if (!dba::DBAConnection || dba::DBAConnection->LastError().isEmpty())
            return today;
        platform::prompter().MsgBox(QStringLiteral("Could not calculate starting date for Audit Plan.  VORN will start "
                                                   "the Audit Plan from last Month."),
                                    platform::Buttons::OK, platform::Icon::None, QString());
        return dba::Now().addMonths(-1).date();
    }
    const dba::QP_IJ_AuditsRecord earliest = dba::FetchQP_IJ_Audits(rs);
    dba::QualityProceduresRecord process;
    process.ID = earliest.ID;
    if (!dba::GetQualityProcedures(process) || !process.Approved || process.AuditFrequency <= 0)
        return today;
    const QDate day = earliest.AuditDate.date();
    return monthNumber(day) > monthNumber(today) ? today : day;
}

QString AuditorToken(const QString& name)
{
    QString token;
    for (const char byte : name.toLower().toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            token += QLatin1Char(char(c));
        else
            token += QStringLiteral("_%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
    return token;
}

namespace {

// The token as a file name takes it: the frame page's name is the longer,
// "f_auditor_" + token + ".html".
QString auditorFileToken(const QString& name)
{
    return publish::FitFileStem(AuditorToken(name), 15);
}

} // namespace

QString AuditorPlanPath(const QString& name)
{
    return publish::GetFileName(publish::AuditFolder) + QStringLiteral("auditor_") + auditorFileToken(name)
           + QStringLiteral(".html");
}

QString AuditorFramePath(const QString& name)
{
    return publish::GetFileName(publish::ToolbarsFolder) + QStringLiteral("f_auditor_") + auditorFileToken(name)
           + QStringLiteral(".html");
}

namespace {

// The overall plan's twelve months, from the month of its earliest open audit.
Window planWindow(const QString& openAudits, const QVariantList& values)
{
    Window window;
    window.first = GetAuditPlanStartDate(openAudits, values);
    const QDate lastMonth = window.first.addMonths(11);
    window.last = QDate(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
    return window;
}

using Planned = std::shared_ptr<const std::vector<dba::QualityProceduresRecord>>;

Planned plannedProcesses()
{
    // Every page of the plan lists the same processes: while the connection
    // answers with the rows it read for the last page, their records are the
    // ones made then, shared rather than copied for each page.
    static struct {
        dba::RecordsetPtr rows;
        Planned records;
    } made;
    dba::RecordsetPtr rs;
    if (dba::OpenQualityProcedures(rs, QStringLiteral("*"),
                                   QStringLiteral("([Audit Frequency] > 0) And (Approved <> False)"))
        <= 0)
        return std::make_shared<const std::vector<dba::QualityProceduresRecord>>();
    if (made.rows && made.records && made.rows->SameRows(*rs))
        return made.records;
    std::vector<dba::QualityProceduresRecord> processes;
    for (; !rs->Eof(); rs->MoveNext())
        processes.push_back(dba::FetchQualityProcedures(rs));
    made.rows = rs;
    made.records = std::make_shared<const std::vector<dba::QualityProceduresRecord>>(std::move(processes));
    return made.records;
}

} // namespace

void ScheduleNextAudits()
{
    // Runs start counting again when the run's state is reset.
    unscheduledRun = 0;
    const int shown = publish::PublishRun.ErrorMessages;
    try {
        const Window window = planWindow(QStringLiteral("([Audit Complete] = False)"), {});
        scheduleAll(*plannedProcesses(), window, dba::Today().date(), true);
    } catch (const std::exception& e) {
        ShowPageError("ScheduleNextAudits", QString::fromLocal8Bit(e.what()));
    }
    if (publish::PublishRun.PublishInProgress && publish::PublishRun.ErrorMessages != shown) {
        unscheduledRun = publish::PublishRun.RunNumber;
        unscheduledCause = QStringLiteral("audits that could not be scheduled: ") + publish::PublishRun.LastErrorMessage;
    }
}

void PublishAuditPlan2(const QString& auditor)
{
    try {
        const bool overall = auditor.isEmpty();
        const QString path = overall ? publish::GetFileName(publish::AuditPlanPage) : AuditorPlanPath(auditor);
        const QString frame =
            overall ? publish::GetFileName(publish::AuditPlanPage, -1, 0, true) : AuditorFramePath(auditor);
        publish::MeanToWrite(path, frame);
        // The twelve month pages, whichever months the plan starts from.
        if (overall)
            for (int m = 1; m <= 12; ++m)
                publish::MeanToWrite(monthPagePath(QDate(2000, m, 1)));
        const StatusIcons icons;
        PageText body;
        body.line("<!--PublishAuditPlan2()-->")
            .line("<H1>Audit Plan for %1</H1>", overall ? vrn_main::Company.OrganisationName : auditor);
        QVariantList values;
        QString openAudits = QStringLiteral("([Audit Complete] = False)");
        if (!overall) {
            openAudits = QStringLiteral("([Auditor] = ?) AND ([Audit Complete] = False)");
            values << auditor;
        }
        body.line(" <TABLE Border=0 Width=100% CellPadding=0 CellSpacing=1>")
            .line("  <TR>")
            .line("   <TD class=\"header_off\"><B> ID </B></TD>")
            .line("   <TD class=\"header_off\" align=\"Left\"><b>Quality Processes</b></TD>");

        const QDate today = dba::Today().date();
        const Window window = planWindow(openAudits, values);
        const Planned planned = plannedProcesses();
        const std::vector<dba::QualityProceduresRecord>& processes = *planned;
        // The next audits are made before any page of the plan is written, so
        // that the month pages and their links show them. A publish run has
        // made them before its first section (ScheduleNextAudits).
        if (overall)
            scheduleAll(processes, window, today, false);
        int thisMonth = today.month();
        if (thisMonth < window.first.month())
            thisMonth += 12;
        const int current = thisMonth - window.first.month();
        QDate column = window.first;
        for (int k = 0; k < 12; ++k) {
            const qint32 listed = overall ? HTML_AuditPlanForMonth(column) : 0;
            if (k == current)
                body.add("   <TD class=\"header_on\" width=6% align=\"center\"><b>");
            else
                body.add("   <TD class=\"header_off\" width=6% align=\"center\"><b>");
            const QString month = QLocale().toString(column, QStringLiteral("MMM"));
            if (listed >= 1)
                body.add("%1", raw(LinkFrom(monthPagePath(column), path, publish::HtmlEscape(month))));
            else
                body.add("%1", month);
            body.line("<Br><Small>%1</Small></b></TD>", QString::number(column.year()));
            column = column.addMonths(1);
        }
        body.line("  </TR>");

        // The window's audits in one read, each process's rows apart and in
        // date order: a read per process was a read per row of the plan.
        QStringList columnNames;
        QHash<qint32, platform::Recordset::Rows> auditsOf;
        {
            QString criteria = window.criteria();
            // An auditor's audits are found by the auditor first: by the
            // window alone the database would look at every audit of the
            // window again for each of the auditors.
            if (!overall)
                criteria += QStringLiteral(" AND [ID] IN (SELECT [ID] FROM [Audit] WHERE Auditor = ?)");
            dba::RecordsetPtr rs;
            if (dba::Open(dba::AuditTable(), rs, QStringLiteral("*"), criteria,
                          QStringLiteral("[QP ID], [Audit Date], [ID]"), values)
                > 0) {
                for (int i = 0; i < rs->FieldCount(); ++i)
                    columnNames << rs->FieldName(i);
                const int qp = rs->FieldIndex(QStringLiteral("QP ID"));
                for (; !rs->Eof(); rs->MoveNext()) {
                    std::vector<QVariant> row;
                    row.reserve(std::size_t(columnNames.size()));
                    for (int i = 0; i < columnNames.size(); ++i)
                        row.push_back(rs->Value(i));
                    auditsOf[dba::ToLong(rs->Value(qp), QStringLiteral("QP ID"))].push_back(std::move(row));
                }
            }
        }
        const qint32 total = qint32(processes.size());
        qint32 done = 0;
        for (const dba::QualityProceduresRecord& process : processes) {
            const auto found = auditsOf.find(process.ID);
            if (found != auditsOf.end()) {
                const auto audits = std::make_shared<platform::Recordset>(columnNames, std::move(*found));
                body.line("  <TR>").line("   <TD class=\"plain\" align=\"center\">%1</TD>", process.ID);
                if (process.Draft)
                    body.line("   <TD class=\"plain\">%1</TD>", process.Title);
                else
                    body.line("   <TD class=\"plain\">%1</TD>",
                              raw(LinkFrom(publish::GetFileName(publish::AuditFormPage, process.ID), path,
                                           publish::HtmlEscape(process.Title), GoToTitle(process.Title))));
                monthCells(body, audits, window, today, icons, path);
                body.line("  </TR>");
            }
            vrn_main::UpdateStatus(overall ? QStringLiteral("Publishing Audit Plan...")
                                           : QStringLiteral("Publishing Audit Plan for ") + auditor,
                                   ++done, total, true);
        }
        body.line(" </TABLE>");
        vrn_main::UpdateStatus(QStringLiteral("Generating HTML..."), 0, 0, true);
        publish::HTML_FrameOf(
            WriteListPage(path, body.html(),
                          overall ? QStringLiteral("Audit Plan") : QStringLiteral("Audit Plan for ") + auditor),
            path, frame);
    } catch (const std::exception& e) {
        ShowPageError("PublishAuditPlan2", QString::fromLocal8Bit(e.what()));
    }
}

void PublishAuditPlan3()
{
    try {
        dba::RecordsetPtr rs;
        publish::ItemPages plans;
        // Where the users cannot be told, the names that audits were given to.
        plans.reads = {QStringLiteral("SELECT [ID], [Name] FROM [User] WHERE [Auditor]<>0"),
                       QStringLiteral("SELECT DISTINCT 0, [Auditor] FROM [Audit] WHERE [Auditor]<>'?'")};
        plans.page = [](qint32, const QString& name) { return name.isEmpty() ? name : AuditorPlanPath(name); };
        plans.frame = [](qint32, const QString& name) { return name.isEmpty() ? name : AuditorFramePath(name); };
        plans.recordedItem = [](const QString& relative) {
            return relative.startsWith(QLatin1String("audit/auditor_"))
                           || relative.startsWith(QLatin1String("toolbars/f_auditor_"))
                       ? 0
                       : -1;
        };
        plans.values = {{QStringLiteral("SELECT [Auditor] FROM [User]"), {publish::ItemValue::Flag}}};
        publish::MeanToWriteItems(plans);
        // The names alone: another column of a user's row that cannot be
        // read keeps no plan from being written.
        if (dba::OpenUser(rs, QStringLiteral("[Name]"), QStringLiteral("Auditor <> False"), QStringLiteral("Name")) <= 0)
            return;
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString name = rs->Value(QStringLiteral("Name")).toString();
            // An empty name would stand for the overall plan and schedule again.
            if (!name.isEmpty())
                PublishAuditPlan2(name);
        }
    } catch (const std::exception& e) {
        ShowPageError("PublishAuditPlan3", QString::fromLocal8Bit(e.what()));
    }
}

qint32 HTML_AuditPlanForMonth(const QDate& month)
{
    try {
        const QString base = publish::GetFileName(publish::AuditFolder);
        const QString path = monthPagePath(month);
        const StatusIcons icons;
        const QString monthName = QLocale().toString(month, QStringLiteral("MMMM"));
        PageText body;
        body.line("<!--HTML_AuditPlanForMonth()-->").add("<H1>Audit Schedule for %1</H1>", monthName);
        const QDate first = firstOfMonth(month);
        const QString inMonth = QStringLiteral("[Audit Date] >= %1 AND [Audit Date] < %2")
                                    .arg(dba::JetDateLiteral(dba::MakeDateTime(first)),
                                         dba::JetDateLiteral(dba::MakeDateTime(first.addMonths(1))));
        // The month's audit rows in one read, not one query per line.
        QHash<qint32, dba::AuditRecord> auditsOfMonth;
        {
            dba::RecordsetPtr all;
            if (dba::OpenAudit(all, QStringLiteral("*"), inMonth) > 0)
                for (; !all->Eof(); all->MoveNext()) {
                    const dba::AuditRecord a = dba::FetchAudit(all);
                    auditsOfMonth.insert(a.ID, a);
                }
        }
        // Whether each process is approved or a draft, in one read rather than
        // a process read for each line; a process not found is neither.
        QHash<qint32, std::pair<bool, bool>> processFlags;
        if (const platform::RecordsetPtr flags = dba::DBAConnection->OpenRecordset(
                QStringLiteral("SELECT [ID], [Approved], [Draft] FROM [Quality Procedures]")))
            for (; !flags->Eof(); flags->MoveNext())
                processFlags.insert(dba::ToLong(flags->Value(0), QStringLiteral("ID")),
                                    {dba::ToBoolean(flags->Value(1), QStringLiteral("Approved")),
                                     dba::ToBoolean(flags->Value(2), QStringLiteral("Draft"))});
        dba::RecordsetPtr rs;
        const qint32 listed = dba::OpenQP_IJ_Audits(rs, QStringLiteral("*"), inMonth, QStringLiteral("[Audit Date], AuditID"));
        if (listed <= 0) {
            body.add("There are no Audits Scheduled for this month.");
        } else {
            body.line(" <TABLE Border=0 Class=\"Border\" Width=100%>")
                .line("  <TR>")
                .raw(publish::TdHead(QStringLiteral("Status"), 5, -1))
                .raw(publish::TdHead(QStringLiteral("QP ID"), 0, -1))
                .raw(publish::TdHead(QStringLiteral("Audit ID"), 0, -1))
                .raw(publish::TdHead(QStringLiteral("Title"), 3, -1))
                .raw(publish::TdHead(QStringLiteral("Auditor"), 5, -1))
                .line("  </TR>");
            qint32 done = 0;
            for (; !rs->Eof(); rs->MoveNext()) {
                const dba::QP_IJ_AuditsRecord row = dba::FetchQP_IJ_Audits(rs);
                const auto [approved, draft] = processFlags.value(row.ID, {false, false});
                dba::AuditRecord audit;
                audit.ID = row.AuditID;
                if (const auto known = auditsOfMonth.constFind(row.AuditID); known != auditsOfMonth.cend())
                    audit = *known;
                else
                    dba::GetAudit(audit);
                body.line("  <TR>");
                const QString status = icons.name(audit.Status);
                if (audit.Auditor != QLatin1String("?") && approved && audit.AuditComplete)
                    body.line("   <TD>%1 %2</TD>",
                              raw(LinkFrom(publish::GetFileName(publish::AuditResultsPage, audit.ID), base,
                                       icons.image(audit.Status, "border=0 ", base),
                                       QStringLiteral("Click here to go to Audit Record"))),
                              status);
                else if (audit.Auditor != QLatin1String("?"))
                    body.line("   <TD>%1%2</TD>",
                              raw(icons.image(audit.Status,
                                              "border=0 Title=\"This audit record has not been Approved, Completed "
                                              "or have an Auditor's name assigned to it.\" ",
                                              base)),
                              status);
                else
                    body.line("   <TD>%1%2</TD>",
                              raw(icons.image(audit.Status, "title=\"This audit has not been approved yet\" ", base)),
                              status);
                if (draft)
                    body.line("   <TD>%1</TD>", row.ID).line("   <TD>%1</TD>", row.AuditID);
                else
                    body.line("   <TD>%1</TD>", raw(LinkFrom(publish::GetFileName(publish::ProcessPage, row.ID), base,
                                                         QString::number(row.ID))))
                        .line("   <TD>%1</TD>", raw(LinkFrom(publish::GetFileName(publish::AuditFormPage, row.ID), base,
                                                         QString::number(row.AuditID))));
                body.line("   <TD>%1</TD>", row.Title);
                dba::RecordsetPtr users;
                // Only an auditor has a plan page to lead to.
                if (row.Auditor != QLatin1String("?")
                    && dba::Open(dba::UserTable(), users, QStringLiteral("*"), QStringLiteral("([Name] = ?) AND (Auditor <> False)"),
                                 QString(), {row.Auditor})
                           > 0)
                    body.line("   <TD>%1</TD>",
                              raw(LinkFrom(AuditorPlanPath(row.Auditor), base, publish::HtmlEscape(row.Auditor),
                                           GoToTitle(row.Auditor))));
                else
                    body.line("   <TD>%1</TD>", row.Auditor);
                body.line("  </TR>");
                vrn_main::UpdateStatus(QStringLiteral("Publishing Audit Plan"), ++done, listed, true);
            }
            body.line(" </TABLE>");
        }
        // A month whose page could not be written gets no link.
        return WriteListPage(path, body.html(), QStringLiteral("Audit Plan for ") + monthName) ? listed : 0;
    } catch (const std::exception& e) {
        ShowPageError("HTML_AuditPlanForMonth", QString::fromLocal8Bit(e.what()));
        return 0;
    }
}

void RegisterPlanPages(vrn_main::Registry& registry)
{
    registry.SetPublishStep(QStringLiteral("Scheduling audits"), [] { ScheduleNextAudits(); });
    registry.SetPublishStep(QStringLiteral("Audit plan"), [] { PublishAuditPlan2(QString()); });
    registry.SetPublishStep(QStringLiteral("Individual Audit plans"), [] { PublishAuditPlan3(); });
    registry.SetPublishStep(QStringLiteral("Overdue audits"), [] { HTML_OverDueAudits(); });
    registry.SetPublishStep(QStringLiteral("Auditor list"), [] { HTML_AuditorList(); });
    // The plan of a user who is no longer an auditor, or under another name,
    // leaves the site with its frame page.
    // A plan goes only when its user is known to be no auditor: while the
    // users cannot be read every plan stays, and so does the plan of a user
    // whose [Auditor] cannot be read.
    publish::SetPageFamilies(QStringLiteral("auditor plans"), [](bool readItems) {
        auto tokens = std::make_shared<QSet<QString>>();
        // Asked for the names and marks alone, every plan counts as its user's.
        bool unread = !readItems;
        try {
            const dba::RecordsetPtr rs =
                readItems ? dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT [Name], [Auditor] FROM [User]"))
                          : dba::RecordsetPtr();
            for (; rs && !rs->Eof(); rs->MoveNext()) {
                const QString name = dba::NullToStr(rs->Value(0));
                bool auditor = true;
                try {
                    auditor = dba::ToBoolean(rs->Value(1), QStringLiteral("Auditor"));
                } catch (const platform::DbError& e) {
                    publish::AddPublishError(
                        QStringLiteral("Whether %1 is an auditor could not be read, so an audit plan of theirs "
                                       "published before, if any, is kept: %2")
                            .arg(name, e.description()));
                }
                if (auditor && !name.isEmpty())
                    tokens->insert(auditorFileToken(name));
            }
        } catch (const platform::DbError& e) {
            unread = true;
            publish::AddPublishError(QStringLiteral("The pages of audit plans were kept: whether their users are "
                                                    "auditors could not be read: %1")
                                         .arg(e.description()));
        }
        const auto named = [](const QString& prefix) {
            return [prefix](const QString& file) {
                const QString html = QStringLiteral(".html");
                return file.size() > prefix.size() + html.size() && file.startsWith(prefix) && file.endsWith(html)
                           ? file.mid(prefix.size(), file.size() - prefix.size() - html.size())
                           : QString();
            };
        };
        const auto hasPage = [tokens, unread](const QString& token) { return unread || tokens->contains(token); };
        return std::vector<publish::PageFamily>{
            {QStringLiteral("audit/"), named(QStringLiteral("auditor_")), "<!--PublishAuditPlan2()-->", hasPage},
            {QStringLiteral("toolbars/"), named(QStringLiteral("f_auditor_")), "<!--HTML_Frame()-->", hasPage}};
    });
}

} // namespace vrn_audits
