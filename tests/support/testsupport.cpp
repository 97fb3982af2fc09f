/*
 * Gives tests a private home, child processes with bounded waits, and database files to copy,
 * read, lock or spoil. Reads and fixture statements run on SQLite connections of their own beside
 * the program's layer. Each is opened in an inner scope and removed by name after it, because Qt
 * wants no QSqlDatabase or QSqlQuery left on a connection when it is removed. TemplateCopy instead
 * opens the program's shared connection and closes it before its folder goes. SpoiltDatabase keeps
 * its connection registered under a name for as long as its lock is to last.
 */
#include "testsupport.h"
#include "lockwait.h"
#include "testmain.h"

#include "data/dba.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>

namespace testsupport {

void FailBoxesWhileHeld()
{
    platform::SetHeldBoxCheck([](const QString& text) {
        const QByteArray why = "A box was shown while the database was held for a write: " + text.toUtf8();
        // The box itself goes on to the test's scripted prompter, which
        // answers at once: nothing is left open.
        if (QTest::currentTestFunction()) {
            QTest::qFail(why.constData(), __FILE__, __LINE__);
            return;
        }
        // Outside a test function there is no test to fail, so the whole program ends here.
        std::fprintf(stderr, "%s\n", why.constData());
        std::abort();
    });
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An empty array writes 0 bytes and 0 == 0 counts as success; the "empty file" fault relies on
    // that.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray StartAndReadFirstLine(QProcess& p, const QString& program, const QStringList& arguments)
{
    // One deadline covers both the start and the wait for the line, so the two together stay
    // within HangMs.
    QDeadlineTimer hang(testmain::HangMs);
    p.start(program, arguments);
    if (!p.waitForStarted(int(hang.remainingTime())))
        return QByteArray();
    // waitForReadyRead returns on whatever bytes arrive, perhaps half a line, so the wait repeats
    // until a line end is buffered.
    while (!p.canReadLine() && p.state() == QProcess::Running && !hang.hasExpired())
        p.waitForReadyRead(int(hang.remainingTime()));
    // Asks for the line, not the state: a program that wrote its line and ended at once still
    // counts.
    if (!p.canReadLine())
        return QByteArray();
    return p.readLine().trimmed();
}

bool WaitToEnd(QProcess& p)
{
    // waitForFinished also returns false for a process that has already ended, so that case is
    // settled first; the error tells an ended program from one that did not start.
    if (p.state() == QProcess::NotRunning)
        return p.error() != QProcess::FailedToStart;
    if (p.waitForFinished(testmain::HangMs))
        return true;
    p.kill();
    // Waits again after the kill so that the process is gone before its QProcess is destroyed.
    p.waitForFinished();
    return false;
}

QString GenerateDatabase(const QString& database, const QStringList& options)
{
    QProcess gen;
    gen.start(BuildDir() + QStringLiteral("/vorn_gendb"), QStringList{TemplatePath(), database} + options);
    if (!WaitToEnd(gen))
        return QStringLiteral("the generator did not start or did not end");
    // The exit code means something only after a normal exit. The fixed suffix keeps the result
    // from being empty, which would read as success, when the generator printed nothing.
    if (gen.exitStatus() != QProcess::NormalExit || gen.exitCode() != 0)
        return QString::fromLocal8Bit(gen.readAllStandardError()) + QStringLiteral(" (the generator failed)");
    return QString();
}

qint64 ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Whole milliseconds, rounded down: 2 s and 345678901 ns give 2345.
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Replaces five variables and inherits the rest. The paths match the layout IsolateEnvironment
// makes, but no folder is created here.
QProcessEnvironment ProgramEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("ODBCSYSINI"), home + QStringLiteral("/odbc"));
    env.insert(QStringLiteral("ODBCINI"), home + QStringLiteral("/odbc/odbc.ini"));
    return env;
}

