/*
 * Opens and holds the program's shared database connection, brings an older database up to date,
 * and converts values between database fields, record members and statement text. OpenConnection
 * has to succeed before the upkeep steps run, since they work through the shared connection. Field
 * values then pass through the To... functions, which throw platform::DbError when a value does
 * not fit, while the Jet... functions write values as statement text. A database's refusal is
 * sorted into a few kinds by its message, and ShowDbError turns it into words for the user and
 * counts it.
 */
#include "data/dba.h"

#include "data/checklist.h"
#include "data/templateschema.h"
#include "data/writes.h"
#include "platform/clock.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace dba {

// Null until the first OpenConnection and again once the exit routine has run. After a failed
// opening it points to a connection that is not open, so a non-null pointer alone does not prove
// an open database.
platform::ConnectionPtr DBAConnection;

namespace {
QString& signedInUser()
{
    // Held inside the function so that it exists at first use, whatever the order in which the
    // program's global objects are initialised.
    static QString name;
    return name;
}
} // namespace

void SetSignedInUser(const QString& loginName) { signedInUser() = loginName; }
QString InsertUserName() { return signedInUser(); }
QString DBAAccessMethod;
QString DBAToolVersion;
QDateTime DBACodeDate;

// Each call replaces the shared connection with a new one, even when the new one then fails to
// open. The upkeep of older databases runs only after a successful opening, and before the caller
// gets True.
bool OpenConnection(const QString& connectionString, const QString& password)
{
    DBAAccessMethod = QStringLiteral("ADO");
    DBAToolVersion = QStringLiteral("2.8.8");
    DBACodeDate = MakeDateTime(2007, 9, 6, 14, 36, 33);
    DBAConnection = std::make_shared<platform::Connection>();
    bool opened = true;
    try {
        DBAConnection->Open(connectionString, password);
    } catch (const platform::DbError&) {
        // The failure is only noted here, not returned at once, so that the exit routine below is
        // registered after a failed first attempt too.
        opened = false;
    }
    static bool closeAtExit = false;
    // The flag keeps a second opening from adding the routine again. Without an application object
    // nothing is registered and the flag stays false, so a later call tries once more.
    if (!closeAtExit && QCoreApplication::instance()) {
        // Close before the application object, which owns the driver, goes
        // away, and before Qt closes its registered connections: Qt's own
        // routine, added with the first connection, would otherwise close
        // the handle under the statements kept prepared on it, which SQLite
        // refuses. Routines run in the reverse order of their adding.
        qAddPostRoutine([] { DBAConnection.reset(); });
        closeAtExit = true;
    }
    if (!opened)
        return false;
    ListenToWrites(*DBAConnection);
    AddMissingIndexes();
    NumberCheckListCompletion();
    return true;
}

// Each change has its own try block, so one that the database refuses does not keep the later ones
// from being tried. Everything here can run at every opening: the view is remade only when the
// probe fails, and an existing index is left alone.
void AddMissingIndexes()
{
    // Indexes the template gained after databases were made from it; each
    // turns a search that read a whole table into one that reads its rows.
    static const char* const indexes[] = {
        "CREATE INDEX IF NOT EXISTS idx_CheckListCompletion_CheckListID ON [Check List Completion] ([Check List ID])",
    };
    // The action view gained the completion date ([Closed]) after databases
    // were made from the template.
    try {
        // WHERE 0 yields no row, so the probe costs little, yet the database must still resolve
        // [Closed] and reports an error when the view lacks it.
        DBAConnection->OpenRecordset(QStringLiteral("SELECT [Closed] FROM [Actions_IJ_Groups] WHERE 0;"));
    } catch (const platform::DbError&) {
        DBAConnection->ErrorsClear();
        try {
            // The inner join leaves out an action whose [ActionType] matches no group of type
            // 'ACT'.
            RemakeView(QStringLiteral("Actions_IJ_Groups"), QStringLiteral(
                "CREATE VIEW [Actions_IJ_Groups] AS SELECT X.[ID] AS [ID], X.[Completion Date] AS [Completion Date], "
                "X.[Person Actioned] AS [Person Actioned], X.[Action Details] AS [Action Details], "
                "X.[Agenda ID] AS [Agenda ID], X.[Complete] AS [Complete], X.[ActionType] AS [ActionType], "
                "X.[Audit] AS [Audit], X.[Audit Issue ID] AS [Audit Issue ID], G.[Group Name] AS [Group Name], "
                "G.[Graphic File] AS [Graphic File], X.[Outcome] AS [Outcome], X.[Closed] AS [Closed] "
                "FROM [Actions] AS X INNER JOIN [Groups] AS G ON G.[ID] = X.[ActionType] AND G.[Group Type] = 'ACT'"));
        } catch (const platform::DbError&) {
            DBAConnection->ErrorsClear();
        }
    }
    for (const char* statement : indexes) {
        try {
            DBAConnection->Execute(QString::fromLatin1(statement));
        } catch (const platform::DbError&) {
            // A database that may not be written (or another engine's) is
            // only slower without it.
            DBAConnection->ErrorsClear();
        }
    }
    // Runs after the action view may have been remade, so it meets the views in their final form.
    MendYesNoViews();
}

