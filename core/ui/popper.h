#pragma once
// The right-click menus of the editors, the completion list and the audit
// schedule, all carried by one hidden window. A window asks for one sub-menu
// by name, adjusts its items, pops it up and runs the item chosen.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>

class QAction;
class QMenu;

namespace vrn_main {

class Popper : public QWidget {
    Q_OBJECT
public:
    // Loads the window on first use; it is never shown.
    static Popper* instance();
    // Unloads it: the next use builds every menu afresh.
    static void Unload();

    // A menu or sub-menu by name ("pop_processscreen", "proc_own", ...);
    // nullptr for an unknown name.
    QMenu* Menu(const QString& name) const;
    // An item by name ("proc_own_add", ...); nullptr for an unknown name.
    QAction* Item(const QString& name) const;

    // Shows the menu at a point of the screen and waits; the item chosen, or
    // nullptr when none was.
    QAction* PopUp(const QString& menuName, const QPoint& globalPos);

    // Pops the menu up and runs the handler of the chosen item, found by the
    // item's name; items without a handler do nothing.
    void PopUpAndRun(const QString& menuName, const QPoint& globalPos,
                     const std::map<QString, std::function<void()>>& handlers);

    // How a menu pops up: the default shows it and waits for the user; tests
    // install a chooser that picks an item at once. Returns what it replaced.
    using Chooser = std::function<QAction*(QMenu* menu, const QPoint& globalPos)>;
    static Chooser InstallChooser(Chooser chooser);

private:
    Popper();
    ~Popper() override;
    QMenu* addMenu(QMenu* parent, const char* name, const QString& caption);
    QAction* addItem(QMenu* menu, const char* name, const QString& caption);
};

// Rebuilds the "Auditors" menu with one item per auditor name, named
// "pop_Auditor" and keyed by its index (the action's data). With no auditors
// it holds one disabled item "(no auditors)", so nothing can be chosen.
QMenu* BuildAuditorsMenu(const QStringList& auditors);

} // namespace vrn_main
