// The approval of a changed process or document, from the changed save to
// the approved item with its old-version page, its notices and its owners'
// training; a failing step; and the published list of outstanding approvals.
#include "../publish/publishfixture.h"
#include "changes/applist.h"
#include "changes/approval.h"
#include "mail/queue.h"
#include "platform/prompter.h"
#include "platform/revisedtext.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/seed.h"
#include "quality/documents.h"
#include "quality/processes.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

using namespace vrn_changes;

namespace {

// One fixed moment stands for the time of the change and is passed to both save calls, so what
// they record doesn't depend on the clock of the machine running the tests.
const QDateTime SavedAt(QDate(2026, 4, 1), QTime(12, 0));

// The stored text with "signed " inserted, as the editor records an edit
// while revisions are tracked.
QString withInsertedWord(const QString& stored)
{
    // Position 5 is just after "Keep " in "Keep records", so the new text reads "Keep signed
    // records". Tracking is switched on before the insert because the edit has to be recorded as a
    // revision; without the marks, the later checks for their presence and removal would have
    // nothing to look at.
    platform::RevisedText t;
    t.SetText(stored, true);
    t.TrackRevisions = true;
    t.Insert(5, QStringLiteral("signed "));
    return t.GetText(true);
}

} // namespace

// Runs the same checks over both kinds of item through a `process` flag: true means process 7,
// false means document 8. Each test function and each data row works on its own new site, so ids
// and revision numbers can be reused freely.
class TestApproval : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt Test calls this once, before the first `init()`, so the environment is already
        // isolated when the first site is built.
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    // Also runs after a failed row, so a half-finished approval can't carry over into the next
    // one.
    void cleanup() { site_.reset(); }
    void lastApprovalCompletesTheItem_data();
    void lastApprovalCompletesTheItem();
    void failingStepRecordsNothing_data();
    void failingStepRecordsNothing();
    void emptyApprovalListPage();
    void approvalListPage();

private:
    // This and `scalar()` dereference `site_`, so they work only between `init()` and `cleanup()`.
    void exec(const QString& sql) const { site_->db().exec(sql); }
    QString scalar(const QString& sql) const { return site_->db().scalar(sql); }
    // The user is set in two places, the application's sign-in and the data layer's. Both must
    // name the same person, or an approval could run under one user and be recorded under another.
    void signIn(const QString& user)
    {
        vrn_main::SignIn(user, user);
        dba::SetSignedInUser(user);
    }
    // Process 7 or document 8, approved at revision 3, saved with a word
    // inserted under change control: now revision 4 awaiting ann and bob.
    void saveChangedItem(bool process);
    // Signs the user in first, then passes an ownership record holding nothing but the name. The
    // item's own ownership rows come from the database, which is why "zed", who has none, can be
    // tried too.
    ApprovalOutcome approve(bool process, const QString& user)
    {
        signIn(user);
        dba::OwnershipRecord owner;
        owner.User = user;
        return process ? Process_ApproveChanges(owner, 7) : Document_ApproveChanges(owner, 8);
    }
    QString storedText(bool process) const
    {
        return process ? scalar(QStringLiteral("SELECT [Scope] FROM [Quality Procedures] WHERE [ID] = 7"))
                       : scalar(QStringLiteral("SELECT [Details] FROM [Documents] WHERE [ID] = 8"));
    }
    QString approved(bool process) const
    {
        return process ? scalar(QStringLiteral("SELECT [Approved] FROM [Quality Procedures] WHERE [ID] = 7"))
                       : scalar(QStringLiteral("SELECT [Approved] FROM [Documents] WHERE [ID] = 8"));
    }
    // Gives one `user:XY` group per owner, X being Changes Approved and Y Trained; "ann:10" means
    // ann has approved and now needs training. The inner query sorts by user so that the joined
    // string comes out in a predictable order.
    QString owners(bool process) const
    {
        return scalar(QStringLiteral("SELECT group_concat([User] || ':' || [Changes Approved] || [Trained], ' ') "
                                     "FROM (SELECT * FROM [Ownership] WHERE [Type] = '%1' ORDER BY [User])")
                          .arg(process ? QStringLiteral("P") : QStringLiteral("D")));
    }
    // Gives `recipient:type:item:success` for each logged notice, sorted by recipient. An empty
    // log yields no text, which the tests compare with an empty `QString`.
    QString notices() const
    {
        return scalar(QStringLiteral("SELECT group_concat([Recipient] || ':' || [MsgType] || ':' || [Item ID] || ':' "
                                     "|| [Success], ' ') FROM (SELECT * FROM [Notification Log] ORDER BY [Recipient])"));
    }
    // Owns the test's database and output folder; created in `init()` and released in `cleanup()`.
    std::unique_ptr<publishtest::Site> site_;
};

