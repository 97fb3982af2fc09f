// Owners, the amendment log, training records and the mail queue.
#include "data/dba.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

using namespace dba;
using testsupport::StatementLog;
using testsupport::TemplateCopy;

// Exercises the ownership, amendment log, training and notification log functions against a
// TemplateCopy that each test makes for itself. Rows go in through the Insert calls or raw SQL,
// then come back through Open, Get and Fetch, or are checked as stored values and logged statement
// texts. A criteria string picks the rows; where it is empty, the Get and Update calls fall back
// on the record's own ID. The queue tests share queueFixture(), whose mix of sent flags and
// attempt counts decides which notices are still pending.
class TestChangeControlMail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // QTest runs this before each test function and each data row. The logged statements expected
    // below contain 'jo' as [UserID], so changing the name here breaks those comparisons.
    void init() { dba::SetSignedInUser(QStringLiteral("jo")); }
    void ownerOfOneKind();
    void missingApprovalsCount_data();
    void missingApprovalsCount();
    void amendmentLogOrderAndNulls();
    void trainingTexts();
    void notificationLogTexts();
    void pendingNotices_data();
    void pendingNotices();
    void sendingUpdatesEachRowOfTheSnapshot();
    void duplicateTestThroughSQLQuote();
    void noticesOfOneItem();
};

// Builds a record without saving it. The scope text holds an apostrophe and a CRLF, so inserting
// it also puts quoting to the test: for ann it reads "Scope of ann's duty", then "second line".
static OwnershipRecord owner(qint32 item, const QString& type, const QString& user, bool approves,
                             bool approved)
{
    OwnershipRecord o;
    o.ProcedureID = item;
    o.Type = type;
    o.User = user;
    o.Scope = QStringLiteral("Scope of %1's duty\r\nsecond line").arg(user);
    o.ApprovesChanges = approves;
    o.ChangesApproved = approved;
    return o;
}

// Three owners share item 4 and the same user, so [Type] alone tells them apart. A call that
// ignored that part of its criteria would hit the wrong row or report a count other than 1.
void TestChangeControlMail::ownerOfOneKind()
{
    TemplateCopy db;
    for (const QString& type : {QStringLiteral("P"), QStringLiteral("D"), QStringLiteral("R")}) {
        OwnershipRecord o = owner(4, type, QStringLiteral("o'neil"), true, false);
        // Storing the type as the scope lets the later read show which of the three rows was
        // found.
        o.Scope = type;
        QVERIFY(InsertOwnership(o, true) > 0);
    }
    // SQLQuote() gives only the inner text, so the surrounding quotes are added here. The
    // apostrophe in o'neil must be doubled, or it would end the literal early.
    const QString who = QStringLiteral("User='") + SQLQuote(QStringLiteral("o'neil")) + QLatin1Char('\'');
    OwnershipRecord r;
    QVERIFY(GetOwnership(r, QStringLiteral("[Procedure ID] = 4 AND ") + who + QStringLiteral(" AND Type='D'")));
    QCOMPARE(r.Scope, QStringLiteral("D"));
    r.Trained = true;
    // The return value is the number of rows changed; 1 means that the P and R owners were left
    // alone.
    QCOMPARE(UpdateOwnership(r, who + QStringLiteral(" AND [Procedure ID] = 4 AND Type='D'")), 1);
    // With criteria given, the ID of 0 plays no part in choosing the row. A delete that matches
    // nothing, as for item 5 below, returns 0.
    QCOMPARE(DeleteOwnership(0, who + QStringLiteral(" And Type='R' And [Procedure ID]=4")), 1);
    QCOMPARE(DeleteOwnership(0, QStringLiteral("[Procedure ID]=5 AND Type='P'")), 0);
    // Joins type and trained flag in [ID] order: P is untouched (P0), D was updated (D1) and R is
    // gone, which gives "P0,D1".
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(x) FROM (SELECT [Type] || [Trained] AS x "
                                      "FROM [Ownership] ORDER BY [ID])")),
             QStringLiteral("P0,D1"));
}

