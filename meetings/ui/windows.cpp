/*
 * Shows and edits meetings with their agenda items and attendees, and supplies the widgets and the
 * picker that the dialogs share. A single meeting window is kept: ShowMeeting creates or refills
 * it, and closing it saves the summary boxes. Its list buttons insert, edit or delete rows in the
 * database directly and then refill the list, so they do not wait for the window to be saved. A
 * new agenda item or attendee is inserted before its dialog opens, so a cancel has to remove the
 * row again. The dialogs report O.K. by setting their Action string to "1".
 */
#include "meetings/ui/windows.h"

#include "core/helpers.h"
#include "core/shownas.h"
#include "core/ui/docwindow.h"
#include "core/ui/pickers.h"
#include "core/ui/placement.h"
#include "core/ui/savedialog.h"
#include "core/ui/windowfit.h"
#include "data/records.h"
#include "meetings/meetings.h"
#include "meetings/pages.h"
#include "meetings/ui/actions.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/sanitize.h"
#include "users/ui/lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_meetings {

namespace {

// Holds the one meeting window and returns the pointer by reference so that ShowMeeting can set
// it. A QPointer becomes null by itself when the window is destroyed, so the next ShowMeeting
// builds a new one instead of using a dead pointer.
QPointer<frmMeeting>& meetingWindow()
{
    static QPointer<frmMeeting> w;
    return w;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter is the dialog's O.K., never a list button.
    b->setAutoDefault(false);
    return b;
}

// A tree widget used as a flat table: no expanders, and the focus is drawn across the whole row.
// The minimum size is a starting point that a caller may widen, as the agenda dialog does.
QTreeWidget* listView(const QString& name, const QStringList& headings, QWidget* parent)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setHeaderLabels(headings);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setAllColumnsShowFocus(true);
    l->setMinimumSize(460, 200);
    return l;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The position is what the user sees, the ID is what the code works with. The third row for ID 57
// shows 3 in the first column and carries the key "x57", which selectedId reads back.
void addRow(QTreeWidget* list, qint32 position, qint32 id, const QStringList& further)
{
    auto* row = new QTreeWidgetItem(list, QStringList{QString::number(position)} + further);
    row->setData(0, vrn_main::ListKeyRole, QStringLiteral("x") + QString::number(id));
}

// The [ID] in the key of the selected row (or the current one); 0 when none.
qint32 selectedId(QTreeWidget* list)
{
    QTreeWidgetItem* row = list->currentItem();
    // Without a current row the first one is used, so Edit and Delete have a target as soon as the
    // list holds a row.
    if (!row && list->topLevelItemCount() > 0)
        row = list->topLevelItem(0);
    // Dropping the first character turns "x57" into 57. An empty list or a key without a number
    // gives 0, and the click handlers act only on an ID above 0.
    return row ? row->data(0, vrn_main::ListKeyRole).toString().mid(1).toInt() : 0;
}

// Add is left out because it also works on an empty list. Call this after a list was refilled,
// since it goes by the number of rows.
void enableEditDelete(QTreeWidget* list, QPushButton* edit, QPushButton* del)
{
    const bool any = list->topLevelItemCount() > 0;
    edit->setEnabled(any);
    del->setEnabled(any);
}

// Takes the title as it stands in the box, saved or not. Without a meeting window the result is
// empty, so the attendee dialog can still build its caption.
QString meetingTitleBox()
{
    frmMeeting* w = frmMeeting::instance();
    return w ? w->Text1[0]->text() : QString();
}

} // namespace

// The picker answers with text, so the choice has to be a plain number. The callers put the ID in
// the first field of each row. A cancel and a choice that is not a number both give -1.
qint32 PickID(const std::vector<vrn_main::MatchRow>& rows)
{
    QString choice;
    if (!vrn_main::PickFromMatchList(rows, choice))
        return -1;
    bool ok = false;
    const qint32 id = choice.toInt(&ok);
    return ok ? id : -1;
}

