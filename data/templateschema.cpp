#include "data/templateschema.h"

#include <QRegularExpression>

namespace dba {

namespace {

// The script without its "--" comments (the tables' script describes its
// conventions in them, in the words of a column definition).
QString withoutSqlComments(const QString& script)
{
    QString out;
    out.reserve(script.size());
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        out += c;
    }
    return out;
}

} // namespace

TemplateSchema ReadTemplateSchema(const QString& tablesSql, const QString& viewsSql)
{
    TemplateSchema s;
    static const QRegularExpression table(QStringLiteral(R"(CREATE\s+TABLE\s+\[([^\]]+)\]\s*\((.*?)\)\s*;)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    // One column definition a line: its name, then its type and constraints.
    static const QRegularExpression column(QStringLiteral(R"(^\s*\[([^\]]+)\]\s+([^\n]*))"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression yesNo(QStringLiteral(R"(^INTEGER\s+NOT\s+NULL\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto t = table.globalMatch(withoutSqlComments(tablesSql)); t.hasNext();) {
        const QRegularExpressionMatch m = t.next();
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
    static const QRegularExpression view(QStringLiteral(R"(CREATE\s+VIEW\s+\[([^\]]+)\])"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto v = view.globalMatch(withoutSqlComments(viewsSql)); v.hasNext();)
        s.views.insert(v.next().captured(1).toLower());
    return s;
}

const TemplateSchema& Template()
{
    static const TemplateSchema schema =
        ReadTemplateSchema(QString::fromUtf8(TemplateTablesSql()), QString::fromUtf8(TemplateViewsSql()));
    return schema;
}

} // namespace dba
