// The meeting window with its agenda, attendee and action dialogs, and the
// completion of an action, driven as a user drives them.
#include "core/helpers.h"
#include "../../publish/publishfixture.h"
#include "core/services.h"
#include "core/ui/pickers.h"
#include "meetings/ui/actions.h"
#include "meetings/ui/windows.h"
#include "meetings/ui/wizQMeet.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "ui/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>

using namespace vrn_meetings;
using testsupport::onModal;

// Drives the meeting windows by setting fields and clicking buttons, then checks the database, the
// message boxes and the opened pages. A click that opens a modal dialog does not return until it
// closes, so a test first leaves a handler with onModal and then clicks; handlers nest when a
// dialog opens another. Answers to questions are likewise queued in the scripted prompter
// beforehand. For each test init() makes a site with two action types but no meeting, and
// cleanup() closes a leftover meeting window before the site goes, because closing it saves to the
// database.
class TestMeetingWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole program. Locale and startup state that a test changes later is not
    // restored here but by that test.
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    void cleanup();
    void meetingWithAgendaAttendeesAndActions();
    void cancelledNewRowsAreRemoved();
    void cancelledNewRowUnderARefusedDelete_data();
    void cancelledNewRowUnderARefusedDelete();
    void meetingDeletedMeanwhileIsToldOnce();
    void completeAction();
    void pickedMeetingIsOpenedAndDeleted();
    void wizardWindowWalk();
    void datesKeptByOkInEveryLocale_data();
    void datesKeptByOkInEveryLocale();
    void wizardMarkupShowsAsText();

private:
    QString count(const QString& sql) const { return site_->db().scalar(sql); }
    // Agenda items, actions and attendees as one digit each: "110" is an item with an action and
    // no attendee. The text is only unambiguous while no table here reaches ten rows.
    QString rowCounts() const
    {
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM [Agenda]) || (SELECT COUNT(*) FROM [Actions]) || "
                                    "(SELECT COUNT(*) FROM [Attendees])"));
    }
    // W is the dialog type that is expected to show again; shows reads what it displays and cancel
    // presses its button.
    template <class W>
    void refuseUntilShownAgain(const QString& table, QString& seen, std::function<QString(W*)> shows,
                               std::function<void(W*)> cancel);
    // Static, so that handlers which capture nothing can call it.
    static void fillAttendee(frmAttendee* d, const QString& name, bool chair);
    // Must outlive any open meeting window, which still writes to this database when it closes.
    std::unique_ptr<publishtest::Site> site_;
    QStringList shown_;
};

// Picks the meeting with that [ID] in the match list.
static void pickMeeting(const QString& id)
{
    // Leaves the handler and returns; the list itself is opened by whatever the caller does next.
    // Calling this after that command would be too late.
    onModal<vrn_main::frmMatchList>([id](vrn_main::frmMatchList* m) {
        // Column 0 holds the ID and the match is exact, so "4" does not find 14. If the check
        // below fails, it leaves only this handler, before the click that would close the list.
        const QList<QTreeWidgetItem*> rows = m->ListView1->findItems(id, Qt::MatchExactly, 0);
        QCOMPARE(rows.size(), 1);
        m->ListView1->setCurrentItem(rows.first());
        m->Command1[0]->click();
    });
}

void TestMeetingWindows::init()
{
    // The setting makes a new action due 14 days from today, which
    // meetingWithAgendaAttendeesAndActions finds in the action dialog.
    site_ = std::make_unique<publishtest::Site>(QStringLiteral("[Default Action Completion] = 14"));
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    vrn_main::Session.CurrentUserFullName = QStringLiteral("Ann Admin");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    // Type 8 is the one a test chooses by its name "Train", to see the number stored in place of
    // the text.
    site_->db().exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES "
                                    "(7, 'Fix', 'ACT'), (8, 'Train', 'ACT')"));
    shown_.clear();
    // Collects the pages that preview and the wizard would open. It holds a pointer to this
    // object, so cleanup() removes it.
    vrn_main::InstallBrowser([this](const QString& address) { shown_ << address; });
}

