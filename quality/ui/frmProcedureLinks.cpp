// The process editor's Links tab: the documents, forms and processes it names.
#include "quality/ui/frmProcedure.h"

#include "quality/ui/formparts.h"
#include "quality/ui/frmLinks.h"
#include "quality/ui/frmProcedureParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_quality {

using namespace procedure_parts;
using parts::button;
using parts::listView;

void frmProcedure::buildLinks(QWidget* tab)
{
    auto* col = new QVBoxLayout(tab);
    ListView1 = listView("ListView1", {QStringLiteral("Type"), QStringLiteral("Ref"), QStringLiteral("Title"),
                                       QStringLiteral("Link ID")}, tab);
    ListView1->setColumnWidth(0, 120);
    ListView1->setColumnWidth(1, 80);
    ListView1->setColumnWidth(2, 280);
    col->addWidget(ListView1, 1);
    auto* row = new QHBoxLayout;
    const char* captions[3] = {"&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        Command6[std::size_t(i)] = button(QString::fromLatin1(captions[i]), QStringLiteral("Command6_%1").arg(i), tab);
        row->addWidget(Command6[std::size_t(i)]);
        // i is captured by value, as the loop variable is gone by the time of a click. A double
        // click on a line counts as button 1, "&Edit".
        connect(Command6[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command6_Click(i); });
    }
    row->addStretch();
    col->addLayout(row);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Command6_Click(1); });
    // p counts from the viewport's corner, hence the mapping through viewport() and not through
    // the list itself.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowMenu(QStringLiteral("pop_links_"), ListView1->viewport()->mapToGlobal(p)); });
}

// The buttons are set from the result of the fill, so the fill has to come first.
void frmProcedure::fillLinks()
{
    const bool any = FillLinksListview(ListView1, QStringLiteral("P"), ProcessID(), this);
    setLinkButtons(Command6, any);
}

// 0 adds, 1 edits, 2 deletes. The buttons and the double click both come through here, so the one
// test of mayChangeLinks covers them.
void frmProcedure::Command6_Click(int index)
{
    if (!mayChangeLinks(index))
        return;
    AddEditDeleteLinks(index, QStringLiteral("P"), ProcessID(), ListView1, this);
}

} // namespace vrn_quality
