// Change control on save without windows: the approval state of a process,
// the summary's prefill and acceptance, the amendment-log row, the reset of
// the approvers, the default approvers and the training record.
#include "changes/changecontrol.h"
#include "changes/ownership.h"
#include "changes/training.h"
#include "core/state.h"
#include "data/audit.h"
#include "data/changecontrol.h"
#include "data/documents.h"
#include "data/qualityprocedures.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/info.h"
#include "testsupport.h"
#include "users.h"

#include <QTest>

using namespace vrn_changes;

namespace {

// Adds a process and hands back the key of its row, which the tests then use as the item number of
// the owners they attach to it.
qint32 addProcess(bool approved, qint16 revision = 1)
{
    dba::QualityProceduresRecord p;
    p.Title = QStringLiteral("Sales");
    p.Approved = approved;
    p.Revision = revision;
    return dba::InsertQualityProcedures(p, true);
}

// Adds one owner row for an item. Processes and documents share the number range, so the
// one-letter type is what ties the row to the process (P) or the document (D) of that number.
// approves says the owner is an approver, approved that the mark is already set; the two are
// independent, so a mark without the right can be built too.
void addOwner(qint32 item, const QString& type, const QString& user, bool approves, bool approved)
{
    dba::OwnershipRecord o;
    o.ProcedureID = item;
    o.Type = type;
    o.User = user;
    o.ApprovesChanges = approves;
    o.ChangesApproved = approved;
    dba::InsertOwnership(o, true);
}

// Adds an audit of the given process and returns its key, so that a test can name the rows it
// expects to survive.
qint32 addAudit(qint32 process, bool complete)
{
    dba::AuditRecord a;
    a.QPID = process;
    a.AuditComplete = complete;
    return dba::InsertAudit(a, true);
}

// One fixed moment is passed to both drafting and writing, so the prefill and the stored [Date]
// can be compared exactly instead of against the clock.
const QDateTime kNow = dba::MakeDateTime(2026, 3, 4, 10, 20, 30);

// The start of a new log entry as the draft is expected to build it: signed-in user, date, then a
// colon and a blank. The name has to match the user init() signs in. The last two characters
// matter, because prefill() chops them off before it adds a text that brings its own colon.
QString stamp()
{
    return QStringLiteral("ADMIN ") + publish::GeneralDateText(kNow) + QStringLiteral(": ");
}

} // namespace

// Runs the change control functions against a fresh copy of the template database in each test
// that touches data, with a scripted prompter standing in for message boxes. Rows therefore don't
// pass from one test to the next; the signed-in user and the republish flags are global, which is
// why init() sets both again before each test function and each data row.
class TestChangeControl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // The user name set here turns up in the stamps, in [UserID] and in [Completed By], so
    // changing it breaks the expected texts. The flags are emptied because approvalRequirements()
    // first checks that none was raised.
    void init()
    {
        vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Administrator"));
        publish::RepublishFlags = {};
    }
    void approvalStatus_data();
    void approvalStatus();
    void prefill();
    void summaryAccepted_data();
    void summaryAccepted();
    void writeInsertsThenAppends();
    void removeAuditsTakesOnlyIncompleteOnesOfTheProcess();
    void failedWriteInsideTransactionLeavesNothing();
    void approvalRequirements();
    void approvalRequirementsFailure();
    void defaultApproversAndOwnerTexts();
    void trainingRecord();
};

// Owners are written as groups of three characters separated by a blank: P11 is a process owner
// who is an approver and has approved, P10 one who still has to.
void TestChangeControl::approvalStatus_data()
{
    QTest::addColumn<bool>("approved");
    QTest::addColumn<QString>("owners"); // per owner: type, approves, has approved
    QTest::addColumn<int>("status");
    // The process's own Approved flag wins: P10 alone would otherwise count as an approval still
    // pending.
    QTest::newRow("approved whatever its owners") << true << "P10" << int(ProcessApproved);
    QTest::newRow("an approver still to approve") << false << "P11 P10" << int(ApprovalsPending);
    // P01 carries an approval mark but isn't an approver, so the mark counts for nothing.
    QTest::newRow("no approver") << false << "P01" << int(NoApprover);
    QTest::newRow("document approver does not count") << false << "D10" << int(NoApprover);
    // Of the three owners only P11 is judged: P00 has no right to approve, and D10, though
    // pending, belongs to the document with the same number.
    QTest::newRow("all approved") << false << "P11 P00 D10" << int(AllApproved);
}

