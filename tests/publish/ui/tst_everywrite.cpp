// Whatever single row the program writes, a run of changes after it writes
// the pages a full run writes: for every table of the schema, one row
// inserted, one updated and one deleted through the data layer's connection,
// with no flag raised by hand; and the edits of windows that raise none.
#include "changes/ownership.h"
#include "changes/ui/ownership.h"
#include "quality/processes.h"
#include "quality/purposes.h"
#include "quality/ui/frmControl.h"
#include "quality/ui/frmPurposeStandard.h"
#include "changesfixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace changesfixture;

namespace {

using Change = std::function<void()>;

// The statement goes through the shared connection and must report at least one row, so a change
// that touches nothing fails here and is not passed off as a match. QVERIFY2 leaves only this
// function: a caller goes on, and has to ask QTest::currentTestFailed() itself.
void exec(const QString& sql)
{
    QVERIFY2(dba::DBAConnection->Execute(sql) > 0, qPrintable(sql));
}

// One column as the schema query reads it. The type string is the declared type, a space and the
// default, so addRowsOf tests the type with startsWith and the default with contains.
struct ColumnInfo {
    QString name;
    QString type;
    bool key = false;
};

// The changes of one table's rows, made from its columns as the schema
// declares them: a copy of its last row inserted, its first row updated (a
// text and a number that may name another row), its first row deleted.
void addRowsOf(const QString& table, const std::vector<ColumnInfo>& columns, bool hasRows)
{
    const QString quoted = QLatin1Char('[') + table + QLatin1Char(']');
    // The rowid picks a row whatever the table's own key is, be it text or several columns.
    // Updates and deletes take the lowest one, while the insert copies the highest.
    const QString first = QStringLiteral("rowid=(SELECT MIN(rowid) FROM %1)").arg(quoted);
    // The one settings row is read by its number: it is only updated.
    const bool oneRow = table == QLatin1String("System Settings");
    // Both lists grow by one entry per column in step: names becomes the column list of the INSERT
    // and copied the SELECT list that fills it, so an entry added to one alone would shift the
    // values.
    QStringList names;
    QStringList copied;
    QString text;
    QString number;
    for (const ColumnInfo& c : columns) {
        const QString name = QLatin1Char('[') + c.name + QLatin1Char(']');
        const bool integer = c.type.startsWith(QLatin1String("INTEGER"), Qt::CaseInsensitive);
        if (c.key && integer)
            continue; // numbered by the engine
        // A text key A1 is copied as A1x. A file column gets its x in front, so that a.html
        // becomes xa.html and keeps its ending. Other columns are copied as they are.
        names << name;
        // A key, and a file that names a page, are the copy's own: two
        // documents under one file are told apart by neither.
        copied << (c.key                                                    ? name + QStringLiteral(" || 'x'")
                   : c.name.contains(QLatin1String("File"), Qt::CaseInsensitive) ? QStringLiteral("'x' || ") + name
                                                                                  : name);
        // These columns are part of the inserted copy but are left alone by the update. Integer
        // keys have already been skipped above, so this key test is for the remaining kinds.
        if (c.key || c.name == QLatin1String("New Record") || c.name == QLatin1String("UserID"))
            continue;
        // Only the first fitting column is taken. A text column whose default begins with '1899 is
        // passed over, so the update does not append " (changed)" to its value.
        if (text.isEmpty() && c.type.startsWith(QLatin1String("TEXT"), Qt::CaseInsensitive)
            && !c.type.contains(QLatin1String("'1899")))
            text = name;
        if (number.isEmpty() && integer)
            number = name;
    }
    // An empty table has no row to copy, so its insert takes the default of every column.
    // Otherwise the row with the highest rowid is copied.
    if (!oneRow) {
        const QString insert =
            hasRows ? QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE rowid=(SELECT MAX(rowid) FROM %1)")
                          .arg(quoted, names.join(QStringLiteral(", ")), copied.join(QStringLiteral(", ")))
                    : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted);
        // The lambda holds the finished SQL by value, because it runs long after this function has
        // returned. The row's name, such as "Audit insert", later names the test's folder and
        // database too.
        QTest::newRow(qPrintable(table + QStringLiteral(" insert"))) << Change([insert] { exec(insert); });
    }
    // With no rows, an update or a delete would touch nothing and fail in exec, so an empty table
    // gets the insert alone.
    if (!hasRows)
        return;
    QStringList set;
    if (!text.isEmpty())
        set << text + QStringLiteral("=") + text + QStringLiteral(" || ' (changed)'");
    // The number becomes the highest value in its own column, one that some row already holds. If
    // the first row has that value itself, only the text makes a difference: with values 3, 1 and
    // 3 the first row stays at 3.
    if (!number.isEmpty())
        set << number + QStringLiteral("=(SELECT MAX(%1) FROM %2)").arg(number, quoted);
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoted, set.join(QStringLiteral(", ")), first);
    QTest::newRow(qPrintable(table + QStringLiteral(" update"))) << Change([update] { exec(update); });
    if (!oneRow) {
        const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted, first);
        QTest::newRow(qPrintable(table + QStringLiteral(" delete"))) << Change([remove] { exec(remove); });
    }
}