void TestMeetingWindows::cleanup()
{
    // A test can end, or fail, with the meeting window open, and the single instance would then be
    // found by the next test. The two fields get neutral values first, so that leftover text does
    // not hinder the close.
    if (frmMeeting* w = frmMeeting::instance()) {
        w->Text2->setText(QString());
        w->Text1[5]->setText(QStringLiteral("0"));
        w->Command1->click();
    }
    // The window may go only when the event loop runs, so its end is waited for and not just
    // checked.
    QTRY_VERIFY(!frmMeeting::instance());
    vrn_main::InstallBrowser({});
    site_.reset();
}

void TestMeetingWindows::fillAttendee(frmAttendee* d, const QString& name, bool chair)
{
    // Enters free text, so the name need not be in the box's list.
    d->Combo1->setEditText(name);
    d->Check2->setChecked(true);
    d->Check4->setChecked(chair);
    // Accepts the dialog, so it comes last: the fields have to be set by then and the dialog is
    // done with afterwards.
    d->Command1[0]->click();
}

void TestMeetingWindows::meetingWithAgendaAttendeesAndActions()
{
    platform::ScopedScriptedPrompter boxes;
    // The meeting has its number as soon as the window opens, before anything is entered, so
    // agenda items and attendees can refer to it at once.
    NewMeetingCommand();
    frmMeeting* w = frmMeeting::instance();
    QVERIFY(w && w->isVisible());
    // Kept because the window is closed and opened again below, and the number is needed in
    // between.
    const qint32 id = w->MeetingID();
    QCOMPARE(w->Text1[1]->text(), vrn_main::DateText(dba::Today().date()));
    QCOMPARE(w->Text2->text(), QString());
    // There is no agenda item to work on yet; the button comes alive once the list has one, as
    // checked after the dialog.
    QVERIFY(!w->Command2[1]->isEnabled());

    // An agenda item with an action raised under it.
    onModal<frmAgenda>([](frmAgenda* d) {
        d->Text1[1]->setText(QStringLiteral("Budget"));
        d->Combo1->setEditText(QStringLiteral("Bob"));
        d->Text1_3->setPlainText(QStringLiteral("Costs\r\nrise"));
        // Left from inside the agenda dialog's handler, just before the click that opens the
        // action dialog.
        onModal<frmAction>([](frmAction* a) {
            QCOMPARE(a->Text3->text(), vrn_main::DateText(dba::Today().addDays(14).date()));
            a->Combo2->setEditText(QStringLiteral("Cy"));
            a->Text1->setPlainText(QStringLiteral("Cut costs"));
            // Chosen by the text shown. The row must hold the type's ID, 8, as the query further
            // down checks.
            a->Combo1->setCurrentIndex(a->Combo1->findText(QStringLiteral("Train")));
            a->Command1[0]->click();
        });
        d->Command2[0]->click();
        // The new action is listed while the agenda item itself is still unconfirmed.
        QCOMPARE(d->ListView1->topLevelItemCount(), 1);
        d->Command1[0]->click();
    });
    w->Command2[0]->click();
    QCOMPARE(w->ListView1->topLevelItemCount(), 1);
    QCOMPARE(w->ListView1->topLevelItem(0)->text(1), QStringLiteral("Budget"));
    QVERIFY(w->Command2[1]->isEnabled());
    QCOMPARE(count(QStringLiteral("SELECT [Person Actioned] || '|' || [ActionType] || '|' || [Completion Date] "
                                  "FROM [Actions]")),
             QStringLiteral("Cy|8|") + dba::Today().addDays(14).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));

    // Two attendees; the second chairperson is refused.
    onModal<frmAttendee>([](frmAttendee* d) { fillAttendee(d, QStringLiteral("Ann"), true); });
    // Ann is the first chairperson, so no message comes from this click.
    w->Command4[0]->click();
    onModal<frmAttendee>([](frmAttendee* d) { fillAttendee(d, QStringLiteral("Bob"), true); });
    w->Command4[0]->click();
    QCOMPARE(boxes->messages(),
             QStringList{QStringLiteral("Ann is currently marked as chairperson for this meeting.\r\n\r\nPlease "
                                        "deselect this person as chairperson, before selecting another.")});
    // Bob is in the list too: the refusal costs him the chairperson mark, not his row.
    QCOMPARE(w->ListView2->topLevelItemCount(), 2);
    QCOMPARE(count(QStringLiteral("SELECT group_concat([Name]) FROM [Attendees] WHERE [ChairPerson]=1")),
             QStringLiteral("Ann"));

    // Preview shows the stored state; closing saves the summary.
    w->Text1[0]->setText(QStringLiteral("Q1 review"));
    w->Check1->setChecked(true);
    w->Command3->click();
    const QString page = site_->out() + QStringLiteral("/meetings/m%1.html").arg(id);
    QCOMPARE(shown_, QStringList{page});
    QVERIFY(publishtest::readText(page).contains(QStringLiteral("Chaired By:")));
    w->Command1->click();
    // Waits for the old window to go, since ShowMeeting below needs to open a new one.
    QTRY_VERIFY(!frmMeeting::instance());
    QCOMPARE(count(QStringLiteral("SELECT [Title] || [Meeting Complete] FROM [Meeting] WHERE [ID]=%1").arg(id)),
             QStringLiteral("Q1 review1"));

    // Deleting the item takes its action with it.
    ShowMeeting(id);
    // Fetched again, as the pointer from before belongs to a window that no longer exists.
    w = frmMeeting::instance();
    // Queued ahead of the click because the question is asked and answered within it.
    boxes->answers.push_back(platform::Answer::Yes);
    w->Command2[2]->click();
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);
    // Deleting one agenda item removes its actions, unlike deleting a whole meeting, which leaves
    // them, as pickedMeetingIsOpenedAndDeleted shows.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Actions]")), QStringLiteral("0"));
}

