#include "core/ui/windowfit.h"

#include "core/registry.h"
#include "core/ui/docwindow.h"
#include "core/ui/placement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace vrn_main {

namespace {

// Set on a window once it has been fitted on its first show.
constexpr char FittedProperty[] = "vornFitted";
// Set on a window whose contents were put into a scroll area.
constexpr char ScrolledProperty[] = "vornScrolled";
// The point a window was centred on, while it shows for the first time.
constexpr char CentreProperty[] = "vornCentre";

// What the window manager adds around a top-level window: its real frame
// once it has one, else about a title bar and borders. A document window's
// frame is the window itself.
QMargins frameMargins(const QWidget* window)
{
    if (qobject_cast<const QMdiSubWindow*>(window) || !window->isWindow())
        return {};
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    if (outer != inner && outer.contains(inner))
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    return {8, 2 * QFontMetrics(QApplication::font()).height(), 8, 8};
}

// The area a window opens in: the document area for a document window, else
// the free area of its screen.
QRect area(const QWidget* window)
{
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(window)) {
        const QMdiArea* mdi = sub->mdiArea();
        if (!mdi)
            return {};
        QSize size = mdi->viewport()->size();
        // A main window shown maximised has the size it had before until the
        // window manager has made it so: its area grows by what it will gain.
        const QWidget* main = mdi->window();
        if (const QScreen* screen = main->screen(); screen && main->isMaximized())
            size += (screen->availableGeometry().size().shrunkBy(frameMargins(main)) - main->size())
                        .expandedTo(QSize(0, 0));
        return size.isEmpty() ? QRect() : QRect(QPoint(0, 0), size);
    }
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The room a window may take: its area less its frame.
QSize room(const QWidget* window)
{
    const QRect r = area(window);
    if (r.isEmpty())
        return {};
    return r.size().shrunkBy(frameMargins(window)).expandedTo(QSize(1, 1));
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

// In plain multi-line boxes Tab moves to the next field, as in the
// desktop's own windows; a box whose tab is part of the text (the
// revision-marked ones) keeps it.
void tabMovesOn(QAbstractScrollArea* box)
{
    for (const QWidget* w = box->parentWidget(); w; w = w->parentWidget())
        if (w->inherits("platform::TextReviser"))
            return;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->setTabChangesFocus(true);
    else if (auto* rich = qobject_cast<QTextEdit*>(box))
        rich->setTabChangesFocus(true);
}

void tabMovesOnInWindow(QWidget* window)
{
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>())
        tabMovesOn(box);
    for (QTextEdit* box : window->findChildren<QTextEdit*>())
        tabMovesOn(box);
}

// A row of push buttons (O.K., Cancel ...), with or without spacers between
// them: what stays in view below contents that scroll.
bool buttonsOnly(QLayoutItem* item)
{
    if (QWidget* w = item->widget())
        return qobject_cast<QPushButton*>(w) || qobject_cast<QDialogButtonBox*>(w);
    QLayout* layout = item->layout();
    if (!layout)
        return false;
    bool any = false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* it = layout->itemAt(i);
        if (it->spacerItem() || (it->widget() && it->widget()->isHidden()))
            continue;
        if (!buttonsOnly(it))
            return false;
        any = true;
    }
    return any;
}

// Moves an item taken out of a layout into another one: a widget (whose
// parent becomes that layout's widget), a layout or a spacer.
struct Mover {
    std::function<void(QWidget*, Qt::Alignment)> widget;
    std::function<void(QLayout*)> layout;
    std::function<void(QLayoutItem*)> spacer;
    void operator()(QLayoutItem* item) const
    {
        if (QWidget* w = item->widget()) {
            widget(w, item->alignment());
            delete item;
        } else if (QLayout* l = item->layout()) {
            l->setParent(nullptr);
            layout(l);
        } else {
            spacer(item);
        }
    }
};

Mover boxMover(QBoxLayout* into)
{
    return {[into](QWidget* w, Qt::Alignment a) { into->addWidget(w, 0, a); },
            [into](QLayout* l) { into->addLayout(l); }, [into](QLayoutItem* i) { into->addItem(i); }};
}

