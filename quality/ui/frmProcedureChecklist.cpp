// The process editor's Checklist tab: the audit checklist and its buttons; the
// audits feature does their work through the editor's hooks.
#include "quality/ui/frmProcedure.h"

#include "quality/ui/editorhooks.h"
#include "quality/ui/formparts.h"
#include "quality/ui/frmProcedureParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_quality {

using namespace procedure_parts;
using parts::button;
using parts::listView;

// Creates the tab's widgets and ties them to their handlers. It runs from the constructor, so the
// buttons exist before formLoad() and Fill() enable them.
void frmProcedure::buildChecklist(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    ListView4 = listView("ListView4", {QStringLiteral("Audit Text"), QStringLiteral("Measurement Name"),
                                       QStringLiteral("Value"), QStringLiteral("Target Level"),
                                       QStringLiteral("High"), QStringLiteral("Low")}, tab);
    ListView4->setColumnWidth(0, 200);
    ListView4->setColumnWidth(1, 100);
    ListView4->setColumnWidth(2, 70);
    ListView4->setColumnWidth(3, 90);
    col->addWidget(ListView4, 1);
    auto* row = new QHBoxLayout;
    const char* captions[4] = {"C&hart", "&Add", "&Edit", "&Delete"};
    // The index doubles as the command number: 0 chart, 1 add, 2 edit, 3 delete. The lambda copies
    // i, since the loop variable is gone by the time of a click.
    for (int i = 0; i < 4; ++i) {
        Command5[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command5_%1").arg(i), tab);
        row->addWidget(Command5[std::size_t(i)]);
        connect(Command5[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command5_Click(i); });
    }
    row->addStretch();
    col->addLayout(row);
    // A scroll area reports this position relative to its viewport, so the viewport must map it;
    // the list itself would be off by its header.
    connect(ListView4, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        ShowMenu(QStringLiteral("pop_proc_auditc"), ListView4->viewport()->mapToGlobal(p));
    });
}

void frmProcedure::Command5_Click(int index)
{
    // The pop-up menu comes here too, so rights are tested again. The chart, index 0, needs none.
    const auto& r = rights();
    if ((index == 1 && !r.aAuditChecklists) || (index == 2 && !r.eAuditChecklists)
        || (index == 3 && !r.dAuditChecklists))
        return;
    // Without a hook the click does nothing.
    if (EditorHooks().ChecklistCommand)
        EditorHooks().ChecklistCommand(index, this);
}

} // namespace vrn_quality
