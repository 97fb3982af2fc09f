#pragma once
// The embedded browser: a document window of the main window that shows the
// published site, single pages, the status report, the help pages and the
// debug log, with back, forward, stop, refresh and home buttons and a list of
// the addresses shown since it opened.
#include <QElapsedTimer>
#include <QUrl>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolBar;
class QWebEngineView;
class QAction;

namespace vrn_main {

class frmBrowser : public QWidget {
    Q_OBJECT
public:
    // Loads the window: inside the main window's document area when the main
    // window is loaded, else as a window of its own. Not shown yet.
    explicit frmBrowser(QWidget* parent = nullptr);

    // A browser window of its own, outside the main window, for pages asked
    // for while the main window is hidden (at login) or blocked by a modal
    // dialog. It belongs to `owner` (the dialog, when there is one), so it can
    // be read, scrolled and moved while that stays open. Never the instance().
    static frmBrowser* OwnWindow(QWidget* owner);
    ~frmBrowser() override;

    // The loaded browser window, or nullptr.
    static frmBrowser* instance();

    QToolBar* tbToolBar;
    QComboBox* cboAddress;
    QLabel* lblAddress;
    QPushButton* cmdBug;
    QWebEngineView* brwWebBrowser;
    QTimer* timTimer; // the busy poll

    // Shows the window and tells the browser to go to an address.
    void Navigate(const QString& address);
    // A toolbar button by its key: "Back", "Forward", "Stop", "Refresh", "Home".
    void ButtonClick(const QString& key);
    QAction* toolbarButton(const QString& key) const;

    // What the browser reports of the page shown.
    QString LocationName() const;
    QString LocationURL() const;
    bool Busy() const { return busy_; }

    // Closes the window (its frame inside the main window).
    void CloseWindow();

signals:
    // A page (or the browser's error page) has finished loading.
    void DownloadComplete();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void downloadComplete();
    void navigateComplete();
    void poll();
    void navigateToBox();
    void debugClick();

    bool busy_ = false;
    // A navigation the buttons or the address box asked for that has not
    // started loading yet: the poll waits a moment for it before it ends.
    bool requested_ = false;
    QElapsedTimer requestClock_;
    void startPoll();
    bool unloaded_ = false;
    bool ownWindow_ = false;
    QAction* bugAction_ = nullptr;

    struct OwnWindowTag {};
    frmBrowser(QWidget* owner, OwnWindowTag);
    void build();
};

// The address as the browser takes it: a URL with a scheme as it is, a path
// of the file system as a file URL, anything else as the user would type it
// into a browser's address bar.
QUrl BrowserUrl(const QString& address);

// The browser window, loading and showing it when it is not open.
frmBrowser* Browser();
// Shows an address in the browser window.
void ShowBrowser(const QString& address);
// Makes ShowInBrowser show its pages in this window.
void InstallBrowserHook();

} // namespace vrn_main
