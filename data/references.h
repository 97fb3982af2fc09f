#pragma once
// The references between the template's tables that the published pages
// follow, and the rows whose reference leads to no row. No relation is
// enforced in the database, so such rows come from deletes that leave
// what referred to the deleted row, and from edits made outside the
// program.
#include <QList>
#include <QString>
#include <QStringList>

namespace dba {

struct MissingReference {
    QString table;  // the table that holds the reference
    QString column; // its referring column
    QString to;     // the table it refers to
    QString key;    // the value that no row of `to` has
    QStringList rows; // the referring rows, by [ID] or by the columns that tell them apart
    qsizetype moreRows = 0; // rows left out of `rows`, which holds a few
};

// A column whose values refer to rows of a table by its [ID]: the rows of
// `table` where `when` holds (an SQL condition on the alias "r", or empty).
struct ReferringColumn {
    QString table;
    QString column;
    QString when;
};
// Those that refer to rows of `to` by [ID], in table order.
QList<ReferringColumn> ReferencesTo(const QString& to);

// Every reference of a row to a row that is not there, in table order,
// then by key. A reference whose tables cannot be read is left out: the
// pages that read those tables name what they could not read.
QList<MissingReference> MissingReferences();

// A flow-chart step of a chart that has a Start, which no step leads to
// from any Start: no page of the chart shows it.
struct UnreachedStep {
    QString step;
    QString process;
};
// Those steps, by process and step; none where the chart cannot be read.
QList<UnreachedStep> StepsReachedByNone();

// A key that rows of a table with one page per row share: the pages show
// one of them.
struct SharedKey {
    QString table;
    QString key;
    qint64 rows = 0;
};
// Those keys, in table order; none where a table cannot be read.
QList<SharedKey> SharedKeys();

// Rows that a page shows only where a column of theirs names an item of a
// list (an audit issue by its type), and whose column names none: no page
// shows them. By value, a few rows each, as for a missing reference.
struct UnlistedRows {
    QString table;
    QString column;
    QString list;  // what the column should name, as a user knows it
    QString value; // as read
    QString repair; // what a user does about such a row, in a sentence
    QStringList rows;
    qsizetype moreRows = 0;
};
// Those rows, in table order, then by value; none where a table cannot be
// read.
QList<UnlistedRows> RowsOfNoListedItem();

} // namespace dba
