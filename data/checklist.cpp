/*
 * Describes the check-list items and the results recorded for them, and gives the results their
 * numbers. HighestKeyText builds the SQL that finds the highest number in use;
 * AddCheckListCompletion puts the next one on a new row, and NumberCheckListCompletion numbers
 * rows that have none. The row condition in CheckListCompletionTable relies on both, since it goes
 * by [ID] once that is above 0.
 */
#include "data/checklist.h"

#include <limits>

namespace dba {

const Table<AuditChecklistRecord>& AuditChecklistTable()
{
    using R = AuditChecklistRecord;
    static const Table<R> t{QStringLiteral("Audit Checklist"),
                            {
                             {QStringLiteral("ID"), &R::ID},
                             {QStringLiteral("New Record"), &R::NewRecord},
                             {QStringLiteral("UserID"), &R::UserID},
                             {QStringLiteral("Procedure ID"), &R::ProcedureID},
                             {QStringLiteral("AuditText"), &R::AuditText},
                             {QStringLiteral("Measurement"), &R::Measurement},
                             {QStringLiteral("Measurement Name"), &R::MeasurementName},
                             {QStringLiteral("Target Level"), &R::TargetLevel},
                             {QStringLiteral("High"), &R::High},
                             {QStringLiteral("Low"), &R::Low},
                             {QStringLiteral("Goal"), &R::Goal},
                             {QStringLiteral("KSF"), &R::KSF},
                             {QStringLiteral("High Target"), &R::HighTarget},
                             {QStringLiteral("Low Target"), &R::LowTarget},
                             {QStringLiteral("Critical Level"), &R::CriticalLevel},
                             {QStringLiteral("Breach"), &R::Breach},
                             {QStringLiteral("Audit Date"), &R::AuditDate}}};
    return t;
}

const Table<CheckListCompletionRecord>& CheckListCompletionTable()
{
    using R = CheckListCompletionRecord;
    static const Table<R> t{QStringLiteral("Check List Completion"),
                            {
                             {QStringLiteral("Audit ID"), &R::AuditID},
                             {QStringLiteral("Check List ID"), &R::CheckListID},
                             {QStringLiteral("Measurement"), &R::Measurement},
                             {QStringLiteral("OK"), &R::OK},
                             {QStringLiteral("Date"), &R::Date},
                             {QStringLiteral("ID"), &R::ID}},
                            Keying::Plain,
                            0,
                            [](const R& r) {
                                // A row numbered by the program is its own; one of an
                                // older database not yet numbered goes by its pair.
                                if (r.ID > 0)
                                    return QStringLiteral("[ID] = %1").arg(r.ID);
                                // Both numbers are needed, as one audit can have results for
                                // several items. With ID 0, AuditID 3 and CheckListID 7 the text
                                // is [Audit ID] = 3 AND [Check List ID] = 7.
                                return QStringLiteral("[Audit ID] = %1 AND [Check List ID] = %2")
                                    .arg(r.AuditID)
                                    .arg(r.CheckListID);
                            },
                            QString(),
                            {QStringLiteral("Audit ID"), QStringLiteral("Check List ID")}};
    return t;
}

// Returns a subquery in parentheses, not a value, so it can stand inside a larger statement. Text,
// blobs and Null are left out by typeof, and a stored 12.7 is cut to 12. The upper limit keeps the
// next number within qint32: at most 2147483646 is found, and adding 1 gives 2147483647.
QString HighestKeyText(const QString& table)
{
    return QStringLiteral("(SELECT COALESCE(CAST(MAX([ID]) AS INTEGER), 0) FROM [%1] WHERE typeof([ID]) IN "
                          "('integer', 'real') AND [ID] < %2)")
        .arg(table)
        .arg(std::numeric_limits<qint32>::max());
}

// Stores r as a new row under a new number; whatever r.ID held before is overwritten. As r.ID is
// set before the insert, it may hold a number without a row after a failure, so the return value
// tells whether the row was stored.
bool AddCheckListCompletion(CheckListCompletionRecord& r)
{
    try {
        platform::Connection& c = detail::connection();
        // The number is taken and used under the one write lock.
        platform::Transaction tx(c);
        const RecordsetPtr rs =
            c.OpenRecordset(QStringLiteral("SELECT %1 AS [n]").arg(HighestKeyText(CheckListCompletionTable().name)));
        // A highest number of 41 gives 42, and an empty table gives 0 and so 1.
        r.ID = (rs->Eof() ? 0 : ToLong(NullToZero(rs->Value(QStringLiteral("n"))), QStringLiteral("ID"))) + 1;
        // Built after r.ID is set, so that the row carries the new number.
        c.Execute(InsertText(CheckListCompletionTable(), r, false));
        tx.Commit();
        return true;
    } catch (const platform::DbError& e) {
        ShowDbError(e.description());
        return false;
    }
}

// With 40 as the highest number, unnumbered rows at rowid 3 and 5 become 43 and 45; rowids differ,
// so the new numbers do too, though gaps remain. A further run leaves these rows alone, as their
// numbers are then above 0.
void NumberCheckListCompletion()
{
    // Tested before the try, because the handler uses the pointer too.
    if (!DBAConnection)
        return;
    try {
        // Above every number in use, each row by its own place in the file.
        DBAConnection->Execute(QStringLiteral(
            "UPDATE [Check List Completion] SET [ID] = rowid + %1 WHERE [ID] IS NULL OR [ID] <= 0")
                                   .arg(HighestKeyText(CheckListCompletionTable().name)));
    } catch (const platform::DbError&) {
        // A database that may not be written keeps its rows as they are; a
        // save then finds them by their pair, and writes one row or none.
        DBAConnection->ErrorsClear();
    }
}

} // namespace dba