void TestChangeControlMail::missingApprovalsCount_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("missing");
    QTest::newRow("process") << "P" << 2;
    QTest::newRow("document") << "D" << 0;
}

// The number sought is simply the row count returned by OpenOwnership(); no row is fetched. For
// the process, ann and bob pass, cy drops out on [Changes Approved] and di on [Approves Changes],
// which leaves 2.
void TestChangeControlMail::missingApprovalsCount()
{
    QFETCH(QString, type);
    QFETCH(int, missing);
    TemplateCopy db;
    // Process 4: two approvers still to approve, one done, one who only reads.
    // Document 4: its only approver has approved.
    const std::tuple<QString, QString, bool, bool> rows[] = {
        {"P", "ann", true, false}, {"P", "bob", true, false}, {"P", "cy", true, true},
        {"P", "di", false, false}, {"D", "ann", true, true}};
    for (const auto& [t, user, approves, approved] : rows) {
        OwnershipRecord o = owner(4, t, user, approves, approved);
        QVERIFY(InsertOwnership(o, true) > 0);
    }
    RecordsetPtr rs;
    QCOMPARE(OpenOwnership(rs, QStringLiteral("*"),
                           QStringLiteral("([Procedure ID] = 4) AND ([Changes Approved] = False) AND "
                                          "([Approves Changes]=True) AND Type='%1'").arg(type),
                           QString()),
             missing);
}

void TestChangeControlMail::amendmentLogOrderAndNulls()
{
    TemplateCopy db;
    // Rows 1 to 3 share one timestamp, so the later sort keys have to decide between them. Row 5
    // has NULL in the number and date columns.
    db.exec(QStringLiteral(
        "INSERT INTO [Updates] ([ID], [Type], [QP ID], [Revision], [Date]) VALUES "
        "(1, 'P', 4, 2, '2026-05-01 10:00:00'), (2, 'D', 4, 1, '2026-05-01 10:00:00'), "
        "(3, 'P', 3, 9, '2026-05-01 10:00:00'), (4, 'P', 4, 3, '2026-06-01 08:00:00'), "
        "(5, 'X', NULL, NULL, NULL)"));
    // A NULL date is read as the current time. Taking this value before the read gives the lower
    // bound; the second Now() gives the upper one.
    const QDateTime before = Now();
    UpdatesRecord u;
    u.ID = 5;
    // Empty criteria make the read use u.ID, so row 5 is the one fetched.
    QVERIFY(GetUpdates(u, QString()));
    QCOMPARE(u.QPID, 0);
    QCOMPARE(u.Revision, 0);
    QVERIFY(u.Date >= before && u.Date <= Now());
    // Row 5 has to go before the listing, which expects exactly four entries.
    db.exec(QStringLiteral("DELETE FROM [Updates] WHERE [ID] = 5"));

    RecordsetPtr rs;
    // Row 4 has the latest date. The other three tie, so [QP ID] puts row 3 (item 3) first, then
    // Revision puts row 2 (revision 1) before row 1 (revision 2): 4, 3, 2, 1.
    QCOMPARE(OpenUpdates(rs, QStringLiteral("*"), QString(),
                         QStringLiteral("Date DESC, [QP ID], Revision, Type")),
             4);
    QList<int> ids;
    for (; !rs->Eof(); rs->MoveNext())
        ids << FetchUpdates(rs).ID;
    QCOMPARE(ids, QList<int>({4, 3, 2, 1}));
    // One month, its date literals month first.
    QCOMPARE(OpenUpdates(rs, QStringLiteral("*"),
                         QStringLiteral("Date >= #05/01/2026# And Date <= #05/31/2026#"),
                         QStringLiteral("Date DESC, Type")),
             3);
    UpdatesRecord entry;
    QVERIFY(GetUpdates(entry, QStringLiteral("[QP ID]=4 And Type='P' And Revision=3")));
    QCOMPARE(entry.ID, 4);
}

