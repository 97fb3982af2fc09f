/*
 * Reads meetings, agenda items, attendees, actions and action types from the database and turns
 * them into static HTML pages. Each page function builds its body in a PageText, gives it to
 * HTML_WritePage and then makes the matching frame page with HTML_Frame. The publish steps declare
 * their output with MeanToWrite before they read rows; HTML_Agenda does not declare its page, so
 * PublishMeetings does it for each meeting, while ShowAgenda writes one page for viewing.
 * HTML_ActionPoint builds the action rows for both the minutes and the action lists. Row striping
 * goes through the shared AltRowToggle, which is set before the first row of a page.
 */
#include "meetings/pages.h"

#include "core/helpers.h"
#include "core/registry.h"
#include "publish/html.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/sanitize.h"
#include "publish/storedtext.h"
#include "publish/seed.h"
#include "publish/tables.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>

namespace vrn_meetings {

using namespace publish;

namespace {

// Plain stored text of several lines: escaped, its line breaks kept.
QString multiLine(const char* table, const char* column, const QString& text)
{
    return StoredHtml(QString::fromLatin1(table), QString::fromLatin1(column), text);
}

// An agenda title where it stands inside a link or a heading.
QString agendaTitle(const QString& title)
{
    return StoredInlineHtml(u"Agenda", u"Title", title);
}

// The attendees of one meeting as its page names them.
struct AttendeeLists {
    // One name only: if several attendee rows carry the chairperson mark, the one read last, with
    // the highest ID, stays.
    QString chair;
    QStringList attendees;
    QStringList apologies;
    QStringList circulated;
};

// Sorts each attendee into exactly one place. The tests run in order of precedence: a chairperson
// who also sent apologies appears only as chair, and one marked for both apologies and CFI appears
// only under apologies. Rows with none of the three marks count as attendees. Within a list the
// names stand in ID order.
AttendeeLists attendeeLists(qint32 meetingId)
{
    AttendeeLists lists;
    dba::RecordsetPtr rs;
    dba::OpenAttendees(rs, QStringLiteral("*"), QStringLiteral("[Meeting ID]=") + QString::number(meetingId),
                       QStringLiteral("ID"));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::AttendeesRecord a = dba::FetchAttendees(rs);
        if (a.Chairperson)
            lists.chair = a.Name;
        else if (a.Appologies)
            lists.apologies << a.Name;
        else if (a.CFI)
            lists.circulated << a.Name;
        else
            lists.attendees << a.Name;
    }
    return lists;
}

// One caption and value row of the table at the top of an agenda. The value is handed to line()
// without raw(), which marks finished markup elsewhere here, so callers pass plain text.
void detailRow(PageText& b, const char* caption, const QString& value)
{
    b.line("  <TR>");
    b.line("   <TD><B>%1</B></TD>", caption);
    b.line("   <TD>%1</TD>", value);
    b.line("  </TR>");
}

// Indexed by month number less one, so 3 gives "Mar". The chart's month labels are therefore
// English whatever the locale, while the agenda's date takes its day and month names from QLocale.
const char* const MonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The colour of a type that the list of action types does not hold.
const QString UnknownTypeImage = QStringLiteral("cht9.gif");
const QString UnknownTypeName = QStringLiteral("(unknown)");
// ChartKey ends its result with exactly this text, and HTML_GroupsChart cuts off the same number
// of characters to add a row. Both must go on using this constant, or the cut would damage the
// table.
const QString LegendEnd = QStringLiteral("</TABLE>\r\n");

} // namespace

