#pragma once
// Rows of a flow-chart table read a process at a time: laying out a chart or
// writing its instruction list visits every instruction of the process, some
// more than once, and one query per visit was most of the time they took.
#include "data/engine.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace vrn_pages {

template <class R>
class ProcessRows {
public:
    explicit ProcessRows(const dba::Table<R>& table) : table_(table) {}

    // The row of `id` into `row`; false when there is none. The first row
    // asked of a process brings every row of that process.
    bool Read(qint32 id, R& row)
    {
        if (const auto known = rows_.constFind(id); known != rows_.cend()) {
            row = *known;
            return true;
        }
        row = R();
        row.ID = id;
        if (!dba::Get(table_, row, QString()))
            return false;
        if (!processes_.contains(row.ProcedureID)) {
            processes_.insert(row.ProcedureID);
            dba::RecordsetPtr rs;
            dba::Open(table_, rs, QStringLiteral("*"),
                      QStringLiteral("[Procedure ID]=") + QString::number(row.ProcedureID), QString());
            for (; rs && !rs->Eof(); rs->MoveNext()) {
                const R other = dba::Fetch(table_, rs);
                rows_.insert(other.ID, other);
            }
        }
        return true;
    }

    void Clear()
    {
        rows_.clear();
        processes_.clear();
    }

private:
    const dba::Table<R>& table_;
    QHash<qint32, R> rows_;
    QSet<qint32> processes_;
};

} // namespace vrn_pages
