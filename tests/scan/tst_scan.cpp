// The status scan without windows: each rule's report and repair on a small
// fixture, the whole run over the template, the scan meeting, and who may fix.
#include "../publish/publishfixture.h"
#include "data/meeting.h"
#include "publish/flags.h"
#include "platform/prompter.h"
#include "scan/rules.h"
#include "scan/run.h"
#include "users/rights.h"

#include <QTest>

using namespace vrn_scan;

// Runs the scan rules against a real SQLite fixture and checks both what they print and what they
// store. The data table hands each rule function, its fixture and its expected results to one
// shared test, which runs the rule first as a report and then as a repair on a fresh site. The
// other tests go through RunStatusScan and read the published status page. Dumps taken before and
// after a run show which tables it touched. The database, the signed-in user and the access flags
// are shared state, so they are set up before each test and torn down after it.
Q_DECLARE_METATYPE(RuleFunction)

namespace {

// Every row of every table, as text: two equal dumps mean nothing changed.
std::map<QString, QString> dumpTables()
{
    // Reads through the global connection. Names starting with "sqlite" are left out, so SQLite's
    // own bookkeeping, such as the autoincrement counters, does not count as a change.
    std::map<QString, QString> out;
    const dba::RecordsetPtr tables = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"));
    QStringList names;
    for (; !tables->Eof(); tables->MoveNext())
        names << tables->Value(0).toString();
    for (const QString& t : names) {
        // The order by rowid makes the text repeatable. Without a fixed order, two dumps of the
        // same rows could differ and be taken for a change.
        const dba::RecordsetPtr rs =
            dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(t));
        QString text;
        for (; !rs->Eof(); rs->MoveNext()) {
            for (int i = 0; i < rs->FieldCount(); ++i)
                text += rs->Value(i).toString() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
        out[t] = text;
    }
    return out;
}

// Compares two dumps table by table and returns the names in the map's sorted order. The loop
// follows the later dump, and at() throws for a table the earlier one lacks, so a run that creates
// a table ends the test instead of passing unseen.
QStringList changedTables(const std::map<QString, QString>& before, const std::map<QString, QString>& after)
{
    QStringList out;
    for (const auto& [name, text] : after)
        if (before.at(name) != text)
            out << name;
    return out;
}

// Stands in for the scan's progress window. It keeps captions and overall percentages in the order
// they arrive, so a test can compare the whole sequence and not just the last state.
struct Captions : ScanView {
    QStringList captions;
    QList<qint32> overall;
    void SetCaption(const QString& text) override { captions << text; }
    void SetOverall(qint32 percent) override { overall << percent; }
};

} // namespace

class TestScan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void rules_data();
    void rules();
    void templateScansClean();
    void orphanActionMakesOneScanMeeting();
    void fixNeedsUserManagement();

private:
    void exec(const QString& sql) const
    {
        // The split knows nothing of SQL quoting, so a fixture must not hold a semicolon inside a
        // text value. Empty parts are dropped, which allows a semicolon at the end.
        for (const QString& s : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            site_->db().exec(s);
    }
    QString scalar(const QString& sql) const { return site_->db().scalar(sql); }
    QString report() const { return site_->page(QStringLiteral("status report.html")); }
    // Declared before the prompter, so that implicit destruction also takes the prompter down
    // first, the same order cleanup() uses.
    std::unique_ptr<publishtest::Site> site_;
    std::unique_ptr<platform::ScopedScriptedPrompter> prompter_;
};

// Qt Test calls this before each test and before each data row. The rules test also calls it by
// hand, after cleanup(), to get an unused database for its repair pass.
void TestScan::init()
{
    site_ = std::make_unique<publishtest::Site>();
    prompter_ = std::make_unique<platform::ScopedScriptedPrompter>();
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Ann Admin"));
    // RunStatusScan repairs only for a user with this right. It is granted here for all tests, and
    // the test of the refusal takes it away again after this has run.
    vrn_users::AccessFlags.uUserManagement = true;
    publish::PublishRun.QuietPublish = true;
}

// Undoes init() in reverse order. The run state lives outside the site object, so it has to be
// reset separately or it would carry over into the next test.
void TestScan::cleanup()
{
    prompter_.reset();
    site_.reset();
    vrn_main::ResetRunState();
}

