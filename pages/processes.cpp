/*
 * Builds the HTML page of a quality process or its audit form, and walks the processes of a
 * publish run to write them all. HTML_Procedure gathers the text in one PageText from the small
 * block builders, notes in ToolbarFlags what the toolbar is to offer, writes the page and then
 * deals with its frame. The two publishing functions first declare the pages they mean to write,
 * then read the rows, then build page by page. They share PublishRun: its set of changed processes
 * narrows the process queries through dueProcesses, and its error count tells whether a page went
 * wrong.
 */
#include "pages/processes.h"

#include "core/helpers.h"
#include "core/state.h"
#include "pages/blocks.h"
#include "pages/common.h"
#include "pages/flowchart.h"
#include "pages/links.h"
#include "pages/updates.h"
#include "platform/revisedtext.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/storedtext.h"
#include "publish/revision.h"
#include "publish/seed.h"
#include "publish/toolbar.h"

#include <QLocale>
#include <stdexcept>
#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

// The two frame pages of a process differ only in a suffix: process 12 has frame12.html for its
// page and frame12a.html for its audit form. declareProcessPages uses this function to turn such
// addresses back into IDs, so a change of the pattern here also changes what is recognised there.
QString framePath(qint32 id, bool auditForm)
{
    return GetFileName(ToolbarsFolder) + QStringLiteral("frame") + QString::number(id)
           + (auditForm ? QStringLiteral("a.html") : QStringLiteral(".html"));
}

// A stored text of the process: the user's HTML made safe, then its revision
// marks rendered while the process is being revised.
QString sectionText(const char* column, const QString& stored, bool approved)
{
    // The stored text is made safe before its marks are rendered, so the markup that GetHTML adds
    // for them does not itself go through StoredHtml.
    const QString safe = StoredHtml(u"Quality Procedures", QString::fromLatin1(column), stored);
    return HTML_FormatText(approved ? safe : platform::RevisedText::GetHTML(safe));
}

// The cells take 30, 40 and 30 percent when the process has purposes. Without any, the heading
// cell spans the last two columns, so the table has three columns either way. The purposes go in
// through raw(), so PurposeTitles has to return finished HTML.
void titleBlock(PageText& b, const dba::QualityProceduresRecord& p, bool auditForm)
{
    const QString purposes = PurposeTitles(p.ID, QStringLiteral("P"));
    const char* kind = auditForm ? "AUDIT FORM" : "QUALITY PROCESS";
    b.line(" <TABLE Border=0 Class=\"fctitle\" Width=100%>");
    b.line("  <TR>");
    b.line("   <TD Width=30%><B>%1</B></TD>", vrn_main::Company.OrganisationName);
    if (purposes.isEmpty()) {
        b.line("   <TD Colspan=2 Align=Center><B>%1</B></TD>", kind);
    } else {
        b.line("   <TD Width=40% Align=Center><B>%1</B></TD>", kind);
        b.line("   <TD Width=30% Align=Right><B>%1</B></TD>", raw(purposes));
    }
    b.line("  </TR>");
    b.line(" </TABLE>");
}

