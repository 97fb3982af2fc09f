/*
 * Runs the checklist part of the process editor: fills its checklist and audit-history lists and
 * charts, adds, edits and deletes checklist items. ChecklistCommand passes a button's index to one
 * helper, which works on the database and, except for the chart, fills the list again from there.
 * Adding and editing go through frmAuditChk: Fill loads an item into the boxes, O.K. checks the
 * level boxes, and Apply writes the boxes into the record the helper stores. The row key, an x and
 * the item's ID, ties a line to its record, so the fillers and selectedId must agree on its form.
 */
#include "audits/ui/checklist.h"

#include "audits/audits.h"
#include "core/helpers.h"
#include "core/kept.h"
#include "core/state.h"
#include "core/ui/boxes.h"
#include "core/ui/placement.h"
#include "core/ui/savedialog.h"
#include "data/audit.h"
#include "data/dba.h"
#include "data/transaction.h"
#include "platform/prompter.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "quality/ui/frmProcedure.h"
#include "users/rights.h"
#include "users/ui/lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_audits {

namespace {

void box(const QString& text, platform::Icon icon = platform::Icon::None)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, icon, QString());
}

// The key of a row is an x and the record's ID, so x12 gives 12 once mid(1) has dropped the x.
// With no current row this throws, and the catch in ChecklistCommand turns that into the error
// message, so the callers do not test for a selection themselves.
qint32 selectedId(QTreeWidget* list)
{
    QTreeWidgetItem* row = list->currentItem();
    if (!row)
        throw std::runtime_error("Object variable or With block variable not set");
    return row->data(0, vrn_main::ListKeyRole).toString().mid(1).toInt();
}

// Called after an add and after a delete, since those can change whether the list has rows. Chart
// needs only a row; Edit and Delete need the user's right as well. Add, at index 1, is left as it
// is.
void setEditDelete(vrn_quality::frmProcedure* editor)
{
    const bool any = editor->ListView4->topLevelItemCount() > 0;
    // Chart follows the list as well, as the pop-up's View Chart does.
    editor->Command5[0]->setEnabled(any);
    editor->Command5[2]->setEnabled(any && vrn_users::AccessFlags.eAuditChecklists);
    editor->Command5[3]->setEnabled(any && vrn_users::AccessFlags.dAuditChecklists);
}

// Enough for FillAuditChecklistList, which reads nothing of the record but its ID.
dba::QualityProceduresRecord processOf(vrn_quality::frmProcedure* editor)
{
    dba::QualityProceduresRecord p;
    p.ID = editor->ProcessID();
    return p;
}

void chart(vrn_quality::frmProcedure* editor)
{
    QTreeWidget* list = editor->ListView4;
    // An empty list ends quietly here, while a filled list without a current row goes on to
    // selectedId and raises the error message.
    if (list->topLevelItemCount() == 0)
        return;
    const qint32 id = selectedId(list);
    // Column 1 is the measurement name; an item without one has no variable to plot.
    if (list->currentItem()->text(1).isEmpty()) {
        box(QStringLiteral("You cannot produce a chart for the selected item.  There is no variable being monitored."));
        return;
    }
    const QString page = publish::GetFileName(6, id);
    // The writer is a hook that may be unset. Where it is set it has to run before the browser
    // opens the page, or the browser would show the page as it was before.
    if (PageWriters().chart)
        PageWriters().chart(id);
    publish::ShowInBrowser(page);
}

void addItem(vrn_quality::frmProcedure* editor)
{
    {
        frmAuditChk dialog(editor);
        vrn_main::ExecUntilSaved(
            dialog, [&] { return dialog.ACTION == QLatin1String("EXIT"); },
            [&] {
                // Built afresh on each try, so nothing of a failed insert is carried into the
                // next. Apply takes a record whose ID is 0 as new and then copies both long texts
                // without comparing them.
                dba::AuditChecklistRecord item;
                dialog.Apply(item, editor->ProcessID());
                if (dba::InsertAuditChecklist(item, true) > 0)
                    return true;
                // Puts ACTION back to its starting text, so the test for EXIT does not hold again
                // until O.K. is pressed once more.
                dialog.ACTION = QStringLiteral("ACTION");
                return false;
            });
    }
    FillAuditChecklistList(processOf(editor), editor->ListView4);
    setEditDelete(editor);
}

