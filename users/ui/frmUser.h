#pragma once
// The user editor (frmUser with its rights grid and the small FrmAccess that
// changes one row of the grid) and the commands of Tools > User Management.
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vrn_users {

class frmUser : public QDialog {
    Q_OBJECT
public:
    explicit frmUser(QWidget* parent = nullptr);
    ~frmUser() override;

    QTabWidget* SSTab1 = nullptr;
    // User Name, Password, Full Name, Title, EMail Address.
    QLineEdit* Text1[5] = {};
    QCheckBox* Check1 = nullptr; // Auditor
    QCheckBox* Check2 = nullptr; // Change Pwd
    QCheckBox* Check3 = nullptr; // Default to Approve All
    QCheckBox* Check4 = nullptr; // Complete any action
    QTreeWidget* ListView1 = nullptr; // Function, Use, Add, Edit, Delete
    QCheckBox* Check5 = nullptr;  // Escalate
    QComboBox* Combo1 = nullptr;  // person to be informed
    QLineEdit* Text2 = nullptr;   // days
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Command1[2] = {}; // "&O.K.", "&Cancel"
    // "1" after O.K., "0" otherwise.
    QString Action = QStringLiteral("0");
    // The [ID] of the user shown, so that a rename is checked against the others.
    qint32 userId = 0;
    // The login as stored: a box left as it was given keeps it, even one
    // longer than the box's typing limit.
    QString storedName;
    // Saves what the window holds once O.K. has checked it; false when
    // nothing was saved (the reason was shown), and the window then stays
    // open with what was typed, so that O.K. can be pressed again.
    std::function<bool()> save;

    // The login the user name box stands for.
    QString typedName() const;
    void setEscalation(bool on);
    // Changes the selected grid row through FrmAccess.
    void editRights();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ok();
};

// The small window that changes one row of the rights grid.
class FrmAccess : public QDialog {
    Q_OBJECT
public:
    explicit FrmAccess(QWidget* parent = nullptr);
    ~FrmAccess() override;
    QLabel* Label1 = nullptr;
    QCheckBox* Check1[4] = {}; // Use, Add, Edit, Delete; greyed and disabled for "N/A"
    QPushButton* Command1 = nullptr;
};

// Edits the user of that login name; "" lets the administrator pick one.
void EditUser(const QString& userName);

// The user picker the commands use (the record pickers' GetUserName):
// the chosen login name, "" when cancelled.
using UserPicker = std::function<QString(qint32& id, QString& fullName)>;
void SetUserPicker(UserPicker picker);

// Tools > User Management > New User, Open User and Delete User; each tests
// the user-management right first.
void NewUser();
void OpenUser();
void DeleteUserCommand();

} // namespace vrn_users
