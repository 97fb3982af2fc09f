// The status scan's rules on keys: checklist results whose number is no
// whole number or is another's are named, and fix mode gives each its own
// number, after which their audit saves again; logins equal but for letter
// case are named and go to the scan meeting, which changes no login. So are
// the rows of the other tables the editors write by [ID] whose [ID] is no
// whole number or another row's: the repair asks for each row whether the
// later one takes the next free number, and what refers to the first stays.
#include "../publish/publishfixture.h"
#include "audits/audits.h"
#include "platform/prompter.h"
#include "scan/rules.h"
#include "users/rights.h"

#include <QRegularExpression>
#include <QTest>

using namespace vrn_scan;

namespace {
// Saves one result of the audit from its completion window, as ADMIN.
bool saveResult(qint32 audit, qint32 item, float value)
{
    vrn_audits::CompletionEntries e;
    e.auditId = audit;
    e.processId = 5;
    e.auditor = QStringLiteral("ADMIN");
    e.lines = {{item, value, true}};
    return vrn_audits::SaveCompletion(e);
}
} // namespace

class TestScanKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init();
    void cleanup();
    void resultKeysAreNamedAndRenumbered();
    void twinLoginsGoToTheMeeting();
    void tableKeysAreNamedAndRenumbered_data();
    void tableKeysAreNamedAndRenumbered();

private:
    void exec(const QString& sql) const
    {
        for (const QString& s : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            site_->db().exec(s);
    }
    QString scalar(const QString& sql) const { return site_->db().scalar(sql); }
    std::unique_ptr<publishtest::Site> site_;
    std::unique_ptr<platform::ScopedScriptedPrompter> prompter_;
};

void TestScanKeys::init()
{
    site_ = std::make_unique<publishtest::Site>();
    prompter_ = std::make_unique<platform::ScopedScriptedPrompter>();
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Ann Admin"));
    vrn_users::AccessFlags.uUserManagement = true;
    vrn_users::AccessFlags.eScheduledAudits = true;
    vrn_users::AccessFlags.eAuditor = true;
}

void TestScanKeys::cleanup()
{
    prompter_.reset();
    site_.reset();
    vrn_main::ResetRunState();
}

void TestScanKeys::resultKeysAreNamedAndRenumbered()
{
    // Audit 901's result has 2.5, audit 903's shares 7 with audit 902's,
    // audit 904's is past 32 bits.
    exec(QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor]) VALUES (901, 5, 'ADMIN'), (902, 5, 'ADMIN'), (903, 5, 'ADMIN'),"
        " (904, 5, 'ADMIN');"
        "INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [Measurement], [ID]) VALUES "
        "(901, 1, 1, 2.5), (902, 1, 1, 2), (902, 2, 1, 7), (903, 2, 1, 7), (903, 3, 1, 8), (904, 1, 1, 4294967297)"));
    const QString rows = QStringLiteral("SELECT group_concat([Audit ID] || '/' || [Check List ID] || '=' || [ID], ' ') "
                                        "FROM (SELECT * FROM [Check List Completion] ORDER BY rowid)");
    const QString stored = scalar(rows);

    ScanState look;
    const QString section = ScanChecklistCompletionKeys(look);
    QVERIFY2(section.startsWith(QStringLiteral("<H2>3 <U>Check List Completion</U> records whose ID is not their own - "
                                               "Percentage effected:  50%</H2>")),
             qPrintable(section));
    QVERIFY2(section.contains(QStringLiteral("<TD>2.5</TD><TD>901</TD><TD>1</TD><TD>The ID is not a whole number</TD>"
                                             "<TD ALIGN=CENTER>-</TD>")),
             qPrintable(section));
    QVERIFY2(section.contains(QStringLiteral("<TD>7</TD><TD>903</TD><TD>2</TD><TD>Another result has the same ID</TD>")),
             qPrintable(section));
    QVERIFY2(section.contains(QStringLiteral("<TD>4294967297</TD><TD>904</TD><TD>1</TD><TD>The ID is beyond the numbers "
                                             "the program keys records by</TD>")),
             qPrintable(section));
    QCOMPARE(scalar(rows), stored);

    // Neither audit saves while its result cannot be told apart.
    for (const qint32 audit : {901, 903, 904}) {
        (*prompter_)->clear();
        QVERIFY(!saveResult(audit, audit == 903 ? 2 : 1, 4.0f));
        QCOMPARE((*prompter_)->messages().size(), 1);
        QCOMPARE(scalar(rows), stored);
    }

    // Meanwhile a new result of another audit takes a number a save can use.
    QVERIFY(saveResult(902, 3, 1.0f));

    ScanState fix;
    fix.Fix = true;
    QCOMPARE(ScanChecklistCompletionKeys(fix).count(QStringLiteral("<TD ALIGN=CENTER>YES</TD>")), 3);
    QCOMPARE(scalar(rows), QStringLiteral("901/1=10 902/1=2 902/2=7 903/2=11 903/3=8 904/1=12 902/3=9"));
    ScanState again;
    QCOMPARE(ScanChecklistCompletionKeys(again), QString());

    // Mended, each audit saves its own result and no other.
    QVERIFY(saveResult(901, 1, 4.0f));
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Audit ID] || ':' || [Measurement], ' ') FROM (SELECT * FROM "
                                   "[Check List Completion] WHERE [Check List ID] = 1 ORDER BY rowid)")),
             QStringLiteral("901:4.0 902:1.0 904:1.0"));
}

