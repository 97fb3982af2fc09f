// F1 in real windows, with the site beside the program: the address that goes
// to the browser names a page and an anchor that exist.
#include "app/help.h"
#include "app/ui/contexthelp.h"
#include "app/ui/frmMain.h"
#include "core/services.h"
#include "quality/ui/frmPurposeItem.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QUrl>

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
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void cleanup() { vrn_main::InstallBrowser({}); }
    void dialog();
    void mainWindowAlone();
};

void TestHelpF1::dialog()
{
    QStringList shown;
    vrn_main::InstallBrowser([&](const QString& a) { shown << a; });
    vrn_quality::frmPurposeItem item;
    item.show();
    item.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&item));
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
    QVERIFY(QTest::qWaitForWindowActive(&main));
    ShowContextHelp();
    ShowHelpIndex();
    QCOMPARE(shown.size(), 2);
    for (const QString& address : shown)
        QVERIFY2(opens(address), qPrintable(address));
}

QTEST_MAIN(TestHelpF1)
#include "tst_help_f1.moc"
