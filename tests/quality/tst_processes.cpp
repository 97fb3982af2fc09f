// Quality processes without their windows: the new-process row, the values
// read from the editor's boxes, and the changed save as one transaction.
#include "app/runstate.h"
#include "changes/changecontrol.h"
#include "core/helpers.h"
#include "core/state.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "quality/processes.h"
#include "testsupport.h"
#include "processfixture.h"
#include "users.h"

#include <QLocale>
#include <QTest>

using namespace vrn_quality;

// Each test gets a fresh template database and a reset run state, with ANN signed in. Most tests
// put process 7 in place through approvedProcess(), read it back as the stored row, and hand that
// row together with edits() to the code that saves or previews it. The checks then look at the
// process, its owners, the change log and the republish flags, because one save touches all four.
class TestProcesses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    void cleanup();
    void boxNumber_data();
    void boxNumber();
    void dateBox_data();
    void dateBox();
    void dateBoxInEveryLocale_data();
    void dateBoxInEveryLocale();
    void nextAuditIsACalendarMonthOn_data();
    void nextAuditIsACalendarMonthOn();
    void newProcessRowOwnerAndFlags();
    void changedSaveOfAnApprovedProcess();
    void failedRowUpdateLeavesNothing_data();
    void failedRowUpdateLeavesNothing();
    void missingApproverIsToldOnceTheDatabaseIsFree();
    void previewRowTakesTheTypedValues();
    void categoriesAreFiledOnce();

private:
    qint32 approvedProcess();
    ProcessEdits edits() const;
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestProcesses::init()
{
    // Settings, republish flags and the signed-in user are shared by the whole program, and tests
    // change them. failedRowUpdateLeavesNothing, for one, needs to start with nothing due for
    // publishing.
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
}

void TestProcesses::cleanup() { db_.reset(); }

void TestProcesses::boxNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: no month count
    QTest::newRow("plain") << "7" << 7;
    QTest::newRow("spaces around") << " 12 " << 12;
    // An Arabic-Indic three: digits of other scripts are read by their value.
    QTest::newRow("another script's digits") << "٣" << 3;
    QTest::newRow("minus zero") << "-0" << 0;
    // The whole text has to be a number; a leading 12 is not picked out of it.
    QTest::newRow("number then words") << " 12 months" << -1;
    QTest::newRow("a fraction") << "2.5" << -1;
    QTest::newRow("a thousandth") << "1e-3" << -1;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("negative") << "-3" << -1;
    // The range is 0 to 12. A typed 0 is accepted here as it stands, while the import turns it
    // into 12.
    QTest::newRow("over a year") << "13" << -1;
}

void TestProcesses::boxNumber()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    const std::optional<qint16> months = AuditFrequencyOf(text);
    // -1 can stand for no value because negative counts are never accepted.
    QCOMPARE(months ? int(*months) : -1, value);
}

void TestProcesses::dateBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    // Typed in the user's order and separator, as the box's mask asks.
    const auto typed = [](const char* day, const char* month, const char* year) {
        // Puts the parts into the user's own pattern: with dd/MM/yyyy, the first case becomes
        // 31/01/2026. Empty parts leave only the separators, which is what an untouched mask looks
        // like.
        return vrn_main::DateBoxPattern()
            .replace(QStringLiteral("yyyy"), QLatin1String(year))
            .replace(QStringLiteral("dd"), QLatin1String(day))
            .replace(QStringLiteral("MM"), QLatin1String(month));
    };
    QTest::newRow("four-digit year") << typed("31", "01", "2026") << QDate(2026, 1, 31);
    // 26 is read as 2026 and 95, in the next case, as 1995, so two-digit years are split between
    // the centuries.
    QTest::newRow("two-digit year this century") << typed("05", "03", "26") << QDate(2026, 3, 5);
    QTest::newRow("two-digit year last century") << typed("05", "03", "95") << QDate(1995, 3, 5);
    QTest::newRow("empty mask") << typed("", "", "") << QDate();
    QTest::newRow("no such day") << typed("31", "02", "2026") << QDate();
}

