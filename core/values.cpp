// Dates and numbers as text and back: the one place every window, page,
// notice and statement turns a value into text, so that what one writes the
// other reads back as the same value in every locale.
#include "core/helpers.h"
#include "core/numberinput.h"
#include "data/dba.h"
#include "platform/prompter.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vrn_main {

namespace {

// Marks that steer the direction of text: some locales write them in their
// date pattern and before a minus sign, and a text copied from a
// right-to-left page carries them.
bool isDirectionMark(char32_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

QString withoutDirectionMarks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        if (!isDirectionMark(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

// The separator between the first two fields of a date pattern, blanks,
// quotes and direction marks left out ("d\u200F/M\u200F/yyyy" -> "/",
// "d. M. yyyy" -> "."); "/" where that leaves nothing usable.
QString separatorAfterFirstField(const QString& pattern)
{
    const QString p = withoutDirectionMarks(pattern);
    qsizetype i = 0;
    while (i < p.size() && !p[i].isLetter())
        ++i;
    const QChar field = i < p.size() ? p[i] : QChar();
    while (i < p.size() && p[i] == field)
        ++i;
    QString sep;
    for (; i < p.size() && !p[i].isLetter(); ++i)
        if (!p[i].isSpace() && p[i] != QLatin1Char('\''))
            sep += p[i];
    if (sep.isEmpty() || std::any_of(sep.begin(), sep.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        return QStringLiteral("/");
    return sep;
}

// The literal text a date pattern ends with after its last field, quotes and
// direction marks left out and blanks trimmed ("d.MM.yy 'г'." -> "г."); empty
// when that is only punctuation, which the numeric form reads anyway.
QString patternSuffix(const QString& pattern)
{
    const QString p = withoutDirectionMarks(pattern);
    qsizetype end = p.size();
    bool quoted = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (p[i] == QLatin1Char('d') || p[i] == QLatin1Char('M') || p[i] == QLatin1Char('y')))
            end = i + 1;
    }
    QString suffix = p.mid(end);
    suffix.remove(QLatin1Char('\''));
    suffix = suffix.trimmed();
    if (!std::any_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetter(); }))
        return {};
    return suffix;
}

// The order of day (d), month (M) and year (y) in the locale's short form
// when it writes all three as numbers ("yMd" for "yyyy-MM-dd"); empty when it
// names the month or lacks a field.
QString numericOrder(const QString& pattern)
{
    QString order;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y')))
            continue;
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if ((c != QLatin1Char('y') && run > 2) || order.contains(c))
            return {};
        order += c;
        i += run - 1;
    }
    return order.size() == 3 ? order : QString();
}

// The fields of a date box, in order, and the separator between them: the
// order of the locale's own short form where it writes the date in numbers,
// otherwise the reduced pattern's order.
struct BoxLayout {
    QString order; // "dMy", "Mdy", "yMd"
    QString separator;
};

BoxLayout boxLayout()
{
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    const QString order = numericOrder(pattern);
    if (!order.isEmpty())
        return {order, separatorAfterFirstField(pattern)};
    const QString reduced = GetLocalDateFormat();
    if (reduced == QLatin1String("dd.mm.yy"))
        return {QStringLiteral("dMy"), QStringLiteral(".")};
    return {reduced == QLatin1String("dd/mm/yy") ? QStringLiteral("dMy") : QStringLiteral("Mdy"),
            separatorAfterFirstField(pattern)};
}

QString boxPattern(const BoxLayout& layout, const QString& year)
{
    QStringList fields;
    for (const QChar c : layout.order)
        fields << (c == QLatin1Char('y') ? year : QString(2, c));
    return fields.join(layout.separator);
}

// The reduced pattern in Qt letters, with the user's separator for "/" and
// the given year letters: the pages' form.
QString qtPattern(const QString& year)
{
    const QString reduced = GetLocalDateFormat();
    if (reduced == QLatin1String("dd.mm.yy"))
        return QStringLiteral("dd.MM.") + year;
    const QString sep = separatorAfterFirstField(QLocale().dateFormat(QLocale::ShortFormat));
    if (reduced == QLatin1String("dd/mm/yy"))
        return QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + year;
    return QStringLiteral("MM") + sep + QStringLiteral("dd") + sep + year;
}

// A date pattern worked out once for each locale, not for every date of a
// run's pages: a run writes many thousands of dates.
class PatternPerLocale {
public:
    explicit PatternPerLocale(QString (*make)()) : make_(make) {}
    const QString& get()
    {
        const QLocale now;
        if (pattern_.isEmpty() || !(now == locale_)) {
            pattern_ = make_();
            locale_ = now;
        }
        return pattern_;
    }

private:
    QString (*make_)();
    QLocale locale_ = QLocale::c();
    QString pattern_;
};

// The pages' date pattern.
const QString& pagePattern()
{
    thread_local PatternPerLocale pattern([] { return qtPattern(QStringLiteral("yy")); });
    return pattern.get();
}

// The text with direction marks left out and every script's digits as ASCII digits.
QString plainDigits(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isDirectionMark(c))
            continue;
        if (c >= 128 && QChar::isDigit(c) && QChar::digitValue(c) >= 0)
            out += QChar(u'0' + QChar::digitValue(c));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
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
    return QLocale::c().toString(day, DateBoxPattern());
}

