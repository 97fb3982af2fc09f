#pragma once
// The purposes (quality standards) and their clauses: the purpose dialog, the
// operations of the Tools > Purpose commands and of the dialog's buttons.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vrn_quality {

// One purpose with its list of clauses; the clause buttons write at once.
class frmPurposeStandard : public QDialog {
    Q_OBJECT
public:
    explicit frmPurposeStandard(QWidget* parent = nullptr);
    ~frmPurposeStandard() override;

    // The dialog being shown, if any (the clause operations refill its list).
    static frmPurposeStandard* instance();

    QLineEdit* Text1 = nullptr;     // "Purpose ID:" (locked)
    QLineEdit* Text2 = nullptr;     // "Purpose Title:"
    QLineEdit* Text3 = nullptr;     // "Certificate Number:"
    QTreeWidget* ListView1 = nullptr; // "ID", "Reference", "Title", "Explain"
    QPushButton* Command1[5] = {};  // "&Add", "&Edit", "&Delete", "&Cancel", "&OK"
    QString ACTION = QStringLiteral("1");
    QString CancelDels;             // "True" while the purpose is new

    void Command1_Click(int index);
    void ListView1_ColumnClick(int column);
    void ListView1_DblClick();
    // The close box and Esc do what "&Cancel" does.
    void reject() override;

private:
    qint32 purposeId() const;
    qint32 clauseId() const;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// Tools > Purpose > New Purpose.
void AddNewPurpose();
// Lets the user pick a purpose: its [ID], -1 when cancelled, 0 when there is none.
qint32 GetPurposeID();
// Shows the purpose and writes (O.K.) or discards (Cancel) its texts; a new
// purpose cancelled is deleted with the clauses added to it.
void DisplayPurposeStandard(qint32 purposeId, bool isNew);
// Tools > Purpose > Delete Purpose: picks, asks and deletes the purpose with
// its clauses and the links to them.
void RemovePurpose();
// Tools > Purpose > Open Purpose.
void OpenPurpose();

// Fills a list with the clauses of a purpose (every clause for 0): text the
// clause's [ID], then "Reference", "Title", "Explain"; with setButtons the
// owner's "&Edit" and "&Delete" follow whether the list has rows.
void FillStandardListview(qint32 purposeId, QTreeWidget* list, QWidget* owner, bool setButtons);

// The clause operations behind the purpose dialog's buttons.
void NewPurposeItem(qint32 purposeId);
void ChangePurposeItem(qint32 clauseId, qint32 purposeId);
void RemovePurposeItem(qint32 clauseId, qint32 purposeId);
void DisplayPurposeItem(qint32 clauseId, qint32 purposeId, bool isNew);

} // namespace vrn_quality
