#pragma once
// The database driver as the system uses it: one connection, row sets that are
// buffered snapshots, statements in the Jet dialect translated for SQLite.
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// A failure of the database or of a value conversion; `description` is the
// text shown to the user.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const { return description_; }
private:
    QString description_;
};

// Why a read-only connection refused a statement.
inline constexpr QLatin1StringView NotAQueryText{
    "Only a single statement that reads the database can be run here; nothing was changed."};

// Rewrites what SQLite does not take of a Jet statement: #date# literals become
// 'yyyy-mm-dd hh:nn:ss' texts, DISTINCTROW becomes DISTINCT and "SELECT TOP n"
// becomes a LIMIT. Text between apostrophes, double quotes or brackets is left alone.
QString TranslateJet(const QString& jet);

// A read-only, fully buffered snapshot of a query's result.
class Recordset {
public:
    Recordset() = default;
    Recordset(QStringList names, std::vector<std::vector<QVariant>> rows);
    using Rows = std::vector<std::vector<QVariant>>;
    // A snapshot over rows that other snapshots may share (they never change).
    Recordset(QStringList names, std::shared_ptr<const Rows> rows);
    // The column names of a result, with what is learnt of them, shared by
    // every snapshot of that result.
    struct Header {
        QStringList names;
        mutable int sharedNames = -1; // whether two columns share a name; unknown until asked
        // Where names were found, by the address of the text asked with: a
        // record reads its columns by the same names every time. Checked on
        // every use, so a text that moved only costs a search.
        mutable QHash<const QChar*, int> found;
    };
    Recordset(std::shared_ptr<const Header> header, std::shared_ptr<const Rows> rows);

    bool IsOpen() const { return open_; }
    bool Eof() const { return !open_ || pos_ >= rows_->size(); }
    bool Bof() const { return !open_ || rows_->empty(); }
    int RecordCount() const { return open_ ? static_cast<int>(rows_->size()) : 0; }
    void MoveNext();
    void MoveFirst();
    // True when both are snapshots of one result (a repeated read that the
    // connection answered from what it kept): their rows are the same.
    bool SameRows(const Recordset& other) const { return open_ && other.open_ && rows_ == other.rows_; }
    void Close();

    int FieldCount() const { return int(header_->names.size()); }
    QString FieldName(int i) const { return header_->names.value(i); }
    // Index of a column, matched without regard to case; -1 when absent.
    int FieldIndex(const QString& name) const;
    // The current row's value; throws DbError at the end or for an unknown column.
    QVariant Value(const QString& name) const;
    QVariant Value(int index) const;

private:
    friend class Connection;
    static std::shared_ptr<const Header> noHeader();
    std::shared_ptr<const Header> header_ = noHeader();
    std::shared_ptr<const Rows> rows_ = std::make_shared<const Rows>();
    std::size_t pos_ = 0;
    bool open_ = false;
    // Where the last name was found: a row is mostly read column by column.
    // Only used when no two columns share a name (then the first one counts).
    mutable int lastField_ = -1;
    bool namesShared() const;
};
using RecordsetPtr = std::shared_ptr<Recordset>;

class Transaction;
class Connection;

// A row that a statement on a connection inserted, updated or deleted, as
// the connection tells its writes once they are in the database.
struct RowWrite {
    enum Kind { Insert, Update, Delete };
    Kind kind = Update;
    QString table;
    // The row's key in its table (SQLite's row number: the [ID] of the
    // tables keyed by it); -1 when the row is not known, only its table (a
    // driver that does not tell rows, a table emptied at once).
    qint64 key = -1;
    // The row's values before and after the write, by column position; empty
    // where there is no such row or it is not known. Numbers and short texts
    // only, which name other rows: a longer text or a blob is Null here.
    std::vector<QVariant> before;
    std::vector<QVariant> after;
};

// How long an SQLite database held by another program is waited for.
inline constexpr int LockWaitMilliseconds = 5000;

// Why a database did not open, kept from the attempt so that the user can be
// told the cause rather than a guess.
struct OpenProblem {
    enum Kind {
        None,            // it opened
        NoDataSource,    // the data source named does not exist
        NoFile,          // the data source names no database file
        NotFound,        // the database file is not there
        NotReadable,     // the file is there but may not be read
        NotVornDatabase, // the file is no database of this system (an empty file included)
        Damaged,         // the database is damaged
        Locked,          // another program held the database longer than the wait
        Other            // any other failure of the driver
    };
    Kind kind = None;
    QString dataSource; // the data source the connection string names, if any
    QString file;       // the database file, when one is known
    QString detail;     // the driver's own text
};

