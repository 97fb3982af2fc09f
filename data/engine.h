#pragma once
// The one engine behind every table and saved-query accessor. A record type is
// a plain struct; its table is a list of columns (name and member), and every
// Get/Open/Fetch/Update/Delete/Insert text is built here from that list.
#include "data/dba.h"
#include "data/shown.h"
#include "data/transaction.h"

// Lets data/accessors.cpp tell that the family headers were read before it.
#define DBA_ENGINE_READ

#include <QCryptographicHash>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace dba {

template <class R>
using FieldPtr = std::variant<qint32 R::*, qint16 R::*, float R::*, bool R::*, QString R::*,
                              QDateTime R::*>;

template <class R>
struct Column {
    QString name;      // as the database spells it, without brackets
    FieldPtr<R> field;
};

enum class Keying {
    Common, // [ID] autonumber, [New Record], [UserID] first; Insert takes a new-record flag
    Plain   // keyed otherwise: Update and Insert write every column, Insert returns True
};

template <class R>
struct Table {
    QString name;                 // table or saved query, without brackets
    std::vector<Column<R>> columns;
    Keying keying = Keying::Common;
    int key = 0;                  // the column that empty criteria select by
    // The condition of an Update with empty criteria, where it is not the key alone.
    std::function<QString(const R&)> updateKey = {};
    // The order of an Open that asks for none, for saved queries whose readers
    // depend on their row order (SQLite keeps no order of a view).
    QString defaultOrder = {};
    // Besides [ID] and the key, the columns `updateKey` names a row by: read
    // exactly, never rounded.
    std::vector<QString> keyColumns = {};
    // The columns a save sets itself (its approval, revision, who and when),
    // never a user's typing: a window never keeps them as shown, so a save
    // judges them against the row as it reads it inside its transaction.
    std::vector<QString> setBySave = {};
};

// The login name that Insert stamps into [UserID].
QString InsertUserName();

namespace detail {

template <class R>
QString literal(const R& rec, const FieldPtr<R>& f)
{
    return std::visit(
        [&rec](auto member) -> QString {
            using T = std::decay_t<decltype(rec.*member)>;
            const T& v = rec.*member;
            if constexpr (std::is_same_v<T, QString>)
                return QLatin1Char('\'') + SQLQuote(v) + QLatin1Char('\'');
            else if constexpr (std::is_same_v<T, bool>)
                return JetBool(v);
            else if constexpr (std::is_same_v<T, float>)
                return JetSingle(v);
            else if constexpr (std::is_same_v<T, QDateTime>)
                return QLatin1Char('#') + JetDate(v) + QLatin1Char('#');
            else
                return QString::number(v);
        },
        f);
}

// How a whole-number column is read: `Key` never NULL, `Exact` NULL as 0;
// neither rounds a fraction.
enum class Whole { Rounded, Exact, Key };

template <class R>
void readField(R& rec, const Column<R>& c, const QVariant& v, Whole whole = Whole::Rounded)
{
    std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(rec.*member)>;
            if constexpr (std::is_same_v<T, QString>)
                rec.*member = NullToStr(v);
            else if constexpr (std::is_same_v<T, bool>)
                rec.*member = ToBoolean(v, c.name);
            else if constexpr (std::is_same_v<T, float>)
                rec.*member = ToSingle(v, c.name);
            else if constexpr (std::is_same_v<T, QDateTime>)
                rec.*member = ToDateTime(v, c.name);
            else if constexpr (std::is_same_v<T, qint16>)
                rec.*member = ToInteger(v, c.name);
            else
                rec.*member = whole == Whole::Key     ? ToKey(v, c.name)
                              : whole == Whole::Exact ? ToExactLong(v, c.name)
                                                      : ToLong(v, c.name);
        },
        c.field);
}

