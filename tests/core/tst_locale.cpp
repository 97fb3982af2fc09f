// The reduced short-date pattern and the value formatter.
#include "core/helpers.h"
#include "core/numberinput.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;

// Formatting and reading both depend on process-wide state: the default QLocale, the global
// Startup and the stored ShowDateErr setting. Tests choose a locale, write a value as text, read
// the text back and compare. Those that may meet an unsupported date pattern install a scripted
// prompter and reset Startup, so that the warning is answered and does not carry over.
class TestLocale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // Runs before each test function and each data row, so a test may set another default locale
    // without putting this one back.
    void init() { QLocale::setDefault(QLocale(QStringLiteral("en_GB"))); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
    void reduce_data();
    void reduce();
    void localeFormat_data();
    void localeFormat();
    void unsupportedFormatAsksOncePerRun();
    void numberRoundTrip_data();
    void numberRoundTrip();
    void dateRoundTrip_data();
    void dateRoundTrip();
    void everyLocaleRoundTrip_data();
    void everyLocaleRoundTrip();
    void numbersAsTyped_data();
    void numbersAsTyped();
    void emptyDateIsEmptyText();
    void formatData_data();
    void formatData();
    void formatDataCorrectsEmptyDates();
    void dateOnlyKeepsTheCentury_data();
    void dateOnlyKeepsTheCentury();
    void numberInputBoxes_data();
    void numberInputBoxes();
};

// Patterns reduce to one of three forms with a two-digit year. Slashes and dashes both become
// slashes, points stay points, and the order of day and month is kept.
void TestLocale::reduce_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("reduced");
    const QString dmy = QStringLiteral("dd/mm/yy");
    const QString dotted = QStringLiteral("dd.mm.yy");
    const QString mdy = QStringLiteral("mm/dd/yy");
    for (const char* p : {"dd/mm/yy", "dd/mm/yyyy", "dd-mm-yyyy", "dd-mm-yy", "d/m/yy", "d/mm/yy",
                          "dd/m/yy", "d/mm/yyyy", "d/m/yyyy", "dd/m/yyyy"})
        QTest::newRow(p) << QString::fromLatin1(p) << dmy;
    for (const char* p : {"dd.mm.yy", "dd.mm.yyyy", "d.m.yy", "dd.m.yy", "d.mm.yy", "d.m.yyyy",
                          "dd.m.yyyy", "d.mm.yyyy"})
        QTest::newRow(p) << QString::fromLatin1(p) << dotted;
    for (const char* p : {"mm/dd/yy", "mm/dd/yyyy", "mm-dd-yyyy", "mm-dd-yy", "m/d/yy", "m/dd/yy",
                          "mm/d/yy", "m/dd/yyyy", "m/d/yyyy", "mm/d/yyyy"})
        QTest::newRow(p) << QString::fromLatin1(p) << mdy;
    QTest::newRow("Qt letters, any case") << "dd/MM/yyyy" << dmy;
    // These give an empty result. "d-m-yy" is among them although "dd-mm-yy" is accepted above, so
    // dashes do not pass in every length; years in front, named months and a leading blank do not
    // pass either.
    for (const char* p : {"d-m-yy", "dd-m-yyyy", "m-d-yy", "yyyy-mm-dd", "yyyy/mm/dd", "d mmm yyyy",
                          " dd/mm/yy"})
        QTest::newRow(p) << QString::fromLatin1(p) << QString();
}

void TestLocale::reduce()
{
    QFETCH(QString, pattern);
    QFETCH(QString, reduced);
    QCOMPARE(ReduceDateFormat(pattern), reduced);
}

// The same reduction, starting from the short date pattern of a real locale. The Dutch row shows a
// dashed pattern turned into one with slashes.
void TestLocale::localeFormat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("reduced");
    QTest::newRow("en_GB dd/MM/yyyy") << "en_GB" << "dd/mm/yy";
    QTest::newRow("de_DE dd.MM.yy") << "de_DE" << "dd.mm.yy";
    QTest::newRow("en_US M/d/yy") << "en_US" << "mm/dd/yy";
    QTest::newRow("nl_NL dd-MM-yyyy") << "nl_NL" << "dd/mm/yy";
}

void TestLocale::localeFormat()
{
    QFETCH(QString, locale);
    QFETCH(QString, reduced);
    QLocale::setDefault(QLocale(locale));
    ScopedScriptedPrompter p;
    QCOMPARE(GetLocalDateFormat(), reduced);
    // A supported pattern must be settled without a question to the user.
    QVERIFY(p->requests.empty());
}

