#pragma once
// What a publish run looks up for many of its pages and works out once:
// sets of item numbers and whether the site's pictures are there. Outside
// a run nothing is kept, and every call reads again.
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace publish {

using RunIdSet = std::shared_ptr<const QSet<qint32>>;

// The whole numbers of the first column of `sql`, read once in each run; a
// value that is no row's number (NULL, text) fails the read.
// The read's rows are not kept in the run's cache: only the set is.
RunIdSet RunIds(const QString& sql);

// The numbers that `make` gives for `key`, made once in each run.
RunIdSet RunIdsMadeBy(const QString& key, const std::function<QSet<qint32>()>& make);

// The text that `make` gives for `key`, made once in each run.
QString RunText(const QString& key, const std::function<QString()>& make);

} // namespace publish
