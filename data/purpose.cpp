/*
 * Describes the standards and their clauses, where a clause holds its standard's [ID] in
 * [PurposeID]. Each description is made on the first call and then shared.
 */
#include "data/purpose.h"

namespace dba {

// Taking away a new standard through RemoveNewItem reaches its clauses by this table's name, then
// the [Links] rows of type "S" that name those clauses.
const Table<PurposeRecord>& PurposeTable()
{
    using R = PurposeRecord;
    static const Table<R> t{QStringLiteral("Purpose"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Title"), &R::Title},
                             {QStringLiteral("Certificate No"), &R::CertificateNo}}};
    return t;
}

const Table<PurposeItemRecord>& PurposeItemTable()
{
    using R = PurposeItemRecord;
    // The quoted text is the column's name towards the database, so "Explanantion" has to keep the
    // spelling the table has.
    static const Table<R> t{QStringLiteral("Purpose Item"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Clause"), &R::Clause},
                             {QStringLiteral("Title"), &R::Title},
                             {QStringLiteral("Explanantion"), &R::Explanantion},
                             {QStringLiteral("Notes"), &R::Notes},
                             {QStringLiteral("PurposeID"), &R::PurposeID}}};
    return t;
}

} // namespace dba
