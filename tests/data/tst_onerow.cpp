// A save changes the one row it edited, by that row's own key, and only the
// columns it changed; a row gone meanwhile, or a key that names several,
// writes nothing and is told once. A write the database refuses (a full
// disk, a database that may not be written or was moved away, another
// program writing or reading) is told in the user's words.
#include "audits/audits.h"
#include "audits/schedule.h"
#include "changes/approval.h"
#include "changes/changecontrol.h"
#include "changes/updatelog.h"
#include "data/checklist.h"
#include "data/changecontrol.h"
#include "data/dba.h"
#include "data/transaction.h"
#include "mail/queue.h"
#include "meetings/meetings.h"
#include "platform/prompter.h"
#include "quality/documents.h"
#include "quality/flowtab.h"
#include "quality/links.h"
#include "users/rights.h"
#include "users/usermanagement.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <functional>

using namespace dba;

namespace {

// Two rows of one user on one process, told apart by their scope only.
std::pair<qint32, qint32> twinOwners()
{
    qint32 ids[2] = {0, 0};
    int n = 0;
    for (const char* scope : {"the customer's order", "the supplier's certificate"}) {
        OwnershipRecord o;
        o.ProcedureID = 5;
        o.User = QStringLiteral("ADMIN");
        o.Type = QStringLiteral("P");
        o.Scope = QLatin1String(scope);
        o.ApprovesChanges = n == 0;
        o.ChangesApproved = n == 0;
        o.TrainingNeed = n == 0;
        o.TrainingGroup = n == 0 ? 18 : 0;
        ids[n++] = InsertOwnership(o, true);
    }
    return {ids[0], ids[1]};
}

QString owners(const testsupport::TemplateCopy& db)
{
    return db.scalar(QStringLiteral(
        "SELECT group_concat([ID] || ':' || [Scope] || '/' || [Approves Changes] || [Changes Approved] || "
        "[Training Need] || [Trained] || '/' || [TrainingGroup], ' ') FROM (SELECT * FROM [Ownership] ORDER BY [ID])"));
}

// A second connection to the database, as another program has it.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path) : name_(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
    }
    ~OtherProgram()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(name_));
        const bool ok = q.exec(sql);
        while (q.next()) {
        }
        return ok;
    }

private:
    QString name_;
};