void detailsTable(PageText& b, const dba::QualityProceduresRecord& p, const QString& page)
{
    const QString& settingsLabel = vrn_main::Company.SysSettings.CustomLabel;
    QString icon = StatusIcon(p.Draft, p.Approved, page);
    if (!p.Draft)
        icon = QStringLiteral("<B>") + icon + QStringLiteral("</B>");
    // Stays a plain number unless the history has at least one entry: revision 4 shows as 4, or as
    // a link reading 4 that opens the history page. Because it may hold that link, the table takes
    // it through raw().
    QString revision = QString::number(p.Revision);
    // The link to the history shows whether it has entries.
    const PagesWithin history(true);
    if (HTML_Updates(p.ID, ProcessHistory, QString(), QString()) >= 1)
        revision = HTML_Link(vrn_main::GetRelativePath(HistoryPagePath(p.ID, ProcessHistory), page), revision,
                             QStringLiteral("Click to view previous versions"), QString(), QString(), false);
    b.line(" <TABLE Border=0 Class=\"Border\" Width=100%>");
    b.line("  <TR>");
    b.line("   <TD Width=14%><B>Author/s:</B></TD>");
    b.line("   <TD>%1</TD>", p.CreationAuthor);
    b.line("   <TD><B>Status:</B></TD>");
    b.line("   <TD Width=17% Align=Center>%1</TD>", raw(icon));
    b.line("  </TR>");
    b.line("  <TR>");
    b.line("   <TD><B>Process ID:</B></TD>");
    b.line("   <TD Width=56%>%1</TD>", p.ID);
    b.line("   <TD Width=13%><B>Revision:</B></TD>");
    b.line("   <TD Align=Center>%1</TD>", raw(revision));
    b.line("  </TR>");
    b.line("  <TR>");
    b.line("   <TD><B>Effective:</B></TD>");
    b.line("   <TD>%1</TD>", LocalDate(p.CreationDate));
    b.line("   <TD><B>Audit (f):</B></TD>");
    b.line("   <TD Align=Center>%1</TD>", p.AuditFrequency);
    b.line("  </TR>");
    b.line("  <TR>");
    b.line("   <TD><B>%1:</B></TD>", settingsLabel);
    b.line("   <TD>%1</TD>", p.Label);
    b.line("   <TD><B>Last Edited</B></TD>");
    b.line("   <TD Align=Center>%1</TD>", vrn_main::PageDateText(vrn_main::DateOnly(p.DateChanged)));
    b.line("  </TR>");
    b.line(" </TABLE>");
}

// The start item of the process's flow chart; 0 when it has none.
qint32 flowChartStart(qint32 processId)
{
    // When the lookup returns false the result is 0, which HTML_Procedure reads as no chart: it
    // leaves out the flow chart section and passes the 0 on to GenerateToolBar.
    dba::FlowChartRecord start;
    if (!dba::GetFlowChart(start, QStringLiteral("[Procedure ID] = ") + QString::number(processId)
                                      + QStringLiteral(" AND Start <> False")))
        return 0;
    return start.ID;
}

// The checklist puts this text into VALUE attributes without quotes, so it must not contain
// spaces: a browser ends such a value at the first one.
QString number(float value)
{
    return vrn_main::PlainNumberText(value);
}

// Prints the audit checklist as a form to fill in. An item with a measurement name gets three
// boxes: the last measurement, the critical level and an empty one for the new value. An item
// without one gets a tick box.
void checklist(PageText& b, qint32 processId)
{
    std::vector<dba::AuditChecklistRecord> items;
    dba::RecordsetPtr rs;
    // The rows are collected before anything is printed, so the heading appears only when there is
    // an item to go under it. A result of 0 or less leaves the list empty, and the section is left
    // out.
    if (dba::OpenAuditChecklist(rs, QStringLiteral("*"), QStringLiteral("[Procedure ID] = ") + QString::number(processId),
                                QString())
        > 0)
        for (; !rs->Eof(); rs->MoveNext())
            items.push_back(dba::FetchAuditChecklist(rs));
    if (items.empty())
        return;
    b.line("<H2>AUDIT CHECKLIST</H2>");
    b.line("<TABLE Class=\"details\" Border=0 Width=100%>");
    b.line(" <TR>");
    b.line("  <TD Class=\"std_background\" Width=\"200\"><B>Item</B></TD>");
    b.line("  <TD Class=\"std_background\"><B>Audited</B></TD>");
    b.line(" </TR>");
    for (const dba::AuditChecklistRecord& item : items) {
        b.line(" <TR>");
        if (!item.MeasurementName.isEmpty()) {
            // A high target is endangered by values that fall too low, a low target by values that
            // rise too high. HighTarget is tested first, so an item with both set gets the "low"
            // caption; with neither set the caption is empty. The text holds a line break tag,
            // which is why it is passed through raw().
            const char* limit = item.HighTarget ? "Critically low Limit: <BR>"
                                                : (item.LowTarget ? "Critically high Limit: <BR>" : "");
            b.line("  <TD Align=Right>%1 <HR>Last Measurement: <BR>%2Value:</TD>", item.AuditText,
                   raw(QString::fromLatin1(limit)));
            b.line("  <TD Align=Center vAlign=top><BR><BR><INPUT Type=\"text\" Size=5 Style=\"text-align:right\" "
                   "VALUE=%1><BR><INPUT Type=\"text\" Size=5 Style=\"text-align:right\" VALUE=%2><BR>"
                   "<INPUT Type=\"text\" Size=5 Style=\"text-align:right\"></TD>",
                   number(item.Measurement), number(item.CriticalLevel));
        } else {
            b.line("  <TD>%1 </TD>", item.AuditText);
            b.line("  <TD Align=Center><INPUT Type=\"checkbox\"></TD>");
        }
        b.line(" </TR>");
    }
    b.line("</TABLE>");
}

