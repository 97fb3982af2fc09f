#include "app/ui/arrange.h"

#include "core/ui/docwindow.h"
#include "core/ui/placement.h"
#include "core/ui/windowfit.h"

#include <QFontMetrics>
#include <QMdiSubWindow>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vrn_main {

namespace {

// The least size at which a resizable window is of use in an area: a
// quarter of the area each way, and what its contents need (every button of
// its bar in sight), as far as the area has it.
QSize usableSize(const QMdiSubWindow* w, const QSize& area)
{
    QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    if (const QWidget* form = w->widget())
        least = least.expandedTo(LeastUsableSize(form) + w->size() - form->size());
    return (area / 4).expandedTo(least).boundedTo(area);
}

// The height of a document window's caption.
int captionHeight(const QMdiSubWindow* w)
{
    return w->widget() ? std::max(1, w->widget()->geometry().top()) : QFontMetrics(w->font()).height() + 8;
}

// Lays the windows out in the room, one after the other in the asked
// direction (stacked: one above the other), in as many lines as it takes to
// give each its usable length in the area. False when a window gets less than its usable
// size: the room is too small for them. Laid out anyway when asked to, each
// then at its usable size where its share of the room is smaller, moved to
// lie in the room (or the area), over its neighbours.
bool tileIn(const QRect& room, const QRect& area, const QList<QMdiSubWindow*>& windows, bool stacked, bool apply)
{
    if (windows.isEmpty())
        return true;
    const auto along = [stacked](const QSize& s) { return stacked ? s.height() : s.width(); };
    const auto across = [stacked](const QSize& s) { return stacked ? s.width() : s.height(); };
    QSize usable(0, 0);
    for (const QMdiSubWindow* w : windows)
        usable = usable.expandedTo(usableSize(w, area.size()));
    const int count = int(windows.size());
    const int perLine = std::clamp(along(room.size()) / std::max(1, along(usable)), 1, count);
    const int lines = (count + perLine - 1) / perLine;
    const int breadth = across(room.size()) / lines;
    const bool usableEach = breadth >= across(usable) && along(room.size()) / perLine >= along(usable);
    if (!apply)
        return usableEach;
    for (int line = 0; line < lines; ++line) {
        const int first = line * perLine;
        const int inLine = std::min(perLine, count - first);
        const int lineStart = line * breadth;
        const int lineBreadth = line == lines - 1 ? across(room.size()) - lineStart : breadth;
        int pos = 0;
        for (int i = 0; i < inLine; ++i) {
            QMdiSubWindow* w = windows[first + i];
            const int size = i == inLine - 1 ? along(room.size()) - pos : along(room.size()) / inLine;
            const QPoint start = room.topLeft() + (stacked ? QPoint(lineStart, pos) : QPoint(pos, lineStart));
            QRect place(start, stacked ? QSize(lineBreadth, size) : QSize(size, lineBreadth));
            const QSize least = usableSize(w, area.size());
            if (place.width() < least.width() || place.height() < least.height()) {
                place.setSize(place.size().expandedTo(least));
                place = WithinArea(place, room.width() >= least.width() && room.height() >= least.height() ? room : area);
            }
            w->setGeometry(place);
            pos += size;
        }
    }
    return usableEach;
}

// Places boxes of the given sizes in lines across the area, in the given
// order: rows from the top, or columns from the left; a box that no longer
// fits in its line starts the next one. Empty when they do not all fit.
std::vector<QRect> inLines(const QRect& area, const std::vector<QSize>& sizes, const std::vector<int>& order,
                           bool inColumns)
{
    const auto along = [inColumns](const QSize& s) { return inColumns ? s.height() : s.width(); };
    const auto across = [inColumns](const QSize& s) { return inColumns ? s.width() : s.height(); };
    std::vector<QRect> places(sizes.size());
    int lineStart = 0;
    int lineBreadth = 0;
    int pos = 0;
    for (const int i : order) {
        const QSize s = sizes[std::size_t(i)];
        if (pos > 0 && pos + along(s) > along(area.size())) {
            lineStart += lineBreadth;
            lineBreadth = 0;
            pos = 0;
        }
        if (along(s) > along(area.size()) || lineStart + across(s) > across(area.size()))
            return {};
        places[std::size_t(i)] = QRect(area.topLeft() + (inColumns ? QPoint(lineStart, pos) : QPoint(pos, lineStart)), s);
        pos += along(s);
        lineBreadth = std::max(lineBreadth, across(s));
    }
    return places;
}

// Widens each box marked to grow over the free room around it, rightwards,
// downwards, leftwards and upwards in turn, up to the area's edge or the
// nearest other box.
void growIntoFreeRoom(std::vector<QRect>& places, const std::vector<bool>& grows, const QRect& area)
{
    const auto overlap = [](int a0, int a1, int b0, int b1) { return a0 <= b1 && b0 <= a1; };
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!grows[i])
            continue;
        QRect& g = places[i];
        int right = area.right();
        int bottom = area.bottom();
        int left = area.left();
        int top = area.top();
        for (std::size_t j = 0; j < places.size(); ++j) {
            const QRect& o = places[j];
            if (j != i && overlap(g.top(), g.bottom(), o.top(), o.bottom()) && o.left() > g.right())
                right = std::min(right, o.left() - 1);
        }
        g.setRight(right);
        for (std::size_t j = 0; j < places.size(); ++j) {
            const QRect& o = places[j];
            if (j != i && overlap(g.left(), g.right(), o.left(), o.right()) && o.top() > g.bottom())
                bottom = std::min(bottom, o.top() - 1);
        }
        g.setBottom(bottom);
        for (std::size_t j = 0; j < places.size(); ++j) {
            const QRect& o = places[j];
            if (j != i && overlap(g.top(), g.bottom(), o.top(), o.bottom()) && o.right() < g.left())
                left = std::max(left, o.right() + 1);
        }
        g.setLeft(left);
        for (std::size_t j = 0; j < places.size(); ++j) {
            const QRect& o = places[j];
            if (j != i && overlap(g.left(), g.right(), o.left(), o.right()) && o.bottom() < g.top())
                top = std::max(top, o.bottom() + 1);
        }
        g.setTop(top);
    }
}

