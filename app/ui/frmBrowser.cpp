/*
 * Shows web pages and local files in a window with a toolbar, an address box and a web engine
 * view. ShowBrowser picks the window: the one document window inside the main window, made on
 * first use, or a separate window while a modal dialog is open or the main window is hidden. Typed
 * and passed addresses go through BrowserUrl before they are loaded. The engine's signals keep the
 * busy flag, the address list and the title up to date, while loads asked for in the window itself
 * also start a timer that shows a working title until they end.
 */
#include "app/ui/frmBrowser.h"
#include "core/ui/docwindow.h"

#include "core/helpers.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmUpdate.h"
#include "core/ui/placement.h"
#include "publish/layout.h"
#include "publish/page.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <exception>
#include <unistd.h>

namespace vrn_main {

namespace {

// Holds the document window only; a window made by OwnWindow never enters it. The QPointer turns
// null when the window is destroyed, so callers test it rather than keep a pointer of their own.
QPointer<frmBrowser>& current()
{
    static QPointer<frmBrowser> w;
    return w;
}

const QString formName = QStringLiteral("frmBrowser");

void errorBox(const QString& procedure, const std::exception& e)
{
    ShowErrorBox(procedure, QStringLiteral("Form frmBrowser"), 5, QString::fromUtf8(e.what()));
}

// The browser engine's sandbox cannot run as root; it reads this before its
// first page is made.
void allowEngineAsRoot()
{
    // A value already set in the environment is left alone. build calls this before it makes the
    // page view, since a later change would not reach an engine that has started.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The page view draws through the graphics card, and the first one in a
// window has that window's native window made anew, which the window
// manager shows in the normal state: a main window that was maximised is
// maximised again.
class KeepMaximisedThroughNewWindow : public QObject {
public:
    // The named direct child marks a window that is already watched, so there is at most one
    // watcher for each. A window that is not maximised needs none.
    static void watch(QWidget* main)
    {
        static const QString name = QStringLiteral("vornKeepMaximised");
        if (main->isMaximized() && !main->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
            new KeepMaximisedThroughNewWindow(main, name);
    }

protected:
    // Works in two steps: a WinIdChange is remembered, and the next state change that leaves the
    // window not maximised is undone. The cast holds because the filter is installed on that one
    // widget only. It returns false so that the main window still gets each event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* main = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WinIdChange) {
            remade_ = true;
        } else if (event->type() == QEvent::WindowStateChange && remade_ && !main->isMaximized()) {
            // The zero timer puts the change off until the current event has been handled; the OR
            // keeps the other state bits.
            QTimer::singleShot(0, main, [main] { main->setWindowState(main->windowState() | Qt::WindowMaximized); });
            deleteLater();
        }
        return false;
    }

private:
    KeepMaximisedThroughNewWindow(QWidget* main, const QString& name) : QObject(main)
    {
        setObjectName(name);
        main->installEventFilter(this);
        // Only the change that comes with the new window counts, not a
        // later one the user asks for.
        QTimer::singleShot(5000, this, &QObject::deleteLater);
    }
    bool remade_ = false;
};

} // namespace

// Tries a full URL first, then a local path, then Qt's guess at what a user meant. Blank input
// gives an empty URL. For example, "./a.html" has no scheme, starts with a dot and becomes the
// file URL of its absolute path.
QUrl BrowserUrl(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return {};
    const QUrl url(a, QUrl::StrictMode);
    // One letter before the colon would be a drive, not a scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    const QString path = QDir::fromNativeSeparators(a);
    // A leading slash or dot makes it a local path even when no such file exists; a bare name such
    // as "a.html" counts as one only if it is found from the current directory.
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('.'))
        || QFileInfo::exists(path))
        return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return QUrl::fromUserInput(a);
}

