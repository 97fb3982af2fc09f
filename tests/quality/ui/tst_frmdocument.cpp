// The document editor and the document commands, driven as a user drives them.
#include "app/runstate.h"
#include "changes/ui/frmSaveExit.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "platform/ui/textreviser.h"
#include "publish/flags.h"
#include "quality/ui/docregister.h"
#include "quality/ui/documents.h"
#include "quality/ui/frmDocument.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/rights.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_quality;
using platform::Answer;

// Each test runs between init() and cleanup(), so it starts with its own database copy, main
// window and command register and shares no rows with the others. A test queues its answers first,
// then presses the editor's buttons or runs a registered command, and last compares the editor's
// fields, the boxes shown and the stored rows. Answers must be queued before the press, because
// the boxes and the summary dialog come up while the press is still being handled.
class TestFrmDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void newTitleRefusedIsOfferedAgain();
    void createEditPreviewAndDelete();
    void fileNameFixAndRefusedNames_data();
    void fileNameFixAndRefusedNames();
    void cancelOfANewDocument_data();
    void cancelOfANewDocument();
    void openingAnotherDocumentResetsTheMarkers();
    void okChecksTheOwnersOfANonDraft_data();
    void okChecksTheOwnersOfANonDraft();
    void ownerButtonsFollowTheRights();
    void screenshots();

private:
    // Returns whatever editor is current after the command, which may be null, so callers test it
    // before use.
    frmDocument* newDocument(const QString& title);
    // `asked` is written when the dialog comes up, not during this call, so the bool must outlive
    // the press that follows.
    void answerSummary(const QString& text, bool* asked = nullptr);
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
    // Null outside init() to cleanup(), so scalar() may be called only from within a test.
    std::unique_ptr<testsupport::TemplateCopy> db_;
    std::unique_ptr<QMainWindow> main_;
    // Addresses handed to the browser hook, in order; nothing is really opened.
    QStringList shown_;
};