// Covers when the warning about an unsupported pattern appears: once per run, not at all once the
// user has switched it off, later if boxes are held, and not in a publish run. The fallback
// mm/dd/yy is returned in all of these.
void TestLocale::unsupportedFormatAsksOncePerRun()
{
    QLocale::setDefault(QLocale(QStringLiteral("sv_SE"))); // yyyy-MM-dd
    ScopedScriptedPrompter p;
    // Used up in order: No answers the warning of the first run and Yes that of the second.
    p->answers = {platform::Answer::No, platform::Answer::Yes};
    // Clearing Startup stands for a new start of the program, since the note that the warning was
    // already shown goes with it.
    Startup = {};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(GetLocalDateFormat(), QStringLiteral("mm/dd/yy"));
    // Three calls, one question: the result of the first is remembered for the run.
    QCOMPARE(p->requests.size(), std::size_t(1));
    QCOMPARE(p->requests[0].title, QStringLiteral("Unsupported Date format"));
    QCOMPARE(p->requests[0].text, QStringLiteral("Please check you locale settings: yyyy-mm-dd\r\n"
                                                 "Do you want to disable this warning message?"));
    QCOMPARE(p->requests[0].buttons, platform::Buttons::YesNo);
    // No: the next run asks again; Yes: no later run asks.
    Startup = {};
    QCOMPARE(GetLocalDateFormat(), QStringLiteral("mm/dd/yy"));
    QCOMPARE(p->requests.size(), std::size_t(2));
    // Yes is stored outside Startup, so clearing Startup again below does not bring the warning
    // back.
    QCOMPARE(platform::GetSetting(QStringLiteral("VORN"), QStringLiteral("ErrMsg"),
                                  QStringLiteral("ShowDateErr")),
             QStringLiteral("False"));
    Startup = {};
    QCOMPARE(GetLocalDateFormat(), QStringLiteral("mm/dd/yy"));
    QCOMPARE(p->requests.size(), std::size_t(2));

    // Not asked while the database is held for a write: at the first date
    // read after it.
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                          QStringLiteral("True"));
    Startup = {};
    // While boxes are held the fallback is returned and nothing is asked. The warning must not
    // count as shown, since the first call after FreeBoxes still has to ask.
    platform::HoldBoxes();
    QCOMPARE(GetLocalDateFormat(), QStringLiteral("mm/dd/yy"));
    platform::FreeBoxes();
    QCOMPARE(p->requests.size(), std::size_t(2));
    QCOMPARE(GetLocalDateFormat(), QStringLiteral("mm/dd/yy"));
    QCOMPARE(p->requests.size(), std::size_t(3));

    // A publish run started from the command line has no one to ask.
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                          QStringLiteral("True"));
    Startup = {};
    // The setting is back to True and Startup is new, so this flag is the one thing left that can
    // keep the count at three.
    Startup.PublishOnStart = true;
    QCOMPARE(GetLocalDateFormat(), QStringLiteral("mm/dd/yy"));
    QCOMPARE(p->requests.size(), std::size_t(3));
    Startup = {};

    // A value that is no truth value: the error box and an empty result.
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                          QStringLiteral("perhaps"));
    // Forgets the requests so far, so the comparison below sees the error message by itself.
    p->clear();
    Startup = {};
    QCOMPARE(GetLocalDateFormat(), QString());
    QCOMPARE(p->messages(), QStringList{"13 (Type mismatch) in procedure GetLocalDateFormat of Module VRN_API"});
    // The settings are shared with the tests that follow, and a value that cannot be read would
    // give them the error box too.
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                          QStringLiteral("True"));
    Startup = {};
}

namespace {
// Written in the form of the LANG variable. localeNamed cuts them down to what QLocale takes.
const char* const Locales[] = {"C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};

// "C.UTF-8" becomes QLocale::c(), and from "de_DE.UTF-8" the part before the point is used.
QLocale localeNamed(const QString& name)
{
    return name.startsWith(QLatin1String("C.")) ? QLocale::c() : QLocale(name.section(QLatin1Char('.'), 0, 0));
}
} // namespace

void TestLocale::numberRoundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<float>("value");
    // Each locale is tried with values at the edges of float: 16777216 is 2^24, beyond which not
    // every whole number can be held, and 1e9f - 64 is 999999936, the float next below a thousand
    // million.
    for (const char* l : Locales)
        for (const float v : {0.0f, 0.5f, 1.0f, 9.0f, 10.0f, 12.5f, 90.0f, 100.0f, 1000.0f, 0.001f, 123456.7f, -5.0f,
                              0.0001f, 1e9f - 64.0f, 1234.5678f, 0.1f, 16777216.0f})
            QTest::newRow((QByteArray(l) + ' ' + QByteArray::number(double(v), 'g', 9)).constData())
                << QString::fromLatin1(l) << v;
}

