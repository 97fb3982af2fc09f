// The saved queries over categories, documents, flow charts and ownership.
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

using namespace dba;
using testsupport::StatementLog;
using testsupport::TemplateCopy;

// Checks the joined row sets that combine categories with filings, documents with owners, flow
// chart items with their types, and owners with training groups. Fixtures put rows into the base
// tables by raw SQL, including rows with no partner in the other table; the tests then open the
// joined set and convert rows with the matching Fetch or Get function. Much of what they test is
// which unmatched rows stay with empty columns and which drop out, and whether the default or the
// requested order applies.
class TestContentViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void categoryTreeInCodeOrder();
    void categoryTreeKeepsAnOrderAskedFor();
    void filingsOfACategoryAndBelow_data();
    void filingsOfACategoryAndBelow();
    void ownersOfDocuments_data();
    void ownersOfDocuments();
    void documentOwnerRecord();
    void flowChartItemsAndTheirTypes();
    void trainingNeeds();
};

// Categories inserted children first; process 3 and 5 under 0001, 8 under
// 000101, 4 under 0002, none under 0003, and a filing under a deleted 0009.
static void categoryFixture(const TemplateCopy& db)
{
    // A category's code begins with that of its parent, as 000101 does under 0001. The prefix
    // searches below rely on this.
    db.exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key]) VALUES "
                           "('0003', 'Empty', '00'), ('000101', 'Sub', '0001'), ('0002', 'Sales', '00'), "
                           "('0001', 'Buying', '00')"));
    db.exec(QStringLiteral("INSERT INTO [Category Item] ([Procedure ID], [Category ID]) VALUES "
                           "(5, '0001'), (8, '000101'), (4, '0002'), (3, '0001'), (9, '0009')"));
}

void TestContentViews::categoryTreeInCodeOrder()
{
    TemplateCopy db;
    categoryFixture(db);
    StatementLog log;
    RecordsetPtr rs;
    // Four filings have an existing category, and the empty category 0003 adds a fifth row. The
    // filing under 0009 drops out.
    QCOMPARE(OpenCat_OLJ_Item(rs, QStringLiteral("*"), QString(), QString()), 5);
    // No order was passed, so the open call supplies one of its own.
    QCOMPARE(log.last(), QStringLiteral("SELECT * FROM [Cat_OLJ_Item] ORDER BY [Cat ID], [Procedure ID]"));
    // Rows read as category, procedure, filed category. For 0003 the filing columns are missing
    // and are read as 0 and an empty string.
    const QStringList expected = {"0001/3/0001", "0001/5/0001", "000101/8/000101", "0002/4/0002", "0003/0/"};
    // The second pass shows that MoveFirst() works after the end was reached and gives the same
    // rows. The last MoveFirst() also leaves the set on the row that is fetched after the loop.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList rows;
        for (; !rs->Eof(); rs->MoveNext()) {
            const Cat_OLJ_ItemRecord r = FetchCat_OLJ_Item(rs);
            rows << QStringLiteral("%1/%2/%3").arg(r.CatID).arg(r.ProcedureID).arg(r.CategoryID);
        }
        QCOMPARE(rows, expected);
        rs->MoveFirst();
    }
    const Cat_OLJ_ItemRecord first = FetchCat_OLJ_Item(rs);
    QCOMPARE(first.Description, QStringLiteral("Buying"));
    QCOMPARE(first.ParentKey, QStringLiteral("00"));
}

void TestContentViews::categoryTreeKeepsAnOrderAskedFor()
{
    TemplateCopy db;
    categoryFixture(db);
    StatementLog log;
    RecordsetPtr rs;
    // The criteria remove 0003, which has no procedure, so 4 rows remain and the descending order
    // starts with 0002.
    QCOMPARE(OpenCat_OLJ_Item(rs, QStringLiteral("*"), QStringLiteral("[Procedure ID] > 0"),
                              QStringLiteral("[Cat ID] DESC")),
             4);
    // The requested order takes the place of the default one rather than being added to it.
    QCOMPARE(log.last(),
             QStringLiteral("SELECT * FROM [Cat_OLJ_Item] WHERE [Procedure ID] > 0 ORDER BY [Cat ID] DESC"));
    QCOMPARE(FetchCat_OLJ_Item(rs).CatID, QStringLiteral("0002"));
    // Only the saved queries that need it carry an order of their own.
    QCOMPARE(OpenCategory_IJ_CatItem(rs, QStringLiteral("*"), QString(), QString()), 4);
    QCOMPARE(log.last(), QStringLiteral("SELECT * FROM [Category_IJ_CatItem]"));
}