// Reads every column of the current row, in column order; a failure leaves
// the columns before it read.
template <class R>
void readRow(R& rec, const Table<R>& t, const platform::Recordset& rs)
{
    // The [ID] names the row's pages, of a table or of a view that reads
    // one: a row whose [ID] cannot be read is none.
    const Column<R>& keyColumn = t.columns[std::size_t(t.key)];
    const bool idKey = keyColumn.name == QLatin1String("ID");
    for (const Column<R>& c : t.columns) {
        // A row's number, and what a write names the row by, is read as it
        // is stored: 2.5 read as 2 would name another row.
        const bool exact = c.name == QLatin1String("ID")
                           || std::find(t.keyColumns.begin(), t.keyColumns.end(), c.name) != t.keyColumns.end();
        const Whole whole = idKey && &c == &keyColumn ? Whole::Key : exact ? Whole::Exact : Whole::Rounded;
        try {
            readField(rec, c, rs.Value(c.name), whole);
        } catch (const platform::DbError& e) {
            // The row is named, so that whoever reads the message can mend it.
            const QVariant key = rs.Value(keyColumn.name);
            const QString text = e.description()
                                 + QStringLiteral(" (table [%1], row with [%2] %3)")
                                       .arg(t.name, keyColumn.name, key.isNull() ? QStringLiteral("NULL") : key.toString());
            if (whole == Whole::Key)
                throw UnreadableKey(text + KeyNotExactText);
            if (whole == Whole::Exact)
                throw KeyNotExact(text + KeyNotExactText);
            throw platform::DbError(text);
        }
    }
}

template <class R>
QString keyCondition(const Table<R>& t, const R& rec)
{
    const Column<R>& c = t.columns[std::size_t(t.key)];
    return QLatin1Char('[') + c.name + QLatin1String("] = ") + literal(rec, c.field);
}

// The condition an Update with empty criteria selects its row by.
template <class R>
QString updateCondition(const Table<R>& t, const R& rec)
{
    return t.updateKey ? t.updateKey(rec) : keyCondition(t, rec);
}

// A value as a user reads it, for the question of whose value to keep.
template <class R>
QString plainValue(const R& rec, const FieldPtr<R>& f)
{
    return std::visit(
        [&rec](auto member) -> QString {
            using T = std::decay_t<decltype(rec.*member)>;
            const T& v = rec.*member;
            if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("Yes") : QStringLiteral("No");
            else if constexpr (std::is_same_v<T, float>)
                return QString::number(double(v));
            else if constexpr (std::is_same_v<T, QDateTime>)
                return v.time() == QTime(0, 0) ? v.date().toString(Qt::ISODate)
                                               : v.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            else
                return QString::number(v);
        },
        f);
}

inline QString keyLiteral(qint32 key) { return QString::number(key); }
inline QString keyLiteral(const QString& key) { return QLatin1Char('\'') + SQLQuote(key) + QLatin1Char('\''); }

inline platform::Connection& connection()
{
    if (!DBAConnection)
        throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *DBAConnection;
}

// A row read inside a save whose key could not be read exactly fails that
// save: whatever the save writes next would go by a key the row does not
// have. Outside a transaction nothing is written by the read.
inline void failCallersTransaction()
{
    if (!DBAConnection || !DBAConnection->InTransaction())
        return;
    try {
        // Joins the caller's transaction and leaves without Commit().
        platform::Transaction spoilt(*DBAConnection);
    } catch (const platform::DbError&) {
    }
}

// The rows a write meant for one row touched, and their shared condition,
// told in the user's words.
inline QString notOneRowText(const QString& sql, qint64 rows)
{
    if (rows == 0)
        return QString(RowGoneText);
    const qsizetype open = sql.indexOf(QLatin1Char('['));
    const qsizetype close = open < 0 ? -1 : sql.indexOf(QLatin1Char(']'), open);
    const qsizetype where = sql.lastIndexOf(QLatin1String(" WHERE "));
    if (close < 0 || where < 0)
        return QString(RowNotOneText).arg(rows);
    return QString(RowsShareKeyText).arg(QString::number(rows), sql.mid(open + 1, close - open - 1), sql.mid(where + 7));
}

