#pragma once
// The Change Password dialog of the signed-in user.
#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vrn_users {

class Password : public QDialog {
    Q_OBJECT
public:
    explicit Password(QWidget* parent = nullptr);
    ~Password() override;

    QLineEdit* Text1;  // old password
    QLineEdit* Text2;  // new password
    QLineEdit* Text3;  // confirmation
    QPushButton* Command1;

    // True once the new password has been stored.
    bool changed() const { return changed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ok();
    void newPasswordLeft();

    bool changed_ = false;
    bool checking_ = false;
    bool ignoreLeave_ = false;
};

// Shows the dialog modally for the signed-in user; the new password as typed
// when it was changed, nothing otherwise.
std::optional<QString> RunPasswordDialog(QWidget* parent);

} // namespace vrn_users
