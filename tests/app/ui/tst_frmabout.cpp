// The About window: its version rows, the status it shows while it loads,
// the system-information button, and closing.
#include "core/helpers.h"
#include "app/startup.h"
#include "app/ui/frmAbout.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace vrn_main;

namespace {
// Turns the calls on the status view into strings in call order, so a busy switch, a text and an
// idle switch can be compared as one list. The progress-window calls leave no trace in it.
struct StatusLog : StatusView {
    QStringList lines;
    void SetBusy(bool busy) override { lines << (busy ? QStringLiteral("busy") : QStringLiteral("idle")); }
    void ShowStatus(const QString& text, qint32) override { lines << text; }
    void ShowProgressWindow(const QString&, const QString&, qint32, qint32) override {}
    void HideProgressWindow() override {}
    void SetProgressCaption(const QString&) override {}
    void SetProgressValue(qint32) override {}
};

QStringList rows(const frmAbout& w)
{
    QStringList l;
    for (int i = 0; i < w.List1->count(); ++i)
        l << w.List1->item(i)->text();
    return l;
}
} // namespace

class TestFrmAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void contents();
    void sysInfoUnavailable();
    void closing_data();
    void closing();
};

void TestFrmAbout::contents()
{
    testsupport::TemplateCopy db; // the data layer's version is set when it opens
    StatusLog status;
    // The log lives on this function's stack and is installed by address, so it is taken out again
    // with nullptr before the function ends.
    InstallStatusView(&status);
    Startup.DebugMode = true;
    // Emptied so that the log entries counted at the end come from the two openings below.
    Startup.DebugLogList.clear();
    const QStringList expected{
        QStringLiteral("Tavrin Database tool:         2.8.8"),
        QStringLiteral("DBA code date:                06/09/07"),
        QStringLiteral("Tavrin AuditLine Control:      4.0"),
        QStringLiteral("Tavrin AuditHeader Control:    5.0"),
        QStringLiteral("Tavrin Text Revision Control: 13.3"),
        QStringLiteral("Revision Module Version:      16.1.1 (22)"),
        QStringLiteral("Revision Module Date:         14/10/02"),
    };
    // A second opening shows the same rows, nothing added.
    for (int i = 0; i < 2; ++i) {
        // The window is never shown. Leaving the loop body destroys it, and that is what produces
        // the "UnLoaded" entry of each pass.
        frmAbout w;
        QCOMPARE(w.windowTitle(), QStringLiteral("About V.O.R.N."));
        QCOMPARE(w.lblVersion->text(), QStringLiteral("Version ") + ProgramVersion());
        QCOMPARE(rows(w), expected);
    }
    InstallStatusView(nullptr);
    Startup.DebugMode = false;
    // Compares the first three entries only, because the second opening adds further entries to
    // the same list.
    QCOMPARE(status.lines.mid(0, 3),
             (QStringList{QStringLiteral("busy"), QStringLiteral("About VORN..."), QStringLiteral("idle")}));
    QVERIFY(status.lines.contains(QStringLiteral("Ready")));
    // Two passes give two entries each, four in all. Their alternation shows that the first window
    // was gone before the second was loaded.
    QCOMPARE(Startup.DebugLogList.filter(QStringLiteral("frmAbout")),
             (QStringList{QStringLiteral("Loaded | frmAbout"), QStringLiteral("UnLoaded | frmAbout"),
                          QStringLiteral("Loaded | frmAbout"), QStringLiteral("UnLoaded | frmAbout")}));
}

void TestFrmAbout::sysInfoUnavailable()
{
    // Collects the message for the comparison below, so no real box waits for an answer.
    platform::ScopedScriptedPrompter p;
    frmAbout w;
    w.show();
    QTest::mouseClick(w.cmdSysInfo, Qt::LeftButton);
    QCOMPARE(p->messages(), QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
    QVERIFY(w.isVisible());
}

void TestFrmAbout::closing_data()
{
    // One column picks the way out: false clicks the O.K. button, true presses Esc. Both rows run
    // the same checks in closing().
    QTest::addColumn<bool>("escape");
    QTest::newRow("O.K.") << false;
    QTest::newRow("Esc") << true;
}

void TestFrmAbout::closing()
{
    QFETCH(bool, escape);
    frmAbout w;
    w.show();
    // As the default button, O.K. also answers the Enter key.
    QVERIFY(w.cmdOK->isDefault());
    if (escape)
        QTest::keyClick(&w, Qt::Key_Escape);
    else
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
