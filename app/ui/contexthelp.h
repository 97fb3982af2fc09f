#pragma once
// F1 and the Help menu: the help page of the active control or window, and
// the help site's index, in the browser window.
class QWidget;
class QString;

namespace vrn_main {

// The help address for the program's active top-level window and the widget
// that has the focus. Inside the main window, the active document window is
// the window that counts.
QString ContextHelpAddressFor(QWidget* activeWindow, QWidget* focusWidget);

// Help > Contents (F1).
void ShowContextHelp();
// Help > Index.
void ShowHelpIndex();

} // namespace vrn_main
