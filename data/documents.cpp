/*
 * Maps the columns of two database tables to record members, for the engine to build its SQL from
 * and read rows into. Each table is built on the first call and lives until the program ends, so
 * the returned reference stays valid. Column order matters: the engine takes the first three by
 * position as key, new-record flag and login name.
 */
#include "data/documents.h"

namespace dba {

const Table<DocumentsRecord>& DocumentsTable()
{
    using R = DocumentsRecord;
    // Insert skips column 0, then writes its own flag and login name into columns 1 and 2,
    // whatever the record holds. Names in `setBySave` must match the column spelling exactly, case
    // included, or KeepShown by default keeps them as the user's. A save raising [Revision] from 3
    // to 4 is then judged against the row as read, and no question is asked.
    static const Table<R> t{.name = QStringLiteral("Documents"),
                            .columns = {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Document Title"), &R::DocumentTitle},
                             {QStringLiteral("FileName"), &R::FileName},
                             {QStringLiteral("Include in Quality Tree"), &R::IncludeinQualityTree},
                             {QStringLiteral("Details"), &R::Details},
                             {QStringLiteral("Creation Date"), &R::CreationDate},
                             {QStringLiteral("Last Edited"), &R::LastEdited},
                             {QStringLiteral("User Edited"), &R::UserEdited},
                             {QStringLiteral("Revision"), &R::Revision},
                             {QStringLiteral("Approved"), &R::Approved},
                             {QStringLiteral("Changes"), &R::Changes},
                             {QStringLiteral("Draft"), &R::Draft}},
                            .setBySave = {QStringLiteral("Last Edited"), QStringLiteral("User Edited"),
                                          QStringLiteral("Revision"), QStringLiteral("Approved")}};
    return t;
}

const Table<FlowChartRecord>& FlowChartTable()
{
    using R = FlowChartRecord;
    // Without `setBySave`, every column after [UserID] counts as the user's, so a change to
    // [NextRef] alone alters the row's ContentDigest.
    static const Table<R> t{QStringLiteral("Flow Chart"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("Text"), &R::Text},
                             {QStringLiteral("YesRef"), &R::YesRef},
                             {QStringLiteral("NoRef"), &R::NoRef},
                             {QStringLiteral("NextRef"), &R::NextRef},
                             {QStringLiteral("Start"), &R::Start},
                             {QStringLiteral("Note"), &R::Note},
                             {QStringLiteral("FlowChart Item Type"), &R::FlowChartItemType}}};
    return t;
}

} // namespace dba
