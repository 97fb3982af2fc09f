// The families of processes, users and the settings row on a real template copy.
#include "data/dba.h"
#include "core/password.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

using namespace dba;
using testsupport::StatementLog;
using testsupport::TemplateCopy;

// Exercises the insert, get, open, fetch, update and delete calls for processes and users, and the
// get and update of the settings row, checking returned values as well as failures. Each test
// makes its TemplateCopy first, because the record calls take no database argument. With an empty
// criteria the record's ID selects the row; otherwise the criteria decides what matches. Results
// come back as a new ID, a success flag or a row count, and tests that care about messages install
// a ScopedScriptedPrompter before the call.
class TestProcessesUsersSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // Qt Test calls this before each test function and each data row. processRoundTripOfLongBodies
    // depends on it: it never sets UserID, yet reads back "QM".
    void init() { dba::SetSignedInUser(QStringLiteral("QM")); }
    void processRoundTripOfLongBodies();
    void processCriteriaCallersUse();
    void processOpenWithTwoColumns();
    void revisionOutOfRangeFailsTheRead_data();
    void revisionOutOfRangeFailsTheRead();
    void userByNameWithApostrophe();
    void userCriteriaCallersUse_data();
    void userCriteriaCallersUse();
    void templateAdministrator();
    void settingsRow();
    void settingsExactTexts();
    void settingsGetFailsOnEmptyTable();
};

// The texts mix both kinds of quotes, markup, a line end and non-ASCII letters, so a fault in
// quoting or encoding shows up when the stored record is compared with the original.
void TestProcessesUsersSettings::processRoundTripOfLongBodies()
{
    TemplateCopy db;
    QualityProceduresRecord p;
    p.Title = QStringLiteral("Purchasing's \"approved\" suppliers");
    // This makes 215,040 characters, so a lower limit on text length anywhere on the way would
    // shorten it.
    p.Scope = QString(210 * 1024, QLatin1Char('s'));
    p.Reason = QStringLiteral("<p>Because of <b>ISO</b> 9001 &amp; the customer's wishes</p>\r\n");
    p.MethodAndCommunication = QStringLiteral("Qualitätshandbuch: Łódź '' done");
    p.CreationDate = MakeDateTime(2026, 12, 14, 8, 0, 0);
    p.NextAudit = MakeDateTime(2032, 1, 14);
    // The highest value a qint16 can hold; revisionOutOfRangeFailsTheRead covers values beyond the
    // range.
    p.Revision = 32767;
    p.AuditFrequency = 12;
    p.Draft = true;
    p.Label = QStringLiteral("PUR-01");
    const qint32 id = InsertQualityProcedures(p, true);
    QVERIFY(id > 0);
    // The insert both returns the new number and writes it into the record passed in.
    QCOMPARE(p.ID, id);
    QualityProceduresRecord r;
    r.ID = id;
    QVERIFY(GetQualityProcedures(r, QString()));
    QCOMPARE(r.Title, p.Title);
    // Comparing sizes first makes a shortened text fail with two plain numbers.
    QCOMPARE(r.Scope.size(), p.Scope.size());
    QCOMPARE(r.Scope, p.Scope);
    QCOMPARE(r.Reason, p.Reason);
    QCOMPARE(r.MethodAndCommunication, p.MethodAndCommunication);
    QCOMPARE(r.NextAudit, p.NextAudit);
    QCOMPARE(r.Revision, qint16(32767));
    QCOMPARE(r.UserID, QStringLiteral("QM"));
    // The inserted record never set DateChanged, and it must read back as ZeroDate(), not as the
    // time of the insert.
    QCOMPARE(r.DateChanged, ZeroDate());
    r.Approved = true;
    r.Draft = false;
    QCOMPARE(UpdateQualityProcedures(r, QString()), 1);
    QualityProceduresRecord u;
    u.ID = id;
    QVERIFY(GetQualityProcedures(u, QStringLiteral("(Approved = True) And (draft = False)")));
    QCOMPARE(u.ID, id);
}

