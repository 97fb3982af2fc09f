// The saved queries over check lists, audits, actions and issues.
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

using namespace dba;
using testsupport::TemplateCopy;

// Checks which rows the joined views return, in what order, and which table each like-named column
// comes from. Each test fills a new template copy directly, with some rows that point at missing
// or unsuitable partners, then opens a view through the layer with criteria and an order and walks
// the recordset. Most of the views must drop such rows, while ACL_OLJ_CLComp keeps items without a
// result and leaves their result columns Null. Criteria say True and False although the tables
// hold 1 and 0.
class TestAuditViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void chartOfAnItemWalkedTwice();
    void resultsOfAnAudit();
    void itemsWithoutResults();
    void actionsWithTheirType_data();
    void actionsWithTheirType();
    void actionRecord();
    void actionsByMonth();
    void issuesWithTheirType_data();
    void issuesWithTheirType();
};

// Item 1 measured at audits 1 to 3 (results written out of date order), item
// 2 never measured, a result of item 1 whose audit is gone, and one of an item
// that is gone.
static void checklistFixture(const TemplateCopy& db)
{
    db.exec(QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date], [Audit Complete]) VALUES "
                           "(1, 4, 'ann', '2026-01-05 00:00:00', 1), (2, 4, 'bob', '2026-03-05 00:00:00', 1), "
                           "(3, 4, 'ann', '2026-02-05 00:00:00', 0)"));
    // The item's own measurement of 7.5 and its date at 10:00 differ from the values of audit 1,
    // so a test can tell whether a column came from the item or from the result.
    db.exec(QStringLiteral(
        "INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [AuditText], [Measurement], [Measurement Name], "
        "[Target Level], [High Target], [Critical Level], [Breach], [Audit Date], [Goal], [KSF]) VALUES "
        "(1, 4, 'Reject rate', 7.5, 'Rejects %', 2, 0, 5, 1, '2026-03-05 10:00:00', 'Fewer', 3), "
        "(2, 4, 'Tidy desk', 0, '', 0, 0, 0, 0, '1899-12-30 00:00:00', '', 0)"));
    db.exec(QStringLiteral(
        "INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [Measurement], [OK], [Date]) VALUES "
        "(2, 1, 7.5, 0, '2026-03-05 00:00:00'), (1, 1, 3.25, 1, '2026-01-05 00:00:00'), "
        "(3, 1, 9, 0, '2026-02-05 00:00:00'), (99, 1, 1, 1, '2025-01-01 00:00:00'), "
        "(1, 77, 1, 1, '2026-01-05 00:00:00')"));
}

// Item 1 has four results, but audit 99 does not exist, so the view gives three rows. The
// recordset is walked twice, which works only because MoveFirst() takes it back from its end.
void TestAuditViews::chartOfAnItemWalkedTwice()
{
    TemplateCopy db;
    checklistFixture(db);
    RecordsetPtr rs;
    QCOMPARE(OpenACL_IJ_CLC_IJ_AUDIT(rs, QStringLiteral("*"), QStringLiteral("[AuditChecklistID]=1"),
                                     QStringLiteral("[Date]")),
             3);
    // First pass: the highest value; then back to the first row for the bars.
    float highest = 0;
    for (; !rs->Eof(); rs->MoveNext())
        highest = std::max(highest, FetchACL_IJ_CLC_IJ_AUDIT(rs).Measurement);
    QCOMPARE(highest, 9.0f);
    rs->MoveFirst();
    QList<int> audits;
    QList<float> bars;
    for (; !rs->Eof(); rs->MoveNext()) {
        // Measurement is the value taken at that audit, not the 7.5 kept on the item, while the
        // name and the critical level come from the item.
        const ACL_IJ_CLC_IJ_AUDITRecord r = FetchACL_IJ_CLC_IJ_AUDIT(rs);
        QCOMPARE(r.AuditCheckListID, 1);
        QCOMPARE(r.QPID, 4);
        QCOMPARE(r.MeasurementName, QStringLiteral("Rejects %"));
        QCOMPARE(r.CriticalLevel, 5.0f);
        QCOMPARE(r.Date, r.AuditDate); // the fixture dates each result on its audit's day
        audits << r.AuditID;
        bars << r.Measurement;
    }
    // Date order is January, February, March, which is audits 1, 3 and 2. The fixture stores them
    // as 2, 1, 3, so neither insertion order nor audit number would give this list.
    QCOMPARE(audits, QList<int>({1, 3, 2}));
    QCOMPARE(bars, QList<float>({3.25f, 9.0f, 7.5f}));
    // Item 2 was never measured, so this view has no row for it at all.
    QCOMPARE(OpenACL_IJ_CLC_IJ_AUDIT(rs, QStringLiteral("*"), QStringLiteral("[AuditChecklistID]=2"),
                                     QStringLiteral("[Date]")),
             0);
    QVERIFY(rs->Eof());
}