void TestProcesses::dateBoxInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* l : {"C", "en_US", "en_GB", "de_DE", "fr_FR"})
        QTest::newRow(l) << QString::fromLatin1(l);
}

void TestProcesses::dateBoxInEveryLocale()
{
    // The creation and audit date boxes read back what they show, in every century.
    QFETCH(QString, locale);
    // The default locale holds for the whole program, so it is put back after the loop. "C" is
    // asked for through its own function, the others by name.
    QLocale::setDefault(locale == QLatin1String("C") ? QLocale::c() : QLocale(locale));
    platform::ScopedScriptedPrompter quiet;
    quiet->answers = {platform::Answer::No};
    // Years from both centuries, some a hundred years apart from current ones: a box that showed
    // 1925 as 25 could not read it back as 1925.
    for (const int year : {1925, 1999, 2000, 2029, 2031, 2099}) {
        // Day 14 cannot be taken for a month, so a swapped order would fail. The time of day is
        // lost in the box, hence the expected value at midnight.
        const QDateTime d = dba::MakeDateTime(year, 12, 14, 10, 30, 0);
        QCOMPARE(ReadDateBox(DateBoxText(d)), dba::MakeDateTime(year, 12, 14));
    }
    vrn_main::Startup = {};
    QLocale::setDefault(QLocale::system());
}

void TestProcesses::dateBox()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(ReadDateBox(text).date(), date);
    // A valid date must also survive being shown and read again; an invalid one has no text to
    // compare.
    if (date.isValid())
        QCOMPARE(ReadDateBox(DateBoxText(ReadDateBox(text))).date(), date);
}

void TestProcesses::nextAuditIsACalendarMonthOn_data()
{
    QTest::addColumn<QDate>("created");
    QTest::addColumn<QDate>("next");
    // February has no 31st, so the date moves back to the last day of the month and does not run
    // over into March.
    QTest::newRow("31 January") << QDate(2026, 1, 31) << QDate(2026, 2, 28);
    QTest::newRow("31 January, leap year") << QDate(2028, 1, 31) << QDate(2028, 2, 29);
    QTest::newRow("mid-month") << QDate(2026, 5, 14) << QDate(2026, 6, 14);
    QTest::newRow("December") << QDate(2026, 12, 31) << QDate(2027, 1, 31);
}

void TestProcesses::nextAuditIsACalendarMonthOn()
{
    QFETCH(QDate, created);
    QFETCH(QDate, next);
    const auto p = NewProcessRecord(QDateTime(created, QTime(9, 30)));
    QCOMPARE(p.NextAudit.date(), next);
}

void TestProcesses::newProcessRowOwnerAndFlags()
{
    // Set to 3 and 6 so that the checks below can tell the company's settings from fixed numbers
    // in the code.
    vrn_main::Company.SysSettings.DefaultRevision = 3;
    vrn_main::Company.DefaultAuditFrequency = 6;
    dba::UserRecord approver = testsupport::LoginUser(QStringLiteral("BEA"), QStringLiteral("pw"), QStringLiteral("Bea"));
    approver.DefaultApprove = true;
    testsupport::AddUser(approver);
    // Counted after BEA was added, so it includes her and any default approver already in the
    // template. The new process should get exactly that many approving owners.
    const QString defaultApprovers = db_->scalar(QStringLiteral("SELECT COUNT(*) FROM [User] WHERE [DefaultApprove] <> 0"));
    // The user added is a change of its own; what follows is the new process's.
    publish::RepublishFlags = {};

    const qint32 id = AddNewProcess(QDateTime(QDate(2026, 1, 31), QTime(10, 0)));
    QVERIFY(id > 0);
    dba::QualityProceduresRecord p;
    p.ID = id;
    QVERIFY(dba::GetQualityProcedures(p));
    QCOMPARE(p.Title, QStringLiteral("New Process"));
    QCOMPARE(p.Changes, QStringLiteral("New Process"));
    QVERIFY(p.Draft);
    QVERIFY(!p.Approved);
    QCOMPARE(int(p.Revision), 3);
    QCOMPARE(int(p.AuditFrequency), 6);
    QCOMPARE(p.NextAudit.date(), QDate(2026, 2, 28));
    QCOMPARE(p.CreationAuthor, QStringLiteral("ANN"));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Procedure ID] = %1 AND [Type] = 'P' "
                                        "AND [Approves Changes] <> 0").arg(id)),
             defaultApprovers);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Procedure ID] = %1 AND [User] = 'BEA'")
                             .arg(id)),
             QStringLiteral("1"));
    const auto& f = publish::RepublishFlags;
    // A draft: its own pages, the lists and the log are due, not every process page nor the audit pages.
    QVERIFY(f.ChangedProcesses.contains(id) && f.RepublishProcessIndexes && f.RepublishApprovalList
            && f.LoggedProcesses.contains(id));
    QVERIFY(!f.RepublishProcesses && !f.RepublishAuditPlan);
}

