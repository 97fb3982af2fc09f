// Audit rows: making an audit and its results, the breach rule, the save of a
// completion, the audit number question and the deletion of an issue.
#include "app/runstate.h"
#include "audits/audits.h"
#include "core/services.h"
#include "core/state.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QLocale>
#include <QTest>

using namespace vrn_audits;

// Runs the audit functions against a fresh copy of the template database for each test and reads
// the outcome back as SQL text. init() fixes everything the functions depend on: the signed-in
// user, the rights, the clock, the status list and three checklist items of procedure 5. The usual
// path is MakeAuditRecord(), then CreateCheckListCompletion() for its result rows, then
// SaveCompletion() with the entries of a window. Triggers stand in for a database that refuses a
// write, and a scripted prompter collects what the user would be told.
class TestAudits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void breachRule_data();
    void breachRule();
    void makeAuditWithResults();
    void failedAuditLeavesNoRow();
    void saveSetsBreachAndKeepsLaterResults();
    void saveWithoutRightsKeepsDateAndAuditor();
    void saveThatFailsWritesNothing();
    void resultsAreWrittenRowByRow();
    void lastAuditDate();
    void askAuditId_data();
    void askAuditId();
    void deleteIssueTakesItsActions();

private:
    // Held by pointer so that init() can make a new copy for each test and cleanup() can drop it
    // before the run state is reset.
    std::unique_ptr<testsupport::TemplateCopy> db_;
    // Returns a single value, so the tests join columns with || and rows with group_concat to
    // compare several at once.
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
};

void TestAudits::init()
{
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    // Both rights are on by default here; saveWithoutRightsKeepsDateAndAuditor() turns them off to
    // show what they guard.
    vrn_users::AccessFlags.eScheduledAudits = true;
    vrn_users::AccessFlags.eAuditor = true;
    // The time of 9:30 differs from the midnight that the audits' own dates carry, so an expected
    // value shows which of the two was stored.
    vrn_main::InstallClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 30)); });
    // Removes the statuses the template may bring, leaving 40 and 41 as the only choices.
    db_->exec(QStringLiteral("DELETE FROM [Groups] WHERE [Group Type]='AST'"));
    // Status 40 is inserted second but comes first by number and by name; a new audit is expected
    // to take it, not the first row inserted.
    db_->exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (41, 'Open', 'AST'), (40, 'New', 'AST')"));
    db_->exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (5, 'Purchasing')"));
    // Three items: a high target at 5, a low target at 5 and a plain check.
    db_->exec(QStringLiteral(
        "INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [AuditText], [Measurement Name], [Measurement], "
        "[High Target], [Low Target], [Critical Level]) VALUES "
        "(1, 5, 'On-time deliveries', 'Deliveries', 7.5, 1, 0, 5), "
        "(2, 5, 'Rejected lots', 'Rejects', 1, 0, 1, 5), "
        "(3, 5, 'Supplier list signed', '', 0, 0, 0, 0)"));
}

void TestAudits::cleanup()
{
    db_.reset();
    vrn_main::InstallClock({});
    vrn_main::ResetRunState();
}

// A high target is breached at or below the critical level, a low target at or above it. With the
// level at 5, a high target breaches at 4.5 but not at 5.1, and a low target at 6.0 but not at
// 4.9.
void TestAudits::breachRule_data()
{
    QTest::addColumn<bool>("high");
    QTest::addColumn<bool>("low");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("breach");
    QTest::newRow("high, at the level") << true << false << 5.0f << true;
    QTest::newRow("high, below") << true << false << 4.5f << true;
    QTest::newRow("high, above") << true << false << 5.1f << false;
    QTest::newRow("low, at the level") << false << true << 5.0f << true;
    QTest::newRow("low, above") << false << true << 6.0f << true;
    QTest::newRow("low, below") << false << true << 4.9f << false;
    QTest::newRow("neither") << false << false << -100.0f << false;
    // The value 6.0 tells the two rules apart: it passes the high rule, while the low rule alone
    // would call it a breach.
    QTest::newRow("both: the high rule") << true << true << 6.0f << false;
}

