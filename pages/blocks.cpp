/*
 * Builds table blocks for process, document and audit pages, and one whole page of chart links.
 * The builders share a path: the small readers at the top copy the matching rows into a vector, an
 * empty vector ends the work early, and otherwise a PageText is filled row by row. Plain arguments
 * to PageText are escaped as they go in, so only text that is already HTML is wrapped in raw().
 * Tables with alternating rows share the AltRowToggle flag and set it before their first row.
 */
#include "pages/blocks.h"

#include "core/helpers.h"
#include "core/state.h"
#include "pages/common.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/storedtext.h"
#include "publish/tables.h"

#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

// Indexed by OwnedKind, so the order must follow that enum: kind 1 (OwnedProcess) picks "P". The
// letters are the values stored in the Type column.
const char* const OwnedTypes[] = {"D", "P", "R"};

// The type is put into the SQL text without quoting, so it must stay one of the fixed letters. The
// recordset is touched only after a count above 0; no rows gives an empty vector. An empty order
// leaves the sequence to the database.
std::vector<dba::OwnershipRecord> owners(qint32 itemId, const QString& type, const QString& order)
{
    std::vector<dba::OwnershipRecord> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenOwnership(rs, QStringLiteral("*"),
                           QStringLiteral("([Procedure ID] = ") + QString::number(itemId) + QStringLiteral(") AND (Type='")
                               + type + QStringLiteral("')"),
                           order)
        > 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchOwnership(rs));
    return rows;
}

// GetGroups finds its row by the ID set in the record beforehand. Group 0 skips the read, and both
// that and a group that is not found give an empty name.
QString trainingName(qint32 groupId)
{
    dba::GroupsRecord g;
    g.ID = groupId;
    return groupId != 0 && dba::GetGroups(g) ? g.GroupName : QString();
}

// As in owners(), the type goes into the criteria unquoted; the callers here pass only the
// literals "ACT" and "AIT".
std::vector<dba::GroupsRecord> groupsOfType(const char* type)
{
    std::vector<dba::GroupsRecord> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenGroups(rs, QStringLiteral("*"), QStringLiteral("[Group Type]='") + QString::fromLatin1(type)
                                                     + QLatin1Char('\''),
                        QString())
        > 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchGroups(rs));
    return rows;
}

QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// An empty result can mean an unknown kind, no owners or a trapped error, so a caller can append
// it without a test of its own. Only the error also shows a message box.
QString HTML_Ownership(qint32 itemId, qint32 kind)
{
    return Trapped<QString>("HTML_Ownership", QString(), [&] {
        // Must come before OwnedTypes is indexed: kind 3 would read past the end of the array.
        if (kind < 0 || kind > 2)
            return QString();
        const auto rows = owners(itemId, QString::fromLatin1(OwnedTypes[kind]), QStringLiteral("User"));
        if (rows.empty())
            return QString();
        PageText b;
        b.line(" <H2>%1</H2>", vrn_main::Company.SysSettings.CustomOwnership);
        b.line(" <TABLE Border=0 Class=\"Border\" Width=100% CellPadding=3>");
        b.line("  <TR>");
        b.line("   <TD Class=\"tHead\"><B>Owner</B></TD>");
        b.line("   <TD Class=\"tHead\"><B>Scope of Ownership</B></TD>");
        b.line("   <TD Class=\"tHead\" Align=Center><B>Notified<Br>of Changes</B></TD>");
        b.line("   <TD Class=\"tHead\" Align=Center><B>Approves<Br>Changes</B></TD>");
        b.line("   <TD Class=\"tHead\" Align=Center><B>Training</B></TD>");
        b.line("  </TR>");
        // The toggle is shared with other tables, so without this the shade of the first row would
        // depend on the table built before it.
        AltRowToggle = true;
        for (const dba::OwnershipRecord& o : rows) {
            // Three outcomes: a dash when no training is needed, the group's name when it is done,
            // and the name with (REQUIRED) below it when it is still due. The name is escaped here
            // because the cell takes the whole text raw, for the sake of its tags.
            QString training = QStringLiteral(" - ");
            if (o.TrainingNeed)
                training = HtmlEscape(trainingName(o.TrainingGroup))
                           + (o.Trained ? QString() : QStringLiteral("<Br><B>(REQUIRED)</B>"));
            b.raw(HTML_TrForAltRow());
            b.line("   <TD>%1</TD>", o.User);
            // Scope is stored markup: it goes through StoredHtml first and is then inserted raw,
            // since escaping it would show its tags as text.
            b.line("   <TD>%1</TD>", raw(StoredHtml(u"Ownership", u"Scope", o.Scope)));
            b.line("   <TD Align=Center>%1</TD>", trueFalse(o.NotifiedofChanges));
            b.line("   <TD Align=Center>%1</TD>", trueFalse(o.ApprovesChanges));
            b.line("   <TD Align=Center>%1</TD>", raw(training));
            b.line("  </TR>");
        }
        b.line(" </TABLE>");
        return b.html();
    });
}

