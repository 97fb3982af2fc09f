/*
 * Creates, saves and deletes meetings with their agenda items, attendees and actions, and builds
 * the selection text for lists of actions. The saves share one pattern: load the stored row, copy
 * it, change the copy, then write the difference between the two, so the untouched stored record
 * has to survive until the write. Deletions that span tables go through one transaction. The
 * meeting save reports an outcome with a message, while the smaller saves answer with a flag and
 * the attendee save also names a sitting chairperson.
 */
#include "meetings/meetings.h"

#include "changes/changedsave.h"
#include "core/helpers.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/transaction.h"
#include "platform/database.h"
#include "publish/flags.h"
#include "data/newitem.h"

#include <QLocale>
#include <limits>

namespace vrn_meetings {

namespace {

const QString TypeMismatch = QStringLiteral("Type mismatch");

// Spaces around the number are accepted, so " 42 " gives 42; empty text, "4x" or a number beyond
// 32 bits gives False and leaves `value` as it was.
bool readWholeNumber(const QString& text, qint32& value)
{
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    if (ok)
        value = n;
    return ok;
}

// Runs the statements, all of them or none; False after the database's
// message when any of them failed.
bool runTogether(const QStringList& statements, qint64* firstRows = nullptr)
{
    // An empty text means the transaction went through. `firstRows` takes the count of the first
    // statement alone, and has meaning only when the whole run succeeded.
    const QString error = vrn_changes::WriteInOneTransaction([&](platform::Connection& c) {
        for (int i = 0; i < statements.size(); ++i) {
            const qint64 n = c.Execute(statements[i]);
            if (i == 0 && firstRows)
                *firstRows = n;
        }
    });
    if (!error.isEmpty())
        dba::ShowDbError(error);
    return error.isEmpty();
}

// `agendaSelection` goes inside IN (...), so it can be one ID or a list. Audit actions also keep
// their source in [Agenda ID], so without the [Audit]=False test an audit's actions with the same
// number would be deleted too.
QString agendaActions(const QString& agendaSelection)
{
    return QStringLiteral("DELETE FROM [Actions] WHERE [Audit]=False AND [Agenda ID] IN (") + agendaSelection
           + QLatin1Char(')');
}

} // namespace

// Counts calendar days from today: with a setting of 14, an action raised on 1 March falls due on
// 15 March.
QDateTime DefaultDueDate()
{
    return dba::Today().addDays(vrn_main::Company.SysSettings.DefaultActionCompletion);
}

qint32 NewMeeting()
{
    dba::MeetingRecord m;
    m.Date = dba::Today();
    m.ChairPerson = vrn_main::Session.CurrentUserFullName;
    return dba::InsertMeeting(m, true);
}

// True only when a meeting row was really removed. The [Meeting] statement must stay first in the
// list, because `rows` holds the count of the first one; agenda or attendee rows removed for a
// meeting already gone still give False.
bool DeleteMeeting(qint32 meetingId)
{
    const QString id = QString::number(meetingId);
    qint64 rows = 0;
    // The actions raised under its agenda items stay: they are work still to
    // be done, and the status scan reports those whose item is gone.
    const bool ok = runTogether({QStringLiteral("DELETE FROM [Meeting] WHERE [ID]=") + id,
                                 QStringLiteral("DELETE FROM [Agenda] WHERE [Meeting ID]=") + id,
                                 QStringLiteral("DELETE FROM [Attendees] WHERE [Meeting ID]=") + id},
                                &rows);
    if (!ok)
        return false;
    return rows > 0;
}

// Checks the entries in order and returns at the first that fails, with its message and nothing
// written. Only when all of them pass does the transaction start.
MeetingSave SaveMeetingEntries(const MeetingEntries& e)
{
    MeetingSave result;
    dba::MeetingRecord m;
    if (!readWholeNumber(e.id, m.ID)) {
        result.message = TypeMismatch;
        return result;
    }
    if (!dba::GetMeeting(m)) {
        // Deleted by another user meanwhile: told as every editor tells it.
        result.outcome = MeetingSave::NotSaved;
        result.message = QString(dba::RowGoneText);
        return result;
    }
    // Kept as loaded: it decides which dates and which previous meeting were really altered, and
    // it is the base against which the update is worked out.
    const dba::MeetingRecord stored = m;
    m.Title = e.title;
    QDateTime date;
    if (!vrn_main::ReadBoxDate(e.date, date)) {
        result.message = QStringLiteral("Sorry, The meeting date is not a valid date");
        return result;
    }
    // A box still showing the stored date as it was given keeps it whole.
    const auto kept = [](const QDateTime& value, const QString& box, const QDateTime& typed) {
        // Compares texts, not dates: if the box still reads as the stored value would be shown,
        // the stored value wins over the one parsed from the box.
        return box == vrn_main::BoxDateText(value) ? value : typed;
    };
    m.Date = kept(stored.Date, e.date, date);
    m.NewRecord = false;
    m.Venue = e.venue;
    m.MeetingComplete = e.complete;
    QDateTime next;
    if (!vrn_main::ReadBoxDate(e.nextMeeting, next)) {
        result.message = QStringLiteral("Sorry, The next meeting date is not a valid date");
        return result;
    }
    m.NextMeeting = kept(stored.NextMeeting, e.nextMeeting, next);
    // The meeting this one follows: 0 for none, else one that exists.
    const QString previousCaption = QStringLiteral("Previous Meeting");
    qint64 previous = 0;
    // The upper bound is the largest qint32, which is what lets `previous` be narrowed further
    // down without changing its value.
    switch (vrn_main::ReadWholeNumber(e.previous, 0, std::numeric_limits<qint32>::max(), previous)) {
    case vrn_main::WholeNumberRead::Read:
        break;
    case vrn_main::WholeNumberRead::NotANumber:
        result.message = vrn_main::NotANumberText(previousCaption);
        return result;
    case vrn_main::WholeNumberRead::OutOfRange:
        result.message = vrn_main::NotAWholeNumberText(previousCaption, 0, std::numeric_limits<qint32>::max());
        return result;
    }
    // Looked up only when altered, so a meeting whose stored predecessor has since been deleted
    // can still be saved. With 7 stored, leaving 7 skips the lookup, while typing 12 requires
    // meeting 12 to exist.
    if (previous != 0 && previous != stored.PreviousMeeting) {
        dba::MeetingRecord before;
        before.ID = qint32(previous);
        if (!dba::GetMeeting(before)) {
            result.message = QStringLiteral("Meeting %1 not found.").arg(previous);
            return result;
        }
    }
    m.PreviousMeeting = qint32(previous);
    // Through the one save road, judged and written in one transaction: a
    // question of whose value to keep is asked with the database free and
    // asked again where the column changed again meanwhile; a save that
    // another user's lock stops writes nothing and leaves the window with
    // the entries, to be saved again.
    dba::MeetingRecord stamped = m;
    // The user name goes into a copy, not into `m`. Were it in `m`, a save by a different user
    // with no edits would count as a change and be written.
    stamped.UserID = vrn_main::Session.CurrentUserName;
    bool unchanged = false;
    qint64 rows = 0;
    const QString error = dba::WriteInOneTransaction([&](platform::Connection& c) {
        // A meeting left as it was is not written, so its last writer stays.
        unchanged = dba::UpdateChangedText(dba::MeetingTable(), stored, m).isEmpty();
        if (unchanged)
            return;
        // Throwing inside the transaction is what undoes the update; checking the count after it
        // had ended would be too late.
        rows = c.Execute(dba::UpdateChangedText(dba::MeetingTable(), stored, stamped));
        // A key that names several rows writes none of them.
        if (rows > 1)
            throw platform::DbError(QString(dba::RowNotOneText).arg(rows));
    });
    if (!error.isEmpty()) {
        // A row that has gone is told apart from other errors by its text, so the comparison
        // depends on that exact constant.
        result.outcome = error == dba::RowGoneText ? MeetingSave::NotSaved : MeetingSave::Invalid;
        result.message = error;
        return result;
    }
    if (unchanged) {
        result.outcome = MeetingSave::Saved;
        return result;
    }
    if (rows == 1) {
        // The window stays open: its next save starts from what it saved.
        dba::SavedAsShown(dba::MeetingTable(), stored, stamped);
        result.outcome = MeetingSave::Saved;
    } else {
        // More than one row has already ended as an error above, so here the update matched no
        // row: the meeting went between loading and writing.
        result.outcome = MeetingSave::NotSaved;
        result.message = QString(dba::RowGoneText);
    }
    return result;
}

// The item and its non-audit actions go together or not at all. The answer says that the
// statements ran, not that the item existed.
bool DeleteAgendaItem(qint32 agendaId)
{
    const QString id = QString::number(agendaId);
    if (!runTogether({QStringLiteral("DELETE FROM [Agenda] WHERE [ID]=") + id, agendaActions(id)}))
        return false;
    return true;
}

bool RemoveNewAgendaItem(qint32 agendaId)
{
    if (!dba::RemoveNewItem(QStringLiteral("The new agenda item"), dba::AgendaTable(), agendaId))
        return false;
    return true;
}

bool RemoveNewAttendee(qint32 attendeeId)
{
    return dba::RemoveNewItem(QStringLiteral("The new attendee"), dba::AttendeesTable(), attendeeId);
}

bool RemoveNewAction(qint32 actionId)
{
    return dba::RemoveNewItem(QStringLiteral("The new action"), dba::ActionsTable(), actionId);
}

// False when the row could not be loaded for changing or when the update did not write exactly one
// row.
bool SaveAgendaItem(qint32 agendaId, const QString& title, const QString& contributor, const QString& details)
{
    dba::AgendaRecord stored;
    stored.ID = agendaId;
    if (!dba::GetToChange(dba::AgendaTable(), stored))
        return false;
    dba::AgendaRecord a = stored;
    a.Title = title;
    a.Contributor = contributor;
    a.Details = details;
    a.NewRecord = false;
    a.UserID = vrn_main::Session.CurrentUserName;
    if (dba::UpdateChanged(dba::AgendaTable(), stored, a) != 1)
        return false;
    return true;
}

// Returns the name of the attendee who already chairs the meeting when that stops this one from
// becoming chairperson; the other entries are written all the same. An empty text alone does not
// prove a save, since a row that could not be loaded gives it too, so `saved` has to be looked at.
QString SaveAttendee(qint32 attendeeId, qint32 meetingId, const AttendeeEntries& e, bool* saved)
{
    dba::AttendeesRecord stored;
    stored.ID = attendeeId;
    if (!dba::GetToChange(dba::AttendeesTable(), stored)) {
        if (saved)
            *saved = false;
        return QString();
    }
    dba::AttendeesRecord a = stored;
    a.Name = e.name;
    a.CFI = e.cfi;
    a.Attended = e.attended;
    a.Appologies = e.apologies;
    QString current;
    // Unticking clears the flag without a lookup, and an attendee already in the chair keeps it.
    // Only a new claim searches the meeting for another chairperson, leaving out this attendee's
    // own row.
    if (!e.chairperson) {
        a.Chairperson = false;
    } else if (!a.Chairperson) {
        dba::AttendeesRecord chair;
        if (dba::GetAttendees(chair, QStringLiteral("[Chairperson]<>False AND [Meeting ID]=")
                                         + QString::number(meetingId) + QStringLiteral(" AND [ID]<>")
                                         + QString::number(attendeeId)))
            current = chair.Name;
        else
            a.Chairperson = true;
    }
    a.NewRecord = false;
    a.UserID = vrn_main::Session.CurrentUserName;
    const bool written = dba::UpdateChanged(dba::AttendeesTable(), stored, a) == 1;
    if (saved)
        *saved = written;
    return current;
}

// The action starts as a non-audit one, which ties [Agenda ID] to an agenda item and lets the
// action be deleted along with it.
qint32 NewAgendaAction(qint32 agendaId)
{
    dba::ActionsRecord a;
    a.AgendaID = agendaId;
    a.CompletionDate = DefaultDueDate();
    a.Audit = false;
    return dba::InsertActions(a, true);
}

// An invalid `due` or an `actionType` of 0 or less means "leave as stored"; the details and the
// person are always replaced, even by empty text.
bool SaveAction(qint32 actionId, const QString& details, const QString& person, const QDateTime& due,
                qint32 actionType)
{
    dba::ActionsRecord stored;
    stored.ID = actionId;
    if (!dba::GetToChange(dba::ActionsTable(), stored))
        return false;
    dba::ActionsRecord a = stored;
    a.ActionDetails = details;
    a.PersonActioned = person;
    if (due.isValid())
        a.CompletionDate = due;
    if (actionType > 0)
        a.ActionType = actionType;
    a.NewRecord = false;
    if (dba::UpdateChanged(dba::ActionsTable(), stored, a) != 1)
        return false;
    return true;
}

// Closes the action whether or not it was complete already; a second call replaces the outcome and
// the closing date.
bool CompleteActionRow(qint32 actionId, const QDateTime& closed, const QString& outcome)
{
    dba::ActionsRecord stored;
    stored.ID = actionId;
    if (!dba::GetToChange(dba::ActionsTable(), stored))
        return false;
    dba::ActionsRecord a = stored;
    a.Complete = true;
    a.Outcome = outcome;
    // [Completion Date] stays the due date, so that lateness can still be seen.
    a.Closed = closed;
    if (dba::UpdateChanged(dba::ActionsTable(), stored, a) != 1)
        return false;
    return true;
}

// The word "All", in exactly that case, lifts the restriction to one person; completed actions are
// left out either way.
QString OutstandingActionsCriteria(const QString& person)
{
    if (person == QLatin1String("All"))
        return QStringLiteral("Complete = False");
    // The name stands inside a quoted SQL literal, so it has to pass through SQLQuote: an
    // apostrophe, as in O'Brien, would otherwise end the literal early.
    return QStringLiteral("Complete = False and [Person Actioned]='") + dba::SQLQuote(person)
           + QLatin1Char('\'');
}

// The audit flag belongs in the selection because agenda items and audits share the [Agenda ID]
// column, so source 7 could mean either. An `issueId` of 0 takes in all of the source's actions,
// while 3 adds " AND [Audit Issue ID]=3".
QString SourceActionsCriteria(qint32 sourceId, qint32 issueId, bool audit)
{
    QString c = QStringLiteral("[Agenda ID]=") + QString::number(sourceId) + QStringLiteral(" And Audit")
                + dba::JetIs(audit);
    if (issueId != 0)
        c += QStringLiteral(" AND [Audit Issue ID]=") + QString::number(issueId);
    return c;
}

} // namespace vrn_meetings
