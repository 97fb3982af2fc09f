#include "pages/gone.h"

#include "core/state.h"
#include "data/dba.h"
#include "data/records.h"
#include "pages/documents.h"
#include "publish/docnames.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/runsets.h"
#include "publish/written.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

using Ids = RunIdSet;

bool any(const QString& sql)
{
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(sql);
    return rs && !rs->Eof();
}

// Rows whose process still exists.
QString ofLiveProcess(const QString& table, const QString& processColumn, const QString& columns = QStringLiteral("t.[ID]"))
{
    return QStringLiteral("SELECT %3 FROM [%1] t WHERE EXISTS (SELECT 1 FROM [Quality Procedures] p "
                          "WHERE p.[ID]=t.[%2])")
        .arg(table, processColumn, columns);
}

const QString audited = QStringLiteral("[Audit Complete]<>0 AND [Auditor]<>'?' AND EXISTS "
                                       "(SELECT 1 FROM [Quality Procedures] p WHERE p.[ID]=a.[QP ID])");
const QString auditsWithResults = QStringLiteral("SELECT a.[ID] FROM [Audit] a WHERE ") + audited;

// The marks that the generators put in their pages. A kind of page without
// a mark of its own carries that of the page writer's head.
const QByteArray FrameMark("<!--HTML_Frame()-->");
const QByteArray ProcessMark("<!--HTML_Procedure()-->");
const QByteArray ProcessFrameMark("<!--HTML_QPFrame()-->");
const QByteArray ToolbarMark("<!--GenerateToolBar()-->");
const QByteArray HistoryMark("<!--HTML_Updates()-->");
const QByteArray AuditHistoryMark("<!--HTML_AuditHistory()-->");
const QByteArray AuditResultsMark("<!--HTML_AuditDetail()-->");
const QByteArray ChartListMark("<!--HTML_QPFlowChartList()-->");
const QByteArray MeetingMark("<!--HTML_Agenda()-->");
const QByteArray DocumentMark("<!--HTML_Document()-->");
const QByteArray ReportMenuMark("<!--CreateSQLMenu()-->");
const QByteArray WriterMark(PageWriterMark);

// Names of the form prefix, the item's number, "_", a revision, ".html":
// the kept old versions of approved pages.
QString oldVersionKey(const QString& name, const QString& prefix)
{
    const QString html = QStringLiteral(".html");
    if (!name.startsWith(prefix) || !name.endsWith(html))
        return {};
    const QStringList parts = name.mid(prefix.size(), name.size() - prefix.size() - html.size()).split(QLatin1Char('_'));
    if (parts.size() != 2)
        return {};
    const QString key = NumberedName(QString(), QString())(parts[0]);
    return NumberedName(QString(), QString())(parts[1]).isNull() ? QString() : key;
}

// One page of a fixed name.
PageFamily single(const QString& folder, const QString& name, const QByteArray& mark, bool hasPage)
{
    return {folder, [name](const QString& file) { return file == name ? file : QString(); }, mark,
            [hasPage](const QString&) { return hasPage; }};
}

PageFamily numbered(const QString& folder, const QString& prefix, const QString& suffix, const QByteArray& mark,
                    const Ids& live)
{
    return {folder, NumberedName(prefix, suffix), mark,
            [live](const QString& key) { return live->contains(key.toInt()); }};
}

// The steps of live processes' flow charts, and the first steps of the
// flow-chart pages a run writes among them: every step that its chart's
// Start leads to, the Start included. A chart whose Start is gone has no
// pages. One read of the table serves both.
struct ChartSteps {
    Ids all;
    Ids charted;
};

