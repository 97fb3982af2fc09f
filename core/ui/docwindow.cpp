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
    frame->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        // A window larger than the area, or placed for a larger main window,
        // keeps its caption and left edge within reach.
        const QPoint p = sub->pos();
        if (p.x() < 0 || p.y() < 0)
            sub->move(std::max(0, p.x()), std::max(0, p.y()));
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    frame->raise();
    frame->activateWindow();
}

void UnloadDocumentWindow(QWidget* form)
{
    DocumentFrame(form)->close();
}

} // namespace vrn_main
