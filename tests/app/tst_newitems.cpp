// Cancelling a new item. Its row is made at Add, so while its window is open
// another user can save into it or make rows that name it: the cancel then
// keeps it and says so. Otherwise the item goes with every row that names
// it, in one transaction.
#include "audits/audits.h"
#include "data/newitem.h"
#include "data/records.h"
#include "data/references.h"
#include "meetings/meetings.h"
#include "platform/prompter.h"
#include "quality/documents.h"
#include "quality/forms.h"
#include "quality/processes.h"
#include "quality/purposes.h"
#include "testsupport.h"

#include <QTest>

#include <functional>

namespace {

// A new item as its window holds it: the row and the rows made with it
// (all by this program's login, ADMIN), what the window keeps as shown, and
// its cancel. %1 is the item's [ID]; 900 is a meeting and an audit.
struct NewItemCase {
    // Becomes the name of the data row, with a suffix in the test about another user's work.
    const char* name;
    QString table;
    // Statements separated by semicolons. The test's exec splits at each one, so no value inside
    // them may contain a semicolon.
    QString made;
    // Has to be called after the item is made and before the other user writes, so that it keeps
    // the state the window showed.
    std::function<dba::ShownRow(qint32)> keep;
    // Returns true both when the item was removed and when it was kept for the other user's sake;
    // only the message tells the two apart.
    std::function<bool(qint32)> cancel;
    // Some of these put BOB into [UserID] and others leave ADMIN there, so the cancel cannot rely
    // on the login in the row to notice the save.
    QString theirSave; // another user's save into the item's own row
    QString theirRow;  // another user's row that names the item; none when empty
};

// Builds the keep function for one record type. It takes the function that returns the table, not
// the table itself, so the table is fetched only when a test calls keep.
template <class R>
std::function<dba::ShownRow(qint32)> kept(const dba::Table<R>& (*table)())
{
    return [table](qint32 id) {
        R row{};
        row.ID = id;
        // A row that cannot be read gives a default ShownRow; the tests check shown.kept() before
        // they go on.
        if (!dba::Get(table(), row, QString()))
            return dba::ShownRow();
        return dba::KeepShown(table(), row);
    };
}

// Binds the name and the table, so that reports can be cancelled through the same one-argument
// call as the other items.
bool removeReport(qint32 id)
{
    return dba::RemoveNewItem(QStringLiteral("The new report"), dba::SQLReportsTable(), id);
}

// Built once and returned by reference. Test data carries only an index into this list, and the
// test function looks the case up again by it.
const std::vector<NewItemCase>& cases()
{
    // Rows name an item both as source and as target: process 901 gets a link from 901 to 5 and
    // one from 5 to 901, and a cancel has to find both. Numbers repeat between tables, so the type
    // letter belongs to the reference: 'P' for a process, 'D' for a document, 'R' for a form, 'S'
    // for a purpose. Likewise [Audit] is 0 in the action made for an agenda item and 1 in the one
    // for an audit issue.
    static const std::vector<NewItemCase> all{
        {"process", QStringLiteral("Quality Procedures"),
         QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [UserID], [Title]) VALUES (%1, 'ADMIN', '');"
                        "INSERT INTO [Ownership] ([UserID], [Procedure ID], [Type], [User]) VALUES ('ADMIN', %1, "
                        "'P', 'ADMIN');"
                        "INSERT INTO [Links] ([UserID], [Procedure ID], [Source Type], [Type], [Related ID]) VALUES "
                        "('ADMIN', %1, 'P', 'P', 5), ('ADMIN', 5, 'P', 'P', %1);"
                        "INSERT INTO [Flow Chart] ([UserID], [Procedure ID], [Text]) VALUES ('ADMIN', %1, 'Start');"
                        "INSERT INTO [Audit Checklist] ([UserID], [Procedure ID], [AuditText]) VALUES ('ADMIN', %1, "
                        "'Signed');"
                        "INSERT INTO [Updates] ([UserID], [Type], [QP ID], [Details]) VALUES ('ADMIN', 'P', %1, "
                        "'a1')"),
         kept<dba::QualityProceduresRecord>(&dba::QualityProceduresTable), vrn_quality::DeleteNewProcess,
         QStringLiteral("UPDATE [Quality Procedures] SET [Scope] = 'theirs' WHERE [ID] = %1"),
         QStringLiteral("INSERT INTO [Links] ([UserID], [Procedure ID], [Source Type], [Type], [Related ID]) VALUES "
                        "('BOB', 4, 'P', 'P', %1)")},
        {"document", QStringLiteral("Documents"),
         QStringLiteral("INSERT INTO [Documents] ([ID], [UserID]) VALUES (%1, 'ADMIN');"
                        "INSERT INTO [Ownership] ([UserID], [Procedure ID], [Type], [User]) VALUES ('ADMIN', %1, "
                        "'D', 'ADMIN');"
                        "INSERT INTO [Links] ([UserID], [Procedure ID], [Source Type], [Type], [Related ID]) VALUES "
                        "('ADMIN', %1, 'D', 'P', 5), ('ADMIN', 5, 'P', 'D', %1)"),
         kept<dba::DocumentsRecord>(&dba::DocumentsTable), vrn_quality::DeleteNewDocument,
         QStringLiteral("UPDATE [Documents] SET [Details] = 'their body', [UserID] = 'BOB' WHERE [ID] = %1"),
         QStringLiteral("INSERT INTO [Updates] ([UserID], [Type], [QP ID], [Details]) VALUES ('BOB', 'D', %1, "
                        "'eve-doc3')")},
        {"form", QStringLiteral("Forms"),
         QStringLiteral("INSERT INTO [Forms] ([ID], [UserID]) VALUES (%1, 'ADMIN');"
                        "INSERT INTO [Links] ([UserID], [Procedure ID], [Source Type], [Type], [Related ID]) VALUES "
                        "('ADMIN', 5, 'P', 'R', %1)"),
         kept<dba::FormsRecord>(&dba::FormsTable), vrn_quality::RemoveNewForm,
         QStringLiteral("UPDATE [Forms] SET [Description] = 'theirs' WHERE [ID] = %1"),
         QStringLiteral("INSERT INTO [Ownership] ([UserID], [Procedure ID], [Type], [User]) VALUES ('BOB', %1, 'R', "
                        "'BOB')")},
        {"purpose", QStringLiteral("Purpose"),
         QStringLiteral("INSERT INTO [Purpose] ([ID], [UserID]) VALUES (%1, 'ADMIN');"
                        "INSERT INTO [Purpose Item] ([ID], [UserID], [PurposeID], [Clause]) VALUES (%1, 'ADMIN', %1, "
                        "'4.1');"
                        "INSERT INTO [Links] ([UserID], [Procedure ID], [Source Type], [Type], [Related ID]) VALUES "
                        "('ADMIN', 5, 'P', 'S', %1)"),
         kept<dba::PurposeRecord>(&dba::PurposeTable), vrn_quality::RemoveNewPurpose,
         QStringLiteral("UPDATE [Purpose] SET [Title] = 'theirs' WHERE [ID] = %1"),
         QStringLiteral("INSERT INTO [Links] ([UserID], [Procedure ID], [Source Type], [Type], [Related ID]) VALUES "
                        "('BOB', 4, 'P', 'S', %1)")},
        {"SQL report", QStringLiteral("SQLReports"),
         QStringLiteral("INSERT INTO [SQLReports] ([ID], [UserID]) VALUES (%1, 'ADMIN')"),
         kept<dba::SQLReportsRecord>(&dba::SQLReportsTable), removeReport,
         QStringLiteral("UPDATE [SQLReports] SET [Description] = 'Open actions', [SQL] = 'SELECT 1' WHERE [ID] = %1"),
         QString()},
        {"agenda item", QStringLiteral("Agenda"),
         QStringLiteral("INSERT INTO [Agenda] ([ID], [UserID], [Meeting ID]) VALUES (%1, 'ADMIN', 900);"
                        "INSERT INTO [Actions] ([UserID], [Agenda ID], [Audit]) VALUES ('ADMIN', %1, 0)"),
         kept<dba::AgendaRecord>(&dba::AgendaTable), vrn_meetings::RemoveNewAgendaItem,
         QStringLiteral("UPDATE [Agenda] SET [Title] = 'Budget', [UserID] = 'BOB' WHERE [ID] = %1"),
         QStringLiteral("INSERT INTO [Actions] ([UserID], [Agenda ID], [Audit]) VALUES ('BOB', %1, 0)")},
        {"attendee", QStringLiteral("Attendees"),
         QStringLiteral("INSERT INTO [Attendees] ([ID], [UserID], [Meeting ID]) VALUES (%1, 'ADMIN', 900)"),
         kept<dba::AttendeesRecord>(&dba::AttendeesTable), vrn_meetings::RemoveNewAttendee,
         QStringLiteral("UPDATE [Attendees] SET [Name] = 'BOB' WHERE [ID] = %1"), QString()},
        {"action", QStringLiteral("Actions"),
         QStringLiteral("INSERT INTO [Actions] ([ID], [UserID], [Agenda ID]) VALUES (%1, 'ADMIN', 900)"),
         kept<dba::ActionsRecord>(&dba::ActionsTable), vrn_meetings::RemoveNewAction,
         QStringLiteral("UPDATE [Actions] SET [Action Details] = 'Call them' WHERE [ID] = %1"), QString()},
        {"audit issue", QStringLiteral("Audit Issues"),
         QStringLiteral("INSERT INTO [Audit Issues] ([ID], [UserID], [Audit ID]) VALUES (%1, 'ADMIN', 900);"
                        "INSERT INTO [Actions] ([UserID], [Agenda ID], [Audit], [Audit Issue ID]) VALUES ('ADMIN', "
                        "900, 1, %1)"),
         kept<dba::AuditIssuesRecord>(&dba::AuditIssuesTable), vrn_audits::RemoveNewAuditIssue,
         QStringLiteral("UPDATE [Audit Issues] SET [Details] = 'Late' WHERE [ID] = %1"),
         QStringLiteral("INSERT INTO [Actions] ([UserID], [Agenda ID], [Audit], [Audit Issue ID]) VALUES ('BOB', 900, "
                        "1, %1)")},
    };
    return all;
}