void TestApproval::init()
{
    site_ = std::make_unique<publishtest::Site>(QStringLiteral("[Use Revisions] = 1, [Email System] = 3"));
    // This and the mail state below are globals that outlive a site, so they are set again for
    // every row.
    publish::PublishRun.QuietPublish = true;
    vrn_mail::Mail = {};
    QVERIFY(publish::EnsureOutputLayout());
    // Group 30 is the training group that the ownership rows of ann and cy refer to.
    exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (30, 'Induction', 'TNA')"));
    for (const char* type : {"P", "D"}) {
        // The ownership rows exist before the item does. ann and bob start with Changes Approved
        // at 1, so the 0 that `saveChangedItem()` later finds must come from the save itself.
        const int id = type[0] == 'P' ? 7 : 8;
        // ann and bob approve; ann and cy are told; cy and ann need training.
        exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [Type], [User], [Scope], [Approves Changes], "
                            "[Changes Approved], [Notified of Changes], [Training Need], [Trained], [TrainingGroup]) "
                            "VALUES (%1, '%2', 'ann', 'All', 1, 1, 1, 1, 1, 30), (%1, '%2', 'bob', 'Stores', 1, 1, 0, 0, 1, 0), "
                            "(%1, '%2', 'cy', 'Sales', 0, 0, 1, 1, 1, 30)")
                 .arg(id)
                 .arg(QLatin1String(type)));
    }
}

// A failed check in here returns only from this helper, not from the test that called it. Callers
// therefore have to look at `QTest::currentTestFailed()` before they go on.
void TestApproval::saveChangedItem(bool process)
{
    signIn(QStringLiteral("ann"));
    vrn_changes::ChangeSummary summary;
    // One above the stored revision 3; the amendment-log row is later looked up by this number.
    summary.revision = 4;
    summary.processFlag = process ? 1 : 0;
    // The markup here, like the `&` and `<` in the titles, lets the notice check show that user
    // text is escaped.
    summary.details = QStringLiteral("Records are <B>signed</B>. ");
    summary.stampedAt = SavedAt;
    if (process) {
        exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Scope], [Approved], [Revision], [Draft]) "
                            "VALUES (7, 'Purchasing & <stores>', 'Keep records', 1, 3, 0)"));
        // The row is read back by its ID so that the save receives the record as stored, and the
        // edit starts from the stored text.
        dba::QualityProceduresRecord stored;
        stored.ID = 7;
        QVERIFY(dba::GetQualityProcedures(stored));
        vrn_quality::ProcessEdits e;
        e.title = stored.Title;
        e.scope = withInsertedWord(stored.Scope);
        e.creationDate = QStringLiteral("02/03/2025");
        e.auditFrequency = QString::number(stored.AuditFrequency); // as the editor's box shows it
        summary.itemId = 7;
        const vrn_quality::SaveOutcome out = vrn_quality::SaveChanged(stored, e, summary, QStringLiteral("ann"), SavedAt);
        QVERIFY2(out.saved, qPrintable(out.error));
    } else {
        exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Details], [Approved], "
                            "[Revision], [Draft], [Include in Quality Tree]) "
                            "VALUES (8, 'Policy & <rules>', 'Policy.html', 'Keep records', 1, 3, 0, 1)"));
        dba::DocumentsRecord stored;
        stored.ID = 8;
        QVERIFY(dba::GetDocuments(stored));
        vrn_quality::DocumentEdits e;
        e.title = stored.DocumentTitle;
        e.fileName = stored.FileName;
        e.includeInTree = true;
        e.details = withInsertedWord(stored.Details);
        summary.itemId = 8;
        summary.fileTitle = stored.FileName;
        const QString error = vrn_quality::SaveDocument(stored, e, summary, QStringLiteral("ann"), SavedAt);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // Confirms the starting point for every approval: the item is unapproved, its text carries
    // marks, and both approvers are back to 0.
    QCOMPARE(approved(process), QStringLiteral("0"));
    QVERIFY(platform::RevisedText::HasMarks(storedText(process)));
    QCOMPARE(owners(process), QStringLiteral("ann:01 bob:01 cy:01"));
    // Saving may raise publishing flags too. Clearing them here means that those checked after the
    // approval were raised by the approval.
    publish::RepublishFlags = {};
}