class Connection {
public:
    // ReadOnly: the database is opened for reading only, and Execute runs
    // nothing but one statement that reads and returns rows (a user's own
    // query, which must neither change data nor smuggle in a second statement).
    enum class Access { ReadWrite, ReadOnly };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database named by an ODBC-style connection string:
    // "DSN=name" (resolved through the ODBC data sources), "DBQ=path" or
    // "Database=path", or a bare file path. An SQLite file must exist and be a
    // VORN database; nothing is created. Throws DbError on failure.
    void Open(const QString& connectionString, const QString& password,
              Access access = Access::ReadWrite);
    // Why the last Open failed; kind None after a successful one.
    const OpenProblem& LastOpenProblem() const { return openProblem_; }
    void Close();
    bool IsOpen() const;
    bool IsReadOnly() const { return access_ == Access::ReadOnly; }

    QString ConnectionString() const { return connectionString_; }
    // The path of the open database file (or the ODBC database name).
    QString DefaultDatabase() const { return databaseName_; }

    void ErrorsClear() { lastError_.clear(); }
    QString LastError() const { return lastError_; }

    // Runs a query and returns its snapshot. Throws DbError.
    RecordsetPtr OpenRecordset(const QString& jetSql);
    // The same with a value bound to each "?" of the statement, in order, so
    // that typed text never becomes part of the statement.
    RecordsetPtr OpenRecordset(const QString& jetSql, const QVariantList& values);
    // Runs one statement; returns the rows affected. A statement that returns
    // rows fills `rows` when given; `values` are bound to its "?" in order.
    // Throws DbError; on a read-only connection also for anything but a
    // single statement that reads (NotAQueryText).
    qint64 Execute(const QString& jetSql, RecordsetPtr* rows = nullptr, const QVariantList& values = {});
    // For each column of the query's result: true when it comes straight from
    // a column of a table that `isYesNo` names as Yes/No (given the table's
    // and the column's names) and that is declared INTEGER NOT NULL, not the
    // key. A user's own tables hold numbers of that type too. All false where
    // the driver cannot tell.
    std::vector<bool> YesNoColumns(const QString& jetSql,
                                   const std::function<bool(const QString& table, const QString& column)>& isYesNo) const;
    // Whether a transaction guard is active on this connection.
    bool InTransaction() const { return txDepth_ > 0; }
    // The key the engine gave the last row inserted on this connection.
    qint64 LastInsertId() const { return lastInsertId_; }
    // Grows with every statement on this connection that may change the
    // database, and with every transaction that ends: what was read before
    // may no longer hold once it moved.
    quint64 ChangeCount() const { return changes_; }

    // A copy of this SQLite database as it is at one moment, made in `file`
    // (a new file) under one short read lock, and opened for reading only:
    // what other programs write meanwhile is not in it, and no writer waits
    // for longer than the copy takes. It names this database as its own
    // (DefaultDatabase) and the copy as its connection string, so that a
    // connection opened from it reads the copy too. Throws DbError; a
    // database of another driver has none.
    std::shared_ptr<Connection> Snapshot(const QString& file);

    // Every statement is reported here as the caller wrote it (before translation).
    static void SetStatementLog(std::function<void(const QString&)> log);

    // Hears of the rows this connection wrote: once their transaction has
    // committed, or after a statement outside one has run; never of what was
    // rolled back. The listener may read and write the database.
    using WriteListener = std::function<void(Connection&, std::vector<RowWrite>)>;
    void SetWriteListener(WriteListener listener);

private:
    friend class Transaction;
    friend class QueryCache;
    friend class ResultsNotKept;
    friend struct WriteWatch;
    struct CachedResult {
        std::shared_ptr<const Recordset::Header> header;
        std::shared_ptr<const Recordset::Rows> rows;
        qsizetype bytes = 0;
        bool readAgain = false; // asked for since it was kept, or since the last KeepOnlyReadAgain
    };
    void forgetCachedResults();
    void keepOnlyReadAgain();
    void dropTransaction();
    // SQLite statements run straight on the driver's handle, each prepared
    // once and kept for the next run with other values.
    qint64 executeSqlite(const QString& sql, RecordsetPtr* rows, const QVariantList& values,
                         std::shared_ptr<const Recordset::Header>* header, bool keep);
    void finalizeStatements();
    qint64 executeStatement(const QString& jetSql, RecordsetPtr* rows, const QVariantList& values);
    // The rows written (platform/rowwrites.cpp): kept as SQLite tells them,
    // handed to the listener when they are in the database, or forgotten.
    void watchWrites();
    void noteStatementWrote(const QString& sql, qint64 affected, std::size_t rowsBefore);
    void writesDone();
    void writesUndone() { written_.clear(); }
    std::vector<RowWrite> written_;
    WriteListener writeListener_;
    bool tellingWrites_ = false;

