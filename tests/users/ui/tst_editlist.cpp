// The lookup-list editor: marks, saving, refusals of items still in use.
#include "app/ui/frmMain.h"
#include "core/services.h"
#include "core/state.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/editlist.h"
#include "users/lists.h"
#include "users/ui/frmEditList.h"
#include "users/ui/register.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <utility>

using namespace vrn_users;

namespace {
// The texts are pasted into the statement as they are, so a name with an apostrophe would break
// it; the tests pass plain words. The new row's ID is read back as the highest one, which holds as
// long as nobody else inserts in between.
qint32 addItem(const testsupport::TemplateCopy& db, const QString& type, const QString& name)
{
    db.exec(QStringLiteral("INSERT INTO [Groups] ([Group Name], [Group Type]) VALUES ('%1', '%2')").arg(name, type));
    return db.scalar(QStringLiteral("SELECT max([ID]) FROM [Groups]")).toInt();
}

// The inner query sorts by ID, so the names come back in the order they were added. They are
// joined with "|", which a name must therefore not contain. For no rows the joined text is empty,
// and SkipEmptyParts turns it into an empty list instead of a list with one empty name.
QStringList names(const testsupport::TemplateCopy& db, const QString& type)
{
    return db.scalar(QStringLiteral("SELECT group_concat([Group Name], '|') FROM (SELECT [Group Name] FROM [Groups] "
                                    "WHERE [Group Type]='%1' ORDER BY [ID])").arg(type))
        .split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Runs `hook` as the first message box shows: another user acts while this
// user reads it.
class HookedPrompter : public platform::ScriptedPrompter {
public:
    std::function<void()> hook;
    platform::Answer MsgBox(const QString& text, platform::Buttons buttons, platform::Icon icon,
                            const QString& title) override
    {
        // std::exchange empties hook before the old function runs, so it runs once, even if it
        // should lead to another message box. It acts before the base class answers, which puts
        // the other user's change between the first message and the rest of the save.
        if (hook)
            std::exchange(hook, nullptr)();
        return ScriptedPrompter::MsgBox(text, buttons, icon, title);
    }
};

// The full text of the refusal. The name follows on a line of its own, and the tests compare the
// whole message.
QString inUse(const QString& name)
{
    return QStringLiteral("The following item is in use in the Quality System and could therefore not be deleted: \r\n")
           + name;
}
} // namespace

class TestEditList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        // Puts this module's features into the main window's set, which editFromTheToolsMenu
        // needs: it opens the editor through a menu action and not by calling EditList.
        vrn_users::Register(vrn_main::Features());
    }
    void editFromTheToolsMenu();
    void inUseTestOfEachKind_data();
    void inUseTestOfEachKind();
    void failedInUseTestKeepsTheItem();
    void itemUsedMeanwhileStays();
    void saveUnderALockKeepsTheList();
    void emptyListAndItemsAddedThenDeleted();
    void pictures();
    void itemsDeletedMeanwhileAreToldOnce();
};

void TestEditList::editFromTheToolsMenu()
{
    testsupport::TemplateCopy db;
    const qint32 used = addItem(db, QStringLiteral("ACT"), QStringLiteral("Corrective"));
    addItem(db, QStringLiteral("ACT"), QStringLiteral("Spare"));
    addItem(db, QStringLiteral("ACT"), QStringLiteral("Kept"));
    // This reference is what makes "Corrective" an item in use; "Spare" has none and may go.
    db.exec(QStringLiteral("INSERT INTO [Actions] ([ActionType]) VALUES (%1)").arg(used));
    vrn_main::frmMain main;
    platform::ScopedScriptedPrompter prompter;
    // The answer to the prompt for a new item's name. Its apostrophe shows that the save stores
    // such a name whole.
    prompter->inputs = {QStringLiteral("O'Neil")};

    QStringList seen;
    // The handler has to be set before the menu action is triggered, because the modal window
    // holds up trigger() until it is closed. The last click, on O.K., is what lets the test go on.
    testsupport::onModal<frmEditList>([&](frmEditList* w) {
        seen << w->windowTitle();
        for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i)
            seen << w->ListView1->topLevelItem(i)->text(0) + QLatin1Char('/') + w->ListView1->topLevelItem(i)->text(1);
        w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
        w->Command1[1]->click();
        w->ListView1->setCurrentItem(w->ListView1->topLevelItem(1));
        w->Command1[1]->click();
        w->Command1[0]->click();
        // The new item stands at index 3, after the three old ones, so an item chosen for deletion
        // keeps its row in the window until the save.
        seen << w->ListView1->topLevelItem(3)->text(1);
        w->ListView1->setCurrentItem(w->ListView1->topLevelItem(2));
        w->Command1[2]->click();
    });
    main.menuAction(QStringLiteral("mnu_actionlist"))->trigger();

    QCOMPARE(seen, (QStringList{"Edit Action Types", "Corrective/OK", "Spare/OK", "Kept/OK", "New"}));
    QCOMPARE(prompter->requests[0].text, QStringLiteral("Enter a Description for the new Group / Category"));
    QCOMPARE(prompter->messages(), QStringList{inUse(QStringLiteral("Corrective"))});
    // Only "Spare" is gone: "Corrective" was refused, and that refusal did not hold back the other
    // deletion or the new item.
    QCOMPARE(names(db, QStringLiteral("ACT")), (QStringList{"Corrective", "Kept", "O'Neil"}));
}