void TestApproval::lastApprovalCompletesTheItem_data()
{
    QTest::addColumn<bool>("process");
    // Path below the site's output folder; the name ends in item and revision, so `old_qp7_3.html`
    // is process 7 at revision 3.
    QTest::addColumn<QString>("oldPage");
    QTest::addColumn<QString>("word");
    // Expected MsgType of the notices: 2 for a process, 3 for a document.
    QTest::addColumn<int>("type");
    // Expected Success value in the notification log: 1 for a notice that went out at once, 0 for
    // one still waiting.
    QTest::addColumn<int>("sent");
    // The process keeps the revision before the one approved; the document the one approved.
    QTest::newRow("process") << true << "process/old_qp7_3.html" << "process" << 2 << 0;
    QTest::newRow("document") << false << "documents/old_doc8_4.html" << "document" << 3 << 1;
}

void TestApproval::lastApprovalCompletesTheItem()
{
    QFETCH(bool, process);
    QFETCH(QString, oldPage);
    QFETCH(QString, word);
    QFETCH(int, type);
    QFETCH(int, sent);
    saveChangedItem(process);
    if (QTest::currentTestFailed())
        return;
    platform::ScopedScriptedPrompter prompter;

    // Someone who owns nothing of the item changes nothing and is told nothing.
    QCOMPARE(approve(process, QStringLiteral("zed")), ApprovalOutcome::NotAnOwner);
    // Two owners approve changes, so after ann one approval is left, the "1" in the message. cy
    // doesn't count, having Approves Changes at 0.
    QCOMPARE(approve(process, QStringLiteral("ann")), ApprovalOutcome::Recorded);
    // Comparing the whole list also proves that zed's attempt before it produced no message.
    QCOMPARE(prompter->messages(),
             QStringList{QStringLiteral("There are 1 Approvals required before the new version of this %1 will be "
                                        "cleared of revision marks and published")
                             .arg(word)});
    QCOMPARE(approved(process), QStringLiteral("0"));
    QCOMPARE(owners(process), QStringLiteral("ann:11 bob:01 cy:01"));
    QCOMPARE(notices(), QString());

    // Without this, ann's message would still be in the list and hide whether bob's approval says
    // anything.
    prompter->clear();
    QCOMPARE(approve(process, QStringLiteral("bob")), ApprovalOutcome::Completed);
    QCOMPARE(prompter->messages(), QStringList());
    QCOMPARE(approved(process), QStringLiteral("1"));
    // The inserted word stays as plain text and its marks are gone, while the kept old page below
    // must still show it as an insertion.
    QCOMPARE(storedText(process), QStringLiteral("Keep signed records"));
    const QString old = site_->page(oldPage);
    QVERIFY2(old.contains(QRegularExpression(QStringLiteral("<span id=\"Insert\"[^>]*>signed </span>"))),
             qPrintable(oldPage));
    // Owners with a training need are untrained again; the others keep theirs.
    QCOMPARE(owners(process), QStringLiteral("ann:10 bob:11 cy:00"));
    // One notice per owner told of changes, naming the revision's amendment-log
    // row; a document's go out at once, a process's only when the user asks.
    const QString entry = scalar(QStringLiteral("SELECT [ID] FROM [Updates] WHERE [Revision] = 4"));
    // bob is missing because his Notified of Changes is 0. For a process whose log row is 5, the
    // text would be "ann:2:5:0 cy:2:5:0".
    QCOMPARE(notices(), QStringLiteral("ann:%1:%2:%3 cy:%1:%2:%3").arg(type).arg(entry).arg(sent));
    QCOMPARE(scalar(QStringLiteral("SELECT [Msg] FROM [Notification Log] LIMIT 1")),
             process ? QStringLiteral("<B>Quality Process Changed: 7 - Purchasing &amp; &lt;stores&gt;</B><Br>"
                                      "Records are &lt;B&gt;signed&lt;/B&gt;. ")
                     : QStringLiteral("<B>Quality Document Changed: 8 - Policy &amp; &lt;rules&gt;</B><Br><Br>"
                                      "Records are &lt;B&gt;signed&lt;/B&gt;. "));
    const auto& f = publish::RepublishFlags;
    // The approved item's pages, the lists and the log, which links to the kept old version.
    QVERIFY(process ? f.ChangedProcesses.contains(7) && f.RepublishProcessIndexes && f.RepublishApprovalList
                    : f.RepublishDocuments && f.RepublishDocumentIndex);
    QVERIFY(process ? f.LoggedProcesses.contains(7) : f.RepublishUpdates);
}