// Makes the document window and registers it as the current one. Inside the main window,
// addSubWindow gives it a QMdiSubWindow as parent, and Navigate and CloseWindow rely on that
// parent to find the frame.
frmBrowser::frmBrowser(QWidget* parent)
    : QWidget(parent)
{
    current() = this;
    build();
    resize(TwipsToPixels(this, 9690), TwipsToPixels(this, 8325));
    if (frmMain* main = frmMain::instance()) {
        // Has to come before addSubWindow, which brings the page view into the main window and can
        // set off the change being watched for.
        KeepMaximisedThroughNewWindow::watch(main);
        QMdiSubWindow* frame = main->mdiArea()->addSubWindow(this);
        frame->setWindowIcon(windowIcon());
        frame->resize(frame->sizeHint().expandedTo(QSize(TwipsToPixels(this, 9690), TwipsToPixels(this, 8325))));
    } else {
        // With no frame to delete it, the window has to delete itself when closed.
        setAttribute(Qt::WA_DeleteOnClose);
    }

    try {
        if (Startup.DebugMode) {
            WriteDebugLog(formName, QStringLiteral("Loaded"));
            bugAction_->setVisible(true);
        }
        LoadWindowSettings(this);
    } catch (const std::exception& e) {
        errorBox(QStringLiteral("Form_Load"), e);
    }
}

// A dialog's window for the window manager: it stays above the window it
// belongs to, and a click on that one does not send it behind the main
// window. It keeps the buttons of an ordinary window.
frmBrowser::frmBrowser(QWidget* owner, OwnWindowTag)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , ownWindow_(true)
{
    build();
    setAttribute(Qt::WA_DeleteOnClose);
    resize(TwipsToPixels(this, 9690), TwipsToPixels(this, 8325));
}

// Reuses the last window while it is alive and has the same owner, a null owner included. For
// another owner a new one is made, and the earlier one stays until it is closed or its owner is
// destroyed.
frmBrowser* frmBrowser::OwnWindow(QWidget* owner)
{
    static QPointer<frmBrowser> own;
    if (!own || own->parentWidget() != owner)
        own = new frmBrowser(owner, OwnWindowTag{});
    return own;
}

// Shared by both constructors. It runs before the document window gets its frame, so nothing here
// can rely on the parent.
void frmBrowser::build()
{
    allowEngineAsRoot();
    setObjectName(formName);
    setWindowTitle(QStringLiteral("V.O.R.N."));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("internet-web-browser"),
                                   QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)));

    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(QSize(TwipsToPixels(this, 360), TwipsToPixels(this, 360)));
    // The key is the action's text, tooltip and object name, and the argument of ButtonClick;
    // toolbarButton finds the action by it. A new button needs a row here and a branch there.
    static const struct {
        const char* key;
        const char* theme;
        QStyle::StandardPixmap fallback;
    } buttons[] = {
        {"Back", "go-previous", QStyle::SP_ArrowBack},
        {"Forward", "go-next", QStyle::SP_ArrowForward},
        {"Stop", "process-stop", QStyle::SP_BrowserStop},
        {"Refresh", "view-refresh", QStyle::SP_BrowserReload},
        {"Home", "go-home", QStyle::SP_DirHomeIcon},
    };
    for (const auto& b : buttons) {
        const QString key = QLatin1String(b.key);
        QAction* a = tbToolBar->addAction(
            QIcon::fromTheme(QLatin1String(b.theme), QApplication::style()->standardIcon(b.fallback)),
            key);
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(key);
        connect(a, &QAction::triggered, this, [this, key] { ButtonClick(key); });
    }
    tbToolBar->addSeparator();
    lblAddress = new QLabel(QStringLiteral("&Address:"), tbToolBar);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    tbToolBar->addWidget(lblAddress);
    cboAddress = new QComboBox(tbToolBar);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    // The list is kept by the page loads: each address once, in the order first shown.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    cboAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cboAddress->setMinimumWidth(TwipsToPixels(this, 1995));
    cboAddress->setEditText(QStringLiteral("Loading..."));
    lblAddress->setBuddy(cboAddress);
    tbToolBar->addWidget(cboAddress);
    cmdBug = new QPushButton(QStringLiteral("Debug"), tbToolBar);
    cmdBug->setObjectName(QStringLiteral("cmdBug"));
    // A widget in a toolbar is shown and hidden through the action returned here, not through the
    // widget itself.
    bugAction_ = tbToolBar->addWidget(cmdBug);
    bugAction_->setVisible(false);

    brwWebBrowser = new QWebEngineView(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));

    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(5);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(tbToolBar);
    all->addWidget(brwWebBrowser, 1);

    connect(brwWebBrowser, &QWebEngineView::loadStarted, this, [this] {
        busy_ = true;
        requested_ = false;
    });
    // The signal's success flag is ignored, so a failed load also ends the busy state and updates
    // the address box.
    connect(brwWebBrowser, &QWebEngineView::loadFinished, this, [this] {
        busy_ = false;
        downloadComplete();
    });
    connect(brwWebBrowser, &QWebEngineView::urlChanged, this, &frmBrowser::navigateComplete);
    connect(timTimer, &QTimer::timeout, this, &frmBrowser::poll);
    connect(cboAddress, &QComboBox::activated, this, &frmBrowser::navigateToBox);
    connect(cboAddress->lineEdit(), &QLineEdit::returnPressed, this, &frmBrowser::navigateToBox);
    connect(cmdBug, &QPushButton::clicked, this, &frmBrowser::debugClick);
    // Esc closes the window wherever the focus is inside it, the page included.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Esc to focus inside this window, so it does not close the browser while another
    // document window is in use.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &frmBrowser::CloseWindow);
}

