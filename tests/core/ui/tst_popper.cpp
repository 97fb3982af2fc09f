// The menus of the pop-up host: names, captions, and the auditors' menu.
#include "core/ui/popper.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using vrn_main::Popper;

// Checks the pop-up menus that one shared Popper host provides: their captions, their items in
// order, the auditors' menu built from a list of names, and the running of a chosen item's
// handler. Tests reach the host through Popper::instance and look menus up by name. So that no
// menu has to wait for a mouse, a test installs a chooser, a function that picks an action in the
// user's place. The host and the chooser are shared by all the tests, so cleanup unloads the host
// after each one, and the handler test takes its chooser out again.
class TestPopper : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Popper::Unload(); }
    void menusAndItems_data();
    void menusAndItems();
    void auditorsMenu_data();
    void auditorsMenu();
    void chosenItemRunsItsHandler();
};

void TestPopper::menusAndItems_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("items");
    // Each item is written as object name, equals sign and text, in menu order. The object name
    // matters as much as the text, because handlers are looked up by it.
    QTest::newRow("owners") << "proc_own" << "Ownership"
                            << QStringList{"proc_own_add=Add", "proc_own_edit=Edit", "proc_own_del=Delete"};
    QTest::newRow("links") << "pop_links_" << "Links"
                           << QStringList{"pop_links_add=Add", "pop_links_edit=Edit", "pop_links_del=Delete"};
    QTest::newRow("flow") << "pop_proc_flow" << "Flow Chart"
                          << QStringList{"pop_proc_flow_addfirst=Add First Instruction",
                                         "pop_proc_flow_addyes=Add (Yes) Instruction",
                                         "pop_proc_flow_addno=Add (No) Instruction",
                                         "pop_proc_flow_addnext=Add (Next) Instruction",
                                         "pop_proc_flow_preview=Preview Flowchart",
                                         "pop_proc_flow_del=Delete Instruction"};
    QTest::newRow("checklist") << "pop_proc_auditc" << "Audit Checklist"
                               << QStringList{"pop_proc_auditc_add=Add", "pop_proc_auditc_edit=Edit",
                                              "pop_proc_auditc_del=Delete", "pop_proc_auditc_chart=View Chart"};
    QTest::newRow("html") << "pop_htmlinsert" << "HTML Insert"
                          << QStringList{"pop_insert_image=Image", "mnu_popinsertlink=Hyperlink", "pop_insertTable=Table"};
    QTest::newRow("document owners") << "pop_docs_own" << "Ownership"
                                     << QStringList{"pop_docs_own_add=Add", "pop_docs_own_edit=Edit",
                                                    "pop_docs_own_del=Delete"};
    QTest::newRow("approval list") << "pop_docs_app" << "Approval List"
                                   << QStringList{"pop_docs_app_approve=Approve Document / Process",
                                                  "pop_docs_app_publish=Publish Approval List",
                                                  "pop_docs_app_view=View Document / Process"};
    QTest::newRow("auditors") << "pop_auditors" << "Auditors" << QStringList{"pop_Auditor=Auditor"};
    QTest::newRow("audit util") << "pop_auditutil" << "AuditUtil" << QStringList{"mnu_addAudit=Add Audit"};
}

void TestPopper::menusAndItems()
{
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QStringList, items);
    Popper* pop = Popper::instance();
    QCOMPARE(pop->windowTitle(), QStringLiteral("Popper"));
    // The host only holds the menus, so asking for it must not put a window on the screen.
    QVERIFY(!pop->isVisible());
    QMenu* m = pop->Menu(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), caption);
    QStringList shown;
    for (QAction* a : m->actions())
        shown << a->objectName() + QLatin1Char('=') + a->text();
    // Comparing the whole list makes a missing, extra or reordered item fail, not just a wrong
    // caption.
    QCOMPARE(shown, items);
}

void TestPopper::auditorsMenu_data()
{
    QTest::addColumn<QStringList>("auditors");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("enabled");
    // With no auditors the menu is not left empty: it shows one disabled line that cannot be
    // chosen.
    QTest::newRow("none") << QStringList() << QStringList{"(no auditors)"} << false;
    QTest::newRow("two") << QStringList{"Ann", "Bea"} << QStringList{"Ann", "Bea"} << true;
    // A menu shows "&&" as one "&".
    QTest::newRow("an & in a login") << QStringList{"R&D"} << QStringList{"R&&D"} << true;
}

void TestPopper::auditorsMenu()
{
    QFETCH(QStringList, auditors);
    QFETCH(QStringList, items);
    QFETCH(bool, enabled);
    // Built twice: the second build replaces the first, it does not add to it.
    vrn_main::BuildAuditorsMenu({QStringLiteral("Old")});
    QMenu* m = vrn_main::BuildAuditorsMenu(auditors);
    QStringList shown;
    for (QAction* a : m->actions()) {
        shown << a->text();
        QCOMPARE(a->isEnabled(), enabled);
        // Every entry has the same object name, so the name cannot tell which auditor was chosen;
        // the entry's data does that.
        QCOMPARE(a->objectName(), QStringLiteral("pop_Auditor"));
    }
    QCOMPARE(shown, items);
    // The data is the auditor's position counted from zero: for Ann and Bea the last entry holds
    // 1. The line for an empty list stands for nobody, so it is not checked.
    if (!auditors.isEmpty())
        QCOMPARE(m->actions().last()->data().toInt(), int(auditors.size() - 1));
}

void TestPopper::chosenItemRunsItsHandler()
{
    QString ran;
    // Handlers are keyed by the item's object name. Each appends to ran, so a second or unwanted
    // run shows up as "deldel" or "deladd". The edit item is left without a handler on purpose.
    const std::map<QString, std::function<void()>> handlers{
        {QStringLiteral("proc_own_add"), [&ran] { ran += QStringLiteral("add"); }},
        {QStringLiteral("proc_own_del"), [&ran] { ran += QStringLiteral("del"); }}};
    // Makes a chooser that returns the action with the given object name, or null when the menu
    // has none. Only the pointer is kept, which is enough because the names passed in are string
    // literals.
    auto choose = [](const char* name) {
        return [name](QMenu* menu, const QPoint&) -> QAction* {
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(name))
                    return a;
            return nullptr;
        };
    };
    Popper* pop = Popper::instance();
    Popper::InstallChooser(choose("proc_own_del"));
    pop->PopUpAndRun(QStringLiteral("proc_own"), QPoint(), handlers);
    QCOMPARE(ran, QStringLiteral("del"));
    // A disabled item runs nothing, nor does an item without a handler.
    pop->Item(QStringLiteral("proc_own_del"))->setEnabled(false);
    pop->PopUpAndRun(QStringLiteral("proc_own"), QPoint(), handlers);
    // This item is in the menu and enabled but has no entry in handlers, so choosing it must do
    // nothing.
    Popper::InstallChooser(choose("proc_own_edit"));
    pop->PopUpAndRun(QStringLiteral("proc_own"), QPoint(), handlers);
    // An empty function removes the chooser, which would otherwise outlast this test.
    Popper::InstallChooser({});
    // Still the single "del" of the first call: neither the disabled item nor the one without a
    // handler added anything.
    QCOMPARE(ran, QStringLiteral("del"));
}

QTEST_MAIN(TestPopper)
#include "tst_popper.moc"
