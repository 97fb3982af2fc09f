/*
 * Publishes the register of approved forms and the holder pages that show a form's file under a
 * header, and compares a published register with the forms table. HTML_FormsReg reads the forms
 * that are not discontinued, sorted by group, and writes one table per group; its links come from
 * HTML_Form, which writes a scalable form's holder page on the way. FormsRegisterDifference reads
 * that page back by the same mark and cell text, so writer and reader must change together. Holder
 * pages show owners only if SetOwnershipHtml has installed a function first.
 */
#include "publish/formsreg.h"

#include "core/helpers.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/records.h"
#include "publish/flags.h"
#include "publish/formcheck.h"
#include "publish/html.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <exception>

namespace publish {

namespace {

OwnershipHtmlFunction& ownershipHtml()
{
    static OwnershipHtmlFunction f;
    return f;
}

// Takes what follows the first dot: "plan.v2.doc" gives "V2.DOC", and a name without a dot is
// shown whole in capitals. A form with Print set gets " (P)" after it.
QString formatOf(const dba::FormsRecord& f)
{
    const qint32 dot = f.FileName.indexOf(QLatin1Char('.'));
    QString format = (dot < 0 ? f.FileName : f.FileName.mid(dot + 1)).toUpper();
    if (f.Print)
        format += QStringLiteral(" (P)");
    return format;
}

// The page that holds a scalable form's file.
QString holderPage(qint32 formId)
{
    return FormsFolder() + QStringLiteral("formholder%1.html").arg(formId);
}

// The register's page, its mark, and the start of each form's row: the
// row's opening and the cell of the form's number, as HTML_FormsReg writes
// them, so that what a register lists can be read back. No text of a form
// can hold a "<", so no other line can look like one.
QString registerPage()
{
    return GetFileName(DocumentsFolder) + QStringLiteral("appforms.html");
}
constexpr char RegisterMark[] = "<!--HTML_FormsReg()-->";
constexpr char NumberCell[] = "   <TD align=center>%1</TD>";
const QRegularExpression& listedForm()
{
    // Built at the first call and kept. Splitting NumberCell at its %1 leaves the text before and
    // after the number; both are escaped and the number is captured between them, so the row of
    // form 12 yields "12".
    static const QRegularExpression row = [] {
        const QStringList cell = QString::fromLatin1(NumberCell).split(QStringLiteral("%1"));
        return QRegularExpression(QStringLiteral("<TR class=\"(?:Odd|Even)Row\">\\s*")
                                  + QRegularExpression::escape(cell.front()) + QStringLiteral("(-?\\d+)")
                                  + QRegularExpression::escape(cell.back()));
    }();
    return row;
}

// The most of the register that is read back: its rows take a few hundred
// bytes each.
constexpr qint64 MaxRegisterBytes = 64 * 1024 * 1024;

QString registerDate(const QDateTime& d)
{
    return vrn_main::LocalDateText(d);
}

// Opens the group's table and leaves it open: HTML_FormsReg adds the rows and the closing tag. The
// five headings must match the five cells it writes for each form.
void groupHeading(PageText& b, qint32 groupId)
{
    dba::GroupsRecord g;
    const bool found = dba::GetGroups(g, QStringLiteral("ID=%1").arg(groupId));
    if (found && !g.GroupName.isEmpty()) {
        const QString picture = GroupPictureAddress(g.GraphicFile, GetFileName(DocumentsFolder));
        if (!picture.isEmpty())
            b.line("<H2><IMG SRC=\"%1\"> %2</H2>", url(picture), g.GroupName);
        else
            b.line("<H2>%1</H2>", g.GroupName);
    } else {
        b.line("<H2>(Form Group Not Specified)</H2>");
    }
    b.line(" <TABLE Border=0 Class=\"Border\" Width=100%>");
    b.line("  <TR>");
    b.raw(TdHead(QStringLiteral("ID"), 0, -1));
    b.raw(TdHead(QStringLiteral("Revision"), 0, -1));
    b.raw(TdHead(QStringLiteral("Title"), 3, -1));
    b.raw(TdHead(QStringLiteral("Description"), 3, -1));
    b.raw(TdHead(QStringLiteral("Format"), 2, -1));
    b.line("  </TR>");
}

} // namespace

OwnershipHtmlFunction SetOwnershipHtml(OwnershipHtmlFunction html)
{
    // The swap leaves the previous function in the parameter, so the caller gets it back and can
    // install it again later.
    std::swap(ownershipHtml(), html);
    return html;
}

void HTML_FormsReg()
{
    const QString docs = GetFileName(DocumentsFolder);
    const QString name = vrn_main::Company.SysSettings.FormsRegister;
    PageText b;
    // FormsRegisterDifference refuses a page without this mark, so it has to be written even when
    // there are no forms.
    b.line(RegisterMark);
    const QString folderLink =
        HTML_Link(RelativeFileAddress(GetFileName(OutputFolder) + QStringLiteral("forms"), docs),
                  HTML_Img(RelativeFileAddress(GetFileName(SchemeToolbarFolder) + QStringLiteral("folder.gif"), docs), QString(),
                           false),
                  QStringLiteral("Click here to view actual files"), QString(), QString(), false);
    b.line("<H1>%1 %2</H1>", raw(folderLink), name);

    const QString page = registerPage();
    const QString frame = GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("appforms.html");
    dba::RecordsetPtr rs;
    // The register and the holder page of each form with a file, declared
    // before the rows are read whole: a row that cannot be read leaves them named.
    MeanToWrite(page, frame);
    if (dba::OpenForms(rs, QStringLiteral("[ID], [File Name], [Scalable]"), QStringLiteral("(Discontinued = false)"))
        > 0)
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString file = FormFilePath(rs->Value(QStringLiteral("File Name")).toString());
            if (rs->Value(QStringLiteral("Scalable")).toLongLong() != 0 && !file.isEmpty() && QFileInfo(file).isFile())
                MeanToWrite(holderPage(dba::ToKey(rs->Value(QStringLiteral("ID")), QStringLiteral("ID"))));
        }
    std::vector<dba::FormsRecord> forms;
    // The order by group matters: a heading is written when the group differs from the row before,
    // so an unsorted list would repeat headings and split groups.
    if (dba::OpenForms(rs, QStringLiteral("*"), QStringLiteral("(Discontinued = false)"),
                       QStringLiteral("[GroupID] , ID"))
        > 0)
        for (; !rs->Eof(); rs->MoveNext())
            forms.push_back(dba::FetchForms(rs));
    rs.reset();