void TestChangeControl::approvalStatus()
{
    QFETCH(bool, approved);
    QFETCH(QString, owners);
    QFETCH(int, status);
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const qint32 id = addProcess(approved);
    int n = 0;
    // Character 0 is the type, 1 the right to approve, 2 the mark. The counter gives each owner a
    // name of its own, user1, user2 and so on, so two groups in one row never stand for the same
    // person.
    for (const QString& o : owners.split(' '))
        addOwner(id, o.left(1), QStringLiteral("user%1").arg(++n), o[1] == '1', o[2] == '1');
    QCOMPARE(GetQPApprovalStatus(id), status);
    // Asking for the status is a plain lookup and must not put a message in front of the user.
    QVERIFY(prompter->requests.empty());
}

// Follows a draft through its cases: nothing stored yet, a new item, and a row already stored for
// this revision. The draft looks for that row by revision, item number and process flag together,
// and a miss on one of them gives updatesId 0.
void TestChangeControl::prefill()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    // First save of revision 4: the stamp alone, a row to insert.
    ChangeSummaryDraft d = DraftChangeSummary(4, 7, 1, kNow);
    // An updatesId of 0 tells the writer there is no row to append to.
    QCOMPARE(d.updatesId, 0);
    QCOMPARE(d.prefill, stamp());
    // A new item at revision 0 is offered its whole entry.
    QCOMPARE(DraftChangeSummary(0, 7, 0, kNow).prefill, stamp().chopped(2) + QStringLiteral(": New document added to Quality System."));
    // For a process the new item offer is expected at revision -1, for the document above at 0.
    // The stamp loses its final colon and blank and the text puts them back, giving "ADMIN <date>:
    // New process added to Quality System."
    QCOMPARE(DraftChangeSummary(-1, 7, 1, kNow).prefill, stamp().chopped(2) + QStringLiteral(": New process added to Quality System."));

    // A later save of the same revision appends to that row; a document with
    // the same number has its own.
    ChangeSummary s;
    s.revision = 4;
    s.itemId = 7;
    s.processFlag = 1;
    s.details = stamp() + QStringLiteral("first ");
    WriteChangeSummary(s, kNow);
    d = DraftChangeSummary(4, 7, 1, kNow);
    QVERIFY(d.updatesId > 0);
    // The stored text comes back unchanged, including its trailing blank, then a line break and a
    // new stamp for the user to type after.
    QCOMPARE(d.prefill, stamp() + QStringLiteral("first \r\n") + stamp());
    // Same number and revision but a document, so the process's row isn't found; the next line
    // misses it by revision instead.
    QCOMPARE(DraftChangeSummary(4, 7, 0, kNow).updatesId, 0);
    QCOMPARE(DraftChangeSummary(5, 7, 1, kNow).updatesId, 0);
}

