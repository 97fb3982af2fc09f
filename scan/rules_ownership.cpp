// Rules on ownership and meetings.
#include "data/changecontrol.h"
#include "data/documents.h"
#include "data/forms.h"
#include "data/meeting.h"
#include "data/qualityprocedures.h"
#include "pages/links.h"
#include "scan/rules.h"
#include "scan/run.h"

namespace vrn_scan {

namespace {

// `what` goes into the markup as it stands, so callers pass fixed text: "Types" gives "records
// with non-existing Types - Percentage effected: ".
QString OwnershipHeading(const QString& what)
{
    return QStringLiteral(" <U>Ownership</U> records with non-existing ") + what
           + QStringLiteral(" - Percentage effected: ");
}

QString MeetingHeading(const QString& what)
{
    return QStringLiteral(" <U>Meeting</U> records with non-existing ") + what
           + QStringLiteral(" - Percentage effected: ");
}

// The owned item as a cell names it: the link type name and its [ID].
QString OwnedItem(const dba::OwnershipRecord& o)
{
    // A type that RtnLinkName does not know gives an empty name, and the text then starts with "
    // ID: ".
    return vrn_pages::RtnLinkName(o.Type) + QStringLiteral(" ID: ") + QString::number(o.ProcedureID);
}

// The scan meetings of this run and of earlier ones have no chairperson by
// design; they are not findings.
bool IsScanMeeting(const ScanState& scan, const dba::MeetingRecord& m)
{
    // MeetingID is 0 until this run has a scan meeting, so 0 must not be compared as if it were a
    // real [ID].
    if (scan.MeetingID != 0 && m.ID == scan.MeetingID)
        return true;
    // Meetings of earlier runs are known by the title and user that CompleteScanMeeting writes.
    // Both must match: a meeting with the same title under another user is still checked. The
    // title must match exactly, while the user name may differ in case.
    return m.Title == ScanMeetingTitle && m.UserID.compare(SystemUserName, Qt::CaseInsensitive) == 0;
}

} // namespace

// Uses the type letter to choose the table in which ProcedureID must exist. In fix mode an
// ownership whose item is gone is deleted, since nothing is left for it to own; no agenda item is
// made.
QString ScanOwnershipOrigins(ScanState& scan)
{
    RuleFrame f(scan, PatternHeader(15, QStringLiteral("Relating ID"), QStringLiteral("Scope"), QStringLiteral("User")),
                OwnershipHeading(QStringLiteral("Origins")));
    f.Walk(dba::OwnershipTable(), QString(), QString(), [&](const dba::OwnershipRecord& o) {
        // The type letter is compared exactly; the types rule judges the rest.
        QString table;
        QString kind;
        // Type "D" with ProcedureID 12 looks for [ID] 12 among the documents and, if it is not
        // there, shows "Document ID:  12". A lower-case "d" matches no branch.
        if (o.Type == QLatin1String("P")) {
            table = dba::QualityProceduresTable().name;
            kind = QStringLiteral("Procedure");
        } else if (o.Type == QLatin1String("D")) {
            table = dba::DocumentsTable().name;
            kind = QStringLiteral("Document");
        } else if (o.Type == QLatin1String("R")) {
            table = dba::FormsTable().name;
            kind = QStringLiteral("Forms");
        } else {
            // Without a known letter there is no table to look in, so the record is passed over
            // here and neither reported nor deleted.
            return;
        }
        if (!f.Missing(IdExists(table, o.ProcedureID), o.ID))
            return;
        // Stays empty outside fix mode, where no deletion is tried and so none is reported.
        QString fixed;
        // The count from DeleteOwnership decides what the report says: a repair is claimed only
        // when at least one row went.
        if (scan.Fix)
            fixed = RuleFrame::Repaired(dba::DeleteOwnership(o.ID) > 0, YesCapsText);
        f.Row({Centred(kind + QStringLiteral(" ID:  ") + QString::number(o.ProcedureID)),
               Cell(o.Scope, QStringLiteral("(No Scope)")), Cell(o.User, QStringLiteral("(No name)"))},
              fixed);
    });
    return f.Result();
}

// Judges the user name alone, whatever the type or the owned item. Without fix mode one ownership
// can therefore appear both here and under ScanOwnershipOrigins, which runs earlier.
QString ScanOwnershipUsers(ScanState& scan)
{
    RuleFrame f(scan,
                PatternHeader(15, QStringLiteral("Proc/Doc Form ID"), QStringLiteral("Scope"), QStringLiteral("User")),
                OwnershipHeading(QStringLiteral("User names")));
    f.Walk(dba::OwnershipTable(), QString(), QString(), [&](const dba::OwnershipRecord& o) {
        if (!f.Missing(UserExists(o.User), o.ID))
            return;
        QString fixed;
        if (scan.Fix)
            fixed = RuleFrame::Repaired(dba::DeleteOwnership(o.ID) > 0, YesCapsText);
        f.Row({Cell(OwnedItem(o)), Cell(o.Scope, QStringLiteral("(No scope)")), Cell(o.User, QStringLiteral("(No name)"))},
              fixed);
    });
    return f.Result();
}

// Needs no lookup of another row: a type is wrong exactly when RtnLinkName has no name for it. In
// fix mode the whole ownership is deleted, not just its type.
QString ScanOwnershipTypes(ScanState& scan)
{
    RuleFrame f(scan, PatternHeader(8, QStringLiteral("Proc ID"), QStringLiteral("Scope"), QStringLiteral("Type")),
                OwnershipHeading(QStringLiteral("Types")));
    f.Walk(dba::OwnershipTable(), QString(), QString(), [&](const dba::OwnershipRecord& o) {
        if (!vrn_pages::RtnLinkName(o.Type).isEmpty())
            return;
        QString fixed;
        if (scan.Fix)
            fixed = RuleFrame::Repaired(dba::DeleteOwnership(o.ID) > 0, YesCapsText);
        // The two bad cases read differently in the report: an empty type shows "(No Type)", while
        // "x" shows "X  - (Not Recognised)".
        const QString type = o.Type.isEmpty() ? QStringLiteral("(No Type)")
                                              : o.Type.toUpper() + QStringLiteral("  - (Not Recognised)");
        f.Row({Centred(o.ProcedureID), Cell(o.Scope, QStringLiteral("(No Scope)")), Cell(type)}, fixed);
    });
    return f.Result();
}

// Unlike the three ownership rules above, this one deletes nothing. The owner may still be right
// when the group is gone, so fix mode passes the finding to ToMeeting for people to settle.
QString ScanOwnershipTrainingGroups(ScanState& scan)
{
    RuleFrame f(scan,
                PatternHeader(15, QStringLiteral("Proc/Doc/Form"), QStringLiteral("Scope"), QStringLiteral("Training Group")),
                OwnershipHeading(QStringLiteral("Training Groups")));
    // A training group of 0 means that none is set, so those records are left out of the walk.
    f.Walk(dba::OwnershipTable(), QStringLiteral("[TrainingGroup]<>0"), QString(), [&](const dba::OwnershipRecord& o) {
        // The [ID] alone is not enough: a group with that number but another [Group Type] counts
        // as missing too.
        const Found group = RowExists(dba::GroupsTable().name, QStringLiteral("[ID]=") + QString::number(o.TrainingGroup)
                                                                   + QStringLiteral(" AND [Group Type]='TNA'"));
        if (!f.Missing(group, o.ID))
            return;
        QString fixed;
        // For training group 7 the item text ends in " - Training ID: 7", after the type name and
        // [ID] of the owned item.
        if (scan.Fix)
            fixed = f.ToMeeting(OwnedItem(o) + QStringLiteral(" - Training ID: ") + QString::number(o.TrainingGroup));
        f.Row({Cell(OwnedItem(o)), Cell(o.Scope, QStringLiteral("(No Scope)")), Centred(o.TrainingGroup)}, fixed);
    });
    return f.Result(QStringLiteral(") Non-existing training groups on owners"), QString());
}

// A meeting has a chairperson when one of its attendee rows is marked as such. The ChairPerson
// text of the meeting itself is not tested; it only goes into the agenda item to show who was
// named.
QString ScanMeetingChairPersons(ScanState& scan)
{
    RuleFrame f(scan, PatternHeader(8, QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Venue")),
                MeetingHeading(QStringLiteral("Chair Persons")));
    f.Walk(dba::MeetingTable(), QString(), QString(), [&](const dba::MeetingRecord& m) {
        if (IsScanMeeting(scan, m))
            return;
        const Found chair = RowExists(dba::AttendeesTable().name, QStringLiteral("[Chairperson]") + dba::JetIs(true)
                                                                      + QStringLiteral(" AND [Meeting ID]=")
                                                                      + QString::number(m.ID));
        if (!f.Missing(chair, m.ID))
            return;
        QString fixed;
        if (scan.Fix)
            fixed = f.ToMeeting(QStringLiteral("Meeting ID: ") + QString::number(m.ID)
                                + QStringLiteral(" - Chair Person: ") + m.ChairPerson);
        f.Row({Centred(m.ID), Cell(m.Title, QStringLiteral("(No Title)")), Cell(m.Venue, QStringLiteral("(No Venue)"))},
              fixed);
    });
    return f.Result(QStringLiteral(") Chair Persons not assigned/recognised"));
}

// Looks up the previous meeting in the meeting table itself. The repair has two steps, clearing
// the reference and then recording it as an agenda item, and the second depends on the first.
QString ScanMeetingPrevious(ScanState& scan)
{
    RuleFrame f(scan,
                PatternHeader(8, QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Previous Meeting")),
                MeetingHeading(QStringLiteral("Previous Meetings")));
    f.Walk(dba::MeetingTable(), QStringLiteral("[Previous Meeting]<>0"), QString(), [&](const dba::MeetingRecord& m) {
        if (!f.Missing(IdExists(dba::MeetingTable().name, m.PreviousMeeting), m.ID))
            return;
        QString fixed;
        if (scan.Fix) {
            // The meeting no longer names the one that is gone; the item
            // keeps which it was.
            dba::MeetingRecord first = m;
            // The change is made on a copy, since UpdateChanged takes the row before and after,
            // and `m` must keep the old number for the item and the report.
            first.PreviousMeeting = 0;
            // The item is made only when exactly one row was updated. Meeting 20 with previous
            // meeting 9 gets 0, and the item reads "Meeting ID: 20 - Previous Meeting: 9".
            // Otherwise no item is made and the row shows NotFixedText.
            fixed = dba::UpdateChanged(dba::MeetingTable(), m, first) == 1
                        ? f.ToMeeting(QStringLiteral("Meeting ID: ") + QString::number(m.ID)
                                      + QStringLiteral(" - Previous Meeting: ") + QString::number(m.PreviousMeeting))
                        : NotFixedText;
        }
        f.Row({Centred(m.ID), Cell(m.Title, QStringLiteral("(No Title)")), Centred(m.PreviousMeeting)}, fixed);
    });
    return f.Result(QStringLiteral(") Non-existing Previous Meeting"), QString());
}

} // namespace vrn_scan
