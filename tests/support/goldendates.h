#pragma once
// Golden pages hold their locale-formatted dates as placeholders, so that one
// golden file serves every locale the suite runs in:
//   {PageDate yyyy-MM-dd[ HH:mm:ss]}  the locale's short date (and time)
//   {LocalDate yyyy-MM-dd}            the reduced short pattern, two-digit year
//   {Date:PATTERN:yyyy-MM-dd}         the date in a Qt pattern of the locale
//                                     (month and day names)
// Each expands to what the program's own date helpers write in the current locale.
#include "core/helpers.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

namespace testsupport {

inline const QRegularExpression& GoldenDatePlaceholder()
{
    static const QRegularExpression re(
        QStringLiteral("\\{(PageDate|LocalDate) (\\d{4}-\\d\\d-\\d\\d(?: \\d\\d:\\d\\d:\\d\\d)?)\\}"
                       "|\\{Date:([^:}]+):(\\d{4}-\\d\\d-\\d\\d)\\}"));
    return re;
}

inline QString GoldenDateText(const QRegularExpressionMatch& m)
{
    if (m.hasCaptured(3))
        return QLocale().toString(QDate::fromString(m.captured(4), Qt::ISODate), m.captured(3));
    const QString kind = m.captured(1);
    const QString value = m.captured(2);
    const QDateTime when = QDateTime::fromString(
        value, value.size() > 10 ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    return kind == QLatin1String("PageDate") ? vrn_main::PageDateText(when) : vrn_main::LocalDateText(when);
}

// The golden text with every date placeholder written out for the current locale.
inline QString ExpandGoldenDates(const QString& golden)
{
    QString out;
    qsizetype last = 0;
    auto it = GoldenDatePlaceholder().globalMatch(golden);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += golden.mid(last, m.capturedStart() - last);
        out += GoldenDateText(m);
        last = m.capturedEnd();
    }
    return out + golden.mid(last);
}

// For rewriting a golden file: the page text with the dates the old golden
// held as placeholders put back as placeholders.
inline QString KeepGoldenDates(QString page, const QString& oldGolden)
{
    auto it = GoldenDatePlaceholder().globalMatch(oldGolden);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString text = GoldenDateText(m);
        if (!text.isEmpty())
            page.replace(text, m.captured(0));
    }
    return page;
}

} // namespace testsupport