QString DateBoxPattern()
{
    thread_local PatternPerLocale pattern([] { return boxPattern(boxLayout(), QStringLiteral("yyyy")); });
    return pattern.get();
}

QString DateBoxMask()
{
    QString mask = DateBoxPattern();
    for (QChar& c : mask)
        if (c.isLetter())
            c = QLatin1Char('9');
    return mask;
}

QString LocalDateText(const QDateTime& value)
{
    if (!value.isValid() || isZeroDate(value))
        return {};
    return QLocale::c().toString(value.date(), pagePattern());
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
    // Day, month and year in the box's order, two- or four-digit year, in
    // any script's digits, direction marks left out.
    const BoxLayout layout = boxLayout();
    static const QRegularExpression numeric(
        QStringLiteral(R"(^(\d{1,4})(?:\s*[/.\-]\s*|\s+)(\d{1,4})(?:\s*[/.\-]\s*|\s+)(\d{1,4})\.?$)"));
    QString digits = plainDigits(t);
    // The words the locale's short form writes after the year ("1.12.99 г.").
    const QString suffix = patternSuffix(QLocale().dateFormat(QLocale::ShortFormat));
    if (!suffix.isEmpty() && digits.endsWith(suffix))
        digits = digits.chopped(suffix.size()).trimmed();
    if (layout.separator != QLatin1String("/") && layout.separator != QLatin1String(".")
        && layout.separator != QLatin1String("-"))
        digits.replace(layout.separator, QStringLiteral("/"));
    const QRegularExpressionMatch m = numeric.match(digits);
    QDate date;
    if (m.hasMatch()) {
        int day = 0;
        int month = 0;
        int year = 0;
        for (int i = 0; i < 3; ++i) {
            const QString field = m.captured(i + 1);
            const QChar kind = layout.order[i];
            if (kind == QLatin1Char('y')) {
                if (field.size() != 2 && field.size() != 4)
                    return false;
                year = expandYear(field);
            } else if (field.size() > 2) {
                return false;
            } else {
                (kind == QLatin1Char('d') ? day : month) = field.toInt();
            }
        }
        date = QDate(year, month, day);
        if (!date.isValid())
            return false;
    } else if (!readNamedDate(t, date) && !readNamedDate(plainDigits(t), date)) {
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

namespace {

bool isMinus(char32_t c)
{
    return c == '-' || c == 0x2212 || c == 0x2012 || c == 0x2013 || c == 0xFE63 || c == 0xFF0D;
}

bool isBlank(char32_t c)
{
    return c == ' ' || c == 0xA0 || c == 0x202F || c == 0x2009;
}

bool isApostrophe(char32_t c)
{
    return c == '\'' || c == 0x2019;
}

// The locale's one separator character, direction marks left out; 0 when it has none.
char32_t separatorChar(const QString& text)
{
    const QString t = withoutDirectionMarks(text);
    const QList<uint> u = t.toUcs4();
    return u.size() == 1 ? char32_t(u.front()) : 0;
}

// Digits with group separators (written ","): groups of three, or of two
// where the locale groups by two above the thousands (12,34,567).
bool validGroups(const std::string& integer)
{
    if (integer.find(',') == std::string::npos)
        return true;
    std::vector<std::string> groups;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = integer.find(',', from);
        groups.push_back(integer.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    // The first group has up to four digits where the locale leaves four
    // ungrouped (Qt writes "1000 000" there), and a grouped number does not
    // begin with 0: "0.001" is a fraction in the plain form, never 1.
    if (groups.front().empty() || groups.front().size() > 4 || groups.front()[0] == '0' || groups.back().size() != 3)
        return false;
    for (std::size_t i = 1; i + 1 < groups.size(); ++i)
        if (groups[i].size() != 2 && groups[i].size() != 3)
            return false;
    return true;
}

// The text as "-123.45e-6" (ASCII digits, a point, no groups), or "" when it
// is no number. In the locale's form the locale's decimal and group
// separators and its exponent sign count; in the plain form a point and "e".
// Any script's digits, any minus sign, and direction marks count in both.
std::string canonicalNumber(const QString& text, const QLocale& locale, bool localeForm)
{
    QString t = withoutDirectionMarks(text).trimmed();
    if (localeForm) {
        const QString exponent = withoutDirectionMarks(locale.exponential());
        if (!exponent.isEmpty() && exponent.compare(QLatin1String("e"), Qt::CaseInsensitive) != 0)
            t.replace(exponent, QStringLiteral("e"), Qt::CaseInsensitive);
    }
    const char32_t point = localeForm ? separatorChar(locale.decimalPoint()) : U'.';
    const char32_t group = localeForm ? separatorChar(locale.groupSeparator()) : 0;
    std::string s;
    for (const char32_t c : t.toUcs4()) {
        if (QChar::isDigit(c) && QChar::digitValue(c) >= 0)
            s += char('0' + QChar::digitValue(c));
        else if (c == point)
            s += '.';
        else if (group != 0 && (c == group || (isBlank(group) && isBlank(c)) || (isApostrophe(group) && isApostrophe(c))))
            s += ',';
        else if (isMinus(c))
            s += '-';
        else if (c == '+' || c == 0xFF0B)
            s += '+';
        else if (c == 'e' || c == 'E')
            s += 'e';
        else
            return {};
    }
    // sign, digits with groups, a fraction, an exponent
    std::size_t i = 0;
    std::string out;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        out += s[i++] == '-' ? "-" : "";
    std::string integer;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ','))
        integer += s[i++];
    if (!validGroups(integer))
        return {};
    integer.erase(std::remove(integer.begin(), integer.end(), ','), integer.end());
    std::string fraction;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            fraction += s[i++];
    }
    if (integer.empty() && fraction.empty())
        return {};
    out += (integer.empty() ? "0" : integer) + "." + (fraction.empty() ? "0" : fraction);
    if (i < s.size() && s[i] == 'e') {
        ++i;
        std::string exponent;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            exponent += s[i++] == '-' ? "-" : "";
        const std::size_t digitsFrom = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            exponent += s[i++];
        if (i == digitsFrom)
            return {};
        out += "e" + exponent;
    }
    return i == s.size() ? out : std::string();
}

// A number too large for the type is told apart from a text that is no
// number: its box says so with its range, whatever its length.
enum class Parsed { Read, NoNumber, OutsideType };

template <class T>
Parsed parseNumber(const QString& text, T& value, const QLocale& locale)
{
    for (const bool localeForm : {true, false}) {
        const std::string s = canonicalNumber(text, locale, localeForm);
        if (s.empty())
            continue;
        T v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ptr != s.data() + s.size())
            return Parsed::NoNumber;
        // Too large for the type; one too near zero for it stays no number.
        if ((r.ec == std::errc::result_out_of_range && std::fabs(std::strtod(s.c_str(), nullptr)) >= 1)
            || (r.ec == std::errc() && !std::isfinite(v)))
            return Parsed::OutsideType;
        if (r.ec != std::errc())
            return Parsed::NoNumber;
        value = v;
        return Parsed::Read;
    }
    return Parsed::NoNumber;
}

