/*
 * Builds the modal dialog for one flow chart instruction and holds the two functions that use it:
 * one runs an edit from record to record, the other lets the user pick an instruction. The dialog
 * never writes to the database itself. O.K. checks the references, sets ACTION to "SAVE" and hides
 * the window; the function that opened it then reads the boxes and calls the save it was given.
 * ACTION is therefore the only sign that tells O.K. from Cancel, and it has to be empty whenever
 * the window is shown.
 */
#include "quality/ui/frmFlow.h"

#include "changes/ui/ownership.h"
#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "core/ui/savedialog.h"
#include "platform/prompter.h"
#include "quality/flowtab.h"
#include "users/lists.h"
#include "users/ui/lists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrn_quality {

namespace {

QPushButton* pushButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QPushButton* dots(const QString& name, QWidget* parent)
{
    QPushButton* b = pushButton(QStringLiteral("..."), name, parent);
    b->setFixedWidth(30);
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter could open a picker
    // instead of pressing O.K.
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit* textArea(const char* name, int height, QWidget* parent)
{
    auto* t = new QPlainTextEdit(parent);
    t->setObjectName(QLatin1String(name));
    // Tab moves on to the next box here; otherwise it would put a tab character into the text.
    t->setTabChangesFocus(true);
    t->setFixedHeight(height);
    return t;
}

} // namespace

frmFlow::frmFlow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFlow"));
    setWindowTitle(QStringLiteral("Flow Chart Instruction"));
    setModal(true);
    auto* col = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setMinimumWidth(260);
    Command3 = dots(QStringLiteral("Command3"), this);
    grid->addWidget(new QLabel(QStringLiteral("Flow Chart Item Type"), this), row, 0);
    grid->addWidget(Combo1, row, 1, 1, 3);
    grid->addWidget(Command3, row, 4);
    ++row;

    Text1 = textArea("Text1", 90, this);
    grid->addWidget(new QLabel(QStringLiteral("Text"), this), row, 0, Qt::AlignTop);
    grid->addWidget(Text1, row, 1, 1, 4);
    ++row;

    // The three references side by side, each with its picker.
    const char* captions[3] = {"Yes", "No", "Next"};
    auto* refs = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        const auto n = std::size_t(i);
        Text2[n] = new QLineEdit(this);
        Text2[n]->setObjectName(QStringLiteral("Text2_%1").arg(i));
        Text2[n]->setFixedWidth(70);
        Command2[n] = dots(QStringLiteral("Command2_%1").arg(i), this);
        if (i > 0)
            refs->addSpacing(12);
        refs->addWidget(new QLabel(QLatin1String(captions[i]), this));
        refs->addWidget(Text2[n]);
        refs->addWidget(Command2[n]);
        // The index is captured by value because the click comes long after the loop has ended.
        connect(Command2[n], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }
    refs->addStretch();
    grid->addLayout(refs, row, 1, 1, 4);
    ++row;