// A category that holds published processes.
QString filledCategory()
{
    // MIN over no rows gives NULL, which turns into an empty string here. The callers check for
    // that before they use the category.
    return scalar(QStringLiteral("SELECT MIN(i.[Category ID]) FROM [Category Item] i JOIN [Quality Procedures] p "
                                 "ON p.[ID]=i.[Procedure ID] WHERE p.[Draft]=0"))
        .toString();
}

// A clause that a published process links to.
qint32 linkedClause()
{
    // In a link, Type tells what Related ID names and Source Type whose page it is on. No match
    // comes back as 0, which the callers refuse with their check for a number above 0.
    return number(QStringLiteral("SELECT MIN(l.[Related ID]) FROM [Links] l JOIN [Quality Procedures] p ON "
                                 "p.[ID]=l.[Procedure ID] WHERE l.[Type]='S' AND l.[Source Type]='P' AND p.[Draft]=0"));
}

// The edits of windows, through the code they run.
void categoryDeleted()
{
    const QString category = filledCategory();
    QVERIFY(!category.isEmpty());
    QVERIFY(vrn_quality::DeleteCategoryBranch(category));
}

// In the process window: the process dragged out of its category into
// another, and the window closed without a change to the process.
void processMovedToAnotherCategory()
{
    const QString from = filledCategory();
    const qint32 process = number(QStringLiteral("SELECT MIN(i.[Procedure ID]) FROM [Category Item] i JOIN "
                                                 "[Quality Procedures] p ON p.[ID]=i.[Procedure ID] WHERE p.[Draft]=0 "
                                                 "AND i.[Category ID]='%1'")
                                      .arg(dba::SQLQuote(from)));
    // Any category but the first will do as the new one, whether it holds processes or not.
    // Category IDs are text, hence the quoting.
    const QString to = scalar(QStringLiteral("SELECT MAX([Cat ID]) FROM [Categories] WHERE [Cat ID]<>'%1'")
                                  .arg(dba::SQLQuote(from)))
                           .toString();
    QVERIFY(process > 0 && !to.isEmpty());
    // Adding comes before removing, so the process is never without a category in between. Any
    // result but Added ends the test before the old place is given up.
    QCOMPARE(vrn_quality::AddProcessCategory(process, to), vrn_quality::CategoryDrop::Added);
    vrn_quality::RemoveProcessCategory(process, from);
    dba::QualityProceduresRecord stored;
    stored.ID = process;
    QVERIFY(dba::GetQualityProcedures(stored));
    // The record is read after the move and saved with edits equal to what is stored, so the
    // category is the only thing that has changed.
    QVERIFY(vrn_quality::SaveUnchanged(process, vrn_quality::EditsAsStored(stored)));
}

void clauseDeleted()
{
    // The clause is looked up once and kept: after the delete the same query could answer with
    // another clause.
    const qint32 clause = linkedClause();
    QVERIFY(clause > 0);
    // The scripted Yes stands in for the user, and the prompter is in place only for the length of
    // this function.
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {platform::Answer::Yes};
    vrn_quality::RemovePurposeItem(clause, number(QStringLiteral("SELECT [PurposeID] FROM [Purpose Item] WHERE "
                                                                 "[ID]=%1")
                                                      .arg(clause)));
    // Without this check a delete that was not carried out would leave both runs with the same
    // rows, and the sites would match for nothing.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM [Purpose Item] WHERE [ID]=%1").arg(clause)), 0);
}

void purposeDeleted()
{
    // The purpose is reached through a linked clause, so that a published process's page has a
    // link to something that goes away with it.
    const qint32 purpose =
        number(QStringLiteral("SELECT [PurposeID] FROM [Purpose Item] WHERE [ID]=%1").arg(linkedClause()));
    QVERIFY(purpose > 0);
    vrn_quality::DeletePurposeWithClauses(purpose);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM [Purpose Item] WHERE [PurposeID]=%1").arg(purpose)), 0);
}

