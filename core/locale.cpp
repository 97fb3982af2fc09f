/*
 * Works out in which order the user's locale writes day, month and year, and formats stored values
 * as dates, money, times and month names. GetLocalDateFormat has ReduceDateFormat map the locale's
 * short pattern to one of three reduced ones, and falls back to month first when the pattern is
 * unlisted. FormatData is driven by a kind number; its short dates take the reduced pattern
 * through qtShortPattern, while asDateTime and asNumber decide whether a value can be read. It
 * takes the value by reference and may overwrite it.
 */
#include "core/helpers.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QLocale>
#include <QRegularExpression>
#include <cstdio>
#include <stdexcept>

namespace vrn_main {

namespace {

// The first separator of a Qt date or time pattern ("dd/MM/yyyy" -> "/").
QString separatorOf(const QString& pattern, const QString& fallback)
{
    // Letters, spaces and quotes are passed over, so "d. M. yyyy" gives "." and "HH:mm" gives ":".
    for (const QChar c : pattern)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return QString(c);
    return fallback;
}

// The Qt pattern of a reduced pattern, "/" standing for the user's date separator.
QString qtShortPattern(const QString& reduced)
{
    // The reduced pattern has lost the user's own separator, so it is fetched again: a locale with
    // "dd-MM-yyyy" reduces to "dd/mm/yy" and comes out as "dd-MM-yy". The months must be capital
    // here, because "mm" means minutes to Qt.
    const QString sep = separatorOf(QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
    if (reduced == QLatin1String("dd.mm.yy"))
        return QStringLiteral("dd.MM.yy");
    if (reduced == QLatin1String("dd/mm/yy"))
        return QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yy");
    // Also reached with an empty reduced pattern, which GetLocalDateFormat returns when its
    // warning setting cannot be read or saved.
    return QStringLiteral("MM") + sep + QStringLiteral("dd") + sep + QStringLiteral("yy");
}

// A value as a date-time, when it is one or a text that reads as one.
bool asDateTime(const QVariant& value, QDateTime& out)
{
    if (value.typeId() == QMetaType::QDateTime) {
        out = value.toDateTime();
        return out.isValid();
    }
    if (value.typeId() == QMetaType::QDate) {
        out = dba::MakeDateTime(value.toDate());
        return value.toDate().isValid();
    }
    // Numbers are refused rather than taken as day counts; of the other types, a text alone gets a
    // chance.
    if (value.typeId() != QMetaType::QString)
        return false;
    return ReadDateTime(value.toString(), out);
}

// Types not listed, Bool among them, are no numbers here. Whole numbers pass through double, so
// beyond 2^53 the last digits may change.
bool asNumber(const QVariant& value, double& out)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        out = value.toDouble();
        return true;
    case QMetaType::QString: {
        return ReadNumber(value.toString(), out);
    }
    default:
        return false;
    }
}

} // namespace

// The whole pattern must match a list entry: "D.M.YYYY" gives "dd.mm.yy", while a year-first
// "yyyy-mm-dd" is in no list and gives "".
QString ReduceDateFormat(const QString& userPattern)
{
    static const QStringList dmy{
        QStringLiteral("dd/mm/yy"),  QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd-mm-yyyy"),
        QStringLiteral("dd-mm-yy"),  QStringLiteral("d/m/yy"),     QStringLiteral("d/mm/yy"),
        QStringLiteral("dd/m/yy"),   QStringLiteral("d/mm/yyyy"),  QStringLiteral("d/m/yyyy"),
        QStringLiteral("dd/m/yyyy")};
    static const QStringList dotted{
        QStringLiteral("dd.mm.yy"),  QStringLiteral("dd.mm.yyyy"), QStringLiteral("d.m.yy"),
        QStringLiteral("dd.m.yy"),   QStringLiteral("d.mm.yy"),    QStringLiteral("d.m.yyyy"),
        QStringLiteral("dd.m.yyyy"), QStringLiteral("d.mm.yyyy")};
    static const QStringList mdy{
        QStringLiteral("mm/dd/yy"),  QStringLiteral("mm/dd/yyyy"), QStringLiteral("mm-dd-yyyy"),
        QStringLiteral("mm-dd-yy"),  QStringLiteral("m/d/yy"),     QStringLiteral("m/dd/yy"),
        QStringLiteral("mm/d/yy"),   QStringLiteral("m/dd/yyyy"),  QStringLiteral("m/d/yyyy"),
        QStringLiteral("mm/d/yyyy")};
    const QString p = userPattern.toLower();
    if (dmy.contains(p))
        return QStringLiteral("dd/mm/yy");
    if (dotted.contains(p))
        return QStringLiteral("dd.mm.yy");
    if (mdy.contains(p))
        return QStringLiteral("mm/dd/yy");
    return {};
}

