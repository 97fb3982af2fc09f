/*
 * Reads the approved processes and their open audits from the database, places them in a
 * twelve-month grid, and writes back a changed month or auditor. The start date gives each column
 * its month, so labels, cells and last-audit columns agree only when they are worked out from the
 * same start. ReadScheduleLine fills a line through ScheduleColumn and LastAuditColumn, while
 * CalcScheduleTotals works purely on counts its caller supplies. Both changes check the user's
 * right first, then read the record, then write it.
 */
#include "audits/schedule.h"

#include "audits/audits.h"
#include "audits/plans.h"
#include "core/helpers.h"
#include "data/audit.h"
#include "data/dba.h"
#include "data/processviews.h"
#include "data/user.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "users/rights.h"

#include <QLocale>
#include <cmath>

namespace vrn_audits {

namespace {

// Counting months through the years turns a distance across a year end into a plain subtraction:
// November 2024 to February 2025 gives 3.
int monthIndex(const QDate& d) { return d.year() * 12 + d.month() - 1; }

void showScheduleMessage(const QString& text)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, platform::Icon::None, QString());
}

// The colour share of a distance from the average, as a whole step of 0 to 255.
int share(int distance, float factor)
{
    // With a factor of 127.5 a distance of 1 gives 128, since a half goes to the even number in
    // the default rounding mode; a distance of 3 gives 382.5 and is held at 255.
    const float v = std::nearbyint(float(distance) * factor);
    return v > 255.0f ? 255 : int(v);
}

} // namespace

QDateTime ScheduleStartDate(const QString& criteria)
{
    return QDateTime(GetAuditPlanStartDate(criteria), QTime(0, 0));
}

QString ScheduleMonthLabel(const QDateTime& start, int column)
{
    // addMonths falls back to the last day of a shorter month, so a start on 31 January still
    // gives February for column 2 and skips no month.
    const QDate d = start.date().addMonths(column - 1);
    // Three letters whatever the language shortens its months to ("Sept").
    return QLocale().monthName(d.month(), QLocale::LongFormat).left(3) + QLatin1Char('-')
           + QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
}

int ScheduleColumn(const QDateTime& start, const QDateTime& auditDate)
{
    const int span = monthIndex(auditDate.date()) - monthIndex(start.date());
    return span >= 0 && span < ScheduleColumns ? span + 1 : 0;
}

double LastAuditColumn(const QDateTime& start, const QDateTime& lastAudit)
{
    // Only the month numbers count. From a March start, a last audit in May gives 2, then -10, and
    // so column -9; one in February gives -1 and so column 0.
    int m = lastAudit.date().month() - start.date().month();
    if (m > 0)
        m -= 12;
    return m + 1;
}

QString ScheduleLineTitle(const QString& title)
{
    QString t = title;
    // AuditLine turns the doubled sign back into a single one before it draws the title.
    t.replace(QLatin1Char('&'), QStringLiteral("&&"));
    t.replace(QStringLiteral("<Br>"), QStringLiteral(" "), Qt::CaseInsensitive);
    return t;
}

std::vector<dba::QualityProceduresRecord> ScheduledProcesses()
{
    std::vector<dba::QualityProceduresRecord> processes;
    dba::RecordsetPtr rs;
    if (dba::OpenQualityProcedures(rs, QStringLiteral("*"), QStringLiteral("(Approved <> False) And (draft = False)"))
        <= 0)
        return processes;
    for (; !rs->Eof(); rs->MoveNext())
        processes.push_back(dba::FetchQualityProcedures(rs));
    return processes;
}