// The value is inserted as HTML so that callers can pass input fields and line breaks. A caller
// with plain text has to escape it first, as completionTable does with the auditor's name.
void completionRow(PageText& b, const char* label, const QString& valueHtml)
{
    b.line(" <TR>");
    b.line("  <TD Class=\"std_background\" Width=30% Align=Left><B>%1</B></TD>", label);
    b.line("  <TD Class=\"outline_col\" Align=Right>%1</TD>", raw(valueHtml));
    b.line(" </TR>");
}

void completionTable(PageText& b, const dba::QualityProceduresRecord& p)
{
    b.line("<H2>Completion Information</H2>");
    b.line("<TABLE Class=\"Border\" Border=0 Width=70% Align=Center>");
    completionRow(b, "Audit ID:", QStringLiteral("<BR>"));
    completionRow(b, "Audit Frequency:", QString::number(p.AuditFrequency) + QStringLiteral(" Months<BR>"));
    // The auditor printed is the user of the current session, not a name stored with the process.
    // It is plain text, so it is escaped before completionRow inserts it.
    completionRow(b, "Auditor:", HtmlEscape(vrn_main::Session.CurrentUserFullName));
    // Filled in with the stored date of the next audit but still open to change, while the actual
    // date in the next row starts empty. The date sits inside a quoted attribute, hence attr().
    completionRow(b, "Scheduled Audit Date:",
                  fragment("<INPUT Type=\"text\" Size=8 MaxLength=8 Title=\"Scheduled Audit date\" Value=\"%1\">",
                           attr(LocalDate(p.NextAudit)))
                      .html);
    completionRow(b, "Date of Audit:",
                  QStringLiteral("<INPUT Type=\"text\" Size=8 MaxLength=8 Title=\"Enter the actual date that the "
                                 "Audit took place here\">"));
    completionRow(b, "Auditor Signature:", QStringLiteral("<BR><BR><BR>"));
    completionRow(b, "Auditee Signature:", QStringLiteral("<BR><BR><BR>"));
    completionRow(b, "Audit Complete:", QStringLiteral("<INPUT Type=\"checkbox\">"));
    b.line("</TABLE>");
}

} // namespace