// Cascades the windows from the area's top-left corner, each at its given
// size, the largest at the back: each next one further right and down where
// the area has room, and each moved to lie wholly in
// the area, so that the captions behind show beside or above the windows in
// front.
void cascadeIn(const QRect& area, const QList<QMdiSubWindow*>& windows, const std::vector<QSize>& sizes)
{
    if (windows.isEmpty())
        return;
    std::vector<int> order(std::size_t(windows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QSize& sa = sizes[std::size_t(a)];
        const QSize& sb = sizes[std::size_t(b)];
        return qint64(sa.width()) * sa.height() > qint64(sb.width()) * sb.height();
    });
    // Steps of a caption's height at least, larger where the area leaves
    // room beside the largest window, so that more of each caption shows.
    const int step = captionHeight(windows.front());
    QSize largest(0, 0);
    for (const QSize& s : sizes)
        largest = largest.expandedTo(s);
    const int gaps = std::max(1, int(windows.size()) - 1);
    const int dx = std::clamp((area.width() - largest.width()) / gaps, step, 4 * step);
    const int dy = std::clamp((area.height() - largest.height()) / gaps, step, 4 * step);
    int i = 0;
    for (const int w : order) {
        windows[w]->setGeometry(WithinArea(QRect(area.topLeft() + QPoint(i * dx, i * dy), sizes[std::size_t(w)]), area));
        windows[w]->raise();
        ++i;
    }
}

