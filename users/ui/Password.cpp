/*
 * Runs the dialog in which the signed-in user changes the password. Leaving the new-password box
 * queues a check of it, and O.K. hands the three texts to ChangePassword, whose outcome closes the
 * dialog or puts the focus back on a box. The flag checking_ keeps the check and O.K. from running
 * inside each other, and ignoreLeave_ hides a focus move made by O.K. itself. RunPasswordDialog
 * wraps all this and reads the new password from the box afterwards.
 */
#include "users/ui/Password.h"
#include "core/ui/placement.h"

#include "core/state.h"
#include "core/helpers.h"
#include "users/password.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vrn_users {

namespace {
// The password boxes show "#" for each character.
class HashMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// One style for every password box of the program; it lives as long as the application.
QStyle* hashMaskStyle()
{
    // QWidget::setStyle does not take ownership, so the application is made the parent. The
    // QPointer turns null when the application deletes the style, and a later call then makes a
    // new one instead of returning a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new HashMaskStyle;
        style->setParent(qApp);
    }
    return style;
}

QLineEdit* passwordBox(QWidget* parent, const char* name, QStyle* style)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(10);
    e->setStyle(style);
    return e;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(12);
    l->setFont(f);
    return l;
}
} // namespace

Password::Password(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(QStringLiteral("Password"), QStringLiteral("Loaded"));
    setObjectName(QStringLiteral("Password"));
    vrn_main::CentreOnScreen(this);
    setWindowTitle(QStringLiteral("Change Password"));
    setModal(true);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    QStyle* style = hashMaskStyle();
    Text1 = passwordBox(this, "Text1", style);
    Text2 = passwordBox(this, "Text2", style);
    Text3 = passwordBox(this, "Text3", style);

    auto* top = new QFormLayout;
    top->addRow(caption(QStringLiteral("Old Password:"), this), Text1);
    auto* frame = new QGroupBox(QStringLiteral("New Password"), this);
    auto* inner = new QFormLayout(frame);
    inner->addRow(caption(QStringLiteral("New Password:"), frame), Text2);
    inner->addRow(caption(QStringLiteral("Confirm:"), frame), Text3);

    Command1 = new QPushButton(QStringLiteral("&O.K."), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command1->setAutoDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(frame);
    layout->addWidget(Command1, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Text2->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &Password::ok);
}

Password::~Password()
{
    // The boxes are destroyed by the base classes, after the Password part is gone, so the filter
    // comes off while both are still whole.
    Text2->removeEventFilter(this);
    if (vrn_main::Startup.DebugMode)
        vrn_main::WriteDebugLog(QStringLiteral("Password"), QStringLiteral("UnLoaded"));
}

bool Password::eventFilter(QObject* watched, QEvent* event)
{
    // The check is queued, not run here, so that the focus change is finished before the check may
    // clear the box or pull the focus back. The event itself still goes on to the box.
    if (watched == Text2 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        // Only the user moving on counts, not a box or another window taking the focus.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, &Password::newPasswordLeft);
    }
    return QDialog::eventFilter(watched, event);
}

void Password::newPasswordLeft()
{
    // The queued call can come due after the dialog was closed, or while another check or
    // ChangePassword is still busy; it then does nothing.
    if (checking_ || ignoreLeave_ || !isVisible())
        return;
    checking_ = true;
    const LeaveCheck c = CheckNewPasswordLeft(Text1->text(), Text2->text());
    if (c.clearNew)
        Text2->clear();
    if (c.failed)
        Text2->setFocus(Qt::OtherFocusReason);
    checking_ = false;
}

void Password::ok()
{
    if (checking_)
        return;
    checking_ = true;
    const ChangeResult r = ChangePassword(vrn_main::Session.CurrentUserName, Text1->text(), Text2->text(),
                                          Text3->text());
    checking_ = false;
    switch (r.outcome) {
    // Text2 is left as typed on this path, because RunPasswordDialog reads it after the dialog has
    // closed.
    case ChangeOutcome::Changed:
        changed_ = true;
        accept();
        return;
    case ChangeOutcome::NotChanged:
        reject();
        return;
    case ChangeOutcome::Refused:
        break;
    }
    if (r.clearNew)
        Text2->clear();
    QLineEdit* focus = r.focus == PasswordBox::Old ? Text1 : r.focus == PasswordBox::New ? Text2 : Text3;
    ignoreLeave_ = true;  // moving the focus back is not the user leaving the box
    focus->setFocus(Qt::OtherFocusReason);
    // The leave check set off by setFocus is itself queued, so the flag has to stay up until a
    // later turn of the event loop. Lowering it right here would let that check run as if the user
    // had left the box.
    QTimer::singleShot(0, this, [this] { ignoreLeave_ = false; });
}

std::optional<QString> RunPasswordDialog(QWidget* parent)
{
    Password dlg(parent);
    dlg.exec();
    if (!dlg.changed())
        return std::nullopt;
    return dlg.Text2->text();
}

} // namespace vrn_users