// Stores process 7 as approved, revision 3, with one approver. Purpose and next audit are not
// among the edited values, so they show whether a save leaves other columns alone.
qint32 TestProcesses::approvedProcess()
{
    db_->exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Approved], [Revision], [Draft], "
                             "[Next Audit], [Purpose]) VALUES (7, 'Purchasing', 1, 3, 0, '2026-09-01 00:00:00', 'keep')"));
    qualitytest::AddApprover(*db_, 7);
    return 7;
}

// Values as the boxes would hold them, all as text. The apostrophe in the title would break a
// statement that was not quoted properly, and revision 9 is wrong on purpose: a changed save must
// ignore it.
ProcessEdits TestProcesses::edits() const
{
    ProcessEdits e;
    e.title = QStringLiteral("Purchasing of O'Neill parts");
    e.author = QStringLiteral("ANN");
    e.scope = QStringLiteral("All purchases");
    e.reason = QStringLiteral("Cost");
    e.method = QStringLiteral("Orders");
    e.revision = QStringLiteral("9");
    e.auditFrequency = QStringLiteral("4");
    e.creationDate = vrn_main::DateText(QDate(2025, 3, 2));
    e.label = QStringLiteral("PUR");
    return e;
}

void TestProcesses::changedSaveOfAnApprovedProcess()
{
    const qint32 id = approvedProcess();
    dba::QualityProceduresRecord stored;
    stored.ID = id;
    QVERIFY(dba::GetQualityProcedures(stored));
    // The stored process is at revision 3, so the changed save makes it 4.
    QCOMPARE(RevisionOnSave(stored), 4);
    const QDateTime now(QDate(2026, 4, 1), QTime(12, 0));
    const auto draft = vrn_changes::DraftChangeSummary(4, id, 1, now);
    vrn_changes::ChangeSummary summary;
    summary.revision = 4;
    summary.itemId = id;
    summary.processFlag = 1;
    // Passing on the draft's number ties the summary to what was drafted; afterwards [Updates]
    // must hold exactly one row.
    summary.updatesId = draft.updatesId;
    summary.details = draft.prefill + QStringLiteral("Parts of O'Neill added. ");

    const SaveOutcome out = SaveChanged(stored, edits(), summary, QStringLiteral("ANN"), now);
    QVERIFY2(out.saved, qPrintable(out.error));
    QVERIFY(out.approversFound);

    dba::QualityProceduresRecord p;
    p.ID = id;
    QVERIFY(dba::GetQualityProcedures(p));
    QCOMPARE(int(p.Revision), 4); // the typed revision is never saved
    // The new revision has not been approved by anyone yet, so the process loses its mark, and so
    // does each owner's [Changes Approved], checked below.
    QVERIFY(!p.Approved);
    QCOMPARE(p.Title, QStringLiteral("Purchasing of O'Neill parts"));
    QCOMPARE(int(p.AuditFrequency), 4);
    QCOMPARE(p.CreationDate.date(), QDate(2025, 3, 2));
    QCOMPARE(p.Label, QStringLiteral("PUR"));
    QCOMPARE(p.Purpose, QStringLiteral("keep"));
    QCOMPARE(p.NextAudit.date(), QDate(2026, 9, 1));
    QCOMPARE(p.DateChanged, dba::MakeDateTime(now.date(), now.time())); // a wall-clock time, whatever the zone
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("1"));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Type] || '|' || [QP ID] || '|' || [Revision] FROM [Updates]")),
             QStringLiteral("P|7|4"));
    QVERIFY(db_->scalar(QStringLiteral("SELECT [Details] FROM [Updates]")).contains(QStringLiteral("Parts of O'Neill added.")));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Changes Approved] FROM [Ownership] WHERE [Procedure ID] = 7")),
             QStringLiteral("0"));
    const auto& f = publish::RepublishFlags;
    // This process's pages are due, not every process's.
    QVERIFY(f.ChangedProcesses.contains(7));
    QVERIFY(f.RepublishProcessIndexes && f.RepublishApprovalList && f.RepublishAuditPlan
            && f.RepublishAuditIssues && f.RepublishAuditorList);
}