ScheduleLine ReadScheduleLine(const dba::QualityProceduresRecord& process, const QDateTime& start)
{
    ScheduleLine line;
    line.processId = process.ID;
    line.title = ScheduleLineTitle(process.Title);
    dba::RecordsetPtr rs;
    if (dba::OpenAudit(rs, QStringLiteral("*"),
                       QStringLiteral("[QP ID] = %1 AND [Audit Complete] = False").arg(process.ID),
                       QStringLiteral("[Audit Date]"))
        <= 0)
        return line;
    // Set before the audits are placed, so a process whose open audits all lie outside the twelve
    // months still counts as having audits, with every cell empty.
    line.hasAudits = true;
    line.lastAuditColumn = LastAuditColumn(start, GetLastAuditDate(process));
    for (; !rs->Eof(); rs->MoveNext()) {
        const dba::AuditRecord audit = dba::FetchAudit(rs);
        const int column = ScheduleColumn(start, audit.AuditDate);
        if (column == 0)
            continue;
        line.cells[std::size_t(column - 1)] = {audit.ID, audit.Auditor};
    }
    return line;
}

ScheduleTotals CalcScheduleTotals(const std::array<int, ScheduleColumns>& counts)
{
    ScheduleTotals t;
    t.counts = counts;
    for (int v : counts)
        t.total += v;
    t.average = t.total / ScheduleColumns;
    // Fewer than 12 audits give an average of 0, which cannot be divided by; the factor 255 then
    // makes every month with an audit fully red and leaves the empty ones blue.
    const float factor = t.average == 0 ? 255.0f : 255.0f / float(t.average);
    for (std::size_t c = 0; c < counts.size(); ++c) {
        MonthColour& colour = t.colours[c];
        // With an average of 2, a month of 3 audits gets red 128 and blue 127, a month of 4 or
        // more is fully red, and an empty month is fully green.
        if (counts[c] > t.average) {
            colour.red = share(counts[c] - t.average, factor);
            colour.blue = 255 - colour.red;
        } else {
            colour.green = share(t.average - counts[c], factor);
            colour.blue = 255 - colour.green;
        }
    }
    t.caption = QStringLiteral("Total Audits: %1 (Average: %2)").arg(t.total).arg(t.average);
    return t;
}

ScheduleChange MoveScheduledAudit(qint32 auditId, int months)
{
    if (!vrn_users::AccessFlags.eScheduledAudits)
        return ScheduleChange::Refused;
    if (months == 0)
        return ScheduleChange::Unchanged;
    dba::AuditRecord audit;
    audit.ID = auditId;
    if (!dba::GetAudit(audit)) {
        showScheduleMessage(QStringLiteral("Could not find audit record to change"));
        return ScheduleChange::NotFound;
    }
    // The record as read is kept beside the altered copy because UpdateChanged takes both.
    dba::AuditRecord moved = audit;
    moved.AuditDate = audit.AuditDate.addMonths(months);
    if (dba::UpdateChanged(dba::AuditTable(), audit, moved) != 1)
        return ScheduleChange::NotSaved;
    return ScheduleChange::Done;
}

ScheduleChange SetScheduledAuditor(qint32 auditId, const QString& auditor)
{
    if (!vrn_users::AccessFlags.eAuditor)
        return ScheduleChange::Refused;
    dba::AuditRecord audit;
    audit.ID = auditId;
    if (!dba::GetAudit(audit)) {
        showScheduleMessage(QStringLiteral("Could not find audit record to change"));
        return ScheduleChange::NotFound;
    }
    if (audit.Auditor == auditor)
        return ScheduleChange::Unchanged;
    dba::AuditRecord assigned = audit;
    assigned.Auditor = auditor;
    if (dba::UpdateChanged(dba::AuditTable(), audit, assigned) != 1)
        return ScheduleChange::NotSaved;
    return ScheduleChange::Done;
}

QStringList AuditorNames()
{
    QStringList names;
    dba::RecordsetPtr rs;
    if (dba::OpenUser(rs, QStringLiteral("*"), QStringLiteral("Auditor <> False"), QStringLiteral("Name")) <= 0)
        return names;
    for (; !rs->Eof(); rs->MoveNext())
        names << dba::FetchUser(rs).Name;
    return names;
}

} // namespace vrn_audits