// Writes one meeting's page: the details, the numbered agenda, and the minutes once the meeting is
// complete. It declares nothing for the publish run; a caller within that run has to do so first.
void HTML_Agenda(qint32 meetingId)
{
    // Serves only as the place from which HTML_ActionPoint addresses its pictures; the file
    // written at the end is named with the real ID.
    const QString base = GetFileName(MeetingPage, 0);
    dba::MeetingRecord m;
    m.ID = meetingId;
    // The ID set above selects the row. Returning here, before anything is written, means an
    // unknown meeting gets neither a page nor a frame.
    if (!dba::GetMeeting(m))
        return;
    const AttendeeLists people = attendeeLists(meetingId);

    PageText b;
    b.line("<!--HTML_Agenda()-->");
    b.line("<H1>Agenda</H1>");
    b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
    detailRow(b, "Meeting:", QString::number(m.ID) + QStringLiteral(" - ") + m.Title);
    detailRow(b, "Date & Time:", QLocale().toString(m.Date.date(), QStringLiteral("dddd dd MMMM yyyy")));
    detailRow(b, "Venue:", m.Venue);
    detailRow(b, "Chaired By:", people.chair);
    // The three name lists get a row only when they hold someone; the chair's row above is written
    // even when no one is marked.
    if (!people.attendees.isEmpty())
        detailRow(b, "Attendees:", people.attendees.join(QStringLiteral(", ")));
    if (!people.apologies.isEmpty())
        detailRow(b, "Apologies:", people.apologies.join(QStringLiteral(", ")));
    if (!people.circulated.isEmpty())
        detailRow(b, "CFI:", people.circulated.join(QStringLiteral(", ")));
    b.line(" </TABLE>");
    b.line(" <Br>");
    b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
    b.line("  <TR>");
    b.raw(TdHead(QStringLiteral("Item"), 0, -1))
        .raw(TdHead(QStringLiteral("Details"), 3, -1))
        .raw(TdHead(QStringLiteral("Contributor"), 5, 20));
    b.line("  </TR>");

    // The items are kept in memory because a complete meeting goes through them twice, for the
    // agenda table and for the minutes. Using the same vector gives an item the same number in
    // both places.
    std::vector<dba::AgendaRecord> items;
    dba::RecordsetPtr rs;
    dba::OpenAgenda(rs, QStringLiteral("*"), QStringLiteral("[Meeting ID]=") + QString::number(meetingId),
                    QString());
    for (; rs && !rs->Eof(); rs->MoveNext())
        items.push_back(dba::FetchAgenda(rs));
    // The toggle outlives this function, so it is set here to keep the striping of this page
    // independent of what was built before it.
    AltRowToggle = true;
    int n = 0;
    for (const dba::AgendaRecord& item : items) {
        ++n;
        // The wizard writes markup of its own into titles and contributors;
        // inside the link only the title's inline elements are valid.
        const QString title =
            m.MeetingComplete
                ? HTML_Link(QStringLiteral("#") + QString::number(item.ID), agendaTitle(item.Title),
                            QStringLiteral("Click here to go to ") + HtmlToPlainLine(item.Title), QString(),
                            QString(), false)
                : StoredHtml(u"Agenda", u"Title", item.Title);
        b.raw(HTML_TrForAltRow());
        b.line("   <TD><Br>%1<Br><Br></TD>   <TD>%2</TD>   <TD>%3</TD>  </TR>", n, raw(title),
               raw(StoredHtml(u"Agenda", u"Contributor", item.Contributor)));
    }
    b.line(" </TABLE>");

    if (m.MeetingComplete) {
        b.line("<H1>Minutes of Meeting</H1>");
        n = 0;
        for (const dba::AgendaRecord& item : items) {
            ++n;
            b.line("<H2><A Name=\"%1\">%2. %3</A></H2>", item.ID, n, raw(agendaTitle(item.Title)));
            // The line breaks are replaced after StoredHtml has converted the text, so the
            // inserted BR tags are not themselves treated as stored text.
            b.rawLine(StoredHtml(u"Agenda", u"Details", item.Details).replace(CrLf, QStringLiteral("<BR>")));
            b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
            dba::RecordsetPtr actions;
            dba::OpenActions_IJ_Groups(actions, QStringLiteral("*"),
                                       QStringLiteral("[Agenda ID]=") + QString::number(item.ID)
                                           + QStringLiteral(" And Audit=False"),
                                       QString());
            for (; actions && !actions->Eof(); actions->MoveNext())
                b.raw(HTML_ActionPoint(dba::FetchActions_IJ_Groups(actions), base, false));
            b.line(" </TABLE>");
        }
    }

    const QString page = GetFileName(MeetingPage, meetingId);
    HTML_WritePage(page, b.html(), QStringLiteral("Meeting Agenda"), QString(), false, true,
                   QStringLiteral("indexes"));
    HTML_Frame(page, GetFileName(MeetingPage, meetingId, 0, true));
}