// Checks both text forms: NumberText for boxes, which follows the user's locale, and
// PlainNumberText for pages, which does not.
void TestLocale::numberRoundTrip()
{
    QFETCH(QString, locale);
    QFETCH(float, value);
    const QLocale loc = localeNamed(locale);
    QLocale::setDefault(loc);
    const QString box = NumberText(value);
    const QString plain = PlainNumberText(value);
    // What a box writes reads back as the same value, whichever way it is read.
    float back = -1;
    QVERIFY2(ReadNumber(box, back), qPrintable(box));
    QCOMPARE(back, value);
    QVERIFY(ReadNumber(plain, back));
    QCOMPARE(back, value);
    QCOMPARE(QLocale::c().toFloat(plain), value);
    // Never the exponent form, never a group separator; the user's decimal
    // separator in boxes, a point on pages.
    for (const QString& t : {box, plain}) {
        QVERIFY2(!t.contains(QLatin1Char('e'), Qt::CaseInsensitive), qPrintable(t));
        // 0xa0 and 0x202f are the no-break blanks that some locales, French among them, put
        // between groups of digits.
        QVERIFY2(!t.contains(QLatin1Char(' ')) && !t.contains(QChar(0xa0)) && !t.contains(QChar(0x202f)),
                 qPrintable(t));
    }
    QVERIFY2(!plain.contains(QLatin1Char(',')), qPrintable(plain));
    // The cast drops the fraction, so this holds for values such as 12.5 (12 against 12.5), whose
    // text needs a decimal separator.
    if (value != float(qint64(value)))
        QVERIFY2(box.contains(loc.decimalPoint()), qPrintable(box));
    // The shortest such text: one digit fewer no longer reads back.
    if (value == 90.0f)
        QCOMPARE(box, QStringLiteral("90"));
    if (value == 0.1f)
        QCOMPARE(plain, QStringLiteral("0.1"));
    // A double of arithmetic shows as meant.
    QCOMPARE(PlainNumberText(0.1 + 0.2), QStringLiteral("0.3"));
    // A double in a QVariant is written in the box form and at full precision. Passing through a
    // float would lose the half, as floats near 1e8 are 8 apart.
    QCOMPARE(NullToStr(QVariant(1e8 + 0.5)), NumberText(100000000.5));
}

void TestLocale::dateRoundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("value");
    for (const char* l : Locales)
        for (const int year : {1925, 1999, 2000, 2029, 2031, 2099}) {
            const QByteArray name = QByteArray(l) + ' ' + QByteArray::number(year);
            // 5 March would turn into the valid date 3 May if day and month changed places, so
            // comparing values finds the mistake. 14 December, used with a time, has no such twin.
            QTest::newRow(name.constData()) << QString::fromLatin1(l) << dba::MakeDateTime(year, 3, 5);
            QTest::newRow((name + " with time").constData())
                << QString::fromLatin1(l) << dba::MakeDateTime(year, 12, 14, 9, 30, 5);
        }
}

void TestLocale::dateRoundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, value);
    const QLocale loc = localeNamed(locale);
    QLocale::setDefault(loc);
    ScopedScriptedPrompter p;
    // One answer is ready for a locale whose pattern is not supported. Together with the cleared
    // Startup, at most one question may be asked in the test.
    p->answers = {platform::Answer::No};
    Startup = {};
    // What a box shows, it reads back: no century changes on the way.
    QDateTime back;
    const QString box = BoxDateText(value);
    QVERIFY2(ReadBoxDate(box, back), qPrintable(box));
    QCOMPARE(back, value);
    // DateText carries the date without its time, so the value read back is compared with DateOnly
    // of the original.
    QVERIFY(ReadDateTime(DateText(value.date()), back));
    QCOMPARE(back, DateOnly(value));
    QCOMPARE(DateOnly(back), DateOnly(value));
    // The locale's own forms, and a month named in English.
    for (const QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        // Forms such as M/d/yy lose the century, so they cannot be expected to bring 1925 or 2031
        // back.
        if (loc.dateFormat(f).count(QLatin1Char('y')) < 4)
            continue; // a two-digit year is read with its own window
        const QString text = loc.toString(value.date(), f);
        QVERIFY2(ReadDateTime(text, back), qPrintable(text));
        QCOMPARE(back, DateOnly(value));
    }
    // The month is written in English whatever the default locale is, so a French or German
    // setting must read it as well.
    const QString english = QLocale::c().toString(value.date(), QStringLiteral("d MMM yyyy"));
    QVERIFY2(ReadDateTime(english, back), qPrintable(english));
    QCOMPARE(back, DateOnly(value));
    // Every reduced pattern with its four-digit year.
    const QString reduced = GetLocalDateFormat();
    QVERIFY(!reduced.isEmpty());
    QCOMPARE(DateBoxPattern().count(QLatin1Char('y')), 4);
    // A masked date box (digits where the pattern has letters) takes the date as it is written.
    const QString masked = BoxDateText(DateOnly(value));
    QCOMPARE(masked.size(), DateBoxPattern().size());
    // Where the pattern has a letter the text needs a digit, and where it has a separator the text
    // must not have one. With "dd/MM/yyyy", a date written as 5/3/2026 would not fit the mask.
    for (int i = 0; i < masked.size(); ++i)
        QCOMPARE(masked[i].isDigit(), DateBoxPattern()[i].isLetter());
    QVERIFY(p->requests.size() <= 1);
    Startup = {};
}

