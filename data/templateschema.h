#pragma once
// What the template database (VORN.STR) itself defines, taken from its schema
// scripts when the program is built: the program owns these objects and may
// mend them in a user's database; everything else there is the user's.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace dba {

struct TemplateSchema {
    // Every column of each table, and the Yes/No ones among them
    // (INTEGER NOT NULL in the template); names in lower case.
    QHash<QString, QSet<QString>> columns;
    QHash<QString, QSet<QString>> yesNo;
    // The names of the template's views, in lower case.
    QSet<QString> views;

    bool IsYesNo(const QString& table, const QString& column) const
    {
        return yesNo.value(table.toLower()).contains(column.toLower());
    }
};

// The statements of an SQL script, split at semicolons outside quotes and
// brackets, without their "--" comments.
QStringList SqlScriptStatements(const QString& script);

// The template's schema, read once from the scripts compiled in.
const TemplateSchema& Template();
// The schema read from the text of table and view scripts.
TemplateSchema ReadTemplateSchema(const QString& tablesSql, const QString& viewsSql);

// The view text with its tests of the template's Yes/No columns against
// True, 1 or -1 ("=" or "<>") made "<> 0" ("= 0"), so that any non-zero
// value is Yes: only a column that is Yes/No in `schema` in every table the
// text can find it in, only a test that stands alone as a condition, never
// text in quotes or a comment.
QString MendYesNoTests(const QString& sql, const TemplateSchema& schema);
// Makes the view `name` again from `createSql` with the triggers it had, in
// one transaction; throws platform::DbError, nothing changed, when SQLite
// would not keep the view and its triggers exactly as given.
void RemakeView(const QString& name, const QString& createSql);

// The template's scripts as they were when the program was built.
const char* TemplateTablesSql();
const char* TemplateViewsSql();

} // namespace dba