// In the process window's list of owners.
void ownerDeleted()
{
    const qint32 process = number(QStringLiteral("SELECT MIN(p.[ID]) FROM [Quality Procedures] p WHERE p.[Draft]=0 "
                                                 "AND EXISTS (SELECT 1 FROM [Ownership] o WHERE o.[Type]='P' AND "
                                                 "o.[Procedure ID]=p.[ID])"));
    QVERIFY(process > 0);
    // The owners of all processes are counted, not just this one's, so that the check for one less
    // at the end also catches a delete that takes rows of other processes.
    const qint32 owners = number(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Type]='P'"));
    QTreeWidget list;
    QVERIFY(vrn_changes::FillOwnershipList(process, &list, vrn_changes::ProcessItem) > 0);
    // The current item and the selection are separate things in a tree widget. Both are set to the
    // first owner, as after a click on it.
    list.setCurrentItem(list.topLevelItem(0));
    list.topLevelItem(0)->setSelected(true);
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {platform::Answer::Yes};
    vrn_changes::Process_DeleteOwnerShip(process, &list);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Type]='P'")), owners - 1);
}

// From the amendment log's list: an entry of a published process, in a
// month with other entries.
void logEntryDeleted()
{
    // The month is compared as year and month together: entries of 2 and 28 March 2024 both give
    // 202403. The other entry keeps that month from becoming empty when this one is deleted.
    const qint32 entry = number(QStringLiteral(
        "SELECT MIN(u.[ID]) FROM [Updates] u JOIN [Quality Procedures] p ON p.[ID]=u.[QP ID] WHERE u.[Type]='P' "
        "AND p.[Draft]=0 AND EXISTS (SELECT 1 FROM [Updates] o WHERE o.[ID]<>u.[ID] "
        "AND strftime('%Y%m', o.[Date])=strftime('%Y%m', u.[Date]))"));
    QVERIFY(entry > 0);
    QCOMPARE(dba::DeleteUpdates(entry), 1);
}

} // namespace

// Compares a run of changes with a full run for one write at a time. initTestCase makes a database
// and its fully published site once; each data row then works on copies of the two, applies its
// change, publishes both ways from the same rows and compares the files. cleanup clears the copies
// away, since the next row uses the same output folder.
class TestEveryWrite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameSiteAsAFullRun_data();
    void sameSiteAsAFullRun();
    void cleanup();

private:
    // Every run writes to this one path, because the settings row in the database names it.
    // Results that must be kept are therefore renamed away from it before the next run.
    QString site() const { return work_.filePath(QStringLiteral("site")); }
    QTemporaryDir work_;
    // The database as the first full run left it, and below it the folder with that run's site.
    // They belong together and are only copied or read once initTestCase is done.
    QString base_;
    QString baseSite_;
};

void TestEveryWrite::initTestCase()
{
    const QString generated = work_.filePath(QStringLiteral("generated.db"));
    GenerateSystem(generated, site(), {QStringLiteral("--audits"), QStringLiteral("8"), QStringLiteral("--updates"),
                                       QStringLiteral("12"), QStringLiteral("--actions"), QStringLiteral("6")});
    // A failed QVERIFY in GenerateSystem returns from there only, so the failure has to be looked
    // up here before its database is used.
    if (QTest::currentTestFailed())
        return;
    base_ = work_.filePath(QStringLiteral("published.db"));
    OpenCopy(generated, base_);
    // Rows of the tables the generator leaves empty, and pages that show
    // other items: a process's page its linked document, form, process and
    // clause, a document's page another document.
    const QString link = QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) "
                                        "VALUES (%1, '%2', %3, '%4')");
    // The highest and lowest IDs give two different items as long as there are at least two
    // published ones, which the check below makes sure of.
    const qint32 process = number(QStringLiteral("SELECT MAX([ID]) FROM [Quality Procedures] WHERE [Draft]=0"));
    const qint32 other = number(QStringLiteral("SELECT MIN([ID]) FROM [Quality Procedures] WHERE [Draft]=0"));
    const qint32 document = number(QStringLiteral("SELECT MIN([ID]) FROM [Documents] WHERE [Draft]=0"));
    const qint32 otherDocument = number(QStringLiteral("SELECT MAX([ID]) FROM [Documents] WHERE [Draft]=0"));
    const qint32 form = number(QStringLiteral("SELECT MIN([ID]) FROM [Forms]"));
    const qint32 clause = number(QStringLiteral("SELECT MIN([ID]) FROM [Purpose Item]"));
    QVERIFY(process != other && document != otherDocument && form > 0 && clause > 0);
    // The arguments are the item whose page carries the link, the kind of item linked to, its ID
    // and the kind of the first item. The last link is the one from a document's page, hence its
    // final D.
    exec(link.arg(process).arg(QLatin1Char('D')).arg(document).arg(QLatin1Char('P')));
    exec(link.arg(process).arg(QLatin1Char('R')).arg(form).arg(QLatin1Char('P')));
    exec(link.arg(process).arg(QLatin1Char('P')).arg(other).arg(QLatin1Char('P')));
    exec(link.arg(process).arg(QLatin1Char('S')).arg(clause).arg(QLatin1Char('P')));
    exec(link.arg(otherDocument).arg(QLatin1Char('D')).arg(document).arg(QLatin1Char('D')));
    exec(QStringLiteral("INSERT INTO [SQLReports] ([Description], [SQL], [Publish]) "
                        "VALUES ('Open audits', 'SELECT [ID] FROM [Audit] WHERE [Audit Complete]=0', 1)"));
    PublishInto(site(), true);
    // The connection is closed before the tests copy this file and before the data function opens
    // it by itself.
    dba::DBAConnection->Close();
    baseSite_ = work_.filePath(QStringLiteral("published"));
    // The rename keeps the finished site and leaves the output path free for the first test.
    QVERIFY(QDir().rename(site(), baseSite_));
    QVERIFY(deadLinks(baseSite_).isEmpty());
}

