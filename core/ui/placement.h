#pragma once
// Where each document window stood and how wide the columns of its lists
// were, kept per user in the settings store: one section per window
// ("Window_" and its name) and one per list (window name, "_", list name).
// Positions and sizes are kept in twips (1440 to the inch).
#include <QRect>
#include <QString>
#include <QVariant>

class QTreeView;
class QTreeWidget;
class QWidget;

namespace vrn_main {

// A number of the settings store as it is written: ASCII digits, a point,
// whatever the user's locale; read back in the plain form or the user's
// notation, with any script's digits (a store written by an older program
// in the user's own digits).
QString SettingNumberText(double value);
bool ReadSettingNumber(const QString& text, double& value);

// The window's rectangle moved so that it lies in the area, its top-left
// corner first where it is larger.
QRect WithinArea(const QRect& window, const QRect& area);
// A top-level window's geometry moved wholly onto a screen's free room: the
// screen under its centre, or else the window's own.
QRect OnScreen(const QWidget* window, const QRect& geometry);

// A dialog opens centred on the window it belongs to; one marked here opens
// centred on the screen instead. Either way it then lies wholly on the screen.
void CentreOnScreen(QWidget* dialog);
bool CentredOnScreen(const QWidget* dialog);

double PixelsToTwips(const QWidget* w, int pixels);
int TwipsToPixels(const QWidget* w, double twips);

// A window is the form widget (named as the program names it, frmProcedure);
// inside a document area its frame is the sub-window around it, placed in the
// area's client space. Load applies the stored state, position and, for a
// window that can be resized, size; Save stores the state and, in the normal
// state, position and size. A bad stored value shows one box and stops.
void LoadWindowSettings(QWidget* window);
void SaveWindowSettings(QWidget* window);

// The list's section is named after the window that holds it, whatever frame
// or tab it sits in; `windowName` overrides the name found from its parents.
void LoadColumnWidths(QTreeView* list, const QString& windowName = QString());
void SaveColumnWidths(QTreeView* list, const QString& windowName = QString());

// A list view is a QTreeWidget: a row's text is column 0, its sub-items the
// further columns, and its tag and key ("x" and the row's ID) are data of
// column 0 under these roles.
inline constexpr int ListTagRole = Qt::UserRole;
inline constexpr int ListKeyRole = Qt::UserRole + 1;

// Finds the first row (counted from 1) whose tag (mode 0), text (1), sub-item
// `subItem` (2) or key (3) equals the value, texts compared exactly. False, with
// `index` unchanged, when none does or the mode is unknown; a sub-item the list
// has no column for shows the error box and gives False.
bool FoundInListView(QTreeWidget* list, const QVariant& value, qint32 mode, qint32& index,
                     qint32 subItem = 0);

} // namespace vrn_main