ChartSteps chartSteps()
{
    struct Step {
        qint32 next, yes, no;
    };
    QHash<qint32, Step> steps;
    QList<qint32> queue;
    {
        platform::ResultsNotKept once(dba::DBAConnection.get());
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(ofLiveProcess(
            QStringLiteral("Flow Chart"), QStringLiteral("Procedure ID"),
            QStringLiteral("t.[ID], t.[Start], t.[NextRef], t.[YesRef], t.[NoRef]")));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const qint32 id = rs->Value(0).toInt();
            steps.insert(id, {rs->Value(2).toInt(), rs->Value(3).toInt(), rs->Value(4).toInt()});
            if (rs->Value(1).toInt() != 0)
                queue << id;
        }
    }
    auto all = std::make_shared<QSet<qint32>>();
    all->reserve(steps.size());
    for (auto it = steps.cbegin(); it != steps.cend(); ++it)
        all->insert(it.key());
    auto reached = std::make_shared<QSet<qint32>>(queue.begin(), queue.end());
    while (!queue.isEmpty()) {
        const auto it = steps.constFind(queue.takeLast());
        if (it == steps.cend())
            continue;
        for (const qint32 to : {it->next, it->yes, it->no})
            if (to > 0 && steps.contains(to) && !reached->contains(to)) {
                reached->insert(to);
                queue << to;
            }
    }
    return {all, reached};
}

// The documents that have a page: its name and the document's number.
struct DocumentPages {
    QSet<QString> names;
    QSet<qint32> ids;
};

std::shared_ptr<const DocumentPages> documentPages()
{
    auto pages = std::make_shared<DocumentPages>();
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT [ID], [FileName], [Include in Quality Tree], [Draft] FROM [Documents]"));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        dba::DocumentsRecord d;
        d.ID = rs->Value(0).toInt();
        d.FileName = rs->Value(1).toString();
        d.IncludeinQualityTree = rs->Value(2).toInt() != 0;
        d.Draft = rs->Value(3).toInt() != 0;
        // A page left by an earlier run stays while another document takes
        // the same file: it is still one of theirs.
        const QString name = DocumentPageNameIfPublished(d);
        if (!name.isEmpty()) {
            pages->names.insert(name);
            pages->ids.insert(d.ID);
        }
    }
    return pages;
}