// Runs a write meant for one row on `c`; throws, telling nothing, when it
// touched none (the row was deleted meanwhile) or several (its key was not
// its own).
inline void requireOneRow(platform::Connection& c, const QString& sql)
{
    if (const qint64 rows = c.Execute(sql); rows != 1)
        throw platform::DbError(notOneRowText(sql, rows));
}

// Runs a write meant for one row, in the caller's transaction where there
// is one: 1 when it touched that row, else 0 after one message, the write
// undone.
inline qint32 executeOneRow(const QString& sql)
{
    try {
        platform::Connection& c = connection();
        c.ErrorsClear();
        // Joins the caller's transaction; leaving it uncommitted undoes the
        // whole save.
        platform::Transaction tx(c);
        requireOneRow(c, sql);
        tx.Commit();
        return 1;
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
        return 0;
    }
}

// The columns that Update and Insert write: all but [ID] for the common family.
template <class R>
std::size_t firstWritten(const Table<R>& t)
{
    return t.keying == Keying::Common ? 1 : 0;
}

} // namespace detail

template <class R>
bool Get(const Table<R>& t, R& rec, const QString& criteria)
{
    try {
        const QString sql = QStringLiteral("SELECT * FROM [") + t.name + QStringLiteral("] ")
                            + QStringLiteral("WHERE ")
                            + (criteria.isEmpty() ? detail::keyCondition(t, rec) + QLatin1Char(';')
                                                  : criteria);
        const RecordsetPtr rs = detail::connection().OpenRecordset(sql);
        if (rs->Eof())
            return false;
        detail::readRow(rec, t, *rs);
        return true;
    } catch (const KeyNotExact& e) {
        ShowDbError(e.description());
        detail::failCallersTransaction();
        return false;
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
        return false;
    }
}

