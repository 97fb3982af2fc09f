// Documents, flow charts, forms, lookup lists, links, standards and stored
// reports: the criteria and orders their callers pass.
#include "data/dba.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>
#include <functional>
#include <map>

using namespace dba;
using testsupport::TemplateCopy;

namespace {

using OpenFn = std::function<qint32(RecordsetPtr&, const QString&, const QString&)>;

// Makes one map entry: the table name as key and a lambda that calls the matching Open function
// for all columns. OPENER(Forms) gives the key "Forms" and a call to OpenForms(rs, "*", c, o), so
// the name must match both that function and the family text in the data rows.
#define OPENER(N) {QStringLiteral(#N), [](RecordsetPtr& rs, const QString& c, const QString& o) { \
                       return Open##N(rs, QStringLiteral("*"), c, o); }}

// The map is built on the first call and reused by later data rows. A family missing from it makes
// at() throw, so a new table needs its entry here before a data row can name it.
const std::map<QString, OpenFn>& openers()
{
    static const std::map<QString, OpenFn> all = {
        OPENER(Documents), OPENER(FlowChart), OPENER(Forms), OPENER(Groups),
        OPENER(Links), OPENER(Purpose), OPENER(PurposeItem), OPENER(SQLReports),
    };
    return all;
}

// Fills the tables by raw SQL with fixed IDs, which the expected lists refer to. Changing a row
// here can therefore affect several data rows at once.
void fixture(const TemplateCopy& db)
{
    // Document 1 is in the tree and final, 2 is in the tree but a draft, and 3 is outside the
    // tree.
    db.exec(QStringLiteral(
        "INSERT INTO [Documents] ([ID], [Document Title], [Include in Quality Tree], [Draft], [Revision]) "
        "VALUES (1, 'Beta', 1, 0, 40000), (2, 'alpha', 1, 1, 1), (3, 'Gamma', 0, 0, 1)"));
    // Item 2 branches to 3 and 4, although 4 belongs to procedure 8. The reference tests depend on
    // these numbers.
    db.exec(QStringLiteral(
        "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Start], [YesRef], [NoRef], [NextRef]) "
        "VALUES (1, 7, 1, 0, 0, 2), (2, 7, 0, 3, 4, 0), (3, 7, 0, 0, 0, 0), (4, 8, 1, 0, 0, 0)"));
    // The titles run against the IDs, so sorting by [Title] gives 4, 3, 2, 1.
    db.exec(QStringLiteral(
        "INSERT INTO [Forms] ([ID], [Title], [GroupID], [Discontinued]) "
        "VALUES (1, 'd', 2, 0), (2, 'c', 1, 0), (3, 'b', 1, 1), (4, 'a', 1, 0)"));
    db.exec(QStringLiteral(
        "INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) "
        "VALUES (1, 'Open', 'AST'), (2, 'Basic', 'TNA'), (3, 'Closed', 'AST')"));
    // Link 4 differs from link 3 only in its source type. In link 5 the backslashes are doubled
    // for C++ and the apostrophe for SQL; the stored path is C:\O'Neil\plan.doc.
    db.exec(QStringLiteral(
        "INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], [Source Type], [Path]) "
        "VALUES (1, 5, 'S', 20, 'P', ''), (2, 3, 'S', 10, 'P', ''), (3, 5, 'S', 10, 'P', ''), "
        "(4, 5, 'S', 10, 'D', ''), (5, 5, 'F', 0, 'P', 'C:\\O''Neil\\plan.doc')"));
    db.exec(QStringLiteral(
        "INSERT INTO [Purpose] ([ID], [Title]) VALUES (1, 'ISO 9001'), (2, 'Buyer''s code')"));
    db.exec(QStringLiteral(
        "INSERT INTO [Purpose Item] ([ID], [Clause], [PurposeID]) VALUES (1, '4.1', 1), (2, '?', 0), (3, '4.2', 1)"));
    db.exec(QStringLiteral(
        "INSERT INTO [SQLReports] ([ID], [Description], [Publish]) VALUES (1, 'a', 1), (2, 'b', 0), (3, 'c', 1)"));
}

} // namespace

// Runs criteria and sort orders in many spellings against one fixture and compares the IDs that
// come back. The data-driven tests pick a function by family name: criteriaAndOrders() uses
// openers() for row sets, existenceTests() a local map of Get calls for single records. The last
// two tests cover a value too large for its field and references to rows that were deleted.
class TestContentTables : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init() { dba::SetSignedInUser(QStringLiteral("jo")); }
    void criteriaAndOrders_data();
    void criteriaAndOrders();
    void existenceTests_data();
    void existenceTests();
    void flowChartItemTypeBeyond16BitsFailsTheRead();
    void deletedReferenceStaysInPlace();
};

