#pragma once
// The audit schedule window: the open audits of the approved processes over
// twelve months, one line per process, with the count of each month below.
// An audit is moved to another month, given an auditor or opened here.
#include <QLabel>
#include <QWidget>
#include <vector>

class QScrollBar;

namespace vrn_audits {

class AuditHeader;
class AuditLine;

class frmAuditShd : public QWidget {
    Q_OBJECT
public:
    static frmAuditShd* instance();

    void CalcAuditTotals();

    void VScroll1_Change();
    void AuditHeader1_Scroll();
    void AuditHeader2_Scroll();
    void AuditLine1_MoveAudit(int index, int source, int target);
    void AuditLine1_SelectCell(int index, int cell);
    void AuditLine1_OpenAudit(int index, int cell);
    void AuditLine1_OpenProcess(int index);
    void AuditLine1_OpenProcessAlt(int index);
    void AuditLine1_AuditorMenu(int index, int button);

    QWidget* Picture1 = nullptr;
    AuditHeader* AuditHeader1 = nullptr;
    QWidget* Picture2 = nullptr;
    AuditHeader* AuditHeader2 = nullptr;
    QWidget* Picture4 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QWidget* ScrollWindow = nullptr;
    QWidget* Picture3 = nullptr;
    std::vector<AuditLine*> AuditLine1;
    QLabel* VIS = nullptr; // the last line hidden from the top, -1: none

    // The line whose cell was right-clicked last.
    int SelectedAuditLine = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend frmAuditShd* ShowAuditSchedule();
    frmAuditShd();
    void Form_Load();
    void placeLines();
    AuditLine* addLine();
};

// Opens the window, or brings it to the front when it is open.
frmAuditShd* ShowAuditSchedule();

} // namespace vrn_audits
