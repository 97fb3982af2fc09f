/*
 * Runs the meeting wizard as a modal dialog of seven stacked panels, with the meeting's data held
 * in the model. The constructor builds the panels in number order and then shows the fresh model.
 * After that, the handlers for steps, previous meeting, agenda items and attendees follow one
 * round: toModel() copies the typed fields into the model, the model or its lists change, and
 * fromModel() redraws the window from the result. Without the first step the redraw would wipe
 * what the user has just typed. The meeting is written only when the Finish button reaches
 * MeetingWizard::Finish().
 */
#include "meetings/ui/wizQMeet.h"

#include "core/helpers.h"
#include "core/ui/placement.h"
#include "meetings/meetings.h"
#include "meetings/ui/windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_meetings {

namespace {

// The parent owns the label, so callers need not delete it. The welcome panel takes the same label
// and raises its font afterwards.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(18);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: rgb(0, 128, 128);"));
    return l;
}

QLabel* explanation(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(12);
    l->setFont(f);
    // The step texts run to several sentences; without wrapping, one line of text would set the
    // width of the whole dialog.
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: rgb(128, 0, 128);"));
    return l;
}

// A read-only box for a value that fromModel() fills in.
QLabel* framed(const QString& name, QWidget* parent, bool centred)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Box);
    l->setFrameShadow(QFrame::Plain);
    // The label starts without text, so its height comes from the font: one line plus 8 pixels to
    // leave room around it for the frame.
    l->setMinimumHeight(l->fontMetrics().height() + 8);
    if (centred)
        l->setAlignment(Qt::AlignCenter);
    return l;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, and one that gains the focus would take over the
    // Enter key. Switching that off leaves Enter with the button marked by setDefault(), which is
    // Next.
    b->setAutoDefault(false);
    return b;
}

QTreeWidget* list(const QString& name, const QStringList& headings, QWidget* parent)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setHeaderLabels(headings);
    // The rows have no children, so the space for expand marks is dropped.
    l->setRootIsDecorated(false);
    l->setAllColumnsShowFocus(true);
    return l;
}

// The date box takes the user's order with a four-digit year.
QString dateMask()
{
    // The part after the semicolon tells Qt to show an underscore for a position not yet filled;
    // text() leaves these marks out.
    return vrn_main::DateBoxMask() + QStringLiteral(";_");
}

// The row that Edit and Delete work on: the current one, or the first when none is current, or -1
// for an empty list. fromModel() fills the lists in the order of the model's vectors, so the
// result also serves as an index into them.
int selectedRow(QTreeWidget* l)
{
    QTreeWidgetItem* row = l->currentItem();
    return row ? l->indexOfTopLevelItem(row) : (l->topLevelItemCount() > 0 ? 0 : -1);
}

} // namespace