// `values` are bound to the "?" of the criteria, in order.
template <class R>
qint32 Open(const Table<R>& t, RecordsetPtr& rs, const QString& columns, const QString& criteria,
            const QString& order, const QVariantList& values = {})
{
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM [") + t.name
                  + QLatin1Char(']');
    if (!criteria.isEmpty())
        sql += QStringLiteral(" WHERE ") + criteria;
    const QString& sortBy = order.isEmpty() ? t.defaultOrder : order;
    if (!sortBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + sortBy;
    rs = std::make_shared<platform::Recordset>();
    try {
        rs = detail::connection().OpenRecordset(sql, values);
        return rs->Eof() ? 0 : rs->RecordCount();
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
        return 0;
    }
}

template <class R>
R Fetch(const Table<R>& t, const RecordsetPtr& rs)
{
    R rec{};
    try {
        if (!rs)
            throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        detail::readRow(rec, t, *rs);
    } catch (const UnreadableKey& e) {
        ShowDbError(e.description());
        detail::failCallersTransaction();
        if (FetchStopsAtUnreadableKey)
            throw;
    } catch (const KeyNotExact& e) {
        ShowDbError(e.description());
        detail::failCallersTransaction();
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
    }
    return rec;
}

template <class R>
QString UpdateText(const Table<R>& t, const R& rec, const QString& criteria)
{
    QString sql = QStringLiteral("UPDATE [") + t.name + QStringLiteral("] SET ");
    for (std::size_t i = detail::firstWritten(t); i < t.columns.size(); ++i) {
        if (i > detail::firstWritten(t))
            sql += QStringLiteral(", ");
        sql += QLatin1Char('[') + t.columns[i].name + QStringLiteral("] = ")
               + detail::literal(rec, t.columns[i].field);
    }
    sql += QStringLiteral(" WHERE ");
    if (!criteria.isEmpty())
        sql += criteria;
    else
        sql += t.updateKey ? t.updateKey(rec) : detail::keyCondition(t, rec);
    return sql;
}

template <class R>
qint32 Update(const Table<R>& t, const R& rec, const QString& criteria)
{
    try {
        platform::Connection& c = detail::connection();
        c.ErrorsClear();
        const qint64 n = c.Execute(UpdateText(t, rec, criteria));
        return n > 0 ? qint32(n) : 0;
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
        return 0;
    }
}

namespace detail {
// A column's stored form as a text box gives it back: a multi-line box
// returns its lines joined by "\n" whatever the row holds ("\r\n"), so a
// difference in line breaks alone is not one the user made.
inline QString asShown(QString literal)
{
    literal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    literal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return literal;
}
} // namespace detail

// The UPDATE of only the columns in which `after` differs from `before`, the
// row as it was read; empty when none differs. What an editor did not change
// stays as stored: a Null, a time of day or a number the record type cannot
// hold exactly is not rewritten.
//
// Where a window shows the row (KeepShown), its columns are judged against
// what the window showed and against the row as it is now, read here by its
// key: a column the user left as shown is not written, so another writer's
// value stays; one that both changed is written only when the user, asked,
// keeps their own value. Throws when the row is gone (RowGoneText) or the
// user cancelled the question (SaveCancelledText); nothing is written then.
// Within WriteInOneTransaction the question is not asked here but thrown
// (shown::QuestionFirst), to be asked once the database is free again.
template <class R>
QString UpdateChangedText(const Table<R>& t, const R& before, const R& after)
{
    const QString where = detail::updateCondition(t, before);
    shown::Entry* shownRow = shown::Find(t.name, where);
    R now = before;
    if (shownRow) {
        const RecordsetPtr rs = detail::connection().OpenRecordset(QStringLiteral("SELECT * FROM [") + t.name
                                                                   + QStringLiteral("] WHERE ") + where);
        if (rs->Eof())
            throw platform::DbError(QString(RowGoneText));
        detail::readRow(now, t, *rs);
    }
    QString set;
    for (std::size_t i = detail::firstWritten(t); i < t.columns.size(); ++i) {
        const Column<R>& c = t.columns[i];
        const QString value = detail::literal(after, c.field);
        const QString valueShown = detail::asShown(value);
        const auto seen = shownRow ? shownRow->values.constFind(c.name) : QHash<QString, QString>::const_iterator();
        if (!shownRow || seen == shownRow->values.constEnd()) {
            if (valueShown == detail::asShown(detail::literal(before, c.field)))
                continue;
        } else {
            const QString current = detail::literal(now, c.field);
            if (valueShown == detail::asShown(*seen) || valueShown == detail::asShown(current))
                continue;
            if (detail::asShown(current) != detail::asShown(*seen)) {
                const QString asked = current + QLatin1Char('|') + value;
                const auto answer = shownRow->kept.constFind(c.name);
                bool mine = false;
                if (answer != shownRow->kept.constEnd() && answer->first == asked) {
                    mine = answer->second;
                } else {
                    if (shown::QuestionsDeferred())
                        throw shown::QuestionFirst{t.name,
                                                   where,
                                                   c.name,
                                                   asked,
                                                   detail::plainValue(now, c.field),
                                                   detail::plainValue(after, c.field)};
                    const Whose whose = AskWhoseValue(shownRow, c.name, detail::plainValue(now, c.field),
                                                      detail::plainValue(after, c.field));
                    if (whose == Whose::Cancel)
                        throw platform::DbError(QString(SaveCancelledText));
                    mine = whose == Whose::Mine;
                    shownRow->kept.insert(c.name, {asked, mine});
                }
                if (!mine)
                    continue;
            }
        }
        if (!set.isEmpty())
            set += QStringLiteral(", ");
        set += QLatin1Char('[') + c.name + QStringLiteral("] = ") + value;
    }
    if (set.isEmpty())
        return set;
    return QStringLiteral("UPDATE [") + t.name + QStringLiteral("] SET ") + set + QStringLiteral(" WHERE ") + where;
}

// After a save of `after` over the row `before` names has committed, what
// its window shows is what it saved: the window's next save judges the
// user's changes from there. Nothing while a transaction is open, which may
// yet be undone.
template <class R>
void SavedAsShown(const Table<R>& t, const R& before, const R& after)
{
    if (!DBAConnection || DBAConnection->InTransaction())
        return;
    shown::Entry* shownRow = shown::Find(t.name, detail::updateCondition(t, before));
    if (!shownRow)
        return;
    for (const Column<R>& c : t.columns)
        if (const auto it = shownRow->values.find(c.name); it != shownRow->values.end())
            *it = detail::literal(after, c.field);
}

// Runs UpdateChangedText on the one row that `before` names: 1 when that row
// took the changes or nothing differs (the row is as the caller wants it), 0
// after one message. A key that matched no row (the row was deleted
// meanwhile) or more than one writes nothing: every editor's save passes
// here, so none can change a row its window did not show.
template <class R>
void WriteChanged(platform::Connection& c, const Table<R>& t, const R& before, const R& after);

template <class R>
qint32 UpdateChanged(const Table<R>& t, const R& before, const R& after)
{
    // A row a window shows, written outside any transaction, is judged and
    // written in one: a question is asked with the database free, and a
    // column changed again while it was shown is asked again.
    if (DBAConnection && !DBAConnection->InTransaction() && shown::Find(t.name, detail::updateCondition(t, before))) {
        const QString error =
            WriteInOneTransaction([&](platform::Connection& c) { WriteChanged(c, t, before, after); });
        if (!error.isEmpty()) {
            ShowDbError(error);
            return 0;
        }
        SavedAsShown(t, before, after);
        return 1;
    }
    QString sql;
    try {
        sql = UpdateChangedText(t, before, after);
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
        return 0;
    }
    if (!sql.isEmpty() && detail::executeOneRow(sql) != 1)
        return 0;
    SavedAsShown(t, before, after);
    return 1;
}

// UpdateChanged within a save's own transaction, whose caller tells a
// failure once: writes the changed columns of the one row `before` names,
// and throws, telling nothing, when its key names no row or several.
template <class R>
void WriteChanged(platform::Connection& c, const Table<R>& t, const R& before, const R& after)
{
    const QString sql = UpdateChangedText(t, before, after);
    if (!sql.isEmpty())
        detail::requireOneRow(c, sql);
}

namespace detail {
// Whether a window shows the column as the user's: every column but the key,
// the bookkeeping every save stamps ([New Record], [UserID]) and the columns
// the table's saves set themselves.
template <class R>
bool userColumn(const Table<R>& t, const Column<R>& c)
{
    return &c != &t.columns[std::size_t(t.key)] && c.name != QLatin1String("New Record")
           && c.name != QLatin1String("UserID")
           && std::find(t.setBySave.begin(), t.setBySave.end(), c.name) == t.setBySave.end();
}

// A list of column names that is not the table's: a window that kept it
// would judge an unlisted column two ways and lose another user's change.
template <class R>
void requireColumns(const Table<R>& t, const QStringList& names)
{
    for (const QString& name : names)
        if (std::none_of(t.columns.begin(), t.columns.end(),
                         [&name](const Column<R>& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; }))
            throw std::invalid_argument(QStringLiteral("[%1] has no column [%2].").arg(t.name, name).toStdString());
}
} // namespace detail

// Keeps what an editor window shows of `rec` for as long as the result
// lives: the columns `fields` names, or every column that is the user's
// (detail::userColumn). Throws std::invalid_argument for a name that is no
// column of the table.
template <class R>
ShownRow KeepShown(const Table<R>& t, const R& rec, const QStringList& fields = {})
{
    detail::requireColumns(t, fields);
    shown::Entry e{t.name, detail::updateCondition(t, rec), {}, {}};
    for (std::size_t i = detail::firstWritten(t); i < t.columns.size(); ++i) {
        const Column<R>& c = t.columns[i];
        const bool kept = fields.isEmpty() ? detail::userColumn(t, c) : fields.contains(c.name, Qt::CaseInsensitive);
        if (kept)
            e.values.insert(c.name, detail::literal(rec, c.field));
    }
    return ShownRow(std::move(e));
}

// The user's columns of a row (detail::userColumn) in one value: equal for
// two rows whose content is the same, whatever their bookkeeping.
template <class R>
QByteArray ContentDigest(const Table<R>& t, const R& rec)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const Column<R>& c : t.columns)
        if (detail::userColumn(t, c)) {
            hash.addData(detail::asShown(detail::literal(rec, c.field)).toUtf8());
            hash.addData(QByteArrayView("\0", 1));
        }
    return hash.result();
}

