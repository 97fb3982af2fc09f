/*
 * Describes three saved queries in the same form as stored tables, so that their rows can be read
 * into records. They are marked Keying::Plain and carry no [New Record] or [UserID] column, and
 * the header declares only the query family for them. Each description is a local static, built
 * once and returned by reference.
 */
#include "data/processviews.h"

namespace dba {

// There is no [ID] column: [QPID] tells the process or document and repeats when it serves more
// than one standard.
const Table<PurposeForQPRecord>& PurposeForQPTable()
{
    using R = PurposeForQPRecord;
    static const Table<R> t{QStringLiteral("PurposeForQP"),
                            {
                             {QStringLiteral("QPID"), &R::QPID},
                             {QStringLiteral("Title"), &R::Title}},
                            Keying::Plain};
    return t;
}

const Table<QP_IJ_AuditsRecord>& QP_IJ_AuditsTable()
{
    using R = QP_IJ_AuditsRecord;
    // [ID] and [AuditID] are two separate numbers, since each row sets an audit beside its
    // process.
    static const Table<R> t{QStringLiteral("QP_IJ_Audits"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("AuditID"), &R::AuditID},
                             {QStringLiteral("Title"), &R::Title},
                             {QStringLiteral("Audit Date"), &R::AuditDate},
                             {QStringLiteral("Auditor"), &R::Auditor},
                             {QStringLiteral("Audit Complete"), &R::AuditComplete},
                             {QStringLiteral("status"), &R::status}},
                            Keying::Plain};
    return t;
}

const Table<QP_IJ_OwnershipRecord>& QP_IJ_OwnershipTable()
{
    using R = QP_IJ_OwnershipRecord;
    // The last argument is the order used when a caller gives none: rows (B, 4), (A, 9), (B, 2)
    // come as (A, 9), (B, 2), (B, 4), so a reader can gather one owner's rows until [User]
    // changes. The 0 and the {} have to be written because the arguments go by position.
    static const Table<R> t{QStringLiteral("QP_IJ_Ownership"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("Title"), &R::Title},
                             {QStringLiteral("Scope"), &R::Scope},
                             {QStringLiteral("User"), &R::User},
                             {QStringLiteral("Approved"), &R::Approved},
                             {QStringLiteral("Draft"), &R::Draft},
                             {QStringLiteral("Changes Approved"), &R::ChangesApproved},
                             {QStringLiteral("Approves Changes"), &R::ApprovesChanges},
                             {QStringLiteral("Type"), &R::Type},
                             {QStringLiteral("Notified of Changes"), &R::NotifiedofChanges},
                             {QStringLiteral("Changes"), &R::Changes},
                             {QStringLiteral("Revision"), &R::Revision},
                             {QStringLiteral("Date Changed"), &R::DateChanged},
                             {QStringLiteral("Training Need"), &R::TrainingNeed},
                             {QStringLiteral("Trained"), &R::Trained},
                             {QStringLiteral("Group Name"), &R::GroupName},
                             {QStringLiteral("Graphic File"), &R::GraphicFile}},
                            Keying::Plain, 0, {}, QStringLiteral("[User], [ID]")};
    return t;
}

} // namespace dba
