/*
 * Feeds Access-style SQL to platform::TranslateJet and compares the SQLite text it returns,
 * character for character. The data method lists pairs of input and exact expected output, and Qt
 * Test runs the comparison once for each pair. Rows whose two texts are equal matter as much as
 * the others: they pin down what the translation must leave alone.
 */
#include "platform/database.h"

#include <QTest>

class TestJet : public QObject {
    Q_OBJECT
private slots:
    void translate_data();
    void translate();
};

void TestJet::translate_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("date and time, four-digit year")
        << "UPDATE [Actions] SET [Closed] = #12/14/2026 09:05:03# WHERE [ID] = 1"
        << "UPDATE [Actions] SET [Closed] = '2026-12-14 09:05:03' WHERE [ID] = 1";
    QTest::newRow("date alone") << "[Completion Date] < #12/14/2026# AND Complete=False"
                                << "[Completion Date] < '2026-12-14 00:00:00' AND Complete=False";
    // Two-digit years split at 30: 29 becomes 2029, while 30 in the next row becomes 1930.
    QTest::newRow("two-digit year before 30") << "x = #1/5/29#" << "x = '2029-01-05 00:00:00'";
    QTest::newRow("two-digit year from 30") << "x = #01/05/30 23:59:59#"
                                            << "x = '1930-01-05 23:59:59'";
    QTest::newRow("zero date") << "#12/30/1899 00:00:00#" << "'1899-12-30 00:00:00'";
    QTest::newRow("twelve-hour clock") << "#2/1/2031 1:02:03 PM#" << "'2031-02-01 13:02:03'";
    QTest::newRow("hash inside quotes untouched")
        << "[Title] = 'Item #12/14/2026# done'" << "[Title] = 'Item #12/14/2026# done'";
    QTest::newRow("hash inside brackets untouched") << "SELECT [No #1/2/2020#] FROM t"
                                                    << "SELECT [No #1/2/2020#] FROM t";
    // The doubled apostrophe must not end the literal: the first date is still quoted text and
    // stays, the second follows the real closing quote and is converted.
    QTest::newRow("doubled apostrophes keep the quote open")
        << "[Title] = 'It''s #1/2/2020#' AND d = #1/2/2020#"
        << "[Title] = 'It''s #1/2/2020#' AND d = '2020-01-02 00:00:00'";
    QTest::newRow("double-quoted text untouched") << "x = \"#1/2/2020#\"" << "x = \"#1/2/2020#\"";
    QTest::newRow("not a date stays") << "x = #abc#" << "x = #abc#";
    QTest::newRow("invalid date stays") << "x = #13/45/2020#" << "x = #13/45/2020#";
    QTest::newRow("distinctrow") << "SELECT DISTINCTROW [Title] FROM q"
                                 << "SELECT DISTINCT [Title] FROM q";
    // SQLite has no TOP, so the count moves to the end as LIMIT. The closing semicolon goes, since
    // LIMIT after it would fall outside the statement.
    QTest::newRow("top n") << "SELECT TOP 5 * FROM [Actions] ORDER BY [ID];"
                           << "SELECT * FROM [Actions] ORDER BY [ID] LIMIT 5";
    QTest::newRow("distinctrow top n") << "select distinctrow top 3 a from t"
                                       << "select DISTINCT a from t LIMIT 3";
    QTest::newRow("words containing keywords untouched") << "SELECT topic, distinctrows FROM t"
                                                         << "SELECT topic, distinctrows FROM t";
    QTest::newRow("plain statement") << "SELECT * FROM [Actions]" << "SELECT * FROM [Actions]";
}

void TestJet::translate()
{
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QCOMPARE(platform::TranslateJet(jet), sqlite);
}

QTEST_APPLESS_MAIN(TestJet)
#include "tst_jet.moc"
