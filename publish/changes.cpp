#include "publish/changes.h"

#include "data/dba.h"
#include "data/records.h"
#include "data/writes.h"
#include "publish/flags.h"
#include "publish/formsreg.h"
#include "publish/written.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace publish {

namespace {

// The data a page is built from, as coarse as the pages need it.
enum Data : quint32 {
    Process = 1u << 0,       // a process row: title, label, state, revision, audit frequency
    ProcessOwners = 1u << 1, // owners of processes, their approvals and training needs
    ProcessParts = 1u << 2,  // a process's links, clauses, categories and check-list items
    FlowChart = 1u << 3,
    Document = 1u << 4,
    DocumentOwners = 1u << 5,
    DocumentLog = 1u << 6,   // amendment-log rows of documents
    Form = 1u << 7,
    Log = 1u << 8,           // any amendment-log row
    Audits = 1u << 9,        // dates, auditors, states of audits
    Results = 1u << 10,      // check-list results, measurements and breaches, audit issues
    Meetings = 1u << 11,     // meetings, agenda items, attendees
    Actions = 1u << 12,
    Users = 1u << 13,
    Lists = 1u << 14,
    Settings = 1u << 15,
    Reports = 1u << 16,
    Archive = 1u << 17,      // the old versions an approval keeps, which the amendment log links to
    NewDraft = 1u << 18,     // a new process: a draft, listed only where drafts are
    DocumentLinks = 1u << 19, // the links of documents
    // A person named by login in any row: owners, auditors, people actioned,
    // attendees, contributors, chairs, authors, recipients of notices.
    Logins = 1u << 20,
    ProcessLog = 1u << 21,   // amendment-log rows of processes: their histories
};
using DataSet = quint32;

// How a section's pages follow the processes a change is about.
enum class Pages {
    Whole,         // every page of the section shows data of many processes
    PerProcess,    // one page per process: those of the processes concerned are due
    LinkingToProcess, // documents: those linking to a changed process are due
    LoggedMonths,  // the amendment log: the months listing a changed process are due
};

struct Section {
    bool RepublishFlagsType::*flag;
    DataSet reads;
    Pages pages;
};

// What each section's pages show, read off their generators.
const std::vector<Section>& sections()
{
    using F = RepublishFlagsType;
    static const std::vector<Section> list = {
        // The dashboard: overdue audits, breached levels, open actions and
        // training, and the entry of the reports' menu while one is published.
        {&F::RepublishFlashScreen, Settings | Audits | Results | Actions | ProcessOwners | ProcessParts | Reports,
         Pages::Whole},
        {&F::RepublishQualityMenu, Settings | Reports, Pages::Whole},
        {&F::RepublishProcessIndexes, Settings | Process | ProcessParts | NewDraft, Pages::Whole},
        // Process pages and audit forms: the process with its owners, parts,
        // chart, linked items and last results.
        {&F::RepublishProcesses,
         Settings | Process | ProcessOwners | ProcessParts | FlowChart | Document | Form | Users | Lists | Results
             | Archive | NewDraft | Logins | ProcessLog,
         Pages::PerProcess},
        // Document pages with the processes, documents and forms they link to.
        {&F::RepublishDocuments,
         Settings | Document | DocumentOwners | DocumentLog | DocumentLinks | Form | Users | Process | Archive
             | Logins,
         Pages::LinkingToProcess},
        {&F::RepublishTraining,
         Settings | Process | ProcessOwners | Document | DocumentOwners | Users | Lists | Logins, Pages::Whole},
        {&F::RepublishFormsRegister, Settings | Form | Lists | Users, Pages::Whole},
        {&F::RepublishDocumentIndex, Settings | Document, Pages::Whole},
        {&F::RepublishMeetingIndex, Settings | Meetings | Logins, Pages::Whole},
        {&F::RepublishActionPoints, Settings | Actions | Meetings | Lists | Results | Logins, Pages::Whole},
        {&F::RepublishMeetings, Settings | Meetings | Actions | Lists | Results | Logins, Pages::Whole},
        {&F::RepublishApprovalList,
         Settings | Process | Document | ProcessOwners | DocumentOwners | Users | NewDraft | Logins, Pages::Whole},
        // The amendment log, with the recipients of each entry's notices.
        {&F::RepublishUpdates, Settings | Log | Process | Document | Form | Archive | NewDraft | Logins,
         Pages::LoggedMonths},
        {&F::RepublishAuditPlan, Settings | Process | Audits | Users | Lists | Logins, Pages::Whole},
        {&F::RepublishOverdueAudits, Settings | Process | Audits | Users | Logins, Pages::Whole},
        {&F::RepublishAuditorList, Settings | Process | Audits | Users | Logins, Pages::Whole},
        {&F::RepublishAuditForms,
         Settings | Process | ProcessOwners | ProcessParts | FlowChart | Document | Form | Users | Lists | Results
             | Audits | Logins | ProcessLog,
         Pages::PerProcess},
        // Issues with their audits' auditors and their actions' people.
        {&F::RepublishAuditIssues, Settings | Process | Audits | Results | Actions | Lists | Logins, Pages::Whole},
        // The chart index (with each key success factor's picture) and each
        // check-list item's chart.
        {&F::RepublishChartIndex, Settings | Process | ProcessParts | Results | Lists, Pages::PerProcess},
        // The flow-chart index and each process's slides.
        {&F::RepublishFlowCharts, Settings | Process | FlowChart | Lists, Pages::PerProcess},
        // Each process's audit history and the results of its audits.
        {&F::RepublishAuditHistories,
         Settings | Process | ProcessParts | Audits | Results | Actions | Lists | Users | Logins, Pages::PerProcess},
    };
    return list;
}

// What each kind of change writes.
DataSet writes(vrn_main::Change kind)
{
    using C = vrn_main::Change;
    switch (kind) {
    case C::ProcessAdded:
        return NewDraft;
    case C::ProcessDeleted:
    case C::ProcessesImported:
        return Process | ProcessOwners | ProcessParts | Log;
    case C::ProcessSaved:
        // Saved when its editor closes, after its parts and chart were edited.
        return Process | ProcessOwners | ProcessParts | FlowChart | Log;
    case C::ProcessOwners:
        return ProcessOwners;
    case C::ProcessFlowChart:
        return FlowChart;
    case C::ProcessLinks:
        return ProcessParts;
    case C::DocumentLinks:
        return DocumentLinks;
    case C::ProcessApproved:
        return Process | ProcessOwners | Archive;
    case C::DocumentSaved:
        return Document | DocumentOwners | DocumentLog | Log;
    case C::DocumentDeleted:
        return Document | DocumentOwners;
    case C::DocumentApproved:
        return Document | DocumentOwners | Archive;
    case C::DocumentOwners:
        return DocumentOwners;
    case C::OwnerTraining:
        return ProcessOwners | DocumentOwners;
    case C::FormSaved:
        return Form;
    case C::AuditScheduled:
    case C::AuditMoved:
        return Audits;
    case C::AuditCompleted:
        return Audits | Results;
    case C::AuditIssue:
        return Results | Actions;
    case C::MeetingSaved:
        return Meetings;
    case C::MeetingDeleted:
        return Meetings | Actions;
    case C::ActionSaved:
        return Actions;
    case C::UserSaved:
        return Users;
    case C::LoginRenamed:
        return Users | Logins;
    case C::ListSaved:
        return Lists;
    case C::SettingsSaved:
        return ~DataSet(0);
    case C::SqlReportSaved:
        return Reports;
    }
    return ~DataSet(0);
}

// The processes whose pages link to a document ("D") or form ("R").
QSet<qint32> linkingProcesses(const QString& type, qint32 id)
{
    QSet<qint32> ids;
    dba::RecordsetPtr rs;
    if (dba::OpenLinks(rs, QStringLiteral("[Procedure ID]"),
                       QStringLiteral("[Source Type]='P' AND [Type]='%1' AND [Related ID]=%2").arg(type).arg(id),
                       QString())
        > 0)
        for (; !rs->Eof(); rs->MoveNext())
            ids.insert(rs->Value(0).toInt());
    return ids;
}

} // namespace