void ShowAgenda(qint32 meetingId)
{
    // The output layout has to be in place before HTML_Agenda writes into it.
    EnsureOutputLayout();
    HTML_Agenda(meetingId);
    ShowInBrowser(GetFileName(MeetingPage, meetingId, 0, false));
}

// Works in two stages: first it declares the pages of all meetings as a set, then it reads the IDs
// and writes the pages one by one through HTML_Agenda.
void PublishMeetings()
{
    const auto page = [](qint32 id) { return GetFileName(MeetingPage, id); };
    const auto frame = [](qint32 id) { return GetFileName(MeetingPage, id, 0, true); };
    // Describes the set by a query for the IDs and by functions that turn an ID into its page and
    // frame names. It is handed over before the meetings are read below, so the declaration does
    // not depend on that read succeeding. The lambdas copy the helpers they use and hold no
    // reference to local variables.
    ItemPages pages;
    pages.reads = {QStringLiteral("SELECT [ID] FROM [Meeting]")};
    pages.page = [=](qint32 id, const QString&) { return page(id); };
    pages.frame = [=](qint32 id, const QString&) { return frame(id); };
    pages.recordedItem = NumberedPages(page, frame);
    MeanToWriteItems(pages);
    // Only the IDs are kept, as HTML_Agenda reads each meeting afresh. A meeting deleted in
    // between is passed over by its early return.
    std::vector<qint32> ids;
    dba::RecordsetPtr rs;
    dba::OpenMeeting(rs, QStringLiteral("*"), QString(), QStringLiteral("Date"));
    for (; rs && !rs->Eof(); rs->MoveNext())
        ids.push_back(dba::FetchMeeting(rs).ID);
    qint32 count = 1;
    for (const qint32 id : ids) {
        MeanToWrite(GetFileName(MeetingPage, id), GetFileName(MeetingPage, id, 0, true));
        HTML_Agenda(id);
        ++count;
        vrn_main::UpdateStatus(QStringLiteral("Publishing Meetings..."), count, qint32(ids.size()), true);
    }
}