// An entry is accepted when the typed text still begins with the whole prefill and there is
// something to read after the stamp. The rows break one of these conditions at a time.
void TestChangeControl::summaryAccepted_data()
{
    QTest::addColumn<QString>("prefill");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    const QString p = QStringLiteral("ADMIN 04/03/2026 10:20:30: ");
    // A second save's prefill: an earlier entry, its line break, then the new stamp. It lets the
    // rows below tell an edit of the history from an addition after it.
    const QString two = QStringLiteral("ADMIN 01/03/2026 09:00:00: old \r\n") + p;
    QTest::newRow("unchanged") << p << p << false;
    QTest::newRow("blanks only") << p << p + "   " << false;
    QTest::newRow("line breaks only") << p << p + "\r\n\r\n" << false;
    QTest::newRow("text typed") << p << p + "fixed typo  " << true;
    // Only the last second differs, 31 for 30, yet the typed text no longer begins with the
    // prefill, so the words after it don't help.
    QTest::newRow("stamp edited") << p << QStringLiteral("ADMIN 04/03/2026 10:20:31: fixed") << false;
    QTest::newRow("earlier entry edited") << two << QString(two).replace("old", "Old") + "new" << false;
    QTest::newRow("earlier entry kept") << two << two + "new" << true;
    const QString added = QStringLiteral("ADMIN 04/03/2026 10:20:30: New process added to Quality System.");
    // Here the unchanged prefill is accepted, unlike in the first row, because the offer already
    // holds words after its stamp.
    QTest::newRow("new item offer taken") << added << added << true;
}

void TestChangeControl::summaryAccepted()
{
    QFETCH(QString, prefill);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QCOMPARE(SummaryAccepted(prefill, typed), accepted);
}

// The first write has no updatesId and inserts; the second carries the draft's id and must change
// that same row.
void TestChangeControl::writeInsertsThenAppends()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    ChangeSummary s;
    s.revision = 3;
    s.itemId = 12;
    s.processFlag = 0;
    s.fileTitle = QStringLiteral("manual.pdf");
    // The apostrophe checks that the details reach the database whole rather than ending an SQL
    // literal early.
    s.details = QStringLiteral("ADMIN x: it's new ");
    WriteChangeSummary(s, kNow);
    // The columns are joined in SQL, where a single NULL makes the whole result NULL, so this one
    // comparison also proves that each listed column was filled. Process flag 0 is stored as type
    // D.
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Type] || '|' || [QP ID] || '|' || [File Title] || '|' || [Details] || '|' || "
                                      "[Revision] || '|' || [Date] || '|' || [UserID] || '|' || [New Record] FROM [Updates]")),
             QStringLiteral("D|12|manual.pdf|ADMIN x: it's new |3|2026-03-04 10:20:30|ADMIN|0"));

    // As the dialog gives it: the row's earlier line shown above this one.
    const ChangeSummaryDraft draft = DraftChangeSummary(3, 12, 0, kNow);
    // The id sends the second write to the existing row; the earlier text goes along as what the
    // user was shown while typing.
    s.updatesId = draft.updatesId;
    s.shownEarlier = draft.earlier;
    s.details = QStringLiteral("ADMIN x: it's new \r\nADMIN y: more ");
    // Written a day later on purpose: the row's text grows, but its [Date] has to stay that of the
    // first entry, 2026-03-04.
    WriteChangeSummary(s, kNow.addDays(1));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("1"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Details] || '|' || [Date] FROM [Updates]")),
             QStringLiteral("ADMIN x: it's new \r\nADMIN y: more |2026-03-04 10:20:30"));
    QVERIFY(prompter->requests.empty());
}

// Three audits separate the two conditions: planned is incomplete and of process 5, done is
// complete, other belongs to process 6. Only the first meets both.
void TestChangeControl::removeAuditsTakesOnlyIncompleteOnesOfTheProcess()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const qint32 planned = addAudit(5, false);
    const qint32 done = addAudit(5, true);
    const qint32 other = addAudit(6, false);
    ChangeSummary s;
    s.revision = 2;
    s.itemId = 5;
    s.processFlag = 1;
    s.details = QStringLiteral("x ");
    s.removeAudits = true;
    WriteChangeSummary(s, kNow);
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat([ID]) FROM (SELECT [ID] FROM [Audit] ORDER BY [ID])")),
             QStringLiteral("%1,%2").arg(done).arg(other));
    // Shows that the planned audit really was inserted, so its absence above comes from the
    // removal.
    QVERIFY(planned > 0);
    // A document never removes audits, even when asked.
    s.processFlag = 0;
    // Process 6 still has an incomplete audit, which would go if the number were taken for a
    // process. With flag 0 both remaining audits stay.
    s.itemId = 6;
    WriteChangeSummary(s, kNow);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Audit]")), QStringLiteral("2"));
}