// Out of the type's range (a single above 3.4e38) is no value of it.
template <class T>
bool readNumber(const QString& text, T& value, const QLocale& locale)
{
    return parseNumber(text, value, locale) == Parsed::Read;
}

} // namespace

bool ReadNumber(const QString& text, double& value, const QLocale& locale)
{
    return readNumber(text, value, locale);
}

bool ReadNumber(const QString& text, float& value, const QLocale& locale)
{
    return readNumber(text, value, locale);
}

namespace {
void refuse(const QString& text)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, platform::Icon::Exclamation);
}

template <class T>
bool readNumberBox(const QString& text, const QString& caption, T& value)
{
    switch (parseNumber(text, value, QLocale())) {
    case Parsed::Read:
        return true;
    case Parsed::NoNumber:
        refuse(NotANumberText(caption));
        return false;
    case Parsed::OutsideType:
        break;
    }
    // The type's own bounds, each to its last digit: rounded, the top of a
    // double is no double.
    const QLocale locale;
    refuse(NumberOutOfRangeText(caption, localised(shortestPlain(-std::numeric_limits<T>::max()), locale),
                                localised(shortestPlain(std::numeric_limits<T>::max()), locale)));
    return false;
}
} // namespace

bool ReadNumberBox(const QString& text, const QString& caption, double& value)
{
    return readNumberBox(text, caption, value);
}

