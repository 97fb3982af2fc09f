#pragma once
// Whether a flow chart's steps, followed from its Start, ever end.
#include <QList>
#include <functional>
#include <utility>

namespace vrn_pages {

// Where the steps reached from `start` by `successors` (the steps a step
// leads to that are there) include none that ends the chart: the step that
// closes a loop and the step it leads back to. {0, 0} where one ends it.
std::pair<qint32, qint32> EndlessLoop(qint32 start, const std::function<QList<qint32>(qint32)>& successors);

} // namespace vrn_pages
