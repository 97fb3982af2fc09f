#pragma once
// How the program's windows meet the desktop: every window opens at least as
// large as its contents need at the desktop's font and never larger than the
// area it opens in (the screen, or the main window's document area), where
// what does not fit scrolls; dialogs carry no minimise or maximise button;
// Tab moves on from plain multi-line boxes, as it does in the desktop's own
// windows.
class QSize;
class QTreeView;
class QWidget;

namespace vrn_main {

// Grows a window (a top-level window or a document window's frame) to what
// its layout asks for and its caption needs, within its area (the screen's
// free area, or the document area); when its contents need more, they
// scroll inside it, its trailing row of buttons kept in view. The window is
// then moved to lie wholly in its area, caption first (a top-level window
// the program has not placed is left to the window manager, or opens over
// the window it belongs to). A window of fixed size stays fixed.
void FitToContents(QWidget* window);

// The least size at which a window's buttons all show whole: what its
// layout needs, and the buttons it places itself (a bar laid out by hand)
// up to their far edges, with the gap their row leaves at the near edge.
QSize LeastUsableSize(const QWidget* form);

// The width a list needs to show every column whole, with its frame and
// vertical scroll bar.
int ListWidthNeeded(const QTreeView* list);

// Widens the columns that cut their heading or rows to what these need, as
// far as the list has room: its free width, then what columns wider than
// their contents can spare. Call it once the rows are in.
void FitColumnsToContents(QTreeView* list);

// Installs the habits on the application, once: each window is fitted when
// it is first shown, and grows when its caption grows.
void InstallWindowHabits();

} // namespace vrn_main
