// The Change Password dialog: opened from the Tools menu, its boxes, and the
// checks when the user leaves the new-password box.
#include "core/state.h"
#include "core/password.h"
#include "app/ui/frmMain.h"
#include "data/user.h"
#include "platform/prompter.h"
#include "ui/modal.h"
#include "testsupport.h"
#include "users/ui/Password.h"
#include "users/ui/register.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using namespace vrn_users;
using platform::Answer;

namespace {
// The password dialog is tested in two ways. One test runs it as a modal window from the main
// window's menu, where a handler fills its boxes and the stored password is then checked. The
// other shows it alone and moves the focus between boxes to set off the checks on leaving the
// new-password box. The old password in the database copy is "vorn", and passwords are compared
// without regard to letter case.
QString storedPassword()
{
    dba::UserRecord u;
    dba::GetUser(u, QStringLiteral("Name='ADMIN'"));
    return u.Password;
}
} // namespace

class TestPasswordDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The features must be registered before a main window's menu item can reach the password
        // command.
        testsupport::IsolateEnvironment();
        vrn_users::Register(vrn_main::Features());
    }
    void init() { vrn_main::SignIn(QStringLiteral("ADMIN"), vrn_main::Session.CurrentUserFullName); }
    void changeFromTheToolsMenu();
    void leavingTheNewPasswordBox();
};

void TestPasswordDialog::changeFromTheToolsMenu()
{
    testsupport::TemplateCopy db;
    vrn_main::frmMain w;
    platform::ScopedScriptedPrompter prompter;
    QAction* item = w.menuAction(QStringLiteral("mnu_chgpsw"));

    // With No, the question is the one request made and the dialog does not open.
    prompter->answers = {Answer::No};
    item->trigger();
    QCOMPARE(prompter->requests.size(), std::size_t(1));
    QCOMPARE(prompter->requests[0].title, QStringLiteral("Change Password for VORN"));
    QCOMPARE(prompter->requests[0].text, QStringLiteral("Are you sure you want to change your password?"));

    QStringList seen;
    // Set up before the trigger, because the menu item runs the modal dialog and returns after it
    // closes.
    testsupport::onModal<Password>([&](Password* p) {
        seen << p->windowTitle() << QString::number(p->Text1->maxLength())
             << QString(QChar(p->Text1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, p->Text1)))
             << p->Command1->text();
        p->Text1->setText(QStringLiteral("wrong"));
        p->Text2->setText(QStringLiteral("Fresh1"));
        // Differs from the second box in letter case alone and still counts as the same password.
        p->Text3->setText(QStringLiteral("fresh1"));
        p->Command1->click();
        // A "1" means the wrong old password left the dialog open for another try.
        seen << QString::number(p->isVisible());
        p->Text1->setText(QStringLiteral("vorn"));
        p->Command1->click();
    });
    prompter->clear();
    prompter->answers = {Answer::Yes};
    item->trigger();
    QCOMPARE(seen, (QStringList{"Change Password", "10", "#", "&O.K.", "1"}));
    QCOMPARE(prompter->messages(), (QStringList{QStringLiteral("Are you sure you want to change your password?"),
                                                QStringLiteral("Old Password is not correct")}));
    QVERIFY(vrn_main::VerifyPassword(QStringLiteral("FRESH1"), storedPassword()));
}

void TestPasswordDialog::leavingTheNewPasswordBox()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    Password p;
    p.show();
    // Focus changes reach the boxes properly once the window is active, so the test waits for
    // that.
    QApplication::setActiveWindow(&p);
    QVERIFY(QTest::qWaitForWindowActive(&p, testmain::HangMs));
    p.Text2->setFocus(Qt::TabFocusReason);
    QVERIFY(p.Text2->hasFocus());
    // Both boxes empty: too short, and the same as the old one.
    p.Text3->setFocus(Qt::TabFocusReason);
    // Waits for the messages instead of reading them at once, since the checks need not finish
    // within the setFocus() call.
    QTRY_COMPARE(prompter->messages().size(), 2);
    QCOMPARE(prompter->messages(), (QStringList{QStringLiteral("Password must be at least 3 digits long!"),
                                                QStringLiteral("You cannot use the same password!")}));
    QTRY_VERIFY(p.Text2->hasFocus());

    prompter->clear();
    p.Text1->setText(QStringLiteral("vorn"));
    // The old password in capitals counts as the same, and the box is then emptied.
    p.Text2->setText(QStringLiteral("VORN"));
    p.Text3->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(prompter->messages(), QStringList{QStringLiteral("You cannot use the same password!")});
    QCOMPARE(p.Text2->text(), QString());

    prompter->clear();
    p.Text2->setFocus(Qt::TabFocusReason);
    p.Text2->setText(QStringLiteral("new one"));
    p.Text3->setFocus(Qt::TabFocusReason);
    // Gives a late message time to appear before the test concludes that there is none.
    QTest::qWait(50);
    QVERIFY(prompter->messages().isEmpty());
    QVERIFY(p.Text3->hasFocus());
}

QTEST_MAIN(TestPasswordDialog)
#include "tst_password_dialog.moc"