void TestFrmDocument::init()
{
    // Comes first, so that the sign-in, the rights and the settings below are laid over a reset
    // state and none carries over from the test before.
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    // Each entry holds a pointer to a member of AccessFlags, so this grants every listed right. A
    // test about a missing right clears it again before it opens the editor.
    for (const auto& right : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(right.right) = true;
    // The create test counts on this: its new document must be stored at revision 1 and reach 2
    // after the change.
    vrn_main::Company.SysSettings.DefaultRevision = 1;
    // The site lies inside the copy's own folder, so pages written by a preview stay with this
    // test's data.
    vrn_main::Company.SysSettings.OnLineFiles = db_->folder() + QStringLiteral("/site");
    QDir().mkpath(db_->folder() + QStringLiteral("/site/documents"));
    shown_.clear();
    // The hook captures this object and appends to shown_, which is why cleanup() replaces it with
    // an empty one.
    vrn_main::InstallBrowser([this](const QString& address) { shown_ << address; });
    main_ = std::make_unique<QMainWindow>();
    main_->setObjectName(QStringLiteral("frmMain"));
    main_->setCentralWidget(new QMdiArea);
    main_->resize(1100, 900);
    main_->show();
    // The register is global, so it is emptied before the document commands are entered for this
    // test's window.
    vrn_main::Features().Clear();
    RegisterDocumentsAndForms(vrn_main::Features());
}

// Runs after a failed test as well. A failed check returns from the test at once and can leave an
// editor open, so the editor is closed here before the window and the database it works with go
// away.
void TestFrmDocument::cleanup()
{
    if (frmDocument* w = frmDocument::instance()) {
        platform::ScopedScriptedPrompter quiet;
        // A new document has ACTION "3" and an edited one CHANGED "TRUE". Both are overwritten
        // before Unload() so that the close is not handled as that of a new or edited document.
        w->ACTION = QStringLiteral("0");
        w->CHANGED = QStringLiteral("FALSE");
        w->Unload();
    }
    // Deferred deletes normally wait for an event loop to come round. Sending them now destroys
    // such widgets while main_ and db_ still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main_.reset();
    vrn_main::InstallBrowser({});
    vrn_main::Features().Clear();
    // Released last, after the widgets and the registered commands that may use it.
    db_.reset();
}

// The scripted title box lives only as long as this call. A test that expects more boxes
// afterwards has to set up its own prompter.
frmDocument* TestFrmDocument::newDocument(const QString& title)
{
    platform::ScopedScriptedPrompter boxes;
    boxes->inputs.push_back(title);
    // Command() returns something callable, and the second pair of parentheses runs it.
    vrn_main::Features().Command(QStringLiteral("mnu_adddoc"))();
    return frmDocument::instance();
}

// Call this before the press that opens the summary dialog. That dialog is modal, so the press
// returns only once it is closed, and the handler set here has to fill it in and close it
// meanwhile.
void TestFrmDocument::answerSummary(const QString& text, bool* asked)
{
    testsupport::onModal<vrn_changes::frmSaveExit>([text, asked](vrn_changes::frmSaveExit* d) {
        if (asked)
            *asked = true;
        // Moving to the end first keeps any text the dialog already holds; the new text is added
        // after it.
        d->Text1->moveCursor(QTextCursor::End);
        d->Text1->insertPlainText(text);
        d->Command1[1]->click();
    });
}

// A new document's row the database refuses: one box in the user's words,
// and the title box again with the title as typed; once written, the editor
// opens on it.
void TestFrmDocument::newTitleRefusedIsOfferedAgain()
{
    // The trigger matches one exact title, so "Quality Policy" is refused while "Quality Policy 2"
    // goes through.
    db_->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON [Documents] WHEN NEW.[Document Title] = "
                             "'Quality Policy' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    platform::ScopedScriptedPrompter boxes;
    // Taken in order: the first title meets the trigger, the second answers the box that comes up
    // again.
    boxes->inputs = {QStringLiteral("Quality Policy"), QStringLiteral("Quality Policy 2")};
    vrn_main::Features().Command(QStringLiteral("mnu_adddoc"))();
    QStringList seen;
    // Title boxes are noted with the text they were opened with, other boxes with their text up to
    // the first comma. The list therefore shows both the order of the boxes and what the second
    // title box offered.
    for (const auto& r : boxes->requests)
        seen << (r.kind == platform::ScriptedPrompter::Kind::Input ? QStringLiteral("title:") + r.detail
                                                                   : r.text.section(QLatin1Char(','), 0, 0));
    QCOMPARE(seen, (QStringList{"title:", "The disk that holds the database is full", "title:Quality Policy"}));
    frmDocument* w = frmDocument::instance();
    QVERIFY(w);
    // Joins the titles of all rows, so equality also proves that the refused title left no row
    // behind.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT group_concat([Document Title]) FROM [Documents]")),
             QStringLiteral("Quality Policy 2"));
}