void TestChangeControlMail::trainingTexts()
{
    TemplateCopy db;
    // Must exist before the insert, because the whole list of logged statements is compared, not
    // just the last one.
    StatementLog log;
    TrainingRecord t;
    t.QPID = 4;
    t.Type = QStringLiteral("P");
    t.Date = MakeDateTime(2026, 12, 14, 9, 0, 0);
    t.User = QStringLiteral("o'neil");
    t.LevelID = 2;
    t.Revision = 3;
    t.Completed = true;
    t.CompletedBy = QStringLiteral("jo");
    QCOMPARE(InsertTraining(t, true), 1);
    // The insert writes the new row's number back into the record, which the two statements after
    // the INSERT then use in their WHERE clause.
    QCOMPARE(t.ID, 1);
    // The values run in the order of the column list from [QPID] onward. The date literal is month
    // first and the apostrophe is doubled.
    const QString values = QStringLiteral("4, 'P', #12/14/2026 09:00:00#, 'o''neil', 2, 3, True, 'jo'");
    // One insert call issues three statements: it adds the row with [New Record] True, selects it
    // by [ID], then updates it with [New Record] False. The order is part of what is tested.
    QCOMPARE(log.statements(), QStringList({
        QStringLiteral("INSERT INTO [Training] ([New Record], [UserID], [QPID], [Type], [Date], [User], "
                       "[Level ID], [Revision], [Completed], [Completed By]) VALUES (True, 'jo', ")
            + values + QLatin1Char(')'),
        QStringLiteral("SELECT * FROM [Training] WHERE [ID] = 1;"),
        QStringLiteral("UPDATE [Training] SET [New Record] = False, [UserID] = 'jo', [QPID] = 4, "
                       "[Type] = 'P', [Date] = #12/14/2026 09:00:00#, [User] = 'o''neil', [Level ID] = 2, "
                       "[Revision] = 3, [Completed] = True, [Completed By] = 'jo' WHERE [ID] = 1"),
    }));
}

// Prepares an unsaved notice whose body mixes both kinds of quote, markup and a CRLF. Success,
// Attempts and Attachment keep their defaults, which notificationLogTexts() shows being written as
// False, 0 and ''.
static NotificationLogRecord notice(const QString& recipient, qint16 type, qint32 item)
{
    NotificationLogRecord n;
    n.Recipient = recipient;
    n.MsgType = type;
    n.ItemID = item;
    n.Msg = QStringLiteral("<B>Bob's \"revised\" process</B>\r\n<TABLE>'x'</TABLE>");
    n.Date = MakeDateTime(2026, 12, 14, 8, 30, 0);
    return n;
}

void TestChangeControlMail::notificationLogTexts()
{
    TemplateCopy db;
    StatementLog log;
    NotificationLogRecord n = notice(QStringLiteral("ann"), 2, 9);
    n.Msg = QStringLiteral("It's done");
    QCOMPARE(InsertNotificationLog(n, true), 1);
    n.Success = true;
    n.Attempts = 1;
    // Non-empty criteria replace the [ID] test and become the WHERE clause word for word, as the
    // last expected statement shows.
    QCOMPARE(UpdateNotificationLog(n, QStringLiteral("[Item ID]=9 And [MsgType]=2 And Recipient='ann'")), 1);
    const QStringList s = log.statements();
    // Three statements come from the insert and one from the explicit update, so the latter is
    // s[3].
    QCOMPARE(s.size(), 4);
    QCOMPARE(s[0], QStringLiteral("INSERT INTO [Notification Log] ([New Record], [UserID], [Recipient], "
                                  "[Msg], [Date], [Success], [MsgType], [Item ID], [Attempts], [Attachment]) "
                                  "VALUES (True, 'jo', 'ann', 'It''s done', #12/14/2026 08:30:00#, False, "
                                  "2, 9, 0, '')"));
    QCOMPARE(s[1], QStringLiteral("SELECT * FROM [Notification Log] WHERE [ID] = 1;"));
    QCOMPARE(s[3], QStringLiteral("UPDATE [Notification Log] SET [New Record] = False, [UserID] = 'jo', "
                                  "[Recipient] = 'ann', [Msg] = 'It''s done', [Date] = #12/14/2026 08:30:00#, "
                                  "[Success] = True, [MsgType] = 2, [Item ID] = 9, [Attempts] = 1, "
                                  "[Attachment] = '' WHERE [Item ID]=9 And [MsgType]=2 And Recipient='ann'"));
}