void TestAudits::breachRule()
{
    QFETCH(bool, high);
    QFETCH(bool, low);
    QFETCH(float, value);
    QFETCH(bool, breach);
    dba::AuditChecklistRecord item;
    item.HighTarget = high;
    item.LowTarget = low;
    // 5.0 is exact in a float, so the rows at the level test true equality and not a rounding
    // result.
    item.CriticalLevel = 5.0f;
    QCOMPARE(IsBreach(item, value), breach);
}

void TestAudits::makeAuditWithResults()
{
    dba::QualityProceduresRecord p;
    p.ID = 5;
    const dba::AuditRecord audit = MakeAuditRecord(p, QDate(2026, 3, 10), QStringLiteral("ADMIN"));
    // A positive ID means the row was made; a failed call returns a record with ID 0.
    QVERIFY(audit.ID > 0);
    QVERIFY(publish::RepublishFlags.RepublishAuditPlan);
    // The new audit starts incomplete, with its date stored at midnight and status 40.
    QCOMPARE(scalar(QStringLiteral("SELECT [QP ID] || '|' || [Auditor] || '|' || [Audit Date] || '|' || [Status] || '|' "
                                   "|| [Audit Complete] FROM [Audit] WHERE [ID]=%1").arg(audit.ID)),
             QStringLiteral("5|ADMIN|2026-03-10 00:00:00|40|0"));

    // Makes one row for each item of the procedure, copying the item's measurement and the audit's
    // date, with OK off until a save sets it.
    CreateCheckListCompletion(5, audit);
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Check List ID] || ':' || [Measurement] || ':' || [OK] || ':' "
                                   "|| [Date], ' ') FROM [Check List Completion] WHERE [Audit ID]=%1").arg(audit.ID)),
             QStringLiteral("1:7.5:0:2026-03-10 00:00:00 2:1.0:0:2026-03-10 00:00:00 3:0.0:0:2026-03-10 00:00:00"));

    // Without any status in the list the audit has status 0.
    db_->exec(QStringLiteral("DELETE FROM [Groups] WHERE [Group Type]='AST'"));
    QCOMPARE(MakeAuditRecord(p, QDate(2026, 3, 11), QStringLiteral("ADMIN")).Status, qint16(0));
}

void TestAudits::failedAuditLeavesNoRow()
{
    platform::ScopedScriptedPrompter prompter;
    // Only updates are refused, so the failure comes after the audit row has been inserted. The
    // empty table checked below therefore shows that the insert was taken back.
    db_->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Audit] BEGIN SELECT RAISE(ABORT, 'no'); END"));
    dba::QualityProceduresRecord p;
    p.ID = 5;
    QCOMPARE(MakeAuditRecord(p, QDate(2026, 3, 10), QStringLiteral("ADMIN")).ID, 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Audit]")), QStringLiteral("0"));
    QVERIFY(prompter->messages().join(QLatin1Char('\n')).contains(QStringLiteral("There was an error making an audit record...")));
}

