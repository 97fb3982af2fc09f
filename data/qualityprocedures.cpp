/*
 * Describes the [Quality Procedures] table: its columns, each with the member that holds it, and a
 * shorter list of columns set apart in setBySave. The description is built once, on first use, and
 * handed out by reference.
 */
#include "data/qualityprocedures.h"

namespace dba {

// Audits, checklist questions, category items, flow chart steps, links and owners name a process
// by its [ID]; ReferencesTo finds them only by this table's exact name.
const Table<QualityProceduresRecord>& QualityProceduresTable()
{
    using R = QualityProceduresRecord;
    // Naming the members lets setBySave be given while those left out keep their defaults; C++
    // requires them in the order of their declaration. The names in setBySave repeat column texts
    // from the list, so renaming such a column takes a change in both places.
    static const Table<R> t{.name = QStringLiteral("Quality Procedures"),
                            .columns = {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Title"), &R::Title},
                             {QStringLiteral("Scope"), &R::Scope},
                             {QStringLiteral("Reason"), &R::Reason},
                             {QStringLiteral("Method And Communication"), &R::MethodAndCommunication},
                             {QStringLiteral("CreationDate"), &R::CreationDate},
                             {QStringLiteral("CreationAuthor"), &R::CreationAuthor},
                             {QStringLiteral("Approved"), &R::Approved},
                             {QStringLiteral("Revision"), &R::Revision},
                             {QStringLiteral("Audit Frequency"), &R::AuditFrequency},
                             {QStringLiteral("Draft"), &R::Draft},
                             {QStringLiteral("Next Audit"), &R::NextAudit},
                             {QStringLiteral("Changes"), &R::Changes},
                             {QStringLiteral("Date Changed"), &R::DateChanged},
                             {QStringLiteral("Label"), &R::Label},
                             {QStringLiteral("Quality Procedures"), &R::QualityProcedures},
                             {QStringLiteral("Purpose"), &R::Purpose},
                             {QStringLiteral("Heading"), &R::Heading}},
                            // [Next Audit] is the audits' to set, never the process editor's.
                            .setBySave = {QStringLiteral("Approved"), QStringLiteral("Revision"),
                                          QStringLiteral("Date Changed"), QStringLiteral("Next Audit")}};
    return t;
}

} // namespace dba
