/*
 * Pairs the columns of [Links] with the members of LinksRecord, in one description that is built
 * on first use and kept until the program ends.
 */
#include "data/links.h"

namespace dba {

const Table<LinksRecord>& LinksTable()
{
    using R = LinksRecord;
    // [Procedure ID] and [Related ID] need their letters to be understood: with [Source Type] "P"
    // and [Type] "R", the values 4 and 12 link process 4 to form 12.
    static const Table<R> t{QStringLiteral("Links"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("Type"), &R::Type},
                             {QStringLiteral("Related ID"), &R::RelatedID},
                             {QStringLiteral("Related Std"), &R::RelatedStd},
                             {QStringLiteral("File Name"), &R::FileName},
                             {QStringLiteral("Path"), &R::Path},
                             {QStringLiteral("Source Type"), &R::SourceType}}};
    return t;
}

} // namespace dba
