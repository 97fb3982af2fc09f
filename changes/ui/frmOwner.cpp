/*
 * Builds the owner dialog and turns its boxes into values a caller can read back. The constructor
 * fills both combo boxes, SetDetails can load an existing text, and once the dialog has closed the
 * results come from Details, KnowledgeId and the public widgets. ACTION carries the decision: O.K.
 * sets it only after the typed owner name was found among the users, while Cancel, Esc and the
 * window frame share one path that skips the checks. Both outcomes merely hide the dialog, so its
 * widgets stay readable afterwards.
 */
#include "changes/ui/frmOwner.h"

#include "changes/ui/ownership.h"
#include "changes/ui/controls.h"
#include "core/helpers.h"
#include "core/state.h"
#include "data/user.h"
#include "platform/prompter.h"
#include "users/lists.h"
#include "users/ui/lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrn_changes {

namespace {

// A check box with its caption left of the box.
QCheckBox* leftCaptionBox(const QString& caption, const QString& name, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    // Right-to-left layout puts the box at the right of its caption, so a column of these lines up
    // on the boxes.
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

} // namespace

frmOwner::frmOwner(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmOwner"));
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    setWindowTitle(QStringLiteral("Process Ownership"));
    setModal(true);

    Label1[0] = new QLabel(QStringLiteral("Owner:"), this);
    Label1[0]->setObjectName(QStringLiteral("Label1_0"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // The box is editable so a name can be typed; without NoInsert, pressing Enter would add the
    // typed text to the list as if it were a user.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setMinimumContentsLength(20);
    Label1[0]->setBuddy(Combo1);

    Check1[0] = leftCaptionBox(QStringLiteral("Approves Changes"), QStringLiteral("Check1_0"), this);
    Check1[1] = leftCaptionBox(QStringLiteral("Notified of Changes"), QStringLiteral("Check1_1"), this);

    Label1[1] = new QLabel(QStringLiteral("Details of Ownership / Responsibilities"), this);
    Label1[1]->setObjectName(QStringLiteral("Label1_1"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTabChangesFocus(true);
    Text1->setMinimumSize(420, 110);

    Label2 = new QLabel(QStringLiteral("Knowledge:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setMinimumContentsLength(18);
    Label2->setBuddy(Combo2);
    Command2 = new QPushButton(QStringLiteral("..."), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Push buttons in a dialog are auto-default, so without this Enter could open the training
    // type editor.
    Command2->setAutoDefault(false);
    Command2->setFixedWidth(Command2->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    Check2 = leftCaptionBox(QStringLiteral("Training Requirement"), QStringLiteral("Check2"), this);

    // The position of a caption is the index given to Command1_Click: 0 is O.K. and 1 is Cancel,
    // the reverse of frmSaveExit.
    const QString captions[2] = {QStringLiteral("&O.K."), QStringLiteral("&Cancel")};
    MakeCommandArray(this, Command1, captions, [this](int i) { Command1_Click(i); });
    connect(Command2, &QPushButton::clicked, this, &frmOwner::Command2_Click);

    auto* top = new QGridLayout;
    top->addWidget(Label1[0], 0, 0);
    top->addWidget(Combo1, 0, 1);
    top->addWidget(Check1[0], 0, 2, Qt::AlignRight);
    top->addWidget(Check1[1], 1, 2, Qt::AlignRight);
    top->setColumnStretch(1, 1);

    auto* knowledge = new QHBoxLayout;
    knowledge->addWidget(Label2);
    knowledge->addWidget(Combo2, 1);
    knowledge->addWidget(Command2);
    knowledge->addSpacing(16);
    knowledge->addWidget(Check2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label1[1]);
    layout->addWidget(Text1);
    layout->addLayout(knowledge);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    vrn_users::FillUserCombo(Combo1, QString(), QString());
    // Cleared after the fill so that no owner is preselected; pressing O.K. straight away then
    // meets the empty-name message instead of saving whoever is first.
    Combo1->setCurrentIndex(-1);
    Combo1->clearEditText();
    vrn_users::FillGroupCombo(Combo2, vrn_users::TrainingTypes);
    if (Combo2->count() > 0)
        Combo2->setCurrentIndex(0);
}

frmOwner::~frmOwner()
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
}

QString frmOwner::Details() const
{
    QString text = Text1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void frmOwner::SetDetails(const QString& scope)
{
    QString text = scope;
    // Inverse of Details: "a\r\nb" is shown as two lines and comes back as "a\r\nb". A lone line
    // feed in the input also comes back as CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(text);
}

bool frmOwner::KnowledgeId(qint32& id) const
{
    // Searches by text rather than taking the current index, so if rows 2 and 5 read the same,
    // choosing row 5 still yields the ID of row 2. With an empty box the result is false and id is
    // left untouched.
    const int i = Combo2->findText(Combo2->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0 || Combo2->currentText().isEmpty())
        return false;
    id = Combo2->itemData(i).toInt();
    return true;
}

void frmOwner::Command1_Click(int index)
{
    using platform::Buttons;
    using platform::Icon;
    // Cancel is handled before any check, so a half-filled dialog can always be left.
    if (index == 1) {
        ACTION = QStringLiteral("0");
        hide();
        return;
    }
    const QString name = Combo1->currentText();
    if (name.isEmpty()) {
        platform::prompter().MsgBox(QStringLiteral("You must choose an owner's name before you can save"),
                                    Buttons::OK, Icon::Information, QString());
        return;
    }
    dba::UserRecord user;
    // The name may have been typed freely, so it has to match a user record. It is not trimmed: a
    // name of blanks passes the empty test above and is decided here. A refusal leaves the dialog
    // open and ACTION unchanged.
    if (!dba::GetUser(user, QStringLiteral("[Name]='") + dba::SQLQuote(name) + QLatin1Char('\''))) {
        platform::prompter().MsgBox(
            QStringLiteral("This user is not recognised.  Please ensure they are in the system"), Buttons::OK,
            Icon::Information, QString());
        return;
    }
    ACTION = QStringLiteral("1");
    hide();
}

void frmOwner::Command2_Click()
{
    const QString chosen = RunEditList(vrn_users::TrainingTypes);
    // Refilled whatever RunEditList returned, because the types can have been edited without one
    // being chosen. If the chosen text is not in the new list, the selection stays as the fill
    // left it.
    vrn_users::FillGroupCombo(Combo2, vrn_users::TrainingTypes);
    if (!chosen.isEmpty()) {
        const int i = Combo2->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            Combo2->setCurrentIndex(i);
    }
}

// Qt calls this for Esc and for the close button. The base version would hide the dialog without
// setting ACTION, and the caller would find no decision there.
void frmOwner::reject()
{
    Command1_Click(1);
}

} // namespace vrn_changes