// The surrounding quotes are left to the caller: O'Brien becomes O''Brien, which still has to be
// put between apostrophes.
QString SQLQuote(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

// Dates come out day first, for reading: 6 September 2007 gives "06/09/2007". JetDate writes the
// same day as "09/06/2007", so the two forms must not be exchanged.
QString NullToStr(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return v.toString();
}

QVariant NullToZero(const QVariant& v)
{
    if (v.isNull())
        return QVariant::fromValue<qint16>(0);
    return v;
}

// A value that cannot be read as a date gives an invalid QDateTime instead of an exception, so the
// caller has to test isValid(). The column name is left empty because the error text is dropped.
QDateTime NullToNow(const QVariant& v)
{
    if (v.isNull())
        return Now();
    try {
        return ToDateTime(v, QString());
    } catch (const platform::DbError&) {
        return {};
    }
}

// Parts that form no real date, such as 30 February, give an invalid result rather than an
// exception.
QDateTime MakeDateTime(int y, int m, int d, int h, int n, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s), Qt::UTC);
}

// Milliseconds are dropped, so two values of the same second compare equal.
QDateTime MakeDateTime(const QDate& date, const QTime& time)
{
    return QDateTime(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

QDateTime ZeroDate() { return MakeDateTime(1899, 12, 30); }

QDateTime Now()
{
    // The local clock reading is marked as UTC without being converted: 14:36 local time stays
    // 14:36.
    const QDateTime local = platform::CurrentDateTime();
    return MakeDateTime(local.date(), local.time());
}

QDateTime Today() { return MakeDateTime(platform::CurrentDateTime().date(), QTime(0, 0)); }

// The month comes first: 6 September 2007, 14:36:33 gives "09/06/2007 14:36:33".
QString JetDate(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}

QString JetDateLiteral(const QDateTime& dt)
{
    return QLatin1Char('#') + JetDate(dt) + QLatin1Char('#');
}

QString JetBool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

QString JetIs(bool b) { return b ? QStringLiteral("<>False") : QStringLiteral("=False"); }

QString JetSingle(float f)
{
    // Negative zero, infinities and NaN are all written as 0, since the last two have no numeric
    // literal.
    if (f == 0.0f || !std::isfinite(f))
        return QStringLiteral("0");
    // The shortest text that reads back as the same Single: plain between
    // 0.0001 and 10^15, the exponent form beyond.
    char buf[64];
    // The sign is set aside only for choosing the form. 12.5 gives "12.5", and 0.00001 falls below
    // the limit and gives "1e-05", which toUpper turns into "1E-05". std::to_chars ignores the
    // locale, so the decimal sign is a point everywhere.
    const float mag = std::fabs(f);
    const auto r = mag >= 0.0001f && mag < 1e15f
                       ? std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, f);
    return QString::fromLatin1(buf, r.ptr - buf).toUpper();
}

namespace {
// Never returns, so callers need no return after it. The three texts are filled in by one arg
// call, so a "%2" inside the value itself is not replaced.
[[noreturn]] void conversionError(const QVariant& v, const QString& column, const char* what)
{
    throw platform::DbError(QStringLiteral("Overflow: the value '%1' of column [%2] does not fit %3.")
                                .arg(v.toString(), column, QLatin1String(what)));
}

// Turns a field value into a 64-bit whole number by its type; the callers then check their own
// narrower range. Fractions are rounded, so 2.5 gives 2 and 3.5 gives 4, which is why keys go
// through ToKey instead.
qint64 toWhole(const QVariant& v, const QString& column, const char* what)
{
    bool ok = false;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // The limit lies just under the largest qint64, about 9.22e18, because casting a larger
        // double would be undefined.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            conversionError(v, column, what);
        return static_cast<qint64>(std::nearbyint(d)); // Basic rounds halves to even
    }
    // Tested before the general reading below, which would turn True into 1 instead of -1.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    const qint64 n = v.toLongLong(&ok);
    if (!ok) {
        // Reached by text that is no plain whole number: "12.5" is read as a double here and
        // rounded to 12.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw platform::DbError(QStringLiteral("Type mismatch: the value '%1' of column [%2] "
                                                   "is not a number.")
                                        .arg(v.toString(), column));
        return static_cast<qint64>(std::nearbyint(d));
    }
    return n;
}
} // namespace

