// Rules on the approved forms and on the links between items: form files in
// the forms folder, form groups, and the owner and target of every link.
#include "data/forms.h"
#include "data/links.h"
#include "data/purpose.h"
#include "pages/links.h"
#include "publish/formcheck.h"
#include "scan/rules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vrn_scan {

namespace {

QString FormsHeader(const char* a, const char* b)
{
    return PatternHeader(8, QStringLiteral("ID"), QLatin1String(a), QLatin1String(b));
}

QString Heading(const char* table, const char* what)
{
    return QStringLiteral(" <U>%1</U> records with non-existing %2 - Percentage effected: ")
        .arg(QLatin1String(table), QLatin1String(what));
}

// Whether a kind letter of a link is `letter`, compared as the database
// compares it (without regard to case).
bool IsKind(const QString& kind, char letter)
{
    return kind.compare(QLatin1Char(letter), Qt::CaseInsensitive) == 0;
}

QString LinkTypeName(const QString& type)
{
    return type.isEmpty() ? QStringLiteral("(Type missing)") : vrn_pages::RtnLinkName(type);
}

// The owner of a link as a details line names it; empty for an owner of an
// unknown kind.
QString OwnerText(const dba::LinksRecord& l)
{
    if (l.SourceType == QLatin1String("P"))
        return QStringLiteral(" - Procedure ID: %1").arg(l.ProcedureID);
    if (l.SourceType == QLatin1String("D"))
        return QStringLiteral(" - Document ID: %1").arg(l.ProcedureID);
    return QString();
}

// The ordinary, visible files directly in the forms folder; none when no
// output folder is set or the folder is missing.
QStringList FormFiles()
{
    const QString folder = publish::FormsFolder();
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// Whether a file link's path names one ordinary, visible file. The path is a
// name, never a pattern. An address with a scheme (http:, mailto:, ...) is no
// path on this machine and is not looked for; a one-letter scheme is a drive.
bool LinkedFileFound(const QString& path)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    if (path.isEmpty())
        return false;
    if (scheme.match(path).hasMatch())
        return true;
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

} // namespace

QString ScanFormFiles(ScanState& scan)
{
    RuleFrame f(scan, FormsHeader("Title", "File Name"), Heading("Form", "files"));
    const QStringList files = FormFiles();
    f.Walk(dba::FormsTable(), QString(), QString(), [&](const dba::FormsRecord& form) {
        if (!form.FileName.isEmpty() && files.contains(form.FileName, Qt::CaseSensitive))
            return;
        const QString name = form.FileName.isEmpty() ? QStringLiteral("(No File Name)") : form.FileName;
        QString fixed;
        if (f.Fix())
            fixed = f.ToMeeting(QStringLiteral("Form name: \"") + name + QStringLiteral("\" - ID: ")
                                + QString::number(form.ID));
        f.Row({Centred(form.ID), Cell(form.Title, QStringLiteral("(No Title)")), Cell(name)}, fixed);
    });
    return f.Result(QStringLiteral(") Forms not found in the forms folder"));
}

QString ScanFormGroups(ScanState& scan)
{
    RuleFrame f(scan, FormsHeader("Title", "Group"), Heading("Form", "Group"));
    f.Walk(dba::FormsTable(), QString(), QString(), [&](const dba::FormsRecord& form) {
        // No group, or a group of any list, will do.
        if (form.GroupID == 0 || !f.Missing(IdExists(QStringLiteral("Groups"), form.GroupID), form.ID))
            return;
        QString fixed;
        if (f.Fix()) {
            // The form leaves the group that is gone, so that the register
            // lists it with the forms of no group; the item tells which.
            dba::FormsRecord ungrouped = form;
            ungrouped.GroupID = 0;
            fixed = dba::UpdateChanged(dba::FormsTable(), form, ungrouped) == 1
                        ? f.ToMeeting(QStringLiteral("Form Name: ") + form.FileName + QStringLiteral(" - Group ID: ")
                                      + QString::number(form.GroupID))
                        : NotFixedText;
        }
        f.Row({Centred(form.ID), Cell(form.Title, QStringLiteral("(No Title)")), Centred(form.GroupID)}, fixed);
    });
    return f.Result(QStringLiteral(") These forms have non-existing groups"));
}

QString ScanLinkProcedures(ScanState& scan)
{
    RuleFrame f(scan, FormsHeader("Procedure ID", "Link Type"), Heading("Links", "Quality Procedures"));
    // Links owned by a process (a document's link holds a document's [ID]
    // there) and links to a process: either end gone, the link goes.
    const QString processes = QStringLiteral("Quality Procedures");
    f.Walk(dba::LinksTable(), QStringLiteral("[Source Type]='P' OR [Type]='P'"), QString(),
           [&](const dba::LinksRecord& l) {
               qint32 missing = 0;
               if (IsKind(l.SourceType, 'P') && f.Missing(IdExists(processes, l.ProcedureID), l.ID))
                   missing = l.ProcedureID;
               else if (IsKind(l.Type, 'P') && l.RelatedID != 0
                        && f.Missing(IdExists(processes, l.RelatedID), l.ID))
                   missing = l.RelatedID;
               else
                   return;
               f.Row({Centred(l.ID), Centred(missing), Cell(LinkTypeName(l.Type))},
                     f.Repair([&] { return dba::DeleteLinks(l.ID) > 0; }, YesCapsText));
           });
    return f.Result();
}

QString ScanLinkDocuments(ScanState& scan)
{
    RuleFrame f(scan, FormsHeader("Type", "Document ID"), Heading("Links", "Quality Documents"));
    // Links to a document, and links owned by one: either end gone, the link goes.
    const QString documents = QStringLiteral("Documents");
    f.Walk(dba::LinksTable(), QStringLiteral("[TYPE]='D' OR [Source Type]='D'"), QString(),
           [&](const dba::LinksRecord& l) {
               qint32 missing = 0;
               if (IsKind(l.Type, 'D') && f.Missing(IdExists(documents, l.RelatedID), l.ID))
                   missing = l.RelatedID;
               else if (IsKind(l.SourceType, 'D') && f.Missing(IdExists(documents, l.ProcedureID), l.ID))
                   missing = l.ProcedureID;
               else
                   return;
               f.Row({Centred(l.ID), Centred(LinkTypeName(l.Type)), Centred(missing)},
                     f.Repair([&] { return dba::DeleteLinks(l.ID) > 0; }, YesCapsText));
           });
    return f.Result();
}

QString ScanLinkFiles(ScanState& scan)
{
    RuleFrame f(scan, FormsHeader("File Name", "Path"), Heading("Links", "files"));
    f.Walk(dba::LinksTable(), QStringLiteral("[Type]='F'"), QString(), [&](const dba::LinksRecord& l) {
        if (LinkedFileFound(l.Path))
            return;
        const QString path = l.Path.isEmpty() ? QStringLiteral("(No Path name)") : l.Path;
        QString fixed;
        if (f.Fix())
            fixed = f.ToMeeting(QStringLiteral("Link ID: %1 - Path: ").arg(l.ID) + path);
        f.Row({Centred(l.ID), Cell(l.FileName, QStringLiteral("(No File Name)")), Cell(path)}, fixed);
    });
    return f.Result(QStringLiteral(") File path could not be found"));
}

namespace {

// Links to a target of one kind whose row is missing, listed on the scan
// meeting with their owner.
QString ScanLinkTargets(ScanState& scan, const QString& criteria, const char* idTitle, const QString& targetTable,
                        const QString& detailsLabel, const QString& titleText, const char* heading)
{
    RuleFrame f(scan, FormsHeader("Type", idTitle), Heading("Links", heading));
    f.Walk(dba::LinksTable(), criteria, QString(), [&](const dba::LinksRecord& l) {
        if (!f.Missing(IdExists(targetTable, l.RelatedID), l.ID))
            return;
        QString fixed;
        if (f.Fix()) {
            // The link to nothing goes; the item tells whose link it was.
            if (dba::DeleteLinks(l.ID) > 0) {
                const QString owner = OwnerText(l);
                fixed = owner.isEmpty() ? f.ToMeetingWithoutLine()
                                        : f.ToMeeting(detailsLabel + QString::number(l.RelatedID) + owner);
            } else {
                fixed = NotFixedText;
            }
        }
        f.Row({Centred(l.ID), Centred(LinkTypeName(l.Type)), Centred(l.RelatedID)}, fixed);
    });
    return f.Result(titleText);
}

} // namespace

QString ScanPurposeItemPurposes(ScanState& scan)
{
    RuleFrame f(scan, FormsHeader("Clause", "Purpose ID"), Heading("Purpose Item", "Purposes"));
    // A clause of a standard that is gone goes too; the links to it go with
    // the rule on links to clauses, which runs next.
    f.Walk(dba::PurposeItemTable(), QString(), QString(), [&](const dba::PurposeItemRecord& item) {
        if (item.PurposeID == 0 || !f.Missing(IdExists(dba::PurposeTable().name, item.PurposeID), item.ID))
            return;
        f.Row({Centred(item.ID), Cell(item.Clause, QStringLiteral("(No Clause)")), Centred(item.PurposeID)},
              f.Repair([&] { return dba::DeletePurposeItem(item.ID) > 0; }, YesCapsText));
    });
    return f.Result();
}

QString ScanLinkPurposeItems(ScanState& scan)
{
    return ScanLinkTargets(scan, QStringLiteral("[TYPE]='S'"), "Purpose ID", QStringLiteral("Purpose Item"),
                           QStringLiteral("Purpose ID: "), QStringLiteral(") Purposes could not be found"),
                           "Purpose Items");
}

QString ScanLinkForms(ScanState& scan)
{
    return ScanLinkTargets(scan, QStringLiteral("[Type]='R'"), "Form ID", QStringLiteral("Forms"),
                           QStringLiteral("Form ID: "),
                           QStringLiteral(") These links have non-existing forms associated with them"), "Forms");
}

} // namespace vrn_scan
