#pragma once
// Small pieces shared by the page generators of processes and documents.
#include "data/dba.h"
#include "platform/database.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace vrn_pages {

// Runs a generator; an error it raises shows the common error box naming the
// generator, and the result is then `failed`.
template <class T>
T Trapped(const char* procedure, T failed, const std::function<T()>& work);
void Trapped(const char* procedure, const std::function<void()>& work);

// A date in the user's short-date pattern ("dd/mm/yy" and the like).
QString LocalDate(const QDateTime& value);

// The status icon of a process or document as an image tag addressed
// relative to the page at `pagePath`.
QString StatusIcon(bool draft, bool approved, const QString& pagePath);

// A link to a page named by its plain-text title: the text is escaped and
// the title attribute reads "Click here to go to " and the title.
QString TitleLink(const QString& href, const QString& title, const QString& target = QString());

// The [PurposeForQP] titles of a process ("P") or document ("D"), each
// followed by "<BR>", escaped; empty when it serves none.
QString PurposeTitles(qint32 itemId, const QString& sourceType);

// The text of the last error message a publish run counted.
QString LastMessageShown();
// A row read with the others before the pages it goes on are built, and
// what went wrong in reading it (empty: nothing): counted against its own
// pages (publish::CountAgainstNextPage), not against the page written next.
template <class R>
struct FaultedRow {
    R row;
    QString fault;
};
// The row at `rs` through a family's Fetch, with the fault its read met.
template <class R>
FaultedRow<R> FetchWithFault(R (*fetch)(const dba::RecordsetPtr&), const dba::RecordsetPtr& rs)
{
    const quint64 shown = dba::DbMessagesShown();
    FaultedRow<R> read{fetch(rs), QString()};
    if (dba::DbMessagesShown() != shown)
        read.fault = LastMessageShown();
    return read;
}

// The SQL list of these numbers, "0" (no row's key) when there are none.
QString IdList(const QSet<qint32>& ids);
// How many keys one statement lists, where a page reads its rows by key.
inline constexpr qsizetype KeysAStatement = 500;
// Calls `read` with the terms a few hundred at a time (`size` at most), so
// that no statement that lists them grows past what the engine takes.
void InSlices(const QStringList& terms, qsizetype size, const std::function<void(const QStringList& slice)>& read);
// The SQL texts of these numbers, one a term.
QStringList IdTerms(const QSet<qint32>& ids);

// The rows whose [ID] is one of `ids` (and that meet `criteria`, when
// given), read through a family's Open and Fetch in a statement for every
// few hundred of them: for a page whose many lines each name a row, rather
// than a read for each line. A row that cannot be read whole is left out, as
// a Get of that row alone leaves it out.
template <class R>
QHash<qint32, R> RowsById(qint32 (*open)(dba::RecordsetPtr&, const QString&, const QString&, const QString&),
                          R (*fetch)(const dba::RecordsetPtr&), const QSet<qint32>& ids,
                          const QString& criteria = QString())
{
    QHash<qint32, R> rows;
    // The page keeps the rows it needs; kept by the connection too, each
    // page's own list of rows would stay beside the others' until the run
    // writes.
    platform::ResultsNotKept once(dba::DBAConnection.get());
    InSlices(IdTerms(ids), KeysAStatement, [&](const QStringList& slice) {
        dba::RecordsetPtr rs;
        const QString where = QStringLiteral("[ID] IN (") + slice.join(QLatin1Char(',')) + QLatin1Char(')')
                              + (criteria.isEmpty() ? QString() : QStringLiteral(" AND (") + criteria + QLatin1Char(')'));
        if (open(rs, QStringLiteral("*"), where, QString()) > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                const quint64 told = dba::DbMessagesShown();
                R row = fetch(rs);
                if (dba::DbMessagesShown() == told)
                    rows.insert(row.ID, std::move(row));
            }
    });
    return rows;
}

// A subquery of the [ID]s of the processes ("P") or documents ("D") whose
// pages link to one of these processes.
QString LinkingToProcesses(const QString& sourceType, const QSet<qint32>& processes);

} // namespace vrn_pages
