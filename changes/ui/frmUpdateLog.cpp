/*
 * Shows one amendment log row and saves or drops the user's edits. EditUpdateLogEntry reads the
 * row, fills the dialog and runs it with a save callback; the dialog itself only checks the
 * revision, records the decision in Action and, for a new entry that is cancelled, deletes the
 * row. The revision and the details are the two values passed on to the save.
 */
#include "changes/ui/frmUpdateLog.h"
#include "core/ui/savedialog.h"

#include "changes/updatelog.h"
#include "core/helpers.h"
#include "core/state.h"
#include "data/changecontrol.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "publish/info.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <limits>

namespace vrn_changes {

namespace {
QLineEdit* box(const char* name, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

frmUpdateLog::frmUpdateLog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpdateLog"));
    setWindowTitle(QStringLiteral("Amendment Log Record"));
    // Removes the "?" button that Qt can put in a dialog's title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* g = new QGridLayout(this);
    Text1_0 = box("Text1_0", this);
    Text3 = box("Text3", this);
    Text3->setReadOnly(true);
    Text1_1 = box("Text1_1", this);
    // The date and the reference are shown, not saved: typing there would be
    // dropped without a word.
    Text1_0->setReadOnly(true);
    Text1_1->setReadOnly(true);
    Text1_2 = box("Text1_2", this);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameShape(QFrame::Box);
    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    g->addWidget(new QLabel(QStringLiteral("Date:"), this), 0, 0);
    g->addWidget(Text1_0, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("User ID:"), this), 0, 2);
    g->addWidget(Text3, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Reference ID:"), this), 1, 0);
    g->addWidget(Text1_1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Revision:"), this), 1, 2);
    g->addWidget(Text1_2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Amendment Type:"), this), 2, 0);
    g->addWidget(Label2, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Details:"), this), 3, 0, Qt::AlignTop);
    g->addWidget(Text2, 3, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    // Exit is the button that saves: index 1 leads to Action "1", while index 0 abandons the
    // edits.
    Command1[1] = new QPushButton(QStringLiteral("E&xit"), this);
    Command1[1]->setObjectName(QStringLiteral("Command1_1"));
    Command1[0] = new QPushButton(QStringLiteral("&Cancel"), this);
    Command1[0]->setObjectName(QStringLiteral("Command1_0"));
    buttons->addStretch();
    buttons->addWidget(Command1[1]);
    buttons->addWidget(Command1[0]);
    g->addLayout(buttons, 4, 0, 1, 4);
    for (int i = 0; i < 2; ++i) {
        // With neither button auto-default, Enter in a single-line box does not close the dialog
        // or cancel the entry.
        Command1[i]->setAutoDefault(false);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    resize(480, 320);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
}

frmUpdateLog::~frmUpdateLog()
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

void frmUpdateLog::Command1_Click(int index)
{
    if (index == 1) {
        // The revision is stored as a whole number; anything else stays to be mended.
        qint64 revision = 0;
        // The limits are 0 and 2147483647, the largest qint32, so 2147483648 lies outside them.
        // The parsed number serves this check alone; the save is given the text of the box. On
        // failure Action is unchanged and the dialog stays open.
        if (!vrn_main::ReadWholeNumberBox(Text1_2->text(), QStringLiteral("Revision"), 0,
                                          std::numeric_limits<qint32>::max(), revision)) {
            Text1_2->setFocus();
            return;
        }
        Action = QStringLiteral("1");
        hide();
        done(Accepted);
        return;
    }
    // A new entry is already in the table while the dialog is open, so cancelling has to delete
    // it, and the user is asked first. Answering no returns to the dialog with nothing changed. An
    // existing entry is left as it was, without a question.
    if (CancelDels == QLatin1String("True")) {
        if (!vrn_main::Confirm(QStringLiteral("Cancel form"), QStringLiteral("Are you sure you want to Cancel?")))
            return;
        dba::DeleteUpdates(ID);
    }
    Action = QStringLiteral("0");
    hide();
    // Ends through done() and not reject(), which is overridden to call this method and would
    // recurse.
    done(Rejected);
}

// Esc and the window's close button come through here, so they too ask about and delete a new
// entry.
void frmUpdateLog::reject()
{
    Command1_Click(0);
}

void EditUpdateLogEntry(qint32 id, bool isNew, QWidget* parent)
{
    dba::UpdatesRecord row;
    row.ID = id;
    // An ID without a row ends the call silently, before any dialog is built.
    if (!dba::GetUpdates(row))
        return;
    frmUpdateLog dialog(parent);
    // The flag is kept as text, and Command1_Click compares it with exactly "True".
    dialog.CancelDels = isNew ? QStringLiteral("True") : QStringLiteral("False");
    dialog.ID = row.ID;
    dialog.Text1_0->setText(publish::GeneralDateText(row.Date));
    dialog.Text1_1->setText(QString::number(row.QPID));
    dialog.Text1_2->setText(QString::number(row.Revision));
    dialog.Label2->setText(UpdateTypeName(row.Type));
    dialog.Text2->setPlainText(row.Details);
    dialog.Text3->setText(row.UserID);
    // The save writes only what the user changed of what the window shows.
    const dba::ShownRow shownRow = dba::KeepShown(dba::UpdatesTable(), row);
    // Remembers Action as it stood before any button was pressed. A failed save puts it back, so
    // the "1" of that attempt cannot be taken for a fresh decision when the user goes on editing.
    const QString shown = dialog.Action;
    // The first callback tells whether the dialog was left with Exit; the second tries the write
    // and returns true once it succeeded. The dialog is a local that outlives the call, so the
    // typed text survives a failed attempt.
    vrn_main::ExecUntilSaved(
        dialog, [&] { return dialog.Action == QLatin1String("1"); },
        [&] {
            if (SaveUpdateLogEntry(id, dialog.Text1_2->text(), dialog.Text2->toPlainText()))
                return true;
            dialog.Action = shown;
            return false;
        });
}

} // namespace vrn_changes
