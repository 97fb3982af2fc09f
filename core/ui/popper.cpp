/*
 * Builds a fixed tree of context menus once, in one widget that is created on first use, and finds
 * menus and items in it by object name. PopUp() resolves a name to a menu and gets the chosen
 * action from the installed chooser or from Qt's own menu loop; PopUpAndRun() turns that action's
 * name into a handler call. BuildAuditorsMenu() refills one of those menus from a list before it
 * is popped up. The widget and the chooser are separate statics, so an installed chooser outlives
 * Unload().
 */
#include "core/ui/popper.h"

#include "core/helpers.h"
#include "core/state.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace vrn_main {

namespace {

QPointer<Popper>& loaded()
{
    // QPointer goes null by itself when the widget is deleted, which is how instance() knows after
    // Unload() that it must build a new one.
    static QPointer<Popper> w;
    return w;
}

Popper::Chooser& chooser()
{
    static Popper::Chooser c;
    return c;
}

} // namespace

Popper* Popper::instance()
{
    if (!loaded())
        loaded() = new Popper();
    return loaded();
}

void Popper::Unload()
{
    // Menus and actions handed out earlier die with the widget, so callers must fetch them again
    // by name. With nothing loaded this deletes a null pointer, which does nothing.
    delete loaded().data();
}

Popper::Chooser Popper::InstallChooser(Chooser c)
{
    Chooser old = std::move(chooser());
    // An empty function is a valid argument: it brings back the normal menu loop in PopUp().
    chooser() = std::move(c);
    return old;
}

Popper::Popper()
{
    // The name is set first because the debug log line below writes objectName().
    setObjectName(QStringLiteral("Popper"));
    setWindowTitle(QStringLiteral("Popper"));
    if (Startup.DebugMode)
        WriteDebugLog(objectName(), QStringLiteral("Loaded"));

    QMenu* process = addMenu(nullptr, "pop_processscreen", QStringLiteral("ProcessScreen"));
    QMenu* own = addMenu(process, "proc_own", QStringLiteral("Ownership"));
    addItem(own, "proc_own_add", QStringLiteral("Add"));
    addItem(own, "proc_own_edit", QStringLiteral("Edit"));
    addItem(own, "proc_own_del", QStringLiteral("Delete"));
    QMenu* links = addMenu(process, "pop_links_", QStringLiteral("Links"));
    addItem(links, "pop_links_add", QStringLiteral("Add"));
    addItem(links, "pop_links_edit", QStringLiteral("Edit"));
    addItem(links, "pop_links_del", QStringLiteral("Delete"));
    QMenu* flow = addMenu(process, "pop_proc_flow", QStringLiteral("Flow Chart"));
    addItem(flow, "pop_proc_flow_addfirst", QStringLiteral("Add First Instruction"));
    addItem(flow, "pop_proc_flow_addyes", QStringLiteral("Add (Yes) Instruction"));
    addItem(flow, "pop_proc_flow_addno", QStringLiteral("Add (No) Instruction"));
    addItem(flow, "pop_proc_flow_addnext", QStringLiteral("Add (Next) Instruction"));
    addItem(flow, "pop_proc_flow_preview", QStringLiteral("Preview Flowchart"));
    addItem(flow, "pop_proc_flow_del", QStringLiteral("Delete Instruction"));
    QMenu* check = addMenu(process, "pop_proc_auditc", QStringLiteral("Audit Checklist"));
    addItem(check, "pop_proc_auditc_add", QStringLiteral("Add"));
    addItem(check, "pop_proc_auditc_edit", QStringLiteral("Edit"));
    addItem(check, "pop_proc_auditc_del", QStringLiteral("Delete"));
    addItem(check, "pop_proc_auditc_chart", QStringLiteral("View Chart"));
    QMenu* html = addMenu(process, "pop_htmlinsert", QStringLiteral("HTML Insert"));
    addItem(html, "pop_insert_image", QStringLiteral("Image"));
    addItem(html, "mnu_popinsertlink", QStringLiteral("Hyperlink"));
    addItem(html, "pop_insertTable", QStringLiteral("Table"));

    QMenu* docs = addMenu(nullptr, "pop_docs", QStringLiteral("Document Screen"));
    QMenu* docsOwn = addMenu(docs, "pop_docs_own", QStringLiteral("Ownership"));
    addItem(docsOwn, "pop_docs_own_add", QStringLiteral("Add"));
    addItem(docsOwn, "pop_docs_own_edit", QStringLiteral("Edit"));
    addItem(docsOwn, "pop_docs_own_del", QStringLiteral("Delete"));
    QMenu* app = addMenu(docs, "pop_docs_app", QStringLiteral("Approval List"));
    addItem(app, "pop_docs_app_approve", QStringLiteral("Approve Document / Process"));
    addItem(app, "pop_docs_app_publish", QStringLiteral("Publish Approval List"));
    addItem(app, "pop_docs_app_view", QStringLiteral("View Document / Process"));

    QMenu* auditors = addMenu(nullptr, "pop_auditors", QStringLiteral("Auditors"));
    addItem(auditors, "pop_Auditor", QStringLiteral("Auditor"))->setData(0);

    QMenu* util = addMenu(nullptr, "pop_auditutil", QStringLiteral("AuditUtil"));
    addItem(util, "mnu_addAudit", QStringLiteral("Add Audit"));
}

