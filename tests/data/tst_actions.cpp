// The accessor family as every table has it, shown on [Actions].
#include "data/dba.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

using namespace dba;
using testsupport::StatementLog;
using testsupport::TemplateCopy;

// Runs the insert, get, update, delete, open and fetch calls for [Actions] against a new template
// copy per test and checks statement texts, stored values and results. The calls send SQL with
// bracketed names, True and False and #month/day/year# dates, which the statement log records.
// TemplateCopy reads and writes the SQLite tables directly, so it can confirm what the calls
// stored. Failures come back as a message box plus a neutral result, and the scripted prompter
// collects the boxes. Inserts stamp the signed-in user, so init() sets it first.
class TestActions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // Qt Test calls this before each test function and data row. One test ends with an empty
    // login, which later inserts would otherwise stamp instead of jo.
    void init() { dba::SetSignedInUser(QStringLiteral("jo")); }
    void exactTexts();
    void insertAssignsKeyAndClearsFlag();
    void insertWithoutFlag();
    void insertLeavesStaleRowOfSameLoginAlone();
    void insertStampsLoginNameQuoted();
    void roundTripOfValues_data();
    void roundTripOfValues();
    void nullsReadAsTheLayerSays();
    void nullBooleanFailsTheRead();
    void updateAndDeleteReturnZeroWhenNothingMatches();
    void getWithoutMatchLeavesRecord();
    void openCountsAndWalks();
    void databaseErrorIsShownWithNeutralResult();
    void fetchAtEndShowsMessage();
};

// ID, NewRecord, UserID and Closed keep their defaults: a flagged insert fills the first three,
// and some tests rely on an untouched Closed being the zero date. The apostrophe in the details
// puts the quoting to work.
static ActionsRecord sample()
{
    ActionsRecord a;
    a.CompletionDate = MakeDateTime(2026, 12, 14, 9, 30, 0);
    a.PersonActioned = QStringLiteral("ann");
    a.ActionDetails = QStringLiteral("Check the O'Brien file");
    a.AgendaID = 4;
    a.Complete = false;
    a.AuditIssueID = 0;
    a.ActionType = 2;
    a.Audit = false;
    a.Outcome = QString();
    return a;
}

