#include "publish/storedtext.h"

#include "publish/sanitize.h"

#include <array>

namespace publish {

namespace {

constexpr TextKind Plain = TextKind::Plain;
constexpr TextKind Rich = TextKind::Rich;

// Rich: the editors offer these as HTML, and the meeting wizard writes its own
// markup into the agenda. Everything typed into a plain box is plain.
constexpr std::array Columns{
    TextColumn{"Quality Procedures", "Scope", Rich},
    TextColumn{"Quality Procedures", "Reason", Rich},
    TextColumn{"Quality Procedures", "Method And Communication", Rich},
    TextColumn{"Documents", "Details", Rich},
    TextColumn{"Agenda", "Details", Rich},
    TextColumn{"Agenda", "Title", Rich},
    TextColumn{"Agenda", "Contributor", Rich},
    TextColumn{"Updates", "Details", Plain},
    TextColumn{"Ownership", "Scope", Plain},
    TextColumn{"Audit Issues", "Details", Plain},
    TextColumn{"Actions", "Action Details", Plain},
    TextColumn{"Actions", "Outcome", Plain},
};

} // namespace

std::span<const TextColumn> TextColumns()
{
    return Columns;
}

TextKind KindOf(QStringView table, QStringView column)
{
    for (const TextColumn& c : Columns)
        if (table.compare(QLatin1StringView(c.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1StringView(c.column), Qt::CaseInsensitive) == 0)
            return c.kind;
    return Plain;
}

QString PlainLines(const QString& text)
{
    QString out = HtmlEscape(text);
    out.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
    out.replace(QLatin1Char('\n'), QStringLiteral("<BR>"));
    return out;
}

QString StoredHtml(QStringView table, QStringView column, const QString& value)
{
    return KindOf(table, column) == Rich ? SanitizeHtml(value) : PlainLines(value);
}

QString StoredInlineHtml(QStringView table, QStringView column, const QString& value)
{
    return KindOf(table, column) == Rich ? SanitizeInlineHtml(value) : PlainLines(value);
}

} // namespace publish
