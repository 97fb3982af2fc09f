#include "pages/gone.h"

#include "core/state.h"
#include "data/dba.h"
#include "data/records.h"
#include "pages/chartloop.h"
#include "pages/documents.h"
#include "publish/changes.h"
#include "publish/docnames.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/runsets.h"
#include "publish/written.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <memory>
#include <utility>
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

// A page goes only when its item is known to be gone. What the sweep could
// not read keeps pages: a read that failed keeps every page of the families
// that ask it (a null set), a row whose state could not be read the pages
// of its item. Each is named once among the run's errors.
class Unread {
public:
    // The numbers of `sql`; null, after naming `what` as kept, when they
    // could not be read.
    Ids ids(const QString& sql, const QString& what)
    {
        try {
            return RunIds(sql);
        } catch (const platform::DbError& e) {
            kept(what, e.description());
            return nullptr;
        }
    }
    // The pages of `what` are all kept for `cause`.
    void kept(const QString& what, const QString& cause)
    {
        if (named_.contains(what))
            return;
        named_.insert(what);
        AddPublishError(QStringLiteral("The pages of %1 were kept: whether their items are gone could not be read: %2")
                            .arg(what, cause));
    }

private:
    QSet<QString> named_;
};

// An audit whose process is not there keeps its results page, as the run
// names the reference.
const QString audited = QStringLiteral("[Audit Complete]<>0 AND [Auditor]<>'?'");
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

// A family of numbered pages; every page of it stays while `live` is null
// (not read), and so does that of an item in `unsure` (its row could not be
// read whole). With `read` the sweep names the pages so kept.
PageFamily numbered(const QString& folder, const QString& prefix, const QString& suffix, const QByteArray& mark,
                    const Ids& live, bool read, const Ids& unsure = nullptr)
{
    PageFamily f{folder, NumberedName(prefix, suffix), mark,
                 [live](const QString& key) { return !live || live->contains(key.toInt()); }};
    if (read)
        f.unread = [live, unsure](const QString& key) { return !live || (unsure && unsure->contains(key.toInt())); };
    return f;
}

// The processes by their [Draft]: all of them, those whose pages a run
// writes, and the approved ones. A process whose [Draft] cannot be read
// counts as both: its pages stay.
struct Processes {
    Ids all;
    Ids published;
    Ids approved;
    Ids unsure;
};

Processes processes(Unread& unread)
{
    const QString what = QStringLiteral("processes");
    auto all = std::make_shared<QSet<qint32>>();
    auto approved = std::make_shared<QSet<qint32>>();
    auto unsure = std::make_shared<QSet<qint32>>();
    try {
        platform::ResultsNotKept once(dba::DBAConnection.get());
        const dba::RecordsetPtr rs =
            dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT [ID], [Draft] FROM [Quality Procedures]"));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const qint32 id = dba::ToKey(rs->Value(0), QStringLiteral("ID"));
            all->insert(id);
            try {
                if (!dba::ToBoolean(rs->Value(1), QStringLiteral("Draft")))
                    approved->insert(id);
            } catch (const platform::DbError& e) {
                approved->insert(id);
                unsure->insert(id);
                unread.kept(QStringLiteral("process %1").arg(id), e.description());
            }
        }
    } catch (const platform::DbError& e) {
        unread.kept(what, e.description());
        return {};
    }
    return {all, vrn_main::Company.IncludeDraftItems ? all : approved, approved, unsure};
}

// The steps of live processes' flow charts, and the first steps of the
// flow-chart pages a run writes among them: every step that its chart's
// Start leads to, the Start included. A chart whose Start is gone has no
// pages. One read of the table serves both.
struct ChartSteps {
    Ids all;
    Ids charted;
    Ids unsure;
};

// A flow-chart step: where it leads, and its process.
struct ChartStep {
    qint32 next, yes, no, process;
};

