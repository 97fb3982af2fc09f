#pragma once
// Taking away a new item whose user cancelled its window. The item's row is
// made at Add, so other users reach it (and may save into it, or make rows
// that name it) while the window is open: a cancel takes away only what was
// made here, and all of it.
#include "data/engine.h"
#include "data/references.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace dba {

namespace detail {
// Read under the cancel's write lock: whether another user saved into the
// item's own row (none when it is gone).
using OwnRowJudge = std::function<std::optional<bool>(platform::Connection&)>;
bool removeNewItem(const QString& item, const QString& table, qint32 id, const QList<ReferringColumn>& also,
                   const OwnRowJudge& savedByOthers);
} // namespace detail

// Takes away the new item `id` of `t`, which its user cancelled, with every
// row that names it (dba::ReferencesTo, and the rows `also` names: its
// amendment log, its training), and the rows naming those, in one
// transaction. Judged as the rows are under the write lock: where another
// user saved into the item meanwhile (its row differs from what its window
// shows, or is stamped by another login) or made a row that names it,
// nothing is taken away and the user is told once the database is free.
// True when the window may close (the item is gone, or kept for the other
// user); False after one box when the database refused: the caller keeps
// its window open with what was typed. `item` names it: "The new process".
template <class R>
bool RemoveNewItem(const QString& item, const Table<R>& t, qint32 id, const QList<ReferringColumn>& also = {})
{
    return detail::removeNewItem(item, t.name, id, also, [&t, id](platform::Connection& c) -> std::optional<bool> {
        const RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [ID] = %2").arg(t.name).arg(id));
        if (rs->Eof())
            return std::nullopt;
        if (const int stamp = rs->FieldIndex(QStringLiteral("UserID"));
            stamp >= 0 && rs->Value(stamp).toString().compare(InsertUserName(), Qt::CaseInsensitive) != 0)
            return true;
        R now{};
        detail::readRow(now, t, *rs);
        const shown::Entry* shownRow = shown::Find(t.name, detail::updateCondition(t, now));
        if (!shownRow)
            return false;
        for (const Column<R>& col : t.columns) {
            const auto seen = shownRow->values.constFind(col.name);
            if (seen != shownRow->values.constEnd()
                && detail::asShown(*seen) != detail::asShown(detail::literal(now, col.field)))
                return true;
        }
        return false;
    });
}

// The rows of an item's history that name it by its letter ("P", "D", "R"):
// its amendment log and its training.
QList<ReferringColumn> HistoryOf(const QString& letter);

} // namespace dba
