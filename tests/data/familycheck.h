#pragma once
// Checks that hold for every accessor family: its column table matches the
// template's table or view, and every column survives Insert, Get and Update.
#include "data/engine.h"
#include "testsupport.h"

#include <QStringList>
#include <QTest>

namespace familycheck {

using namespace dba;

// The template's column names of a table or view, in order, and their types.
inline QStringList schemaColumns(const testsupport::TemplateCopy& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info('%1')")
                         .arg(name))
        .split(QLatin1Char('|'));
}

inline QStringList schemaTypes(const testsupport::TemplateCopy& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT group_concat(type, '|') FROM pragma_table_info('%1')")
                         .arg(name))
        .split(QLatin1Char('|'));
}

template <class R>
QStringList columnNames(const Table<R>& t)
{
    QStringList out;
    for (const auto& c : t.columns)
        out << c.name;
    return out;
}

// The SQLite type that each record field type is stored as.
template <class R>
QStringList storageTypes(const Table<R>& t)
{
    QStringList out;
    for (const auto& c : t.columns)
        out << std::visit(
            [](auto m) -> QString {
                using T = std::decay_t<decltype(std::declval<R>().*m)>;
                if constexpr (std::is_same_v<T, float>)
                    return QStringLiteral("REAL");
                else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QDateTime>)
                    return QStringLiteral("TEXT");
                else
                    return QStringLiteral("INTEGER");
            },
            c.field);
    return out;
}

// Gives every column from `first` on a value of its own that the layer must
// quote or convert: apostrophes, quotes, brackets, a date literal, a semicolon
// and a comment sign in texts, dates after 2030, Longs
// beyond 16 bits, fractional Singles, Booleans alternating.
template <class R>
void fillDistinct(const Table<R>& t, R& rec, int seed, std::size_t first)
{
    for (std::size_t i = first; i < t.columns.size(); ++i) {
        const int n = int(i);
        std::visit(
            [&](auto m) {
                using T = std::decay_t<decltype(rec.*m)>;
                if constexpr (std::is_same_v<T, QString>)
                    rec.*m = QStringLiteral("%1 it's \"%2\" [x] #01/02/2003#;\r\n-- line")
                                 .arg(t.columns[i].name)
                                 .arg(seed);
                else if constexpr (std::is_same_v<T, bool>)
                    rec.*m = (n + seed) % 2 == 0;
                else if constexpr (std::is_same_v<T, float>)
                    rec.*m = 1.5f * float(n + 1) + float(seed);
                else if constexpr (std::is_same_v<T, QDateTime>)
                    rec.*m = MakeDateTime(2030 + seed, n % 12 + 1, n % 28 + 1, n % 24, n, seed);
                else if constexpr (std::is_same_v<T, qint16>)
                    rec.*m = qint16(100 * n + seed);
                else
                    rec.*m = 100000 + 1000 * n + seed;
            },
            t.columns[i].field);
    }
}

// Compares the columns from `first` on; names the first column that differs.
template <class R>
bool sameFrom(const Table<R>& t, const R& a, const R& b, std::size_t first, QString* differs)
{
    for (std::size_t i = first; i < t.columns.size(); ++i) {
        const bool same = std::visit([&](auto m) { return a.*m == b.*m; }, t.columns[i].field);
        if (!same) {
            *differs = t.columns[i].name;
            return false;
        }
    }
    return true;
}

// Insert (flag set), Get, Update and Get again of a family with the common
// columns, every column with its own value.
template <class R>
void commonRoundTrip(const Table<R>& t, qint32 (*insert)(R&, bool), bool (*get)(R&, const QString&),
                     qint32 (*update)(const R&, const QString&))
{
    R rec{};
    fillDistinct(t, rec, 1, 3);
    const qint32 id = insert(rec, true);
    QVERIFY(id > 0);
    R got{};
    got.*std::get<qint32 R::*>(t.columns[0].field) = id;
    QVERIFY(get(got, QString()));
    QString differs;
    QVERIFY2(sameFrom(t, rec, got, 3, &differs), qPrintable(t.name + QStringLiteral(": ") + differs));
    QCOMPARE(got.*std::get<bool R::*>(t.columns[1].field), false);
    QCOMPARE(got.*std::get<QString R::*>(t.columns[2].field), InsertUserName());

    R changed = got;
    fillDistinct(t, changed, 2, 3);
    QCOMPARE(update(changed, QString()), 1);
    R again{};
    again.*std::get<qint32 R::*>(t.columns[0].field) = id;
    QVERIFY(get(again, QString()));
    QVERIFY2(sameFrom(t, changed, again, 3, &differs), qPrintable(t.name + QStringLiteral(": ") + differs));
}

} // namespace familycheck