// Takes one document through its whole life: created as a draft at revision 1, saved, marked
// approved by SQL, edited to revision 2 and deleted. Each stage builds on the rows left by the one
// before, so the order matters.
void TestFrmDocument::createEditPreviewAndDelete()
{
    frmDocument* w = newDocument(QStringLiteral("Quality Policy"));
    QVERIFY(w);
    const qint32 id = w->DocumentID();
    QVERIFY(id > 0);
    // "3" marks a document just created, "2" one opened from the database, as the second part of
    // this test shows.
    QCOMPARE(w->ACTION, QStringLiteral("3"));
    QCOMPARE(w->CHANGED, QStringLiteral("TRUE"));
    QVERIFY(w->Check2->isChecked());
    QCOMPARE(w->Image1->property("image").toInt(), 1);
    QCOMPARE(w->Text2->text(), QStringLiteral("Quality Policy.html"));
    // Joining the columns checks them in one comparison. In SQLite a null in any of them would
    // make the whole result null and fail the check.
    QCOMPARE(scalar(QStringLiteral("SELECT [Revision] || '|' || [Draft] || '|' || [Changes] FROM [Documents]")),
             QStringLiteral("1|1|New Document"));

    // O.K. on the new draft: kept a draft, the summary asked, the row saved.
    {
        platform::ScopedScriptedPrompter boxes;
        boxes->answers.push_back(Answer::No); // stays a draft
        bool asked = false;
        answerSummary(QStringLiteral("First issue."), &asked);
        w->TextReviser1->Editor()->setPlainText(QStringLiteral("We aim high."));
        QCoreApplication::processEvents(); // the control takes an edit in a queued step
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);
        QVERIFY(asked);
        QVERIFY(!frmDocument::instance());
    }
    QVERIFY(scalar(QStringLiteral("SELECT [Details] FROM [Documents]")).contains(QStringLiteral("We aim high.")));
    // The save logs one row of type D, with the document's id and its revision.
    QCOMPARE(scalar(QStringLiteral("SELECT [Type] || '|' || [QP ID] || '|' || [Revision] FROM [Updates]")),
             QStringLiteral("D|%1|1").arg(id));

    // Approved with an approving owner, then edited under change control.
    db_->exec(QStringLiteral("UPDATE [Documents] SET [Approved] = 1, [Draft] = 0"));
    // BEA can approve and has approved. The second 1 is the value that the later save must set
    // back to 0.
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Approves Changes], "
                             "[Changes Approved], [Type]) VALUES (%1, 'BEA', 1, 1, 'D')")
                  .arg(id));
    // Cleared here so that flags found set after the save were raised by it and not by the
    // creation.
    publish::RepublishFlags = {};
    OpenDocumentForm(id, false);
    w = frmDocument::instance();
    QVERIFY(w);
    QCOMPARE(w->ACTION, QStringLiteral("2"));
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));
    QCOMPARE(w->Image1->property("image").toInt(), 2);
    QCOMPARE(w->ListView1->topLevelItemCount(), 1);
    w->TextReviser1->Editor()->moveCursor(QTextCursor::End);
    // Typed key by key into the focused text, as a user would, and CHANGED turns only after the
    // queued step has run.
    QTest::keyClicks(w->TextReviser1->Editor(), QStringLiteral(" Always."));
    QCoreApplication::processEvents();
    QCOMPARE(w->CHANGED, QStringLiteral("TRUE"));

    // The preview writes the page and nothing to the database, and shows the page.
    QTest::mouseClick(w->Command1[2], Qt::LeftButton);
    QCOMPARE(shown_.size(), 1);
    // The page's name is in lower case although the document's file name is "Quality Policy.html".
    QVERIFY(shown_.first().endsWith(QStringLiteral("/documents/quality policy.html")));
    QVERIFY(QFile::exists(shown_.first()));
    QCOMPARE(scalar(QStringLiteral("SELECT [Approved] FROM [Documents]")), QStringLiteral("1"));

    {
        platform::ScopedScriptedPrompter boxes;
        answerSummary(QStringLiteral("Always added."));
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);
        QVERIFY(!frmDocument::instance());
    }
    // Saving a change to an approved document raises the revision from 1 to 2 and takes the
    // approval away, but does not make it a draft.
    QCOMPARE(scalar(QStringLiteral("SELECT [Revision] || '|' || [Approved] || '|' || [Draft] FROM [Documents]")),
             QStringLiteral("2|0|0"));
    // The highest ID is the newest entry; the one for revision 1 is still in the table.
    QCOMPARE(scalar(QStringLiteral("SELECT [Type] || '|' || [Revision] FROM [Updates] ORDER BY [ID] DESC LIMIT 1")),
             QStringLiteral("D|2"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Changes Approved] FROM [Ownership] WHERE [Type] = 'D'")),
             QStringLiteral("0"));
    QVERIFY(publish::RepublishFlags.RepublishDocuments && publish::RepublishFlags.RepublishDocumentIndex);

    // Deleted through the picker.
    publish::RepublishFlags = {};
    {
        platform::ScopedScriptedPrompter boxes;
        // Set before the command runs, because the picker is modal and the command waits for the
        // choice.
        testsupport::onModal<vrn_main::frmMatchList>(
            [](vrn_main::frmMatchList* d) { d->choose(QStringLiteral("SEARCH")); });
        vrn_main::Features().Command(QStringLiteral("mnu_deldoc"))();
        QCOMPARE(boxes->requests.back().title, QStringLiteral("Delete Document"));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Documents]")), QStringLiteral("0"));
    QVERIFY(publish::RepublishFlags.RepublishDocumentIndex);
}

