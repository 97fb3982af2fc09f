/*
 * Writes the training pages from the approved ownership rows that carry a training need, grouped
 * by person or by process. Each page is declared first, then its rows are read, its text is
 * gathered in a PageText, and the page and its frame are written at the end. A table is closed and
 * the next one opened when the person or process changes between rows, so the sort order of the
 * query must match the grouping. Without rows, a page carries the table of training levels
 * instead.
 */
#include "pages/training.h"

#include "core/helpers.h"
#include "data/records.h"
#include "pages/common.h"
#include "platform/prompter.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/storedtext.h"
#include "publish/tables.h"

#include <exception>
#include <vector>

namespace vrn_pages {

using namespace publish;

namespace {

// Gathers the rows in memory, so the recordset is out of scope before the page code makes its own
// lookups for each row. A count of zero or less gives an empty vector.
std::vector<dba::QP_IJ_OwnershipRecord> owners(const QString& criteria, const QString& order)
{
    std::vector<dba::QP_IJ_OwnershipRecord> rows;
    dba::RecordsetPtr rs;
    if (dba::OpenQP_IJ_Ownership(rs, QStringLiteral("*"), criteria, order) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchQP_IJ_Ownership(rs));
    return rows;
}

// The owner's full name; an owner who is no longer a user shows the login name.
QString fullName(const QString& user)
{
    // The login name sits between single quotes in the criteria, so an apostrophe in it would end
    // the literal early without SQLQuote.
    dba::UserRecord u;
    if (dba::GetUser(u, QStringLiteral("Name='") + dba::SQLQuote(user) + QLatin1Char('\'')))
        return u.FullName;
    return user;
}

// The result is finished HTML, the stored scope followed by a line for each flag that is set, so
// callers pass it through raw().
QString details(const dba::QP_IJ_OwnershipRecord& o)
{
    QString text = StoredHtml(u"Ownership", u"Scope", o.Scope);
    if (o.ApprovesChanges)
        text += QStringLiteral("<Br><I>This person approves changes to this item.</I>");
    if (o.NotifiedofChanges)
        text += QStringLiteral("<Br><I>This person receives notification of changes to this item.</I>");
    return text;
}

// The caller still writes the page after this, so a list from an earlier run is replaced even when
// nobody is left on it.
void noRequirements(PageText& b)
{
    b.add("<Br><HR>There are no Training Requirements.<BR><BR>");
    b.raw(HTML_TrainingDefinitions());
}

// The file name is appended directly, so the folder must come back with its closing separator.
QString pageOf(const QString& file) { return GetFileName(DocumentsFolder) + file; }
QString frameOf(const QString& file) { return GetFileName(DocumentsFolder, -1, 0, true) + file; }

// A page declared before its rows are read: a row that cannot be read leaves it named.
void mean(const QString& file)
{
    MeanToWrite(pageOf(file), frameOf(file));
}

// Uses the same two paths that mean() declared for this file name, so a change to either path
// belongs in pageOf or frameOf.
void write(const QString& file, const QString& body, const QString& title)
{
    HTML_WritePage(pageOf(file), body, title, QString(), false, true, QStringLiteral("indexes"));
    HTML_Frame(pageOf(file), frameOf(file));
}

void rowDone()
{
    vrn_main::UpdateStatus(QStringLiteral("Publishing Training Needs Analysis..."));
}

} // namespace

void HTML_TNA(bool competence)
{
    Trapped("HTML_TNA", [=] {
        mean(competence ? QStringLiteral("compet.html") : QStringLiteral("tna.html"));
        const QString folder = GetFileName(DocumentsFolder);
        PageText b;
        b.line("<!--HTML_TNA()-->");
        if (competence)
            b.line("<H1>Training Competency Listing</H1>");
        else
            b.line("<H1>Training Needs Analysis</H1>");
        // Sorting by User is what the grouping below rests on; otherwise one person could get
        // several tables. The competence criteria leave out the Trained test, so that page lists
        // trained and untrained owners alike.
        const auto rows = owners(competence ? QStringLiteral("(Approved<>False) and ([Training Need]<>False)")
                                            : QStringLiteral("Approved<>False And [Training Need]<> False And Trained = False"),
                                 QStringLiteral("User"));
        if (rows.empty())
            noRequirements(b);
        bool open = false;
        QString previous;
        for (const dba::QP_IJ_OwnershipRecord& o : rows) {
            // For rows of users A, A, B the first opens a table, the second only adds a line, and
            // the third closes A's table and opens B's. The `open` flag is needed because an empty
            // user name in the first row would equal the initial `previous`.
            if (!open || o.User != previous) {
                AltRowToggle = true;
                if (open)
                    b.line(" </TABLE>");
                b.line("<H2>%1</H2> <TABLE Border=0 Class=\"Border\" width=100%>", fullName(o.User));
                b.line("  <TR>");
                b.raw(TdHead(QStringLiteral("QP ID"), 0, -1))
                    .raw(TdHead(QStringLiteral("Title"), 3, 35))
                    .raw(TdHead(QStringLiteral("Details of Ownership"), 3, 50))
                    .raw(TdHead(QStringLiteral("Knowledge Required"), 5, -1));
                b.line("  </TR>");
                open = true;
                previous = o.User;
            }
            b.raw(HTML_TrForAltRow());
            // A draft process has no page to go to.
            if (ProcessPagePublished(o.ID))
                b.line("   <TD valign=top align=\"center\">%1</TD>",
                       raw(HTML_Link(vrn_main::GetRelativePath(GetFileName(ProcessPage, o.ID), folder),
                                     QString::number(o.ID), QString(), QString(), QString(), false)));
            else
                b.line("   <TD valign=top align=\"center\">%1</TD>", o.ID);
            b.line("   <TD valign=top>%1</TD>", o.Title);
            b.line("   <TD valign=top>%1</TD>", raw(details(o)));
            b.line("   <TD valign=top Align=center>%1</TD>", o.GroupName);
            b.line("  </TR>");
            rowDone();
        }
        // The last person's table has no following change of name to close it. Without rows no
        // table was opened.
        if (open)
            b.line(" </TABLE>");
        if (competence)
            write(QStringLiteral("compet.html"), b.html(), QStringLiteral("Training Competence"));
        else
            write(QStringLiteral("tna.html"), b.html(), QStringLiteral("Training Needs Analysis"));
    });
}

void HTML_TrainingRequirements()
{
    Trapped("HTML_TrainingRequirements", [] {
        mean(QStringLiteral("treq.html"));
        PageText b;
        b.line("<!--HTML_TrainingRequirements()-->");
        b.line("<H1>Training Requirements</H1>");
        // ID comes first in the order because the tables are grouped by it; group name and user
        // only arrange the rows inside a process.
        const auto rows = owners(QStringLiteral("(Approved<>False) And ([Training Need]<> False) And (Trained = False)"),
                                 QStringLiteral("ID, [Group Name], User"));
        if (rows.empty())
            noRequirements(b);
        bool open = false;
        qint32 previous = 0;
        for (const dba::QP_IJ_OwnershipRecord& o : rows) {
            if (!open || o.ID != previous) {
                AltRowToggle = true;
                if (open)
                    b.line(" </TABLE>");
                b.line("<H2>%1 - %2</H2> <TABLE Border=0 CellPadding=\"4\" CellSpacing=\"6\" Class=\"Border\" "
                       "width=100%>",
                       o.ID, o.Title);
                b.line("  <TR>");
                b.raw(TdHead(QStringLiteral("Knowledge"), 3, 12))
                    .raw(TdHead(QStringLiteral("Person"), 3, 12))
                    .raw(TdHead(QStringLiteral("Details"), 3, -1));
                b.line("  </TR>");
                open = true;
                previous = o.ID;
            }
            b.raw(HTML_TrForAltRow());
            b.line("   <TD valign=top>%1</TD>", o.GroupName);
            b.line("   <TD valign=top>%1</TD>", fullName(o.User));
            b.line("   <TD valign=top>%1</TD>", raw(details(o)));
            b.line("  </TR>");
            rowDone();
        }
        if (open)
            b.line(" </TABLE>");
        write(QStringLiteral("treq.html"), b.html(), QStringLiteral("Training Needs Analysis"));
    });
}

// Has its own catch, so a failure while reading the groups costs the calling page only this table:
// the message is shown, the lines built so far are dropped and an empty string is returned.
QString HTML_TrainingDefinitions()
{
    try {
        const QString folder = GetFileName(DocumentsFolder);
        PageText b;
        b.line("<!--HTML_TrainingDefinitions()-->");
        b.line("<DIV Align=center>");
        b.line("<TABLE Border=0 Class=\"Border\" Width=70%>");
        b.line(" <TR>");
        b.line("  <TD ColSpan=2 class=\"tHead\" Align=center><B>Training Level Definitions</B></TD>");
        b.line(" </TR>");
        dba::RecordsetPtr rs;
        if (dba::OpenGroups(rs, QStringLiteral("*"), QStringLiteral("[Group Type] = 'TNA'"), QString()) > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                const dba::GroupsRecord g = dba::FetchGroups(rs);
                b.line(" <TR>");
                // A group without a picture still gets its first cell, left empty, so that the
                // name stays in the second column.
                const QString picture = GroupPictureAddress(g.GraphicFile, folder);
                b.line("  <TD Align=center>%1</TD>",
                       raw(picture.isEmpty() ? QString() : HTML_Img(picture, g.GroupName, false)));
                b.line("  <TD>%1</TD>", g.GroupName);
                b.line(" </TR>");
            }
        b.line("</TABLE>");
        b.line("</DIV>");
        return b.html();
    } catch (const std::exception& e) {
        platform::prompter().MsgBox(
            QStringLiteral("The following error occurred when attempting to publish the Training Definitions\r\n")
                + QString::fromLocal8Bit(e.what()),
            platform::Buttons::OK, platform::Icon::Exclamation, QString());
        return QString();
    }
}

} // namespace vrn_pages