// The list comes from the Qt in use, so the number of rows depends on its version. The locale
// object itself is passed on, not its name.
void TestLocale::everyLocaleRoundTrip_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const QLocale& l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        QTest::newRow(l.name().toLatin1().constData()) << l;
}

// Every number and date the boxes write reads back as the same value in every
// locale Qt knows: direction marks, other minus signs and digits, decimal and
// group separators, exponent forms and year-first short dates included.
void TestLocale::everyLocaleRoundTrip()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    ScopedScriptedPrompter p;
    p->answers = {platform::Answer::No};
    Startup = {};
    // Reaches from values far too small for a float up to 1.7e308, close to the top of double.
    // 3.4e38 lies just below the largest float.
    for (const double v : {0.0, -5.0, -0.25, 0.00005, 1e-7, 12.5, 123456.7, 1e15, 3.4e38, -1e-300, 1.7e308}) {
        // Not one of the values, so a read that left it alone is noticed.
        double back = -1;
        const QString box = NumberText(v);
        QVERIFY2(ReadNumber(box, back) && back == v, qPrintable(box));
        QVERIFY2(ReadNumber(PlainNumberText(v), back) && back == v, qPrintable(PlainNumberText(v)));
        // What Qt writes for the locale: its digits, groups and exponent sign.
        for (const QString& t : {locale.toString(v, 'g', 17), locale.toString(v, 'f', v < 1e16 ? 8 : 0)}) {
            QVERIFY2(ReadNumber(t, back), qPrintable(t));
            // Eight decimals can be off by half a unit in the last place, which is 5e-9. Thus
            // -1e-300 is written as zero in the fixed form and still passes. The relative part
            // covers the large values.
            QVERIFY2(std::fabs(back - v) <= std::fabs(v) * 1e-15 + 5e-9, qPrintable(t));
        }
        // Outside these limits a float would become infinite or lose its value: 1.7e308 and
        // -1e-300 are skipped, while 3.4e38 and zero are still tried.
        if (std::fabs(v) > 3.5e38 || (v != 0 && std::fabs(v) < 1e-38))
            continue;
        const float f = float(v);
        float fback = -1;
        QVERIFY2(ReadNumber(NumberText(f), fback) && fback == f, qPrintable(NumberText(f)));
        QVERIFY2(ReadNumber(PlainNumberText(f), fback) && fback == f, qPrintable(PlainNumberText(f)));
    }
    // Holds the leap day of 2000 and years on both sides of 1930 to 2029, the range in which a
    // two-digit year is expected to read back.
    for (const QDate& d : {QDate(1925, 1, 31), QDate(1999, 12, 1), QDate(2000, 2, 29), QDate(2031, 7, 4), QDate(2099, 11, 30)}) {
        QDateTime back;
        const QDateTime value = dba::MakeDateTime(d, QTime(9, 30, 5));
        const QString box = BoxDateText(value);
        QVERIFY2(ReadBoxDate(box, back) && back == value, qPrintable(box));
        QVERIFY2(ReadDateTime(DateText(d), back) && back.date() == d, qPrintable(DateText(d)));
        // The locale's own short form, where its year reads back whole.
        const QString shortForm = locale.toString(d, QLocale::ShortFormat);
        // With two digits in the year, 1999 and 2000 are tried and 1925, 2031 and 2099 are left
        // out. With four digits all five are tried.
        if (locale.dateFormat(QLocale::ShortFormat).count(QLatin1Char('y')) >= 4 || (d.year() >= 1930 && d.year() < 2030))
            QVERIFY2(ReadDateTime(shortForm, back) && back.date() == d, qPrintable(shortForm));
    }
    // The box keeps the order of the locale's numeric short form.
    const QString order = locale.dateFormat(QLocale::ShortFormat).remove(QRegularExpression(QStringLiteral("[^dMy]")));
    // Patterns with a named month are passed over, because the box writes its month as a number
    // and need not follow them.
    if (!order.contains(QLatin1String("MMM"))) {
        const QString box = DateBoxPattern();
        // Compares which of two parts comes first, not their exact places, since the box may use
        // more letters or another separator.
        QCOMPARE(box.indexOf(QLatin1Char('y')) < box.indexOf(QLatin1Char('M')),
                 order.indexOf(QLatin1Char('y')) < order.indexOf(QLatin1Char('M')));
        QCOMPARE(box.indexOf(QLatin1Char('d')) < box.indexOf(QLatin1Char('M')),
                 order.indexOf(QLatin1Char('d')) < order.indexOf(QLatin1Char('M')));
    }
    QCOMPARE(DateBoxPattern().count(QLatin1Char('y')), 4);
    QVERIFY(p->requests.size() <= 1);
    Startup = {};
}

