// The scan's rules on audits, check-lists, audit issues, categories and
// check-list results: each rule over a small fixture, without and with repair.
#include "rulecase.h"
#include "rulerun.h"

#include <QTest>

using namespace scantest;

namespace {

// Only %1 and %2 are places for QString::arg. The percent signs of the widths are followed by a
// space or a bracket, not a digit, so they stay as they are.
const QString StdHeader = QStringLiteral(
    "  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER WIDTH=55%><B>%1</B></TD>"
    "<TD ALIGN=CENTER><B>%2</B></TD><TD WIDTH=5% ALIGN=CENTER><B>FIXED</B></TD>");

// Both titles are filled in by one arg call, so a title that happened to contain "%2" would not be
// replaced a second time.
QString Std(const QString& a, const QString& b) { return StdHeader.arg(a, b); }

// The headers from here on are spelled out because they differ from StdHeader in widths, in the
// order of attributes and in "Fixed" against "FIXED". Making them uniform would change the text
// the rules are expected to give.
const QString ChecklistHeader = QStringLiteral(
    "  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD WIDTH=60%><B>Audit Text</B></TD>"
    "<TD WIDTH=20% ALIGN=CENTER><B>Procedure ID</B></TD><TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>");
const QString KsfHeader = QStringLiteral(
    "  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD WIDTH=60% ALIGN=CENTER><B>Audit Text</B></TD>"
    "<TD WIDTH=10% ALIGN=CENTER><B>KSF</B></TD><TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>");
const QString IssueAuditHeader = QStringLiteral(
    "  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD WIDTH=60% ALIGN=CENTER><B>Details</B></TD>"
    "<TD WIDTH=20% ALIGN=CENTER><B>Audit ID</B></TD><TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>");
const QString IssueTypeHeader = QStringLiteral(
    "  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER WIDTH=60%><B>Details</B></TD>"
    "<TD WIDTH=20% ALIGN=CENTER><B>Type</B></TD><TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>");
const QString CategoryHeader = QStringLiteral(
    "  <TD WIDTH=8% ALIGN=CENTER><B>Cat ID</B></TD><TD WIDTH=60% ALIGN=CENTER><B>Description</B></TD>"
    "<TD WIDTH=20% ALIGN=CENTER><B>Parent Key</B></TD><TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>");
// There is no ID column here: a link is shown by its two keys, the process first and the category
// second.
const QString CategoryItemHeader = QStringLiteral(
    "  <TD WIDTH=15% ALIGN=CENTER><B>Procedure ID</B></TD><TD WIDTH=15% ALIGN=CENTER><B>Category ID</B></TD>"
    "<TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>");
// The cell under "ID" holds the [Check List ID] of the result, not the key of the row. A result
// (5, 11, 0) is shown as 11, then 5.
const QString CompletionHeader = QStringLiteral(
    "  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER><B>Audit ID</B></TD>"
    "<TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>");

} // namespace

// The rules are tested from data: rule_data builds fixtures and expected results as plain text,
// and rule hands one set at a time to CheckRule. A new case is normally a new row there, not a new
// slot.
class TestRulesAudits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitRuleTests(); }
    // QtTest calls this before each data row as well as before a plain test, so a repair made in
    // one row cannot be seen in the next. The _data slots run outside this pair and must not need
    // a database.
    void init() { db_ = std::make_unique<RuleDatabase>(); }
    // Releasing the database here matters: without it, the assignment in init would build the new
    // one while the old one was still alive.
    void cleanup() { db_.reset(); }
    void rule_data();
    void rule();
    void failedLookupIsNotAFinding_data();
    void failedLookupIsNotAFinding();
    void cleanTablesLeaveNoSection();
    void completionsCountOnTheBar();

private:
    // No test names this member beyond creating and releasing it. Seed, RunRule and TakePicture
    // are given no database, so it has to be alive while they run.
    std::unique_ptr<RuleDatabase> db_;
};