wizQMeet::wizQMeet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wizQMeet"));
    vrn_main::CentreOnScreen(this);
    // A frame and a caption like every other dialog, so that it can be seen
    // as a window of its own and moved; its close box quits.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Meeting Wizard"));
    setModal(true);
    setAutoFillBackground(true);
    // Changes just the Window role of the palette, so the background turns white while the other
    // colours stay as they were.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));

    auto* outer = new QVBoxLayout(this);
    Picture1 = new QStackedWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    outer->addWidget(Picture1, 1);
    // Appends a page to Picture1 and returns its layout, not the page itself. The blocks fetch the
    // page again with Picture1->widget(n), so n has to equal the number of panels added before. An
    // empty title gives a bare page, which the welcome panel uses.
    const auto panel = [this](const QString& title, const QString& text) {
        auto* p = new QWidget(Picture1);
        auto* v = new QVBoxLayout(p);
        if (!title.isEmpty()) {
            v->addWidget(heading(title, p));
            v->addWidget(explanation(text, p));
        }
        Picture1->addWidget(p);
        return v;
    };

    // 0: welcome
    {
        QVBoxLayout* v = panel(QString(), QString());
        auto* title = heading(QStringLiteral("Quality Meeting Wizard"), Picture1->widget(0));
        QFont f = title->font();
        // heading() has set 18 points already; the welcome title goes up to 26 and bold.
        f.setPointSize(26);
        f.setBold(true);
        title->setFont(f);
        title->setAlignment(Qt::AlignCenter);
        v->addStretch();
        v->addWidget(title);
        v->addStretch();
    }
    // 1: previous meeting
    {
        QVBoxLayout* v = panel(QStringLiteral("Step 1 of 6: Minutes from Previous Meeting"),
                               QStringLiteral("The first thing you will usually need to discuss in a Meeting is the "
                                              "Action Points that arose from the previous meeting.  If this meeting "
                                              "follows on from a previous meeting, press the 'Select Previous "
                                              "Meeting' button below to choose the appropriate meeting.  Click the "
                                              "'Next' button when you are happy with your choice.  If this meeting "
                                              "does not follow any previous meeting, simply press the 'Next' button "
                                              "to move to next stage."));
        QWidget* p = Picture1->widget(1);
        auto* form = new QFormLayout;
        // These three boxes cannot be typed in. They change when MeetingWizard::ChoosePrevious()
        // finds a meeting and fromModel() shows it.
        Label13 = framed(QStringLiteral("Label13"), p, false);
        Label14 = framed(QStringLiteral("Label14"), p, true);
        Label15 = framed(QStringLiteral("Label15"), p, true);
        form->addRow(QStringLiteral("Previous Meeting:"), Label13);
        form->addRow(QStringLiteral("Held on:"), Label14);
        form->addRow(QStringLiteral("Previous Meeting ID:"), Label15);
        v->addLayout(form);
        Command3 = button(QStringLiteral("&Select Previous Meeting"), QStringLiteral("Command3"), p);
        v->addWidget(Command3, 0, Qt::AlignRight);
        v->addStretch();
    }
    // 2: summary
    {
        QVBoxLayout* v = panel(QStringLiteral("Step 2 of 6: Meeting Summary"),
                               QStringLiteral("Enter the appropriate information below and click on the 'Next' "
                                              "button.   All information supplied in the wizard can be altered "
                                              "later."));
        QWidget* p = Picture1->widget(2);
        auto* form = new QFormLayout;
        Text1[0] = new QLineEdit(p);
        Text1[0]->setObjectName(QStringLiteral("Text1_0"));
        Text1[1] = new QLineEdit(p);
        Text1[1]->setObjectName(QStringLiteral("Text1_1"));
        Combo1 = UserCombo(QStringLiteral("Combo1"), p);
        MaskEdBox1 = new QLineEdit(p);
        MaskEdBox1->setObjectName(QStringLiteral("MaskEdBox1"));
        // The mask limits what can be typed but does not make the date complete or real;
        // MeetingWizard::CheckComplete() decides that by parsing the text.
        MaskEdBox1->setInputMask(dateMask());
        MaskEdBox1->setMaximumWidth(120);
        form->addRow(QStringLiteral("Meeting Title:"), Text1[0]);
        form->addRow(QStringLiteral("Venue:"), Text1[1]);
        form->addRow(QStringLiteral("Chair Person:"), Combo1);
        form->addRow(QStringLiteral("Meeting Date:"), MaskEdBox1);
        v->addLayout(form);
        v->addStretch();
    }
    // 3: automatic items
    {
        QVBoxLayout* v = panel(QStringLiteral("Step 3 of 6: Automatic Agenda Items"),
                               QStringLiteral("VORN can add any of the following items to the agenda as required.  "
                                              "Select the items you want to add and click on 'Next'. "));
        const char* captions[] = {"Matters arising from Quality Audits", "Breaches of pre-determined limits",
                                  "Complaints", "Quality Audits which are currently overdue"};
        // The position of a caption is the index toModel() reads: 0 goes to auditIssues, 1 to
        // breaches and 3 to overdueAudits. Reordering the captions would tie a box to the wrong
        // agenda item.
        for (int i = 0; i < 4; ++i) {
            Check1[std::size_t(i)] = new QCheckBox(QLatin1String(captions[i]), Picture1->widget(3));
            Check1[std::size_t(i)]->setObjectName(QStringLiteral("Check1_") + QString::number(i));
            v->addWidget(Check1[std::size_t(i)]);
        }
        // toModel() passes over index 2 as well, so this box has no effect on the model.
        Check1[2]->setEnabled(false);
        v->addStretch();
    }
    // 4: own items
    {
        QVBoxLayout* v = panel(QStringLiteral("Step 4 of 6: Add your own items to the Agenda"),
                               QStringLiteral("Add any additional items you need to discuss at the meeting by "
                                              "clicking on the 'Add' button below.  When the wizard is finished, you "
                                              "will be able to add, edit and delete agenda items as usual."));
        QWidget* p = Picture1->widget(4);
        ListView1 = list(QStringLiteral("ListView1"),
                         {QStringLiteral("Item"), QStringLiteral("Details"), QStringLiteral("Contributor")}, p);
        v->addWidget(ListView1, 1);
        auto* row = new QHBoxLayout;
        // The numbers run opposite to those of Command5: here 2 is Add and 0 is Delete.
        // command4Click() tests these numbers, so code carried over from command5Click() would
        // delete where it should add.
        Command4[2] = button(QStringLiteral("&Add"), QStringLiteral("Command4_2"), p);
        Command4[1] = button(QStringLiteral("&Edit"), QStringLiteral("Command4_1"), p);
        Command4[0] = button(QStringLiteral("&Delete"), QStringLiteral("Command4_0"), p);
        row->addWidget(Command4[2]);
        row->addWidget(Command4[1]);
        row->addWidget(Command4[0]);
        row->addStretch();
        v->addLayout(row);
    }
    // 5: attendees
    {
        QVBoxLayout* v = panel(QStringLiteral("Step 5 of 6: Add the Attendees / Recipients"),
                               QStringLiteral("Note: VORN will send an EMail to each attendee (where possible) They "
                                              "will be invited to inform you of anything further that they would "
                                              "like to discuss at the meeting.  At your discretion, you may wish to "
                                              "add more items to the agenda."));
        QWidget* p = Picture1->widget(5);
        ListView2 = list(QStringLiteral("ListView2"),
                         {QStringLiteral("Item"), QStringLiteral("Name"), QStringLiteral("Attended"),
                          QStringLiteral("CFI"), QStringLiteral("Apologies")},
                         p);
        v->addWidget(ListView2, 1);
        auto* row = new QHBoxLayout;
        const char* captions[] = {"&Add", "&Edit", "&Delete"};
        for (int i = 0; i < 3; ++i) {
            Command5[std::size_t(i)] = button(QLatin1String(captions[i]), QStringLiteral("Command5_") + QString::number(i), p);
            row->addWidget(Command5[std::size_t(i)]);
        }
        row->addStretch();
        Check2 = new QCheckBox(QStringLiteral("Update Diaries"), p);
        Check3 = new QCheckBox(QStringLiteral("Notify Attendees"), p);
        Check2->setEnabled(false);
        Check3->setEnabled(false);
        v->addLayout(row);
        auto* checks = new QHBoxLayout;
        checks->addWidget(Check2);
        checks->addWidget(Check3);
        checks->addStretch();
        v->addLayout(checks);
    }
    // 6: complete
    {
        QVBoxLayout* v = panel(QStringLiteral("Step 6 of 6: Meeting Wizard Complete"),
                               QStringLiteral("Press Finish to View the Agenda.  You can make changes to the Meeting "
                                              "by editing the meeting in the usual manner.  Please note that Meetings "
                                              "that are created by the Wizard are marked as complete so that the "
                                              "Minutes are automatically published.  This is because some of the "
                                              "minutes are already filled in for you and are required for the "
                                              "Meeting itself."));
        // Shows model.missing, one line per field still to be filled in, and is blank once
        // CheckComplete() finds nothing lacking.
        Label20 = new QLabel(Picture1->widget(6));
        Label20->setObjectName(QStringLiteral("Label20"));
        Label20->setStyleSheet(QStringLiteral("color: rgb(0, 128, 128);"));
        v->addWidget(Label20);
        v->addStretch();
    }

    auto* buttons = new QHBoxLayout;
    Command2 = button(QStringLiteral("&Quit"), QStringLiteral("Command2"), this);
    Command1[1] = button(QStringLiteral("&Back"), QStringLiteral("Command1_1"), this);
    Command1[0] = button(QStringLiteral("&Next"), QStringLiteral("Command1_0"), this);
    Command1[2] = button(QStringLiteral("&Finish"), QStringLiteral("Command1_2"), this);
    // Enter moves on a step, whichever of the other buttons has the focus.
    Command1[0]->setDefault(true);
    buttons->addWidget(Command2);
    buttons->addStretch();
    buttons->addWidget(Command1[1]);
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[2]);
    outer->addLayout(buttons);
    for (QPushButton* b : {Command2, Command1[0], Command1[1], Command1[2]})
        b->setFixedSize(vrn_main::TwipsToPixels(this, 1300), vrn_main::TwipsToPixels(this, 350));

    // One loop serves three arrays because they hold three buttons apiece. The lambdas capture i
    // by value; a reference would point at a loop variable that is gone by the time of the click.
    for (int i = 0; i < 3; ++i) {
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { command1Click(i); });
        connect(Command4[std::size_t(i)], &QPushButton::clicked, this, [this, i] { command4Click(i); });
        connect(Command5[std::size_t(i)], &QPushButton::clicked, this, [this, i] { command5Click(i); });
    }
    // Calls the overriding reject(), the same way that Escape and the close box take, so they ask
    // the same question.
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command3, &QPushButton::clicked, this, [this] { command3Click(); });

    // Never narrower than its longest step title.
    setFixedSize(QSize(vrn_main::TwipsToPixels(this, 8490), vrn_main::TwipsToPixels(this, 5265))
                     .expandedTo(minimumSizeHint()));
    // The lists must exist by now; the destructor saves the widths again when the wizard goes.
    vrn_main::LoadColumnWidths(ListView1);
    vrn_main::LoadColumnWidths(ListView2);
    // Has to come last, since fromModel() touches widgets from nearly all the panels as well as
    // the step buttons.
    fromModel();
}