// The column single chooses whether the text is read into a float or a double. The last column is
// used just for rows marked readable.
void TestLocale::numbersAsTyped_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("value");
    // Takes the text as a QString, because several rows hold characters outside Latin-1, such as
    // direction marks and Arabic digits.
    const auto row = [](const char* name, const char* locale, const QString& text, bool single, bool readable, double value) {
        QTest::newRow(name) << QString::fromLatin1(locale) << text << single << readable << value;
    };
    row("C exponent", "C", "1e-3", false, true, 0.001);
    // A comma is dropped where it separates a group of three digits. In the next row "12,5" is no
    // such group and the comma is no decimal separator in this locale, so the text is refused
    // rather than read as 125.
    row("C comma is a group", "C", "1,000", false, true, 1000);
    row("C comma in a fraction", "C", "12,5", false, false, 0);
    row("C trailing text", "C", "12 kg", false, false, 0);
    row("C two points", "C", "1.2.3", false, false, 0);
    row("C sign after", "C", "5-", false, false, 0);
    row("C no exponent digits", "C", "1e", false, false, 0);
    row("C empty", "C", "  ", false, false, 0);
    // A number too large for the type is refused, not turned into infinity, and one too small is
    // refused, not turned into zero.
    row("C double overflow", "C", "1e400", false, false, 0);
    row("C double underflow", "C", "1e-400", false, false, 0);
    // 3.5e38 fits a double and is beyond the largest float. The next row is that largest float
    // itself, which still has to be accepted.
    row("C single overflow", "C", "3.5e38", true, false, 0);
    row("C single top", "C", "3.4028235e+38", true, true, double(std::numeric_limits<float>::max()));
    // In German the point is first taken as a group separator, so "1.000" is a thousand. "12.5"
    // two rows on cannot be a group and is read with a decimal point.
    row("de_DE point is a group", "de_DE", "1.000", false, true, 1000);
    row("de_DE comma", "de_DE", "1.000,5", false, true, 1000.5);
    row("de_DE plain fraction", "de_DE", "12.5", false, true, 12.5);
    // Indian grouping has two digits per group above the last three, so groups of three cannot be
    // required everywhere.
    row("en_IN lakh groups", "en_IN", "12,34,567", false, true, 1234567);
    row("fr_FR narrow blank", "fr_FR", QString::fromUtf8("1\u202F234,5"), false, true, 1234.5);
    // A blank from the space bar has to count as the separator too, not just the narrow no-break
    // blank that the locale itself writes.
    row("fr_FR plain blank", "fr_FR", "1 234,5", false, true, 1234.5);
    row("de_CH apostrophe", "de_CH", "1'234.5", false, true, 1234.5);
    row("he_IL marked minus", "he_IL", QString::fromUtf8("\u200E-5"), false, true, -5);
    // A direction mark, the true minus sign U+2212, Persian digits and the Arabic decimal
    // separator in one text, which together read as -5.25.
    row("fa_IR mark and U+2212", "fa_IR", QString::fromUtf8("\u200E\u2212\u06F5\u066B\u06F2\u06F5"), false, true, -5.25);
    row("ar_EG Arabic digits", "ar_EG", QString::fromUtf8("\u061C-\u0664"), false, true, -4);
    // The two letters in the middle are the locale's exponent sign, and a direction mark stands
    // before the minus: 5, exponent, -05.
    row("ar_EG exponent", "ar_EG", QString::fromUtf8("\u0665\u0627\u0633\u061C-\u0660\u0665"), false, true, 5e-5);
}