// Editable, so that a stored name missing from the user list can still be shown and a new one
// typed. The text is cleared after the fill, so the box does not open on a listed user by
// accident.
QComboBox* UserCombo(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    vrn_users::FillUserCombo(box, QString(), QString());
    box->setEditText(QString());
    return box;
}

// Puts O.K. in slot 0 and Cancel in slot 1, an order the reject() overrides rely on. The handlers
// keep the `action` pointer, so it must live as long as the dialog; a member of the dialog does.
// With a null `action` the buttons get no handlers and the caller has to connect them.
void AddOkCancel(QDialog* dialog, QVBoxLayout* outer, std::array<QPushButton*, 2>& buttons, QString* action)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    buttons[0] = button(QStringLiteral("&O.K."), QStringLiteral("Command1_0"), dialog);
    buttons[1] = button(QStringLiteral("&Cancel"), QStringLiteral("Command1_1"), dialog);
    row->addWidget(buttons[0]);
    row->addWidget(buttons[1]);
    buttons[0]->setDefault(true);
    outer->addLayout(row);
    if (!action)
        return;
    for (int i = 0; i < 2; ++i)
        QObject::connect(buttons[std::size_t(i)], &QPushButton::clicked, dialog, [dialog, action, i] {
            *action = i == 0 ? QStringLiteral("1") : QStringLiteral("0");
            // Hiding ends a modal dialog's event loop but keeps its boxes, so the same dialog can
            // be shown again with what was typed.
            dialog->hide();
        });
}

// ------------------------------------------------------------ frmMeeting

frmMeeting* frmMeeting::instance() { return meetingWindow(); }

