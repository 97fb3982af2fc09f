/*
 * Describes the category tree and the rows that file processes under it, both with Keying::Plain.
 * A filing row points at its category by the text code, not by the numeric [ID] of the category.
 */
#include "data/categories.h"

namespace dba {

const Table<CategoriesRecord>& CategoriesTable()
{
    using R = CategoriesRecord;
    static const Table<R> t{QStringLiteral("Categories"),
                            {
                             {QStringLiteral("Cat ID"), &R::CatID},
                             {QStringLiteral("Description"), &R::Description},
                             {QStringLiteral("Parent Key"), &R::ParentKey},
                             {QStringLiteral("ID"), &R::ID}},
                            Keying::Plain};
    return t;
}

// A process filed under three categories has three rows with the same [Procedure ID]; the category
// code tells them apart.
const Table<CategoryItemRecord>& CategoryItemTable()
{
    using R = CategoryItemRecord;
    static const Table<R> t{QStringLiteral("Category Item"),
                            {
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("Category ID"), &R::CategoryID},
                             {QStringLiteral("ID"), &R::ID}},
                            Keying::Plain};
    return t;
}

} // namespace dba