void TestLocale::numbersAsTyped()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, single);
    QFETCH(bool, readable);
    QFETCH(double, value);
    // The C locale is taken directly, and the other names go through the QLocale constructor.
    const QLocale loc = locale == QLatin1String("C") ? QLocale::c() : QLocale(locale);
    if (single) {
        float f = 7;
        QCOMPARE(ReadNumber(text, f, loc), readable);
        // A refused text must leave the target as it was, here at 7, so a caller keeps its earlier
        // value.
        QCOMPARE(f, readable ? float(value) : 7.0f);
    } else {
        double d = 7;
        QCOMPARE(ReadNumber(text, d, loc), readable);
        QCOMPARE(d, readable ? value : 7.0);
    }
    // A box that holds no number says so, under its caption.
    QLocale::setDefault(loc);
    ScopedScriptedPrompter p;
    double d = 7;
    // The box is read into a double. A row meant for float, such as 3.5e38, is readable here, so
    // its expectation comes from ReadNumber and not from the column.
    QCOMPARE(ReadNumberBox(text, QStringLiteral("Target Level:"), d), single ? ReadNumber(text, d) : readable);
    // One beyond what the box's type holds is told with the type's range.
    const QString refusal = text == QLatin1String("1e400")
                                ? QStringLiteral("Target Level must be a number from -1.7976931348623157e+308 to "
                                                 "1.7976931348623157e+308")
                                : QStringLiteral("Target Level is not a number");
    QCOMPARE(p->messages(), readable || single ? QStringList() : QStringList{refusal});
}

// First what ReadDateTime makes of typed dates in several locales, then how the zero date turns
// into empty text and back.
void TestLocale::emptyDateIsEmptyText()
{
    ScopedScriptedPrompter p;
    p->answers = {platform::Answer::No};
    // A German short date with its two-digit year is a date, not a time.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    QDateTime typed;
    QVERIFY(ReadDateTime(QStringLiteral("05.03.26"), typed));
    QCOMPARE(typed, dba::MakeDateTime(2026, 3, 5));
    // A German month name with a time behind it; the missing seconds are read as zero.
    QVERIFY(ReadDateTime(QStringLiteral("14. Dezember 2026 9:30"), typed));
    QCOMPARE(typed, dba::MakeDateTime(2026, 12, 14, 9, 30, 0));
    QLocale::setDefault(QLocale::c());
    QVERIFY(ReadDateTime(QStringLiteral("14 Dec 2026"), typed));
    QCOMPARE(typed, dba::MakeDateTime(2026, 12, 14));
    QVERIFY(ReadDateTime(QStringLiteral("12/14/2026 2:05 PM"), typed));
    QCOMPARE(typed, dba::MakeDateTime(2026, 12, 14, 14, 5, 0));
    // There is no 31 February, and the text is refused rather than moved on into March.
    QVERIFY(!ReadDateTime(QStringLiteral("31/02/2026"), typed));
    QVERIFY(!ReadDateTime(QStringLiteral("soon"), typed));
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));

    // The zero date stands for no date. Each of the text functions below must show it as empty,
    // not as a day in 1899.
    const QDateTime zero = dba::ZeroDate();
    QCOMPARE(BoxDateText(zero), QString());
    QCOMPARE(PageDateText(zero), QString());
    QCOMPARE(LocalDateText(zero), QString());
    QCOMPARE(NullToStr(QVariant(zero)), QString());
    QDateTime back;
    // A date box may be left empty, and ReadBoxDate then gives the zero date. ReadDateTime, a few
    // lines down, refuses the same empty text.
    QVERIFY(ReadBoxDate(QString(), back));
    QCOMPARE(back, zero);
    // The untouched mask, just separators and blanks, counts as empty too.
    QVERIFY(ReadBoxDate(QStringLiteral("  /  /    "), back));
    QCOMPARE(back, zero);
    QVERIFY(!ReadDateTime(QString(), back));
    // A time alone stays on the empty date.
    QCOMPARE(BoxDateText(dba::MakeDateTime(1899, 12, 30, 10, 15, 0)), QStringLiteral("10:15:00"));
    // Back from the box, a time without a date lands on 30 December 1899 again, so text and value
    // agree in both directions.
    QVERIFY(ReadBoxDate(QStringLiteral("10:15:00"), back));
    QCOMPARE(back, dba::MakeDateTime(1899, 12, 30, 10, 15, 0));
}