bool ReadNumberBox(const QString& text, const QString& caption, float& value)
{
    return readNumberBox(text, caption, value);
}

namespace {
QString captionText(const QString& caption)
{
    QString c = caption.trimmed();
    while (c.endsWith(QLatin1Char(':')))
        c.chop(1);
    return c.trimmed();
}
} // namespace

QString NotANumberText(const QString& caption)
{
    return captionText(caption) + QStringLiteral(" is not a number");
}

QString NumberOutOfRangeText(const QString& caption, const QString& least, const QString& most)
{
    return captionText(caption) + QStringLiteral(" must be a number from %1 to %2").arg(least, most);
}

WholeNumberRead ReadWholeNumber(const QString& text, qint64 least, qint64 most, qint64& value)
{
    double v = 0;
    switch (parseNumber(text, v, QLocale())) {
    case Parsed::Read:
        break;
    case Parsed::NoNumber:
        return WholeNumberRead::NotANumber;
    case Parsed::OutsideType:
        return WholeNumberRead::OutOfRange;
    }
    // Doubles hold every whole number up to 2^53 exactly; the ranges of the
    // boxes lie far inside.
    if (v != std::trunc(v) || v < double(least) || v > double(most))
        return WholeNumberRead::OutOfRange;
    value = qint64(v);
    return WholeNumberRead::Read;
}

QString NotAWholeNumberText(const QString& caption, qint64 least, qint64 most)
{
    return captionText(caption) + QStringLiteral(" must be a whole number from %1 to %2").arg(least).arg(most);
}

bool ReadWholeNumberBox(const QString& text, const QString& caption, qint64 least, qint64 most, qint64& value)
{
    switch (ReadWholeNumber(text, least, most, value)) {
    case WholeNumberRead::Read:
        return true;
    case WholeNumberRead::NotANumber:
        refuse(NotANumberText(caption));
        return false;
    case WholeNumberRead::OutOfRange:
        break;
    }
    refuse(NotAWholeNumberText(caption, least, most));
    return false;
}

namespace {
// The input box of a number, asked again with the refused answer until the
// answer is read; false on Cancel or an empty answer.
bool askUntilRead(const QString& prompt, const QString& title, const std::function<bool(const QString&)>& read)
{
    QString shown;
    for (;;) {
        QString answer;
        if (!platform::prompter().InputBox(prompt, title, shown, answer) || answer.trimmed().isEmpty())
            return false;
        if (read(answer))
            return true;
        shown = answer;
    }
}
} // namespace

bool AskWholeNumber(const QString& prompt, const QString& title, const QString& caption, qint64 least, qint64 most,
                    qint64& value, const std::function<QString(qint64)>& refusal)
{
    return askUntilRead(prompt, title, [&](const QString& answer) {
        qint64 v = 0;
        if (!ReadWholeNumberBox(answer, caption, least, most, v))
            return false;
        if (refusal) {
            const QString why = refusal(v);
            if (!why.isEmpty()) {
                refuse(why);
                return false;
            }
        }
        value = v;
        return true;
    });
}

bool AskNumber(const QString& prompt, const QString& title, const QString& caption, float& value, QString& typed)
{
    return askUntilRead(prompt, title, [&](const QString& answer) {
        if (!ReadNumberBox(answer, caption, value))
            return false;
        typed = answer.trimmed();
        return true;
    });
}

} // namespace vrn_main