// The expected IDs are listed in the order the rows must arrive, so a row checks both the filter
// and the sort.
void TestContentTables::criteriaAndOrders_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("ids");
    using L = QList<int>;
    QTest::newRow("document index") << "Documents" << "[Include In Quality Tree]=True AND Draft=False" << "[ID]" << L{1};
    QTest::newRow("document pages with drafts") << "Documents" << "[Include In Quality Tree]=True" << "[ID]" << L{1, 2};
    QTest::newRow("document pages without drafts") << "Documents" << "[Include In Quality Tree]=True AND ([Draft]=False)"
                                                   << "[ID]" << L{1};
    // 'alpha' comes before 'Beta' only if case is ignored; sorting by character code would give 1,
    // 3, 2.
    QTest::newRow("document picker by title") << "Documents" << "" << "[Document Title]" << L{2, 1, 3};
    QTest::newRow("instructions of a process") << "FlowChart" << "[Procedure ID] = 7" << "ID" << L{1, 2, 3};
    QTest::newRow("flow-chart index") << "FlowChart" << "Start=True" << "[Procedure ID]" << L{1, 4};
    // Sorted by group, then ID: group 1 holds forms 2 and 4, since 3 is discontinued, and group 2
    // holds form 1.
    QTest::newRow("forms register") << "Forms" << "(Discontinued = false)" << "[GroupID] , ID" << L{2, 4, 1};
    QTest::newRow("form group in use") << "Forms" << "GroupID=1" << "ID" << L{2, 3, 4};
    QTest::newRow("form picker") << "Forms" << "" << "[Title]" << L{4, 3, 2, 1};
    QTest::newRow("one list") << "Groups" << "[Group Type]='AST'" << "ID" << L{1, 3};
    QTest::newRow("one list, bracketed") << "Groups" << "([Group Type]='AST')" << "ID" << L{1, 3};
    QTest::newRow("training list") << "Groups" << "[Group Type] = 'TNA'" << "ID" << L{2};
    // Links 2 and 3 both point to 10 and are ordered by procedure, 3 before 5. Link 1 points to 20
    // and comes last.
    QTest::newRow("processes by clause") << "Links" << "[Type]='S' AND [Source Type]='P'"
                                         << "[Related ID], [Procedure ID]" << L{2, 3, 1};
    QTest::newRow("links of an editor") << "Links" << "[Source Type]='P' AND [Procedure ID]=5" << "ID" << L{1, 3, 5};
    QTest::newRow("status scan, upper-case name") << "Links" << "[TYPE]='S'" << "ID" << L{1, 2, 3, 4};
    QTest::newRow("every standard") << "Purpose" << "" << "ID" << L{1, 2};
    QTest::newRow("clauses of a standard") << "PurposeItem" << "[PurposeID]=1" << "ID" << L{1, 3};
    QTest::newRow("every clause") << "PurposeItem" << "" << "ID" << L{1, 2, 3};
    QTest::newRow("published reports") << "SQLReports" << "[Publish]=True" << "ID" << L{1, 3};
    // Report 2 exists but is not published, so the two conditions together match nothing.
    QTest::newRow("nothing") << "SQLReports" << "[Publish]=True AND [ID]=2" << "" << L{};
}

void TestContentTables::criteriaAndOrders()
{
    QFETCH(QString, family);
    QFETCH(QString, criteria);
    QFETCH(QString, order);
    QFETCH(QList<int>, ids);
    TemplateCopy db;
    fixture(db);
    // Collects the message boxes raised during the test. The check at the end requires that there
    // were none, as a correct row list alone would not show that an error had been reported.
    platform::ScopedScriptedPrompter boxes;
    RecordsetPtr rs;
    QCOMPARE(openers().at(family)(rs, criteria, order), qint32(ids.size()));
    QList<int> seen;
    // Reads [ID] by column name instead of through a Fetch function, so one loop serves all the
    // tables.
    for (; !rs->Eof(); rs->MoveNext())
        seen << rs->Value(QStringLiteral("ID")).toInt();
    QCOMPARE(seen, ids);
    QVERIFY(boxes->requests.empty());
}

