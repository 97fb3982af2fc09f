#pragma once
// The meeting wizard's state and rules, without its window: the panels and
// the completeness check, the previous meeting and what it proposes, the own
// agenda items and attendees, and Finish, which writes the new meeting.
#include <QString>
#include <vector>

namespace vrn_meetings {

struct WizardItem {
    QString title;
    QString contributor;
    QString details;
};

struct WizardAttendee {
    QString name;
    bool attended = false;
    bool cfi = false;
    bool apologies = false;
};

class MeetingWizard {
public:
    static constexpr int LastPanel = 6;

    int panel = 0;
    bool backEnabled = false;
    bool nextEnabled = true;
    bool finishEnabled = false;

    // Step 1: the meeting this one follows (0: none).
    qint32 previousId = 0;
    QString previousTitle;
    QString previousDate;
    // Step 2.
    QString title;
    QString venue;
    QString chairPerson;
    QString date; // as typed
    // Step 3.
    bool auditIssues = false; // "Matters arising from Quality Audits"
    bool breaches = false;    // "Breaches of pre-determined limits"
    bool overdueAudits = false;
    // Steps 4 and 5.
    std::vector<WizardItem> items;
    std::vector<WizardAttendee> attendees;
    // Step 6: what is missing, empty when nothing is.
    QString missing;

    // The check that begins every click of Next, Back and Finish; True when
    // nothing is missing (Finish then enabled).
    bool CheckComplete();
    void Next();
    void Back();
    // The meeting picked as the previous one; a meeting that cannot be read
    // (the picker cancelled) changes nothing.
    void ChoosePrevious(qint32 meetingId);

    // Writes the meeting with its agenda and attendees; the new meeting's
    // [ID], 0 when its row could not be written (nothing else is then).
    qint32 Finish();

private:
    void loadPreviousDetails();
    // The list becomes the meeting's attendees; with `takeChair` the chair
    // person becomes the last one marked as chairperson.
    void loadAttendees(qint32 meetingId, bool takeChair);
};

// The texts of the automatic agenda items.
QString MattersArisingDetails(qint32 previousMeetingId);
QString AuditIssuesDetails();
// Empty when no checklist item is in breach.
QString BreachesDetails();
QString OverdueAuditsDetails();

} // namespace vrn_meetings
