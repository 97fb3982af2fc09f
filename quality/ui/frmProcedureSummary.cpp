// The process editor's Summary tab: scope, reason and the owners.
#include "quality/ui/frmProcedure.h"

#include "changes/ownership.h"
#include "changes/ui/ownership.h"
#include "core/helpers.h"
#include "core/ui/boxes.h"
#include "quality/ui/formparts.h"
#include "quality/ui/frmProcedureParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_quality {

using namespace procedure_parts;
using parts::button;
using parts::label;
using parts::listView;

void frmProcedure::buildSummary(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    lblScope = label(QStringLiteral("Scope"), "lblScope", tab);
    TextReviser1 = reviser("TextReviser1", tab, 120);
    lblReason = label(QStringLiteral("Reason"), "lblReason", tab);
    TextReviser2 = reviser("TextReviser2", tab, 120);
    lblOwnership = label(QStringLiteral("Ownership"), "lblOwnership", tab);
    ListView2 = listView("ListView2", {QStringLiteral("User"), QStringLiteral("Ownership Scope"),
                                       QStringLiteral("Notification"), QStringLiteral("Approval"),
                                       QStringLiteral("Training")}, tab);
    ListView2->setFixedHeight(130);
    ListView2->setColumnWidth(0, 100);
    ListView2->setColumnWidth(1, 150);
    ListView2->setColumnWidth(2, 90);
    ListView2->setColumnWidth(3, 70);
    col->addWidget(lblScope);
    col->addWidget(TextReviser1);
    col->addWidget(lblReason);
    col->addWidget(TextReviser2);
    col->addWidget(lblOwnership);
    auto* row = new QHBoxLayout;
    row->addWidget(ListView2, 1);
    auto* buttons = new QVBoxLayout;
    const char* captions[3] = {"&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        Command2[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command2_%1").arg(i), tab);
        buttons->addWidget(Command2[std::size_t(i)]);
        // The index is copied into the lambda and tells Command2_Click what to do: 0 adds, 1
        // edits, 2 deletes. A double click on an owner stands for 1.
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }
    buttons->addStretch();
    row->addLayout(buttons);
    col->addLayout(row);
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Command2_Click(1); });
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowMenu(QStringLiteral("proc_own"), ListView2->viewport()->mapToGlobal(p)); });
}

// The buttons are set after the fill, since they depend on the lines then in the list.
void frmProcedure::refillOwners()
{
    vrn_changes::FillOwnershipList(ProcessID(), ListView2, vrn_changes::ProcessItem);
    setOwnerButtons();
}

// The qualifier is needed: the bare name would find this method, which takes no arguments. What is
// passed on is whether the list holds at least one owner.
void frmProcedure::setOwnerButtons()
{
    EditorWindow::setOwnerButtons(Command2, ListView2->topLevelItemCount() > 0);
}

// Each action has its own right: aOwnership, eOwnership or dOwnership. Edit and delete also need a
// current line, which a double click or a button does not guarantee. Exceptions are caught here
// because they must not travel through Qt's event loop.
void frmProcedure::Command2_Click(int index)
{
    try {
        const qint32 id = ProcessID();
        const auto& r = rights();
        switch (index) {
        case 0:
            // The right is tested first, so without it the dialog does not open; the list is
            // reloaded when AddOwnership returns true.
            if (r.aOwnership && vrn_changes::AddOwnership(id, vrn_changes::ProcessItem, false, this))
                refillOwners();
            break;
        case 1: {
            const QTreeWidgetItem* item = ListView2->currentItem();
            // The row ID is taken from the line before the refill; item should not be used after
            // refillOwners, which fills the list anew.
            if (r.eOwnership && item
                && vrn_changes::EditOwnership(vrn_changes::ProcessItem, id, vrn_changes::OwnerRowId(item), false,
                                              this))
                refillOwners();
            break;
        }
        case 2: {
            const QTreeWidgetItem* item = ListView2->currentItem();
            // Leaves before the question is asked, so a user without the right or without a chosen
            // line sees no confirmation.
            if (!r.dOwnership || !item)
                break;
            if (vrn_main::Confirm(QStringLiteral("Delete ownership record"),
                                  QStringLiteral("Are you sure you want to remove this owner from the process?"))) {
                // The line's own row; the list is refilled either way.
                vrn_changes::DeleteOwnerRow(vrn_changes::OwnerRowId(item));
                refillOwners();
            }
            break;
        }
        default:
            break;
        }
    } catch (const std::exception& e) {
        // The box names the handler and, through Where(), the window the error came from.
        vrn_main::ShowErrorBox(QStringLiteral("Command2_Click"), Where(), 0, describe(e));
    }
}

} // namespace vrn_quality