void TestScanKeys::twinLoginsGoToTheMeeting()
{
    exec(QStringLiteral("INSERT INTO [User] ([ID], [Name]) VALUES (901, 'bob'), (902, 'carl'), (903, 'BOB')"));
    const QString users = scalar(QStringLiteral("SELECT group_concat([ID] || [Name], ' ') FROM [User]"));
    ScanState look;
    const QString section = ScanTwinLogins(look);
    QVERIFY2(section.contains(QStringLiteral("records whose login another user has too, letter case aside")),
             qPrintable(section));
    QVERIFY2(section.contains(QStringLiteral("<TD>903</TD><TD>BOB</TD><TD>bob (ID 901)</TD>")),
             qPrintable(section));
    QCOMPARE(section.count(QStringLiteral(" <TR>\r\n")), 2);

    ScanState fix;
    fix.Fix = true;
    QVERIFY(ScanTwinLogins(fix).contains(QStringLiteral("SEE MEETING")));
    QVERIFY(fix.MeetingID != 0);
    QCOMPARE(scalar(QStringLiteral("SELECT [Details] FROM [Agenda] WHERE [Meeting ID] = %1").arg(fix.MeetingID)),
             QStringLiteral("Login: BOB (user ID 903) is the same as bob (user ID 901) but for letter case\r\n"));
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([ID] || [Name], ' ') FROM [User]")), users);
}

void TestScanKeys::tableKeysAreNamedAndRenumbered_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("ids");      // the rows' [ID]s, in file order
    QTest::addColumn<QString>("refer");    // a row of another table that refers to one of them
    QTest::addColumn<QStringList>("named"); // each row named, as ID and details
    QTest::addColumn<QList<bool>>("yes");  // the answer to each row's question
    QTest::addColumn<QString>("asked");    // a line of the first question
    QTest::addColumn<QString>("after");    // the [ID]s after the repair, in file order

    QTest::newRow("two processes share an ID")
        << QStringLiteral("Quality Procedures") << QStringLiteral("(901), (901)")
        << QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID]) VALUES (5, 901)")
        << QStringList{QStringLiteral("901|Another record has the same ID")} << QList<bool>{true}
        << QStringLiteral("Records of [Audit].[QP ID] refer to ID 901: they stay with the first record that has it.")
        << QStringLiteral("901 902");
    QTest::newRow("a meeting numbered 2.5")
        << QStringLiteral("Meeting") << QStringLiteral("(1), (2.5), (3)") << QString()
        << QStringList{QStringLiteral("2.5|The ID is not a whole number")} << QList<bool>{true}
        << QStringLiteral("The ID is not a whole number.") << QStringLiteral("1 4 3");
    QTest::newRow("three actions share an ID, the second kept")
        << QStringLiteral("Actions") << QStringLiteral("(7), (7), (7), (2)") << QString()
        << QStringList{QStringLiteral("7|Another record has the same ID"), QStringLiteral("7|Another record has the same ID")}
        << QList<bool>{false, true} << QStringLiteral("Would you like VORN to give this later record the next free ID?")
        << QStringLiteral("7 7 8 2");
    QTest::newRow("a link numbered by a text")
        << QStringLiteral("Links") << QStringLiteral("('12a'), (3)") << QString()
        << QStringList{QStringLiteral("12a|The ID is not a whole number")} << QList<bool>{true}
        << QStringLiteral("ID:  12a") << QStringLiteral("4 3");
    QTest::newRow("a document past 32 bits, left as it is")
        << QStringLiteral("Documents") << QStringLiteral("(3000000000), (6)")
        << QStringLiteral("INSERT INTO [Links] ([ID], [Procedure ID], [Source Type]) VALUES (1, 3000000000, 'D')")
        << QStringList{QStringLiteral("3000000000|The ID is beyond the numbers the program keys records by")}
        << QList<bool>{false}
        << QStringLiteral("Records of [Links].[Procedure ID] refer to ID 3000000000: they are left as they are.")
        << QStringLiteral("3000000000 6");
    QTest::newRow("a form past 32 bits")
        << QStringLiteral("Forms") << QStringLiteral("(3000000000), (6)") << QString()
        << QStringList{QStringLiteral("3000000000|The ID is beyond the numbers the program keys records by")}
        << QList<bool>{true} << QStringLiteral("ID:  3000000000") << QStringLiteral("7 6");
}