// `button` is the index in Command1: 0 is O.K., 1 is Cancel. `stored` is the file name in the row
// afterwards, `open` tells whether the editor must still be there, and `reason` is a part of the
// refusal text.
void TestFrmDocument::fileNameFixAndRefusedNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("reason"); // in the refusal
    // The missing extension is added and stored even though the editor is left by Cancel.
    QTest::newRow("Policy with Cancel") << "Policy" << 1 << "Policy.html" << false << "";
    // The extension is recognised in any case, so nothing is fixed, and Cancel leaves the stored
    // name as it was.
    QTest::newRow("Policy.HTML left alone") << "Policy.HTML" << 1 << "Doc.html" << false << "";
    QTest::newRow("parent folder refused") << "../x.html" << 0 << "Doc.html" << true << "may not name a folder";
    QTest::newRow("document index refused") << "docindex.html" << 0 << "Doc.html" << true << "site's own pages";
    // Another document's file: the same name in other letters, its frame
    // page's name, or a name whose frame page is the other's page.
    QTest::newRow("other document's name in capitals")
        << "GUIDE.html" << 0 << "Doc.html" << true << "document 5 (\"guide.html\"): both are published as \"guide.html\"";
    QTest::newRow("other document's frame page")
        << "f_guide.html" << 0 << "Doc.html" << true << "\"f_guide.html\" is the frame page of document 5";
    // Ends in "guide.html" but does not clash: what counts is the whole name or the "f_" frame
    // page, not a shared ending.
    QTest::newRow("another document's name inside") << "my_guide.html" << 0 << "my_guide.html" << false << "";
    QTest::newRow("name of the other's page with a frame on it")
        << "Guide2.html" << 0 << "Doc.html" << true << "its frame page \"f_guide2.html\" is the page of document 6";
    // A document does not clash with its own row, and the new spelling is stored as typed.
    QTest::newRow("own stored name again") << "doc.HTML" << 0 << "doc.HTML" << false << "";
}

void TestFrmDocument::fileNameFixAndRefusedNames()
{
    QFETCH(QString, typed);
    QFETCH(int, button);
    QFETCH(QString, stored);
    QFETCH(bool, open);
    QFETCH(QString, reason);
    // Document 4 is the one edited; 5 and 6 are only there to be clashed with. Number 6 has a name
    // that looks like the frame page of "Guide2.html".
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Revision], [Draft], "
                             "[Approved]) VALUES (4, 'Doc', 'Doc.html', 1, 1, 0), (5, 'Guide', 'guide.html', 1, 1, 0), "
                             "(6, 'Frame', 'f_Guide2.html', 1, 0, 1)"));
    OpenDocumentForm(4, false);
    frmDocument* w = frmDocument::instance();
    QVERIFY(w);
    w->Text2->setText(typed);
    platform::ScopedScriptedPrompter boxes;
    // One answer serves both buttons, since each row of the table presses only one of them.
    boxes->answers.push_back(Answer::Yes); // no longer a draft / cancel the changes
    if (button == 0)
        answerSummary(QStringLiteral("Renamed."));
    QTest::mouseClick(w->Command1[button], Qt::LeftButton);
    QCOMPARE(scalar(QStringLiteral("SELECT [FileName] FROM [Documents] WHERE [ID] = 4")), stored);
    QCOMPARE(frmDocument::instance() != nullptr, open);
    if (typed == QLatin1String("Policy")) {
        QCOMPARE(boxes->messages().first(),
                 QStringLiteral("The filename of your document was missing the .html extension.  It has now been "
                                "fixed.\r\n\r\nPlease press 'Shift + F12' to republish."));
    }
    // A refusal must leave everything as it was: the typed name stays in its box and no entry is
    // logged in Updates.
    if (open) {
        QVERIFY(boxes->messages().last().startsWith(QStringLiteral("The document could not be saved")));
        QVERIFY2(boxes->messages().last().contains(reason), qPrintable(boxes->messages().last()));
        QCOMPARE(w->Text2->text(), typed);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("0"));
        // No page is previewed under a refused name either.
        QTest::mouseClick(w->Command1[2], Qt::LeftButton);
        QVERIFY(shown_.isEmpty());
    }
}

void TestFrmDocument::cancelOfANewDocument_data()
{
    // Carried as an int and cast back to Answer where it is queued.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::newRow("yes deletes") << int(Answer::Yes) << false;
    QTest::newRow("no keeps the window") << int(Answer::No) << false;
    QTest::newRow("yes, the owners' delete refused") << int(Answer::Yes) << true;
}

