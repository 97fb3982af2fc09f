// The category tree keyed by text codes, and the filing of processes in it.
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

using namespace dba;
using testsupport::StatementLog;
using testsupport::TemplateCopy;

// Exercises the insert, get, update, delete, open and fetch calls for [Categories] and [Category
// Item], whose inserts report success as a Boolean and return no new key. Categories are keyed by
// a text code and filings by a process number, and non-empty criteria take the place of either
// key. Each test starts from a new template copy and compares results with rows read back through
// the layer or directly. The tests also fix what the calls leave to their callers, such as the
// children and filings of a deleted category.
class TestCategories : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void exactTexts();
    void keyIsTheQuotedCode_data();
    void keyIsTheQuotedCode();
    void freeCodeOfTheSlotSearch();
    void renameAndDeleteLeaveTheRestAlone();
    void treeOrderPutsParentsFirst();
    void filingsOfAProcess();
};

// Leaves ID at 0, so categories made here share one number and only the code tells them apart.
static CategoriesRecord category(const QString& code, const QString& name, const QString& parent)
{
    CategoriesRecord c;
    c.CatID = code;
    c.Description = name;
    c.ParentKey = parent;
    return c;
}

// These tables have no [New Record] or [UserID] column, so an insert is one statement without the
// read back and second write that [Actions] needs. The eight calls must log exactly eight
// statements.
void TestCategories::exactTexts()
{
    TemplateCopy db;
    StatementLog log;
    CategoriesRecord c = category(QStringLiteral("0001"), QStringLiteral("Buyer's guide"), QStringLiteral("00"));
    QVERIFY(InsertCategories(c));
    QVERIFY(GetCategories(c, QString()));
    QCOMPARE(UpdateCategories(c, QString()), 1);
    QCOMPARE(UpdateCategories(c, QStringLiteral("[Cat ID]='0001'")), 1);
    QCOMPARE(DeleteCategories(QStringLiteral("0001"), QString()), 1);
    CategoryItemRecord i;
    i.ProcedureID = 5;
    i.CategoryID = QStringLiteral("0001");
    QVERIFY(InsertCategoryItem(i));
    QVERIFY(GetCategoryItem(i, QString()));
    QCOMPARE(DeleteCategoryItem(5, QString()), 1);
    const QString set = QStringLiteral("UPDATE [Categories] SET [Cat ID] = '0001', "
                                       "[Description] = 'Buyer''s guide', [Parent Key] = '00', [ID] = 0 WHERE ");
    QCOMPARE(log.statements(), QStringList({
        QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key], [ID]) "
                       "VALUES ('0001', 'Buyer''s guide', '00', 0)"),
        QStringLiteral("SELECT * FROM [Categories] WHERE [Cat ID] = '0001';"),
        set + QStringLiteral("[Cat ID] = '0001'"),
        set + QStringLiteral("[Cat ID]='0001'"),
        QStringLiteral("DELETE FROM [Categories] WHERE [Cat ID] = '0001'"),
        QStringLiteral("INSERT INTO [Category Item] ([Procedure ID], [Category ID], [ID]) "
                       "VALUES (5, '0001', 0)"),
        QStringLiteral("SELECT * FROM [Category Item] WHERE [Procedure ID] = 5;"),
        QStringLiteral("DELETE FROM [Category Item] WHERE [Procedure ID] = 5"),
    }));
}

void TestCategories::keyIsTheQuotedCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("no such code") << "0099";
    // An empty code must still produce a key clause. If it were taken as no condition, the update
    // and delete below would hit both rows.
    QTest::newRow("empty code") << "";
    // Both stored codes begin with 00 and have it as parent key, so this fails if the key is
    // matched by prefix or against the wrong column.
    QTest::newRow("prefix of a code") << "00";
    QTest::newRow("apostrophe") << "00'1";
}