void TestMeetingWindows::cancelledNewRowsAreRemoved()
{
    platform::ScopedScriptedPrompter boxes;
    NewMeetingCommand();
    frmMeeting* w = frmMeeting::instance();
    onModal<frmAgenda>([](frmAgenda* d) {
        // The action is accepted, so it is a stored row when the agenda item above it is
        // cancelled. Cancelling has to remove both.
        onModal<frmAction>([](frmAction* a) { a->Command1[0]->click(); });
        d->Command2[0]->click();
        d->Command1[1]->click();
    });
    w->Command2[0]->click();
    // The attendee dialog asks before a new row is given up; No keeps it open.
    boxes->answers = {platform::Answer::No, platform::Answer::Yes};
    onModal<frmAttendee>([](frmAttendee* d) {
        // Gets the answer No, so the dialog must still be there for the second click, which gets
        // Yes.
        d->Command1[1]->click();
        QVERIFY(d->isVisible());
        d->Command1[1]->click();
    });
    w->Command4[0]->click();
    // Three zeros: no item, no action and no attendee remains of what was begun.
    QCOMPARE(count(QStringLiteral("SELECT (SELECT COUNT(*) FROM [Agenda]) || (SELECT COUNT(*) FROM [Actions]) || "
                                  "(SELECT COUNT(*) FROM [Attendees])")),
             QStringLiteral("000"));
}

// Refuses every delete from the table until the dialog shows again; then
// notes what it shows and which rows are there, lifts the refusal and cancels
// the dialog again.
template <class W>
void TestMeetingWindows::refuseUntilShownAgain(const QString& table, QString& seen, std::function<QString(W*)> shows,
                                               std::function<void(W*)> cancel)
{
    // ABORT makes the delete fail with the text "rows kept", which the message to the user must
    // repeat. The trigger's name is fixed, so only one table can be refused at a time.
    site_->db().exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON [%1] "
                                    "BEGIN SELECT RAISE(ABORT, 'rows kept'); END")
                         .arg(table));
    // To be called from the dialog's first handler, right before its cancel, so that it catches
    // the second showing. The two functions are copied because this call has returned by then;
    // seen is a reference and has to live on in the caller.
    onModal<W>([this, &seen, shows, cancel](W* again) {
        // Counted while the refusal is still in force, so it shows what the failed cancel left
        // behind.
        seen = shows(again) + QLatin1Char('|') + rowCounts();
        // Dropped before the cancel, which would otherwise be refused once more and bring the
        // dialog back with no handler waiting.
        site_->db().exec(QStringLiteral("DROP TRIGGER refuse_delete"));
        cancel(again);
    });
}

