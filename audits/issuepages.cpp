/*
 * Builds the two list pages of audit issues, outstanding and cleared, and joins them and the
 * charts to the publish run. The list writer first reads the issues in the wanted state, then
 * fetches their audits and actions in batches keyed by ID, and only then lays out the groups, so
 * the cells are filled from maps in memory. The counts at the top come from separate queries, one
 * for each issue type. Action rows are made by the function held in the slot of IssueActionRow,
 * which has to be filled before publishing; while it is empty, no action table is written.
 */
#include "audits/issuepages.h"

#include "audits/audits.h"
#include "audits/charts.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "data/auditviews.h"
#include "data/dba.h"
#include "pages/common.h"
#include "pages/gone.h"
#include "platform/prompter.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/storedtext.h"
#include "publish/tables.h"

#include <QHash>
#include <QSet>
#include <map>
#include <stdexcept>

namespace vrn_audits {

using namespace publish;

namespace {

QString issueRelative(const QString& target, const QString& page) { return vrn_main::GetRelativePath(target, page); }

// Stored plain text of several lines: escaped, its line breaks kept.
QString multiLine(const QString& text)
{
    // The two names tell StoredHtml which table and column the text comes from. The audit results
    // page passes the same pair for this text.
    return StoredHtml(u"Audit Issues", u"Details", text);
}

// Each audit status, by its [ID] whatever its size.
std::map<qint32, dba::GroupsRecord> statusIcons()
{
    std::map<qint32, dba::GroupsRecord> icons;
    dba::RecordsetPtr rs;
    dba::OpenGroups(rs, QStringLiteral("*"), QStringLiteral("[Group Type]='AST'"));
    // The test of `rs` covers an open that yields no recordset. The map is then empty, and
    // auditCell shows neither a picture nor a status name.
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::GroupsRecord g = dba::FetchGroups(rs);
        icons[g.ID] = g;
    }
    return icons;
}

// The cell that names an issue's audit: its status icon, number and auditor,
// linked to its results page. An issue whose audit is gone (or cannot be
// read) keeps its number.
QString auditCell(qint32 auditId, const QHash<qint32, dba::AuditRecord>& audits,
                  const std::map<qint32, dba::GroupsRecord>& icons, const QString& base)
{
    const auto known = audits.constFind(auditId);
    // An audit ID of 0 counts as no audit, so it is refused before the iterator is ever used.
    const bool found = auditId != 0 && known != audits.cend();
    QString icon;
    if (found) {
        // A status whose picture's file is missing is named instead.
        const auto it = icons.find(known->Status);
        // Three outcomes follow: an address gives the picture, a file name without an address
        // gives the status name, and a status without a file name, or one not in `icons`, leaves
        // the cell without either.
        const QString picture = it != icons.end() ? GroupPictureAddress(it->second.GraphicFile, base) : QString();
        if (!picture.isEmpty())
            icon = fragment("<IMG border=0 SRC=\"%1\"><Br>", url(picture));
        else if (it != icons.end() && !it->second.GraphicFile.isEmpty())
            icon = fragment("%1<Br>", it->second.GroupName);
    }
    // `icon` is markup already, so it goes in through raw(); the auditor is passed as plain text.
    // For an audit that was not found the number stands alone, with an empty line below it.
    const QString text =
        fragment("%1<small>%2<BR>%3</small>", raw(icon), auditId, found ? known->Auditor : QString());
    // An audit without a row, not complete or of a deleted process has no
    // results page.
    if (!found || !vrn_pages::AuditHasResultsPage(auditId))
        return text;
    return HTML_Link(issueRelative(GetFileName(AuditResultsPage, auditId), base), text,
                     QStringLiteral("Click here to go to Audit Record: %1").arg(auditId), QString(), QString(), false);
}

using IssueActions = QHash<qint32, std::vector<dba::Actions_IJ_GroupsRecord>>;

// The actions raised against the issues `ids`, each issue's in the order its
// table lists them, in a read for every few hundred issues rather than one
// for each issue.
IssueActions actionsOf(const QSet<qint32>& ids)
{
    IssueActions actions;
    // As `ids` is a set, an issue falls into one slice only. Its actions therefore come from a
    // single sorted read and keep that order; spread over two slices they would be sorted in two
    // separate runs.
    vrn_pages::InSlices(vrn_pages::IdTerms(ids), vrn_pages::KeysAStatement, [&](const QStringList& slice) {
        dba::RecordsetPtr rs;
        const QString criteria = QStringLiteral("([Audit Issue Id] IN (") + slice.join(QLatin1Char(','))
                                 + QStringLiteral(")) And (Audit<>False)");
        // Rows are appended as they arrive, so this sort order is the order on the page. A result
        // of 0 or less skips the loop, and `rs` is not touched then.
        if (dba::OpenActions_IJ_Groups(rs, QStringLiteral("*"), criteria,
                                       QStringLiteral("[Person Actioned], [Completion Date] Desc, [ID]"))
            > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                dba::Actions_IJ_GroupsRecord action = dba::FetchActions_IJ_Groups(rs);
                // The key is taken before push_back moves the record away. An issue without
                // actions gets no entry at all, so a lookup must allow for a missing key.
                actions[action.AuditIssueID].push_back(std::move(action));
            }
    });
    return actions;
}

} // namespace