void editItem(vrn_quality::frmProcedure* editor)
{
    const qint32 id = selectedId(editor->ListView4);
    dba::AuditChecklistRecord item;
    // The item is read from the database and not from the row, which lacks the goal and the key
    // success factor and may be older than the stored record.
    if (!dba::GetAuditChecklist(item, QStringLiteral("ID=%1").arg(id))) {
        box(QStringLiteral("Could not find Audit Check List."));
        return;
    }
    {
        frmAuditChk dialog(editor);
        dialog.Fill(item);
        // Stays as read while the dialog is open: each try starts from this copy, and the save
        // compares against it to find what the user changed.
        const dba::AuditChecklistRecord stored = item;
        // The save writes only what the user changed of what the window shows.
        const dba::ShownRow shownRow = dba::KeepShown(dba::AuditChecklistTable(), stored);
        vrn_main::ExecUntilSaved(
            dialog, [&] { return dialog.ACTION == QLatin1String("EXIT"); },
            [&] {
                dba::AuditChecklistRecord edited = stored;
                dialog.Apply(edited, editor->ProcessID());
                // An item left as it was is not written, so its last writer
                // stays. Judged and written in one transaction: a question of
                // whose value to keep is asked with the database free, and
                // asked again where the column changed again meanwhile.
                dba::AuditChecklistRecord unstamped = edited;
                // Apply stamps the current user and clears NewRecord on each call, so edited can
                // differ from stored with no box touched. With both put back, only the user's own
                // changes count in the comparison; if there are some, the stamped record is the
                // one written.
                unstamped.UserID = stored.UserID;
                unstamped.NewRecord = stored.NewRecord;
                const QString error = dba::WriteInOneTransaction([&](platform::Connection& c) {
                    if (!dba::UpdateChangedText(dba::AuditChecklistTable(), stored, unstamped).isEmpty())
                        dba::WriteChanged(c, dba::AuditChecklistTable(), stored, edited);
                });
                if (error.isEmpty())
                    return true;
                // Deleted meanwhile, or the user kept the window's typing.
                dba::ShowDbError(error);
                dialog.ACTION = QStringLiteral("ACTION");
                return false;
            });
    }
    FillAuditChecklistList(processOf(editor), editor->ListView4);
}

void deleteItem(vrn_quality::frmProcedure* editor)
{
    const qint32 id = selectedId(editor->ListView4);
    if (!vrn_main::Confirm(QStringLiteral("Delete Audit Check List Item"),
                           QStringLiteral("Are you sure you want to delete this Check List item?")))
        return;
    // Anything but exactly one deleted row is reported. The list is filled again in either case,
    // so it shows what the database now holds.
    if (dba::DeleteAuditChecklist(id, QStringLiteral("ID=%1").arg(id)) != 1)
        box(QStringLiteral("Could not delete Check List Item"));
    FillAuditChecklistList(processOf(editor), editor->ListView4);
    setEditDelete(editor);
}

} // namespace

qint32 FillAuditChecklistList(const dba::QualityProceduresRecord& process, QTreeWidget* list)
{
    list->clear();
    dba::RecordsetPtr rs;
    const qint32 count =
        dba::OpenAuditChecklist(rs, QStringLiteral("*"), QStringLiteral("[Procedure ID] = %1").arg(process.ID));
    if (count <= 0)
        return 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const dba::AuditChecklistRecord item = dba::FetchAuditChecklist(rs);
        auto* row = new QTreeWidgetItem(list);
        // selectedId takes the ID back out of this key; a change of the one-letter prefix has to
        // be made in both places.
        row->setData(0, vrn_main::ListKeyRole, QStringLiteral("x%1").arg(item.ID));
        row->setText(0, item.AuditText);
        row->setText(1, item.MeasurementName);
        row->setText(2, vrn_main::NumberText(item.Measurement));
        row->setText(3, vrn_main::NumberText(item.TargetLevel));
        // The critical level goes to column 5 for a high target and to column 4 for a low one. A
        // high target of 10 with a critical level of 6 shows 10 in column 3 and 6 in column 5, and
        // leaves column 4 blank. With neither flag both stay blank.
        if (item.HighTarget)
            row->setText(5, vrn_main::NumberText(item.CriticalLevel));
        else if (item.LowTarget)
            row->setText(4, vrn_main::NumberText(item.CriticalLevel));
    }
    return count;
}