// The number in the second column selects the output form. The expected texts rely on en_GB, which
// init has set. Kinds 1 and 4 give an empty text without a message.
void TestLocale::formatData_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    const QDateTime d = dba::MakeDateTime(2026, 3, 5, 14, 30, 0);
    QTest::newRow("short date") << QVariant(d) << 0 << "05/03/26" << "";
    // Texts are accepted as well as dates: the stored form with the year first here, and a typed
    // day-first date in the next row.
    QTest::newRow("short date of a stored text") << QVariant("2026-03-05 14:30:00") << 0 << "05/03/26" << "";
    QTest::newRow("short date of a typed text") << QVariant("5/3/2026") << 0 << "05/03/26" << "";
    QTest::newRow("long date") << QVariant(d) << 3 << "05 - March 2026" << "";
    QTest::newRow("time") << QVariant(d) << 5 << "14:30" << "";
    QTest::newRow("money") << QVariant(12.5) << 2 << "12.50" << "";
    QTest::newRow("money rounded") << QVariant("3.14159") << 2 << "3.14" << "";
    // Letters are not treated as an error to stop on: the user is told and the amount becomes
    // 0.00.
    QTest::newRow("money of letters") << QVariant("abc") << 2 << "0.00"
                                      << "Only use numbers when entering 'money' values.  This value "
                                         "has been defaulted to zero.";
    QTest::newRow("month 1") << QVariant(1) << 6 << "Jan" << "";
    QTest::newRow("month 12") << QVariant(12) << 6 << "Dec" << "";
    // Months outside 1 to 12 give an empty text and, unlike bad amounts, no message.
    QTest::newRow("month 13") << QVariant(13) << 6 << "" << "";
    QTest::newRow("month 0") << QVariant(0) << 6 << "" << "";
    QTest::newRow("kind 1") << QVariant(d) << 1 << "" << "";
    QTest::newRow("kind 4") << QVariant(d) << 4 << "" << "";
}

void TestLocale::formatData()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, result);
    QFETCH(QString, message);
    ScopedScriptedPrompter p;
    QCOMPARE(FormatData(value, kind), result);
    QCOMPARE(p->messages(), message.isEmpty() ? QStringList() : QStringList{message});
}

// FormatData can change the value it is given, so each case uses a variable of its own and some
// look at it afterwards. An empty text and a blank one both yield today's date, but with different
// messages and effects.
void TestLocale::formatDataCorrectsEmptyDates()
{
    ScopedScriptedPrompter p;
    const QString today = dba::Today().toString(QStringLiteral("dd/MM/yy"));
    const QString notEntered = QStringLiteral("A date was not entered, it has now been set to todays date.");

    QVariant empty = QString();
    QCOMPARE(FormatData(empty, 0), today);
    QCOMPARE(p->messages(), QStringList{"The date value entered is not valid.  This data has been set "
                                        "to a default value."});
    // For the empty text today is just shown; the variable itself stays empty.
    QCOMPARE(empty.toString(), QString());

    p->clear();
    QVariant blank = QStringLiteral(" ");
    QCOMPARE(FormatData(blank, 0), today);
    QCOMPARE(p->messages(), QStringList{notEntered});
    // The blank text has been replaced by a real date and time, so the caller goes on with the
    // corrected value.
    QCOMPARE(blank.typeId(), int(QMetaType::QDateTime));
    // The time was taken inside the call and is compared a moment later, hence the two seconds of
    // leeway.
    QVERIFY(qAbs(blank.toDateTime().secsTo(dba::Now())) <= 2);

    p->clear();
    QVariant blanks = QStringLiteral("  ");
    // Two blanks count as blank as well, and the long form gets the same correction as the short
    // one.
    QCOMPARE(FormatData(blanks, 3), QLocale().toString(dba::Today().date(), QStringLiteral("dd - MMMM yyyy")));
    QCOMPARE(p->messages(), QStringList{notEntered});
}

void TestLocale::dateOnlyKeepsTheCentury_data()
{
    QTest::addColumn<QDateTime>("in");
    QTest::addColumn<QDateTime>("out");
    QTest::newRow("2026") << dba::MakeDateTime(2026, 3, 5, 14, 30, 59) << dba::MakeDateTime(2026, 3, 5);
    // Cutting off the time by way of a text with a two-digit year could move 1926 to 2026. The row
    // for 2099 guards the same thing at the other end, in the last second of a day.
    QTest::newRow("1926") << dba::MakeDateTime(1926, 3, 5, 1, 0, 0) << dba::MakeDateTime(1926, 3, 5);
    QTest::newRow("2099 last second") << dba::MakeDateTime(2099, 12, 31, 23, 59, 59)
                                      << dba::MakeDateTime(2099, 12, 31);
    QTest::newRow("midnight") << dba::MakeDateTime(2030, 1, 1) << dba::MakeDateTime(2030, 1, 1);
}

void TestLocale::dateOnlyKeepsTheCentury()
{
    QFETCH(QDateTime, in);
    QFETCH(QDateTime, out);
    QCOMPARE(DateOnly(in), out);
    // QDateTime compares moments, so a local midnight could equal the UTC one where the offset is
    // zero. The time specification is therefore checked on its own.
    QCOMPARE(DateOnly(in).timeSpec(), Qt::UTC);
}