// The whole page is built in `b` and written in one go near the end, so an error while building
// leaves no half-written page. The process page and the audit form are the same down to the audit
// history link; after it the form adds the checklist, training and completion parts, and the
// process page only the printed message.
bool HTML_Procedure(const dba::QualityProceduresRecord& p, const QString& pagePath, bool auditForm)
{
    return Trapped<bool>("HTML_Procedure", false, [&] {
        const dba::SystemSettingsRecord& settings = vrn_main::Company.SysSettings;
        // Links are made relative to this normalised path, so use it and not `pagePath` for
        // anything added below.
        const QString page = NormalisePagePath(pagePath);
        // Filled in while the sections are built and handed to GenerateToolBar at the end:
        // FlowChart once a chart is drawn, AuditHistory when that page exists, Chart from the
        // chart list. A new section that needs a toolbar button has to set its flag before that
        // call.
        ToolbarFlags flags;
        flags.AuditForm = true;

        PageText b;
        b.line("<!--HTML_Procedure()-->");
        b.line("<A Name=\"top\"></A>");
        // Opens a wrapper around the rest of the page while the process is not approved. The
        // closing tag near the end is written under the same test, so the two conditions must be
        // changed together.
        if (!p.Approved)
            b.line("<DIV Class=\"Unapproved\">");
        titleBlock(b, p, auditForm);
        b.line(" <Br>");
        detailsTable(b, p, page);
        if (!p.Approved) {
            if (settings.UseRevisions)
                b.rawLine(HTML_RevisionToolBar(RevisedProcess, p, p.Revision));
            else
                b.line("This process is currently being revised.");
        }
        b.line(" <H1>%1</H1>", p.Title);
        b.line(" <H2>%1</H2>", settings.CustomScope);
        b.rawLine(sectionText("Scope", p.Scope, p.Approved));
        b.line(" <H2>%1</H2>", settings.CustomJustification);
        b.rawLine(sectionText("Reason", p.Reason, p.Approved));
        b.raw(HTML_Ownership(p.ID, OwnedProcess));
        b.line(" <H2>%1</H2>", settings.CustomMain);
        b.rawLine(sectionText("Method And Communication", p.MethodAndCommunication, p.Approved));

        const qint32 start = flowChartStart(p.ID);
        if (start != 0) {
            b.line("<P CLASS = NewPage></P>");
            b.line("<H2>Flow Chart</H2>");
            // Cleared before each page's chart is drawn, so that what was noted as done for the
            // previous process does not carry over to this one.
            ClearFlowChartsDone();
            // Lives until the end of this block, so it covers the pages that PublishFlowChart may
            // write for parts of the chart, but not the sections that follow.
            const PagesWithin parts(true);
            b.rawLine(PublishFlowChart(start, true, -1, false));
            b.line("<BR>");
            b.line("%1", raw(HTML_Link(vrn_main::GetRelativePath(GetFileName(FlowChartPage, start), page),
                                       QStringLiteral("Click Here to View flow chart in new window"), QString(),
                                       QString(), QString(), false)));
            flags.FlowChart = true;
        }
        b.line("<P CLASS = NewPage></P>");

        // RelatedItemsHTML gives an empty string when the item has no link of any kind, so this
        // one test chooses between the tables and the notice.
        const QString links = RelatedItemsHTML(p.ID, QStringLiteral("P"), page);
        if (links.isEmpty()) {
            b.line("<BR>(There are currently no related items with this process.)<BR>");
            b.line("There are currently no documents, processes or standard references associated with this "
                   "process.<Br>");
        } else {
            b.line("<H1>Related Files and Documents</H1>");
            b.rawLine(links);
        }

        // The audit history page is not written here. The link and the toolbar flag are set only
        // when the page is already in the output, so that neither leads to a missing file.
        const QString history = GetFileName(AuditHistoryPage, p.ID);
        if (IsOutputFile(history)) {
            b.line("<Br>%1", raw(HTML_Link(vrn_main::GetRelativePath(history, page),
                                           QStringLiteral("Click here for Audit History"), QString(), QString(),
                                           QString(), false)));
            flags.AuditHistory = true;
        }

        if (auditForm) {
            checklist(b, p.ID);
            b.line("<Br><Br>");
            b.raw(ExtraAuditInfo());
            b.line("<BR><BR>");
            b.raw(TrainingTable(p));
            b.line("<Br><Br>");
            completionTable(b, p);
        } else {
            b.line("<BR><BR><DIV Class=\"PrintedNotDisplayed\">%1</DIV>", settings.PrintedMessage);
        }
        if (!p.Approved) {
            b.line("</DIV>");
            b.rawLine(RevisionScript(page));
        }

        {
            // The block ends this object before the page itself is written below. Inside it the
            // order matters: HTML_QPFlowChartList supplies the last flag, and GenerateToolBar
            // needs them all.
            const PagesWithin ownPages(false);
            flags.Chart = HTML_QPFlowChartList(p);
            // Both frame pages of a process load the same toolbar page, so it is given the address
            // of the process page even while the audit form is being built.
            GenerateToolBar(flags, p.ID, GetFileName(ProcessPage, p.ID), start);
        }
        // The title joins number and name: process 12 called Purchasing becomes "QP12 -
        // Purchasing". The result decides what happens to the frame page and is also what the
        // caller gets back.
        const bool written = HTML_WritePage(page, b.html(),
                                            QStringLiteral("QP") + QString::number(p.ID) + QStringLiteral(" - ") + p.Title,
                                            QString(), false, true, QStringLiteral("indexes"));
        // The frame page only with its page: a frame around nothing is a dead end.
        if (written)
            HTML_QPFrame(p, page, auditForm);
        else
            HTML_FrameOf(false, page, framePath(p.ID, auditForm));
        return written;
    });
}