// Each row seeds a few good and faulty records for one rule. The percentage in a heading is faulty
// records over the records the rule considers, which is often fewer than the table holds. The IDs
// expected after a repair follow from the fixture, since new meetings and agenda items take the
// next number.
void TestScan::rules_data()
{
    // QFETCH can only hand over a function pointer as a column because the type is declared to
    // Qt's meta-type system at the top.
    QTest::addColumn<RuleFunction>("rule");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("heading");  // the heading line as written
    QTest::addColumn<QStringList>("rows"); // each faulty row's cells before the FIXED cell
    QTest::addColumn<QString>("fixed");    // the FIXED cell in fix mode
    QTest::addColumn<QStringList>("mayChange"); // the tables fix mode may change
    QTest::addColumn<QStringList>("after");     // "query => value" after fix mode

    const QString actions = QStringLiteral("INSERT INTO [Actions] ([ID], [Person Actioned], [Action Details], "
                                           "[Agenda ID], [Audit], [Audit Issue ID], [ActionType]) VALUES ");
    // Two of three actions are faulty, hence 66.7%. 'admin' passes, so letter case is ignored,
    // while an empty name counts as missing. The meeting is found through the action's agenda:
    // action 2 leads over agenda 1 to meeting 5, but action 3 names agenda 9, which does not
    // exist, so its line says "(not found)". The new agenda item is number 2 and sits in the new
    // meeting 1.
    QTest::newRow("1 action persons")
        << RuleFunction(ScanActionPersons)
        << actions + QStringLiteral("(1, 'admin', 'ok', 1, 0, 0, 0), (2, 'ghost', 'a<b>', 1, 0, 0, 0), "
                                    "(3, '', 'none', 9, 0, 0, 0);"
                                    "INSERT INTO [Agenda] ([ID], [Meeting ID]) VALUES (1, 5)")
        << QStringLiteral("<H2>2 <U>Action</U> records with non-existing Actioned Persons - Percentage effected:  "
                          "66.7%</H2>")
        << QStringList{QStringLiteral("  <TD ALIGN=CENTER>2</TD><TD>a&lt;b&gt;</TD><TD>ghost</TD>"),
                       QStringLiteral("  <TD ALIGN=CENTER>3</TD><TD>none</TD><TD>(No Name)</TD>")}
        << QStringLiteral("SEE MEETING") << QStringList{QStringLiteral("Meeting"), QStringLiteral("Agenda")}
        << QStringList{QStringLiteral("SELECT [Title] || '|' || [Contributor] || '|' || [Details] FROM [Agenda] "
                                      "WHERE [ID] = 2 => (2) Actioned Users do not exist in Database|VORN|ghost - "
                                      "Meeting ID: 5\r\n(No Name) - Meeting ID: (not found)\r\n"),
                       QStringLiteral("SELECT [Meeting ID] FROM [Agenda] WHERE [ID] = 2 => 1")};

    // [Agenda ID] is read as an audit's ID when [Audit] is 1, so action 3 looks for audit 7 while
    // action 4 finds audit 1. Three of five are lost, giving 60%. The repair makes one agenda item
    // for each kind of loss: actions 2 and 5 move to item 2, action 3 moves to item 3 and has its
    // [Audit] flag cleared, because its number now means an agenda item.
    QTest::newRow("2 action agenda and audit")
        << RuleFunction(ScanActionAgendaAudit)
        << actions + QStringLiteral("(1, 'a', 'ok', 1, 0, 0, 0), (2, 'a', 'lost', 99, 0, 0, 0), "
                                    "(3, 'a', 'audit lost', 7, 1, 0, 0), (4, 'a', 'audit ok', 1, 1, 0, 0), "
                                    "(5, 'a', 'lost too', 98, 0, 0, 0);"
                                    "INSERT INTO [Agenda] ([ID]) VALUES (1); INSERT INTO [Audit] ([ID]) VALUES (1)")
        << QStringLiteral("<H2>3 <U>Action</U> records with non-existing Agenda/Audit IDs - Percentage effected:  "
                          "60%</H2>")
        << QStringList{QStringLiteral("  <TD>2</TD><TD>lost</TD><TD>99</TD>"),
                       QStringLiteral("  <TD>3</TD><TD>audit lost</TD><TD>7</TD>"),
                       QStringLiteral("  <TD>5</TD><TD>lost too</TD><TD>98</TD>")}
        << QStringLiteral("SEE MEETING")
        << QStringList{QStringLiteral("Meeting"), QStringLiteral("Agenda"), QStringLiteral("Actions")}
        << QStringList{QStringLiteral("SELECT group_concat([ID] || ':' || [Agenda ID] || ':' || [Audit], ' ') FROM "
                                      "[Actions] => 1:1:0 2:2:0 3:3:0 4:1:1 5:2:0"),
                       QStringLiteral("SELECT [Title] || '|' || [Meeting ID] || '|' || [Details] FROM [Agenda] WHERE "
                                      "[ID] = 2 => (2) Agenda IDs not found in Actions|1|Agenda ID: 99 not "
                                      "found\r\nAgenda ID: 98 not found\r\nView the Actions tab for the lost "
                                      "Actions.  These actions should be written into their appropriate meeting "
                                      "and then deleted from this meeting, OR if you are sure they are redundant, "
                                      "then just delete them from here."),
                       QStringLiteral("SELECT [Title] || '|' || [Meeting ID] || '|' || [Details] FROM [Agenda] WHERE "
                                      "[ID] = 3 => (1) Audit IDs not found in Actions|1|Audit ID: 7 not "
                                      "found\r\nView the Actions tab for the lost Actions")};

    // An action of type 0 has no type and is left out of the count, so the one bad type among two
    // typed actions gives 50%. The repair only reports to the meeting: [Actions] is not among the
    // tables that may change.
    QTest::newRow("3 action types")
        << RuleFunction(ScanActionTypes)
        << actions + QStringLiteral("(1, 'a', 'ok', 1, 0, 0, 1), (2, 'a', 'none', 1, 0, 0, 0), "
                                    "(3, 'a', 'typed', 1, 0, 0, 9);"
                                    "INSERT INTO [Agenda] ([ID], [Meeting ID]) VALUES (1, 4);"
                                    "INSERT INTO [Groups] ([ID], [Group Type]) VALUES (1, 'AST')")
        << QStringLiteral("<H2>1 <U>Action</U> records with non-existing Groups - Percentage effected:  50%</H2>")
        << QStringList{QStringLiteral("  <TD>3</TD><TD>typed</TD><TD>9</TD>")} << QStringLiteral("SEE MEETING")
        << QStringList{QStringLiteral("Meeting"), QStringLiteral("Agenda")}
        << QStringList{QStringLiteral("SELECT [Title] || '|' || [Details] FROM [Agenda] WHERE [ID] = 2 => (1) Group "
                                      "Types for the following actions not recognised|Group Type not found for "
                                      "meeting ID: 4\r\n")};

    // Only the four audit actions count, so one fault gives 25%. Issue 0 and the negative issue -2
    // are accepted, and action 4 is passed over because it is no audit action, although issue 9
    // does not exist. The repair moves action 2 to the new agenda item and clears its audit flag.
    // The details still name audit 3, the number that move overwrites.
    QTest::newRow("4 action audit issues")
        << RuleFunction(ScanActionAuditIssues)
        << actions + QStringLiteral("(1, 'a', 'no issue', 3, 1, 0, 0), (2, 'a', 'x', 3, 1, 5, 0), "
                                    "(3, 'a', 'ok', 3, 1, 1, 0), (4, 'a', 'not audit', 3, 0, 9, 0), "
                                    "(5, 'a', 'negative', 3, 1, -2, 0);"
                                    "INSERT INTO [Audit Issues] ([ID]) VALUES (1)")
        << QStringLiteral("<H2>1 <U>Action</U> records with non-existing Audit Issues - Percentage effected:  "
                          "25%</H2>")
        << QStringList{QStringLiteral("  <TD>2</TD><TD>x</TD><TD>5</TD>")} << QStringLiteral("SEE MEETING")
        << QStringList{QStringLiteral("Meeting"), QStringLiteral("Agenda"), QStringLiteral("Actions")}
        << QStringList{QStringLiteral("SELECT [Agenda ID] || ':' || [Audit] FROM [Actions] WHERE [ID] = 2 => 1:0"),
                       QStringLiteral("SELECT [Title] || '|' || [Contributor] || '|' || [UserID] || '|' || "
                                      "[Meeting ID] || '|' || [Details] FROM [Agenda] => (1) Audit Issue IDs for "
                                      "the following actions not recognised|VORN|VORN|1|Audit Issue ID: 5 not "
                                      "found for Audit ID: 3\r\n")};

    // An agenda item whose meeting is gone is deleted rather than filed, so the FIXED cell reads
    // "Yes", no scan meeting is made and [Meeting] must stay untouched.
    QTest::newRow("5 agenda meetings")
        << RuleFunction(ScanAgendaMeetings)
        << QStringLiteral("INSERT INTO [Meeting] ([ID]) VALUES (1);"
                          "INSERT INTO [Agenda] ([ID], [Meeting ID], [Details]) VALUES (1, 1, 'd'), (2, 8, '')")
        << QStringLiteral("<H2>1 <U>Agenda</U> records with non-existing Meetings - Percentage effected:  50%</H2>")
        << QStringList{QStringLiteral("  <TD>2</TD><TD>(No Details)</TD><TD>8</TD>")} << QStringLiteral("Yes")
        << QStringList{QStringLiteral("Agenda")}
        << QStringList{QStringLiteral("SELECT group_concat([ID]) FROM [Agenda] => 1")};

    // The empty contributor is not counted, which leaves one fault in two. The name is
    // HTML-escaped in the stored agenda details as well as on the page, so both expect "&amp;".
    // The fixture uses IDs 1 to 3, so the new item is 4.
    QTest::newRow("6 agenda contributors")
        << RuleFunction(ScanAgendaContributors)
        << QStringLiteral("INSERT INTO [Agenda] ([ID], [Meeting ID], [Title], [Contributor]) VALUES "
                          "(1, 1, 't', 'ADMIN'), (2, 3, '', 'Bob & Co'), (3, 1, 't', '')")
        << QStringLiteral("<H2>1 <U>Agenda</U> records with non-existing Contributors - Percentage effected:  "
                          "50%</H2>")
        << QStringList{QStringLiteral("  <TD>2</TD><TD>(No Title)</TD><TD>Bob &amp; Co</TD>")}
        << QStringLiteral("SEE MEETING") << QStringList{QStringLiteral("Meeting"), QStringLiteral("Agenda")}
        << QStringList{QStringLiteral("SELECT [Title] || '|' || [Details] FROM [Agenda] WHERE [ID] = 4 => (1) "
                                      "Contributor does not exist in the system|Contributor: Bob &amp; Co  - "
                                      "Meeting ID: 3\r\n")};

    // Treated like an agenda item without a meeting: attendee 2 points to meeting 6, is deleted,
    // and no scan meeting is made.
    QTest::newRow("7 attendee meetings")
        << RuleFunction(ScanAttendeeMeetings)
        << QStringLiteral("INSERT INTO [Meeting] ([ID]) VALUES (1);"
                          "INSERT INTO [Attendees] ([ID], [Meeting ID], [Name]) VALUES (1, 1, 'ADMIN'), (2, 6, 'Zed')")
        << QStringLiteral("<H2>1 <U>Attendee</U> records with non-existing Meetings - Percentage effected:  "
                          "50%</H2>")
        << QStringList{QStringLiteral("  <TD>2</TD><TD>Zed</TD><TD>6</TD>")} << QStringLiteral("Yes")
        << QStringList{QStringLiteral("Attendees")}
        << QStringList{QStringLiteral("SELECT group_concat([ID]) FROM [Attendees] => 1")};

    // The attendee with an empty name is left out of the count, so the result is one in two. The
    // fixture already has meeting 1, so the scan meeting becomes number 2.
    QTest::newRow("8 attendee names")
        << RuleFunction(ScanAttendeeNames)
        << QStringLiteral("INSERT INTO [Meeting] ([ID]) VALUES (1);"
                          "INSERT INTO [Attendees] ([ID], [Meeting ID], [Name]) VALUES (1, 1, 'ADMIN'), "
                          "(2, 1, 'Nobody'), (3, 1, '')")
        << QStringLiteral("<H2>1 <U>Attendee</U> records with non-existing Names - Percentage effected:  50%</H2>")
        << QStringList{QStringLiteral("  <TD>2</TD><TD>[Name] not found</TD><TD>Nobody</TD>")}
        << QStringLiteral("SEE MEETING") << QStringList{QStringLiteral("Meeting"), QStringLiteral("Agenda")}
        << QStringList{QStringLiteral("SELECT [Title] || '|' || [Meeting ID] || '|' || [Details] FROM [Agenda] => (1) "
                                      "Attendee names not found on the system|2|Meeting ID: 1 - Nobody\r\n")};

    const QString owners = QStringLiteral("INSERT INTO [Ownership] ([ID], [Type], [Procedure ID], [Scope], [User], "
                                          "[TrainingGroup]) VALUES ");
    // Each type letter is looked up in its own table: P 9, D 4 and R 2 have no origin, which makes
    // three of five. Row 4, with a lower-case 'p' and the same absent ID 9, counts towards the
    // total but is not reported, and it survives the repair together with row 1.
    QTest::newRow("30 ownership origins")
        << RuleFunction(ScanOwnershipOrigins)
        << owners + QStringLiteral("(1, 'P', 1, 's', 'ADMIN', 0), (2, 'P', 9, '', 'ADMIN', 0), "
                                   "(3, 'D', 4, 'S', '', 0), (4, 'p', 9, 's', 'ADMIN', 0), (5, 'R', 2, 's', 'x', 0);"
                                   "INSERT INTO [Quality Procedures] ([ID]) VALUES (1)")
        << QStringLiteral("<H2>3 <U>Ownership</U> records with non-existing Origins - Percentage effected:  "
                          "60%</H2>")
        << QStringList{QStringLiteral("  <TD ALIGN=CENTER>Procedure ID:  9</TD><TD>(No Scope)</TD><TD>ADMIN</TD>"),
                       QStringLiteral("  <TD ALIGN=CENTER>Document ID:  4</TD><TD>S</TD><TD>(No name)</TD>"),
                       QStringLiteral("  <TD ALIGN=CENTER>Forms ID:  2</TD><TD>s</TD><TD>x</TD>")}
        << QStringLiteral("YES") << QStringList{QStringLiteral("Ownership")}
        << QStringList{QStringLiteral("SELECT group_concat([ID]) FROM [Ownership] => 1,4")};

    // Names match without regard to letter case, and the apostrophe has to survive the lookup:
    // 'o'brien' finds 'O'Brien'. An empty user counts as missing here, unlike an empty attendee
    // name. Type 'Q' has no label, which is why its cell starts with a space before "ID: 4".
    QTest::newRow("31 ownership users")
        << RuleFunction(ScanOwnershipUsers)
        << owners + QStringLiteral("(1, 'P', 1, 's', 'ADMIN', 0), (2, 'D', 2, 'x', 'O''Neil', 0), "
                                   "(3, 'R', 3, 's', 'o''brien', 0), (4, 'Q', 4, '', '', 0);"
                                   "INSERT INTO [User] ([Name]) VALUES ('O''Brien')")
        << QStringLiteral("<H2>2 <U>Ownership</U> records with non-existing User names - Percentage effected:  "
                          "50%</H2>")
        << QStringList{QStringLiteral("  <TD>Document ID: 2</TD><TD>x</TD><TD>O&#39;Neil</TD>"),
                       QStringLiteral("  <TD> ID: 4</TD><TD>(No scope)</TD><TD>(No name)</TD>")}
        << QStringLiteral("YES") << QStringList{QStringLiteral("Ownership")}
        << QStringList{QStringLiteral("SELECT group_concat([ID]) FROM [Ownership] => 1,3")};

    // The lower-case 'f' is accepted as a type. The unknown 'x' is shown in upper case, and an
    // empty type is a fault of its own kind, "(No Type)". Two of four rows go.
    QTest::newRow("32 ownership types")
        << RuleFunction(ScanOwnershipTypes)
        << owners + QStringLiteral("(1, 'P', 1, 's', 'ADMIN', 0), (2, 'x', 5, '', 'ADMIN', 0), "
                                   "(3, '', 6, 's', 'ADMIN', 0), (4, 'f', 7, 's', 'ADMIN', 0)")
        << QStringLiteral("<H2>2 <U>Ownership</U> records with non-existing Types - Percentage effected:  50%</H2>")
        << QStringList{QStringLiteral("  <TD ALIGN=CENTER>5</TD><TD>(No Scope)</TD><TD>X  - (Not Recognised)</TD>"),
                       QStringLiteral("  <TD ALIGN=CENTER>6</TD><TD>s</TD><TD>(No Type)</TD>")}
        << QStringLiteral("YES") << QStringList{QStringLiteral("Ownership")}
        << QStringList{QStringLiteral("SELECT group_concat([ID]) FROM [Ownership] => 1,4")};

    // Group 2 exists but is of type 'ACT', so it does not count as a training group; only 'TNA'
    // passes here. Row 3 has group 0, meaning none, and stays out of the count, which gives one in
    // two.
    QTest::newRow("33 ownership training groups")
        << RuleFunction(ScanOwnershipTrainingGroups)
        << owners + QStringLiteral("(1, 'P', 3, 's', 'ADMIN', 1), (2, 'D', 4, '', 'ADMIN', 2), "
                                   "(3, 'P', 5, 's', 'ADMIN', 0);"
                                   "INSERT INTO [Groups] ([ID], [Group Type]) VALUES (1, 'TNA'), (2, 'ACT')")
        << QStringLiteral("<H2>1 <U>Ownership</U> records with non-existing Training Groups - Percentage "
                          "effected:  50%</H2>")
        << QStringList{QStringLiteral("  <TD>Document ID: 4</TD><TD>(No Scope)</TD><TD ALIGN=CENTER>2</TD>")}
        << QStringLiteral("SEE MEETING") << QStringList{QStringLiteral("Meeting"), QStringLiteral("Agenda")}
        << QStringList{QStringLiteral("SELECT [Title] || '|' || [Contributor] || '|' || [Details] FROM [Agenda] => "
                                      "(1) Non-existing training groups on owners||Document ID: 4 - Training ID: "
                                      "2\r\n")};

    // Meeting 1 passes through an attendee marked as chairperson, though its own [Chair Person] is
    // empty. Meeting 2 fails despite naming 'Ann', since no attendee of it is marked. Meeting 3
    // looks like one the scan made itself: it is not reported, but it does count, so one of three
    // gives 33.3%. The new scan meeting is number 4.
    QTest::newRow("34 meeting chairpersons")
        << RuleFunction(ScanMeetingChairPersons)
        << QStringLiteral("INSERT INTO [Meeting] ([ID], [Title], [Venue], [Chair Person], [UserID]) VALUES "
                          "(1, 'Chaired', 'Hall', '', 'ADMIN'), (2, 'Board', '', 'Ann', 'ADMIN'), "
                          "(3, 'VORN - System Report', '', '', 'VORN');"
                          "INSERT INTO [Attendees] ([Meeting ID], [Name], [Chairperson]) VALUES (1, 'ADMIN', 1), "
                          "(2, 'ADMIN', 0)")
        << QStringLiteral("<H2>1 <U>Meeting</U> records with non-existing Chair Persons - Percentage effected:  "
                          "33.3%</H2>")
        << QStringList{QStringLiteral("  <TD ALIGN=CENTER>2</TD><TD>Board</TD><TD>(No Venue)</TD>")}
        << QStringLiteral("SEE MEETING") << QStringList{QStringLiteral("Meeting"), QStringLiteral("Agenda")}
        << QStringList{QStringLiteral("SELECT [Title] || '|' || [Contributor] || '|' || [Meeting ID] || '|' || "
                                      "[Details] FROM [Agenda] => (1) Chair Persons not assigned/recognised|VORN|4|"
                                      "Meeting ID: 2 - Chair Person: Ann\r\n")};

    // Meeting 1 has no previous meeting and is not counted, so one fault in three gives 33.3%.
    // Meeting 4 names itself, which the rule accepts because that ID exists.
    QTest::newRow("35 previous meetings")
        << RuleFunction(ScanMeetingPrevious)
        << QStringLiteral("INSERT INTO [Meeting] ([ID], [Title], [Previous Meeting]) VALUES (1, 'a', 0), "
                          "(2, 'b', 1), (3, '', 9), (4, 'self', 4)")
        << QStringLiteral("<H2>1 <U>Meeting</U> records with non-existing Previous Meetings - Percentage effected:  "
                          "33.3%</H2>")
        << QStringList{QStringLiteral("  <TD ALIGN=CENTER>3</TD><TD>(No Title)</TD><TD ALIGN=CENTER>9</TD>")}
        << QStringLiteral("SEE MEETING") << QStringList{QStringLiteral("Meeting"), QStringLiteral("Agenda")}
        << QStringList{QStringLiteral("SELECT [Title] || '|' || [Contributor] || '|' || [Details] FROM [Agenda] => "
                                      "(1) Non-existing Previous Meeting||Meeting ID: 3 - Previous Meeting: 9\r\n"),
                       // The meeting no longer names the one that is gone.
                       QStringLiteral("SELECT group_concat([ID] || ':' || [Previous Meeting], ' ') FROM (SELECT * FROM "
                                      "[Meeting] WHERE [ID] IN (2, 3, 4) ORDER BY [ID]) => 2:1 3:0 4:4")};
}

