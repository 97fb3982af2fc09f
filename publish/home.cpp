#include "publish/home.h"

#include "app/helpers.h"
#include "data/records.h"
#include "publish/layout.h"
#include "publish/page.h"

namespace publish {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Only whether a set of rows is empty matters; a failed read counts as none.
template <class OpenFn>
bool anyRows(OpenFn open, const QString& criteria)
{
    dba::RecordsetPtr rs;
    const qint32 n = open(rs, QStringLiteral("*"), criteria, QString());
    if (rs)
        rs->Close();
    return n > 0;
}

// A date literal with a four-digit year, which no two-digit year window reads
// back in another century.
QString dateLiteral(const QDate& day)
{
    return QLatin1Char('#') + dba::JetDate(dba::MakeDateTime(day)) + QLatin1Char('#');
}

} // namespace

QString OverdueAuditsCriteria(const QDate& today)
{
    return QStringLiteral("[Audit Date] < ") + dateLiteral(today) + QStringLiteral(" AND [Audit Complete]=False");
}

QString OverdueActionsCriteria(const QDate& today)
{
    return QStringLiteral("[Completion Date] < ") + dateLiteral(today) + QStringLiteral(" AND Complete=False");
}

void HTML_FlashScreen()
{
    vrn_main::UpdateStatus(QStringLiteral("Generating Main Screen..."), 0, 0, true, false, QString(), 0);
    const QString right = vrn_main::SysSettings.CustomPage ? QStringLiteral("custom.html")
                                                           : QStringLiteral("flashy.html");
    const QString page =
        QStringLiteral("<!--HTML_FlashScreen()-->") + CrLf + QStringLiteral("<HTML>") + CrLf
        + QStringLiteral(" <HEAD>") + CrLf + QStringLiteral(" </HEAD>") + CrLf
        + QStringLiteral("<Body LeftMargin=0 TopMargin=0>") + CrLf
        + QStringLiteral("    <Table Width=100% Height=100% Border=0 CellPadding=0 CellSpacing=0>") + CrLf
        + QStringLiteral("     <TR>") + CrLf
        + QStringLiteral("      <TD Width=200><IFrame Src=\"tree.html\" Name=\"tree\" scrolling=\"no\" "
                         "frameborder=\"0\" height=100% width=200 marginwidth=0></IFrame></TD>")
        + CrLf
        + QStringLiteral("      <TD Align=left><IFrame Src=\"") + right
        + QStringLiteral("\" Name=\"flash\" scrolling=\"no\" frameborder=\"0\" height=100% width=100% "
                         "marginwidth=0></IFrame></TD>")
        + CrLf + QStringLiteral("     </TR>") + CrLf + QStringLiteral("    </Table>") + CrLf
        + QStringLiteral("</Body>") + CrLf + QStringLiteral("</HTML>");
    HTML_WritePage(GetFileName(OutputFolder) + QStringLiteral("index.html"), page, QString(), QString(),
                   true, false, QString());
}

