// The browser window on local pages: captions, the address list, history,
// the address box, Home, Esc, and its place inside the main window.
#include "core/state.h"
#include "core/helpers.h"
#include "app/ui/frmBrowser.h"
#include "app/ui/frmMain.h"
#include "platform/settings.h"
#include "publish/page.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using namespace vrn_main;

namespace {

// The engine shares its graphics context with the widgets; set before the
// application object exists.
const bool sharedContexts = [] {
    // The lambda is called on the spot to initialise a namespace-scope constant, so it runs during
    // static initialisation, ahead of the main function that QTEST_MAIN supplies and the
    // application object created there.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

QStringList listed(const frmBrowser* b)
{
    QStringList l;
    for (int i = 0; i < b->cboAddress->count(); ++i)
        l << b->cboAddress->itemText(i);
    return l;
}

// Runs `go` and waits until the browser has finished the page it started.
bool load(frmBrowser* b, const std::function<void()>& go)
{
    // The spy has to exist before `go` starts the page. wait() counts only signals that arrive
    // while it is waiting, so `go` must return before the page is finished. On a timeout the
    // result is false, which the callers' QVERIFY turns into a failure.
    QSignalSpy done(b, &frmBrowser::DownloadComplete);
    go();
    return done.wait(testmain::HangMs);
}

} // namespace

class TestFrmBrowser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void browserUrl_data();
    void browserUrl();
    void captionsAndAddressList();
    void history();
    void addressBox();
    void home();
    void escapeCloses();
    void insideMainWindow();
    void debugButton();

private:
    // Owns the folder with the two test pages and removes it together with the test object; a_ and
    // b_ hold the paths of the pages inside it.
    QTemporaryDir site_;
    QString a_, b_;
};

void TestFrmBrowser::initTestCase()
{
    // The constant did its work when it was initialised; naming it here only keeps compilers from
    // reporting it as unused.
    Q_UNUSED(sharedContexts);
    testsupport::IsolateEnvironment();
    // The web engine reads these flags when it starts, so they must be in the environment before
    // the first browser window is created.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Points at a socket that does not exist, so the test does not talk to the desktop's session
    // bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    InstallBrowserHook();
    // Writes a minimal page and returns its path. The title matters most, since the caption checks
    // look for it. The file object closes on return, so the content is on disk before a browser
    // opens it.
    const auto page = [this](const char* name, const char* title) {
        const QString path = site_.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("<html><head><meta charset=\"utf-8\"><title>") + title
                + "</title></head><body><h1>" + title + "</h1></body></html>");
        return path;
    };
    a_ = page("a.html", "Page A");
    // The two escaped bytes are the UTF-8 form of ä, matching the charset the page declares; a
    // wrong decoding would show up in the captions compared later.
    b_ = page("b.html", "Seite B \xc3\xa4");
}

void TestFrmBrowser::cleanup()
{
    // Runs after each test, passed or failed, so the next one starts without a browser window. The
    // check is retried while events are processed, because the window may go away only once the
    // event loop runs.
    if (frmBrowser* b = frmBrowser::instance())
        b->CloseWindow();
    QTRY_VERIFY(!frmBrowser::instance());
    // home() leaves a folder here that has been deleted by now, and debugButton() leaves debug
    // mode on; both would change what later tests see.
    Company.SysSettings.OnLineFiles.clear();
    Startup.DebugMode = false;
}

void TestFrmBrowser::browserUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("path") << "/srv/site/index.html" << QUrl(QStringLiteral("file:///srv/site/index.html"));
    QTest::newRow("path with blank") << "/srv/my site/a b.html"
                                     << QUrl::fromLocalFile(QStringLiteral("/srv/my site/a b.html"));
    // The part after # must survive as the topic; if the whole text were taken as a file name, the
    // # would be escaped and the topic lost.
    QTest::newRow("help page with topic") << "file:///opt/help/hlp_5.html#tpc_93"
                                          << QUrl(QStringLiteral("file:///opt/help/hlp_5.html#tpc_93"));
    QTest::newRow("web address") << "https://help.example/vorn/" << QUrl(QStringLiteral("https://help.example/vorn/"));
    // A host typed without a scheme is expected to get http.
    QTest::newRow("typed host") << "www.example.com" << QUrl(QStringLiteral("http://www.example.com"));
    QTest::newRow("empty") << "" << QUrl();
}

