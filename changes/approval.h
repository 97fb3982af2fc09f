#pragma once
// The approval of a changed process or document by its owners, and what the
// completion list shows: the approvals still outstanding and the owners'
// open training needs.
#include "data/changecontrol.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace vrn_changes {

enum class ApprovalOutcome {
    NotAnOwner, // the user owns no row of the item: nothing changed, nothing shown
    Recorded,   // the approval is recorded; others are still outstanding (and were told)
    Completed,  // it was the last: the item is approved, its marked page kept, its owners told
    Stopped     // a step failed; a message said which, and the approval was not recorded
};

// Records the approval of `owner` (only its [User] is read) on the process
// or document. The last outstanding approval writes the item's page with its
// revision marks, keeps that page as the old version, and only then accepts
// the marks, approves the item together with the approver's row, queues a
// notice to every owner notified of changes and resets the owners' training.
// A step that fails stops the approval with a message naming it; nothing of
// a stopped approval is recorded, so the owner may approve again.
// The approval is given to the content the approver looked at (`seen`, its
// dba::ContentDigest; empty: the item as the approval reads it) and to the
// content its page was written from: content changed since is refused with
// a message, and nothing is recorded.
ApprovalOutcome Process_ApproveChanges(const dba::OwnershipRecord& owner, qint32 processId,
                                       const QByteArray& seen = {});
ApprovalOutcome Document_ApproveChanges(const dba::OwnershipRecord& owner, qint32 documentId,
                                        const QByteArray& seen = {});

// Marks untrained every owner of the item (kind 1 process, 0 document) who
// has a training need, all rows or none. False, after a message, when they
// could not be written.
bool ResetOwnerTraining(qint32 itemId, qint16 kind);

// The old-version page of a document, named after the approved revision (the
// amendment-log pages link to it); empty while no output folder is set.
QString OldDocumentPagePath(qint32 documentId, qint32 revision);

// One approval still outstanding: an owner who approves changes and has not
// yet approved the current changes of a process or document that is no draft.
struct OutstandingApproval {
    int kind = 0; // ProcessItem or DocumentItem (changes/ownership.h)
    qint32 id = 0;
    QString title;
    QString scope; // of the ownership
    QString user;
    qint32 revision = 0;
    QDateTime dateChanged;
    QString fileName; // documents only
    QByteArray content; // the item's dba::ContentDigest as listed: what its approval is given to
};

// The outstanding approvals of one owner, or of every owner for "All" or an
// empty name: processes first, then documents, each in `order` (empty: the
// table's order).
std::vector<OutstandingApproval> OutstandingApprovals(int kind, const QString& user,
                                                      const QString& order = QString());

// One open training need of an owner whose training group is on the list of
// training needs, of an approved process or document, or of a form.
struct TrainingNeed {
    qint32 ownershipId = 0;
    qint32 itemId = 0;
    QString type;
    QString groupName;
    QString user;
    QString scope;
};
std::vector<TrainingNeed> OpenTrainingNeeds();

// Marks the ownership row trained and records the training at the item's
// current revision, both or neither, judged as the rows are under the write
// lock: a training of that revision recorded already is not recorded again
// (the row is marked trained, and the user told). False, after a message,
// when they could not be written, the row is gone or was marked trained
// meanwhile.
bool CompleteTraining(qint32 ownershipId);

} // namespace vrn_changes
