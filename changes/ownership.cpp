/*
 * Reads and changes the owner rows that tie a user to a process, document or form, and turns their
 * flags into list texts. An item number alone does not name an item, so the type letter goes into
 * the criteria and into new rows beside it. Changes to an existing row go by the row's own ID,
 * which keeps a user's other rows for the same item untouched.
 */
#include "changes/ownership.h"

#include "data/documents.h"
#include "data/qualityprocedures.h"
#include "data/user.h"
#include "platform/prompter.h"

namespace vrn_changes {

QString OwnerTypeLetter(int kind)
{
    switch (kind) {
    case ProcessItem: return QStringLiteral("P");
    case DocumentItem: return QStringLiteral("D");
    case FormItem: return QStringLiteral("R");
    default: return QString();
    }
}

std::vector<dba::OwnershipRecord> ItemOwners(qint32 itemId, int kind)
{
    std::vector<dba::OwnershipRecord> owners;
    dba::RecordsetPtr rs;
    const QString criteria = QStringLiteral("[Procedure ID] = %1 AND Type='%2'").arg(itemId).arg(OwnerTypeLetter(kind));
    // Zero leaves before the recordset is touched, so the caller gets an empty list. Sorting by ID
    // after User keeps several rows of one user in a steady order.
    if (dba::OpenOwnership(rs, QStringLiteral("*"), criteria, QStringLiteral("User, [ID]")) == 0)
        return owners;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        owners.push_back(dba::FetchOwnership(rs));
    return owners;
}

QString ApprovalText(const dba::OwnershipRecord& owner)
{
    // ChangesApproved counts only for an owner who approves changes: with ApprovesChanges false
    // the text is N/A even where ChangesApproved is true.
    if (!owner.ApprovesChanges)
        return QStringLiteral("N/A");
    return owner.ChangesApproved ? QStringLiteral("OK") : QStringLiteral("Req'd");
}

QString TrainingText(const dba::OwnershipRecord& owner)
{
    if (!owner.TrainingNeed)
        return QStringLiteral("N/A");
    return owner.Trained ? QStringLiteral("OK") : QStringLiteral("Due");
}

bool ItemApproved(qint32 itemId, int kind)
{
    if (kind == ProcessItem) {
        dba::QualityProceduresRecord p;
        p.ID = itemId;
        return dba::GetQualityProcedures(p) && p.Approved;
    }
    if (kind == DocumentItem) {
        dba::DocumentsRecord d;
        d.ID = itemId;
        return dba::GetDocuments(d) && d.Approved;
    }
    return false;
}

bool DeleteOwnerRow(qint32 ownerId)
{
    return dba::DeleteOne(dba::OwnershipTable(), ownerId) == 1;
}

bool SetOwnerTrained(qint32 ownerId, bool trained)
{
    dba::OwnershipRecord stored;
    stored.ID = ownerId;
    if (ownerId <= 0 || !dba::GetOwnership(stored)) {
        platform::prompter().MsgBox(QStringLiteral("Could not find Ownerhip record in database."),
                                    platform::Buttons::OK, platform::Icon::None, QString());
        return false;
    }
    // Only the step back to "due" needs a training need; marking as trained goes through without
    // one.
    if (!trained && !stored.TrainingNeed) {
        platform::prompter().MsgBox(QStringLiteral("There is currently no Training Requirement for this person in "
                                                   "relation to this Process."),
                                    platform::Buttons::OK, platform::Icon::None, QString());
        return false;
    }
    // The copy differs from the stored row in Trained at most, so the comparing write is given no
    // other change.
    dba::OwnershipRecord owner = stored;
    owner.Trained = trained;
    return dba::UpdateChanged(dba::OwnershipTable(), stored, owner) == 1;
}

void AddDefaultApprovers(qint32 itemId, bool process)
{
    dba::RecordsetPtr rs;
    if (dba::OpenUser(rs, QStringLiteral("*"), QStringLiteral("[DefaultApprove]") + dba::JetIs(true)) == 0)
        return;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const dba::UserRecord u = dba::FetchUser(rs);
        dba::OwnershipRecord o;
        o.ProcedureID = itemId;
        o.Type = OwnerTypeLetter(process ? ProcessItem : DocumentItem);
        o.User = u.Name;
        o.Scope = QStringLiteral("Approves all changes to Quality System by default.");
        o.ApprovesChanges = true;
        o.Trained = true;
        dba::InsertOwnership(o, true);
    }
}

} // namespace vrn_changes
