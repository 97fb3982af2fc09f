/*
 * Shows the quality system as a tree of keyed nodes beside a list of the items under the node last
 * clicked. The key kept under ListKeyRole steers everything: its prefix decides what nodeClicked
 * loads, where a category may be added or deleted, and which editor openItem opens. FillQSTree is
 * the way in; it opens the window if there is none and has rebuild read the categories afresh.
 * Adding, renaming and deleting write to the database first and touch the tree only once that has
 * succeeded. The divider's place is kept in twips, read in the constructor and written back in the
 * destructor.
 */
#include "quality/ui/frmControl.h"

#include "changes/changedsave.h"
#include "core/helpers.h"
#include "core/ui/placement.h"
#include "core/ui/windowfit.h"
#include "data/categories.h"
#include "data/contentviews.h"
#include "data/documents.h"
#include "data/qualityprocedures.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "quality/ui/documents.h"
#include "quality/ui/process.h"

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <exception>

namespace vrn_quality {

namespace {
// The guarded pointer turns null by itself when the window is destroyed, so instance() needs no
// clearing on close.
QPointer<frmControl>& theWindow()
{
    static QPointer<frmControl> w;
    return w;
}

const QColor CategoryColour(0, 100, 0);

// A null item gives an empty key, so callers can test prefixes without first checking for a
// selection.
QString keyOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, vrn_main::ListKeyRole).toString() : QString();
}

// Draft wins: a row that is both draft and approved reads "Draft".
QString approvalState(bool draft, bool approved)
{
    if (draft)
        return QStringLiteral("Draft");
    return approved ? QStringLiteral("Approved") : QStringLiteral("Unapproved");
}

// Returns nullptr when there is no main window named frmMain or its central widget is not an MDI
// area; FillQSTree then leaves its window outside any area.
QMdiArea* documentArea()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->objectName() == QLatin1String("frmMain"))
            return qobject_cast<QMdiArea*>(main->centralWidget());
    return nullptr;
}

// The error box of the window's buttons and double-click.
void showError(const char* procedure, const std::exception& e)
{
    vrn_main::ShowErrorBox(QLatin1String(procedure), QStringLiteral("Form frmControl"), 5,
                           QString::fromUtf8(e.what()));
}

// The default text matches the 5000 twips the constructor falls back to.
QString sizerSetting()
{
    return platform::GetSetting(platform::AppTitle(), QStringLiteral("Sizer"), QStringLiteral("Left"),
                                QStringLiteral("5000"));
}
} // namespace

