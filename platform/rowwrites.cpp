// The rows a connection writes, told once they are in the database. SQLite
// names every row a statement inserts, updates or deletes, with its values
// before and after, whoever wrote the statement; what it does not name (a
// table emptied at once, a driver other than SQLite's) is told by its table.
#include "platform/database.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace platform {

struct WriteWatch {
    // Texts longer than this name no row; they are left out of what is kept.
    static constexpr int LongestKept = 64;

    static QVariant kept(sqlite3_value* v)
    {
        if (!v)
            return {};
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_TEXT:
            if (const unsigned char* utf8 = sqlite3_value_text(v); sqlite3_value_bytes(v) <= LongestKept * 4) {
                const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), sqlite3_value_bytes(v));
                if (text.size() <= LongestKept)
                    return text;
            }
            return {};
        default:
            return {};
        }
    }

    static void preupdate(void* context, sqlite3* db, int op, const char* database, const char* table,
                          sqlite3_int64 oldKey, sqlite3_int64 newKey)
    {
        // The program's tables are in the main database; temporary ones are its own.
        if (std::strcmp(database, "main") != 0)
            return;
        RowWrite w;
        w.kind = op == SQLITE_INSERT ? RowWrite::Insert : op == SQLITE_DELETE ? RowWrite::Delete : RowWrite::Update;
        w.table = QString::fromUtf8(table);
        w.key = op == SQLITE_INSERT ? newKey : oldKey;
        const int columns = sqlite3_preupdate_count(db);
        for (int i = 0; i < columns; ++i) {
            sqlite3_value* v = nullptr;
            if (op != SQLITE_INSERT && sqlite3_preupdate_old(db, i, &v) == SQLITE_OK)
                w.before.push_back(kept(v));
            v = nullptr;
            if (op != SQLITE_DELETE && sqlite3_preupdate_new(db, i, &v) == SQLITE_OK)
                w.after.push_back(kept(v));
        }
        // A row given a new key is told as the row it was and the row it is.
        if (op == SQLITE_UPDATE && oldKey != newKey) {
            RowWrite gone = w;
            gone.kind = RowWrite::Delete;
            gone.after.clear();
            w.kind = RowWrite::Insert;
            w.key = newKey;
            w.before.clear();
            static_cast<Connection*>(context)->written_.push_back(std::move(gone));
        }
        static_cast<Connection*>(context)->written_.push_back(std::move(w));
    }

    // The table a statement that writes names, as it is written.
    static QString tableOf(const QString& sql)
    {
        static const QRegularExpression target(
            QStringLiteral("^\\s*(?:(?:INSERT|REPLACE)(?:\\s+OR\\s+\\w+)?\\s+INTO|UPDATE(?:\\s+OR\\s+\\w+)?|DELETE\\s+FROM)"
                           "\\s+(?:main\\.)?(?:\\[([^\\]]+)\\]|\"([^\"]+)\"|`([^`]+)`|(\\w+))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = target.match(sql);
        if (!m.hasMatch())
            return {};
        for (int i = 1; i <= 4; ++i)
            if (!m.captured(i).isEmpty())
                return m.captured(i);
        return {};
    }
};

void Connection::watchWrites()
{
    if (sqlite_)
        sqlite3_preupdate_hook(sqlite_, &WriteWatch::preupdate, this);
}

void Connection::SetWriteListener(WriteListener listener)
{
    writeListener_ = std::move(listener);
}

void Connection::noteStatementWrote(const QString& sql, qint64 affected, std::size_t rowsBefore)
{
    // SQLite names each row, save those of a table it empties at once.
    if (affected <= 0 || written_.size() > rowsBefore)
        return;
    const QString table = WriteWatch::tableOf(sql);
    if (table.isEmpty())
        return;
    RowWrite w;
    w.table = table;
    const QString word = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    w.kind = word == QLatin1String("DELETE") ? RowWrite::Delete
             : word == QLatin1String("UPDATE") ? RowWrite::Update
                                               : RowWrite::Insert;
    written_.push_back(std::move(w));
}

void Connection::writesDone()
{
    if (written_.empty())
        return;
    std::vector<RowWrite> rows;
    rows.swap(written_);
    if (!writeListener_)
        return;
    const bool telling = std::exchange(tellingWrites_, true);
    try {
        writeListener_(*this, std::move(rows));
    } catch (...) {
        tellingWrites_ = telling;
        throw;
    }
    tellingWrites_ = telling;
}

} // namespace platform