QString IsolateEnvironment()
{
    // A test program that starts itself again (and may kill that child)
    // gives the child a home inside its own, so that what a killed child
    // could not remove goes with the parent's.
    static const QByteArray parentHome = qgetenv("VORN_TEST_HOME");
    // The inherited home is read before the qputenv below replaces it. Both statics are set on the
    // first call, so a later call returns the same folder instead of nesting one in itself. The
    // folder is removed when the statics are destroyed at a normal exit.
    static const std::unique_ptr<QTemporaryDir> home =
        parentHome.isEmpty()
            ? std::make_unique<QTemporaryDir>()
            : std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(parentHome) + QStringLiteral("/child-XXXXXX"));
    const QString h = home->path();
    qputenv("VORN_TEST_HOME", h.toLocal8Bit());
    QDir(h).mkpath(QStringLiteral(".config"));
    QDir(h).mkpath(QStringLiteral(".local/share"));
    QDir(h).mkpath(QStringLiteral("odbc"));
    qputenv("HOME", h.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (h + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (h + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("ODBCSYSINI", (h + QStringLiteral("/odbc")).toLocal8Bit());
    qputenv("ODBCINI", (h + QStringLiteral("/odbc/odbc.ini")).toLocal8Bit());
    // The drivers are those the machine has installed.
    QFile::copy(QStringLiteral("/etc/odbcinst.ini"), h + QStringLiteral("/odbc/odbcinst.ini"));
    return h;
}

void DeclineDateFormatQuestion()
{
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                          QStringLiteral("False"));
}

namespace {

// Runs `use` on one connection of its own to `file`, beside the layer: a
// read of every table then opens the file and reads its schema once, not
// twice a table.
QStringList onRawConnection(const QString& file, const std::function<QStringList(const QSqlDatabase&)>& use)
{
    // The name is fixed, so `use` must not call back into a function that opens this connection:
    // addDatabase would replace the one in use.
    const QString name = QStringLiteral("testsupport-raw");
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // A failed open comes back as a row of text, so that a comparison in the test shows the
        // reason.
        values = db.open() ? use(db) : QStringList{QStringLiteral("cannot open ") + file};
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}

// A statement that fails gives an empty list, just as one without rows does.
QStringList column(const QSqlDatabase& db, const QString& sql)
{
    QStringList values;
    QSqlQuery q(sql, db);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

QStringList tablesOf(const QSqlDatabase& db)
{
    return column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                                     "'sqlite%' ORDER BY name"));
}

QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    // The table-valued form lets the name be selected as the first column, the one column() reads.
    return column(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
}

} // namespace

QStringList RawColumn(const QString& file, const QString& sql)
{
    return onRawConnection(file, [&](const QSqlDatabase& db) { return column(db, sql); });
}

QStringList EveryRow(const QString& file)
{
    return onRawConnection(file, [](const QSqlDatabase& db) {
        QStringList rows;
        for (const QString& table : tablesOf(db)) {
            QStringList quoted;
            // quote() keeps NULL, '' and 0 apart; a bare NULL would turn the whole joined row into
            // NULL. A row of table T holding 1 and x comes out as T:1|'x'.
            for (const QString& c : columnsOf(db, table))
                quoted << QStringLiteral("quote([%1])").arg(c);
            for (const QString& row : column(db, QStringLiteral("SELECT %1 FROM [%2] ORDER BY rowid")
                                                     .arg(quoted.join(QStringLiteral(" || '|' || ")), table)))
                rows << table + QLatin1Char(':') + row;
        }
        return rows;
    });
}

QStringList RowsHolding(const QString& file, const QString& text)
{
    // "ab" becomes "%a%b%", which also finds "a<mark>b". LIKE ignores the case of ASCII letters.
    QString pattern = QStringLiteral("%");
    for (const QChar c : text)
        pattern += c + QStringLiteral("%");
    return onRawConnection(file, [&](const QSqlDatabase& db) {
        QStringList rows;
        for (const QString& table : tablesOf(db)) {
            QStringList tests;
            for (const QString& c : columnsOf(db, table))
                tests << QStringLiteral("CAST([%1] AS TEXT) LIKE '%2'").arg(c, pattern);
            // The columns are joined by OR in one WHERE, so a row with the text in two columns
            // counts once.
            const int n = column(db, QStringLiteral("SELECT count(*) FROM [%1] WHERE %2")
                                         .arg(table, tests.join(QStringLiteral(" OR "))))
                              .value(0)
                              .toInt();
            for (int i = 0; i < n; ++i)
                rows << table;
        }
        return rows;
    });
}

std::pair<int, int> FaultShard()
{
    const QStringList shard = qEnvironmentVariable("VORN_FAULT_SHARD", QStringLiteral("0/1")).split(QLatin1Char('/'));
    // "2/4" gives {2, 4}. A count that is absent, zero or no number becomes 1, so a caller can
    // divide by it.
    return {shard.value(0).toInt(), std::max(1, shard.value(1).toInt())};
}

QString TemplatePath() { return QStringLiteral(VORN_TEMPLATE_PATH); }
QString BuildDir() { return QStringLiteral(VORN_BUILD_DIR); }
QString SourceDir() { return QStringLiteral(VORN_SOURCE_DIR); }

TemplateCopy::TemplateCopy(bool open)
{
    path_ = dir_.filePath(QStringLiteral("VORN.MDB"));
    if (!QFile::copy(TemplatePath(), path_))
        throw std::runtime_error("cannot copy the template database");
    // QFile::copy carries the template's permissions over; a read-only template would give a copy
    // that cannot be written.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    // When this throws, the destructor does not run, but dir_ is already built and still removes
    // the folder.
    if (open && !dba::OpenConnection(QStringLiteral("DBQ=") + path_, QString()))
        throw std::runtime_error("cannot open the template copy");
}

