/*
 * Asks for a user name and password and stays open until a sign-in succeeds or the user cancels.
 * The constructor builds the widgets and then fills them from PrepareLogin. start hands the
 * entries to StartLogin and turns the outcome into button, text and focus state, while reject ends
 * the dialog without a user. The visibility of the two buttons doubles as the busy state, and
 * result_ carries the answer out to Login, which runs the dialog modally.
 */
#include "app/ui/frmLogin.h"

#include "core/helpers.h"
#include "core/ui/placement.h"
#include "platform/prompter.h"
#include "users/ui/Password.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace vrn_main {

// CustomizeWindowHint drops the default title bar hints, so the caption comes without the usual
// close button. The ways out are Start, Cancel and Escape, which QDialog passes to reject.
frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    if (Startup.DebugMode)
        WriteDebugLog(QStringLiteral("frmLogin"), QStringLiteral("Loaded"));
    setObjectName(QStringLiteral("frmLogin"));
    vrn_main::CentreOnScreen(this);
    setWindowTitle(platform::AppTitle());
    setModal(true);
    // A twip is 1/1440 inch, so at 96 dpi 6720 by 5280 twips come to 448 by 352 pixels.
    setFixedSize(TwipsToPixels(this, 6720), TwipsToPixels(this, 5280));
    setStyleSheet(QStringLiteral(
        "#frmLogin { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1d3f72, "
        "stop:1 #3b6fb6); } #frmLogin > QLabel, #frmLogin > QCheckBox { color: white; }"));

    // Stand-by text for both labels; the values from PrepareLogin replace it before the
    // constructor ends.
    Label1 = new QLabel(QStringLiteral("Please Wait"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setBold(true);
    big.setPointSize(12);
    Label1->setFont(big);
    Label2 = new QLabel(QStringLiteral("Db"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);

    Protected = new QLabel(this);
    Protected->setObjectName(QStringLiteral("Protected"));
    Protected->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    Protected->setToolTip(QStringLiteral("Database is password protected"));
    Protected->hide();

    txtUserName = new QComboBox(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtUserName->setEditable(true);
    // Without NoInsert, pressing Enter in the box would add whatever was typed to the list of
    // users.
    txtUserName->setInsertPolicy(QComboBox::NoInsert);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    Check1 = new QCheckBox(QStringLiteral("Remember password"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setLayoutDirection(Qt::RightToLeft);  // the text stands left of the box

    cmdOK = new QPushButton(QStringLiteral("Start"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* name = new QLabel(QStringLiteral("User Name:"), this);
    name->setObjectName(QStringLiteral("Label3_0"));
    auto* pass = new QLabel(QStringLiteral("Password:"), this);
    pass->setObjectName(QStringLiteral("Label3_1"));

    auto* heading = new QHBoxLayout;
    heading->addWidget(Label1, 1);
    heading->addWidget(Protected, 0, Qt::AlignTop);
    auto* grid = new QGridLayout;
    grid->addWidget(name, 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(pass, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    grid->addWidget(Check1, 2, 0, 1, 2, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 18);
    layout->addLayout(heading);
    layout->addWidget(Label2);
    layout->addStretch(1);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    txtUserName->lineEdit()->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::start);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::reject);
    // start passes this prompt to StartLogin, so one given to setChangePasswordPrompt has to be
    // set before Start is pressed.
    changePassword_ = [this] { return vrn_users::RunPasswordDialog(this); };

    const LoginStart s = PrepareLogin();
    txtUserName->addItems(s.userNames);
    // Adding items to an empty box makes the first one current. Clearing the index first lets the
    // last user be shown as plain text, even when the list does not hold that name.
    txtUserName->setCurrentIndex(-1);
    txtUserName->setEditText(s.lastUser);
    Label2->setText(s.dataSource);
    Label1->setText(s.version);
    Protected->setVisible(s.databaseProtected);
    Check1->setEnabled(s.rememberAllowed);
    Check1->setChecked(s.remember);
    txtPassword->setText(s.password);
}

frmLogin::~frmLogin()
{
    if (Startup.DebugMode)
        WriteDebugLog(QStringLiteral("frmLogin"), QStringLiteral("UnLoaded"));
}

// The selection is queued with a zero timer so that it runs after the focus event has been
// handled, which could otherwise undo it. The event itself goes on to the box.
bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // The user name is selected whole whenever its box gets the focus.
    if (watched == txtUserName->lineEdit() && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtUserName->lineEdit(), &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void frmLogin::start()
{
    // Guards against a second run: processEvents below, or a prompt opened during the sign-in, can
    // deliver another request while this one is still under way.
    if (!cmdOK->isVisible())
        return;
    cmdOK->hide();
    cmdCancel->hide();
    // Lets the hidden buttons be repainted before StartLogin occupies this thread.
    QApplication::processEvents();

    const LoginOutcome outcome = StartLogin(txtUserName->currentText(), txtPassword->text(),
                                            Check1->isChecked(), changePassword_);
    switch (outcome) {
    case LoginOutcome::SignedIn:
        // Set before done ends the loop in exec, because Login reads it straight afterwards.
        result_ = true;
        hide();
        done(QDialog::Accepted);
        return;
    // Start stays hidden here, so the guard at the top turns away later calls too.
    case LoginOutcome::Disabled:
        // The only way on from a disabled account is Cancel.
        cmdCancel->show();
        return;
    // The password is kept; the name is selected so that typing replaces it.
    case LoginOutcome::NotFound:
        cmdOK->show();
        cmdCancel->show();
        txtUserName->setFocus(Qt::OtherFocusReason);
        txtUserName->lineEdit()->selectAll();
        return;
    // The tick is cleared along with the password, so the next attempt asks to remember it only if
    // the user ticks the box again.
    case LoginOutcome::WrongPassword:
        cmdOK->show();
        cmdCancel->show();
        Check1->setChecked(false);
        txtPassword->clear();
        txtPassword->setFocus(Qt::OtherFocusReason);
        return;
    case LoginOutcome::PasswordNotChanged:
        cmdOK->show();
        cmdCancel->show();
        txtPassword->clear();
        txtPassword->setFocus(Qt::OtherFocusReason);
        return;
    // The entries stay as they are, so Start repeats the same attempt.
    case LoginOutcome::Failed:
        cmdOK->show();
        cmdCancel->show();
        return;
    }
}

void frmLogin::reject()
{
    cmdOK->hide();
    cmdCancel->hide();
    result_ = false;
    QDialog::reject();
}

// frmLogin::result hides QDialog's integer result, so the answer rests on result_ and not on the
// code that exec returns.
bool Login()
{
    frmLogin dlg;
    dlg.exec();
    return dlg.result();
}

} // namespace vrn_main
