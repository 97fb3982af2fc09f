/*
 * Publishes the audit history page of each process and the results page of each completed audit.
 * PublishAuditHistories declares the pages the run means to write, then walks the processes;
 * HTML_AuditHistory lists the audits of one process and, on the way, has HTML_AuditDetail write
 * the results pages it links to. A run of changes narrows both through the list in
 * PublishRun.ProcessesOnly, while a full run also covers audits whose process is gone. Both page
 * writers catch their own exceptions and show an error box, so one failing page does not stop the
 * others. They are also installed in PageWriters for use outside a run.
 */
#include "audits/pages.h"

#include "audits/audits.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "data/auditviews.h"
#include "data/dba.h"
#include "data/forms.h"
#include "platform/prompter.h"
#include "pages/common.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/storedtext.h"
#include "publish/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace vrn_audits {

using publish::PageText;
using publish::raw;

namespace {

void errorBox(const char* procedure, const QString& description)
{
    vrn_main::ShowErrorBox(QString::fromLatin1(procedure), QStringLiteral("Module VRN_HTML"), 0, description);
}

QString pageRelative(const QString& target, const QString& page) { return vrn_main::GetRelativePath(target, page); }

// The windows write these pages before any publish run may have made their folder.
void writePage(const QString& path, const QString& body, const QString& title)
{
    // An empty path has no folder to make, but it is still passed on to HTML_WritePage.
    if (!path.isEmpty())
        publish::MakeOutputFolder(QFileInfo(path).absolutePath());
    publish::HTML_WritePage(path, body, title, QString(), false, true, QStringLiteral("indexes"));
}

// The history pages of the processes and the results pages of their
// audits that the run means to write, from their numbers alone (`ofDue`
// narrows the audits to those of the processes due), before any row is read
// in full.
void declareHistoryPages(const QString& ofDue)
{
    const auto history = [](qint32 id) { return publish::GetFileName(publish::AuditHistoryPage, id); };
    publish::ItemPages histories;
    histories.reads = {QStringLiteral("SELECT [ID] FROM [Quality Procedures]")};
    histories.page = [=](qint32 id, const QString&) { return history(id); };
    histories.recordedItem = publish::NumberedPages(history);
    // A pointer to the run's own list, not a copy of it.
    histories.only = &publish::PublishRun.ProcessesOnly;
    publish::MeanToWriteItems(histories);

    const auto results = [](qint32 id) { return publish::GetFileName(publish::AuditResultsPage, id); };
    publish::ItemPages audits;
    // The condition on [ID] also gives the statement a WHERE clause, so that `ofDue` and the
    // further conditions can simply be added with AND.
    const QString ids = QStringLiteral("SELECT [ID] FROM [Audit] WHERE [ID]>0") + ofDue;
    // Where the audits with results cannot be told, the pages of those an
    // earlier run wrote are meant, not a page for every audit.
    audits.reads = {ids + QStringLiteral(" AND [Audit Complete]<>0 AND [Auditor]<>'?'")};
    audits.page = [=](qint32 id, const QString&) { return results(id); };
    audits.recordedItem = publish::NumberedPages(results);
    // The kinds are listed in the order of the selected columns: the flag for [Audit Complete],
    // the number for [QP ID].
    audits.values = {{QStringLiteral("SELECT [Audit Complete], [QP ID] FROM [Audit] WHERE [ID]>0") + ofDue,
                      {publish::ItemValue::Flag, publish::ItemValue::Number}}};
    publish::MeanToWriteItems(audits);
}

// These audits are not reached by the walk over the processes, since no history page lists them.
// Their results pages are written directly, with the same test for completeness and auditor as
// elsewhere.
void publishAuditsOfMissingProcesses()
{
    dba::RecordsetPtr rs;
    dba::OpenAudit(rs, QStringLiteral("*"),
                   QStringLiteral("[Audit Complete]<>0 AND [Auditor]<>'?' AND [QP ID] NOT IN (SELECT [ID] FROM [Quality "
                                  "Procedures])"));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::AuditRecord audit = dba::FetchAudit(rs);
        // HTML_AuditDetail needs a process for its heading, so a record is made up from the number
        // the audit still holds. For a missing process 12 the heading reads "Process: 12 - Not
        // found".
        dba::QualityProceduresRecord process;
        process.ID = audit.QPID;
        process.Title = QStringLiteral("Not found");
        publish::MeanToWrite(publish::GetFileName(publish::AuditResultsPage, audit.ID));
        HTML_AuditDetail(audit, process);
    }
}

} // namespace

