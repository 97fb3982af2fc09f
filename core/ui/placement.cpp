/*
 * Remembers where windows stood and how wide list columns were, and puts them back later. Values
 * pass through readNumber and writeNumber, which turn a bad value or a failed write into
 * PlacementError; each load or save catches it once, shows one message and skips the values that
 * remain. Lengths are stored in twips, so they follow the screen's resolution. Settings are filed
 * under the form's object name, which must be the same at loading and saving. Other functions keep
 * rectangles on a screen, mark dialogs for centring and find a row in a list.
 */
#include "core/ui/placement.h"
#include "core/ui/docwindow.h"
#include "core/helpers.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMargins>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vrn_main {

namespace {

// A stored value that is no number, or a store that cannot be written.
struct PlacementError {};

double readNumber(const QString& section, const QString& key, double defaultValue)
{
    const QString text = platform::GetSetting(platform::AppTitle(), section, key, QString());
    // A null text counts as nothing stored and gives the default; other text must read as a number
    // or the load fails.
    if (text.isNull())
        return defaultValue;
    double v = 0;
    if (!ReadSettingNumber(text, v))
        throw PlacementError{};
    return v;
}

void writeNumber(const QString& section, const QString& key, double v)
{
    // Standard exceptions become PlacementError, the one type that the save functions catch.
    try {
        platform::SaveSetting(platform::AppTitle(), section, key, SettingNumberText(v));
    } catch (const std::exception&) {
        throw PlacementError{};
    }
}

bool sizable(const QWidget* form, const QWidget* frame)
{
    // Both widgets are tested because a form in the document area sits in a sub-window, and a
    // fixed size may be set on either of them.
    const auto fixed = [](const QWidget* w) {
        return w->minimumSize() == w->maximumSize()
               || w->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
    };
    return !fixed(form) && !fixed(frame);
}

QString formNameOf(QTreeView* list)
{
    QWidget* w = list;
    // Climbs to the top-level window, but stops at the form directly inside a sub-window, since it
    // is the form and not its frame that carries the name used for settings.
    while (w->parentWidget() && !w->isWindow() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        w = w->parentWidget();
    return w->objectName();
}

} // namespace

QString SettingNumberText(double value)
{
    return PlainNumberText(value);
}

bool ReadSettingNumber(const QString& text, double& value)
{
    // The plain form first: a user's locale may group thousands with the
    // point that the plain form writes as its decimal separator.
    double v = 0;
    // Under a locale that groups with points, "1.234" could be read as 1234; the plain reading
    // comes first and gives 1.234.
    if (!ReadNumber(text, v, QLocale::c()) && !ReadNumber(text, v))
        return false;
    // Written only on success, so a caller's preset value survives text that is no number.
    value = v;
    return true;
}

QRect WithinArea(const QRect& window, const QRect& area)
{
    // Only the position changes, never the size. With an area from 0 to 999, a window 300 wide at
    // 900 moves to 700. One 1200 wide would get -200, which the outer max raises to 0. The + 1 is
    // there because QRect counts right and bottom as the last pixel inside.
    QRect r = window;
    if (area.isEmpty())
        return r;
    // A window larger than the area keeps its caption and left edge in it.
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

QRect OnScreen(const QWidget* window, const QRect& geometry)
{
    // The screen under the centre of the rectangle wins; failing that the window's own screen,
    // then the primary one. With no screen at all the rectangle comes back unchanged.
    const QScreen* screen = QGuiApplication::screenAt(geometry.center());
    if (!screen && window)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return geometry;
    // The caption and borders the window manager adds lie outside the
    // geometry; a window not yet shown has none to measure.
    QMargins decoration;
    if (window && window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        decoration = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                              outer.bottom() - inner.bottom());
    }
    // The area shrinks by the decoration, so that a geometry at its top edge still has its caption
    // visible: a caption of 30 pixels moves the usable top down by 30.
    const QRect area = screen->availableGeometry().marginsRemoved(decoration);
    return WithinArea(geometry, area);
}

namespace {
// The setter and the query below share this name, so the mark is found only while both use it.
constexpr char CentreOnScreenProperty[] = "vornCentreOnScreen";
}

void CentreOnScreen(QWidget* dialog)
{
    // Only marks the dialog; nothing moves here. Code that places dialogs can ask CentredOnScreen.
    if (dialog)
        dialog->setProperty(CentreOnScreenProperty, true);
}

bool CentredOnScreen(const QWidget* dialog)
{
    // A property that was never set converts to false, so unmarked dialogs and null both answer
    // false.
    return dialog && dialog->property(CentreOnScreenProperty).toBool();
}

double PixelsToTwips(const QWidget* w, int pixels)
{
    // A twip is 1/1440 inch. At 96 dpi a pixel is 15 twips, so 100 pixels are stored as 1500; read
    // back at 144 dpi, where a pixel is 10 twips, they become 150. A missing widget counts as 96
    // dpi.
    const int dpi = w && w->logicalDpiX() > 0 ? w->logicalDpiX() : 96;
    return pixels * 1440.0 / dpi;
}

int TwipsToPixels(const QWidget* w, double twips)
{
    const int dpi = w && w->logicalDpiX() > 0 ? w->logicalDpiX() : 96;
    // Rounded rather than cut off, so a pixel count comes back unchanged at the same resolution.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

void LoadWindowSettings(QWidget* window)
{
    if (!window)
        return;
    QWidget* frame = DocumentFrame(window);
    // Named after the form even when a sub-window around it is what gets moved.
    const QString section = QStringLiteral("Window_") + window->objectName();
    Qt::WindowStates state = Qt::WindowNoState;
    bool stateRead = false;
    // Only the minimised and maximised flags change; an active window stays active.
    const auto applyState = [&] {
        // When the stored state could not be read, the window's present state is left alone.
        if (!stateRead)
            return;
        const Qt::WindowStates now = frame->windowState();
        const Qt::WindowStates next =
            (now & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) | state;
        if (next != now)
            frame->setWindowState(next);
    };
    try {
        const double s = readNumber(section, QStringLiteral("State"), 0);
        // The codes are 0 for normal, 1 for minimised and 2 for maximised; another number is
        // treated like text that is no number.
        if (s != 0 && s != 1 && s != 2)
            throw PlacementError{};
        state = s == 2 ? Qt::WindowMaximized : s == 1 ? Qt::WindowMinimized : Qt::WindowNoState;
        stateRead = true;
        if (state == Qt::WindowMaximized) {
            applyState();
            return;
        }
        // Position (and size) are those the window takes in the normal state;
        // a minimised window comes back there.
        const QRect g = frame->geometry();
        const int left = TwipsToPixels(frame, readNumber(section, QStringLiteral("Left"), PixelsToTwips(frame, g.x())));
        // Applied at once, not after all reads: if Top then fails, the window keeps the restored
        // left edge and its old top.
        frame->move(left, g.y());
        const int top = TwipsToPixels(frame, readNumber(section, QStringLiteral("Top"), PixelsToTwips(frame, g.y())));
        frame->move(left, top);
        if (state == Qt::WindowNoState && sizable(window, frame)) {
            // A stored size never cuts what the window holds at today's font.
            const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
            const int width = std::max(least.width(), TwipsToPixels(frame, readNumber(section, QStringLiteral("Width"), PixelsToTwips(frame, g.width()))));
            frame->resize(width, g.height());
            const int height = std::max(least.height(), TwipsToPixels(frame, readNumber(section, QStringLiteral("Height"), PixelsToTwips(frame, g.height()))));
            frame->resize(width, height);
        }
        // A place stored on a screen that is gone (or at another layout of
        // screens) comes back onto a screen. A document window's area
        // keeps it within reach when it is shown.
        if (frame->isWindow())
            frame->move(OnScreen(frame, frame->geometry()).topLeft());
        applyState();
    } catch (const PlacementError&) {
        // Reached with a known state if a later value failed: a bad Left still leaves a window
        // stored as minimised minimised.
        applyState();
        platform::Message(QStringLiteral("Window Settings could not be load to Windows Registry"));
    }
}

void SaveWindowSettings(QWidget* window)
{
    if (!window)
        return;
    QWidget* frame = DocumentFrame(window);
    const QString section = QStringLiteral("Window_") + window->objectName();
    const Qt::WindowStates ws = frame->windowState();
    // Minimised is tested first, so a window with both flags is stored as 1.
    const int state = ws.testFlag(Qt::WindowMinimized) ? 1 : ws.testFlag(Qt::WindowMaximized) ? 2 : 0;
    try {
        writeNumber(section, QStringLiteral("State"), state);
        // A minimised or maximised frame does not show its normal geometry, so the values from the
        // last save in the normal state stay as they are.
        if (state != 0)
            return;
        const QRect g = frame->geometry();
        writeNumber(section, QStringLiteral("Left"), PixelsToTwips(frame, g.x()));
        writeNumber(section, QStringLiteral("Top"), PixelsToTwips(frame, g.y()));
        writeNumber(section, QStringLiteral("Width"), PixelsToTwips(frame, g.width()));
        writeNumber(section, QStringLiteral("Height"), PixelsToTwips(frame, g.height()));
    } catch (const PlacementError&) {
        platform::Message(QStringLiteral("Window Settings could not be saved to Windows Registry"));
    }
}

namespace {
// A list view's widths live in the section "<window>_<list>".
QString columnSection(QTreeView* list, const QString& windowName)
{
    // For the match list this gives "frmMatchList_ListView1". Without a window name the form is
    // found by climbing from the list.
    return (windowName.isEmpty() ? formNameOf(list) : windowName) + QLatin1Char('_') + list->objectName();
}
} // namespace

void LoadColumnWidths(QTreeView* list, const QString& windowName)
{
    if (!list)
        return;
    const QString section = columnSection(list, windowName);
    QHeaderView* header = list->header();
    try {
        for (int i = 0; i < header->count(); ++i) {
            // Keys count from 1, so column 0 is "f1". A bad value ends the loop: columns before it
            // are already resized, those after it keep their widths.
            const double w = readNumber(section, QStringLiteral("f%1").arg(i + 1),
                                        PixelsToTwips(list, header->sectionSize(i)));
            header->resizeSection(i, TwipsToPixels(list, w));
        }
    } catch (const PlacementError&) {
        platform::Message(QStringLiteral("Could not load column widths from Windows Registry"));
    }
}

void SaveColumnWidths(QTreeView* list, const QString& windowName)
{
    if (!list)
        return;
    const QString section = columnSection(list, windowName);
    QHeaderView* header = list->header();
    // The first failed write ends the loop, so one message covers the whole list and later columns
    // are not tried.
    try {
        for (int i = 0; i < header->count(); ++i)
            writeNumber(section, QStringLiteral("f%1").arg(i + 1), PixelsToTwips(list, header->sectionSize(i)));
    } catch (const PlacementError&) {
        platform::Message(QStringLiteral("Could not save Column Widths to Windows Registry"));
    }
}

bool FoundInListView(QTreeWidget* list, const QVariant& value, qint32 mode, qint32& index,
                     qint32 subItem)
{
    if (!list || mode < 0 || mode > 3)
        return false;
    // Sub-item 1 is column 1, as column 0 holds the row's own text, which mode 1 searches. A list
    // of four columns therefore accepts 1 to 3.
    if (mode == 2 && (subItem < 1 || subItem >= list->columnCount())) {
        ShowErrorBox(QStringLiteral("FoundInListView"), QStringLiteral("Module VRN_Main"), 380,
                     QStringLiteral("Invalid property value"));
        return false;
    }
    // The value and the stored data go through the same conversion and are compared as text,
    // exactly and with regard to case.
    const QString wanted = NullToStr(value);
    const int rows = list->topLevelItemCount();
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        QString have;
        switch (mode) {
        case 0: have = NullToStr(row->data(0, ListTagRole)); break;
        case 1: have = row->text(0); break;
        case 2: have = row->text(subItem); break;
        default: have = NullToStr(row->data(0, ListKeyRole)); break;
        }
        if (have == wanted) {
            // Rows count from 1 for the caller. The first match wins, and index stays untouched
            // when nothing is found.
            index = i + 1;
            return true;
        }
    }
    return false;
}

} // namespace vrn_main
