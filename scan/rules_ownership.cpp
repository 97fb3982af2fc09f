// Rules on ownership and meetings.
#include "scan/rules.h"

namespace vrn_scan {

QString ScanOwnershipOrigins(ScanState&) { return QString(); }
QString ScanOwnershipUsers(ScanState&) { return QString(); }
QString ScanOwnershipTypes(ScanState&) { return QString(); }
QString ScanOwnershipTrainingGroups(ScanState&) { return QString(); }
QString ScanMeetingChairPersons(ScanState&) { return QString(); }
QString ScanMeetingPrevious(ScanState&) { return QString(); }

} // namespace vrn_scan