// Builds the Summary tab box by box and the two list tabs through one lambda, connects the buttons
// and restores the saved layout. It loads no meeting; ShowMeeting fills the window afterwards.
frmMeeting::frmMeeting()
{
    setObjectName(QStringLiteral("frmMeeting"));
    setWindowTitle(QStringLiteral("Meeting"));
    auto* outer = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    outer->addWidget(SSTab1);

    auto* summary = new QWidget(SSTab1);
    auto* form = new QFormLayout(summary);
    // Slot 2 of Text1 has no box, and the null name makes the loop skip it. The used slots are 0
    // title, 1 date, 3 meeting ID, 4 venue and 5 previous meeting; code going through the array
    // has to leave out slot 2.
    const char* names[] = {"Text1_0", "Text1_1", nullptr, "Text1_3", "Text1_4", "Text1_5"};
    for (int i = 0; i < 6; ++i)
        if (names[i])
            Text1[std::size_t(i)] = lineEdit(QLatin1String(names[i]), summary);
    // This box is the window's record of which meeting it holds: MeetingID() and the save both
    // read it, so the user must not be able to change it.
    Text1[3]->setReadOnly(true);
    Text2 = lineEdit(QStringLiteral("Text2"), summary);
    Check1 = new QCheckBox(QStringLiteral("Meeting Complete"), summary);
    Check1->setObjectName(QStringLiteral("Check1"));
    Command5 = button(QStringLiteral("..."), QStringLiteral("Command5"), summary);
    Command5->setMaximumWidth(32);
    auto* previous = new QHBoxLayout;
    previous->addWidget(Text1[5]);
    previous->addWidget(Command5);
    form->addRow(QStringLiteral("Meeting ID:"), Text1[3]);
    form->addRow(QStringLiteral("Meeting:"), Text1[0]);
    form->addRow(QStringLiteral("Meeting Date:"), Text1[1]);
    form->addRow(QStringLiteral("Date of next meeting"), Text2);
    form->addRow(QStringLiteral("Venue:"), Text1[4]);
    form->addRow(QStringLiteral("Previous Meeting:"), previous);
    form->addRow(QString(), Check1);
    SSTab1->addTab(summary, QStringLiteral("Summary"));

    // List and buttons are passed by reference because the lambda fills members of the window.
    // Buttons are named after their array and index, such as "Command2_0" for Add. The order 0
    // Add, 1 Edit, 2 Delete is what command2Click and command4Click go by.
    const auto listTab = [this](const QString& caption, QTreeWidget*& list, const QString& listName,
                                const QStringList& headings, std::array<QPushButton*, 3>& buttons,
                                const QString& buttonName) {
        auto* tab = new QWidget(SSTab1);
        auto* v = new QVBoxLayout(tab);
        list = listView(listName, headings, tab);
        v->addWidget(list);
        auto* row = new QHBoxLayout;
        const char* captions[] = {"&Add", "&Edit", "&Delete"};
        for (int i = 0; i < 3; ++i) {
            buttons[std::size_t(i)] = button(QLatin1String(captions[i]), buttonName + QLatin1Char('_') + QString::number(i), tab);
            row->addWidget(buttons[std::size_t(i)]);
        }
        row->addStretch();
        v->addLayout(row);
        SSTab1->addTab(tab, caption);
    };
    listTab(QStringLiteral("Agenda"), ListView1, QStringLiteral("ListView1"),
            {QStringLiteral("Item"), QStringLiteral("Details"), QStringLiteral("Contributor")}, Command2,
            QStringLiteral("Command2"));
    listTab(QStringLiteral("Attendees"), ListView2, QStringLiteral("ListView2"),
            {QStringLiteral("Item"), QStringLiteral("Name"), QStringLiteral("Attended"), QStringLiteral("CFI"),
             QStringLiteral("Apologies")},
            Command4, QStringLiteral("Command4"));

    auto* buttons = new QHBoxLayout;
    Command3 = button(QStringLiteral("&Preview"), QStringLiteral("Command3"), this);
    Command1 = button(QStringLiteral("&O.K."), QStringLiteral("Command1"), this);
    buttons->addStretch();
    buttons->addWidget(Command3);
    buttons->addWidget(Command1);
    outer->addLayout(buttons);

    for (int i = 0; i < 3; ++i) {
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { command2Click(i); });
        connect(Command4[std::size_t(i)], &QPushButton::clicked, this, [this, i] { command4Click(i); });
    }
    // A double click counts as Edit, index 1. The first press has already made the row current, so
    // selectedId finds the row that was clicked.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { command2Click(1); });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { command4Click(1); });
    // Nothing is saved here, because closeEvent does the saving; the window's own close button
    // therefore saves in the same way.
    connect(Command1, &QPushButton::clicked, this, [this] { vrn_main::UnloadDocumentWindow(this); });
    connect(Command5, &QPushButton::clicked, this, [this] {
        const qint32 id = SelectMeeting();
        // With no meetings, or after a cancel, the answer is -1 and the box keeps its value.
        if (id > 0)
            Text1[5]->setText(QString::number(id));
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        ShowAgenda(MeetingID());
    });

    vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    vrn_main::PlaceDocumentWindow(this);
    // The column widths and window settings read here are the ones closeEvent stores.
    vrn_main::LoadColumnWidths(ListView1);
    vrn_main::LoadColumnWidths(ListView2);
    vrn_main::LoadWindowSettings(this);
}

// Read from the box rather than kept in a member, so it follows the meeting that ShowMeeting
// loaded last. An empty box gives 0.
qint32 frmMeeting::MeetingID() const { return Text1[3]->text().toInt(); }

// The result tells whether the window may close, which is not quite whether the meeting was saved:
// one that was deleted meanwhile is let through on the second attempt. The entries are passed on
// as typed, and SaveMeetingEntries decides whether they are valid.
bool frmMeeting::SaveMeeting()
{
    MeetingEntries e;
    e.id = Text1[3]->text();
    e.title = Text1[0]->text();
    e.date = Text1[1]->text();
    e.nextMeeting = Text2->text();
    e.venue = Text1[4]->text();
    e.previous = Text1[5]->text();
    e.complete = Check1->isChecked();
    const MeetingSave saved = SaveMeetingEntries(e);
    switch (saved.outcome) {
    case MeetingSave::Saved:
        return true;
    case MeetingSave::Invalid:
        platform::prompter().MsgBox(saved.message, platform::Buttons::OK, platform::Icon::None, QString());
        return false;
    case MeetingSave::NotSaved:
        // Deleted meanwhile: told once, the entries still shown; the next
        // close leaves them, as the message says.
        if (goneTold_)
            return true;
        goneTold_ = true;
        dba::ShowDbError(saved.message);
        return false;
    }
    return true;
}