void TestRulesAudits::rule_data()
{
    // The columns must exist before the first row is added. The rows below stream their values in
    // the order rule, fixture, repair, section, changes.
    AddRuleColumns();

    // ----- audits whose process is missing: deleted.
    const QString audits = QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (1, 'Sales');\n"
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor]) VALUES (1, 1, 'ADMIN'), (2, 7, 'ADMIN'), (3, 9, '?');\n");
    // Audit 1 belongs to process 1 and passes; audits 2 and 3 point at 7 and 9, which do not
    // exist. Two of three give 66.7%. Without repair the section is the same but for the last
    // cell, and the list of changes is empty.
    for (bool fix : {false, true}) {
        // The word for a repaired row is part of the expected text and differs between rules:
        // "Yes" here, "YES" for check-list items.
        const QString f = fix ? QStringLiteral("Yes") : QStringLiteral("-");
        // The bool is printed with %d, so the rows are named "fix 0" and "fix 1". In the expected
        // changes "-" marks a row that is gone, "+" a new one and "~" an altered one.
        QTest::addRow("audit process, fix %d", fix)
            << "ScanAuditProcedures" << audits << fix
            << Section(2, QStringLiteral(" <U>Audit</U> records with non-existing Quality Procedures - Percentage effected: "),
                       QStringLiteral(" 66.7%"), Std(QStringLiteral("Details"), QStringLiteral("QP ID")),
                       {td("2") + td("Quality process not found") + td("7") + Fixed(f),
                        td("3") + td("Quality process not found") + td("9") + Fixed(f)})
            << (fix ? QStringList{"-Audit#2", "-Audit#3"} : QStringList());
    }

    // ----- auditors who are no users: listed on the scan meeting. "?" and
    // null are not read; an empty name is; names compare without case.
    const QString auditors = QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor]) VALUES (1, 4, 'admin'), (2, 4, 'O''Brien <b>'), "
        "(3, 5, '?'), (4, 6, ''), (5, 6, NULL);\n");
    // Rows 3 and 5 are left out of the total as well, so two of the remaining three are faulty:
    // 66.7%, not 40%. Row 1 passes because 'admin' matches the user ADMIN.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // The two outputs escape differently. The report cell turns the apostrophe into &#39;,
        // while the agenda text keeps it and escapes only the angle brackets. The empty name reads
        // "(No Name)" in both, and the agenda names the process, not the audit.
        QTest::addRow("auditor, fix %d", fix)
            << "ScanAuditAuditors" << auditors << fix
            << Section(2, QStringLiteral(" <U>Audit</U> records with non-existing Auditors - Percentage effected: "),
                       QStringLiteral(" 66.7%"), Std(QStringLiteral("Details"), QStringLiteral("Auditor")),
                       {td("2") + td("[Auditor] Not in User Table") + td("O&#39;Brien &lt;b&gt;") + Fixed(f),
                        td("4") + td("[Auditor] Not in User Table") + td("(No Name)") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(2) Auditor names not found in the system|VORN|"
                                  "Auditor: O'Brien &lt;b&gt; not found for QPID: 4\r\n"
                                  "Auditor: (No Name) not found for QPID: 6\r\n",
                                  "+Meeting#1"}
                    : QStringList());
    }

    // ----- audit status: only a group of the status list counts; 0 is faulty.
    const QString statuses = QStringLiteral(
        "INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (1, 'Open', 'AST'), (2, 'Cost', 'KSF');\n"
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Status]) VALUES (1, 1, 'ADMIN', 1), (2, 1, 'ADMIN', 2), "
        "(3, 1, '', 0);\n");
    // Audit 2 is the telling row: group 2 exists, but its type is 'KSF' and not 'AST', so a test
    // on the ID alone would let it pass. Audit 3 has status 0, which is read and counted, giving
    // two of three.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // Both findings share one agenda item. Its title carries their number and its details hold
        // one line for each, in row order.
        QTest::addRow("audit status, fix %d", fix)
            << "ScanAuditStatus" << statuses << fix
            << Section(2, QStringLiteral(" <U>Audit</U> records with non-existing Groups - Percentage effected: "),
                       QStringLiteral(" 66.7%"), Std(QStringLiteral("Auditor Name"), QStringLiteral("Status")),
                       {td("2") + td("ADMIN") + td("2") + Fixed(f),
                        td("3") + td("(No auditor name)") + td("0") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(2) Audit Status not found in Groups|VORN|"
                                  "Audit ID: 2 - Status: 2\r\nAudit ID: 3 - Status: 0\r\n",
                                  "+Meeting#1"}
                    : QStringList());
    }

    // ----- check-list items of a missing process: deleted.
    const QString checklist = QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (1, 'Sales');\n"
        "INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [AuditText], [KSF]) VALUES (1, 1, 'Fine', 0), "
        "(2, 5, 'Check <x> & y', 0), (3, 5, '', 0);\n");
    // Items 2 and 3 share the missing process 5, and both are reported as repaired with the same
    // word. The empty text of item 3 leaves an empty cell; this rule has no fallback wording.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("YES") : QStringLiteral("-");
        QTest::addRow("checklist process, fix %d", fix)
            << "ScanChecklistProcedures" << checklist << fix
            << Section(2, QStringLiteral(" <U>Audit CheckList</U> records with non-existing Quality Procedures - Percentage effected: "),
                       QStringLiteral(" 66.7%"), ChecklistHeader,
                       {tc("2") + td("Check &lt;x&gt; &amp; y") + tc("5") + Fixed(f),
                        tc("3") + td("") + tc("5") + Fixed(f)})
            << (fix ? QStringList{"-Audit Checklist#2", "-Audit Checklist#3"} : QStringList());
    }

    // ----- key success factors: 0 is untested but counts in the total.
    const QString ksf = QStringLiteral(
        "INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (1, 'Cost', 'KSF'), (2, 'Open', 'AST');\n"
        "INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [AuditText], [KSF]) VALUES (1, 3, 'a', 1), "
        "(2, 3, 'b', 0), (3, 4, 'c', 2);\n");
    // Item 2 has factor 0 and is not faulty, yet it stays in the total: one of three gives 33.3%,
    // where leaving it out would give 50%. Item 3 fails because group 2 is of type 'AST', not
    // 'KSF'.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // The agenda line names the process of the item, 4, while the report row shows the item's
        // own ID, 3.
        QTest::addRow("checklist ksf, fix %d", fix)
            << "ScanChecklistKSF" << ksf << fix
            << Section(1, QStringLiteral(" <U>Audit CheckList</U> records with non-existing Groups - Percentage effected: "),
                       QStringLiteral(" 33.3%"), KsfHeader, {tc("3") + td("c") + tc("2") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(1) KSF not found in the groups table|VORN|QP ID: 4 - KSF ID: 2\r\n",
                                  "+Meeting#1"}
                    : QStringList());
    }

    // ----- audit issues of a missing audit: deleted.
    const QString issues = QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor]) VALUES (1, 1, 'ADMIN');\n"
        "INSERT INTO [Audit Issues] ([ID], [Audit ID], [Type], [Details]) VALUES (1, 1, 0, 'ok'), (2, 9, 0, '');\n");
    // Issue 2 points at audit 9, which does not exist. One of two is a whole percentage, so the
    // heading says 50% without a decimal. The empty details are replaced by "(No Details given)".
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("YES") : QStringLiteral("-");
        QTest::addRow("issue audit, fix %d", fix)
            << "ScanAuditIssueAudits" << issues << fix
            << Section(1, QStringLiteral(" <U>Audit Issue</U> records with non-existing Audits - Percentage effected: "),
                       QStringLiteral(" 50%"), IssueAuditHeader, {tc("2") + td("(No Details given)") + tc("9") + Fixed(f)})
            << (fix ? QStringList{"-Audit Issues#2"} : QStringList());
    }

    // ----- audit issue types: a group of any list passes, 0 is not read.
    const QString types = QStringLiteral(
        "INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (1, 'Minor', 'AIT'), (2, 'Open', 'AST');\n"
        "INSERT INTO [Audit Issues] ([ID], [Audit ID], [Type], [Details]) VALUES (1, 1, 1, 'a'), (2, 1, 2, 'b'), "
        "(3, 1, 0, 'c'), (4, 1, 8, 'd');\n");
    // Issue 2 passes although group 2 is an audit status: unlike the audit status rule, this one
    // does not look at the group type. Issue 3 has type 0 and drops out of the total, so one of
    // three is faulty, not one of four.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // The two blanks before "Type:" in the agenda line are part of the expected text.
        QTest::addRow("issue type, fix %d", fix)
            << "ScanAuditIssueTypes" << types << fix
            << Section(1, QStringLiteral(" <U>Audit Issue</U> records with non-existing Groups - Percentage effected: "),
                       QStringLiteral(" 33.3%"), IssueTypeHeader, {tc("4") + td("d") + tc("8") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(1) Type not found for Audit Issues|VORN|Audit Issue ID: 4 -  Type: 8\r\n",
                                  "+Meeting#1"}
                    : QStringList());
    }

    // ----- categories: the tree's root key and "bycat" pass; two categories
    // under one missing parent are each re-parented and keep their own key.
    const QString categories = QStringLiteral(
        "INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key], [ID]) VALUES "
        "('0001', 'Sales', '00', 0), ('000101', 'Leads', '0001', 0), ('0002', 'Orphan <A>', '0099', 0), "
        "('0003', 'Orphan B', '0099', 0), ('0004', 'Top', 'bycat', 0), ('0005', 'Loose', NULL, 0);\n");
    // Two findings at 50% mean that four of the six categories enter the total. The orphans 0002
    // and 0003 share the missing parent 0099, which would expose a repair that altered rows by
    // parent key instead of one at a time.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // The rows have [ID] 0 throughout, so the number after "#" is the position of the row:
        // 0002 was inserted third and 0003 fourth. [Parent Key] is the only column that may
        // change, and the agenda line keeps the old key.
        QTest::addRow("category parent, fix %d", fix)
            << "ScanCategoryParents" << categories << fix
            << Section(2, QStringLiteral(" <U>Category</U> records with non-existing Parent Keys - Percentage effected: "),
                       QStringLiteral(" 50%"), CategoryHeader,
                       {tc("0002") + td("Orphan &lt;A&gt;") + tc("0099") + Fixed(f),
                        tc("0003") + td("Orphan B") + tc("0099") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(2) Parent Key has been altered|VORN|"
                                  "Parent Key : 0099 changed to: bycat\r\nParent Key : 0099 changed to: bycat\r\n",
                                  "+Meeting#1", "~Categories#3 [Parent Key]=bycat", "~Categories#4 [Parent Key]=bycat"}
                    : QStringList());
    }

    // ----- category items of a missing process: the first delete takes
    // every link of that process.
    const QString items = QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (1, 'Sales');\n"
        "INSERT INTO [Category Item] ([Procedure ID], [Category ID], [ID]) VALUES (1, '0001', 0), (7, '0001', 0), "
        "(7, '0002', 0), (7, '0003', 0);\n");
    // Process 7 has three links, so three of four are faulty: 75%. All three must still be
    // reported, although the first repair has already removed the second and third from the table.
    for (bool fix : {false, true}) {
        // The last cell tells the two cases apart: "YES" for the row whose repair deleted the
        // links, "Yes" for those that were gone with it.
        QTest::addRow("category item process, fix %d", fix)
            << "ScanCategoryItemProcedures" << items << fix
            << Section(3, QStringLiteral(" <U>Category Item</U> records with non-existing Quality Procedures - Percentage effected: "),
                       QStringLiteral(" 75%"), CategoryItemHeader,
                       {tc("7") + tc("0001") + Fixed(fix ? "YES" : "-"), tc("7") + tc("0002") + Fixed(fix ? "Yes" : "-"),
                        tc("7") + tc("0003") + Fixed(fix ? "Yes" : "-")})
            << (fix ? QStringList{"-Category Item#2", "-Category Item#3", "-Category Item#4"} : QStringList());
    }

    // ----- category items of a missing category: only that link goes.
    const QString itemCats = QStringLiteral(
        "INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key], [ID]) VALUES ('0001', 'Sales', '00', 0);\n"
        "INSERT INTO [Category Item] ([Procedure ID], [Category ID], [ID]) VALUES (1, '0001', 0), (1, '0099', 0), "
        "(2, 'x''<y>', 0);\n");
    // Process 1 has one good link and one to the missing category 0099. Only the second may go, so
    // the delete has to match both keys. The third key holds an apostrophe and must be quoted in
    // the lookup and in the delete alike.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("YES") : QStringLiteral("-");
        QTest::addRow("category item category, fix %d", fix)
            << "ScanCategoryItemCategories" << itemCats << fix
            << Section(2, QStringLiteral(" <U>Category Item</U> records with non-existing Categories - Percentage effected: "),
                       QStringLiteral(" 66.7%"), CategoryItemHeader,
                       {tc("1") + td("0099") + Fixed(f), tc("2") + td("x&#39;&lt;y&gt;") + Fixed(f)})
            << (fix ? QStringList{"-Category Item#2", "-Category Item#3"} : QStringList());
    }

    // ----- check-list results of missing audits: every result of the audit goes.
    const QString completions = QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor]) VALUES (1, 1, 'ADMIN');\n"
        "INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [ID]) VALUES (1, 10, 0), (5, 11, 0), "
        "(5, 12, 0);\n");
    // Audit 5 is missing and has two results, 11 and 12. Both rows say "YES", unlike the links of
    // a missing process above, where the later rows use another word.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("YES") : QStringLiteral("-");
        QTest::addRow("completion audit, fix %d", fix)
            << "ScanChecklistCompletions" << completions << fix
            << Section(2, QStringLiteral(" <U>Check List Completion</U> records with non-existing Audits - Percentage effected: "),
                       QStringLiteral(" 66.7%"), CompletionHeader, {td("11") + td("5") + Fixed(f), td("12") + td("5") + Fixed(f)})
            << (fix ? QStringList{"-Check List Completion#2", "-Check List Completion#3"} : QStringList());
    }

    // ----- check-list results of missing check-list items: only those
    // results go; a result of no item is not read.
    const QString itemResults = QStringLiteral(
        "INSERT INTO [Audit Checklist] ([ID], [Procedure ID]) VALUES (10, 1);\n"
        "INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [ID]) VALUES (1, 10, 0), (1, 11, 0), "
        "(2, 11, 0), (2, 0, 0);\n");
    // The result with item 0 is neither faulty nor counted, so two of three give 66.7%. Result (1,
    // 10) must survive although audit 1 also has a faulty result: the delete goes by item and not
    // by audit.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("YES") : QStringLiteral("-");
        // Both findings show item 11 in the first cell; only the audit in the second cell, 1 or 2,
        // tells them apart.
        QTest::addRow("completion item, fix %d", fix)
            << "ScanChecklistCompletionItems" << itemResults << fix
            << Section(2, QStringLiteral(" <U>Check List Completion</U> records with non-existing Check List items - "
                                         "Percentage effected: "),
                       QStringLiteral(" 66.7%"), CompletionHeader, {td("11") + td("1") + Fixed(f), td("11") + td("2") + Fixed(f)})
            << (fix ? QStringList{"-Check List Completion#2", "-Check List Completion#3"} : QStringList());
    }
}