// Inserts one draft and one approved process. The expected counts of 1 also need the template to
// hold no process of its own that matches, for example none with Draft = False.
void TestProcessesUsersSettings::processCriteriaCallersUse()
{
    TemplateCopy db;
    QualityProceduresRecord p;
    p.Title = QStringLiteral("Draft one");
    p.Draft = true;
    const qint32 draft = InsertQualityProcedures(p, true);
    QualityProceduresRecord q;
    q.Title = QStringLiteral("Approved one");
    q.Approved = true;
    q.AuditFrequency = 6;
    q.MethodAndCommunication = QStringLiteral("call the O'Neil desk");
    const qint32 approved = InsertQualityProcedures(q, true);

    QualityProceduresRecord g;
    // No ID is set in g, so the criteria has to find the row. The draft's number matches but its
    // Draft flag does not, so this Get must fail while the next succeeds.
    QVERIFY(!GetQualityProcedures(g, QStringLiteral("[Draft]=False AND [ID]=%1").arg(draft)));
    QVERIFY(GetQualityProcedures(g, QStringLiteral("[Draft]=False AND [ID]=%1").arg(approved)));
    RecordsetPtr rs;
    QCOMPARE(OpenQualityProcedures(rs, QStringLiteral("*"),
                                   QStringLiteral("([Audit Frequency] > 0) And (Approved = True)"),
                                   QStringLiteral("Title")), 1);
    QCOMPARE(OpenQualityProcedures(rs, QStringLiteral("*"), QStringLiteral("Draft = False"), QString()), 1);
    // The picker's LIKE search, the searched text quoted.
    QCOMPARE(OpenQualityProcedures(rs, QStringLiteral("*"),
                                   QStringLiteral("[Method and Communication] Like '%")
                                       + SQLQuote(QStringLiteral("o'neil")) + QStringLiteral("%'"),
                                   QStringLiteral("[ID]")), 1);
    // The search text was "o'neil" and the stored text has "O'Neil", so the LIKE match ignores
    // case.
    QCOMPARE(FetchQualityProcedures(rs).ID, approved);
    QCOMPARE(OpenQualityProcedures(rs, QStringLiteral("*"), QStringLiteral("[ID] = -5"), QString()), 0);
    // g holds the approved process by now, but the criteria decides what is updated: nothing
    // matches, and the result is 0 rows.
    QCOMPARE(UpdateQualityProcedures(g, QStringLiteral("[ID] = -5")), 0);
    // The first delete removes the row and returns 1; repeating it finds nothing and returns 0.
    QCOMPARE(DeleteQualityProcedures(draft, QString()), 1);
    QCOMPARE(DeleteQualityProcedures(draft, QString()), 0);
}

void TestProcessesUsersSettings::processOpenWithTwoColumns()
{
    TemplateCopy db;
    QualityProceduresRecord p;
    p.Title = QStringLiteral("Only");
    const qint32 id = InsertQualityProcedures(p, true);
    RecordsetPtr rs;
    QCOMPARE(OpenQualityProcedures(rs, QStringLiteral("ID, Title"), QString(), QStringLiteral("ID")), 1);
    QCOMPARE(rs->Value(QStringLiteral("ID")).toInt(), id);
    platform::ScopedScriptedPrompter boxes;
    const QualityProceduresRecord f = FetchQualityProcedures(rs);
    QCOMPARE(boxes->messages().size(), 1); // Fetch needs every column
    // ID is read before a missing column ends the fetch. Title would come later, so it stays empty
    // although the row set holds "Only".
    QCOMPARE(f.ID, id);
    QCOMPARE(f.Title, QString());
}

void TestProcessesUsersSettings::revisionOutOfRangeFailsTheRead_data()
{
    // A qint16 runs from -32768 to 32767. Cut down to 16 bits, 40000 would turn into -25536 and
    // -40000 into 25536, both plausible-looking revisions, so the read has to fail instead.
    QTest::addColumn<QString>("value");
    QTest::newRow("above 16 bits") << "40000";
    QTest::newRow("below 16 bits") << "-40000";
}