// A new agenda item's, attendee's or action's cancel whose delete the
// database refuses leaves every row of it and shows the dialog again with
// what was typed; the next cancel, the refusal gone, takes them.
void TestMeetingWindows::cancelledNewRowUnderARefusedDelete_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("seen");
    // Budget is the title, 1 the number of actions in the dialog's list, and 110 the stored item
    // and action. Only the delete of the action is refused, yet the item is kept as well, so the
    // two go together or not at all.
    QTest::newRow("agenda item, its action's delete refused")
        << "agenda" << "Actions" << "The new agenda item" << "Budget 1|110";
    // The attendee has no rows below it, so the refusal is on its own table and only the last
    // digit is 1.
    QTest::newRow("attendee") << "attendee" << "Attendees" << "The new attendee" << "Ann|001";
    // The action is cancelled while its agenda item is still open behind it, hence both rows are
    // counted.
    QTest::newRow("action of an agenda item") << "action" << "Actions" << "The new action" << "Cut costs|110";
}

void TestMeetingWindows::cancelledNewRowUnderARefusedDelete()
{
    QFETCH(QString, window);
    QFETCH(QString, refused);
    QFETCH(QString, item);
    QFETCH(QString, seen);
    platform::ScopedScriptedPrompter boxes;
    NewMeetingCommand();
    frmMeeting* w = frmMeeting::instance();
    QVERIFY(w);
    QString again;
    if (window == QLatin1String("attendee")) {
        // Each cancel of a new attendee asks first.
        boxes->answers = {platform::Answer::Yes, platform::Answer::Yes};
        // Capturing by reference is sound, since the handler runs inside the click below and the
        // variables are still alive.
        onModal<frmAttendee>([&](frmAttendee* d) {
            d->Combo1->setEditText(QStringLiteral("Ann"));
            refuseUntilShownAgain<frmAttendee>(
                refused, again, [](frmAttendee* a) { return a->Combo1->currentText(); },
                [](frmAttendee* a) { a->Command1[1]->click(); });
            d->Command1[1]->click();
        });
        w->Command4[0]->click();
    } else {
        onModal<frmAgenda>([&](frmAgenda* d) {
            d->Text1[1]->setText(QStringLiteral("Budget"));
            onModal<frmAction>([&](frmAction* a) {
                a->Text1->setPlainText(QStringLiteral("Cut costs"));
                // For this row the action's own cancel is refused, then succeeds, and the agenda
                // item is cancelled normally at the end. In the other row the action is accepted
                // and stays stored until the item's cancel meets the refusal.
                if (window == QLatin1String("action")) {
                    refuseUntilShownAgain<frmAction>(
                        refused, again, [](frmAction* shown) { return shown->Text1->toPlainText(); },
                        [](frmAction* shown) { shown->Command1[1]->click(); });
                    a->Command1[1]->click();
                } else {
                    a->Command1[0]->click();
                }
            });
            d->Command2[0]->click();
            if (window == QLatin1String("agenda"))
                refuseUntilShownAgain<frmAgenda>(
                    refused, again,
                    [](frmAgenda* shown) {
                        // Gives "Budget 1": the typed title and the number of actions listed,
                        // showing that the dialog returns with its list filled.
                        return shown->Text1[1]->text() + QLatin1Char(' ')
                               + QString::number(shown->ListView1->topLevelItemCount());
                    },
                    [](frmAgenda* shown) { shown->Command1[1]->click(); });
            // Reached in both rows. For the action row the trigger is already gone, so this cancel
            // clears the item without a message.
            d->Command1[1]->click();
        });
        w->Command2[0]->click();
    }
    QCOMPARE(again, seen);
    // After the second cancel nothing is left, whichever dialog was refused.
    QCOMPARE(rowCounts(), QStringLiteral("000"));
    QStringList told;
    // The question before an attendee is given up is not a report of the refusal, so it is left
    // out of the count.
    for (const QString& text : boxes->messages())
        if (!text.startsWith(QLatin1String("You will loose")))
            told << text;
    // One message for the refused delete; the cancel that succeeds says nothing.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].startsWith(item + QStringLiteral(" could not be removed, so it is still in the database. "
                                                      "rows kept")),
             qPrintable(told[0]));
    QVERIFY(told[0].contains(QStringLiteral("The window stays open with what you entered")));
}

