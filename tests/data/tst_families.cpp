// Every table family and saved query against the template: the column tables
// match the schema, and every column survives a round trip.
#include "data/dba.h"
#include "data/records.h"
#include "familycheck.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>
#include <functional>
#include <map>

using namespace dba;
using namespace familycheck;
using testsupport::TemplateCopy;

namespace {

// What the schema test needs of a column table, without its record type, so that tables of
// different records fit in one list. The two lists run in parallel: types[i] is the storage of
// columns[i].
struct Shape {
    QString name;
    QStringList columns;
    QStringList types;
    // Chooses the looser comparison, by name instead of by position.
    bool view = false;
};

template <class R>
Shape shapeOf(const Table<R>& t, bool view = false)
{
    return {t.name, columnNames(t), storageTypes(t), view};
}

const std::vector<Shape>& shapes()
{
    // Built on first use and never changed afterwards, so an index handed out as test data still
    // names the same entry when the test runs.
    static const std::vector<Shape> all = {
        shapeOf(MeetingTable()), shapeOf(AgendaTable()), shapeOf(AttendeesTable()),
        shapeOf(AuditTable()), shapeOf(AuditIssuesTable()), shapeOf(AuditChecklistTable()),
        shapeOf(CheckListCompletionTable()), shapeOf(DocumentsTable()), shapeOf(FlowChartTable()),
        shapeOf(CategoriesTable()), shapeOf(CategoryItemTable()), shapeOf(FormsTable()),
        shapeOf(GroupsTable()), shapeOf(LinksTable()), shapeOf(OwnershipTable()),
        shapeOf(UpdatesTable()), shapeOf(TrainingTable()), shapeOf(NotificationLogTable()),
        shapeOf(PurposeTable()), shapeOf(PurposeItemTable()), shapeOf(SQLReportsTable()),
        shapeOf(PurposeForQPTable(), true), shapeOf(QP_IJ_AuditsTable(), true),
        shapeOf(QP_IJ_OwnershipTable(), true), shapeOf(ACL_IJ_CLC_IJ_AUDITTable(), true),
        shapeOf(ACL_IJ_CLCompTable(), true), shapeOf(ACL_OLJ_CLCompTable(), true),
        shapeOf(Actions_IJ_GroupsTable(), true), shapeOf(ActionsByMonthTable(), true),
        shapeOf(AuditIssues_IJ_GroupsTable(), true), shapeOf(Cat_OLJ_ItemTable(), true),
        shapeOf(Category_IJ_CatItemTable(), true), shapeOf(Docs_IJ_OwnershipTable(), true),
        shapeOf(FlowChart_OLJ_GroupsTable(), true), shapeOf(Ownership_IJ_GroupsTable(), true),
    };
    return all;
}

// Builds one map entry from a family name: Meeting yields the key "Meeting" and a call with
// MeetingTable, InsertMeeting, GetMeeting and UpdateMeeting. A family lacking one of the four does
// not compile here.
#define ROUND_TRIP(N) {QStringLiteral(#N), [] { commonRoundTrip(N##Table(), Insert##N, Get##N, Update##N); }}

const std::map<QString, std::function<void()>>& roundTrips()
{
    // Categories, CategoryItem and CheckListCompletion are absent because plainRoundTrip covers
    // them. A new family has to be entered in one of the two places to be tested.
    static const std::map<QString, std::function<void()>> all = {
        ROUND_TRIP(Meeting),  ROUND_TRIP(Agenda),         ROUND_TRIP(Attendees),
        ROUND_TRIP(Audit),    ROUND_TRIP(AuditIssues),    ROUND_TRIP(AuditChecklist),
        ROUND_TRIP(Documents), ROUND_TRIP(FlowChart),     ROUND_TRIP(Forms),
        ROUND_TRIP(Groups),   ROUND_TRIP(Links),          ROUND_TRIP(Ownership),
        ROUND_TRIP(Updates),  ROUND_TRIP(Training),       ROUND_TRIP(NotificationLog),
        ROUND_TRIP(Purpose),  ROUND_TRIP(PurposeItem),    ROUND_TRIP(SQLReports),
    };
    return all;
}

// Insert, Get by the key and (where it exists) Update of a family keyed otherwise.
// The Update replaces the key too, so it names the table's only row by criteria.
template <class R>
void plainRoundTrip(const Table<R>& t, bool (*insert)(const R&), bool (*get)(R&, const QString&),
                    qint32 (*update)(const std::type_identity_t<R>&, const QString&))
{
    R rec{};
    fillDistinct(t, rec, 1, 0);
    QVERIFY(insert(rec));
    R fresh{};
    // Copies the key alone into an otherwise empty record, so whatever else matches afterwards was
    // read from the database. The visit is needed because the member pointer's type varies with
    // the key column.
    std::visit([&](auto m) { fresh.*m = rec.*m; }, t.columns[std::size_t(t.key)].field);
    // With empty criteria the row is found by the key already in the record.
    QVERIFY(get(fresh, QString()));
    QString differs;
    QVERIFY2(sameFrom(t, rec, fresh, 0, &differs), qPrintable(t.name + QStringLiteral(": ") + differs));
    // CategoryItem passes nullptr here and is finished after the insert and the read.
    if (!update)
        return;
    R changed{};
    fillDistinct(t, changed, 2, 0);
    // The condition 1 = 1 hits each row, so the result is 1 only while the table holds a single
    // row; a second one would be overwritten as well.
    QCOMPARE(update(changed, QStringLiteral("1 = 1")), 1);
    R again{};
    // The update has replaced the key too, so the row must now be looked up under the new one.
    std::visit([&](auto m) { again.*m = changed.*m; }, t.columns[std::size_t(t.key)].field);
    QVERIFY(get(again, QString()));
    QVERIFY2(sameFrom(t, changed, again, 0, &differs), qPrintable(t.name + QStringLiteral(": ") + differs));
}

} // namespace