void TestActions::exactTexts()
{
    TemplateCopy db;
    StatementLog log;
    ActionsRecord a = sample();
    const qint32 id = InsertActions(a, true);
    QCOMPARE(id, 1);
    const QStringList s = log.statements();
    // A flagged insert takes three statements: write the row with [New Record] True, read it back
    // by its new key, then rewrite the whole row with the flag False.
    QCOMPARE(s.size(), 3);
    // The apostrophe is doubled, 14 December 2026 goes out month first as 12/14/2026, and the
    // unset Closed becomes 12/30/1899. [ID] is not in the list, since the database assigns it.
    QCOMPARE(s[0], QStringLiteral(
        "INSERT INTO [Actions] ([New Record], [UserID], [Completion Date], [Person Actioned], "
        "[Action Details], [Agenda ID], [Complete], [Audit Issue ID], [ActionType], [Audit], "
        "[Outcome], [Closed]) VALUES (True, 'jo', #12/14/2026 09:30:00#, 'ann', "
        "'Check the O''Brien file', 4, False, 0, 2, False, '', #12/30/1899 00:00:00#)"));
    QCOMPARE(s[1], QStringLiteral("SELECT * FROM [Actions] WHERE [ID] = 1;"));
    QCOMPARE(s[2], QStringLiteral(
        "UPDATE [Actions] SET [New Record] = False, [UserID] = 'jo', "
        "[Completion Date] = #12/14/2026 09:30:00#, [Person Actioned] = 'ann', "
        "[Action Details] = 'Check the O''Brien file', [Agenda ID] = 4, [Complete] = False, "
        "[Audit Issue ID] = 0, [ActionType] = 2, [Audit] = False, [Outcome] = '', "
        "[Closed] = #12/30/1899 00:00:00# WHERE [ID] = 1"));

    log.clear();
    ActionsRecord g;
    g.ID = 1;
    QVERIFY(GetActions(g, QString()));
    // Non-empty criteria replace the key clause: g.ID is still 1, yet t[1] has no [ID] in it. The
    // criteria go out as written, without the semicolon that ends a get by key.
    QVERIFY(GetActions(g, QStringLiteral("Complete = False")));
    RecordsetPtr rs;
    QCOMPARE(OpenActions(rs, QStringLiteral("*"), QString(), QString()), 1);
    QCOMPARE(OpenActions(rs, QStringLiteral("*"), QStringLiteral("Complete=False"),
                         QStringLiteral("[Completion Date]")), 1);
    QCOMPARE(UpdateActions(g, QStringLiteral("[Agenda ID]=4")), 1);
    QCOMPARE(DeleteActions(1, QString()), 1);
    // With criteria given, the key argument plays no part in the statement, so 0 will do.
    QCOMPARE(DeleteActions(0, QStringLiteral("[Audit Issue ID]=9")), 0);
    const QStringList t = log.statements();
    QCOMPARE(t.size(), 7);
    QCOMPARE(t[0], QStringLiteral("SELECT * FROM [Actions] WHERE [ID] = 1;"));
    QCOMPARE(t[1], QStringLiteral("SELECT * FROM [Actions] WHERE Complete = False"));
    QCOMPARE(t[2], QStringLiteral("SELECT * FROM [Actions]"));
    QCOMPARE(t[3], QStringLiteral(
        "SELECT * FROM [Actions] WHERE Complete=False ORDER BY [Completion Date]"));
    QVERIFY(t[4].startsWith(QStringLiteral("UPDATE [Actions] SET [New Record] = False, ")));
    QVERIFY(t[4].endsWith(QStringLiteral(" WHERE [Agenda ID]=4")));
    QCOMPARE(t[5], QStringLiteral("DELETE FROM [Actions] WHERE [ID] = 1"));
    QCOMPARE(t[6], QStringLiteral("DELETE FROM [Actions] WHERE [Audit Issue ID]=9"));
}

// The insert fills the caller's record in place: key, cleared flag and login arrive in b, where
// sample() set none of them.
void TestActions::insertAssignsKeyAndClearsFlag()
{
    TemplateCopy db;
    ActionsRecord a = sample();
    const qint32 first = InsertActions(a, true);
    ActionsRecord b = sample();
    const qint32 second = InsertActions(b, true);
    QVERIFY(first > 0);
    QCOMPARE(second, first + 1);
    QCOMPARE(b.ID, second);
    QCOMPARE(b.NewRecord, false);
    QCOMPARE(b.UserID, QStringLiteral("jo"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Actions] WHERE [New Record] <> 0")),
             QStringLiteral("0"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [UserID] FROM [Actions] WHERE [ID] = %1").arg(second)),
             QStringLiteral("jo"));
}

// Without the flag there is a single statement and no read back. The result is 0 although the row
// is stored, so 0 does not signal failure here, and the record keeps its own ID of 77.
void TestActions::insertWithoutFlag()
{
    TemplateCopy db;
    StatementLog log;
    ActionsRecord a = sample();
    a.ID = 77;
    QCOMPARE(InsertActions(a, false), 0);
    QCOMPARE(log.statements().size(), 1);
    QVERIFY(log.last().contains(QStringLiteral("VALUES (False, 'jo', ")));
    QCOMPARE(a.ID, 77);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Actions] WHERE [New Record] = 0")),
             QStringLiteral("1"));
}

