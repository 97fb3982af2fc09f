#include "core/helpers.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace vrn_main {

namespace {

// The first separator of a Qt date or time pattern ("dd/MM/yyyy" -> "/").
QString separatorOf(const QString& pattern, const QString& fallback)
{
    for (const QChar c : pattern)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return QString(c);
    return fallback;
}

// The Qt pattern of a reduced pattern, "/" standing for the user's date separator.
QString qtShortPattern(const QString& reduced)
{
    const QString sep = separatorOf(QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
    if (reduced == QLatin1String("dd.mm.yy"))
        return QStringLiteral("dd.MM.yy");
    if (reduced == QLatin1String("dd/mm/yy"))
        return QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yy");
    return QStringLiteral("MM") + sep + QStringLiteral("dd") + sep + QStringLiteral("yy");
}

int expandYear(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y; // the usual window for two-digit years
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
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString t = value.toString().trimmed();
    if (t.isEmpty())
        return false;
    // Stored form.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            out = dba::MakeDateTime(d.date(), d.time());
            return true;
        }
    }
    // Day, month and year in the user's order, two- or four-digit year, with
    // an optional time.
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{1,2})[/.\- ](\d{1,2})[/.\- ](\d{4}|\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QRegularExpressionMatch m = re.match(t);
    if (m.hasMatch()) {
        const bool monthFirst = ReduceDateFormat(QLocale().dateFormat(QLocale::ShortFormat))
                                == QLatin1String("mm/dd/yy");
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        const QDate date(expandYear(m.captured(3)), monthFirst ? a : b, monthFirst ? b : a);
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (date.isValid() && time.isValid()) {
            out = dba::MakeDateTime(date, time);
            return true;
        }
        return false;
    }
    // A time alone stands on the empty date.
    static const QRegularExpression timeOnly(QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?$)"));
    const QRegularExpressionMatch tm = timeOnly.match(t);
    if (tm.hasMatch()) {
        const QTime time(tm.captured(1).toInt(), tm.captured(2).toInt(), tm.captured(3).toInt());
        if (time.isValid()) {
            out = dba::MakeDateTime(dba::ZeroDate().date(), time);
            return true;
        }
    }
    return false;
}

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
        const QString t = value.toString().trimmed();
        bool ok = false;
        out = QLocale().toDouble(t, &ok);
        if (!ok)
            out = QLocale::c().toDouble(t, &ok);
        return ok;
    }
    default:
        return false;
    }
}

} // namespace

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
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat).toLower();
    const QString reduced = ReduceDateFormat(pattern);
    if (!reduced.isEmpty())
        return reduced;
    const QString title = platform::AppTitle();
    bool ok = true;
    const bool warn = platform::SettingToBool(
        platform::GetSetting(title, QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                             QStringLiteral("True")),
        &ok);
    if (!ok) {
        platform::Message(QStringLiteral("13 (Type mismatch) in procedure GetLocalDateFormat of Module VRN_API"));
        return {};
    }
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

bool ReadDateTime(const QString& text, QDateTime& value)
{
    return asDateTime(QVariant(text), value);
}

QDateTime DateOnly(const QDateTime& dateTime)
{
    return dba::MakeDateTime(dateTime.date());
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
        if (NullToStr(value).trimmed().isEmpty()) {
            platform::prompter().MsgBox(notEntered, Buttons::OK, Icon::None, QString());
            value = dba::Now();
        }
        QDateTime dt;
        if (!asDateTime(value, dt))
            return NullToStr(value);
        return loc.toString(dt.date(), QStringLiteral("dd - MMMM yyyy"));
    }
    case 5: {
        QDateTime dt;
        if (!asDateTime(value, dt))
            return NullToStr(value);
        const QString sep = separatorOf(loc.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
        return dt.time().toString(QStringLiteral("HH") + sep + QStringLiteral("mm"));
    }
    case 6: {
        static const QStringList months{
            QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
            QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
            QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
        double d = 0;
        if (!asNumber(value, d) || !(d >= 1 && d <= 12) || d != static_cast<int>(d))
            return {};
        return months[static_cast<int>(d) - 1];
    }
    default:
        return {};
    }
}

} // namespace vrn_main
