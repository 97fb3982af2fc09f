// Meetings and actions without windows: saving and deleting meetings, the
// chairperson rule, completing actions, the pages and chart, and the wizard's
// new meeting.
#include "../publish/publishfixture.h"
#include "core/registry.h"
#include "core/services.h"
#include "data/dba.h"
#include "meetings/meetings.h"
#include "meetings/pages.h"
#include "meetings/wizard.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/run.h"
#include "publish/seed.h"
#include "testsupport.h"

#include <QLocale>
#include <QTest>

using namespace vrn_meetings;

// Exercises the meetings code without windows, from saving and deleting through to the published
// pages and the wizard. Before a test runs, init() builds a fresh site and fills it with meeting
// 1, its agenda items 11 and 12, its attendees and actions 21 to 23, and the tests rely on those
// numbers. Calls go straight to the functions under test; results are then read back by SQL, from
// the written pages or from golden files. The signed-in user, the browser hook, the publish flags
// and the feature registry are shared by the whole program, so init() and cleanup() set or clear
// what the tests touch.
class TestMeetings : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, ahead of the first init(), so what is set here holds for the whole
    // run; state that a test may change belongs in init().
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    // Runs before every test function and, for a data-driven one, before every row, so a row of
    // saveMeetingEntries never sees what the row before it stored.
    void init();
    void cleanup();
    void saveMeetingEntries_data();
    void saveMeetingEntries();
    void deleteMeetingInOneGoKeepsActions();
    void secondChairpersonIsRefused();
    void completedActionLeavesTheOutstandingLists();
    void meetingPageAndIndex();
    void actionPages();
    void actionsChart();
    void wizardFinish();
    void wizardPickerCancelledChangesNothing();
    void publishRunWritesEveryPage();

private:
    // Returns the single value of any query as text, not just counts, which is why numbers are
    // compared as strings such as "1". A query that yields NULL compares equal to QString().
    QString count(const QString& sql) const { return site_->db().scalar(sql); }
    void exec(const QString& sql) const { site_->db().exec(sql); }
    // Owns the database and the output folder. It exists only between init() and cleanup(), so
    // count() and exec() may not be used outside a test.
    std::unique_ptr<publishtest::Site> site_;
    // Addresses the code asked the browser to open, in order, filled by the hook that init()
    // installs.
    QStringList shown_;
};