// Returns a reference to the one slot shared by the whole program, so the wiring installs a writer
// by assigning to the result. The slot is created empty on the first call, and HTML_ActionsForItem
// tests it before calling it.
ActionPointRow& IssueActionRow()
{
    static ActionPointRow row;
    return row;
}

// Makes one table row for each group of type 'AIT', in ID order, including types with no issues.
// Counting goes by type ID while the list below groups by name, so two types that share a name
// have two rows here but one group there.
QString HTML_AuditIssuesSummary(const QString& basePath, bool cleared)
{
    dba::RecordsetPtr types;
    if (dba::OpenGroups(types, QStringLiteral("*"), QStringLiteral("[Group Type]='AIT'"), QStringLiteral("[ID]")) <= 0)
        return QStringLiteral("There is no information for this report yet.");
    PageText b;
    b.line("<H2>Summary of Issues arising from Audits</H2>")
        .line("<TABLE Border=0 Class=\"Border\" Width=100%>")
        .line(" <TR>")
        .raw(TdHead(QStringLiteral("Issue Type"), 2, -1))
        .raw(TdHead(QStringLiteral("Description"), 3, -1))
        .raw(TdHead(QStringLiteral("Qty"), 5, -1))
        .line(" </TR>");
    for (; !types->Eof(); types->MoveNext()) {
        const dba::GroupsRecord type = dba::FetchGroups(types);
        b.line(" <TR>").add("  <TD Align=center>");
        const QString picture = GroupPictureAddress(type.GraphicFile, basePath);
        if (!picture.isEmpty())
            b.add("<IMG SRC=\"%1\">", url(picture));
        b.line("</TD>").line("  <TD>%1</TD>", type.GroupName);
        dba::RecordsetPtr issues;
        // Only the number of rows is wanted, hence the single column. The count is the return
        // value of the open, and a negative one is shown as 0.
        const qint32 count = dba::OpenAuditIssues(issues, QStringLiteral("[ID]"),
                                                  QStringLiteral("(Type=%1) and (Cleared%2)")
                                                      .arg(type.ID)
                                                      .arg(dba::JetIs(cleared)));
        b.line("  <TD Align=center>%1</TD>", std::max(count, 0)).line(" </TR>");
    }
    b.line("</TABLE>");
    return b.html();
}

// Returns only the marker comment when there are no actions or no row writer is installed, so the
// caller can place the result in a cell without checking either.
QString HTML_ActionsForItem(const std::vector<dba::Actions_IJ_GroupsRecord>& actions)
{
    const QString base = GetFileName(DocumentsFolder);
    PageText b;
    b.line("<!--HTML_ActionsForItem()-->");
    // The row switch is shared by the whole program. Setting it here starts each action table with
    // the same shade, whatever the table before it ended on.
    AltRowToggle = true;
    const qint32 n = qint32(actions.size());
    if (n <= 0 || !IssueActionRow())
        return b.html();
    b.line(" <TABLE Border=0 Class=\"coloured\" width=100%>");
    qint32 k = 1;
    for (const dba::Actions_IJ_GroupsRecord& action : actions) {
        b.raw(IssueActionRow()(action, base));
        vrn_main::UpdateStatus(QStringLiteral("Publishing Action Points..."), ++k, n, true);
    }
    b.line(" </TABLE>");
    return b.html();
}

