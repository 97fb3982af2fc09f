#include "app/ui/contexthelp.h"

#include "app/help.h"
#include "app/ui/frmMain.h"
#include "publish/page.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace vrn_main {

QString ContextHelpAddressFor(QWidget* activeWindow, QWidget* focusWidget)
{
    QWidget* window = activeWindow;
    if (auto* main = qobject_cast<frmMain*>(activeWindow)) {
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        window = sub && sub->widget() ? sub->widget() : main;
    }
    // Only a control of the active window counts.
    QWidget* control = focusWidget;
    if (window && control && control != window && !window->isAncestorOf(control))
        control = nullptr;
    return ContextHelpAddress(window, control);
}

void ShowContextHelp()
{
    // An open modal dialog is the window the user works in, even before the
    // window system has reported it active; its own last focus is the control.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        publish::ShowInBrowser(ContextHelpAddressFor(modal, modal->focusWidget()));
        return;
    }
    publish::ShowInBrowser(ContextHelpAddressFor(QApplication::activeWindow(),
                                                 QApplication::focusWidget()));
}

void ShowHelpIndex() { publish::ShowInBrowser(HelpIndexAddress()); }

} // namespace vrn_main