// NULL reads as 0. The range is checked before narrowing, so 2147483648 throws instead of wrapping
// round to a negative number.
qint32 ToLong(const QVariant& v, const QString& column)
{
    const qint64 n = toWhole(NullToZero(v), column, "a 32-bit integer");
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        conversionError(v, column, "a 32-bit integer");
    return static_cast<qint32>(n);
}

bool FetchStopsAtUnreadableKey = false;

// Unlike ToLong it never rounds: 5.0 is taken as 5, but 5.5 throws, where ToLong would give 6 and
// so name another row. Text that spells a whole number, such as "12", is accepted; "12.0" is not.
qint32 ToKey(const QVariant& v, const QString& column)
{
    if (v.isNull())
        throw platform::DbError(QStringLiteral("Invalid use of Null: column [%1] holds no number.").arg(column));
    bool ok = false;
    qint64 n = 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // The size is tested before the cast on the next line, which is defined only for values
        // that fit a qint64.
        ok = std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 9.0e18;
        n = ok ? static_cast<qint64>(d) : 0;
    } else if (v.typeId() != QMetaType::Bool) {
        // A Boolean skips this branch too, leaves ok false and is refused below.
        n = v.toString().trimmed().toLongLong(&ok);
    }
    if (!ok)
        throw platform::DbError(QStringLiteral("Type mismatch: the value '%1' of column [%2] is not a whole number.")
                                    .arg(v.toString(), column));
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        conversionError(v, column, "a 32-bit integer");
    return static_cast<qint32>(n);
}

qint32 ToExactLong(const QVariant& v, const QString& column)
{
    return v.isNull() ? 0 : ToKey(v, column);
}

// Rounds as ToLong does but ends at 16 bits: 32767 passes and 32768 throws.
qint16 ToInteger(const QVariant& v, const QString& column)
{
    const qint64 n = toWhole(NullToZero(v), column, "a 16-bit integer");
    if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
        conversionError(v, column, "a 16-bit integer");
    return static_cast<qint16>(n);
}

// NULL reads as 0. A value beyond the Single range, about 3.4e38, throws, and so does infinity;
// digits that a Single cannot hold are lost without notice.
float ToSingle(const QVariant& v, const QString& column)
{
    const QVariant z = NullToZero(v);
    bool ok = false;
    const double d = z.toDouble(&ok);
    if (!ok)
        throw platform::DbError(
            QStringLiteral("Type mismatch: the value '%1' of column [%2] is not a number.")
                .arg(z.toString(), column));
    if (std::fabs(d) > double(std::numeric_limits<float>::max()))
        conversionError(v, column, "a single-precision number");
    return static_cast<float>(d);
}

