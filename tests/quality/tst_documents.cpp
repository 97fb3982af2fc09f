// Quality documents and approved forms without their windows: page names,
// the changed save as one transaction, and the forms dialog's values.
#include "app/runstate.h"
#include "changes/changecontrol.h"
#include "core/state.h"
#include "data/records.h"
#include "publish/docnames.h"
#include "publish/flags.h"
#include "quality/documents.h"
#include "quality/forms.h"
#include "testsupport.h"
#include "users.h"

#include <QTest>

using namespace vrn_quality;

// Each test runs on its own fresh database copy, calls the document and form functions directly
// and then checks what they returned, the rows they left and the republish flags they raised. The
// database and the run state are shared with the code under test, so init() must set both up
// before a test and cleanup() must drop the copy after it.
class TestDocuments : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init();
    // Qt Test calls this after every data row, also when a failed check has left the test early,
    // so no copy outlives its row.
    void cleanup() { db_.reset(); }
    void documentFileNames_data();
    void documentFileNames();
    void defaultFileNameFromTitle_data();
    void defaultFileNameFromTitle();
    void changedSaveIsOneTransaction_data();
    void changedSaveIsOneTransaction();
    void deleteRaisesTheListingFlags();
    void newDocumentTakesAFileNoOtherHas();
    void defaultApproverStoredAsMinusOne();
    void formEditsReadBack_data();
    void formEditsReadBack();

private:
    // Owned here, and filled only between init() and cleanup().
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestDocuments::init()
{
    // Several tests expect NeedToPublish() to be false before or after a call, which holds only if
    // no flag is left over from an earlier row.
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
}

void TestDocuments::documentFileNames_data()
{
    // The reason the message gives; empty for a name that may be used.
    QTest::addColumn<QString>("name");
    // Only a part of the message, as the test looks for it with contains().
    QTest::addColumn<QString>("reason");
    QTest::newRow("plain") << "Policy.html" << "";
    QTest::newRow("capitals") << "Policy.HTML" << "";
    QTest::newRow("blank inside") << "Quality Policy.html" << "";
    QTest::newRow("hash sign") << "doc2 #1.html" << "";
    QTest::newRow("non-ASCII") << "Qualitätshandbuch.html" << "";
    QTest::newRow("no extension") << "Policy" << "must be a name followed by \".html\"";
    QTest::newRow("extension inside") << "a.html.old" << "must be a name followed by \".html\"";
    // This name also begins with a point, yet the folder must be the reason given.
    QTest::newRow("parent folder") << "../x.html" << "may not name a folder";
    QTest::newRow("sub folder") << "sub/x.html" << "may not name a folder";
    QTest::newRow("back-slash") << "..\\x.html" << "may not name a folder";
    QTest::newRow("quote") << "a\"b.html" << "may not contain quotes";
    QTest::newRow("control character") << QStringLiteral("a\nb.html") << "may not contain control characters";
    QTest::newRow("angle bracket") << "a<b.html" << "may not contain the character \"<\"";
    QTest::newRow("percent sign") << "100%.html" << "may not contain the character \"%\"";
    QTest::newRow("question mark") << "why?.html" << "may not contain the character \"?\"";
    // The name begins with a point as well, but the missing name before the extension is what must
    // be reported.
    QTest::newRow("only the extension") << ".html" << "must be a name followed by \".html\"";
    QTest::newRow("hidden file") << ".x.html" << "may not begin with a point";
    QTest::newRow("document index") << "docindex.html" << "is one of the site's own pages";
    // The site's own names are matched without regard to case, so a document cannot take one by
    // changing capitals.
    QTest::newRow("forms register in capitals") << "AppForms.html" << "is one of the site's own pages";
    QTest::newRow("amendment log") << "updates.html" << "is one of the site's own pages";
    QTest::newRow("log page") << "log2025.html" << "is one of the site's own pages";
    QTest::newRow("old version") << "old_Policy.html" << "is one of the site's own pages";
    QTest::newRow("numbered app page") << "app12.html" << "is one of the site's own pages";
    // Begins with "app" like app12.html above but has no number after it, so it stays free for a
    // document.
    QTest::newRow("application word") << "application.html" << "";
}

void TestDocuments::documentFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString problem = publish::DocumentFileNameProblem(name);
    // An empty reason needs its own branch: contains() of an empty text is true for any message,
    // so a wrongly refused name would pass.
    if (reason.isEmpty())
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    else
        QVERIFY2(problem.contains(reason), qPrintable(problem));
}

void TestDocuments::defaultFileNameFromTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Policy" << "Policy.html";
    // The two points and the slash become two underscores, so the result neither names a folder
    // nor begins with a point.
    QTest::newRow("folders replaced") << "../etc/passwd" << "__etc_passwd.html";
    QTest::newRow("quotes replaced") << "Say \"hi\"" << "Say _hi_.html";
    // "docindex.html" is one of the site's own pages, so the name gets the prefix "doc_".
    QTest::newRow("reserved name") << "docindex" << "doc_docindex.html";
    QTest::newRow("blank title") << "   " << "document.html";
}