// Every table the new items and their rows are in.
const QStringList& tables()
{
    // everything() reads only these tables. A new case that writes to another table has to add it
    // here, or rows left there go unseen. Training gets no row from the cases; it is here to show
    // that a cancel leaves it alone.
    static const QStringList names{
        QStringLiteral("Quality Procedures"), QStringLiteral("Documents"),    QStringLiteral("Forms"),
        QStringLiteral("Purpose"),            QStringLiteral("Purpose Item"), QStringLiteral("SQLReports"),
        QStringLiteral("Agenda"),             QStringLiteral("Attendees"),    QStringLiteral("Actions"),
        QStringLiteral("Audit Issues"),       QStringLiteral("Ownership"),    QStringLiteral("Links"),
        QStringLiteral("Flow Chart"),         QStringLiteral("Audit Checklist"), QStringLiteral("Updates"),
        QStringLiteral("Training")};
    return names;
}

} // namespace

// Each data row runs through the same steps: init makes a fresh database with the parents numbered
// 900, the test makes item 901 and keeps it as shown, and the cancel is judged by comparing the
// text of everything() before and after.
class TestNewItems : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init();
    // Runs after a failed row too, so a copy never stays open into the next one.
    void cleanup() { db_.reset(); }
    void cancelRemovesAllThatNamesIt_data() { items(); }
    void cancelRemovesAllThatNamesIt();
    void cancelKeepsAnotherUsersWork_data();
    void cancelKeepsAnotherUsersWork();