frmControl::frmControl(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmControl"));
    setWindowTitle(QStringLiteral("Quality Tree"));
    // Closing destroys the window, which is what runs the destructor and so saves the divider and
    // the column widths.
    setAttribute(Qt::WA_DeleteOnClose);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));

    const char* captions[] = {"&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QLatin1String(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Left edges fall at 60, 1365 and 2670 twips; with a width of 1300 that leaves 5 twips
        // between neighbours.
        Command1[i]->setGeometry(vrn_main::TwipsToPixels(this, 60 + 1305 * i), 0,
                                 vrn_main::TwipsToPixels(this, 1300), vrn_main::TwipsToPixels(this, 340));
    }
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // The process editor takes a category dropped on its category list.
    TreeView1->setDragEnabled(true);
    // Nodes can be dragged out but nothing can be dropped here, so the user cannot rearrange the
    // tree by mouse.
    TreeView1->setDragDropMode(QAbstractItemView::DragOnly);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Label"),
                                QStringLiteral("Purpose"), QStringLiteral("Status")});
    ListView1->header()->resizeSection(1, 220);
    Sizer = new QWidget(this);
    Sizer->setObjectName(QStringLiteral("Sizer"));
    Sizer->setAutoFillBackground(true);
    QPalette p = Sizer->palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    Sizer->setPalette(p);
    Sizer->setCursor(Qt::SizeHorCursor);
    // The divider is a plain widget with no mouse handling of its own; eventFilter does the
    // dragging for it.
    Sizer->installEventFilter(this);

    connect(Command1[0], &QPushButton::clicked, this, [this] { addCategory(); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { renameCategory(); });
    connect(Command1[2], &QPushButton::clicked, this, [this] { deleteCategory(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { nodeClicked(n); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { openItem(); });

    // The divider stays where the list beside it is still on the screen.
    double left = 5000;
    // Infinity and NaN are turned away too, because clamping and rounding below need a finite
    // number.
    if (!vrn_main::ReadSettingNumber(sizerSetting(), left) || !std::isfinite(left))
        left = 5000;
    const double screenTwips = vrn_main::PixelsToTwips(this, screen() ? screen()->availableGeometry().width() : 1024);
    // On a screen 15360 twips wide the divider may stand at 12360 at most, leaving 3000 for the
    // list. On one 7000 wide the limit would be 4000, but it is raised to 5000 so that the default
    // still fits and the upper bound cannot fall below 0. A negative stored value becomes 0.
    sizerLeft_ = int(std::lround(std::clamp(left, 0.0, std::max(5000.0, screenTwips - 3000))));
    // Has to come before the resize, which asks this list how much width it needs.
    vrn_main::LoadColumnWidths(ListView1);
    // Wide enough for every column of the list beside the tree.
    resize(std::max(vrn_main::TwipsToPixels(this, 10875),
                    vrn_main::TwipsToPixels(this, sizerLeft_ + 20) + vrn_main::ListWidthNeeded(ListView1)),
           vrn_main::TwipsToPixels(this, 7485));
    // From here on instance() finds this window, and FillQSTree refills it instead of opening
    // another.
    theWindow() = this;
}

// The child widgets are still alive in this body, since QWidget deletes them afterwards; that is
// why the list's column widths can still be read.
frmControl::~frmControl()
{
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Sizer"), QStringLiteral("Left"),
                          QString::number(sizerLeft_));
    vrn_main::SaveColumnWidths(ListView1);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

frmControl* frmControl::instance() { return theWindow(); }

// Walks the whole tree and compares whole keys, case included. rebuild calls it up to twice for
// each category, so its cost grows quickly with the number of categories.
QTreeWidgetItem* frmControl::node(const QString& key) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if (keyOf(*it) == key)
            return *it;
    return nullptr;
}

// Without a parent the node goes to the top level. The tree owns it either way, so clear() or
// deleting its parent frees it.
QTreeWidgetItem* frmControl::addNode(QTreeWidgetItem* parent, const QString& key, const QString& text)
{
    auto* n = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(TreeView1, {text});
    n->setData(0, vrn_main::ListKeyRole, key);
    return n;
}

// Clears the tree first, so node pointers taken before the call are no longer valid, and neither
// the selection nor the expanded branches are kept.
void frmControl::rebuild()
{
    TreeView1->clear();
    QTreeWidgetItem* root = addNode(nullptr, QStringLiteral("ISO"), vrn_main::Company.OrganisationName);
    QTreeWidgetItem* processes = addNode(root, QStringLiteral("qprocess"), QStringLiteral("Processes"));
    addNode(root, QStringLiteral("qpdocs"), QStringLiteral("Documents"));
    // The anchor of all categories: a row whose ParentKey is "00" looks for "q" + "00" and lands
    // here.
    addNode(processes, QStringLiteral("q00"), QStringLiteral("By Category / Area"));
    root->setExpanded(true);

    dba::RecordsetPtr rs;
    const qint32 count = dba::OpenCategories(rs, QStringLiteral("*"), QString(), QStringLiteral("[Cat ID]"));
    qint32 done = 0;
    // Parents sort before their children; a row whose parent is missing is skipped with its branch.
    for (rs->MoveFirst(); count > 0 && !rs->Eof(); rs->MoveNext()) {
        const dba::CategoriesRecord c = dba::FetchCategories(rs);
        QTreeWidgetItem* parent = node(QStringLiteral("q") + c.ParentKey);
        // A second row with the same Cat ID is passed over; the first one keeps the node.
        if (parent && !node(QStringLiteral("q") + c.CatID))
            addNode(parent, QStringLiteral("q") + c.CatID, c.Description)->setForeground(0, CategoryColour);
        // Skipped rows are counted as well, so that the progress keeps step with the table's
        // count.
        vrn_main::UpdateStatus(QStringLiteral("Loading Categories..."), ++done, count, true);
    }
    rs->Close();
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
}

void frmControl::addRow(const QString& key, qint32 id, const QString& title, const QString& label,
                        const QString& purpose, const QString& status)
{
    auto* row = new QTreeWidgetItem(ListView1, {QString::number(id), title, label, purpose, status});
    // An ID of 17 with the prefix "qp" gives "qp17"; openItem cuts off the two letters to get the
    // number back, so prefixes must stay two characters long.
    row->setData(0, vrn_main::ListKeyRole, key + QString::number(id));
}

// Fills the list according to the node's key: all processes, all documents, or the processes
// assigned to a category's branch. The root's key "ISO" does not start with a small q, so clicking
// it leaves the list as it was.
void frmControl::nodeClicked(QTreeWidgetItem* n)
{
    const QString key = keyOf(n);
    if (!key.startsWith(QLatin1Char('q')))
        return;
    ListView1->clear();
    dba::RecordsetPtr rs;
    if (key == QLatin1String("qprocess")) {
        const qint32 count = dba::OpenQualityProcedures(rs, QStringLiteral("*"), QString(), QStringLiteral("ID"));
        qint32 i = 1;
        for (rs->MoveFirst(); count > 0 && !rs->Eof(); rs->MoveNext(), ++i) {
            const dba::QualityProceduresRecord q = dba::FetchQualityProcedures(rs);
            addRow(QStringLiteral("qp"), q.ID, q.Title, q.Label, q.Purpose, approvalState(q.Draft, q.Approved));
            // Counting starts at 1, so the status is refreshed at rows 10, 20, 30 and so on rather
            // than for each process.
            if (i % 10 == 0)
                vrn_main::UpdateStatus(QStringLiteral("Loading Quality Processes"), i, count, true);
        }
    } else if (key == QLatin1String("qpdocs")) {
        const qint32 count = dba::OpenDocuments(rs, QStringLiteral("*"));
        qint32 i = 1;
        for (rs->MoveFirst(); count > 0 && !rs->Eof(); rs->MoveNext(), ++i) {
            const dba::DocumentsRecord d = dba::FetchDocuments(rs);
            // Documents have no label or purpose to show, so those columns stay blank; the "qd"
            // prefix later sends the row to the document editor.
            addRow(QStringLiteral("qd"), d.ID, d.DocumentTitle, QString(), QString(),
                   approvalState(d.Draft, d.Approved));
            vrn_main::UpdateStatus(QStringLiteral("Loading Quality Documents"), i, count, true);
        }
    } else {
        // The category and every category below it: their IDs begin with its ID.
        const qint32 count = dba::OpenCategory_IJ_CatItem(
            rs, QStringLiteral("*"), QStringLiteral("[Cat ID] Like '") + dba::SQLQuote(key.mid(1)) + QStringLiteral("%'"));
        // For the node "q0001" the filter is '0001%', which takes in "0001" itself and longer IDs
        // such as "000102".
        for (rs->MoveFirst(); count > 0 && !rs->Eof(); rs->MoveNext()) {
            const dba::Category_IJ_CatItemRecord a = dba::FetchCategory_IJ_CatItem(rs);
            dba::QualityProceduresRecord q;
            q.ID = a.ProcedureID;
            qint32 at = 0;
            // An assignment whose process cannot be read is left out. A process assigned to
            // several categories of the branch comes up several times in this query, so its key is
            // looked for in the list before a row is added.
            if (!dba::GetQualityProcedures(q)
                || vrn_main::FoundInListView(ListView1, QStringLiteral("qp") + QString::number(q.ID), 3, at))
                continue;
            addRow(QStringLiteral("qp"), q.ID, q.Title, q.Label, q.Purpose, approvalState(q.Draft, q.Approved));
        }
        return;
    }
    rs->Close();
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
}

// Adds a category below the selected node, with an ID taken from the free slots of that parent.
void frmControl::addCategory()
{
    try {
        QTreeWidgetItem* selected = TreeView1->currentItem();
        const QString key = keyOf(selected);
        // Accepts the "By Category / Area" node and categories whose ID begins with "00". With
        // nothing selected the key is empty and ends here too.
        if (!key.startsWith(QLatin1String("q00"))) {
            platform::Message(QStringLiteral("Sorry, You cannot add a sub category here."));
            return;
        }
        QString name;
        platform::prompter().InputBox(QStringLiteral("Enter the title of the new category to be added to the category list"),
                                      QStringLiteral("Add Category"), QString(), name);
        if (name.isEmpty())
            return;
        // Without its leading q the node's key is the parent's Cat ID, which serves both to find a
        // slot and as the new row's ParentKey.
        const QString parentId = key.mid(1);
        const QString id = vrn_main::FindSlot(parentId);
        if (id.isEmpty()) {
            platform::Message(QStringLiteral("Sorry, there are no more available slots in this Category.  Try "
                                             "splitting the category into smaller, more manageable ones."));
            return;
        }
        dba::CategoriesRecord c;
        c.CatID = id;
        c.Description = name;
        c.ParentKey = parentId;
        c.ID = 0;
        // The node is hung under the selected one only after the row is stored. No rebuild is
        // needed, so the rest of the tree stays expanded as it was.
        if (dba::InsertCategories(c))
            addNode(selected, QStringLiteral("q") + id, name)->setForeground(0, CategoryColour);
    } catch (const std::exception& e) {
        showError("Command1_Click", e);
    }
}

void frmControl::renameCategory()
{
    try {
        QTreeWidgetItem* selected = TreeView1->currentItem();
        if (!selected)
            return;
        dba::CategoriesRecord stored;
        // The key's kind is not tested here: "qpdocs" gives "pdocs", and the loop below ends when
        // GetCategories finds no row for it.
        stored.CatID = keyOf(selected).mid(1);
        QString name = selected->text(0);
        // The name alone: the category's parent and number stay as stored. A
        // save that failed asks again with the name typed.
        while (true) {
            // A copy, because the call reads the proposed text and writes the answer; one variable
            // for both could change under it.
            const QString shown = name;
            platform::prompter().InputBox(QStringLiteral("Enter the new name for the selected category"),
                                          QStringLiteral("Edit Sub-category"), shown, name);
            // The row is read again on each round, so a retry is compared with what is stored at
            // that moment. An empty name, or a row that is gone, ends without a change to the
            // tree.
            if (name.isEmpty() || !dba::GetCategories(stored))
                return;
            dba::CategoriesRecord renamed = stored;
            renamed.Description = name;
            if (dba::UpdateChanged(dba::CategoriesTable(), stored, renamed) == 1)
                break;
        }
        // Reached only through the break, after exactly one row was written.
        selected->setText(0, name);
    } catch (const std::exception& e) {
        showError("Command1_Click", e);
    }
}

void frmControl::deleteCategory()
{
    try {
        QTreeWidgetItem* selected = TreeView1->currentItem();
        if (!selected)
            return;
        const QString key = keyOf(selected);
        if (!vrn_main::Confirm(QStringLiteral("Delete Sub-category"),
                               QStringLiteral("Are you sure you want to permanently remove sub-category (")
                                   + selected->text(0) + QStringLiteral(") from the Quality Tree?")))
            return;
        // Only stored categories: the fixed nodes have no row.
        if (!key.startsWith(QLatin1String("q00")) || key == QLatin1String("q00"))
            return;
        // Deleting the item removes its child nodes from the tree as well, which matches the rows
        // just deleted. If the database refused, the node stays.
        if (DeleteCategoryBranch(key.mid(1)))
            delete selected;
    } catch (const std::exception& e) {
        showError("Command1_Click", e);
    }
}

// Matches by prefix: "0001" takes "0001", "000102" and everything deeper. The quoted ID with its %
// and closing quote is shared by both statements, which supply the opening quote.
bool DeleteCategoryBranch(const QString& catId)
{
    // The branch goes whole, so a code given out again starts empty.
    const QString branch = dba::SQLQuote(catId) + QStringLiteral("%'");
    // Starts as true so that a database error in either statement is still shown; only a delete
    // that removed no category clears it.
    bool found = true;
    const QString error = vrn_changes::WriteInOneTransaction([&](platform::Connection& c) {
        c.Execute(QStringLiteral("DELETE FROM [Category Item] WHERE [Category ID] Like '") + branch);
        // Zero rows raises an error on purpose: the throw makes the transaction undo the
        // assignment deletes before it.
        found = c.Execute(QStringLiteral("DELETE FROM [Categories] WHERE [Cat ID] Like '") + branch) > 0;
        if (!found) // nothing of the branch was there: nothing is kept, and nothing is told
            throw platform::DbError(QStringLiteral("The category was not found."));
    });
    if (!error.isEmpty() && found)
        dba::ShowDbError(error);
    // An empty error text means the transaction went through.
    return error.isEmpty();
}

void frmControl::openItem()
{
    try {
        const QTreeWidgetItem* row = ListView1->currentItem();
        if (!row)
            return;
        const QString key = keyOf(row);
        // Drops the two-letter prefix, so "qp17" gives 17.
        const qint32 id = key.mid(2).toInt();
        // Process keys are "qp" and digits and cannot contain a d, so this picks out the "qd"
        // rows.
        if (!key.contains(QLatin1Char('d'))) {
            dba::QualityProceduresRecord q;
            q.ID = id;
            if (dba::GetQualityProcedures(q))
                OpenProcedureForm(q, false);
            else
                platform::Message(QStringLiteral("Quality Process not found"));
        } else {
            dba::DocumentsRecord d;
            d.ID = id;
            // The record is read only to learn whether it still exists; the document editor is
            // given the ID, whereas the process editor gets the whole record.
            if (!dba::GetDocuments(d))
                platform::Message(QStringLiteral("Quality Document not found"));
            else
                OpenDocumentForm(id, false);
        }
    } catch (const std::exception& e) {
        showError("ListView1_DblClick", e);
    }
}

// At 100 twips or less only the divider moves and the panes keep their last size, because the
// tree's width is the divider's place minus 25 and would shrink to nothing. The value is not
// limited here; the constructor limits it when it is read back.
void frmControl::moveSizer(int leftTwips)
{
    sizerLeft_ = leftTwips;
    layoutPanes(sizerLeft_ > 100);
}

// Works in twips and converts at the end, except for the divider's height, which is already in
// pixels. With the divider at 5000 the tree ends at 4985 and the list begins at 5020, under the
// divider's 75 twips. The divider was created after the list, so it lies on top and can still be
// grabbed.
void frmControl::layoutPanes(bool panes)
{
    using vrn_main::PixelsToTwips;
    using vrn_main::TwipsToPixels;
    const int h = int(PixelsToTwips(this, height()));
    const int w = int(PixelsToTwips(this, width()));
    Sizer->setGeometry(TwipsToPixels(this, sizerLeft_), 0, TwipsToPixels(this, 75), height());
    if (!panes)
        return;
    // Both panes start at 400 twips, below the buttons. The tree stops 260 twips above the bottom
    // edge and the list 60.
    TreeView1->setGeometry(TwipsToPixels(this, 10), TwipsToPixels(this, 400), TwipsToPixels(this, sizerLeft_ - 25),
                           TwipsToPixels(this, h - 660));
    ListView1->setGeometry(TwipsToPixels(this, sizerLeft_ + 20), TwipsToPixels(this, 400),
                           TwipsToPixels(this, w - (sizerLeft_ + 20)), TwipsToPixels(this, h - 60 - 400));
}

void frmControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Lays out both panes wherever the divider stands, unlike moveSizer.
    layoutPanes(true);
}

bool frmControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Sizer) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Measured within the divider, not the window, which the step computed below relies
            // on.
            pressX_ = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        } else if (event->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->buttons() & Qt::LeftButton) {
                // The divider follows the pointer, so this difference is the step since the last
                // move and not the whole way since the press. Pressed at 3 and now at 7, it moves
                // 4 pixels; the pointer is then at 3 again and the next step starts from zero.
                const int dx = int(vrn_main::PixelsToTwips(this, m->position().toPoint().x() - pressX_));
                moveSizer(sizerLeft_ + dx);
            }
        }
    }
    // The event is only watched, never consumed, so the divider still receives it.
    return QWidget::eventFilter(watched, event);
}

void FillQSTree()
{
    frmControl* w = frmControl::instance();
    if (!w) {
        w = new frmControl;
        if (QMdiArea* area = documentArea()) {
            // The area wraps the window in a subwindow. The frame must be deleted on close as
            // well, or an empty one would remain in the area; it is given the size the constructor
            // worked out.
            QMdiSubWindow* sub = area->addSubWindow(w);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->resize(w->size());
        }
        vrn_main::LoadWindowSettings(w);
    }
    // Runs for a window already open too, so calling this function again is how the tree is
    // refreshed after a change.
    w->rebuild();
}

} // namespace vrn_quality