void TestContentViews::filingsOfACategoryAndBelow_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QStringList>("rows");
    // The pattern matches the category itself and the codes that extend it, so 000101 comes along
    // with 0001.
    QTest::newRow("category and below") << "[Cat ID] Like '0001%'" << QStringList({"3 0001", "5 0001", "8 000101"});
    QTest::newRow("leaf category") << "[Cat ID] Like '000101%'" << QStringList({"8 000101"});
    // The category exists, but this set needs a filing as well, unlike the tree above, where 0003
    // is kept.
    QTest::newRow("category without processes") << "[Cat ID] Like '0003%'" << QStringList();
    QTest::newRow("categories of a process") << "[Procedure ID]=5" << QStringList({"5 0001"});
    QTest::newRow("filing under a deleted category") << "[Procedure ID]=9" << QStringList();
}

void TestContentViews::filingsOfACategoryAndBelow()
{
    QFETCH(QString, criteria);
    QFETCH(QStringList, rows);
    TemplateCopy db;
    categoryFixture(db);
    RecordsetPtr rs;
    QCOMPARE(OpenCategory_IJ_CatItem(rs, QStringLiteral("*"), criteria, QString()), qint32(rows.size()));
    QStringList seen;
    for (; !rs->Eof(); rs->MoveNext()) {
        const Category_IJ_CatItemRecord r = FetchCategory_IJ_CatItem(rs);
        // A filled description shows that the category side of the join was really found.
        QVERIFY(!r.Description.isEmpty());
        seen << QStringLiteral("%1 %2").arg(r.ProcedureID).arg(r.CatID);
    }
    // No order was requested, so the texts are sorted to make the comparison independent of the
    // row sequence.
    seen.sort();
    QCOMPARE(seen, rows);
}

static void documentOwnerFixture(const TemplateCopy& db)
{
    // Document 1 is final and was last edited in April; document 2 is a draft edited in June. The
    // criteria on Draft and [Date Changed] tell them apart.
    db.exec(QStringLiteral(
        "INSERT INTO [Documents] ([ID], [Document Title], [Approved], [Draft], [Revision], [Last Edited], "
        "[FileName]) VALUES (1, 'Manual', 0, 0, 40000, '2026-04-01 09:15:00', 'manual.html'), "
        "(2, 'Drafted', 0, 1, 1, '2026-06-01 00:00:00', 'drafted.html')"));
    // Owners of document 1, and of process 1 and form 1 that share its number.
    db.exec(QStringLiteral(
        "INSERT INTO [Ownership] ([ID], [Procedure ID], [Type], [User], [Scope], [Approves Changes], "
        "[Changes Approved]) VALUES (1, 1, 'D', 'bob', 'b', 1, 0), (2, 1, 'P', 'ann', 'p', 1, 0), "
        "(3, 2, 'D', 'ann', 'a2', 1, 0), (4, 1, 'D', 'ann', 'a1', 1, 0), (5, 1, 'R', 'cy', 'r', 1, 0), "
        "(6, 1, 'D', 'di', 'd', 1, 1)"));
}

void TestContentViews::ownersOfDocuments_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("rows"); // document/user, in order
    // With no order given, rows come by user and then by document: ann's two documents, then bob,
    // then di. The order of insertion would put bob first.
    QTest::newRow("document owners only, one owner together")
        << "" << "" << QStringList({"1/ann", "2/ann", "1/bob", "1/di"});
    // Draft=False removes ann's entry for document 2, and di has already approved, so ann and bob
    // remain for document 1.
    QTest::newRow("pending approvals of all owners")
        << "([Changes Approved]=False) AND ([Approves Changes]=True) AND (Draft=False) AND (Type='D')" << ""
        << QStringList({"1/ann", "1/bob"});
    QTest::newRow("pending approvals of one owner")
        << "([Changes Approved]=False) AND ([Approves Changes]=True) AND (Draft=False) AND (User='bob') AND (Type='D')"
        << "" << QStringList({"1/bob"});
    QTest::newRow("published approval list")
        << "[Changes Approved] = False AND [Approves Changes] = True AND [DRAFT] = FALSE" << "User"
        << QStringList({"1/ann", "1/bob"});
    // Approved belongs to the document and [Changes Approved] to the owner. Draft is not tested
    // here, so document 2 is included.
    QTest::newRow("approval notices") << "Approved = False And [Approves Changes] = True And [Changes Approved] = False"
                                      << "" << QStringList({"1/ann", "2/ann", "1/bob"});
    // The joined set offers [Document Title] under the name Title, and the comparison ignores
    // case.
    QTest::newRow("renamed title") << "Title='manual'" << "User" << QStringList({"1/ann", "1/bob", "1/di"});
    // [Date Changed] carries the document's [Last Edited] value; only document 2, edited on 1
    // June, is late enough.
    QTest::newRow("renamed date") << "[Date Changed] >= #05/01/2026#" << "" << QStringList({"2/ann"});
}