// Row 1 carries the same flag and login as a running insert, so a search by those two could pick
// it and overwrite its text. The insert must return 2 and leave row 1 flagged.
void TestActions::insertLeavesStaleRowOfSameLoginAlone()
{
    TemplateCopy db;
    // A row left flagged by an insert of the same login that never finished.
    db.exec(QStringLiteral("INSERT INTO [Actions] ([New Record], [UserID], [Action Details]) "
                           "VALUES (1, 'jo', 'stale')"));
    ActionsRecord a = sample();
    const qint32 id = InsertActions(a, true);
    QCOMPARE(id, 2);
    QCOMPARE(a.ActionDetails, sample().ActionDetails);
    QCOMPARE(db.scalar(QStringLiteral("SELECT [New Record] FROM [Actions] WHERE [ID] = 1")),
             QStringLiteral("1"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Action Details] FROM [Actions] WHERE [ID] = 1")),
             QStringLiteral("stale"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [New Record] FROM [Actions] WHERE [ID] = 2")),
             QStringLiteral("0"));
}

// The login replaces whatever UserID the caller set. Its apostrophe must be doubled in the
// statement but come back single in the record.
void TestActions::insertStampsLoginNameQuoted()
{
    TemplateCopy db;
    dba::SetSignedInUser(QStringLiteral("o'hara"));
    ActionsRecord a = sample();
    a.UserID = QStringLiteral("ignored");
    const qint32 id = InsertActions(a, true);
    QVERIFY(id > 0);
    QCOMPARE(a.UserID, QStringLiteral("o'hara"));
    // A "/p" run has no signed-in user: the row carries an empty [UserID].
    dba::SetSignedInUser(QString());
    ActionsRecord b = sample();
    QVERIFY(InsertActions(b, true) > 0);
    QCOMPARE(b.UserID, QString());
}

void TestActions::roundTripOfValues_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<QDateTime>("when");
    // With faulty quoting the text would end at its first apostrophe and the rest would be parsed
    // as SQL.
    QTest::newRow("apostrophes, quotes and markup")
        << QStringLiteral("It's \"done\" <b>now</b> & then; DROP TABLE x;--")
        << MakeDateTime(2026, 1, 2, 3, 4, 5);
    QTest::newRow("zero date") << QStringLiteral("zero") << ZeroDate();
    QTest::newRow("after 2030") << QStringLiteral("later") << MakeDateTime(2031, 12, 31, 23, 59, 59);
    QTest::newRow("far future") << QStringLiteral("x") << MakeDateTime(2099, 6, 30, 12, 0, 0);
    // 200 * 1024 characters plus the four of 'end make 204804. The apostrophe at the very end
    // shows that a long text is neither cut off nor left unquoted there.
    QTest::newRow("200 KB body") << QString(200 * 1024, QLatin1Char('q')) + QStringLiteral("'end")
                                 << MakeDateTime(2029, 2, 28);
    QTest::newRow("non-ASCII") << QStringLiteral("Qualitätshandbuch, Łódź ✓")
                               << MakeDateTime(2024, 2, 29, 12, 0, 0);
    QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo\nthree") << MakeDateTime(2000, 1, 1);
}

void TestActions::roundTripOfValues()
{
    QFETCH(QString, details);
    QFETCH(QDateTime, when);
    TemplateCopy db;
    ActionsRecord a = sample();
    a.ActionDetails = details;
    a.CompletionDate = when;
    a.Outcome = details;
    const qint32 id = InsertActions(a, true);
    QVERIFY(id > 0);
    ActionsRecord r;
    r.ID = id;
    QVERIFY(GetActions(r, QString()));
    QCOMPARE(r.ActionDetails, details);
    QCOMPARE(r.CompletionDate, when);
    // Closed was never set, so it was stored as the zero date and must read as that, not as the
    // current time that a Null date gives.
    QCOMPARE(r.Closed, ZeroDate());
    // And the same through Update.
    r.Outcome = details + QStringLiteral("'");
    r.Closed = when;
    QCOMPARE(UpdateActions(r, QString()), 1);
    ActionsRecord u;
    u.ID = id;
    QVERIFY(GetActions(u, QString()));
    QCOMPARE(u.Outcome, details + QStringLiteral("'"));
    QCOMPARE(u.Closed, when);
}

