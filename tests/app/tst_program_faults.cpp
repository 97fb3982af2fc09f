// The program started as a scheduled "/p" job when its database or its
// settings store is not in order: it must end on its own, say why, and leave
// the database as it was.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The scheduler's limit: one that only a run that hangs reaches, at any load
// (the lock wait of the database layer is 5 s); below the test's own bound on
// waiting for the program's end.
constexpr int TimeLimitSeconds = testmain::HangMs / 1000 - 30;

} // namespace

class TestProgramFaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void publishRunEndsWithTheCause_data();
    void publishRunEndsWithTheCause();
    void publishRunAsksNoDateQuestion_data();
    void publishRunAsksNoDateQuestion();

private:
    struct Result {
        int status = -1;
        QString err;
    };
    Result run(const QStringList& args);
    void setOutputFolder(const QString& folder);
    std::unique_ptr<QTemporaryDir> homeDir_;
    QString home_;
    QString db_;
    QString configHome_;
    QString locale_ = QStringLiteral("en_GB.UTF-8");
};

void TestProgramFaults::init()
{
    homeDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(homeDir_->isValid());
    home_ = homeDir_->path();
    configHome_ = home_ + QStringLiteral("/.config");
    locale_ = QStringLiteral("en_GB.UTF-8");
    QDir(home_).mkpath(QStringLiteral("odbc"));
    QDir(home_).mkpath(QStringLiteral("db"));
    QFile::copy(QStringLiteral("/etc/odbcinst.ini"), home_ + QStringLiteral("/odbc/odbcinst.ini"));
    db_ = home_ + QStringLiteral("/db/VORN.MDB");
    QVERIFY(QFile::copy(testsupport::TemplatePath(), db_));
    QFile::setPermissions(db_, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(testsupport::WriteFile(home_ + QStringLiteral("/odbc/odbc.ini"),
                                   QStringLiteral("[VORN]\nDriver=SQLite3\nDatabase=%1\n").arg(db_).toLocal8Bit()));
    const QString site = home_ + QStringLiteral("/site");
    QVERIFY(QDir().mkpath(site));
    setOutputFolder(site);
}

void TestProgramFaults::setOutputFolder(const QString& folder)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setout"));
        db.setDatabaseName(db_);
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = ?"));
        q.addBindValue(folder);
        QVERIFY(q.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setout"));
}

// Started under timeout(1), as a job scheduler with a time limit would.
TestProgramFaults::Result TestProgramFaults::run(const QStringList& args)
{
    QProcessEnvironment env = testsupport::ProgramEnvironment(home_);
    // A test may move the settings to a folder that cannot be written.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome_);
    for (const QString& name : env.keys())
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") || name.startsWith(QLatin1String("LC_")))
            env.remove(name);
    if (!locale_.isEmpty()) {
        env.insert(QStringLiteral("LC_ALL"), locale_);
        env.insert(QStringLiteral("LANG"), locale_);
    }
    // No desktop session: no display, no bus, no keyring.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home_);
    QStringList all{QStringLiteral("-k"), QStringLiteral("2"), QString::number(TimeLimitSeconds),
                    testsupport::BuildDir() + QStringLiteral("/vorn")};
    all << args;
    p.start(QStringLiteral("timeout"), all);
    Result r;
    if (!testsupport::WaitToEnd(p))
        return r;
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

void TestProgramFaults::publishRunEndsWithTheCause_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("published");
    QTest::newRow("no data source") << "no data source" << "data source \"VORN\" does not exist" << false;
    QTest::newRow("missing file") << "missing file" << "the database file was not found" << false;
    QTest::newRow("random bytes") << "random bytes" << "the file is not a VORN database" << false;
    QTest::newRow("0-byte file") << "empty file" << "the file is empty: it is not a VORN database" << false;
    // That the run waits the whole lock wait first is checked in process
    // (tst_startup), where the wait is counted instead of slept.
    QTest::newRow("lock held past the wait") << "locked" << "the database is locked by another program"
                                             << false;
    QTest::newRow("unwritable settings folder") << "unwritable settings" << "VORN cannot save its settings in"
                                                << true;
    QTest::newRow("settings file of random bytes")
        << "unreadable settings" << "VORN could not read its settings file" << true;
    // Never opened, so never waited on: named, and the run goes on with its defaults.
    QTest::newRow("FIFO in the settings file's place")
        << "settings FIFO" << "VORN cannot read its settings file" << true;
    // Written by another program: the folder is set, the row cannot be read.
    QTest::newRow("settings row with a number too large for its column")
        << "unreadable settings row" << "VORN cannot publish: the system settings ([System Settings]) of the database" << false;
}

void TestProgramFaults::publishRunEndsWithTheCause()
{
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QFETCH(bool, published);

    const QString ini = configHome_ + QStringLiteral("/VORN/VORN.ini");
    if (fault == QLatin1String("no data source")) {
        QVERIFY(testsupport::WriteFile(home_ + QStringLiteral("/odbc/odbc.ini"), QByteArray()));
    } else if (fault == QLatin1String("unwritable settings")) {
        // The settings folder cannot be made: a plain file stands in its way.
        QVERIFY(testsupport::WriteFile(home_ + QStringLiteral("/blocked"), "a file"));
        configHome_ = home_ + QStringLiteral("/blocked/config");
    } else if (fault == QLatin1String("unreadable settings row")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("spoil"));
        db.setDatabaseName(db_);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE [System Settings] SET [FC Cols] = 99999999999")));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("spoil"));
    } else if (fault == QLatin1String("unreadable settings")) {
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        QVERIFY(testsupport::WriteFile(ini, testsupport::NoiseBytes(4096)));
    } else if (fault == QLatin1String("settings FIFO")) {
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    }
    // Another program may hold the database for longer than VORN waits.
    testsupport::SpoiltDatabase spoilt(fault, db_);
    QVERIFY(spoilt.ok());

    const Result r = run({QStringLiteral("/p")});
    spoilt.releaseLock();
    QVERIFY2(r.status != 124 && r.status != 137 && r.status != -1,
             qPrintable(QStringLiteral("the run did not end on its own; it said: ") + r.err));
    QVERIFY2(r.status != 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(cause), qPrintable(r.err));
    QCOMPARE(testsupport::FileDigest(db_), spoilt.digestBefore());
    QCOMPARE(QFileInfo::exists(home_ + QStringLiteral("/site/index.html")), published);

    if (fault == QLatin1String("no data source") || fault == QLatin1String("missing file")) {
        QVERIFY2(r.err.contains(QStringLiteral("data source \"VORN\"")), qPrintable(r.err));
    } else if (!published && fault != QLatin1String("unreadable settings row")) {
        // The data source and the file are named beside the cause.
        QVERIFY2(r.err.contains(QStringLiteral("data source \"VORN\", file \"%1\"").arg(db_)), qPrintable(r.err));
    }
    if (fault == QLatin1String("missing file"))
        QVERIFY2(r.err.contains(db_), qPrintable(r.err));
    if (fault == QLatin1String("unreadable settings row")) {
        // The row and its column are named, not a folder that is set.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("column [FC Cols]")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("of the database \"%1\"").arg(db_)), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("output folder")), qPrintable(r.err));
    }
    // Published, with settings the run could not use.
    if (published)
        QCOMPARE(r.status, 4);
    if (fault == QLatin1String("settings FIFO"))
        QVERIFY(QFileInfo(ini).exists() && !QFileInfo(ini).isFile());
    if (fault == QLatin1String("unreadable settings")) {
        // The unreadable file was kept aside, and a fresh one took its place.
        const QStringList aside = QDir(QFileInfo(ini).absolutePath())
                                      .entryList({QStringLiteral("VORN.ini.unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(r.err.contains(aside[0]), qPrintable(r.err));
        QCOMPARE(QSettings(ini, QSettings::IniFormat).status(), QSettings::NoError);
    }
    // Told once, not at every value the run could not store.
    QCOMPARE(r.err.count(cause), 1);
}

void TestProgramFaults::publishRunAsksNoDateQuestion_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C.UTF-8") << "C.UTF-8";
    QTest::newRow("no LANG") << "";
}

void TestProgramFaults::publishRunAsksNoDateQuestion()
{
    // A locale whose date form the system does not know: a run with no one to
    // answer asks nothing and says so in at most one line, however many pages
    // it writes.
    QFETCH(QString, locale);
    locale_ = locale;
    const Result r = run({QStringLiteral("/p")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(QFileInfo::exists(home_ + QStringLiteral("/site/index.html")));
    QVERIFY2(!r.err.contains(QStringLiteral("Do you want to disable this warning message?")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("Unsupported Date format")), qPrintable(r.err));
    QVERIFY2(r.err.count(QStringLiteral("date format")) <= 1, qPrintable(r.err));
    const QString ini = configHome_ + QStringLiteral("/VORN/VORN.ini");
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("ErrMsg/ShowDateErr"), QStringLiteral("unset"))
                 .toString(),
             QStringLiteral("unset"));
}

QTEST_GUILESS_MAIN(TestProgramFaults)
#include "tst_program_faults.moc"
