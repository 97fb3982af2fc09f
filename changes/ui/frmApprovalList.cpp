/*
 * Shows one window with three lists, the approvals and actions for the user named in the box and
 * the open training needs, and acts on the selected row. The fill functions put the item's kind,
 * the owner row's ID or the content seen into hidden item data, and the button handlers read it
 * back together with the visible columns, so column order and roles must match on both sides.
 * Actions are listed, edited and completed through hooks, which may be unset. One window exists at
 * a time: ShowWindow creates and fills it, and closing it clears the shared pointer.
 */
#include "changes/ui/frmApprovalList.h"

#include "changes/applist.h"
#include "changes/approval.h"
#include "changes/ownership.h"
#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/docwindow.h"
#include "core/ui/placement.h"
#include "core/ui/popper.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "users/ui/lists.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

namespace vrn_changes {

namespace {

// The guarded pointer turns null by itself when the window is destroyed, so instance() gives
// either a live window or null.
QPointer<frmApprovalList>& loaded()
{
    static QPointer<frmApprovalList> w;
    return w;
}

// The widths set here are starting values for the first three columns; Form_Load then loads the
// stored ones.
QTreeWidget* makeList(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setColumnWidth(0, 50);
    list->setColumnWidth(1, 190);
    list->setColumnWidth(2, 130);
    return list;
}

// Gives the buttons a row to work on without a click. An empty list keeps no current item, which
// the handlers test for before they act.
void selectFirst(QTreeWidget* list)
{
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}

const QString AppOnStart = QStringLiteral("AppOnStart");

} // namespace

// Hands out the one shared set by reference, so hooks assigned through it take effect at the next
// click or refill. Each hook is tested before it is called.
CompletionHooks& ApprovalListHooks()
{
    static CompletionHooks hooks;
    return hooks;
}

void FillApprovalList(QTreeWidget* list, const QString& user)
{
    list->clear();
    // Counts on across both kinds, because a process and a document can have the same number. Two
    // processes followed by one document get the keys x1, x2 and x3.
    int n = 0;
    for (int kind : {int(ProcessItem), int(DocumentItem)}) {
        const QIcon icon = list->style()->standardIcon(kind == ProcessItem ? QStyle::SP_FileDialogDetailedView
                                                                           : QStyle::SP_FileIcon);
        for (const OutstandingApproval& a : OutstandingApprovals(kind, user)) {
            auto* row = new QTreeWidgetItem(list, {QString::number(a.id), a.title, a.scope, a.user});
            row->setIcon(0, icon);
            // The same role is used twice on a row: column 0 holds the kind and column 1 the
            // content. Item data is kept per column, so neither overwrites the other.
            row->setData(0, vrn_main::ListTagRole, kind);
            row->setData(0, vrn_main::ListKeyRole, QStringLiteral("x%1").arg(++n));
            // What the item held as listed: Approve approves that, and no later change.
            row->setData(1, vrn_main::ListTagRole, a.content);
        }
    }
    selectFirst(list);
}

// Takes no user, unlike the approvals: the training needs of everyone are listed, whatever name
// stands in the box.
void FillTrainingNeedsList(QTreeWidget* list)
{
    list->clear();
    for (const TrainingNeed& t : OpenTrainingNeeds()) {
        auto* row = new QTreeWidgetItem(list, {QString::number(t.itemId), t.groupName, t.user, t.scope});
        // An owner may own a process and a document of the same number in the same words.
        const QString kind = t.type == QLatin1String("P")   ? QStringLiteral("Process")
                             : t.type == QLatin1String("D") ? QStringLiteral("Document")
                                                            : QStringLiteral("Form");
        for (int c = 0; c < 4; ++c)
            row->setToolTip(c, kind + QLatin1Char(' ') + QString::number(t.itemId));
        // The first column shows the item's number, but completing a training needs the owner row,
        // so that row's ID travels here.
        row->setData(0, vrn_main::ListTagRole, t.ownershipId);
        // The row joined the list when it was constructed, so the count already includes it and
        // the first key is x1.
        row->setData(0, vrn_main::ListKeyRole, QStringLiteral("x%1").arg(list->topLevelItemCount()));
    }
    selectFirst(list);
}

frmApprovalList* frmApprovalList::instance() { return loaded(); }

frmApprovalList* frmApprovalList::ShowWindow()
{
    // Everything it lists is in the database; without one there is nothing to show.
    if (!dba::DBAConnection || !dba::DBAConnection->IsOpen())
        return nullptr;
    if (!loaded()) {
        // The pointer is set before loading, so code that asks for the window during Form_Load
        // finds this one instead of making a second.
        loaded() = new frmApprovalList();
        loaded()->Form_Load();
    }
    vrn_main::ShowDocumentWindow(loaded());
    return loaded();
}

frmApprovalList::frmApprovalList()
{
    setObjectName(QStringLiteral("frmApprovalList"));
    setWindowTitle(QStringLiteral("Completion List"));
    auto* all = new QVBoxLayout(this);

    Label1 = new QLabel(QStringLiteral("Items awaiting approval & actions awaiting completion"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont banner = Label1->font();
    banner.setBold(true);
    banner.setPointSizeF(banner.pointSizeF() * 1.3);
    Label1->setFont(banner);
    Label1->setAutoFillBackground(true);
    Label1->setBackgroundRole(QPalette::Highlight);
    Label1->setForegroundRole(QPalette::HighlightedText);
    Label1->setMargin(10);
    all->addWidget(Label1);

    auto* userRow = new QHBoxLayout;
    auto* label2 = new QLabel(QStringLiteral("User:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // A typed name is taken at the next refill.
    Combo1->setEditable(true);
    Combo1->setMinimumWidth(180);
    userRow->addWidget(label2);
    userRow->addWidget(Combo1);
    userRow->addStretch();
    all->addLayout(userRow);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto makeButton = [this](QWidget* parent, const char* caption, const QString& name) {
        auto* b = new QPushButton(QString::fromLatin1(caption), parent);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    // The list is taken by reference to the member pointer, which is assigned here. The buttons
    // are passed as pointer values, so they must be created before the call, on the same page.
    auto addTab = [this](QTreeWidget*& list, const char* name, const QStringList& columns,
                         const std::vector<QPushButton*>& buttons, QWidget* page, const char* caption) {
        auto* layout = new QVBoxLayout(page);
        list = makeList(page, name, columns);
        layout->addWidget(list);
        auto* row = new QHBoxLayout;
        row->addStretch();
        for (QPushButton* b : buttons)
            row->addWidget(b);
        layout->addLayout(row);
        SSTab1->addTab(page, QString::fromLatin1(caption));
    };
    auto* approvals = new QWidget(SSTab1);
    Command1[1] = makeButton(approvals, "&View", QStringLiteral("Command1_1"));
    Command1[2] = makeButton(approvals, "&Approve", QStringLiteral("Command1_2"));
    Command1[3] = makeButton(approvals, "&Preview", QStringLiteral("Command1_3"));
    addTab(ListView1, "ListView1",
           {QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Ownership"), QStringLiteral("Owner")},
           {Command1[1], Command1[2], Command1[3]}, approvals, "Approvals");
    auto* actions = new QWidget(SSTab1);
    Command1[4] = makeButton(actions, "&Complete", QStringLiteral("Command1_4"));
    Command2 = makeButton(actions, "&View", QStringLiteral("Command2"));
    addTab(ListView2, "ListView2",
           {QStringLiteral("ID"), QStringLiteral("Details"), QStringLiteral("Person Actioned"),
            QStringLiteral("Date Due")},
           {Command1[4], Command2}, actions, "Actions");
    auto* training = new QWidget(SSTab1);
    Command1[5] = makeButton(training, "&Complete", QStringLiteral("Command1_5"));
    addTab(ListView3, "ListView3",
           {QStringLiteral("ID"), QStringLiteral("Training"), QStringLiteral("Person"), QStringLiteral("Scope")},
           {Command1[5]}, training, "Training");
    all->addWidget(SSTab1, 1);

    auto* bottom = new QHBoxLayout;
    chkOpen = new QCheckBox(QStringLiteral("Open at startup"), this);
    chkOpen->setObjectName(QStringLiteral("chkOpen"));
    Command1[0] = new QPushButton(QStringLiteral("&O.K."), this);
    Command1[0]->setObjectName(QStringLiteral("Command1_0"));
    Command1[0]->setDefault(true);
    bottom->addWidget(chkOpen);
    bottom->addStretch();
    bottom->addWidget(Command1[0]);
    all->addLayout(bottom);

    // Needs all six buttons to exist. They are made out of index order, with 0, the O.K. button,
    // last, so this loop cannot move further up.
    for (int i = 0; i < 6; ++i)
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Command2_Click(); });
    // The signal activated comes only from a user's choice, so setting the name in Form_Load does
    // not trigger a refill.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    // Connected after the tabs are added, since adding the first page already changes the current
    // tab and would start a refill during construction.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
    // The signal clicked is not sent by setChecked, so loading the stored setting does not write
    // it straight back.
    connect(chkOpen, &QCheckBox::clicked, this, [this] { chkOpen_Click(); });
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ListView1_MouseDown(pos); });

    // 8970 x 7050 twips.
    resize(vrn_main::TwipsToPixels(this, 8970), vrn_main::TwipsToPixels(this, 7050));
    vrn_main::PlaceDocumentWindow(this);
}

frmApprovalList::~frmApprovalList()
{
    // The user box can still report a choice while the window's children are
    // destroyed, after this window has stopped being one.
    Combo1->disconnect(this);
}

// Each step on its own: one that fails leaves its part empty and the next runs.
void frmApprovalList::Form_Load()
{
    auto step = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception&) {
        }
    };
    step([this] {
        if (vrn_main::Startup.DebugMode)
            vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    });
    step([this] { vrn_main::LoadWindowSettings(this); });
    for (QTreeWidget* list : {ListView1, ListView2, ListView3})
        step([this, list] { vrn_main::LoadColumnWidths(list, objectName()); });
    // Must come before the lists are filled, as they read the name from this box. The box is
    // editable, so the signed-in user's name can stand in it even when it is not among the
    // entries.
    step([this] {
        vrn_users::FillUserCombo(Combo1, QString(), QString());
        Combo1->addItem(QStringLiteral("All"));
        Combo1->setCurrentText(vrn_main::Session.CurrentUserName);
    });
    step([this] { FillApprovalList(ListView1, Combo1->currentText()); });
    step([this] { fillActions(); });
    step([this] { FillTrainingNeedsList(ListView3); });
    // With no stored setting the box starts checked.
    step([this] {
        chkOpen->setChecked(platform::SettingToBool(platform::GetSetting(
            platform::AppTitle(), QStringLiteral("default"), AppOnStart, QStringLiteral("True"))));
    });
}

// Without a hook the list stays empty. A hook must put the action's number in column 0 and the
// person in column 2, because the buttons read them from there.
void frmApprovalList::fillActions()
{
    ListView2->clear();
    if (ApprovalListHooks().fillActions)
        ApprovalListHooks().fillActions(ListView2, Combo1->currentText());
    selectFirst(ListView2);
}

// The training list is left alone, as it does not depend on the chosen user.
void frmApprovalList::Combo1_Click()
{
    FillApprovalList(ListView1, Combo1->currentText());
    fillActions();
}

// Refills all three lists whichever tab was picked, which also takes up a name typed into the box.
// The selection returns to the first row of each list.
void frmApprovalList::SSTab1_Click()
{
    FillApprovalList(ListView1, Combo1->currentText());
    fillActions();
    FillTrainingNeedsList(ListView3);
}

// Does nothing while the window is not open, so callers need not check first. Only the approvals
// are refilled.
void RefreshApprovalList()
{
    if (frmApprovalList* w = frmApprovalList::instance())
        FillApprovalList(w->ListView1, w->Combo1->currentText());
}

void frmApprovalList::chkOpen_Click()
{
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("default"), AppOnStart,
                          chkOpen->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

// Exceptions stop here in an error box, because they must not pass through Qt's signal delivery.
// The context menu's view and approve entries come this way too.
void frmApprovalList::Command1_Click(int index)
{
    try {
        click(index);
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("Command1_Click"), QStringLiteral("Form frmApprovalList"), 0,
                               QString::fromLocal8Bit(e.what()));
    }
}

void frmApprovalList::click(int index)
{
    const CompletionHooks& hooks = ApprovalListHooks();
    const QString& me = vrn_main::Session.CurrentUserName;
    switch (index) {
    case 0:
        vrn_main::UnloadDocumentWindow(this);
        return;
    case 1: {
        const QTreeWidgetItem* row = ListView1->currentItem();
        if (!row)
            return;
        const qint32 id = row->text(0).toInt();
        if (row->data(0, vrn_main::ListTagRole).toInt() == DocumentItem) {
            if (hooks.openDocument)
                hooks.openDocument(id);
        } else if (hooks.openProcess) {
            hooks.openProcess(id);
        }
        return;
    }
    case 2: {
        const QTreeWidgetItem* row = ListView1->currentItem();
        if (!row)
            return;
        // The owner comes from the row and not from the user box, which may say All or hold a
        // typed name. The comparison is case-sensitive.
        const QString owner = row->text(3);
        // Only the owner the row names may give that owner's approval.
        if (owner != me) {
            platform::prompter().MsgBox(QStringLiteral("Only ") + owner + QStringLiteral(" can approve to this item."),
                                        platform::Buttons::OK, platform::Icon::None, QString());
            return;
        }
        dba::OwnershipRecord approver;
        approver.User = owner;
        const qint32 id = row->text(0).toInt();
        // The content as it was when listed, not as it is now, goes along with the approval.
        const QByteArray seen = row->data(1, vrn_main::ListTagRole).toByteArray();
        if (row->data(0, vrn_main::ListTagRole).toInt() == DocumentItem)
            Document_ApproveChanges(approver, id, seen);
        else
            Process_ApproveChanges(approver, id, seen);
        // Refilled whatever the outcome, so the list shows the state after the attempt, including
        // changes made elsewhere.
        FillApprovalList(ListView1, Combo1->currentText());
        return;
    }
    case 3:
        PublishApprovalList(Combo1->currentText());
        publish::ShowInBrowser(publish::GetFileName(publish::ApprovalListPage));
        return;
    case 4: {
        const QTreeWidgetItem* row = ListView2->currentItem();
        if (!row)
            return;
        const QString person = row->text(2);
        // The person named in the row may always go on; anyone else needs CurrentUserAllComplete.
        // This comes before the hook test, so a user without the right gets the refusal even where
        // no hook is set.
        if (person != me && !vrn_main::Session.CurrentUserAllComplete) {
            platform::prompter().MsgBox(QStringLiteral("Only ") + person
                                            + QStringLiteral(", or a user with the correct authorisation, can mark "
                                                             "this action as complete."),
                                        platform::Buttons::OK, platform::Icon::None, QString());
            return;
        }
        if (!hooks.completeAction) {
            platform::Message(QStringLiteral("Actions cannot be completed from this list: the meetings and actions "
                                             "are not part of this program."));
            return;
        }
        // The list is read again only when the hook reports success; otherwise the selection stays
        // where it was.
        if (hooks.completeAction(row->text(0).toInt()))
            fillActions();
        return;
    }
    case 5: {
        const QTreeWidgetItem* row = ListView3->currentItem();
        if (!row)
            return;
        if (!vrn_main::Confirm(QStringLiteral("Training completion"),
                               QStringLiteral("Are you sure you want to mark Training as complete?")))
            return;
        // The row the list shows, by its [ID]: an owner may own the item under
        // more than one type or scope.
        CompleteTraining(row->data(0, vrn_main::ListTagRole).toInt());
        FillTrainingNeedsList(ListView3);
        return;
    }
    default:
        return;
    }
}

// Serves both the View button and a double click on an action. The list is refilled even if
// nothing was edited, which moves the selection back to the first row.
void frmApprovalList::Command2_Click()
{
    const QTreeWidgetItem* row = ListView2->currentItem();
    if (!row)
        return;
    if (ApprovalListHooks().editAction)
        ApprovalListHooks().editAction(row->text(0).toInt());
    fillActions();
}

// The position is relative to the list's viewport, not to the list with its header, so the
// viewport has to do the mapping to the screen.
void frmApprovalList::ListView1_MouseDown(const QPoint& pos)
{
    vrn_main::Popper::instance()->PopUpAndRun(
        QStringLiteral("pop_docs_app"), ListView1->viewport()->mapToGlobal(pos),
        {{QStringLiteral("pop_docs_app_approve"), [this] { Command1_Click(2); }},
         {QStringLiteral("pop_docs_app_view"), [this] { Command1_Click(1); }},
         {QStringLiteral("pop_docs_app_publish"), [] {
              // The flag is raised before the call, so that it is already set when the publishing
              // runs.
              publish::RepublishFlags.RepublishApprovalList = true;
              PublishApprovalList();
          }}});
}

void frmApprovalList::closeEvent(QCloseEvent* event)
{
    // A failure to store the placement or column widths must not keep the window from closing, so
    // whatever is thrown ends here.
    try {
        if (vrn_main::Startup.DebugMode)
            vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
        vrn_main::SaveWindowSettings(this);
        for (QTreeWidget* list : {ListView1, ListView2, ListView3})
            vrn_main::SaveColumnWidths(list, objectName());
    } catch (...) {
        // Placement is a convenience.
    }
    // Cleared now and not at destruction, so a ShowWindow that comes while this object still
    // exists builds a fresh window. The test protects the pointer if it already names another
    // window.
    if (loaded() == this)
        loaded() = nullptr;
    QWidget::closeEvent(event);
}

} // namespace vrn_changes