class TestFamilies : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // Runs before each test and each data row. The apostrophe in the name breaks any statement
    // that takes the user in without quoting it.
    void init() { dba::SetSignedInUser(QStringLiteral("o'hara")); }
    void columnTablesMatchTheSchema_data();
    void columnTablesMatchTheSchema();
    void commonFamiliesRoundTrip_data();
    void commonFamiliesRoundTrip();
    void familiesKeyedOtherwiseRoundTrip();
    void nullsOfEveryKindRead();
};

void TestFamilies::columnTablesMatchTheSchema_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < shapes().size(); ++i)
        QTest::newRow(qPrintable(shapes()[i].name)) << int(i);
}

void TestFamilies::columnTablesMatchTheSchema()
{
    QFETCH(int, index);
    const Shape& s = shapes()[std::size_t(index)];
    TemplateCopy db;
    const QStringList names = schemaColumns(db, s.name);
    const QStringList types = schemaTypes(db, s.name);
    if (!s.view) {
        // A table: the same columns in the same order, each stored as its field reads it.
        QCOMPARE(s.columns, names);
        QCOMPARE(s.types, types);
        return;
    }
    // A view may return more columns; those the record reads must be there, and
    // a column with a declared type must be stored as its field reads it.
    for (int i = 0; i < s.columns.size(); ++i) {
        // A view may order its columns differently, so the position found by name serves for the
        // type, while i counts the record's own columns.
        const int at = names.indexOf(s.columns[i]);
        QVERIFY2(at >= 0, qPrintable(s.columns[i]));
        // SQLite reports no declared type for a view column that is computed, so there is nothing
        // to compare.
        if (!types[at].isEmpty())
            QCOMPARE(types[at], s.types[i]);
    }
}

void TestFamilies::commonFamiliesRoundTrip_data()
{
    QTest::addColumn<QString>("family");
    for (const auto& [name, f] : roundTrips())
        QTest::newRow(qPrintable(name)) << name;
}

void TestFamilies::commonFamiliesRoundTrip()
{
    QFETCH(QString, family);
    // Each family gets a fresh copy, so no rows from another one can disturb it.
    TemplateCopy db;
    platform::ScopedScriptedPrompter boxes;
    // at() throws on an unknown name, so a mistyped family cannot pass as an empty test.
    roundTrips().at(family)();
    QVERIFY(boxes->requests.empty());
}

void TestFamilies::familiesKeyedOtherwiseRoundTrip()
{
    // One copy serves all three families, as each writes to a table of its own.
    TemplateCopy db;
    platform::ScopedScriptedPrompter boxes;
    plainRoundTrip(CategoriesTable(), InsertCategories, GetCategories, UpdateCategories);
    // A bare nullptr works because type_identity_t keeps the update parameter out of deduction; R
    // follows from the other arguments.
    plainRoundTrip(CategoryItemTable(), InsertCategoryItem, GetCategoryItem, nullptr);
    plainRoundTrip(CheckListCompletionTable(), InsertCheckListCompletion, GetCheckListCompletion,
                   UpdateCheckListCompletion);
    QVERIFY(boxes->requests.empty());
    // None of them takes a login name: a row inserted twice is there twice.
    CategoryItemRecord i;
    i.ProcedureID = 4;
    i.CategoryID = QStringLiteral("0001");
    QVERIFY(InsertCategoryItem(i));
    QVERIFY(InsertCategoryItem(i));
    // Limiting the count to procedure 4 leaves out the row that the round trip above put into the
    // same table.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Category Item] WHERE [Procedure ID] = 4")),
             QStringLiteral("2"));
}

void TestFamilies::nullsOfEveryKindRead()
{
    // A row of Nulls (Booleans aside) reads as empty texts, zeros and the time
    // of the read, in a table with a Single and an Integer column.
    TemplateCopy db;
    // Booleans are left out because ToBoolean refuses a Null, so a row with one could not be read.
    db.exec(QStringLiteral("INSERT INTO [Audit Checklist] ([ID], [UserID], [Procedure ID], [AuditText], "
                           "[Measurement], [KSF], [Audit Date]) VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL)"));
    db.exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Text], [YesRef], [FlowChart Item Type]) "
                           "VALUES (4, NULL, NULL, NULL)"));
    platform::ScopedScriptedPrompter boxes;
    // Taken ahead of the read, as the lower bound for the date that replaces the Null.
    const QDateTime before = Now();
    AuditChecklistRecord c;
    c.ID = 3;
    // Starts as something other than 0, so that the 0 found later proves that the read overwrote
    // the field and did not skip the Null.
    c.Measurement = 7;
    QVERIFY(GetAuditChecklist(c, QString()));
    QCOMPARE(c.Measurement, 0.0f);
    QCOMPARE(c.ProcedureID, 0);
    QCOMPARE(c.AuditText, QString());
    QVERIFY(c.AuditDate >= before && c.AuditDate <= Now());
    FlowChartRecord f;
    f.ID = 4;
    // The same check for a 16-bit field: 9 must give way to 0.
    f.FlowChartItemType = 9;
    QVERIFY(GetFlowChart(f, QString()));
    QCOMPARE(f.FlowChartItemType, qint16(0));
    QCOMPARE(f.YesRef, 0);
    // Nulls must be read without a message to the user as well.
    QVERIFY(boxes->requests.empty());
}

QTEST_GUILESS_MAIN(TestFamilies)
#include "tst_families.moc"