void HTML_Flashy()
{
    const QString base = GetFileName(OutputFolder);
    const auto rel = [&](const QString& target) { return vrn_main::GetRelativePath(target, base); };
    const QString mainImages = GetFileName(SchemeFolder) + QStringLiteral("\\main\\");
    const auto image = [&](const QString& file) { return HtmlEscape(rel(mainImages + file)); };
    const auto documentFrame = [](const QString& file) {
        return GetFileName(DocumentsFolder, -1, 0, true) + file;
    };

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
    const bool outstandingApprovals = anyRows(
        [](dba::RecordsetPtr& rs, const QString& c, const QString& w, const QString& o) {
            return dba::OpenQP_IJ_Ownership(rs, c, w, o);
        },
        QStringLiteral("[Changes Approved] = False AND [Approves Changes] = True AND [DRAFT] = FALSE"));
    const bool breached = anyRows(
        [](dba::RecordsetPtr& rs, const QString& c, const QString& w, const QString& o) {
            return dba::OpenAuditChecklist(rs, c, w, o);
        },
        QStringLiteral("[Breach]=True"));

    const auto entry = [&](const QString& caption, const QString& destination, const QString& trailer) {
        return QStringLiteral("      <span class=\"QSok\">")
               + HTML_Link(rel(destination), caption, QString(), QString(), QString(), false)
               + QStringLiteral("</span>") + trailer + CrLf;
    };
    const auto alertOrPlain = [&](bool alert, const QString& caption, const QString& destination,
                                  const QString& alertTrailer, const QString& plainTrailer) {
        if (alert)
            return QStringLiteral("      <span class=\"QSalert\">")
                   + HTML_Link(rel(destination), caption, QString(), QString(), QString(), false)
                   + QStringLiteral("</span>") + alertTrailer + CrLf;
        return QStringLiteral("      <span class=\"QSok\">") + caption + QStringLiteral("</span>")
               + plainTrailer + CrLf;
    };
    const QString two = QStringLiteral("<br><br>");
    const QString one = QStringLiteral("<br>");

    QString qualitySystem;
    qualitySystem += entry(QStringLiteral("Processes"), GetFileName(ProcessIndexById, -1, 0, true), two);
    qualitySystem += entry(QStringLiteral("Documents"), documentFrame(QStringLiteral("docindex.html")), two);
    qualitySystem += entry(QStringLiteral("Forms"), documentFrame(QStringLiteral("appforms.html")), two);
    qualitySystem += entry(QStringLiteral("Reports"), documentFrame(QStringLiteral("sqlmenu.html")), one);

    QString audit;
    audit += entry(QStringLiteral("Audit Plan"), GetFileName(AuditPlanPage, -1, 0, true), two);
    audit += alertOrPlain(overdueAudits, QStringLiteral("Overdue Audits"),
                          documentFrame(QStringLiteral("overdue.html")), two, one);
    audit += entry(QStringLiteral("Auditor List"), GetFileName(AuditFolder, -1, 0, true), two);
    audit += entry(QStringLiteral("Issues from Audits"), documentFrame(QStringLiteral("audis.html")), two);
    audit += breached ? alertOrPlain(true, QStringLiteral("Critical Limits"), GetFileName(ChartIndex, -1, 0, true),
                                     two, two)
                      : alertOrPlain(false, QStringLiteral("Critical Items"), QString(), two, two);
    audit += entry(QStringLiteral("Meetings"), documentFrame(QStringLiteral("mtidx.html")), one);

    QString actions;
    actions += entry(QStringLiteral("Actions Summary"), documentFrame(QStringLiteral("SumAct.html")), two);
    actions += alertOrPlain(overdueActions, QStringLiteral("Outstanding Actions"),
                            documentFrame(QStringLiteral("actp.html")), two, two);
    actions += QStringLiteral("      <span class=\"QSok\"><A HRef=\"")
               + HtmlEscape(rel(documentFrame(QStringLiteral("actpt.html"))))
               + QStringLiteral("\" >Completed Actions</A></span><br><br>") + CrLf;

    QString changes;
    changes += entry(QStringLiteral("Log of Changes"), GetFileName(AmendmentLogPage, -1, 0, true), two);
    if (outstandingApprovals)
        changes += QStringLiteral("      <span class=\"QSalert\"><A HRef=\"")
                   + HtmlEscape(rel(GetFileName(ApprovalListPage, -1, 0, true)))
                   + QStringLiteral("\">Outstanding Approvals</A></span><br>") + CrLf;
    else
        changes += QStringLiteral("      <span class=\"QSok\">Outstanding Approvals</span><br><br>") + CrLf;

    QString training;
    training += entry(QStringLiteral("TNA (by Person)"), documentFrame(QStringLiteral("tna.html")), two);
    training += entry(QStringLiteral("TNA (by QP)"), documentFrame(QStringLiteral("treq.html")), two);
    training += entry(QStringLiteral("Skills Matrix"), documentFrame(QStringLiteral("compet.html")), two);

    const QString line = QStringLiteral("    <td height=\"40\" class=\"QSline\">&nbsp;</td>") + CrLf;
    const auto header = [](const QString& caption) {
        return QStringLiteral("    <td width=\"150\" height=\"40\" class=\"QSheader\">") + caption
               + QStringLiteral("</td>") + CrLf;
    };
    const auto column = [](const QString& entries) {
        return QStringLiteral("    <td class=\"QSmain\" valign=\"top\">") + CrLf + entries
               + QStringLiteral("    </td>") + CrLf;
    };
    const QString gap = QStringLiteral("  <td>&nbsp;</td>") + CrLf;

    QString b;
    b += QStringLiteral("<DIV id=\"top_banner\"></DIV>") + CrLf;
    b += QStringLiteral("<DIV id=\"toolbar\"></DIV>") + CrLf;
    b += QStringLiteral("<DIV id=\"titlebar\">") + HtmlEscape(vrn_main::OrganisationName) + QStringLiteral("</DIV>")
         + CrLf;
    b += QStringLiteral("<Br><Br><Br><Br><Br>") + CrLf;
    b += QStringLiteral("<Div align=center>") + CrLf;
    b += QStringLiteral("<table width=\"80%\" height=\"319\"  border=\"0\" cellpadding=\"0\" cellspacing=\"0\">")
         + CrLf;

    b += QStringLiteral("  <tr>") + CrLf;
    b += QStringLiteral("    <td width=\"15\" height=\"40\" class=\"QSline\"><img src=\"") + image(QStringLiteral("corner_top_l.gif"))
         + QStringLiteral("\" width=\"10\" height=\"40\"></td>") + CrLf;
    b += QStringLiteral("    <td width=\"15\" height=\"40\" class=\"QSline\">&nbsp;</td>") + CrLf;
    b += header(QStringLiteral("Quality System ")) + line + header(QStringLiteral("Audit/Review")) + line
         + header(QStringLiteral("Actions")) + line + header(QStringLiteral("Changes Log ")) + line
         + header(QStringLiteral("Training"));
    b += QStringLiteral("    <td width=\"15\" height=\"40\" class=\"QSline\">&nbsp;</td>") + CrLf;
    b += QStringLiteral("    <td width=\"15\" height=\"40\" class=\"QSline\" align=\"right\"><img src=\"")
         + image(QStringLiteral("corner_top_r.gif")) + QStringLiteral("\" width=\"10\" height=\"40\"></td>") + CrLf;
    b += QStringLiteral("  </tr>") + CrLf;

    b += QStringLiteral("  <tr>") + CrLf;
    b += QStringLiteral("    <td width=\"15\" class=\"QSVertLeft\">&nbsp;</td>") + CrLf;
    b += QStringLiteral("    <td width=\"15\">&nbsp;</td>") + CrLf;
    b += column(qualitySystem) + gap + column(audit) + gap + column(actions) + gap + column(changes) + gap
         + column(training);
    b += QStringLiteral("    <td width=\"15\">&nbsp;</td>") + CrLf;
    b += QStringLiteral("    <td align=\"right\" class=\"QSVertRight\">&nbsp;</td>") + CrLf;
    b += QStringLiteral("  </tr>") + CrLf;

    b += QStringLiteral("  <tr>") + CrLf;
    b += QStringLiteral("    <td height=\"40\" class=\"QSline\" align=\"left\"><img src=\"")
         + image(QStringLiteral("corner_bot_l.gif")) + QStringLiteral("\" width=\"10\" height=\"40\"></td>") + CrLf;
    b += line.repeated(5);
    b += QStringLiteral("    <td height=\"40\" class=\"QSline\" align=\"center\" valign=\"middle\"><img src=\"")
         + image(QStringLiteral("head.gif")) + QStringLiteral("\" width=\"10\" height=\"10\"></td>") + CrLf;
    b += line.repeated(5);
    b += QStringLiteral("    <td height=\"40\" class=\"QSline\" align=\"right\"><img src=\"")
         + image(QStringLiteral("corner_bot_r.gif")) + QStringLiteral("\" width=\"10\" height=\"40\"></td>") + CrLf;
    b += QStringLiteral("  </tr>") + CrLf;
    b += QStringLiteral("</table>") + CrLf;
    b += QStringLiteral("</Div>");

    HTML_WritePage(base + QStringLiteral("Flashy.html"), b, QStringLiteral("Quality System Summary"), QString(),
                   false, true, QString());
}

} // namespace publish
