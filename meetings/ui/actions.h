#pragma once
// Actions as the other windows reach them: the action dialog, the two lists,
// the picker of an outstanding action and the completion of an action.
#include <QString>

class QTreeWidget;

namespace vrn_meetings {

// Edits a stored action; O.K. writes it back, Cancel deletes it when `isNew`.
// `auditIssue` tells an action raised against an audit issue.
void EditAction(qint32 actionId, bool isNew, bool auditIssue = false);
// The outstanding actions of one person, or of all for "All", earliest due
// first: row text the action's [ID], then details, person and due date.
void FillActionList(QTreeWidget* list, const QString& person);
// The actions of an agenda item (source = the item, no audit issue, audit False) or
// of an audit issue (source = the audit, issue = the issue, audit True):
// position, person, details, due date, complete.
void FillActionList(qint32 sourceId, qint32 issueId, QTreeWidget* list, bool audit);
// The [ID] of the outstanding action the user picks; 0 when there is none
// (nothing shown), -1 when the user cancels.
qint32 SelectOutstandingAction();
// Asks the completion date and the outcome and marks the action complete;
// True when its row was written.
bool CompleteAction(qint32 actionId);

} // namespace vrn_meetings