// Adds to `unsure`, naming each, the processes whose charts' reach is not
// known: a step of theirs leads to a step that is not there, or the steps
// from one of their Starts (`starts`) loop with no end.
void chartFaults(Unread& unread, const QHash<qint32, ChartStep>& steps, const QList<qint32>& starts,
                 QSet<qint32>& unsure)
{
    // A step that leads to a step that is not there leaves its chart's
    // reach unknown: which pages it would have had is not known.
    for (auto it = steps.cbegin(); it != steps.cend(); ++it)
        for (const qint32 to : {it->next, it->yes, it->no})
            if (to != 0 && !steps.contains(to) && !unsure.contains(it->process)) {
                unsure.insert(it->process);
                unread.kept(QStringLiteral("the flow chart of process %1").arg(it->process),
                            QStringLiteral("its step %1 leads to the step %2, which is not there").arg(it.key()).arg(to));
            }
    // So does a chart with no end: it is drawn only as far as its loop.
    const auto successors = [&steps](qint32 id) {
        const ChartStep step = steps.value(id);
        QList<qint32> out;
        for (const qint32 to : {step.next, step.yes, step.no})
            if (to > 0 && steps.contains(to))
                out << to;
        return out;
    };
    for (const qint32 start : starts) {
        const qint32 process = steps.value(start).process;
        if (unsure.contains(process))
            continue;
        const auto [from, back] = EndlessLoop(start, successors);
        if (from != 0) {
            unsure.insert(process);
            unread.kept(QStringLiteral("the flow chart of process %1").arg(process),
                        QStringLiteral("its steps from %1 loop with no end (step %2 leads back to step %3)")
                            .arg(start)
                            .arg(from)
                            .arg(back));
        }
    }
}

// A step whose Start or references cannot be read keeps every page of its
// process's chart; one whose process cannot be read, every chart's.
ChartSteps chartSteps(Unread& unread)
{
    QHash<qint32, ChartStep> steps;
    QList<qint32> queue;
    // Each step with its process, as read: looked through only when a chart
    // could not be read.
    std::vector<std::pair<qint32, qint32>> stepProcess;
    QSet<qint32> unsure;
    try {
        platform::ResultsNotKept once(dba::DBAConnection.get());
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT [ID], [Start], [NextRef], [YesRef], [NoRef], [Procedure ID] FROM [Flow Chart]"));
        if (rs) {
            steps.reserve(rs->RecordCount());
            stepProcess.reserve(std::size_t(rs->RecordCount()));
        }
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const qint32 id = dba::ToKey(rs->Value(0), QStringLiteral("ID"));
            const qint32 process = dba::ToKey(rs->Value(5), QStringLiteral("Procedure ID"));
            stepProcess.emplace_back(id, process);
            try {
                steps.insert(id, {dba::ToLong(rs->Value(2), QStringLiteral("NextRef")),
                                  dba::ToLong(rs->Value(3), QStringLiteral("YesRef")),
                                  dba::ToLong(rs->Value(4), QStringLiteral("NoRef")), process});
                if (dba::ToBoolean(rs->Value(1), QStringLiteral("Start")))
                    queue << id;
            } catch (const platform::DbError& e) {
                steps.insert(id, {0, 0, 0, process});
                unsure.insert(process);
                unread.kept(QStringLiteral("the flow chart of process %1").arg(process), e.description());
            }
        }
    } catch (const platform::DbError& e) {
        unread.kept(QStringLiteral("flow charts"), e.description());
        return {};
    }
    chartFaults(unread, steps, queue, unsure);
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
    // Every step of a chart that could not be read whole.
    auto unsureSteps = std::make_shared<QSet<qint32>>();
    if (!unsure.isEmpty())
        for (const auto& [step, process] : stepProcess)
            if (unsure.contains(process)) {
                reached->insert(step);
                unsureSteps->insert(step);
            }
    return {all, reached, unsureSteps};
}

// The documents that have a page: its name and the document's number.
struct DocumentPages {
    QSet<QString> names;
    QSet<qint32> ids;
};