// Compares calendar months only, never days. With today 28 February 2025, an audit dated 1 March
// 2025 is one month ahead: "Future" if open, "Early" if complete. One dated anywhere in February
// gives 0: "Due" if open, "Early" if complete. An open audit of a past month stays "Due".
QString AuditState(const dba::AuditRecord& audit, const QDate& today)
{
    const QDate d = audit.AuditDate.date();
    // Years are turned into months so that the turn of the year counts as one step: December 2024
    // seen from January 2025 is -12 + 11 = -1.
    const int months = (d.year() - today.year()) * 12 + (d.month() - today.month());
    if (audit.AuditComplete)
        return months < 0 ? QStringLiteral("Complete") : QStringLiteral("Early");
    return months > 0 ? QStringLiteral("Future") : QStringLiteral("Due");
}

// Runs in two passes: all pages are declared first, from numbers alone, then each process is read
// in full and written. Audits of missing processes follow in a full run only, because a run of
// changes is limited to the processes listed.
void PublishAuditHistories()
{
    dba::RecordsetPtr rs;
    // In a run of changes, only the processes listed as changed.
    const auto& only = publish::PublishRun.ProcessesOnly;
    QString criteria;
    // Without a list the criteria stay empty, which selects every process.
    if (only)
        criteria = QStringLiteral("[ID] IN (") + vrn_pages::IdList(*only) + QLatin1Char(')');
    // The same list narrows the audits, here by the process they belong to. It must match the
    // criteria above, or the audits declared would not be those of the processes walked below.
    declareHistoryPages(only ? QStringLiteral(" AND [QP ID] IN (") + vrn_pages::IdList(*only) + QLatin1Char(')')
                             : QString());
    const qint32 total = dba::OpenQualityProcedures(rs, QStringLiteral("*"), criteria);
    if (total <= 0)
        return;
    qint32 done = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const dba::QualityProceduresRecord process = dba::FetchQualityProcedures(rs);
        publish::MeanToWrite(publish::GetFileName(8, process.ID));
        HTML_AuditHistory(process);
        vrn_main::UpdateStatus(QStringLiteral("Publishing Audit Histories..."), ++done + 1, total, true);
    }
    // An audit whose process is not there keeps its results page, which
    // shows the process as not found: the run names the reference.
    if (!only)
        publishAuditsOfMissingProcesses();
}

// Lists every audit of the process, one row each, and writes the results pages of the finished
// ones while it goes. The history page itself is written after the loop, once all its rows are
// known.
void HTML_AuditHistory(const dba::QualityProceduresRecord& process)
{
    try {
        const QString path = publish::GetFileName(8, process.ID);
        PageText body;
        body.line("<!--HTML_AuditHistory()-->")
            .line("<H1>%1 - %2</H1>", process.ID, process.Title)
            .line("<H2>Audit History &amp; Schedule</H2>")
            .line(" <TABLE Border=0 Class=\"Border\" width=100%>")
            .raw(publish::HTML_AuditHistoryHead());
        dba::RecordsetPtr rs;
        dba::OpenAudit(rs, QStringLiteral("*"), QStringLiteral("[QP ID]=%1").arg(process.ID));
        // Taken once, so that all rows are judged against the same day even if midnight passes
        // during the loop.
        const QDate today = dba::Today().date();
        bool odd = true;
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            // The fault found while reading the row is kept beside the record, so it can be passed
            // on to the results page, which is built from that record and does not read the row
            // again.
            const auto [audit, fault] = vrn_pages::FetchWithFault(&dba::FetchAudit, rs);
            if (odd)
                body.line("  <TR class=\"OddRow\">");
            else
                body.line("  <TR class=\"EvenRow\">");
            odd = !odd;
            body.line("   <TD>%1</TD>", AuditState(audit, today));
            // Only these audits get a results page, so only they are linked; any other shows its
            // bare number, which avoids a link to a page that is not there.
            if (audit.Auditor != QLatin1String("?") && audit.AuditComplete) {
                const QString detail = publish::GetFileName(21, audit.ID);
                body.line("   <TD>%1</TD>", raw(publish::HTML_Link(pageRelative(detail, path), QString::number(audit.ID),
                                                                  QString(), QString(), QString(), false)));
                publish::MeanToWrite(detail);
                // A page of its own: the history links to it.
                const publish::PagesWithin own(false);
                // Has to come directly before HTML_AuditDetail, since the fault is counted against
                // whichever page is next.
                publish::CountAgainstNextPage(fault);
                HTML_AuditDetail(audit, process);
            } else {
                body.add("   <TD>%1</TD>", audit.ID);
            }
            body.line("   <TD>%1</TD>", vrn_main::BoxDateText(audit.AuditDate))
                .line("   <TD>%1</TD>", audit.Auditor)
                .line("   <TD align=center>%1</TD>", audit.AuditComplete ? QStringLiteral("Yes") : QStringLiteral("No"))
                .line("  </TR>");
        }
        body.line(" </TABLE>");
        writePage(path, body.html(), QStringLiteral("Audit History & Schedule"));
    } catch (const std::exception& e) {
        errorBox("HTML_AuditHistory", QString::fromLocal8Bit(e.what()));
    }
}