// Reads, lays out and writes one page for the given state. The page is written as the last step,
// so an exception while reading or building is reported in a message and this call writes no
// half-built page.
void HTML_AuditIssues(bool cleared)
{
    try {
        const QString base = GetFileName(DocumentsFolder);
        // Both paths are announced before the first read. They are built a second time at the end
        // for the writing, so a changed file name must be changed in both places.
        MeanToWrite(base + (cleared ? QStringLiteral("aissuesc.html") : QStringLiteral("aissues.html")),
                    GetFileName(DocumentsFolder, -1, 0, true)
                        + (cleared ? QStringLiteral("audisc.html") : QStringLiteral("audis.html")));
        const std::map<qint32, dba::GroupsRecord> icons = statusIcons();
        PageText b;
        b.line("<!--HTML_AuditIssues()-->");
        if (cleared)
            b.line("<H1>Cleared Issues From Audits</H1>");
        else
            b.line("<H1>Outstanding Issues From Audits</H1>");
        dba::RecordsetPtr rs;
        // Sorting by group name first is what makes the grouping below work: a group ends as soon
        // as the name changes, so unsorted rows would open the same heading several times.
        const qint32 n = dba::OpenAuditIssues_IJ_Groups(rs, QStringLiteral("*"),
                                                        QStringLiteral("Cleared%1").arg(dba::JetIs(cleared)),
                                                        QStringLiteral("[Group Name], [ID]"));
        if (n <= 0) {
            b.line("<Br><HR>There are no Outstanding Issues from Audits.<BR><BR>")
                .raw(HTML_AuditIssuesSummary(base, cleared));
        } else {
            b.raw(HTML_AuditIssuesSummary(base, cleared));
            // The issues' audits and actions in a few reads, not two for each issue.
            std::vector<dba::AuditIssues_IJ_GroupsRecord> issues;
            // Sets, because many issues can belong to one audit; each audit is then asked for
            // once.
            QSet<qint32> auditIds;
            QSet<qint32> issueIds;
            for (; !rs->Eof(); rs->MoveNext()) {
                issues.push_back(dba::FetchAuditIssues_IJ_Groups(rs));
                auditIds.insert(issues.back().AuditID);
                issueIds.insert(issues.back().ID);
            }
            // 0 stands for no audit, so it is not looked up. auditCell treats it as not found.
            auditIds.remove(0);
            const QHash<qint32, dba::AuditRecord> audits =
                vrn_pages::RowsById(&dba::OpenAudit, &dba::FetchAudit, auditIds);
            const IssueActions actions = actionsOf(issueIds);
            // The lambda returns a reference, so the fallback for an issue without actions must
            // outlive the call; a static empty vector does.
            const auto actionsOfIssue = [&actions](qint32 id) -> const std::vector<dba::Actions_IJ_GroupsRecord>& {
                static const std::vector<dba::Actions_IJ_GroupsRecord> none;
                const auto found = actions.constFind(id);
                return found == actions.cend() ? none : *found;
            };
            bool open = false;
            QString previous;
            for (const dba::AuditIssues_IJ_GroupsRecord& issue : issues) {
                // Types of the same name share one group, under the first one's icon.
                if (!open || issue.GroupName.compare(previous, Qt::CaseInsensitive) != 0) {
                    // Closes the table of the previous group. The first group has none, and the
                    // last one is closed after the loop.
                    if (open)
                        b.line("</TABLE>").line("<Br>");
                    b.add("<H2>");
                    const QString picture = GroupPictureAddress(issue.GraphicFile, base);
                    if (!picture.isEmpty())
                        b.add("<IMG SRC=\"%1\"> ", url(picture));
                    b.line("%1</H2>", issue.GroupName)
                        .line(" <TABLE Border=0 Class=\"Border\" width=100%>")
                        .line("  <TR>")
                        .raw(TdHead(QStringLiteral("Audit ID"), 0, -1))
                        .raw(TdHead(QStringLiteral("Details"), 3, -1))
                        .line("  </TR>");
                    // The next issue is compared with this name without regard to case: "Major"
                    // followed by "major" stays in one table, under the heading "Major".
                    previous = issue.GroupName;
                    open = true;
                }
                b.line("  <TR>")
                    .line("<TD align=center>%1</TD>", raw(auditCell(issue.AuditID, audits, icons, base)))
                    .line("   <TD>%1</TD>", raw(multiLine(issue.Details)))
                    .line("  </TR>")
                    .line("  <TR>")
                    .line("   <TD Colspan=2>%1</TD>", raw(HTML_ActionsForItem(actionsOfIssue(issue.ID))))
                    .line("  </TR>");
            }
            if (open)
                b.line("</TABLE>");
        }
        const QString page = base + (cleared ? QStringLiteral("aissuesc.html") : QStringLiteral("aissues.html"));
        const QString frame = GetFileName(DocumentsFolder, -1, 0, true)
                              + (cleared ? QStringLiteral("audisc.html") : QStringLiteral("audis.html"));
        // The page is written first, and the result of that is handed to HTML_FrameOf together
        // with both paths to make the frame page.
        HTML_FrameOf(HTML_WritePage(page, b.html(), QStringLiteral("Issues from Audits"), QString(), false, true,
                                    QStringLiteral("indexes")),
                     page, frame);
    } catch (const std::exception& e) {
        platform::Message(QString::fromLocal8Bit(e.what()));
    }
}

// The steps are registered under fixed names and run later, when the publish run calls them. The
// chart writer goes into PageWriters instead, which serves single charts on demand.
void RegisterIssueAndChartPages(vrn_main::Registry& registry)
{
    registry.SetPublishStep(QStringLiteral("Audit issues"), [] {
        HTML_AuditIssues(false);
        HTML_AuditIssues(true);
    });
    registry.SetPublishStep(QStringLiteral("Chart index"), [] { HTML_ChartIndex(); });
    PageWriters().chart = [](qint32 itemId) { HTML_Chart(itemId); };
}

} // namespace vrn_audits
