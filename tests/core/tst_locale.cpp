// The reduced short-date pattern and the value formatter.
#include "core/helpers.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QLocale>
#include <QTest>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;

class TestLocale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init() { QLocale::setDefault(QLocale(QStringLiteral("en_GB"))); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
    void reduce_data();
    void reduce();
    void localeFormat_data();
    void localeFormat();
    void unsupportedFormatWarnsUntilDeclined();
    void formatData_data();
    void formatData();
    void formatDataCorrectsEmptyDates();
    void dateOnlyKeepsTheCentury_data();
    void dateOnlyKeepsTheCentury();
};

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
    QVERIFY(p->requests.empty());
}

void TestLocale::unsupportedFormatWarnsUntilDeclined()
{
    QLocale::setDefault(QLocale(QStringLiteral("sv_SE"))); // yyyy-MM-dd
    ScopedScriptedPrompter p;
    p->answers = {platform::Answer::No, platform::Answer::Yes};
    QCOMPARE(GetLocalDateFormat(), QStringLiteral("mm/dd/yy"));
    QCOMPARE(GetLocalDateFormat(), QStringLiteral("mm/dd/yy"));
    QCOMPARE(GetLocalDateFormat(), QStringLiteral("mm/dd/yy"));
    QCOMPARE(p->requests.size(), std::size_t(2));
    QCOMPARE(p->requests[0].title, QStringLiteral("Unsupported Date format"));
    QCOMPARE(p->requests[0].text, QStringLiteral("Please check you locale settings: yyyy-mm-dd\r\n"
                                                 "Do you want to disable this warning message?"));
    QCOMPARE(p->requests[0].buttons, platform::Buttons::YesNo);
    QCOMPARE(platform::GetSetting(QStringLiteral("VORN"), QStringLiteral("ErrMsg"),
                                  QStringLiteral("ShowDateErr")),
             QStringLiteral("False"));

    // A value that is no truth value: the error box and an empty result.
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                          QStringLiteral("perhaps"));
    p->clear();
    QCOMPARE(GetLocalDateFormat(), QString());
    QCOMPARE(p->messages(), QStringList{"13 (Type mismatch) in procedure GetLocalDateFormat of Module VRN_API"});
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("ErrMsg"), QStringLiteral("ShowDateErr"),
                          QStringLiteral("True"));
}

void TestLocale::formatData_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    const QDateTime d = dba::MakeDateTime(2026, 3, 5, 14, 30, 0);
    QTest::newRow("short date") << QVariant(d) << 0 << "05/03/26" << "";
    QTest::newRow("short date of a stored text") << QVariant("2026-03-05 14:30:00") << 0 << "05/03/26" << "";
    QTest::newRow("short date of a typed text") << QVariant("5/3/2026") << 0 << "05/03/26" << "";
    QTest::newRow("long date") << QVariant(d) << 3 << "05 - March 2026" << "";
    QTest::newRow("time") << QVariant(d) << 5 << "14:30" << "";
    QTest::newRow("money") << QVariant(12.5) << 2 << "12.50" << "";
    QTest::newRow("money rounded") << QVariant("3.14159") << 2 << "3.14" << "";
    QTest::newRow("money of letters") << QVariant("abc") << 2 << "0.00"
                                      << "Only use numbers when entering 'money' values.  This value "
                                         "has been defaulted to zero.";
    QTest::newRow("month 1") << QVariant(1) << 6 << "Jan" << "";
    QTest::newRow("month 12") << QVariant(12) << 6 << "Dec" << "";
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

void TestLocale::formatDataCorrectsEmptyDates()
{
    ScopedScriptedPrompter p;
    const QString today = dba::Today().toString(QStringLiteral("dd/MM/yy"));
    const QString notEntered = QStringLiteral("A date was not entered, it has now been set to todays date.");

    QVariant empty = QString();
    QCOMPARE(FormatData(empty, 0), today);
    QCOMPARE(p->messages(), QStringList{"The date value entered is not valid.  This data has been set "
                                        "to a default value."});
    QCOMPARE(empty.toString(), QString());

    p->clear();
    QVariant blank = QStringLiteral(" ");
    QCOMPARE(FormatData(blank, 0), today);
    QCOMPARE(p->messages(), QStringList{notEntered});
    QCOMPARE(blank.typeId(), int(QMetaType::QDateTime));
    QVERIFY(qAbs(blank.toDateTime().secsTo(dba::Now())) <= 2);

    p->clear();
    QVariant blanks = QStringLiteral("  ");
    QCOMPARE(FormatData(blanks, 3), QLocale().toString(dba::Today().date(), QStringLiteral("dd - MMMM yyyy")));
    QCOMPARE(p->messages(), QStringList{notEntered});
}

void TestLocale::dateOnlyKeepsTheCentury_data()
{
    QTest::addColumn<QDateTime>("in");
    QTest::addColumn<QDateTime>("out");
    QTest::newRow("2026") << dba::MakeDateTime(2026, 3, 5, 14, 30, 59) << dba::MakeDateTime(2026, 3, 5);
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
    QCOMPARE(DateOnly(in).timeSpec(), Qt::UTC);
}

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