// Runs once for each row of rule_data, on a fresh database from init. QFETCH finds a value by
// column name and type, so these names have to agree with the columns that AddRuleColumns
// declares.
void TestRulesAudits::rule()
{
    QFETCH(QString, rule);
    QFETCH(QString, fixture);
    QFETCH(bool, fix);
    QFETCH(QString, section);
    QFETCH(QStringList, changes);
    CheckRule(rule, fixture, fix, section, changes);
}

// A lookup that fails with a database error proves nothing: the row is
// reported as not checked and never repaired.
void TestRulesAudits::failedLookupIsNotAFinding_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("fixture");
    // The row points at a process and then the table of processes is dropped. The lookup therefore
    // ends in an error; with the table left in place but empty, the same row would be a true
    // finding and would be deleted.
    QTest::addRow("audit process")
        << "ScanAuditProcedures"
        << QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID], [Auditor]) VALUES (1, 7, 'ADMIN');\n"
                          "DROP TABLE [Quality Procedures];\n");
    QTest::addRow("checklist process")
        << "ScanChecklistProcedures"
        << QStringLiteral("INSERT INTO [Audit Checklist] ([ID], [Procedure ID]) VALUES (1, 7);\n"
                          "DROP TABLE [Quality Procedures];\n");
    // The same for a rule that deletes results by audit: here [Audit] is dropped, and the result
    // of audit 5 has to stay.
    QTest::addRow("completion audit")
        << "ScanChecklistCompletions"
        << QStringLiteral("INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [ID]) VALUES (5, 1, 0);\n"
                          "DROP TABLE [Audit];\n");
}