void HTML_MeetingIndex()
{
    const QString base = GetFileName(DocumentsFolder);
    // Declared before the first read, so the index is known to the run even if reading the
    // meetings stops the step. The page and its frame have different file names, and both must
    // match the names used at the end.
    MeanToWrite(base + QStringLiteral("meetidx.html"), GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("mtidx.html"));
    vrn_main::UpdateStatus(QStringLiteral("Publishing Meeting Index..."));
    std::vector<dba::MeetingRecord> meetings;
    dba::RecordsetPtr rs;
    dba::OpenMeeting(rs, QStringLiteral("*"), QString(), QStringLiteral("Date DESC"));
    for (; rs && !rs->Eof(); rs->MoveNext())
        meetings.push_back(dba::FetchMeeting(rs));

    PageText b;
    b.line("<!--HTML_MeetingIndex()-->");
    b.line("<H1>Index of Meetings</H1>");
    // An empty database still gets an index page, with a sentence in place of the table.
    if (meetings.empty()) {
        b.add("<HR>There are no meetings");
    } else {
        b.line(" <TABLE Border=0 Class=\"Border\" width=100%>");
        b.line("  <TR>");
        b.raw(TdHead(QStringLiteral("ID"), 0, -1))
            .raw(TdHead(QStringLiteral("Date"), 1, -1))
            .raw(TdHead(QStringLiteral("Title"), 3, -1))
            .raw(TdHead(QStringLiteral("Venue"), 3, -1))
            .raw(TdHead(QStringLiteral("Chairperson"), 3, -1))
            .raw(TdHead(QStringLiteral("Complete"), 2, -1));
        b.line("  </TR>");
        AltRowToggle = true;
        qint32 count = 1;
        for (const dba::MeetingRecord& m : meetings) {
            const QString frame = vrn_main::GetRelativePath(GetFileName(MeetingPageAlt, m.ID, 0, true), base);
            b.raw(HTML_TrForAltRow());
            b.line("   <TD align=center>%1</TD>", m.ID);
            b.line("   <TD>%1</TD>", GeneralDateText(m.Date));
            // The title is escaped by hand because the finished link goes in through raw(). The
            // "_parent" target makes the meeting's own frame page replace the frame around the
            // index instead of loading inside it.
            b.line("   <TD>%1</TD>", raw(HTML_Link(frame, HtmlEscape(m.Title),
                                                    QStringLiteral("Click here to go to ") + m.Title, QString(),
                                                    QStringLiteral("_parent"), false)));
            b.line("   <TD>%1</TD>", m.Venue);
            // This name comes from the meeting row, whereas HTML_Agenda names the attendee marked
            // as chairperson, so changing one does not change the other page.
            b.line("   <TD>%1</TD>", m.ChairPerson);
            b.line("   <TD Align=Center>%1</TD>", m.MeetingComplete ? "Yes" : "No");
            b.line("  </TR>");
            ++count;
            vrn_main::UpdateStatus(QStringLiteral("Publishing Meeting Index..."), count, qint32(meetings.size()),
                                   true);
        }
        b.add(" </TABLE>");
    }
    const QString page = base + QStringLiteral("meetidx.html");
    HTML_WritePage(page, b.html(), QStringLiteral("Meeting Index"), QString(), false, true,
                   QStringLiteral("indexes"));
    HTML_Frame(page, GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("mtidx.html"));
}

// Builds the row in three cells: type picture, state with date and person, and details with
// outcome. Each call takes the next stripe from the shared toggle, so rows must be built in the
// order in which they are shown.
QString HTML_ActionPoint(const dba::Actions_IJ_GroupsRecord& a, const QString& pagePath, bool source)
{
    QString from;
    if (source) {
        // The Audit mark decides which ID is followed: the issue's directly, or the agenda item's
        // and from there its meeting's. If a row on the way is gone, the text stays empty but the
        // "From" heading is still written.
        if (a.Audit) {
            dba::AuditIssuesRecord issue;
            issue.ID = a.AuditIssueID;
            const QString details = dba::GetAuditIssues(issue) ? issue.Details : QString();
            from = fragment("<B>From audit: %1</B><HR>", raw(multiLine("Audit Issues", "Details", details)));
        } else {
            dba::AgendaRecord item;
            item.ID = a.AgendaID;
            dba::MeetingRecord m;
            QString title;
            if (dba::GetAgenda(item)) {
                m.ID = item.MeetingID;
                if (dba::GetMeeting(m))
                    title = m.Title;
            }
            from = fragment("<B>From meeting: %1</B><HR>", title);
        }
    }
    // An action type without a picture leaves its cell empty; one whose
    // picture's file is missing is named instead.
    const QString picture = GroupPictureAddress(a.GraphicFile, pagePath);
    // All three results are finished HTML, since the cell takes them through raw(); that is why
    // the bare group name has to be escaped here.
    const QString icon =
        a.GraphicFile.isEmpty() ? QString()
        : picture.isEmpty()     ? HtmlEscape(a.GroupName)
                                : fragment("<IMG Title=\"%1\" SRC=\"%2\">", attr(a.GroupName), url(picture)).html;
    PageText row;
    row.raw(HTML_TrForAltRow());
    row.line("   <TD Align=\"center\" width=10% vAlign=top Align=center>%1</TD>", raw(icon));
    // A completed action shows the day it was completed; rows completed before
    // that day was kept have only their [Completion Date].
    const bool closed = a.Complete && a.Closed.date() != dba::ZeroDate().date();
    // The caption follows the Complete mark alone, while the date also needs a closing day. An
    // action due on 10 March and closed on 14 March reads "Completed:" with the 14th; without a
    // closing day it reads "Completed:" with the 10th, and while still open "Due:" with the 10th.
    row.line("   <TD Align=\"center\" width=20% vAlign=top>%1%2<BR>%3</TD>", a.Complete ? "Completed: " : "Due: ",
             GeneralDateText(closed ? a.Closed : a.CompletionDate), a.PersonActioned);
    row.line("   <TD vAlign=top>%1%2<HR>%3</TD>", raw(from), raw(multiLine("Actions", "Action Details", a.ActionDetails)),
             raw(multiLine("Actions", "Outcome", a.Outcome)));
    row.line(" </TR>");
    return row.html();
}