QString GetLocalDateFormat()
{
    // Worked out once for each locale: every date of a run's pages asks.
    thread_local QLocale known = QLocale::c();
    // Empty until a supported pattern has been met, so the C locale that `known` starts with is
    // not taken for a hit. An unlisted pattern is not kept and goes through the steps below at
    // each call.
    thread_local QString knownReduced;
    const QLocale locale;
    if (!knownReduced.isEmpty() && locale == known)
        return knownReduced;
    const QString pattern = locale.dateFormat(QLocale::ShortFormat).toLower();
    const QString reduced = ReduceDateFormat(pattern);
    if (!reduced.isEmpty()) {
        known = locale;
        knownReduced = reduced;
        return reduced;
    }
    // Asked at most once in a run: a publish from the window would otherwise
    // ask for every page. A run without a window ("/p", a cron job) has no one
    // to answer; it says so once on standard error.
    // Not while the database is held for a write: asked at the first date
    // read after it.
    if (Startup.DateFormatAsked || platform::BoxesHeld())
        return QStringLiteral("mm/dd/yy");
    // Set before the question is shown, so that a date formatted while the box is open gets the
    // default instead of a second box.
    Startup.DateFormatAsked = true;
    const QString title = platform::AppTitle();
    bool ok = true;
    const bool warn = platform::SettingToBool(
        platform::GetSetting(title, QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                             QStringLiteral("True")),
        &ok);
    // A stored setting that cannot be read as true or false ends the call with an empty pattern;
    // later calls find the flag set and return month first.
    if (!ok) {
        platform::Message(QStringLiteral("13 (Type mismatch) in procedure GetLocalDateFormat of Module VRN_API"));
        return {};
    }
    if (warn && Startup.PublishOnStart) {
        std::fprintf(stderr, "VORN: unsupported date format %s, dates are read as mm/dd/yy\n",
                     qPrintable(pattern));
        return QStringLiteral("mm/dd/yy");
    }
    // Yes stores "False", so later runs stay silent; after No the next run asks again. The answer
    // does not change the pattern returned, unless saving it fails.
    if (warn
        && Confirm(QStringLiteral("Unsupported Date format"),
                   QStringLiteral("Please check you locale settings: ") + pattern + QStringLiteral("\r\n")
                       + QStringLiteral("Do you want to disable this warning message?"))) {
        try {
            platform::SaveSetting(title, QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                                  QStringLiteral("False"));
        } catch (const std::exception& e) {
            platform::Message(QStringLiteral("5 (") + QString::fromUtf8(e.what())
                              + QStringLiteral(") in procedure GetLocalDateFormat of Module VRN_API"));
            return {};
        }
    }
    return QStringLiteral("mm/dd/yy");
}

QString FormatData(QVariant& value, qint32 kind)
{
    using platform::Buttons;
    using platform::Icon;
    const QString notEntered =
        QStringLiteral("A date was not entered, it has now been set to todays date.");
    const QLocale loc;
    switch (kind) {
    case 0: {
        // A single space stands for a date not entered, and the caller's value itself becomes the
        // current date and time. An empty text does not match and ends in the box below, where
        // just the returned text is today's and the value stays as it was.
        if (value.typeId() == QMetaType::QString && value.toString() == QLatin1String(" ")) {
            platform::prompter().MsgBox(notEntered, Buttons::OK, Icon::None, QString());
            value = dba::Now();
        }
        const QString pattern = qtShortPattern(GetLocalDateFormat());
        QDateTime dt;
        if (!asDateTime(value, dt)) {
            platform::prompter().MsgBox(QStringLiteral("The date value entered is not valid.  This "
                                                       "data has been set to a default value."),
                                        Buttons::OK, Icon::None, QString());
            return dba::Today().toString(pattern);
        }
        return dt.toString(pattern);
    }
    case 2: {
        double d = 0;
        QLocale plain = loc;
        // Without group separators, 1234.5 gives "1234.50", or "1234,50" where the locale has a
        // decimal comma.
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        if (!asNumber(value, d)) {
            platform::prompter().MsgBox(QStringLiteral("Only use numbers when entering 'money' "
                                                       "values.  This value has been defaulted to zero."),
                                        Buttons::OK, Icon::Information, QString());
            return plain.toString(0.0, 'f', 2);
        }
        return plain.toString(d, 'f', 2);
    }
    case 3: {
        // Wider than the test of kind 0: a null, an empty text and a text of spaces all count as
        // not entered.
        if (NullToStr(value).trimmed().isEmpty()) {
            platform::prompter().MsgBox(notEntered, Buttons::OK, Icon::None, QString());
            value = dba::Now();
        }
        QDateTime dt;
        // A text that is no date is returned as it stands, without a box.
        if (!asDateTime(value, dt))
            return NullToStr(value);
        // The month name is in the locale's language: "14 - December 2026" in English.
        return loc.toString(dt.date(), QStringLiteral("dd - MMMM yyyy"));
    }
    case 5: {
        QDateTime dt;
        if (!asDateTime(value, dt))
            return NullToStr(value);
        // Hours run from 00 to 23 whatever the locale prefers; just the separator is the user's,
        // so five past nine in the evening is "21:05" or "21.05".
        const QString sep = separatorOf(loc.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
        return dt.time().toString(QStringLiteral("HH") + sep + QStringLiteral("mm"));
    }
    case 6: {
        static const QStringList months{
            QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
            QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
            QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
        double d = 0;
        // The range is tested before the cast, since casting a double that int cannot hold is
        // undefined; written as a negation, it also turns NaN away. So 12 gives months[11], "Dec",
        // while 2.5 and 13 give "".
        if (!asNumber(value, d) || !(d >= 1 && d <= 12) || d != static_cast<int>(d))
            return {};
        return months[static_cast<int>(d) - 1];
    }
    default:
        return {};
    }
}

} // namespace vrn_main
