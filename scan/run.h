#pragma once
// The status scan: runs the 35 integrity rules in their order, makes the
// system user and the scan meeting, and writes the status report.
#include "scan/frame.h"

#include <vector>

namespace vrn_scan {

// Where the run shows which table group it scans and how far the whole scan
// has come (the wizard's caption and lower bar).
class ScanView {
public:
    virtual ~ScanView() = default;
    // Shows the caption and lets pending user-interface events run.
    virtual void SetCaption(const QString& text) = 0;
    virtual void SetOverall(qint32 percent) = 0;
};

// One step of the scan: an optional caption shown before it, an optional rule,
// and the overall bar's value after it (-1: left as it is).
struct ScanStep {
    const char* caption;
    RuleFunction rule;
    qint32 overall;
};

// The steps in scan order.
const std::vector<ScanStep>& ScanOrder();

// The report's file name in the output folder.
inline const QString StatusReportFile = QStringLiteral("status report.html");
// The scan meeting's title.
inline const QString ScanMeetingTitle = QStringLiteral("VORN - System Report");
// The system user's name: the contributor of the scan's agenda items.
inline const QString SystemUserName = QStringLiteral("VORN");

// Makes the system user when it is missing.
void EnsureSystemUser();

// Runs the whole scan and writes the report; `meetingId` gets the scan
// meeting's [ID], or 0 when none was needed. Fix mode makes the system user
// and repairs; without it no row changes. Either pointer may be nullptr.
void RunStatusScan(bool fix, qint32& meetingId, RuleProgress* ruleBar, ScanView* view);

// The path of the status report in the output folder; empty while no output
// folder is set.
QString StatusReportPath();
// Shows the status report in the browser window.
void ShowStatusReport();

} // namespace vrn_scan