// The body runs before QWidget deletes its children, so both lists are still there to have their
// widths read.
wizQMeet::~wizQMeet()
{
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
    vrn_main::SaveColumnWidths(ListView1);
    vrn_main::SaveColumnWidths(ListView2);
}

// Asks before closing. On a No the base class is not called and the dialog stays open with its
// contents; QDialog then ignores a click on the close box too. A successful Finish leaves through
// accept() and so raises no question.
void wizQMeet::reject()
{
    if (vrn_main::Confirm(QStringLiteral("Quit Meeting Wizard"),
                          QStringLiteral("Are you sure you want to quit the Meeting Wizard?")))
        QDialog::reject();
}

// Copies the typed fields of the summary and the ticks of the automatic items, whichever panel is
// showing. The previous meeting, the agenda items and the attendees are not read back, because the
// handlers change these in the model directly.
void wizQMeet::toModel()
{
    model.title = Text1[0]->text();
    model.venue = Text1[1]->text();
    model.chairPerson = Combo1->currentText();
    // The date stays text in the model, so a half-typed one survives a change of panel.
    model.date = MaskEdBox1->text();
    model.auditIssues = Check1[0]->isChecked();
    model.breaches = Check1[1]->isChecked();
    model.overdueAudits = Check1[3]->isChecked();
}

