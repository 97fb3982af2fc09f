// The owner dialog and the operations that add, edit, list and delete owners.
#include "changes/changecontrol.h"
#include "changes/ownership.h"
#include "changes/ui/frmOwner.h"
#include "changes/ui/ownership.h"
#include "core/state.h"
#include "core/ui/placement.h"
#include "data/changecontrol.h"
#include "data/forms.h"
#include "data/qualityprocedures.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users.h"
#include "users/rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_changes;

namespace {

// Checks how owners of processes, documents and forms are added, edited, listed and deleted,
// mostly through the modal owner dialog. A test creates its own database, registers what the next
// dialog should be given, and only then calls the operation, which returns after the dialog has
// closed. The outcome is read from the return value, the prompter's messages, the list widget and
// direct SQL. The signed-in user, the access rights and the republish flags are global, so init()
// sets them afresh for each test.
qint32 addProcess(bool approved)
{
    dba::QualityProceduresRecord p;
    p.Title = QStringLiteral("Sales");
    // The item's approval state matters to its owners: an approver's row takes it over when the
    // approval box is ticked.
    p.Approved = approved;
    return dba::InsertQualityProcedures(p, true);
}

// Groups of this type are the levels offered in the dialog's Combo2. The returned ID is what an
// owner row stores in [TrainingGroup].
qint32 addTrainingType(const QString& name)
{
    dba::GroupsRecord g;
    g.GroupName = name;
    g.GroupType = QStringLiteral("TNA");
    return dba::InsertGroups(g, true);
}

// Filled by position in the tests: name, approves, notified, training, knowledge, details. The
// three flags are always applied, so false unticks a box that was ticked; only the two texts that
// follow can be left as the dialog shows them.
struct OwnerAnswer {
    QString name;
    bool approves = false;
    bool notified = false;
    bool training = false;
    QString knowledge; // empty: leave as shown
    // A null string, as {} gives, leaves the text as shown; an empty but non-null one would clear
    // it.
    QString details;
};

// Answers the next owner dialog with O.K. after filling it; `seen` receives
// what the dialog showed when it opened.
void answerOwner(const OwnerAnswer& a, QStringList* seen = nullptr)
{
    // The answer is captured by copy because the handler runs after answerOwner() has returned,
    // when the caller's temporary is gone. `seen` is captured as a pointer, so the list must
    // outlive the dialog.
    testsupport::onModal<frmOwner>([a, seen](frmOwner* w) {
        // Tests pick these by position: 0 owner, 1 scope, 2 approves, 3 notified, 4 training, 5
        // level, 6 whether the approval box is visible. The bools become "0" or "1". They are read
        // before the answer is filled in, so they show the dialog's opening state.
        if (seen)
            *seen << w->Combo1->currentText() << w->Text1->toPlainText() << QString::number(w->Check1[0]->isChecked())
                  << QString::number(w->Check1[1]->isChecked()) << QString::number(w->Check2->isChecked())
                  << w->Combo2->currentText() << QString::number(w->Check1[0]->isVisible());
        w->Combo1->setCurrentText(a.name);
        w->Check1[0]->setChecked(a.approves);
        w->Check1[1]->setChecked(a.notified);
        w->Check2->setChecked(a.training);
        // findText() gives -1 for a level that is not listed, which would clear the selection, so
        // the name has to match an entry.
        if (!a.knowledge.isEmpty())
            w->Combo2->setCurrentIndex(w->Combo2->findText(a.knowledge));
        if (!a.details.isNull())
            w->Text1->setPlainText(a.details);
        // Here Command1[0] is O.K. and Command1[1] is Cancel, the reverse of the record dialog of
        // the amendment log.
        w->Command1[0]->click();
    });
}

// The [ID] of the user's owner row of the process.
qint32 ownerRow(qint32 processId, const QString& user)
{
    // Looks at process rows only (Type 'P') and gives 0 if there is none. The name is quoted
    // because O'Brien would otherwise end the SQL string early. It suits users with a single row
    // for the item; the test with double owners works with row IDs instead.
    dba::OwnershipRecord o;
    if (!dba::GetOwnership(o, QStringLiteral("[Procedure ID] = %1 AND Type = 'P' AND [User] = '%2'")
                                  .arg(processId)
                                  .arg(dba::SQLQuote(user))))
        return 0;
    return o.ID;
}

// Turns each line into its key and cells joined by '|', such as "x2|jo||False|Req'd|N/A". The key
// is "x" followed by the owner row's ID, so a comparison also shows which row a line stands for.
QStringList listRows(QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList cells{item->data(0, vrn_main::ListKeyRole).toString()};
        for (int c = 0; c < list->columnCount(); ++c)
            cells << item->text(c);
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

class TestOwnership : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init()
    {
        vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Administrator"));
        // Both structures are global. Rights granted or processes marked as changed in one test
        // would otherwise still be there in the next.
        publish::RepublishFlags = {};
        vrn_users::AccessFlags = {};
    }
    void dialogRefusesUnknownOwners();
    void addListsAndRefusesDuplicates();
    void editRenamesAndTakesApprovalAfresh();
    void knowledgeAndItsEditor();
    void processCommandsTestTheirRights();
    void aUserOwningTwiceKeepsEachRow_data();
    void aUserOwningTwiceKeepsEachRow();
};

void TestOwnership::dialogRefusesUnknownOwners()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    testsupport::AddLoginUsers();
    QStringList seen;
    // Tries O.K. with no name, then with an unknown one. Each try gives its own message and leaves
    // the dialog open, which the "1" in `seen` records. Escape then ends it, as AddOwnership()
    // would not return while the dialog is up.
    testsupport::onModal<frmOwner>([&](frmOwner* w) {
        seen << w->windowTitle() << QString::number(w->Combo1->count()) << w->Combo1->currentText();
        w->Command1[0]->click();
        w->Combo1->setCurrentText(QStringLiteral("nobody"));
        w->Command1[0]->click();
        seen << QString::number(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(!AddOwnership(addProcess(true), ProcessItem, false));
    QCOMPARE(seen, (QStringList{"Process Ownership", "3", "", "1"}));
    QCOMPARE(prompter->messages(),
             (QStringList{QStringLiteral("You must choose an owner's name before you can save"),
                          QStringLiteral("This user is not recognised.  Please ensure they are in the system")}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership]")), QStringLiteral("0"));
}

void TestOwnership::addListsAndRefusesDuplicates()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    testsupport::AddLoginUsers();
    addTrainingType(QStringLiteral("Basic"));
    const qint32 expert = addTrainingType(QStringLiteral("Expert"));
    const qint32 approved = addProcess(true);
    const qint32 draft = addProcess(false);

    QStringList seen;
    // The apostrophe in the name tests quoting on the way into the database, in the duplicate
    // check and in the list.
    answerOwner({"O'Brien", true, true, true, "Expert", "Sells\nand buys"}, &seen);
    QVERIFY(AddOwnership(approved, ProcessItem, false));
    QCOMPARE(seen, (QStringList{"", "", "0", "0", "0", "Basic", "1"}));
    answerOwner({"jo", true, false, false, {}, {}});
    // An approver on an unapproved process: the list later shows the approval as Req'd, where
    // O'Brien on the approved one gets OK.
    QVERIFY(AddOwnership(draft, ProcessItem, false));
    // The same user again: refused; for a document with the same number: allowed.
    answerOwner({"O'Brien", false, false, false, {}, {}});
    QVERIFY(!AddOwnership(approved, ProcessItem, false));
    QCOMPARE(prompter->messages(),
             QStringList{QStringLiteral("O'Brien already has an ownership association with this item.")});
    answerOwner({"O'Brien", true, false, false, {}, {}});
    // The process ID doubles as a document number here. An owner counts as a duplicate only for
    // the same user, number and type.
    QVERIFY(AddOwnership(approved, DocumentItem, false));
    // A form owner has no approval.
    seen.clear();
    answerOwner({"jo", false, true, false, {}, {}}, &seen);
    QVERIFY(AddOwnership(approved, FormItem, true));
    QCOMPARE(seen.last(), QStringLiteral("0"));

    // The line break typed as "\n" is stored as "\r\n", and the level as the ID of the Expert
    // group, not its name.
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Scope] || '|' || [TrainingGroup] || '|' || [Trained] FROM [Ownership] "
                                      "WHERE [Type] = 'P' AND [User] = 'O''Brien'")),
             QStringLiteral("Sells\r\nand buys|%1|1").arg(expert));
    QTreeWidget list;
    QCOMPARE(FillOwnershipList(approved, &list, ProcessItem), 1);
    QCOMPARE(list.columnCount(), 5);
    QCOMPARE(list.headerItem()->text(4), QStringLiteral("Training"));
    // After the key come name, scope, notified, approval and training. The stored line break is
    // shown as ", ", and both states read OK because the process is approved and the training was
    // ticked as done.
    QCOMPARE(listRows(&list), QStringList{QStringLiteral("x1|O'Brien|Sells, and buys|True|OK|OK")});
    QCOMPARE(FillOwnershipList(draft, &list, ProcessItem), 1);
    QCOMPARE(listRows(&list), QStringList{QStringLiteral("x2|jo||False|Req'd|N/A")});
    QCOMPARE(FillOwnershipList(approved, &list, FormItem), 1);
    // The key is x4 because three rows came before it: two for processes and one for a document.
    // The refused duplicate used up no ID.
    QCOMPARE(listRows(&list), QStringList{QStringLiteral("x4|jo||True|N/A|N/A")});
    // The same widget has been filled three times and still has five columns, so filling does not
    // add to the headers. The next call shows that an item without owners also clears the lines
    // left from the previous one.
    QCOMPARE(list.columnCount(), 5);
    QCOMPARE(FillOwnershipList(999, &list, ProcessItem), 0);
    QCOMPARE(list.topLevelItemCount(), 0);
}

