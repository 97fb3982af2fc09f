/*
 * Describes the [Forms] and [Groups] tables to the database engine by pairing each column's name
 * with the record member that holds it. Both descriptions are built on the first call and then
 * shared by reference. A new column needs an entry here as well as its member in the header, since
 * generic code such as RemoveNewItem walks the column list and not the struct.
 */
#include "data/forms.h"

namespace dba {

// When a new form is taken away through RemoveNewItem, the name "Forms" goes to ReferencesTo,
// which finds the [Links] and [Ownership] rows of type "R" that name it.
const Table<FormsRecord>& FormsTable()
{
    using R = FormsRecord;
    static const Table<R> t{QStringLiteral("Forms"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Title"), &R::Title},
                             {QStringLiteral("Revision"), &R::Revision},
                             {QStringLiteral("OldName"), &R::OldName},
                             {QStringLiteral("File Name"), &R::FileName},
                             {QStringLiteral("GroupID"), &R::GroupID},
                             {QStringLiteral("FileDate"), &R::FileDate},
                             {QStringLiteral("Scalable"), &R::Scalable},
                             {QStringLiteral("ImageFile"), &R::ImageFile},
                             {QStringLiteral("Description"), &R::Description},
                             {QStringLiteral("Print"), &R::Print},
                             {QStringLiteral("Discontinued"), &R::Discontinued},
                             {QStringLiteral("ContainsAddress"), &R::ContainsAddress},
                             {QStringLiteral("ContainsTelNo"), &R::ContainsTelNo}}};
    return t;
}

// Forms point at these rows by [GroupID], so ReferencesTo("Groups") leads back to [Forms].
const Table<GroupsRecord>& GroupsTable()
{
    using R = GroupsRecord;
    static const Table<R> t{QStringLiteral("Groups"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Group Name"), &R::GroupName},
                             {QStringLiteral("Group Type"), &R::GroupType},
                             {QStringLiteral("Graphic File"), &R::GraphicFile}}};
    return t;
}

} // namespace dba
