// The quality-system tree: its nodes, the category buttons and their codes,
// what a node lists, and the right its command tests.
#include "app/runstate.h"
#include "core/registry.h"
#include "core/state.h"
#include "core/ui/placement.h"
#include "data/categories.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "quality/ui/frmControl.h"
#include "quality/ui/frmDocument.h"
#include "quality/ui/frmProcedure.h"
#include "quality/ui/treeregister.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_quality;
using platform::Answer;

namespace {
// Gives one string per category, as "code=name<parent code", for example "000000=Orders<0000". The
// codes sort as text, so a child follows its parent and comes before the parent's next sibling. An
// empty table gives an empty list, because the empty parts are skipped.
QStringList categories(const testsupport::TemplateCopy& db)
{
    return db.scalar(QStringLiteral("SELECT group_concat(c, '|') FROM (SELECT [Cat ID] || '=' || [Description] || "
                                    "'<' || [Parent Key] AS c FROM [Categories] ORDER BY [Cat ID])"))
        .split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Lists a node's direct children in tree order as "key=text". An unknown key gives the same empty
// list as a node without children, so a test for absence has to ask node() itself.
QStringList childNodes(const frmControl& w, const QString& key)
{
    QStringList out;
    if (QTreeWidgetItem* n = w.node(key))
        for (int i = 0; i < n->childCount(); ++i)
            out << n->child(i)->data(0, vrn_main::ListKeyRole).toString() + QLatin1Char('=') + n->child(i)->text(0);
    return out;
}

// Describes each listed row by its key, column 1 and column 4, as in "qp1 Buy Draft": the item's
// key, its title and its state.
QStringList listed(const frmControl& w)
{
    QStringList out;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = w.ListView1->topLevelItem(i);
        out << r->data(0, vrn_main::ListKeyRole).toString() + QLatin1Char(' ') + r->text(1) + QLatin1Char(' ')
                   + r->text(4);
    }
    return out;
}

// Makes the node current, which is what the category buttons act on. Tests that need the node's
// list filled call nodeClicked instead.
void select(frmControl& w, const QString& key)
{
    w.TreeView1->setCurrentItem(w.node(key));
}
} // namespace

// The tree is one shared window reached through frmControl::instance(), while each test makes its
// own database copy. The tests therefore seed their rows first, then open or fill the tree, and
// cleanup removes the window before the next test.
class TestTree : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        // Registered once for all tests; init resets the run state but does not register again.
        RegisterTreeAndImport(vrn_main::Features());
    }
    void init()
    {
        vrn_main::ResetRunState();
        // Set after the reset, since the menu command refuses to open the tree without this right.
        vrn_users::AccessFlags.uQualityTree = true;
    }
    // Runs after the test function has returned, so its local database copy is already gone. A
    // test may have deleted the window itself; deleting a null pointer does nothing.
    void cleanup() { delete frmControl::instance(); }
    void categoriesAddedRenamedDeleted();
    void nodesListTheirItems();
    void treeSkipsOrphansAndCommandTestsTheRight();
    void doubleClickOpensAndDropFilesAProcess();
    void doubleClickOpensADocument();
};

