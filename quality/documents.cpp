/*
 * Creates, checks, saves and deletes document rows for an editor. Creating and saving both pass
 * the page name through DocumentFileNameTaken(), which compares it with the names on the other
 * rows. A save checks the name first, then hands the typed values and the edit stamp to one
 * transaction. Checks and saves answer with a text, where empty means no objection; the insert
 * answers with a number and the deletes with a bool.
 */
#include "quality/documents.h"

#include "changes/ownership.h"
#include "core/state.h"
#include "data/changecontrol.h"
#include "data/dba.h"
#include "data/engine.h"
#include "data/transaction.h"
#include "pages/documents.h"
#include "platform/database.h"
#include "publish/docnames.h"
#include "publish/flags.h"
#include "changes/changedsave.h"
#include "data/newitem.h"

#include <algorithm>
#include <exception>

namespace vrn_quality {

// Only builds the row in memory; the name is not compared with other documents here, which
// AddDocument() does before inserting.
dba::DocumentsRecord NewDocumentRecord(const QString& title, const QString& userName, const QDateTime& now)
{
    dba::DocumentsRecord d;
    d.DocumentTitle = title;
    d.FileName = publish::DefaultDocumentFileName(title);
    d.IncludeinQualityTree = true;
    d.CreationDate = now;
    d.LastEdited = now;
    d.UserEdited = userName;
    d.Revision = vrn_main::Company.SysSettings.DefaultRevision;
    d.Approved = false;
    d.Changes = QStringLiteral("New Document");
    d.Draft = true;
    return d;
}

qint32 AddDocument(const QString& title, const QString& userName, const QDateTime& now)
{
    dba::DocumentsRecord d = NewDocumentRecord(title, userName, now);
    // Cuts off the five characters of ".html" so that each try starts from the same stem:
    // Plan.html, then Plan_2.html, then Plan_3.html. The id 0 stands for a row that is not stored
    // yet.
    const QString stem = d.FileName.chopped(5);
    for (int n = 2; n < 1000 && !DocumentFileNameTaken(0, d.FileName).isEmpty(); ++n)
        d.FileName = stem + QStringLiteral("_%1.html").arg(n);
    const qint32 id = dba::InsertDocuments(d, true);
    if (id <= 0)
        return id;
    try {
        vrn_changes::AddDefaultApprovers(id, false);
    } catch (const std::exception&) {
        // The document stands without them; owners can be added in the editor.
    }
    return id;
}

int DocumentStateImage(const dba::DocumentsRecord& doc)
{
    // Draft wins: a row with both Draft and Approved set gives 1.
    return doc.Draft ? 1 : (doc.Approved ? 2 : 3);
}

QString FileNameWithExtension(const QString& typed)
{
    // Plan becomes Plan.html, while Plan.HTML and Plan.html.old both give an empty text, as the
    // extension is looked for anywhere in the name and not just at its end.
    if (typed.toLower().contains(QLatin1String(".html")))
        return QString();
    return typed + QStringLiteral(".html");
}

QString DocumentFileNameTaken(qint32 documentId, const QString& fileName)
{
    std::vector<dba::DocumentsRecord> others;
    dba::RecordsetPtr rs;
    // The document's own row is left out, so keeping its present name is no clash. Just two
    // columns are read; the other fields of these records keep their defaults.
    if (dba::OpenDocuments(rs, QStringLiteral("[ID], [FileName]"), QStringLiteral("[ID]<>%1").arg(documentId),
                           QStringLiteral("[ID]"))
        > 0)
        for (; !rs->Eof(); rs->MoveNext()) {
            dba::DocumentsRecord other;
            other.ID = rs->Value(QStringLiteral("ID")).toInt();
            other.FileName = rs->Value(QStringLiteral("FileName")).toString();
            others.push_back(std::move(other));
        }
    dba::DocumentsRecord d;
    d.ID = documentId;
    d.FileName = fileName;
    return vrn_pages::SharedPageProblem(d, others);
}

bool StoreFixedFileName(qint32 documentId, const QString& fileName)
{
    if (!publish::DocumentFileNameProblem(fileName).isEmpty() || !DocumentFileNameTaken(documentId, fileName).isEmpty())
        return false;
    dba::DocumentsRecord stored;
    stored.ID = documentId;
    if (!dba::GetDocuments(stored))
        return false;
    // The row as read stays untouched as the base of comparison, and the copy differs from it in
    // the page name alone.
    dba::DocumentsRecord d = stored;
    d.FileName = fileName;
    return dba::UpdateChanged(dba::DocumentsTable(), stored, d) == 1;
}

QString OwnershipProblem(qint32 documentId)
{
    const auto owners = vrn_changes::ItemOwners(documentId, vrn_changes::DocumentItem);
    // Asked first because none_of is true for an empty list, which would otherwise give the
    // message about users who can't approve.
    if (owners.empty())
        return QStringLiteral("Cannot save without assigning an ownership");
    if (std::none_of(owners.begin(), owners.end(), [](const dba::OwnershipRecord& o) { return o.ApprovesChanges; }))
        return QStringLiteral("None of these users can approve this document, please change this so someone can.");
    return QString();
}

dba::DocumentsRecord PreviewDocumentRow(const dba::DocumentsRecord& stored, const DocumentEdits& edits,
                                        const QString& userName, const QDateTime& now)
{
    dba::DocumentsRecord d = stored;
    d.DocumentTitle = edits.title;
    d.FileName = edits.fileName;
    d.Draft = edits.draft;
    d.IncludeinQualityTree = edits.includeInTree;
    d.LastEdited = now;
    d.UserEdited = userName;
    // A preview shows unsaved text, so an approval of the stored row does not carry over. Fields
    // not set here, such as Revision, keep their stored values.
    d.Approved = false;
    d.Details = edits.details;
    return d;
}

qint32 DocumentRevisionOnSave(const dba::DocumentsRecord& stored)
{
    // An approved revision 3 gives 4; saving again while 4 is still unapproved stays at 4.
    return stored.Approved ? stored.Revision + 1 : stored.Revision;
}

QString SaveDocument(const dba::DocumentsRecord& stored, const DocumentEdits& edits,
                     const vrn_changes::ChangeSummary& summary, const QString& userName, const QDateTime& now)
{
    QString nameProblem = publish::DocumentFileNameProblem(edits.fileName);
    if (nameProblem.isEmpty())
        nameProblem = DocumentFileNameTaken(stored.ID, edits.fileName);
    if (!nameProblem.isEmpty())
        return nameProblem;
    qint32 approvers = 0;
    bool written = false;
    // Sets these fields on the row it is handed rather than on a copy of the stored one, so
    // whatever else that row holds is left alone.
    const auto typed = [&edits](dba::DocumentsRecord& d, const dba::DocumentsRecord&) {
        d.Details = edits.details;
        d.DocumentTitle = edits.title;
        d.FileName = edits.fileName;
        d.Draft = edits.draft;
        d.IncludeinQualityTree = edits.includeInTree;
    };
    const auto stamp = [&](dba::DocumentsRecord& d) {
        d.LastEdited = now;
        d.UserEdited = userName;
    };
    const QString error = vrn_changes::WriteInOneTransaction([&](platform::Connection& c) {
        written = vrn_changes::WriteChangedItem(c, dba::DocumentsTable(), stored, typed, stamp, edits.firstSave, summary,
                                                now,
                                                approvers, QStringLiteral("The document could not be saved"));
    });
    // A save that found nothing to write has no error either: it returns an empty text like a
    // success, but skips the approver message.
    if (!error.isEmpty() || !written)
        return error;
    // A document without approvers is saved all the same; the user is told
    // once the database is free again.
    if (approvers == 0 && !edits.draft)
        vrn_changes::ShowNoApproverMessage(0);
    return QString();
}

bool DeleteNewDocument(qint32 documentId)
{
    return dba::RemoveNewItem(QStringLiteral("The new document"), dba::DocumentsTable(), documentId,
                              dba::HistoryOf(QStringLiteral("D")));
}

bool DeleteDocument(qint32 documentId)
{
    // Exactly one deleted row counts as success; a document that is already gone gives false.
    if (dba::DeleteDocuments(documentId) != 1)
        return false;
    return true;
}

} // namespace vrn_quality
