// The process editor's Flow tab: the list of instructions and its buttons; the
// flow-chart feature does their work through the editor's hooks.
#include "quality/ui/frmProcedure.h"

#include "quality/ui/editorhooks.h"
#include "quality/ui/formparts.h"
#include "quality/ui/frmProcedureParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_quality {

using namespace procedure_parts;
using parts::button;
using parts::listView;

void frmProcedure::buildFlow(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    ListView3 = listView("ListView3", {QStringLiteral("ID"), QStringLiteral("Instructions"), QStringLiteral("Yes"),
                                       QStringLiteral("Next"), QStringLiteral("No"), QStringLiteral("Note")}, tab);
    ListView3->setColumnWidth(0, 50);
    ListView3->setColumnWidth(1, 260);
    ListView3->setColumnWidth(2, 50);
    ListView3->setColumnWidth(3, 50);
    ListView3->setColumnWidth(4, 50);
    col->addWidget(ListView3, 1);
    const char* captions[6] = {"&Delete", "If &Yes", "If &No", "Nex&t", "&Preview", "&First"};
    for (int i = 0; i < 6; ++i) {
        Command3[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command3_%1").arg(i), tab);
        connect(Command3[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
    }
    // A small diagram: First above, Yes and No either side, Next below,
    // Delete and Preview at the bottom corners.
    auto* grid = new QGridLayout;
    grid->addWidget(Command3[5], 0, 1);
    grid->addWidget(Command3[1], 1, 0);
    grid->addWidget(Command3[2], 1, 2);
    grid->addWidget(Command3[3], 2, 1);
    grid->addWidget(Command3[0], 3, 0);
    grid->addWidget(Command3[4], 3, 2);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addLayout(grid);
    row->addStretch();
    col->addLayout(row);
    connect(ListView3, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (EditorHooks().FlowCommand)
            EditorHooks().FlowCommand(-1, this);
    });
    connect(ListView3, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) {
        if (EditorHooks().FlowItemClick)
            EditorHooks().FlowItemClick(this, row);
    });
    connect(ListView3, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        ShowMenu(QStringLiteral("pop_proc_flow"), ListView3->viewport()->mapToGlobal(p));
    });
}

void frmProcedure::Command3_Click(int index)
{
    // Everything but the preview changes the chart.
    if (index != 4 && !rights().uFlowCharting)
        return;
    if (EditorHooks().FlowCommand)
        EditorHooks().FlowCommand(index, this);
}

} // namespace vrn_quality
