#pragma once
// Small pieces shared by the page generators of processes and documents.
#include <QDateTime>
#include <QSet>
#include <QString>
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

// The SQL list of these numbers, "0" (no row's key) when there are none.
QString IdList(const QSet<qint32>& ids);
// A subquery of the [ID]s of the processes ("P") or documents ("D") whose
// pages link to one of these processes.
QString LinkingToProcesses(const QString& sourceType, const QSet<qint32>& processes);

} // namespace vrn_pages