// The check matters because closeEvent has already cleared the pointer, and a new window may have
// registered itself before this one is deleted.
frmBrowser::~frmBrowser()
{
    if (current() == this)
        current() = nullptr;
}

frmBrowser* frmBrowser::instance() { return current(); }

QAction* frmBrowser::toolbarButton(const QString& key) const
{
    return tbToolBar->findChild<QAction*>(key);
}

QString frmBrowser::LocationName() const { return brwWebBrowser->title(); }

// A file URL without query or fragment comes back as a plain path, such as "/tmp/a.html", which
// BrowserUrl turns into the same URL again.
QString frmBrowser::LocationURL() const
{
    return brwWebBrowser->url().toString(QUrl::PreferLocalFile);
}

// For a document window it is the frame that must be shown, activated and kept within the area; a
// separate window shows and raises itself. Unlike navigateToBox, this does not start the poll, so
// no working title appears.
void frmBrowser::Navigate(const QString& address)
{
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame)
        frame = this;
    if (!frame->isVisible())
        frame->show();
    if (ownWindow_) {
        raise();
        activateWindow();
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        sub->mdiArea()->setActiveSubWindow(sub);
        KeepWithinArea(sub);
    }
    brwWebBrowser->load(BrowserUrl(address));
}

// Lists the address if it is new and marks the title as done. If the poll is still running, its
// next tick sets the title again without the {OK}. The signal is emitted even when the update
// failed.
void frmBrowser::downloadComplete()
{
    try {
        const QString address = LocationURL();
        const bool listed = cboAddress->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
        cboAddress->setEditText(address);
        if (!listed)
            cboAddress->addItem(address);
        setWindowTitle(QStringLiteral("V.O.R.N. - [") + LocationName() + QStringLiteral("] {OK}"));
    } catch (const std::exception& e) {
        errorBox(QStringLiteral("brwWebBrowser_DownloadComplete"), e);
    }
    emit DownloadComplete();
}

