#include "core/ui/docwindow.h"

#include <QApplication>
#include <algorithm>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace vrn_main {

QMdiArea* DocumentArea()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->objectName() == QLatin1String("frmMain"))
            return qobject_cast<QMdiArea*>(main->centralWidget());
    return nullptr;
}

QWidget* DocumentFrame(QWidget* form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

bool HasFixedSize(const QWidget* frame)
{
    return frame->minimumSize() == frame->maximumSize();
}

void KeepWithinArea(QMdiSubWindow* sub)
{
    QMdiArea* area = sub->mdiArea();
    if (!area || !area->isVisible() || sub->isMaximized() || sub->isMinimized())
        return;
    const QRect room = area->viewport()->rect();
    if (room.isEmpty())
        return;
    QRect g = sub->geometry();
    // Right and bottom edges first, so that a window larger than the area
    // still shows its caption and left edge.
    g.moveLeft(std::max(0, std::min(g.left(), room.width() - g.width())));
    g.moveTop(std::max(0, std::min(g.top(), room.height() - g.height())));
    if (g != sub->geometry())
        sub->setGeometry(g);
}

void PlaceDocumentWindow(QWidget* form)
{
    const Qt::WindowFlags fixed = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                  | Qt::MSWindowsFixedSizeDialogHint;
    if (form->layout())
        form->layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (QMdiArea* area = DocumentArea()) {
        QMdiSubWindow* sub = area->addSubWindow(form, Qt::SubWindow | fixed);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->adjustSize();
        sub->setFixedSize(sub->sizeHint());
        // A window of fixed size is never shown maximised: the area would
        // draw it in its corner without its caption. When it becomes active
        // over maximised windows, it leaves them in the normal state too.
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                         [sub](Qt::WindowStates, Qt::WindowStates now) {
                             if (now.testFlag(Qt::WindowMaximized))
                                 sub->showNormal();
                         });
    } else {
        form->setWindowFlags(Qt::Window | fixed);
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
}

void PlaceResizableDocumentWindow(QWidget* form)
{
    if (QMdiArea* area = DocumentArea()) {
        QMdiSubWindow* sub = area->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        form->setWindowFlags(Qt::Window);
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
}

void ShowDocumentWindow(QWidget* form)
{
    QWidget* frame = DocumentFrame(form);
    auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    if (sub && HasFixedSize(sub)) {
        // Over maximised windows the area leaves the maximised state, so
        // that a window of fixed size shows whole, with its caption.
        for (QMdiSubWindow* other : sub->mdiArea()->subWindowList())
            if (other != sub && other->isMaximized())
                other->showNormal();
    }
    frame->show();
    if (sub) {
        sub->mdiArea()->setActiveSubWindow(sub);
        KeepWithinArea(sub);
    }
    frame->raise();
    frame->activateWindow();
}

void UnloadDocumentWindow(QWidget* form)
{
    DocumentFrame(form)->close();
}

} // namespace vrn_main
