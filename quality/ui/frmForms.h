#pragma once
// The approved-forms dialog: one form's file, title, group, revision and
// header box, and its owners.
#include "data/forms.h"
#include "quality/forms.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vrn_quality {

class frmForms : public QDialog {
    Q_OBJECT
public:
    explicit frmForms(QWidget* parent = nullptr);
    ~frmForms() override;

    // The form shown (the ID label).
    qint32 FormID() const;
    FormEdits Edits() const;

    void Command1_Click();          // choose the file
    void Command2_Click(int index); // 0 O.K., 1 Cancel
    void Command3_Click();          // edit the form groups
    void Command4_Click();          // preview
    void Command5_Click(int index); // owners: 0 Add, 1 Edit, 2 Delete
    void SSTab1_Click();

    QTabWidget* SSTab1 = nullptr;
    QLabel* Label2 = nullptr;    // ID
    QLineEdit* Text1 = nullptr;  // revision
    QLineEdit* Text4 = nullptr;  // last edit: the file's date
    QLineEdit* Text2 = nullptr;  // title
    QLineEdit* Text3 = nullptr;  // file name
    QPushButton* Command1 = nullptr;
    QComboBox* Combo1 = nullptr; // groups
    QPushButton* Command3 = nullptr;
    QCheckBox* Check1 = nullptr; // "Include Header Information"
    QPlainTextEdit* Text5 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    std::array<QPushButton*, 3> Command5{};
    QPushButton* Command4 = nullptr;
    std::array<QPushButton*, 2> Command2{};

    // The result marker: "1" after O.K., "0" after Cancel.
    QString Tag;
    // The description box's text as filled from the stored form.
    QString DescriptionShown;

    void reject() override;

private:
    void refillOwners();
};

// Fills the dialog from the row, first asking whether a changed file raises
// the revision; false (after a message) when the form's file is not there,
// in which case the dialog shows the row as stored.
bool PopulateFormsForm(frmForms& dialog, dba::FormsRecord form);
// The stored row with the dialog's values over it; nothing (after a
// message) when they cannot be read.
std::optional<dba::FormsRecord> ReadFormsForm(const frmForms& dialog, qint32 formId);
// Fills, shows and saves or discards the form; `isNew` deletes the row on
// Cancel. True when the row was written back.
bool OpenModal_Forms(qint32 formId, bool show, bool isNew);
// The form picker: the [ID], 0 when there is no form, -1 when cancelled.
qint32 SelectForm();

// The main window's commands.
void NewFormCommand();
void OpenFormCommand();
void DeleteFormCommand();

} // namespace vrn_quality
