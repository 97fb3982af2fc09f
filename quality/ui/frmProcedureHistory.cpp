// The process editor's Audit History & Status tab: the creation date and author,
// the audit frequency with its spinner, revision, label and draft mark, the
// categories dropped from the quality-system tree, and the audits made.
#include "quality/ui/frmProcedure.h"

#include "core/helpers.h"
#include "core/ui/boxes.h"
#include "core/ui/placement.h"
#include "data/audit.h"
#include "quality/processes.h"
#include "quality/ui/editorhooks.h"
#include "quality/ui/formparts.h"
#include "quality/ui/frmProcedureParts.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vrn_quality {

using namespace procedure_parts;
using parts::box;
using parts::button;
using parts::label;
using parts::listView;

// ------------------------------------------------------------ UpDown

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(18, 12);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(18, 12);
    col->addWidget(up);
    col->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
}

// Clamps into minimum..maximum and emits no Change. Text4_LostFocus relies on that: a signal from
// here would lead through UpDown1_Change back into it.
void UpDown::setValue(int v) { value_ = std::clamp(v, minimum, maximum); }

// value_ is stored before Change goes out, so a listener can read the new value() at once. At the
// maximum, step(1) clamps back to the old number and returns without a signal.
void UpDown::step(int by)
{
    const int next = std::clamp(value_ + by, minimum, maximum);
    if (next == value_)
        return;
    value_ = next;
    emit Change();
}

// ------------------------------------------------------------ the tab