qint32 FillAuditHistoryList(const dba::QualityProceduresRecord& process, QTreeWidget* list)
{
    list->clear();
    dba::RecordsetPtr rs;
    // Sorted oldest first, with the ID deciding between audits of one day; the loop then turns the
    // order round by inserting each row at the top.
    const qint32 count = dba::OpenAudit(rs, QStringLiteral("*"), QStringLiteral("[QP ID] = %1").arg(process.ID),
                                        QStringLiteral("[Audit Date], [ID]"));
    if (count <= 0)
        return 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const dba::AuditRecord audit = dba::FetchAudit(rs);
        auto* row = new QTreeWidgetItem;
        row->setData(0, vrn_main::ListKeyRole, QStringLiteral("x%1").arg(audit.ID));
        row->setText(0, QString::number(audit.ID));
        row->setIcon(0, vrn_quality::frmProcedure::AuditIcon(audit.AuditComplete ? 1 : 2));
        row->setText(1, vrn_main::BoxDateText(audit.AuditDate));
        row->setText(2, audit.Auditor);
        row->setText(3, audit.AuditComplete ? QStringLiteral("True") : QStringLiteral("False"));
        // Audits 5 and 7 of one day followed by audit 6 of a later day end up as 6, 7, 5. The row
        // is made without a parent because this call places it and gives it to the list; made with
        // the list as parent, it would already stand at the end.
        list->insertTopLevelItem(0, row);
    }
    return count;
}

void ChecklistCommand(int index, vrn_quality::frmProcedure* editor)
{
    // Set before the command runs, so it reads TRUE even after a chart or a cancelled dialog.
    editor->CHANGED = QStringLiteral("TRUE");
    try {
        switch (index) {
        case 0: chart(editor); break;
        case 1: addItem(editor); break;
        case 2: editItem(editor); break;
        case 3: deleteItem(editor); break;
        default: break;
        }
    } catch (const std::exception& e) {
        const QString d = QString::fromLocal8Bit(e.what());
        // The text has %1 twice, and the single arg call fills both places with the exception's
        // message.
        box(QStringLiteral("An error has occurred:\r\nCommand5_Click \r\n%1\r\n91 (%1) in procedure Command5_Click "
                           "of Form frmProcedure")
                .arg(d),
            platform::Icon::Critical);
    }
}

// ------------------------------------------------------------ frmAuditChk