// Writes two frames, one above the other: the toolbar in a strip 150 pixels high, and the page at
// `pagePath` in the space that is left. HTML_Procedure calls it only after that page has been
// written.
void HTML_QPFrame(const dba::QualityProceduresRecord& p, const QString& pagePath, bool auditForm)
{
    const QString frame = framePath(p.ID, auditForm);
    // Both frame pages lie in one folder: addresses are made from the one name.
    const QString base = framePath(p.ID, true);
    PageText b;
    b.line("<HTML>");
    b.line(" <HEAD>");
    b.line("  <!--HTML_QPFrame()-->");
    b.line(" </HEAD>");
    b.line(" <FRAMESET ROWS=\"150,*\" FrameBorder=\"Yes\">");
    b.line("  <FRAME Name=\"tbar\" Scrolling=\"No\" FrameBorder=0 BorderColor=\"gray\" SRC=\"%1\">",
           url(vrn_main::GetRelativePath(GetFileName(ToolbarPage, p.ID), base)));
    b.line("  <FRAME Name=\"main\" FrameBorder=0 SRC=\"%1\">", url(vrn_main::GetRelativePath(pagePath, base)));
    b.line(" </FRAMESET>");
    b.line("</HTML>");
    HTML_WritePage(frame, b.html(), QStringLiteral("QP Frame"), QString(), true, true, QStringLiteral("indexes"));
}