// Reads, inside a save's transaction, the row `keyed` names as it is now.
// Throws RowGoneText when it is gone, telling nothing: the caller's
// transaction rolls back and its caller tells the failure once.
template <class R>
R ReadToWrite(platform::Connection& c, const Table<R>& t, const R& keyed)
{
    const RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT * FROM [") + t.name + QStringLiteral("] WHERE ")
                                            + detail::updateCondition(t, keyed));
    if (rs->Eof())
        throw platform::DbError(QString(RowGoneText));
    R now = keyed;
    detail::readRow(now, t, *rs);
    return now;
}

// Reads the row a save is about to change, by its key: False after one
// message when it could not be read or is gone (deleted meanwhile).
template <class R>
bool GetToChange(const Table<R>& t, R& rec)
{
    const quint64 shown = DbMessagesShown();
    if (Get(t, rec, QString()))
        return true;
    if (DbMessagesShown() == shown)
        ShowDbError(QString(RowGoneText));
    return false;
}

// Deletes the one row whose key is `key`: 1 when it went, else 0 after one
// message (the row was gone already, or the key named more than one and
// nothing was deleted).
template <class R, class K>
qint32 DeleteOne(const Table<R>& t, const K& key)
{
    return detail::executeOneRow(QStringLiteral("DELETE FROM [") + t.name + QStringLiteral("] WHERE [")
                                 + t.columns[std::size_t(t.key)].name + QStringLiteral("] = ")
                                 + detail::keyLiteral(key));
}

