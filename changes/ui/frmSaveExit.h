#pragma once
// The summary-of-changes dialog of a save.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vrn_changes {

// Buttons of the control array are named with their index: Command1_1
// "&O.K.", Command1_0 "&Cancel" (also Esc).
class frmSaveExit : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveExit(QWidget* parent = nullptr);
    ~frmSaveExit() override;

    QLabel* Label1 = nullptr;        // the explanation
    QLabel* Label2 = nullptr;        // "Summary of Changes made in this revision"
    QPlainTextEdit* Text1 = nullptr; // the summary
    QLabel* Label3 = nullptr;        // "Action (If applicable)", disabled with its box and button
    QLineEdit* Text2 = nullptr;
    QPushButton* Command2 = nullptr;
    QCheckBox* Check1 = nullptr;     // "Remove any Scheduled Audits from Plan"
    QPushButton* Command1[2] = {};   // "&Cancel", "&O.K."
    QString lblCompare;              // the prefilled text, as the box shows it
    QString ACTION = QStringLiteral("ACTION"); // "1" after O.K., "0" after Cancel

    // Puts the prefilled text into the box, keeps it for comparison and puts
    // the caret at its end.
    void SetPrefill(const QString& prefill);
    // The box's text with its line breaks as CR LF.
    QString Summary() const;

    void Command1_Click(int index);
    void reject() override;
};

} // namespace vrn_changes
