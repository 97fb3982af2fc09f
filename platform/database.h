#pragma once
// The database driver as the system uses it: one connection, row sets that are
// buffered snapshots, statements in the Jet dialect translated for SQLite.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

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

// Rewrites what SQLite does not take of a Jet statement: #date# literals become
// 'yyyy-mm-dd hh:nn:ss' texts, DISTINCTROW becomes DISTINCT and "SELECT TOP n"
// becomes a LIMIT. Text between apostrophes, double quotes or brackets is left alone.
QString TranslateJet(const QString& jet);

// A read-only, fully buffered snapshot of a query's result.
class Recordset {
public:
    Recordset() = default;
    Recordset(QStringList names, std::vector<std::vector<QVariant>> rows);

    bool IsOpen() const { return open_; }
    bool Eof() const { return !open_ || pos_ >= rows_.size(); }
    bool Bof() const { return !open_ || rows_.empty(); }
    int RecordCount() const { return open_ ? static_cast<int>(rows_.size()) : 0; }
    void MoveNext();
    void MoveFirst();
    void Close();

    int FieldCount() const { return names_.size(); }
    QString FieldName(int i) const { return names_.value(i); }
    // Index of a column, matched without regard to case; -1 when absent.
    int FieldIndex(const QString& name) const;
    // The current row's value; throws DbError at the end or for an unknown column.
    QVariant Value(const QString& name) const;
    QVariant Value(int index) const;

private:
    QStringList names_;
    std::vector<std::vector<QVariant>> rows_;
    std::size_t pos_ = 0;
    bool open_ = false;
};
using RecordsetPtr = std::shared_ptr<Recordset>;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database named by an ODBC-style connection string:
    // "DSN=name" (resolved through the ODBC data sources), "DBQ=path" or
    // "Database=path", or a bare file path. An SQLite file must exist and be a
    // VORN database; nothing is created. Throws DbError on failure.
    void Open(const QString& connectionString, const QString& password);
    void Close();
    bool IsOpen() const;

    QString ConnectionString() const { return connectionString_; }
    // The path of the open database file (or the ODBC database name).
    QString DefaultDatabase() const { return databaseName_; }

    void ErrorsClear() { lastError_.clear(); }
    QString LastError() const { return lastError_; }

    // Runs a query and returns its snapshot. Throws DbError.
    RecordsetPtr OpenRecordset(const QString& jetSql);
    // Runs one statement; returns the rows affected. A statement that returns
    // rows fills `rows` when given. Throws DbError.
    qint64 Execute(const QString& jetSql, RecordsetPtr* rows = nullptr);
    // The key the engine gave the last row inserted on this connection.
    qint64 LastInsertId() const { return lastInsertId_; }

    // Every statement is reported here as the caller wrote it (before translation).
    static void SetStatementLog(std::function<void(const QString&)> log);

private:
    QString name_;
    QString connectionString_;
    QString databaseName_;
    QString lastError_;
    qint64 lastInsertId_ = 0;
};
using ConnectionPtr = std::shared_ptr<Connection>;

} // namespace platform