void TestEditList::inUseTestOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reference");
    // Each row names a kind of list and one table that can refer to its items; %1 takes the item's
    // ID. Training types have two rows because a reference from either [Ownership] or [Training]
    // must keep the item.
    QTest::newRow("audit issue types") << int(AuditIssueTypes) << "INSERT INTO [Audit Issues] ([Type]) VALUES (%1)";
    QTest::newRow("form groups") << int(FormGroups) << "INSERT INTO [Forms] ([GroupID]) VALUES (%1)";
    QTest::newRow("key success factors") << int(KeySuccessFactors) << "INSERT INTO [Audit Checklist] ([KSF]) VALUES (%1)";
    QTest::newRow("audit statuses") << int(AuditStatuses) << "INSERT INTO [Audit] ([Status]) VALUES (%1)";
    QTest::newRow("training on an owner") << int(TrainingTypes) << "INSERT INTO [Ownership] ([TrainingGroup]) VALUES (%1)";
    QTest::newRow("training record") << int(TrainingTypes) << "INSERT INTO [Training] ([Level ID]) VALUES (%1)";
    QTest::newRow("flow-chart items") << int(FlowChartItemTypes)
                                      << "INSERT INTO [Flow Chart] ([FlowChart Item Type]) VALUES (%1)";
}

void TestEditList::inUseTestOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, reference);
    testsupport::TemplateCopy db;
    const QString code = GroupTypeCode(kind);
    const qint32 used = addItem(db, code, QStringLiteral("Used"));
    const qint32 spare = addItem(db, code, QStringLiteral("Spare"));
    db.exec(reference.arg(used));
    platform::ScopedScriptedPrompter prompter;
    // SaveListRows is called without a window; a row is the name, the mark, the ID as text and the
    // picture. Both items are marked for deletion, so the test shows that the one referred to
    // stays while the other is still deleted by the same save.
    SaveListRows(kind, {{QStringLiteral("Used"), QStringLiteral("Del"), QString::number(used), {}},
                        {QStringLiteral("Spare"), QStringLiteral("Del"), QString::number(spare), {}}});
    QCOMPARE(prompter->messages(), QStringList{inUse(QStringLiteral("Used"))});
    QCOMPARE(names(db, code), QStringList{QStringLiteral("Used")});
}

void TestEditList::failedInUseTestKeepsTheItem()
{
    testsupport::TemplateCopy db;
    const qint32 id = addItem(db, QStringLiteral("ACT"), QStringLiteral("Preventive"));
    const qint32 other = addItem(db, QStringLiteral("ACT"), QStringLiteral("Other"));
    // With [Actions] renamed, the query for references fails, while [Groups] can still be written.
    // A failed query gives no proof that the item is free, so the item must be kept as if it were
    // in use.
    db.exec(QStringLiteral("ALTER TABLE [Actions] RENAME TO [Gone]"));
    platform::ScopedScriptedPrompter prompter;
    // The second row carries a name that differs from the stored one, together with the mark for a
    // new picture. It proves both that the save goes on after the failed test and which column it
    // writes.
    SaveListRows(ActionTypes, {{QStringLiteral("Preventive"), QStringLiteral("Del"), QString::number(id), {}},
                               {QStringLiteral("Other name"), QStringLiteral("Img"), QString::number(other),
                                QStringLiteral("grafix/o.gif")}});
    QCOMPARE(prompter->messages().size(), 2); // the database's error, then why the item stays
    QVERIFY(prompter->messages().at(1).endsWith(QStringLiteral("not deleted: \r\nPreventive")));
    // The window renames nothing: a new picture is all that is written, and
    // the name stored (another user's, here) stays.
    QCOMPARE(names(db, QStringLiteral("ACT")), (QStringList{"Preventive", "Other"}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Graphic File] FROM [Groups] WHERE [ID]=%1").arg(other)),
             QStringLiteral("grafix/o.gif"));
}