void TestApproval::failingStepRecordsNothing_data()
{
    QTest::addColumn<QString>("fault");
    // Start of the expected message, after the fixed words "The approval of process 7 stopped: ".
    QTest::addColumn<QString>("said");
    QTest::newRow("page") << "page" << "its page with the revision marks could not be written.";
    QTest::newRow("old version") << "old version" << "its page could not be kept as the old version";
    QTest::newRow("row") << "row" << "the approved process could not be written:";
}

void TestApproval::failingStepRecordsNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    saveChangedItem(true);
    if (QTest::currentTestFailed())
        return;
    platform::ScopedScriptedPrompter prompter;
    // ann goes first so that bob's is the last approval needed, the one that sets off the
    // publishing steps being broken here.
    QCOMPARE(approve(true, QStringLiteral("ann")), ApprovalOutcome::Recorded);
    prompter->clear();

    const QString folder = site_->out() + QStringLiteral("/process");
    // Declared outside the branches so that the folder stays locked until the explicit reset
    // further down.
    std::unique_ptr<publishtest::Unwritable> locked;
    if (fault == QLatin1String("page")) {
        locked = std::make_unique<publishtest::Unwritable>(QStringList{folder});
        QVERIFY(locked->ok());
    } else if (fault == QLatin1String("old version")) {
        // A folder already holding the old version's name prevents a file from being written
        // there.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/old_qp7_3.html")));
    } else {
        // The trigger aborts any update of a process row, so the failure comes from the database
        // while the output folder stays writable.
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Quality Procedures] "
                            "BEGIN SELECT RAISE(ABORT, 'process row refused'); END"));
    }
    QCOMPARE(approve(true, QStringLiteral("bob")), ApprovalOutcome::Stopped);
    QCOMPARE(prompter->messages().size(), 1);
    // Only the beginning is compared, since the rest of the message can carry details of the
    // particular failure.
    QVERIFY2(prompter->messages().first().startsWith(QStringLiteral("The approval of process 7 stopped: ") + said),
             qPrintable(prompter->messages().first()));
    // Everything is as ann's approval left it. bob's own approval isn't kept either, so he can
    // simply approve again.
    QVERIFY(platform::RevisedText::HasMarks(storedText(true)));
    QCOMPARE(approved(true), QStringLiteral("0"));
    QCOMPARE(owners(true), QStringLiteral("ann:11 bob:01 cy:01"));
    QCOMPARE(notices(), QString());

    // Once the fault is gone the same approval completes.
    locked.reset();
    // All three faults are undone whichever one was set; removing a folder that isn't there and
    // dropping with IF EXISTS do nothing in the other rows.
    QDir(folder + QStringLiteral("/old_qp7_3.html")).removeRecursively();
    exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    QCOMPARE(approve(true, QStringLiteral("bob")), ApprovalOutcome::Completed);
    QCOMPARE(storedText(true), QStringLiteral("Keep signed records"));
    // Checks for a file in particular, because in the "old version" row a folder had this same
    // name.
    QVERIFY(QFileInfo(folder + QStringLiteral("/old_qp7_3.html")).isFile());
}