private:
    // Shared by tests that need one row per case. Only the index is passed, because a NewItemCase
    // holds functions and is no type for a test column.
    static void items()
    {
        QTest::addColumn<int>("item");
        for (std::size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << int(i);
    }
    // Runs the statements one by one, in the order written. Empty parts are skipped, so a
    // semicolon at the end does no harm. The item's number has to be filled in before the call.
    void exec(const QString& sql) const
    {
        for (const QString& s : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            db_->exec(s);
    }
    // Every row of every table above, as stored.
    QString everything() const
    {
        // Each row appears as its [ID] and [UserID], for example 901/'ADMIN'. quote() keeps NULL
        // apart from the text 'NULL', and the inner ORDER BY gives the rows a fixed sequence, so
        // two texts can be compared directly. The table name in front shows where a difference
        // lies.
        QString all;
        for (const QString& t : tables())
            all += t + QLatin1Char(':')
                   + db_->scalar(QStringLiteral("SELECT group_concat(quote([ID]) || '/' || quote([UserID]), ' ') FROM "
                                                "(SELECT * FROM [%1] ORDER BY rowid)")
                                     .arg(t))
                   + QLatin1Char('\n');
        return all;
    }
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestNewItems::init()
{
    // The copy comes first, because exec works through db_.
    db_ = std::make_unique<testsupport::TemplateCopy>();
    // The same name as in the [UserID] of the rows a case makes, so those count as this program's
    // own and BOB's as foreign.
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    // The meeting and the audit that the agenda item, the attendee and the audit issue belong to.
    // They are in place before any snapshot is taken.
    exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [UserID]) VALUES (900, 'ADMIN');"
                        "INSERT INTO [Audit] ([ID], [UserID], [QP ID]) VALUES (900, 'ADMIN', 5)"));
}