// The contents of a vertical or horizontal layout: the trailing row of
// buttons goes to kept, the rest into content.
void moveBox(QBoxLayout* box, QWidget* content, std::vector<QLayoutItem*>& kept)
{
    auto* into = new QBoxLayout(box->direction(), content);
    into->setSpacing(box->spacing());
    std::vector<std::pair<QLayoutItem*, int>> items;
    while (box->count() > 0) {
        items.emplace_back(box->itemAt(0), box->stretch(0));
        box->takeAt(0);
    }
    while (items.size() > 1 && buttonsOnly(items.back().first)) {
        kept.insert(kept.begin(), items.back().first);
        items.pop_back();
    }
    const Mover move = boxMover(into);
    for (const auto& [item, stretch] : items) {
        move(item);
        into->setStretch(into->count() - 1, stretch);
    }
}

// The contents of a grid: its last row goes to kept when it holds only
// buttons, the rest into content at the same places.
void moveGrid(QGridLayout* grid, QWidget* content, std::vector<QLayoutItem*>& kept)
{
    auto* into = new QGridLayout(content);
    into->setHorizontalSpacing(grid->horizontalSpacing());
    into->setVerticalSpacing(grid->verticalSpacing());
    for (int r = 0; r < grid->rowCount(); ++r) {
        into->setRowStretch(r, grid->rowStretch(r));
        into->setRowMinimumHeight(r, grid->rowMinimumHeight(r));
    }
    for (int c = 0; c < grid->columnCount(); ++c) {
        into->setColumnStretch(c, grid->columnStretch(c));
        into->setColumnMinimumWidth(c, grid->columnMinimumWidth(c));
    }
    struct Placed {
        QLayoutItem* item;
        int row, column, rows, columns;
    };
    std::vector<Placed> items;
    int lastRow = -1;
    while (grid->count() > 0) {
        Placed p{grid->itemAt(0), 0, 0, 0, 0};
        grid->getItemPosition(0, &p.row, &p.column, &p.rows, &p.columns);
        grid->takeAt(0);
        items.push_back(p);
        lastRow = std::max(lastRow, p.row);
    }
    const bool keepLast = lastRow > 0 && std::all_of(items.begin(), items.end(), [lastRow](const Placed& p) {
                              return p.row != lastRow || buttonsOnly(p.item);
                          });
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) { return a.column < b.column; });
    for (const Placed& p : items) {
        if (keepLast && p.row == lastRow) {
            kept.push_back(p.item);
            continue;
        }
        const Mover move{
            [&](QWidget* w, Qt::Alignment a) { into->addWidget(w, p.row, p.column, p.rows, p.columns, a); },
            [&](QLayout* l) { into->addLayout(l, p.row, p.column, p.rows, p.columns); },
            [&](QLayoutItem* i) { into->addItem(i, p.row, p.column, p.rows, p.columns); }};
        move(p.item);
    }
}

// Puts the contents of a window into a scroll area that fills it, keeping a
// trailing row of buttons outside, in view. The window's own layout is
// replaced; its widgets stay the window's descendants. False for a window
// without a vertical, horizontal or grid layout: one that places its parts
// itself also sizes them itself.
bool contentsIntoScrollArea(QWidget* form)
{
    QLayout* old = form->layout();
    auto* box = qobject_cast<QBoxLayout*>(old);
    auto* grid = qobject_cast<QGridLayout*>(old);
    if (!box && !grid)
        return false;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("vornScrolledContents"));
    std::vector<QLayoutItem*> kept;
    const QMargins margins = old->contentsMargins();
    const QBoxLayout::Direction direction = box ? box->direction() : QBoxLayout::TopToBottom;
    if (box)
        moveBox(box, content, kept);
    else
        moveGrid(grid, content, kept);
    delete old;
    if (QLayout* inner = content->layout())
        inner->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(form);
    scroll->setObjectName(QStringLiteral("vornScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Tab goes on to the fields, and the area scrolls to the one in focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);

    auto* outer = new QBoxLayout(direction, form);
    outer->setContentsMargins(margins);
    outer->addWidget(scroll, 1);
    if (!kept.empty()) {
        const bool vertical = direction == QBoxLayout::TopToBottom || direction == QBoxLayout::BottomToTop;
        auto* row = new QBoxLayout(vertical ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        outer->addLayout(row);
        const Mover move = boxMover(row);
        for (QLayoutItem* item : kept)
            move(item);
    }
    scroll->show();
    form->setProperty(ScrolledProperty, true);
    return true;
}

// A window whose contents need more than its room: its contents scroll
// inside it and it takes no more than the room. need is what the whole
// window would take. False when the contents cannot be made to scroll.
bool scrollWithin(QWidget* window, QSize need, const QSize& space)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window);
    QWidget* form = sub ? sub->widget() : window;
    if (!form || form->property(ScrolledProperty).toBool())
        return false;
    // The document window's caption and borders.
    const QSize chrome = sub ? (sub->sizeHint() - form->sizeHint()).expandedTo(QSize(0, 0)) : QSize(0, 0);
    if (!contentsIntoScrollArea(form))
        return false;
    if (QLayout* l = form->layout())
        l->setSizeConstraint(QLayout::SetDefaultConstraint);
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The scroll bar that shows on one side takes room on the other.
    const int bar = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form) + 2;
    if (need.height() > space.height())
        need.rwidth() += bar;
    if (need.width() > space.width())
        need.rheight() += bar;
    const QSize size = need.boundedTo(space).expandedTo(chrome + QSize(1, 1));
    const bool fixed = fixedSize(window);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (fixed)
        window->setFixedSize(size);
    else
        window->resize(size);
    return true;
}