void TestMeetingWindows::meetingDeletedMeanwhileIsToldOnce()
{
    platform::ScopedScriptedPrompter boxes;
    NewMeetingCommand();
    frmMeeting* w = frmMeeting::instance();
    // Removes the row behind the open window, as another user could.
    site_->db().exec(QStringLiteral("DELETE FROM [Meeting]"));
    // Told as every editor tells it; the window stays with the entries.
    w->Command1->click();
    // The first close is held back so that the entries are not lost without warning.
    QVERIFY(frmMeeting::instance());
    QCOMPARE(boxes->messages(), QStringList{QString(dba::RowGoneText)});
    // The next close leaves them, as the message says; nothing is made again.
    w->Command1->click();
    QTRY_VERIFY(!frmMeeting::instance());
    // Still one message after the second close, so the window remembers that the user has been
    // told.
    QCOMPARE(boxes->messages().size(), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Meeting]")), QStringLiteral("0"));
}

void TestMeetingWindows::completeAction()
{
    site_->db().exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Person Actioned], [Action Details], "
                                    "[Completion Date], [ActionType]) VALUES "
                                    "(5, 'Bob', 'Fix door', '2026-03-20 00:00:00', 7), "
                                    "(6, 'Bob', 'Paint', '2026-03-01 00:00:00', 7)"));
    // Two actions for the same person, with the lower number due later, so that order by date and
    // order by number give different lists.
    QTreeWidget list;
    list.setColumnCount(4);
    FillActionList(&list, QStringLiteral("Bob"));
    QCOMPARE(list.topLevelItemCount(), 2);
    QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("6")); // earliest due first

    platform::ScopedScriptedPrompter boxes;
    // "someday" is no date, so the date is asked for again; with the outcome that makes the three
    // requests counted below.
    boxes->inputs = {QStringLiteral("someday"), vrn_main::DateText(QDate(2026, 3, 18)), QStringLiteral("Door fixed")};
    QVERIFY(CompleteAction(5));
    QCOMPARE(boxes->requests.size(), std::size_t(3));
    // The detail of an input request is the text offered in it, here today's date.
    QCOMPARE(boxes->requests[0].detail, vrn_main::DateText(dba::Today().date()));
    FillActionList(&list, QStringLiteral("All"));
    // Only action 6 is left, even with the list opened to everyone.
    QCOMPARE(list.topLevelItemCount(), 1);
    // An empty answer to the date question cancels, and nothing is stored.
    boxes->inputs = {QString()};
    QVERIFY(!CompleteAction(6));

    // A save the database refuses offers the date and outcome again as they
    // were typed, until it is saved or the date is cancelled.
    site_->db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Actions] "
                                    "BEGIN SELECT RAISE(ABORT, 'actions refused'); END"));
    const QString typed = vrn_main::DateText(QDate(2026, 3, 2));
    // Clears the earlier requests too, so the comparison below starts with this attempt.
    boxes->clear();
    // The date and "Painted" are refused, then the same date with an empty outcome is refused
    // again. An empty outcome does not cancel; the attempt ends when the date is asked a third
    // time and the queue has no answer left.
    boxes->inputs = {typed, QStringLiteral("Painted"), typed, QString()};
    QVERIFY(!CompleteAction(6));
    QStringList offered;
    for (const auto& r : boxes->requests)
        offered << (r.kind == platform::ScriptedPrompter::Kind::Input ? r.detail : QStringLiteral("<box>"));
    // The first round offers today and an empty outcome, the next the typed date and "Painted",
    // then the date again. "<box>" marks the message after each refused save.
    QCOMPARE(offered, (QStringList{vrn_main::DateText(dba::Today().date()), QString(), "<box>", typed, "Painted",
                                   "<box>", typed}));
    // Neither the complete mark nor the outcome got through.
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT [Complete] || '|' || [Outcome] FROM [Actions] WHERE [ID] = 6")),
             QStringLiteral("0|"));
    site_->db().exec(QStringLiteral("DROP TRIGGER refuse"));

    // The picker offers the outstanding action alone; none left gives 0 without a window.
    onModal<vrn_main::frmMatchList>([](vrn_main::frmMatchList* m) {
        QCOMPARE(m->ListView1->topLevelItemCount(), 1);
        m->ListView1->setCurrentItem(m->ListView1->topLevelItem(0));
        m->Command1[0]->click();
    });
    QCOMPARE(SelectOutstandingAction(), 6);
    onModal<vrn_main::frmMatchList>([](vrn_main::frmMatchList* m) { m->Command1[1]->click(); });
    // A cancelled picker gives -1, which callers can tell from 0, the answer when nothing is
    // outstanding.
    QCOMPARE(SelectOutstandingAction(), -1);
    site_->db().exec(QStringLiteral("UPDATE [Actions] SET [Complete]=1"));
    // No handler is left for this call, because no window is to open.
    QCOMPARE(SelectOutstandingAction(), 0);
}