// Null when the documents could not be read. A document whose state cannot
// be read counts as published: its pages stay.
std::shared_ptr<const DocumentPages> documentPages(Unread& unread)
{
    auto pages = std::make_shared<DocumentPages>();
    dba::RecordsetPtr rs;
    try {
        rs = dba::DBAConnection->OpenRecordset(
            QStringLiteral("SELECT [ID], [FileName], [Include in Quality Tree], [Draft] FROM [Documents]"));
    } catch (const platform::DbError& e) {
        unread.kept(QStringLiteral("documents"), e.description());
        return nullptr;
    }
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        dba::DocumentsRecord d;
        try {
            d.ID = dba::ToKey(rs->Value(0), QStringLiteral("ID"));
        } catch (const platform::DbError& e) {
            unread.kept(QStringLiteral("documents"), e.description());
            return nullptr;
        }
        d.FileName = dba::NullToStr(rs->Value(1));
        try {
            d.IncludeinQualityTree = dba::ToBoolean(rs->Value(2), QStringLiteral("Include in Quality Tree"));
            d.Draft = dba::ToBoolean(rs->Value(3), QStringLiteral("Draft"));
        } catch (const platform::DbError& e) {
            d.IncludeinQualityTree = true;
            d.Draft = false;
            unread.kept(QStringLiteral("document %1").arg(d.ID), e.description());
        }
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

// The families, with what has pages read when `readItems`; else every page
// of each counts as having its item (nothing is read).
std::vector<PageFamily> families(bool readItems)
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

    Unread unread;
    const auto ids = [&](const QString& sql, const QString& what) { return readItems ? unread.ids(sql, what) : nullptr; };
    // A draft has no page of its own unless drafts are published; its audit
    // form never.
    const Processes qps = readItems ? processes(unread) : Processes{};
    const Ids& all = qps.all;
    const Ids& published = qps.published;
    const Ids& approved = qps.approved;
    // The pages of a checklist item, a flow chart or an audit go with their
    // rows: one whose process is not there keeps its pages, as the run names
    // the reference.
    const Ids items = ids(QStringLiteral("SELECT [ID] FROM [Audit Checklist]"), QStringLiteral("audit checklists"));
    const ChartSteps chart = readItems ? chartSteps(unread) : ChartSteps{};
    const Ids& steps = chart.all;
    const Ids& charted = chart.charted;
    const Ids results = ids(auditsWithResults, QStringLiteral("audit results"));
    const Ids meetings = ids(QStringLiteral("SELECT [ID] FROM [Meeting]"), QStringLiteral("meetings"));
    const Ids formRows = ids(QStringLiteral("SELECT [ID] FROM [Forms]"), QStringLiteral("forms"));
    const Ids reports = ids(QStringLiteral("SELECT [ID] FROM [SQLReports]"), QStringLiteral("SQL reports"));
    // The months of the log's entries, numbered as their pages are: the year,
    // then the month without a leading zero ("log20201.html"). While one
    // entry's date gives no month (the run names that entry), whose month
    // page it was is not known: every month page stays.
    const QString monthDate = QStringLiteral("[Date] GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]*'");
    Ids months;
    try {
        if (readItems && !any(QStringLiteral("SELECT 1 FROM [Updates] WHERE NOT (") + monthDate + QLatin1Char(')')))
            months = ids(QStringLiteral("SELECT DISTINCT CAST(substr([Date], 1, 4) || "
                                        "CAST(CAST(substr([Date], 6, 2) AS INTEGER) AS TEXT) AS INTEGER) "
                                        "FROM [Updates] WHERE ") + monthDate,
                         QStringLiteral("the amendment log's months"));
    } catch (const platform::DbError& e) {
        unread.kept(QStringLiteral("the amendment log's months"), e.description());
    }
    bool reportMenu = true;
    try {
        reportMenu = !readItems || any(QStringLiteral("SELECT 1 FROM [SQLReports] WHERE [Publish]<>0"));
    } catch (const platform::DbError& e) {
        unread.kept(QStringLiteral("SQL reports"), e.description());
    }
    const auto docs = readItems ? documentPages(unread) : nullptr;
    const Ids documentIds = docs ? Ids(docs, &docs->ids) : nullptr;
    // Every page of a document stays while the documents could not be read.
    const auto documentNamed = [docs](const QString& key) { return !docs || docs->names.contains(key); };

    std::vector<PageFamily> list = {
        numbered(process, QStringLiteral("qp"), html, ProcessMark, published, readItems, qps.unsure),
        numbered(process, QStringLiteral("old_hist"), html, HistoryMark, published, readItems, qps.unsure),
        numbered(process, QStringLiteral("old_f_hist"), html, FrameMark, published, readItems, qps.unsure),
        numbered(toolbars, QStringLiteral("tb_"), html, ToolbarMark, published, readItems, qps.unsure),
        numbered(toolbars, QStringLiteral("frame"), html, ProcessFrameMark, published, readItems, qps.unsure),
        numbered(toolbars, QStringLiteral("frame"), QStringLiteral("a.html"), ProcessFrameMark, approved, readItems,
                 qps.unsure),
        numbered(audit, QStringLiteral("a"), html, ProcessMark, approved, readItems, qps.unsure),
        numbered(audit, QStringLiteral("ac"), html, AuditHistoryMark, all, readItems, qps.unsure),
        numbered(charts, QStringLiteral("cl"), html, ChartListMark, published, readItems, qps.unsure),
        numbered(audit, QStringLiteral("acp"), html, AuditResultsMark, results, readItems),
        numbered(charts, QStringLiteral("ch"), html, WriterMark, items, readItems),
        numbered(toolbars, QStringLiteral("framech"), html, FrameMark, items, readItems),
        numbered(fcharts, QStringLiteral("ch"), html, WriterMark, charted, readItems, chart.unsure),
        numbered(fcharts, QStringLiteral("al"), html, WriterMark, charted, readItems, chart.unsure),
        numbered(fcharts, QStringLiteral("sl"), html, WriterMark, steps, readItems, chart.unsure),
        numbered(QStringLiteral("meetings/"), QStringLiteral("m"), html, MeetingMark, meetings, readItems),
        numbered(toolbars, QStringLiteral("f_m"), html, FrameMark, meetings, readItems),
        numbered(forms, QStringLiteral("formholder"), html, WriterMark, formRows, readItems),
        numbered(forms, QStringLiteral("old_hist"), html, HistoryMark, formRows, readItems),
        numbered(forms, QStringLiteral("old_f_hist"), html, FrameMark, formRows, readItems),
        numbered(QStringLiteral("sqlreports/"), QStringLiteral("sql_"), html, WriterMark, reports, readItems),
        numbered(toolbars, QStringLiteral("fsql"), html, FrameMark, reports, readItems),
        single(documents, QStringLiteral("sqlmenu.html"), ReportMenuMark, reportMenu),
        single(toolbars, QStringLiteral("f_sqlmenu.html"), FrameMark, reportMenu),
        // A document's history goes with its page: it links the page.
        numbered(documents, QStringLiteral("old_hist"), html, HistoryMark, documentIds, readItems),
        numbered(documents, QStringLiteral("old_f_hist"), html, FrameMark, documentIds, readItems),
        // A month's page of the log goes once no entry is of that month.
        numbered(documents, QStringLiteral("log"), html, HistoryMark, months, false),
    };
    // The kept old versions of approved processes and documents go with
    // their pages: they link them and their histories.
    list.push_back(numbered(process, QString(), QString(), ProcessMark, published, readItems, qps.unsure));
    list.back().key = [](const QString& name) { return oldVersionKey(name, QStringLiteral("old_qp")); };
    list.push_back(numbered(documents, QString(), QString(), DocumentMark, documentIds, readItems));
    list.back().key = [](const QString& name) { return oldVersionKey(name, QStringLiteral("old_doc")); };
    // A document's page has the name of its file; its frame page that name
    // after "f_". A name that is one of the site's own pages is no document's.
    list.push_back({documents,
                    [](const QString& name) { return DocumentFileNameProblem(name).isEmpty() ? name : QString(); },
                    DocumentMark, documentNamed});
    list.push_back({documents,
                    [](const QString& name) {
                        return name.startsWith(QLatin1String("f_")) ? name.mid(2) : QString();
                    },
                    FrameMark, documentNamed});
    if (readItems && !docs)
        for (PageFamily* f : {&list[list.size() - 2], &list.back()})
            f->unread = [](const QString&) { return true; };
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

void FlagLinksToGoneItems()
{
    FlagLinksToGonePages();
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
    QStringList kept;
    QStringList removed = RemoveRecordedPagesWithoutItems(&kept);
    const QString base = GetFileName(OutputFolder);
    for (QString& page : removed)
        page.prepend(base);
    NamePagesRemoved(removed);
    // Each page kept for an item that could not be read is named, once: the
    // site may show an item that is gone. One this run wrote is current.
    kept.removeDuplicates();
    kept.sort();
    for (const QString& relative : std::as_const(kept)) {
        const QString page = NormalisePagePath(base + relative);
        if (PublishRun.PagesNamed.contains(page) || WrittenInThisRun(page))
            continue;
        PublishRun.PagesNamed.insert(page);
        AddPublishError(QStringLiteral("The page \"%1\" was kept: whether its item is gone could not be read.")
                            .arg(QDir::toNativeSeparators(page)));
    }
}

} // namespace vrn_pages
