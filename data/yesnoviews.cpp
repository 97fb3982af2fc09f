// Opening a database mends the Yes/No tests of the template's own views: a
// view made by another tool (or an older template) may test a Yes/No column
// against True or 1, which leaves out the rows holding -1 or any other
// non-zero value. Only the views the template defines, by name, and only
// their tests of columns that are Yes/No in the template's schema change;
// text in quotes, the user's own views and every trigger stay as they were.
#include "data/dba.h"
#include "data/templateschema.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace dba {

namespace {

struct SqlToken {
    enum Kind { Word, Name, Text, Number, Symbol } kind;
    qsizetype start;
    qsizetype end;
    QString text; // a name without its brackets or quotes; a word or symbol as written
};

// The tokens of an SQLite statement, comments and blanks left out. A quoted
// text is one token, so nothing inside it is ever taken for a test.
std::vector<SqlToken> sqlTokens(const QString& sql)
{
    std::vector<SqlToken> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto closing = [&](QChar close, qsizetype from) {
        // The end of a quoted part; a doubled quote is part of the text.
        qsizetype j = from;
        while (j < n) {
            if (sql[j] == close) {
                if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype j = closing(c, i + 1);
            out.push_back({SqlToken::Text, i, j, sql.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype j = closing(close, i + 1);
            QString name = sql.mid(i + 1, std::max<qsizetype>(0, j - i - 2));
            if (close != QLatin1Char(']'))
                name.replace(QString(2, close), QString(close));
            out.push_back({SqlToken::Name, i, j, name});
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('.')
                             || ((sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-'))
                                 && (sql[j - 1] == QLatin1Char('e') || sql[j - 1] == QLatin1Char('E')))))
                ++j;
            out.push_back({SqlToken::Number, i, j, sql.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127) {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')
                             || sql[j].unicode() > 127))
                ++j;
            out.push_back({SqlToken::Word, i, j, sql.mid(i, j - i)});
            i = j;
        } else {
            // The operators of two characters the tests use; any other one character.
            static const QStringList pairs{QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("=="),
                                           QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("||")};
            qsizetype len = 1;
            if (i + 1 < n && pairs.contains(sql.mid(i, 2)))
                len = 2;
            out.push_back({SqlToken::Symbol, i, i + len, sql.mid(i, len)});
            i += len;
        }
    }
    return out;
}

bool isWord(const SqlToken& t, std::initializer_list<const char*> words)
{
    if (t.kind != SqlToken::Word)
        return false;
    for (const char* w : words)
        if (t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isSymbol(const SqlToken& t, std::initializer_list<const char*> symbols)
{
    if (t.kind != SqlToken::Symbol)
        return false;
    for (const char* s : symbols)
        if (t.text == QLatin1String(s))
            return true;
    return false;
}

// The words after which a name in a FROM list is no alias.
bool endsTableReference(const SqlToken& t)
{
    return isWord(t, {"WHERE", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "JOIN", "ON", "USING",
                      "GROUP", "ORDER", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "HAVING", "OUTER",
                      "INDEXED", "NOT"});
}

bool isIdentifier(const SqlToken& t)
{
    return t.kind == SqlToken::Name || (t.kind == SqlToken::Word && !endsTableReference(t));
}

// The tables a statement reads, by the name or alias each goes by in it
// (lower case). A sub-query in a FROM list has no table: its alias is left out.
QHash<QString, QString> tablesByAlias(const std::vector<SqlToken>& tokens)
{
    QHash<QString, QString> out;
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!isWord(tokens[i], {"FROM", "JOIN"}))
            continue;
        const bool list = isWord(tokens[i], {"FROM"});
        std::size_t j = i + 1;
        while (j < n && isIdentifier(tokens[j])) {
            QString table = tokens[j].text;
            ++j;
            if (j + 1 < n && isSymbol(tokens[j], {"."}) && isIdentifier(tokens[j + 1])) {
                table = tokens[j + 1].text; // schema.table
                j += 2;
            }
            table = table.toLower();
            out.insert(table, table);
            if (j < n && isWord(tokens[j], {"AS"}))
                ++j;
            if (j < n && isIdentifier(tokens[j])) {
                out.insert(tokens[j].text.toLower(), table);
                ++j;
            }
            if (!list || j >= n || !isSymbol(tokens[j], {","}))
                break;
            ++j;
        }
    }
    return out;
}

// Whether `column` (lower case, as written, perhaps after `qualifier`) is a
// Yes/No column of the template wherever the statement can find it.
bool isTemplateYesNo(const TemplateSchema& schema, const QHash<QString, QString>& tables,
                     const QString& qualifier, const QString& column)
{
    if (!qualifier.isEmpty()) {
        const auto it = tables.constFind(qualifier);
        return it != tables.cend() && schema.IsYesNo(*it, column);
    }
    // Unqualified: every table of the statement that has the column must
    // have it as Yes/No; a table the template does not know may have it too.
    bool yes = false;
    QSet<QString> seen;
    for (const QString& table : tables) {
        if (seen.contains(table))
            continue;
        seen.insert(table);
        const auto cols = schema.columns.constFind(table);
        if (cols == schema.columns.cend())
            return false;
        if (!cols->contains(column))
            continue;
        if (!schema.IsYesNo(table, column))
            return false;
        yes = true;
    }
    return yes;
}

} // namespace

QString MendYesNoTests(const QString& sql, const TemplateSchema& schema)
{
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    const QHash<QString, QString> tables = tablesByAlias(tokens);
    const std::size_t n = tokens.size();
    QString out;
    qsizetype from = 0;
    for (std::size_t i = 0; i + 2 < n; ++i) {
        // column (or alias.column), "=" or "<>", then True, 1 or -1 ...
        if (!isIdentifier(tokens[i]) || !isSymbol(tokens[i + 1], {"=", "==", "<>", "!="}))
            continue;
        std::size_t v = i + 2;
        if (isSymbol(tokens[v], {"-"}) && v + 1 < n)
            ++v;
        const bool one = tokens[v].kind == SqlToken::Number && tokens[v].text == QLatin1String("1");
        if (!one && !(v == i + 2 && isWord(tokens[v], {"TRUE"})))
            continue;
        std::size_t first = i;
        QString qualifier;
        if (i >= 2 && isSymbol(tokens[i - 1], {"."}) && isIdentifier(tokens[i - 2])) {
            first = i - 2;
            qualifier = tokens[i - 2].text.toLower();
        }
        // ... standing alone as a condition, so that "a + [Col] = 1" or
        // "[Col] = 1 * x" is never read as a test of the column.
        const bool startsAlone = first == 0 || isSymbol(tokens[first - 1], {"(", ","})
                                 || isWord(tokens[first - 1], {"WHERE", "AND", "OR", "ON", "NOT", "WHEN", "THEN",
                                                               "ELSE", "HAVING", "SELECT"});
        const bool endsAlone = v + 1 == n || isSymbol(tokens[v + 1], {")", ",", ";"})
                               || isWord(tokens[v + 1], {"AND", "OR", "ORDER", "GROUP", "HAVING", "LIMIT", "UNION",
                                                         "EXCEPT", "INTERSECT", "THEN", "ELSE", "END", "WHEN",
                                                         "WINDOW"});
        if (!startsAlone || !endsAlone || !isTemplateYesNo(schema, tables, qualifier, tokens[i].text.toLower()))
            continue;
        const bool equal = isSymbol(tokens[i + 1], {"=", "=="});
        out += QStringView(sql).mid(from, tokens[first].start - from);
        out += QStringView(sql).mid(tokens[first].start, tokens[i].end - tokens[first].start);
        out += equal ? QStringLiteral(" <> 0") : QStringLiteral(" = 0");
        from = tokens[v].end;
        i = v;
    }
    if (from == 0)
        return sql;
    return out + sql.mid(from);
}

void RemakeView(const QString& name, const QString& createSql)
{
    // Dropping a view drops its triggers: they are made again after it, as
    // they were, in the same transaction; what SQLite then keeps must be the
    // texts as given, or nothing changes.
    platform::Connection& c = *DBAConnection;
    const QString triggersSql =
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE "
                       "AND sql IS NOT NULL ORDER BY rowid");
    QStringList triggers;
    for (RecordsetPtr rs = c.OpenRecordset(triggersSql, {name}); !rs->Eof(); rs->MoveNext())
        triggers << rs->Value(0).toString();
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    platform::Transaction tx(c);
    c.Execute(QStringLiteral("DROP VIEW \"") + quoted + QLatin1Char('"'));
    c.Execute(createSql);
    for (const QString& trigger : triggers)
        c.Execute(trigger);
    const RecordsetPtr made = c.OpenRecordset(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"), {name});
    QStringList after;
    for (RecordsetPtr rs = c.OpenRecordset(triggersSql, {name}); !rs->Eof(); rs->MoveNext())
        after << rs->Value(0).toString();
    if (made->Eof() || made->Value(0).toString() != createSql || after != triggers)
        throw platform::DbError(QStringLiteral("The view ") + name + QStringLiteral(" could not be made again as it was."));
    tx.Commit();
}

void MendYesNoViews()
{
    const TemplateSchema& schema = Template();
    try {
        const RecordsetPtr views =
            DBAConnection->OpenRecordset(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view'"));
        std::vector<std::pair<QString, QString>> mended;
        for (; !views->Eof(); views->MoveNext()) {
            const QString name = views->Value(0).toString();
            if (!schema.views.contains(name.toLower()))
                continue;
            const QString sql = views->Value(1).toString();
            const QString fixed = MendYesNoTests(sql, schema);
            if (fixed != sql)
                mended.emplace_back(name, fixed);
        }
        for (const auto& [name, sql] : mended) {
            try {
                RemakeView(name, sql);
            } catch (const platform::DbError&) {
                // This view stays as it was; the others are still mended.
                DBAConnection->ErrorsClear();
            }
        }
    } catch (const platform::DbError&) {
        // A database that may not be written keeps its views.
        DBAConnection->ErrorsClear();
    }
}

QStringList TemplateViewsHeldAsTables()
{
    const TemplateSchema& schema = Template();
    QStringList found;
    const RecordsetPtr tables =
        DBAConnection->OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    for (; !tables->Eof(); tables->MoveNext()) {
        const QString name = tables->Value(0).toString();
        if (schema.views.contains(name.toLower()))
            found << name;
    }
    return found;
}

} // namespace dba