void TestContentViews::ownersOfDocuments()
{
    QFETCH(QString, criteria);
    QFETCH(QString, order);
    QFETCH(QStringList, rows);
    TemplateCopy db;
    documentOwnerFixture(db);
    RecordsetPtr rs;
    QCOMPARE(OpenDocs_IJ_Ownership(rs, QStringLiteral("*"), criteria, order), qint32(rows.size()));
    QStringList seen;
    for (; !rs->Eof(); rs->MoveNext()) {
        const Docs_IJ_OwnershipRecord r = FetchDocs_IJ_Ownership(rs);
        // Process 1 and form 1 share their number with document 1, so a join on the number alone
        // would let in their owners, ann as P and cy as R.
        QCOMPARE(r.Type, QStringLiteral("D"));
        // The ID is that of the document, not of the ownership row: "1/ann" comes from ownership
        // row 4.
        seen << QStringLiteral("%1/%2").arg(r.ID).arg(r.User);
    }
    // Compared without sorting, because the sequence of rows is part of the expectation even where
    // no order was passed.
    QCOMPARE(seen, rows);
}

void TestContentViews::documentOwnerRecord()
{
    TemplateCopy db;
    documentOwnerFixture(db);
    RecordsetPtr rs;
    QCOMPARE(OpenDocs_IJ_Ownership(rs, QStringLiteral("*"), QStringLiteral("User='bob'"), QString()), 1);
    const Docs_IJ_OwnershipRecord r = FetchDocs_IJ_Ownership(rs);
    QCOMPARE(r.ID, 1);
    QCOMPARE(r.Title, QStringLiteral("Manual"));
    QCOMPARE(r.Scope, QStringLiteral("b"));
    QCOMPARE(r.Approved, false);
    QCOMPARE(r.Draft, false);
    QCOMPARE(r.ChangesApproved, false);
    QCOMPARE(r.ApprovesChanges, true);
    // 40000 does not fit a signed 16-bit number, so the revision field has to be wider than that.
    QCOMPARE(r.Revision, 40000);
    QCOMPARE(r.DateChanged, MakeDateTime(2026, 4, 1, 9, 15, 0));
    QCOMPARE(r.FileName, QStringLiteral("manual.html"));
    // Callers also read these by name from the row set.
    QCOMPARE(rs->Value(QStringLiteral("Title")).toString(), QStringLiteral("Manual"));
    // Column names are found whatever their case. Read this way the date is plain text, whereas
    // the fetched record holds a QDateTime.
    QCOMPARE(rs->Value(QStringLiteral("date changed")).toString(), QStringLiteral("2026-04-01 09:15:00"));
}

