#include "core/helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>

namespace vrn_main {

namespace {
// Lets pending events run, so that windows stay painted during long loops:
// at most every few hundredths of a second, which the eye cannot tell from
// every call, while a loop over thousands of rows no longer pumps per row.
void pumpEvents()
{
    static QElapsedTimer last;
    if (!QCoreApplication::instance() || (last.isValid() && last.elapsed() < 25))
        return;
    QCoreApplication::processEvents();
    last.start();
}
} // namespace

qint32 ProgressPercent(qint32 current, qint32 total)
{
    if (total == 0)
        return 0;
    if (current > total)
        return 100;
    // Halves go to the even neighbour: 1 of 8 gives 12, 3 of 8 gives 38.
    return static_cast<qint32>(std::nearbyint(double(current) / double(total) * 100.0));
}

void UpdateStatus(const QString& text, qint32 current, qint32 total, bool busy,
                  bool progressWindow, const QString& title, qint32 overall)
{
    if (StatusView* v = CurrentStatusView()) {
        const qint32 p = ProgressPercent(current, total);
        v->SetBusy(busy);
        if (!progressWindow)
            v->ShowStatus(text, p);
        else if (title.isEmpty())
            v->HideProgressWindow();
        else
            v->ShowProgressWindow(title, text, overall, p);
    }
    pumpEvents();
}

void SetProgressCaption(const QString& text)
{
    if (StatusView* v = CurrentStatusView())
        v->SetProgressCaption(text);
}

void SetProgressValue(qint32 value)
{
    if (StatusView* v = CurrentStatusView())
        v->SetProgressValue(value);
}

} // namespace vrn_main