// Every row of the table up to [ID] 902 as text, in [ID] order; the cells
// named in `changed` ("901.Column") shown as "*".
QString snapshot(const testsupport::TemplateCopy& db, const QString& table, const QStringList& changed)
{
    const QStringList columns =
        db.scalar(QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info('%1')").arg(table))
            .split(QLatin1Char('|'));
    QStringList cells;
    for (const QString& column : columns) {
        QStringList ids;
        for (const QString& cell : changed)
            if (cell.section(QLatin1Char('.'), 1) == column)
                ids << cell.section(QLatin1Char('.'), 0, 0);
        const QString value = QStringLiteral("quote([%1])").arg(column);
        cells << (ids.isEmpty() ? value
                                : QStringLiteral("CASE WHEN [ID] IN (%1) THEN '*' ELSE %2 END").arg(ids.join(QLatin1Char(',')), value));
    }
    return db.scalar(QStringLiteral("SELECT group_concat(r, char(10)) FROM (SELECT %1 AS r FROM [%2] WHERE [ID] <= 902 "
                                    "ORDER BY [ID])")
                         .arg(cells.join(QStringLiteral(" || ',' || ")), table));
}

// One save of the program, on row 901 of its table; 902 is its twin: the
// same user (or the same login in other case) on the same item. A column
// the save does not show holds NULL in 901, which a write of the whole
// record would turn into an empty text. A save that cannot tell its row
// from the twin (a key that is no whole number or is shared, a login equal
// to another but for case) is refused: it writes nothing, and its one box
// holds `told`.
struct SaveCase {
    const char* name;
    QString table;
    QString fixture;
    QStringList changed;
    std::function<bool()> save;
    QString told = {};
};

bool saveResult(qint32 auditId)
{
    vrn_audits::CompletionEntries e;
    e.auditId = auditId;
    e.processId = 5;
    e.auditor = QStringLiteral("ADMIN");
    e.lines = {{1, 4.0f, true}};
    return vrn_audits::SaveCompletion(e);
}

QString owners(const QString& approved, const QString& trained)
{
    return QStringLiteral("INSERT INTO [Ownership] ([ID], [Procedure ID], [User], [Type], [Scope], [Approves Changes], "
                          "[Changes Approved], [Training Need], [Trained], [TrainingGroup]) VALUES "
                          "(900, 5, 'jo', 'P', '', 1, 0, 0, 0, 0), "
                          "(901, 5, 'ADMIN', 'P', NULL, 1, %1, 1, %2, 18), "
                          "(902, 5, 'admin', 'P', 'the supplier''s certificate', 1, %1, 1, %2, 0)")
        .arg(approved, trained);
}

bool resetApprovers()
{
    try {
        return vrn_changes::ResetApprovers(5, 1) == 3;
    } catch (const platform::DbError&) {
        return false;
    }
}

bool appendSummary()
{
    vrn_changes::ChangeSummary summary;
    summary.revision = 2;
    summary.itemId = 5;
    summary.processFlag = 1;
    summary.updatesId = 901;
    summary.details = QStringLiteral("Checked again ");
    try {
        vrn_changes::WriteChangeSummary(summary, Now());
        return true;
    } catch (const platform::DbError&) {
        return false;
    }
}

bool storeLink()
{
    LinksRecord stored;
    if (!GetLinks(stored, QStringLiteral("[ID]=901")))
        return false;
    LinksRecord edited = stored;
    edited.RelatedID = 7;
    return vrn_quality::StoreLink(stored, edited);
}

bool addBranch()
{
    const vrn_quality::FlowBranchOutcome out = vrn_quality::AddBranchInstruction(
        901, vrn_quality::BranchYes, 5,
        [](const FlowChartRecord& row, const vrn_quality::FlowItemSave& save) {
            FlowChartRecord typed = row;
            typed.Text = QStringLiteral("Check the order");
            save(typed);
            return typed;
        });
    return out.newId > 902;
}

const std::vector<SaveCase>& saveCases()
{
    const QString actions = QStringLiteral(
        "INSERT INTO [Actions] ([ID], [Agenda ID], [Person Actioned], [Action Details], [Outcome]) VALUES "
        "(901, 4, 'ADMIN', NULL, NULL), (902, 4, 'admin', 'Call them', '')");
    const QString audits = QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date], [Observations]) "
                                          "VALUES (901, 5, 'ADMIN', '2026-03-01 00:00:00', NULL), "
                                          "(902, 5, 'admin', '2026-03-01 00:00:00', '')");
    const QString updates = QStringLiteral(
        "INSERT INTO [Updates] ([ID], [Type], [QP ID], [Revision], [File Title], [Details]) VALUES "
        "(901, 'P', 5, 2, NULL, 'First '), (902, 'P', 5, 2, '', 'Twin ')");
    const QString results = QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor]) VALUES (901, 5, 'ADMIN'), (902, 5, 'ADMIN');"
        "INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [Measurement], [ID]) VALUES ");
    static const std::vector<SaveCase> cases{
        {"approvals reset", QStringLiteral("Ownership"), owners(QStringLiteral("1"), QStringLiteral("0")),
         {QStringLiteral("901.Changes Approved"), QStringLiteral("902.Changes Approved")}, resetApprovers},
        {"approval recorded", QStringLiteral("Ownership"), owners(QStringLiteral("0"), QStringLiteral("0")),
         {QStringLiteral("901.Changes Approved"), QStringLiteral("902.Changes Approved")},
         [] {
             OwnershipRecord me;
             me.User = QStringLiteral("ADMIN");
             return vrn_changes::Process_ApproveChanges(me, 5) == vrn_changes::ApprovalOutcome::Recorded;
         }},
        {"training completed", QStringLiteral("Ownership"), owners(QStringLiteral("0"), QStringLiteral("0")),
         {QStringLiteral("901.Trained")}, [] { return vrn_changes::CompleteTraining(901); }},
        {"owners' training reset", QStringLiteral("Ownership"), owners(QStringLiteral("0"), QStringLiteral("1")),
         {QStringLiteral("901.Trained"), QStringLiteral("902.Trained")},
         [] { return vrn_changes::ResetOwnerTraining(5, 1); }},
        {"link re-pointed", QStringLiteral("Links"),
         QStringLiteral("INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], [Path], [Source Type]) VALUES "
                        "(901, 5, 'P', 6, NULL, 'P'), (902, 5, 'P', 6, '', 'P')"),
         {QStringLiteral("901.Related ID")}, storeLink},
        {"agenda item", QStringLiteral("Agenda"),
         QStringLiteral("INSERT INTO [Agenda] ([ID], [Meeting ID], [UserID], [Title]) VALUES "
                        "(901, 3, NULL, 'Budget'), (902, 3, '', 'Budget')"),
         {QStringLiteral("901.Title"), QStringLiteral("901.Contributor")},
         [] { return vrn_meetings::SaveAgendaItem(901, QStringLiteral("Budget 2027"), QStringLiteral("jo"), QString()); }},
        {"attendee", QStringLiteral("Attendees"),
         QStringLiteral("INSERT INTO [Attendees] ([ID], [Meeting ID], [UserID], [Name]) VALUES "
                        "(901, 3, NULL, 'ADMIN'), (902, 3, '', 'admin')"),
         {QStringLiteral("901.Attended")},
         [] {
             vrn_meetings::AttendeeEntries e;
             e.name = QStringLiteral("ADMIN");
             e.attended = true;
             bool saved = false;
             vrn_meetings::SaveAttendee(901, 3, e, &saved);
             return saved;
         }},
        {"action", QStringLiteral("Actions"), actions,
         {QStringLiteral("901.Action Details"), QStringLiteral("901.ActionType")},
         [] {
             return vrn_meetings::SaveAction(901, QStringLiteral("Call the supplier"), QStringLiteral("ADMIN"),
                                             QDateTime(), 2);
         }},
        {"action completed", QStringLiteral("Actions"), actions,
         {QStringLiteral("901.Complete"), QStringLiteral("901.Outcome"), QStringLiteral("901.Closed")},
         [] { return vrn_meetings::CompleteActionRow(901, MakeDateTime(2026, 5, 4), QStringLiteral("Done")); }},
        {"flow chart branch", QStringLiteral("Flow Chart"),
         QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [Start], [Note]) VALUES "
                        "(901, 5, 'Take the order', 1, NULL), (902, 5, 'Take the order', 0, '')"),
         {QStringLiteral("901.YesRef")}, addBranch},
        {"flow chart start kept", QStringLiteral("Flow Chart"),
         QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [Start], [Note]) VALUES "
                        "(901, 5, 'Take the order', 1, ''), (902, 5, 'Take the order', 1, NULL)"),
         {QStringLiteral("902.Start")},
         [] { return vrn_quality::ReadFlowChartRows(5, nullptr).size() == 2; }},
        {"audit moved", QStringLiteral("Audit"), audits, {QStringLiteral("901.Audit Date")},
         [] { return vrn_audits::MoveScheduledAudit(901, 1) == vrn_audits::ScheduleChange::Done; }},
        {"auditor set", QStringLiteral("Audit"), audits, {QStringLiteral("901.Auditor")},
         [] { return vrn_audits::SetScheduledAuditor(901, QStringLiteral("jo")) == vrn_audits::ScheduleChange::Done; }},
        {"amendment log entry", QStringLiteral("Updates"), updates,
         {QStringLiteral("901.Revision"), QStringLiteral("901.Details")},
         [] { return vrn_changes::SaveUpdateLogEntry(901, QStringLiteral("3"), QStringLiteral("Corrected")); }},
        {"change summary", QStringLiteral("Updates"), updates, {QStringLiteral("901.Details")}, appendSummary},
        {"e-mail address asked", QStringLiteral("User"),
         QStringLiteral("INSERT INTO [User] ([ID], [Name], [Full Name], [Title]) VALUES "
                        "(901, 'bob', 'Bob', NULL), (902, 'BOB', 'Bob Two', '')"),
         {QStringLiteral("901.Email Address")},
         [] { return vrn_mail::GetEmailAddress(QStringLiteral("bob")) == QLatin1String("bob@example.com"); }},
        {"document page name fixed", QStringLiteral("Documents"),
         QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Changes]) VALUES "
                        "(901, 'Order form', 'order form.html', NULL), (902, 'Order form', 'order form.html', '')"),
         {QStringLiteral("901.FileName")},
         [] { return vrn_quality::StoreFixedFileName(901, QStringLiteral("order_form.html")); }},
        {"notice sent", QStringLiteral("Notification Log"),
         QStringLiteral("INSERT INTO [Notification Log] ([ID], [Recipient], [Msg], [Attempts], [Attachment]) VALUES "
                        "(901, 'ADMIN', 'Audit due', 1, NULL), (902, 'admin', 'Audit due', 1, '')"),
         {QStringLiteral("901.Attempts"), QStringLiteral("901.Success")},
         [] {
             NotificationLogRecord row;
             if (!GetNotificationLog(row, QStringLiteral("[ID]=901")))
                 return false;
             NotificationLogRecord sent = row;
             sent.Attempts = 2;
             sent.Success = true;
             return vrn_mail::WriteBack(row, sent);
         }},
        {"audit result whose key is a fraction", QStringLiteral("Check List Completion"),
         results + QStringLiteral("(901, 1, 1, 2.5), (902, 1, 1, 2)"), {}, [] { return saveResult(901); },
         QStringLiteral("Type mismatch: the value '2.5' of column [ID] is not a whole number. (table [Check List "
                        "Completion], row with [Audit ID] 901) Nothing is written to this row until its key is "
                        "mended.")},
        {"audit result whose key is shared", QStringLiteral("Check List Completion"),
         results + QStringLiteral("(901, 1, 1, 7), (902, 1, 1, 7)"), {}, [] { return saveResult(901); },
         QString(RowsShareKeyText).arg(QStringLiteral("2"), QStringLiteral("Check List Completion"),
                                       QStringLiteral("[ID] = 7"))},
        {"login renamed, its case twin there", QStringLiteral("Ownership"),
         QStringLiteral("INSERT INTO [User] ([ID], [Name]) VALUES (901, 'bob'), (902, 'BOB');"
                        "INSERT INTO [Ownership] ([ID], [Procedure ID], [User], [Type]) VALUES "
                        "(901, 5, 'bob', 'P'), (902, 5, 'BOB', 'P')"),
         {},
         [] {
             UserRecord stored;
             stored.ID = 902;
             if (!GetUser(stored))
                 return true;
             UserRecord renamed = stored;
             renamed.Name = QStringLiteral("carl");
             return vrn_users::StoreUser(stored, renamed);
         },
         QStringLiteral("The login BOB cannot be renamed: the login bob is the same but for letter case")},
    };
    return cases;
}

} // namespace