namespace {

// Declares the page of the completed or outstanding actions, and gives it.
QString declareActionPoints(bool completed)
{
    const QString file = completed ? QStringLiteral("actpt.html") : QStringLiteral("actp.html");
    MeanToWrite(GetFileName(DocumentsFolder) + file, GetFileName(DocumentsFolder, -1, 0, true) + file);
    return GetFileName(DocumentsFolder) + file;
}

} // namespace

// Completed actions form one table; outstanding ones get a heading and a table for each person.
// The grouping only compares neighbouring rows, so it relies on the query sorting by person first;
// in another order a person would get several headings.
void HTML_ActionPoints(bool completed)
{
    const QString base = GetFileName(DocumentsFolder);
    const QString page = declareActionPoints(completed);
    PageText b;
    b.line("<!--HTML_ActionPoints()-->");
    std::vector<dba::Actions_IJ_GroupsRecord> rows;
    dba::RecordsetPtr rs;
    dba::OpenActions_IJ_Groups(rs, QStringLiteral("*"),
                               QStringLiteral("Complete") + dba::JetIs(completed),
                               QStringLiteral("[Person Actioned], [Completion Date] Desc"));
    for (; rs && !rs->Eof(); rs->MoveNext())
        rows.push_back(dba::FetchActions_IJ_Groups(rs));
    if (completed)
        b.line("<H1>Completed Actions</H1>");
    else
        b.line("<H1>Outstanding Actions</H1>");
    AltRowToggle = true;
    if (rows.empty()) {
        if (completed)
            b.line("<Br><HR>There are no Completed Action Points at this time.<Br><Br>");
        else
            b.line("<Br><HR>There are no outstanding Action Points at this time.<Br><Br>");
    } else {
        // Tells whether a table has been started. Comparing names is not enough for the first row:
        // an action without a person would equal the still empty `previous`, and its row would
        // land outside any table.
        bool open = false;
        QString previous;
        qint32 count = 1;
        for (const dba::Actions_IJ_GroupsRecord& a : rows) {
            // Actions without a person sort first; they get a heading of
            // their own rather than rows outside any table.
            const bool starts = !open || (!completed && a.PersonActioned != previous);
            if (starts) {
                if (open)
                    b.line(" </TABLE>");
                if (!completed)
                    b.line("<H2>%1</H2>",
                           a.PersonActioned.isEmpty() ? QStringLiteral("(no person)") : a.PersonActioned);
                b.line(" <TABLE Border=0 class=\"border\" width=100%>");
                b.raw(HTML_ActionPointHeader());
                open = true;
            }
            previous = a.PersonActioned;
            b.raw(HTML_ActionPoint(a, base, true));
            ++count;
            vrn_main::UpdateStatus(QStringLiteral("Publishing Action Points..."), count, qint32(rows.size()), true);
        }
        b.line(" </TABLE>");
    }
    HTML_WritePage(page, b.html(), QStringLiteral("Action Points"), QString(), false, true, QStringLiteral("indexes"));
    // The page path starts with `base`, so cutting that off leaves the bare file name, such as
    // "actpt.html", and the frame gets the name that declareActionPoints announced.
    HTML_Frame(page, GetFileName(DocumentsFolder, -1, 0, true) + page.mid(base.size()));
}

