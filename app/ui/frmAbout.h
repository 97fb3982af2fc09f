#pragma once
// The About window: the program's version and the versions of its parts.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace vrn_main {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

    QLabel* lblVersion;
    QListWidget* List1;
    QPushButton* cmdSysInfo;
    QPushButton* cmdOK;

    // Starts the system-information tool, or says that there is none.
    void StartSysInfo();
};

// The rows of the parts list: a label padded to 30 characters and a version.
QStringList AboutRows();

// Help > About: shows the window modally over `parent`.
void ShowAbout(QWidget* parent);

} // namespace vrn_main
