#pragma once
// The quality documents without their window: creation, the checks of the
// editor's O.K., the changed save and the deletes.
#include "changes/changecontrol.h"
#include "data/documents.h"

#include <QDateTime>
#include <QString>

namespace vrn_quality {

// The row "New Document" inserts for a title at `now`: a draft at the
// default revision, its page name derived from the title.
dba::DocumentsRecord NewDocumentRecord(const QString& title, const QString& userName, const QDateTime& now);
// Inserts it (under a page name no other document's file takes, a number
// added to the title's name where needed) and gives the default approvers
// their ownership; the new [ID],
// 0 or less when the insert failed.
qint32 AddDocument(const QString& title, const QString& userName, const QDateTime& now);

// The state picture of a document: 1 draft, 2 approved, 3 unapproved.
int DocumentStateImage(const dba::DocumentsRecord& doc);

// The page name the editor's buttons make of the typed one: ".html" appended
// when the name holds it nowhere (any letter case); empty when the name is
// left as it is.
QString FileNameWithExtension(const QString& typed);
// Stores the fixed page name on the document's row, when it is a safe name;
// false when nothing was written.
bool StoreFixedFileName(qint32 documentId, const QString& fileName);

// Why the document may not take `fileName`: its page or frame page would be
// a file of another document (see vrn_pages::SharedPageProblem), naming it;
// empty when no other document has such a name.
QString DocumentFileNameTaken(qint32 documentId, const QString& fileName);

// Why O.K. may not save a document that is not a draft: no owner, or no
// owner who approves changes; empty when it may.
QString OwnershipProblem(qint32 documentId);

// What the document editor holds, as typed.
struct DocumentEdits {
    QString title;
    QString fileName;
    bool draft = false;
    bool includeInTree = false;
    QString details; // the text with its marks
    bool firstSave = false; // of a new document: a save even where nothing was typed
};

// The row a preview shows: the stored row with the typed values, unapproved,
// edited now by the user.
dba::DocumentsRecord PreviewDocumentRow(const dba::DocumentsRecord& stored, const DocumentEdits& edits,
                                        const QString& userName, const QDateTime& now);

// The revision a changed document is saved under: the next one when the
// stored document was approved.
qint32 DocumentRevisionOnSave(const dba::DocumentsRecord& stored);

// A changed save as one transaction, judged from the document row as it is
// under the lock: the line of the amendment-log row, the document row
// (unapproved at DocumentRevisionOnSave of that row, [Draft] as passed) and
// the reset of its approvers; nothing at all where nothing of the user's is
// left to write, unless it is the new document's first save. Empty text on success, with the documents' flags raised;
// else why nothing was written. A page name that is not safe is refused
// before anything is written, and so is one that another document's file takes.
QString SaveDocument(const dba::DocumentsRecord& stored, const DocumentEdits& edits,
                     const vrn_changes::ChangeSummary& summary, const QString& userName, const QDateTime& now);

// Cancel of a document created for the editor: the row, its document owners
// and its links, in one transaction. False, after a message, when nothing
// went: the editor stays open.
bool DeleteNewDocument(qint32 documentId);

// "Delete Document": the row goes and the pages that list documents are
// flagged; false when no row was deleted.
bool DeleteDocument(qint32 documentId);

} // namespace vrn_quality