void TestAudits::saveSetsBreachAndKeepsLaterResults()
{
    dba::QualityProceduresRecord p;
    p.ID = 5;
    // Both audits cover the same three items, so each item has a result row in either audit but
    // just one latest measurement in the checklist.
    const dba::AuditRecord older = MakeAuditRecord(p, QDate(2026, 1, 5), QStringLiteral("ADMIN"));
    const dba::AuditRecord later = MakeAuditRecord(p, QDate(2026, 3, 10), QStringLiteral("ADMIN"));
    CreateCheckListCompletion(5, older);
    CreateCheckListCompletion(5, later);

    CompletionEntries e;
    e.auditId = later.ID;
    e.processId = 5;
    e.date = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    e.auditor = QStringLiteral("BEA");
    e.status = 41;
    e.complete = true;
    e.lines = {{1, 4.5f, true}, {2, 4.9f, false}, {3, 0.0f, true}};
    QVERIFY(SaveCompletion(e));
    // Item 1 has a high target and 4.5 is under 5, so it is in breach; item 2 has a low target and
    // 4.9 is under 5, so it is not. The stored time is the clock's 9:30, not the midnight in the
    // entries.
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([ID] || ':' || [Measurement] || ':' || [Breach] || ':' || "
                                   "[Audit Date], ' ') FROM [Audit Checklist]")),
             QStringLiteral("1:4.5:1:2026-03-10 09:30:00 2:4.9:0:2026-03-10 09:30:00 3:0.0:0:2026-03-10 09:30:00"));
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Measurement] || ':' || [OK], ' ') FROM [Check List Completion] "
                                   "WHERE [Audit ID]=%1").arg(later.ID)),
             QStringLiteral("4.5:1 4.9:0 0.0:1"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Auditor] || '|' || [Status] || '|' || [Audit Complete] FROM [Audit] WHERE "
                                   "[ID]=%1").arg(later.ID)),
             QStringLiteral("BEA|41|1"));
    // A save must mark both the procedure and the audit plan for publishing again.
    QVERIFY(publish::RepublishFlags.ChangedProcesses.contains(5) && publish::RepublishFlags.RepublishAuditPlan);

    // Saving the older audit stores its own results, not the items' latest.
    e.auditId = older.ID;
    e.date = QDateTime(QDate(2026, 1, 5), QTime(0, 0));
    // Item 3 is left out, so its result row keeps 0.0.
    e.lines = {{1, 9.0f, true}, {2, 8.0f, true}};
    QVERIFY(SaveCompletion(e));
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Measurement], ' ') FROM [Check List Completion] WHERE "
                                   "[Audit ID]=%1").arg(older.ID)),
             QStringLiteral("9.0 8.0 0.0"));
    // Had the older values been copied, both flags would have flipped: 9.0 clears the high target
    // of item 1 and 8.0 breaches the low target of item 2.
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Measurement] || ':' || [Breach], ' ') FROM [Audit Checklist] "
                                   "WHERE [ID] IN (1, 2)")),
             QStringLiteral("4.5:1 4.9:0"));
}

void TestAudits::saveWithoutRightsKeepsDateAndAuditor()
{
    dba::QualityProceduresRecord p;
    p.ID = 5;
    const dba::AuditRecord audit = MakeAuditRecord(p, QDate(2026, 3, 10), QStringLiteral("ADMIN"));
    // The rights go only after the audit is made, so that just the save runs without them.
    vrn_users::AccessFlags.eScheduledAudits = false;
    vrn_users::AccessFlags.eAuditor = false;
    CompletionEntries e;
    e.auditId = audit.ID;
    e.processId = 5;
    e.date = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    e.auditor = QStringLiteral("BEA");
    e.complete = true;
    // The save still succeeds and stores the completion; only the new date and auditor are passed
    // over, without an error.
    QVERIFY(SaveCompletion(e));
    QCOMPARE(scalar(QStringLiteral("SELECT [Auditor] || '|' || [Audit Date] || '|' || [Audit Complete] FROM [Audit] "
                                   "WHERE [ID]=%1").arg(audit.ID)),
             QStringLiteral("ADMIN|2026-03-10 00:00:00|1"));
}

