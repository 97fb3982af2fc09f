// The saved queries over processes: their standards, audits and owners.
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

using namespace dba;
using testsupport::TemplateCopy;

// Checks three saved queries that link processes to their standards, audits and owners. Each test
// makes a fresh TemplateCopy, fills it with raw SQL, opens one query with a criteria and an order,
// compares the row count that the open call returns, and then reads rows until Eof. The open calls
// take no database argument, so the copy has to exist before them. Functions ending in _data
// supply rows for the test of the same name; Qt Test runs that test once per row, each time with
// its own copy.
class TestProcessViews : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function, so the environment is isolated before
    // a TemplateCopy is made.
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void standardsOfAnItem_data();
    void standardsOfAnItem();
    void auditsOfProcesses_data();
    void auditsOfProcesses();
    void auditRecordAndFirstOpenAudit();
    void ownersOfProcesses_data();
    void ownersOfProcesses();
    void ownerRecordAndNulls();
    void ownersOfOneUserComeTogether();
};

// Expected titles are listed in sorted order because the test sorts what it reads: the empty title
// comes first, and "ISO 14001" precedes "ISO 9001" since '1' sorts before '9'.
void TestProcessViews::standardsOfAnItem_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QStringList>("titles");
    // Process 1 serves two clauses of ISO 9001, one of ISO 14001 and a clause
    // that was deleted; document 1 serves ISO 14001; process 3 a clause of no
    // standard; process 2 nothing.
    QTest::newRow("process and document 1 share the number")
        << "[QPID] = 1" << QStringList({"", "ISO 14001", "ISO 14001", "ISO 9001"});
    // Process 1 has four links of type S but gives three rows: items 10 and 11 both lead to ISO
    // 9001 and fold into one, item 12 leads to ISO 14001, and item 99 has no row, which leaves its
    // title empty. The links of type F and D add no row of their own.
    QTest::newRow("process 1 alone") << "[QPID] = 1 AND [Source Type]='P'"
                                     << QStringList({"", "ISO 14001", "ISO 9001"});
    // The document's link to item 12 makes a separate row, so ISO 14001 appears twice when the
    // criteria gives the number alone. Equal titles fold within one source type, not across them.
    QTest::newRow("document 1 alone") << "[QPID] = 1 AND [Source Type]='D'" << QStringList({"ISO 14001"});
    QTest::newRow("clause without a standard") << "[QPID] = 3" << QStringList({""});
    QTest::newRow("no standards") << "[QPID] = 2" << QStringList();
}

void TestProcessViews::standardsOfAnItem()
{
    QFETCH(QString, criteria);
    QFETCH(QStringList, titles);
    TemplateCopy db;
    db.exec(QStringLiteral("INSERT INTO [Purpose] ([ID], [Title]) VALUES (1, 'ISO 9001'), (2, 'ISO 14001')"));
    db.exec(QStringLiteral("INSERT INTO [Purpose Item] ([ID], [PurposeID]) VALUES (10, 1), (11, 1), (12, 2), (13, 0)"));
    // Item 13 exists but has [PurposeID] 0, which matches no [Purpose] row, so process 3 gets one
    // row with an empty title.
    db.exec(QStringLiteral(
        "INSERT INTO [Links] ([Procedure ID], [Source Type], [Type], [Related ID]) VALUES "
        "(1, 'P', 'S', 10), (1, 'P', 'S', 11), (1, 'P', 'S', 12), (1, 'P', 'S', 99), (1, 'P', 'F', 0), "
        "(1, 'P', 'D', 12), (1, 'D', 'S', 12), (3, 'P', 'S', 13)"));
    RecordsetPtr rs;
    QCOMPARE(OpenPurposeForQP(rs, QStringLiteral("*"), criteria, QString()), qint32(titles.size()));
    QStringList seen;
    for (; !rs->Eof(); rs->MoveNext()) {
        const PurposeForQPRecord r = FetchPurposeForQP(rs);
        // The expected number is taken from the criteria text: 3 for "[QPID] = 3", otherwise 1.
        // The criteria for process 2 yields no rows, so the loop body does not run for it.
        QCOMPARE(r.QPID, criteria.contains(QStringLiteral("= 3")) ? 3 : 1);
        seen << r.Title;
    }
    seen.sort();
    QCOMPARE(seen, titles);
}