void TestFrmDocument::cancelOfANewDocument()
{
    QFETCH(int, answer);
    QFETCH(bool, refused);
    // Must be there before the document is created: a user with DefaultApprove set becomes an
    // owner of the new document, which gives the cancel an owner row to delete.
    db_->exec(QStringLiteral("INSERT INTO [User] ([Name], [Full Name], [DefaultApprove]) VALUES ('CAL', 'Cal', 1)"));
    frmDocument* w = newDocument(QStringLiteral("Policy"));
    QVERIFY(w);
    const qint32 id = w->DocumentID();
    platform::ScopedScriptedPrompter boxes;
    if (refused) {
        // The document's delete would go, its owners' is refused: neither
        // goes, and the window stays with what was typed, as the message says.
        db_->exec(QStringLiteral("CREATE TRIGGER keep_owners BEFORE DELETE ON [Ownership] "
                                 "BEGIN SELECT RAISE(ABORT, 'owners kept'); END"));
        const QString typed = w->Text1->text() + QStringLiteral(" on returns");
        w->Text1->setText(typed);
        boxes->answers.push_back(Answer::Yes);
        QTest::mouseClick(w->Command1[1], Qt::LeftButton);
        QCOMPARE(frmDocument::instance(), w);
        QCOMPARE(w->Text1->text(), typed);
        QCOMPARE(w->ACTION, QStringLiteral("3"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Documents] WHERE [ID] = %1").arg(id)), QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Type] = 'D' AND [User] = 'CAL'")),
                 QStringLiteral("1"));
        const QString told = boxes->requests.back().text;
        QVERIFY2(told.startsWith(QStringLiteral("The new document could not be removed, so it is still in the "
                                                "database. owners kept")),
                 qPrintable(told));
        QVERIFY(told.contains(QStringLiteral("The window stays open with what you entered")));
        // With the trigger gone, the same window can be cancelled again. The boxes are cleared
        // too, so that the checks below see only the second press.
        db_->exec(QStringLiteral("DROP TRIGGER keep_owners"));
        boxes->clear();
    }
    boxes->answers.push_back(Answer(answer));
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    QCOMPARE(boxes->requests.back().title, QStringLiteral("Cancel adding new document"));
    // CAL's row shares the document's fate: 0 rows after Yes, 1 after No.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Type] = 'D' AND [User] = 'CAL'"))
                 .toInt(),
             Answer(answer) == Answer::Yes ? 0 : 1);
    const QString docs = scalar(QStringLiteral("SELECT COUNT(*) FROM [Documents] WHERE [ID] = %1").arg(id));
    const QString owners = scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership] WHERE [Type] = 'D'"));
    if (Answer(answer) == Answer::Yes) {
        QVERIFY(!frmDocument::instance());
        QCOMPARE(docs, QStringLiteral("0"));
        QCOMPARE(owners, QStringLiteral("0"));
    } else {
        QCOMPARE(frmDocument::instance(), w);
        QCOMPARE(w->ACTION, QStringLiteral("3"));
        QCOMPARE(docs, QStringLiteral("1"));
    }
}

// A new document is removed on cancel, an opened one must not be. This checks that the marker for
// "new" does not carry over when another document is opened in its place.
void TestFrmDocument::openingAnotherDocumentResetsTheMarkers()
{
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Revision], [Draft], "
                             "[Approved]) VALUES (4, 'Manual', 'Manual.html', 1, 0, 1)"));
    frmDocument* w = newDocument(QStringLiteral("Policy"));
    QVERIFY(w);
    const qint32 created = w->DocumentID();
    {
        // The new one is decided on first: cancelled and deleted.
        platform::ScopedScriptedPrompter boxes;
        OpenDocumentForm(4, false);
        QCOMPARE(boxes->requests.front().title, QStringLiteral("Cancel adding new document"));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Documents] WHERE [ID] = %1").arg(created)),
             QStringLiteral("0"));
    // Fetched again, because the editor known from before was for the document just cancelled.
    w = frmDocument::instance();
    QCOMPARE(w->DocumentID(), 4);
    QCOMPARE(w->ACTION, QStringLiteral("2"));
    QCOMPARE(w->CHANGED, QStringLiteral("FALSE"));
    // A cancel now never deletes the opened document.
    platform::ScopedScriptedPrompter boxes;
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    QVERIFY(!frmDocument::instance());
    QVERIFY(boxes->requests.empty());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Documents] WHERE [ID] = 4")), QStringLiteral("1"));
}