namespace {

// The rows are read before any of their pages is built: a fault in one is
// kept with it, to count against its own pages.
std::vector<FaultedRow<dba::QualityProceduresRecord>> processes(const QString& criteria)
{
    // Each entry pairs a record with the fault met while reading it. The publishing loops hand
    // that fault to CountAgainstNextPage just before they build the process's page. The list stays
    // empty when the query opens nothing.
    std::vector<FaultedRow<dba::QualityProceduresRecord>> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenQualityProcedures(rs, QStringLiteral("*"), criteria, QString()) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back(FetchWithFault(&dba::FetchQualityProcedures, rs));
    return rows;
}

// `criteria` narrowed to the processes a run of changes rewrites: those
// listed as changed, and those whose pages link to one of them (they show its
// title). Every process when the run rewrites them all.
QString dueProcesses(const QString& criteria)
{
    // With no set of changed processes the run is not limited, and the criteria come back as they
    // were, possibly empty. Callers therefore have to leave out the WHERE when the result is
    // empty.
    if (!PublishRun.ProcessesOnly)
        return criteria;
    const QSet<qint32>& changed = *PublishRun.ProcessesOnly;
    // For the criteria [Draft]=false the result has the form ([Draft]=false) AND ([ID] IN
    // (changed) OR [ID] IN (linking)). Both halves have brackets of their own, so an OR within
    // either cannot upset the AND between them.
    const QString due = QStringLiteral("([ID] IN (") + IdList(changed) + QStringLiteral(") OR [ID] IN (")
                        + LinkingToProcesses(QStringLiteral("P"), changed) + QStringLiteral("))");
    return criteria.isEmpty() ? due : QLatin1Char('(') + criteria + QStringLiteral(") AND ") + due;
}

// The processes' draft flags, which the pages of published processes are
// chosen by, of the processes due.
ItemValues draftFlags()
{
    // Asked for without criteria, so the flags of drafts are read too: a query filtered on the
    // flag could return only one of its values.
    const QString due = dueProcesses(QString());
    return {QStringLiteral("SELECT [Draft] FROM [Quality Procedures]")
                + (due.isEmpty() ? QString() : QStringLiteral(" WHERE ") + due),
            {ItemValue::Flag}};
}

// Declares the pages of the processes that `criteria` (empty, or their draft
// flag) chooses, and the pages `more` adds to each, before any row is read
// in full. False where the processes could not all be told.
bool declareProcessPages(const QString& criteria, qint32 kind, bool auditForm,
                         const std::function<void(qint32)>& more = {})
{
    const QString ids = QStringLiteral("SELECT [ID] FROM [Quality Procedures]");
    const QString due = dueProcesses(criteria);
    ItemPages pages;
    // Where the flag that leaves drafts out cannot be read, every process
    // would be too many: the record's pages are named instead.
    pages.reads = {due.isEmpty() ? ids : ids + QStringLiteral(" WHERE ") + due};
    // Without criteria there are no drafts to leave out, so the plain list of IDs may serve where
    // the narrowed one cannot be read.
    if (criteria.isEmpty())
        pages.reads << ids;
    // Naming a process's page also runs `more`, which is how its toolbar and history pages get
    // declared with it. The audit forms pass no function, and calling an empty one would throw,
    // hence the test.
    pages.page = [=](qint32 id, const QString&) {
        if (more)
            more(id);
        return GetFileName(kind, id);
    };
    pages.frame = [=](qint32 id, const QString&) { return framePath(id, auditForm); };
    const auto numbered = NumberedPages([kind](qint32 id) { return GetFileName(kind, id); },
                                        [auditForm](qint32 id) { return framePath(id, auditForm); });
    pages.recordedItem = [=](const QString& relative) {
        const qint32 id = numbered(relative);
        // An audit form's address can match only the form or its frame, so the search ends here.
        // For process pages the address may also be that of a toolbar or an amendment history, the
        // pages PublishProcedures adds through `more`, and those are tried in turn.
        if (id > 0 || auditForm)
            return id;
        const qint32 toolbar = NumberedPages([](qint32 n) { return GetFileName(ToolbarPage, n); })(relative);
        return toolbar > 0 ? toolbar : RecordedHistoryItem(ProcessHistory, relative);
    };
    pages.only = &PublishRun.ProcessesOnly;
    // The draft flag affects which processes are chosen only when there are criteria, so it is
    // given as a value only then.
    if (!criteria.isEmpty())
        pages.values = {draftFlags()};
    return MeanToWriteItems(pages);
}

// The flow chart that a process's page shows writes the parts of it that
// lie elsewhere as pages of their own: each step of the charts of the
// processes `criteria` chooses may have them, and they join the record
// ahead with the step's other pages.
void mayWriteChartParts(const QString& criteria)
{
    const QString due = dueProcesses(criteria);
    // Reads every step when nothing narrows the run. Otherwise the steps are chosen through their
    // process, since the draft flag and the set of changed items belong to processes and not to
    // steps.
    QString sql = QStringLiteral("SELECT [ID] FROM [Flow Chart]");
    if (!due.isEmpty())
        sql += QStringLiteral(" WHERE [Procedure ID] IN (SELECT [ID] FROM [Quality Procedures] WHERE ") + due
               + QLatin1Char(')');
    dba::RecordsetPtr rs;
    try {
        // Read quietly: the pages' own reads name what went wrong.
        rs = dba::DBAConnection->OpenRecordset(sql);
    } catch (const std::exception&) {
        return;
    }
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        // A step whose number cannot be read has no parts of its own.
        qint32 id = 0;
        try {
            id = dba::ToKey(rs->Value(0), QStringLiteral("ID"));
        } catch (const platform::DbError&) {
            // Passes over this one step only: the loop still moves to the next row, so the
            // remaining steps are declared.
            continue;
        }
        // Whether a step has either page is not known yet, so both are declared with MayWrite, as
        // possible pages, and not with MeanToWrite.
        MayWrite(GetFileName(FlowChartPage, id));
        MayWrite(GetFileName(InstructionListPage, id));
    }
}

} // namespace