    if (forms.empty()) {
        b.add("<Br><HR>There are no %1.", name);
    } else {
        // The first form gets its heading through `open`, not through this number, so a form whose
        // GroupID is -1 is headed as well.
        qint32 group = -1;
        bool open = false;
        for (const dba::FormsRecord& f : forms) {
            if (!open || f.GroupID != group) {
                // The row shading is shared state; setting it here starts each group's table the
                // same way, whatever row the table before ended on.
                AltRowToggle = true;
                if (open)
                    b.line(" </TABLE>");
                groupHeading(b, f.GroupID);
                open = true;
                group = f.GroupID;
            }
            // The row's opening and the number cell must stay next to each other: listedForm
            // allows nothing but white space between them.
            b.raw(HTML_TrForAltRow());
            b.line(NumberCell, f.ID);
            b.line("   <TD>%1<BR>(%2)</TD>", f.Revision, registerDate(f.FileDate));
            const QString file = FormFilePath(f.FileName);
            // A non-empty name without a path was refused by FormFilePath and is reported; an
            // empty name is not an error. Both are listed as a missing file.
            if (file.isEmpty() && !f.FileName.isEmpty())
                AddPublishError(QStringLiteral("The form %1 names a file outside the forms folder: %2")
                                    .arg(f.ID)
                                    .arg(f.FileName));
            if (!file.isEmpty() && QFileInfo(file).isFile())
                b.line("   <TD><A HRef=\"%1\">%2</A></TD>", url(HTML_Form(f.ID, docs)), f.Title);
            else
                b.line("   <TD>%1 (missing file)</TD>", f.Title);
            b.line("   <TD>%1</TD>", f.Description);
            b.line("   <TD align=center>%1</TD>", formatOf(f));
            b.line("  </TR>");
        }
        b.add(" </TABLE>");
    }
    HTML_FrameOf(HTML_WritePage(page, b.html(), QStringLiteral("Approved ") + name, QString(), false, true,
                                QStringLiteral("indexes")),
                 page, frame);
}

