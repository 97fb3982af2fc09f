// Rules on actions, agenda items and attendees.
#include "data/actions.h"
#include "data/dba.h"
#include "data/audit.h"
#include "data/forms.h"
#include "data/meeting.h"
#include "scan/rules.h"

namespace vrn_scan {

namespace {

// The text ends with an open label, so a caller passes just the plural name of what is missing:
// "Groups" gives "Action records with non-existing Groups - Percentage effected: ", with Action
// underlined.
QString ActionHeading(const QString& what)
{
    return QStringLiteral(" <U>Action</U> records with non-existing ") + what
           + QStringLiteral(" - Percentage effected: ");
}

// The meeting of the agenda item an action names, for a details line. An
// audit action names an audit there, so whichever item has that number is
// read; without one the line says so.
QString MeetingOfAgenda(qint32 agendaId)
{
    dba::AgendaRecord item;
    item.ID = agendaId;
    // The item's meeting number is returned without checking that this meeting exists, so a
    // details line can name a meeting that is itself gone.
    if (!dba::GetAgenda(item))
        return QStringLiteral("(not found)");
    return QString::number(item.MeetingID);
}

// An agenda item of the scan meeting that lost actions are moved to. It is
// made empty at the first action, so the actions can point to it at once, and
// completed after the walk.
class MovedActionsItem {
public:
    // `mark`: the item's number among the rule's items, for its FIXED texts.
    MovedActionsItem(int mark, const QString& titleText, const QString& closing, bool systemUserRow)
        : mark_(mark), titleText_(titleText), closing_(closing), systemUserRow_(systemUserRow)
    {
    }

    // Points the action to the item (made on first use); the line goes to
    // the item's details. The FIXED text, which Complete settles.
    QString Move(const dba::ActionsRecord& action, const QString& detailsLine)
    {
        // One item serves all the moved actions of a rule. Once an insert has failed with an error
        // text, refusal_ is set and later actions do not try again.
        if (id_ == 0 && refusal_.isEmpty()) {
            dba::AgendaRecord empty;
            id_ = dba::InsertAgenda(empty, true);
            // The reason is kept here because Complete passes it on only after the walk, when
            // other database calls have been made.
            if (id_ == 0)
                refusal_ = dba::DBAConnection->LastError().trimmed();
        }
        // The line and the count are added even when there is no item. Complete looks at the
        // count, so leaving out the failed ones could leave their marks unsettled.
        details_ += RuleFrame::DetailsLine(detailsLine);
        ++count_;
        // Without an item the action keeps its old numbers. Its row still gets the mark, which
        // Complete then settles with 0.
        if (id_ == 0)
            return RuleFrame::MeetingMark(mark_);
        // The change is made on a copy, because UpdateChanged is given both the old and the new
        // record.
        dba::ActionsRecord moved = action;
        // AgendaID and Audit must change together: the flag decides which table the number belongs
        // to, so with Audit still set the new agenda number would be looked up among the audits.
        moved.AgendaID = id_;
        moved.Audit = false;
        // On a meeting's agenda item the action belongs to no audit issue.
        moved.AuditIssueID = 0;
        dba::UpdateChanged(dba::ActionsTable(), action, moved);
        return RuleFrame::MeetingMark(mark_);
    }

    // Puts the item on the scan meeting and settles the rows' FIXED texts:
    // "SEE MEETING" only once the item is on the meeting.
    void Complete(ScanState& scan, RuleFrame& f) const
    {
        // When no action was moved there is no mark to settle, and the scan meeting is not asked
        // for on this item's account.
        if (count_ > 0)
            f.Settle(mark_, completed(scan));
    }

private:
    // Returns the item's ID once it is on the scan meeting, or 0 when any step failed. Apart from
    // a missing scan meeting, the failing steps leave their reason in scan.AgendaRefusal.
    qint32 completed(ScanState& scan) const
    {
        if (id_ == 0) {
            scan.AgendaRefusal = refusal_.isEmpty() ? QStringLiteral("the database did not add it") : refusal_;
            return 0;
        }
        // This comes before scan.MeetingID is used below; without a meeting the item is left as it
        // was inserted.
        if (EnsureScanMeeting(scan) == 0)
            return 0;
        // The item is read back so that the update starts from the stored row, and so that an item
        // deleted during the walk is noticed instead of being reported as done.
        dba::AgendaRecord stored;
        stored.ID = id_;
        if (!dba::GetAgenda(stored)) {
            scan.AgendaRefusal = QStringLiteral("the item %1 was deleted meanwhile").arg(id_);
            return 0;
        }
        dba::AgendaRecord item = stored;
        // ScanAgendaMeetings deletes, in fix mode, agenda items whose meeting it cannot find, so
        // the item has to name a real meeting.
        item.MeetingID = scan.MeetingID;
        item.Contributor = QStringLiteral("VORN");
        if (systemUserRow_)
            item.UserID = QStringLiteral("VORN");
        // The title text starts with the closing bracket: with three actions and ") Agenda IDs not
        // found in Actions" the title becomes "(3) Agenda IDs not found in Actions".
        item.Title = QLatin1Char('(') + QString::number(count_) + titleText_;
        item.Details = details_ + closing_;
        // Anything but exactly one changed row counts as a failure, with a fallback text when the
        // database gives no error.
        if (dba::UpdateChanged(dba::AgendaTable(), stored, item) != 1) {
            scan.AgendaRefusal = dba::DBAConnection->LastError().trimmed();
            if (scan.AgendaRefusal.isEmpty())
                scan.AgendaRefusal = QStringLiteral("the database did not change it");
            return 0;
        }
        return id_;
    }