// Null text reads as empty and a Null number as 0, but a Null date reads as the current time. The
// Booleans are given as 0 because a Null there would fail the read.
void TestActions::nullsReadAsTheLayerSays()
{
    TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [Actions] ([ID], [New Record], [UserID], [Completion Date], "
                           "[Person Actioned], [Agenda ID], [Complete], [Audit], [Closed]) "
                           "VALUES (5, 0, NULL, NULL, NULL, NULL, 0, 0, NULL)"));
    ActionsRecord r;
    r.ID = 5;
    const QDateTime before = Now();
    QVERIFY(GetActions(r, QString()));
    QCOMPARE(r.UserID, QString());
    QCOMPARE(r.PersonActioned, QString());
    QCOMPARE(r.AgendaID, 0);
    QVERIFY(r.CompletionDate >= before && r.CompletionDate <= Now());
    // Written back, the Null date is stored as the time of the read.
    QCOMPARE(UpdateActions(r, QString()), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Closed] FROM [Actions] WHERE [ID] = 5")),
             r.Closed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Person Actioned] FROM [Actions] WHERE [ID] = 5")),
             QString());
    // typeof tells a stored 0 from a Null: the update wrote back the 0 that the read had
    // substituted.
    QCOMPARE(db.scalar(QStringLiteral("SELECT typeof([Agenda ID]) FROM [Actions] WHERE [ID] = 5")),
             QStringLiteral("integer"));
}

// A read takes the columns in order and stops at a Null Boolean, with one message, a False result
// and a half-filled record.
void TestActions::nullBooleanFailsTheRead()
{
    TemplateCopy db;
    // The template keeps Booleans non-Null; a table rebuilt without that rule shows the failure path.
    db.exec(QStringLiteral("CREATE TABLE a2 AS SELECT * FROM [Actions]"));
    db.exec(QStringLiteral("DROP TABLE [Actions]"));
    // The column order matters to the last two checks: [Person Actioned] comes before [Complete]
    // and [Outcome] after it.
    db.exec(QStringLiteral("CREATE TABLE [Actions] ([ID] INTEGER PRIMARY KEY, [New Record] INTEGER, "
                           "[UserID] TEXT, [Completion Date] TEXT, [Person Actioned] TEXT, "
                           "[Action Details] TEXT, [Agenda ID] INTEGER, [Complete] INTEGER, "
                           "[Audit Issue ID] INTEGER, [ActionType] INTEGER, [Audit] INTEGER, "
                           "[Outcome] TEXT, [Closed] TEXT)"));
    db.exec(QStringLiteral("INSERT INTO [Actions] ([ID], [New Record], [UserID], [Person Actioned], "
                           "[Complete]) VALUES (3, 0, 'u', 'p', NULL)"));
    platform::ScopedScriptedPrompter boxes;
    ActionsRecord r;
    r.ID = 3;
    // A marker: had the read gone on past [Complete], the Null [Outcome] would have replaced it
    // with an empty text.
    r.Outcome = QStringLiteral("kept");
    QVERIFY(!GetActions(r, QString()));
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY(boxes->messages()[0].contains(QStringLiteral("Complete")));
    QCOMPARE(boxes->requests[0].title, QStringLiteral("VORN"));
    // Columns before the failing one were read, those after it kept.
    QCOMPARE(r.PersonActioned, QStringLiteral("p"));
    QCOMPARE(r.Outcome, QStringLiteral("kept"));
}

// Matching no row is a normal outcome: 0 and no box. A database error returns 0 as well, so only
// the message tells the two apart.
void TestActions::updateAndDeleteReturnZeroWhenNothingMatches()
{
    TemplateCopy db;
    platform::ScopedScriptedPrompter boxes;
    ActionsRecord a = sample();
    a.ID = 999;
    QCOMPARE(UpdateActions(a, QString()), 0);
    QCOMPARE(DeleteActions(999, QString()), 0);
    QCOMPARE(DeleteActions(0, QStringLiteral("[Agenda ID]=12345")), 0);
    QVERIFY(boxes->requests.empty());
}