// Fits the window to its contents within its room; true when its size
// changed or place asks for it, so that it is to be placed in its area.
bool fit(QWidget* window, bool place)
{
    if (!window || window->isMaximized() || window->isFullScreen() || window->isMinimized())
        return false;
    QSize need = contentsSize(window);
    if (!need.isValid())
        need = window->size();
    need.setWidth(std::max(need.width(), captionWidth(window)));
    // A size the window was given as its least counts as a need too.
    need = need.expandedTo(window->minimumSize());
    const QSize space = room(window);
    const bool larger = space.isValid() && (need.width() > space.width() || need.height() > space.height());
    if (larger && scrollWithin(window, need, space))
        return true;
    QSize size = window->size().expandedTo(need);
    // A window whose contents cannot scroll keeps what they need at least.
    if (space.isValid())
        size = size.boundedTo(space.expandedTo(window->minimumSize()));
    if (size == window->size())
        return place;
    if (fixedSize(window))
        window->setFixedSize(size);
    else
        window->resize(size);
    return true;
}

// The window a top-level window belongs to: its parent's window, or for a
// dialog made without one, the window active when it opens, else the main
// window.
const QWidget* ownerOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        return parent->window();
    if (!qobject_cast<const QDialog*>(window))
        return nullptr;
    if (const QWidget* active = QApplication::activeWindow(); active && active != window)
        return active;
    const QMdiArea* documents = DocumentArea();
    return documents ? documents->window() : nullptr;
}

// A top-level window's geometry with its frame centred on a point, if
// given, and moved wholly into the area, its caption first.
QRect placedIn(const QWidget* window, const QRect& available, std::optional<QPoint> centre)
{
    const QMargins m = frameMargins(window);
    QRect frame = window->geometry().marginsAdded(m);
    if (centre)
        frame.moveCenter(*centre);
    return WithinArea(frame, available).marginsRemoved(m);
}

// Moves a window so that it lies wholly in its area, its caption first. A
// window the program has placed keeps its place; a dialog opens centred on
// the window it belongs to, or on the screen when it belongs to none or asks
// for it; another top-level window opens over the window it belongs to, and
// without one is left to the window manager.
void placeWithinArea(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
        KeepWithinArea(sub);
        return;
    }
    const QRect available = area(window);
    if (available.isEmpty())
        return;
    std::optional<QPoint> centre;
    if (!window->testAttribute(Qt::WA_Moved)) {
        const QWidget* owner = ownerOf(window);
        const bool hasOwner = owner && owner->isVisible() && !owner->isMinimized();
        if (qobject_cast<QDialog*>(window))
            centre = hasOwner && !CentredOnScreen(window) ? owner->frameGeometry().center() : available.center();
        else if (hasOwner)
            centre = owner->frameGeometry().center();
        else
            return;
        // A window that sets its own size while it shows (a message box
        // does) stays centred there.
        window->setProperty(CentreProperty, *centre);
        QTimer::singleShot(0, window, [window] { window->setProperty(CentreProperty, QVariant()); });
    }
    const QRect inner = placedIn(window, available, centre);
    if (inner.topLeft() != window->geometry().topLeft() || !window->testAttribute(Qt::WA_Moved))
        window->setGeometry(inner);
}

