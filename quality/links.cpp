/*
 * Tests, lists, inserts, changes and removes the links stored for one source item. A link names
 * its target in one of two ways, a file by its path and the other kinds by their number, and both
 * CheckLink and LinkListRows follow that split. InsertLink makes no duplicate test of its own, so
 * CheckLink has to be asked before it. StoreLink and RemoveLink succeed only when exactly one row
 * was touched.
 */
#include "quality/links.h"

#include "core/state.h"
#include "data/dba.h"
#include "data/records.h"

namespace vrn_quality {

namespace {
QString byId(qint32 id) { return QStringLiteral("[ID]=") + QString::number(id); }
// Text enters the criteria only through here, so that a quote mark inside a path does not end the
// SQL literal early.
QString quoted(const QString& text) { return QLatin1Char('\'') + dba::SQLQuote(text) + QLatin1Char('\''); }
} // namespace

bool CheckLink(const QString& sourceKind, const QString& targetKind, qint32 sourceId, qint32 targetId,
               const QString& path)
{
    // Source "P" 12 and target "D" 7 give [Procedure ID]=12 AND [Source Type]='P' AND [Type]='D'
    // AND [Related ID]=7.
    QString criteria = QStringLiteral("[Procedure ID]=%1 AND [Source Type]=%2 AND [Type]=%3")
                           .arg(QString::number(sourceId), quoted(sourceKind), quoted(targetKind));
    // The path is appended after the places are filled, so a "%1" within it stays as it is.
    if (targetKind == QLatin1String("F"))
        criteria += QStringLiteral(" AND [Path]=") + quoted(path);
    else
        criteria += QStringLiteral(" AND [Related ID]=") + QString::number(targetId);
    dba::LinksRecord found;
    return dba::GetLinks(found, criteria);
}

std::vector<LinkListRow> LinkListRows(const QString& sourceKind, qint32 sourceId)
{
    std::vector<LinkListRow> rows;
    dba::RecordsetPtr rs;
    dba::OpenLinks(rs, QStringLiteral("*"),
                   QStringLiteral("[Source Type]=%1 AND [Procedure ID]=%2").arg(quoted(sourceKind)).arg(sourceId));
    while (rs && !rs->Eof()) {
        const dba::LinksRecord l = dba::FetchLinks(rs);
        // The reference starts as the target's number; files and found "S" items replace it below.
        LinkListRow row{l.Type, QString::number(l.RelatedID), QString(), l.ID};
        const QString target = byId(l.RelatedID);
        if (l.Type == QLatin1String("P")) {
            dba::QualityProceduresRecord p;
            // When the target cannot be read the title stays empty, but the link is still listed
            // with its ID, which RemoveLink needs.
            if (dba::GetQualityProcedures(p, target))
                row.title = p.Title;
        } else if (l.Type == QLatin1String("D")) {
            dba::DocumentsRecord d;
            if (dba::GetDocuments(d, target))
                row.title = d.DocumentTitle;
        } else if (l.Type == QLatin1String("R")) {
            dba::FormsRecord f;
            if (dba::GetForms(f, target))
                row.title = f.Title;
        } else if (l.Type == QLatin1String("F")) {
            row.ref = l.Path;
            row.title = l.FileName;
        } else if (l.Type == QLatin1String("S")) {
            dba::PurposeItemRecord s;
            if (dba::GetPurposeItem(s, target)) {
                row.ref = s.Clause;
                row.title = s.Title;
            } else {
                row.title = QStringLiteral("(VORN-RESELECT THIS LINK)");
            }
        } else {
            row.title = QStringLiteral("{LINK NOT RECOGNISED!}");
        }
        rows.push_back(row);
        rs->MoveNext();
    }
    if (rs)
        rs->Close();
    return rows;
}

bool InsertLink(const QString& sourceKind, qint32 sourceId, const QString& kind, qint32 targetId,
                const QString& fileName, const QString& path)
{
    dba::LinksRecord link;
    link.UserID = vrn_main::Session.CurrentUserName;
    link.ProcedureID = sourceId;
    link.Type = kind;
    link.RelatedID = targetId;
    link.FileName = fileName;
    link.Path = path;
    link.SourceType = sourceKind;
    if (dba::InsertLinks(link, true) <= 0)
        return false;
    return true;
}

bool StoreLink(const dba::LinksRecord& stored, const dba::LinksRecord& link)
{
    // The difference between the two records decides what is written, so `stored` must be the link
    // as it was read, not an edited copy.
    if (dba::UpdateChanged(dba::LinksTable(), stored, link) != 1)
        return false;
    return true;
}

bool RemoveLink(qint32 linkId)
{
    dba::LinksRecord link;
    // The read comes first, so a link that is already gone fails without a delete being tried.
    if (!dba::GetLinks(link, byId(linkId)) || dba::DeleteOne(dba::LinksTable(), linkId) != 1)
        return false;
    return true;
}

} // namespace vrn_quality