std::vector<PageFamily> families()
{
    if (GetFileName(OutputFolder).isEmpty())
        return {};
    const QString process = QStringLiteral("process/");
    const QString toolbars = QStringLiteral("toolbars/");
    const QString audit = QStringLiteral("audit/");
    const QString charts = QStringLiteral("charts/");
    const QString fcharts = QStringLiteral("fcharts/");
    const QString documents = QStringLiteral("documents/");
    const QString forms = QStringLiteral("forms/");
    const QString html = QStringLiteral(".html");

    const Ids all = RunIds(QStringLiteral("SELECT [ID] FROM [Quality Procedures]"));
    // A draft has no page of its own unless drafts are published; its audit
    // form never.
    const Ids published = RunIds(PublishedProcessesSql());
    const Ids approved = RunIds(QStringLiteral("SELECT [ID] FROM [Quality Procedures] WHERE [Draft]=0"));
    const Ids items = RunIds(ofLiveProcess(QStringLiteral("Audit Checklist"), QStringLiteral("Procedure ID")));
    const ChartSteps chart = chartSteps();
    const Ids& steps = chart.all;
    const Ids& charted = chart.charted;
    const Ids results = RunIds(auditsWithResults);
    const Ids meetings = RunIds(QStringLiteral("SELECT [ID] FROM [Meeting]"));
    const Ids formRows = RunIds(QStringLiteral("SELECT [ID] FROM [Forms]"));
    const Ids reports = RunIds(QStringLiteral("SELECT [ID] FROM [SQLReports]"));
    const bool reportMenu = any(QStringLiteral("SELECT 1 FROM [SQLReports] WHERE [Publish]<>0"));
    const auto docs = documentPages();
    const Ids documentIds(docs, &docs->ids);

    std::vector<PageFamily> list = {
        numbered(process, QStringLiteral("qp"), html, ProcessMark, published),
        numbered(process, QStringLiteral("old_hist"), html, HistoryMark, published),
        numbered(process, QStringLiteral("old_f_hist"), html, FrameMark, published),
        numbered(toolbars, QStringLiteral("tb_"), html, ToolbarMark, published),
        numbered(toolbars, QStringLiteral("frame"), html, ProcessFrameMark, published),
        numbered(toolbars, QStringLiteral("frame"), QStringLiteral("a.html"), ProcessFrameMark, approved),
        numbered(audit, QStringLiteral("a"), html, ProcessMark, approved),
        numbered(audit, QStringLiteral("ac"), html, AuditHistoryMark, all),
        numbered(charts, QStringLiteral("cl"), html, ChartListMark, published),
        numbered(audit, QStringLiteral("acp"), html, AuditResultsMark, results),
        numbered(charts, QStringLiteral("ch"), html, WriterMark, items),
        numbered(toolbars, QStringLiteral("framech"), html, FrameMark, items),
        numbered(fcharts, QStringLiteral("ch"), html, WriterMark, charted),
        numbered(fcharts, QStringLiteral("al"), html, WriterMark, charted),
        numbered(fcharts, QStringLiteral("sl"), html, WriterMark, steps),
        numbered(QStringLiteral("meetings/"), QStringLiteral("m"), html, MeetingMark, meetings),
        numbered(toolbars, QStringLiteral("f_m"), html, FrameMark, meetings),
        numbered(forms, QStringLiteral("formholder"), html, WriterMark, formRows),
        numbered(forms, QStringLiteral("old_hist"), html, HistoryMark, formRows),
        numbered(forms, QStringLiteral("old_f_hist"), html, FrameMark, formRows),
        numbered(QStringLiteral("sqlreports/"), QStringLiteral("sql_"), html, WriterMark, reports),
        numbered(toolbars, QStringLiteral("fsql"), html, FrameMark, reports),
        single(documents, QStringLiteral("sqlmenu.html"), ReportMenuMark, reportMenu),
        single(toolbars, QStringLiteral("f_sqlmenu.html"), FrameMark, reportMenu),
        // A document's history goes with its page: it links the page.
        numbered(documents, QStringLiteral("old_hist"), html, HistoryMark, documentIds),
        numbered(documents, QStringLiteral("old_f_hist"), html, FrameMark, documentIds),
    };
    // The kept old versions of approved processes and documents go with
    // their pages: they link them and their histories.
    list.push_back({process, [](const QString& name) { return oldVersionKey(name, QStringLiteral("old_qp")); },
                    ProcessMark, [published](const QString& key) { return published->contains(key.toInt()); }});
    list.push_back({documents, [](const QString& name) { return oldVersionKey(name, QStringLiteral("old_doc")); },
                    DocumentMark, [documentIds](const QString& key) { return documentIds->contains(key.toInt()); }});
    // A document's page has the name of its file; its frame page that name
    // after "f_". A name that is one of the site's own pages is no document's.
    list.push_back({documents,
                    [](const QString& name) { return DocumentFileNameProblem(name).isEmpty() ? name : QString(); },
                    DocumentMark, [docs](const QString& key) { return docs->names.contains(key); }});
    list.push_back({documents,
                    [](const QString& name) {
                        return name.startsWith(QLatin1String("f_")) ? name.mid(2) : QString();
                    },
                    FrameMark, [docs](const QString& key) { return docs->names.contains(key); }});
    return list;
}

} // namespace

bool AuditHasResultsPage(qint32 auditId)
{
    if (auditId <= 0)
        return false;
    if (!PublishRun.PublishInProgress)
        return any(QStringLiteral("SELECT 1 FROM [Audit] a WHERE a.[ID]=%1 AND ").arg(auditId) + audited);
    // A run asks for every cell of its audit pages and charts: the audits
    // with a results page are read once in each run.
    return RunIds(auditsWithResults)->contains(auditId);
}

void RegisterPageFamilies()
{
    SetPageFamilies(QStringLiteral("pages"), families);
}

void RemovePagesOfGoneItems()
{
    // The sweep reads whole tables once: kept, they would stay beside the
    // run's other kept results until its end, for nothing.
    platform::ResultsNotKept once(dba::DBAConnection.get());
    RemoveRecordedPagesWithoutItems();
}

} // namespace vrn_pages