void frmBrowser::navigateComplete()
{
    try {
        // A move to another anchor of the page shown starts and ends no load:
        // the address box follows such a move here.
        const QString address = LocationURL();
        const QUrl now = brwWebBrowser->url();
        const QUrl before = BrowserUrl(cboAddress->currentText());
        // With "/tmp/a.html" in the box, a move to its anchor "#b" differs in the fragment alone,
        // so the box is updated here. For another page the rest differs too, and the box waits for
        // downloadComplete.
        const bool sameDocument = now.fragment() != before.fragment()
                                  && now.adjusted(QUrl::RemoveFragment) == before.adjusted(QUrl::RemoveFragment);
        if (sameDocument && !address.isEmpty()) {
            cboAddress->setEditText(address);
            if (cboAddress->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                cboAddress->addItem(address);
        }
        setWindowTitle(QStringLiteral("V.O.R.N. -[") + LocationName() + QLatin1Char(']'));
    } catch (const std::exception& e) {
        errorBox(QStringLiteral("brwWebBrowser_NavigateComplete2"), e);
    }
}

// Call this before asking for the load: loadStarted clears requested_, and a flag set after that
// could hold the working title for up to a second.
void frmBrowser::startPoll()
{
    requested_ = true;
    requestClock_.start();
    timTimer->start();
}

void frmBrowser::poll()
{
    // The engine reports a load only once it has begun; until then (a moment,
    // or never for a jump inside the same page) the request counts as busy.
    const bool starting = requested_ && requestClock_.elapsed() < 1000;
    // If a load begins after 300 ms, requested_ covers the time until then and the busy state the
    // time after. If none begins, the title is restored once 1000 ms have passed.
    if (Busy() || starting) {
        setWindowTitle(QStringLiteral("Working..."));
        return;
    }
    requested_ = false;
    timTimer->stop();
    setWindowTitle(QStringLiteral("V.O.R.N. - [") + LocationName() + QLatin1Char(']'));
}

void frmBrowser::navigateToBox()
{
    startPoll();
    brwWebBrowser->load(BrowserUrl(cboAddress->currentText()));
}

// The poll is started for every key, so the branches that load nothing have to stop it again. A
// key that matches no branch just shows the working title until the poll gives up after a second.
void frmBrowser::ButtonClick(const QString& key)
{
    startPoll();
    bool done = true;
    if (key == QLatin1String("Back")) {
        done = brwWebBrowser->history()->canGoBack();
        if (done)
            brwWebBrowser->back();
    } else if (key == QLatin1String("Forward")) {
        done = brwWebBrowser->history()->canGoForward();
        if (done)
            brwWebBrowser->forward();
    } else if (key == QLatin1String("Refresh")) {
        done = !brwWebBrowser->url().isEmpty();
        if (done)
            brwWebBrowser->reload();
    } else if (key == QLatin1String("Home")) {
        const QString home = publish::GetFileName(publish::HomePage);
        done = !home.isEmpty();
        if (done)
            publish::ShowInBrowser(home);
    } else if (key == QLatin1String("Stop")) {
        // The timer is stopped and both flags are cleared by hand, so that no tick replaces the
        // stopped title.
        timTimer->stop();
        brwWebBrowser->stop();
        busy_ = false;
        requested_ = false;
        setWindowTitle(QStringLiteral("V.O.R.N. -[") + LocationName() + QStringLiteral("] (Stopped)"));
    }
    if (!done) {
        // The poll would paint over the reason at once.
        timTimer->stop();
        requested_ = false;
        setWindowTitle(QStringLiteral("Cannot go ") + key);
    }
}

void frmBrowser::debugClick()
{
    // Written first, so that the log opened on the next line already holds the list.
    WriteDebugLog(QStringLiteral("Forms Not Unloaded:"), CheckForUnloadedForms());
    publish::ShowInBrowser(DebugLogPath());
    UnloadUpdateForm();
}

// Closing the frame also closes the widget inside it, so closeEvent runs on either path.
void frmBrowser::CloseWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void frmBrowser::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The unloading work runs once, however often the window is closed. Errors in it are swallowed so
// that the close still goes through. The current pointer is cleared here because deletion comes
// later, and a request in between must get a new window.
void frmBrowser::closeEvent(QCloseEvent* event)
{
    if (!unloaded_) {
        unloaded_ = true;
        timTimer->stop();
        try {
            if (Startup.DebugMode)
                WriteDebugLog(formName, QStringLiteral("UnLoaded"));
            // The placement kept is the document window's.
            if (!ownWindow_)
                SaveWindowSettings(this);
        } catch (const std::exception&) {
        }
    }
    event->accept();
    // The address list lives only as long as the window.
    if (current() == this)
        current() = nullptr;
}

// The new window is not assigned, because its constructor registers it as the current one. It is
// deleted after closing, so fetch it again instead of keeping the pointer.
frmBrowser* Browser()
{
    if (!frmBrowser::instance())
        new frmBrowser;
    return frmBrowser::instance();
}

void ShowBrowser(const QString& address)
{
    // The browser window inside the main window cannot be reached while the
    // main window is hidden or a modal dialog blocks it.
    QWidget* modal = QApplication::activeModalWidget();
    const frmMain* main = frmMain::instance();
    // With a modal dialog open, the dialog becomes the owner, which keeps the new window usable
    // while the others are blocked. With only a hidden main window, the owner is null.
    if (modal || (main && !main->isVisible()))
        frmBrowser::OwnWindow(modal)->Navigate(address);
    else
        Browser()->Navigate(address);
}

// Registers ShowBrowser rather than Browser, so that requests through the hook also get the choice
// of window.
void InstallBrowserHook() { InstallBrowser(ShowBrowser); }

} // namespace vrn_main