// The table is made anew with [ID] a plain column, as a database edited by
// another program may have it; the scan names its rows, changes nothing
// without fix mode, and in fix mode renumbers each row the user says Yes to.
void TestScanKeys::tableKeysAreNamedAndRenumbered()
{
    QFETCH(QString, table);
    QFETCH(QString, ids);
    QFETCH(QString, refer);
    QFETCH(QStringList, named);
    QFETCH(QList<bool>, yes);
    QFETCH(QString, asked);
    QFETCH(QString, after);
    const QString t = QLatin1Char('[') + table + QLatin1Char(']');
    QString create = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name='%1'").arg(table));
    static const QRegularExpression key(QStringLiteral("PRIMARY\\s+KEY(\\s+AUTOINCREMENT)?"),
                                        QRegularExpression::CaseInsensitiveOption);
    QVERIFY(create.contains(key));
    create.replace(key, QString());
    exec(QStringLiteral("PRAGMA legacy_alter_table=ON; ALTER TABLE %1 RENAME TO [before]; %2; INSERT INTO %1 SELECT * "
                        "FROM [before]; DROP TABLE [before]; DELETE FROM %1; INSERT INTO %1 ([ID]) VALUES %3")
             .arg(t, create, ids));
    if (!refer.isEmpty())
        exec(refer);
    const QString rows = QStringLiteral("SELECT group_concat([ID], ' ') FROM (SELECT [ID] FROM %1 ORDER BY rowid)").arg(t);
    const QString stored = scalar(rows);

    ScanState look;
    const QString section = ScanTableKeys(look);
    QVERIFY2(section.startsWith(QStringLiteral("<H2>%1 <U>%2</U> records whose ID is not their own - Percentage "
                                               "effected: ")
                                    .arg(named.size())
                                    .arg(table)),
             qPrintable(section));
    QCOMPARE(section.count(QStringLiteral("<H2>")), 1);
    for (const QString& row : named) {
        const QStringList cells = row.split(QLatin1Char('|'));
        QVERIFY2(section.contains(QStringLiteral("<TD ALIGN=CENTER>%1</TD><TD>%2</TD><TD ALIGN=CENTER>-</TD>")
                                      .arg(cells[0], cells[1])),
                 qPrintable(section));
    }
    QCOMPARE(section.count(QStringLiteral(" <TR>\r\n")), named.size() + 1);
    QCOMPARE(scalar(rows), stored);
    QVERIFY((*prompter_)->requests.empty());

    ScanState fix;
    fix.Fix = true;
    for (const bool answer : yes)
        (*prompter_)->answers.push_back(answer ? platform::Answer::Yes : platform::Answer::No);
    const QString fixed = ScanTableKeys(fix);
    const QStringList asks = (*prompter_)->messages();
    QCOMPARE(asks.size(), yes.size());
    QVERIFY2(asks.front().contains(asked), qPrintable(asks.front()));
    QVERIFY2(asks.front().startsWith(QStringLiteral("A record of %1 was found whose ID is not its own.").arg(t)),
             qPrintable(asks.front()));
    QCOMPARE(fixed.count(QStringLiteral("<TD ALIGN=CENTER>YES</TD>")), yes.count(true));
    QCOMPARE(fixed.count(QStringLiteral("<TD ALIGN=CENTER>No</TD>")), yes.count(false));
    QCOMPARE(scalar(rows), after);
    // What referred to the first row still does.
    if (table == QLatin1String("Quality Procedures"))
        QCOMPARE(scalar(QStringLiteral("SELECT [QP ID] FROM [Audit] WHERE [ID] = 5")), QStringLiteral("901"));
    // Mended wholly, the next scan names nothing.
    if (!yes.contains(false)) {
        ScanState again;
        QCOMPARE(ScanTableKeys(again), QString());
    }
}

QTEST_GUILESS_MAIN(TestScanKeys)
#include "tst_scankeys.moc"