void TestTree::categoriesAddedRenamedDeleted()
{
    testsupport::TemplateCopy db;
    // Set before the tree is opened, because the top node takes its text from it.
    vrn_main::Company.OrganisationName = QStringLiteral("Acme");
    platform::ScopedScriptedPrompter prompter;
    vrn_main::Features().Command(QStringLiteral("mnu_qstree"))();
    frmControl* w = frmControl::instance();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Quality Tree"));
    QCOMPARE(childNodes(*w, QStringLiteral("ISO")), (QStringList{"qprocess=Processes", "qpdocs=Documents"}));
    QCOMPARE(w->node(QStringLiteral("ISO"))->text(0), QStringLiteral("Acme"));

    // Not under "Processes".
    select(*w, QStringLiteral("qprocess"));
    w->Command1[0]->click();
    QCOMPARE(prompter->messages(), QStringList{"Sorry, You cannot add a sub category here."});

    // One entry for each click below that asks for a name; the refused click above asked for none.
    // The empty last one stands for a cancelled box.
    prompter->inputs = {QStringLiteral("Sales"), QStringLiteral("Production"), QStringLiteral("Orders"), QString()};
    select(*w, QStringLiteral("q00"));
    w->Command1[0]->click();
    w->Command1[0]->click();
    select(*w, QStringLiteral("q0000"));
    w->Command1[0]->click();
    w->Command1[0]->click(); // cancelled
    QCOMPARE(prompter->requests.back().title, QStringLiteral("Add Category"));
    // A new code is the parent's code plus two digits. Under 00 the first two children get 0000
    // and 0001, and the first child of 0000 gets 000000. The cancelled fourth click left no row.
    QCOMPARE(categories(db), (QStringList{"0000=Sales<00", "000000=Orders<0000", "0001=Production<00"}));
    QCOMPARE(childNodes(*w, QStringLiteral("q00")), (QStringList{"q0000=Sales", "q0001=Production"}));
    // A category two levels below q00 is drawn in dark green.
    QCOMPARE(w->node(QStringLiteral("q000000"))->foreground(0).color(), QColor(0, 100, 0));

    // A rename writes the name alone: a parent key and number the status
    // scan mended stay. One the database refuses asks again with the name
    // as typed.
    db.exec(QStringLiteral("UPDATE [Categories] SET [Parent Key] = 'mended', [ID] = 7 WHERE [Cat ID] = '0000'"));
    // Makes every update of the table fail with SQLite's text for a full disk, which the user must
    // see in plainer words.
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Categories] "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    prompter->clear();
    prompter->inputs = {QStringLiteral("Sales & Marketing")};
    select(*w, QStringLiteral("q0000"));
    w->Command1[1]->click();
    // The three requests are the name box with the old name, the error, and the name box again
    // with the typed name. Only one input was queued, so the second name box ends without a name
    // and the node keeps its old text.
    QCOMPARE(prompter->requests.size(), std::size_t(3));
    QCOMPARE(prompter->requests[0].detail, QStringLiteral("Sales"));
    QVERIFY(prompter->requests[1].text.startsWith(QStringLiteral("The disk that holds the database is full")));
    QCOMPARE(prompter->requests[2].detail, QStringLiteral("Sales & Marketing"));
    QCOMPARE(w->node(QStringLiteral("q0000"))->text(0), QStringLiteral("Sales"));
    db.exec(QStringLiteral("DROP TRIGGER refuse"));
    // The same rename goes through once the trigger is dropped; the node is still selected from
    // before.
    prompter->inputs = {QStringLiteral("Sales & Marketing")};
    w->Command1[1]->click();
    QCOMPARE(w->node(QStringLiteral("q0000"))->text(0), QStringLiteral("Sales & Marketing"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Description] || '<' || [Parent Key] || '#' || [ID] FROM [Categories] "
                                      "WHERE [Cat ID] = '0000'")),
             QStringLiteral("Sales & Marketing<mended#7"));
    // Puts the proper parent back, so that the delete below works on an ordinary branch.
    db.exec(QStringLiteral("UPDATE [Categories] SET [Parent Key] = '00', [ID] = 0 WHERE [Cat ID] = '0000'"));

    // Deleting takes the branch and its assignments with it, so the code
    // given out again starts empty.
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([Title]) VALUES ('Invoicing')"));
    // The process is filed under the grandchild 000000, not under the category about to be
    // deleted, so the delete has to reach assignments further down the branch.
    db.exec(QStringLiteral("INSERT INTO [Category Item] ([Procedure ID], [Category ID]) VALUES (1, '000000')"));
    prompter->clear();
    prompter->answers = {Answer::Yes};
    select(*w, QStringLiteral("q0000"));
    w->Command1[2]->click();
    QCOMPARE(prompter->requests.back().text,
             QStringLiteral("Are you sure you want to permanently remove sub-category (Sales & Marketing) from the Quality Tree?"));
    // Deleting 0000 also removed 000000 beneath it, while its sibling 0001 keeps its code.
    QCOMPARE(categories(db), QStringList{"0001=Production<00"});
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM [Category Item]")), QStringLiteral("0"));
    QVERIFY(!w->node(QStringLiteral("q0000")) && !w->node(QStringLiteral("q000000")));
    prompter->inputs = {QStringLiteral("Service")};
    select(*w, QStringLiteral("q00"));
    w->Command1[0]->click();
    // The freed code 0000 is used again instead of counting on from 0001. This is why leftovers of
    // the old branch would wrongly attach themselves to Service.
    QCOMPARE(categories(db), (QStringList{"0000=Service<00", "0001=Production<00"}));
    // Reads the tree afresh from the database, where a child row left behind would reappear under
    // the reused code.
    w->rebuild();
    QCOMPARE(childNodes(*w, QStringLiteral("q0000")), QStringList());
}

