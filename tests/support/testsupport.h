#pragma once
// Shared fixtures of the tests: an isolated home for settings and data
// sources, a working copy of the template database, and a log of statements.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>

namespace testsupport {

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, ODBCINI and ODBCSYSINI at a fresh
// temporary folder for the life of the process. Call first in initTestCase().
QString IsolateEnvironment();

// The environment of a program started by a test: this one's, with the home,
// its settings and data folders and the data sources in `home`.
QProcessEnvironment ProgramEnvironment(const QString& home);

// Makes every box the program shows while it holds the database for a write
// fail the running test (platform/prompter.h): another user's save would wait
// on it. Each test program does this before its test runs.
void FailBoxesWhileHeld();

// Gives the answer "do not ask again" to the question about a short-date form
// the system does not read (the C.UTF-8 locale's, for one), as a user of such a
// machine would once. For tests of something else that count the boxes a step
// shows; dates are still written and read in the fallback form.
void DeclineDateFormatQuestion();

// Starts a program that says on standard output when it is ready (a server
// its port, a bus its address, a child its "READY") and waits for that first
// line, as long as the program takes short of a hang (testmain::HangMs).
// Returns the line without its end; empty when the program did not start,
// ended or hung before it wrote one.
QByteArray StartAndReadFirstLine(QProcess& p, const QString& program, const QStringList& arguments);
// Waits for a started program to end, as long as it takes short of a hang;
// false when it hung (it is killed then) or could not start.
bool WaitToEnd(QProcess& p);
// Makes a quality system of generated rows in `database` from the template
// with the generator's options (sizes, "--site" and its folder); empty when it
// was made, else what the generator said.
QString GenerateDatabase(const QString& database, const QStringList& options);

// The first column of every row of `sql`, read from the SQLite file `file` on
// a connection of its own beside the program's.
QStringList RawColumn(const QString& file, const QString& sql);
// Every row of every table of the database file, as SQLite holds it: the
// table's name, ":" and the row's values quoted, joined by "|".
QStringList EveryRow(const QString& file);
// The tables of the database file that hold the text, once for each row that
// holds it; its letters may have anything between them, as a revision-marked
// text keeps a typed word with its marks.
QStringList RowsHolding(const QString& file, const QString& text);

// The processor time this thread has spent, in milliseconds: what a test
// bounds to catch work that runs away, which a loaded machine does not
// lengthen as it lengthens the time on the clock.
qint64 ThreadCpuMs();

// The share of a test's cases this run takes and the number of shares, from
// VORN_FAULT_SHARD="k/n" (CTest runs the shares of a long table side by
// side); 0 of 1 when unset.
std::pair<int, int> FaultShard();

QString TemplatePath();
QString BuildDir();
QString SourceDir();

// Writes a whole file (a database that is none, a damaged settings file);
// false when it could not be written.
bool WriteFile(const QString& path, const QByteArray& bytes);
// Bytes in no file format at all, the same on every run.
QByteArray NoiseBytes(int size);
// A fingerprint of a file's bytes; "<missing>" when it cannot be read.
QByteArray FileDigest(const QString& path);

// A database file spoilt as a user's machine may spoil it: "missing file", "random bytes",
// "empty file", "locked" (another program holds it in an exclusive transaction until the object
// goes) or "write-locked" (another user saving: it may be read, not written, until then). The
// file's fingerprint is taken before the lock: closing any handle on the file would drop the lock.
// While the lock holds, this thread's waits for it are counted, not slept (lockwait.h).
class OwnLockHeld;
class SpoiltDatabase {
public:
    SpoiltDatabase(const QString& fault, const QString& file);
    ~SpoiltDatabase();
    bool ok() const { return ok_; }
    QByteArray digestBefore() const { return before_; }
    void releaseLock();
private:
    QString name_;
    QByteArray before_;
    bool ok_ = true;
    std::unique_ptr<OwnLockHeld> held_;
};

// A copy of the template database in a temporary folder, opened as the shared
// connection on construction.
class TemplateCopy {
public:
    explicit TemplateCopy(bool open = true);
    ~TemplateCopy();
    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }
    // Runs raw SQLite statements beside the layer, for fixtures.
    void exec(const QString& sql) const;
    QString scalar(const QString& sql) const;
    // Whether another program could write the database at this moment: a
    // write lock taken at once on a connection of its own, and let go.
    bool writable() const;
private:
    QTemporaryDir dir_;
    QString path_;
};

// Collects the statements the layer sends, as written (before translation).
class StatementLog {
public:
    StatementLog();
    ~StatementLog();
    QStringList statements() const;
    QString last() const;
    void clear();
};

} // namespace testsupport
