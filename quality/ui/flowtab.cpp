/*
 * Drives the Flow tab of the process editor: it lists a process's instructions, colours the
 * incomplete ones, enables the buttons and runs the commands. InstallFlowTab puts the functions
 * into the editor's hooks, from where they are called. Adding on a branch or deleting refills the
 * list from the database, recolours it from the cell texts, which may move the selection to the
 * first incomplete row, and last sets the branch buttons for the selected row. Each of these steps
 * reads what the one before left. A double-click edits one row in place, without a refill.
 */
#include "quality/ui/flowtab.h"

#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/placement.h"
#include "core/ui/savedialog.h"
#include "platform/prompter.h"
#include "publish/page.h"
#include "quality/flowtab.h"
#include "quality/ui/editorhooks.h"
#include "quality/ui/frmFlow.h"
#include "quality/ui/frmProcedure.h"
#include "users/rights.h"

#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

namespace vrn_quality {

namespace {

// Set on the ID cell of each row when the list is filled, so IsStartRow needs no database read.
constexpr int StartRowRole = Qt::UserRole + 2;
const QString Where = QStringLiteral("Form frmProcedure");

const QColor MissingColour(200, 0, 0);
const QColor DanglingColour(200, 0, 100);

void message(const QString& text)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, platform::Icon::None, QString());
}

QString describe(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

// The row's usual look: the Start row dimmed, the others as the list draws them.
QBrush plainBrush(const QTreeWidgetItem* row)
{
    if (!IsStartRow(row))
        return QBrush();
    const QTreeWidget* list = row->treeWidget();
    return list ? list->palette().brush(QPalette::Disabled, QPalette::Text) : QBrush(Qt::gray);
}

FlowRowTexts texts(const QTreeWidgetItem* row)
{
    return {row->text(FlowColID), row->text(FlowColYes), row->text(FlowColNext), row->text(FlowColNo)};
}

// Gives 0 for no selected row and for an ID cell that holds no number.
qint32 rowId(const QTreeWidgetItem* row) { return row ? FlowRefValue(row->text(FlowColID)).value_or(0) : 0; }

QPushButton* flowButton(frmProcedure* editor, int index) { return editor->Command3[std::size_t(index)]; }

// Colours and the button rule for the selected row: what every change ends with.
void afterChange(frmProcedure* editor)
{
    // Colouring comes first because it can select another row; the button rule must then see the
    // row that is selected in the end.
    SetFlowChartColours(editor->ListView3);
    ListView3_ItemClick(editor, editor->ListView3->currentItem());
}

FlowItemEditor dialogFor(frmProcedure* editor)
{
    // The lambda keeps the bare editor pointer, so the function returned here must not be called
    // once the editor is gone.
    return [editor](const dba::FlowChartRecord& row, const FlowItemSave& save) {
        return EditFlowChartItem(row, save, editor);
    };
}

void addFirst(frmProcedure* editor)
{
    for (int i : {0, 1, 2, 3, 4})
        flowButton(editor, i)->setEnabled(true);
    flowButton(editor, 5)->setEnabled(false);
    AddFirstInstruction(editor->ProcessID(), dialogFor(editor));
    FillFlowChartList(editor->ProcessID(), editor->ListView3);
    SetFlowChartColours(editor->ListView3);
    flowButton(editor, BranchNext)->setFocus();
}

void addOnBranch(frmProcedure* editor, FlowBranch branch)
{
    const FlowBranchOutcome out =
        AddBranchInstruction(rowId(editor->ListView3->currentItem()), branch, editor->ProcessID(), dialogFor(editor));
    // The focus is moved and the list refilled only when the outcome says the selected row was
    // read; otherwise the list stays and just the colours and buttons are set again. An outcome
    // whose focus is 0 or below leaves the focus where it is.
    if (out.selectedRead) {
        if (out.focus > 0)
            flowButton(editor, out.focus)->setFocus();
        FillFlowChartList(editor->ProcessID(), editor->ListView3);
    }
    afterChange(editor);
}

void deleteSelected(frmProcedure* editor)
{
    QTreeWidget* list = editor->ListView3;
    const QTreeWidgetItem* row = list->currentItem();
    if (list->topLevelItemCount() == 0 || !row)
        return;
    // The Start row can go only as the last one: with three rows in the list it is refused, with
    // one it may be deleted, which leaves the chart empty.
    if (IsStartRow(row) && list->topLevelItemCount() > 1) {
        message(QStringLiteral("You cannot delete the Start Point for the Flow Chart until all other instructions "
                               "have been deleted first."));
        return;
    }
    if (!vrn_main::Confirm(QStringLiteral("Delete Flowchart item"),
                           QStringLiteral("Are you sure you want to delete this item?")))
        return;
    // The chart is joined around the instruction, so that it still reads
    // from its start to its ends.
    const FlowDeleteOutcome outcome = DeleteInstruction(rowId(row));
    if (!outcome.refusal.isEmpty()) {
        message(outcome.refusal);
        return;
    }
    // The row pointer leads into the list and is destroyed by this refill, so it must not be used
    // from here on.
    FillFlowChartList(editor->ProcessID(), list);
    for (int i : {5, 0, 4})
        flowButton(editor, i)->setEnabled(true);
    // The branch buttons start disabled, which is how an emptied chart leaves them. If a row is
    // still there, the click rule below can set them for the selected row and may disable the
    // First button again.
    for (int i : {1, 2, 3})
        flowButton(editor, i)->setEnabled(false);
    SetFlowChartColours(list);
    if (QTreeWidgetItem* selected = list->currentItem())
        ListView3_ItemClick(editor, selected);
}

void preview(frmProcedure* editor)
{
    const QTreeWidget* list = editor->ListView3;
    const QTreeWidgetItem* start = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !start; ++i)
        if (IsStartRow(list->topLevelItem(i)))
            start = list->topLevelItem(i);
    if (!start) {
        message(QStringLiteral("Could not find Start Point for Flow Chart"));
        return;
    }
    const QString page = PublishFlowChartPreview(rowId(start), editor->ProcessID());
    if (!page.isEmpty())
        publish::ShowInBrowser(page);
}

} // namespace

