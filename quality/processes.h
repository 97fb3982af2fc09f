#pragma once
// The quality processes without their windows: the new-process row, the
// values the process editor reads from its boxes, and its saves.
#include "changes/changecontrol.h"
#include "data/contentviews.h"
#include "data/qualityprocedures.h"
#include "data/systemsettings.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace vrn_quality {

// Months between a process's audits: none, or up to a year.
inline constexpr qint16 MaxAuditFrequency = dba::AuditFrequencyRange.most;
// The audit-frequency box as a whole number of months from 0 to
// MaxAuditFrequency; nothing for any other text.
std::optional<qint16> AuditFrequencyOf(const QString& text);
// The revision box as a whole number from 0 to 32767; nothing for any other text.
std::optional<qint16> ProcessRevisionOf(const QString& text);

// The date box's text as a date without its time of day; an invalid
// QDateTime when it holds none.
QDateTime ReadDateBox(const QString& text);
QString DateBoxText(const QDateTime& date);

// The row that New Process inserts when created at `now`.
dba::QualityProceduresRecord NewProcessRecord(const QDateTime& now);
// Inserts it, gives the default approvers their ownership and raises the
// flags of a new process; the new [ID], 0 when the insert failed.
qint32 AddNewProcess(const QDateTime& now);
// Deletes the process row and raises the flags of a deleted process.
void DeleteProcess(qint32 processId);

// What the process editor holds of a process, as typed.
struct ProcessEdits {
    QString title;
    QString author;
    QString scope;  // the three texts as their editors give them for storing
    QString reason;
    QString method;
    QString revision;       // the revision box
    QString auditFrequency; // the audit-frequency box
    bool draft = false;
    QString creationDate;   // the date box
    QString label;
    // The process waits for approvals that were all given: its save sends
    // it for approval again even where nothing of it was changed.
    bool resubmit = false;
};

// The boxes of an editor opened on the stored row and left as they are.
ProcessEdits EditsAsStored(const dba::QualityProceduresRecord& stored);

// The row a preview shows: the stored row with the typed title, author,
// texts, revision, audit frequency and draft flag, changed now; a number box
// that holds no number it takes shows the stored value.
dba::QualityProceduresRecord PreviewRow(const dba::QualityProceduresRecord& stored,
                                        const ProcessEdits& edits, const QDateTime& now);

// An unchanged close: only the audit frequency, the draft flag, the
// new-record flag and the creation date are taken from the editor, and only
// those that differ from the stored row are written (a creation date on its
// stored day keeps its time of day). False when the date box holds no date
// or the audit-frequency box no month count (nothing written), or the row
// could not be written.
bool SaveUnchanged(qint32 processId, const ProcessEdits& edits);

// The revision a changed process is saved under: the next one when the
// stored process was approved.
qint32 RevisionOnSave(const dba::QualityProceduresRecord& stored);

// The outcome of a changed save.
struct SaveOutcome {
    bool saved = false;          // everything was written
    bool approversFound = true;  // false: saved, but no approving owner (keep the window open)
    QString error;               // why nothing was written
};

// A changed save as one transaction, judged from the process row as it is
// under the lock: the line of the amendment-log row (and the removal of the
// scheduled audits when asked), the reset of the approvers and the process
// row, which becomes unapproved at RevisionOnSave of that row. Where nothing
// of the user's is left to write (another user's values kept), nothing is
// written at all, unless it is sent for approval again. On any failure
// everything is rolled back and no flag is raised; on success the flags of
// a changed process are raised. An audit-frequency box that holds no month
// count writes nothing.
SaveOutcome SaveChanged(const dba::QualityProceduresRecord& stored, const ProcessEdits& edits,
                        const vrn_changes::ChangeSummary& summary, const QString& userName,
                        const QDateTime& now);

// Cancel of a process inserted just before the editor opened: the row goes
// with what was made for it (its owners, links, categories, flow chart and
// checklist), all in one transaction. False, after a message, when nothing
// went: the editor stays open.
bool DeleteNewProcess(qint32 processId);

// The categories a process is filed under, in the view's order.
std::vector<dba::Category_IJ_CatItemRecord> ProcessCategories(qint32 processId);
enum class CategoryDrop { Added, AlreadyThere, Failed };
// Files the process under the category.
CategoryDrop AddProcessCategory(qint32 processId, const QString& categoryId);
void RemoveProcessCategory(qint32 processId, const QString& categoryId);

} // namespace vrn_quality