void TestMeetings::init()
{
    // Has to come first: the layout check, the pictures and the inserts below all work on this
    // site.
    site_ = std::make_unique<publishtest::Site>();
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    // Equal to the [Chair Person] of meeting 1 but different from its attendee "Ann", so
    // wizardFinish can tell whether a proposed chairperson came from the user or from the attendee
    // list.
    vrn_main::Session.CurrentUserFullName = QStringLiteral("Ann Admin");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    publish::PublishRun.QuietPublish = true;
    QVERIFY(publish::EnsureOutputLayout());
    shown_.clear();
    // Records pages instead of opening them. The hook keeps a pointer to this object, so cleanup()
    // replaces it.
    vrn_main::InstallBrowser([this](const QString& address) { shown_ << address; });
    // Two action types; meeting 1 with two items and three attendees.
    exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                        "(7, 'Fix', 'ACT', 'images/fix.gif'), (8, 'Train & <learn>', 'ACT', 'images/t.gif')"));
    // The two action types above name these files, so they are put in place before any page is
    // written.
    QVERIFY(site_->placePictures({QStringLiteral("images/fix.gif"), QStringLiteral("images/t.gif")}));
    // The venue and title contain characters that mean something in HTML, which brings their
    // treatment into the comparison with the golden page.
    exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Date], [Venue], [Title], [Chair Person], [Next Meeting], "
                        "[Meeting Complete], [Made By Wizard]) VALUES "
                        "(1, '2026-03-02 00:00:00', 'Room <1>', 'Review & plan', 'Ann Admin', "
                        "'2026-04-06 00:00:00', 1, 1)"));
    // Item 11 has a line break and markup in its details; item 12 has a tag in its title and no
    // details, and no action refers to it. wizardFinish shows how both come out in the next
    // meeting's minutes.
    exec(QStringLiteral("INSERT INTO [Agenda] ([ID], [Meeting ID], [Title], [Contributor], [Details]) VALUES "
                        "(11, 1, 'Budget', 'Bob', 'Line one' || char(13, 10) || '<B>two</B>'), "
                        "(12, 1, 'Audits<BR>', 'Cy', '')"));
    // The four digits are apologies, CFI, attended and chairperson. Ann is the only chairperson,
    // which secondChairpersonIsRefused depends on, and Cy has both apologies and CFI set.
    exec(QStringLiteral("INSERT INTO [Attendees] ([Meeting ID], [Name], [Appologies], [CFI], [Attended], "
                        "[ChairPerson]) VALUES (1, 'Ann', 0, 0, 1, 1), (1, 'Bob', 0, 0, 1, 0), "
                        "(1, 'Cy', 1, 1, 0, 0), (1, 'Dee', 0, 1, 0, 0)"));
    // Action 22 has nobody to do it and an apostrophe in its text. Action 23 has [Audit] 1, so the
    // publish run takes its [Agenda ID] 11 for a row of [Audit], where there is none, and not for
    // agenda item 11.
    exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Completion Date], [Person Actioned], [Action Details], "
                        "[Agenda ID], [Complete], [ActionType], [Audit]) VALUES "
                        "(21, '2026-03-20 00:00:00', 'Bob', 'Cut costs', 11, 0, 7, 0), "
                        "(22, '2026-03-25 00:00:00', '', 'Nobody''s job', 11, 0, 8, 0), "
                        "(23, '2026-03-10 00:00:00', 'Cy', 'Raised by audit 11', 11, 0, 7, 1)"));
}

// Qt Test calls this after a failed test too, so a test that stops early leaves no hook or publish
// step to the next one.
void TestMeetings::cleanup()
{
    vrn_main::InstallBrowser({});
    // Takes back the steps that publishRunWritesEveryPage registers in the shared registry.
    vrn_main::Features().Clear();
    site_.reset();
}

