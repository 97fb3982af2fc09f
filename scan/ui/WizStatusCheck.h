#pragma once
// The status scan's wizard: six pages from the introduction to the progress
// page, which runs the scan and then offers the report and the scan meeting.
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vrn_scan {

class WizStatusCheck : public QWidget {
    Q_OBJECT
public:
    WizStatusCheck();
    ~WizStatusCheck() override;

    QStackedWidget* Picture1 = nullptr;       // the six pages
    QCheckBox* chkFix = nullptr;              // "Fix problems encountered"
    QCheckBox* ChkView = nullptr;             // "View HTML Report"
    std::array<QLabel*, 3> Label8{};          // the summary of the choices
    QLabel* Label1 = nullptr;                 // the recommendation
    QLabel* Label2 = nullptr;                 // the outcome
    QLabel* Label3 = nullptr;                 // the table group being scanned
    QLabel* MEETING_ID = nullptr;             // the scan meeting's [ID] (hidden)
    QProgressBar* ProgressBar1 = nullptr;     // the rule's rows
    QProgressBar* ProgressBar2 = nullptr;     // the whole scan
    std::array<QPushButton*, 13> Command1{};  // every button, by index

    void Command1_Click(int index);
    void StartStatusScan();
    bool Scanning() const { return scanning_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Bars;
    std::unique_ptr<Bars> bars_;
    bool scanning_ = false;
};

// Shows the wizard, making it when it is not open; an open one keeps its page.
void ShowStatusCheck();
// The wizard when it is open.
WizStatusCheck* OpenStatusCheck();

} // namespace vrn_scan