    Text3 = textArea("Text3", 60, this);
    grid->addWidget(new QLabel(QStringLiteral("Notes"), this), row, 0, Qt::AlignTop);
    grid->addWidget(Text3, row, 1, 1, 4);
    col->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    // The array index is the code passed to Command1_Click, so O.K. sits at 1 although it is
    // placed first.
    Command1[1] = pushButton(QStringLiteral("&O.K."), QStringLiteral("Command1_1"), this);
    Command1[0] = pushButton(QStringLiteral("&Cancel"), QStringLiteral("Command1_0"), this);
    Command1[1]->setDefault(true);
    bottom->addWidget(Command1[1]);
    bottom->addWidget(Command1[0]);
    col->addLayout(bottom);
    connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { Command1_Click(1); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    vrn_users::FillGroupCombo(Combo1, vrn_users::FlowChartItemTypes);
    // Holds the window at the size its layout asks for, so the user cannot resize it.
    col->setSizeConstraint(QLayout::SetFixedSize);
}

frmFlow::~frmFlow()
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

// O.K. checks Yes, No and Next in that order and stops at the first refusal, with the window still
// open, the bad entry selected and ACTION untouched. Hiding ends the modal run but keeps the boxes
// alive, so their contents can still be read afterwards.
void frmFlow::Command1_Click(int index)
{
    if (index == 1) {
        static const char* const captions[3] = {"Yes", "No", "Next"};
        for (std::size_t i = 0; i < Text2.size(); ++i) {
            QLineEdit* box = Text2[i];
            const QString refusal = FlowRefRefusal(QLatin1String(captions[i]), box->text());
            if (!refusal.isEmpty()) {
                platform::prompter().MsgBox(refusal, platform::Buttons::OK, platform::Icon::Information, QString());
                box->setFocus();
                box->selectAll();
                return;
            }
        }
        ACTION = QStringLiteral("SAVE");
    }
    hide();
}

void frmFlow::Command2_Click(int index)
{
    const qint32 picked = SelectFlowChartItem();
    // Both 0 (no instruction exists) and -1 (nothing picked) leave the typed reference as it was.
    if (picked >= 1)
        Text2[std::size_t(index)]->setText(QString::number(picked));
}

void frmFlow::Command3_Click()
{
    // The box is filled again even when nothing was chosen, as the list may have been edited. A
    // name that findText cannot find gives -1, which clears the selection.
    const QString chosen = vrn_changes::RunEditList(vrn_users::FlowChartItemTypes);
    vrn_users::FillGroupCombo(Combo1, vrn_users::FlowChartItemTypes);
    if (!chosen.isEmpty())
        Combo1->setCurrentIndex(Combo1->findText(chosen));
}

void frmFlow::SelectItemType(qint32 itemType)
{
    Combo1->setCurrentIndex(Combo1->findData(itemType));
}

qint32 frmFlow::SelectedItemType(qint32 otherwise) const
{
    return Combo1->currentIndex() >= 0 ? Combo1->currentData().toInt() : otherwise;
}

// The base reject() is not called, so every way out of the window passes through Command1_Click.
void frmFlow::reject() { Command1_Click(0); }

void frmFlow::Fill(const Values& values, qint32 itemType)
{
    SelectItemType(itemType);
    Text1->setPlainText(values.text);
    Text2[0]->setText(values.yes);
    Text2[1]->setText(values.no);
    Text2[2]->setText(values.next);
    Text3->setPlainText(values.note);
}

frmFlow::Values frmFlow::Typed() const
{
    // Values is filled by position and all its members are QString, so a wrong order here would
    // compile and swap the fields unnoticed. It must follow the declaration: text, yes, no, next,
    // note.
    return {Text1->toPlainText(), Text2[0]->text(), Text2[1]->text(), Text2[2]->text(), Text3->toPlainText()};
}

dba::FlowChartRecord EditFlowChartItem(const dba::FlowChartRecord& record, const FlowItemSave& save, QWidget* parent)
{
    frmFlow dialog(parent);
    dialog.Fill({record.Text, QString::number(record.YesRef), QString::number(record.NoRef),
                 QString::number(record.NextRef), record.Note},
                record.FlowChartItemType);

    // Only the identifying fields are copied at first. A cancel returns this record as it stands,
    // which is why its text, note, references and type come back empty.
    dba::FlowChartRecord out;
    out.ID = record.ID;
    out.ProcedureID = record.ProcedureID;
    out.Start = record.Start;
    out.UserID = record.UserID;
    out.NewRecord = false;
    // Reads the boxes anew at each call: once for every save attempt and once more for the
    // returned record. A reference that gives no value becomes 0, and so does the type when no
    // entry is selected.
    const auto typedRow = [&] {
        dba::FlowChartRecord r = out;
        const frmFlow::Values typed = dialog.Typed();
        r.Text = typed.text;
        r.Note = typed.note;
        r.YesRef = FlowRefValue(typed.yes).value_or(0);
        r.NoRef = FlowRefValue(typed.no).value_or(0);
        r.NextRef = FlowRefValue(typed.next).value_or(0);
        r.FlowChartItemType = qint16(dialog.SelectedItemType(0));
        return r;
    };
    // A save that failed (the database held by another user) shows the
    // window again with what was typed.
    if (vrn_main::ExecUntilSaved(
            dialog, [&] { return dialog.ACTION == QLatin1String("SAVE"); },
            [&] {
                if (save(typedRow()))
                    return true;
                // Cancel leaves ACTION alone, so without this reset a Cancel after a failed save
                // would still count as "SAVE".
                dialog.ACTION = QString();
                return false;
            }))
        out = typedRow();
    return out;
}

qint32 SelectFlowChartItem()
{
    // The ID travels through the picker as text: instruction 12 is listed as "12", and a choice of
    // "12" is read back as 12.
    std::vector<vrn_main::MatchRow> rows;
    for (const FlowPickRow& row : FlowPickRows())
        rows.push_back({QString::number(row.id), row.title, QString(), QString()});
    if (rows.empty())
        return 0;
    QString choice;
    if (!vrn_main::PickFromMatchList(rows, choice))
        return -1;
    return FlowRefValue(choice).value_or(0);
}

} // namespace vrn_quality