// Reads owners of type "P" only, in no set order. Unlike HTML_Ownership it names the training
// group without looking at TrainingNeed or Trained, and the checkbox starts empty for each owner.
QString TrainingTable(const dba::QualityProceduresRecord& process)
{
    return Trapped<QString>("TrainingTable", QString(), [&] {
        const auto rows = owners(process.ID, QStringLiteral("P"), QString());
        if (rows.empty())
            return QString();
        PageText b;
        b.line("<!--HTML_TrainingTable()-->");
        b.line("<H2>Training Requirements</H2>");
        b.line("<TABLE Class=\"details\" Width=100% Border=0>");
        b.line(" <TR>");
        b.line("  <TD Class=\"std_background\" Width=15%><B>User</B></TD>");
        b.line("  <TD Class=\"std_background\" Width=65%><B>Ownership Scope</B></TD>");
        b.line("  <TD Class=\"std_background\" Width=15%><B>Knowledge</B></TD>");
        b.line("  <TD Class=\"std_background\"><B>Training Required</B></TD>");
        b.line(" </TR>");
        for (const dba::OwnershipRecord& o : rows) {
            b.line(" <TR>");
            b.line("  <TD>%1</TD>", o.User);
            b.line("  <TD>%1</TD>", raw(StoredHtml(u"Ownership", u"Scope", o.Scope)));
            b.line("  <TD>%1</TD>", trainingName(o.TrainingGroup));
            b.line("  <TD Align=Center><INPUT Type=\"checkbox\"></TD>");
            b.line(" </TR>");
        }
        b.line("</TABLE>");
        return b.html();
    });
}

// Has no Trapped around it, so an error raised while reading the groups reaches the caller.
QString ExtraAuditInfo()
{
    // The list of actions is built once and repeated in the box of each issue type. Groups A and B
    // give A|B| with each name underlined; with no groups only the empty small tags remain.
    PageText actions;
    actions.add("<small>");
    for (const dba::GroupsRecord& g : groupsOfType("ACT"))
        actions.add("<U>%1</U>|", g.GroupName);
    actions.add("</small>");

    const auto issues = groupsOfType("AIT");
    if (issues.empty())
        return QStringLiteral("<hr><Br><B>There are no Audit Issue Types defined.  VORN will generate spaces for the "
                              "Auditor to report on each type of Issue once they have been defined.</B></br><hr>");
    const QString auditFolder = GetFileName(OutputFolder) + QStringLiteral("audit/");
    PageText b;
    b.line("<!--ExtraAuditInfo()-->");
    b.line("<TABLE Class=\"Border\" Border=0 Width=100%>");
    for (const dba::GroupsRecord& g : issues) {
        // Stays empty when the group has no picture address, so the heading then starts directly
        // with the group's name.
        QString picture;
        const QString address = GroupPictureAddress(g.GraphicFile, auditFolder);
        if (!address.isEmpty())
            picture = fragment("<IMG SRC=\"%1\"> ", url(address)).html;
        b.line(" <TR>");
        b.line("  <TD Colspan=4><B>%1%2 (use attachments as necessary)</B></TD>", raw(picture), g.GroupName);
        b.line(" </TR>");
        b.line(" <TR>");
        // Notes and Action Required span both rows, which leaves the third column for Person
        // Actioned above and Completion Date below. The repeated breaks only hold the boxes open
        // as writing space.
        b.line("  <TD Class=\"outline_col\" Width=40% Rowspan=2 vAlign=top>Notes:%1</TD>",
               raw(RepeatString(QStringLiteral("<BR>"), 8)));
        b.line("  <TD Class=\"outline_col\" Width=40% Rowspan=2 vAlign=top>Action Required:%1(%2)</TD>",
               raw(RepeatString(QStringLiteral("<BR>"), 14)), raw(actions.html()));
        b.line("  <TD Class=\"outline_col\" Width=15% vAlign=top>Person Actioned:%1</TD>",
               raw(RepeatString(QStringLiteral("<BR>"), 8)));
        b.line(" </TR>");
        b.line(" <TR>");
        b.line("  <TD Class=\"outline_col\" vAlign=top>Completion Date:%1</TD>",
               raw(RepeatString(QStringLiteral("<BR>"), 7)));
        b.line(" </TR>");
    }
    b.line("</TABLE>");
    return b.html();
}

// The result tells whether measured items were found, not how the write went: the result of
// HTML_WritePage is not passed on. A trapped error also gives False.
bool HTML_QPFlowChartList(const dba::QualityProceduresRecord& process)
{
    return Trapped<bool>("HTML_QPFlowChartList", false, [&] {
        std::vector<dba::AuditChecklistRecord> items;
        dba::RecordsetPtr rs;
        if (dba::OpenAuditChecklist(rs, QStringLiteral("*"),
                                    QStringLiteral("[Procedure ID]=") + QString::number(process.ID)
                                        + QStringLiteral(" AND [Measurement Name] <> ''"),
                                    QString())
            > 0)
            for (; !rs->Eof(); rs->MoveNext())
                items.push_back(dba::FetchAuditChecklist(rs));
        if (items.empty())
            return false;
        // Used twice: as the file to write and as the place from which the links to the item
        // charts are made relative.
        const QString page = GetFileName(ProcessChartList, process.ID);
        PageText b;
        b.line("<!--HTML_QPFlowChartList()-->");
        b.line("<H1>Chart for QP%1 - %2</H1>", process.ID, process.Title);
        b.line(" <TABLE Border=0 Class=\"Border\" Width=100%>");
        b.line("  <TR>");
        b.raw(TdHead(QStringLiteral("Description"), 3, -1)).raw(TdHead(QStringLiteral("Variable"), 3, -1));
        b.line("  </TR>");
        AltRowToggle = true;
        for (const dba::AuditChecklistRecord& item : items) {
            b.raw(HTML_TrForAltRow());
            b.line("   <TD>%1</TD>", item.AuditText);
            b.line("   <TD>%1</TD>",
                   raw(TitleLink(vrn_main::GetRelativePath(GetFileName(ItemChartPage, item.ID), page),
                                 item.MeasurementName)));
            b.line("  </TR>");
        }
        b.line(" </TABLE>");
        HTML_WritePage(page, b.html(), QString(), QString(), false, true, QStringLiteral("indexes"));
        return true;
    });
}

} // namespace vrn_pages