void PublishProcedures()
{
    // Taken before any work, so that errors of this step can be told from those of earlier ones in
    // the test after the trapped block.
    const int messagesBefore = PublishRun.ErrorMessages;
    // Set only after the rows have been read, so it stays false when an error ends the block
    // sooner. `allTold` starts as true, so an error thrown by declareProcessPages itself is caught
    // through `listRead` instead.
    bool listRead = false;
    bool allTold = true;
    Trapped("PublishProcedures", [&] {
        // The same choice, all processes or only those that are not drafts, is made here, for the
        // chart parts and for the rows below. The three must agree, or pages would be declared for
        // other processes than those written.
        allTold = declareProcessPages(
            vrn_main::Company.IncludeDraftItems ? QString() : QStringLiteral("[Draft]=false"), ProcessPage, false,
            [](qint32 id) {
                MeanToWrite(GetFileName(ToolbarPage, id));
                MeanToWriteHistory(id, ProcessHistory);
            });
        mayWriteChartParts(vrn_main::Company.IncludeDraftItems ? QString() : QStringLiteral("[Draft]=false"));
        // The chart lists of the processes with measured checklist items.
        ItemPages chartLists;
        // Where what chooses them cannot be read, the record's lists are
        // named instead of one for every process.
        chartLists.reads = {QStringLiteral("SELECT DISTINCT [Procedure ID] FROM [Audit Checklist] WHERE [Measurement "
                                           "Name]<>'' AND [Procedure ID] IN (")
                            + PublishedProcessesSql() + QLatin1Char(')')};
        // The query selects [Procedure ID], so this is the number of a process and not of a
        // checklist item. Its DISTINCT gives a process with several measured items a single list.
        chartLists.page = [](qint32 id, const QString&) { return GetFileName(ProcessChartList, id); };
        chartLists.recordedItem = NumberedPages([](qint32 id) { return GetFileName(ProcessChartList, id); });
        chartLists.only = &PublishRun.ProcessesOnly;
        chartLists.values = {{QStringLiteral("SELECT [Procedure ID] FROM [Audit Checklist]"), {ItemValue::Number}}};
        if (!vrn_main::Company.IncludeDraftItems)
            chartLists.values.append(draftFlags());
        MeanToWriteItems(chartLists);
        const auto rows =
            processes(dueProcesses(vrn_main::Company.IncludeDraftItems ? QString() : QStringLiteral("[Draft]=false")));
        listRead = true;
        qint32 written = 0;
        for (const auto& [p, fault] : rows) {
            const NamedRunItem named(QStringLiteral("process %1 (%2)").arg(p.ID).arg(StripPublishPath(GetFileName(ProcessPage, p.ID))));
            // Has to come before this process's page is declared and built, so that a fault in
            // reading its row counts against its own page and not a later one.
            CountAgainstNextPage(fault);
            MeanToWrite(GetFileName(ProcessPage, p.ID), framePath(p.ID, false));
            MeanToWrite(GetFileName(ToolbarPage, p.ID));
            MeanToWriteHistory(p.ID, ProcessHistory);
            // Compared again after HTML_Procedure: if building this page raised the count,
            // DeclareChartParts is called for this process alone, whereas the test after the loop
            // passes 0.
            const int messages = PublishRun.ErrorMessages;
            HTML_Procedure(p, GetFileName(ProcessPage, p.ID), false);
            // The page draws the process's flow chart with its parts.
            if (PublishRun.ErrorMessages > messages)
                DeclareChartParts(p.ID);
            ++written;
            vrn_main::UpdateStatus(QStringLiteral("Publishing Processes..."), written - 1, qint32(rows.size()), true);
        }
    });
    // Without its list no flow chart was drawn with the process pages; nor
    // with those of processes that could not be told.
    if ((!listRead && PublishRun.ErrorMessages > messagesBefore) || !allTold)
        DeclareChartParts(0);
}

void PublishAuditForms()
{
    Trapped("PublishAuditForms", [] {
        // Like the process pages, the forms of the processes that link to a
        // changed one show its title.
        declareProcessPages(QStringLiteral("Draft = False"), AuditFormPage, true);
        // The audit form draws the same flow chart as the process page, so the pages its steps may
        // have are declared here as well.
        mayWriteChartParts(QStringLiteral("Draft = False"));
        const auto rows = processes(dueProcesses(QStringLiteral("Draft = False")));
        qint32 written = 0;
        for (const auto& [p, fault] : rows) {
            const NamedRunItem named(QStringLiteral("audit form of process %1 (%2)").arg(p.ID).arg(StripPublishPath(GetFileName(AuditFormPage, p.ID))));
            CountAgainstNextPage(fault);
            MeanToWrite(GetFileName(AuditFormPage, p.ID), framePath(p.ID, true));
            HTML_Procedure(p, GetFileName(AuditFormPage, p.ID), true);
            ++written;
            vrn_main::UpdateStatus(QStringLiteral("Publishing Audit Forms..."), written + 1, qint32(rows.size()), true);
        }
    });
}

QString WriteProcessPage(const dba::QualityProceduresRecord& process)
{
    // The folders have to exist before HTML_Procedure writes into them. The address returned is
    // that of the frame page, which shows the toolbar above the process page.
    EnsureOutputLayout();
    HTML_Procedure(process, GetFileName(ProcessPage, process.ID), false);
    return framePath(process.ID, false);
}

} // namespace vrn_pages