// A refused save keeps the window open with its entries. Column widths and window settings are
// stored only once the close is certain.
void frmMeeting::closeEvent(QCloseEvent* event)
{
    if (!SaveMeeting()) {
        event->ignore();
        return;
    }
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
    vrn_main::SaveColumnWidths(ListView1);
    vrn_main::SaveColumnWidths(ListView2);
    vrn_main::SaveWindowSettings(this);
    event->accept();
}

void frmMeeting::refreshButtons()
{
    enableEditDelete(ListView1, Command2[1], Command2[2]);
    enableEditDelete(ListView2, Command4[1], Command4[2]);
}

// Index 0 adds, 1 edits and 2 deletes. Add inserts a row holding little more than the meeting's
// ID, because the dialog works on a stored item and attaches actions to its ID. The list is
// refilled on every path, even after a cancel, since the dialog may have changed or removed the
// row.
void frmMeeting::command2Click(int index)
{
    const qint32 meeting = MeetingID();
    if (index == 0) {
        dba::AgendaRecord a;
        a.MeetingID = meeting;
        // Without a positive ID there is no row to edit, so no dialog opens.
        if (const qint32 id = dba::InsertAgenda(a, true); id > 0)
            EditAgendaItem(id, true);
    } else if (const qint32 id = selectedId(ListView1); id > 0) {
        // Deleting goes through DeleteAgendaItem instead of a plain row delete, and the question
        // warns that the item's actions are affected too.
        if (index == 1)
            EditAgendaItem(id, false);
        else if (vrn_main::Confirm(QStringLiteral("Delete Agenda Item"),
                                   QStringLiteral("Are you sure you want to delete this Agenda Item and any "
                                                  "corresonding Actions?")))
            DeleteAgendaItem(id);
    }
    FillAgendaList(meeting, ListView1);
    refreshButtons();
}

// Works like command2Click, but on the attendees. The meeting's ID goes along to the dialog
// because SaveAttendee needs it as well as the attendee's own ID.
void frmMeeting::command4Click(int index)
{
    const qint32 meeting = MeetingID();
    if (index == 0) {
        dba::AttendeesRecord a;
        a.MeetingID = meeting;
        if (const qint32 id = dba::InsertAttendees(a, true); id > 0)
            EditAttendee(id, meeting, true);
    } else if (const qint32 id = selectedId(ListView2); id > 0) {
        if (index == 1)
            EditAttendee(id, meeting, false);
        else if (vrn_main::Confirm(QStringLiteral("Delete Attendee"),
                                   QStringLiteral("Are you sure you want to remove this attendee from the meeting?")))
            dba::DeleteAttendees(id);
    }
    FillAttendeeList(meeting, ListView2);
    refreshButtons();
}