// No expected section is given in the data, since the outcome is the same for these rules:
// CheckNotChecked needs only the rule and its fixture.
void TestRulesAudits::failedLookupIsNotAFinding()
{
    QFETCH(QString, rule);
    QFETCH(QString, fixture);
    CheckNotChecked(rule, fixture);
}

// Every rule of this group over the untouched template: no section, no change.
void TestRulesAudits::cleanTablesLeaveNoSection()
{
    // Taken before the first rule runs and compared once after the last, so a change by any rule
    // in the list is noticed.
    const Picture before = TakePicture();
    // The rules run one after another on the same database. The list is kept by hand and names the
    // same twelve rules as rule_data, so a rule added there has to be added here too.
    for (const char* rule : {"ScanAuditProcedures", "ScanAuditAuditors", "ScanAuditStatus", "ScanChecklistProcedures",
                             "ScanChecklistKSF", "ScanAuditIssueAudits", "ScanAuditIssueTypes", "ScanCategoryParents",
                             "ScanCategoryItemProcedures", "ScanCategoryItemCategories", "ScanChecklistCompletions",
                             "ScanChecklistCompletionItems"}) {
        // Repair is switched on because that is the stricter case: a false finding would alter
        // data or open a meeting, not just add a section.
        const RuleOutcome out = RunRule(QString::fromLatin1(rule), true);
        QCOMPARE(out.section, QString());
        // Even with repair on, a rule that finds nothing must not create the scan meeting.
        QCOMPARE(out.meetingId, 0);
    }
    QCOMPARE(Changes(before, TakePicture()), QStringList());
}

// The check-list results show a record counter on the rule bar, emptied
// after the walk.
void TestRulesAudits::completionsCountOnTheBar()
{
    // Three results are enough to show rounding in both directions: 33.3 becomes 33 and 66.7
    // becomes 67.
    Seed(QStringLiteral("INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [ID]) VALUES "
                        "(5, 1, 0), (5, 2, 0), (6, 3, 0);\n"));
    // Without repair no row is deleted during the walk, so the counter runs over all three
    // results. It counts the rows read, not the faults found.
    const RuleOutcome out = RunRule(QStringLiteral("ScanChecklistCompletions"), false);
    // The final empty text is the clearing of the tip, which makes four entries for three rows.
    QCOMPARE(out.tips, (QStringList{"1 records of 3 - 33%", "2 records of 3 - 67%", "3 records of 3 - 100%", ""}));
}

// Starts the tests with a core application only, without a GUI. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRulesAudits)
#include "tst_rules_audits.moc"
