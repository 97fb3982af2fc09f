#pragma once
// What the process editor leaves to the features that own the contents of
// its Flow and Checklist tabs and of its audit history. Each hook is
// empty until its feature installs it (in its own Register); an empty fill
// hook leaves its list empty and counts 0 rows, an empty button hook does
// nothing.
#include "data/documents.h"
#include "data/qualityprocedures.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace platform {
class TextReviser;
}

namespace vrn_quality {

class frmProcedure;

struct ProcessEditorHooks {
    // Flow: fills the instruction list; its row count.
    std::function<qint32(qint32 processId, QTreeWidget* list)> FillFlowChartList;
    // Flow: the six flow-chart buttons (0 delete, 1 yes, 2 no, 3 next,
    // 4 preview, 5 first) and a double-click on the list (-1).
    std::function<void(int index, frmProcedure* editor)> FlowCommand;
    // Flow: a click on a row of the instruction list.
    std::function<void(frmProcedure* editor, QTreeWidgetItem* row)> FlowItemClick;

    // Checklist: fills the checklist; its row count.
    std::function<qint32(const dba::QualityProceduresRecord& process, QTreeWidget* list)> FillAuditChecklistList;
    // Checklist: the four buttons (0 chart, 1 add, 2 edit, 3 delete).
    std::function<void(int index, frmProcedure* editor)> ChecklistCommand;

    // Audit history: fills the list (text the audit's [ID]); its row count.
    std::function<qint32(const dba::QualityProceduresRecord& process, QTreeWidget* list)> FillAuditHistoryList;
    // Opens an audit in the audit-completion window.
    std::function<void(qint32 auditId)> ShowAuditCompletion;
};

// The hooks in force; features assign their members.
ProcessEditorHooks& EditorHooks();


} // namespace vrn_quality
