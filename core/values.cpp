// Dates and numbers as text and back: the one place every window, page,
// notice and statement turns a value into text, so that what one writes the
// other reads back as the same value in every locale.
#include "core/helpers.h"
#include "data/dba.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vrn_main {

namespace {

// The first separator of a Qt date pattern ("dd/MM/yyyy" -> "/"); "/" when
// the pattern has none between its numbers ("d MMM yyyy").
QString dateSeparator()
{
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    for (const QChar c : pattern)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return QString(c);
    return QStringLiteral("/");
}

// The reduced pattern in Qt letters, with the user's separator for "/" and
// the given year letters.
QString qtPattern(const QString& year)
{
    const QString reduced = GetLocalDateFormat();
    if (reduced == QLatin1String("dd.mm.yy"))
        return QStringLiteral("dd.MM.") + year;
    const QString sep = dateSeparator();
    if (reduced == QLatin1String("dd/mm/yy"))
        return QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + year;
    return QStringLiteral("MM") + sep + QStringLiteral("dd") + sep + year;
}

bool monthFirst()
{
    return GetLocalDateFormat() == QLatin1String("mm/dd/yy");
}

// A two-digit year: 00 to 29 this century, 30 to 99 the last.
int expandYear(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

bool isZeroDate(const QDateTime& value)
{
    return value.date() == dba::ZeroDate().date();
}

// A date written with its month's name, in the user's language or in English:
// "14 Dec 2026", "Dec 14, 2026", "Monday, 14 December 2026", "14. Dezember 2026".
bool readNamedDate(const QString& text, QDate& out)
{
    static const char* const formats[] = {
        "d MMM yyyy", "d MMMM yyyy", "d. MMM yyyy", "d. MMMM yyyy", "MMM d, yyyy", "MMMM d, yyyy",
        "MMM d yyyy", "MMMM d yyyy", "dddd, d MMMM yyyy", "dddd d MMMM yyyy", "dddd, d. MMMM yyyy",
        "dddd, MMMM d, yyyy", "ddd, d MMM yyyy", "dddd dd MMMM yyyy", "dd - MMMM yyyy", "d-MMM-yyyy"};
    for (const QLocale& loc : {QLocale(), QLocale::c()}) {
        for (const QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
            const QDate d = loc.toDate(text, f);
            // Only forms with the whole year: a two-digit year is read by
            // the numeric form with its own window.
            if (d.isValid() && loc.dateFormat(f).count(QLatin1Char('y')) >= 4) {
                out = d;
                return true;
            }
        }
        for (const char* f : formats) {
            const QDate d = loc.toDate(text, QLatin1String(f));
            if (d.isValid()) {
                out = d;
                return true;
            }
        }
    }
    return false;
}

bool readTime(const QString& text, QTime& out)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const QString ap = m.captured(4).toLower();
    if (!ap.isEmpty()) {
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + (ap == QLatin1String("pm") ? 12 : 0);
    }
    const QTime t(h, m.captured(2).toInt(), m.captured(3).toInt());
    if (!t.isValid())
        return false;
    out = t;
    return true;
}

// The text of the shortest decimal that reads back as the value, in plain
// form ("-12.5", "0.001", "1000000000") where the magnitude allows.
template <class T>
QString shortestPlain(T value)
{
    if (!std::isfinite(value) || value == T(0))
        return QStringLiteral("0");
    char buf[512];
    const T mag = std::fabs(value);
    const bool plain = mag >= T(0.0001) && mag < T(1e15);
    const auto r = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString localised(QString plain, const QLocale& locale)
{
    if (locale.decimalPoint() != QLatin1String("."))
        plain.replace(QLatin1Char('.'), locale.decimalPoint());
    if (plain.startsWith(QLatin1Char('-')) && locale.negativeSign() != QLatin1String("-"))
        plain.replace(0, 1, locale.negativeSign());
    return plain;
}

} // namespace

// ---- dates

QString DateText(const QDate& day)
{
    if (!day.isValid())
        return {};
    return QLocale::c().toString(day, qtPattern(QStringLiteral("yyyy")));
}

QString DateBoxPattern()
{
    return qtPattern(QStringLiteral("yyyy"));
}

QString LocalDateText(const QDateTime& value)
{
    if (!value.isValid() || isZeroDate(value))
        return {};
    return QLocale::c().toString(value.date(), qtPattern(QStringLiteral("yy")));
}

QString BoxDateText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QString time = value.time().toString(QStringLiteral("HH:mm:ss"));
    if (isZeroDate(value))
        return value.time() == QTime(0, 0) ? QString() : time;
    if (value.time() == QTime(0, 0))
        return DateText(value.date());
    return DateText(value.date()) + QLatin1Char(' ') + time;
}