// Every text a user may type or paste into an input box that asks for a
// number, as the whole-number box of an ID (item 99 does not exist) and the
// box of a measured value read it. A refused answer is told and asked again
// with the answer shown; here the second asking is cancelled.
void TestLocale::numberInputBoxes_data()
{
    QTest::addColumn<QString>("typed");           // a null text: Cancel
    QTest::addColumn<qint64>("id");               // -1: none taken
    QTest::addColumn<QString>("idMessage");
    QTest::addColumn<QString>("value");           // the measured value as kept; empty: none taken
    QTest::addColumn<QString>("valueMessage");
    const QString notId = QStringLiteral("Audit ID is not a number");
    const QString idRange = QStringLiteral("Audit ID must be a whole number from 1 to 2147483647");
    const QString notValue = QStringLiteral("Deliveries is not a number");
    const QString valueRange = QStringLiteral("Deliveries must be a number from -3.4028235e+38 to 3.4028235e+38");
    QTest::newRow("number then letters") << "12abc" << qint64(-1) << notId << "" << notValue;
    // A number that is not whole gets the message with the range, not the one for letters. The box
    // for a measured value takes the same text.
    QTest::newRow("a half") << "2.5" << qint64(-1) << idRange << "2.5" << "";
    QTest::newRow("another half") << "3.5" << qint64(-1) << idRange << "3.5" << "";
    // An Arabic-Indic digit is read as 3 for the ID, while the measured value is kept in the
    // characters that were typed.
    QTest::newRow("another script's digit") << "٣" << qint64(3) << "" << "٣" << "";
    QTest::newRow("letters") << "abc" << qint64(-1) << notId << "" << notValue;
    // Empty and blank answers end the asking without a message, just as Cancel does in the last
    // row.
    QTest::newRow("empty") << "" << qint64(-1) << "" << "" << "";
    QTest::newRow("blanks") << "   " << qint64(-1) << "" << "" << "";
    // Far too long for either type, but still a number, so both boxes answer with their range.
    QTest::newRow("10,000 digits") << QString(10000, QLatin1Char('9')) << qint64(-1) << idRange << "" << valueRange;
    QTest::newRow("an item") << " 12 " << qint64(12) << "" << "12" << "";
    // 99 lies within the range and is turned down by the check that the caller supplies, so its
    // message comes from there.
    QTest::newRow("no such item") << "99" << qint64(-1) << "Item 99 not found." << "99" << "";
    QTest::newRow("zero") << "0" << qint64(-1) << idRange << "0" << "";
    QTest::newRow("Cancel") << QString() << qint64(-1) << "" << "" << "";
}

// Puts the same typed text to both kinds of box, each with a prompter of its own so that the
// requests can be counted separately.
void TestLocale::numberInputBoxes()
{
    QFETCH(QString, typed);
    QFETCH(qint64, id);
    QFETCH(QString, idMessage);
    QFETCH(QString, value);
    QFETCH(QString, valueMessage);
    // An accepted or empty answer makes one request. A refused one makes three: the question, the
    // message and the question again, whose detail has to show the refused text.
    const auto askedAgain = [&](const platform::ScriptedPrompter& p, const QString& message) {
        const std::size_t inputs = message.isEmpty() ? 1 : 2;
        QCOMPARE(p.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(p.requests.size(), inputs + (message.isEmpty() ? 0 : 1));
        if (!message.isEmpty())
            QCOMPARE(p.requests.back().detail, typed);
    };
    {
        ScopedScriptedPrompter p;
        // The second answer is a null text, which means Cancel. It ends the loop after a refusal
        // and stays unused when the first answer is accepted.
        p->inputs = {typed, QString()};
        // A cancelled or refused question must leave this untouched, which is why the rows use -1
        // for no ID taken.
        qint64 taken = -1;
        const bool read = AskWholeNumber(QStringLiteral("Enter the Audit ID Number"), QStringLiteral("Edit Audit"),
                                         QStringLiteral("Audit ID"), 1, std::numeric_limits<qint32>::max(), taken,
                                         [](qint64 n) {
                                             // The caller's own check returns the message to show,
                                             // or an empty text to accept the number.
                                             return n == 99 ? QStringLiteral("Item %1 not found.").arg(n) : QString();
                                         });
        QCOMPARE(read, id != -1);
        QCOMPARE(taken, id);
        askedAgain(*p, idMessage);
    }
    {
        ScopedScriptedPrompter p;
        p->inputs = {typed, QString()};
        float v = -1.0f;
        QString kept;
        // Hands back the number and also its text. The text is what is compared here, so "2.5" has
        // to come out as typed and " 12 " without its blanks.
        QCOMPARE(AskNumber(QStringLiteral("Please enter the new value for Deliveries"),
                           QStringLiteral("Continuous Improvement"), QStringLiteral("Deliveries"), v, kept),
                 !value.isEmpty());
        QCOMPARE(kept, value);
        askedAgain(*p, valueMessage);
    }
}

// Locales, texts and the scripted prompter need no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