// A row gives the texts as typed into the boxes, the expected outcome and message, and what
// meeting 1 must hold afterwards. For a refused save that is the seeded row, which proves that
// nothing was written in part.
void TestMeetings::saveMeetingEntries_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");

    // Typed in the user's order and separator, as the boxes show dates.
    const auto typed = [](const char* day, const char* month, const char* year) {
        // Fills the pattern in place, so the text follows whatever order and separator it has:
        // with dd/MM/yyyy, typed("05", "03", "2026") gives 05/03/2026.
        return vrn_main::DateBoxPattern()
            .replace(QStringLiteral("yyyy"), QLatin1String(year))
            .replace(QStringLiteral("dd"), QLatin1String(day))
            .replace(QStringLiteral("MM"), QLatin1String(month));
    };
    const QString march5 = typed("05", "03", "2026");
    // The outcome column is declared as int and Qt Test checks the type of what is streamed into
    // it, so the enum values are converted first.
    const int saved = MeetingSave::Saved;
    const int invalid = MeetingSave::Invalid;
    // A next meeting may have a time after its date, and 10:30 is stored with it. The chairperson
    // and the wizard mark are not among the entries and must come through the save unchanged.
    QTest::newRow("saved") << "1" << march5 << typed("06", "04", "2026") + QStringLiteral(" 10:30") << "0" << saved << ""
                           << "2026-03-05 00:00:00|2026-04-06 10:30:00|Ann Admin|1";
    // A time without a day is valid and is stored on day zero, 1899-12-30, which stands for no
    // next meeting.
    QTest::newRow("empty next date is a time alone") << "1" << march5 << "00:00:00" << "0" << saved << ""
                                                     << "2026-03-05 00:00:00|1899-12-30 00:00:00|Ann Admin|1";
    // Both dates are wrong here, as February has no 31st. Only the meeting date is named, so it is
    // checked before the next one.
    QTest::newRow("meeting date no date") << "1" << typed("31", "02", "2026") << "bad" << "0" << invalid
                                          << "Sorry, The meeting date is not a valid date"
                                          << "2026-03-02 00:00:00|2026-04-06 00:00:00|Ann Admin|1";
    // The meeting date is good, yet it is not stored either: one wrong entry stops the whole save.
    QTest::newRow("next date no date") << "1" << march5 << "soon" << "0" << invalid
                                       << "Sorry, The next meeting date is not a valid date"
                                       << "2026-03-02 00:00:00|2026-04-06 00:00:00|Ann Admin|1";
    // The previous meeting's number is read as every typed number is.
    const QString notANumber = QStringLiteral("Previous Meeting is not a number");
    // Used for what is a number but not an acceptable one: 2.5 is not whole, and 10,000 nines must
    // end here instead of overflowing. Text that is no number gets the other message.
    const QString range = QStringLiteral("Previous Meeting must be a whole number from 0 to 2147483647");
    const QString unchanged = QStringLiteral("2026-03-02 00:00:00|2026-04-06 00:00:00|Ann Admin|1");
    const struct {
        const char* row;
        QString typed;
        QString message;
    } previous[] = {{"previous box emptied", QString(), notANumber},
                    {"previous number then letters", QStringLiteral("12abc"), notANumber},
                    {"previous a half", QStringLiteral("2.5"), range},
                    {"previous letters", QStringLiteral("abc"), notANumber},
                    {"previous 10,000 digits", QString(10000, QLatin1Char('9')), range},
                    {"previous of no meeting", QStringLiteral("٣"), QStringLiteral("Meeting 3 not found.")}};
    // Both dates are valid in these rows, so only the previous meeting's number can stop the save.
    for (const auto& p : previous)
        QTest::newRow(p.row) << "1" << march5 << "00:00:00" << p.typed << invalid << p.message << unchanged;
    // The Arabic-Indic digit two is read as 2, and the test function inserts a meeting with that
    // number. The digit three in the table above is read just as well, but no meeting 3 exists.
    QTest::newRow("previous meeting") << "1" << march5 << "00:00:00" << "٢" << saved << ""
                                      << "2026-03-05 00:00:00|1899-12-30 00:00:00|Ann Admin|1";
    // The entries are fine but no row has ID 99, so the outcome is NotSaved and not Invalid.
    // Meeting 1 is still compared, to show that no other row was hit.
    QTest::newRow("meeting deleted meanwhile") << "99" << march5 << "00:00:00" << "0"
                                               << int(MeetingSave::NotSaved) << QString(dba::RowGoneText)
                                               << "2026-03-02 00:00:00|2026-04-06 00:00:00|Ann Admin|1";
}

void TestMeetings::saveMeetingEntries()
{
    QFETCH(QString, id);
    QFETCH(QString, date);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    // Gives the previous number 2 something to refer to. It must stay the only other meeting,
    // since one row expects number 3 to be missing.
    exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Title]) VALUES (2, 'Earlier')"));
    // The apostrophe in the title would break a statement that pasted the text in unquoted.
    const MeetingSave r = SaveMeetingEntries({id, QStringLiteral("It's new"), date, next, QStringLiteral("Hall"),
                                              previous, true});
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.message, message);
    // Joins the columns with ||, where one NULL would make the whole result NULL, so a lost value
    // shows up as a mismatch.
    QCOMPARE(count(QStringLiteral("SELECT [Date] || '|' || [Next Meeting] || '|' || [Chair Person] || '|' || "
                                  "[Made By Wizard] FROM [Meeting] WHERE [ID]=1")),
             stored);
    if (outcome == MeetingSave::Saved)
        QCOMPARE(count(QStringLiteral("SELECT [Title] FROM [Meeting] WHERE [ID]=1")), QStringLiteral("It's new"));
}