// Writes one results page from the records it is given: the audit's details, then its checklist,
// then its issues with their actions. The last two parts are left out, heading included, when they
// have no rows. Of the process only number, title and audit frequency are used, which is why a
// made-up record will do.
void HTML_AuditDetail(const dba::AuditRecord& audit, const dba::QualityProceduresRecord& process)
{
    try {
        const QString path = publish::GetFileName(21, audit.ID);
        PageText body;
        body.line("<!--HTML_AuditDetail()-->")
            .line("<H1>Audit Results</H1>")
            .line("<H2>Process: %1 - %2</H2>", process.ID, process.Title)
            .line("<TABLE Border=0 Class=\"Border\" width=100%>")
            .line(" <TR>")
            .line("  <TD><B>Audit ID:</B></TD>")
            .line("  <TD>%1</TD>", audit.ID)
            .line("  <TD><B>Audit Date:</B></TD>")
            .line("  <TD>%1</TD>", QLocale().toString(audit.AuditDate.date(), QStringLiteral("dd-MMMM-yyyy")))
            .line(" </TR>")
            .line(" <TR>")
            .line("  <TD><B>Auditor:</B></TD>")
            .line("  <TD>%1</TD>", audit.Auditor)
            .line("  <TD><B>Audit Frequency:</B></TD>")
            .line("  <TD>Every %1 months</TD>", process.AuditFrequency)
            .line(" </TR>")
            .line("</TABLE>")
            .line("<Br>");

        dba::RecordsetPtr items;
        if (dba::OpenACL_OLJ_CLComp(items, QStringLiteral("*"), QStringLiteral("[Audit ID]=%1").arg(audit.ID)) > 0) {
            body.add("<H2>Checklist &amp; Monitored Items</H2>").line("<TABLE Border=0 Class=\"Border\" Width=100%>");
            for (; !items->Eof(); items->MoveNext()) {
                const dba::ACL_OLJ_CLCompRecord item = dba::FetchACL_OLJ_CLComp(items);
                body.line(" <TR>")
                    .line("  <TD colspan=2 class=Action><B>%1</B></TD>", item.AuditText)
                    .line("  <TD align=center width=20% class=Action><B>%1</B></TD>",
                          item.OK ? QStringLiteral("OK") : QStringLiteral("?"))
                    .line(" </TR>");
                // An item that measures nothing ends with its checklist row. That row is already
                // closed, so skipping the rest leaves the table whole.
                if (item.MeasurementName.isEmpty())
                    continue;
                // The lookup takes the ID from the record and fills the same record. When it fails
                // the record is reset, so that the name and picture below come out empty.
                dba::GroupsRecord ksf;
                ksf.ID = item.KSF;
                if (!dba::GetGroups(ksf))
                    ksf = dba::GroupsRecord();
                const QString chart = pageRelative(publish::GetFileName(6, item.ID), path);
                // The measurement takes three table rows. This first cell spans all of them, and
                // each row adds two cells beside it: target level, current level and critical
                // level. All three rows must be written, or the span would reach into the next
                // item.
                body.line(" <TR>")
                    .add("  <TD class=\"std_background\" rowspan=3>%1<Br><B>Relevant Key Success Factor: </B> ",
                         raw(publish::HTML_Link(chart, publish::HtmlEscape(item.MeasurementName),
                                                QStringLiteral("Click here to goto the Chart"), QString(), QString(),
                                                false)));
                const QString picture = publish::GroupPictureAddress(ksf.GraphicFile, path);
                if (!picture.isEmpty())
                    body.add("<IMG SRC=\"%1\"> ", publish::url(picture));
                body.line("%1<Br>  <B>Stated Goal: </B>%2</TD>", ksf.GroupName, item.Goal)
                    .line("  <TD class=\"std_background\"><B>Target Level: </B></TD>")
                    .line("  <TD class=\"std_background\" align=center>%1</TD>", vrn_main::PlainNumberText(item.TargetLevel))
                    .line(" </TR>")
                    .line(" <TR>")
                    .add("  <TD class=\"std_background\"><B>Current Level</B></TD>")
                    .add("  <TD class=\"std_background\" align=center>%1</TD>", vrn_main::PlainNumberText(item.Measurement))
                    .line(" </TR>")
                    .line(" <TR>");
                // A high target has its critical level below it and a low target above it: with
                // HighTarget set and a critical level of 80, the row reads "Critical Low" and 80.
                // HighTarget is tested first and wins if both are set. With neither, the row is
                // still written, as "Not Set", to complete the span.
                if (item.HighTarget || item.LowTarget)
                    body.add("  <TD class=\"std_background\"><B>%1</B></TD>",
                             item.HighTarget ? QStringLiteral("Critical Low") : QStringLiteral("Critical High"))
                        .add("  <TD class=\"std_background\" ALIGN=RIGHT>%1</TD>",
                             vrn_main::PlainNumberText(item.CriticalLevel));
                else
                    body.add("  <TD class=\"std_background\"><B>Target</B></TD>")
                        .add("  <TD class=\"std_background\" align=center>Not Set</TD>");
                body.line(" </TR>");
            }
            body.line("</TABLE>").line("<Br>");
        }

        dba::RecordsetPtr issues;
        if (dba::OpenAuditIssues_IJ_Groups(issues, QStringLiteral("*"), QStringLiteral("[Audit ID]=%1").arg(audit.ID)) > 0) {
            body.add("<H2>Issues Arising from Audit</H2>").line("<TABLE Border=0 Class=\"Border\" width=100%>");
            // Starts the alternation afresh for this table. Issue rows and action rows both take
            // their opening tag from HTML_TrForAltRow, so they share one sequence.
            publish::AltRowToggle = true;
            for (; !issues->Eof(); issues->MoveNext()) {
                const dba::AuditIssues_IJ_GroupsRecord issue = dba::FetchAuditIssues_IJ_Groups(issues);
                // A type without a picture (or whose picture is missing) shows its name alone.
                const QString address = publish::GroupPictureAddress(issue.GraphicFile, path);
                // Built as a fragment because the name and the address go into attributes, each
                // with its own escaping. The finished markup is then inserted with raw(), so it is
                // not escaped again.
                const QString picture =
                    address.isEmpty()
                        ? QString()
                        : publish::fragment("<IMG Title=\"%1\" SRC=\"%2\"><BR>", publish::attr(issue.GroupName),
                                            publish::url(address))
                              .html;
                body.rawLine(publish::HTML_TrForAltRow())
                    .line("  <TD align=center class=Action><B>%1%2</B></TD>", raw(picture), issue.GroupName)
                    .line("  <TD class=Action><B>%1</B></TD>",
                          raw(publish::StoredHtml(u"Audit Issues", u"Details", issue.Details)))
                    .line("  <TD class=Action><B>%1</B></TD>",
                          issue.Cleared ? QStringLiteral("Cleared") : QStringLiteral("Outstanding"))
                    .line(" </TR>");
                dba::RecordsetPtr actions;
                // The criteria match those of the issue list page, so both show the same actions
                // of an issue. The issue's own row is closed before this, so having none simply
                // moves on to the next issue.
                if (dba::OpenActions_IJ_Groups(actions, QStringLiteral("*"),
                                               QStringLiteral("([Audit Issue Id]=%1) And (Audit<>False)").arg(issue.ID))
                    <= 0)
                    continue;
                for (; !actions->Eof(); actions->MoveNext()) {
                    const dba::Actions_IJ_GroupsRecord a = dba::FetchActions_IJ_Groups(actions);
                    body.rawLine(publish::HTML_TrForAltRow())
                        .line("  <TD>%1</TD>", a.GroupName)
                        .line("  <TD>%1</TD>", raw(publish::StoredHtml(u"Actions", u"Action Details", a.ActionDetails)))
                        .line("  <TD>%1<bR>%2<BR>%3</TD>", vrn_main::BoxDateText(a.CompletionDate), a.PersonActioned,
                              raw(a.Complete ? QStringLiteral("<Br>Complete") : QString()))
                        .line(" </TR>");
                }
            }
            body.line("</TABLE>");
        }
        writePage(path, body.html(), QStringLiteral("Audit"));
    } catch (const std::exception& e) {
        errorBox("HTML_AuditDetail", QString::fromLocal8Bit(e.what()));
    }
}

void RegisterPages(vrn_main::Registry& registry)
{
    // The publish run calls the histories as one step, and the results pages come with them. The
    // two writers below serve a single page on demand, from records the caller already holds.
    registry.SetPublishStep(QStringLiteral("Audit histories"), [] { PublishAuditHistories(); });
    PageWriters().detail = [](const dba::AuditRecord& audit, const dba::QualityProceduresRecord& process) {
        HTML_AuditDetail(audit, process);
    };
    PageWriters().history = [](const dba::QualityProceduresRecord& process) { HTML_AuditHistory(process); };
}

} // namespace vrn_audits
