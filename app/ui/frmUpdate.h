#pragma once
// The small progress window of the publish runs: a heading, a status text, a
// step bar and an overall bar.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace vrn_main {

// True exactly while the progress window is loaded.
extern bool UpdateFormLoaded;

class frmUpdate : public QDialog {
    Q_OBJECT
public:
    explicit frmUpdate(QWidget* parent = nullptr);
    ~frmUpdate() override;

    QLabel* Label1;             // heading
    QLabel* Label2;             // status text
    QProgressBar* ProgressBar2; // step bar
    QProgressBar* ProgressBar1; // overall bar
};

// The loaded progress window, loading it (hidden) when it is not loaded.
frmUpdate* LoadUpdateForm();
// The loaded progress window, or nullptr.
frmUpdate* UpdateForm();
// Unloads the progress window when it is loaded.
void UnloadUpdateForm();

} // namespace vrn_main