// An item found unused, then given to an issue by another user before the
// save deletes it, stays: it is looked at again under the write lock.
void TestEditList::itemUsedMeanwhileStays()
{
    testsupport::TemplateCopy db;
    const qint32 spare = addItem(db, QStringLiteral("AIT"), QStringLiteral("Spare"));
    const qint32 used = addItem(db, QStringLiteral("AIT"), QStringLiteral("Used"));
    const qint32 idle = addItem(db, QStringLiteral("AIT"), QStringLiteral("Idle"));
    db.exec(QStringLiteral("INSERT INTO [Audit Issues] ([Type]) VALUES (%1)").arg(used));
    // The prompter is handed over to the program, so a reference is kept to read its messages
    // later. It stays valid only while this prompter is installed.
    auto owned = std::make_unique<HookedPrompter>();
    HookedPrompter& prompter = *owned;
    prompter.hook = [&db, spare] { db.exec(QStringLiteral("INSERT INTO [Audit Issues] ([Type]) VALUES (%1)").arg(spare)); };
    auto before = vrn_main::InstallPrompter(std::move(owned));
    // "Spare" comes first and is found unused. "Used" is refused, and its message box runs the
    // hook, which gives "Spare" an issue. The second look then refuses "Spare" as well, which is
    // why its message comes last although its row is first. "Idle" is deleted.
    const bool saved = SaveListRows(AuditIssueTypes, {{QStringLiteral("Spare"), QStringLiteral("Del"), QString::number(spare), {}},
                                                      {QStringLiteral("Used"), QStringLiteral("Del"), QString::number(used), {}},
                                                      {QStringLiteral("Idle"), QStringLiteral("Del"), QString::number(idle), {}}});
    // The messages are copied before the old prompter goes back, since the returned hooked one is
    // dropped at once and destroyed. The checks come after that, because a failing QVERIFY leaves
    // the function and would leave the hooked prompter installed.
    const QStringList told = prompter.messages();
    vrn_main::InstallPrompter(std::move(before));
    QVERIFY(saved);
    QCOMPARE(told, (QStringList{inUse(QStringLiteral("Used")), inUse(QStringLiteral("Spare"))}));
    QCOMPARE(names(db, QStringLiteral("AIT")), (QStringList{"Spare", "Used"}));
}

