#pragma once
// The document windows of the main window (reports, processes, documents,
// meetings, audits): each lives in a sub-window of the main window's document
// area, or on its own when no main window is open (tests, tools).
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace vrn_main {

// The main window's document area, when the main window is open.
QMdiArea* DocumentArea();

// The frame that carries a window's position: its sub-window in the document
// area, else the window itself.
QWidget* DocumentFrame(QWidget* form);

// Puts a window of fixed size, without minimise or maximise button, into the
// document area (or on its own); the window is deleted when it closes.
void PlaceDocumentWindow(QWidget* form);

// The same for a window the user may resize, minimise and maximise.
void PlaceResizableDocumentWindow(QWidget* form);
// Shows the window's frame and makes it the active one.
void ShowDocumentWindow(QWidget* form);

// True for a frame the user cannot resize.
bool HasFixedSize(const QWidget* frame);

// Moves a document window's frame so that it lies wholly inside the
// document area (a frame larger than the area keeps its caption and left
// edge inside). Its size stays, which the window's placement keeps.
void KeepWithinArea(QMdiSubWindow* sub);

// Closes the window's frame; the window's close handling decides.
void UnloadDocumentWindow(QWidget* form);

} // namespace vrn_main
