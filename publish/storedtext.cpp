#include "publish/storedtext.h"

#include "publish/flags.h"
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

namespace {

// A rich text the cleaner could not read whole is shown without its look;
// the run names its item once, as a notice: every word is on the page.
QString cleaned(QStringView table, QStringView column, const QString& value,
                QString (*clean)(const QString&, bool*))
{
    if (KindOf(table, column) != Rich)
        return PlainLines(value);
    bool shownPlain = false;
    QString html = clean(value, &shownPlain);
    if (shownPlain && PublishRun.PublishInProgress) {
        const QString item = PublishRun.CurrentItem.isEmpty()
                                 ? QStringLiteral("A text of [%1].[%2]").arg(table, column)
                                 : PublishRun.CurrentItem;
        if (!PublishRun.ItemsShownPlain.contains(item)) {
            PublishRun.ItemsShownPlain.insert(item);
            AddPublishNotice(item + QStringLiteral(": part of its text is shown without its formatting, as it is too "
                                                   "large or too deeply nested to be read whole; every word is shown."));
        }
    }
    return html;
}

} // namespace

QString StoredHtml(QStringView table, QStringView column, const QString& value)
{
    return cleaned(table, column, value, SanitizeHtml);
}

QString StoredInlineHtml(QStringView table, QStringView column, const QString& value)
{
    return cleaned(table, column, value, SanitizeInlineHtml);
}

} // namespace publish
