/*
 * Creates, previews, saves and deletes quality processes and keeps their category rows. Box texts
 * travel in ProcessEdits: EditsAsStored fills them from a row, and PreviewRow, SaveUnchanged and
 * SaveChanged read them back, each taking a different share of the fields. The two saves check the
 * creation date and audit frequency before they touch the database, whereas a preview replaces an
 * unreadable number with the stored one. SaveChanged does its writing in one transaction and shows
 * the missing-approver message only after that has ended.
 */
#include "quality/processes.h"

#include "changes/changedsave.h"

#include "changes/ownership.h"
#include "core/helpers.h"
#include "core/kept.h"
#include "core/state.h"
#include "data/categories.h"
#include "data/changecontrol.h"
#include "data/dba.h"
#include "data/engine.h"
#include "data/transaction.h"
#include "platform/database.h"
#include "publish/flags.h"
#include "data/newitem.h"

#include <cmath>
#include <exception>
#include <limits>
#include <optional>

namespace vrn_quality {

std::optional<qint16> AuditFrequencyOf(const QString& text)
{
    qint64 v = 0;
    if (vrn_main::ReadWholeNumber(text, 0, MaxAuditFrequency, v) != vrn_main::WholeNumberRead::Read)
        return std::nullopt;
    return qint16(v);
}

std::optional<qint16> ProcessRevisionOf(const QString& text)
{
    qint64 v = 0;
    if (vrn_main::ReadWholeNumber(text, 0, std::numeric_limits<qint16>::max(), v) != vrn_main::WholeNumberRead::Read)
        return std::nullopt;
    // The upper bound is 32767, so the cast always fits; "32768" gives nothing instead of wrapping
    // to a negative number.
    return qint16(v);
}

QDateTime ReadDateBox(const QString& text)
{
    // These boxes must hold a date: an empty one is refused, not read as the empty date.
    QDateTime d;
    // A refused text comes back as an invalid QDateTime, which callers have to test with isValid
    // before using it.
    if (!vrn_main::ReadDateTime(text, d) || d.date() == dba::ZeroDate().date())
        return {};
    return vrn_main::DateOnly(d);
}

QString DateBoxText(const QDateTime& date)
{
    return vrn_main::BoxDateText(vrn_main::DateOnly(date));
}

// Builds the row in memory only; AddNewProcess inserts it. It starts as an unapproved draft, with
// the revision and audit frequency taken from the company settings and the signed-in user as
// author.
dba::QualityProceduresRecord NewProcessRecord(const QDateTime& now)
{
    dba::QualityProceduresRecord p;
    p.UserID = vrn_main::Session.CurrentUserName;
    p.Title = QStringLiteral("New Process");
    p.CreationDate = now;
    p.CreationAuthor = vrn_main::Session.CurrentUserName;
    p.Approved = false;
    p.Revision = vrn_main::Company.SysSettings.DefaultRevision;
    p.AuditFrequency = vrn_main::Company.DefaultAuditFrequency;
    p.Draft = true;
    // A calendar month on; the 31st of January gives the last day of February.
    p.NextAudit = dba::MakeDateTime(now.date().addMonths(1), now.time());
    p.Changes = QStringLiteral("New Process");
    return p;
}

qint32 AddNewProcess(const QDateTime& now)
{
    dba::QualityProceduresRecord p = NewProcessRecord(now);
    // The insert comes first because the default approvers are attached to the new ID.
    const qint32 id = dba::InsertQualityProcedures(p, true);
    if (id == 0)
        return 0;
    try {
        vrn_changes::AddDefaultApprovers(id, true);
    } catch (const std::exception&) {
        // The process stands without them; owners can be added in the editor.
    }
    return id;
}

void DeleteProcess(qint32 processId)
{
    dba::DeleteQualityProcedures(processId);
}

// The numbers and the date become text here, as the boxes hold them. The creation date loses its
// time of day on the way, which is why both saves hand the stored date to KeptDate beside the
// typed one.
ProcessEdits EditsAsStored(const dba::QualityProceduresRecord& stored)
{
    ProcessEdits edits;
    edits.title = stored.Title;
    edits.author = stored.CreationAuthor;
    edits.scope = stored.Scope;
    edits.reason = stored.Reason;
    edits.method = stored.MethodAndCommunication;
    edits.revision = QString::number(stored.Revision);
    edits.auditFrequency = QString::number(stored.AuditFrequency);
    edits.draft = stored.Draft;
    edits.creationDate = DateBoxText(stored.CreationDate);
    edits.label = stored.Label;
    return edits;
}

namespace {
// The title, author, texts and draft flag as typed, which a preview shows
// and a save writes alike.
void takeTyped(dba::QualityProceduresRecord& p, const ProcessEdits& edits)
{
    // Revision and audit frequency are not taken here because the callers treat bad text
    // differently: PreviewRow falls back to the stored number, SaveChanged refuses a bad
    // frequency.
    p.Title = edits.title;
    p.CreationAuthor = edits.author;
    p.Scope = edits.scope;
    p.Reason = edits.reason;
    p.MethodAndCommunication = edits.method;
    p.Draft = edits.draft;
}
} // namespace

// Nothing is written. The creation date and label stay as stored even if their boxes were changed.
dba::QualityProceduresRecord PreviewRow(const dba::QualityProceduresRecord& stored,
                                        const ProcessEdits& edits, const QDateTime& now)
{
    dba::QualityProceduresRecord p = stored;
    takeTyped(p, edits);
    // A box that holds no whole number shows the stored value.
    p.Revision = ProcessRevisionOf(edits.revision).value_or(stored.Revision);
    // With 6 stored, a box holding "abc" previews as 6.
    p.AuditFrequency = AuditFrequencyOf(edits.auditFrequency).value_or(stored.AuditFrequency);
    p.DateChanged = now;
    return p;
}

bool SaveUnchanged(qint32 processId, const ProcessEdits& edits)
{
    // Both boxes are read before the row is fetched, so a bad one fails without any database
    // access.
    const QDateTime created = ReadDateBox(edits.creationDate);
    const std::optional<qint16> frequency = AuditFrequencyOf(edits.auditFrequency);
    if (!created.isValid() || !frequency)
        return false;
    dba::QualityProceduresRecord stored;
    stored.ID = processId;
    if (!dba::GetQualityProcedures(stored))
        return false;
    // Starting from a copy of the row just read limits the update to the frequency, draft flag and
    // creation date; a title or text changed in `edits` is ignored here.
    dba::QualityProceduresRecord p = stored;
    p.AuditFrequency = *frequency;
    p.Draft = edits.draft;
    p.NewRecord = false;
    p.CreationDate = vrn_main::KeptDate(stored.CreationDate, created);
    return dba::UpdateChanged(dba::QualityProceduresTable(), stored, p) == 1;
}

qint32 RevisionOnSave(const dba::QualityProceduresRecord& stored)
{
    // An approved revision 4 becomes 5, an unapproved 4 stays 4. The sum is returned as qint32, so
    // 32767 gives 32768 without wrapping.
    return stored.Approved ? stored.Revision + 1 : stored.Revision;
}

SaveOutcome SaveChanged(const dba::QualityProceduresRecord& stored, const ProcessEdits& edits,
                        const vrn_changes::ChangeSummary& summary, const QString& userName,
                        const QDateTime& now)
{
    SaveOutcome out;
    const QDateTime created = ReadDateBox(edits.creationDate);
    if (!created.isValid()) {
        out.error = QStringLiteral("The creation date is not a valid date.");
        return out;
    }
    const std::optional<qint16> frequency = AuditFrequencyOf(edits.auditFrequency);
    if (!frequency) {
        out.error = vrn_main::NotAWholeNumberText(QStringLiteral("The audit frequency"), 0, MaxAuditFrequency);
        return out;
    }
    // Both are set inside the transaction and read after it, which works because the lambdas hold
    // them by reference.
    qint32 approvers = 0;
    bool written = false;
    // Puts the typed values on the record it is given. The date is compared with `current`, the
    // row handed in by the write, not with the caller's `stored`. The typed revision is not used.
    const auto typed = [&](dba::QualityProceduresRecord& p, const dba::QualityProceduresRecord& current) {
        takeTyped(p, edits);
        p.AuditFrequency = *frequency;
        p.CreationDate = vrn_main::KeptDate(current.CreationDate, created);
        p.Label = edits.label;
    };
    const auto stamp = [&](dba::QualityProceduresRecord& p) {
        p.UserID = userName;
        p.DateChanged = now;
    };
    out.error = vrn_changes::WriteInOneTransaction([&](platform::Connection& c) {
        // A process sent for approval again is saved even where nothing of it changed.
        written = vrn_changes::WriteChangedItem(c, dba::QualityProceduresTable(), stored, typed, stamp, edits.resubmit,
                                                summary, now, approvers,
                                                QStringLiteral("This Process cannot be found in the database."));
    });
    // The error text alone decides success. With no error but nothing written, the outcome is
    // saved with approversFound left at its initial value, and no approver message appears.
    out.saved = out.error.isEmpty();
    if (!out.saved || !written)
        return out;
    // A draft passes without approvers: 0 approvers with the draft flag set shows no message, 0
    // without it does.
    out.approversFound = approvers > 0 || edits.draft;
    // Told only now, so that no box waits while the database is held.
    if (!out.approversFound)
        vrn_changes::ShowNoApproverMessage(1);
    return out;
}

bool DeleteNewProcess(qint32 processId)
{
    // "P" is also the kind letter that links use for a process.
    return dba::RemoveNewItem(QStringLiteral("The new process"), dba::QualityProceduresTable(), processId,
                              dba::HistoryOf(QStringLiteral("P")));
}

std::vector<dba::Category_IJ_CatItemRecord> ProcessCategories(qint32 processId)
{
    std::vector<dba::Category_IJ_CatItemRecord> rows;
    dba::RecordsetPtr rs;
    // A result of 0 returns the empty list before the recordset is touched, so the loop below can
    // use it without a null test.
    if (dba::OpenCategory_IJ_CatItem(rs, QStringLiteral("*"), QStringLiteral("[Procedure ID]=%1").arg(processId),
                                     QString())
        == 0)
        return rows;
    while (!rs->Eof()) {
        rows.push_back(dba::FetchCategory_IJ_CatItem(rs));
        rs->MoveNext();
    }
    return rows;
}

namespace {
QString categoryCriteria(qint32 processId, const QString& categoryId)
{
    // The number is filled in first and the text last, so a "%2" inside the category ID is not
    // taken for a place. Adding and removing share this criteria and so mean the same row.
    return QStringLiteral("[Procedure ID]=%1 AND [Category ID]='%2'").arg(processId).arg(dba::SQLQuote(categoryId));
}
} // namespace

CategoryDrop AddProcessCategory(qint32 processId, const QString& categoryId)
{
    dba::CategoryItemRecord item;
    // Looking first keeps a category dropped twice from getting a second row; the caller is told
    // AlreadyThere, which is not a failure.
    if (dba::GetCategoryItem(item, categoryCriteria(processId, categoryId)))
        return CategoryDrop::AlreadyThere;
    item.ProcedureID = processId;
    item.CategoryID = categoryId;
    return dba::InsertCategoryItem(item) ? CategoryDrop::Added : CategoryDrop::Failed;
}

void RemoveProcessCategory(qint32 processId, const QString& categoryId)
{
    // The row is named by its process and category, since its own ID is not known here.
    dba::DeleteCategoryItem(0, categoryCriteria(processId, categoryId));
}

} // namespace vrn_quality