void TestProcesses::failedRowUpdateLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("the process row") << "Quality Procedures";
    QTest::newRow("an approver's row") << "Ownership";
}

// Nothing of the save stays, and the failure is the save's to tell, once:
// no box is shown on the way.
void TestProcesses::failedRowUpdateLeavesNothing()
{
    QFETCH(QString, table);
    platform::ScopedScriptedPrompter prompter;
    const qint32 id = approvedProcess();
    // Makes the database refuse any update of the chosen table while inserts still work. The save
    // then breaks off part of the way, at the process row in one case and at the approver's row in
    // the other.
    db_->exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON [%1] "
                             "BEGIN SELECT RAISE(ABORT, 'row refused'); END")
                  .arg(table));
    dba::QualityProceduresRecord stored;
    stored.ID = id;
    QVERIFY(dba::GetQualityProcedures(stored));
    const QDateTime now(QDate(2026, 4, 1), QTime(12, 0));
    vrn_changes::ChangeSummary summary;
    summary.revision = 4;
    summary.itemId = id;
    summary.processFlag = 1;
    summary.details = vrn_changes::DraftChangeSummary(4, id, 1, now).prefill + QStringLiteral("More. ");

    const SaveOutcome out = SaveChanged(stored, edits(), summary, QStringLiteral("ANN"), now);
    QVERIFY(!out.saved);
    // The database's own message has to reach the caller in the outcome, since no box tells it.
    QVERIFY2(out.error.contains(QStringLiteral("row refused")), qPrintable(out.error));
    QCOMPARE(prompter->messages(), QStringList());
    // All the tables a save writes are back at their old state: no log entry, the approver's mark
    // still set, and revision 3 still approved.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("0"));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Changes Approved] FROM [Ownership] WHERE [Procedure ID] = 7")),
             QStringLiteral("1"));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Revision] || '|' || [Approved] FROM [Quality Procedures] WHERE [ID] = 7")),
             QStringLiteral("3|1"));
    QVERIFY(!publish::NeedToPublish());
}