// Collects the numbers on the page and in the table as two sets and keeps those found in only one:
// a page listing 1, 2, 3 against forms 2, 3, 5 gives 1, 5. A failed read of either side gives
// null, not a partial list.
std::optional<QList<qint32>> FormsRegisterDifference()
{
    const platform::ReadOutcome read = ReadOutputFile(registerPage(), MaxRegisterBytes);
    if (!read.error.isEmpty() || !read.bytes.contains(RegisterMark))
        return std::nullopt;
    QSet<qint32> listed;
    const QString text = QString::fromUtf8(read.bytes);
    for (auto it = listedForm().globalMatch(text); it.hasNext();) {
        // The pattern takes digits of any length, so a number beyond qint32, such as 3000000000,
        // matches but fails here and ends the comparison.
        bool ok = false;
        const qint32 id = it.next().captured(1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        listed.insert(id);
    }
    // The forms as HTML_FormsReg picks them, read here so that a read that
    // fails is told from none: the register's own run names the failure.
    QSet<qint32> current;
    try {
        const dba::RecordsetPtr rs =
            dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT [ID] FROM [Forms] WHERE (Discontinued = false)"));
        for (; !rs->Eof(); rs->MoveNext())
            current.insert(dba::ToKey(rs->Value(0), QStringLiteral("ID")));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    QList<qint32> differ;
    for (const qint32 id : std::as_const(listed))
        if (!current.contains(id))
            differ << id;
    for (const qint32 id : std::as_const(current))
        if (!listed.contains(id))
            differ << id;
    // A QSet has no fixed order, so the list is sorted. No number occurs twice, since each loop
    // adds only what the other set lacks.
    std::sort(differ.begin(), differ.end());
    return differ;
}

// `basePath` shapes only the returned address; the link to the file inside the holder page is
// relative to that page. A form that is not scalable returns early, so nothing is written for it.
QString HTML_Form(qint32 formId, const QString& basePath)
{
    dba::FormsRecord f;
    f.ID = formId;
    if (!dba::GetForms(f))
        return QString();
    const QString file = FormFilePath(f.FileName);
    if (file.isEmpty())
        return QString();
    if (!f.Scalable)
        return RelativeFileAddress(file, basePath);

    dba::GroupsRecord g;
    g.ID = f.GroupID;
    if (!dba::GetGroups(g))
        g.GroupName.clear();
    PageText b;
    b.line("<Table Border=\"0\" Class=\"fctitle\" Width=100%>");
    b.line(" <Tr>");
    b.add("  <TD width=30%><B>%1</B></TD>", vrn_main::Company.OrganisationName);
    b.add("  <TD width=40% align=center><B>%1</B></TD>", f.Title);
    b.line("  <TD width=30% align=right><B>Quality Form</B></TD>");
    b.line(" </Tr>");
    b.line("</Table>");
    b.line("<br>");
    b.line("<Table Border=0 Class=\"Border\" Width=100%>");
    b.line(" <TR>");
    b.add("  <TD><B>ID:</B></TD>");
    b.add("  <TD>%1</TD>", f.ID);
    b.add("  <TD align><B>Revision:</B></TD>");
    b.add("  <TD Align=center>%1</TD>", f.Revision);
    b.add("  <TD><B>Group</B></TD>");
    b.add("  <TD Align=center>%1</TD>", g.GroupName);
    b.add("  <TD colspan=2><B>Last Edited:</B></TD>");
    b.line("  <TD>%1</TD>", GeneralDateText(f.FileDate));
    b.line(" </TR>");
    b.line("</Table>");
    // Calling an empty std::function throws, hence the test. The function returns finished markup,
    // so it goes in through raw.
    if (ownershipHtml()) {
        const QString owners = ownershipHtml()(f.ID, 2);
        if (!owners.isEmpty())
            b.line("<br>%1<br>", raw(owners));
    }
    const QString holder = holderPage(f.ID);
    const QString source = RelativeFileAddress(file, holder);
    // Three characters are compared, so "scan.jpeg" is known by "peg"; a name ending in "pdf" is
    // embedded, and other kinds, such as "docx" seen as "ocx", go into a frame.
    const QString kind = f.FileName.right(3);
    static const QStringList images = {QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("bmp"),
                                       QStringLiteral("peg"), QStringLiteral("png")};
    if (images.contains(kind))
        b.line("<IMG WIDTH=100% SRC = \"%1\">", url(source));
    else if (kind == QLatin1String("pdf"))
        b.add("<EMBED SRC = \"%1\" ALIGN=\"LEFT HSPACE=20\" HEIGHT=100% VSPACE=\"20\" WIDTH=100%>", url(source));
    else
        b.add("<IFRAME WIDTH=100% HEIGHT=100% SRC=\"%1\"></IFRAME>", url(source));
    HTML_WritePage(holder, b.html(), QStringLiteral("Form"), QString(), false, true, QStringLiteral("indexes"));
    return RelativeFileAddress(holder, basePath);
}

} // namespace publish