void TestMeetingWindows::pickedMeetingIsOpenedAndDeleted()
{
    platform::ScopedScriptedPrompter boxes;
    // Without a meeting the command gives a message instead of an empty list.
    OpenMeetingCommand();
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("There are no meetings currently in the Quality System")});
    QVERIFY(!frmMeeting::instance());

    site_->db().exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Title]) VALUES (3, 'Three'), (4, 'Four')"));
    // Meeting 3 gets an item, an attendee and an action under the item, to see which of them its
    // delete takes along.
    site_->db().exec(QStringLiteral("INSERT INTO [Agenda] ([ID], [Meeting ID]) VALUES (30, 3)"));
    site_->db().exec(QStringLiteral("INSERT INTO [Attendees] ([Meeting ID], [Name]) VALUES (3, 'Ann')"));
    site_->db().exec(QStringLiteral("INSERT INTO [Actions] ([Agenda ID], [Audit]) VALUES (30, 0)"));
    pickMeeting(QStringLiteral("4"));
    OpenMeetingCommand();
    // This window stays open on meeting 4 while meeting 3 is deleted, and is closed by cleanup().
    QVERIFY(frmMeeting::instance());
    QCOMPARE(frmMeeting::instance()->MeetingID(), 4);

    boxes->clear();
    boxes->answers = {platform::Answer::Yes};
    pickMeeting(QStringLiteral("3"));
    DeleteMeetingCommand();
    QCOMPARE(boxes->requests.front().text, QStringLiteral("You are about to delete meeting number 3, and also any "
                                                          "corresponding Attendee and Agenda records, are you sure?"));
    // Meeting 4 is left, the item and the attendee are gone, and the last digit shows that the
    // action stays.
    QCOMPARE(count(QStringLiteral("SELECT (SELECT group_concat([ID]) FROM [Meeting]) || '|' || "
                                  "(SELECT COUNT(*) FROM [Agenda]) || (SELECT COUNT(*) FROM [Attendees]) || "
                                  "(SELECT COUNT(*) FROM [Actions])")),
             QStringLiteral("4|001"));
}

