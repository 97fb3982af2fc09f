// The program itself, started as a user or a scheduled job would start it.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void init();
    void publishRunWithDebugLog();
    void publishRunWithoutOutputFolderFails();

private:
    int run(const QStringList& args, QString* err = nullptr);
    void setOutputFolder(const QString& folder);
    std::unique_ptr<QTemporaryDir> homeDir_;
    QTemporaryDir& home() { return *homeDir_; }
    QString db_;
};

void TestProgram::init()
{
    // A home of its own for every run: settings store, data sources, data folder.
    homeDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home().isValid());
    const QString h = home().path();
    QDir(h).mkpath(QStringLiteral("odbc"));
    QDir(h).mkpath(QStringLiteral("db"));
    QFile::copy(QStringLiteral("/etc/odbcinst.ini"), h + QStringLiteral("/odbc/odbcinst.ini"));
    db_ = h + QStringLiteral("/db/VORN.MDB");
    QVERIFY(QFile::copy(testsupport::TemplatePath(), db_));
    QFile::setPermissions(db_, QFile::ReadOwner | QFile::WriteOwner);
    QFile ini(h + QStringLiteral("/odbc/odbc.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[VORN]\nDriver=SQLite3\nDatabase=%1\n").arg(db_).toLocal8Bit());
}

int TestProgram::run(const QStringList& args, QString* err)
{
    const QString h = home().path();
    QProcessEnvironment env = testsupport::ProgramEnvironment(h);
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // "/p" must need no display of its own
    env.remove(QStringLiteral("DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(testsupport::BuildDir() + QStringLiteral("/vorn"), args);
    if (!testsupport::WaitToEnd(p))
        return -1;
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestProgram::setOutputFolder(const QString& folder)
{
    const QString name = QStringLiteral("setout");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(db_);
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = ?, [Company Name] = ?"));
        q.addBindValue(folder);
        q.addBindValue(QStringLiteral("Łódź Qualitätshaus"));
        QVERIFY(q.exec());
    }
    QSqlDatabase::removeDatabase(name);
}

void TestProgram::publishRunWithDebugLog()
{
    const QString site = home().path() + QStringLiteral("/Web Site");
    QVERIFY(QDir().mkpath(site));
    setOutputFolder(site);
    const QString log = home().path() + QStringLiteral("/.local/share/VORN/Debug.html");
    QDir().mkpath(QFileInfo(log).absolutePath());
    {
        QFile old(log);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier run<BR>\r\n");
    }
    QString err;
    QCOMPARE(run({QStringLiteral("/DEBUG"), QStringLiteral("/p")}, &err), 0);
    for (const char* page : {"index.html", "tree.html", "flashy.html", "toolbars/tb_main.html",
                             "documents/publish.html", "css/corporate/screen.css"})
        QVERIFY2(QFileInfo::exists(site + QLatin1Char('/') + QLatin1String(page)), page);
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY2(!text.contains(QStringLiteral("an earlier run")), qPrintable(text));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    // Each line opens with the day in the short form of the program's locale,
    // the one this test runs in (the run may have begun the day before).
    const QDate today = QDate::currentDate();
    const QRegularExpression form(QStringLiteral("^(%1|%2) .+ frmUpdate (Loaded|UnLoaded)<BR>$")
                                      .arg(QRegularExpression::escape(QLocale::system().toString(today, QLocale::ShortFormat)),
                                           QRegularExpression::escape(
                                               QLocale::system().toString(today.addDays(-1), QLocale::ShortFormat))));
    for (const QString& line : lines)
        QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
    QVERIFY(!err.contains(QStringLiteral("error"), Qt::CaseInsensitive));
}

void TestProgram::publishRunWithoutOutputFolderFails()
{
    setOutputFolder(QString());
    QString err;
    const int status = run({QStringLiteral("/p")}, &err);
    QVERIFY(status != 0);
    QVERIFY2(!err.trimmed().isEmpty(), "the reason goes to standard error");
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