QString PageDateText(const QDateTime& value)
{
    if (!value.isValid() || (isZeroDate(value) && value.time() == QTime(0, 0)))
        return {};
    const QString time = value.time().toString(QStringLiteral("HH:mm:ss"));
    if (isZeroDate(value))
        return time;
    QString text = QLocale().toString(value.date(), QLocale::ShortFormat);
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + time;
    return text;
}

bool ReadDateTime(const QString& text, QDateTime& value)
{
    QString t = text.simplified();
    if (t.isEmpty())
        return false;
    // Stored form.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            value = dba::MakeDateTime(d.date(), d.time());
            return true;
        }
    }
    // A time alone stands on the empty date.
    QTime time(0, 0);
    if (readTime(t, time)) {
        value = dba::MakeDateTime(dba::ZeroDate().date(), time);
        return true;
    }
    // A trailing time of day, with or without seconds and AM/PM.
    static const QRegularExpression trailingTime(
        QStringLiteral(R"(^(.*\S)\s+(\d{1,2}:\d{2}(?::\d{2})?(?:\s*[AaPp][Mm])?)$)"));
    const QRegularExpressionMatch tm = trailingTime.match(t);
    if (tm.hasMatch() && readTime(tm.captured(2), time))
        t = tm.captured(1);
    else
        time = QTime(0, 0);
    // Day, month and year in the user's order, two- or four-digit year.
    static const QRegularExpression numeric(
        QStringLiteral(R"(^(\d{1,2})(?:\s*[/.\-]\s*|\s+)(\d{1,2})(?:\s*[/.\-]\s*|\s+)(\d{4}|\d{2})\.?$)"));
    const QRegularExpressionMatch m = numeric.match(t);
    QDate date;
    if (m.hasMatch()) {
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        const bool mdy = monthFirst();
        date = QDate(expandYear(m.captured(3)), mdy ? a : b, mdy ? b : a);
        if (!date.isValid())
            return false;
    } else if (!readNamedDate(t, date)) {
        return false;
    }
    value = dba::MakeDateTime(date, time);
    return true;
}

bool ReadBoxDate(const QString& text, QDateTime& value)
{
    // A masked box that holds no date still shows its separators.
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
        value = dba::ZeroDate();
        return true;
    }
    return ReadDateTime(text, value);
}

QDateTime DateOnly(const QDateTime& dateTime)
{
    return dba::MakeDateTime(dateTime.date());
}

// ---- numbers

QString NumberText(float value, const QLocale& locale)
{
    return localised(shortestPlain(value), locale);
}

namespace {
// A double as far as it is meant: fifteen significant digits, so that the
// noise of arithmetic (0.1 + 0.2) does not show.
double meant(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return std::strtod(buf, nullptr);
}
} // namespace

QString NumberText(double value, const QLocale& locale)
{
    return localised(shortestPlain(meant(value)), locale);
}

QString PlainNumberText(float value)
{
    return shortestPlain(value);
}

QString PlainNumberText(double value)
{
    return shortestPlain(meant(value));
}

bool ReadNumber(const QString& text, double& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The user's form without group separators, as the boxes write it, then
    // the plain form.
    QLocale loc;
    loc.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double d = loc.toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return false;
    value = d;
    return true;
}

bool ReadNumber(const QString& text, float& value)
{
    double d = 0;
    if (!ReadNumber(text, d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return false;
    value = float(d);
    return true;
}

double LeadingNumber(const QString& text)
{
    // The longest start of the text that is a number: a sign, digits and one
    // decimal mark (the user's or a point).
    const QString t = text.trimmed();
    const QString mark = QLocale().decimalPoint();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    QString plain = t.left(i);
    bool point = false;
    int digits = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            ++digits;
            plain += c;
        } else if (!point && (c == QLatin1Char('.') || QString(c) == mark)) {
            point = true;
            plain += QLatin1Char('.');
        } else {
            break;
        }
    }
    if (digits == 0)
        return 0.0;
    return QLocale::c().toDouble(plain);
}

} // namespace vrn_main
