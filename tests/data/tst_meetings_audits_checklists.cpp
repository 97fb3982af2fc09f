// Meetings, audits and check lists: what their callers rely on beyond the
// common family, the Single values and the result rows keyed by a pair.
#include "data/dba.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

using namespace dba;
using testsupport::StatementLog;
using testsupport::TemplateCopy;

class TestMeetingsAuditsChecklists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init() { dba::SetSignedInUser(QStringLiteral("jo")); }
    void meetingNullDatesAndOrder();
    void chairpersonOfAMeeting();
    void openAuditsOfOneProcessDeleted();
    void auditStatusBeyond16BitsFailsTheRead();
    void singleValuesWrittenAndRead_data();
    void singleValuesWrittenAndRead();
    void checkListCompletionTexts();
    void checkListCompletionUpdatesOnlyItsPair();
    void checkListCompletionByAudit();
};

void TestMeetingsAuditsChecklists::meetingNullDatesAndOrder()
{
    TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Title], [Date], [Next Meeting], "
                           "[Date of Next Meeting]) VALUES (1, 'old', '2025-01-10 00:00:00', NULL, NULL)"));
    db.exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Title], [Date]) VALUES (2, 'new', '2031-03-01 00:00:00')"));
    db.exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Title], [Date]) VALUES (3, 'mid', '2026-06-01 00:00:00')"));
    const QDateTime before = Now();
    MeetingRecord m;
    m.ID = 1;
    QVERIFY(GetMeeting(m, QString()));
    QVERIFY(m.NextMeeting >= before && m.NextMeeting <= Now());
    QVERIFY(m.DateofNextMeeting >= before && m.DateofNextMeeting <= Now());
    QCOMPARE(m.Date, MakeDateTime(2025, 1, 10));

    RecordsetPtr rs;
    QCOMPARE(OpenMeeting(rs, QStringLiteral("*"), QString(), QStringLiteral("Date DESC")), 3);
    QStringList titles;
    for (; !rs->Eof(); rs->MoveNext())
        titles << FetchMeeting(rs).Title;
    QCOMPARE(titles, QStringList({"new", "mid", "old"}));
}

void TestMeetingsAuditsChecklists::chairpersonOfAMeeting()
{
    TemplateCopy db;
    for (const auto& [meeting, name, chair] :
         {std::tuple{1, "ann", false}, {2, "bob", false}, {2, "cy", true}, {2, "di", true}}) {
        AttendeesRecord a;
        a.MeetingID = meeting;
        a.Name = QString::fromLatin1(name);
        a.Chairperson = chair;
        QVERIFY(InsertAttendees(a, true) > 0);
    }
    AttendeesRecord r;
    r.Name = QStringLiteral("kept");
    QVERIFY(!GetAttendees(r, QStringLiteral("[Chairperson]=True AND [Meeting ID]=1")));
    QCOMPARE(r.Name, QStringLiteral("kept"));
    QVERIFY(GetAttendees(r, QStringLiteral("[Chairperson]=True AND [Meeting ID]=2")));
    QCOMPARE(r.Name, QStringLiteral("cy"));
    QVERIFY(r.Chairperson);
}

void TestMeetingsAuditsChecklists::openAuditsOfOneProcessDeleted()
{
    TemplateCopy db;
    for (const auto& [qp, complete] : {std::pair{7, false}, {7, false}, {7, true}, {8, false}}) {
        AuditRecord a;
        a.QPID = qp;
        a.Auditor = QStringLiteral("?");
        a.AuditComplete = complete;
        QVERIFY(InsertAudit(a, true) > 0);
    }
    QCOMPARE(DeleteAudit(0, QStringLiteral("[Audit Complete]=False AND [QP ID]=7")), 2);
    QCOMPARE(DeleteAudit(0, QStringLiteral("[Audit Complete]=False AND [QP ID]=7")), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(x) FROM (SELECT [QP ID] || ':' || "
                                      "[Audit Complete] AS x FROM [Audit] ORDER BY [ID])")),
             QStringLiteral("7:1,8:0"));
}

void TestMeetingsAuditsChecklists::auditStatusBeyond16BitsFailsTheRead()
{
    TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [Audit] ([ID], [Auditor], [Status]) VALUES (5, 'ann', 70000)"));
    platform::ScopedScriptedPrompter boxes;
    AuditRecord a;
    a.ID = 5;
    QVERIFY(!GetAudit(a, QString()));
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY(boxes->messages()[0].contains(QStringLiteral("Status")));
    QCOMPARE(a.Auditor, QStringLiteral("ann"));
    QCOMPARE(a.Status, qint16(0));
}

void TestMeetingsAuditsChecklists::singleValuesWrittenAndRead_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("readBack");
    QTest::newRow("12.5") << 12.5f << "12.5" << 12.5f;
    QTest::newRow("zero") << 0.0f << "0" << 0.0f;
    QTest::newRow("negative") << -3.25f << "-3.25" << -3.25f;
    QTest::newRow("small, exponent form") << 1e-5f << "1E-05" << 1e-5f;
    QTest::newRow("large, plain form") << 123456789.0f << "123456792" << 123456789.0f;
    QTest::newRow("eight significant digits") << 1234.5678f << "1234.5677" << 1234.5678f;
}

