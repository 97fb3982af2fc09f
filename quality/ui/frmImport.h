#pragma once
// The import of processes from a text file.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vrn_quality {

class frmImport : public QDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget* parent = nullptr);
    ~frmImport() override;

    QComboBox* Combo1 = nullptr;  // "Quality Processes"
    QLineEdit* Text1 = nullptr;   // delimiter
    QLineEdit* Text2 = nullptr;   // qualifier
    QCheckBox* Check1 = nullptr;  // header row
    QLineEdit* Text3 = nullptr;   // file name
    QPushButton* Command1 = nullptr; // "..."
    QPushButton* Command2 = nullptr; // "&Import"

    // The number of processes the last import inserted.
    int lastImported() const { return imported_; }

private:
    void import();
    int imported_ = 0;
};

// File > Utilities > Import Records: the dialog, then the process pages are
// due for republishing whatever happened in it.
void ImportRecords(QWidget* owner);

} // namespace vrn_quality