// The window made the item and its rows; nobody else touched them: the cancel
// takes all of them, and no row names the item any more.
void TestNewItems::cancelRemovesAllThatNamesIt()
{
    QFETCH(int, item);
    const NewItemCase& c = cases()[std::size_t(item)];
    // Differs from the parents' 900, so a dangling reference to 901 can only mean the item.
    constexpr qint32 id = 901;
    // Taken before the item exists, so equality at the end proves two things: all that was made is
    // gone, and nothing else went with it. For the form, the row in Forms and the link from
    // process 5 appear and vanish again.
    const QString before = everything();
    exec(c.made.arg(id));
    // Stays in scope until the cancel has run, as the window holds it while it is open.
    const dba::ShownRow shown = c.keep(id);
    QVERIFY(shown.kept());
    platform::ScopedScriptedPrompter prompter;
    QVERIFY(c.cancel(id));
    QCOMPARE(prompter->messages(), QStringList());
    QCOMPARE(everything(), before);
    // Looks for the item's number only, so other dangling references do not matter here. The
    // comparison is by text because the key is a string.
    for (const dba::MissingReference& missing : dba::MissingReferences())
        QVERIFY2(missing.key != QString::number(id),
                 qPrintable(missing.table + QLatin1Char('.') + missing.column + QStringLiteral(" names it")));
}

// Nine cases give nine rows with a save. Six of them also have a row that another user can make,
// so there are fifteen in all; the report, the attendee and the action have none.
void TestNewItems::cancelKeepsAnotherUsersWork_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("row"); // another user made a row naming it, rather than saving into its own
    for (std::size_t i = 0; i < cases().size(); ++i) {
        QTest::addRow("%s, their save", cases()[i].name) << int(i) << false;
        if (!cases()[i].theirRow.isEmpty())
            QTest::addRow("%s, their row", cases()[i].name) << int(i) << true;
    }
}

// Another program (a second connection) writes between Add and the cancel:
// nothing is taken away, and the user is told once.
void TestNewItems::cancelKeepsAnotherUsersWork()
{
    QFETCH(int, item);
    QFETCH(bool, row);
    const NewItemCase& c = cases()[std::size_t(item)];
    constexpr qint32 id = 901;
    exec(c.made.arg(id));
    // Kept before the other user writes. Kept afterwards, their save would be part of what the
    // window had shown, and the cancel would see no change.
    const dba::ShownRow shown = c.keep(id);
    QVERIFY(shown.kept());
    exec((row ? c.theirRow : c.theirSave).arg(id));
    // Taken after the other user's write, unlike in the test above: here the item, the rows made
    // with it and the foreign work all have to survive.
    const QString before = everything();
    platform::ScopedScriptedPrompter prompter;
    // True here as well, although nothing was removed.
    QVERIFY(c.cancel(id));
    const QStringList told = prompter->messages();
    // Checked before front(), which needs a message to be there.
    QCOMPARE(told.size(), 1);
    // The wording is the same for a save into the item and for a new row that names it. The
    // leading space leaves room for the item's name in front.
    QVERIFY2(told.front().contains(QStringLiteral(" was not removed: another user saved into it")),
             qPrintable(told.front()));
    QCOMPARE(everything(), before);
}

QTEST_GUILESS_MAIN(TestNewItems)
#include "tst_newitems.moc"