class TestOneRow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void updateAndDeleteTouchTheOneRow();
    void aRowGoneFailsTheWholeSave();
    void checkListResultsAreNumbered();
    void savesChangeOnlyTheirRow_data();
    void savesChangeOnlyTheirRow();
    void refusedWritesAreToldInTheUsersWords_data();
    void refusedWritesAreToldInTheUsersWords();
};

void TestOneRow::updateAndDeleteTouchTheOneRow()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const auto [first, second] = twinOwners();

    // The second row's approval reset: its scope, training and group stay,
    // and the first row is not touched.
    OwnershipRecord stored;
    stored.ID = second;
    QVERIFY(GetOwnership(stored));
    OwnershipRecord edited = stored;
    edited.NotifiedofChanges = true;
    edited.Scope = QStringLiteral("certificates");
    testsupport::StatementLog log;
    QCOMPARE(UpdateChanged(OwnershipTable(), stored, edited), 1);
    QCOMPARE(log.statements(), QStringList{QStringLiteral("UPDATE [Ownership] SET [Scope] = 'certificates', "
                                                          "[Notified of Changes] = True WHERE [ID] = %1")
                                               .arg(second)});
    QCOMPARE(owners(db), QStringLiteral("%1:the customer's order/1110/18 %2:certificates/0000/0").arg(first).arg(second));

    // Nothing changed: nothing written.
    log.clear();
    QCOMPARE(UpdateChanged(OwnershipTable(), edited, edited), 1);
    QVERIFY(log.statements().isEmpty());

    // The one row deleted; deleted again, it is told as gone.
    QCOMPARE(DeleteOne(OwnershipTable(), second), 1);
    QCOMPARE(owners(db), QStringLiteral("%1:the customer's order/1110/18").arg(first));
    QVERIFY(prompter->messages().isEmpty());
    QCOMPARE(DeleteOne(OwnershipTable(), second), 0);
    QCOMPARE(prompter->messages(), QStringList{QString(RowGoneText)});

    // A key that names several rows writes none of them.
    prompter->clear();
    CheckListCompletionRecord a;
    a.AuditID = 3;
    a.CheckListID = 4;
    QVERIFY(InsertCheckListCompletion(a));
    QVERIFY(InsertCheckListCompletion(a));
    CheckListCompletionRecord b = a;
    b.OK = true;
    QCOMPARE(UpdateChanged(CheckListCompletionTable(), a, b), 0);
    QCOMPARE(prompter->messages(),
             QStringList{QString(RowsShareKeyText)
                             .arg(QStringLiteral("2"), QStringLiteral("Check List Completion"),
                                  QStringLiteral("[Audit ID] = 3 AND [Check List ID] = 4"))});
    QCOMPARE(db.scalar(QStringLiteral("SELECT SUM([OK]) FROM [Check List Completion]")), QStringLiteral("0"));
}