// A save that meets another user's write lock writes none of the list's
// changes and shows the list again as it was left; O.K. once the lock is
// gone saves them all, once.
void TestEditList::saveUnderALockKeepsTheList()
{
    testsupport::TemplateCopy db;
    addItem(db, QStringLiteral("ACT"), QStringLiteral("Kept"));
    addItem(db, QStringLiteral("ACT"), QStringLiteral("Spare"));
    platform::ScopedScriptedPrompter prompter;
    prompter->inputs = {QStringLiteral("Added")};
    // Empty at first, so that the lock is taken inside the window's handler, after the list was
    // loaded and marked, and meets only the save.
    std::optional<testsupport::SpoiltDatabase> lock;
    QStringList shownAgain;
    QStringList storedMeanwhile;
    testsupport::onModal<frmEditList>([&](frmEditList* w) {
        w->Command1[0]->click();
        w->ListView1->setCurrentItem(w->ListView1->topLevelItem(1));
        w->Command1[1]->click();
        lock.emplace(QStringLiteral("write-locked"), db.path());
        QVERIFY(lock->ok());
        // The handler for the second window is set before O.K. is clicked, because the failed save
        // opens that window within the click's own course.
        testsupport::onModal<frmEditList>([&](frmEditList* again) {
            for (int i = 0; i < again->ListView1->topLevelItemCount(); ++i)
                shownAgain << again->ListView1->topLevelItem(i)->text(0) + QLatin1Char('/')
                                  + again->ListView1->topLevelItem(i)->text(1);
            // Read while the lock is still held: had the failed save written part of the list,
            // "Spare" would be missing or "Added" present. Only then is the lock released, so that
            // the second O.K. can succeed.
            storedMeanwhile = names(db, QStringLiteral("ACT"));
            lock->releaseLock();
            again->Command1[2]->click();
        });
        w->Command1[2]->click();
    });
    EditList(ActionTypes, nullptr);
    QCOMPARE(shownAgain, (QStringList{"Kept/OK", "Spare/Del", "Added/New"}));
    QCOMPARE(storedMeanwhile, (QStringList{"Kept", "Spare"}));
    // One message for two saves: the first was refused and the second went through without a word.
    QCOMPARE(prompter->messages().size(), 1);
    QVERIFY2(prompter->messages().first().endsWith(QString(dba::AnotherUserIsWriting)),
             qPrintable(prompter->messages().first()));
    QCOMPARE(names(db, QStringLiteral("ACT")), (QStringList{"Kept", "Added"}));
}

void TestEditList::emptyListAndItemsAddedThenDeleted()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    prompter->inputs = {QStringLiteral("Fleeting")};
    QString result = QStringLiteral("unset");
    testsupport::onModal<frmEditList>([&](frmEditList* w) {
        // On an empty list, the delete and picture buttons must answer with a message. Then an
        // item is added and deleted without being selected, since adding makes it the current one.
        w->Command1[1]->click();
        w->Command1[3]->click();
        w->Command1[0]->click();
        w->Command1[1]->click();
        w->Command1[2]->click();
    });
    result = EditList(FormGroups);
    QCOMPARE(prompter->messages(), (QStringList{"There are no items to delete",
                                                "Please add an item before selecting a Graphic File"}));
    // The window's result is the item's name, although an item added and deleted before O.K. is
    // never written to [Groups].
    QCOMPARE(result, QStringLiteral("Fleeting"));
    QVERIFY(names(db, QStringLiteral("FRM")).isEmpty());
}

