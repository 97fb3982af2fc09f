#pragma once
// The main window: the parent of every document window, with the menu tree,
// the toolbar and the status bar.
#include <QMainWindow>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QKeyEvent;
class QKeySequence;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QToolBar;

namespace vrn_main {

// One entry of the menu tree.
struct MenuItem {
    const char* name;     // objectName of the item (a submenu's name is also its menu's)
    const char* under;    // the menu that holds it; nullptr for the menu bar
    const char* caption;  // "-" for a separator
    const char* shortcut; // "" for none
    enum Kind { Command, Submenu, Separator } kind;
    bool hidden;
    bool disabled;
    bool checked;         // a checkable item that starts checked
};
// The whole tree, in menu order.
const std::vector<MenuItem>& MenuTree();

// One toolbar button: its key, tooltip and the menu item whose command it runs.
struct ToolbarButton {
    const char* key;
    const char* tooltip;
    const char* item;
};
const std::vector<ToolbarButton>& ToolbarButtons();

// Why the window is asked to close.
enum class CloseReason {
    User,    // the window's close box or system menu
    Program, // File > Exit and other closes by the program
    Other    // the desktop session ends, or another program closes it
};

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // Loads the window (hidden): placement, caption and the completion list at start.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The one loaded main window, or nullptr.
    static frmMain* instance();

    // The commands of the menu items are those the features registered
    // (Features(), core/registry.h), looked up when an item is chosen. The
    // toolbar buttons run the command of their menu item, and only while that
    // item is enabled.

    // The named item of the menu tree (a command, a separator or the item of a
    // submenu); nullptr when there is none.
    QAction* menuAction(const QString& name) const;
    // The named menu or submenu; nullptr when there is none.
    QMenu* menu(const QString& name) const;
    QAction* toolbarAction(const QString& key) const;

    QMdiArea* mdiArea() const { return mdi_; }
    QToolBar* Toolbar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // The status bar's panels: status text, signed-in user, date and time.
    QLabel* statusPanel() const { return status_; }
    QLabel* userPanel() const { return user_; }
    QLabel* datePanel() const { return date_; }
    QLabel* timePanel() const { return time_; }

    // Runs a toolbar button's command as a click would.
    void ToolbarButtonClick(const QString& key);
    // The close request: asks what the close reason and the state call for;
    // true when the window may close.
    bool CloseRequest(CloseReason reason);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keys typed anywhere in the program: the menu's shortcuts win over the
    // focused box, and F1 works in every window, modal ones included.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void applyPlacement();
    void runCommand(const QString& item, const QString& procedure);
    void connectBuiltIns();
    void fillWindowMenu();
    void tile(Qt::Orientation orientation);
    void cascade();
    void arrangeIcons();
    void unload();
    QAction* shortcutItem(const QKeyEvent* key) const;
    static bool isMenuShortcut(const QKeySequence& keys);

    QMdiArea* mdi_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* user_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* time_ = nullptr;
    std::vector<QAction*> windowEntries_;
    bool unloaded_ = false;
};

// Sets the enabled state of the named items (the rights of the signed-in
// user), loading the main window first when it is not loaded.
void ApplyMenuRights(const std::vector<std::pair<QString, bool>>& items);

} // namespace vrn_main