template <class R, class K>
qint32 Delete(const Table<R>& t, const K& key, const QString& criteria)
{
    try {
        platform::Connection& c = detail::connection();
        c.ErrorsClear();
        QString sql = QStringLiteral("DELETE FROM [") + t.name + QStringLiteral("] WHERE ");
        if (!criteria.isEmpty())
            sql += criteria;
        else
            sql += QLatin1Char('[') + t.columns[std::size_t(t.key)].name + QStringLiteral("] = ")
                   + detail::keyLiteral(key);
        const qint64 n = c.Execute(sql);
        return n > 0 ? qint32(n) : 0;
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
        return 0;
    }
}

template <class R>
QString InsertText(const Table<R>& t, const R& rec, bool newRecord)
{
    const std::size_t first = detail::firstWritten(t);
    QString cols;
    QString values;
    for (std::size_t i = first; i < t.columns.size(); ++i) {
        if (i > first) {
            cols += QStringLiteral(", ");
            values += QStringLiteral(", ");
        }
        cols += QLatin1Char('[') + t.columns[i].name + QLatin1Char(']');
        if (t.keying == Keying::Common && i == 1)
            values += JetBool(newRecord);
        else if (t.keying == Keying::Common && i == 2)
            values += QLatin1Char('\'') + SQLQuote(InsertUserName()) + QLatin1Char('\'');
        else
            values += detail::literal(rec, t.columns[i].field);
    }
    return QStringLiteral("INSERT INTO [") + t.name + QStringLiteral("] (") + cols
           + QStringLiteral(") VALUES (") + values + QLatin1Char(')');
}

