#include "core/ui/windowfit.h"

#include "core/registry.h"
#include "core/ui/docwindow.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>

namespace vrn_main {

namespace {

// Set on a window once it has been fitted on its first show.
constexpr char FittedProperty[] = "vornFitted";

// The room a window may take: the screen's free area less the frame the
// window manager puts around it, or the document area for a document window.
QSize room(const QWidget* window)
{
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(window)) {
        if (const QMdiArea* area = sub->mdiArea(); area && !area->viewport()->size().isEmpty())
            return area->viewport()->size();
        return {};
    }
    const QScreen* screen = window->screen();
    if (!screen)
        return {};
    // About a title bar and borders, which the window manager adds outside.
    const int frame = window->style() ? 2 * QFontMetrics(QApplication::font()).height() : 32;
    return screen->availableGeometry().size() - QSize(16, frame + 8);
}

// What the caption needs beside the title bar's icon and buttons.
int captionWidth(const QWidget* window)
{
    const QString caption = window->windowTitle();
    if (caption.isEmpty() || !window->isWindow())
        return 0;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(caption) + 120;
}

// What the contents need: the layout's preferred size, or for a window placed
// by hand, the rectangle its children take.
QSize contentsSize(QWidget* window)
{
    QSize need = window->sizeHint();
    if (!need.isValid()) {
        const QRect children = window->childrenRect();
        need = children.isValid() ? QSize(children.right() + 1, children.bottom() + 1) : QSize();
    }
    return need.expandedTo(window->minimumSizeHint());
}

bool fixedSize(const QWidget* w) { return w->minimumSize() == w->maximumSize(); }

// Dialogs ask only for a caption, a system menu and a close button.
void dialogButtons(QWidget* window)
{
    if (!qobject_cast<QDialog*>(window) || !window->isWindow())
        return;
    const Qt::WindowFlags now = window->windowFlags();
    const Qt::WindowFlags want = (now & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowFullscreenButtonHint))
                                 | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                 | Qt::WindowCloseButtonHint;
    if (want == now)
        return;
    // Not through setWindowFlags, which would hide a window being shown.
    window->overrideWindowFlags(want);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(want);
}

// In a dialog's plain multi-line boxes Tab moves to the next field; a box
// whose tab is part of the text (the revision-marked ones) keeps it.
void tabMovesOn(QWidget* window)
{
    if (!qobject_cast<QDialog*>(window))
        return;
    const auto keepsTab = [window](const QWidget* box) {
        for (const QWidget* w = box->parentWidget(); w && w != window; w = w->parentWidget())
            if (w->inherits("platform::TextReviser"))
                return true;
        return false;
    };
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>())
        if (!keepsTab(box))
            box->setTabChangesFocus(true);
    for (QTextEdit* box : window->findChildren<QTextEdit*>())
        if (!keepsTab(box))
            box->setTabChangesFocus(true);
}

class WindowHabits : public QObject {
public:
    using QObject::QObject;

private:
    // F1 asks for help in every window; before the main window is loaded
    // (the first-run wizard, the login and the password change it asks for)
    // nothing else answers it.
    static bool helpKey(const QKeyEvent* key)
    {
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || DocumentArea())
            return false;
        if (const auto help = Features().Command(QStringLiteral("mnuHelpContents")))
            help();
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress)
            return helpKey(static_cast<QKeyEvent*>(event));
        if (type != QEvent::Show && type != QEvent::WindowTitleChange && type != QEvent::Polish)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const bool sub = qobject_cast<QMdiSubWindow*>(w) != nullptr;
        if (!sub && (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            return false;
        if (type == QEvent::Polish) {
            dialogButtons(w);
        } else if (type == QEvent::Show && !w->property(FittedProperty).toBool()) {
            w->setProperty(FittedProperty, true);
            dialogButtons(w);
            tabMovesOn(w);
            FitToContents(w);
        } else if (type == QEvent::WindowTitleChange && w->isVisible()) {
            FitToContents(w);
        }
        return false;
    }
};

} // namespace

void FitToContents(QWidget* window)
{
    if (!window || window->isMaximized() || window->isFullScreen() || window->isMinimized())
        return;
    QSize need = contentsSize(window);
    if (!need.isValid())
        need = window->size();
    need.setWidth(std::max(need.width(), captionWidth(window)));
    const QSize space = room(window);
    QSize size = window->size().expandedTo(need);
    if (space.isValid() && !space.isEmpty())
        size = size.boundedTo(space.expandedTo(window->minimumSize()));
    if (size == window->size())
        return;
    if (fixedSize(window))
        window->setFixedSize(size);
    else
        window->resize(size);
}

int ListWidthNeeded(const QTreeView* list)
{
    return list->header()->length() + 2 * list->frameWidth()
           + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
}

void InstallWindowHabits()
{
    static WindowHabits* habits = nullptr;
    if (habits)
        return;
    habits = new WindowHabits(qApp);
    qApp->installEventFilter(habits);
}

} // namespace vrn_main
