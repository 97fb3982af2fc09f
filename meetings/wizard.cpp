/*
 * Holds the wizard's state between steps and turns it into a meeting at the end. Next() and Back()
 * move the panel number and set which buttons are enabled, while ChoosePrevious() and
 * loadPreviousDetails() fill the fields from an earlier meeting in two stages. Finish() inserts
 * the meeting first, because the agenda items and attendees need its ID, and then shows the
 * agenda. The four functions ending in Details only read the database and return the HTML that
 * becomes the text of the automatic items.
 */
#include "meetings/wizard.h"

#include "core/helpers.h"
#include "data/records.h"
#include "meetings/meetings.h"
#include "meetings/pages.h"
#include "publish/html.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/storedtext.h"

#include <QLocale>
#include <algorithm>

namespace vrn_meetings {

using publish::CrLf;
using publish::fragment;
using publish::raw;

namespace {

// A single-precision value as the user's locale writes it.
QString singleText(float value)
{
    // Swaps the point for the locale's own mark, so 2.5 reads 2,5 where a comma is the decimal
    // sign.
    return dba::JetSingle(value).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// Adds one agenda row to the meeting. Title and details go in as given, so callers may pass
// markup, as Finish() does with a title ending in <BR>.
void insertItem(qint32 meetingId, const QString& title, const QString& contributor, const QString& details)
{
    dba::AgendaRecord a;
    a.MeetingID = meetingId;
    a.Title = title;
    a.Contributor = contributor;
    a.Details = details;
    dba::InsertAgenda(a, true);
}

} // namespace

// Rebuilds missing from scratch and enables Finish when no line was added. With title and venue
// filled in but no chair person or date, the text lists those two. Only an empty string counts as
// missing for the first three fields, so one made of spaces passes.
bool MeetingWizard::CheckComplete()
{
    QString lines;
    QDateTime when;
    if (title.isEmpty())
        lines += QStringLiteral(" - Meeting Title") + CrLf;
    if (venue.isEmpty())
        lines += QStringLiteral(" - Venue") + CrLf;
    if (chairPerson.isEmpty())
        lines += QStringLiteral(" - Chair Person") + CrLf;
    // A text that cannot be read as a date counts as missing, and so does one that yields the zero
    // date, which stands for no date.
    if (!vrn_main::ReadDateTime(date, when) || when.date() == dba::ZeroDate().date())
        lines += QStringLiteral(" - Date") + CrLf;
    missing = lines.isEmpty()
                  ? QString()
                  : QStringLiteral("Please go back and fill in the following information before continuing:") + CrLf
                        + lines;
    finishEnabled = lines.isEmpty();
    return finishEnabled;
}

// Moves one panel forward. The check comes first and sees the fields as they were at the click;
// what loadPreviousDetails() brings in below is judged at the next check.
void MeetingWizard::Next()
{
    CheckComplete();
    // Leaving the summary puts the chair person among the attendees as attending, unless that
    // exact name is listed. If the user comes back and enters another chair person, the new name
    // is added and the old one stays.
    if (panel == 2) {
        const bool listed = std::any_of(attendees.begin(), attendees.end(),
                                        [this](const WizardAttendee& a) { return a.name == chairPerson; });
        // Without a chair person there is nobody to add yet.
        if (!listed && !chairPerson.trimmed().isEmpty())
            attendees.push_back({chairPerson, true, false, false});
    }
    if (panel < LastPanel) {
        ++panel;
        if (panel == LastPanel)
            nextEnabled = false;
    }
    backEnabled = true;
    // The panel number has already gone up, so this runs on arriving from panel 1. Going back to
    // panel 1 and forward again therefore loads the details anew over any edits; stepping back
    // from panel 3 does not.
    if (panel == 2 && previousId > 0)
        loadPreviousDetails();
}

// Moves one panel back and stops at 0. There is always a next panel after a step back, so Next is
// enabled without a test.
void MeetingWizard::Back()
{
    CheckComplete();
    if (panel > 0) {
        --panel;
        if (panel == 0)
            backEnabled = false;
    }
    nextEnabled = true;
}

// Takes over the title, date, chair person and attendees of the chosen meeting. For an ID of 0 or
// below, or one without a row, it returns before changing anything.
void MeetingWizard::ChoosePrevious(qint32 meetingId)
{
    dba::MeetingRecord m;
    m.ID = meetingId;
    if (meetingId <= 0 || !dba::GetMeeting(m))
        return;
    previousTitle = m.Title;
    previousDate = vrn_main::DateText(m.Date.date());
    previousId = m.ID;
    chairPerson = m.ChairPerson;
    // The chair person was just taken from the meeting's own record, so the attendees' chairperson
    // marks are not consulted here.
    loadAttendees(m.ID, false);
}

// Fills the new meeting's summary from the previous one, whose next meeting date becomes this
// meeting's date, or blank when none was set. If the row has gone since it was chosen, the fields
// stay as they are.
void MeetingWizard::loadPreviousDetails()
{
    dba::MeetingRecord m;
    m.ID = previousId;
    if (!dba::GetMeeting(m))
        return;
    title = m.Title;
    venue = m.Venue;
    // The next meeting's date as the meeting window keeps it.
    date = m.NextMeeting.date() == dba::ZeroDate().date() ? QString() : vrn_main::DateText(m.NextMeeting.date());
    loadAttendees(m.ID, true);
}

// Replaces the attendee list, so names entered earlier are dropped. With takeChair, a row marked
// as chairperson sets chairPerson; the last such row wins, and without one the present name stays.
void MeetingWizard::loadAttendees(qint32 meetingId, bool takeChair)
{
    attendees.clear();
    dba::RecordsetPtr rs;
    dba::OpenAttendees(rs, QStringLiteral("*"), QStringLiteral("[Meeting ID]=") + QString::number(meetingId),
                       QString());
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::AttendeesRecord a = dba::FetchAttendees(rs);
        attendees.push_back({a.Name, a.Attended, a.CFI, a.Appologies});
        if (takeChair && a.Chairperson)
            chairPerson = a.Name;
    }
}

// Builds a numbered list of the previous meeting's agenda items, with the actions still open
// nested under them. An item without open actions keeps its heading and gets an empty inner list.
QString MattersArisingDetails(qint32 previousMeetingId)
{
    QString d = QStringLiteral("These were agreed by all as a true reflection of the meeting: (Yes/No)<OL>") + CrLf;
    dba::RecordsetPtr items;
    dba::OpenAgenda(items, QStringLiteral("*"), QStringLiteral("[Meeting ID]=") + QString::number(previousMeetingId),
                    QString());
    for (; items && !items->Eof(); items->MoveNext()) {
        const dba::AgendaRecord item = dba::FetchAgenda(items);
        // A title may hold markup (the wizard's own "<BR>" among it).
        d += fragment("<Li>%1", raw(publish::StoredHtml(u"Agenda", u"Title", item.Title))).html + CrLf
             + QStringLiteral("<UL>") + CrLf;
        dba::RecordsetPtr actions;
        // One query per agenda item: for ID 12 the filter is [Agenda ID]=12 AND Complete=False,
        // which leaves out the finished actions.
        dba::OpenActions(actions, QStringLiteral("*"),
                         QStringLiteral("[Agenda ID]=") + QString::number(item.ID) + QStringLiteral(" AND Complete=False"),
                         QString());
        for (; actions && !actions->Eof(); actions->MoveNext()) {
            const dba::ActionsRecord a = dba::FetchActions(actions);
            d += fragment("<Li>%1<Br><B><I>Action: %2<Br>By: %3</I></B><HR>", a.ActionDetails, a.PersonActioned,
                          publish::GeneralDateText(a.CompletionDate))
                     .html
                 + CrLf;
        }
        d += QStringLiteral("</UL>") + CrLf;
    }
    return d + QStringLiteral("</OL>") + CrLf;
}

// Describes the audit issues not yet cleared, following each from issue to audit to process. The
// issues are read into a vector first, because the progress display needs the total before the
// first one is written.
QString AuditIssuesDetails()
{
    std::vector<dba::AuditIssues_IJ_GroupsRecord> issues;
    dba::RecordsetPtr rs;
    dba::OpenAuditIssues_IJ_Groups(rs, QStringLiteral("*"), QStringLiteral("[Cleared]=False"), QString());
    for (; rs && !rs->Eof(); rs->MoveNext())
        issues.push_back(dba::FetchAuditIssues_IJ_Groups(rs));
    if (issues.empty())
        return QStringLiteral("There are no outstanding issues from Audits.");
    QString d;
    qint32 i = 0;
    for (const dba::AuditIssues_IJ_GroupsRecord& issue : issues) {
        ++i;
        vrn_main::UpdateStatus(QStringLiteral("Producing report..."), i, qint32(issues.size()), true);
        dba::AuditRecord audit;
        dba::GetAudit(audit, QStringLiteral("[ID] =") + QString::number(issue.AuditID));
        dba::QualityProceduresRecord process;
        process.ID = audit.QPID;
        dba::GetQualityProcedures(process);
        const QString audited = publish::GeneralDateText(audit.AuditDate);
        d += fragment("<B>Item: </B>%1", i).html;
        // The agenda shows on the meeting's page: its links go from there,
        // and only to pages a run writes.
        const QString meetingPage = publish::GetFileName(publish::MeetingPage, 0);
        const bool processLinked = !process.Draft && publish::ProcessPagePublished(process.ID);
        // An audit is linked only if its process is, and if it is also complete and has an auditor
        // other than "?". Otherwise its number appears as plain text, even beside a linked
        // process.
        const bool auditLinked = processLinked && audit.AuditComplete && audit.Auditor != QLatin1String("?");
        if (!processLinked) {
            d += fragment(" <B>Process ID: </B>%1 - <B>Process Title: </B><U>%2</U></B><Br>", process.ID,
                          process.Title)
                     .html
                 + CrLf
                 + fragment("<B>Audit ID: </B>%1<B> Audited on: </B> %2 by %3<BR><BR>", audit.ID, audited,
                            audit.Auditor)
                       .html
                 + CrLf;
        } else {
            const QString processLink = publish::HTML_Link(
                vrn_main::GetRelativePath(publish::GetFileName(publish::ProcessPage, process.ID), meetingPage),
                publish::HtmlEscape(process.Title),
                QStringLiteral("Click to go to Procedure no.") + QString::number(process.ID), QString(), QString(),
                false);
            const QString auditLink =
                auditLinked ? publish::HTML_Link(
                                  vrn_main::GetRelativePath(publish::GetFileName(publish::AuditResultsPage, audit.ID),
                                                            meetingPage),
                                  QString::number(audit.ID), QStringLiteral("Click here to go to audit results"),
                                  QString(), QString(), false)
                            : QString::number(audit.ID);
            d += fragment(" <B>Process ID: </B>%1 - <B>Process Title: </B>%2</B><Br>", process.ID, raw(processLink))
                     .html
                 + CrLf
                 + fragment("<B>Audit ID: </B>%1<B> Audited on: </B> %2 by %3<BR><BR>", raw(auditLink), audited,
                            audit.Auditor)
                       .html
                 + CrLf;
        }
        d += fragment("<B>%1</B>  %2<Br>", issue.GroupName, issue.Details).html + CrLf + QStringLiteral("<HR>")
             + CrLf;
    }
    return d;
}

// Lists the checklist entries marked as breaches. With none it returns an empty string, which
// Finish() takes as a sign to leave the item out; the audit functions return a sentence instead.
QString BreachesDetails()
{
    QString d;
    dba::RecordsetPtr rs;
    dba::OpenAuditChecklist(rs, QStringLiteral("*"), QStringLiteral("[Breach]<>False"), QString());
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::AuditChecklistRecord item = dba::FetchAuditChecklist(rs);
        dba::QualityProceduresRecord process;
        process.ID = item.ProcedureID;
        dba::GetQualityProcedures(process);
        d += fragment("<B><I>QP-%1 - %2</I></B><Br>", process.ID, process.Title).html + CrLf
             + fragment("%1<Br>", item.MeasurementName).html + CrLf;
        const QString current = QStringLiteral("Current Level: ") + singleText(item.Measurement)
                                + QStringLiteral("<HR>") + CrLf;
        // A high target is breached from below, so its critical level is labelled low, and a low
        // target the other way round. With a high target and a critical level of 2.5, the line
        // names 2.5 as the critical low level, and the current level follows. With neither flag
        // only the current level appears.
        if (item.HighTarget)
            d += QStringLiteral("Critical Low Level:") + singleText(item.CriticalLevel) + QStringLiteral("<BR>") + CrLf;
        else if (item.LowTarget)
            d += QStringLiteral("Critical High Level:") + singleText(item.CriticalLevel) + QStringLiteral("<BR>")
                 + CrLf;
        d += current;
    }
    return d;
}

