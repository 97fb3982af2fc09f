/*
 * Builds the progress window and keeps the single shared instance that the three free functions
 * work on. LoadUpdateForm creates it hidden on first need and returns that same window until it is
 * unloaded, UpdateForm only looks it up, and UnloadUpdateForm deletes it. The constructor and
 * destructor keep UpdateFormLoaded in step with the window's life.
 */
#include "app/ui/frmUpdate.h"

#include "core/helpers.h"
#include "core/ui/placement.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace vrn_main {

bool UpdateFormLoaded = false;

namespace {
// QPointer turns null by itself when the window is destroyed, so UnloadUpdateForm need not reset
// it and the next load builds a new window.
QPointer<frmUpdate>& current()
{
    static QPointer<frmUpdate> w;
    return w;
}

// Takes left and top in twips. At 96 pixels an inch, 6000 by 120 twips comes to 400 by 8 pixels.
QProgressBar* thinBar(QWidget* parent, const char* name, int left, int top)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(TwipsToPixels(bar, left), TwipsToPixels(bar, top), TwipsToPixels(bar, 6000),
                     TwipsToPixels(bar, 120));
    return bar;
}
} // namespace

frmUpdate::frmUpdate(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    if (Startup.DebugMode)
        WriteDebugLog(QStringLiteral("frmUpdate"), QStringLiteral("Loaded"));
    UpdateFormLoaded = true;
    setObjectName(QStringLiteral("frmUpdate"));
    vrn_main::CentreOnScreen(this);
    setModal(false);
    setFixedSize(TwipsToPixels(this, 6420), TwipsToPixels(this, 1905));
    // The selectors match the object name set above; under another name the gradient and the white
    // label text would be lost.
    setStyleSheet(QStringLiteral(
        "#frmUpdate { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1d3f72, "
        "stop:1 #3b6fb6); } #frmUpdate > QLabel { color: white; background: transparent; }"));

    Label1 = new QLabel(QStringLiteral("VORN UPDATING..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont heading(QStringLiteral("Arial"));
    heading.setPointSize(12);
    Label1->setFont(heading);
    Label1->setGeometry(TwipsToPixels(this, 210), TwipsToPixels(this, 195), TwipsToPixels(this, 4290), TwipsToPixels(this, 300));

    Label2 = new QLabel(QStringLiteral("Please Wait"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(TwipsToPixels(this, 210), TwipsToPixels(this, 510), TwipsToPixels(this, 6000), TwipsToPixels(this, 210));

    ProgressBar2 = thinBar(this, "ProgressBar2", 255, 1440);
    ProgressBar1 = thinBar(this, "ProgressBar1", 255, 1635);
}

frmUpdate::~frmUpdate()
{
    if (Startup.DebugMode)
        WriteDebugLog(QStringLiteral("frmUpdate"), QStringLiteral("UnLoaded"));
    UpdateFormLoaded = false;
}

frmUpdate* LoadUpdateForm()
{
    if (!current())
        current() = new frmUpdate();
    return current();
}

frmUpdate* UpdateForm() { return current(); }

void UnloadUpdateForm()
{
    if (current())
        delete current().data();
}

} // namespace vrn_main
