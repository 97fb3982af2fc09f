// The scan's rules on approved forms and links: form files in the forms
// folder, form groups, and the owner and target of every link.
#include "rulecase.h"
#include "rulerun.h"

#include "core/state.h"

#include <QDir>
#include <QTest>

using namespace scantest;

namespace {


// Checks the scan rules for forms and links by running them on small seeded databases and
// comparing the report section and the database changes with expected ones. Most cases are table
// rows: the data function pairs a rule with its SQL, Fix flag and expected results, and the shared
// test body fills in real paths and hands the row to CheckRule. Before each row a new database and
// real files on disk are set up, and the global forms location is pointed at them. The remaining
// tests cover an unset location, lookups whose table is gone, and several rules run in sequence on
// one scan state, where earlier deletions affect later rules.
QString Heading(const QString& table, const QString& what)
{
    // The two-argument arg() fills both markers in one pass, so a percent sign inside the first
    // text could not be taken for a marker. The spaces at both ends belong to the expected text.
    return QStringLiteral(" <U>%1</U> records with non-existing %2 - Percentage effected: ").arg(table, what);
}

// In fixtures and expected texts, {dir} stands for a folder of real files:
// real.txt, .hidden.txt and the folder sub.
const QString Files = QStringLiteral(
    "INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], [File Name], [Path], [Source Type]) VALUES "
    "(20, 1, 'F', 0, 'Real', '{dir}/real.txt', 'P'), (21, 1, 'F', 0, 'Gone <old>', '{dir}/missing.txt', 'P'), "
    "(22, 1, 'F', 0, 'Site', 'http://example.com/a.pdf', 'P'), (23, 1, 'f', 0, 'Mail', 'mailto:qa@example.com', 'D'), "
    "(24, 1, 'F', 0, '', '', 'P'), (25, 1, 'F', 0, 'Folder', '{dir}/sub', 'P'), "
    "(26, 1, 'F', 0, 'Pattern', '{dir}/*.txt', 'P'), (27, 1, 'F', 0, 'Hidden', '{dir}/.hidden.txt', 'P');\n");

} // namespace

// Qt Test calls a _data function before init, then runs init, the test and cleanup once for each
// row. Rows therefore cannot use db_ or dir_ while they are being built, which is why paths are
// written as {dir}.
class TestRulesForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitRuleTests(); }
    void init();
    // Empties db_ before the next init. Assigning a new make_unique result alone would build the
    // new database while the old one still existed.
    void cleanup() { db_.reset(); }
    void rule_data();
    void rule();
    void withoutOutputFolderEveryFormIsMissing();
    void failedLookupIsNotAFinding_data();
    void failedLookupIsNotAFinding();
    void rulesShareOneScanMeeting();

private:
    std::unique_ptr<RuleDatabase> db_;
    // Folder of the link files, with no slash at the end. It is set in init and takes the place of
    // {dir} in rule().
    QString dir_;
};

// A failed QVERIFY here makes Qt Test skip the test body for that row, so no rule runs on a
// half-built folder.
void TestRulesForms::init()
{
    // Must come first, because both folders below are placed under this database's folder.
    db_ = std::make_unique<RuleDatabase>();
    const QString site = db_->folder() + QStringLiteral("/site");
    // This setting is global and outlives the test object's database. Setting it again for each
    // row also undoes the clear() in withoutOutputFolderEveryFormIsMissing.
    vrn_main::Company.SysSettings.OnLineFiles = site;
    // mkpath creates missing parents too, so this one call makes site, forms and sub.
    QVERIFY(QDir().mkpath(site + QStringLiteral("/forms/sub")));
    // Only a.doc is meant to be found. B.doc differs in case from the form's b.doc, the dot file
    // is hidden on Unix, and c.doc sits one folder too deep.
    for (const char* name : {"a.doc", "B.doc", ".hidden.doc", "sub/c.doc"})
        QVERIFY(testsupport::WriteFile(site + QStringLiteral("/forms/") + QLatin1String(name), "form"));
    dir_ = db_->folder() + QStringLiteral("/files");
    QVERIFY(QDir().mkpath(dir_ + QStringLiteral("/sub")));
    QVERIFY(testsupport::WriteFile(dir_ + QStringLiteral("/real.txt"), "x"));
    QVERIFY(testsupport::WriteFile(dir_ + QStringLiteral("/.hidden.txt"), "x"));
}

