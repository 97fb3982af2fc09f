// Rules on actions, agenda items and attendees.
#include "scan/rules.h"

namespace vrn_scan {

QString ScanActionPersons(ScanState&) { return QString(); }
QString ScanActionAgendaAudit(ScanState&) { return QString(); }
QString ScanActionTypes(ScanState&) { return QString(); }
QString ScanActionAuditIssues(ScanState&) { return QString(); }
QString ScanAgendaMeetings(ScanState&) { return QString(); }
QString ScanAgendaContributors(ScanState&) { return QString(); }
QString ScanAttendeeMeetings(ScanState&) { return QString(); }
QString ScanAttendeeNames(ScanState&) { return QString(); }

} // namespace vrn_scan
