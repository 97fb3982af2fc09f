/*
 * Writes the site's start page and the summary dashboard. HTML_FlashScreen sets the navigation
 * tree beside one content page, either the company's own or the dashboard, chosen by a setting.
 * HTML_Flashy first asks the database a few yes-or-no questions, then fills one text per column
 * from the answers, and last sets the five texts side by side in a framed table. Columns and
 * headings are matched by position alone, so a change to one list needs the same change to the
 * other.
 */
#include "publish/home.h"

#include "core/helpers.h"
#include "data/records.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"

namespace publish {

namespace {

// Only whether a set of rows is empty matters, so one row is read, not all of
// them; a failed read counts as none.
template <class OpenFn>
bool anyRows(OpenFn open, const QString& criteria)
{
    // Stays null if the open call delivers no recordset, hence the guard before Close.
    dba::RecordsetPtr rs;
    const qint32 n = open(rs, QStringLiteral("TOP 1 *"), criteria, QString());
    if (rs)
        rs->Close();
    return n > 0;
}


} // namespace

// The comparison is strict: on the 10th an open audit dated the 9th counts, one dated the 10th
// does not. An audit without a date does not match, because a comparison with Null is not true in
// SQL.
QString OverdueAuditsCriteria(const QDate& today)
{
    return QStringLiteral("[Audit Date] < ") + dba::JetDateLiteral(dba::MakeDateTime(today))
           + QStringLiteral(" AND [Audit Complete]=False");
}

// Follows the same rule as the audits, on the actions' own columns: an action due today is not yet
// overdue.
QString OverdueActionsCriteria(const QDate& today)
{
    return QStringLiteral("[Completion Date] < ") + dba::JetDateLiteral(dba::MakeDateTime(today))
           + QStringLiteral(" AND Complete=False");
}

void HTML_FlashScreen()
{
    vrn_main::UpdateStatus(QStringLiteral("Generating Main Screen..."), 0, 0, true, false, QString(), 0);
    // Declared before any of the page is built, so that a failure on the way leaves it named;
    // HTML_Flashy does the same.
    MeanToWrite(GetFileName(OutputFolder) + QStringLiteral("index.html"));
    // A bare name resolves to the folder of index.html, so the chosen page has to lie beside it,
    // as the tree does.
    const QString right = vrn_main::Company.SysSettings.CustomPage ? QStringLiteral("custom.html")
                                                           : QStringLiteral("flashy.html");
    PageText b;
    b.line("<!--HTML_FlashScreen()-->");
    // This page brings its own HTML, HEAD and BODY tags, where HTML_Flashy starts at the content;
    // their calls of HTML_WritePage pass opposite flags.
    b.line("<HTML>");
    b.line(" <HEAD>");
    b.line(" </HEAD>");
    b.line("<Body LeftMargin=0 TopMargin=0>");
    b.line("    <Table Width=100% Height=100% Border=0 CellPadding=0 CellSpacing=0>");
    b.line("     <TR>");
    // The tree keeps a fixed 200 pixels and the other frame takes the rest. Links can name these
    // frames as their targets, so renaming a frame affects the pages that do.
    b.line("      <TD Width=200><IFrame Src=\"tree.html\" Name=\"tree\" scrolling=\"no\" "
           "frameborder=\"0\" height=100% width=200 marginwidth=0></IFrame></TD>");
    b.line("      <TD Align=left><IFrame Src=\"%1\" Name=\"flash\" scrolling=\"no\" frameborder=\"0\" "
           "height=100% width=100% marginwidth=0></IFrame></TD>",
           url(right));
    b.line("     </TR>");
    b.line("    </Table>");
    b.line("</Body>");
    b.add("</HTML>");
    HTML_WritePage(GetFileName(OutputFolder) + QStringLiteral("index.html"), b.html(), QString(), QString(), true,
                   false, QString());
}

void HTML_Flashy()
{
    const QString base = GetFileName(OutputFolder);
    MeanToWrite(base + QStringLiteral("Flashy.html"));
    // The page lies in `base`, so an address relative to that folder stays right when the whole
    // output folder is moved.
    const auto rel = [&](const QString& target) { return vrn_main::GetRelativePath(target, base); };
    const QString mainImages = GetFileName(SchemeFolder) + QStringLiteral("\\main\\");
    const auto image = [&](const QString& file) { return url(rel(mainImages + file)); };
    // Gives the frame page's path, not the document's own: for "appforms.html" it is the very path
    // that HTML_FormsReg passes to HTML_FrameOf.
    const auto documentFrame = [](const QString& file) {
        return GetFileName(DocumentsFolder, -1, 0, true) + file;
    };

    // Read once, so both overdue tests use the same day even if the run passes midnight.
    const QDate today = dba::Today().date();
    const bool overdueAudits = anyRows(
        [](dba::RecordsetPtr& rs, const QString& c, const QString& w, const QString& o) {
            return dba::OpenAudit(rs, c, w, o);
        },
        OverdueAuditsCriteria(today));
    const bool overdueActions = anyRows(
        [](dba::RecordsetPtr& rs, const QString& c, const QString& w, const QString& o) {
            return dba::OpenActions(rs, c, w, o);
        },
        OverdueActionsCriteria(today));
    // Looks for an approver who has not yet approved, leaving drafts out. Testing for unequal to
    // False accepts any nonzero value as true.
    const bool outstandingApprovals = anyRows(
        [](dba::RecordsetPtr& rs, const QString& c, const QString& w, const QString& o) {
            return dba::OpenQP_IJ_Ownership(rs, c, w, o);
        },
        QStringLiteral("[Changes Approved] = False AND [Approves Changes] <> False AND [DRAFT] = FALSE"));
    const bool breached = anyRows(
        [](dba::RecordsetPtr& rs, const QString& c, const QString& w, const QString& o) {
            return dba::OpenAuditChecklist(rs, c, w, o);
        },
        QStringLiteral("[Breach]<>False"));

    // One entry of a column: a link in the span of its state, or the caption
    // alone when there is nothing to go to.
    const auto link = [&](const QString& caption, const QString& destination) {
        // The caption is escaped here because HTML_Link's result is passed on as raw markup, which
        // is not escaped afterwards.
        return raw(HTML_Link(rel(destination), HtmlEscape(caption), QString(), QString(), QString(), false));
    };
    const auto entry = [&](PageText& column, const QString& caption, const QString& destination,
                           const char* trailer) {
        column.line("      <span class=\"QSok\">%1</span>%2", link(caption, destination), raw(trailer));
    };
    const auto alertOrPlain = [&](PageText& column, bool alert, const QString& caption, const QString& destination,
                                  const char* alertTrailer, const char* plainTrailer) {
        // Only the alert carries a link. In the plain state the destination and the alert's
        // trailer are not used, so a caller may pass an empty destination.
        if (alert)
            column.line("      <span class=\"QSalert\">%1</span>%2", link(caption, destination), raw(alertTrailer));
        else
            column.line("      <span class=\"QSok\">%1</span>%2", caption, raw(plainTrailer));
    };
    const char* const two = "<br><br>";
    const char* const one = "<br>";

    PageText qualitySystem;
    entry(qualitySystem, QStringLiteral("Processes"), GetFileName(ProcessIndexById, -1, 0, true), two);
    entry(qualitySystem, QStringLiteral("Documents"), documentFrame(QStringLiteral("docindex.html")), two);
    entry(qualitySystem, QStringLiteral("Forms"), documentFrame(QStringLiteral("appforms.html")), two);
    // The reports' menu exists only while a report is published.
    const bool reports = anyRows(
        [](dba::RecordsetPtr& rs, const QString& c, const QString& w, const QString& o) {
            return dba::OpenSQLReports(rs, c, w, o);
        },
        QStringLiteral("[Publish]") + dba::JetIs(true));
    if (reports)
        entry(qualitySystem, QStringLiteral("Reports"), documentFrame(QStringLiteral("sqlmenu.html")), one);
    else
        qualitySystem.line("      <span class=\"QSok\">%1</span>%2", QStringLiteral("Reports"), raw(one));

    PageText audit;
    entry(audit, QStringLiteral("Audit Plan"), GetFileName(AuditPlanPage, -1, 0, true), two);
    alertOrPlain(audit, overdueAudits, QStringLiteral("Overdue Audits"), documentFrame(QStringLiteral("overdue.html")),
                 two, one);
    entry(audit, QStringLiteral("Auditor List"), GetFileName(AuditFolder, -1, 0, true), two);
    entry(audit, QStringLiteral("Issues from Audits"), documentFrame(QStringLiteral("audis.html")), two);
    // The caption changes with the state, hence two calls with a fixed flag; the plain one has
    // nowhere to go and passes an empty destination.
    if (breached)
        alertOrPlain(audit, true, QStringLiteral("Critical Limits"), GetFileName(ChartIndex, -1, 0, true), two, two);
    else
        alertOrPlain(audit, false, QStringLiteral("Critical Items"), QString(), two, two);
    entry(audit, QStringLiteral("Meetings"), documentFrame(QStringLiteral("mtidx.html")), one);

    PageText actions;
    entry(actions, QStringLiteral("Actions Summary"), documentFrame(QStringLiteral("SumAct.html")), two);
    alertOrPlain(actions, overdueActions, QStringLiteral("Outstanding Actions"),
                 documentFrame(QStringLiteral("actp.html")), two, two);
    actions.line("      <span class=\"QSok\"><A HRef=\"%1\" >Completed Actions</A></span><br><br>",
                 url(rel(documentFrame(QStringLiteral("actpt.html")))));

    PageText changes;
    entry(changes, QStringLiteral("Log of Changes"), GetFileName(AmendmentLogPage, -1, 0, true), two);
    if (outstandingApprovals)
        changes.line("      <span class=\"QSalert\"><A HRef=\"%1\">Outstanding Approvals</A></span><br>",
                     url(rel(GetFileName(ApprovalListPage, -1, 0, true))));
    else
        changes.line("      <span class=\"QSok\">Outstanding Approvals</span><br><br>");

    PageText training;
    entry(training, QStringLiteral("TNA (by Person)"), documentFrame(QStringLiteral("tna.html")), two);
    entry(training, QStringLiteral("TNA (by QP)"), documentFrame(QStringLiteral("treq.html")), two);
    entry(training, QStringLiteral("Skills Matrix"), documentFrame(QStringLiteral("compet.html")), two);

    PageText b;
    // Each row of the table has to come to 13 cells. At the top these are two corners, two
    // spacers, five headings and four of these gaps between them.
    const auto emptyBandCell = [&] { b.line("    <td height=\"40\" class=\"QSline\">&nbsp;</td>"); };

    b.line("<DIV id=\"top_banner\"></DIV>");
    b.line("<DIV id=\"toolbar\"></DIV>");
    b.line("<DIV id=\"titlebar\">%1</DIV>", vrn_main::Company.OrganisationName);
    b.line("<Br><Br><Br><Br><Br>");
    b.line("<Div align=center>");
    b.line("<table width=\"80%\" height=\"319\"  border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");

    b.line("  <tr>");
    b.line("    <td width=\"15\" height=\"40\" class=\"QSline\"><img src=\"%1\" width=\"10\" height=\"40\"></td>",
           image(QStringLiteral("corner_top_l.gif")));
    b.line("    <td width=\"15\" height=\"40\" class=\"QSline\">&nbsp;</td>");
    const char* const headings[] = {"Quality System ", "Audit/Review", "Actions", "Changes Log ", "Training"};
    for (const char* heading : headings) {
        // Compares pointers, not text: it is true except for the first heading, so a gap is put
        // before each of the other four.
        if (heading != headings[0])
            emptyBandCell();
        b.line("    <td width=\"150\" height=\"40\" class=\"QSheader\">%1</td>", heading);
    }
    b.line("    <td width=\"15\" height=\"40\" class=\"QSline\">&nbsp;</td>");
    b.line("    <td width=\"15\" height=\"40\" class=\"QSline\" align=\"right\"><img src=\"%1\" width=\"10\" "
           "height=\"40\"></td>",
           image(QStringLiteral("corner_top_r.gif")));
    b.line("  </tr>");

    b.line("  <tr>");
    b.line("    <td width=\"15\" class=\"QSVertLeft\">&nbsp;</td>");
    b.line("    <td width=\"15\">&nbsp;</td>");
    // The order must be that of `headings`. Four gap cells go between the five columns, and two
    // edges and two spacers bring this row to 13 cells as well.
    for (const PageText* entries : {&qualitySystem, &audit, &actions, &changes, &training}) {
        if (entries != &qualitySystem)
            b.line("  <td>&nbsp;</td>");
        b.line("    <td class=\"QSmain\" valign=\"top\">").raw(entries->html()).line("    </td>");
    }
    b.line("    <td width=\"15\">&nbsp;</td>");
    b.line("    <td align=\"right\" class=\"QSVertRight\">&nbsp;</td>");
    b.line("  </tr>");

    b.line("  <tr>");
    b.line("    <td height=\"40\" class=\"QSline\" align=\"left\"><img src=\"%1\" width=\"10\" height=\"40\"></td>",
           image(QStringLiteral("corner_bot_l.gif")));
    // Five blanks, the middle picture and five more blanks make 11 cells; with the two corners
    // that is 13 again.
    for (int i = 0; i < 5; ++i)
        emptyBandCell();
    b.line("    <td height=\"40\" class=\"QSline\" align=\"center\" valign=\"middle\"><img src=\"%1\" width=\"10\" "
           "height=\"10\"></td>",
           image(QStringLiteral("head.gif")));
    for (int i = 0; i < 5; ++i)
        emptyBandCell();
    b.line("    <td height=\"40\" class=\"QSline\" align=\"right\"><img src=\"%1\" width=\"10\" height=\"40\"></td>",
           image(QStringLiteral("corner_bot_r.gif")));
    b.line("  </tr>");
    b.line("</table>");
    b.add("</Div>");

    HTML_WritePage(base + QStringLiteral("Flashy.html"), b.html(), QStringLiteral("Quality System Summary"),
                   QString(), false, true, QString());
}

} // namespace publish