frmAuditChk::frmAuditChk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAuditChk"));
    setWindowTitle(QStringLiteral("Audit Checklist Item"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    auto* col = new QVBoxLayout(this);
    auto caption = [this, col](const QString& text) { col->addWidget(new QLabel(text, this)); };

    caption(QStringLiteral("Measurement Description (Chart Title):"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    // Apply hands this limit to KeptText together with the stored name and the typed one.
    Text2->setMaxLength(100);
    col->addWidget(Text2);
    caption(QStringLiteral("Description:"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFixedHeight(70);
    col->addWidget(Text1);
    caption(QStringLiteral("Goal Statement:"));
    Text6 = new QPlainTextEdit(this);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setFixedHeight(70);
    col->addWidget(Text6);

    auto* frame = new QGroupBox(QStringLiteral("Key Success factor"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    Combo1 = new QComboBox(frame);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    grid->addWidget(Combo1, 0, 0, 1, 5);
    // Label2 is indexed by the number in the object name, 1 to 4, so slot 0 stays null. Labels 1
    // and 2 belong to Text3 and Text4, labels 4 and 3 to Text7 and Text5; the check box handlers
    // and LevelsReadable rely on this pairing.
    auto level = [this, frame](int index, const QString& text) {
        Label2[std::size_t(index)] = new QLabel(text, frame);
        Label2[std::size_t(index)]->setObjectName(QStringLiteral("Label2_%1").arg(index));
        Label2[std::size_t(index)]->setEnabled(false);
        return Label2[std::size_t(index)];
    };
    // Starts at 0 and disabled, in step with the two unticked check boxes; ticking one enables its
    // pair.
    auto number = [frame](const char* name) {
        auto* b = new QLineEdit(QStringLiteral("0"), frame);
        b->setObjectName(QLatin1String(name));
        b->setEnabled(false);
        b->setMaximumWidth(80);
        return b;
    };
    Check2 = new QCheckBox(QStringLiteral("Low target"), frame);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setToolTip(QStringLiteral("Low target level, high critical level"));
    Text3 = number("Text3");
    Text4 = number("Text4");
    grid->addWidget(Check2, 1, 0);
    grid->addWidget(level(1, QStringLiteral("Target Level:")), 1, 1);
    grid->addWidget(Text3, 1, 2);
    grid->addWidget(level(2, QStringLiteral("Critically High Level")), 1, 3);
    grid->addWidget(Text4, 1, 4);
    Check1 = new QCheckBox(QStringLiteral("High target"), frame);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setToolTip(QStringLiteral("High target level, low critical level"));
    Text7 = number("Text7");
    Text5 = number("Text5");
    grid->addWidget(Check1, 2, 0);
    grid->addWidget(level(4, QStringLiteral("Target Level:")), 2, 1);
    grid->addWidget(Text7, 2, 2);
    grid->addWidget(level(3, QStringLiteral("Critically Low Level")), 2, 3);
    grid->addWidget(Text5, 2, 4);
    col->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* captions[2] = {"&OK", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        Command1[std::size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[std::size_t(i)]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Without this, Enter in one of the line edits would press a button of the dialog.
        Command1[std::size_t(i)]->setAutoDefault(false);
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    buttons->addWidget(Command1[1]);
    buttons->addWidget(Command1[0]);
    col->addLayout(buttons);

    // The toggled signal also comes from setChecked, so Fill and the opposite check box run these
    // handlers just as a click does. The clicked signal would leave the level boxes disabled after
    // Fill.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(Check2, &QCheckBox::toggled, this, [this] { Check2_Click(); });
    // Only the critical levels are watched, so target and critical level are compared when the
    // user leaves the second box of a pair, not while the target alone has been typed.
    Text4->installEventFilter(this);
    Text5->installEventFilter(this);
    vrn_users::FillGroupCombo(Combo1, 3);
    // Starts with no entry chosen, so a new item does not take on the first factor of the list
    // unnoticed; Apply then stores 0.
    Combo1->setCurrentIndex(-1);
    setProperty("Tag", QStringLiteral("<Help>6:68</Help>"));
    resize(460, sizeHint().height());
}

bool frmAuditChk::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == Text4)
            Text4_LostFocus();
        else if (watched == Text5)
            Text5_LostFocus();
    } else if (event->type() == QEvent::Hide && watched == this) {
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
    }
    // The event is passed on after the comparison, so the box still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

// Ticking one target unticks the other, so at most one mode is on. The nested handler sees its own
// box unticked and only zeroes and disables its pair, so the two do not call each other without
// end.
void frmAuditChk::Check1_Click()
{
    const bool on = Check1->isChecked();
    Label2[4]->setEnabled(on);
    Label2[3]->setEnabled(on);
    Text7->setEnabled(on);
    Text5->setEnabled(on);
    if (on) {
        if (Check2->isChecked())
            Check2->setChecked(false); // its handler zeroes and disables its pair
    } else {
        Text7->setText(QStringLiteral("0"));
        Text5->setText(QStringLiteral("0"));
    }
}

// Mirrors Check1_Click for Text3 and Text4. Unticking sets both to 0, so levels typed in the mode
// that was left do not come back when it is ticked again.
void frmAuditChk::Check2_Click()
{
    const bool on = Check2->isChecked();
    if (on && Check1->isChecked())
        Check1->setChecked(false);
    Label2[1]->setEnabled(on);
    Label2[2]->setEnabled(on);
    Text3->setEnabled(on);
    Text4->setEnabled(on);
    if (!on) {
        Text4->setText(QStringLiteral("0"));
        Text3->setText(QStringLiteral("0"));
    }
}

namespace {
// Ignores whether the text could be read, so the boxes are checked beforehand: by bothNumbers for
// the comparisons, by LevelsReadable before O.K. closes the dialog.
float level(const QLineEdit* box)
{
    float value = 0.0f;
    vrn_main::ReadNumber(box->text(), value);
    return value;
}

// Both boxes hold numbers: the comparison of a text that is none waits for O.K.
bool bothNumbers(const QLineEdit* a, const QLineEdit* b)
{
    float value = 0.0f;
    return vrn_main::ReadNumber(a->text(), value) && vrn_main::ReadNumber(b->text(), value);
}
} // namespace

// For a low target the critical level lies above it: target 10 with critical 12 passes, while 10
// with 10 brings the message. It only informs and changes neither box.
void frmAuditChk::Text4_LostFocus()
{
    if (bothNumbers(Text3, Text4) && level(Text3) >= level(Text4))
        box(QStringLiteral("The critically high value you set is below, or equal to the target level\r\n\r\n"
                           "Please ensure the critical value is greater than the target level."),
            platform::Icon::Information);
}

// The reverse of Text4_LostFocus: for a high target the critical level lies below, so target 10
// with critical 8 passes and 10 with 10 does not.
void frmAuditChk::Text5_LostFocus()
{
    if (bothNumbers(Text7, Text5) && level(Text7) <= level(Text5))
        box(QStringLiteral("The critically low value you set is above, or equal to the target level\r\n\r\n"
                           "Please ensure the critical value is less than the target level."),
            platform::Icon::Information);
}

// Tests only the pair of the ticked mode, target first. The && stops at the first unreadable box,
// so the user gets one message and finds that box focused with its text selected. With neither
// mode ticked there is nothing to read and O.K. goes through.
bool frmAuditChk::LevelsReadable()
{
    const auto readable = [this](QLineEdit* box, const QLabel* caption) {
        float value = 0.0f;
        if (vrn_main::ReadNumberBox(box->text(), caption->text(), value))
            return true;
        box->setFocus();
        box->selectAll();
        return false;
    };
    if (Check1->isChecked())
        return readable(Text7, Label2[4]) && readable(Text5, Label2[3]);
    if (Check2->isChecked())
        return readable(Text3, Label2[1]) && readable(Text4, Label2[2]);
    return true;
}

void frmAuditChk::Command1_Click(int index)
{
    // Nothing is stored from a level box that holds no number.
    if (index == 0 && !LevelsReadable())
        return;
    // Set before done, so that whoever ran the dialog finds the final ACTION as soon as it
    // returns.
    ACTION = index == 0 ? QStringLiteral("EXIT") : QStringLiteral("CANCEL");
    done(index == 0 ? Accepted : Rejected);
}

void frmAuditChk::Fill(const dba::AuditChecklistRecord& item)
{
    Text1->setPlainText(item.AuditText);
    vrn_main::ShowWhole(Text2, item.MeasurementName);
    // Where both flags are stored, the high target wins, as it does in Apply and in the list.
    if (item.HighTarget) {
        Check1->setChecked(true);
        Text7->setText(vrn_main::NumberText(item.TargetLevel));
        Text5->setText(vrn_main::NumberText(item.CriticalLevel));
    } else if (item.LowTarget) {
        Check2->setChecked(true);
        Text3->setText(vrn_main::NumberText(item.TargetLevel));
        Text4->setText(vrn_main::NumberText(item.CriticalLevel));
    }
    Text6->setPlainText(item.Goal);
    // A factor that is not in the list gives -1 and clears the choice; Apply then finds no text
    // and leaves the stored factor alone.
    Combo1->setCurrentIndex(Combo1->findData(item.KSF));
    ID = QString::number(item.ID);
    // Read back from the boxes rather than copied from the item: a stored CR LF comes back as a
    // single line feed, so comparing with the stored text would show a change where the user made
    // none. Must follow both setPlainText calls.
    textShown_ = Text1->toPlainText();
    goalShown_ = Text6->toPlainText();
}

void frmAuditChk::Apply(dba::AuditChecklistRecord& item, qint32 processId) const
{
    const bool isNew = item.ID == 0;
    // An existing item takes the text only when it differs from what Fill showed, which keeps its
    // stored line breaks. A new item has no shown text to compare with and takes the box as it is.
    if (isNew || Text1->toPlainText() != textShown_)
        item.AuditText = Text1->toPlainText();
    item.MeasurementName = vrn_main::KeptText(item.MeasurementName, Text2->text(), Text2->maxLength());
    if (isNew || Text6->toPlainText() != goalShown_)
        item.Goal = Text6->toPlainText();
    item.ProcedureID = processId;
    if (Check1->isChecked()) {
        item.HighTarget = true;
        item.LowTarget = false;
        item.TargetLevel = level(Text7);
        item.CriticalLevel = level(Text5);
    } else if (Check2->isChecked()) {
        item.HighTarget = false;
        item.LowTarget = true;
        item.TargetLevel = level(Text3);
        item.CriticalLevel = level(Text4);
    } else {
        item.HighTarget = false;
        item.LowTarget = false;
        item.CriticalLevel = 0.0f;
    }
    const int entry = Combo1->findText(Combo1->currentText(), Qt::MatchExactly);
    // With no entry chosen an existing item keeps its stored factor, and only a new one gets 0.
    if (entry >= 0 && !Combo1->currentText().isEmpty())
        item.KSF = Combo1->itemData(entry).toInt();
    else if (isNew)
        item.KSF = 0;
    // Stamped on each call whether or not a box changed, which is why editItem takes the stamp out
    // again before it looks for changes.
    item.UserID = vrn_main::Session.CurrentUserName;
    item.NewRecord = false;
}

} // namespace vrn_audits
