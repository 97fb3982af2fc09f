#pragma once
// The published pages of meetings and actions: each meeting's agenda and
// minutes, the meeting index, the outstanding and completed action points,
// and the chart of actions by month and type.
#include "data/records.h"

#include <QString>
#include <vector>

namespace vrn_main {
class Registry;
}

namespace vrn_meetings {

// The meeting's page (meetings/m<ID>.html) and its frame page; nothing for a
// meeting that does not exist.
void HTML_Agenda(qint32 meetingId);
// Writes the meeting's page (making the output folders it needs) and shows
// it in the browser window: the meeting window's preview and the wizard's end.
void ShowAgenda(qint32 meetingId);
// The page of every meeting, oldest first.
void PublishMeetings();
// documents/meetidx.html, newest meeting first.
void HTML_MeetingIndex();

// One action as a table row; `pagePath` is the page (or its folder) that will
// hold it, `source` puts the meeting or audit issue it came from first.
QString HTML_ActionPoint(const dba::Actions_IJ_GroupsRecord& action, const QString& pagePath, bool source);
// documents/actpt.html (completed) or documents/actp.html (outstanding).
void HTML_ActionPoints(bool completed);

// One colour of the actions chart: an action type and its image.
struct ChartColour {
    qint32 id = 0;
    QString image; // "cht1.gif" .. "cht9.gif"
};
// The legend of the action types (list kind "ACT"), images relative to
// `basePath`; fills `colours` in the types' order.
QString ChartKey(const QString& groupType, const QString& basePath, std::vector<ChartColour>& colours);
// documents/sumact.html: the actions raised per month as stacked bars.
void HTML_GroupsChart();

// The writers of the publish run's steps "Meeting index", "Action points",
// "Meetings" and "Actions chart".
void RegisterPublishSteps(vrn_main::Registry& registry);

} // namespace vrn_meetings