// Insert of the common family: the new row's [ID] when the flag is set, else 0.
// The key comes from the engine on this connection, so a stale row flagged
// [New Record] by the same login is never mistaken for the new one.
template <class R>
qint32 Insert(const Table<R>& t, R& rec, bool newRecord)
{
    qint64 newId = 0;
    try {
        platform::Connection& c = detail::connection();
        c.ErrorsClear();
        if (!newRecord) {
            c.Execute(InsertText(t, rec, newRecord));
            return 0;
        }
        // The row and the clearing of its flag go in together: no other
        // program sees the flagged row, and a program killed between the two
        // leaves nothing behind.
        platform::Transaction tx(c);
        c.Execute(InsertText(t, rec, newRecord));
        newId = c.LastInsertId();
        const auto idField = std::get<qint32 R::*>(t.columns[0].field);
        const auto flagField = std::get<bool R::*>(t.columns[1].field);
        rec.*idField = qint32(newId);
        if (newId <= 0 || !Get(t, rec, QString()))
            return 0;
        rec.*flagField = false;
        if (Update(t, rec, QString()) != 1)
            return 0;
        tx.Commit();
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
        return 0;
    }
    return qint32(newId);
}

// Insert of a table keyed otherwise: every column written, True when it ran.
template <class R>
bool InsertPlain(const Table<R>& t, const R& rec)
{
    try {
        platform::Connection& c = detail::connection();
        c.ErrorsClear();
        c.Execute(InsertText(t, rec, false));
        return true;
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
        return false;
    }
}

} // namespace dba

// The named accessors of a family are one-liners over the engine; N is the
// table's name without blanks, N##Table() its column table. A header declares
// them; data/accessors.cpp, which defines DBA_DEFINE_ACCESSORS before it
// includes data/records.h, defines them all once. Kept out of line, the
// engine's templates are instantiated in that one file rather than in every
// file that reads or writes a table, which halves the time most files take to
// compile. A new family's header therefore belongs in data/records.h.
#ifdef DBA_DEFINE_ACCESSORS
#define DBA_ACCESSOR(decl, body) decl body
#else
#define DBA_ACCESSOR(decl, body) decl;
#endif
#define DBA_GET(N) \
    DBA_ACCESSOR(bool Get##N(N##Record& rec, const QString& criteria = QString()), \
                 { return ::dba::Get(N##Table(), rec, criteria); })
#define DBA_OPEN(N) \
    DBA_ACCESSOR(qint32 Open##N(::dba::RecordsetPtr& rs, const QString& columns, \
                                const QString& criteria = QString(), \
                                const QString& order = QString()), \
                 { return ::dba::Open(N##Table(), rs, columns, criteria, order); }) \
    DBA_ACCESSOR(N##Record Fetch##N(const ::dba::RecordsetPtr& rs), \
                 { return ::dba::Fetch(N##Table(), rs); })
#define DBA_UPDATE(N) \
    DBA_ACCESSOR(qint32 Update##N(const N##Record& rec, const QString& criteria = QString()), \
                 { return ::dba::Update(N##Table(), rec, criteria); })
#define DBA_DELETE(N, KeyType) \
    DBA_ACCESSOR(qint32 Delete##N(const KeyType& key, const QString& criteria = QString()), \
                 { return ::dba::Delete(N##Table(), key, criteria); })
#define DBA_INSERT(N) \
    DBA_ACCESSOR(qint32 Insert##N(N##Record& rec, bool newRecord), \
                 { return ::dba::Insert(N##Table(), rec, newRecord); })
#define DBA_INSERT_PLAIN(N) \
    DBA_ACCESSOR(bool Insert##N(const N##Record& rec), \
                 { return ::dba::InsertPlain(N##Table(), rec); })
// The six accessors of a table with the common columns.
#define DBA_COMMON_FAMILY(N) \
    DBA_GET(N) DBA_OPEN(N) DBA_UPDATE(N) DBA_DELETE(N, qint32) DBA_INSERT(N)
// Open and Fetch of a saved query.
#define DBA_QUERY(N) DBA_OPEN(N)