// Builds the legend and, in the same pass, the list that pairs each type's ID with its image, so
// that bars and legend agree. Whatever `colours` held before is dropped.
QString ChartKey(const QString& groupType, const QString& basePath, std::vector<ChartColour>& colours)
{
    colours.clear();
    const QString folder = GetFileName(SchemeChartFolder);
    PageText b;
    b.line("<TABLE Border=0 Class=\"Border\">");
    b.add("<TR><TD COLSPAN=2 ALIGN=CENTER Class=\"THead\"><B>Legend</B></TD></TR>");
    dba::RecordsetPtr rs;
    dba::OpenGroups(rs, QStringLiteral("*"), QStringLiteral("[Group Type]='") + dba::SQLQuote(groupType) + QLatin1Char('\''),
                    QString());
    int n = 0;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::GroupsRecord g = dba::FetchGroups(rs);
        // Colours go by position in the list, not by ID, and repeat after nine: the first type
        // gets cht1.gif, the ninth cht9.gif and the tenth cht1.gif again. Adding or removing a
        // type can therefore change the colours of others.
        const QString image = QStringLiteral("cht") + QString::number(n % 9 + 1) + QStringLiteral(".gif");
        ++n;
        b.line("<TR>");
        b.line("<TD><IMG WIDTH=20 HEIGHT=9 SRC=\"%1\"></TD><TD>%2</TD>",
               url(vrn_main::GetRelativePath(folder + image, basePath)), g.GroupName);
        b.line("</TR>");
        colours.push_back({g.ID, image});
    }
    return b.html() + LegendEnd;
}

