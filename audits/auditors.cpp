/*
 * Builds two published pages from the audit data: the auditors with their counts of complete and
 * overdue audits, and the overdue audits with who was told of them. Both functions pass the target
 * to MeanToWrite, gather the body in a PageText, write it with WriteListPage and give the result
 * to HTML_FrameOf. In both, an audit is overdue when it is not complete and its date lies before
 * today. An exception derived from std::exception does not leave either function but ends in
 * ShowPageError.
 */
#include "audits/auditors.h"

#include "audits/audits.h"
#include "audits/pagekit.h"
#include "audits/plans.h"
#include "core/helpers.h"
#include "data/audit.h"
#include "data/dba.h"
#include "data/processviews.h"
#include "data/qualityprocedures.h"
#include "data/user.h"
#include "mail/notices.h"
#include "mail/queue.h"
#include "pages/common.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/tables.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <vector>

namespace vrn_audits {

using publish::PageText;
using publish::raw;

namespace {

// The auditor's audits that the condition selects; the name is bound, never
// written into the statement. A failed count shows 0.
// Counted by the database: the rows themselves are not wanted.
qint32 countAudits(const QString& auditor, const QString& condition)
{
    try {
        // Only the condition becomes part of the statement text, so callers must pass SQL made of
        // fixed text and date literals, as HTML_AuditorList does. A name with an apostrophe needs
        // no quoting, since it travels as the parameter.
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM [Audit] WHERE (Auditor = ?) And ") + condition, {auditor});
        return rs->Eof() ? 0 : dba::ToLong(rs->Value(0), QStringLiteral("COUNT"));
    } catch (const platform::DbError& e) {
        // The message is shown and the list goes on with the next auditor. Any other kind of
        // exception would reach the caller and end the page.
        dba::ShowDbError(e.description());
        return 0;
    }
}

// Who was told about the overdue audit, as a cell on a line of its own.
QString sentCell(const vrn_mail::NotifiedCells& notified, qint32 auditId, const QString& page)
{
    QString cell = notified.Cell(auditId, vrn_mail::AuditsOverdue, page);
    // The line break is added only where the cell does not already end in one, so the page source
    // gets neither joined nor empty lines.
    if (!cell.endsWith(publish::CrLf))
        cell += publish::CrLf;
    return QStringLiteral("   ") + cell;
}

} // namespace

// Writes a row for each user marked as an auditor, ordered by full name, and runs two counting
// queries for each. Without auditors the page is still written, with the heading row alone.
void HTML_AuditorList()
{
    try {
        const QString base = publish::GetFileName(publish::AuditFolder);
        const QString path = base + QStringLiteral("auditors.html");
        publish::MeanToWrite(path, publish::GetFileName(publish::AuditFolder, -1, 0, true));
        // The body is held in memory until the end, so an error on the way does not leave a
        // half-written list.
        PageText body;
        body.line("<!--HTML_AuditorList()-->")
            .line("<H1>Auditor List</H1>")
            .line(" <TABLE Border=0 Class=\"Border\" width=100%>")
            .line("  <TR>")
            .raw(publish::TdHead(QStringLiteral("Auditor"), 3, -1))
            .raw(publish::TdHead(QStringLiteral("Role / Title"), 3, -1))
            .raw(publish::TdHead(QStringLiteral("Audits<BR>Complete"), 5, -1))
            .raw(publish::TdHead(QStringLiteral("Audits<BR>Overdue"), 5, -1))
            .line("  </TR>");
        dba::RecordsetPtr users;
        // The flag is shared with whatever else uses it, so it is set here to start the row
        // shading the same way on each run.
        publish::AltRowToggle = true;
        if (dba::OpenUser(users, QStringLiteral("*"), QStringLiteral("Auditor <> False"), QStringLiteral("[Full Name]"))
            > 0) {
            // Taken once, so that all rows are counted against the same day even if the run passes
            // midnight.
            const QString today = dba::JetDateLiteral(dba::Today());
            for (; !users->Eof(); users->MoveNext()) {
                const dba::UserRecord user = dba::FetchUser(users);
                const qint32 complete = countAudits(user.Name, QStringLiteral("([Audit Complete] <> False)"));
                // An audit due today is not yet counted: on 10 March one dated 9 March is overdue
                // and one dated 10 March is not. An audit without a date is not counted either,
                // since a comparison with null is not true.
                const qint32 overdue = countAudits(
                    user.Name, QStringLiteral("([Audit Complete] = False) And ([Audit Date] < %1)").arg(today));
                // A row read only in part may lack the name its page goes by.
                const QString fullName = publish::HtmlEscape(user.FullName);
                // The name was escaped by hand because this cell is filled through raw, which has
                // to let the link markup pass. A user without a Name gets the plain text, as the
                // path of the auditor's page is made from it.
                body.raw(publish::HTML_TrForAltRow())
                    .line("   <TD>%1</TD>", raw(user.Name.isEmpty()
                                                    ? fullName
                                                    : LinkFrom(AuditorFramePath(user.Name), base, fullName,
                                                               GoToTitle(user.FullName), QStringLiteral("flash"))))
                    .line("   <TD>%1</TD>", user.Title)
                    .line("   <TD Align=center>%1</TD>", complete)
                    .line("   <TD Align=center>%1</TD>", overdue)
                    .line("  </TR>");
            }
        }
        body.line(" </TABLE>");
        // The inner call is evaluated first, so the list page is written before HTML_FrameOf runs.
        publish::HTML_FrameOf(WriteListPage(path, body.html(), QStringLiteral("Auditor List")), path,
                              publish::GetFileName(publish::AuditFolder, -1, 0, true));
    } catch (const std::exception& e) {
        ShowPageError("HTML_AuditorList", QString::fromLocal8Bit(e.what()));
    }
}

// Reads all rows before it writes the first, so that the processes and notices can be fetched for
// all of them together. The rows are ordered by auditor and then by date, which puts each
// auditor's longest overdue audit first.
void HTML_OverDueAudits()
{
    try {
        const QString base = publish::GetFileName(publish::DocumentsFolder);
        const QString path = base + QStringLiteral("overdue.html");
        publish::MeanToWrite(path, publish::GetFileName(publish::DocumentsFolder, -1, 0, true)
                                  + QStringLiteral("overdue.html"));
        PageText body;
        body.line("<!--HTML_OverDueAudits()-->").add("<H1>Overdue Audits</H1>");
        dba::RecordsetPtr rs;
        // Overdue from the day after its date.
        const qint32 total = dba::OpenQP_IJ_Audits(
            rs, QStringLiteral("*"),
            QStringLiteral("[Audit Date] < %1 AND [Audit Complete]=False").arg(dba::JetDateLiteral(dba::Today())),
            QStringLiteral("Auditor, [Audit Date]"));
        if (total <= 0) {
            body.add("<Br><HR>There are no Overdue Audits at this time.");
        } else {
            body.line(" <TABLE Border=0 Class=\"Border\" width=100%>")
                .line("  <TR>")
                .raw(publish::TdHead(QStringLiteral("Auditor"), 3, -1))
                .raw(publish::TdHead(QStringLiteral("Date Due"), 1, -1))
                .raw(publish::TdHead(QStringLiteral("QP ID"), 0, -1))
                .raw(publish::TdHead(QStringLiteral("Audit ID"), 0, -1))
                .raw(publish::TdHead(QStringLiteral("Title"), 3, -1))
                .raw(publish::TdHead(QStringLiteral("Sent"), 2, -1))
                .line("  </TR>");
            // The audits' processes and notices in a few reads, not two for each line.
            std::vector<dba::QP_IJ_AuditsRecord> rows;
            // A process may have several overdue audits, so its id is kept in a set and read once.
            // With audits 12 and 15 of process 7, processIds holds 7 alone and auditIds holds 12
            // and 15.
            QSet<qint32> processIds;
            QList<qint32> auditIds;
            for (; !rs->Eof(); rs->MoveNext()) {
                rows.push_back(dba::FetchQP_IJ_Audits(rs));
                processIds.insert(rows.back().ID);
                auditIds << rows.back().AuditID;
            }
            const QHash<qint32, dba::QualityProceduresRecord> processes =
                vrn_pages::RowsById(&dba::OpenQualityProcedures, &dba::FetchQualityProcedures, processIds);
            const vrn_mail::NotifiedCells notified(auditIds);
            qint32 done = 0;
            for (const dba::QP_IJ_AuditsRecord& row : rows) {
                // done is still the number of rows before this one, so the first row, with 0, is
                // an EvenRow and the second, with 1, an OddRow.
                if (done % 2 == 0)
                    body.line("  <TR class=\"EvenRow\">");
                else
                    body.line("  <TR class=\"OddRow\">");
                // The ids of a draft process are shown as plain text, others as links. Both links
                // go by the process id: for audit 12 of process 7 the cell shows 12 and leads to
                // the audit form page of process 7.
                body.line("   <TD>%1</TD>", row.Auditor).line("   <TD>%1</TD>", vrn_main::BoxDateText(row.AuditDate));
                // A process that cannot be read is no draft.
                if (const auto process = processes.constFind(row.ID); process != processes.cend() && process->Draft)
                    body.line("   <TD align=center>%1</TD>", row.ID).line("   <TD align=center>%1</TD>", row.AuditID);
                else
                    body.line("   <TD align=center>%1</TD>",
                              raw(LinkFrom(publish::GetFileName(publish::ProcessPage, row.ID), base,
                                       QString::number(row.ID))))
                        .line("   <TD align=center>%1</TD>",
                              raw(LinkFrom(publish::GetFileName(publish::AuditFormPage, row.ID), base,
                                       QString::number(row.AuditID))));
                body.line("   <TD>%1</TD>", row.Title)
                    .raw(sentCell(notified, row.AuditID, path))
                    .line("  </TR>");
                // done rises only here, after the row is finished. The first row thus reports 1,
                // and the shading at the top of the loop depends on this being the last step.
                vrn_main::UpdateStatus(QStringLiteral("Publishing Overdue Audits..."), ++done, total, true);
            }
            body.line(" </TABLE>");
        }
        // Stands outside the branch above, so the link to the audit plan is there even when
        // nothing is overdue.
        body.line("<BR><BR>   %1<Br>",
                  raw(LinkFrom(publish::GetFileName(publish::AuditPlanPage, -1, 0, true), base,
                           QStringLiteral("Audit Plan"), QStringLiteral("Click here to go to Audit Plan"),
                           QStringLiteral("flash"))));
        // The name overdue.html is used twice, for the list page and for its frame. The two paths
        // differ only in the folder part, which GetFileName gives for the frame when its last
        // argument is true.
        publish::HTML_FrameOf(WriteListPage(path, body.html(), QStringLiteral("Overdue Audits")), path,
                              publish::GetFileName(publish::DocumentsFolder, -1, 0, true)
                                  + QStringLiteral("overdue.html"));
    } catch (const std::exception& e) {
        ShowPageError("HTML_OverDueAudits", QString::fromLocal8Bit(e.what()));
    }
}

} // namespace vrn_audits