// A box that waits for the user must not hold the database: while it shows,
// another program can write.
void TestProcesses::missingApproverIsToldOnceTheDatabaseIsFree()
{
    const qint32 id = approvedProcess();
    db_->exec(QStringLiteral("DELETE FROM [Ownership]"));
    // Tries a write at the moment a box is shown. The statement matches no row, so it changes
    // nothing, but it still fails if the save is holding the database, and the exception leaves
    // othersCouldWrite false.
    struct ProbingPrompter : platform::ScriptedPrompter {
        const testsupport::TemplateCopy* db = nullptr;
        bool othersCouldWrite = false;
        platform::Answer MsgBox(const QString& text, platform::Buttons b, platform::Icon i, const QString& t) override
        {
            try {
                db->exec(QStringLiteral("UPDATE [Updates] SET [Details] = [Details] WHERE [ID] = -1"));
                othersCouldWrite = true;
            } catch (const std::exception&) {
            }
            // Hands the call on so that the text is still recorded and answered as in the other
            // tests.
            return ScriptedPrompter::MsgBox(text, b, i, t);
        }
    };
    auto probe = std::make_unique<ProbingPrompter>();
    // The unique pointer moves into setPrompter() below, so this plain pointer is kept for access.
    // It is good only until the previous prompter is put back, which is why the messages and the
    // result are copied out before that.
    ProbingPrompter* prompter = probe.get();
    prompter->db = db_.get();
    auto previous = platform::setPrompter(std::move(probe));

    dba::QualityProceduresRecord stored;
    stored.ID = id;
    QVERIFY(dba::GetQualityProcedures(stored));
    const QDateTime now(QDate(2026, 4, 1), QTime(12, 0));
    vrn_changes::ChangeSummary summary;
    summary.revision = 4;
    summary.itemId = id;
    summary.processFlag = 1;
    summary.details = vrn_changes::DraftChangeSummary(4, id, 1, now).prefill + QStringLiteral("More. ");
    const SaveOutcome out = SaveChanged(stored, edits(), summary, QStringLiteral("ANN"), now);
    const QStringList told = prompter->messages();
    const bool free = prompter->othersCouldWrite;
    platform::setPrompter(std::move(previous));

    QVERIFY2(out.saved, qPrintable(out.error));
    // A missing approver does not undo the save: saved is true, and the row below stands at
    // revision 4 and unapproved.
    QVERIFY(!out.approversFound);
    QCOMPARE(told, QStringList{QStringLiteral("This process does not have any ownership records with Approval status.  "
                                              "You need to add at least one owner with Approval rights before it can be saved.")});
    QVERIFY(free);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Revision] || '|' || [Approved] FROM [Quality Procedures] WHERE [ID] = 7")),
             QStringLiteral("4|0"));
    QVERIFY(!publish::RepublishFlags.RepublishDocuments);
    QVERIFY(publish::RepublishFlags.ChangedProcesses.contains(7));
}

void TestProcesses::previewRowTakesTheTypedValues()
{
    const qint32 id = approvedProcess();
    dba::QualityProceduresRecord stored;
    stored.ID = id;
    QVERIFY(dba::GetQualityProcedures(stored));
    const QDateTime now(QDate(2026, 4, 1), QTime(12, 0));
    // Unlike a save, the preview only builds a row in memory; the last check shows the stored
    // title unchanged.
    const auto row = PreviewRow(stored, edits(), now);
    QCOMPARE(row.Title, QStringLiteral("Purchasing of O'Neill parts"));
    QCOMPARE(int(row.Revision), 9); // the preview shows the typed revision
    QCOMPARE(int(row.AuditFrequency), 4);
    QCOMPARE(row.DateChanged, now);
    QVERIFY(row.Approved);                  // kept from the stored row
    QCOMPARE(row.Label, QString());         // kept: the label box is not previewed
    // The typed creation date of 2 March 2025 is not taken over; the stored value stays.
    QCOMPARE(row.CreationDate, stored.CreationDate);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Title] FROM [Quality Procedures] WHERE [ID] = 7")),
             QStringLiteral("Purchasing"));
}

void TestProcesses::categoriesAreFiledOnce()
{
    const qint32 id = approvedProcess();
    db_->exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key]) VALUES ('A1', 'Sales', '')"));
    QCOMPARE(AddProcessCategory(id, QStringLiteral("A1")), CategoryDrop::Added);
    // The key is compared without regard to case, so "a1" finds the category already filed as "A1"
    // and adds no second row.
    QCOMPARE(AddProcessCategory(id, QStringLiteral("a1")), CategoryDrop::AlreadyThere);
    const auto cats = ProcessCategories(id);
    QCOMPARE(cats.size(), std::size_t(1));
    QCOMPARE(cats[0].Description, QStringLiteral("Sales"));
    // Removing takes away the process's link; the list is empty afterwards.
    RemoveProcessCategory(id, QStringLiteral("A1"));
    QVERIFY(ProcessCategories(id).empty());
}

// Runs with a core application only, without a window system, so nothing in these tests may create
// a widget.
QTEST_GUILESS_MAIN(TestProcesses)
#include "tst_processes.moc"
