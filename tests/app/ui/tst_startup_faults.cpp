// An interactive start when the database or the settings store is not in
// order: the wizard says on its first page why it runs, and a settings store
// that cannot be used is told once and never leads to the wizard.
#include "app/database.h"
#include "app/runstate.h"
#include "app/startup.h"
#include "app/ui/frmLogin.h"
#include "app/ui/wiring.h"
#include "app/ui/wizStartup.h"
#include "core/registry.h"
#include "core/state.h"
#include "data/dba.h"
#include "platform/odbc.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "ui/modal.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;

// Runs Main, the program's interactive start, in-process against a private copy of the template
// database and checks what the user is shown and what Main returns. Before each row, init builds a
// working setup of database file, data source and empty settings; the row then breaks one part of
// it. Main blocks while a modal window is open, so a handler is registered beforehand to note what
// that window shows and close it. The checks follow once Main has returned, and both tests compare
// the database's digest to prove that the start left the file unchanged.
class TestStartupFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wizardSaysWhyItRuns_data();
    void wizardSaysWhyItRuns();
    void settingsStoreIsToldAndTheLoginFollows_data();
    void settingsStoreIsToldAndTheLoginFollows();

private:
    StartupHooks hooks();
    std::unique_ptr<QTemporaryDir> dir_;
    QString home_;
    QString db_;
};

// Main reports how it ended through its StartupOutcome, so a call to the program-end handler
// counts as a failure here. The bus address names a socket that does not exist, which keeps the
// tests off the desktop's session bus.
void TestStartupFaults::initTestCase()
{
    home_ = testsupport::IsolateEnvironment();
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    SetProgramEnd([](int) { QFAIL("Main must not end the program itself"); });
}

void TestStartupFaults::init()
{
    ResetRunState();
    Features().Clear();
    // Replacing the pointer also deletes the previous row's folder, so each row copies into an
    // empty one; QFile::copy would fail on an existing file.
    dir_ = std::make_unique<QTemporaryDir>();
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), QStringLiteral("VORN")).clear();
    db_ = dir_->path() + QStringLiteral("/VORN.MDB");
    QVERIFY(QFile::copy(testsupport::TemplatePath(), db_));
    // QFile::copy carries over the template's permissions, so the copy is made writable even if
    // the template is read-only.
    QFile::setPermissions(db_, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(platform::WriteDataSource(QStringLiteral("VORN"), DataSourceDriver(), db_, QString(),
                                      platform::DsnScope::System));
}

void TestStartupFaults::cleanup()
{
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
    ResetRunState();
}

StartupHooks TestStartupFaults::hooks()
{
    StartupHooks h;
    SetUiStartupHooks(h);
    return h;
}

// The %1 stays open here because QtTest calls this function before init, when the row's database
// path is not yet known.
void TestStartupFaults::wizardSaysWhyItRuns_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no data source") << "no data source"
                                    << "No database has been set up yet: the data source \"VORN\" does not exist.";
    QTest::newRow("missing file") << "missing file" << "The database \"%1\" was not found.";
    QTest::newRow("random bytes") << "random bytes" << "The file \"%1\" is not a VORN database.";
    QTest::newRow("0-byte file") << "empty file" << "The file \"%1\" is not a VORN database.";
    QTest::newRow("lock held past the wait") << "locked" << "The database \"%1\" is locked by another program.";
}

void TestStartupFaults::wizardSaysWhyItRuns()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    reason = reason.arg(db_);
    if (fault == QLatin1String("no data source"))
        QVERIFY(platform::RemoveDataSource(QStringLiteral("VORN"), platform::DsnScope::System));
    testsupport::SpoiltDatabase spoilt(fault, db_);
    QVERIFY(spoilt.ok());

    ScopedScriptedPrompter p;
    QString shown;
    bool visible = false;
    int page = -1;
    // The label is read while the wizard is open, since the values must outlive it. A page of -1
    // afterwards means that no wizard appeared.
    testsupport::onModal<wizStartup>([&](wizStartup* w) {
        page = w->CurrentPage();
        shown = w->lblReason->text();
        visible = w->lblReason->isVisible();
        QTest::mouseClick(w->Command1, Qt::LeftButton); // Exit
    });
    const StartupOutcome o = Main({QStringLiteral("vorn")}, hooks());
    // Released before the first check, because a failing check returns at once.
    spoilt.releaseLock();
    QVERIFY(!o.runEventLoop);
    QCOMPARE(o.exitStatus, 0);
    QCOMPARE(page, int(wizStartup::Choice));
    QVERIFY(visible);
    QVERIFY2(shown.startsWith(reason), qPrintable(shown));
    // The reason stands in the wizard alone; no message box came as well.
    QVERIFY(p->requests.empty());
    QCOMPARE(testsupport::FileDigest(db_), spoilt.digestBefore());
}

void TestStartupFaults::settingsStoreIsToldAndTheLoginFollows_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("unwritable settings folder") << "unwritable" << "VORN cannot save its settings in ";
    QTest::newRow("settings file of random bytes") << "unreadable" << "VORN could not read its settings file ";
}

void TestStartupFaults::settingsStoreIsToldAndTheLoginFollows()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // Worked out before the environment changes: for /x/VORN/VORN.ini, config is /x/VORN and
    // configRoot is /x, the value put back after the run.
    const QString config = QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"),
                                               QStringLiteral("VORN"))
                                         .fileName())
                               .absolutePath();
    const QString configRoot = QFileInfo(config).absolutePath();
    if (fault == QLatin1String("unwritable")) {
        // The settings folder cannot be made: a plain file stands in its way.
        const QString blocker = dir_->path() + QStringLiteral("/blocked");
        QVERIFY(testsupport::WriteFile(blocker, "a file"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/config")));
    } else {
        QVERIFY(testsupport::WriteFile(config + QStringLiteral("/VORN.ini"), testsupport::NoiseBytes(4096)));
    }
    const QByteArray before = testsupport::FileDigest(db_);

    ScopedScriptedPrompter p;
    // Counting at the login and again at the end shows both halves: one message came before the
    // login, and none was added after it.
    int messagesAtLogin = -1;
    testsupport::onModal<frmLogin>([&](frmLogin* w) {
        messagesAtLogin = int(p->messages().size());
        QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    });
    // Only the wizard hook is replaced, so a wrong turn into the wizard is recorded instead of
    // opening a window nobody would close.
    StartupHooks h = hooks();
    bool wizard = false;
    h.runFirstRunWizard = [&] {
        wizard = true;
        return false;
    };
    const StartupOutcome o = Main({QStringLiteral("vorn")}, h);
    // Put back ahead of the checks, so that a failed row cannot leave the next one with the
    // blocked folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configRoot));

    QVERIFY(!wizard);
    QVERIFY(Startup.DatabaseOK);
    QVERIFY(!o.runEventLoop); // the login was cancelled
    QCOMPARE(messagesAtLogin, 1);
    QCOMPARE(p->messages().size(), 1);
    QVERIFY2(p->messages()[0].startsWith(message), qPrintable(p->messages()[0]));
    QCOMPARE(testsupport::FileDigest(db_), before);
}

QTEST_MAIN(TestStartupFaults)
#include "tst_startup_faults.moc"
