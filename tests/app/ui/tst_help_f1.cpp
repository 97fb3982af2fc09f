// F1 in real windows, with the site beside the program: the address that goes
// to the browser names a page and an anchor that exist.
#include "app/help.h"
#include "app/ui/contexthelp.h"
#include "app/ui/frmBrowser.h"
#include "app/ui/frmLogin.h"
#include "app/ui/frmMain.h"
#include "core/registry.h"
#include "core/ui/windowfit.h"
#include "core/services.h"
#include "quality/ui/frmPurposeItem.h"
#include "testsupport.h"
#include "ui/modal.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>
#include <QWindow>

using namespace vrn_main;

namespace {
// True when the address is an existing file holding the fragment's id.
bool opens(const QString& address)
{
    const QUrl url(address);
    QFile f(url.toLocalFile());
    if (!url.isLocalFile() || !f.open(QIODevice::ReadOnly))
        return false;
    return !url.hasFragment()
           || f.readAll().contains(QStringLiteral("id=\"%1\"").arg(url.fragment()).toUtf8());
}
} // namespace

class TestHelpF1 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        InstallWindowHabits();
        Features().SetCommand(QStringLiteral("mnuHelpContents"), [] { ShowContextHelp(); });
    }
    void cleanup() { vrn_main::InstallBrowser({}); }
    void dialog();
    void mainWindowAlone();
    void loginWindow();
    void readableOverModalDialog();
};

void TestHelpF1::dialog()
{
    QStringList shown;
    vrn_main::InstallBrowser([&](const QString& a) { shown << a; });
    vrn_quality::frmPurposeItem item;
    item.show();
    item.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&item, testmain::HangMs));
    auto* field = item.findChild<QLineEdit*>();
    QVERIFY(field);
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    ShowContextHelp();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.front().endsWith(QLatin1String("/hlp_19.html#tpc_104")), qPrintable(shown.front()));
    QVERIFY2(opens(shown.front()), qPrintable(shown.front()));
}

void TestHelpF1::mainWindowAlone()
{
    QStringList shown;
    vrn_main::InstallBrowser([&](const QString& a) { shown << a; });
    frmMain main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main, testmain::HangMs));
    ShowContextHelp();
    ShowHelpIndex();
    QCOMPARE(shown.size(), 2);
    for (const QString& address : shown)
        QVERIFY2(opens(address), qPrintable(address));
}

// Before the main window is loaded, F1 in the login window opens the start page.
void TestHelpF1::loginWindow()
{
    QStringList shown;
    vrn_main::InstallBrowser([&](const QString& a) { shown << a; });
    frmLogin login;
    login.show();
    login.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&login, testmain::HangMs));
    login.txtPassword->setFocus();
    QTest::keyClick(login.txtPassword, Qt::Key_F1);
    QCOMPARE(shown, QStringList{HelpStartAddress()});
}

// Help asked for in a modal dialog shows in a window of its own that belongs
// to the dialog, so the dialog does not block it, and lies on the screen;
// the dialog stays open.
void TestHelpF1::readableOverModalDialog()
{
    InstallBrowserHook();
    frmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main, testmain::HangMs));
    QPointer<frmBrowser> help;
    bool dialogOpen = false;
    testsupport::onModal<vrn_quality::frmPurposeItem>([&](vrn_quality::frmPurposeItem* item) {
        // The checks return early when one fails; the dialog is closed after
        // them either way (and by onModal, should this lambda end early).
        const auto checks = [&] {
            QTest::keyClick(item->findChild<QLineEdit*>(), Qt::Key_F1);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<frmBrowser*>(w); b && b->isVisible())
                    help = b;
            if (help) {
                QVERIFY(help->windowHandle());
                QCOMPARE(help->windowHandle()->transientParent(), item->windowHandle());
                // The window manager keeps only a dialog's window with the one it
                // belongs to; an ordinary window would go behind the main window.
                QCOMPARE(help->windowHandle()->type(), Qt::Dialog);
                QVERIFY(help->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
                const QRect screen = help->screen()->availableGeometry();
                QVERIFY2(screen.contains(help->frameGeometry()),
                         qPrintable(QStringLiteral("%1,%2 %3x%4")
                                        .arg(help->frameGeometry().x())
                                        .arg(help->frameGeometry().y())
                                        .arg(help->frameGeometry().width())
                                        .arg(help->frameGeometry().height())));
                QTRY_VERIFY(help->brwWebBrowser->url().toString().endsWith(QLatin1String("hlp_19.html#tpc_104")));
            }
        };
        checks();
        dialogOpen = item->isVisible();
        item->done(QDialog::Rejected);
    });
    vrn_quality::frmPurposeItem item(&main);
    item.exec();
    MODAL_CHECKS_HELD();
    QVERIFY(help);
    QVERIFY(dialogOpen);
    // The main window's own browser window was never asked.
    QVERIFY(!frmBrowser::instance());
}

QTEST_MAIN(TestHelpF1)
#include "tst_help_f1.moc"