void TestMeetingWindows::wizardWindowWalk()
{
    platform::ScopedScriptedPrompter boxes;
    wizQMeet w;
    w.show();
    // At the start there is neither a step to return from nor enough entered to finish;
    // Command1[2] comes alive only after the details are filled in.
    QVERIFY(!w.Command1[1]->isEnabled() && !w.Command1[2]->isEnabled());
    w.Command1[0]->click();
    // A previous meeting picked, then the picker cancelled: the choice stays.
    site_->db().exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Date], [Title]) VALUES "
                                    "(8, '2026-02-02 00:00:00', 'February')"));
    pickMeeting(QStringLiteral("8"));
    w.Command3->click();
    onModal<vrn_main::frmMatchList>([](vrn_main::frmMatchList* m) { m->Command1[1]->click(); });
    w.Command3->click();
    // Title, date and number of the chosen meeting, joined into one text, unchanged by the
    // cancelled picker.
    QCOMPARE(w.Label13->text() + w.Label14->text() + w.Label15->text(), QStringLiteral("February") + vrn_main::DateText(QDate(2026, 2, 2)) + QStringLiteral("8"));
    w.Command1[0]->click();
    QCOMPARE(w.Picture1->currentIndex(), 2);
    w.Text1[0]->setText(QStringLiteral("Q2"));
    w.Text1[1]->setText(QStringLiteral("Hall"));
    w.Combo1->setEditText(QStringLiteral("Ann"));
    w.MaskEdBox1->setText(vrn_main::DateText(QDate(2026, 6, 1)));
    w.Command1[0]->click();
    QVERIFY(w.Command1[2]->isEnabled());
    // Ann, entered as chairperson, was added to the attendees by the step forward.
    QCOMPARE(w.ListView2->topLevelItemCount(), 1);
    w.Command1[0]->click();
    // The item's details go where they are typed; its actions wait for the meeting.
    onModal<frmAgenda>([](frmAgenda* d) {
        // An action needs a stored agenda item to refer to, and before the wizard finishes there
        // is none; the details can wait in memory.
        QVERIFY(d->Text1_3->isEnabled() && !d->ListView1->isEnabled());
        // A position in the wizard's list and not a database ID, as nothing has been stored.
        QCOMPARE(d->Text1[0]->text(), QStringLiteral("1"));
        d->Text1[1]->setText(QStringLiteral("Mine"));
        d->Text1_3->setFocus();
        // Sends real key presses, which a disabled or read-only field would ignore. Setting the
        // text directly would succeed even there.
        QTest::keyClicks(d->Text1_3, QStringLiteral("Bring the figures"));
        d->Command1[0]->click();
    });
    w.Command4[2]->click();
    QCOMPARE(w.ListView1->topLevelItemCount(), 1);
    // The item is opened a second time to see its details kept, then cancelled, which must leave
    // it as it is.
    onModal<frmAgenda>([](frmAgenda* d) {
        QCOMPARE(d->Text1_3->toPlainText(), QStringLiteral("Bring the figures"));
        d->Command1[1]->click();
    });
    // The edit button works on the current row, so one is selected first.
    w.ListView1->setCurrentItem(w.ListView1->topLevelItem(0));
    w.Command4[1]->click();
    // An attendee without a name is no attendee.
    w.Command1[0]->click();
    // Accepted with nothing filled in; Ann must still be the only attendee stored at the end.
    onModal<frmAttendee>([](frmAttendee* d) { d->Command1[0]->click(); });
    w.Command5[0]->click();
    w.Command1[2]->click();
    // The wizard hands no number to the test, so the newest meeting is taken, which has a higher
    // ID than meeting 8.
    const QString meeting = count(QStringLiteral("SELECT MAX([ID]) FROM [Meeting]"));
    // The previous meeting brings the item on matters arising, and A.O.B. closes the list, with
    // the user's own item between them.
    QCOMPARE(count(QStringLiteral("SELECT group_concat([Title]) FROM [Agenda] WHERE [Meeting ID]=") + meeting),
             QStringLiteral("Matters arising from previous meeting of %1,Mine,A.O.B.")
                 .arg(QLocale().toString(QDate(2026, 2, 2), QStringLiteral("dddd dd MMMM, yyyy"))));
    QCOMPARE(count(QStringLiteral("SELECT [Details] FROM [Agenda] WHERE [Title]='Mine'")),
             QStringLiteral("Bring the figures"));
    QCOMPARE(count(QStringLiteral("SELECT group_concat([Name], '|') FROM [Attendees] WHERE [Meeting ID]=") + meeting),
             QStringLiteral("Ann"));
    QCOMPARE(shown_.size(), 1);
    // Finishing closes the wizard by itself.
    QVERIFY(!w.isVisible());
}

void TestMeetingWindows::datesKeptByOkInEveryLocale_data()
{
    // Locales with different orders, separators and month names, since a date passes through the
    // text of a box on its way back to the database.
    QTest::addColumn<QString>("locale");
    for (const char* l : {"C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"})
        QTest::newRow(l) << QString::fromLatin1(l);
}