// Each result row is written by its own number: a second window on the audit
// makes no second row, a twin an older database holds keeps its values, and
// an audit deleted meanwhile takes no results at all.
void TestAudits::resultsAreWrittenRowByRow()
{
    platform::ScopedScriptedPrompter prompter;
    dba::QualityProceduresRecord p;
    p.ID = 5;
    const dba::AuditRecord audit = MakeAuditRecord(p, QDate(2026, 3, 10), QStringLiteral("ADMIN"));
    QVERIFY(CreateCheckListCompletion(5, audit));
    // The repeated call also reports success but adds nothing: the query below still finds three
    // rows.
    QVERIFY(CreateCheckListCompletion(5, audit));
    // Sorting by row number in the inner query puts the twin, numbered 9, after the three original
    // rows.
    const QString rows = QStringLiteral("SELECT group_concat([Check List ID] || '=' || [Measurement] || '/' || [OK], "
                                        "' ') FROM (SELECT * FROM [Check List Completion] WHERE [Audit ID]=%1 "
                                        "ORDER BY [ID])")
                             .arg(audit.ID);
    QCOMPARE(scalar(rows), QStringLiteral("1=7.5/0 2=1.0/0 3=0.0/0"));
    // Three different numbers with 1 as the lowest show that each row received a number of its
    // own.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT [ID]) || '/' || MIN([ID]) FROM [Check List Completion]")),
             QStringLiteral("3/1"));

    // An older database's twin of item 2, made before the rows had numbers.
    db_->exec(QStringLiteral("INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [Measurement], [ID]) "
                             "VALUES (%1, 2, 1.0, 9)").arg(audit.ID));
    CompletionEntries e;
    e.auditId = audit.ID;
    e.processId = 5;
    // Item 2 now has two rows. The value 3.0 goes to the first of them, while the twin keeps 1.0
    // with OK off.
    e.lines = {{1, 7.5f, false}, {2, 3.0f, true}, {3, 0.0f, false}};
    QVERIFY(SaveCompletion(e));
    QCOMPARE(scalar(rows), QStringLiteral("1=7.5/0 2=3.0/1 3=0.0/0 2=1.0/0"));
    QVERIFY(prompter->messages().isEmpty());

    // Deleted by another user while its window was open: nothing is written,
    // and the user is told.
    db_->exec(QStringLiteral("DELETE FROM [Audit] WHERE [ID]=%1").arg(audit.ID));
    // The count reveals an added row and the sum a changed value, so together they catch either
    // kind of write.
    const QString before = scalar(QStringLiteral("SELECT COUNT(*) || '/' || SUM([Measurement]) FROM "
                                                 "[Check List Completion]"));
    e.complete = true;
    // The first line would change an existing row and the second would need a new one, as no item
    // 4 exists; neither may reach the table.
    e.lines = {{1, 2.0f, true}, {4, 5.0f, true}};
    QVERIFY(!SaveCompletion(e));
    QCOMPARE(prompter->messages(), QStringList{QString(dba::RowGoneText)});
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) || '/' || SUM([Measurement]) FROM [Check List Completion]")),
             before);
    // The save must not bring the deleted audit back.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Audit]")), QStringLiteral("0"));
}

// A save refused at its last row writes none of its rows and says so once.
void TestAudits::saveThatFailsWritesNothing()
{
    platform::ScopedScriptedPrompter prompter;
    dba::QualityProceduresRecord p;
    p.ID = 5;
    const dba::AuditRecord audit = MakeAuditRecord(p, QDate(2026, 3, 10), QStringLiteral("ADMIN"));
    CreateCheckListCompletion(5, audit);
    // Item 1 is accepted and only item 2 is refused, so some writes have already been made when
    // the save fails and must be undone.
    db_->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Audit Checklist] WHEN NEW.[ID]=2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Takes in all three tables a save writes to: the audit, its results and the checklist items.
    const QString before = scalar(QStringLiteral("SELECT (SELECT group_concat([Audit Complete]) FROM [Audit]) || '|' || "
                                                 "(SELECT group_concat([Measurement] || ':' || [OK]) FROM "
                                                 "[Check List Completion]) || '|' || (SELECT group_concat("
                                                 "[Measurement]) FROM [Audit Checklist])"));
    // Making the audit has already raised the audit plan flag, so it is cleared here; otherwise
    // the last check could not show that a failed save leaves it alone.
    publish::RepublishFlags = {};
    CompletionEntries e;
    e.auditId = audit.ID;
    e.processId = 5;
    e.complete = true;
    // Both values differ from the 7.5 and 1 already stored, so a write left behind would show in
    // the comparison.
    e.lines = {{1, 4.5f, true}, {2, 4.9f, true}};
    QVERIFY(!SaveCompletion(e));
    QCOMPARE(scalar(QStringLiteral("SELECT (SELECT group_concat([Audit Complete]) FROM [Audit]) || '|' || "
                                   "(SELECT group_concat([Measurement] || ':' || [OK]) FROM "
                                   "[Check List Completion]) || '|' || (SELECT group_concat("
                                   "[Measurement]) FROM [Audit Checklist])")),
             before);
    QCOMPARE(prompter->messages().size(), 1);
    // The reason given by the database has to reach the user within that single message.
    QVERIFY2(prompter->messages().front().contains(QStringLiteral("refused")), qPrintable(prompter->messages().front()));
    QVERIFY(!publish::RepublishFlags.RepublishAuditPlan);
}