void TestDocuments::defaultFileNameFromTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(publish::DefaultDocumentFileName(title), name);
    // Ties the two functions together: a name made from a title must pass the same check as a
    // typed one.
    QVERIFY(publish::DocumentFileNameProblem(name).isEmpty());
}

void TestDocuments::changedSaveIsOneTransaction_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("refuseUpdate");
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << "Policy.html" << false << true;
    // Refused by SaveDocument() itself; no trigger is set for this row.
    QTest::newRow("unsafe name") << "../x.html" << false << false;
    // The name is good and the database refuses the row, so this case shows whether the log entry
    // and the approvals are left untouched when the document's update fails.
    QTest::newRow("row refused") << "Policy.html" << true << false;
}

void TestDocuments::changedSaveIsOneTransaction()
{
    QFETCH(QString, fileName);
    QFETCH(bool, refuseUpdate);
    QFETCH(bool, saved);
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Revision], [Approved], "
                             "[Draft], [Details]) VALUES (4, 'Policy', 'Policy.html', 2, 1, 0, 'old')"));
    // BEA has already approved, so a save that asks for approval again shows as 1 turning to 0.
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Approves Changes], "
                             "[Changes Approved], [Type]) VALUES (4, 'BEA', 1, 1, 'D')"));
    // Set after the rows above are in. ABORT undoes only the failing statement and leaves the
    // transaction open, so earlier writes of the same save disappear only if the save rolls back.
    if (refuseUpdate)
        db_->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Documents] "
                                 "BEGIN SELECT RAISE(ABORT, 'document refused'); END"));
    dba::DocumentsRecord stored;
    stored.ID = 4;
    QVERIFY(dba::GetDocuments(stored));
    DocumentEdits e;
    e.title = QStringLiteral("Quality Policy");
    e.fileName = fileName;
    e.details = QStringLiteral("new");
    vrn_changes::ChangeSummary summary;
    // Worked out from the row as stored, before the save: revision 2, approved, must end as 3 in
    // both the document and its log entry.
    summary.revision = DocumentRevisionOnSave(stored);
    summary.itemId = 4;
    summary.processFlag = 0;
    summary.fileTitle = fileName;
    summary.details = QStringLiteral("Reworded. ");
    summary.stampedAt = dba::Now();
    const QString error = SaveDocument(stored, e, summary, QStringLiteral("ANN"), dba::Now());
    QCOMPARE(error.isEmpty(), saved);
    // One text for the four columns, so title, revision, approval and details are compared
    // together: a half-written row cannot match either expected value.
    const QString row = db_->scalar(QStringLiteral(
        "SELECT [Document Title] || '|' || [Revision] || '|' || [Approved] || '|' || [Details] FROM [Documents]"));
    const QString log = db_->scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]"));
    const QString approval = db_->scalar(QStringLiteral("SELECT [Changes Approved] FROM [Ownership]"));
    if (saved) {
        QCOMPARE(row, QStringLiteral("Quality Policy|3|0|new"));
        QCOMPARE(db_->scalar(QStringLiteral("SELECT [Type] || '|' || [QP ID] || '|' || [Revision] FROM [Updates]")),
                 QStringLiteral("D|4|3"));
        QCOMPARE(approval, QStringLiteral("0"));
        QVERIFY(publish::RepublishFlags.RepublishDocuments && publish::RepublishFlags.RepublishDocumentIndex);
    } else {
        QCOMPARE(row, QStringLiteral("Policy|2|1|old"));
        QCOMPARE(log, QStringLiteral("0"));
        QCOMPARE(approval, QStringLiteral("1"));
        // A refused save must not raise a flag either, as nothing on the site has changed.
        QVERIFY(!publish::NeedToPublish());
    }
}

void TestDocuments::deleteRaisesTheListingFlags()
{
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title]) VALUES (4, 'Policy')"));
    // No document 5 exists. This comes before the real delete because that one raises flags, after
    // which the next check could not hold.
    QVERIFY(!DeleteDocument(5));
    QVERIFY(!publish::NeedToPublish());
    QVERIFY(DeleteDocument(4));
    QVERIFY(publish::RepublishFlags.RepublishDocumentIndex);
    QVERIFY(publish::RepublishFlags.RepublishApprovalList);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM [Documents]")), QStringLiteral("0"));
}