void TestEditList::pictures()
{
    testsupport::TemplateCopy db;
    const QString site = db.folder() + QStringLiteral("/Site");
    QVERIFY(QDir().mkpath(site + QStringLiteral("/grafix")));
    // A real picture is needed, because the editor loads the file that was picked. broken.gif has
    // a picture's extension but plain text inside, so it must be rejected by its content.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(site + QStringLiteral("/grafix/red.png")));
    QVERIFY(red.save(db.folder() + QStringLiteral("/elsewhere.png")));
    QVERIFY(testsupport::WriteFile(site + QStringLiteral("/grafix/broken.gif"), "not a picture"));
    // The output folder decides how a path is stored: a file inside it is kept relative to it, a
    // file elsewhere with its full path.
    vrn_main::Company.SysSettings.OnLineFiles = site;
    const qint32 old = addItem(db, QStringLiteral("AST"), QStringLiteral("Open"));
    platform::ScopedScriptedPrompter prompter;
    prompter->inputs = {QStringLiteral("Closed")};
    // Inside the output folder (with a doubled separator), a file that is no
    // picture, and a file elsewhere.
    prompter->files = {site + QStringLiteral("//grafix/red.png"),
                       site + QStringLiteral("/grafix/broken.gif"), db.folder() + QStringLiteral("/elsewhere.png")};
    QStringList marks;
    testsupport::onModal<frmEditList>([&](frmEditList* w) {
        QTreeWidget* list = w->ListView1;
        list->setCurrentItem(list->topLevelItem(0));
        w->Command1[3]->click();
        w->Command1[3]->click(); // not a picture: the error box, nothing changes
        // Taken after the unreadable file was picked, so mark and path must still be those of
        // red.png.
        marks << list->topLevelItem(0)->text(1) << list->topLevelItem(0)->text(3);
        w->Command1[0]->click();
        list->setCurrentItem(list->topLevelItem(1));
        w->Command1[3]->click();
        marks << list->topLevelItem(1)->text(1);
        w->Command1[2]->click();
    });
    EditList(AuditStatuses);
    // The doubled separator is gone from the path: ".../Site//grafix/red.png" becomes
    // "grafix/red.png". Without that, a file inside the folder could be taken for one outside it
    // or be stored with a leading slash.
    QCOMPARE(marks, (QStringList{"Img", "grafix/red.png", "N+I"}));
    QVERIFY(prompter->messages().value(0).startsWith(QStringLiteral("An error has occurred:")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Graphic File] FROM [Groups] WHERE [ID]=%1").arg(old)),
             QStringLiteral("grafix/red.png"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT [Graphic File] FROM [Groups] WHERE [Group Name]='Closed'")),
             db.folder() + QStringLiteral("/elsewhere.png"));

    // Opened again, the item shows its picture.
    bool shown = false;
    testsupport::onModal<frmEditList>([&](frmEditList* w) {
        // The stored path is relative, so an icon can only appear if the window joins it to the
        // output folder again when it loads the list.
        shown = !w->ListView1->topLevelItem(0)->icon(0).isNull();
        w->Command1[2]->click();
    });
    EditList(AuditStatuses);
    QVERIFY(shown);
}

// Two items the user gave a picture are deleted by another user before O.K.:
// one message names both, nothing of the list is written, and the window
// shows again as it was left. Its next O.K. saves the rest and makes neither
// item again.
void TestEditList::itemsDeletedMeanwhileAreToldOnce()
{
    testsupport::TemplateCopy db;
    const QString site = db.folder() + QStringLiteral("/Site");
    QVERIFY(QDir().mkpath(site + QStringLiteral("/grafix")));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(site + QStringLiteral("/grafix/red.png")));
    vrn_main::Company.SysSettings.OnLineFiles = site;
    const qint32 first = addItem(db, QStringLiteral("ACT"), QStringLiteral("Call"));
    const qint32 second = addItem(db, QStringLiteral("ACT"), QStringLiteral("Visit"));
    addItem(db, QStringLiteral("ACT"), QStringLiteral("Write"));
    platform::ScopedScriptedPrompter prompter;
    prompter->inputs = {QStringLiteral("Added")};
    // The same file twice, since each of the two items asks for its own picture.
    prompter->files = {site + QStringLiteral("/grafix/red.png"), site + QStringLiteral("/grafix/red.png")};
    QStringList shownAgain;
    QStringList storedMeanwhile;
    testsupport::onModal<frmEditList>([&](frmEditList* w) {
        for (int row : {0, 1}) {
            w->ListView1->setCurrentItem(w->ListView1->topLevelItem(row));
            w->Command1[3]->click();
        }
        w->Command1[0]->click();
        // The rows are deleted after the window has loaded and marked them, so it still lists both
        // with their old IDs and only the save can find out that they are gone.
        db.exec(QStringLiteral("DELETE FROM [Groups] WHERE [ID] IN (%1, %2)").arg(first).arg(second));
        testsupport::onModal<frmEditList>([&](frmEditList* again) {
            for (int i = 0; i < again->ListView1->topLevelItemCount(); ++i)
                shownAgain << again->ListView1->topLevelItem(i)->text(0) + QLatin1Char('/')
                                  + again->ListView1->topLevelItem(i)->text(1);
            // Read before the second O.K.: "Added" is not there yet, so the refused save also held
            // back the new item, which had nothing to do with the missing rows.
            storedMeanwhile = names(db, QStringLiteral("ACT"));
            again->Command1[2]->click();
        });
        w->Command1[2]->click();
    });
    EditList(ActionTypes, nullptr);
    // The two names share one text, parted by a line break, and the list of messages has a single
    // entry. The second save therefore does not report the same items again.
    QCOMPARE(prompter->messages(), QStringList{QString(dba::RowsGoneText).arg(QStringLiteral("Call\r\nVisit"))});
    QCOMPARE(shownAgain, (QStringList{"Call/Img", "Visit/Img", "Write/OK", "Added/New"}));
    QCOMPARE(storedMeanwhile, QStringList{"Write"});
    QCOMPARE(names(db, QStringLiteral("ACT")), (QStringList{"Write", "Added"}));
}

// These tests open real windows, so they need the full application object and not the guiless one.
QTEST_MAIN(TestEditList)
#include "tst_editlist.moc"