void TestFrmDocument::okChecksTheOwnersOfANonDraft_data()
{
    QTest::addColumn<QString>("owners");
    QTest::addColumn<QString>("message");
    // An empty text means that no owner row is inserted at all.
    QTest::newRow("none") << "" << "Cannot save without assigning an ownership";
    // The first 0 is Approves Changes, so the document has an owner but nobody who can approve it.
    QTest::newRow("none approves") << "(4, 'BEA', 0, 0, 'D')"
                                   << "None of these users can approve this document, please change this so "
                                      "someone can.";
}

void TestFrmDocument::okChecksTheOwnersOfANonDraft()
{
    QFETCH(QString, owners);
    QFETCH(QString, message);
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Revision], [Draft], "
                             "[Approved]) VALUES (4, 'Manual', 'Manual.html', 1, 0, 1)"));
    if (!owners.isEmpty())
        db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Approves Changes], "
                                 "[Changes Approved], [Type]) VALUES ")
                  + owners);
    OpenDocumentForm(4, false);
    frmDocument* w = frmDocument::instance();
    platform::ScopedScriptedPrompter boxes;
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    // Compares the whole list, so a second message would fail as well.
    QCOMPARE(boxes->messages(), QStringList{message});
    QCOMPARE(frmDocument::instance(), w);
    // A draft passes without owners: closing unchanged writes nothing.
    w->Check2->setChecked(true);
    // The question whether the document is still a draft: No keeps it one, and the save then goes
    // through with the same owners that were refused above.
    boxes->answers.push_back(Answer::No);
    answerSummary(QStringLiteral("Back to draft."));
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    QVERIFY(!frmDocument::instance());
    QCOMPARE(scalar(QStringLiteral("SELECT [Draft] FROM [Documents]")), QStringLiteral("1"));
}

void TestFrmDocument::ownerButtonsFollowTheRights()
{
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Revision], [Draft], "
                             "[Approved]) VALUES (4, 'Manual', 'Manual.html', 1, 1, 0)"));
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Approves Changes], "
                             "[Changes Approved], [Type]) VALUES (4, 'BEA', 1, 0, 'D')"));
    // Cleared after init() has granted every right and before the editor opens, since the buttons
    // are checked as they stand on opening.
    vrn_users::AccessFlags.aOwnership = false;
    vrn_users::AccessFlags.dOwnership = false;
    OpenDocumentForm(4, false);
    frmDocument* w = frmDocument::instance();
    QVERIFY(!w->Command2[0]->isEnabled());
    QVERIFY(w->Command2[1]->isEnabled());
    QVERIFY(!w->Command2[2]->isEnabled());
    // The handlers test the rights too.
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    platform::ScopedScriptedPrompter boxes;
    // Called directly, because a disabled button takes no clicks and the handler's own test would
    // never be reached.
    w->Command2_Click(2);
    w->Command2_Click(0);
    QVERIFY(boxes->requests.empty());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership]")), QStringLiteral("1"));
}

// Draws each of the three tabs and checks that a picture results; how it looks is not compared.
// Files are written only when VORN_SHOTS names a folder.
void TestFrmDocument::screenshots()
{
    db_->exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Revision], [Draft], "
                             "[Approved], [Details]) VALUES (4, 'Manual', 'Manual.html', 3, 0, 1, 'The manual.')"));
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Scope], [Approves Changes], "
                             "[Changes Approved], [Type]) VALUES (4, 'BEA', 'Author', 1, 1, 'D')"));
    OpenDocumentForm(4, false);
    frmDocument* w = frmDocument::instance();
    const QString folder = qEnvironmentVariable("VORN_SHOTS");
    for (int tab = 0; tab < 3; ++tab) {
        w->SSTab1->setCurrentIndex(tab);
        // Lets the newly chosen tab lay itself out before the window is grabbed.
        QCoreApplication::processEvents();
        const QPixmap shot = main_->grab();
        QVERIFY(!shot.isNull());
        if (!folder.isEmpty())
            shot.save(QStringLiteral("%1/frmDocument-%2.png").arg(folder).arg(tab));
    }
}

// Supplies main() with an application object, which the widgets need. The include after it brings
// in the generated code for the Q_OBJECT class declared in this source file.
QTEST_MAIN(TestFrmDocument)
#include "tst_frmdocument.moc"