const QSet<qint32>* ProcessesDueIn(const bool* flag)
{
    for (const Section& s : sections())
        if (&(RepublishFlags.*s.flag) == flag) {
            switch (s.pages) {
            case Pages::Whole:
                return nullptr;
            case Pages::PerProcess:
            case Pages::LinkingToProcess:
                return &RepublishFlags.ChangedProcesses;
            case Pages::LoggedMonths:
                return &RepublishFlags.LoggedProcesses;
            }
        }
    return nullptr;
}

namespace {

// Makes due every section whose pages show the changed data. `processes`,
// when known, are those whose own pages show it; `aboutProcess`: the data is
// the processes' own, so the documents linking to them and the log's months
// listing them follow them too.
void makeDue(DataSet changed, const std::optional<QSet<qint32>>& processes, bool aboutProcess)
{
    for (const Section& s : sections()) {
        if (!(s.reads & changed))
            continue;
        if (s.pages == Pages::PerProcess && processes)
            RepublishFlags.ChangedProcesses.unite(*processes);
        else if (s.pages == Pages::LinkingToProcess && processes && aboutProcess)
            RepublishFlags.ChangedProcesses.unite(*processes);
        else if (s.pages == Pages::LoggedMonths && processes && aboutProcess)
            RepublishFlags.LoggedProcesses.unite(*processes);
        else
            RepublishFlags.*s.flag = true;
    }
}

using Row = dba::RowWritten;
using Processes = std::optional<QSet<qint32>>;

// The whole numbers a row holds in a column, before and after the write.
QSet<qint32> numbersIn(const Row& row, const QString& column)
{
    QSet<qint32> found;
    for (const QVariant& v : row.values(column))
        found.insert(v.toInt());
    return found;
}

// Whether every value the row holds in a column, before and after the
// write, is `value` (compared without regard to case, as the tables do).
bool onlyOf(const Row& row, const QString& column, QLatin1StringView value)
{
    const QVariantList values = row.values(column);
    return !values.isEmpty() && std::all_of(values.cbegin(), values.cend(), [&](const QVariant& v) {
        return v.toString().compare(value, Qt::CaseInsensitive) == 0;
    });
}

// The processes whose pages link to the documents ("D") or forms ("R") of
// the given numbers.
Processes linkingTo(const QString& type, const QSet<qint32>& ids)
{
    QSet<qint32> processes;
    for (const qint32 id : ids)
        processes.unite(linkingProcesses(type, id));
    return processes;
}

// The processes of the audits of the given numbers; not known when one of
// them is gone.
Processes auditedProcesses(const QSet<qint32>& audits)
{
    QSet<qint32> processes;
    for (const qint32 id : audits) {
        dba::AuditRecord audit;
        audit.ID = id;
        if (id <= 0 || !dba::GetAudit(audit))
            return std::nullopt;
        processes.insert(audit.QPID);
    }
    return processes;
}

// What a written row is on the site: the data its pages show, the processes
// whose own pages show it (not known: every page of the sections that show
// the data), and whether that data is the processes' own.
struct Shown {
    DataSet data = 0;
    Processes processes;
    bool aboutProcess = false;
};

// Each table the program writes with what its rows are on the site, as
// the pages' generators read them. A table not here is shown on no page (the
// mail queue, the record of training given).
Shown shownOf(const Row& row, bool newRow)
{
    const QString& t = row.table;
    const auto is = [&t](const char* name) { return t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    const bool known = row.kind == Row::Delete ? !row.before.isEmpty() : !row.after.isEmpty();
    // The processes a column of the row names, when the row's values are known.
    const auto named = [&](const char* column) -> Processes {
        if (!known)
            return std::nullopt;
        return numbersIn(row, QLatin1String(column));
    };
    if (is("Quality Procedures")) {
        // A new draft (with what its insert writes after it) is listed only
        // where drafts are. A process gone leaves links to it on the pages
        // of others.
        const bool newDraft = newRow && onlyOf(row, QStringLiteral("Draft"), QLatin1StringView("1"));
        Processes own;
        if (row.key > 0 && row.kind != Row::Delete)
            own = QSet<qint32>{qint32(row.key)};
        return {newDraft ? DataSet(NewDraft) : DataSet(Process | NewDraft), own, true};
    }
    if (is("Ownership") || is("Links")) {
        // Rows of a process, or of a document ("D").
        const bool owners = is("Ownership");
        const QString kindColumn = owners ? QStringLiteral("Type") : QStringLiteral("Source Type");
        if (known && onlyOf(row, kindColumn, QLatin1StringView("P")))
            return {owners ? DataSet(ProcessOwners) : DataSet(ProcessParts), named("Procedure ID"), true};
        if (known && onlyOf(row, kindColumn, QLatin1StringView("D")))
            return {owners ? DataSet(DocumentOwners) : DataSet(DocumentLinks),
                    linkingTo(QStringLiteral("D"), numbersIn(row, QStringLiteral("Procedure ID"))), false};
        return {owners ? DataSet(ProcessOwners | DocumentOwners) : DataSet(ProcessParts | DocumentLinks),
                std::nullopt, false};
    }
    if (is("Category Item"))
        return {ProcessParts, named("Procedure ID"), true};
    if (is("Audit Checklist"))
        return {ProcessParts | Results, named("Procedure ID"), true};
    if (is("Flow Chart"))
        return {FlowChart, named("Procedure ID"), true};
    if (is("Audit"))
        return {Audits, named("QP ID"), true};
    if (is("Audit Issues") || is("Check List Completion"))
        return {Results, known ? auditedProcesses(numbersIn(row, QStringLiteral("Audit ID"))) : std::nullopt, true};
    if (is("Documents"))
        return {Document, row.key > 0 ? linkingTo(QStringLiteral("D"), {qint32(row.key)}) : std::nullopt, false};
    if (is("Forms"))
        return {Form, row.key > 0 ? linkingTo(QStringLiteral("R"), {qint32(row.key)}) : std::nullopt, false};
    if (is("Updates")) {
        // An entry of a process shows in that process's history, and in the
        // months that list the process; a deleted one in a month that may
        // list the process no more.
        const bool ofProcesses = known && onlyOf(row, QStringLiteral("Type"), QLatin1StringView("P"));
        const bool ofDocuments = known && onlyOf(row, QStringLiteral("Type"), QLatin1StringView("D"));
        const DataSet data = Log | (ofDocuments ? 0 : DataSet(ProcessLog)) | (ofProcesses ? 0 : DataSet(DocumentLog));
        return {data, named("QP ID"), ofProcesses && row.kind != Row::Delete};
    }
    if (is("Categories"))
        return {ProcessParts, std::nullopt, false};
    // Clauses are linked from processes and documents alike.
    if (is("Purpose") || is("Purpose Item"))
        return {ProcessParts | DocumentLinks, std::nullopt, false};
    if (is("Actions"))
        return {Actions, std::nullopt, false};
    if (is("Meeting") || is("Agenda") || is("Attendees"))
        return {Meetings, std::nullopt, false};
    if (is("Groups"))
        return {Lists, std::nullopt, false};
    if (is("User")) {
        // A login changed is named in rows of many tables.
        const bool renamed = !known || row.kind != Row::Update
                             || row.before.value(QStringLiteral("Name")) != row.after.value(QStringLiteral("Name"));
        return {renamed ? DataSet(Users | Logins) : DataSet(Users), std::nullopt, false};
    }
    if (is("System Settings"))
        return {~DataSet(0), std::nullopt, false};
    // A report no page lists, before or after, shows nowhere.
    if (is("SQLReports"))
        return {known && onlyOf(row, QStringLiteral("Publish"), QLatin1StringView("0")) ? DataSet(0) : DataSet(Reports),
                std::nullopt, false};
    return {};
}

} // namespace

void RowsWritten(const std::vector<dba::RowWritten>& rows)
{
    // The rows inserted among these: what is written to them next is still
    // part of making them.
    QSet<QPair<QString, qint64>> inserted;
    for (const dba::RowWritten& row : rows) {
        const QPair<QString, qint64> key(row.table.toLower(), row.key);
        if (row.kind == dba::RowWritten::Insert && row.key > 0)
            inserted.insert(key);
        const Shown shown = shownOf(row, row.kind != dba::RowWritten::Delete && inserted.contains(key));
        if (shown.data)
            makeDue(shown.data, shown.processes, shown.aboutProcess);
    }
}

void Changed(vrn_main::Change kind, qint32 itemId)
{
    using C = vrn_main::Change;
    const DataSet changed = writes(kind);
    // The processes whose own pages show the changed data, when that is
    // known: the process changed, or those that link to the changed
    // document or form.
    std::optional<QSet<qint32>> processes;
    bool aboutProcess = false;
    if (itemId > 0 && !(changed & (Settings | Users | Lists | Logins))) {
        switch (kind) {
        case C::DocumentSaved:
        case C::DocumentDeleted:
        case C::DocumentApproved:
        case C::DocumentOwners:
        case C::DocumentLinks:
            processes = linkingProcesses(QStringLiteral("D"), itemId);
            break;
        case C::FormSaved:
            processes = linkingProcesses(QStringLiteral("R"), itemId);
            break;
        default:
            processes = QSet<qint32>{itemId};
            aboutProcess = true;
        }
    }
    makeDue(changed, processes, aboutProcess);
}

void FlagLinksToGonePages()
{
    using C = vrn_main::Change;
    // Each kind of page by its folder and the start of its name, the longer
    // before the shorter, with the change that rewrites what links to it.
    struct Linked {
        const char* folder;
        const char* prefix;
        C change;
    };
    static const Linked linked[] = {
        {"process/", "", C::ProcessDeleted},
        {"audit/", "acp", C::AuditCompleted},
        {"audit/", "auditor_", C::UserSaved},
        {"audit/", "", C::ProcessDeleted}, // a process's audit form and history
        {"charts/", "cl", C::ProcessDeleted},
        {"charts/", "", C::ProcessLinks}, // a check-list item's chart
        {"fcharts/", "", C::ProcessFlowChart},
        {"meetings/", "", C::MeetingDeleted},
        {"forms/", "", C::FormSaved},
        {"sqlreports/", "", C::SqlReportSaved},
        {"documents/", "sqlmenu.html", C::SqlReportSaved},
        {"documents/", "", C::DocumentDeleted},
        {"toolbars/", "framech", C::ProcessLinks},
        {"toolbars/", "f_auditor_", C::UserSaved},
        {"toolbars/", "f_m", C::MeetingDeleted},
        {"toolbars/", "fsql", C::SqlReportSaved},
        {"toolbars/", "f_sqlmenu.html", C::SqlReportSaved},
        {"toolbars/", "", C::ProcessDeleted}, // a process's toolbar and frames
    };
    QSet<int> flagged;
    for (const QString& page : RecordedPagesWithoutItems())
        for (const Linked& l : linked) {
            const QLatin1String folder(l.folder);
            if (!page.startsWith(folder) || !QStringView(page).mid(folder.size()).startsWith(QLatin1String(l.prefix)))
                continue;
            if (!flagged.contains(int(l.change))) {
                flagged.insert(int(l.change));
                Changed(l.change);
            }
            break;
        }
    // Most forms have no page of their own, so their rows gone leave the sweep
    // nothing to remove; the register, and what links to them, show them
    // still. The register is compared rather than written again each time:
    // writing it writes the holder page of every form with one.
    const std::optional<QList<qint32>> forms = FormsRegisterDifference();
    if (!forms)
        RepublishFlags.RepublishFormsRegister = true;
    else
        for (const qint32 form : *forms)
            Changed(C::FormSaved, form);
}

} // namespace publish