void TestMeetings::deleteMeetingInOneGoKeepsActions()
{
    // Meeting 2 with item 13 and action 24 is the control: it must survive the first delete, and
    // it is the one whose delete fails in the second half.
    exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Title]) VALUES (2, 'Other')"));
    exec(QStringLiteral("INSERT INTO [Agenda] ([ID], [Meeting ID]) VALUES (13, 2)"));
    exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Agenda ID], [Audit]) VALUES (24, 13, 0)"));
    // Cleared so that the flags checked below can only have been set by DeleteMeeting.
    publish::RepublishFlags = {};
    QVERIFY(DeleteMeeting(1));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Meeting]")), QStringLiteral("1"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Agenda] WHERE [Meeting ID]=1")), QStringLiteral("0"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Attendees] WHERE [Meeting ID]=1")), QStringLiteral("0"));
    // The actions raised under the deleted agenda items stay.
    QCOMPARE(count(QStringLiteral("SELECT group_concat([ID]) FROM (SELECT [ID] FROM [Actions] ORDER BY [ID])")), QStringLiteral("21,22,23,24"));
    QVERIFY(publish::RepublishFlags.RepublishMeetingIndex && publish::RepublishFlags.RepublishMeetings
            && publish::RepublishFlags.RepublishActionPoints);

    // A failure part-way changes nothing.
    exec(QStringLiteral("CREATE TRIGGER no_attendee_delete BEFORE DELETE ON [Attendees] "
                        "BEGIN SELECT RAISE(ABORT, 'attendees are locked'); END"));
    // The trigger fires once for a deleted row, and meeting 2 has had no attendee until now.
    // Without this row its delete would succeed.
    exec(QStringLiteral("INSERT INTO [Attendees] ([Meeting ID], [Name]) VALUES (2, 'Eve')"));
    platform::ScopedScriptedPrompter boxes;
    QVERIFY(!DeleteMeeting(2));
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("attendees are locked")});
    // The meeting is still there although deleting its attendees failed, so the steps of a delete
    // stand or fall together.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Meeting] WHERE [ID]=2")), QStringLiteral("1"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM [Actions] WHERE [ID]=24")), QStringLiteral("1"));
}

void TestMeetings::secondChairpersonIsRefused()
{
    const QString bob = count(QStringLiteral("SELECT [ID] FROM [Attendees] WHERE [Name]='Bob'"));
    const QString ann = count(QStringLiteral("SELECT [ID] FROM [Attendees] WHERE [Name]='Ann'"));
    // SaveAttendee answers with the name of the present chairperson when it refuses the mark, and
    // with an empty string when there is no conflict.
    QCOMPARE(SaveAttendee(bob.toInt(), 1, {QStringLiteral("Bob"), true, true, false, true}), QStringLiteral("Ann"));
    // Reads chairperson 0 and apologies 1. The seeded apologies were 0, so the refusal holds back
    // only the chairperson mark and the other entries are stored.
    QCOMPARE(count(QStringLiteral("SELECT [ChairPerson] || [Appologies] FROM [Attendees] WHERE [Name]='Bob'")),
             QStringLiteral("01"));
    // The chair kept, then given up, then another can take it.
    QCOMPARE(SaveAttendee(ann.toInt(), 1, {QStringLiteral("Ann"), true, false, false, true}), QString());
    QCOMPARE(SaveAttendee(ann.toInt(), 1, {QStringLiteral("Ann"), true, false, false, false}), QString());
    QCOMPARE(SaveAttendee(bob.toInt(), 1, {QStringLiteral("Bob"), true, false, false, true}), QString());
    QCOMPARE(count(QStringLiteral("SELECT group_concat([Name]) FROM [Attendees] WHERE [ChairPerson]=1")),
             QStringLiteral("Bob"));
}