void TestOneRow::aRowGoneFailsTheWholeSave()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const auto [first, second] = twinOwners();
    OwnershipRecord stored;
    stored.ID = second;
    QVERIFY(GetOwnership(stored));
    db.exec(QStringLiteral("DELETE FROM [Ownership] WHERE [ID] = %1").arg(second));
    const QString before = owners(db);

    // A save that writes the first row, then meets the second gone: nothing
    // of it stays, and the user sees one box, which says why.
    const bool saved = SaveInOneTransaction(QStringLiteral("The owners could not be saved."),
                                            [&](platform::Connection&, const Written& written) {
        OwnershipRecord one;
        one.ID = first;
        QVERIFY(GetOwnership(one));
        OwnershipRecord changed = one;
        changed.Scope = QStringLiteral("changed");
        written(UpdateChanged(OwnershipTable(), one, changed));
        OwnershipRecord gone = stored;
        gone.Scope = QStringLiteral("changed too");
        written(UpdateChanged(OwnershipTable(), stored, gone));
    });
    QVERIFY(!saved);
    QCOMPARE(prompter->messages(), QStringList{QString(RowGoneText)});
    QCOMPARE(owners(db), before);
}

void TestOneRow::checkListResultsAreNumbered()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    // An older database's rows: all 0, twins among them, and one numbered.
    db.exec(QStringLiteral("INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [ID]) VALUES "
                           "(1, 1, 0), (1, 2, 0), (1, 2, 0), (2, 1, 7), (2, 2, NULL)"));
    NumberCheckListCompletion();
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT [ID]) || '/' || MIN([ID]) FROM [Check List Completion]")),
             QStringLiteral("5/7"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [ID] FROM [Check List Completion] WHERE [Audit ID] = 2 "
                                      "AND [Check List ID] = 1")),
             QStringLiteral("7"));

    // A new row takes the next number; an update goes by it, and a twin
    // keeps what it held.
    const int highest = db.scalar(QStringLiteral("SELECT MAX([ID]) FROM [Check List Completion]")).toInt();
    CheckListCompletionRecord r;
    r.AuditID = 3;
    r.CheckListID = 9;
    QVERIFY(AddCheckListCompletion(r));
    QCOMPARE(r.ID, highest + 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT [ID] FROM [Check List Completion] WHERE [Audit ID] = 3")),
             QString::number(highest + 1));
    CheckListCompletionRecord twin;
    QVERIFY(GetCheckListCompletion(twin, QStringLiteral("[Audit ID]=1 AND [Check List ID]=2 ORDER BY [ID]")));
    CheckListCompletionRecord done = twin;
    done.OK = true;
    done.Measurement = 4.5f;
    QCOMPARE(UpdateChanged(CheckListCompletionTable(), twin, done), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat([OK] || '=' || [Measurement], ' ') FROM "
                                      "(SELECT * FROM [Check List Completion] WHERE [Audit ID] = 1 "
                                      "AND [Check List ID] = 2 ORDER BY [ID])")),
             QStringLiteral("1=4.5 0=0.0"));
    QVERIFY(prompter->messages().isEmpty());
}

