#include "data/templateschema.h"

#include <QRegularExpression>

namespace dba {

QStringList SqlScriptStatements(const QString& script)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

TemplateSchema ReadTemplateSchema(const QString& tablesSql, const QString& viewsSql)
{
    TemplateSchema s;
    static const QRegularExpression table(QStringLiteral(R"(^CREATE\s+TABLE\s+\[([^\]]+)\]\s*\((.*)\)$)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    // One column definition a line: its name, then its type and constraints.
    static const QRegularExpression column(QStringLiteral(R"(^\s*\[([^\]]+)\]\s+([^\n]*))"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression yesNo(QStringLiteral(R"(^INTEGER\s+NOT\s+NULL\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression view(QStringLiteral(R"(^CREATE\s+VIEW\s+\[([^\]]+)\])"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : SqlScriptStatements(tablesSql)) {
        const QRegularExpressionMatch m = table.match(statement);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1).toLower();
        QSet<QString>& all = s.columns[name];
        QSet<QString>& flags = s.yesNo[name];
        for (auto c = column.globalMatch(m.captured(2)); c.hasNext();) {
            const QRegularExpressionMatch col = c.next();
            all.insert(col.captured(1).toLower());
            if (col.captured(2).contains(yesNo))
                flags.insert(col.captured(1).toLower());
        }
    }
    for (const QString& statement : SqlScriptStatements(viewsSql))
        if (const QRegularExpressionMatch m = view.match(statement); m.hasMatch())
            s.views.insert(m.captured(1).toLower());
    return s;
}

const TemplateSchema& Template()
{
    static const TemplateSchema schema =
        ReadTemplateSchema(QString::fromUtf8(TemplateTablesSql()), QString::fromUtf8(TemplateViewsSql()));
    return schema;
}

} // namespace dba