void TestMeetingWindows::datesKeptByOkInEveryLocale()
{
    // A new meeting, a meeting and an action with dates of several centuries,
    // each opened and closed with O.K. untouched: nothing changes, nothing is
    // refused.
    QFETCH(QString, locale);
    // Takes the part before the dot, so "de_DE.UTF-8" becomes QLocale("de_DE"). The default locale
    // holds for the whole process and is set back at the end.
    QLocale::setDefault(locale.startsWith(QLatin1String("C.")) ? QLocale::c()
                                                               : QLocale(locale.section(QLatin1Char('.'), 0, 0)));
    // Startup state is shared as well; it is cleared here and after the test so that a row does
    // not depend on the one before.
    vrn_main::Startup = {};
    platform::ScopedScriptedPrompter boxes;
    // One answer, for the question about the locale's date form. Whether it is asked depends on
    // the locale.
    boxes->answers = {platform::Answer::No};
    const QString meeting = QStringLiteral("SELECT [Date] || '|' || [Next Meeting] FROM [Meeting] WHERE [ID]=%1");

    NewMeetingCommand();
    frmMeeting* w = frmMeeting::instance();
    QVERIFY(w);
    const qint32 id = w->MeetingID();
    w->Command1->click();
    QTRY_VERIFY(!frmMeeting::instance());
    // An untouched next meeting is stored as day zero, 1899-12-30, and not as today or NULL.
    QCOMPARE(count(meeting.arg(id)),
             dba::Today().toString(QStringLiteral("yyyy-MM-dd 00:00:00")) + QStringLiteral("|1899-12-30 00:00:00"));

    // The years 1925 and 2099 would be shifted by a hundred years if a box showed only two digits.
    // The times 10:30 and 23:59:59 and the leap day must survive as well.
    for (const char* dates : {"'2031-03-05 10:30:00', '1925-12-14 00:00:00'", "'1999-12-31 00:00:00', '2099-01-02 00:00:00'",
                              "'2000-02-29 00:00:00', '2029-07-04 23:59:59'"}) {
        // Assigns both columns from one pair of values, so the quoted texts above can go in as
        // they are.
        site_->db().exec(QStringLiteral("UPDATE [Meeting] SET ([Date], [Next Meeting]) = (%1) WHERE [ID]=%2")
                             .arg(QLatin1String(dates))
                             .arg(id));
        // Read back from the row instead of taken from the literal, so both sides of the
        // comparison have the same form.
        const QString before = count(meeting.arg(id));
        ShowMeeting(id);
        w = frmMeeting::instance();
        QVERIFY(w);
        w->Command1->click();
        QTRY_VERIFY(!frmMeeting::instance());
        QCOMPARE(count(meeting.arg(id)), before);
    }

    for (const char* due : {"2031-03-05 00:00:00", "1925-03-05 00:00:00", "2099-12-31 00:00:00", "2029-01-01 00:00:00"}) {
        // The rows use number 5 again each time, so the one before has to go first.
        site_->db().exec(QStringLiteral("DELETE FROM [Actions]"));
        site_->db().exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Person Actioned], [Completion Date], [ActionType]) "
                                        "VALUES (5, 'Bob', '%1', 7)")
                             .arg(QLatin1String(due)));
        // Presses O.K. in the action dialog without touching a field; it has to be waiting before
        // EditAction opens the dialog.
        onModal<frmAction>([](frmAction* a) { a->Command1[0]->click(); });
        EditAction(5, false);
        QCOMPARE(count(QStringLiteral("SELECT [Completion Date] FROM [Actions] WHERE [ID]=5")), QLatin1String(due));
    }
    // At most the one question about the locale's date form; no other box.
    QStringList shown = boxes->messages();
    // removeAll takes the question out of the list and returns how often it was there. What
    // remains must be empty, so any refusal of a date would fail the next check with its text.
    QVERIFY(shown.removeAll(QStringLiteral("Please check you locale settings: d mmm yyyy\r\n"
                                           "Do you want to disable this warning message?"))
            <= 1);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
    QLocale::setDefault(QLocale::system());
    vrn_main::Startup = {};
}

void TestMeetingWindows::wizardMarkupShowsAsText()
{
    // The wizard writes markup into its agenda items; the list shows what a
    // page shows of it, and a typed "<" stays.
    site_->db().exec(QStringLiteral(
        "INSERT INTO [Agenda] ([Meeting ID], [Title], [Contributor], [Details]) VALUES "
        "(9, 'Issues arising from Audits<BR>', 'Meeting<Br><Small>30/09/2026</Small>' || char(13, 10), ''), "
        "(9, 'Costs &lt; budget', 'Bob', '')"));
    QTreeWidget list;
    list.setColumnCount(3);
    // Needs only a tree widget with its columns, so no meeting window is opened.
    FillAgendaList(9, &list);
    QCOMPARE(list.topLevelItemCount(), 2);
    // The break at the end of the title disappears without leaving a space behind.
    QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("Issues arising from Audits"));
    // Here the break stands between two words and becomes a space; the other tags and the final
    // line break go.
    QCOMPARE(list.topLevelItem(0)->text(2), QStringLiteral("Meeting 30/09/2026"));
    // The escaped sign is turned back into "<" and is not taken for the start of a tag.
    QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("Costs < budget"));
}

// Makes a full QApplication, which the windows and dialogs in these tests need.
QTEST_MAIN(TestMeetingWindows)
#include "tst_meetingwindows.moc"