// Audit 4 belongs to process 99, which does not exist, and process 2 has no audits, so the joined
// query returns a row for neither. Audit 3 is the only completed one. Dates deliberately disagree
// with the numbering: the open audits by date are 1, 6, 5, 2.
static void auditFixture(const TemplateCopy& db)
{
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title]) "
                           "VALUES (1, 'Purchasing'), (2, 'No audits')"));
    db.exec(QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Audit Date], [Auditor], [Audit Complete], [Status]) VALUES "
        "(1, 1, '2026-01-10 00:00:00', 'bob', 0, 3), (2, 1, '2026-12-20 00:00:00', 'ann', 0, 0), "
        "(3, 1, '2025-11-01 00:00:00', 'ann', 1, 0), (4, 99, '2026-01-01 00:00:00', 'ann', 0, 0), "
        "(5, 1, '2026-03-01 00:00:00', 'o''neil', 0, 0), (6, 1, '2026-02-01 00:00:00', 'ann', 0, 0)"));
}

void TestProcessViews::auditsOfProcesses_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("audits");
    using L = QList<int>;
    QTest::newRow("every audit of an existing process") << "" << "[AuditID]" << L{1, 2, 3, 5, 6};
    // Dates between # signs are month first, so this is 14 December. Audit 2 of 20 December is too
    // late and audit 3 is complete, which leaves 6, 1 and 5 in the order ann, bob, o'neil.
    QTest::newRow("overdue") << "[Audit Date] < #12/14/2026# AND [Audit Complete]=False"
                             << "Auditor, [Audit Date]" << L{6, 1, 5};
    // Audit 4, dated 1 January, also lies in this range but has no process, so only audit 1 of 10
    // January comes back.
    QTest::newRow("one month") << "[Audit Date] >=#01/01/2026# AND [Audit Date] <=#01/31/2026#" << "" << L{1};
    QTest::newRow("earliest open") << "[Audit Complete] = False" << "[Audit Date]" << L{1, 6, 5, 2};
    // The apostrophe would end the SQL text early, so the name goes through SQLQuote before the
    // criteria puts its own quotes around it.
    QTest::newRow("earliest open of an auditor")
        << QStringLiteral("([Auditor]= '") + SQLQuote(QStringLiteral("o'neil")) + "') AND ([Audit Complete] =False)"
        << "[Audit Date]" << L{5};
}

// Rows are compared in the order read, without sorting, so the order text is tested along with the
// criteria. The one data row with an empty order expects a single audit and so relies on no
// default order.
void TestProcessViews::auditsOfProcesses()
{
    QFETCH(QString, criteria);
    QFETCH(QString, order);
    QFETCH(QList<int>, audits);
    TemplateCopy db;
    auditFixture(db);
    RecordsetPtr rs;
    QCOMPARE(OpenQP_IJ_Audits(rs, QStringLiteral("*"), criteria, order), qint32(audits.size()));
    QList<int> seen;
    for (; !rs->Eof(); rs->MoveNext())
        seen << FetchQP_IJ_Audits(rs).AuditID;
    QCOMPARE(seen, audits);
}

void TestProcessViews::auditRecordAndFirstOpenAudit()
{
    TemplateCopy db;
    auditFixture(db);
    RecordsetPtr rs;
    QCOMPARE(OpenQP_IJ_Audits(rs, QStringLiteral("*"), QStringLiteral("([Audit Complete] = False)"),
                              QStringLiteral("[Audit Date]")),
             4);
    // The audit plan reads the first row's fields straight from the row set.
    QCOMPARE(rs->Value(QStringLiteral("ID")).toInt(), 1);
    QCOMPARE(ToDateTime(rs->Value(QStringLiteral("Audit Date")), QStringLiteral("Audit Date")),
             MakeDateTime(2026, 1, 10));
    const QP_IJ_AuditsRecord r = FetchQP_IJ_Audits(rs);
    QCOMPARE(r.ID, 1);
    QCOMPARE(r.AuditID, 1);
    QCOMPARE(r.Title, QStringLiteral("Purchasing"));
    QCOMPARE(r.Auditor, QStringLiteral("bob"));
    QCOMPARE(r.AuditComplete, false);
    QCOMPARE(r.status, qint16(3));
    // Audit 2 exists but belongs to process 1, so zero rows shows that [ID] in a criteria means
    // the process number, not the audit number. The row set is reused and must stand at Eof at
    // once.
    QCOMPARE(OpenQP_IJ_Audits(rs, QStringLiteral("*"), QStringLiteral("[ID] = 2"), QString()), 0);
    QVERIFY(rs->Eof());
}