// Values are streamed in the order rule, fixture, fix, section, changes, and must match the
// columns of AddRuleColumns. In the changes, "+" marks an added record, "-" a deleted one and "~"
// a changed field. Rows with Fix off expect no changes, so a plain report must leave the database
// as it was.
void TestRulesForms::rule_data()
{
    AddRuleColumns();

    // ----- form files: exact names of ordinary, visible files directly in the
    // forms folder; a name is never a pattern.
    const QString forms = QStringLiteral(
        "INSERT INTO [Forms] ([ID], [Title], [File Name], [GroupID], [Discontinued]) VALUES "
        "(1, 'Alpha', 'a.doc', 0, 0), (2, 'Beta', 'b.doc', 0, 1), (3, '', '', 0, 0), (4, 'Sub', 'sub/c.doc', 0, 0), "
        "(5, 'Hidden', '.hidden.doc', 0, 0), (6, 'Star <all>', '*.doc', 0, 0);\n");
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // Five of six forms are reported, 83.3%; only a.doc passes. Being discontinued does not
        // spare form 2, and *.doc is reported although it would match a.doc if read as a pattern.
        // Fix only lists the forms for the meeting and leaves their records unchanged.
        QTest::addRow("form files, fix %d", fix)
            << "ScanFormFiles" << forms << fix
            << Section(5, Heading("Form", "files"), QStringLiteral(" 83.3%"), Header60("Title", "File Name"),
                       {tc("2") + td("Beta") + td("b.doc") + Fixed(f),
                        tc("3") + td("(No Title)") + td("(No File Name)") + Fixed(f),
                        tc("4") + td("Sub") + td("sub/c.doc") + Fixed(f),
                        tc("5") + td("Hidden") + td(".hidden.doc") + Fixed(f),
                        tc("6") + td("Star &lt;all&gt;") + td("*.doc") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(5) Forms not found in the forms folder|VORN|"
                                  "Form name: \"b.doc\" - ID: 2\r\nForm name: \"(No File Name)\" - ID: 3\r\n"
                                  "Form name: \"sub/c.doc\" - ID: 4\r\nForm name: \".hidden.doc\" - ID: 5\r\n"
                                  "Form name: \"*.doc\" - ID: 6\r\n",
                                  "+Meeting#1"}
                    : QStringList());
    }

    // ----- form groups: 0 and a group of any list pass.
    const QString groups = QStringLiteral(
        "INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (1, 'Sales', 'FRM'), (2, 'Open', 'AST');\n"
        "INSERT INTO [Forms] ([ID], [Title], [File Name], [GroupID]) VALUES (1, 'a', 'a.doc', 0), "
        "(2, 'b', 'b.doc', 1), (3, 'c', 'c.doc', 2), (4, 'Nine', 'n<9>.doc', 9);\n");
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // Only form 4 of four fails, 25%: group 2 passes although its type is AST and not FRM. Fix
        // sets the form's group to 0, so the agenda text is where the old number 9 remains. The
        // file name is expected escaped there as well.
        QTest::addRow("form groups, fix %d", fix)
            << "ScanFormGroups" << groups << fix
            << Section(1, Heading("Form", "Group"), QStringLiteral(" 25%"), Header60("Title", "Group"),
                       {tc("4") + td("Nine") + tc("9") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(1) These forms have non-existing groups|VORN|"
                                  "Form Name: n&lt;9&gt;.doc - Group ID: 9\r\n",
                                  "+Meeting#1", "~Forms#4 [GroupID]=0"}
                    : QStringList());
    }

    // ----- links owned by a missing process, and links to one: deleted.
    // Links owned by a document are read only for the process they name.
    const QString owners = QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (1, 'Sales');\n"
        "INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], [Source Type]) VALUES "
        "(1, 1, 'D', 3, 'P'), (2, 8, 'D', 3, 'P'), (3, 8, 'F', 0, 'D'), (4, 9, '', 0, 'P'), (5, 9, 'Q', 0, 'P'), "
        "(6, 1, 'P', 12, 'P'), (7, 8, 'p', 1, 'D'), (8, 8, 'P', 13, 'D');\n");
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("YES") : QStringLiteral("-");
        // The share is 5 of 7, not of 8: link 3 belongs to a document and names no process, so it
        // is not counted. Links 6 and 8 show the missing target, 12 and 13, in the Procedure ID
        // column, while 2, 4 and 5 show the missing owner. An empty type and the unknown type Q
        // give different cells. Link 7 passes because its 8 is a document number and its target,
        // process 1, exists.
        QTest::addRow("link owners, fix %d", fix)
            << "ScanLinkProcedures" << owners << fix
            << Section(5, Heading("Links", "Quality Procedures"), QStringLiteral(" 71.4%"),
                       Header60("Procedure ID", "Link Type"),
                       {tc("2") + tc("8") + td("Document") + Fixed(f), tc("4") + tc("9") + td("(Type missing)") + Fixed(f),
                        tc("5") + tc("9") + td("") + Fixed(f), tc("6") + tc("12") + td("Procedure") + Fixed(f),
                        tc("8") + tc("13") + td("Procedure") + Fixed(f)})
            << (fix ? QStringList{"-Links#2", "-Links#4", "-Links#5", "-Links#6", "-Links#8"} : QStringList());
    }

    // ----- links to missing documents: deleted; the kind letter in any case.
    const QString documents = QStringLiteral(
        "INSERT INTO [Documents] ([ID], [Document Title]) VALUES (1, 'Manual');\n"
        "INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], [Source Type]) VALUES "
        "(10, 1, 'D', 1, 'P'), (11, 1, 'D', 5, 'P'), (12, 1, 'd', 6, 'D'), (13, 1, 'R', 6, 'D'), "
        "(14, 7, 'F', 0, 'd');\n");
    // A link owned by a missing document goes too.
    for (bool fix : {false, true}) {
        // These links are deleted outright, so the cell says YES and no agenda item or meeting is
        // expected.
        const QString f = fix ? QStringLiteral("YES") : QStringLiteral("-");
        // Three of five links fail, 60%. Link 13 also holds the number 6, but its type is R, so
        // that number is not looked up as a document. Link 14 fails through its owner, so its row
        // shows the owner's number 7 and not its Related ID of 0.
        QTest::addRow("link documents, fix %d", fix)
            << "ScanLinkDocuments" << documents << fix
            << Section(3, Heading("Links", "Quality Documents"), QStringLiteral(" 60%"), Header60("Type", "Document ID"),
                       {tc("11") + tc("Document") + tc("5") + Fixed(f), tc("12") + tc("Document") + tc("6") + Fixed(f),
                        tc("14") + tc("File") + tc("7") + Fixed(f)})
            << (fix ? QStringList{"-Links#11", "-Links#12", "-Links#14"} : QStringList());
    }

    // ----- file links: one exact, ordinary, visible file; addresses with a
    // scheme are not looked for on disk.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // Five of eight links fail, 62.5%. The real file and the two addresses pass, though the
        // addresses still count in the total. The folder exists but is no file, and the pattern is
        // reported although it would match real.txt. Fix writes an agenda item but deletes none of
        // these links.
        QTest::addRow("link files, fix %d", fix)
            << "ScanLinkFiles" << Files << fix
            << Section(5, Heading("Links", "files"), QStringLiteral(" 62.5%"), Header60("File Name", "Path"),
                       {tc("21") + td("Gone &lt;old&gt;") + td("{dir}/missing.txt") + Fixed(f),
                        tc("24") + td("(No File Name)") + td("(No Path name)") + Fixed(f),
                        tc("25") + td("Folder") + td("{dir}/sub") + Fixed(f),
                        tc("26") + td("Pattern") + td("{dir}/*.txt") + Fixed(f),
                        tc("27") + td("Hidden") + td("{dir}/.hidden.txt") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(5) File path could not be found|VORN|"
                                  "Link ID: 21 - Path: {dir}/missing.txt\r\nLink ID: 24 - Path: (No Path name)\r\n"
                                  "Link ID: 25 - Path: {dir}/sub\r\nLink ID: 26 - Path: {dir}/*.txt\r\n"
                                  "Link ID: 27 - Path: {dir}/.hidden.txt\r\n",
                                  "+Meeting#1"}
                    : QStringList());
    }

    // ----- links to missing purpose items; the owner named by its kind, and
    // no details line for an owner of an unknown kind.
    const QString purposes = QStringLiteral(
        "INSERT INTO [Purpose Item] ([ID], [Clause], [Title]) VALUES (1, '4.1', 'Scope');\n"
        "INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], [Source Type]) VALUES "
        "(30, 1, 'S', 1, 'P'), (31, 3, 'S', 4, 'P'), (32, 2, 'S', 5, 'D'), (33, 1, 's', 6, 'X');\n");
    // Three of four links fail, 75%. Link 33 has the owner kind X: it is counted in the "(3)" of
    // the agenda title and deleted with the others, yet the details hold two lines only.
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // The links go; the item keeps whose they were.
        QTest::addRow("link purposes, fix %d", fix)
            << "ScanLinkPurposeItems" << purposes << fix
            << Section(3, Heading("Links", "Purpose Items"), QStringLiteral(" 75%"), Header60("Type", "Purpose ID"),
                       {tc("31") + tc("Purpose item") + tc("4") + Fixed(f),
                        tc("32") + tc("Purpose item") + tc("5") + Fixed(f),
                        tc("33") + tc("Purpose item") + tc("6") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(3) Purposes could not be found|VORN|"
                                  "Purpose ID: 4 - Procedure ID: 3\r\nPurpose ID: 5 - Document ID: 2\r\n",
                                  "+Meeting#1", "-Links#31", "-Links#32", "-Links#33"}
                    : QStringList());
    }

    // ----- clauses of missing standards: deleted; a clause of no standard
    // is not looked up.
    const QString clauses = QStringLiteral(
        "INSERT INTO [Purpose] ([ID]) VALUES (1);\n"
        "INSERT INTO [Purpose Item] ([ID], [Clause], [PurposeID]) VALUES (1, '4.1', 1), (2, '4.2', 7), (3, '', 8), "
        "(4, '5', 0);\n");
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("YES") : QStringLiteral("-");
        // Two of four clauses fail, 50%: the clause with PurposeID 0 is passed over but still
        // counts in the total. Deleting the records needs no agenda item.
        QTest::addRow("clause purposes, fix %d", fix)
            << "ScanPurposeItemPurposes" << clauses << fix
            << Section(2, Heading("Purpose Item", "Purposes"), QStringLiteral(" 50%"), Header60("Clause", "Purpose ID"),
                       {tc("2") + td("4.2") + tc("7") + Fixed(f), tc("3") + td("(No Clause)") + tc("8") + Fixed(f)})
            << (fix ? QStringList{"-Purpose Item#2", "-Purpose Item#3"} : QStringList());
    }

    // ----- links to missing forms.
    const QString formLinks = QStringLiteral(
        "INSERT INTO [Forms] ([ID], [Title], [File Name]) VALUES (1, 'a', 'a.doc');\n"
        "INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], [Source Type]) VALUES "
        "(40, 1, 'R', 1, 'P'), (41, 5, 'R', 2, 'P');\n");
    for (bool fix : {false, true}) {
        const QString f = fix ? QStringLiteral("SEE MEETING") : QStringLiteral("-");
        // One of two links fails, 50%. Fix both deletes link 41 and records its form and process
        // numbers on the agenda, since they cannot be read from the link afterwards.
        QTest::addRow("link forms, fix %d", fix)
            << "ScanLinkForms" << formLinks << fix
            << Section(1, Heading("Links", "Forms"), QStringLiteral(" 50%"), Header60("Type", "Form ID"),
                       {tc("41") + tc("Form") + tc("2") + Fixed(f)})
            << (fix ? QStringList{"+Agenda#1 1|(1) These links have non-existing forms associated with them|VORN|"
                                  "Form ID: 2 - Procedure ID: 5\r\n",
                                  "+Meeting#1", "-Links#41"}
                    : QStringList());
    }
}