// Loads a meeting into the one window, creating it on first use. The row is read first, so an ID
// that cannot be found leaves an open window as it was and creates none.
void ShowMeeting(qint32 meetingId)
{
    dba::MeetingRecord m;
    m.ID = meetingId;
    if (!dba::GetMeeting(m))
        return;
    frmMeeting* w = meetingWindow();
    if (!w) {
        w = new frmMeeting();
        meetingWindow() = w;
    }
    w->Text1[0]->setText(m.Title);
    w->Text1[1]->setText(vrn_main::BoxDateText(m.Date));
    // From here on MeetingID() answers with this meeting, and so the list buttons and the save
    // work on it.
    w->Text1[3]->setText(QString::number(m.ID));
    w->Text1[4]->setText(m.Venue);
    w->Check1->setChecked(m.MeetingComplete);
    w->Text2->setText(vrn_main::BoxDateText(m.NextMeeting));
    w->Text1[5]->setText(QString::number(m.PreviousMeeting));
    // The save writes only what the user changed of what the window shows.
    w->shown_ = dba::KeepShown(dba::MeetingTable(), m);
    // The shown row is kept in a member, unlike in the dialogs, because the window stays open
    // after this function has returned and saves only when it closes.
    w->shown_.ShowAs(QStringLiteral("Title"), QStringLiteral("Meeting"))
        .ShowAs(QStringLiteral("Date"), QStringLiteral("Meeting Date"), vrn_main::ShownDate)
        .ShowAs(QStringLiteral("Next Meeting"), QStringLiteral("Date of next meeting"), vrn_main::ShownDate)
        .ShowAs(QStringLiteral("Date of Next Meeting"), QStringLiteral("Date of Next Meeting"), vrn_main::ShownDate);
    // The flag belongs to the meeting now loaded, so a failed save of this one is reported again
    // even if an earlier one already was.
    w->goneTold_ = false;
    FillAgendaList(meetingId, w->ListView1);
    FillAttendeeList(meetingId, w->ListView2);
    // Has to follow both fills, as it enables Edit and Delete by the number of rows.
    w->refreshButtons();
    vrn_main::ShowDocumentWindow(w);
}

// Having no meetings and cancelling the picker both give -1, so a caller needs one test; the
// message appears only in the first case.
qint32 SelectMeeting()
{
    std::vector<vrn_main::MatchRow> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenMeeting(rs, QStringLiteral("*"), QString(), QString()) <= 0) {
        platform::prompter().MsgBox(QStringLiteral("There are no meetings currently in the Quality System"),
                                    platform::Buttons::OK, platform::Icon::Information, QString());
        return -1;
    }
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::MeetingRecord m = dba::FetchMeeting(rs);
        rows.push_back({QString::number(m.ID), m.Title, QString(), QString()});
    }
    return PickID(rows);
}

// The numbers in the first column follow the order in which the rows are read and are not stored.
// After the second of three items is deleted, the former third shows as 2 while its key keeps the
// same ID.
void FillAgendaList(qint32 meetingId, QTreeWidget* list)
{
    list->clear();
    dba::RecordsetPtr rs;
    dba::OpenAgenda(rs, QStringLiteral("*"), QStringLiteral("[Meeting ID]=") + QString::number(meetingId), QString());
    qint32 n = 0;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::AgendaRecord a = dba::FetchAgenda(rs);
        // The wizard's items carry markup of their own: the list shows what a
        // page shows of them.
        addRow(list, ++n, a.ID, {publish::HtmlToPlainLine(a.Title), publish::HtmlToPlainLine(a.Contributor)});
    }
}

// The values must stay in the order of the headings set in the frmMeeting constructor: name,
// attended, CFI, apologies. addRow puts the position in front of them.
void FillAttendeeList(qint32 meetingId, QTreeWidget* list)
{
    list->clear();
    dba::RecordsetPtr rs;
    dba::OpenAttendees(rs, QStringLiteral("*"), QStringLiteral("[Meeting ID]=") + QString::number(meetingId),
                       QString());
    qint32 n = 0;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::AttendeesRecord a = dba::FetchAttendees(rs);
        addRow(list, ++n, a.ID, {a.Name, YesNo(a.Attended), YesNo(a.CFI), YesNo(a.Appologies)});
    }
}

// ------------------------------------------------------------ frmAgenda