// The fixed windows in rows (side by side) or columns (stacked), each at its
// size from the area's top-left corner: a row (or column) that is full starts
// the next one.
std::vector<QRect> packFixed(const QRect& area, const QList<QMdiSubWindow*>& fixed, bool inColumns)
{
    std::vector<QRect> places;
    QPoint next = area.topLeft();
    int lineEnd = inColumns ? area.left() : area.top(); // how far the lines reach across
    const int areaAlong = inColumns ? area.bottom() + 1 : area.right() + 1;
    for (QMdiSubWindow* w : fixed) {
        const QSize s = w->size();
        const int from = inColumns ? next.y() : next.x();
        const int start = inColumns ? area.top() : area.left();
        const int length = inColumns ? s.height() : s.width();
        if (from > start && from + length > areaAlong)
            next = inColumns ? QPoint(lineEnd, area.top()) : QPoint(area.left(), lineEnd);
        const QRect g(next, s);
        places.push_back(g);
        lineEnd = std::max(lineEnd, inColumns ? g.right() + 1 : g.bottom() + 1);
        next = inColumns ? QPoint(next.x(), g.bottom() + 1) : QPoint(g.right() + 1, next.y());
    }
    return places;
}

bool allInside(const QRect& area, const std::vector<QRect>& places)
{
    return std::all_of(places.begin(), places.end(), [&](const QRect& g) { return area.contains(g); });
}

// Without overlap: the fixed windows at their packed places, the resizable
// ones in the strip beside or the band below them, the one that shows more;
// on a tie the one that follows the asked direction. False, and nothing
// moved, when neither gives every resizable window its usable size.
bool tileBesideFixed(const QRect& area, const QList<QMdiSubWindow*>& fixed, const QList<QMdiSubWindow*>& sizable,
                     const std::vector<QRect>& places, bool stacked)
{
    QRect taken;
    for (const QRect& g : places)
        taken |= g;
    QRect room = area;
    if (!taken.isEmpty()) {
        const QRect beside(taken.right() + 1, area.top(), area.right() - taken.right(), area.height());
        const QRect below(area.left(), taken.bottom() + 1, area.width(), area.bottom() - taken.bottom());
        const auto shown = [](const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); };
        const bool besideFirst = shown(beside) > shown(below) || (shown(beside) == shown(below) && !stacked);
        room = besideFirst ? beside : below;
        if (!sizable.isEmpty() && !tileIn(room, area, sizable, stacked, false))
            room = besideFirst ? below : beside;
    }
    if (!sizable.isEmpty() && !tileIn(room, area, sizable, stacked, false))
        return false;
    for (std::size_t i = 0; i < places.size(); ++i)
        fixed[qsizetype(i)]->setGeometry(places[i]);
    tileIn(room, area, sizable, stacked, true);
    for (QMdiSubWindow* w : fixed)
        w->raise();
    return true;
}

// Without overlap still where every window fits in lines, the fixed ones at
// their size and the resizable ones at their usable size, in the order they
// were opened or the largest first, in the asked direction or else the
// other; the resizable windows then grow over the room left free. False,
// and nothing moved, when no such order fits.
bool tileAllInLines(const QRect& area, const QList<QMdiSubWindow*>& fixed, const QList<QMdiSubWindow*>& sizable,
                    bool stacked)
{
    const QList<QMdiSubWindow*> all = fixed + sizable;
    std::vector<QSize> sizes;
    std::vector<bool> grows;
    for (const QMdiSubWindow* w : all) {
        const bool resizable = sizable.contains(w);
        sizes.push_back(resizable ? usableSize(w, area.size()) : w->size());
        grows.push_back(resizable);
    }
    std::vector<int> opened(all.size());
    std::iota(opened.begin(), opened.end(), 0);
    for (const bool inColumns : {stacked, !stacked}) {
        std::vector<int> largestFirst = opened;
        std::stable_sort(largestFirst.begin(), largestFirst.end(), [&](int a, int b) {
            const QSize& sa = sizes[std::size_t(a)];
            const QSize& sb = sizes[std::size_t(b)];
            return inColumns ? sa.width() > sb.width() : sa.height() > sb.height();
        });
        for (const std::vector<int>& order : {opened, largestFirst}) {
            std::vector<QRect> lined = inLines(area, sizes, order, inColumns);
            if (lined.empty())
                continue;
            growIntoFreeRoom(lined, grows, area);
            for (qsizetype i = 0; i < all.size(); ++i)
                all[i]->setGeometry(lined[std::size_t(i)]);
            return true;
        }
    }
    return false;
}