void TestRulesForms::rule()
{
    QFETCH(QString, rule);
    QFETCH(QString, fixture);
    QFETCH(bool, fix);
    QFETCH(QString, section);
    QFETCH(QStringList, changes);
    // QFETCH makes local copies, so replacing the text here leaves the table row itself untouched.
    // Fixture, section and changes must all get the same folder, or the expected paths would
    // differ from the seeded ones. Rows without {dir} pass through unchanged.
    fixture.replace(QStringLiteral("{dir}"), dir_);
    section.replace(QStringLiteral("{dir}"), dir_);
    // Taken by reference, since the replacement must reach the list that CheckRule receives.
    for (QString& c : changes)
        c.replace(QStringLiteral("{dir}"), dir_);
    CheckRule(rule, fixture, fix, section, changes);
}

void TestRulesForms::withoutOutputFolderEveryFormIsMissing()
{
    // Undoes what init has just set. The file a.doc still exists in the forms folder, so the form
    // can only be reported because the location is unknown. This must happen before the rule runs.
    vrn_main::Company.SysSettings.OnLineFiles.clear();
    Seed(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [File Name]) VALUES (1, 'Alpha', 'a.doc');\n"));
    const RuleOutcome out = RunRule(QStringLiteral("ScanFormFiles"), false);
    QCOMPARE(out.section, Section(1, Heading("Form", "files"), QStringLiteral(" 100%"), Header60("Title", "File Name"),
                                  {tc("1") + td("Alpha") + td("a.doc") + Fixed("-")}));
}

