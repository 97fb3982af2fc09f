// Rules on the approved forms and on the links between items: form files in
// the forms folder, form groups, and the owner and target of every link.
#include "data/forms.h"
#include "data/links.h"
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
        if (f.Fix())
            fixed = f.ToMeeting(QStringLiteral("Form Name: ") + form.FileName + QStringLiteral(" - Group ID: ")
                                + QString::number(form.GroupID));
        f.Row({Centred(form.ID), Cell(form.Title, QStringLiteral("(No Title)")), Centred(form.GroupID)}, fixed);
    });
    return f.Result(QStringLiteral(") These forms have non-existing groups"));
}

QString ScanLinkProcedures(ScanState& scan)
{
    RuleFrame f(scan, FormsHeader("Procedure ID", "Link Type"), Heading("Links", "Quality Procedures"));
    // Only links owned by a process: a document's link holds a document's [ID].
    f.Walk(dba::LinksTable(), QStringLiteral("[Source Type]='P'"), QString(), [&](const dba::LinksRecord& l) {
        if (!f.Missing(IdExists(QStringLiteral("Quality Procedures"), l.ProcedureID), l.ID))
            return;
        f.Row({Centred(l.ID), Centred(l.ProcedureID), Cell(LinkTypeName(l.Type))},
              f.Repair([&] { return dba::DeleteLinks(l.ID) > 0; }, YesCapsText));
    });
    return f.Result();
}

QString ScanLinkDocuments(ScanState& scan)
{
    RuleFrame f(scan, FormsHeader("Type", "Document ID"), Heading("Links", "Quality Documents"));
    f.Walk(dba::LinksTable(), QStringLiteral("[TYPE]='D'"), QString(), [&](const dba::LinksRecord& l) {
        if (!f.Missing(IdExists(QStringLiteral("Documents"), l.RelatedID), l.ID))
            return;
        f.Row({Centred(l.ID), Centred(LinkTypeName(l.Type)), Centred(l.RelatedID)},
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
            const QString owner = OwnerText(l);
            fixed = owner.isEmpty() ? f.ToMeetingWithoutLine()
                                    : f.ToMeeting(detailsLabel + QString::number(l.RelatedID) + owner);
        }
        f.Row({Centred(l.ID), Centred(LinkTypeName(l.Type)), Centred(l.RelatedID)}, fixed);
    });
    return f.Result(titleText);
}

} // namespace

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
