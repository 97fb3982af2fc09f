#pragma once
// How the program's windows meet the desktop: every window opens at least as
// large as its contents need at the desktop's font and never larger than the
// screen; dialogs carry no minimise or maximise button; Tab moves on from a
// dialog's plain multi-line boxes, as it does in the desktop's own dialogs.
class QTreeView;
class QWidget;

namespace vrn_main {

// Grows a window (a top-level window or a document window's frame) to what
// its layout asks for and its caption needs, within the screen's free room;
// a window larger than that room is made to fit it where its contents allow.
// A window of fixed size stays fixed, at the size it needs.
void FitToContents(QWidget* window);

// The width a list needs to show every column whole, with its frame and
// vertical scroll bar.
int ListWidthNeeded(const QTreeView* list);

// Installs the habits on the application, once: each window is fitted when
// it is first shown, and grows when its caption grows.
void InstallWindowHabits();

} // namespace vrn_main