void TestApproval::emptyApprovalListPage()
{
    // A draft waiting for its owner is never listed.
    exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Approved], [Draft]) VALUES (7, 'Draft', 0, 1)"));
    PublishApprovalList(QStringLiteral("All"));
    // The text is matched exactly, line endings included, so both headings must appear even when
    // neither kind has an item waiting.
    QVERIFY(site_->page(QStringLiteral("indexes/applist.html"))
                .contains(QStringLiteral("<!--PublishApprovalList()-->\r\n"
                                         "<H1>List of Outstanding Items for Approval</H1>\r\n"
                                         "<Br><HR>There are no Quality Processes currently awaiting approval.<Br>\r\n"
                                         "<Br><HR>There are no Quality Documents currently awaiting approval.\r\n")));
    QVERIFY(site_->page(QStringLiteral("toolbars/f_applist.html")).contains(QStringLiteral("applist.html")));
}

void TestApproval::approvalListPage()
{
    // Process 7 waits for ann and bob (listed by approver), 9 for cy without
    // an amendment-log entry, 10 is a draft; document 8 waits for ann and bob,
    // 11 (an unsafe page name) for cy.
    exec(QStringLiteral("UPDATE [Ownership] SET [Changes Approved] = 0 WHERE [User] IN ('ann', 'bob')"));
    // Process 10 differs from the listed ones in being a draft; it gets an open approval below, so
    // the draft flag is what must keep it off the page.
    exec(QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title], [Approved], [Revision], [Draft], [Date Changed]) VALUES "
        "(7, 'Purchasing & <stores>', 0, 4, 0, '2026-04-01 12:30:00'), (9, 'Sales', 0, 2, 0, '2026-03-02 00:00:00'), "
        "(10, 'Draft', 0, 0, 1, '2026-03-03 00:00:00')"));
    exec(QStringLiteral(
        "INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Approved], [Revision], [Draft], [Last Edited], "
        "[Include in Quality Tree]) "
        "VALUES (8, 'Policy', 'Policy.html', 0, 4, 0, '2026-04-02 09:00:00', 1), "
        "(11, 'Odd <name>', '../up.html', 0, 1, 0, '2026-04-03 00:00:00', 1)"));
    // The rows from `init()` cover items 7 and 8 only, so the others need an approver of their
    // own.
    exec(QStringLiteral(
        "INSERT INTO [Ownership] ([Procedure ID], [Type], [User], [Approves Changes], [Changes Approved]) VALUES "
        "(9, 'P', 'cy', 1, 0), (10, 'P', 'cy', 1, 0), (11, 'D', 'cy', 1, 0)"));
    // Process 7 has entries for revisions 4 and 3, to show which one the list picks for an item
    // now at 4. The newer text holds markup and a line break, made with `char(13, 10)`.
    exec(QStringLiteral(
        "INSERT INTO [Updates] ([Type], [QP ID], [Revision], [Details]) VALUES "
        "('P', 7, 4, 'ann 01/04/2026: New <B>step</B>' || char(13, 10) || 'second line'), "
        "('P', 7, 3, 'older'), ('D', 8, 4, 'Reworded')"));
    PublishApprovalList();
    // The whole page is compared with a stored copy, so a deliberate change to the list's layout
    // or wording needs that copy updated too.
    publishtest::compareGolden(site_->out() + QStringLiteral("/indexes/applist.html"),
                               QStringLiteral("changes/golden/applist.html"));
}

// Runs with a core application and no GUI, so the tests can't rely on real dialogs.
QTEST_GUILESS_MAIN(TestApproval)
#include "tst_approval.moc"