void TestFrmBrowser::browserUrl()
{
    QFETCH(QString, address);
    QFETCH(QUrl, url);
    QCOMPARE(BrowserUrl(address), url);
}

void TestFrmBrowser::captionsAndAddressList()
{
    // ShowInBrowser loads and shows the window on first use.
    QVERIFY(!frmBrowser::instance());
    // Creates the window ahead of the first page, because load() needs an existing object to
    // attach its spy to.
    Browser();
    frmBrowser* b = frmBrowser::instance();
    QVERIFY(b);
    QVERIFY(load(b, [this] { publish::ShowInBrowser(a_); }));
    QVERIFY(b->isVisible());
    QCOMPARE(b->windowTitle(), QStringLiteral("V.O.R.N. - [Page A] {OK}"));
    QCOMPARE(b->cboAddress->currentText(), a_);

    QVERIFY(load(b, [this] { publish::ShowInBrowser(b_); }));
    QCOMPARE(b->windowTitle(), QStringLiteral("V.O.R.N. - [Seite B ä] {OK}"));
    // Goes back to the first page as a third load. The window must be the same object, and the
    // loads a_, b_, a_ must leave two list entries, not three.
    QVERIFY(load(b, [this] { publish::ShowInBrowser(a_); }));
    QCOMPARE(frmBrowser::instance(), b);
    // Each address once, in the order first shown.
    QCOMPARE(listed(b), (QStringList{a_, b_}));
    QCOMPARE(b->cboAddress->currentText(), a_);

    // Stop while nothing loads.
    b->ButtonClick(QStringLiteral("Stop"));
    // The stopped caption differs from the loaded one: no blank after the dash, and "(Stopped)" in
    // place of "{OK}".
    QCOMPARE(b->windowTitle(), QStringLiteral("V.O.R.N. -[Page A] (Stopped)"));
    QVERIFY(!b->timTimer->isActive());
}

void TestFrmBrowser::history()
{
    frmBrowser* b = Browser();
    // One page makes a history of one entry, so neither direction has a target.
    QVERIFY(load(b, [&] { b->Navigate(a_); }));
    // Nothing to go back or forward to: the caption says so, and stays.
    for (const char* key : {"Back", "Forward"}) {
        // The same key finds the toolbar button and completes the expected caption, for example
        // "Cannot go Back".
        b->toolbarButton(QLatin1String(key))->trigger();
        QCOMPARE(b->windowTitle(), QStringLiteral("Cannot go ") + QLatin1String(key));
        // Lets events run for 30 ms, so a timer that would overwrite the caption gets its chance
        // before the second comparison.
        QTest::qWait(30);
        QCOMPARE(b->windowTitle(), QStringLiteral("Cannot go ") + QLatin1String(key));
    }
    // The history is now a_, b_: Back reaches a_, Forward returns to b_, and Refresh must leave
    // the address at b_.
    QVERIFY(load(b, [&] { b->Navigate(b_); }));
    QVERIFY(load(b, [&] { b->ButtonClick(QStringLiteral("Back")); }));
    QCOMPARE(b->LocationName(), QStringLiteral("Page A"));
    // The poll that the button started ends with the page's name.
    QTRY_COMPARE(b->windowTitle(), QStringLiteral("V.O.R.N. - [Page A]"));
    QVERIFY(!b->timTimer->isActive());
    QVERIFY(load(b, [&] { b->ButtonClick(QStringLiteral("Forward")); }));
    QCOMPARE(b->LocationName(), QStringLiteral("Seite B ä"));
    QVERIFY(load(b, [&] { b->ButtonClick(QStringLiteral("Refresh")); }));
    QCOMPARE(b->LocationURL(), b_);
}

