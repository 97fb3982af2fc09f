#pragma once
// Meetings, their agenda items and attendees, and the actions raised at them
// or against audit issues: the rows behind the meeting windows, without any
// window. The windows collect the user's entries and hand them over here.
#include "data/records.h"

#include <QDateTime>
#include <QString>

namespace vrn_meetings {

// ---- dates
// The due date of a new action: today plus the settings' days for an action.
QDateTime DefaultDueDate();

// ---- meetings
// New Meeting: a row dated today chaired by the signed-in user; its [ID], 0
// when it could not be written.
qint32 NewMeeting();
// Deletes the meeting with its agenda and attendees in one transaction (the
// actions of its agenda items stay) and raises the meeting pages' flags, so
// that its pages go from the site. False (after the database's message) when
// nothing was deleted.
bool DeleteMeeting(qint32 meetingId);

// What the meeting window holds, as typed.
struct MeetingEntries {
    QString id;          // "Meeting ID:"
    QString title;       // "Meeting:"
    QString date;        // "Meeting Date:"
    QString nextMeeting; // "Date of next meeting"
    QString venue;       // "Venue:"
    QString previous;    // "Previous Meeting:"
    bool complete = false;
};

struct MeetingSave {
    enum Outcome {
        Saved,    // one row written
        Invalid,  // an entry cannot be read, or the write failed (another user's
                  // lock): nothing written, `message` says why
        NotSaved  // the meeting was deleted meanwhile: nothing written, `message` says so
    };
    Outcome outcome = Invalid;
    QString message;
};
// Writes the entries over the stored row; the columns the window does not
// show keep their stored values. Sets the meeting index flag whenever the
// write has reached the database.
MeetingSave SaveMeetingEntries(const MeetingEntries& entries);

// The "Yes"/"No" of the lists.
inline QString YesNo(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }

// ---- agenda items and attendees
// Deletes an agenda item and the actions raised under it (not those of an
// audit that happens to share the number) in one transaction.
bool DeleteAgendaItem(qint32 agendaId);

// Cancel of a new agenda item, attendee or action: the row goes, an agenda
// item with the actions raised under it, in one transaction. True once gone;
// else False after the box that says it is still there: the caller shows its
// dialog again with what was typed.
bool RemoveNewAgendaItem(qint32 agendaId);
bool RemoveNewAttendee(qint32 attendeeId);
bool RemoveNewAction(qint32 actionId);
// Writes the dialog's entries over the stored item; sets the meeting index
// flag. False when nothing was written (the database's message was shown).
bool SaveAgendaItem(qint32 agendaId, const QString& title, const QString& contributor, const QString& details);

struct AttendeeEntries {
    QString name;
    bool attended = false;
    bool apologies = false;
    bool cfi = false;
    bool chairperson = false;
};
// Writes the entries over the stored attendee. A meeting has one
// chairperson: asking for a second one leaves the mark off and returns the
// name of the current one (empty otherwise). `saved`, when given, tells
// whether the row was written (the database's message was shown if not).
QString SaveAttendee(qint32 attendeeId, qint32 meetingId, const AttendeeEntries& entries, bool* saved = nullptr);

// ---- actions
// A new outstanding action of an agenda item, due on the default date; its [ID].
qint32 NewAgendaAction(qint32 agendaId);
// Writes what the dialog changed in the stored action: an invalid due date
// keeps the stored one, a type of 0 or less keeps the stored type.
// Sets the action points flag. False when nothing was written (the
// database's message was shown).
bool SaveAction(qint32 actionId, const QString& details, const QString& person, const QDateTime& due,
                qint32 actionType);
// Marks the action complete on `closed` with the outcome; True when its row was written.
bool CompleteActionRow(qint32 actionId, const QDateTime& closed, const QString& outcome);
// The criteria of the outstanding actions of one person, or of all for "All".
QString OutstandingActionsCriteria(const QString& person);
// The criteria of the actions of an agenda item (audit False) or of an audit's
// issue (audit True, the issue's [ID] unless 0).
QString SourceActionsCriteria(qint32 sourceId, qint32 issueId, bool audit);

} // namespace vrn_meetings