void TestEveryWrite::sameSiteAsAFullRun_data()
{
    QTest::addColumn<Change>("change");
    {
        // A connection of its own reads the schema, as the shared one is closed at this point. The
        // braces matter: the database and query objects must be gone before removeDatabase, or Qt
        // reports the connection as still in use.
        QSqlDatabase schema = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        schema.setDatabaseName(base_);
        QVERIFY(schema.open());
        QSqlQuery tables(schema);
        QVERIFY(tables.exec(QStringLiteral(
            "SELECT [name] FROM sqlite_master WHERE [type]='table' AND [name] NOT LIKE 'sqlite%' ORDER BY [name]")));
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            std::vector<ColumnInfo> columns;
            QSqlQuery info(schema);
            // COALESCE is needed because joining a NULL default would make the whole type NULL.
            // The pk value is 0 outside the key and counts 1, 2 and so on within it, so above 0
            // covers keys of several columns.
            QVERIFY(info.exec(QStringLiteral("SELECT [name], [type] || ' ' || COALESCE([dflt_value], ''), [pk] FROM "
                                             "pragma_table_info('%1') ORDER BY [cid]")
                                  .arg(table)));
            while (info.next())
                columns.push_back({info.value(0).toString(), info.value(1).toString(), info.value(2).toInt() > 0});
            QSqlQuery count(schema);
            QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)) && count.next());
            addRowsOf(table, columns, count.value(0).toInt() > 0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    QTest::newRow("category with processes deleted") << Change(categoryDeleted);
    QTest::newRow("process moved to another category") << Change(processMovedToAnotherCategory);
    QTest::newRow("linked clause deleted") << Change(clauseDeleted);
    QTest::newRow("purpose deleted with its clauses") << Change(purposeDeleted);
    QTest::newRow("process owner deleted") << Change(ownerDeleted);
    QTest::newRow("amendment-log entry deleted") << Change(logEntryDeleted);
}

void TestEveryWrite::sameSiteAsAFullRun()
{
    QFETCH(Change, change);
    // "Audit insert" becomes Audit-insert. cleanup builds the same name again to find what to
    // remove, so the two must be changed together.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString updated = work_.filePath(tag + QStringLiteral("-updated"));
    QVERIFY(copyTree(baseSite_, site()));
    // OpenCopy resets the republish flags, so it has to come before the change: afterwards it
    // would wipe out what the write had raised.
    OpenCopy(base_, work_.filePath(tag + QStringLiteral(".db")));
    change();
    // A check that fails inside the change returns only from the change, and publishing after it
    // would compare the wrong thing.
    if (QTest::currentTestFailed())
        return;
    PublishInto(site(), false);
    QVERIFY(!publish::NeedToPublish());
    // The result is moved aside so that the full run starts with an empty folder at the same path,
    // where no file of the first run can hide one that the full run does not write.
    QVERIFY(QDir().rename(site(), updated));
    PublishInto(site(), true);

    // The lists of files are compared first. pagesApart walks only the full run's files, so a page
    // left behind by the run of changes would not show up there.
    const QString apart = filesApart(filesBelow(site()), filesBelow(updated));
    QVERIFY2(apart.isEmpty(), qPrintable(apart));
    const QStringList stale = pagesApart(site(), updated);
    QVERIFY2(stale.isEmpty(),
             qPrintable(QStringLiteral("stale after the run of changes: ") + stale.join(QStringLiteral(", "))));
}

// Runs after a failed row as well. The connection is closed before its file is removed, and the
// output folder must go because QFile::copy does not overwrite: a leftover file would make the
// next copyTree fail.
void TestEveryWrite::cleanup()
{
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
    QDir(site()).removeRecursively();
    if (QTest::currentDataTag()) {
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QDir(work_.filePath(tag + QStringLiteral("-updated"))).removeRecursively();
        QFile::remove(work_.filePath(tag + QStringLiteral(".db")));
    }
}

QTEST_MAIN(TestEveryWrite)
#include "tst_everywrite.moc"