// Makes the window match the model. It overwrites the input fields and rebuilds both lists, so a
// handler has to call toModel() first, and a row that was current is no longer current afterwards.
void wizQMeet::fromModel()
{
    Picture1->setCurrentIndex(model.panel);
    Label13->setText(model.previousTitle);
    Label14->setText(model.previousDate);
    // An ID of 0 or below means that no previous meeting is chosen, and the box stays blank.
    Label15->setText(model.previousId > 0 ? QString::number(model.previousId) : QString());
    Text1[0]->setText(model.title);
    Text1[1]->setText(model.venue);
    // Sets the text instead of picking an entry, since the chair person may be a name that the box
    // does not list.
    Combo1->setEditText(model.chairPerson);
    MaskEdBox1->setText(model.date);
    Label20->setText(model.missing);
    Command1[0]->setEnabled(model.nextEnabled);
    Command1[1]->setEnabled(model.backEnabled);
    Command1[2]->setEnabled(model.finishEnabled);

    ListView1->clear();
    int n = 0;
    // Passing the list as parent both adds the row and gives the list ownership of it. The number
    // shown is one more than the index: the item at index 2 shows as 3.
    for (const WizardItem& item : model.items)
        new QTreeWidgetItem(ListView1, {QString::number(++n), item.title, item.contributor});
    ListView2->clear();
    n = 0;
    for (const WizardAttendee& a : model.attendees)
        new QTreeWidgetItem(ListView2,
                            {QString::number(++n), a.name, YesNo(a.attended), YesNo(a.cfi), YesNo(a.apologies)});
    // Edit and Delete need a row to work on. The Add buttons are left out because they also apply
    // to an empty list.
    const bool items = !model.items.empty();
    const bool people = !model.attendees.empty();
    Command4[0]->setEnabled(items);
    Command4[1]->setEnabled(items);
    Command5[1]->setEnabled(people);
    Command5[2]->setEnabled(people);
}