// Runs one data row twice, as a report and as a repair, and checks the section's exact markup, the
// tables changed and the values stored.
void TestScan::rules()
{
    QFETCH(RuleFunction, rule);
    QFETCH(QString, fixture);
    QFETCH(QString, heading);
    QFETCH(QStringList, rows);
    QFETCH(QString, fixed);
    QFETCH(QStringList, mayChange);
    QFETCH(QStringList, after);

    for (const bool fix : {false, true}) {
        if (fix) {
            // The repair pass needs a new site: the fixture inserts fixed IDs, and the numbers
            // expected for new records assume that nothing else was added.
            cleanup();
            init();
        }
        exec(fixture);
        // Taken after the fixture is in place, so that only the rule's own writes show up as
        // changes.
        const auto before = dumpTables();
        ScanState scan;
        scan.Fix = fix;
        const QString section = rule(scan);
        QVERIFY2(section.startsWith(heading + QStringLiteral("\r\n<TABLE WIDTH=100% BORDER=1>\r\n")),
                 qPrintable(section));
        // The extra row is the table's heading row. Together with the check of each expected row,
        // the count ensures that no other record is reported.
        QCOMPARE(section.count(QStringLiteral(" <TR>\r\n")), rows.size() + 1);
        for (const QString& row : rows) {
            const QString whole = QStringLiteral(" <TR>\r\n") + row + QStringLiteral("<TD ALIGN=CENTER>")
                                  + (fix ? fixed : QStringLiteral("-")) + QStringLiteral("</TD>\r\n </TR>\r\n");
            QVERIFY2(section.contains(whole), qPrintable(section));
        }
        QVERIFY(section.endsWith(QStringLiteral(" </TR>\r\n</TABLE>\r\n")));
        const QStringList changed = changedTables(before, dumpTables());
        if (!fix) {
            QCOMPARE(changed, QStringList());
            QCOMPARE(scan.MeetingID, 0);
            continue;
        }
        // The list is an upper limit: a changed table must be on it, but a listed table need not
        // change. What the repair must achieve is tested by the queries below.
        for (const QString& t : changed)
            QVERIFY2(mayChange.contains(t), qPrintable(t));
        // A rule gets a meeting number exactly when it files its findings in the scan meeting.
        // Rules that delete rows must leave it 0.
        QCOMPARE(scan.MeetingID != 0, mayChange.contains(QStringLiteral("Meeting")));
        for (const QString& check : after) {
            // The part before the arrow is run as a query and the part after it is the text
            // expected, so neither side may contain " => " itself.
            const QStringList parts = check.split(QStringLiteral(" => "));
            QCOMPARE(scalar(parts[0]), parts[1]);
        }
        // A second look finds what fix mode left; the repairs that remove a
        // row leave nothing to find.
        if (fixed != QLatin1String("SEE MEETING")) {
            // A fresh state, so neither fix mode nor a meeting number carries over. A rule with
            // nothing to report returns an empty string, without heading or table.
            ScanState again;
            QCOMPARE(rule(again), QString());
        }
    }
}

