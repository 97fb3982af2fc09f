#pragma once
// The twelve-month audit schedule without its window: where a plan starts,
// which month column an open audit falls into, the lines of the approved
// processes, the totals row with its colours, and the two changes the window
// makes to an audit (its month and its auditor).
#include "data/qualityprocedures.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace vrn_audits {

inline constexpr int ScheduleColumns = 12;

// The first day of the schedule's twelve months: the audit plan's start
// (GetAuditPlanStartDate) over the audits that match the criteria, at midnight.
QDateTime ScheduleStartDate(const QString& criteria);

// The label of a column (1 to 12): the month c - 1 months after the start,
// as "Mar-07" in the user's language.
QString ScheduleMonthLabel(const QDateTime& start, int column);

// The column (1 to 12) of an audit's month in a plan from `start`; 0 when
// the month lies before the start month or twelve or more months after it.
int ScheduleColumn(const QDateTime& start, const QDateTime& auditDate);

// Where the month of the last completed audit lies against the columns:
// 1 in the start month, 0 the month before, down to -10; years are not
// compared.
double LastAuditColumn(const QDateTime& start, const QDateTime& lastAudit);

// A process title as a line shows it: "<Br>" becomes a blank and "&" is
// doubled so that a label shows it as it is.
QString ScheduleLineTitle(const QString& title);

struct ScheduleCell {
    qint32 auditId = 0; // 0: the cell holds no audit
    QString auditor;
};

struct ScheduleLine {
    qint32 processId = 0;
    QString title;      // as ScheduleLineTitle gives it
    bool hasAudits = false;
    double lastAuditColumn = 0; // meaningful only with hasAudits
    std::array<ScheduleCell, ScheduleColumns> cells{};
};

// The processes the schedule has a line for: approved and not draft.
std::vector<dba::QualityProceduresRecord> ScheduledProcesses();

// The open audits of the process placed in their months, earliest first, so
// that of two audits in one month the later one holds the cell. Audits
// outside the twelve months are left out, never folded onto another year's
// month.
ScheduleLine ReadScheduleLine(const dba::QualityProceduresRecord& process, const QDateTime& start);

struct MonthColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const MonthColour&) const = default;
};

struct ScheduleTotals {
    std::array<int, ScheduleColumns> counts{};
    int total = 0;
    int average = 0; // total / 12, remainder dropped
    // Blue at the average, greener the emptier, redder the fuller.
    std::array<MonthColour, ScheduleColumns> colours{};
    QString caption; // "Total Audits: 30 (Average: 2)"
};

ScheduleTotals CalcScheduleTotals(const std::array<int, ScheduleColumns>& counts);

enum class ScheduleChange {
    Done,
    Unchanged, // nothing to do
    Refused,   // the user lacks the right; nothing is written or shown
    NotFound,  // shown to the user
    NotSaved   // shown to the user
};

// Moves the audit's date by that many calendar months (a day the new month
// lacks becomes its last day; the time stays). Needs [eScheduled Audits].
ScheduleChange MoveScheduledAudit(qint32 auditId, int months);

// Gives the audit another auditor. Needs [eAuditor]; the same name again
// writes nothing.
ScheduleChange SetScheduledAuditor(qint32 auditId, const QString& auditor);

// The names of the users who audit, in name order.
QStringList AuditorNames();

} // namespace vrn_audits