// Handles 0 Next, 1 Back and 2 Finish. Finish is checked again on the click, as fields may have
// changed since the button was enabled; when something is lacking, the handler falls through to
// fromModel(), which shows the list of missing fields.
void wizQMeet::command1Click(int index)
{
    toModel();
    if (index == 0) {
        model.Next();
    } else if (index == 1) {
        model.Back();
    } else if (model.CheckComplete()) {
        // Disabled before the model starts writing, so a click that arrives meanwhile cannot start
        // a second meeting.
        Command1[2]->setEnabled(false);
        // Finish() returns the new meeting's ID, or 0 when the meeting was not inserted. After a 0
        // the wizard stays open with Finish disabled; a click on Back or Next runs
        // CheckComplete(), which can enable it again.
        if (model.Finish() > 0) {
            accept();
            return;
        }
    }
    fromModel();
    // On arrival at the summary the cursor goes to the title, or to the date when a previous
    // meeting has supplied title and venue. It comes after fromModel(), which brings the panel to
    // the front.
    if (index == 0 && model.panel == 2)
        (model.previousId > 0 ? static_cast<QWidget*>(MaskEdBox1) : Text1[0])->setFocus();
}

// SelectMeeting() gives -1 when the user cancels, and ChoosePrevious() ignores that, so the
// earlier choice stands.
void wizQMeet::command3Click()
{
    toModel();
    model.ChoosePrevious(SelectMeeting());
    fromModel();
}