void TestOwnership::editRenamesAndTakesApprovalAfresh()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    testsupport::AddLoginUsers();
    const qint32 id = addProcess(true);
    answerOwner({"O'Brien", true, false, false, {}, "Sells"});
    QVERIFY(AddOwnership(id, ProcessItem, false));
    answerOwner({"jo", false, false, false, {}, {}});
    QVERIFY(AddOwnership(id, ProcessItem, false));
    // Two digits: whether the user approves changes, then whether the approval is given. "11" here
    // comes from ticking the box on an approved process.
    const QString approval = QStringLiteral("SELECT [Approves Changes] || [Changes Approved] FROM [Ownership] WHERE [User] = 'O''Brien'");
    QCOMPARE(db.scalar(approval), QStringLiteral("11"));

    // Renaming onto another owner of the item is refused; nothing changes.
    answerOwner({"O'Brien", false, true, false, {}, {}});
    QVERIFY(!EditOwnership(ProcessItem, id, ownerRow(id, QStringLiteral("jo")), false));
    QCOMPARE(prompter->messages(),
             QStringList{QStringLiteral("O'Brien already has an ownership association with this item.")});
    // The refused edit also ticked the notification. Both rows still end in 0 and keep their
    // names, so nothing was written in part.
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat([User] || [Notified of Changes]) FROM [Ownership]")),
             QStringLiteral("O'Brien0,jo0"));

    // Unticked: N/A, its approval kept; ticked again: the item's state now.
    QStringList seen;
    answerOwner({"O'Brien", false, false, false, {}, {}}, &seen);
    QVERIFY(EditOwnership(ProcessItem, id, ownerRow(id, QStringLiteral("O'Brien")), false));
    QCOMPARE(seen.mid(0, 3), (QStringList{"O'Brien", "Sells", "1"}));
    // Unticking changes only the first digit, and the old approval stays behind as 1.
    QCOMPARE(db.scalar(approval), QStringLiteral("01"));
    db.exec(QStringLiteral("UPDATE [Quality Procedures] SET [Approved] = 0"));
    answerOwner({"O'Brien", true, false, false, {}, {}});
    QVERIFY(EditOwnership(ProcessItem, id, ownerRow(id, QStringLiteral("O'Brien")), false));
    // The process has meanwhile been set to unapproved, so ticking again gives "10". The 1 kept
    // from before is overwritten with the item's present state.
    QCOMPARE(db.scalar(approval), QStringLiteral("10"));

    // A rename to a user who does not own it moves the row; the letter case
    // of the same user is no duplicate.
    answerOwner({"ADMIN", false, false, false, {}, {}});
    QVERIFY(EditOwnership(ProcessItem, id, ownerRow(id, QStringLiteral("jo")), false));
    // The duplicate check has to leave out the row being edited, or this save would be refused as
    // a clash with itself.
    answerOwner({"o'brien", true, false, false, {}, {}});
    QVERIFY(EditOwnership(ProcessItem, id, ownerRow(id, QStringLiteral("O'Brien")), false));
    // The inner ORDER BY fixes the order in which the names are joined. upper() makes the
    // comparison independent of the letter case that was stored.
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(upper([User])) FROM (SELECT * FROM [Ownership] ORDER BY [ID])")),
             QStringLiteral("O'BRIEN,ADMIN"));

    prompter->clear();
    // No dialog answer is registered because a missing row is reported before any dialog opens.
    QVERIFY(!EditOwnership(ProcessItem, id, 9999, false));
    QCOMPARE(prompter->messages(), QStringList{QStringLiteral("Could not locate ownership record in database.")});
}

