#pragma once
// The company-wide settings: the settings row [ID] 1, the database password
// (kept in the desktop keyring), the memo switch of the settings store, and
// the entries to the lookup-list editors.
#include "data/shown.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vrn_main {

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);
    ~frmOptions() override;

    QTabWidget* SSTab1 = nullptr;
    // Text1(1) is the several-line address box Address; Text1(0) does not exist.
    QLineEdit* Text1[15] = {};
    QPlainTextEdit* Address = nullptr;
    QLineEdit* Text2 = nullptr; // MAPI user name
    QLineEdit* Text3 = nullptr; // MAPI password: never stored
    QLineEdit* Text4 = nullptr; // SMTP server
    QLineEdit* Text5 = nullptr; // SMTP address
    QLineEdit* Text6 = nullptr; // flow-chart columns
    QLineEdit* Text7 = nullptr; // flow-chart rows
    QPlainTextEdit* Text8 = nullptr; // printed message
    QLineEdit* Text9[7] = {};   // custom headings
    QCheckBox* Check[9] = {};   // Check1 .. Check8 at their numbers
    QRadioButton* Option1[4] = {};
    QRadioButton* Option2[3] = {};
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame8 = nullptr;
    QComboBox* Combo1 = nullptr; // style
    QPushButton* Command2 = nullptr; // "Get More Styles..."
    QPushButton* Command5 = nullptr; // "..."
    QPushButton* Command3[7] = {};   // the list editors
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

    // Apply: false when the settings were refused or could not be saved.
    bool apply();

private:
    void buildCompanyTab();
    void buildGeneralTab();
    void buildPublishingTab();
    void buildMailTab();
    void buildSystemTab();
    void buildHeadingsTab();
    void buildListsTab();
    void buildButtons();
    void trackChanges();
    void load();
    void changed();
    void mailSystemChosen(int index);
    void checkColumns();
    void chooseOutputFolder();
    void ok();

    bool loading_ = false;
    // The two several-line boxes as loaded: left so, they keep the stored
    // texts, which they may show with other line breaks or cut.
    QString addressShown_;
    dba::ShownRow shown_; // the settings row as loaded: a save writes only what the user changed
    QString messageShown_;
};

// Tools > Options: shows the dialog modally over the main window, for users
// with the options right.
void ShowOptions(QWidget* owner);

} // namespace vrn_main