void TestMeetings::completedActionLeavesTheOutstandingLists()
{
    // The criteria function returns a condition that goes in at %1. The inner SELECT puts the rows
    // in ID order before group_concat joins them, so the expected text is stable.
    const QString outstanding =
        QStringLiteral("SELECT group_concat([ID]) FROM (SELECT [ID] FROM [Actions] WHERE %1 ORDER BY [ID])");
    QCOMPARE(count(outstanding.arg(OutstandingActionsCriteria(QStringLiteral("All")))), QStringLiteral("21,22,23"));
    // Completed on 18 March although due on the 20th. The two days differ so that the checks below
    // can tell the due date from the closing date.
    QVERIFY(CompleteActionRow(21, dba::MakeDateTime(2026, 3, 18), QStringLiteral("Done")));
    QCOMPARE(count(outstanding.arg(OutstandingActionsCriteria(QStringLiteral("All")))), QStringLiteral("22,23"));
    // Action 21 was the only one for Bob, so the list is now empty and group_concat gives NULL.
    QCOMPARE(count(outstanding.arg(OutstandingActionsCriteria(QStringLiteral("Bob")))), QString());
    // [Completion Date] keeps the due date, 20 March; the day it was really completed goes to
    // [Closed].
    QCOMPARE(count(QStringLiteral("SELECT [Complete] || '|' || [Outcome] || '|' || [Completion Date] || '|' || "
                                  "[Closed] FROM [Actions] WHERE [ID]=21")),
             QStringLiteral("1|Done|2026-03-20 00:00:00|2026-03-18 00:00:00"));
    // There is no action 99, and completing it is reported as a failure and not passed over.
    QVERIFY(!CompleteActionRow(99, dba::Today(), QString()));

    // A row completed before the completion date was kept shows its [Completion Date].
    exec(QStringLiteral("UPDATE [Actions] SET [Complete]=1, [Closed]='1899-12-30 00:00:00' WHERE [ID]=22"));
    HTML_ActionPoints(true);
    const QString page = site_->page(QStringLiteral("documents/actpt.html"));
    const auto completed = [](int day) {
        return QStringLiteral("Completed: ") + vrn_main::PageDateText(QDateTime(QDate(2026, 3, day), QTime(0, 0)));
    };
    QVERIFY2(page.contains(completed(18) + QStringLiteral("<BR>Bob</TD>")), qPrintable(page));
    QVERIFY2(!page.contains(completed(20)), qPrintable(page));
    // Action 22 has no person, hence nothing between the line break and the end of the cell.
    QVERIFY2(page.contains(QStringLiteral("Completed: %1<BR></TD>")
                               .arg(vrn_main::PageDateText(QDateTime(QDate(2026, 3, 25), QTime(0, 0))))),
             qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("Cut costs<HR>Done</TD>")));
}

void TestMeetings::meetingPageAndIndex()
{
    HTML_Agenda(1);
    publishtest::compareGolden(site_->out() + QStringLiteral("/meetings/m1.html"),
                               QStringLiteral("meetings/golden/m1.html"));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/toolbars/f_m1.html")));
    // A number without a meeting must leave no page behind, not even an empty one.
    HTML_Agenda(99);
    QVERIFY(!QFile::exists(site_->out() + QStringLiteral("/meetings/m99.html")));

    // Adds a meeting with a time in its date and most columns left out, so the index is compared
    // with a sparse row beside the full one.
    exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Date], [Title], [Chair Person]) VALUES "
                        "(2, '2026-05-04 09:30:00', 'Next one', 'Bob')"));
    HTML_MeetingIndex();
    publishtest::compareGolden(site_->out() + QStringLiteral("/documents/meetidx.html"),
                               QStringLiteral("meetings/golden/meetidx.html"));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/toolbars/f_mtidx.html")));
}

