#pragma once
// The Flow tab of the process editor: the instruction list, its colours,
// the six buttons and the edit in place. Installed into the editor's hooks.
#include <QtGlobal>

class QTreeWidget;
class QTreeWidgetItem;

namespace vrn_quality {

class frmProcedure;

// The list's columns.
enum FlowListColumn : int { FlowColID = 0, FlowColText, FlowColYes, FlowColNext, FlowColNo, FlowColNote };

// Fills the list with the process's instructions (the Start row ghosted)
// and selects the first row; the count the table reported, 0 on error.
qint32 FillFlowChartList(qint32 processId, QTreeWidget* list);
// Colours missing and dangling references and selects the first
// incomplete row.
void SetFlowChartColours(QTreeWidget* list);
// Whether the row is drawn as the chart's Start row.
bool IsStartRow(const QTreeWidgetItem* row);

// The branch buttons for a row of the list (nothing without the right).
void ListView3_ItemClick(frmProcedure* editor, QTreeWidgetItem* row);
// The six buttons (0 Delete, 1 If Yes, 2 If No, 3 Next, 4 Preview, 5 First)
// and -1 for a double-click on the list.
void FlowCommand(int index, frmProcedure* editor);
// Edits the selected instruction in the instruction dialog.
void ListView3_DblClick(frmProcedure* editor);

// Puts the functions above into the process editor's hooks.
void InstallFlowTab();

} // namespace vrn_quality
