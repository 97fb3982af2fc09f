#pragma once
// The publish information page: when, by whom, how long, from where to where.
#include <QDateTime>

namespace publish {

// Writes documents/publish.html and its frame page. `start` is the moment the
// publish run began (a wall-clock time as dba::Now() gives it).
void HTML_PublishInformation(const QDateTime& start);

// A date-time as the pages show it without a format of their own: the
// locale's short date and the time.
QString GeneralDateText(const QDateTime& value);

} // namespace publish