// Counts the actions by month and type in memory, then draws one table row per month with one bar
// segment per type. Months without any action get no row.
void HTML_GroupsChart()
{
    const QString base = GetFileName(DocumentsFolder);
    MeanToWrite(base + QStringLiteral("SumAct.html"), GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("SumAct.html"));
    // Counted from the actions themselves, so that an action whose type is
    // missing from the list still shows.
    struct Month {
        std::map<qint32, qint32> perType; // type ID -> actions, by ID
        qint32 total = 0;
    };
    // Keyed by year and then month, so walking the map gives the months in calendar order,
    // December 2023 before January 2024. The month is that of the [Completion Date], which
    // HTML_ActionPoint shows as the due date of an open action.
    std::map<std::pair<int, int>, Month> months;
    dba::RecordsetPtr rs;
    dba::OpenActions(rs, QStringLiteral("*"), QString(), QString());
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::ActionsRecord a = dba::FetchActions(rs);
        Month& m = months[{a.CompletionDate.date().year(), a.CompletionDate.date().month()}];
        ++m.perType[a.ActionType];
        ++m.total;
    }
    // The busiest month's total is the scale for all bars, so only a month that reaches it fills
    // the full width.
    qint32 most = 0;
    for (const auto& [when, m] : months)
        most = std::max(most, m.total);

    std::vector<ChartColour> colours;
    QString legend = ChartKey(QStringLiteral("ACT"), base, colours);
    // ChartKey returns only IDs and images, so the type names for the bars' titles are read
    // separately.
    std::map<qint32, QString> names;
    {
        dba::RecordsetPtr groups;
        dba::OpenGroups(groups, QStringLiteral("*"), QStringLiteral("[Group Type]='ACT'"), QString());
        for (; groups && !groups->Eof(); groups->MoveNext()) {
            const dba::GroupsRecord g = dba::FetchGroups(groups);
            names[g.ID] = g.GroupName;
        }
    }
    const QString chartFolder = vrn_main::GetRelativePath(GetFileName(SchemeChartFolder), base);

    PageText b;
    b.line("<!--HTML_GroupsChart()-->");
    b.line("<H1>Actions</H1>");
    b.line("<TABLE WIDTH=100% CLASS=\"Border\">");
    b.line("    <TR>");
    b.raw(TdHead(QStringLiteral("Month"), 5, 10)).raw(TdHead(QStringLiteral("Instances"), 3, -1));
    b.line("    </TR>");
    b.line("    <TR>");
    bool unknownShown = false;
    bool first = true;
    for (const auto& [when, m] : months) {
        // The first row was opened before the loop, so each later month first closes the row
        // before it and opens its own. The last cell is closed after the loop, and only if there
        // was a month at all.
        if (!first)
            b.line("</TD>    </TR>").line("    <TR>");
        first = false;
        b.line("        <TD Align=\"Center\">%1-%2</TD>", MonthAbbreviations[when.second - 1], when.first);
        b.add("        <TD>");
        for (const auto& [type, instances] : m.perType) {
            QString image = UnknownTypeImage;
            QString name = UnknownTypeName;
            const auto colour = std::find_if(colours.begin(), colours.end(),
                                             [type](const ChartColour& c) { return c.id == type; });
            if (colour != colours.end()) {
                image = colour->image;
                name = names[type];
            } else {
                unknownShown = true;
            }
            // The share of the busiest month in percent. With 8 as the largest total, 3 actions
            // give 37.5, which becomes 38; nearbyint by default rounds halves to the even number,
            // so 1 action gives 12.5 and becomes 12. The divisor is at least 1 here, because a
            // month enters the map only with an action counted in it.
            const qint32 width = qint32(std::nearbyint(double(instances) / most * 100.0));
            b.add("<IMG BORDER=0 HEIGHT=9 WIDTH=%1% SRC=\"%2\" TITLE=\"%3\">", width,
                  url(chartFolder + QLatin1Char('\\') + image),
                  attr(name + QStringLiteral("  ") + QString::number(instances)));
        }
    }
    if (!first)
        b.add("</TD>");
    b.line("    </TR>");
    b.line("</TABLE>");
    b.line("<BR><BR>");
    // The legend gets a row for unknown types only if a bar used one. It belongs inside the table,
    // so the closing text is cut off, the row added and the same closing text put back.
    if (unknownShown) {
        legend.chop(LegendEnd.size());
        legend += fragment("<TR>\r\n<TD><IMG WIDTH=20 HEIGHT=9 SRC=\"%1\"></TD><TD>%2</TD>\r\n</TR>\r\n",
                           url(vrn_main::GetRelativePath(GetFileName(SchemeChartFolder) + UnknownTypeImage, base)),
                           UnknownTypeName)
                      .html
                  + LegendEnd;
    }
    b.raw(legend);

    const QString page = base + QStringLiteral("SumAct.html");
    HTML_WritePage(page, b.html(), QStringLiteral("Actions"), QString(), false, true, QStringLiteral("indexes"));
    HTML_Frame(page, GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("SumAct.html"));
}

// Ties each step name to its writer. The lambdas capture nothing, so they stay valid after this
// call returns.
void RegisterPublishSteps(vrn_main::Registry& registry)
{
    registry.SetPublishStep(QStringLiteral("Meeting index"), [] { HTML_MeetingIndex(); });
    registry.SetPublishStep(QStringLiteral("Action points"), [] {
        // Both pages before either reads a row: a row that stops one read
        // stops the step.
        declareActionPoints(false);
        // This call declares the completed page itself before it reads, which is why only the
        // outstanding page had to be declared ahead of it.
        HTML_ActionPoints(true);
        HTML_ActionPoints(false);
    });
    registry.SetPublishStep(QStringLiteral("Meetings"), [] { PublishMeetings(); });
    registry.SetPublishStep(QStringLiteral("Actions chart"), [] { HTML_GroupsChart(); });
}

} // namespace vrn_meetings