// Both passes share one site. That works because the report pass is shown to change nothing, so
// the fix pass starts from the same template.
void TestScan::templateScansClean()
{
    for (const bool fix : {false, true}) {
        const auto before = dumpTables();
        Captions view;
        // Starts at -1 so that the 0 expected afterwards proves the run set it.
        qint32 meetingId = -1;
        RunStatusScan(fix, meetingId, nullptr, &view);
        QCOMPARE(meetingId, 0);
        const QString page = report();
        QVERIFY(!page.contains(QStringLiteral("<H2>")));
        const QString allClear = QStringLiteral("There are no outstanding issues, your database has no unnecessary "
                                                "records and VORN is operating at maximum efficiency!<BR><BR>");
        // The all-clear text belongs to fix mode only. A report run that finds nothing leaves it
        // out.
        QCOMPARE(page.contains(allClear), fix);
        QCOMPARE(page.contains(QStringLiteral("<TITLE>System Status Report</TITLE>"), Qt::CaseInsensitive), true);
        // Fix mode makes the system user, and changes nothing else.
        const QStringList changed = changedTables(before, dumpTables());
        QCOMPARE(changed, fix ? QStringList{QStringLiteral("User")} : QStringList());
        QCOMPARE(view.captions,
                 (QStringList{"Scanning Actions...", "Scanning Agendas...", "Scanning Attendees",
                              "Scanning Audits...", "Scanning Audit CheckList...", "Scanning Audit Issues...",
                              "Scanning Categories...", "Scanning CheckList Completions...", "Scanning FlowCharts...",
                              "Scanning Forms...", "Scanning Links...", "Scanning Ownerships...",
                              "Scanning Training...", "Scanning Updates...", "Scanning Meetings..."}));
        // Only the last four steps are fixed here; earlier percentages may change without breaking
        // the test, but the run must end at 100.
        QCOMPARE(view.overall.mid(view.overall.size() - 4), (QList<qint32>{90, 93, 95, 100}));
    }
    // The system user is added even though this run had no meeting to schedule. It comes without
    // login or user management rights.
    QCOMPARE(scalar(QStringLiteral("SELECT [Full Name] || '|' || [Title] || '|' || [Auditor] || '|' || [Password] "
                                   "|| '|' || [uLogin] || '|' || [uUser Management] FROM [User] WHERE [Name] = 'VORN'")),
             QStringLiteral("VORN|Added by VORN to schedule meetings|1||0|0"));
}

