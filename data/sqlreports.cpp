#include "data/sqlreports.h"

namespace dba {

const Table<SQLReportsRecord>& SQLReportsTable()
{
    using R = SQLReportsRecord;
    static const Table<R> t{QStringLiteral("SQLReports"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Description"), &R::Description},
                             {QStringLiteral("SQL"), &R::SQL},
                             {QStringLiteral("Path"), &R::Path},
                             {QStringLiteral("FieldVert"), &R::FieldVert},
                             {QStringLiteral("Publish"), &R::Publish},
                             {QStringLiteral("ShowTable"), &R::ShowTable}}};
    return t;
}

} // namespace dba