void TestMeetings::actionPages()
{
    // The argument selects the list: false writes the outstanding actions to actp.html, true the
    // completed ones to actpt.html. No seeded action is complete, so the second page shows its
    // sentence for an empty list.
    HTML_ActionPoints(false);
    publishtest::compareGolden(site_->out() + QStringLiteral("/documents/actp.html"),
                               QStringLiteral("meetings/golden/actp.html"));
    HTML_ActionPoints(true);
    QVERIFY(site_->page(QStringLiteral("documents/actpt.html"))
                .contains(QStringLiteral("There are no Completed Action Points at this time.")));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/toolbars/f_actp.html")));
}

void TestMeetings::actionsChart()
{
    // The seeded actions fall in March 2026 and would add to the counts below.
    exec(QStringLiteral("DELETE FROM [Actions]"));
    // January: 3 of Fix, 1 of Train; February: 2 of Fix, 1 of a deleted type.
    exec(QStringLiteral("INSERT INTO [Actions] ([Completion Date], [ActionType]) VALUES "
                        "('2007-01-05 00:00:00', 7), ('2007-01-06 00:00:00', 7), ('2007-01-31 00:00:00', 7), "
                        "('2007-01-09 00:00:00', 8), ('2007-02-01 00:00:00', 7), ('2007-02-02 00:00:00', 7), "
                        "('2007-02-03 00:00:00', 42)"));
    HTML_GroupsChart();
    publishtest::compareGolden(site_->out() + QStringLiteral("/documents/sumact.html"),
                               QStringLiteral("meetings/golden/sumact.html"));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/toolbars/f_sumact.html")));

    // Ten types: the colours repeat after the ninth.
    for (int i = 0; i < 8; ++i)
        exec(QStringLiteral("INSERT INTO [Groups] ([Group Name], [Group Type]) VALUES ('T%1', 'ACT')").arg(i));
    std::vector<ChartColour> colours;
    // Eight new types and the two seeded ones make ten. Index 8 takes the ninth picture, and index
    // 9 starts again at cht1.gif.
    ChartKey(QStringLiteral("ACT"), publish::GetFileName(publish::DocumentsFolder), colours);
    QCOMPARE(colours.size(), std::size_t(10));
    QCOMPARE(colours[8].image, QStringLiteral("cht9.gif"));
    QCOMPARE(colours[9].image, QStringLiteral("cht1.gif"));
}