// Each fixture adds a link and then drops the table in which its owner or target would be looked
// up. A rule that took the database error for "no such record" would report the link, and these
// rows guard against that.
void TestRulesForms::failedLookupIsNotAFinding_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("fixture");
    QTest::addRow("link owner") << "ScanLinkProcedures"
                                << QStringLiteral("INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Source Type]) "
                                                  "VALUES (1, 8, 'D', 'P');\nDROP TABLE [Quality Procedures];\n");
    QTest::addRow("link document") << "ScanLinkDocuments"
                                   << QStringLiteral("INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], "
                                                     "[Source Type]) VALUES (1, 1, 'D', 4, 'P');\nDROP TABLE [Documents];\n");
    QTest::addRow("link form") << "ScanLinkForms"
                               << QStringLiteral("INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], "
                                                 "[Source Type]) VALUES (1, 1, 'R', 4, 'P');\nDROP TABLE [Forms];\n");
}

// The rows carry no section or changes, because CheckNotChecked decides the result from the rule
// and fixture alone. No path is filled in, as these fixtures contain no {dir}.
void TestRulesForms::failedLookupIsNotAFinding()
{
    QFETCH(QString, rule);
    QFETCH(QString, fixture);
    CheckNotChecked(rule, fixture);
}

// In scan order with Fix on: the link to a missing document whose process is
// missing too is deleted by the owner rule and so reported once; the listing
// rules each put one item on the one scan meeting, in their order.
void TestRulesForms::rulesShareOneScanMeeting()
{
    // Form 1 fails both form rules, by its file and by its group. Link 1 lacks both its process 8
    // and its document 5. Links 2 and 3 belong to document 1, which exists, so the owner and
    // document rules leave them for the file and form rules.
    Seed(QStringLiteral(
        "INSERT INTO [Documents] ([ID], [Document Title]) VALUES (1, 'Manual');\n"
        "INSERT INTO [Forms] ([ID], [Title], [File Name], [GroupID]) VALUES (1, 'Gone', 'gone.doc', 9);\n"
        "INSERT INTO [Links] ([ID], [Procedure ID], [Type], [Related ID], [Path], [Source Type]) VALUES "
        "(1, 8, 'D', 5, '', 'P'), (2, 1, 'F', 0, '', 'D'), (3, 1, 'R', 4, '', 'D');\n"));
    // One state object is passed to all the rules, since the meeting number in it must carry over
    // from one rule to the next. A new state for each rule would not test the sharing.
    vrn_scan::ScanState scan;
    scan.Fix = true;
    QStringList reported;
    // The order matters: with the document rule before the owner rule, link 1 would be reported
    // and deleted there instead. An empty result means the rule found nothing and is noted as "-".
    for (RuleFn rule : {&vrn_scan::ScanFormFiles, &vrn_scan::ScanFormGroups, &vrn_scan::ScanLinkProcedures,
                        &vrn_scan::ScanLinkDocuments, &vrn_scan::ScanLinkFiles, &vrn_scan::ScanLinkPurposeItems,
                        &vrn_scan::ScanLinkForms})
        reported << (rule(scan).isEmpty() ? QStringLiteral("-") : QStringLiteral("+"));
    // The first "-" is the document rule, whose only candidate, link 1, is already gone. The
    // second is the purpose rule, as no link of type S was seeded. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    QCOMPARE(reported, (QStringList{"+", "+", "+", "-", "+", "-", "+"}));
    QCOMPARE(scan.MeetingID, 1);
    // The inner query sorts by ID so that the titles are joined in the order they were added. Five
    // rules report something but only four items appear, because the owner rule deletes without
    // using the meeting. Of the three links, only link 2 is left at the end: the file rule lists
    // it but does not delete it.
    QCOMPARE(db_->db.scalar(QStringLiteral("SELECT group_concat([Meeting ID] || ':' || [Title], '|') FROM "
                                           "(SELECT * FROM [Agenda] ORDER BY [ID])")),
             QStringLiteral("1:(1) Forms not found in the forms folder|1:(1) These forms have non-existing groups|"
                            "1:(1) File path could not be found|"
                            "1:(1) These links have non-existing forms associated with them"));
    // The link to the missing form went with the last rule.
    QCOMPARE(db_->db.scalar(QStringLiteral("SELECT count(*) FROM [Links]")), QStringLiteral("1"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRulesForms)
#include "tst_rules_forms.moc"