TemplateCopy::~TemplateCopy()
{
    // Runs before the members are destroyed, so the file is closed when dir_ deletes it. It closes
    // whatever shared connection exists, also one the test opened itself.
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
}

namespace {
template <class F>
void withRaw(const QString& path, F f, const QString& options = QString())
{
    // A fresh name for each call lets it run while other connections are open.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        db.open();
        QSqlQuery q(db);
        f(q);
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

void TemplateCopy::exec(const QString& sql) const
{
    withRaw(path_, [&](QSqlQuery& q) {
        if (!q.exec(sql))
            throw std::runtime_error(("fixture failed: " + q.lastError().text() + " in " + sql)
                                         .toStdString());
    });
}

bool TemplateCopy::writable() const
{
    bool taken = false;
    withRaw(
        path_,
        [&](QSqlQuery& q) {
            // BEGIN IMMEDIATE asks for the write lock at once, where a plain BEGIN would wait for
            // the first write. If it was refused, the ROLLBACK has nothing to undo and its failure
            // is ignored.
            taken = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            q.exec(QStringLiteral("ROLLBACK"));
        },
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    // Without this, SQLite would wait for a busy lock before it answered.
    return taken;
}

QString TemplateCopy::scalar(const QString& sql) const
{
    QString out;
    withRaw(path_, [&](QSqlQuery& q) {
        if (!q.exec(sql))
            throw std::runtime_error(("fixture failed: " + q.lastError().text()).toStdString());
        // No row leaves the result a null string.
        if (q.next())
            out = q.value(0).toString();
    });
    return out;
}

namespace {
// One list for the whole process, shared by every StatementLog: a new one empties it, and the end
// of one stops the logging for all, so two must not overlap.
QStringList& logged()
{
    static QStringList l;
    return l;
}
} // namespace

StatementLog::StatementLog()
{
    logged().clear();
    platform::Connection::SetStatementLog([](const QString& s) { logged() << s; });
}

StatementLog::~StatementLog() { platform::Connection::SetStatementLog({}); }
QStringList StatementLog::statements() const { return logged(); }
QString StatementLog::last() const { return logged().isEmpty() ? QString() : logged().last(); }
void StatementLog::clear() { logged().clear(); }

QByteArray NoiseBytes(int size)
{
    // The byte at i is (i * 7919 + 17) % 253, stepped on so that no product
    // grows with the size.
    QByteArray b(size, '\0');
    int value = 17;
    for (int i = 0; i < size; ++i) {
        b[i] = char(value);
        // 7919 % 253 is 76, so the bytes run 17, 93, 169, 245, 68 and repeat after 253; the sum
        // stays at 328 or less.
        value = (value + 7919 % 253) % 253;
    }
    return b;
}

QByteArray FileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

SpoiltDatabase::SpoiltDatabase(const QString& fault, const QString& file)
{
    if (fault == QLatin1String("missing file")) {
        ok_ = QFile::remove(file);
    } else if (fault == QLatin1String("random bytes")) {
        ok_ = WriteFile(file, NoiseBytes(64 * 1024));
    } else if (fault == QLatin1String("empty file")) {
        ok_ = WriteFile(file, QByteArray());
    } else if (fault == QLatin1String("locked") || fault == QLatin1String("write-locked")) {
        before_ = FileDigest(file);
        name_ = QStringLiteral("spoilt-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The registry keeps the connection open after `db` goes out of scope, and with it the
        // transaction that holds the lock.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        ok_ = db.open()
              && QSqlQuery(db).exec(fault == QLatin1String("locked") ? QStringLiteral("BEGIN EXCLUSIVE")
                                                                     : QStringLiteral("BEGIN IMMEDIATE"));
        // Counts waits as this thread's own only once the lock is really taken.
        if (ok_)
            held_ = std::make_unique<OwnLockHeld>();
        return;
    }
    // For the other faults the fingerprint is of the file as spoilt; a removed file gives
    // "<missing>".
    before_ = FileDigest(file);
}

// Does nothing for a fault without a lock or on a second call. Call it on the thread that built
// the object, as Qt hands a connection only to the thread that made it.
void SpoiltDatabase::releaseLock()
{
    if (name_.isEmpty())
        return;
    {
        // false keeps Qt from opening a connection whose open had failed.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    // Comes last, so that waits are counted until the lock is gone.
    held_.reset();
}

// Defined here, where OwnLockHeld is a complete type; the header only declares it, and unique_ptr
// needs the whole type to delete it.
SpoiltDatabase::~SpoiltDatabase() { releaseLock(); }

} // namespace testsupport