void TestAudits::lastAuditDate()
{
    dba::QualityProceduresRecord p;
    p.ID = 5;
    // With no audit for the procedure, the current time is returned, here the fixed 9:30.
    QCOMPARE(GetLastAuditDate(p), dba::MakeDateTime(2026, 3, 10, 9, 30));
    db_->exec(QStringLiteral("INSERT INTO [Audit] ([QP ID], [Audit Date], [Audit Complete]) VALUES "
                             "(5, '2025-06-01 00:00:00', 1), (5, '2025-09-01 00:00:00', 1), (5, '2025-12-01 00:00:00', 0)"));
    // The December audit is the newest but not complete, so it is skipped and September wins over
    // June.
    QCOMPARE(GetLastAuditDate(p), dba::MakeDateTime(2025, 9, 1));
}

// The audit number is read as the other number boxes are: what is no whole
// number or names no audit is refused, named, and asked again (cancelled here).
void TestAudits::askAuditId_data()
{
    QTest::addColumn<QString>("typed"); // a null text: Cancel
    // An ID of -1 stands for no audit chosen, whether the text was refused, empty or cancelled.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("message");
    const QString range = QStringLiteral("Audit ID must be a whole number from 1 to 2147483647");
    QTest::newRow("12") << QStringLiteral("12") << 12 << QString();
    // Decimal digits of other scripts count as a number: these read as 12 and find the same audit.
    QTest::newRow("another script's digits") << QStringLiteral("١٢") << 12 << QString();
    // A fraction is refused with the range message; it is not rounded to a neighbouring number.
    QTest::newRow("2.5") << QStringLiteral("2.5") << -1 << range;
    QTest::newRow("3.5") << QStringLiteral("3.5") << -1 << range;
    QTest::newRow("12abc") << QStringLiteral("12abc") << -1 << QStringLiteral("Audit ID is not a number");
    // Larger than the highest 32-bit integer, so it gets the range message and not the one for
    // text that is no number.
    QTest::newRow("too large") << QStringLiteral("99999999999") << -1 << range;
    // A valid number, but only audit 12 is inserted, so the refusal comes from the lookup.
    QTest::newRow("no such audit") << QStringLiteral("13") << -1
                                   << QStringLiteral("Audit Record 13 not found.\r\n\r\nCheck the audit ID on the Audit Plan.");
    // Empty text ends the question silently, just as Cancel does.
    QTest::newRow("empty") << QStringLiteral("") << -1 << QString();
    QTest::newRow("Cancel") << QString() << -1 << QString();
}

void TestAudits::askAuditId()
{
    QFETCH(QString, typed);
    QFETCH(int, id);
    QFETCH(QString, message);
    db_->exec(QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID]) VALUES (12, 5)"));
    platform::ScopedScriptedPrompter prompter;
    // The null text cancels the question when it is asked again after a refusal; without it the
    // loop would have no planned end. Accepted text leaves it unused.
    prompter->inputs = {typed, QString()};
    QCOMPARE(AskAuditID(), id);
    QCOMPARE(prompter->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // A refusal leads to a second request, so the wording is checked on the first, which every row
    // has.
    QCOMPARE(prompter->requests.front().text, QStringLiteral("Enter the Audit ID Number"));
    QCOMPARE(prompter->requests.front().title, QStringLiteral("Edit Audit"));
}

void TestAudits::deleteIssueTakesItsActions()
{
    db_->exec(QStringLiteral("INSERT INTO [Audit Issues] ([ID], [Audit ID], [Type]) VALUES (7, 1, 0)"));
    // The two actions of issue 7 differ in agenda and audit flag, and both must go; the one of
    // issue 8 must stay.
    db_->exec(QStringLiteral("INSERT INTO [Actions] ([Audit Issue ID], [Agenda ID], [Audit]) VALUES (7, 1, 1), (7, 9, 0), (8, 1, 1)"));
    QVERIFY(DeleteAuditIssue(7));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Audit Issues]")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Audit Issue ID]) FROM [Actions]")), QStringLiteral("8"));
    // A second call finds no issue left to delete and reports false.
    QVERIFY(!DeleteAuditIssue(7));
}

// Runs without a GUI application, as nothing here opens a window; the prompter answers in place of
// dialogs.
QTEST_GUILESS_MAIN(TestAudits)
#include "tst_audits.moc"