void TestAuditViews::resultsOfAnAudit()
{
    TemplateCopy db;
    checklistFixture(db);
    RecordsetPtr rs;
    // Audit 1 has two results, but the one for item 77 has no item to join and drops out, which
    // leaves one row.
    QCOMPARE(OpenACL_IJ_CLComp(rs, QStringLiteral("*"), QStringLiteral("[Audit ID] = 1"), QString()), 1);
    const ACL_IJ_CLCompRecord r = FetchACL_IJ_CLComp(rs);
    QCOMPARE(r.ID, 1);
    QCOMPARE(r.AuditID, 1);
    QCOMPARE(r.ProcedureID, 4);
    QCOMPARE(r.AuditText, QStringLiteral("Reject rate"));
    // Both tables have a measurement and a date. The plain names hold the item's values and those
    // ending in CLC the result's, so mixing them up would give 7.5 where 3.25 belongs.
    QCOMPARE(r.Measurement, 7.5f);                           // the item's last value
    QCOMPARE(r.MeasurementCLC, 3.25f);                       // this audit's value
    QCOMPARE(r.AuditDate, MakeDateTime(2026, 3, 5, 10, 0, 0)); // the item's
    QCOMPARE(r.DateCLC, MakeDateTime(2026, 1, 5));           // the result's
    QCOMPARE(r.OK, true);
    QCOMPARE(r.Breach, true);
    QCOMPARE(OpenACL_IJ_CLComp(rs, QStringLiteral("*"), QStringLiteral("[Audit ID] = 4"), QString()), 0);
}

void TestAuditViews::itemsWithoutResults()
{
    TemplateCopy db;
    checklistFixture(db);
    RecordsetPtr rs;
    // Five rows: item 1 with its results for audits 1, 2, 3 and 99, plus item 2 without one. Audit
    // 99 counts here because its missing [Audit] row does not matter to this view, and the result
    // for item 77 still drops out.
    QCOMPARE(OpenACL_OLJ_CLComp(rs, QStringLiteral("*"), QString(), QStringLiteral("[ID] DESC, [Audit ID]")), 5);
    // Item 2 comes first, once, without an audit: its result columns are Null.
    QCOMPARE(rs->Value(QStringLiteral("ID")).toInt(), 2);
    QVERIFY(rs->Value(QStringLiteral("Audit ID")).isNull());
    QVERIFY(rs->Value(QStringLiteral("OK")).isNull());
    {
        // A Yes/No column read as Null fails the fetch there, as for a table.
        platform::ScopedScriptedPrompter boxes;
        // The Null audit number reads as 0, but the Null in [OK] stops the fetch with one message.
        // The stored text 'Tidy desk' therefore never reaches AuditText.
        const ACL_OLJ_CLCompRecord r = FetchACL_OLJ_CLComp(rs);
        QCOMPARE(boxes->messages().size(), 1);
        QVERIFY(boxes->messages()[0].contains(QStringLiteral("OK")));
        QCOMPARE(r.ID, 2);
        QCOMPARE(r.AuditID, 0);
        QCOMPARE(r.MeasurementName, QString());
        QCOMPARE(r.AuditText, QString()); // after the failing column: not read
    }
    // The page's criteria leave such rows out; each audit's row reads whole.
    platform::ScopedScriptedPrompter boxes;
    for (int audit = 1; audit <= 3; ++audit) {
        QCOMPARE(OpenACL_OLJ_CLComp(rs, QStringLiteral("*"), QStringLiteral("[Audit ID]=%1").arg(audit), QString()), 1);
        const ACL_OLJ_CLCompRecord r = FetchACL_OLJ_CLComp(rs);
        QCOMPARE(r.ID, 1);
        QCOMPARE(r.AuditID, audit);
        // The fixture marks only the result of audit 1 as OK; audits 2 and 3 have 0.
        QCOMPARE(r.OK, audit == 1);
        QCOMPARE(r.Goal, QStringLiteral("Fewer"));
        QCOMPARE(r.KSF, 3);
    }
    QVERIFY(boxes->requests.empty());
}