void TestProcessesUsersSettings::revisionOutOfRangeFailsTheRead()
{
    QFETCH(QString, value);
    TemplateCopy db;
    // Written as raw SQL because the record's Revision field is a qint16 and could not carry such
    // a value.
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Revision], [Label]) "
                           "VALUES (9, 'T', %1, 'L')").arg(value));
    platform::ScopedScriptedPrompter boxes;
    QualityProceduresRecord r;
    r.ID = 9;
    // The stored label is 'L', so a different starting value shows whether the failed Get reached
    // this field.
    r.Label = QStringLiteral("before");
    QVERIFY(!GetQualityProcedures(r, QString()));
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY(boxes->messages()[0].contains(QStringLiteral("Revision")));
    QVERIFY(boxes->messages()[0].contains(value));
    QCOMPARE(r.Title, QStringLiteral("T"));       // read before the failing column
    QCOMPARE(r.Label, QStringLiteral("before"));  // after it: kept
    QCOMPARE(r.Revision, qint16(0));              // never wrapped
}

void TestProcessesUsersSettings::userByNameWithApostrophe()
{
    TemplateCopy db;
    UserRecord u;
    // The record takes the name as it is, and the insert must cope with the apostrophe. Criteria
    // text is built by the caller, who has to apply SQLQuote, as the calls below do.
    u.Name = QStringLiteral("O'Hara");
    u.FullName = QStringLiteral("Séan O'Hara");
    u.Title = QStringLiteral("Quality 'lead'");
    u.Password = vrn_main::HashPassword(QStringLiteral("it's"));
    u.uLogin = true;
    u.Auditor = true;
    u.EscalationTime = 7;
    const qint32 id = InsertUser(u, true);
    QVERIFY(id > 0);
    UserRecord r;
    QVERIFY(GetUser(r, QStringLiteral("[Name]='") + SQLQuote(QStringLiteral("o'hara")) + QLatin1Char('\'')));
    QCOMPARE(r.ID, id);
    QCOMPARE(r.FullName, u.FullName);
    QCOMPARE(r.Title, u.Title);
    QCOMPARE(r.EscalationTime, qint16(7));
    // The hash was made from "it's", and the same password in capitals must match as well.
    QVERIFY(vrn_main::VerifyPassword(QStringLiteral("IT'S"), r.Password));
    r.EmailAddress = QStringLiteral("sean@example.com");
    QCOMPARE(UpdateUser(r, QStringLiteral("Name='") + SQLQuote(r.Name) + QLatin1Char('\'')), 1);
    // The ID names an existing user, but the criteria matches nobody, so nothing is deleted.
    QCOMPARE(DeleteUser(r.ID, QStringLiteral("Name='nobody'")), 0);
}

// The counts come from three users: the template's administrator (auditor, may log in), ann
// (auditor, default approver) and bob (may log in).
void TestProcessesUsersSettings::userCriteriaCallersUse_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("count");
    QTest::newRow("all") << "" << 3;
    QTest::newRow("auditors lower-case true") << "Auditor = true" << 2;
    QTest::newRow("auditors") << "Auditor=True" << 2;
    QTest::newRow("may log in") << "uLogin=True" << 2;
    QTest::newRow("default approvers") << "[DefaultApprove] = True" << 1;
    QTest::newRow("none") << "[Name] = 'nobody'" << 0;
}

void TestProcessesUsersSettings::userCriteriaCallersUse()
{
    QFETCH(QString, criteria);
    QFETCH(int, count);
    TemplateCopy db; // holds the administrator: auditor, may log in
    UserRecord a;
    a.Name = QStringLiteral("ann");
    a.Auditor = true;
    a.DefaultApprove = true;
    QVERIFY(InsertUser(a, true) > 0);
    UserRecord b;
    b.Name = QStringLiteral("bob");
    b.uLogin = true;
    QVERIFY(InsertUser(b, true) > 0);
    RecordsetPtr rs;
    QCOMPARE(OpenUser(rs, QStringLiteral("*"), criteria, QStringLiteral("Name")), count);
}