    int mark_;
    // Error text of a failed insert; while it is set, Move makes no further attempt.
    QString refusal_;
    QString titleText_;
    QString closing_;
    bool systemUserRow_;
    // Stays 0 until the insert succeeds, so 0 means there is no item to point actions to.
    qint32 id_ = 0;
    // Counts the calls of Move, including those made without an item, and gives the number in the
    // title.
    qint32 count_ = 0;
    QString details_;
};

} // namespace

// No filter is set, so actions without a person are tested as well and appear as "(No Name)" if
// reported. Fix mode leaves the action unchanged and lists the person for the scan meeting.
QString ScanActionPersons(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Action Details"), QStringLiteral("Person Actioned")),
                ActionHeading(QStringLiteral("Actioned Persons")));
    f.Walk(dba::ActionsTable(), QString(), QString(), [&](const dba::ActionsRecord& a) {
        if (!f.Missing(UserExists(a.PersonActioned), a.ID))
            return;
        const QString person = a.PersonActioned.isEmpty() ? QStringLiteral("(No Name)") : a.PersonActioned;
        QString fixed;
        if (scan.Fix)
            fixed = f.ToMeeting(person + QStringLiteral(" - Meeting ID: ") + MeetingOfAgenda(a.AgendaID));
        f.Row({Centred(a.ID), Cell(a.ActionDetails), Cell(person)}, fixed);
    });
    return f.Result(QStringLiteral(") Actioned Users do not exist in Database"));
}

// Fix mode moves the lost actions to one of two agenda items, depending on whether the missing row
// was an agenda item or an audit. The marks 1 and 2 keep the FIXED texts of the two apart.
QString ScanActionAgendaAudit(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Action Details"), QStringLiteral("Agenda/Audit IDs")),
                ActionHeading(QStringLiteral("Agenda/Audit IDs")));
    MovedActionsItem agendaItem(
        1, QStringLiteral(") Agenda IDs not found in Actions"),
        QStringLiteral("View the Actions tab for the lost Actions.  These actions should be written into their "
                       "appropriate meeting and then deleted from this meeting, OR if you are sure they are "
                       "redundant, then just delete them from here."),
        false);
    MovedActionsItem auditItem(2, QStringLiteral(") Audit IDs not found in Actions"),
                               QStringLiteral("View the Actions tab for the lost Actions"), false);
    f.Walk(dba::ActionsTable(), QString(), QStringLiteral("[ID]"), [&](const dba::ActionsRecord& a) {
        // The same number means different rows depending on the flag: 12 is looked up among the
        // audits when Audit is set, otherwise among the agenda items.
        const QString& table = a.Audit ? dba::AuditTable().name : dba::AgendaTable().name;
        if (!f.Missing(IdExists(table, a.AgendaID), a.ID))
            return;
        QString fixed;
        if (scan.Fix) {
            // The old number goes into the details line because Move overwrites it in the action.
            const QString old = QString::number(a.AgendaID);
            fixed = a.Audit ? auditItem.Move(a, QStringLiteral("Audit ID: ") + old + QStringLiteral(" not found"))
                            : agendaItem.Move(a, QStringLiteral("Agenda ID: ") + old + QStringLiteral(" not found"));
        }
        f.Row({Cell(a.ID), Cell(a.ActionDetails), Cell(a.AgendaID)}, fixed);
    });
    // The counts and details are final only after the walk, and the marks must be settled before
    // Result builds the section.
    if (scan.Fix) {
        agendaItem.Complete(scan, f);
        auditItem.Complete(scan, f);
    }
    return f.Result();
}

// An action type of 0 means no group and is filtered out. Other values may match a group of any
// type, since only the ID is looked up. Fix mode reports the action but does not change it.
QString ScanActionTypes(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Action Details"), QStringLiteral("Group ID")),
                ActionHeading(QStringLiteral("Groups")));
    f.Walk(dba::ActionsTable(), QStringLiteral("[ActionType]<>0"), QString(), [&](const dba::ActionsRecord& a) {
        if (!f.Missing(IdExists(dba::GroupsTable().name, a.ActionType), a.ID))
            return;
        QString fixed;
        if (scan.Fix)
            fixed = f.ToMeeting(QStringLiteral("Group Type not found for meeting ID: ") + MeetingOfAgenda(a.AgendaID));
        f.Row({Cell(a.ID), Cell(a.ActionDetails), Cell(a.ActionType)}, fixed);
    });
    return f.Result(QStringLiteral(") Group Types for the following actions not recognised"));
}