void TestOneRow::savesChangeOnlyTheirRow_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < saveCases().size(); ++i)
        QTest::newRow(saveCases()[i].name) << int(i);
}

void TestOneRow::savesChangeOnlyTheirRow()
{
    QFETCH(int, index);
    const SaveCase& c = saveCases()[std::size_t(index)];
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    prompter->inputs.push_back(QStringLiteral("bob@example.com"));
    vrn_users::AccessFlags.eScheduledAudits = true;
    vrn_users::AccessFlags.eAuditor = true;
    vrn_users::AccessFlags.uUserManagement = true;
    for (const QString& statement : c.fixture.split(QLatin1Char(';')))
        db.exec(statement);
    const QString kept = snapshot(db, c.table, c.changed);
    const QString whole = snapshot(db, c.table, {});

    if (!c.told.isEmpty()) {
        QVERIFY(!c.save());
        QCOMPARE(prompter->messages().size(), 1);
        QVERIFY2(prompter->messages().front().contains(c.told), qPrintable(prompter->messages().front()));
        QCOMPARE(snapshot(db, c.table, {}), whole);
        return;
    }
    QVERIFY(c.save());
    // It wrote what it was for, and nothing else: no cell of the twin or of
    // any other row, and no column of its own row that it did not change.
    QVERIFY(snapshot(db, c.table, {}) != whole);
    QCOMPARE(snapshot(db, c.table, c.changed), kept);
}