void TestTree::nodesListTheirItems()
{
    testsupport::TemplateCopy db;
    // The three rows cover the states a process can be listed with: the draft flag gives Draft,
    // the approved flag gives Approved, and neither gives Unapproved.
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([Title], [Draft], [Approved], [Label]) VALUES "
                           "('Buy', 1, 0, 'B'), ('Sell', 0, 1, 'S'), ('Make', 0, 0, 'M')"));
    db.exec(QStringLiteral("INSERT INTO [Documents] ([Document Title], [Approved]) VALUES ('Manual', 1)"));
    db.exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key]) VALUES "
                           "('0000', 'Trade', '00'), ('000000', 'Purchasing', '0000'), ('0001', 'Works', '00')"));
    // Process 1 is filed under both 0000 and its child 000000, and process 99 does not exist.
    // Together they test that a branch lists no process twice and passes over assignments without
    // a process.
    db.exec(QStringLiteral("INSERT INTO [Category Item] ([Procedure ID], [Category ID]) VALUES "
                           "(1, '000000'), (2, '0000'), (1, '0000'), (99, '0000'), (3, '0001')"));
    platform::ScopedScriptedPrompter prompter;
    // Opens the tree without the menu command; the rows are seeded first because the nodes are
    // built from them.
    FillQSTree();
    frmControl* w = frmControl::instance();
    // Calls the click handler directly, which fills the list for the node.
    const auto click = [w](const QString& key) { w->nodeClicked(w->node(key)); };
    click(QStringLiteral("qprocess"));
    QCOMPARE(listed(*w), (QStringList{"qp1 Buy Draft", "qp2 Sell Approved", "qp3 Make Unapproved"}));
    click(QStringLiteral("ISO"));
    QCOMPARE(listed(*w).size(), 3);
    click(QStringLiteral("qpdocs"));
    QCOMPARE(listed(*w), QStringList{"qd1 Manual Approved"});
    // The branch includes its subcategories: process 2 comes from 0000 itself, process 1 from both
    // levels.
    click(QStringLiteral("q0000"));
    QStringList branch = listed(*w);
    branch.sort();
    // Each process once, whatever order the assignments come in; the missing one left out.
    QCOMPARE(branch, (QStringList{"qp1 Buy Draft", "qp2 Sell Approved"}));
    // The node above all categories gathers the processes of both branches.
    click(QStringLiteral("q00"));
    QCOMPARE(listed(*w).size(), 3);
    click(QStringLiteral("q0001"));
    QCOMPARE(listed(*w), QStringList{"qp3 Make Unapproved"});
}

void TestTree::treeSkipsOrphansAndCommandTestsTheRight()
{
    testsupport::TemplateCopy db;
    // The second row names a parent, 0001, that is not in the table, so there is no node to hang
    // it on.
    db.exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key]) VALUES "
                           "('0000', 'Kept', '00'), ('000100', 'Orphan', '0001')"));
    platform::ScopedScriptedPrompter prompter;
    FillQSTree();
    QCOMPARE(childNodes(*frmControl::instance(), QStringLiteral("q00")), QStringList{"q0000=Kept"});
    QVERIFY(!frmControl::instance()->node(QStringLiteral("q000100")));

    // The splitter's place is kept for the next opening.
    frmControl::instance()->moveSizer(3000);
    // The window is gone before the setting is read, so the value can only come from what was
    // stored. It also leaves no instance for the refused command below to be confused with.
    delete frmControl::instance();
    QCOMPARE(platform::GetSetting(QStringLiteral("VORN"), QStringLiteral("Sizer"), QStringLiteral("Left")),
             QStringLiteral("3000"));

    // Without the right the command must show its message and create no window.
    vrn_users::AccessFlags.uQualityTree = false;
    vrn_main::Features().Command(QStringLiteral("mnu_qstree"))();
    QVERIFY(!frmControl::instance());
    QCOMPARE(prompter->messages(), QStringList{"You do not have the access rights for this function."});
}