// Process 1 is neither approved nor a draft, 2 is approved and 3 is a draft. The owner tests share
// these rows, so changing a flag here shifts their expected lists and counts.
static void ownerFixture(const TemplateCopy& db)
{
    db.exec(QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title], [Approved], [Draft], [Revision], [Date Changed]) VALUES "
        "(1, 'Purchasing', 0, 0, 2, '2026-05-05 00:00:00'), (2, 'Sales', 1, 0, 1, '2026-01-01 00:00:00'), "
        "(3, 'Drafted', 0, 1, 1, '2026-01-01 00:00:00')"));
    // Only group 5 has type TNA. Ownership row 3 names group 6, of type AST, as its training
    // group, and the query must then return no group name.
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                           "(5, 'Level 1', 'TNA', 'l1.gif'), (6, 'Open', 'AST', 'open.gif')"));
    // Owners of process 1 and also of document 1 and form 1, which share the number.
    db.exec(QStringLiteral(
        "INSERT INTO [Ownership] ([ID], [Procedure ID], [Type], [User], [Scope], [Approves Changes], "
        "[Changes Approved], [Training Need], [Trained], [TrainingGroup]) VALUES "
        "(1, 1, 'P', 'bob', 'b', 1, 0, 0, 0, 0), (2, 1, 'D', 'cy', 'c', 1, 0, 0, 0, 0), "
        "(3, 2, 'P', 'ann', 'a2', 0, 0, 1, 0, 6), (4, 1, 'R', 'di', 'd', 1, 0, 0, 0, 0), "
        "(5, 1, 'P', 'ann', 'a1', 1, 0, 1, 0, 5), (6, 3, 'P', 'bob', 'b3', 1, 0, 0, 0, 0), "
        "(7, 2, 'P', 'eve', 'e', 1, 1, 1, 1, 5)"));
}

void TestProcessViews::ownersOfProcesses_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("rows"); // process/user
    QTest::newRow("process owners only")
        << "" << "ID, User" << QStringList({"1/ann", "1/bob", "2/ann", "2/eve", "3/bob"});
    // Row 3 approves no changes, row 6 belongs to a draft and row 7 has its changes approved
    // already, so ann and bob of process 1 remain.
    QTest::newRow("outstanding, all users") << "([Changes Approved]=False) AND ([Approves Changes]=True) AND "
                                               "(Draft=False) AND (Type='P')"
                                            << "User" << QStringList({"1/ann", "1/bob"});
    QTest::newRow("outstanding, one user") << "([Changes Approved]=False) AND ([Approves Changes]=True) AND "
                                              "(Draft=False) AND (User='bob') AND (Type='P')"
                                           << "" << QStringList({"1/bob"});
    QTest::newRow("upper-case column name") << "[Changes Approved] = False AND [Approves Changes] = True AND "
                                               "[DRAFT] = FALSE"
                                            << "User" << QStringList({"1/ann", "1/bob"});
    // On process 2, eve is already trained, which leaves ann. Her row on process 1 also needs
    // training, but that process is not approved.
    QTest::newRow("training requirements") << "(Approved=True) And ([Training Need]= True) And (Trained = False)"
                                           << "ID, [Group Name], User" << QStringList({"2/ann"});
    QTest::newRow("training competence") << "(Approved=True) and ([Training Need]=True)" << "User"
                                         << QStringList({"2/ann", "2/eve"});
    // Drafts are not excluded here, so 3/bob is expected too. The order is empty, yet ann comes
    // before bob although her ownership row has the higher number, 5 against 1.
    QTest::newRow("approval mails") << "Approved = False And [Approves Changes] = True And [Changes Approved] = False"
                                    << "" << QStringList({"1/ann", "1/bob", "3/bob"});
}