void TestOwnership::knowledgeAndItsEditor()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const qint32 basic = addTrainingType(QStringLiteral("Basic"));
    addTrainingType(QStringLiteral("Expert"));
    const qint32 id = addProcess(false);
    answerOwner({"ADMIN", false, false, true, "Expert", {}});
    QVERIFY(AddOwnership(id, ProcessItem, false));

    // Edit shows the stored level; the "..." editor's choice is selected
    // after the list is refilled.
    int asked = -1;
    // Stands in for the list editor that the "..." button opens: it adds a level and returns its
    // name, which the dialog then selects. `asked` starts at -1, so a hook that was never called
    // would show.
    const EditListFunction previous = SetEditListHook([&](int kind) {
        asked = kind;
        addTrainingType(QStringLiteral("Master"));
        return QStringLiteral("Master");
    });
    QStringList seen;
    testsupport::onModal<frmOwner>([&](frmOwner* w) {
        seen << w->Combo2->currentText();
        w->Command2->click();
        // The count of 3 shows that the levels were read again after the editor closed: Basic,
        // Expert and the new Master.
        seen << w->Combo2->currentText() << QString::number(w->Combo2->count());
        w->Command1[0]->click();
    });
    QVERIFY(EditOwnership(ProcessItem, id, ownerRow(id, QStringLiteral("ADMIN")), false));
    // The hook refers to local variables of this test, so it must not stay installed after the
    // test returns.
    SetEditListHook(previous);
    QCOMPARE(asked, 5);
    QCOMPARE(seen, (QStringList{"Expert", "Master", "3"}));
    const QString master = db.scalar(QStringLiteral("SELECT [ID] FROM [Groups] WHERE [Group Name] = 'Master'"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [TrainingGroup] FROM [Ownership]")), master);

    // A level that is gone shows the first entry, which O.K. stores.
    db.exec(QStringLiteral("DELETE FROM [Groups] WHERE [ID] = ") + master);
    seen.clear();
    // The level is left as shown, so O.K. saves whatever the combo box fell back to. The ID of the
    // deleted level is thereby replaced with that of Basic, although nobody chose it.
    answerOwner({"ADMIN", false, false, true, {}, {}}, &seen);
    QVERIFY(EditOwnership(ProcessItem, id, ownerRow(id, QStringLiteral("ADMIN")), false));
    QCOMPARE(seen.at(5), QStringLiteral("Basic"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [TrainingGroup] FROM [Ownership]")),
             QString::number(basic));
}

void TestOwnership::processCommandsTestTheirRights()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    testsupport::AddLoginUsers();
    const qint32 id = addProcess(false);
    QTreeWidget list;
    // Without the right to add, no dialog shows and nothing is written.
    Process_AddOwnerShip(id, &list);
    QCOMPARE(list.topLevelItemCount(), 0);

    // Add, edit and delete each have a flag of their own. They are granted one at a time, so each
    // command is first seen doing nothing while its right is missing, even though the others may
    // be granted.
    vrn_users::AccessFlags.aOwnership = true;
    answerOwner({"jo", true, false, false, {}, {}});
    Process_AddOwnerShip(id, &list);
    answerOwner({"O'Brien", false, false, false, {}, {}});
    Process_AddOwnerShip(id, &list);
    QCOMPARE(list.topLevelItemCount(), 2);

    // Edit and delete act on the list's current line, so one is selected before either is called.
    // The unchanged count of 2 then comes from the missing rights and not from a missing
    // selection.
    list.setCurrentItem(list.topLevelItem(1)); // O'Brien
    Process_EditOwnerShip(id, &list); // no right: nothing happens
    Process_DeleteOwnerShip(id, &list);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Ownership]")), QStringLiteral("2"));

    vrn_users::AccessFlags.eOwnership = true;
    answerOwner({"O'Brien", false, true, false, {}, {}});
    Process_EditOwnerShip(id, &list);
    // An owner edit marks the process for republishing. Column 2 of the list already shows the new
    // notification state, so the command also refreshed the list.
    QVERIFY(publish::RepublishFlags.ChangedProcesses.contains(id));
    QCOMPARE(list.topLevelItem(1)->text(2), QStringLiteral("True"));

    vrn_users::AccessFlags.dOwnership = true;
    // Selected again so that the delete does not rely on the selection outlasting the refresh
    // after the edit.
    list.setCurrentItem(list.topLevelItem(1));
    Process_DeleteOwnerShip(id, &list);
    QCOMPARE(listRows(&list), QStringList{QStringLiteral("x1|jo||False|Req'd|N/A")});
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat([User]) FROM [Ownership]")), QStringLiteral("jo"));
    // Covers the whole test: a missing right is passed over without a message, and deleting an
    // owner asks no question.
    QVERIFY(prompter->requests.empty());
}