void TestOneRow::refusedWritesAreToldInTheUsersWords_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told"); // the start of the one box
    QTest::newRow("full disk") << "full" << "The disk that holds the database is full, so nothing was saved. "
                                            "What you entered is still there";
    QTest::newRow("read-only") << "readonly" << "The database cannot be written (it is read-only, or you may not "
                                                "change it), so nothing was saved. What you entered is still there";
    QTest::newRow("moved away") << "moved" << "The database file ";
    QTest::newRow("another program writing") << "writer" << QString(AnotherUserIsWriting);
    QTest::newRow("another program reading") << "reader" << QString(AnotherUserIsWriting);
}

void TestOneRow::refusedWritesAreToldInTheUsersWords()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const auto [first, second] = twinOwners();
    Q_UNUSED(second);
    OwnershipRecord stored;
    stored.ID = first;
    QVERIFY(GetOwnership(stored));
    OwnershipRecord edited = stored;
    // Larger than the pages a full database has left.
    edited.Scope = QString(20000, QLatin1Char('x'));

    std::unique_ptr<OtherProgram> other;
    if (fault == QLatin1String("full")) {
        const QString pages = db.scalar(QStringLiteral("PRAGMA page_count"));
        DBAConnection->Execute(QStringLiteral("PRAGMA max_page_count = ") + pages);
    } else if (fault == QLatin1String("readonly")) {
        DBAConnection->Execute(QStringLiteral("PRAGMA query_only = 1"));
    } else if (fault == QLatin1String("moved")) {
        QVERIFY(QFile::rename(db.path(), db.path() + QStringLiteral(".moved")));
    } else {
        other = std::make_unique<OtherProgram>(db.path());
        QVERIFY(other->exec(QStringLiteral("BEGIN")));
        QVERIFY(other->exec(fault == QLatin1String("writer")
                                ? QStringLiteral("UPDATE [Ownership] SET [Scope] = [Scope]")
                                : QStringLiteral("SELECT * FROM [Ownership]")));
    }
    const bool saved = SaveInOneTransaction(QStringLiteral("The owner could not be saved."),
                                            [&](platform::Connection&, const Written& written) {
        written(UpdateChanged(OwnershipTable(), stored, edited));
    });
    QVERIFY(!saved);
    QCOMPARE(prompter->messages().size(), 1);
    QVERIFY2(prompter->messages().first().startsWith(told), qPrintable(prompter->messages().first()));
    if (fault == QLatin1String("moved"))
        QVERIFY(prompter->messages().first().contains(QStringLiteral("was moved, renamed or deleted")));
    other.reset();
    if (fault == QLatin1String("moved"))
        QVERIFY(QFile::rename(db.path() + QStringLiteral(".moved"), db.path()));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Scope] FROM [Ownership] WHERE [ID] = %1").arg(first)),
             QStringLiteral("the customer's order"));
}

QTEST_GUILESS_MAIN(TestOneRow)
#include "tst_onerow.moc"
