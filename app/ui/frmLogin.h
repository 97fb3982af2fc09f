#pragma once
// The login window: the user name, the password, "Remember password", Start
// and Cancel.
#include "app/login.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vrn_main {

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);
    ~frmLogin() override;

    QComboBox* txtUserName;
    QLineEdit* txtPassword;
    QCheckBox* Check1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Protected;

    // True once a user has signed in.
    bool result() const { return result_; }

    // Asks for the new password when the user's row demands one; by default
    // the Change Password dialog.
    void setChangePasswordPrompt(ChangePasswordPrompt prompt) { changePassword_ = std::move(prompt); }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    bool result_ = false;
    ChangePasswordPrompt changePassword_;
};

// Runs the login window modally; true when a user signed in.
bool Login();

} // namespace vrn_main