void TestOwnership::aUserOwningTwiceKeepsEachRow_data()
{
    QTest::addColumn<int>("kind");
    // The cast matches the column's declared type int; QFETCH needs the same type as addColumn.
    QTest::newRow("process") << int(ProcessItem);
    QTest::newRow("document") << int(DocumentItem);
    QTest::newRow("form") << int(FormItem);
}

// A user who owns an item twice (a database made elsewhere has such rows):
// each edit, delete, training mark and approval reset changes the row its
// list line shows, and only what it changes there.
void TestOwnership::aUserOwningTwiceKeepsEachRow()
{
    QFETCH(int, kind);
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    testsupport::AddLoginUsers();
    // Only a process is created; its ID serves as the item number for all three kinds.
    const qint32 id = addProcess(true);
    const QString letter = OwnerTypeLetter(kind);
    // Written with SQL because the dialog refuses a second row for the same user. The IDs 9, 11
    // and 12 differ from the line positions 0, 1 and 2, so code that mixed up the two would touch
    // the wrong row.
    db.exec(QStringLiteral("INSERT INTO [Ownership] ([ID], [Procedure ID], [User], [Type], [Scope], "
                           "[Approves Changes], [Changes Approved], [Training Need], [Trained], [TrainingGroup]) "
                           "VALUES (9, %1, 'ADMIN', '%2', 'the order', 1, 1, 1, 1, 18), "
                           "(11, %1, 'ADMIN', '%2', 'the certificate', 0, 0, 0, 0, 0), "
                           "(12, %1, 'jo', '%2', 'all', 1, 1, 0, 1, 0)")
                .arg(id)
                .arg(letter));
    // One entry for each row, in ID order. In "9:ADMIN/the order/11011/18" the digits are
    // approves, approved, notified, training need and trained, and 18 is the training group.
    const QString rows = QStringLiteral(
        "SELECT group_concat([ID] || ':' || [User] || '/' || [Scope] || '/' || [Approves Changes] || "
        "[Changes Approved] || [Notified of Changes] || [Training Need] || [Trained] || '/' || [TrainingGroup], ' ') "
        "FROM (SELECT * FROM [Ownership] ORDER BY [ID])");
    QTreeWidget list;
    QCOMPARE(FillOwnershipList(id, &list, kind), 3);
    QCOMPARE(OwnerRowId(list.topLevelItem(0)), 9);
    QCOMPARE(OwnerRowId(list.topLevelItem(1)), 11);

    // The second line edited: its row alone takes the notification.
    answerOwner({"ADMIN", false, true, false, {}, {}});
    // The row is named by its ID, since user and item number together fit both row 9 and row 11.
    // Only the third digit of row 11 turns to 1.
    QVERIFY(EditOwnership(kind, id, OwnerRowId(list.topLevelItem(1)), kind == FormItem));
    QCOMPARE(db.scalar(rows), QStringLiteral("9:ADMIN/the order/11011/18 11:ADMIN/the certificate/00100/0 "
                                             "12:jo/all/11001/0"));

    if (kind != FormItem) {
        // Approvals reset: the one column of each approver's row.
        QCOMPARE(vrn_changes::ResetApprovers(id, kind == ProcessItem ? 1 : 0), 2);
        QCOMPARE(db.scalar(rows), QStringLiteral("9:ADMIN/the order/10011/18 11:ADMIN/the certificate/00100/0 "
                                                 "12:jo/all/10001/0"));
        // Puts the approvals back to 1, 0, 1, so the comparisons below hold for all three kinds,
        // including forms, which did not go through the reset.
        db.exec(QStringLiteral("UPDATE [Ownership] SET [Changes Approved] = [Approves Changes]"));
    }
    // Training made due on the first line's row, then done again.
    QVERIFY(SetOwnerTrained(9, false));
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat([Trained]) FROM (SELECT * FROM [Ownership] ORDER BY [ID])")),
             QStringLiteral("0,0,1"));
    // Row 11 has no training need, so the change is refused with the message compared further
    // down, although the same user's row 9 accepts it.
    QVERIFY(!SetOwnerTrained(11, false));
    QVERIFY(SetOwnerTrained(9, true));

    // The second line deleted: the first stays.
    QVERIFY(DeleteOwnerRow(11));
    QCOMPARE(db.scalar(rows), QStringLiteral("9:ADMIN/the order/11011/18 12:jo/all/11001/0"));
    QCOMPARE(prompter->messages(),
             QStringList{QStringLiteral("There is currently no Training Requirement for this person in relation to "
                                        "this Process.")});

    // A row deleted meanwhile: its edit is told, and the dialog stays with
    // what was typed until Cancel.
    prompter->clear();
    QStringList kept;
    testsupport::onModal<frmOwner>([&](frmOwner* w) {
        db.exec(QStringLiteral("DELETE FROM [Ownership] WHERE [ID] = 9"));
        w->Text1->setPlainText(QStringLiteral("typed"));
        // Registered inside the first handler and before its O.K., because the failed save brings
        // the dialog back while EditOwnership() is still running. Without it nothing would press
        // Cancel, and the call would not return.
        testsupport::onModal<frmOwner>([&](frmOwner* again) {
            kept << again->Text1->toPlainText();
            again->Command1[1]->click();
        });
        w->Command1[0]->click();
    });
    QVERIFY(!EditOwnership(kind, id, 9, kind == FormItem));
    QCOMPARE(kept, QStringList{"typed"});
    QCOMPARE(prompter->messages(), QStringList{QString(dba::RowGoneText)});
    // Row 9 is still gone, so the failed save did not insert it again.
    QCOMPARE(db.scalar(rows), QStringLiteral("12:jo/all/11001/0"));
}

QTEST_MAIN(TestOwnership)
#include "tst_ownership.moc"