// The three spellings of the criteria differ in parentheses and in the case of "and", yet must
// select the same two notices. bob passes with 3 attempts, cy fails with 4, and ann and eve are
// already sent.
void TestChangeControlMail::pendingNotices_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("recipients");
    // Rows: ann (sent), bob (3 attempts), cy (4 attempts), di (new), eve (sent after 5).
    QTest::newRow("SMTP") << "(Success=False) And (Attempts < 4)" << "" << QStringList({"bob", "di"});
    QTest::newRow("Outlook and MAPI") << "(Success=False) and (Attempts < 4)" << "Recipient"
                                      << QStringList({"bob", "di"});
    QTest::newRow("memo page") << "Success=False and Attempts < 4" << "Recipient"
                               << QStringList({"bob", "di"});
}

// Queues the five notices out of alphabetical order, di before bob, so a test that asks for order
// by Recipient fails if no sorting takes place.
static void queueFixture()
{
    const std::tuple<const char*, bool, qint16> rows[] = {
        {"ann", true, 1}, {"di", false, 0}, {"cy", false, 4}, {"bob", false, 3}, {"eve", true, 5}};
    for (const auto& [who, sent, attempts] : rows) {
        NotificationLogRecord n = notice(QString::fromLatin1(who), 0, 1);
        n.Success = sent;
        n.Attempts = attempts;
        QVERIFY(InsertNotificationLog(n, true) > 0);
    }
}

void TestChangeControlMail::pendingNotices()
{
    QFETCH(QString, criteria);
    QFETCH(QString, order);
    QFETCH(QStringList, recipients);
    TemplateCopy db;
    queueFixture();
    RecordsetPtr rs;
    QCOMPARE(OpenNotificationLog(rs, QStringLiteral("*"), criteria, order), recipients.size());
    QStringList seen;
    for (; !rs->Eof(); rs->MoveNext())
        seen << FetchNotificationLog(rs).Recipient;
    // Without an ORDER BY the row sequence is not guaranteed, so the names are sorted before
    // comparing. With one, the sequence itself is under test.
    if (order.isEmpty())
        seen.sort();
    QCOMPARE(seen, recipients);
}

void TestChangeControlMail::sendingUpdatesEachRowOfTheSnapshot()
{
    TemplateCopy db;
    queueFixture();
    RecordsetPtr rs;
    QCOMPARE(OpenNotificationLog(rs, QStringLiteral("*"), QStringLiteral("(Success=False) And (Attempts < 4)"),
                                 QString()),
             2);
    // As the sender does: every row is written back by its [ID] while the walk
    // goes on; the snapshot keeps the values it was opened with.
    int walked = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        NotificationLogRecord n = FetchNotificationLog(rs);
        QCOMPARE(n.Success, false);
        // The body is the same whatever arguments notice() gets, so this checks that quotes,
        // markup and line break survive being stored and read.
        QCOMPARE(n.Msg, notice(QString(), 0, 0).Msg);
        // Adding 1 promotes the value to int, hence the cast back to the field's 16-bit type. bob
        // goes from 3 to 4, di from 0 to 1.
        n.Attempts = qint16(n.Attempts + 1);
        n.Success = n.Recipient == QStringLiteral("di");
        // Updates by n.ID, which FetchNotificationLog() filled in. Without that number the empty
        // criteria would have no row to point to.
        QCOMPARE(UpdateNotificationLog(n, QString()), 1);
        ++walked;
    }
    // Both rows stopped matching the criteria when they were written back, yet the walk still
    // meets both.
    QCOMPARE(walked, 2);
    rs->MoveFirst();
    QCOMPARE(FetchNotificationLog(rs).Success, false);
    // bob has now failed four times and di went out: nothing is pending.
    QCOMPARE(OpenNotificationLog(rs, QStringLiteral("*"), QStringLiteral("(Success=False) And (Attempts < 4)"),
                                 QString()),
             0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Attempts] FROM [Notification Log] WHERE [Recipient]='bob'")),
             QStringLiteral("4"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Notification Log]")), QStringLiteral("5"));
}