static void actionFixture(const TemplateCopy& db)
{
    // Group 2 belongs to the list AIT, not ACT. Action 4 points at it, so its group exists but
    // must not count as an action type.
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                           "(1, 'Fix', 'ACT', 'fix.gif'), (2, 'Major', 'AIT', 'major.gif'), "
                           "(3, 'Check', 'ACT', 'check.gif')"));
    // Actions 2 to 4 have no action type: none, a deleted one, an item of another list.
    db.exec(QStringLiteral(
        "INSERT INTO [Actions] ([ID], [ActionType], [Person Actioned], [Completion Date], [Complete], "
        "[Audit], [Agenda ID], [Audit Issue ID]) VALUES "
        "(1, 1, 'bob', '2007-03-10 00:00:00', 0, 1, 8, 5), (2, 0, 'bob', '2007-03-11 00:00:00', 0, 0, 4, 0), "
        "(3, 7, 'bob', '2007-03-12 00:00:00', 0, 0, 4, 0), (4, 2, 'bob', '2007-03-13 00:00:00', 0, 0, 4, 0), "
        "(5, 1, 'ann', '2008-03-01 00:00:00', 0, 0, 4, 0), (6, 3, 'bob', '2007-03-20 00:00:00', 1, 1, 8, 5), "
        "(7, 1, 'bob', '2007-03-25 00:00:00', 0, 0, 4, 0)"));
}

// Each row gives criteria, an order and the IDs expected in that order. Actions 2, 3 and 4 must be
// missing throughout, even where the criteria would match them.
void TestAuditViews::actionsWithTheirType_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("actions");
    using L = QList<int>;
    QTest::newRow("only typed actions") << "" << "ID" << L{1, 5, 6, 7};
    // Open typed actions are 1, 5 and 7. Ann's action 5 comes first by name, then Bob's by falling
    // date: 7 of 25 March before 1 of 10 March.
    QTest::newRow("outstanding") << "Complete=False" << "[Person Actioned], [Completion Date] Desc" << L{5, 7, 1};
    // Actions 1 and 6 both come from issue 5, and the later date puts 6 first. The criteria spell
    // the column Id where the table has ID, so matching must ignore case.
    QTest::newRow("raised from an issue") << "([Audit Issue Id]=5) And (Audit=True)"
                                          << "[Person Actioned], [Completion Date] Desc" << L{6, 1};
    // Five actions have agenda item 4, but 2, 3 and 4 have no action type, which leaves 5 and 7.
    QTest::newRow("of an agenda item") << "[Agenda ID]=4" << "ID" << L{5, 7};
    QTest::newRow("of an audit") << "(Audit=True) AND ([Agenda ID]=8)" << "ID" << L{1, 6};
}

void TestAuditViews::actionsWithTheirType()
{
    QFETCH(QString, criteria);
    QFETCH(QString, order);
    QFETCH(QList<int>, actions);
    TemplateCopy db;
    actionFixture(db);
    RecordsetPtr rs;
    QCOMPARE(OpenActions_IJ_Groups(rs, QStringLiteral("*"), criteria, order), qint32(actions.size()));
    QList<int> seen;
    for (; !rs->Eof(); rs->MoveNext())
        seen << FetchActions_IJ_Groups(rs).ID;
    QCOMPARE(seen, actions);
}

// Reads one joined row in full. The Null completion date becomes the time of the fetch, as in a
// table, so it is checked against clock readings taken before and after.
void TestAuditViews::actionRecord()
{
    TemplateCopy db;
    actionFixture(db);
    db.exec(QStringLiteral("INSERT INTO [Actions] ([ID], [ActionType], [Action Details], [Outcome], "
                           "[Completion Date], [Complete], [Audit]) VALUES (8, 3, 'Do it', 'Done', NULL, 1, 0)"));
    RecordsetPtr rs;
    QCOMPARE(OpenActions_IJ_Groups(rs, QStringLiteral("*"), QStringLiteral("[ID]=8"), QString()), 1);
    const QDateTime before = Now();
    const Actions_IJ_GroupsRecord r = FetchActions_IJ_Groups(rs);
    QVERIFY(r.CompletionDate >= before && r.CompletionDate <= Now());
    QCOMPARE(r.ActionDetails, QStringLiteral("Do it"));
    QCOMPARE(r.Outcome, QStringLiteral("Done"));
    QCOMPARE(r.Complete, true);
    QCOMPARE(r.ActionType, 3);
    QCOMPARE(r.GroupName, QStringLiteral("Check"));
    QCOMPARE(r.GraphicFile, QStringLiteral("check.gif"));
}