void TestChangeControl::failedWriteInsideTransactionLeavesNothing()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    addAudit(5, false);
    // The trigger refuses updates but lets inserts through, so the write fails part way, after its
    // new row went in. That is the state the rollback has to undo.
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Updates] BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ChangeSummary s;
    s.revision = 2;
    s.itemId = 5;
    s.processFlag = 1;
    s.details = QStringLiteral("x ");
    s.removeAudits = true;
    bool thrown = false;
    try {
        // The transaction lives inside the try block, so it is gone, uncommitted, before the
        // handler and the checks below run.
        platform::Transaction tx(*dba::DBAConnection);
        WriteChangeSummary(s, kNow);
        tx.Commit();
    } catch (const platform::DbError&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("0"));
    // The audit is back as well: the log row and the removal of audits stand or fall together.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Audit]")), QStringLiteral("1"));
}

// Goes through an item without approvers, silent and not, then resets the marks of one that has
// them. The second argument is the process flag, so 0 means the document with this number.
void TestChangeControl::approvalRequirements()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const qint32 id = addProcess(false);
    // Without approvers: silent gives true, otherwise the message and false;
    // no flag is raised either way.
    QVERIFY(SetApprovalRequirements(id, 1, true));
    QVERIFY(!SetApprovalRequirements(id, 0, false));
    QCOMPARE(prompter->messages(),
             QStringList{QStringLiteral("This document does not have any ownership records with Approval status.  "
                                        "You need to add at least one owner with Approval rights before it can be saved.")});
    QCOMPARE(prompter->requests[0].icon, platform::Icon::Information);
    QVERIFY(!publish::RepublishFlags.RepublishProcesses && !publish::RepublishFlags.RepublishDocuments);

    // All four owners start with the mark set, so a row that ends with 0 was reset by the call.
    // The name with an apostrophe has to survive the update, pat has no right to approve, and jo's
    // second row is of the process.
    addOwner(id, QStringLiteral("D"), QStringLiteral("O'Brien"), true, true);
    addOwner(id, QStringLiteral("D"), QStringLiteral("jo"), true, true);
    addOwner(id, QStringLiteral("D"), QStringLiteral("pat"), false, true);
    addOwner(id, QStringLiteral("P"), QStringLiteral("jo"), true, true);
    prompter->clear();
    QVERIFY(SetApprovalRequirements(id, 0, false));
    // Only the document's two approvers lose their marks. Dpat1 stays because he isn't an
    // approver, Pjo1 because it belongs to the process with the same number.
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat([Type] || [User] || [Changes Approved]) FROM "
                                      "(SELECT * FROM [Ownership] ORDER BY [ID])")),
             QStringLiteral("DO'Brien0,Djo0,Dpat1,Pjo1"));
    QVERIFY(publish::RepublishFlags.RepublishDocuments && publish::RepublishFlags.RepublishApprovalList);
    QVERIFY(prompter->requests.empty());
}

void TestChangeControl::approvalRequirementsFailure()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const qint32 id = addProcess(false);
    addOwner(id, QStringLiteral("P"), QStringLiteral("jo"), true, true);
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Ownership] BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The inner function lets the database error out; SetApprovalRequirements below turns the same
    // failure into a message and false.
    QVERIFY_THROWS_EXCEPTION(platform::DbError, ResetApprovers(id, 1));
    prompter->clear();
    QVERIFY(!SetApprovalRequirements(id, 1, false));
    // One failure, one box, with the database's own words behind it.
    QCOMPARE(prompter->messages().size(), 1);
    QVERIFY(prompter->messages().last().startsWith(
        QStringLiteral("VORN could not set the approval requirements because of the following error: \r\n")));
    QVERIFY(prompter->messages().last().contains(QStringLiteral("refused")));
    // A reset that failed must not announce anything to publish.
    QVERIFY(!publish::RepublishFlags.RepublishProcesses);
}