// An audit counts as overdue from the day after its date, since the comparison is strict: one
// dated today is not listed. The rows are gathered first because their number opens the text.
QString OverdueAuditsDetails()
{
    std::vector<dba::QP_IJ_AuditsRecord> audits;
    dba::RecordsetPtr rs;
    dba::OpenQP_IJ_Audits(rs, QStringLiteral("*"),
                          QStringLiteral("[Audit Date] < #") + dba::JetDate(dba::Today())
                              + QStringLiteral("# AND [Audit Complete]=False"),
                          QStringLiteral("Auditor, [Audit Date]"));
    for (; rs && !rs->Eof(); rs->MoveNext())
        audits.push_back(dba::FetchQP_IJ_Audits(rs));
    if (audits.empty())
        return QStringLiteral("There are no Audits currently overdue.");
    QString d = QStringLiteral("There are ") + QString::number(audits.size())
                + QStringLiteral(" Audits which are overdue.<Br>") + CrLf;
    for (const dba::QP_IJ_AuditsRecord& a : audits)
        d += fragment("<B>%1 - %2</B><Br>", a.ID, a.Title).html + CrLf
             + fragment("Due to be audited on %1 by %2<Br>", publish::GeneralDateText(a.AuditDate), a.Auditor).html
             + CrLf;
    return d;
}