// NULL throws here instead of reading as No, unlike in the number conversions. Any non-zero number
// is Yes, so 1 and -1 mean the same.
bool ToBoolean(const QVariant& v, const QString& column)
{
    if (v.isNull())
        throw platform::DbError(QStringLiteral("Invalid use of Null: column [%1].").arg(column));
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // The words of the database's own text form and those the program
        // shows for the column on its pages and forms.
        for (const char* yes : {"True", "Yes"})
            if (s.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
                return true;
        for (const char* no : {"False", "No"})
            if (s.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
                return false;
        // Other text has to be a number: "-1" is Yes, "0" is No, and an empty text throws.
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            throw platform::DbError(
                QStringLiteral("Type mismatch: the value '%1' of column [%2] is not a Boolean.")
                    .arg(s, column));
        return d != 0.0;
    }
    return v.toDouble() != 0.0;
}

namespace {

// The number written by `count` ASCII digits at `from`; -1 if any is not one.
int digitsAt(QStringView s, qsizetype from, qsizetype count)
{
    // The caller makes sure that the text reaches to from + count. At most four digits are asked
    // for, so the sum cannot overflow.
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or the same with a "T" and anything
// after the seconds; invalid for every other text, which takes the slow road.
QDateTime storedDateTime(QStringView s)
{
    // The length is tested first, so that the positions read after it exist.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return {};
    const int year = digitsAt(s, 0, 4);
    const QDate date(year, digitsAt(s, 5, 2), digitsAt(s, 8, 2));
    // A month or day of -1 already makes the date invalid, but QDate accepts negative years, so a
    // year that is not four digits needs its own test.
    if (year < 0 || !date.isValid())
        return {};
    if (s.size() == 10)
        return MakeDateTime(date);
    // The full form has 19 characters. A shorter one such as "2007-09-06 14:36" is turned away
    // here and read by the slower parser in ToDateTime.
    if (s.size() < 19 || (s[10] != u' ' && s[10] != u'T') || s[13] != u':' || s[16] != u':')
        return {};
    const int h = digitsAt(s, 11, 2), m = digitsAt(s, 14, 2), sec = digitsAt(s, 17, 2);
    if (h < 0 || m < 0 || sec < 0 || !QTime::isValid(h, m, sec))
        return {};
    return MakeDateTime(date, QTime(h, m, sec));
}

} // namespace

// NULL gives the current time, not ZeroDate, so a caller that has to tell an empty column apart
// must test for NULL first. Native date values are taken as they are, then the stored text form is
// tried, then a more lenient parse, and what is left throws.
QDateTime ToDateTime(const QVariant& v, const QString& column)
{
    if (v.isNull())
        return Now();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        // Rebuilt from the date and time as shown, so a value that carries another time zone keeps
        // its clock reading.
        return MakeDateTime(d.date(), d.time());
    }
    if (v.typeId() == QMetaType::QDate)
        return MakeDateTime(v.toDate());
    // Parsed as date and time apart: a wall-clock time never meets a time-zone rule.
    const QString s = v.toString().trimmed();
    // The form the database stores is read by hand: pages read thousands of dates.
    if (const QDateTime stored = storedDateTime(s); stored.isValid())
        return stored;
    static const QRegularExpression dateTimeSeparator(QStringLiteral("[ T]"));
    const qsizetype sep = s.indexOf(dateTimeSeparator);
    const QString datePart = sep < 0 ? s : s.left(sep);
    const QString timePart = sep < 0 ? QString() : s.mid(sep + 1).trimmed();
    const QDate date = QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
    // A text with a date and no time means midnight.
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        // Only the first eight characters count, so fractions or a zone suffix after the seconds
        // are ignored. "14:36" fails this form and is read by the next one.
        time = QTime::fromString(timePart.left(8), QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(timePart.left(5), QStringLiteral("HH:mm"));
    }
    if (date.isValid() && time.isValid())
        return MakeDateTime(date, time);
    throw platform::DbError(
        QStringLiteral("Type mismatch: the value '%1' of column [%2] is not a date.").arg(s, column));
}

// Both phrases are needed: "database table is locked" does not contain "database is locked".
bool IsLockedError(const QString& description)
{
    return description.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
           || description.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
}

namespace {
quint64& shownCount()
{
    static quint64 n = 0;
    return n;
}
} // namespace

// Compare a reading taken before a save with one taken after it: a higher number means that a
// message was already shown.
quint64 DbMessagesShown() { return shownCount(); }

namespace {
// What kind of refusal a database's message tells of.
enum class Refusal { Locked, DiskFull, ReadOnly, Moved, DiskFailed, Other };

// Sorts by the English wording of the message, ignoring case, and the first match wins. Wording
// that is not listed falls to Other, whose text reaches the user unchanged.
Refusal refusalOf(const QString& description)
{
    const auto says = [&description](const char* words) {
        return description.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    if (IsLockedError(description))
        return Refusal::Locked;
    if (says("database or disk is full") || says("disk is full"))
        return Refusal::DiskFull;
    if (says("readonly database") || says("unable to open database file")) {
        // A database renamed or deleted while open refuses writes as if it
        // were read-only.
        const QString file = DBAConnection ? DBAConnection->DefaultDatabase() : QString();
        // Only a known path that no longer exists counts as Moved; without a connection or a path
        // the answer is ReadOnly.
        return !file.isEmpty() && !QFileInfo::exists(file) ? Refusal::Moved : Refusal::ReadOnly;
    }
    if (says("disk I/O error"))
        return Refusal::DiskFailed;
    return Refusal::Other;
}

QString databaseFile() { return DBAConnection ? DBAConnection->DefaultDatabase() : QString(); }
} // namespace

QString SaveFailureText(const QString& description)
{
    // Left without a full stop on purpose: each case below ends the sentence with its own advice
    // after a colon. The text for Locked is complete and does not use it.
    const QString kept = QStringLiteral(" What you entered is still there");
    switch (refusalOf(description)) {
    case Refusal::Locked:
        return QString(AnotherUserIsWriting);
    case Refusal::DiskFull:
        return QStringLiteral("The disk that holds the database is full, so nothing was saved.") + kept
               + QStringLiteral(": make room on the disk and save again.");
    case Refusal::Moved:
        return QStringLiteral("The database file %1 was moved, renamed or deleted while VORN had it open, so "
                              "nothing was saved.").arg(databaseFile())
               + kept + QStringLiteral(": put the file back and save again.");
    case Refusal::ReadOnly:
        return QStringLiteral("The database cannot be written (it is read-only, or you may not change it), so "
                              "nothing was saved.")
               + kept + QStringLiteral(": once it can be written, save again.");
    case Refusal::DiskFailed:
        return QStringLiteral("The database could not be written (the disk or the network failed), so nothing "
                              "was saved.")
               + kept + QStringLiteral(": save again once the disk can be reached.");
    case Refusal::Other:
        break;
    }
    return description;
}

QString RefusalCause(const QString& description)
{
    // Uses the same sorting as SaveFailureText, so a new kind of refusal needs a case in both.
    switch (refusalOf(description)) {
    case Refusal::Locked:
        return QStringLiteral("Another user or program is writing to the database or reading it at this moment.");
    case Refusal::DiskFull:
        return QStringLiteral("The disk that holds the database is full.");
    case Refusal::Moved:
        return QStringLiteral("The database file %1 was moved, renamed or deleted while VORN had it open.")
            .arg(databaseFile());
    case Refusal::ReadOnly:
        return QStringLiteral("The database cannot be written (it is read-only, or you may not change it).");
    case Refusal::DiskFailed:
        return QStringLiteral("The database could not be written (the disk or the network failed).");
    case Refusal::Other:
        break;
    }
    return description;
}

void ShowDbError(const QString& description)
{
    // Counted before the box opens, so the number already includes this message while the user is
    // reading it.
    ++shownCount();
    // A refused write is no fault of the user's: say so plainly.
    platform::prompter().MsgBox(SaveFailureText(description), platform::Buttons::OK, platform::Icon::None,
                                platform::AppTitle());
}

} // namespace dba