    QString name_;
    QString connectionString_;
    QString databaseName_;
    QString lastError_;
    OpenProblem openProblem_;
    qint64 lastInsertId_ = 0;
    Access access_ = Access::ReadWrite;
    // The transaction the guards on this connection share.
    int txDepth_ = 0;
    bool txFailed_ = false;
    quint64 txSerial_ = 0;
    bool holdsBoxes_ = false; // its transaction holds back boxes (platform/prompter.h)
    // The results a QueryCache keeps, by statement and bound values.
    quint64 changes_ = 0;
    int cacheScopes_ = 0;
    int notKeptScopes_ = 0;
    QHash<QString, CachedResult> cached_;
    qsizetype cachedBytes_ = 0;
    // The handle of an SQLite database (null for other drivers) and the
    // statements prepared on it, by their text.
    struct KeptStatement {
        ::sqlite3_stmt* stmt = nullptr;
        std::shared_ptr<const Recordset::Header> header; // its columns, once it has run
        int reprepared = 0; // how often SQLite had prepared it anew when its columns were read
    };
    ::sqlite3* sqlite_ = nullptr;
    QHash<QString, KeptStatement> statements_;
};
using ConnectionPtr = std::shared_ptr<Connection>;

// While it lives, a query that reads and was run before on the connection
// returns the rows it returned then, without asking the database again: a run
// that builds thousands of pages looks the same rows up again and again. Any
// statement that does not read, and any transaction, forgets every kept
// result, so the connection's own writes are always seen; writes of other
// programs are seen once the scope ends. Scopes nest.
class QueryCache {
public:
    explicit QueryCache(Connection* connection);
    ~QueryCache();
    QueryCache(const QueryCache&) = delete;
    QueryCache& operator=(const QueryCache&) = delete;

    // Lets go of the results kept that were not asked for again since they
    // were read (or since the last call): a part of a run that is done
    // leaves the rows that others look up again, not those it read once.
    void KeepOnlyReadAgain();

private:
    Connection* conn_;
};

// While it lives, what the connection reads is not added to the results a
// QueryCache keeps (those kept before still serve): for a step that reads
// whole tables once, whose rows would only crowd out what the rest of the run
// looks up again.
class ResultsNotKept {
public:
    explicit ResultsNotKept(Connection* connection);
    ~ResultsNotKept();
    ResultsNotKept(const ResultsNotKept&) = delete;
    ResultsNotKept& operator=(const ResultsNotKept&) = delete;

private:
    Connection* conn_;
};

// Runs the writes made while it lives as one transaction:
//
//     platform::Transaction tx(conn);
//     conn.Execute(...);
//     conn.Execute(...);
//     tx.Commit();
//
// Leaving the scope without Commit() (an early return, an exception) rolls
// everything back. Guards nest: the first guard on a connection begins the
// transaction and only that outermost guard commits or rolls back; a guard
// made while another is active joins it, and its Commit() only says that its
// part succeeded. An inner guard that leaves without Commit() fails the whole
// transaction: the outer Commit() then rolls back and throws. Commit() throws
// DbError when the changes were not saved (the database refused the commit, a
// part failed, the connection was closed meanwhile), and when the guard has
// already ended. Guards end in the reverse order of their making, and the
// connection outlives them.
class Transaction {
public:
    explicit Transaction(Connection& connection); // throws DbError
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    bool sameTransaction() const;

    Connection& conn_;
    quint64 serial_ = 0;
    bool outermost_ = false;
    bool active_ = true;
};

} // namespace platform