void TestContentViews::flowChartItemsAndTheirTypes()
{
    TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                           "(1, 'Decision', 'FLO', 'decision.gif'), (2, 'Open', 'AST', 'open.gif')"));
    // Item 1 is typed; 2 has no type, 3 an item of another list, 4 a deleted type.
    db.exec(QStringLiteral(
        "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [Start], [YesRef], [NoRef], [NextRef], "
        "[Note], [FlowChart Item Type]) VALUES "
        "(1, 7, 'Order?', 1, 2, 3, 0, 'Ask', 1), (2, 7, 'Buy', 0, 0, 0, 4, '', 0), "
        "(3, 7, 'Stop', 0, 0, 0, 0, '', 2), (4, 8, 'Pay', 1, 0, 0, 0, '', 9)"));
    RecordsetPtr rs;
    // All four items are kept, whether or not they have a usable type.
    QCOMPARE(OpenFlowChart_OLJ_Groups(rs, QStringLiteral("*"), QString(), QStringLiteral("ID")), 4);
    QCOMPARE(OpenFlowChart_OLJ_Groups(rs, QStringLiteral("*"), QStringLiteral("[Procedure ID]=7"),
                                      QStringLiteral("ID")),
             3);
    platform::ScopedScriptedPrompter boxes;
    QStringList types;
    for (; !rs->Eof(); rs->MoveNext()) {
        const FlowChart_OLJ_GroupsRecord r = FetchFlowChart_OLJ_Groups(rs);
        types << r.GroupName + QLatin1Char('|') + r.GraphicFile;
    }
    // Item 3 names group 2, which exists but belongs to list AST rather than FLO. It therefore
    // gets empty type columns, just like item 2 with no type at all.
    QCOMPARE(types, QStringList({"Decision|decision.gif", "|", "|"}));

    FlowChart_OLJ_GroupsRecord start;
    QVERIFY(GetFlowChart_OLJ_Groups(start, QStringLiteral("(Start=True) And ([Procedure ID]=7)")));
    QCOMPARE(start.ID, 1);
    QCOMPARE(start.Text, QStringLiteral("Order?"));
    QCOMPARE(start.Note, QStringLiteral("Ask"));
    QCOMPARE(start.YesRef, 2);
    QCOMPARE(start.NoRef, 3);
    QCOMPARE(start.Start, true);
    QCOMPARE(start.GroupName, QStringLiteral("Decision"));

    // The layout follows the references item by item, by [ID].
    FlowChart_OLJ_GroupsRecord next;
    next.ID = 2;
    // Empty criteria select by next.ID, the way a caller steps from one item to the next.
    QVERIFY(GetFlowChart_OLJ_Groups(next, QString()));
    QCOMPARE(next.NextRef, 4);
    // Copies the reference into the ID before reading again, so the same record moves on from item
    // 2 to item 4. That item belongs to process 8, so a lookup by ID is not confined to one
    // process.
    next.ID = next.NextRef;
    QVERIFY(GetFlowChart_OLJ_Groups(next, QString()));
    QCOMPARE(next.Text, QStringLiteral("Pay"));
    // Type 9 is not in the groups table; the item is still found, with an empty group name.
    QCOMPARE(next.GroupName, QString());
    FlowChart_OLJ_GroupsRecord none;
    none.Text = QStringLiteral("kept");
    none.GroupName = QStringLiteral("kept");
    // No ID was set and no criteria are given, so no row is found and the fields keep the values
    // they had.
    QVERIFY(!GetFlowChart_OLJ_Groups(none, QString()));
    QCOMPARE(none.Text, QStringLiteral("kept"));
    QCOMPARE(none.GroupName, QStringLiteral("kept"));
    // Neither the missing types nor the missing row may raise a message box.
    QVERIFY(boxes->requests.empty());
}

void TestContentViews::trainingNeeds()
{
    TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                           "(5, 'Level 1', 'TNA', 'l1.gif'), (6, 'Open', 'AST', 'open.gif')"));
    // Owner 1 needs training but has no group; 3 names a group of another list;
    // 4 has been trained.
    db.exec(QStringLiteral(
        "INSERT INTO [Ownership] ([ID], [Procedure ID], [Type], [User], [Scope], [Training Need], [Trained], "
        "[TrainingGroup]) VALUES (1, 4, 'P', 'ann', 'a', 1, 0, 0), (2, 6, 'D', 'bob', 'b', 1, 0, 5), "
        "(3, 4, 'P', 'cy', 'c', 1, 0, 6), (4, 4, 'R', 'di', 'd', 1, 1, 5)"));
    RecordsetPtr rs;
    // ann's group 0 does not exist and cy's group 6 is not in the TNA list, so both drop out.
    // Unlike the flow chart set, this one does not keep owners without a matching group; bob and
    // di remain.
    QCOMPARE(OpenOwnership_IJ_Groups(rs, QStringLiteral("*"), QString(), QStringLiteral("User")), 2);
    // di is already trained, which leaves bob as the single row that is fetched next.
    QCOMPARE(OpenOwnership_IJ_Groups(rs, QStringLiteral("*"), QStringLiteral("[Training Need]=True And Trained=False"),
                                     QString()),
             1);
    const Ownership_IJ_GroupsRecord r = FetchOwnership_IJ_Groups(rs);
    QCOMPARE(r.ProcedureID, 6);
    QCOMPARE(r.Type, QStringLiteral("D"));
    QCOMPARE(r.User, QStringLiteral("bob"));
    QCOMPARE(r.Scope, QStringLiteral("b"));
    QCOMPARE(r.TrainingNeed, true);
    QCOMPARE(r.Trained, false);
    QCOMPARE(r.TrainingGroup, 5);
    QCOMPARE(r.GroupName, QStringLiteral("Level 1"));
    QCOMPARE(r.GroupType, QStringLiteral("TNA"));
    QCOMPARE(r.GraphicFile, QStringLiteral("l1.gif"));
}

QTEST_GUILESS_MAIN(TestContentViews)
#include "tst_content_views.moc"
