#include "data/references.h"

#include "data/dba.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace dba {

namespace {

// One referring column, towards the rows of one table: `when` limits the
// rows (a column that refers to one table or another by a type letter),
// `row` tells the referring row where [ID] is no key.
struct Reference {
    const char* table;
    const char* column;
    const char* to;
    const char* key;
    const char* when;
    const char* row;
};

constexpr const char* ById = "'[ID] ' || r.[ID]";
constexpr const char* ByResult = "'[Audit ID] ' || r.[Audit ID] || ', [Check List ID] ' || r.[Check List ID]";
constexpr const char* ByFiling = "'[Procedure ID] ' || r.[Procedure ID] || ', [Category ID] ' || r.[Category ID]";

// The flow chart's own references between its steps are the chart's: its
// step that leads nowhere is named with the chart.
constexpr Reference References[] = {
    // An action from an audit carries the audit's number in [Agenda ID].
    {"Actions", "Agenda ID", "Agenda", "ID", "r.[Audit]=0", ById},
    {"Actions", "Agenda ID", "Audit", "ID", "r.[Audit]<>0", ById},
    {"Actions", "Audit Issue ID", "Audit Issues", "ID", nullptr, ById},
    {"Agenda", "Meeting ID", "Meeting", "ID", nullptr, ById},
    {"Attendees", "Meeting ID", "Meeting", "ID", nullptr, ById},
    {"Audit", "QP ID", "Quality Procedures", "ID", nullptr, ById},
    {"Audit Checklist", "Procedure ID", "Quality Procedures", "ID", nullptr, ById},
    {"Audit Issues", "Audit ID", "Audit", "ID", nullptr, ById},
    {"Category Item", "Category ID", "Categories", "Cat ID", nullptr, ByFiling},
    {"Category Item", "Procedure ID", "Quality Procedures", "ID", nullptr, ByFiling},
    {"Check List Completion", "Audit ID", "Audit", "ID", nullptr, ByResult},
    {"Check List Completion", "Check List ID", "Audit Checklist", "ID", nullptr, ByResult},
    {"Flow Chart", "Procedure ID", "Quality Procedures", "ID", nullptr, ById},
    {"Forms", "GroupID", "Groups", "ID", nullptr, ById},
    {"Links", "Procedure ID", "Quality Procedures", "ID", "r.[Source Type]='P'", ById},
    {"Links", "Procedure ID", "Documents", "ID", "r.[Source Type]='D'", ById},
    {"Links", "Related ID", "Quality Procedures", "ID", "r.[Type]='P'", ById},
    {"Links", "Related ID", "Documents", "ID", "r.[Type]='D'", ById},
    {"Links", "Related ID", "Forms", "ID", "r.[Type]='R'", ById},
    {"Links", "Related ID", "Purpose Item", "ID", "r.[Type]='S'", ById},
    {"Meeting", "Previous Meeting", "Meeting", "ID", nullptr, ById},
    {"Ownership", "Procedure ID", "Quality Procedures", "ID", "r.[Type]='P'", ById},
    {"Ownership", "Procedure ID", "Documents", "ID", "r.[Type]='D'", ById},
    {"Ownership", "Procedure ID", "Forms", "ID", "r.[Type]='R'", ById},
    {"Purpose Item", "PurposeID", "Purpose", "ID", nullptr, ById},
};
// Not here: [Training] and [Updates], the history of who was trained on an
// item and how it was amended. It outlives the item by design, no repair
// removes it, and its pages show a deleted item without a link; naming it
// would fail every run after any delete.

// The rows named by each missing key: a few, and how many more.
constexpr qsizetype RowsNamed = 5;

QString bracketed(const char* name) { return QLatin1Char('[') + QLatin1String(name) + QLatin1Char(']'); }

// The rows `sql` reads (a row's key, then the value it is told by) as one
// group a value, in the order the values come: `make` starts a value's
// group, which names its first rows and counts the rest. Throws when the
// rows cannot be read.
template <class Group, class Make>
QList<Group> groupedRows(const QString& sql, const Make& make)
{
    QMap<QString, Group> byValue;
    QStringList order;
    for (const RecordsetPtr rs = DBAConnection->OpenRecordset(sql); !rs->Eof(); rs->MoveNext()) {
        const QString value = rs->Value(1).toString();
        Group& group = byValue[value];
        if (group.table.isEmpty()) {
            group = make(value);
            order << value;
        }
        if (group.rows.size() < RowsNamed)
            group.rows << rs->Value(0).toString();
        else
            ++group.moreRows;
    }
    QList<Group> groups;
    for (const QString& value : std::as_const(order))
        groups << byValue.value(value);
    return groups;
}

} // namespace

QList<ReferringColumn> ReferencesTo(const QString& to)
{
    QList<ReferringColumn> found;
    for (const Reference& ref : References)
        if (to == QLatin1String(ref.to) && QLatin1String(ref.key) == QLatin1String("ID"))
            found << ReferringColumn{QLatin1String(ref.table), QLatin1String(ref.column),
                                     ref.when ? QLatin1String(ref.when) : QString()};
    return found;
}

