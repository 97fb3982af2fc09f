#include "pages/chartloop.h"

#include <QHash>

namespace vrn_pages {

std::pair<qint32, qint32> EndlessLoop(qint32 start, const std::function<QList<qint32>(qint32)>& successors)
{
    // Depth first: a step that leads to one still on the way to it from the
    // Start closes a loop (a step reached twice on two ways only joins
    // them). `onWay` holds false once every step after a step is done.
    QHash<qint32, bool> onWay{{start, true}};
    QList<std::pair<qint32, QList<qint32>>> way{{start, successors(start)}};
    if (way.first().second.isEmpty())
        return {0, 0};
    std::pair<qint32, qint32> loop{0, 0};
    while (!way.isEmpty()) {
        const qint32 at = way.last().first;
        if (way.last().second.isEmpty()) {
            onWay[at] = false;
            way.removeLast();
            continue;
        }
        const qint32 to = way.last().second.takeFirst();
        const auto known = onWay.constFind(to);
        if (known != onWay.cend()) {
            if (*known && loop.first == 0)
                loop = {at, to};
            continue;
        }
        const QList<qint32> after = successors(to);
        if (after.isEmpty())
            return {0, 0};
        onWay.insert(to, true);
        way.append({to, after});
    }
    return loop;
}

} // namespace vrn_pages