void TestFrmBrowser::addressBox()
{
    frmBrowser* b = Browser();
    QVERIFY(load(b, [&] { b->Navigate(a_); }));
    QVERIFY(load(b, [&] {
        // Setting the text does not navigate; the Return key submits it.
        b->cboAddress->lineEdit()->setText(b_);
        QTest::keyClick(b->cboAddress->lineEdit(), Qt::Key_Return);
    }));
    QCOMPARE(b->LocationURL(), b_);
    QTRY_COMPARE(b->windowTitle(), QStringLiteral("V.O.R.N. - [Seite B ä]"));
    // Choosing an entry of the list goes there.
    QVERIFY(load(b, [&] {
        // setCurrentIndex() only changes the selection. QComboBox emits activated() for a user's
        // choice, so the test emits it itself. Index 0 is a_, the address shown first.
        b->cboAddress->setCurrentIndex(0);
        emit b->cboAddress->activated(0);
    }));
    QCOMPARE(b->LocationURL(), a_);
    // Typing b_ and choosing a_ again adds no duplicates.
    QCOMPARE(listed(b), (QStringList{a_, b_}));
}

void TestFrmBrowser::home()
{
    frmBrowser* b = Browser();
    QVERIFY(load(b, [&] { b->Navigate(a_); }));
    // No online folder is set at this point, so Home has no target. Nothing loads, which is why
    // this call is not wrapped in load().
    b->ButtonClick(QStringLiteral("Home"));
    QCOMPARE(b->windowTitle(), QStringLiteral("Cannot go Home"));

    QTemporaryDir out;
    QFile index(out.filePath(QStringLiteral("index.html")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("<html><head><title>Quality System</title></head><body></body></html>");
    // Closing flushes the page to disk before the browser reads it.
    index.close();
    // With a folder set, Home opens the index.html inside it.
    Company.SysSettings.OnLineFiles = out.path();
    QVERIFY(load(b, [&] { b->ButtonClick(QStringLiteral("Home")); }));
    QCOMPARE(b->LocationURL(), out.filePath(QStringLiteral("index.html")));
    QCOMPARE(b->LocationName(), QStringLiteral("Quality System"));
}

void TestFrmBrowser::escapeCloses()
{
    frmBrowser* b = Browser();
    QVERIFY(load(b, [&] { b->Navigate(a_); }));
    b->activateWindow();
    b->cboAddress->setFocus();
    // The key goes to the editor inside the address box, not to the window, so Esc must also work
    // while the user is typing there.
    QTest::keyClick(b->cboAddress->lineEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!frmBrowser::instance());
    // The placement is kept; the address list is not.
    QVERIFY(!platform::GetSetting(QStringLiteral("VORN"), QStringLiteral("Window_frmBrowser"),
                                  QStringLiteral("Width"))
                 .isEmpty());
    // The earlier window is gone, so this is a new one, and its list starts empty.
    frmBrowser* again = Browser();
    QCOMPARE(again->cboAddress->count(), 0);
}

void TestFrmBrowser::insideMainWindow()
{
    // The main window has to exist before Browser() is called, so that the browser is placed in a
    // sub-window of its MDI area.
    frmMain main;
    main.show();
    frmBrowser* b = Browser();
    auto* frame = qobject_cast<QMdiSubWindow*>(b->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->mdiArea(), main.mdiArea());
    QVERIFY(load(b, [&] { ShowBrowser(a_); }));
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowTitle(), QStringLiteral("V.O.R.N. - [Page A] {OK}"));
    // Closing the browser must take its frame along; an empty sub-window left in the area would
    // fail the next check.
    b->CloseWindow();
    QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
    QVERIFY(!frmBrowser::instance());
}

void TestFrmBrowser::debugButton()
{
    frmBrowser* plain = Browser();
    QVERIFY(load(plain, [&] { plain->Navigate(a_); }));
    // isVisible() is also false for a child of a hidden window. The matching check in debug mode
    // further down shows that the button can appear after the same steps.
    QVERIFY(!plain->cmdBug->isVisible());
    plain->CloseWindow();
    QTRY_VERIFY(!frmBrowser::instance());

    // Set before the second window is created, so that window has debug mode on from its start.
    Startup.DebugMode = true;
    frmBrowser* b = Browser();
    QVERIFY(load(b, [&] { b->Navigate(a_); }));
    QVERIFY(b->cmdBug->isVisible());
    // It logs the windows still loaded and shows the log.
    QVERIFY(load(b, [&] { b->cmdBug->click(); }));
    QCOMPARE(b->LocationURL(), DebugLogPath());
    QVERIFY(Startup.DebugLogList.join(QLatin1Char('\n')).contains(QLatin1String("Forms Not Unloaded:")));
}

QTEST_MAIN(TestFrmBrowser)
#include "tst_frmbrowser.moc"