QList<MissingReference> MissingReferences()
{
    QList<MissingReference> found;
    for (const Reference& ref : References) {
        const QString column = QStringLiteral("r.") + bracketed(ref.column);
        // A zero or an empty text refers to nothing.
        QString sql = QStringLiteral("SELECT %1, %2 FROM %3 AS r WHERE %2 IS NOT NULL AND %2 NOT IN (0, '') AND NOT "
                                     "EXISTS (SELECT 1 FROM %4 AS t WHERE t.%5 = %2)")
                          .arg(QLatin1String(ref.row), column, bracketed(ref.table), bracketed(ref.to),
                               bracketed(ref.key));
        if (ref.when)
            sql += QStringLiteral(" AND ") + QLatin1String(ref.when);
        sql += QStringLiteral(" ORDER BY %1, r.rowid").arg(column);
        try {
            found << groupedRows<MissingReference>(sql, [&ref](const QString& key) {
                return MissingReference{QLatin1String(ref.table), QLatin1String(ref.column), QLatin1String(ref.to),
                                        key, {}, 0};
            });
        } catch (const platform::DbError&) {
            DBAConnection->ErrorsClear();
        }
    }
    return found;
}

QList<UnreachedStep> StepsReachedByNone()
{
    struct Step {
        QString process;
        QList<QString> leads; // NextRef, YesRef, NoRef as read
    };
    QHash<QString, Step> steps;
    QStringList order;
    QStringList queue;
    QSet<QString> charted; // processes with a Start
    try {
        const RecordsetPtr rs = DBAConnection->OpenRecordset(
            QStringLiteral("SELECT [ID], [Start], [NextRef], [YesRef], [NoRef], [Procedure ID] FROM [Flow Chart] "
                           "ORDER BY [Procedure ID], [ID]"));
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString id = rs->Value(0).toString();
            const QString process = rs->Value(5).toString();
            steps.insert(id, {process, {rs->Value(2).toString(), rs->Value(3).toString(), rs->Value(4).toString()}});
            order << id;
            bool number = false;
            if (rs->Value(1).toLongLong(&number) != 0 && number) {
                queue << id;
                charted.insert(process);
            }
        }
    } catch (const platform::DbError&) {
        DBAConnection->ErrorsClear();
        return {};
    }
    // From every Start, along what each step leads to; a value that is no
    // step's leads nowhere.
    QSet<QString> reached(queue.cbegin(), queue.cend());
    while (!queue.isEmpty()) {
        const auto it = steps.constFind(queue.takeLast());
        if (it == steps.cend())
            continue;
        for (const QString& to : it->leads)
            if (steps.contains(to) && !reached.contains(to)) {
                reached.insert(to);
                queue << to;
            }
    }
    QList<UnreachedStep> found;
    for (const QString& id : std::as_const(order))
        if (!reached.contains(id) && charted.contains(steps.value(id).process))
            found << UnreachedStep{id, steps.value(id).process};
    return found;
}

QList<SharedKey> SharedKeys()
{
    QList<SharedKey> found;
    for (const char* table : {"Quality Procedures", "Documents", "Forms", "Meeting", "Audit", "Audit Checklist",
                              "Flow Chart", "SQLReports"}) {
        const QString sql = QStringLiteral("SELECT [ID], COUNT(*) FROM %1 WHERE [ID] IS NOT NULL GROUP BY [ID] "
                                           "HAVING COUNT(*) > 1 ORDER BY [ID]")
                                .arg(bracketed(table));
        try {
            for (const RecordsetPtr rs = DBAConnection->OpenRecordset(sql); !rs->Eof(); rs->MoveNext())
                found << SharedKey{QLatin1String(table), rs->Value(0).toString(), rs->Value(1).toLongLong()};
        } catch (const platform::DbError&) {
            DBAConnection->ErrorsClear();
        }
    }
    return found;
}

namespace {

// A column that a page goes by to show a row: the rows where `shown` (an
// SQL condition on the alias "r") fails are on no page.
struct Listed {
    const char* table;
    const char* column;
    const char* list;
    const char* shown;
    const char* repair;
};
// An agenda item whose meeting is not there is a missing reference.
constexpr Listed ListedBy[] = {
    {"Audit Issues", "Type", "issue type",
     "r.[Type] IN (SELECT [ID] FROM [Groups] WHERE [Group Type]='AIT')",
     "Choose each issue's Issue Type in the Audit Issue window of its audit, or delete the issue."},
};

} // namespace

QList<UnlistedRows> RowsOfNoListedItem()
{
    QList<UnlistedRows> found;
    for (const Listed& by : ListedBy) {
        const QString column = QStringLiteral("r.") + bracketed(by.column);
        // A NULL is no item either: coalesce keeps it among the rows.
        const QString sql = QStringLiteral("SELECT %1, coalesce(%2, 'Null') FROM %3 AS r WHERE NOT coalesce(%4, 0) "
                                           "ORDER BY %2, r.rowid")
                                .arg(QLatin1String(ById), column, bracketed(by.table), QLatin1String(by.shown));
        try {
            found << groupedRows<UnlistedRows>(sql, [&by](const QString& value) {
                return UnlistedRows{QLatin1String(by.table), QLatin1String(by.column), QLatin1String(by.list), value,
                                    QLatin1String(by.repair), {}, 0};
            });
        } catch (const platform::DbError&) {
            DBAConnection->ErrorsClear();
        }
    }
    return found;
}

} // namespace dba
