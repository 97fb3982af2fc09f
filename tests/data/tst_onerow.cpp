// A save changes the one row it edited, by that row's own key, and only the
// columns it changed; a row gone meanwhile, or a key that names several,
// writes nothing and is told once. A write the database refuses (a full
// disk, a database that may not be written or was moved away, another
// program writing or reading) is told in the user's words.
#include "data/checklist.h"
#include "data/changecontrol.h"
#include "data/dba.h"
#include "data/transaction.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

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

} // namespace

class TestOneRow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void updateAndDeleteTouchTheOneRow();
    void aRowGoneFailsTheWholeSave();
    void checkListResultsAreNumbered();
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
    QCOMPARE(prompter->messages(), QStringList{QString(RowNotOneText).arg(2)});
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
