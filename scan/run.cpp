/*
 * Drives the status scan from a fixed table of steps and turns the text the rules return into one
 * HTML report. A single ScanState passes through the rules and carries the fix flag and the [ID]
 * of the scan meeting, which stays 0 as long as no finding needed one. In fix mode the system user
 * is made before the first rule, the meeting is titled before the rules on meetings run, and it is
 * completed after the last rule. The report is written last, so its summary can name the meeting.
 */
#include "scan/run.h"

#include "data/meeting.h"
#include "data/user.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/seed.h"
#include "scan/rules.h"
#include "users/rights.h"

namespace vrn_scan {

// A null caption leaves the previous one showing, and a null rule only moves the overall bar. The
// values must not fall from step to step, or the bar would run backwards. The last step has -1, so
// the bar stays at 93 until RunStatusScan sets 95 and 100.
const std::vector<ScanStep>& ScanOrder()
{
    static const std::vector<ScanStep> steps = {
        // Keys first: the rules after them find rows by their [ID].
        {nullptr, ScanTableKeys, 1},
        {"Scanning Actions...", ScanActionPersons, 2},
        {nullptr, ScanActionAgendaAudit, 4},
        {nullptr, ScanActionTypes, 6},
        {nullptr, ScanActionAuditIssues, 8},
        {"Scanning Agendas...", ScanAgendaMeetings, 10},
        {nullptr, ScanAgendaContributors, 12},
        {"Scanning Attendees", ScanAttendeeMeetings, 14},
        {nullptr, ScanAttendeeNames, 16},
        {"Scanning Audits...", ScanAuditProcedures, 18},
        {nullptr, ScanAuditAuditors, 20},
        {nullptr, ScanAuditStatus, 22},
        {"Scanning Audit CheckList...", ScanChecklistProcedures, 24},
        {nullptr, ScanChecklistKSF, 26},
        {"Scanning Audit Issues...", ScanAuditIssueAudits, 28},
        {nullptr, ScanAuditIssueTypes, 30},
        {"Scanning Categories...", ScanCategoryParents, 32},
        {nullptr, ScanCategoryItemProcedures, 34},
        {nullptr, ScanCategoryItemCategories, 36},
        {"Scanning CheckList Completions...", ScanChecklistCompletions, 38},
        {nullptr, ScanChecklistCompletionKeys, 39},
        {nullptr, ScanChecklistCompletionItems, 39},
        {"Scanning FlowCharts...", ScanFlowChartReferences, 40},
        {nullptr, ScanFlowChartProcedures, 42},
        {nullptr, ScanFlowChartItemTypes, 44},
        {"Scanning Forms...", ScanFormFiles, 46},
        {nullptr, ScanFormGroups, 48},
        {"Scanning Links...", ScanLinkProcedures, 50},
        {nullptr, ScanLinkDocuments, 52},
        {nullptr, ScanLinkFiles, 54},
        {nullptr, ScanPurposeItemPurposes, 55},
        {nullptr, ScanLinkPurposeItems, 56},
        {nullptr, ScanLinkForms, 60},
        {"Scanning Ownerships...", ScanOwnershipOrigins, 64},
        {nullptr, ScanOwnershipUsers, 68},
        {nullptr, ScanOwnershipTypes, 74},
        {nullptr, ScanOwnershipTrainingGroups, 78},
        {nullptr, ScanTwinLogins, 79},
        {"Scanning Training...", nullptr, 80},
        {nullptr, nullptr, 82},
        {nullptr, nullptr, 84},
        {nullptr, nullptr, 86},
        {"Scanning Updates...", nullptr, 88},
        {nullptr, nullptr, 90},
        {"Scanning Meetings...", ScanMeetingChairPersons, 93},
        {nullptr, ScanMeetingPrevious, -1},
    };
    return steps;
}

void EnsureSystemUser()
{
    dba::UserRecord user;
    // An existing user of that name is left exactly as found, so repeated scans add no second one.
    if (dba::GetUser(user, QStringLiteral("[Name]='") + dba::SQLQuote(SystemUserName) + QLatin1Char('\'')))
        return;
    // No password and no right: the login refuses this name whatever is typed.
    dba::UserRecord made;
    made.Name = SystemUserName;
    made.FullName = SystemUserName;
    made.Title = QStringLiteral("Added by VORN to schedule meetings");
    made.Auditor = true;
    dba::InsertUser(made, true);
}

QString StatusReportPath()
{
    // The file name is appended without a separator, so the folder text must end in one. With no
    // folder set the result is empty rather than a bare file name.
    const QString folder = publish::GetFileName(publish::OutputFolder);
    return folder.isEmpty() ? QString() : folder + StatusReportFile;
}

void ShowStatusReport()
{
    publish::ShowInBrowser(StatusReportPath());
}

namespace {

void SetScanMeetingTitle(qint32 meetingId)
{
    dba::MeetingRecord meeting;
    meeting.ID = meetingId;
    if (!dba::GetMeeting(meeting))
        return;
    dba::MeetingRecord titled = meeting;
    titled.Title = ScanMeetingTitle;
    dba::UpdateChanged(dba::MeetingTable(), meeting, titled);
}

// The title and user written here are what IsScanMeeting looks for in later scans; change them
// together, or old scan meetings turn into findings.
void CompleteScanMeeting(qint32 meetingId)
{
    dba::MeetingRecord meeting;
    meeting.ID = meetingId;
    if (!dba::GetMeeting(meeting))
        return;
    dba::MeetingRecord complete = meeting;
    complete.Date = dba::Today();
    complete.MeetingComplete = true;
    complete.Title = ScanMeetingTitle;
    complete.UserID = SystemUserName;
    dba::UpdateChanged(dba::MeetingTable(), meeting, complete);
}

} // namespace

void RunStatusScan(bool fix, qint32& meetingId, RuleProgress* ruleBar, ScanView* view)
{
    // Repairs delete and move rows of every user: only a user manager may.
    ScanState scan;
    // The right is tested here as well as in the wizard, so a caller that asks for repairs without
    // it gets a scan that only reports.
    scan.Fix = fix && vrn_users::AccessFlags.uUserManagement;
    scan.MeetingID = 0;
    scan.RuleBar = ruleBar;
    // Must come before the rules, since the agenda items they make name this user as contributor.
    if (scan.Fix)
        EnsureSystemUser();

    // The cache and the known rows last until this function returns, so all the rules run within
    // them.
    platform::QueryCache cache(dba::DBAConnection.get());
    KnownRowsScope knownRows;
    QString sections;
    for (const ScanStep& step : ScanOrder()) {
        if (step.caption && view)
            view->SetCaption(QString::fromLatin1(step.caption));
        // The place is found by the rule's function and not by its number, so steps can be added
        // to the table without touching this test.
        if (step.rule == ScanMeetingChairPersons && scan.Fix) {
            // The repairs after the rules on actions delete agenda items,
            // audits and audit issues that actions name: those actions are
            // looked for again, so that one scan leaves none that names a row
            // it removed.
            for (const RuleFunction again : {ScanActionAgendaAudit, ScanActionAuditIssues})
                sections += again(scan);
            // Comes after the repeated rules, because the meeting may first be needed by one of
            // them.
            if (scan.MeetingID != 0)
                SetScanMeetingTitle(scan.MeetingID);
        }
        if (step.rule)
            sections += step.rule(scan);
        if (step.overall >= 0 && view)
            view->SetOverall(step.overall);
    }

    QString summary;
    // Without fix mode there is no summary: no meeting was made, and "no outstanding issues" could
    // be untrue while the sections below list findings.
    if (scan.Fix) {
        if (scan.MeetingID != 0) {
            CompleteScanMeeting(scan.MeetingID);
            summary = QStringLiteral("A meeting has been automatically scheduled by VORN, with the following "
                                     "information marked as agendas. (See Meeting ID: ")
                      + QString::number(scan.MeetingID) + QStringLiteral(")<BR><BR>\r\n");
        } else {
            summary = QStringLiteral("There are no outstanding issues, your database has no unnecessary "
                                     "records and VORN is operating at maximum efficiency!<BR><BR>\r\n");
        }
    }
    if (view) {
        view->SetOverall(95);
        view->SetOverall(100);
    }
    const QString folder = publish::GetFileName(publish::OutputFolder);
    // With no output folder nothing is written, but the repairs stand and the caller still gets
    // the meeting's [ID].
    if (!folder.isEmpty()) {
        publish::EnsureOutputLayout();
        publish::HTML_WritePage(folder + QStringLiteral("Status Report.HTML"), summary + sections,
                                QStringLiteral("System Status Report"), QString(), false, true,
                                QStringLiteral("indexes"));
    }
    meetingId = scan.MeetingID;
}

} // namespace vrn_scan