// The view counts typed actions per year, month and type. Actions 1 and 7 make the two of type 1
// in March 2007, and action 6 counts although it is complete; actions 2 to 4 fall in that month
// too but are left out.
void TestAuditViews::actionsByMonth()
{
    TemplateCopy db;
    actionFixture(db);
    // Type 1: two in March 2007, one in March 2008; type 3: one in March 2007.
    RecordsetPtr rs;
    QCOMPARE(OpenActionsByMonth(rs, QStringLiteral("*"), QString(), QStringLiteral("Yr, Mth")), 3);
    QStringList rows;
    QList<int> years;
    for (; !rs->Eof(); rs->MoveNext()) {
        const ActionsByMonthRecord r = FetchActionsByMonth(rs);
        rows << QStringLiteral("%1-%2 type %3: %4").arg(r.Yr).arg(r.Mth).arg(r.ActionType).arg(r.Instances);
        years << r.Yr;
    }
    QCOMPARE(years, QList<int>({2007, 2007, 2008}));
    // The two rows of March 2007 tie under "Yr, Mth" and may come in either order, so the texts
    // are sorted before comparing. The years were checked unsorted above.
    rows.sort();
    QCOMPARE(rows, QStringList({"2007-3 type 1: 2", "2007-3 type 3: 1", "2008-3 type 1: 1"}));
    QCOMPARE(OpenActionsByMonth(rs, QStringLiteral("*"), QString(), QStringLiteral("Mth")), 3);
    QCOMPARE(rs->Value(QStringLiteral("Mth")).toInt(), 3);
    // A second month of another year sorts by month first under "Mth".
    db.exec(QStringLiteral("INSERT INTO [Actions] ([ActionType], [Completion Date]) "
                           "VALUES (1, '2006-11-30 23:59:59')"));
    QCOMPARE(OpenActionsByMonth(rs, QStringLiteral("*"), QString(), QStringLiteral("Yr, Mth")), 4);
    QCOMPARE(FetchActionsByMonth(rs).Mth, qint16(11));
    QCOMPARE(OpenActionsByMonth(rs, QStringLiteral("*"), QString(), QStringLiteral("Mth")), 4);
    QCOMPARE(FetchActionsByMonth(rs).Mth, qint16(3));
}

void TestAuditViews::issuesWithTheirType_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("issues");
    using L = QList<int>;
    // Of the five issues, 2 has no type and 3 points at group 1 of the list ACT, so 1, 4 and 5
    // remain.
    QTest::newRow("only typed issues") << "" << "ID" << L{1, 4, 5};
    QTest::newRow("completion window") << "[Audit ID]=1 and [Group Type]='AIT'" << "ID" << L{1, 4};
    QTest::newRow("cleared, lower-case true") << "Cleared=true" << "[Group Name]" << L{4};
    // Issue 5 is of type Major and issue 1 of type Minor, so sorting by group name puts 5 first
    // although its ID is higher.
    QTest::newRow("outstanding by type") << "Cleared=False" << "[Group Name], ID" << L{5, 1};
    QTest::newRow("meeting wizard") << "[Cleared]=False" << "ID" << L{1, 5};
}

void TestAuditViews::issuesWithTheirType()
{
    QFETCH(QString, criteria);
    QFETCH(QString, order);
    QFETCH(QList<int>, issues);
    TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                           "(1, 'Fix', 'ACT', 'fix.gif'), (2, 'Minor', 'AIT', 'minor.gif'), "
                           "(3, 'Major', 'AIT', 'major.gif')"));
    // Issue 2 has no type, issue 3 an item of another list.
    db.exec(QStringLiteral("INSERT INTO [Audit Issues] ([ID], [Audit ID], [Type], [Cleared], [Details]) VALUES "
                           "(1, 1, 2, 0, 'Late'), (2, 1, 0, 0, 'x'), (3, 1, 1, 0, 'y'), "
                           "(4, 1, 2, 1, 'Lost'), (5, 2, 3, 0, 'Dusty')"));
    RecordsetPtr rs;
    QCOMPARE(OpenAuditIssues_IJ_Groups(rs, QStringLiteral("*"), criteria, order), qint32(issues.size()));
    QList<int> seen;
    for (; !rs->Eof(); rs->MoveNext()) {
        const AuditIssues_IJ_GroupsRecord r = FetchAuditIssues_IJ_Groups(rs);
        // Holds for every row even when the criteria do not name the list, so the view itself must
        // keep out types of other lists.
        QCOMPARE(r.GroupType, QStringLiteral("AIT"));
        QVERIFY(!r.GroupName.isEmpty());
        QVERIFY(r.GraphicFile.endsWith(QStringLiteral(".gif")));
        seen << r.ID;
    }
    QCOMPARE(seen, issues);
}

QTEST_GUILESS_MAIN(TestAuditViews)
#include "tst_audit_views.moc"
