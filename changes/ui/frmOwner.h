#pragma once
// The owner dialog: who owns an item, whether the owner approves its changes
// and is told of them, what the owner is responsible for and which training
// the owner needs.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vrn_changes {

// Buttons and boxes of the control arrays are named with their index:
// Check1_0 "Approves Changes", Check1_1 "Notified of Changes", Command1_0
// "&O.K.", Command1_1 "&Cancel" (also Esc and the window frame).
class frmOwner : public QDialog {
    Q_OBJECT
public:
    explicit frmOwner(QWidget* parent = nullptr);
    ~frmOwner() override;

    QLabel* Label1[2] = {};        // "Owner:", "Details of Ownership / Responsibilities"
    QComboBox* Combo1 = nullptr;   // the user names, editable
    QCheckBox* Check1[2] = {};
    QPlainTextEdit* Text1 = nullptr; // [Scope]
    QLabel* Label2 = nullptr;      // "Knowledge:"
    QComboBox* Combo2 = nullptr;   // the training types, item data the group's [ID]
    QPushButton* Command2 = nullptr; // "..." edits the training types
    QCheckBox* Check2 = nullptr;   // "Training Requirement"
    QPushButton* Command1[2] = {};
    QString ACTION = QStringLiteral("ACTION"); // "1" after O.K., "0" after Cancel

    // The details as stored: line breaks as CR LF.
    QString Details() const;
    void SetDetails(const QString& scope);
    // The item data of the first "Knowledge:" entry whose text is the box's;
    // false when none is.
    bool KnowledgeId(qint32& id) const;

    void Command1_Click(int index);
    void Command2_Click();
    void reject() override;
};

} // namespace vrn_changes
