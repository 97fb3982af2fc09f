#pragma once
// What the program wrote, by table and row, told once it is in the
// database: what depends on the rows (the published site's due pages) hears
// of every save, delete and import here, rather than from each saver.
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace platform {
class Connection;
}

namespace dba {

struct RowWritten {
    enum Kind { Insert, Update, Delete };
    Kind kind = Update;
    QString table;
    // The row's number ([ID] where the table is keyed by it); -1 when only
    // the table is known.
    qint64 key = -1;
    // Short values (numbers, texts that name rows) by column name, as the
    // row was before the write and is after it; empty where there is no such
    // row or it is not known.
    QHash<QString, QVariant> before;
    QHash<QString, QVariant> after;
    // The column's values before and after, each once, leaving out Nulls.
    QVariantList values(const QString& column) const;
};

// The one listener; it hears of the writes of the shared connection.
using WriteListener = std::function<void(const std::vector<RowWritten>&)>;
void SetWriteListener(WriteListener listener);

// Makes a connection tell its writes to the listener (the shared one does
// from its opening).
void ListenToWrites(platform::Connection& connection);

} // namespace dba
