#pragma once
// The twelve-month audit plans of the published site: the overall plan, which
// also schedules the next audits of every approved process, the plan of each
// auditor, and one schedule page per month.
#include <QDate>
#include <QString>
#include <QVariantList>

namespace vrn_main {
class Registry;
}

namespace vrn_audits {

// The first day of a plan over the open audits that `criteria` selects from
// [QP_IJ_Audits] (`values` bound to its "?"): the earliest such audit's day
// when its process is approved and audited, unless that lies in a later month
// than today; otherwise today.
QDate GetAuditPlanStartDate(const QString& criteria, const QVariantList& values = {});

// The part of a page name that stands for an auditor: the whole name, lower
// case, with every character other than a-z and 0-9 written as "_" and the
// hex of its UTF-8 bytes, so that no two names share a page and no name can
// leave the folder.
QString AuditorToken(const QString& name);
// The plan of one auditor and its frame page.
QString AuditorPlanPath(const QString& name);
QString AuditorFramePath(const QString& name);

// The overall plan (empty name), which writes the month pages and schedules
// the audits of the approved processes; or the plan of one auditor.
void PublishAuditPlan2(const QString& auditor);
// Schedules the next audits of the approved processes in the plan's months,
// each making the pages that show it due. A publish run that writes the plan
// does this first (its step "Scheduling audits"), so that every page it
// writes shows them.
void ScheduleNextAudits();
// The plan of every auditor.
void PublishAuditPlan3();
// The schedule page of the month that holds `month`; the number of audits it lists.
qint32 HTML_AuditPlanForMonth(const QDate& month);

// Joins the plans, the auditor list and the overdue audits to the publish run.
void RegisterPlanPages(vrn_main::Registry& registry);

} // namespace vrn_audits
