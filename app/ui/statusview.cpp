/*
 * Carries status calls to two places: the main window's pointer, bar and status panel, and the
 * separate progress window. Calls for the main window do nothing while it does not exist, whereas
 * calls that write to the progress window load it first.
 */
#include "app/ui/statusview.h"

#include "app/ui/frmMain.h"
#include "app/ui/frmUpdate.h"

#include <QLabel>
#include <QProgressBar>

namespace vrn_main {

namespace {
// Each control is written only when its value changes, so that a loop that
// repeats its status costs nothing on screen.
void setText(QLabel* label, const QString& text)
{
    if (label && label->text() != text)
        label->setText(text);
}

void setBar(QProgressBar* bar, qint32 value)
{
    // A value outside the bar's range is dropped and the old one stays: on a 0 to 100 bar, -1
    // changes nothing.
    if (bar && value >= bar->minimum() && value <= bar->maximum() && bar->value() != value)
        bar->setValue(value);
}
} // namespace

void QtStatusView::SetBusy(bool busy)
{
    frmMain* w = frmMain::instance();
    if (!w)
        return;
    // The attribute tells a pointer set on this window from an inherited one. Busy calls are not
    // counted, so one SetBusy(false) ends several SetBusy(true).
    const bool hourglass = w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::WaitCursor;
    if (busy && !hourglass)
        w->setCursor(Qt::WaitCursor);
    else if (!busy && w->testAttribute(Qt::WA_SetCursor))
        w->unsetCursor();
}

void QtStatusView::ShowStatus(const QString& text, qint32 percent)
{
    frmMain* w = frmMain::instance();
    if (!w)
        return;
    setBar(w->ProgressBar1, percent);
    setText(w->statusPanel(), text);
}

void QtStatusView::ShowProgressWindow(const QString& title, const QString& text, qint32 overall,
                                      qint32 percent)
{
    frmUpdate* u = LoadUpdateForm();
    setText(u->Label1, title);
    setText(u->Label2, text);
    setBar(u->ProgressBar1, overall);
    setBar(u->ProgressBar2, percent);
    if (!u->isVisible())
        u->show();
}

void QtStatusView::HideProgressWindow() { UnloadUpdateForm(); }

// A window loaded here stays hidden until ShowProgressWindow shows it.
void QtStatusView::SetProgressCaption(const QString& text) { setText(LoadUpdateForm()->Label2, text); }

void QtStatusView::SetProgressValue(qint32 value) { setBar(LoadUpdateForm()->ProgressBar1, value); }

void InstallQtStatusView()
{
    // Static because its address is handed on and must outlive this call.
    static QtStatusView view;
    InstallStatusView(&view);
}

} // namespace vrn_main