void TestContentTables::existenceTests_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("id"); // 0: no row
    QTest::newRow("item of the asked list") << "Groups" << "[Group Type]='TNA' AND ID=2" << 2;
    QTest::newRow("item of another list") << "Groups" << "[ID]=2 AND [Group Type]='AST'" << 0;
    // The lookup returns the item that holds the reference, 2, not the item 3 it leads to.
    QTest::newRow("an instruction leads here") << "FlowChart" << "[YesRef]=3" << 2;
    // Item 4 is reached only through [NoRef], so a search on [YesRef] finds nothing.
    QTest::newRow("nothing leads here") << "FlowChart" << "[YesRef]=4" << 0;
    QTest::newRow("process has a chart") << "FlowChart" << "[Procedure ID] = 8 AND Start = True" << 4;
    QTest::newRow("process without a chart") << "FlowChart" << "[Procedure ID] = 9 AND Start = True" << 0;
    // The fixture stores "Buyer's code" with a capital, so this match depends on text comparison
    // ignoring case.
    QTest::newRow("standard of a title") << "Purpose"
                                         << QStringLiteral("[Title]='") + SQLQuote(QStringLiteral("buyer's code")) + "'"
                                         << 2;
    QTest::newRow("file link exists") << "Links"
                                      << QStringLiteral("[Procedure ID]=5 AND [Source Type]='P' AND [Type]='F' "
                                                        "AND [Related ID]=0 AND [Path]='")
                                             + SQLQuote(QStringLiteral("C:\\O'Neil\\plan.doc")) + "'"
                                      << 5;
    QTest::newRow("document by lower-case key") << "Documents" << "[id]=3" << 3;
}

void TestContentTables::existenceTests()
{
    QFETCH(QString, family);
    QFETCH(QString, criteria);
    QFETCH(int, id);
    TemplateCopy db;
    fixture(db);
    // ID starts at -1 so that a read which reports success without filling it in returns -1, which
    // no data row expects. It also shows that the criteria, not the record's ID, choose the row. 0
    // stands for no row.
    const std::map<QString, std::function<qint32(const QString&)>> getters = {
        {"Groups", [](const QString& c) { GroupsRecord r; r.ID = -1; return GetGroups(r, c) ? r.ID : 0; }},
        {"FlowChart", [](const QString& c) { FlowChartRecord r; r.ID = -1; return GetFlowChart(r, c) ? r.ID : 0; }},
        {"Purpose", [](const QString& c) { PurposeRecord r; r.ID = -1; return GetPurpose(r, c) ? r.ID : 0; }},
        {"Links", [](const QString& c) { LinksRecord r; r.ID = -1; return GetLinks(r, c) ? r.ID : 0; }},
        {"Documents", [](const QString& c) { DocumentsRecord r; r.ID = -1; return GetDocuments(r, c) ? r.ID : 0; }},
    };
    QCOMPARE(getters.at(family)(criteria), id);
}

void TestContentTables::flowChartItemTypeBeyond16BitsFailsTheRead()
{
    TemplateCopy db;
    // 32768 is one more than a signed 16-bit field can hold, the maximum being 32767.
    db.exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Text], [FlowChart Item Type]) VALUES (2, 't', 32768)"));
    platform::ScopedScriptedPrompter boxes;
    FlowChartRecord f;
    f.ID = 2;
    // The row exists, but the read fails and reports the offending column in a single message.
    QVERIFY(!GetFlowChart(f, QString()));
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY(boxes->messages()[0].contains(QStringLiteral("FlowChart Item Type")));
    // Fields read before the failure keep their new values, so a caller must not take false to
    // mean that the record is unchanged.
    QCOMPARE(f.Text, QStringLiteral("t"));
}

void TestContentTables::deletedReferenceStaysInPlace()
{
    TemplateCopy db;
    fixture(db);
    // Removes item 3, to which item 2 still refers. The delete does not clear that reference, so
    // following it below finds no row, and code that walks a chart has to expect this.
    QCOMPARE(DeleteFlowChart(3, QString()), 1);
    FlowChartRecord from;
    from.ID = 2;
    QVERIFY(GetFlowChart(from, QString()));
    QCOMPARE(from.YesRef, 3);
    FlowChartRecord target;
    target.ID = from.YesRef;
    QVERIFY(!GetFlowChart(target, QString()));
    // A link whose target is gone still reads whole.
    QCOMPARE(DeletePurposeItem(0, QStringLiteral("[PurposeID]=1")), 2);
    LinksRecord l;
    l.ID = 3;
    QVERIFY(GetLinks(l, QString()));
    QCOMPARE(l.RelatedID, 10);
    QCOMPARE(l.SourceType, QStringLiteral("P"));
}

QTEST_GUILESS_MAIN(TestContentTables)
#include "tst_content_tables.moc"