Popper::~Popper()
{
    if (Startup.DebugMode)
        WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

QMenu* Popper::addMenu(QMenu* parent, const char* name, const QString& caption)
{
    // Each menu is a child of this widget, nested ones too, because QMenu::addMenu(QMenu*) does
    // not take ownership.
    auto* menu = new QMenu(caption, this);
    menu->setObjectName(QLatin1String(name));
    if (parent)
        parent->addMenu(menu);
    return menu;
}

QAction* Popper::addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
}

QMenu* Popper::Menu(const QString& name) const
{
    // findChild() searches all descendants, so a nested menu such as "proc_own" is found just like
    // a top one.
    return findChild<QMenu*>(name);
}

QAction* Popper::Item(const QString& name) const
{
    return findChild<QAction*>(name);
}

QAction* Popper::PopUp(const QString& menuName, const QPoint& globalPos)
{
    QMenu* menu = Menu(menuName);
    if (!menu)
        return nullptr;
    // The chooser gets the same menu that would have been shown, with whatever the caller enabled
    // or disabled in it.
    if (chooser())
        return chooser()(menu, globalPos);
    return menu->exec(globalPos);
}

void Popper::PopUpAndRun(const QString& menuName, const QPoint& globalPos,
                         const std::map<QString, std::function<void()>>& handlers)
{
    QPointer<QAction> chosen = PopUp(menuName, globalPos);
    // A chooser can hand back a disabled item, which the shown menu would not let the user pick.
    if (!chosen || !chosen->isEnabled())
        return;
    const auto it = handlers.find(chosen->objectName());
    // A name mapped to an empty function is skipped, since calling it would throw
    // std::bad_function_call.
    if (it != handlers.end() && it->second)
        it->second();
}

QMenu* BuildAuditorsMenu(const QStringList& auditors)
{
    QMenu* menu = Popper::instance()->Menu(QStringLiteral("pop_auditors"));
    menu->clear(); // the actions are the menu's children and go with it
    if (auditors.isEmpty()) {
        QAction* none = menu->addAction(QStringLiteral("(no auditors)"));
        none->setObjectName(QStringLiteral("pop_Auditor"));
        none->setEnabled(false);
        return menu;
    }
    for (int i = 0; i < auditors.size(); ++i) {
        // A login's own "&" is shown, not taken as the item's key.
        QAction* item = menu->addAction(QString(auditors[i]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setObjectName(QStringLiteral("pop_Auditor"));
        // Every auditor item has the same name, so a handler is found for all of them alike and
        // only this index tells them apart: for "ann", "bob" the data are 0 and 1. It is valid
        // only against the list passed in, in that order.
        item->setData(i);
    }
    return menu;
}

} // namespace vrn_main