void TestActions::getWithoutMatchLeavesRecord()
{
    TemplateCopy db;
    ActionsRecord a = sample();
    a.ID = 42;
    QVERIFY(!GetActions(a, QString()));
    QCOMPARE(a.ID, 42);
    QCOMPARE(a.PersonActioned, QStringLiteral("ann"));
}

// Of p0, p1 and p2 only p1 is complete, so the filter leaves two rows and the descending order
// puts p2 first.
void TestActions::openCountsAndWalks()
{
    TemplateCopy db;
    for (int i = 0; i < 3; ++i) {
        ActionsRecord a = sample();
        a.PersonActioned = QStringLiteral("p%1").arg(i);
        a.Complete = (i == 1);
        QVERIFY(InsertActions(a, true) > 0);
    }
    RecordsetPtr rs;
    QCOMPARE(OpenActions(rs, QStringLiteral("*"), QStringLiteral("Complete = False"),
                         QStringLiteral("[Person Actioned] DESC")),
             2);
    QStringList people;
    while (!rs->Eof()) {
        // Fetching reads the current row without moving on, so the loop needs its own MoveNext to
        // reach the end.
        people << FetchActions(rs).PersonActioned;
        rs->MoveNext();
    }
    QCOMPARE(people, QStringList({QStringLiteral("p2"), QStringLiteral("p0")}));
    rs->MoveFirst();
    QCOMPARE(FetchActions(rs).PersonActioned, QStringLiteral("p2"));
    // Field names are matched without regard to case.
    QCOMPARE(rs->Value(QStringLiteral("person actioned")).toString(), QStringLiteral("p2"));
    rs->Close();
    QCOMPARE(OpenActions(rs, QStringLiteral("*"), QStringLiteral("[Agenda ID]=-1"), QString()), 0);
    QVERIFY(rs->Eof());
}

void TestActions::databaseErrorIsShownWithNeutralResult()
{
    TemplateCopy db;
    platform::ScopedScriptedPrompter boxes;
    RecordsetPtr rs;
    QCOMPARE(OpenActions(rs, QStringLiteral("*"), QStringLiteral("[No Such Column] = 1"), QString()), 0);
    // A failed open still sets the pointer, but to a closed recordset, so a non-null pointer does
    // not mean there are rows to walk.
    QVERIFY(rs && !rs->IsOpen());
    ActionsRecord a = sample();
    QVERIFY(!GetActions(a, QStringLiteral("this is not sql")));
    QCOMPARE(UpdateActions(a, QStringLiteral("[Nope] = 1")), 0);
    QCOMPARE(DeleteActions(1, QStringLiteral("[Nope] = 1")), 0);
    // Dropped only now, since the four calls above are meant to fail on their criteria and not on
    // a missing table. The insert gives up at its first failure and so adds one message, m[4], not
    // three.
    db.exec(QStringLiteral("DROP TABLE [Actions]"));
    QCOMPARE(InsertActions(a, true), 0);
    const QStringList m = boxes->messages();
    QCOMPARE(m.size(), 5);
    QVERIFY(m[0].contains(QStringLiteral("No Such Column"), Qt::CaseInsensitive));
    QVERIFY(m[4].contains(QStringLiteral("Actions")));
    for (const auto& r : boxes->requests) {
        QCOMPARE(r.title, QStringLiteral("VORN"));
        QCOMPARE(r.buttons, platform::Buttons::OK);
    }
}

// The table is empty, so there is no current row to read. The fetch shows one box and returns a
// default record, whose date is the zero date and not the current time.
void TestActions::fetchAtEndShowsMessage()
{
    TemplateCopy db;
    platform::ScopedScriptedPrompter boxes;
    RecordsetPtr rs;
    QCOMPARE(OpenActions(rs, QStringLiteral("*"), QString(), QString()), 0);
    const ActionsRecord r = FetchActions(rs);
    QCOMPARE(boxes->messages().size(), 1);
    QCOMPARE(r.ID, 0);
    QCOMPARE(r.CompletionDate, ZeroDate());
}

QTEST_GUILESS_MAIN(TestActions)
#include "tst_actions.moc"