bool IsStartRow(const QTreeWidgetItem* row) { return row && row->data(FlowColID, StartRowRole).toBool(); }

qint32 FillFlowChartList(qint32 processId, QTreeWidget* list)
{
    try {
        // The old rows go before the read, so a read that throws leaves an empty list and a count
        // of 0 rather than another process's instructions.
        list->clear();
        qint32 count = 0;
        const std::vector<dba::FlowChartRecord> rows = ReadFlowChartRows(processId, &count);
        int position = 0;
        for (const dba::FlowChartRecord& r : rows) {
            auto* row = new QTreeWidgetItem(
                list, QStringList{QString::number(r.ID), r.Text, QString::number(r.YesRef), QString::number(r.NextRef),
                                  QString::number(r.NoRef), r.Note});
            row->setData(FlowColID, vrn_main::ListKeyRole, QStringLiteral("x%1").arg(++position));
            row->setData(FlowColID, StartRowRole, r.Start);
            if (r.Start)
                for (int c = 0; c <= FlowColNote; ++c)
                    row->setForeground(c, plainBrush(row));
        }
        // As a freshly filled list does, the first row is the selected one.
        if (list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(0));
        return count;
    } catch (const std::exception& e) {
        message(describe(e));
        return 0;
    }
}

void SetFlowChartColours(QTreeWidget* list)
{
    try {
        std::vector<FlowRowTexts> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back(texts(list->topLevelItem(i)));
        // The marks are matched to the rows by position: marks[i] belongs to the list's row i, so
        // the list must not gain, lose or reorder rows between the two loops.
        const FlowColouring colours = FlowChartColouring(rows);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            const unsigned mark = colours.marks[std::size_t(i)];
            // Marks of an earlier state go: an edited row may be complete now.
            for (int c : {FlowColYes, FlowColNext, FlowColNo})
                row->setForeground(c, plainBrush(row));
            // A dangling Next is painted first, so where MissingNext is set as well, its colour
            // replaces this one on the same cell.
            if (mark & DanglingNext)
                row->setForeground(FlowColNext, DanglingColour);
            if (mark & MissingYes)
                row->setForeground(FlowColYes, MissingColour);
            if (mark & MissingNo)
                row->setForeground(FlowColNo, MissingColour);
            if (mark & MissingNext)
                row->setForeground(FlowColNext, MissingColour);
        }
        // A negative index means there is no incomplete row to go to, and the selection stays
        // where it was.
        if (colours.firstIncomplete >= 0)
            list->setCurrentItem(list->topLevelItem(colours.firstIncomplete));
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("SetFlowChartColours"), QStringLiteral("Module VRN_Flow"), 0,
                               describe(e));
    }
}

void ListView3_ItemClick(frmProcedure* editor, QTreeWidgetItem* row)
{
    // Without the flow-charting right the buttons are left as they are, not switched off here.
    if (!vrn_users::AccessFlags.uFlowCharting || !row || !editor)
        return;
    const FlowButtonStates s = FlowButtonRule(texts(row), editor->ListView3->indexOfTopLevelItem(row) == 0);
    // This rule can switch the First button off but not on; deleteSelected is what enables it.
    if (s.disableFirst)
        flowButton(editor, 5)->setEnabled(false);
    flowButton(editor, BranchYes)->setEnabled(s.yes);
    flowButton(editor, BranchNo)->setEnabled(s.no);
    flowButton(editor, BranchNext)->setEnabled(s.next);
}

void FlowCommand(int index, frmProcedure* editor)
{
    if (index == -1) {
        ListView3_DblClick(editor);
        return;
    }
    try {
        // Every command but the preview counts as a change of the process; a
        // preview only writes pages, so it never costs a process its approval.
        if (index != 4)
            editor->CHANGED = QStringLiteral("TRUE");
        // CHANGED is set before the command runs, so a command that fails partway has still marked
        // the process as changed.
        switch (index) {
        case 0:
            deleteSelected(editor);
            break;
        case 1:
        case 2:
        case 3:
            // The button index is cast straight to FlowBranch, so its values must stay equal to
            // the Yes, No and Next button numbers 1, 2 and 3.
            addOnBranch(editor, FlowBranch(index));
            break;
        case 4:
            preview(editor);
            break;
        case 5:
            addFirst(editor);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("Command3_Click"), Where, 0, describe(e));
    }
}

