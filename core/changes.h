#pragma once
// The kinds of change a user makes to the quality system, as the published
// site needs to hear of them. What a save, delete or import wrote reaches the
// publishing engine from the data layer by itself (data/writes.h); a command
// notes here only what its rows do not tell (a login renamed, the settings
// row, processes imported). The publishing engine alone decides which pages
// that makes due (publish/changes.h).
#include <QtGlobal>
#include <functional>

namespace vrn_main {

enum class Change {
    ProcessAdded,       // a new draft process (with its default approvers)
    ProcessSaved,       // a process's text, title or settings, its change summary, its approvers reset
    ProcessDeleted,
    ProcessesImported,
    ProcessOwners,      // a process's owners edited
    ProcessFlowChart,   // a process's flow-chart instructions
    ProcessApproved,    // an approval given; the last one approves the process
    ProcessLinks,       // a link of a process added, re-pointed or deleted
    DocumentSaved,      // a document's text or settings, its change summary, its approvers reset
    DocumentDeleted,
    DocumentApproved,
    DocumentOwners,     // a document's owners or their approvals
    DocumentLinks,      // a link of a document added, re-pointed or deleted
    OwnerTraining,      // owners' training needs set again after an approval, or training completed
    FormSaved,          // an approved form added, edited or deleted
    AuditScheduled,     // an audit created
    AuditMoved,         // an audit's date or auditor changed in the schedule
    AuditCompleted,     // an audit's completion with its results and measurements
    AuditIssue,         // an audit issue saved or deleted
    MeetingSaved,       // a meeting, its agenda or its attendees
    MeetingDeleted,
    ActionSaved,        // an action point edited or completed
    UserSaved,
    LoginRenamed,       // a user's login, with every row that names the user by it
    ListSaved,          // a lookup list
    SettingsSaved,      // the settings row: every page may change
    SqlReportSaved,     // a stored SQL report added, edited or deleted
};

// Hands a change on to whoever keeps the site's due pages (the publishing
// engine installs itself); `itemId` names the one process (document, form)
// the change is about, 0 when it is about no single one.
void NoteChange(Change kind, qint32 itemId = 0);
using ChangeListener = std::function<void(Change, qint32)>;
void SetChangeListener(ChangeListener listener);

} // namespace vrn_main
