#pragma once
// The record dialog of one amendment-log entry.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vrn_changes {

class frmUpdateLog : public QDialog {
    Q_OBJECT
public:
    explicit frmUpdateLog(QWidget* parent = nullptr);
    ~frmUpdateLog() override;

    // 1 "E&xit", 0 "&Cancel".
    void Command1_Click(int index);
    void reject() override;

    QLineEdit* Text1_0 = nullptr; // date
    QLineEdit* Text3 = nullptr;   // user
    QLineEdit* Text1_1 = nullptr; // reference ID
    QLineEdit* Text1_2 = nullptr; // revision
    QLabel* Label2 = nullptr;     // the type's name
    QPlainTextEdit* Text2 = nullptr;
    QPushButton* Command1[2] = {};

    qint32 ID = 0;
    QString CancelDels = QStringLiteral("False");
    QString Action;
};

// Shows the row in the record dialog and, after Exit, writes back its
// revision and details.
void EditUpdateLogEntry(qint32 id, bool isNew, QWidget* parent = nullptr);

} // namespace vrn_changes