// The resizable windows in a share of the area in front, the fixed ones at
// their packed places while each caption shows beside the share, else
// cascaded behind it. The share is in proportion to the resizable windows'
// number, and at least what gives each its usable size where the area has
// it, while a quarter of the area is left where the fixed windows show their
// captions; where the resizable windows need that quarter too, the fixed
// windows' captions would lie under them, and every window cascades instead,
// the resizable ones at their usable size and at least half the area each way.
void tileInFront(const QRect& area, const QList<QMdiSubWindow*>& fixed, const QList<QMdiSubWindow*>& sizable,
                 const std::vector<QRect>& places, bool packed, bool stacked)
{
    QRect share;
    if (!sizable.isEmpty()) {
        const int count = int(sizable.size());
        const int total = int(fixed.size() + sizable.size());
        const int full = stacked ? area.width() : area.height();
        const auto strip = [&](int breadth) {
            return stacked ? QRect(area.right() + 1 - breadth, area.top(), breadth, area.height())
                           : QRect(area.left(), area.bottom() + 1 - breadth, area.width(), breadth);
        };
        const int most = fixed.isEmpty() ? full : full * 3 / 4;
        int breadth = std::min(most, full * count / total);
        while (breadth < full && !tileIn(strip(breadth), area, sizable, stacked, false))
            breadth = std::min(full, breadth + std::max(1, full / 40));
        share = strip(breadth);
        if (breadth > most) {
            QList<QMdiSubWindow*> all = fixed + sizable;
            std::vector<QSize> sizes;
            for (const QMdiSubWindow* w : all)
                sizes.push_back(sizable.contains(w) ? usableSize(w, area.size()).expandedTo(area.size() / 2) : w->size());
            cascadeIn(area, all, sizes);
            return;
        }
    }
    const bool captionsShow = packed && std::all_of(places.begin(), places.end(), [&](const QRect& g) {
        return !share.contains(QRect(g.topLeft(), QSize(g.width(), captionHeight(fixed.front()))));
    });
    if (captionsShow) {
        for (std::size_t i = 0; i < places.size(); ++i) {
            fixed[qsizetype(i)]->setGeometry(places[i]);
            fixed[qsizetype(i)]->raise();
        }
    } else {
        std::vector<QSize> sizes;
        for (const QMdiSubWindow* w : fixed)
            sizes.push_back(w->size());
        cascadeIn(area, fixed, sizes);
    }
    tileIn(share, area, sizable, stacked, true);
    for (QMdiSubWindow* w : sizable)
        w->raise();
}

} // namespace

void TileWindows(const QRect& area, const QList<QMdiSubWindow*>& fixed, const QList<QMdiSubWindow*>& sizable,
                 bool stacked)
{
    if (area.isEmpty())
        return;
    std::vector<QRect> places = packFixed(area, fixed, stacked);
    if (!allInside(area, places)) {
        if (std::vector<QRect> other = packFixed(area, fixed, !stacked); allInside(area, other))
            places = other;
    }
    const bool packed = allInside(area, places);
    if (packed && tileBesideFixed(area, fixed, sizable, places, stacked))
        return;
    if (tileAllInLines(area, fixed, sizable, stacked))
        return;
    tileInFront(area, fixed, sizable, places, packed, stacked);
}

void CascadeWindows(const QRect& area, const QList<QMdiSubWindow*>& windows)
{
    if (area.isEmpty())
        return;
    std::vector<QSize> sizes;
    for (const QMdiSubWindow* w : windows)
        sizes.push_back(HasFixedSize(w) ? w->size()
                                        : w->size().expandedTo(usableSize(w, area.size())).boundedTo(area.size()));
    cascadeIn(area, windows, sizes);
}

} // namespace vrn_main
