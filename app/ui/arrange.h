#pragma once
// How the Window menu lays out the main window's document windows: tiled in
// the asked direction, or cascaded. Windows of fixed size keep their size;
// a resizable one gets at least its usable size: a quarter of the area each
// way and what its contents need, as far as the area has it.
#include <QList>
#include <QRect>

class QMdiSubWindow;

namespace vrn_main {

// Tiles the windows in the area, stacked (one above the other) or side by
// side. Every window ends inside the area. Where the fixed windows lie side
// by side (or stacked) without overlap and leave the others a usable strip
// beside them or band below them, nothing overlaps. Else, where all the
// windows fit in lines (the fixed ones at their size, the others at their
// usable size), nothing overlaps either, and the resizable windows then grow
// over the room left free. Otherwise the area cannot show them all at once:
// the resizable windows take a usable share of the area in front, a column
// at its right when stacked, a band along its foot when side by side, and
// the fixed windows keep their places or cascade behind it, each whole in
// the area with its caption in sight to be brought to the front; where that
// share would leave the fixed windows no room for their captions, every
// window cascades.
void TileWindows(const QRect& area, const QList<QMdiSubWindow*>& fixed, const QList<QMdiSubWindow*>& sizable,
                 bool stacked);

// Cascades the windows: every window whole in the area, the largest at the
// back, the captions behind in sight.
void CascadeWindows(const QRect& area, const QList<QMdiSubWindow*>& windows);

} // namespace vrn_main
