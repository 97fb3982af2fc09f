/*
 * Describes five saved queries to the data engine, so that a row of each can be read into its
 * record type. Every function builds one table description on its first call, pairing column names
 * with the record members that receive them, and later calls return the same object. The
 * descriptions are constant and hold no rows. A column and its member have to change together,
 * here and in the record. Two of the five also carry a default sort order.
 */
#include "data/contentviews.h"

namespace dba {

// Within one category the rows come in process-number order, since [Procedure ID] is the second
// sort column. [Cat ID] has to stay first, because the index by category relies on it to meet a
// parent before its children.
const Table<Cat_OLJ_ItemRecord>& Cat_OLJ_ItemTable()
{
    using R = Cat_OLJ_ItemRecord;
    // A function-local static is initialised once, at the first call, even when several threads
    // arrive together.
    static const Table<R> t{QStringLiteral("Cat_OLJ_Item"),
                            {
                             {QStringLiteral("Cat ID"), &R::CatID},
                             {QStringLiteral("Description"), &R::Description},
                             {QStringLiteral("Parent Key"), &R::ParentKey},
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("Category ID"), &R::CategoryID}},
                            Keying::Plain, 0, {}, QStringLiteral("[Cat ID], [Procedure ID]")};
    return t;
}

// No sort order is given here, so a caller that needs the filings in a certain order has to ask
// for it.
const Table<Category_IJ_CatItemRecord>& Category_IJ_CatItemTable()
{
    using R = Category_IJ_CatItemRecord;
    static const Table<R> t{QStringLiteral("Category_IJ_CatItem"),
                            {
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("Cat ID"), &R::CatID},
                             {QStringLiteral("Description"), &R::Description}},
                            Keying::Plain};
    return t;
}

const Table<Docs_IJ_OwnershipRecord>& Docs_IJ_OwnershipTable()
{
    using R = Docs_IJ_OwnershipRecord;
    // Sorting by [User] and then [ID] puts an owner's documents side by side: the rows (A, 7), (B,
    // 2), (A, 3) come as (A, 3), (A, 7), (B, 2).
    static const Table<R> t{QStringLiteral("Docs_IJ_Ownership"),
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
                             {QStringLiteral("Revision"), &R::Revision},
                             {QStringLiteral("Date Changed"), &R::DateChanged},
                             {QStringLiteral("FileName"), &R::FileName}},
                            Keying::Plain, 0, {}, QStringLiteral("[User], [ID]")};
    return t;
}

// [ID] has to stay among the columns, because Get without criteria finds the instruction by it.
const Table<FlowChart_OLJ_GroupsRecord>& FlowChart_OLJ_GroupsTable()
{
    using R = FlowChart_OLJ_GroupsRecord;
    static const Table<R> t{QStringLiteral("FlowChart_OLJ_Groups"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("Text"), &R::Text},
                             {QStringLiteral("YesRef"), &R::YesRef},
                             {QStringLiteral("NoRef"), &R::NoRef},
                             {QStringLiteral("NextRef"), &R::NextRef},
                             {QStringLiteral("Start"), &R::Start},
                             {QStringLiteral("Note"), &R::Note},
                             {QStringLiteral("Group Name"), &R::GroupName},
                             {QStringLiteral("Graphic File"), &R::GraphicFile}},
                            Keying::Plain};
    return t;
}

// The columns include no number of the ownership row itself, so a record read here does not by
// itself name a row to write back.
const Table<Ownership_IJ_GroupsRecord>& Ownership_IJ_GroupsTable()
{
    using R = Ownership_IJ_GroupsRecord;
    // The texts are the database's column names, spaces included, while the members drop the
    // spaces: [Notified of Changes] goes to NotifiedofChanges.
    static const Table<R> t{QStringLiteral("Ownership_IJ_Groups"),
                            {
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("Scope"), &R::Scope},
                             {QStringLiteral("User"), &R::User},
                             {QStringLiteral("Approves Changes"), &R::ApprovesChanges},
                             {QStringLiteral("Notified of Changes"), &R::NotifiedofChanges},
                             {QStringLiteral("Changes Approved"), &R::ChangesApproved},
                             {QStringLiteral("Type"), &R::Type},
                             {QStringLiteral("No Auditing"), &R::NoAuditing},
                             {QStringLiteral("Training Need"), &R::TrainingNeed},
                             {QStringLiteral("Trained"), &R::Trained},
                             {QStringLiteral("TrainingGroup"), &R::TrainingGroup},
                             {QStringLiteral("Group Name"), &R::GroupName},
                             {QStringLiteral("Group Type"), &R::GroupType},
                             {QStringLiteral("Graphic File"), &R::GraphicFile}},
                            Keying::Plain};
    return t;
}

} // namespace dba