void TestChangeControl::defaultApproversAndOwnerTexts()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    testsupport::AddLoginUsers();
    // The doubled quote is SQL's way of writing O'Brien inside a literal.
    db.exec(QStringLiteral("UPDATE [User] SET [DefaultApprove] = 1 WHERE [Name] IN ('O''Brien', 'jo')"));
    // Called once for the process and once for the document with number 9; each call adds its own
    // pair of owners, which the counts by item type below keep apart.
    AddDefaultApprovers(9, true);
    AddDefaultApprovers(9, false);
    const std::vector<dba::OwnershipRecord> owners = ItemOwners(9, ProcessItem);
    QCOMPARE(owners.size(), std::size_t(2));
    // Ignoring case, jo comes before O'Brien; a plain byte comparison would put the capital O
    // first.
    QCOMPARE(owners[0].User, QStringLiteral("jo"));
    QCOMPARE(owners[1].User, QStringLiteral("O'Brien"));
    for (const dba::OwnershipRecord& o : owners) {
        QCOMPARE(o.Scope, QStringLiteral("Approves all changes to Quality System by default."));
        QVERIFY(o.ApprovesChanges && o.Trained && !o.ChangesApproved && !o.NotifiedofChanges && !o.TrainingNeed);
        QCOMPARE(ApprovalText(o), QStringLiteral("Req'd"));
        // A default approver counts as trained but has no training need, and without a need the
        // text is N/A whatever Trained says.
        QCOMPARE(TrainingText(o), QStringLiteral("N/A"));
    }
    QCOMPARE(ItemOwners(9, DocumentItem).size(), std::size_t(2));
    QCOMPARE(ItemOwners(9, FormItem).size(), std::size_t(0));

    dba::OwnershipRecord o;
    o.ApprovesChanges = true;
    o.ChangesApproved = true;
    o.TrainingNeed = true;
    // Approver with the mark gives OK; a need without training gives Due.
    QCOMPARE(ApprovalText(o) + TrainingText(o), QStringLiteral("OKDue"));
    o.Trained = true;
    o.ApprovesChanges = false;
    // ChangesApproved is still true here, yet the text is N/A, since the right to approve is
    // looked at first.
    QCOMPARE(ApprovalText(o) + TrainingText(o), QStringLiteral("N/AOK"));
}

void TestChangeControl::trainingRecord()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    // The two calls differ only in revision, 0 and 2, and both rows have to be kept.
    AddTrainingRecord(4, QStringLiteral("D"), QStringLiteral("O'Brien"), 17, 0);
    AddTrainingRecord(4, QStringLiteral("D"), QStringLiteral("O'Brien"), 17, 2);
    // Read in column order, the first row is item 4, type D, O'Brien, level 17, revision 0,
    // completed 1, ADMIN twice and new record 0.
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat([QPID] || [Type] || [User] || [Level ID] || [Revision] || "
                                      "[Completed] || [Completed By] || [UserID] || [New Record], ',') FROM "
                                      "(SELECT * FROM [Training] ORDER BY [ID])")),
             QStringLiteral("4DO'Brien170" "1ADMINADMIN0,4DO'Brien172" "1ADMINADMIN0"));

    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON [Training] BEGIN SELECT RAISE(ABORT, 'no room'); END"));
    // This failure is reported and not thrown, so the test goes on without a try block.
    AddTrainingRecord(4, QStringLiteral("D"), QStringLiteral("jo"), 0, 1);
    // last() must not be called on an empty list, hence the count first.
    QVERIFY(prompter->messages().size() >= 1);
    // LastError() is read straight after the failed call, before another statement runs on the
    // connection.
    QCOMPARE(prompter->messages().last(),
             QStringLiteral("An error occured while trying to add a Training Record\r\n\r\n5  ")
                 + dba::DBAConnection->LastError());
    QVERIFY(prompter->messages().last().contains(QStringLiteral("no room")));
}

QTEST_MAIN(TestChangeControl)
#include "tst_changecontrol.moc"
