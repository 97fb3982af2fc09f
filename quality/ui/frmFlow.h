#pragma once
// The instruction dialog of the Flow tab: the item type, the instruction's
// text, its Yes, No and Next references and a note. Made for one edit and
// thrown away after it.
#include "data/documents.h"
#include "quality/flowtab.h"

#include <QDialog>
#include <QString>
#include <array>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vrn_quality {

class frmFlow : public QDialog {
    Q_OBJECT
public:
    explicit frmFlow(QWidget* parent = nullptr);
    ~frmFlow() override;

    QComboBox* Combo1 = nullptr;          // "Flow Chart Item Type"; item data the [Groups].[ID]
    QPushButton* Command3 = nullptr;      // "..." beside the item type
    QPlainTextEdit* Text1 = nullptr;      // "Text"
    std::array<QLineEdit*, 3> Text2{};    // "Yes", "No", "Next"
    std::array<QPushButton*, 3> Command2{}; // "..." beside each
    QPlainTextEdit* Text3 = nullptr;      // "Notes"
    std::array<QPushButton*, 2> Command1{}; // (0) "&Cancel", (1) "&O.K."

    // Empty while open, "SAVE" after O.K.
    QString ACTION;
    // The [ID] of the row edited in place.
    QString StoreID;

    // What the boxes hold, as typed.
    struct Values {
        QString text, yes, no, next, note;
    };
    void Fill(const Values& values, qint32 itemType);
    Values Typed() const;

    // (1) checks the references and saves, (0) leaves ACTION as it is.
    void Command1_Click(int index);
    // Picks an instruction for the reference box of the same index.
    void Command2_Click(int index);
    // Edits the item types and fills the box again.
    void Command3_Click();
    // Selects the first entry whose item data is the type; none when no entry has it.
    void SelectItemType(qint32 itemType);
    // The selected entry's item data, or `otherwise` when none is selected.
    qint32 SelectedItemType(qint32 otherwise) const;
    // Esc and the close box do what Cancel does.
    void reject() override;
};

// Shows the dialog filled from the row and returns the row as edited: [ID],
// [Procedure ID], [Start] and [UserID] kept, [New Record] False. After a
// cancel its text, note, references and type are empty.
dba::FlowChartRecord EditFlowChartItem(const dba::FlowChartRecord& record, const FlowItemSave& save,
                                       QWidget* parent = nullptr);

// Lets the user pick one instruction of any process: its [ID]; 0 when there
// is none to pick, -1 when nothing was picked.
qint32 SelectFlowChartItem();

} // namespace vrn_quality