// Looks at audit actions only. A moved action has its Audit flag cleared, so the filter no longer
// selects it in a later scan.
QString ScanActionAuditIssues(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Action Details"), QStringLiteral("Audit Issue ID")),
                ActionHeading(QStringLiteral("Audit Issues")));
    MovedActionsItem item(1, QStringLiteral(") Audit Issue IDs for the following actions not recognised"), QString(),
                          true);
    f.Walk(dba::ActionsTable(), QStringLiteral("[Audit]") + dba::JetIs(true), QString(),
           [&](const dba::ActionsRecord& a) {
               // Zero or a negative number names no audit issue, so there is nothing to look up.
               if (a.AuditIssueID <= 0)
                   return;
               if (!f.Missing(IdExists(dba::AuditIssuesTable().name, a.AuditIssueID), a.ID))
                   return;
               QString fixed;
               if (scan.Fix) {
                   // Both old numbers are written down, because Move clears the issue ID and
                   // replaces the audit ID.
                   fixed = item.Move(a, QStringLiteral("Audit Issue ID: ") + QString::number(a.AuditIssueID)
                                            + QStringLiteral(" not found for Audit ID: ") + QString::number(a.AgendaID));
               }
               f.Row({Cell(a.ID), Cell(a.ActionDetails), Cell(a.AuditIssueID)}, fixed);
           });
    if (scan.Fix)
        item.Complete(scan, f);
    return f.Result();
}

// An agenda item without its meeting is deleted in fix mode rather than moved. The FIXED text
// follows from whether the delete removed a row.
QString ScanAgendaMeetings(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Agenda Details"), QStringLiteral("Meeting ID")),
                QStringLiteral(" <U>Agenda</U> records with non-existing Meetings - Percentage effected: "));
    f.Walk(dba::AgendaTable(), QString(), QString(), [&](const dba::AgendaRecord& item) {
        if (!f.Missing(IdExists(dba::MeetingTable().name, item.MeetingID), item.ID))
            return;
        QString fixed;
        if (scan.Fix)
            fixed = RuleFrame::Repaired(dba::DeleteAgenda(item.ID) > 0);
        f.Row({Cell(item.ID), Cell(item.Details, QStringLiteral("(No Details)")), Cell(item.MeetingID)}, fixed);
    });
    return f.Result();
}

// The filter leaves out empty contributors, and in SQL a NULL does not pass the comparison either.
// The item keeps its contributor; fix mode just lists it for the scan meeting.
QString ScanAgendaContributors(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Agenda Title"), QStringLiteral("Contributor")),
                QStringLiteral(" <U>Agenda</U> records with non-existing Contributors - Percentage effected: "));
    f.Walk(dba::AgendaTable(), QStringLiteral("[Contributor]<>''"), QString(), [&](const dba::AgendaRecord& item) {
        if (!f.Missing(UserExists(item.Contributor), item.ID))
            return;
        QString fixed;
        if (scan.Fix)
            fixed = f.ToMeeting(QStringLiteral("Contributor: ") + item.Contributor + QStringLiteral("  - Meeting ID: ")
                                + QString::number(item.MeetingID));
        f.Row({Cell(item.ID), Cell(item.Title, QStringLiteral("(No Title)")),
               Cell(item.Contributor, QStringLiteral("(No name)"))},
              fixed);
    });
    return f.Result(QStringLiteral(") Contributor does not exist in the system"));
}

// As with agenda items, an attendee row whose meeting is gone is deleted in fix mode, not listed
// for the scan meeting.
QString ScanAttendeeMeetings(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Attendee Name"), QStringLiteral("Meeting ID")),
                QStringLiteral(" <U>Attendee</U> records with non-existing Meetings - Percentage effected: "));
    f.Walk(dba::AttendeesTable(), QString(), QString(), [&](const dba::AttendeesRecord& a) {
        if (!f.Missing(IdExists(dba::MeetingTable().name, a.MeetingID), a.ID))
            return;
        QString fixed;
        if (scan.Fix)
            fixed = RuleFrame::Repaired(dba::DeleteAttendees(a.ID) > 0);
        f.Row({Cell(a.ID), Cell(a.Name), Cell(a.MeetingID)}, fixed);
    });
    return f.Result();
}

// Attendees without a name are filtered out. A name that matches no user is reported, and in fix
// mode listed with its meeting number, but the row stays.
QString ScanAttendeeNames(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Details"), QStringLiteral("Attendee Name")),
                QStringLiteral(" <U>Attendee</U> records with non-existing Names - Percentage effected: "));
    f.Walk(dba::AttendeesTable(), QStringLiteral("[Name]<>''"), QString(), [&](const dba::AttendeesRecord& a) {
        if (!f.Missing(UserExists(a.Name), a.ID))
            return;
        QString fixed;
        if (scan.Fix)
            fixed = f.ToMeeting(QStringLiteral("Meeting ID: ") + QString::number(a.MeetingID) + QStringLiteral(" - ")
                                + a.Name);
        f.Row({Cell(a.ID), Cell(QStringLiteral("[Name] not found")), Cell(a.Name, QStringLiteral("(No Name)"))},
              fixed);
    });
    return f.Result(QStringLiteral(") Attendee names not found on the system"));
}

} // namespace vrn_scan
