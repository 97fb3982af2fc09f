// The status scan's rules on keys: checklist results whose number is no
// whole number or is another's are named, and fix mode gives each its own
// number, after which their audit saves again; logins equal but for letter
// case are named and go to the scan meeting, which changes no login.
#include "../publish/publishfixture.h"
#include "audits/audits.h"
#include "platform/prompter.h"
#include "scan/rules.h"
#include "users/rights.h"

#include <QTest>

using namespace vrn_scan;

class TestScanKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init();
    void cleanup();
    void resultKeysAreNamedAndRenumbered();
    void twinLoginsGoToTheMeeting();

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
    // Audit 901's result has 2.5, audit 903's shares 7 with audit 902's.
    exec(QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor]) VALUES (901, 5, 'ADMIN'), (902, 5, 'ADMIN'), (903, 5, 'ADMIN');"
        "INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [Measurement], [ID]) VALUES "
        "(901, 1, 1, 2.5), (902, 1, 1, 2), (902, 2, 1, 7), (903, 2, 1, 7), (903, 3, 1, 8)"));
    const QString rows = QStringLiteral("SELECT group_concat([Audit ID] || '/' || [Check List ID] || '=' || [ID], ' ') "
                                        "FROM (SELECT * FROM [Check List Completion] ORDER BY rowid)");
    const QString stored = scalar(rows);

    ScanState look;
    const QString section = ScanChecklistCompletionKeys(look);
    QVERIFY2(section.startsWith(QStringLiteral("<H2>2 <U>Check List Completion</U> records whose ID is not their own - "
                                               "Percentage effected:  40%</H2>")),
             qPrintable(section));
    QVERIFY2(section.contains(QStringLiteral("<TD>2.5</TD><TD>901</TD><TD>1</TD><TD>The ID is not a whole number</TD>"
                                             "<TD ALIGN=CENTER>-</TD>")),
             qPrintable(section));
    QVERIFY2(section.contains(QStringLiteral("<TD>7</TD><TD>903</TD><TD>2</TD><TD>Another result has the same ID</TD>")),
             qPrintable(section));
    QCOMPARE(scalar(rows), stored);

    // Neither audit saves while its result cannot be told apart.
    for (const qint32 audit : {901, 903}) {
        vrn_audits::CompletionEntries e;
        e.auditId = audit;
        e.processId = 5;
        e.auditor = QStringLiteral("ADMIN");
        e.lines = {{audit == 901 ? 1 : 2, 4.0f, true}};
        (*prompter_)->clear();
        QVERIFY(!vrn_audits::SaveCompletion(e));
        QCOMPARE((*prompter_)->messages().size(), 1);
        QCOMPARE(scalar(rows), stored);
    }

    ScanState fix;
    fix.Fix = true;
    QVERIFY(ScanChecklistCompletionKeys(fix).contains(QStringLiteral("<TD ALIGN=CENTER>YES</TD>")));
    QCOMPARE(scalar(rows), QStringLiteral("901/1=9 902/1=2 902/2=7 903/2=10 903/3=8"));
    ScanState again;
    QCOMPARE(ScanChecklistCompletionKeys(again), QString());

    // Mended, each audit saves its own result and no other.
    vrn_audits::CompletionEntries e;
    e.auditId = 901;
    e.processId = 5;
    e.auditor = QStringLiteral("ADMIN");
    e.lines = {{1, 4.0f, true}};
    QVERIFY(vrn_audits::SaveCompletion(e));
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Audit ID] || ':' || [Measurement], ' ') FROM (SELECT * FROM "
                                   "[Check List Completion] WHERE [Check List ID] = 1 ORDER BY rowid)")),
             QStringLiteral("901:4.0 902:1.0"));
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

QTEST_GUILESS_MAIN(TestScanKeys)
#include "tst_scankeys.moc"