frmAgenda::frmAgenda(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAgenda"));
    setWindowTitle(QStringLiteral("Agenda Item"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    outer->addWidget(SSTab1);
    auto* main = new QWidget(SSTab1);
    auto* form = new QFormLayout(main);
    // Disabled for the user, but the code depends on it: refreshActions and command2Click read the
    // agenda item's ID back from this box.
    Text1[0] = lineEdit(QStringLiteral("Text1_0"), main);
    Text1[0]->setReadOnly(true);
    Text1[0]->setEnabled(false);
    Combo1 = UserCombo(QStringLiteral("Combo1"), main);
    Text1[1] = lineEdit(QStringLiteral("Text1_1"), main);
    Text1_3 = new QPlainTextEdit(main);
    Text1_3->setObjectName(QStringLiteral("Text1_3"));
    form->addRow(QStringLiteral("ID:"), Text1[0]);
    form->addRow(QStringLiteral("Contributor:"), Combo1);
    form->addRow(QStringLiteral("Title:"), Text1[1]);
    form->addRow(QStringLiteral("Details:"), Text1_3);
    SSTab1->addTab(main, QStringLiteral("Main"));

    auto* actions = new QWidget(SSTab1);
    auto* v = new QVBoxLayout(actions);
    // The headings follow the column order of the FillActionList overload that takes a source:
    // position, person, details, due date, complete.
    ListView1 = listView(QStringLiteral("ListView1"),
                         {QStringLiteral("ID"), QStringLiteral("Person"), QStringLiteral("Details"),
                          QStringLiteral("Date"), QStringLiteral("Complete")},
                         actions);
    v->addWidget(ListView1);
    auto* row = new QHBoxLayout;
    const char* captions[] = {"&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        Command2[std::size_t(i)] = button(QLatin1String(captions[i]), QStringLiteral("Command2_") + QString::number(i), actions);
        row->addWidget(Command2[std::size_t(i)]);
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { command2Click(i); });
    }
    row->addStretch();
    v->addLayout(row);
    SSTab1->addTab(actions, QStringLiteral("Actions Arising"));
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { command2Click(1); });

    AddOkCancel(this, outer, Command1, &Action);
    // The saved widths come first because the minimum width below is worked out from the list's
    // columns.
    vrn_main::LoadColumnWidths(ListView1);
    // Every column of the item's actions in view.
    ListView1->setMinimumWidth(vrn_main::ListWidthNeeded(ListView1));
}

// Escape and the title bar's close button take the Cancel path, so Action is set to "0" before the
// dialog hides.
void frmAgenda::reject() { Command1[1]->click(); }

// Issue 0 with audit False selects the actions of an agenda item; an audit issue's actions would
// need both arguments set.
void frmAgenda::refreshActions()
{
    FillActionList(Text1[0]->text().toInt(), 0, ListView1, false);
    enableEditDelete(ListView1, Command2[1], Command2[2]);
}

// Changes to actions reach the database at once, not with the dialog's O.K. Cancelling the dialog
// of a stored item therefore does not undo actions that were added, edited or deleted here.
void frmAgenda::command2Click(int index)
{
    if (index == 0) {
        if (const qint32 id = NewAgendaAction(Text1[0]->text().toInt()); id > 0)
            EditAction(id, true);
    } else if (const qint32 id = selectedId(ListView1); id > 0) {
        if (index == 1)
            EditAction(id, false);
        else if (vrn_main::Confirm(QStringLiteral("Delete Action"),
                                   QStringLiteral("Are you sure you want to delete this Action?")))
            dba::DeleteActions(id);
    }
    refreshActions();
}

// Works on a row that already exists. For a new item the caller has just inserted it, and a cancel
// takes it out again through RemoveNewAgendaItem.
void EditAgendaItem(qint32 agendaId, bool isNew)
{
    frmAgenda dialog(QApplication::activeWindow());
    dba::AgendaRecord a;
    a.ID = agendaId;
    if (dba::GetAgenda(a)) {
        dialog.Text1[0]->setText(QString::number(a.ID));
        dialog.Text1[1]->setText(a.Title);
        dialog.Combo1->setEditText(a.Contributor);
        dialog.Text1_3->setPlainText(a.Details);
    }
    // The save writes only what the user changed of what the window shows.
    const dba::ShownRow shown = dba::KeepShown(dba::AgendaTable(), a);
    FillActionList(agendaId, 0, dialog.ListView1, false);
    enableEditDelete(dialog.ListView1, dialog.Command2[1], dialog.Command2[2]);
    // A cancel whose removal of the new item was refused shows the dialog
    // again with what was typed.
    for (;;) {
        // The first callback tells whether O.K. ended the dialog, the second writes the entries
        // and answers whether that worked. Both read the dialog's current state each time they are
        // called.
        const bool saved = vrn_main::ExecUntilSaved(
            dialog, [&] { return dialog.Action == QLatin1String("1"); },
            [&] {
                return SaveAgendaItem(agendaId, dialog.Text1[1]->text(), dialog.Combo1->currentText(),
                                      dialog.Text1_3->toPlainText());
            });
        if (saved || !isNew || RemoveNewAgendaItem(agendaId))
            break;
    }
    // The loop is left by break rather than return, so the column widths are kept after O.K. and
    // Cancel alike.
    vrn_main::SaveColumnWidths(dialog.ListView1);
}

