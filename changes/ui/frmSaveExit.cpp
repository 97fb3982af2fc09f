/*
 * Asks for the summary of changes that goes with a save and holds the user's decision. A caller
 * hands the starting text to SetPrefill, which also keeps it as the yardstick for O.K.; after the
 * dialog has hidden itself, ACTION and Summary give the outcome. Text travels with CR LF outside
 * the box and with plain line feeds inside it, and both sides of the comparison go through Summary
 * so that they are in the same form.
 */
#include "changes/ui/frmSaveExit.h"

#include "changes/changecontrol.h"
#include "changes/ui/controls.h"
#include "core/helpers.h"
#include "core/state.h"
#include "platform/prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vrn_changes {

// The window flags leave out the close button, so besides the two buttons Esc is the way out, and
// it counts as Cancel.
frmSaveExit::frmSaveExit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmSaveExit"));
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setWordWrap(true);
    Label1->setMargin(6);
    Label1->setFixedWidth(480);
    QFont f(QStringLiteral("Sans Serif"));
    f.setPointSizeF(9.75);
    Label1->setFont(f);
    QPalette purple = Label1->palette();
    // A plain frame is drawn in the WindowText colour too, so this tints the border of the label
    // as well as its text.
    purple.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x80));
    Label1->setPalette(purple);

    Label2 = new QLabel(QStringLiteral("Summary of Changes made in this revision"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTabChangesFocus(true);
    Text1->setFixedSize(480, 140);
    Label2->setBuddy(Text1);

    // Kept for its place on the window; nothing enables these.
    Label3 = new QLabel(QStringLiteral("Action (If applicable)"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Command2 = new QPushButton(QStringLiteral("..."), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    Command2->setFixedWidth(Command2->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    // The casts give the braced list a single element type; with three different pointer types the
    // loop would not compile.
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Text2), static_cast<QWidget*>(Command2)})
        w->setEnabled(false);

    Check1 = new QCheckBox(QStringLiteral("Remove any Scheduled Audits from Plan"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setLayoutDirection(Qt::RightToLeft);

    // Index 0 is Cancel and 1 is O.K. here, the reverse of frmOwner. The layout below adds index 1
    // first, so O.K. still stands to the left.
    const QString captions[2] = {QStringLiteral("&Cancel"), QStringLiteral("&O.K.")};
    MakeCommandArray(this, Command1, captions, [this](int i) { Command1_Click(i); });

    auto* action = new QHBoxLayout;
    action->addWidget(Label3);
    action->addWidget(Text2, 1);
    action->addWidget(Command2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Check1);
    buttons->addStretch();
    buttons->addWidget(Command1[1]);
    buttons->addWidget(Command1[0]);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Text1);
    layout->addLayout(action);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

frmSaveExit::~frmSaveExit()
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

// Call this before showing the dialog: until then lblCompare is empty and O.K. would compare the
// summary with nothing.
void frmSaveExit::SetPrefill(const QString& prefill)
{
    // Working on a copy matters when Command1_Click passes lblCompare itself: prefill then refers
    // to the member that is overwritten further down.
    QString shown = prefill;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(shown);
    // Compared as the box gives it back, so a text the box normalises on the
    // way in still counts as unchanged.
    lblCompare = Summary();
    Text1->moveCursor(QTextCursor::End);
    Text1->setFocus();
}

QString frmSaveExit::Summary() const
{
    QString text = Text1->toPlainText();
    // The box separates lines with a single line feed, so "a\nb" is returned as "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void frmSaveExit::Command1_Click(int index)
{
    if (index == 0) {
        ACTION = QStringLiteral("0");
        hide();
        return;
    }
    // Judges the present text against the prefilled one. On refusal ACTION keeps its value and the
    // dialog stays open.
    if (!SummaryAccepted(lblCompare, Summary())) {
        platform::prompter().MsgBox(
            QStringLiteral("You cannot save changes to a Quality Process or Document without entering a summary "
                           "of the changes.\r\n\r\nPlease type a brief description of the changes."),
            platform::Buttons::OK, platform::Icon::Information, QString());
        // Puts the starting text back, dropping what was typed, and returns the caret to its end.
        // lblCompare comes out the same, so a further O.K. is measured against the same text.
        SetPrefill(lblCompare);
        return;
    }
    ACTION = QStringLiteral("1");
    hide();
}

// Esc arrives here; passing it on as Cancel makes sure ACTION is set to "0" before the dialog
// hides.
void frmSaveExit::reject()
{
    Command1_Click(0);
}

} // namespace vrn_changes