void TestMeetings::wizardFinish()
{
    exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (5, 'Buying')"));
    const QString yesterday = dba::Today().addDays(-1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    // Only the first audit is overdue: it was due yesterday and is open. The second is due today,
    // which is not yet late, and the third is complete. That is why the item below says 1.
    exec(QStringLiteral("INSERT INTO [Audit] ([QP ID], [Auditor], [Audit Date], [Audit Complete]) VALUES "
                        "(5, 'Zed', '%1', 0), (5, 'Zed', '%2', 0), (5, 'Zed', '2020-01-01 00:00:00', 1)")
             .arg(yesterday, dba::Today().toString(QStringLiteral("yyyy-MM-dd 00:00:00"))));

    MeetingWizard w;
    // Choosing the previous meeting does not yet replace the chairperson, which is still the
    // signed-in user's full name. Title, date and chairperson are checked after the two steps that
    // lead to panel 2.
    w.ChoosePrevious(1);
    QCOMPARE(w.chairPerson, QStringLiteral("Ann Admin"));
    w.Next();
    w.Next();
    QCOMPARE(w.panel, 2);
    QCOMPARE(w.title, QStringLiteral("Review & plan"));
    // The proposed date is the [Next Meeting] of the previous meeting, 6 April.
    QCOMPARE(w.date, vrn_main::DateText(QDate(2026, 4, 6)));
    QCOMPARE(w.chairPerson, QStringLiteral("Ann")); // the previous meeting's chairperson
    w.title = QStringLiteral("Q2 review");
    w.venue = QStringLiteral("Hall");
    w.chairPerson = QStringLiteral("Zoë");
    // Drops the attendees taken over from meeting 1, so the rows stored at the end are those added
    // here and the chairperson.
    w.attendees.clear();
    w.attendees.push_back({QStringLiteral("Bob"), false, false, true});
    w.Next(); // the chairperson joins the attendees
    QVERIFY(w.finishEnabled);
    w.overdueAudits = true;
    w.breaches = true; // nothing in breach: no item
    w.items.push_back({QStringLiteral("Own item"), QStringLiteral("Cy"), QStringLiteral("Bring the figures")});
    // A second Zoë beside the one that Next() added, to show that the name alone does not make two
    // chairpersons.
    w.attendees.push_back({QStringLiteral("Zoë"), true, false, false});
    // Rows without a name stand for nobody and are not written.
    w.attendees.push_back({QString(), true, false, false});
    w.attendees.push_back({QStringLiteral("  "), false, true, false});

    // Writes the meeting, its agenda and attendees and its page, and returns the new number, which
    // must be above 1 because meeting 1 is taken.
    const qint32 id = w.Finish();
    QVERIFY(id > 1);
    // Ordering by ID gives the order of writing: matters arising first, then the overdue audits,
    // the user's own items and A.O.B. last. No item for breaches appears, as there were none.
    const QString agenda = QStringLiteral("SELECT group_concat([Title] || '~' || [Contributor], '#') FROM "
                                          "(SELECT * FROM [Agenda] WHERE [Meeting ID]=%1 ORDER BY [ID])")
                               .arg(id);
    QCOMPARE(count(agenda),
             QStringLiteral("Matters arising from previous meeting of %1~Meeting<Br><Small>"
                            "%2</Small>\r\n#Overdue Audits~VORN#Own item~Cy#A.O.B.~")
                 .arg(QLocale().toString(QDate(2026, 3, 2), QStringLiteral("dddd dd MMMM, yyyy")),
                      vrn_main::PageDateText(QDateTime(QDate(2026, 3, 2), QTime(0, 0)))));
    const QString details = QStringLiteral("SELECT [Details] FROM [Agenda] WHERE [Meeting ID]=%1 AND [Title]='%2'");
    QCOMPARE(count(details.arg(id).arg(QStringLiteral("Overdue Audits"))),
             QStringLiteral("There are 1 Audits which are overdue.<Br>\r\n<B>5 - Buying</B><Br>\r\nDue to be "
                            "audited on %1 by Zed<Br>\r\n")
                 .arg(vrn_main::PageDateText(dba::Today().addDays(-1))));
    QCOMPARE(count(details.arg(id).arg(QStringLiteral("Own item"))), QStringLiteral("Bring the figures"));
    const auto by = [](int day) { return vrn_main::PageDateText(QDateTime(QDate(2026, 3, day), QTime(0, 0))); };
    // The previous agenda becomes an outer list with the actions of an item nested in it. Item
    // titles go in with their markup, as "Audits<BR>" shows, while action texts are escaped, as
    // the apostrophe shows. An item without actions still gets an empty inner list.
    QCOMPARE(count(details.arg(id).arg(QStringLiteral("Matters arising from previous meeting of ")
                                       + QLocale().toString(QDate(2026, 3, 2), QStringLiteral("dddd dd MMMM, yyyy")))),
             QStringLiteral("These were agreed by all as a true reflection of the meeting: (Yes/No)<OL>\r\n"
                            "<Li>Budget\r\n<UL>\r\n<Li>Cut costs<Br><B><I>Action: Bob<Br>By: %1</I></B><HR>\r\n"
                            "<Li>Nobody&#39;s job<Br><B><I>Action: <Br>By: %2</I></B><HR>\r\n"
                            "<Li>Raised by audit 11<Br><B><I>Action: Cy<Br>By: %3</I></B><HR>\r\n</UL>\r\n"
                            "<Li>Audits<BR>\r\n<UL>\r\n</UL>\r\n</OL>\r\n")
                 .arg(by(20), by(25), by(10)));
    // Apologies stored; one chairperson however often the name appears.
    QCOMPARE(count(QStringLiteral("SELECT group_concat([Name] || [Attended] || [CFI] || [Appologies] || [ChairPerson], ',') "
                                  "FROM (SELECT * FROM [Attendees] WHERE [Meeting ID]=%1 ORDER BY [ID])")
                       .arg(id)),
             QStringLiteral("Bob0010,Zoë1001,Zoë1000"));
    // The three ones are the wizard mark, the complete mark and the number of the previous
    // meeting.
    QCOMPARE(count(QStringLiteral("SELECT [Made By Wizard] || [Meeting Complete] || [Previous Meeting] || '|' || "
                                  "[Chair Person] || '|' || [Date] FROM [Meeting] WHERE [ID]=%1")
                       .arg(id)),
             QStringLiteral("111|Zoë|2026-04-06 00:00:00"));
    const QString page = QStringLiteral("meetings/m%1.html").arg(id);
    QVERIFY(site_->page(page).contains(QStringLiteral("<H1>Minutes of Meeting</H1>")));
    // Finish() opens the new meeting's page, and only that one, through the browser hook.
    QCOMPARE(shown_, QStringList{site_->out() + QLatin1Char('/') + page});
}

void TestMeetings::wizardPickerCancelledChangesNothing()
{
    MeetingWizard w;
    w.ChoosePrevious(1);
    w.items.push_back({QStringLiteral("Mine"), QString(), QString()});
    w.title = QStringLiteral("Kept");
    // -1 is what a cancelled picker hands over. Treating it as a new choice would wipe the item
    // and the title just entered.
    w.ChoosePrevious(-1);
    QCOMPARE(w.previousId, 1);
    QCOMPARE(w.items.size(), std::size_t(1));
    // The four attendees of meeting 1, copied by the first choice.
    QCOMPARE(w.attendees.size(), std::size_t(4));
    QCOMPARE(w.title, QStringLiteral("Kept"));

    // With nothing filled in, every missing entry is named, in order.
    MeetingWizard empty;
    empty.Next();
    QVERIFY(!empty.finishEnabled);
    QCOMPARE(empty.missing, QStringLiteral("Please go back and fill in the following information before continuing:"
                                           "\r\n - Meeting Title\r\n - Venue\r\n - Chair Person\r\n - Date\r\n"));
    // Leaving the meeting's details without a chair person adds no attendee.
    empty.panel = 2;
    empty.Next();
    QVERIFY(empty.attendees.empty());
}

void TestMeetings::publishRunWritesEveryPage()
{
    // The run writes the meeting pages through registered steps, so they have to be registered
    // before it starts.
    RegisterPublishSteps(vrn_main::Features());
    QVERIFY(publish::PublishQualitySystem(true, false));
    // The action raised by audit 11, which this system does not have.
    const QStringList named = {QStringLiteral("The row of [Actions] ([ID] 23) refers by [Agenda ID] to the row 11 of "
                                              "[Audit], which is not there: the pages show it as missing."),
                               QString::fromLatin1(publish::MissingReferencesRepair)};
    // A reference to a missing row is a notice and not an error: the run succeeds and writes its
    // pages all the same.
    QCOMPARE(publish::PublishRun.PublishErrors, QStringList());
    QCOMPARE(publish::PublishRun.PublishNotices, named);
    for (const char* page : {"documents/meetidx.html", "toolbars/f_mtidx.html", "documents/actp.html",
                             "documents/actpt.html", "meetings/m1.html", "toolbars/f_m1.html",
                             "documents/sumact.html", "toolbars/f_sumact.html"})
        QVERIFY2(QFile::exists(site_->out() + QLatin1Char('/') + QLatin1String(page)), page);
    QCOMPARE(publish::PublishRun.PublishNotices, named);
}

// Creates an application object without a GUI, so nothing called in these tests may make a widget.
QTEST_GUILESS_MAIN(TestMeetings)
#include "tst_meetings.moc"
