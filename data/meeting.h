#pragma once
// Meetings: the meetings, their agenda items and the people invited.
#include "data/engine.h"

namespace dba {

// [Meeting]: one row per quality meeting.
struct MeetingRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    QDateTime Date = ZeroDate();
    QString Venue;
    QString Title;
    QString ChairPerson;
    QDateTime NextMeeting = ZeroDate();
    bool Publish = false;
    qint32 PreviousMeeting = 0;
    bool MadeByWizard = false;
    bool MeetingComplete = false;
    QDateTime DateofNextMeeting = ZeroDate();
};

const Table<MeetingRecord>& MeetingTable();
DBA_COMMON_FAMILY(Meeting)

// [Agenda]: the items on the agenda of a meeting.
struct AgendaRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint32 MeetingID = 0;
    QString Title;
    QString Contributor;
    QString Details;
};

const Table<AgendaRecord>& AgendaTable();
DBA_COMMON_FAMILY(Agenda)

// [Attendees]: the people invited to a meeting.
struct AttendeesRecord {
    qint32 ID = 0;
    bool NewRecord = false;
    QString UserID;
    qint32 MeetingID = 0;
    QString Name;
    bool Appologies = false;
    bool CFI = false;
    bool Attended = false;
    bool Chairperson = false;
};

const Table<AttendeesRecord>& AttendeesTable();
DBA_COMMON_FAMILY(Attendees)

} // namespace dba