void TestProcessesUsersSettings::templateAdministrator()
{
    TemplateCopy db;
    UserRecord admin;
    QVERIFY(GetUser(admin, QStringLiteral("Name='admin'")));
    QVERIFY(admin.uLogin);
    QVERIFY(admin.uUserManagement);
    QVERIFY(admin.ChangePW);
    // The prefix names the hash scheme, so a password stored as plain text would fail here. The
    // two checks below belong together: the second catches a verification that accepts everything.
    QVERIFY(admin.Password.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(vrn_main::VerifyPassword(QStringLiteral("vorn"), admin.Password));
    QVERIFY(!vrn_main::VerifyPassword(QStringLiteral("wrong"), admin.Password));
}

void TestProcessesUsersSettings::settingsRow()
{
    TemplateCopy db;
    SystemSettingsRecord s;
    s.ID = 1;
    QVERIFY(GetSystemSettings(s, QString()));
    QCOMPARE(s.Scheme, QStringLiteral("corporate"));
    QCOMPARE(s.FCCols % 2, 0);
    QVERIFY(s.DefaultAuditFrequency > 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [System Settings]")), QStringLiteral("1"));
    s.CompanyName = QStringLiteral("Müller & O'Brien <Ltd>");
    s.Address = QStringLiteral("1 Main St\r\nŁódź");
    s.UseRevisions = false;
    s.DisableRememberPwd = true;
    s.Compatibility = 123456;
    // An update writes the whole record, not just changed fields, so the row is read first. A
    // newly made record would overwrite the other settings with its initial values.
    QCOMPARE(UpdateSystemSettings(s, QString()), 1);
    SystemSettingsRecord r;
    r.ID = 1;
    QVERIFY(GetSystemSettings(r, QString()));
    QCOMPARE(r.CompanyName, s.CompanyName);
    QCOMPARE(r.Address, s.Address);
    QCOMPARE(r.UseRevisions, false);
    QCOMPARE(r.DisableRememberPwd, true);
    QCOMPARE(r.Compatibility, 123456);
}

void TestProcessesUsersSettings::settingsExactTexts()
{
    TemplateCopy db;
    // Created after the copy and just before the Get, so the count of 2 below shows that Get and
    // Update send one statement each.
    StatementLog log;
    SystemSettingsRecord s;
    s.ID = 1;
    QVERIFY(GetSystemSettings(s, QString()));
    QCOMPARE(UpdateSystemSettings(s, QString()), 1);
    QCOMPARE(log.statements().size(), 2);
    QCOMPARE(log.statements()[0], QStringLiteral("SELECT * FROM [System Settings] WHERE [ID] = 1;"));
    const QString u = log.statements()[1];
    // Values read from the template, such as DbVersion 1 and the empty company name, are part of
    // this text, so changing them in the template changes the expected start.
    QVERIFY(u.startsWith(QStringLiteral("UPDATE [System Settings] SET [New Record] = False, "
                                        "[UserID] = '', [DbVersion] = 1, [Company Name] = '', ")));
    QVERIFY(u.endsWith(QStringLiteral(", [CustomiseMenu] = False, [DefaultHeading] = '' WHERE [ID] = 1")));
    // Works only while no stored text contains " = " itself. One more column in the update raises
    // the number by one.
    QCOMPARE(u.count(QStringLiteral(" = ")), 50); // 49 assignments and the key
}

// A missing row is an ordinary negative result: Get returns false and shows no message, unlike the
// out-of-range revision above. Update then returns 0 and does not report a row as written.
void TestProcessesUsersSettings::settingsGetFailsOnEmptyTable()
{
    TemplateCopy db;
    db.exec(QStringLiteral("DELETE FROM [System Settings]"));
    platform::ScopedScriptedPrompter boxes;
    SystemSettingsRecord s;
    s.ID = 1;
    QVERIFY(!GetSystemSettings(s, QString()));
    QCOMPARE(s.Scheme, QString());
    QCOMPARE(UpdateSystemSettings(s, QString()), 0);
    QVERIFY(boxes->requests.empty());
}

QTEST_GUILESS_MAIN(TestProcessesUsersSettings)
#include "tst_processes_users_settings.moc"
