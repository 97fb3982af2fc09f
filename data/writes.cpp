/*
 * Turns the row writes a connection reports, whose values come by position, into RowWritten
 * records with values by column name, and hands each batch to the one registered listener. Column
 * names are read from the database once per table and kept for later batches.
 */
#include "data/writes.h"

#include "platform/database.h"

#include <algorithm>

namespace dba {

namespace {

// Kept inside a function so that it exists before its first use, even during static initialisation
// elsewhere.
WriteListener& listener()
{
    static WriteListener l;
    return l;
}

// The names of a table's columns in their order, read from the database:
// the rows of any table are told by column position.
QStringList columnsOf(platform::Connection& c, const QString& table, std::size_t count)
{
    static QHash<QString, QStringList> known;
    auto it = known.find(table);
    // A differing count means the table's columns have changed since they were read, so they are
    // read again.
    if (it != known.end() && std::size_t(it->size()) == count)
        return *it;
    QStringList names;
    try {
        const platform::RecordsetPtr rs =
            c.OpenRecordset(QStringLiteral("SELECT [name] FROM pragma_table_info(?) ORDER BY [cid]"), {table});
        for (; rs && !rs->Eof(); rs->MoveNext())
            names << rs->Value(0).toString();
    } catch (const platform::DbError&) {
        // Nothing is cached on failure, so the next write tries again.
        return {};
    }
    known.insert(table, names);
    return names;
}

QHash<QString, QVariant> byName(const QStringList& names, const std::vector<QVariant>& values)
{
    QHash<QString, QVariant> row;
    // Names that don't match the values one for one would label them wrongly, so the row stays
    // empty.
    if (std::size_t(names.size()) != values.size())
        return row;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!values[i].isNull())
            row.insert(names[qsizetype(i)], values[i]);
    return row;
}

} // namespace

QVariantList RowWritten::values(const QString& column) const
{
    QVariantList found;
    // Before 3 and after 5 gives [3, 5]; 3 and 3 gives [3].
    for (const QHash<QString, QVariant>* row : {&before, &after})
        if (const auto it = row->constFind(column); it != row->constEnd() && !found.contains(*it))
            found << *it;
    return found;
}

void SetWriteListener(WriteListener l)
{
    listener() = std::move(l);
}

void ListenToWrites(platform::Connection& connection)
{
    connection.SetWriteListener([](platform::Connection& c, std::vector<platform::RowWrite> rows) {
        // Looked up at each batch, so a listener set or replaced later still takes effect.
        if (!listener())
            return;
        std::vector<RowWritten> told;
        told.reserve(rows.size());
        for (platform::RowWrite& w : rows) {
            RowWritten r;
            // The cast relies on both enums numbering their kinds alike.
            r.kind = RowWritten::Kind(w.kind);
            r.table = w.table;
            r.key = w.key;
            if (!w.before.empty() || !w.after.empty()) {
                // One side may be empty, so the longer one gives the column count.
                const QStringList names = columnsOf(c, w.table, std::max(w.before.size(), w.after.size()));
                r.before = byName(names, w.before);
                r.after = byName(names, w.after);
            }
            told.push_back(std::move(r));
        }
        listener()(told);
    });
}

} // namespace dba
