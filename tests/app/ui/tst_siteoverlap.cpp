// The database never lies where the site is served: the first-run wizard
// proposes a folder of its own for each, and the wizard, the Options dialog
// and the unattended run refuse every layout where one lies in the other's
// place, saying why and writing nothing.
#include "app/runstate.h"
#include "app/ui/frmOptions.h"
#include "app/ui/wizStartup.h"
#include "core/siteplace.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/systemsettings.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;

namespace {

// What every refusal says, whichever road it came by.
const QString Why = QStringLiteral("Everything in the output folder is served to all staff");

bool refusedWithReason(const QStringList& messages)
{
    return !messages.isEmpty() && messages.last().contains(Why);
}

void setOutputFolder(const QString& database, const QString& folder)
{
    const QString name = QStringLiteral("siteoverlap");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = ?"));
        q.addBindValue(folder);
        QVERIFY(q.exec());
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestSiteOverlap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init()
    {
        ResetRunState();
        vrn_users::AccessFlags.uOptions = true;
        Startup.DatabaseOK = Startup.CompanySettingsOK = Startup.PublishOK = false;
        Company.SysSettings = dba::SystemSettingsRecord();
    }
    void cleanup()
    {
        if (dba::DBAConnection)
            dba::DBAConnection->Close();
    }

    void proposedFoldersLieApart();
    void overlappingLayoutsAreRefused_data();
    void overlappingLayoutsAreRefused();
};

// Next on every page with the folders as proposed: a database and a site
// each in a folder of its own, made as they are taken, and no refusal.
void TestSiteOverlap::proposedFoldersLieApart()
{
    ScopedScriptedPrompter p;
    wizStartup w;
    w.show();
    const QString database = QDir::fromNativeSeparators(w.Dir1->text());
    const QString site = QDir::fromNativeSeparators(w.Dir2->text());
    QVERIFY(database != QDir::homePath() && site != QDir::homePath());
    QCOMPARE(SiteOverlapOf(site, database + QStringLiteral("/VORN.MDB")), SiteOverlap::None);

    QTest::mouseClick(w.opt[0], Qt::LeftButton);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    QCOMPARE(w.CurrentPage(), int(wizStartup::OutputFolder));
    QVERIFY(QFileInfo(database + QStringLiteral("/VORN.MDB")).isFile());
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    QCOMPARE(w.CurrentPage(), int(wizStartup::Company));
    QCOMPARE(Company.SysSettings.OnLineFiles, site);
    QVERIFY(QFileInfo(site + QStringLiteral("/css")).isDir());
    QVERIFY2(p->messages().isEmpty(), qPrintable(p->messages().join(QLatin1Char('|'))));
}

void TestSiteOverlap::overlappingLayoutsAreRefused_data()
{
    // Folders below one root: the database's, the site's, and a link to be
    // made (name and target) where a row needs one.
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QStringList>("link");
    QTest::addColumn<bool>("refused");
    QTest::newRow("site in the database's folder itself") << "db" << "db" << QStringList() << true;
    QTest::newRow("database below the site") << "site/data" << "site" << QStringList() << true;
    QTest::newRow("site below the database's folder") << "db" << "db/site" << QStringList() << true;
    QTest::newRow("site through a link to the database's folder")
        << "db" << "web" << QStringList{"web", "db"} << true;
    QTest::newRow("apart, names that begin alike") << "db" << "db-site" << QStringList() << false;
}

// Each layout by the three roads that can set it up: the wizard's output
// folder page (the database just made), the Options dialog, and "/p" over a
// settings row that already names the site.
void TestSiteOverlap::overlappingLayoutsAreRefused()
{
    QFETCH(QString, database);
    QFETCH(QString, site);
    QFETCH(QStringList, link);
    QFETCH(bool, refused);

    QTemporaryDir root;
    const QString dbFolder = root.filePath(database);
    const QString siteFolder = root.filePath(site);
    QVERIFY(QDir().mkpath(dbFolder));
    if (link.isEmpty())
        QVERIFY(QDir().mkpath(siteFolder));
    else
        QVERIFY(QFile::link(root.filePath(link[1]), root.filePath(link[0])));
    const QString file = dbFolder + QStringLiteral("/VORN.MDB");

    {
        ScopedScriptedPrompter p;
        wizStartup w;
        w.show();
        QTest::mouseClick(w.opt[0], Qt::LeftButton);
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        w.Dir1->setText(dbFolder);
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), int(wizStartup::OutputFolder));
        w.Dir2->setText(siteFolder);
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), int(refused ? wizStartup::OutputFolder : wizStartup::Company));
        QCOMPARE(refusedWithReason(p->messages()), refused);
        QCOMPARE(Company.SysSettings.OnLineFiles == siteFolder, !refused);
        // Refused, the page stays for another choice.
        QCOMPARE(w.cmdNext->isEnabled(), refused);
    }
    {
        ScopedScriptedPrompter p;
        frmOptions w;
        w.Text1[10]->setText(siteFolder);
        QCOMPARE(w.apply(), !refused);
        QCOMPARE(refusedWithReason(p->messages()), refused);
    }
    dba::DBAConnection->Close();

    setOutputFolder(file, siteFolder);
    const QString home = root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/odbc")));
    QFile::copy(QStringLiteral("/etc/odbcinst.ini"), home + QStringLiteral("/odbc/odbcinst.ini"));
    QVERIFY(testsupport::WriteFile(home + QStringLiteral("/odbc/odbc.ini"),
                                   QStringLiteral("[VORN]\nDriver=SQLite3\nDatabase=%1\n").arg(file).toLocal8Bit()));
    QProcess run;
    QProcessEnvironment env = testsupport::ProgramEnvironment(home);
    env.remove(QStringLiteral("DISPLAY"));
    run.setProcessEnvironment(env);
    run.start(testsupport::BuildDir() + QStringLiteral("/vorn"), {QStringLiteral("/p")});
    QVERIFY(testsupport::WaitToEnd(run));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    QVERIFY2(run.exitCode() == (refused ? 2 : 0), qPrintable(err));
    // The user is told how to part them.
    QCOMPARE(err.contains(Why) && err.contains(QStringLiteral("Change Database")), refused);
    if (refused)
        QVERIFY2(!QFileInfo::exists(siteFolder + QStringLiteral("/index.html")), "nothing is written");
}

QTEST_MAIN(TestSiteOverlap)
#include "tst_siteoverlap.moc"