void TestMeetingsAuditsChecklists::singleValuesWrittenAndRead()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QFETCH(float, readBack);
    TemplateCopy db;
    AuditChecklistRecord c;
    c.AuditText = QStringLiteral("Check the O'Neil gauge");
    c.Measurement = value;
    c.CriticalLevel = value;
    StatementLog log;
    const qint32 id = InsertAuditChecklist(c, true);
    QVERIFY(id > 0);
    QVERIFY(log.statements()[0].contains(QStringLiteral("'Check the O''Neil gauge', ") + text + ", "));
    QVERIFY(log.statements()[2].contains(QStringLiteral("[Measurement] = ") + text + ", "));
    AuditChecklistRecord r;
    r.ID = id;
    QVERIFY(GetAuditChecklist(r, QString()));
    QCOMPARE(r.Measurement, readBack);
    QCOMPARE(r.CriticalLevel, readBack);

    // The result row of the same value, through the plain insert.
    CheckListCompletionRecord res;
    res.AuditID = 1;
    res.CheckListID = id;
    res.Measurement = value;
    QVERIFY(InsertCheckListCompletion(res));
    CheckListCompletionRecord g;
    g.AuditID = 1;
    QVERIFY(GetCheckListCompletion(g, QString()));
    QCOMPARE(g.Measurement, readBack);
}

void TestMeetingsAuditsChecklists::checkListCompletionTexts()
{
    TemplateCopy db;
    StatementLog log;
    CheckListCompletionRecord r;
    r.AuditID = 7;
    r.CheckListID = 3;
    r.Measurement = 12.5f;
    r.OK = true;
    r.Date = MakeDateTime(2031, 2, 3, 4, 5, 6);
    QVERIFY(InsertCheckListCompletion(r));
    QVERIFY(GetCheckListCompletion(r, QString()));
    QCOMPARE(UpdateCheckListCompletion(r, QString()), 1);
    QCOMPARE(UpdateCheckListCompletion(r, QStringLiteral("[Audit ID]=7 AND [Check List ID]=3")), 1);
    RecordsetPtr rs;
    QCOMPARE(OpenCheckListCompletion(rs, QStringLiteral("*"), QString(), QString()), 1);
    QCOMPARE(DeleteCheckListCompletion(7, QString()), 1);
    const QStringList s = log.statements();
    QCOMPARE(s.size(), 6);
    QCOMPARE(s[0], QStringLiteral("INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], "
                                  "[Measurement], [OK], [Date], [ID]) "
                                  "VALUES (7, 3, 12.5, True, #02/03/2031 04:05:06#, 0)"));
    QCOMPARE(s[1], QStringLiteral("SELECT * FROM [Check List Completion] WHERE [Audit ID] = 7;"));
    const QString set = QStringLiteral(
        "UPDATE [Check List Completion] SET [Audit ID] = 7, [Check List ID] = 3, [Measurement] = 12.5, "
        "[OK] = True, [Date] = #02/03/2031 04:05:06#, [ID] = 0 WHERE ");
    QCOMPARE(s[2], set + QStringLiteral("[Audit ID] = 7 AND [Check List ID] = 3"));
    QCOMPARE(s[3], set + QStringLiteral("[Audit ID]=7 AND [Check List ID]=3"));
    QCOMPARE(s[4], QStringLiteral("SELECT * FROM [Check List Completion]"));
    QCOMPARE(s[5], QStringLiteral("DELETE FROM [Check List Completion] WHERE [Audit ID] = 7"));
}

void TestMeetingsAuditsChecklists::checkListCompletionUpdatesOnlyItsPair()
{
    TemplateCopy db;
    // Three results of audit 7 and one of audit 8 for the same item.
    for (const auto& [audit, item] : {std::pair{7, 1}, {7, 2}, {7, 3}, {8, 2}}) {
        CheckListCompletionRecord r;
        r.AuditID = audit;
        r.CheckListID = item;
        r.Measurement = 1.0f;
        QVERIFY(InsertCheckListCompletion(r));
    }
    CheckListCompletionRecord r;
    r.AuditID = 7;
    r.CheckListID = 2;
    r.Measurement = 9.5f;
    r.OK = true;
    QCOMPARE(UpdateCheckListCompletion(r, QString()), 1);
    QCOMPARE(db.scalar(QStringLiteral(
                 "SELECT group_concat([Audit ID] || '/' || [Check List ID] || '=' || [Measurement] "
                 "|| '/' || [OK], ' ') FROM (SELECT * FROM [Check List Completion] "
                 "ORDER BY [Audit ID], [Check List ID])")),
             QStringLiteral("7/1=1.0/0 7/2=9.5/1 7/3=1.0/0 8/2=1.0/0"));
    // A pair without a row changes nothing.
    r.CheckListID = 99;
    QCOMPARE(UpdateCheckListCompletion(r, QString()), 0);
}

void TestMeetingsAuditsChecklists::checkListCompletionByAudit()
{
    TemplateCopy db;
    for (int item : {4, 5}) {
        CheckListCompletionRecord r;
        r.AuditID = 3;
        r.CheckListID = item;
        QVERIFY(InsertCheckListCompletion(r));
    }
    CheckListCompletionRecord missing;
    missing.Measurement = 2.5f;
    QVERIFY(!GetCheckListCompletion(missing, QStringLiteral("[Audit ID]=3 AND [Check List ID]=6")));
    QCOMPARE(missing.Measurement, 2.5f);
    CheckListCompletionRecord found;
    QVERIFY(GetCheckListCompletion(found, QStringLiteral("[Audit ID]=3 AND [Check List ID]=5")));
    QCOMPARE(found.CheckListID, 5);
    QCOMPARE(DeleteCheckListCompletion(4, QString()), 0);
    QCOMPARE(DeleteCheckListCompletion(3, QString()), 2);
}

QTEST_GUILESS_MAIN(TestMeetingsAuditsChecklists)
#include "tst_meetings_audits_checklists.moc"
