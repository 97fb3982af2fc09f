#pragma once
// What the rule tests share: fixtures written as SQL, a picture of every table
// before and after a rule, and the report section a rule writes, assembled
// from the parts that the rule's own case spells out.
#include "data/dba.h"
#include "platform/database.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace scantest {

inline const QString CrLf = QStringLiteral("\r\n");

// Runs the statements of a fixture, one per line ending in ";".
inline void Seed(const QString& sql)
{
    const QStringList statements = sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    for (QString s : statements) {
        s = s.trimmed();
        if (s.endsWith(QLatin1Char(';')))
            s.chop(1);
        if (!s.isEmpty())
            dba::DBAConnection->Execute(s);
    }
}

// Every row of every table, keyed "Table#rowid", as "column=value" lines.
using Picture = QMap<QString, QMap<QString, QString>>;

inline Picture TakePicture()
{
    Picture p;
    platform::Connection& c = *dba::DBAConnection;
    const platform::RecordsetPtr tables = c.OpenRecordset(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
    QStringList names;
    for (; !tables->Eof(); tables->MoveNext())
        names << tables->Value(0).toString();
    for (const QString& t : names) {
        const platform::RecordsetPtr rs =
            c.OpenRecordset(QStringLiteral("SELECT rowid AS [_row], * FROM [%1]").arg(t));
        for (; !rs->Eof(); rs->MoveNext()) {
            QMap<QString, QString> row;
            for (int i = 1; i < rs->FieldCount(); ++i)
                row.insert(rs->FieldName(i), rs->Value(i).toString());
            p.insert(t + QLatin1Char('#') + rs->Value(0).toString(), row);
        }
    }
    return p;
}

// What changed between two pictures, sorted: "-Table#row" for a removed row,
// "~Table#row [Column]=value" for each changed column, and for an added row
// "+Table#row", followed for an agenda item by its meeting, title,
// contributor and details.
inline QStringList Changes(const Picture& before, const Picture& after)
{
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key())) {
            out << QLatin1Char('-') + it.key();
            continue;
        }
        const QMap<QString, QString>& now = after[it.key()];
        for (auto col = it->cbegin(); col != it->cend(); ++col)
            if (now.value(col.key()) != col.value())
                out << QStringLiteral("~%1 [%2]=%3").arg(it.key(), col.key(), now.value(col.key()));
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key()))
            continue;
        QString line = QLatin1Char('+') + it.key();
        if (it.key().startsWith(QLatin1String("Agenda#")))
            line += QStringLiteral(" %1|%2|%3|%4")
                        .arg(it->value(QStringLiteral("Meeting ID")), it->value(QStringLiteral("Title")),
                             it->value(QStringLiteral("Contributor")), it->value(QStringLiteral("Details")));
        out << line;
    }
    out.sort();
    return out;
}

// A rule's report section: the heading, the table with its header-cell line,
// and one table row per entry of `rows` (the row's cells, FIXED cell included).
inline QString Section(int count, const QString& heading, const QString& percentage,
                       const QString& header, const QStringList& rows)
{
    QString s = QStringLiteral("<H2>") + QString::number(count) + heading + percentage
                + QStringLiteral("</H2>") + CrLf;
    s += QStringLiteral("<TABLE WIDTH=100% BORDER=1>") + CrLf + QStringLiteral(" <TR>") + CrLf + header
         + CrLf + QStringLiteral(" </TR>") + CrLf;
    for (const QString& r : rows)
        s += QStringLiteral(" <TR>") + CrLf + QStringLiteral("  ") + r + CrLf + QStringLiteral(" </TR>") + CrLf;
    return s + QStringLiteral("</TABLE>") + CrLf;
}

// The FIXED cells, and plain and centred cells.
inline QString Fixed(const QString& word) { return QStringLiteral("<TD ALIGN=CENTER>%1</TD>").arg(word); }
inline QString td(const QString& v) { return QStringLiteral("<TD>%1</TD>").arg(v); }
inline QString tc(const QString& v) { return QStringLiteral("<TD ALIGN=CENTER>%1</TD>").arg(v); }

// The header-cell line of ID, two titles (the first 60% wide) and Fixed.
inline QString Header60(const QString& a, const QString& b)
{
    return QStringLiteral("  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD WIDTH=60% ALIGN=CENTER><B>%1</B></TD>"
                          "<TD ALIGN=CENTER><B>%2</B></TD><TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>")
        .arg(a, b);
}

} // namespace scantest