void frmProcedure::buildHistory(QWidget* tab)
{
    auto* grid = new QGridLayout(tab);
    MaskEdBox1 = box("MaskEdBox1", tab);
    MaskEdBox1->setInputMask(vrn_main::DateBoxMask());
    MaskEdBox1->setToolTip(vrn_main::DateBoxPattern().toLower());
    Text2 = box("Text2", tab, 50);
    Text3 = box("Text3", tab);
    Text4 = box("Text4", tab);
    Text4->setMaximumWidth(60);
    UpDown1 = new UpDown(tab);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setFixedSize(18, 24);
    lblLabel = label(QStringLiteral("Label:"), "lblLabel", tab);
    Text5 = box("Text5", tab);
    Check2 = new QCheckBox(QStringLiteral("Draft"), tab);
    Check2->setObjectName(QStringLiteral("Check2"));

    grid->addWidget(label(QStringLiteral("Creation Date:"), "Label5", tab), 0, 0);
    grid->addWidget(MaskEdBox1, 0, 1);
    grid->addWidget(label(QStringLiteral("Created By:"), "Label6", tab), 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(label(QStringLiteral("Audit Frequency (Months):"), "Label7", tab), 2, 0);
    auto* freq = new QHBoxLayout;
    freq->setSpacing(2);
    freq->addWidget(Text4);
    freq->addWidget(UpDown1);
    freq->addStretch();
    grid->addLayout(freq, 2, 1);
    grid->addWidget(label(QStringLiteral("Revision:"), "Label8", tab), 3, 0);
    grid->addWidget(Text3, 3, 1);
    grid->addWidget(lblLabel, 4, 0);
    grid->addWidget(Text5, 4, 1);
    grid->addWidget(Check2, 5, 1);

    auto* cats = new QVBoxLayout;
    cats->addWidget(label(QStringLiteral("Categories (Drag from Quality Tree)"), "Label9", tab));
    auto* catRow = new QHBoxLayout;
    List1 = new QListWidget(tab);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setToolTip(QStringLiteral("Double Click to delete"));
    List1->setAcceptDrops(true);
    // Qt sends drags over an item view to its viewport, so the viewport needs both the permission
    // and the filter that lets eventFilter decide before the list does.
    List1->viewport()->setAcceptDrops(true);
    List1->viewport()->installEventFilter(this);
    // Hidden partner of List1: row n holds the category ID of List1's row n. The two must be
    // filled, extended and cleared together, since List1_DblClick finds the ID by row number.
    List2 = new QListWidget(tab);
    List2->setObjectName(QStringLiteral("List2"));
    List2->hide();
    catRow->addWidget(List1);
    catRow->addWidget(List2);
    cats->addLayout(catRow);
    grid->addLayout(cats, 0, 2, 6, 1);
    grid->setColumnStretch(2, 1);

    ListView5 = listView("ListView5", {QStringLiteral("ID"), QStringLiteral("Date"), QStringLiteral("Auditor"),
                                       QStringLiteral("Complete")}, tab);
    ListView5->setColumnWidth(0, 70);
    ListView5->setColumnWidth(1, 100);
    ListView5->setColumnWidth(2, 160);
    grid->addWidget(label(QStringLiteral("Audit History"), "Label10", tab), 6, 0, 1, 3);
    grid->addWidget(ListView5, 7, 0, 1, 3);
    grid->setRowStretch(7, 1);

    Text4->installEventFilter(this);
    connect(UpDown1, &UpDown::Change, this, [this] { UpDown1_Change(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(ListView5, &QTreeWidget::itemDoubleClicked, this, [this] { ListView5_DblClick(); });
}

// Clears both lists first, so it can run again after a removal without doubling rows.
void frmProcedure::FillProcessCategories(qint32 processId)
{
    List1->clear();
    List2->clear();
    for (const auto& c : ProcessCategories(processId)) {
        List1->addItem(c.Description);
        List2->addItem(c.CatID);
    }
}

// The lists grow once AddProcessCategory reports the category as added, and both by one row. A
// duplicate or a failure leaves them as they were; a failure gets no message here.
void frmProcedure::DropCategory(const QString& categoryId, const QString& nodeText)
{
    switch (AddProcessCategory(ProcessID(), categoryId)) {
    case CategoryDrop::AlreadyThere:
        message(QStringLiteral("This category is already attributed to this Process"));
        break;
    case CategoryDrop::Added:
        List1->addItem(nodeText);
        List2->addItem(categoryId);
        break;
    case CategoryDrop::Failed:
        break;
    }
}

// Serves two watched objects: the months box when it loses focus, and the category list's viewport
// during a drag. Drag events stop here with true; the focus event goes on to the base class, so
// the box still reacts to it.
bool frmProcedure::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text4 && event->type() == QEvent::FocusOut) {
        Text4_LostFocus();
    } else if (List1 && watched == List1->viewport()) {
        // Only the quality-system tree's nodes are taken.
        auto fromTree = [](const QDropEvent* e) {
            // source() is null for a drag from another application, so it is tested before its
            // name.
            return e->source() && e->source()->objectName() == QLatin1String("TreeView1");
        };
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(event);
            if (fromTree(e))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (fromTree(e)) {
                if (auto* tree = qobject_cast<QAbstractItemView*>(e->source())) {
                    // The node is the tree's current one; the drag's own data is not read. The key
                    // loses its first character to give the category ID, so "x12" is stored as
                    // "12", and a node without a key adds nothing.
                    const QModelIndex node = tree->currentIndex();
                    const QString key = node.data(vrn_main::ListKeyRole).toString();
                    if (node.isValid() && !key.isEmpty())
                        DropCategory(key.mid(1), node.data(Qt::DisplayRole).toString());
                }
                e->acceptProposedAction();
            } else {
                e->ignore();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmProcedure::List1_DblClick()
{
    const int row = List1->currentRow();
    if (row < 0 || row >= List2->count())
        return;
    if (!vrn_main::Confirm(QStringLiteral("Remove Category"),
                           QStringLiteral("Are you sure you want to remove this category from this Process?")))
        return;
    // The ID is read from List2 before the refill clears it; the reload then brings both lists
    // back in step.
    RemoveProcessCategory(ProcessID(), List2->item(row)->text());
    FillProcessCategories(ProcessID());
}

void frmProcedure::ListView5_DblClick()
{
    const QTreeWidgetItem* item = ListView5->currentItem();
    if (!item)
        return;
    dba::AuditRecord audit;
    // Column 0 carries the audit's ID. It goes into the record first because GetAudit is given
    // nothing else to find the audit by.
    audit.ID = item->text(0).toInt();
    if (dba::GetAudit(audit) && EditorHooks().ShowAuditCompletion)
        EditorHooks().ShowAuditCompletion(audit.ID);
}

namespace {
const QString AuditFrequencyCaption = QStringLiteral("Audit Frequency (Months)");
} // namespace

// Checks the months typed and puts a usable number back. The order of the tests matters: no number
// returns to the spinner's value, too large is cut to MaxAuditFrequency, below 1 becomes 0, and a
// fraction left over returns to the spinner's value. With 6 accepted last, 1.5 gives 6 again, but
// 0.5 and -3 give 0.
void frmProcedure::Text4_LostFocus()
{
    // A message box can take the focus from Text4 and so start this check from inside itself; the
    // flag turns that nested call away. Being static, it is shared by all windows of this class.
    static bool checking = false;
    if (checking)
        return;
    checking = true;
    // A text that is no whole number of months goes back to the last one the box held.
    const QString lastGood = QString::number(UpDown1->value());
    double months = 0;
    if (!vrn_main::ReadNumber(Text4->text(), months)) {
        message(vrn_main::NotANumberText(AuditFrequencyCaption));
        Text4->setText(lastGood);
    } else if (months > MaxAuditFrequency) {
        message(QStringLiteral("Audit Frequency cannot be more than 12 Months"));
        Text4->setText(QString::number(MaxAuditFrequency));
    } else if (months < 1) {
        message(QStringLiteral("The audit frequency is set for 0, this will still allow you to publish audits, "
                               "but no audits will be scheduled for it."),
                platform::Icon::Information);
        Text4->setText(QStringLiteral("0"));
    } else if (months != std::trunc(months)) {
        message(vrn_main::NotAWholeNumberText(AuditFrequencyCaption, 0, MaxAuditFrequency));
        Text4->setText(lastGood);
    }
    // The box shows the months as they are stored ("٣" as "3").
    if (const auto m = AuditFrequencyOf(Text4->text())) {
        Text4->setText(QString::number(*m));
        // The spinner now holds the accepted number, which is the fallback of the next check and
        // the start of the next step.
        UpDown1->setValue(*m);
    }
    checking = false;
}

// Returns false when the months could not be read, even though a number has been put back by then;
// the focus returns to the box so the user sees the replacement.
bool frmProcedure::numberBoxesRead()
{
    if (!AuditFrequencyOf(Text4->text())) {
        Text4_LostFocus(); // tells why and puts a number back
        Text4->setFocus();
        return false;
    }
    return true;
}

// The spinner has already moved when this runs. Its value is copied to the box and goes through
// the same check as typed text, so a step down to 0 brings the same notice as typing 0.
void frmProcedure::UpDown1_Change()
{
    if (!rights().eAuditFrequency)
        return;
    Text4->setText(QString::number(UpDown1->value()));
    Text4_LostFocus();
}

// Does nothing while filling_ is set, so a tick set in that time neither marks the window as
// changed nor swaps the image. Otherwise a draft shows image 1, and an unticked box image 3.
void frmProcedure::Check2_Click()
{
    if (filling_)
        return;
    markChanged();
    setStatusImage(Image1, Check2->isChecked() ? 1 : 3);
}

} // namespace vrn_quality
