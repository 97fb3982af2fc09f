// F1 on screen: which window and control decide the help page, inside the
// main window and in a dialog, and that the page goes to the browser.
#include "app/help.h"
#include "app/ui/contexthelp.h"
#include "app/ui/frmMain.h"
#include "platform/settings.h"
#include "core/services.h"
#include "publish/page.h"
#include "testsupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>

using namespace vrn_main;

namespace {
const QString base = QStringLiteral("https://help.example/");

// A document window as the process editor names itself and two of its controls.
QWidget* processEditor()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("frmProcedure"));
    auto* text = new QLineEdit(form);
    text->setObjectName(QStringLiteral("Text1"));
    auto* list = new QListWidget(form);
    list->setObjectName(QStringLiteral("List1"));
    return form;
}
} // namespace

class TestContextHelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("Settings"),
                              QStringLiteral("HelpBaseAddress"), base);
    }
    void insideMainWindow();
    void dialogAndBrowser();
};

void TestContextHelp::insideMainWindow()
{
    frmMain main;
    // No document window open: the start page.
    QCOMPARE(ContextHelpAddressFor(&main, main.mdiArea()), base);

    QWidget* form = processEditor();
    QMdiSubWindow* sub = main.mdiArea()->addSubWindow(form);
    main.show();
    sub->show();
    main.mdiArea()->setActiveSubWindow(sub);
    QCOMPARE(main.mdiArea()->activeSubWindow(), sub);
    auto* list = form->findChild<QWidget*>(QStringLiteral("List1"));
    auto* text = form->findChild<QWidget*>(QStringLiteral("Text1"));
    QCOMPARE(ContextHelpAddressFor(&main, list), base + QStringLiteral("hlp_5.html#tpc_46"));
    QCOMPARE(ContextHelpAddressFor(&main, text), base + QStringLiteral("hlp_5.html#tpc_93"));
    // The focus outside the active document window, or nowhere.
    QCOMPARE(ContextHelpAddressFor(&main, main.Toolbar1), base);
    QCOMPARE(ContextHelpAddressFor(&main, nullptr), base);
    QCOMPARE(ContextHelpAddressFor(nullptr, text), base);
}

void TestContextHelp::dialogAndBrowser()
{
    QStringList shown;
    vrn_main::InstallBrowser([&](const QString& a) { shown << a; });
    QDialog options;
    options.setObjectName(QStringLiteral("frmUser"));
    auto* name = new QLineEdit(&options);
    options.show();
    options.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&options, testmain::HangMs));
    name->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), name);
    ShowContextHelp();
    ShowHelpIndex();
    vrn_main::InstallBrowser({});
    QCOMPARE(shown, (QStringList{base + QStringLiteral("hlp_10.html#tpc_26"),
                                 base + QStringLiteral("index.html")}));
}

QTEST_MAIN(TestContextHelp)
#include "tst_help_context.moc"
