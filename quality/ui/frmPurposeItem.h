#pragma once
// One clause of a quality standard.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vrn_quality {

class frmPurposeItem : public QDialog {
    Q_OBJECT
public:
    explicit frmPurposeItem(QWidget* parent = nullptr);
    ~frmPurposeItem() override;

    QLineEdit* Text1_2 = nullptr;      // Reference "Clause"
    QLineEdit* Text1_3 = nullptr;      // "Title"
    QPlainTextEdit* Text1_4 = nullptr; // "Explanation"
    QPlainTextEdit* Text1_5 = nullptr; // "Notes"
    QPushButton* Command1[2] = {};     // (0) "&Cancel", (1) "&OK"
    QString ACTION = QStringLiteral("1");

    void Command1_Click(int index);
    // The close box and Esc do what "&Cancel" does.
    void reject() override;
};

} // namespace vrn_quality