// Expects CheckComplete() to have passed, because the date is parsed again here without testing
// the result. Returns the new ID, or 0 when the meeting could not be inserted, in which case no
// agenda item or attendee is written.
qint32 MeetingWizard::Finish()
{
    finishEnabled = false;
    QDateTime when;
    vrn_main::ReadDateTime(date, when);
    dba::MeetingRecord m;
    m.Date = when;
    m.Venue = venue;
    m.Title = title;
    m.ChairPerson = chairPerson;
    m.PreviousMeeting = previousId;
    m.MadeByWizard = true;
    m.MeetingComplete = true;
    m.Publish = false;
    const qint32 id = dba::InsertMeeting(m, true);
    if (id <= 0)
        return 0;

    // The previous meeting is read again for its date. If its row no longer exists, the new
    // meeting simply has no item for matters arising.
    if (previousId > 0) {
        dba::MeetingRecord previous;
        previous.ID = previousId;
        if (dba::GetMeeting(previous))
            insertItem(id,
                       QStringLiteral("Matters arising from previous meeting of ")
                           + QLocale().toString(previous.Date.date(), QStringLiteral("dddd dd MMMM, yyyy")),
                       QStringLiteral("Meeting<Br><Small>") + publish::HtmlEscape(publish::GeneralDateText(previous.Date))
                           + QStringLiteral("</Small>") + CrLf,
                       MattersArisingDetails(previousId));
    }
    if (auditIssues)
        insertItem(id, QStringLiteral("Issues arising from Audits<BR>"), QStringLiteral("VORN"), AuditIssuesDetails());
    if (breaches) {
        const QString details = BreachesDetails();
        if (!details.isEmpty())
            insertItem(id, QStringLiteral("Breaches in pre-determined levels"), QStringLiteral("Audit"), details);
    }
    // Clears the progress text that AuditIssuesDetails() leaves in the status line.
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
    if (overdueAudits)
        insertItem(id, QStringLiteral("Overdue Audits"), QStringLiteral("VORN"), OverdueAuditsDetails());
    for (const WizardItem& item : items)
        insertItem(id, item.title, item.contributor, item.details);
    // Added to every meeting after the user's own items, so an agenda is never empty.
    insertItem(id, QStringLiteral("A.O.B."), QString(), QString());

    // Makes sure that just the first attendee bearing the chair person's name gets the mark. If
    // two rows carry that name, the second is stored as an ordinary attendee.
    bool chairGiven = false;
    for (const WizardAttendee& a : attendees) {
        // A row without a name stands for nobody.
        if (a.name.trimmed().isEmpty())
            continue;
        dba::AttendeesRecord r;
        r.MeetingID = id;
        r.Name = a.name;
        r.Attended = a.attended;
        r.CFI = a.cfi;
        r.Appologies = a.apologies;
        // One chairperson per meeting, as the attendee dialog keeps it.
        r.Chairperson = !chairGiven && a.name == chairPerson;
        chairGiven = chairGiven || r.Chairperson;
        dba::InsertAttendees(r, true);
    }
    // Comes after the inserts, so that the agenda shown already has its items and attendees.
    ShowAgenda(id);
    return id;
}

} // namespace vrn_meetings
