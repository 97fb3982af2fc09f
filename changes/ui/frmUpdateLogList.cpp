/*
 * Shows the amendment log in a single shared window and runs its add, edit and delete commands.
 * ShowWindow builds the window when none is open, restores its layout and fills it; closing saves
 * that layout and gives up the shared pointer. A filter click or a finished command leads to fill,
 * which reads the rows from the database again. The commands find their row through the ID text in
 * column 5, so that column must keep its place.
 */
#include "changes/ui/frmUpdateLogList.h"

#include "changes/ui/frmUpdateLog.h"
#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/docwindow.h"
#include "core/ui/placement.h"
#include "core/ui/windowfit.h"
#include "data/dba.h"
#include "platform/prompter.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace vrn_changes {

namespace {
QPointer<frmUpdateLogList>& loaded()
{
    // The QPointer turns null by itself when the window is destroyed, so no caller gets a dangling
    // address.
    static QPointer<frmUpdateLogList> w;
    return w;
}
} // namespace

frmUpdateLogList* frmUpdateLogList::instance() { return loaded(); }

frmUpdateLogList* frmUpdateLogList::ShowWindow()
{
    if (!loaded()) {
        loaded() = new frmUpdateLogList();
        // The object name is the key under which closeEvent saves the widths. The saved settings
        // are loaded after the constructor's default placement, so that they are applied last.
        vrn_main::LoadColumnWidths(loaded()->ListView1, loaded()->objectName());
        vrn_main::LoadWindowSettings(loaded());
        loaded()->fill(true);
    }
    vrn_main::ShowDocumentWindow(loaded());
    return loaded();
}

frmUpdateLogList::frmUpdateLogList()
{
    setObjectName(QStringLiteral("frmUpdateLogList"));
    setWindowTitle(QStringLiteral("Update Log Maintenance"));
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    auto* all = new QVBoxLayout(this);
    auto* panel = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const char* filters[3] = {"Show &All", "&Processes", "&Documents"};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QPushButton(QString::fromLatin1(filters[i]), this);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        Option1[i]->setCheckable(true);
        group->addButton(Option1[i], i);
        panel->addWidget(Option1[i]);
        // setChecked does not emit clicked, so the initial check below does not reach fill while
        // ListView1 is still null.
        connect(Option1[i], &QPushButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    Option1[0]->setChecked(true);
    panel->addSpacing(24);
    const char* commands[3] = {"Add", "Edit", "Delete"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(commands[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        panel->addWidget(Command1[i]);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    panel->addStretch();
    all->addLayout(panel);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Ref ID"),
                                QStringLiteral("Revision"), QStringLiteral("Details"), QStringLiteral("ID"),
                                QStringLiteral("User")});
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    // Room for a date with its time and for a line of details.
    ListView1->setColumnWidth(0, 140);
    ListView1->setColumnWidth(4, 260);
    all->addWidget(ListView1);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Command1_Click(1); });
    // Every column whole beside the buttons.
    const QMargins m = all->contentsMargins();
    resize(std::max(760, m.left() + panel->sizeHint().width() + all->spacing() + vrn_main::ListWidthNeeded(ListView1)
                             + m.right()),
           420);
    vrn_main::PlaceResizableDocumentWindow(this);
}

frmUpdateLogList::~frmUpdateLogList() = default;

UpdateLogFilter frmUpdateLogList::filter() const
{
    // The button's index is the enum value, so Option1[2] gives Documents; the button order and
    // UpdateLogFilter must change together.
    for (int i = 0; i < 3; ++i)
        if (Option1[i]->isChecked())
            return UpdateLogFilter(i);
    return UpdateLogFilter::All;
}

void frmUpdateLogList::fill(bool newestFirst)
{
    ListView1->clear();
    // UpdateLogRows reads the whole result before the first item is made, so a query that throws
    // leaves the list empty and both row buttons disabled.
    try {
        for (const dba::UpdatesRecord& row : UpdateLogRows(filter(), newestFirst))
            new QTreeWidgetItem(ListView1, UpdateLogItemTexts(row));
    } catch (const std::exception&) {
        platform::prompter().MsgBox(QStringLiteral("An error occured while filling ammendment list"),
                                    platform::Buttons::OK, platform::Icon::Critical, QString());
    }
    // clear dropped the current item; the first row takes its place, so Edit and Delete have a
    // target at once.
    if (ListView1->topLevelItemCount() > 0)
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
    const bool any = ListView1->topLevelItemCount() > 0;
    Command1[1]->setEnabled(any);
    Command1[2]->setEnabled(any);
}

void frmUpdateLogList::Option1_Click(int index)
{
    Option1[index]->setChecked(true);
    fill(true);
}

void frmUpdateLogList::Command1_Click(int index)
{
    // Use this before the refill below, which deletes the items and would leave the pointer
    // dangling.
    const QTreeWidgetItem* item = ListView1->currentItem();
    switch (index) {
    case 0:
        // The row is inserted before the dialog opens, because the dialog works on an existing ID;
        // 0 means the insert failed and only the refill follows.
        if (const qint32 id = AddManualUpdate(dba::Now()); id > 0)
            EditUpdateLogEntry(id, true, this);
        break;
    case 1:
        if (!item)
            return;
        EditUpdateLogEntry(item->text(5).toInt(), false, this);
        break;
    case 2:
        if (!item)
            return;
        if (vrn_main::Confirm(QStringLiteral("Delete Update Log Item"),
                              QStringLiteral("Are you sure you want to delete Update Log Item?")))
            dba::DeleteUpdates(item->text(5).toInt());
        break;
    default:
        return;
    }
    // A declined delete also ends here. This refill lists oldest first, while opening and
    // filtering list newest first.
    fill(false);
}

void frmUpdateLogList::closeEvent(QCloseEvent* event)
{
    try {
        vrn_main::SaveColumnWidths(ListView1, objectName());
        vrn_main::SaveWindowSettings(this);
    } catch (...) {
        // Placement is a convenience.
    }
    // Lets the next ShowWindow build a new window even while this object still exists.
    if (loaded() == this)
        loaded() = nullptr;
    QWidget::closeEvent(event);
}

} // namespace vrn_changes