// Follows one lost action through a whole fix run: agenda 42 does not exist, so the run must
// schedule a meeting, move the action there and say so on the page. A second run must then have
// nothing left to do.
void TestScan::orphanActionMakesOneScanMeeting()
{
    exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Person Actioned], [Action Details], [Agenda ID]) "
                        "VALUES (1, 'ADMIN', 'orphan', 42)"));
    qint32 meetingId = 0;
    RunStatusScan(true, meetingId, nullptr, nullptr);
    QVERIFY(meetingId > 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Meeting]")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Title] || '|' || [Meeting Complete] || '|' || [UserID] || '|' || "
                                   "[Chair Person] || '|' || [Venue] || '|' || [Publish] FROM [Meeting] WHERE [ID] = %1")
                        .arg(meetingId)),
             QStringLiteral("VORN - System Report|1|VORN|||0"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Date] FROM [Meeting]")),
             dba::Today().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The one agenda item holds the lost action; the scan meeting itself is
    // not reported for its missing chairperson.
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Title], '|') FROM [Agenda] WHERE [Meeting ID] = %1")
                        .arg(meetingId)),
             QStringLiteral("(1) Agenda IDs not found in Actions"));
    // Only one agenda item exists, so equal values mean the action has moved from 42 to that item.
    QCOMPARE(scalar(QStringLiteral("SELECT [Agenda ID] FROM [Actions]")),
             scalar(QStringLiteral("SELECT [ID] FROM [Agenda]")));
    const QString page = report();
    QVERIFY(page.contains(QStringLiteral("A meeting has been automatically scheduled by VORN, with the following "
                                         "information marked as agendas. (See Meeting ID: %1)<BR><BR>")
                              .arg(meetingId)));
    QVERIFY(page.contains(QStringLiteral("<H2>1 <U>Action</U> records with non-existing Agenda/Audit IDs")));
    // The captions put actions first and meetings last, so the chairperson rule runs when the new
    // meeting is already stored. It has no chairperson and would be reported if the rule did not
    // pass it over.
    QVERIFY(!page.contains(QStringLiteral("Chair Persons")));

    // The next fix run finds the action at home and makes no meeting.
    const auto before = dumpTables();
    // Runs on the same site on purpose. The system user exists by now, so this time not even
    // [User] may change.
    qint32 second = -1;
    RunStatusScan(true, second, nullptr, nullptr);
    QCOMPARE(second, 0);
    QCOMPARE(changedTables(before, dumpTables()), QStringList());
    QVERIFY(report().contains(QStringLiteral("There are no outstanding issues")));
}

// Asks for a repair without the right to make one and expects the run to act as a plain report.
// The fixture has one fault that would be filed in a meeting and one that would be deleted, so
// both kinds of repair are seen to be held back.
void TestScan::fixNeedsUserManagement()
{
    // Has to come after init(), which grants the right for each test.
    vrn_users::AccessFlags.uUserManagement = false;
    exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Person Actioned], [Agenda ID]) VALUES (1, 'ADMIN', 42);"
                        "INSERT INTO [Attendees] ([ID], [Meeting ID], [Name]) VALUES (1, 7, 'ADMIN')"));
    const auto before = dumpTables();
    qint32 meetingId = -1;
    RunStatusScan(true, meetingId, nullptr, nullptr);
    QCOMPARE(meetingId, 0);
    QCOMPARE(changedTables(before, dumpTables()), QStringList());
    // Reported as found, nothing fixed, no summary.
    const QString page = report();
    QVERIFY(page.contains(QStringLiteral("<TD ALIGN=CENTER>-</TD>")));
    QVERIFY(!page.contains(QStringLiteral("There are no outstanding issues")));
}

// Builds a main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestScan)
#include "tst_scan.moc"