void TestProcessViews::ownersOfProcesses()
{
    QFETCH(QString, criteria);
    QFETCH(QString, order);
    QFETCH(QStringList, rows);
    TemplateCopy db;
    ownerFixture(db);
    RecordsetPtr rs;
    QCOMPARE(OpenQP_IJ_Ownership(rs, QStringLiteral("*"), criteria, order), qint32(rows.size()));
    QStringList seen;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QP_IJ_OwnershipRecord r = FetchQP_IJ_Ownership(rs);
        // Must hold even where the criteria does not mention Type: the query itself keeps to
        // process owners.
        QCOMPARE(r.Type, QStringLiteral("P"));
        seen << QStringLiteral("%1/%2").arg(r.ID).arg(r.User);
    }
    QCOMPARE(seen, rows);
}

void TestProcessViews::ownerRecordAndNulls()
{
    TemplateCopy db;
    ownerFixture(db);
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Revision], [Date Changed]) "
                           "VALUES (4, NULL, 7, NULL)"));
    db.exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [Type], [User], [Scope]) "
                           "VALUES (4, 'P', 'zed', NULL)"));
    RecordsetPtr rs;
    // Sorted by ID and User, the six rows are 1/ann, 1/bob, 2/ann, 2/eve, 3/bob and 4/zed. The
    // MoveNext calls below depend on this sequence.
    QCOMPARE(OpenQP_IJ_Ownership(rs, QStringLiteral("*"), QString(), QStringLiteral("ID, User")), 6);
    QP_IJ_OwnershipRecord ann = FetchQP_IJ_Ownership(rs); // process 1, with a training group
    QCOMPARE(ann.Title, QStringLiteral("Purchasing"));
    QCOMPARE(ann.Scope, QStringLiteral("a1"));
    QCOMPARE(ann.Revision, qint16(2));
    QCOMPARE(ann.DateChanged, MakeDateTime(2026, 5, 5));
    QCOMPARE(ann.ApprovesChanges, true);
    QCOMPARE(ann.TrainingNeed, true);
    QCOMPARE(ann.GroupName, QStringLiteral("Level 1"));
    QCOMPARE(ann.GraphicFile, QStringLiteral("l1.gif"));
    rs->MoveNext();
    QCOMPARE(FetchQP_IJ_Ownership(rs).GroupName, QString()); // bob: no training group
    rs->MoveNext();
    QCOMPARE(FetchQP_IJ_Ownership(rs).GroupName, QString()); // ann on 2: a group of another list
    // Passes 2/eve and 3/bob to reach 4/zed, the row with NULL columns.
    rs->MoveNext();
    rs->MoveNext();
    rs->MoveNext();
    // A NULL [Date Changed] is read as the current time, so no fixed value can be expected; times
    // taken before and after the fetch bound it.
    const QDateTime before = Now();
    // Has to be in place before the fetch, so that a message about a NULL column would be recorded
    // and fail the test.
    platform::ScopedScriptedPrompter boxes;
    const QP_IJ_OwnershipRecord zed = FetchQP_IJ_Ownership(rs);
    QVERIFY(boxes->requests.empty());
    QCOMPARE(zed.User, QStringLiteral("zed"));
    QCOMPARE(zed.Title, QString());
    QCOMPARE(zed.Scope, QString());
    QVERIFY(zed.DateChanged >= before && zed.DateChanged <= Now());
}

// With an empty order the rows come by user: 1/ann, 1/bob, 3/bob, 2/eve. By process number, eve
// would stand between bob's two rows.
void TestProcessViews::ownersOfOneUserComeTogether()
{
    TemplateCopy db;
    ownerFixture(db);
    RecordsetPtr rs;
    QCOMPARE(OpenQP_IJ_Ownership(rs, QStringLiteral("*"),
                                 QStringLiteral("[Approves Changes] = True"), QString()),
             4);
    QStringList users;
    for (; !rs->Eof(); rs->MoveNext())
        users << rs->Value(QStringLiteral("User")).toString();
    QCOMPARE(users, QStringList({"ann", "bob", "bob", "eve"}));
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestProcessViews)
#include "tst_process_views.moc"