void ListView3_DblClick(frmProcedure* editor)
{
    QTreeWidget* list = editor->ListView3;
    QTreeWidgetItem* row = list->currentItem();
    if (!vrn_users::AccessFlags.uFlowCharting || list->topLevelItemCount() == 0 || !row)
        return;
    try {
        {
            // The dialog lives in its own block, so it is gone before the list is recoloured.
            frmFlow dialog(editor);
            dialog.StoreID = row->text(FlowColID);
            dba::FlowChartRecord stored;
            stored.ID = FlowRefValue(dialog.StoreID).value_or(0);
            // The save writes only what the user changed of what the window shows.
            // The window shows the row as it is now, which the save judges
            // the user's changes by; the list's line where it cannot be read.
            dba::ShownRow shownRow;
            if (dba::GetFlowChart(stored)) {
                shownRow = dba::KeepShown(dba::FlowChartTable(), stored,
                                          {QStringLiteral("Text"), QStringLiteral("YesRef"), QStringLiteral("NoRef"),
                                           QStringLiteral("NextRef"), QStringLiteral("Note"),
                                           QStringLiteral("FlowChart Item Type")});
                dialog.Fill({stored.Text, QString::number(stored.YesRef), QString::number(stored.NoRef),
                             QString::number(stored.NextRef), stored.Note},
                            stored.FlowChartItemType);
            } else {
                dialog.Fill({row->text(FlowColText), row->text(FlowColYes), row->text(FlowColNo),
                             row->text(FlowColNext), row->text(FlowColNote)},
                            stored.FlowChartItemType);
            }
            // A save that failed (the database held by another user) shows
            // the window again with what was typed.
            vrn_main::ExecUntilSaved(
                dialog, [&] { return dialog.ACTION == QLatin1String("SAVE"); },
                [&] {
                    const frmFlow::Values typed = dialog.Typed();
                    // The edit starts as a copy of the row as read, so fields not set below stay
                    // equal to it when the two are passed to UpdateChanged.
                    dba::FlowChartRecord edited = stored;
                    edited.ProcedureID = editor->ProcessID();
                    edited.NewRecord = false;
                    // A reference box that yields no number counts as 0.
                    edited.YesRef = FlowRefValue(typed.yes).value_or(0);
                    edited.NoRef = FlowRefValue(typed.no).value_or(0);
                    edited.NextRef = FlowRefValue(typed.next).value_or(0);
                    edited.Text = typed.text;
                    edited.UserID = vrn_main::Session.CurrentUserName;
                    edited.Note = typed.note;
                    edited.FlowChartItemType = qint16(dialog.SelectedItemType(stored.FlowChartItemType));
                    edited.Start = IsStartRow(row);
                    // The list keeps what was typed only once the row took it.
                    if (dba::UpdateChanged(dba::FlowChartTable(), stored, edited) != 1) {
                        // ACTION is cleared because the window is shown again: a leftover SAVE
                        // would make a later cancel look like a save.
                        dialog.ACTION = QString();
                        return false;
                    }
                    // The line shows what was typed, and the row as stored
                    // where the user kept another user's value instead.
                    dba::FlowChartRecord now = stored;
                    // When the row cannot be read back, the values just written stand in for it.
                    if (!dba::GetFlowChart(now))
                        now = edited;
                    const auto shown = [](const QString& typedText, qint32 typedRef, qint32 storedRef) {
                        // If 12 was typed and 12 is stored, the cell keeps the typed text; if
                        // another user's 15 was kept instead, it shows 15.
                        return storedRef == typedRef ? typedText : QString::number(storedRef);
                    };
                    row->setText(FlowColText, now.Text == edited.Text ? typed.text : now.Text);
                    row->setText(FlowColYes, shown(typed.yes, edited.YesRef, now.YesRef));
                    row->setText(FlowColNext, shown(typed.next, edited.NextRef, now.NextRef));
                    row->setText(FlowColNo, shown(typed.no, edited.NoRef, now.NoRef));
                    row->setText(FlowColNote, now.Note == edited.Note ? typed.note : now.Note);
                    return true;
                });
        }
        // The cells were changed in place, so the marks are worked out again from the new texts.
        // The edited row may no longer be the selected one afterwards.
        afterChange(editor);
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("ListView3_DblClick"), Where, 0, describe(e));
    }
}

void InstallFlowTab()
{
    // The reference reaches the one shared hooks object, so the assignments last beyond this call;
    // a local copy would be lost on return.
    ProcessEditorHooks& hooks = EditorHooks();
    hooks.FillFlowChartList = &FillFlowChartList;
    hooks.FlowCommand = &FlowCommand;
    hooks.FlowItemClick = &ListView3_ItemClick;
}

} // namespace vrn_quality