void TestCategories::keyIsTheQuotedCode()
{
    QFETCH(QString, code);
    TemplateCopy db;
    QVERIFY(InsertCategories(category(QStringLiteral("0001"), QStringLiteral("A"), QStringLiteral("00"))));
    QVERIFY(InsertCategories(category(QStringLiteral("0002"), QStringLiteral("B"), QStringLiteral("00"))));
    platform::ScopedScriptedPrompter boxes;
    CategoriesRecord c = category(code, QStringLiteral("untouched"), QStringLiteral("p"));
    QVERIFY(!GetCategories(c, QString()));
    QCOMPARE(c.Description, QStringLiteral("untouched"));
    QCOMPARE(UpdateCategories(c, QString()), 0);
    QCOMPARE(DeleteCategories(code, QString()), 0);
    // No box means that the statements were valid SQL that matched nothing, even for the code with
    // an apostrophe.
    QVERIFY(boxes->requests.empty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(d) FROM "
                                      "(SELECT [Description] AS d FROM [Categories] ORDER BY 1)")),
             QStringLiteral("A,B"));
}

void TestCategories::freeCodeOfTheSlotSearch()
{
    TemplateCopy db;
    QVERIFY(InsertCategories(category(QStringLiteral("0000"), QStringLiteral("first"), QStringLiteral("00"))));
    QVERIFY(InsertCategories(category(QStringLiteral("0001"), QStringLiteral("second"), QStringLiteral("00"))));
    // The slot search asks candidate after candidate; the first False is free.
    QString free;
    for (const QString& candidate : {QStringLiteral("0000"), QStringLiteral("0001"), QStringLiteral("0002")}) {
        CategoriesRecord c;
        // Criteria are sent as written, so the caller has to quote the code itself. 0000 and 0001
        // are found and 0002 is not, which ends the search there.
        if (!GetCategories(c, QStringLiteral("[Cat ID]='") + SQLQuote(candidate) + QLatin1Char('\''))) {
            free = candidate;
            break;
        }
    }
    QCOMPARE(free, QStringLiteral("0002"));
    // Codes hold capital letters; the comparison ignores case like the engine of
    // the system always did.
    QVERIFY(InsertCategories(category(QStringLiteral("00A0"), QStringLiteral("letter"), QStringLiteral("00"))));
    CategoriesRecord c;
    // A lookup for 00a0 finds 00A0, so codes that differ only in case count as the same and the
    // search would treat such a code as taken.
    QVERIFY(GetCategories(c, QStringLiteral("[Cat ID]='00a0'")));
    QCOMPARE(c.CatID, QStringLiteral("00A0"));
}

void TestCategories::renameAndDeleteLeaveTheRestAlone()
{
    TemplateCopy db;
    QVERIFY(InsertCategories(category(QStringLiteral("0001"), QStringLiteral("Top"), QStringLiteral("00"))));
    QVERIFY(InsertCategories(category(QStringLiteral("000101"), QStringLiteral("Sub"), QStringLiteral("0001"))));
    CategoriesRecord twin = category(QStringLiteral("0002"), QStringLiteral("Other"), QStringLiteral("00"));
    twin.ID = 0;
    QVERIFY(InsertCategories(twin));
    CategoryItemRecord i;
    i.ProcedureID = 3;
    i.CategoryID = QStringLiteral("0001");
    QVERIFY(InsertCategoryItem(i));

    // Gives the rows a number other than 0, so that the check below can see what the update does
    // to [ID].
    db.exec(QStringLiteral("UPDATE [Categories] SET [ID] = 9"));
    CategoriesRecord r = category(QStringLiteral("0001"), QStringLiteral("Top's new name"), QStringLiteral("00"));
    // The update writes the whole record, not just the name. Since r.ID is 0, the stored 9 becomes
    // 0, so a caller who wants to keep a column must read the record first.
    QCOMPARE(UpdateCategories(r, QStringLiteral("[Cat ID]='0001'")), 1);
    CategoriesRecord g;
    g.CatID = QStringLiteral("0001");
    QVERIFY(GetCategories(g, QString()));
    QCOMPARE(g.Description, QStringLiteral("Top's new name"));
    QCOMPARE(g.ID, 0);

    // Only the row itself goes. The child 000101 stays with a parent key that no longer exists,
    // and so does the filing under 0001; removing those is up to the caller.
    QCOMPARE(DeleteCategories(QStringLiteral("0001"), QStringLiteral("[Cat ID]='0001'")), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(c) FROM "
                                      "(SELECT [Cat ID] AS c FROM [Categories] ORDER BY 1)")),
             QStringLiteral("000101,0002"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Category Item]")), QStringLiteral("1"));
}