void TestChangeControlMail::duplicateTestThroughSQLQuote()
{
    TemplateCopy db;
    const QString recipient = QStringLiteral("o'neil");
    const QString criteria = QStringLiteral("MsgType=2 AND Recipient='") + SQLQuote(recipient)
                             + QStringLiteral("' AND [Item ID]=9");
    NotificationLogRecord built = notice(recipient, 2, 9);
    built.Msg = QStringLiteral("new body");
    // Starts with the new body so that the failed lookup can be seen to leave the record as it
    // was, with Msg kept and ID still 0.
    NotificationLogRecord probe = built;
    QVERIFY(!GetNotificationLog(probe, criteria));
    QCOMPARE(probe.Msg, QStringLiteral("new body"));
    QCOMPARE(probe.ID, 0);

    NotificationLogRecord first = notice(recipient, 2, 9);
    // Differs from the date that notice() sets, so the later comparison can succeed only with the
    // stored value.
    first.Date = MakeDateTime(2026, 1, 2, 3, 4, 5);
    const qint32 id = InsertNotificationLog(first, true);
    QVERIFY(id > 0);
    // The same name without its apostrophe must not count as a duplicate of o'neil.
    NotificationLogRecord near = notice(QStringLiteral("oneil"), 2, 9);
    QVERIFY(InsertNotificationLog(near, true) > 0);
    probe = notice(recipient, 2, 9);
    probe.Msg = QStringLiteral("new body");
    // A successful lookup overwrites the probe: the stored body replaces "new body", and the ID is
    // that of the first notice rather than of the near match.
    QVERIFY(GetNotificationLog(probe, criteria));
    QCOMPARE(probe.ID, id);
    QCOMPARE(probe.Date, first.Date);
    QCOMPARE(probe.Msg, first.Msg);
}

void TestChangeControlMail::noticesOfOneItem()
{
    TemplateCopy db;
    // "late" (20 March) is inserted before "early" (10 March), so only sorting by [Date] can
    // reverse them. "other" has type 3 and falls outside the criteria.
    const std::tuple<const char*, qint16, int> rows[] = {{"late", 2, 20}, {"other", 3, 1}, {"early", 2, 10}};
    for (const auto& [who, type, day] : rows) {
        NotificationLogRecord n = notice(QString::fromLatin1(who), type, 9);
        n.Date = MakeDateTime(2026, 3, day, 12, 0, 0);
        QVERIFY(InsertNotificationLog(n, true) > 0);
    }
    RecordsetPtr rs;
    QCOMPARE(OpenNotificationLog(rs, QStringLiteral("*"), QStringLiteral("MsgType=2 AND [Item ID]=9"),
                                 QStringLiteral("[Date]")),
             2);
    // A freshly opened set already stands on its first row, so it can be fetched without a move.
    QCOMPARE(FetchNotificationLog(rs).Recipient, QStringLiteral("early"));
    rs->MoveNext();
    QCOMPARE(FetchNotificationLog(rs).Recipient, QStringLiteral("late"));
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc file
// included below is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestChangeControlMail)
#include "tst_changecontrol_mail.moc"
