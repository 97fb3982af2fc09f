#include "pages/indexes.h"

#include "core/helpers.h"
#include "core/state.h"
#include "data/records.h"
#include "pages/common.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/tables.h"

#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

QString draftCriteria()
{
    return vrn_main::Company.IncludeDraftItems ? QString() : QStringLiteral("[Draft]=False");
}

// One list of processes with ID, revision, label, title and status, each
// title leading to the process's frame page.
void processTable(PageText& b, const QString& criteria, const QString& order, const QString& page)
{
    std::vector<dba::QualityProceduresRecord> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenQualityProcedures(rs, QStringLiteral("*"), criteria, order) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchQualityProcedures(rs));
    if (rows.empty()) {
        b.add("There are no processes currently in the system");
        return;
    }
    const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
    b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
    b.line("  <TR>");
    b.raw(TdHead(QStringLiteral("ID"), 0, -1))
        .raw(TdHead(QStringLiteral("Revision"), 0, -1))
        .raw(TdHead(HtmlEscape(settings.CustomLabel), 3, -1))
        .raw(TdHead(HtmlEscape(settings.CustomTitle), 3, -1))
        .raw(TdHead(QStringLiteral("Status"), 2, -1));
    b.line("  </TR>");
    AltRowToggle = true;
    qint32 counter = 1;
    for (const dba::QualityProceduresRecord& p : rows) {
        const QString frame = GetFileName(ToolbarsFolder) + QStringLiteral("frame") + QString::number(p.ID)
                              + QStringLiteral(".html");
        b.raw(HTML_TrForAltRow());
        b.line("   <TD align=center>%1</TD>", p.ID);
        b.line("   <TD align=center>%1</TD>", p.Revision);
        b.line("   <TD align=center>%1</TD>", p.Label);
        if (p.Draft)
            b.line("   <TD>%1</TD>", p.Title);
        else
            b.line("   <TD>%1</TD>", raw(TitleLink(vrn_main::GetRelativePath(frame, page), p.Title,
                                                   QStringLiteral("_parent"))));
        b.line("   <TD Align=Center width=10%>%1</TD>", raw(StatusIcon(p.Draft, p.Approved, page)));
        b.line("  </TR>");
        ++counter;
        vrn_main::UpdateStatus(QStringLiteral("Publishing Index..."), counter, qint32(rows.size()), true);
    }
    b.line(" </TABLE>");
}

void writeIndex(qint32 kind, const QString& body, const QString& title)
{
    const QString page = GetFileName(kind);
    HTML_WritePage(page, body, title, QString(), false, true, QStringLiteral("indexes"));
    HTML_Frame(page, GetFileName(kind, -1, 0, true));
}

} // namespace

void HTML_QPsByLabel()
{
    Trapped("HTML_QPsByLabel", [] {
        PageText b;
        b.line("<!--HTML_QPsByLabel()-->");
        b.line("<H1>Quality Processes By Label</H1>");
        processTable(b, draftCriteria(), QStringLiteral("Label"), GetFileName(ProcessIndexByLabel));
        writeIndex(ProcessIndexByLabel, b.html(), QStringLiteral("Process Index"));
    });
}

void HTML_QPsByRef(bool approved, bool byTitle)
{
    Trapped("HTML_QPsByRef", [=] {
        const qint32 kind = byTitle ? ProcessIndexByTitle : (approved ? ProcessIndexById : UqpIndex);
        QString criteria = draftCriteria();
        // The unapproved index lists only what is under revision.
        if (!approved && !byTitle)
            criteria = criteria.isEmpty() ? QStringLiteral("[Approved]=False")
                                          : criteria + QStringLiteral(" AND [Approved]=False");
        PageText b;
        b.line("<!--HTML_QPsByRef()-->");
        b.line("<H1>%1Quality Processes / Procedures By %2</H1>", approved ? "Approved " : "Unapproved ",
               byTitle ? "Title" : "ID Number");
        processTable(b, criteria, byTitle ? QStringLiteral("Title") : QStringLiteral("ID"), GetFileName(kind));
        writeIndex(kind, b.html(),
                   byTitle ? QStringLiteral("Process Index (Title)")
                           : (approved ? QStringLiteral("Process Index (Ref)")
                                       : QStringLiteral("Unapproved Process Index (Ref)")));
    });
}

} // namespace vrn_pages
