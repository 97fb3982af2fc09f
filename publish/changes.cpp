#include "publish/changes.h"

#include "publish/flags.h"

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
};
using DataSet = quint32;

struct Section {
    bool RepublishFlagsType::*flag;
    DataSet reads;
    // One page per process: a named process's change makes its own pages due
    // there, not the whole section.
    bool perProcess;
};

// What each section's pages show, read off their generators.
const std::vector<Section>& sections()
{
    using F = RepublishFlagsType;
    static const std::vector<Section> list = {
        // The dashboard: overdue audits, breached levels, open actions and training.
        {&F::RepublishFlashScreen, Settings | Audits | Results | Actions | ProcessOwners | ProcessParts, false},
        {&F::RepublishQualityMenu, Settings | Reports, false},
        {&F::RepublishProcessIndexes, Settings | Process | ProcessParts | NewDraft, false},
        // Process pages and audit forms: the process with its owners, parts,
        // chart, linked items and last results.
        {&F::RepublishProcesses,
         Settings | Process | ProcessOwners | ProcessParts | FlowChart | Document | Form | Users | Lists | Results
             | Archive | NewDraft,
         true},
        {&F::RepublishDocuments, Settings | Document | DocumentOwners | DocumentLog | Users | Process | Archive, true},
        {&F::RepublishTraining, Settings | Process | ProcessOwners | Document | DocumentOwners | Users | Lists, false},
        {&F::RepublishFormsRegister, Settings | Form | Lists | Users, false},
        {&F::RepublishDocumentIndex, Settings | Document, false},
        {&F::RepublishMeetingIndex, Settings | Meetings, false},
        {&F::RepublishActionPoints, Settings | Actions | Meetings | Lists | Results, false},
        {&F::RepublishMeetings, Settings | Meetings | Actions | Lists | Results, false},
        {&F::RepublishApprovalList,
         Settings | Process | Document | ProcessOwners | DocumentOwners | Users | NewDraft, false},
        {&F::RepublishUpdates, Settings | Log | Process | Document | Form | Archive | NewDraft, false},
        {&F::RepublishAuditPlan, Settings | Process | Audits | Users | Lists, false},
        {&F::RepublishOverdueAudits, Settings | Process | Audits | Users, false},
        {&F::RepublishAuditorList, Settings | Process | Audits | Users, false},
        {&F::RepublishAuditForms,
         Settings | Process | ProcessOwners | ProcessParts | FlowChart | Document | Form | Users | Lists | Results
             | Audits,
         true},
        {&F::RepublishAuditIssues, Settings | Process | Audits | Results | Actions | Lists, false},
        {&F::RepublishChartIndex, Settings | Process | ProcessParts | Results, false},
        // The flow-chart index and each process's slides.
        {&F::RepublishFlowCharts, Settings | Process | FlowChart | Lists, true},
        // Each process's audit history and the results of its audits.
        {&F::RepublishAuditHistories, Settings | Process | ProcessParts | Audits | Results | Actions | Lists | Users,
         true},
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
    case C::ListSaved:
        return Lists;
    case C::SettingsSaved:
        return ~DataSet(0);
    case C::SqlReportSaved:
        return Reports;
    }
    return ~DataSet(0);
}

} // namespace

bool PagesPerProcess(const bool* flag)
{
    for (const Section& s : sections())
        if (&(RepublishFlags.*s.flag) == flag)
            return s.perProcess;
    return false;
}

void Changed(vrn_main::Change kind, qint32 processId)
{
    const DataSet changed = writes(kind);
    // A change of one process's data, or of data that every process page shows.
    const bool oneProcess = processId > 0 && !(changed & (Settings | Users | Lists | Document | Form));
    for (const Section& s : sections()) {
        if (!(s.reads & changed))
            continue;
        if (s.perProcess && oneProcess)
            RepublishFlags.ChangedProcesses.insert(processId);
        else
            RepublishFlags.*s.flag = true;
    }
}

} // namespace publish