// A window resized while it shows, about the centre it was given.
void keepCentred(QWidget* window)
{
    const QVariant centre = window->property(CentreProperty);
    const QRect available = area(window);
    if (!centre.isValid() || available.isEmpty())
        return;
    const QPoint to = placedIn(window, available, centre.toPoint()).topLeft();
    if (to != window->geometry().topLeft())
        window->move(to);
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
        if (type != QEvent::Show && type != QEvent::WindowTitleChange && type != QEvent::Polish
            && type != QEvent::Resize)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::Resize) {
            if (w->isWindow())
                keepCentred(w);
            return false;
        }
        // A box shown after its window (on a page built when first opened)
        // follows the same habit.
        if (type == QEvent::Polish && (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))) {
            tabMovesOn(static_cast<QAbstractScrollArea*>(w));
            return false;
        }
        // A list widens the columns that cut what they show once it is laid
        // out in its window.
        if (auto* list = qobject_cast<QTreeView*>(w); list && type == QEvent::Show && !w->isWindow()) {
            QTimer::singleShot(0, list, [list] { FitColumnsToContents(list); });
            return false;
        }
        const bool sub = qobject_cast<QMdiSubWindow*>(w) != nullptr;
        if (!sub && (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            return false;
        if (type == QEvent::Polish) {
            dialogButtons(w);
        } else if (type == QEvent::Show && !w->property(FittedProperty).toBool()) {
            w->setProperty(FittedProperty, true);
            dialogButtons(w);
            tabMovesOnInWindow(w);
            FitToContents(w);
        } else if (type == QEvent::WindowTitleChange && w->isVisible()) {
            if (fit(w, false))
                placeWithinArea(w);
        }
        return false;
    }
};

} // namespace

void FitToContents(QWidget* window)
{
    if (fit(window, true))
        placeWithinArea(window);
}

QSize LeastUsableSize(const QWidget* form)
{
    QSize least = form->minimumSizeHint().expandedTo(form->minimumSize());
    QPoint nearest(form->width(), form->height());
    QPoint farthest(0, 0);
    for (const QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        const QWidget* parent = b->parentWidget();
        // A tab bar places its own scroll buttons at its far end.
        if (!b->isVisibleTo(form) || (parent->layout() && parent->layout()->indexOf(b) >= 0)
            || qobject_cast<const QTabBar*>(parent))
            continue;
        const QRect at(b->mapTo(form, QPoint(0, 0)), b->size());
        nearest = QPoint(std::min(nearest.x(), at.left()), std::min(nearest.y(), at.top()));
        farthest = QPoint(std::max(farthest.x(), at.right() + 1), std::max(farthest.y(), at.bottom() + 1));
    }
    if (farthest.x() > 0)
        least = least.expandedTo(QSize(farthest.x() + std::max(0, nearest.x()), farthest.y() + std::max(0, nearest.y())));
    return least;
}

int ListWidthNeeded(const QTreeView* list)
{
    return list->header()->length() + 2 * list->frameWidth()
           + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
}

void FitColumnsToContents(QTreeView* list)
{
    QHeaderView* header = list->header();
    const QAbstractItemView* view = list; // where the column's size hint is public
    const int count = header->count();
    std::vector<int> need(std::size_t(count), 0);
    int free = list->viewport()->width() - header->length();
    for (int i = 0; i < count; ++i) {
        if (header->isSectionHidden(i))
            continue;
        need[std::size_t(i)] = std::max(header->sectionSizeHint(i), view->sizeHintForColumn(i));
        // A column wider than it needs lends what it has over.
        free += std::max(0, header->sectionSize(i) - need[std::size_t(i)]);
    }
    // The columns that cut what they show grow, left first, while the list
    // has room; the room comes from its free end, then from wide columns.
    std::vector<int> grow(std::size_t(count), 0);
    for (int i = 0; i < count && free > 0; ++i) {
        const int missing = need[std::size_t(i)] - header->sectionSize(i);
        if (header->isSectionHidden(i) || missing <= 0)
            continue;
        grow[std::size_t(i)] = std::min(missing, free);
        free -= grow[std::size_t(i)];
    }
    int owed = 0;
    for (int i = 0; i < count; ++i)
        owed += grow[std::size_t(i)];
    // What the free end cannot give is taken from the columns wider than they need.
    owed -= std::max(0, list->viewport()->width() - header->length());
    for (int i = 0; i < count && owed > 0; ++i) {
        const int spare = header->sectionSize(i) - need[std::size_t(i)];
        if (header->isSectionHidden(i) || spare <= 0)
            continue;
        const int take = std::min(spare, owed);
        header->resizeSection(i, header->sectionSize(i) - take);
        owed -= take;
    }
    for (int i = 0; i < count; ++i)
        if (grow[std::size_t(i)] > 0)
            header->resizeSection(i, header->sectionSize(i) + grow[std::size_t(i)]);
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