// Adds, edits or deletes one of the user's own agenda items. The changes stay in model.items; rows
// are made from them in MeetingWizard::Finish().
void wizQMeet::command4Click(int index)
{
    toModel();
    const int row = selectedRow(ListView1);
    // Without a row there is nothing to delete, and the user is not asked. After a removal the
    // later items move up: with four items, deleting index 1 leaves the former third at index 1,
    // and fromModel() numbers it 2.
    if (index == 0) {
        if (row >= 0
            && vrn_main::Confirm(QStringLiteral("Delete Agenda Item"),
                                 QStringLiteral("Are you sure you want to remove this item from the agenda of the "
                                                "meeting?")))
            model.items.erase(model.items.begin() + row);
    } else if (index == 2 || row >= 0) {
        frmAgenda dialog(this);
        // Actions hang on the ID of an agenda row, and this item has no row until Finish, so the
        // action list and its buttons are switched off.
        dialog.ListView1->setEnabled(false);
        for (QPushButton* b : dialog.Command2)
            b->setEnabled(false);
        if (index == 2) {
            // The ID box shows the place in the list, not a database ID: with two items present, a
            // new one shows 3.
            dialog.Text1[0]->setText(QString::number(model.items.size() + 1));
            dialog.FromMeetWiz = QStringLiteral("True");
        } else {
            dialog.Text1[0]->setText(QString::number(row + 1));
            dialog.Text1[1]->setText(model.items[std::size_t(row)].title);
            dialog.Combo1->setEditText(model.items[std::size_t(row)].contributor);
            dialog.Text1_3->setPlainText(model.items[std::size_t(row)].details);
        }
        dialog.exec();
        // The answer is read from Action and not from exec(), because O.K. marks the string and
        // hides the dialog. Any other value, such as the initial text left by closing the window,
        // counts as cancelled.
        if (dialog.Action == QLatin1String("1")) {
            const WizardItem item{dialog.Text1[1]->text(), dialog.Combo1->currentText(),
                                  dialog.Text1_3->toPlainText()};
            // The row found before the dialog opened is still right, since the modal dialog keeps
            // the user from changing the list behind it.
            if (index == 2)
                model.items.push_back(item);
            else
                model.items[std::size_t(row)] = item;
        }
    }
    fromModel();
}

// The same round for attendees, with 0 Add, 1 Edit and 2 Delete. Adding the same name twice is not
// prevented here.
void wizQMeet::command5Click(int index)
{
    toModel();
    const int row = selectedRow(ListView2);
    if (index == 2) {
        if (row >= 0
            && vrn_main::Confirm(QStringLiteral("Delete Attendee"),
                                 QStringLiteral("Are you sure you want to remove this attendee from the meeting?")))
            model.attendees.erase(model.attendees.begin() + row);
    } else if (index == 0 || row >= 0) {
        // Action keeps its initial text, as no attendee row has been inserted for the dialog; the
        // values go from its fields into the model.
        frmAttendee dialog(this);
        if (index == 1) {
            const WizardAttendee& a = model.attendees[std::size_t(row)];
            dialog.Combo1->setEditText(a.name);
            dialog.Check2->setChecked(a.attended);
            dialog.Check1->setChecked(a.cfi);
            dialog.Check3->setChecked(a.apologies);
        }
        dialog.exec();
        if (dialog.Action == QLatin1String("1")) {
            // Three of the fields are bools, so a wrong order compiles without complaint: attended
            // comes from Check2, cfi from Check1 and apologies from Check3. The Chairperson box is
            // not read; Finish() gives that role by comparing names with chairPerson.
            const WizardAttendee a{dialog.Combo1->currentText(), dialog.Check2->isChecked(),
                                   dialog.Check1->isChecked(), dialog.Check3->isChecked()};
            if (index == 0)
                model.attendees.push_back(a);
            else
                model.attendees[std::size_t(row)] = a;
        }
    }
    fromModel();
}

// Blocks until the wizard closes. The result of exec() is not needed, because
// MeetingWizard::Finish() opens the agenda itself. With no active window the parent is null, which
// Qt accepts for a top-level dialog.
void ShowMeetingWizard()
{
    wizQMeet wizard(QApplication::activeWindow());
    wizard.exec();
}

} // namespace vrn_meetings