void TestTree::doubleClickOpensAndDropFilesAProcess()
{
    testsupport::TemplateCopy db;
    // Clears all rights first, so that the editor opens on just the two granted below.
    vrn_users::AccessFlags = {};
    vrn_users::AccessFlags.uQualityTree = true;
    vrn_users::AccessFlags.eQualityProcesses = true;
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([Title]) VALUES ('Invoicing')"));
    db.exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key]) VALUES ('0000', 'Sales', '00')"));
    platform::ScopedScriptedPrompter prompter;
    FillQSTree();
    frmControl* tree = frmControl::instance();
    tree->show();
    tree->nodeClicked(tree->node(QStringLiteral("qprocess")));
    tree->ListView1->setCurrentItem(tree->ListView1->topLevelItem(0));
    // Opens the current row of the list, so the process has to be listed and selected first.
    tree->openItem();
    frmProcedure* editor = frmProcedure::instance();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->ProcessID(), 1);

    // The drop hands over the tree's selected node, read by the editor from
    // the dragging view (a real drag needs a windowing system that offers one).
    QTreeWidget* source = tree->TreeView1;
    QCOMPARE(source->objectName(), QStringLiteral("TreeView1"));
    QVERIFY(source->dragEnabled());
    // Selects the category node on the left; the list on the right still shows the process.
    source->setCurrentItem(tree->node(QStringLiteral("q0000")));
    const QModelIndex node = static_cast<QAbstractItemView*>(source)->currentIndex();
    // The node's key is "q0000", and mid(1) drops the q to leave the category code 0000. The
    // node's displayed text is passed as the name.
    editor->DropCategory(node.data(vrn_main::ListKeyRole).toString().mid(1), node.data(Qt::DisplayRole).toString());
    // Keeps trying while events run, so the assignment may be written after DropCategory has
    // returned.
    QTRY_COMPARE(db.scalar(QStringLiteral("SELECT [Category ID] FROM [Category Item] WHERE [Procedure ID]=1")),
                 QStringLiteral("0000"));
    QCOMPARE(editor->List1->item(0)->text(), QStringLiteral("Sales"));
    // Closes the top-level window that holds the editor, which may not be the editor itself.
    editor->window()->close();
}

void TestTree::doubleClickOpensADocument()
{
    testsupport::TemplateCopy db;
    // Only the right to the tree is granted, and that must be enough to open a document from it.
    vrn_users::AccessFlags = {};
    vrn_users::AccessFlags.uQualityTree = true;
    // The document is flagged for the quality tree and so appears under the documents node. As the
    // first row of its table it gets ID 1, which the editor must report.
    db.exec(QStringLiteral("INSERT INTO [Documents] ([Document Title], [FileName], [Include in Quality Tree], "
                           "[Revision]) VALUES ('Manual', 'manual.html', 1, 1)"));
    platform::ScopedScriptedPrompter prompter;
    FillQSTree();
    frmControl* tree = frmControl::instance();
    tree->show();
    tree->nodeClicked(tree->node(QStringLiteral("qpdocs")));
    QCOMPARE(tree->ListView1->topLevelItemCount(), 1);
    tree->ListView1->setCurrentItem(tree->ListView1->topLevelItem(0));
    tree->openItem();
    frmDocument* editor = frmDocument::instance();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->DocumentID(), 1);
    // The document has to open without a single message box, so a warning fails the test even if
    // the editor appears.
    QVERIFY(prompter->messages().isEmpty());
    editor->window()->close();
}

QTEST_MAIN(TestTree)
#include "tst_tree.moc"
