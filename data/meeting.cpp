/*
 * Maps meetings, agenda items and attendees between database columns and record members, with one
 * shared description per table, built when first asked for. The three hang together by number: an
 * agenda item and an attendee carry their meeting's [ID] in [Meeting ID], and a meeting can carry
 * another's in [Previous Meeting].
 */
#include "data/meeting.h"

namespace dba {

// Other meetings can name a meeting, as its agenda items and attendees do, so a walk along
// ReferencesTo("Meeting") may come back to this table; collectNaming ends such a loop by keeping
// each row once.
const Table<MeetingRecord>& MeetingTable()
{
    using R = MeetingRecord;
    static const Table<R> t{QStringLiteral("Meeting"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Date"), &R::Date},
                             {QStringLiteral("Venue"), &R::Venue},
                             {QStringLiteral("Title"), &R::Title},
                             {QStringLiteral("Chair Person"), &R::ChairPerson},
                             {QStringLiteral("Next Meeting"), &R::NextMeeting},
                             {QStringLiteral("Publish"), &R::Publish},
                             {QStringLiteral("Previous Meeting"), &R::PreviousMeeting},
                             {QStringLiteral("Made By Wizard"), &R::MadeByWizard},
                             {QStringLiteral("Meeting Complete"), &R::MeetingComplete},
                             {QStringLiteral("Date of Next Meeting"), &R::DateofNextMeeting}}};
    return t;
}

// An action that is not from an audit names its agenda item in [Agenda ID], so taking away a
// meeting also reaches [Actions] through this table.
const Table<AgendaRecord>& AgendaTable()
{
    using R = AgendaRecord;
    static const Table<R> t{QStringLiteral("Agenda"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Meeting ID"), &R::MeetingID},
                             {QStringLiteral("Title"), &R::Title},
                             {QStringLiteral("Contributor"), &R::Contributor},
                             {QStringLiteral("Details"), &R::Details}}};
    return t;
}

// [Chairperson] is a yes/no mark on the invited person here, while [Chair Person] in [Meeting] is
// text.
const Table<AttendeesRecord>& AttendeesTable()
{
    using R = AttendeesRecord;
    static const Table<R> t{QStringLiteral("Attendees"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Meeting ID"), &R::MeetingID},
                             {QStringLiteral("Name"), &R::Name},
                             {QStringLiteral("Appologies"), &R::Appologies},
                             {QStringLiteral("CFI"), &R::CFI},
                             {QStringLiteral("Attended"), &R::Attended},
                             {QStringLiteral("Chairperson"), &R::Chairperson}}};
    return t;
}

} // namespace dba