// ------------------------------------------------------------ frmAttendee

frmAttendee::frmAttendee(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAttendee"));
    vrn_main::CentreOnScreen(this);
    setWindowTitle(QStringLiteral("Meeting Attendee"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Combo1 = UserCombo(QStringLiteral("Combo1"), this);
    form->addRow(QStringLiteral("Name:"), Combo1);
    outer->addLayout(form);
    const auto check = [this, outer](const QString& caption, const QString& name) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(name);
        outer->addWidget(c);
        return c;
    };
    // The boxes' numbers do not follow their order on screen: Check2 is attendance, Check3
    // apologies, Check1 CFI and Check4 the chairperson. EditAttendee relies on this mapping when
    // loading and when saving.
    Check2 = check(QStringLiteral("Attends Meeting"), QStringLiteral("Check2"));
    Check3 = check(QStringLiteral("Apologies (Unable to attend)"), QStringLiteral("Check3"));
    Check1 = check(QStringLiteral("Circulation for Information (CFI)"), QStringLiteral("Check1"));
    Check4 = check(QStringLiteral("Chairperson"), QStringLiteral("Check4"));
    // No Action pointer is passed, because Cancel may first have to ask and then leave the dialog
    // open, which the standard handlers do not do.
    AddOkCancel(this, outer, Command1, nullptr);
    connect(Command1[0], &QPushButton::clicked, this, [this] { command1Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { command1Click(1); });
}

// Escape gets the same question as the Cancel button. QDialog's own reject() is not called, so
// answering no leaves the dialog open.
void frmAttendee::reject() { command1Click(1); }

// Action has three values here: "True" marks a new attendee whose dialog is still unanswered, "1"
// is O.K. and "0" is Cancel. Only "True" makes Cancel ask first; if the user declines, the value
// stays and the next Cancel asks again.
void frmAttendee::command1Click(int index)
{
    if (index == 0) {
        Action = QStringLiteral("1");
    } else {
        if (Action == QLatin1String("True")
            && !vrn_main::Confirm(QStringLiteral("Cancel"), QStringLiteral("You will loose all information on this "
                                                                           "form, do you wish to continue?")))
            return;
        Action = QStringLiteral("0");
    }
    hide();
}

// Edits a stored attendee row; for a new attendee command4Click has inserted it just before.
// `meetingId` is needed only for the save.
void EditAttendee(qint32 attendeeId, qint32 meetingId, bool isNew)
{
    frmAttendee dialog(QApplication::activeWindow());
    dba::AttendeesRecord a;
    a.ID = attendeeId;
    if (dba::GetAttendees(a)) {
        if (isNew)
            dialog.Action = QStringLiteral("True");
        dialog.setWindowTitle(QStringLiteral("Attendee for '") + meetingTitleBox() + QStringLiteral("' meeting"));
        dialog.Combo1->setEditText(a.Name);
        dialog.Check1->setChecked(a.CFI);
        dialog.Check2->setChecked(a.Attended);
        dialog.Check3->setChecked(a.Appologies);
        dialog.Check4->setChecked(a.Chairperson);
    }
    // The save writes only what the user changed of what the window shows.
    const dba::ShownRow shownRow = dba::KeepShown(dba::AttendeesTable(), a);
    shownRow.ShowAs(QStringLiteral("Appologies"), QStringLiteral("Apologies (Unable to attend)"))
        .ShowAs(QStringLiteral("CFI"), QStringLiteral("Circulation for Information (CFI)"))
        .ShowAs(QStringLiteral("Attended"), QStringLiteral("Attends Meeting"));
    // Remembers the state the dialog started in, "True" for a new attendee. It is put back before
    // the dialog is shown again; otherwise Action would still hold the last answer and Cancel
    // would no longer ask before discarding the entries.
    const QString shown = dialog.Action;
    // A cancel whose removal of the new attendee was refused shows the dialog
    // again with what was typed.
    for (;;) {
        const bool saved = vrn_main::ExecUntilSaved(
            dialog, [&] { return dialog.Action == QLatin1String("1"); },
            [&] {
                AttendeeEntries e;
                e.name = dialog.Combo1->currentText();
                e.cfi = dialog.Check1->isChecked();
                e.attended = dialog.Check2->isChecked();
                e.apologies = dialog.Check3->isChecked();
                e.chairperson = dialog.Check4->isChecked();
                bool written = false;
                // Two answers come back: `written` tells whether the row was stored, and the
                // returned text names the person already marked as chairperson, if there is one.
                // `written` is tested first, so a failed save shows the dialog again without the
                // chairperson message.
                const QString current = SaveAttendee(attendeeId, meetingId, e, &written);
                if (!written) {
                    dialog.Action = shown;
                    return false;
                }
                // A clash over the chairperson does not reopen the dialog: the row has been
                // written, so the user is told and the save counts as done.
                if (!current.isEmpty())
                    platform::prompter().MsgBox(current + QStringLiteral(" is currently marked as chairperson for "
                                                                         "this meeting.\r\n\r\nPlease deselect "
                                                                         "this person as chairperson, before "
                                                                         "selecting another."),
                                                platform::Buttons::OK, platform::Icon::Information,
                                                QStringLiteral("Chair person"));
                return true;
            });
        // The row is removed only when a new attendee was cancelled. If the removal is refused,
        // the loop goes round again instead of leaving a row the user did not want.
        if (saved || !isNew || RemoveNewAttendee(attendeeId))
            return;
        dialog.Action = shown;
    }
}

// ------------------------------------------------------------ commands

void NewMeetingCommand()
{
    // The meeting is stored first and then opened like any other; without a positive ID no window
    // is shown.
    if (const qint32 id = NewMeeting(); id > 0)
        ShowMeeting(id);
}

// The republish flags for meetings, documents and their indexes are set on each run of the
// command, also when the picker was cancelled.
void OpenMeetingCommand()
{
    if (const qint32 id = SelectMeeting(); id != -1)
        ShowMeeting(id);
    publish::RepublishFlags.RepublishMeetingIndex = true;
    publish::RepublishFlags.RepublishMeetings = true;
    publish::RepublishFlags.RepublishDocumentIndex = true;
    publish::RepublishFlags.RepublishDocuments = true;
}

void DeleteMeetingCommand()
{
    const qint32 id = SelectMeeting();
    if (id < 0)
        return;
    const QString criteria = QStringLiteral("[Meeting ID]=") + QString::number(id);
    dba::RecordsetPtr rs;
    // The agenda is opened only when no attendees were found, since one hit is enough. The
    // recordset serves just this test, and the result changes only the wording of the question,
    // not what is deleted.
    const bool rows = dba::OpenAttendees(rs, QStringLiteral("*"), criteria) > 0
                      || dba::OpenAgenda(rs, QStringLiteral("*"), criteria) > 0;
    const QString question = QStringLiteral("You are about to delete meeting number ") + QString::number(id)
                             + (rows ? QStringLiteral(", and also any corresponding Attendee and Agenda records, "
                                                      "are you sure?")
                                     : QStringLiteral(", are you sure?"));
    // Nothing has been changed up to this point, so declining leaves the meeting as it was.
    if (!vrn_main::Confirm(QStringLiteral("Delete meeting"), question))
        return;
    if (!DeleteMeeting(id))
        platform::prompter().MsgBox(QStringLiteral("Record could not be deleted"), platform::Buttons::OK,
                                    platform::Icon::Information, QString());
}

} // namespace vrn_meetings
