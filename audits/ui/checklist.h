#pragma once
// The checklist of a process in the process editor: its list, the item
// dialog and the four buttons; and the editor's audit-history list.
#include "data/checklist.h"
#include "data/qualityprocedures.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace vrn_quality {
class frmProcedure;
}

namespace vrn_audits {

// The items of the process; their count, 0 after an error.
qint32 FillAuditChecklistList(const dba::QualityProceduresRecord& process, QTreeWidget* list);
// The audits of the process, newest on top; their count, 0 after an error.
qint32 FillAuditHistoryList(const dba::QualityProceduresRecord& process, QTreeWidget* list);

// The editor's checklist buttons: 0 chart, 1 add, 2 edit, 3 delete.
void ChecklistCommand(int index, vrn_quality::frmProcedure* editor);

// The item dialog, modal; ACTION reads "EXIT" after OK, "CANCEL" after Cancel.
class frmAuditChk : public QDialog {
    Q_OBJECT
public:
    explicit frmAuditChk(QWidget* parent = nullptr);

    // Fills the boxes from an item.
    void Fill(const dba::AuditChecklistRecord& item);
    // The level boxes of the chosen mode hold numbers; otherwise the box
    // "<caption> is not a number" for the first that does not, and False.
    bool LevelsReadable();
    // Writes the boxes into the item; the columns the dialog does not show stay.
    void Apply(dba::AuditChecklistRecord& item, qint32 processId) const;

    void Check1_Click();
    void Check2_Click();
    void Text4_LostFocus();
    void Text5_LostFocus();
    void Command1_Click(int index);

    QLineEdit* Text2 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPlainTextEdit* Text6 = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* Check1 = nullptr; // high target
    QCheckBox* Check2 = nullptr; // low target
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* Text7 = nullptr;
    std::array<QLabel*, 5> Label2{};
    std::array<QPushButton*, 2> Command1{};
    QString ID;
    QString ACTION = QStringLiteral("ACTION");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The two long texts as Fill showed them: boxes left so keep the stored
    // texts, whose line breaks the boxes do not give back as stored.
    QString textShown_;
    QString goalShown_;
};

} // namespace vrn_audits
