/*
 * Removes a cancelled new item with the rows that depend on it, or leaves everything in place when
 * another login has saved into them. removeNewItem first asks the caller's judge about the item's
 * own row, then collectNaming gathers the dependent rows without changing anything. The deletes
 * run only when neither finds another user's work, and inside the same transaction as the checks.
 * The user is told after that transaction has ended.
 */
#include "data/newitem.h"

#include "platform/database.h"
#include "platform/prompter.h"

#include <set>
#include <utility>
#include <vector>

namespace dba {

QList<ReferringColumn> HistoryOf(const QString& letter)
{
    // The alias "r" is the one collectNaming gives the table in its query, so the condition only
    // works in a query that uses it too. The two tables spell the column differently: [QP ID] and
    // [QPID].
    const QString when = QStringLiteral("r.[Type]='%1'").arg(letter);
    return {{QStringLiteral("Updates"), QStringLiteral("QP ID"), when},
            {QStringLiteral("Training"), QStringLiteral("QPID"), when}};
}

namespace detail {

namespace {

// The rows that name row `id`, and those that name them, each once, by
// table and rowid. False as soon as one was last written by another login:
// that user's work is not taken away.
bool collectNaming(platform::Connection& c, const QList<ReferringColumn>& naming, qint32 id,
                   std::set<std::pair<QString, qint64>>& rows)
{
    for (const ReferringColumn& ref : naming) {
        // The rowid comes first, so Value(0) below reads it whatever columns the table has. The
        // condition is joined on after the arg calls, so its own text is never searched for place
        // markers.
        const QString sql = QStringLiteral("SELECT r.rowid AS [row of], r.* FROM [%1] AS r WHERE r.[%2] = %3")
                                .arg(ref.table, ref.column)
                                .arg(id)
                            + (ref.when.isEmpty() ? QString() : QStringLiteral(" AND ") + ref.when);
        const RecordsetPtr rs = c.OpenRecordset(sql);
        const int stamp = rs->FieldIndex(QStringLiteral("UserID"));
        const int key = rs->FieldIndex(QStringLiteral("ID"));
        const QList<ReferringColumn> further = ReferencesTo(ref.table);
        for (; !rs->Eof(); rs->MoveNext()) {
            // Logins that differ only in case count as one user. A table without a [UserID] column
            // is not checked.
            if (stamp >= 0 && rs->Value(stamp).toString().compare(InsertUserName(), Qt::CaseInsensitive) != 0)
                return false;
            // A row already collected is not followed again, which ends loops: if meetings 5 and 6
            // name each other as the previous one, each is collected once and the walk stops.
            if (!rows.emplace(ref.table, rs->Value(0).toLongLong()).second)
                continue;
            // A row whose [ID] is absent or does not convert to a number is still collected, but
            // the rows naming it are not looked for.
            bool whole = false;
            const qint32 rowId = key >= 0 ? rs->Value(key).toInt(&whole) : 0;
            if (whole && !further.isEmpty() && !collectNaming(c, further, rowId, rows))
                return false;
        }
    }
    return true;
}

} // namespace

bool removeNewItem(const QString& item, const QString& table, qint32 id, const QList<ReferringColumn>& also,
                   const OwnRowJudge& savedByOthers)
{
    bool kept = false;
    const bool done = RemoveNewInOneTransaction(item, [&](platform::Connection& c) {
        // Set afresh inside the body, so that a repeated run would not inherit an earlier answer.
        kept = false;
        const std::optional<bool> others = savedByOthers(c);
        std::set<std::pair<QString, qint64>> rows;
        // An own row that is already gone gives no value and counts as not saved by others, so the
        // rows still naming it are gathered and removed.
        if (others.value_or(false) || !collectNaming(c, ReferencesTo(table) + also, id, rows)) {
            // If the own row is gone but another user's row names it, nothing is deleted and no
            // message follows, because there is no item left that could have been kept.
            kept = others.has_value();
            return;
        }
        for (const auto& [name, rowid] : rows)
            c.Execute(QStringLiteral("DELETE FROM [%1] WHERE rowid = %2").arg(name).arg(rowid));
        c.Execute(QStringLiteral("DELETE FROM [%1] WHERE [ID] = %2").arg(table).arg(id));
    });
    // Told once the database is free again.
    if (done && kept)
        platform::prompter().MsgBox(item + QStringLiteral(" was not removed: another user saved into it while this "
                                                          "window was open, so it stays in the database as they "
                                                          "left it. What you entered here was not saved."),
                                    platform::Buttons::OK, platform::Icon::Information, QString());
    return done;
}

} // namespace detail

} // namespace dba