void TestCategories::treeOrderPutsParentsFirst()
{
    TemplateCopy db;
    // Inserted children first, across three levels and letter codes.
    const QStringList codes = {"00010101", "0002", "000101", "00A0", "0001", "000102", "00:0"};
    // The parent key is the code without its last two characters: 00010101 belongs to 000101, that
    // to 0001, and that to 00.
    for (const QString& code : codes)
        QVERIFY(InsertCategories(category(code, code, code.left(code.size() - 2))));
    RecordsetPtr rs;
    QCOMPARE(OpenCategories(rs, QStringLiteral("*"), QString(), QStringLiteral("[Cat ID]")), codes.size());
    QStringList seen;
    for (; !rs->Eof(); rs->MoveNext()) {
        const CategoriesRecord c = FetchCategories(rs);
        // 00 marks the top level and has no row of its own. Any other parent must already have
        // been seen, so a tree can be built in one pass over the recordset.
        if (c.ParentKey != QStringLiteral("00"))
            QVERIFY2(seen.contains(c.ParentKey), qPrintable(c.CatID));
        seen << c.CatID;
    }
    // A code sorts before the longer codes that start with it, which puts parents first. The colon
    // lies between the digits and the capital letters, hence 0002, 00:0, 00A0.
    QCOMPARE(seen, QStringList({"0001", "000101", "00010101", "000102", "0002", "00:0", "00A0"}));
}

void TestCategories::filingsOfAProcess()
{
    TemplateCopy db;
    // Only the first pair names its type; the other two take theirs from it.
    for (const auto& [process, code] : {std::pair{5, "0001"}, {5, "0002"}, {6, "0001"}}) {
        CategoryItemRecord i;
        i.ProcedureID = process;
        i.CategoryID = QString::fromLatin1(code);
        QVERIFY(InsertCategoryItem(i));
    }
    CategoryItemRecord found;
    QVERIFY(GetCategoryItem(found, QStringLiteral("[Procedure ID]=5 AND [Category ID]='0002'")));
    QCOMPARE(found.CategoryID, QStringLiteral("0002"));
    CategoryItemRecord none;
    // Process 6 and code 0002 both occur, but not in the same row, so both conditions must apply
    // together.
    QVERIFY(!GetCategoryItem(none, QStringLiteral("[Procedure ID]=6 AND [Category ID]='0002'")));
    QCOMPARE(DeleteCategoryItem(0, QStringLiteral("[Procedure ID]=5 AND [Category ID]='0001'")), 1);
    // A delete by key removes the filings of a process whatever their category; process 6 has one.
    // With 5 and 0001 already gone, only 5 and 0002 is left for the final check.
    QCOMPARE(DeleteCategoryItem(6, QString()), 1);
    QCOMPARE(DeleteCategoryItem(7, QString()), 0);
    RecordsetPtr rs;
    QCOMPARE(OpenCategoryItem(rs, QStringLiteral("*"), QString(), QString()), 1);
    QCOMPARE(FetchCategoryItem(rs).CategoryID, QStringLiteral("0002"));
}

QTEST_GUILESS_MAIN(TestCategories)
#include "tst_categories.moc"