// Two documents never share one file: a new one's name from its title gets
// a number where another document's page or frame page has it.
void TestDocuments::newDocumentTakesAFileNoOtherHas()
{
    // The frame page's name holds the number 3, in small letters, so "Guide_3.html" counts as
    // taken though no document has that file name.
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [FileName]) VALUES (40, 'f_guide_3.html')"));
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        const qint32 id = AddDocument(QStringLiteral("Guide"), QStringLiteral("ANN"), dba::Now());
        QVERIFY(id > 0);
        names << db_->scalar(QStringLiteral("SELECT [FileName] FROM [Documents] WHERE [ID] = %1").arg(id));
    }
    // The first title takes the plain name, the second gets 2, the third skips 3 because of
    // document 40 and gets 4, and the fourth gets 5.
    QCOMPARE(names, (QStringList{"Guide.html", "Guide_2.html", "Guide_4.html", "Guide_5.html"}));
    // The ID 0 belongs to no document here, so every stored name counts as another's. Capitals
    // make no difference, and the answer names the file or document in the way.
    QVERIFY(DocumentFileNameTaken(0, QStringLiteral("GUIDE_2.HTML")).contains(QStringLiteral("Guide_2.html")));
    QVERIFY(DocumentFileNameTaken(0, QStringLiteral("guide_3.html")).contains(QStringLiteral("document 40")));
    QVERIFY(DocumentFileNameTaken(0, QStringLiteral("guide_6.html")).isEmpty());
}

// Yes is any value but 0: a default approver written by another tool (-1)
// approves a new document like one written by this program (1).
void TestDocuments::defaultApproverStoredAsMinusOne()
{
    db_->exec(QStringLiteral("INSERT INTO [User] ([Name], [DefaultApprove]) VALUES ('ONE', 1), ('MINUS', -1), "
                             "('NONE', 0)"));
    const qint32 id = AddDocument(QStringLiteral("Policy"), QStringLiteral("ANN"), dba::Now());
    QVERIFY(id > 0);
    // The inner ORDER BY fixes the order of the joined names, and the list of three names keeps
    // any other owner out of the result.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT group_concat([User], ',') FROM (SELECT [User] FROM [Ownership] "
                                        "WHERE [Procedure ID] = %1 AND [Type] = 'D' AND [Approves Changes] <> 0 "
                                        "AND [User] IN ('ONE', 'MINUS', 'NONE') ORDER BY [User])")
                             .arg(id)),
             QStringLiteral("MINUS,ONE"));
}

void TestDocuments::formEditsReadBack_data()
{
    QTest::addColumn<QString>("revision");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("fileName");
    // Below 0 means that the whole edit is refused; the two columns after it are then not looked
    // at.
    QTest::addColumn<int>("savedRevision");
    QTest::addColumn<int>("savedGroup");
    QTest::addColumn<QString>("savedName");
    // A revision is a whole number: a fraction or a text that is no number is
    // refused (-1), never rounded or read as 0.
    QTest::newRow("a fraction") << "7.5" << 3 << "leave.pdf" << -1 << 3 << "leave.pdf";
    QTest::newRow("not a number") << "abc" << 3 << "leave.pdf" << -1 << 3 << "leave.pdf";
    QTest::newRow("another script's digits") << "٧" << 3 << "leave.pdf" << 7 << 3 << "leave.pdf";
    // A group of -1 here means none is chosen: the test leaves groupId unset, and the record must
    // hold 0.
    QTest::newRow("no group") << "2" << -1 << "leave.pdf" << 2 << 0 << "leave.pdf";
    QTest::newRow("typed path keeps its name") << "2" << 3 << "../../etc/passwd" << 2 << 3 << "passwd";
    // The back-slash must count as a separator on every platform, also where the system itself
    // does not treat it as one.
    QTest::newRow("windows path") << "2" << 3 << "C:\\forms\\a.doc" << 2 << 3 << "a.doc";
}

void TestDocuments::formEditsReadBack()
{
    QFETCH(QString, revision);
    QFETCH(int, group);
    QFETCH(QString, fileName);
    QFETCH(int, savedRevision);
    QFETCH(int, savedGroup);
    QFETCH(QString, savedName);
    dba::FormsRecord stored;
    stored.ID = 9;
    // Print and OldName are not among the values set in the edits, so they must come through from
    // the stored record unchanged.
    stored.Print = true;
    stored.OldName = QStringLiteral("kept");
    FormEdits e;
    // Written as the text the dialog would hold and read back below, so the two conversions must
    // agree down to the second.
    e.fileDate = FileDateText(dba::MakeDateTime(2026, 3, 4, 5, 6, 7));
    e.fileName = fileName;
    e.title = QStringLiteral("Leave");
    if (group >= 0)
        e.groupId = group;
    e.revision = revision;
    const auto row = ReadFormEdits(stored, e);
    QCOMPARE(bool(row), savedRevision >= 0);
    if (!row)
        return;
    QCOMPARE(row->Revision, savedRevision);
    QCOMPARE(row->GroupID, savedGroup);
    QCOMPARE(row->FileName, savedName);
    QCOMPARE(row->FileDate, dba::MakeDateTime(2026, 3, 4, 5, 6, 7));
    QVERIFY(row->Print);
    QCOMPARE(row->OldName, QStringLiteral("kept"));
    // With all other values still good, a date that cannot be read is enough to refuse the edit.
    e.fileDate = QStringLiteral("yesterday");
    QVERIFY(!ReadFormEdits(stored, e));
}

QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
