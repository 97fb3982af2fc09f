// The Window menu's arrangements with the document windows the program's own
// commands open, on the screens users have: every window ends inside the
// area, a window of fixed size at its size and whole in sight wherever the
// windows fit the area together, and a resizable one at least at the size
// it is of use at.
#include "everyright.h"
#include "app/ui/frmMain.h"
#include "app/ui/wiring.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/ui/docwindow.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegion>
#include <QScreen>
#include <QTest>

using namespace vrn_main;

namespace {

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The arrangements of the Window menu.
const QStringList& arrangements()
{
    static const QStringList items{QStringLiteral("mnuWindowTileHorizontal"), QStringLiteral("mnuWindowTileVertical"),
                                   QStringLiteral("mnuWindowCascade")};
    return items;
}

// Whether boxes of these sizes fit the area in rows, the tallest first, each
// row as full as it goes (or in columns, the widest first).
bool fitInLines(QList<QSize> sizes, const QSize& area)
{
    for (const bool columns : {false, true}) {
        const auto along = [columns](const QSize& s) { return columns ? s.height() : s.width(); };
        const auto across = [columns](const QSize& s) { return columns ? s.width() : s.height(); };
        std::stable_sort(sizes.begin(), sizes.end(), [&](const QSize& a, const QSize& b) { return across(a) > across(b); });
        int used = 0;
        int line = 0;
        int filled = 0;
        bool fits = true;
        for (const QSize& s : sizes) {
            if (filled > 0 && filled + along(s) > along(area)) {
                used += line;
                line = 0;
                filled = 0;
            }
            filled += along(s);
            line = std::max(line, across(s));
            fits = fits && along(s) <= along(area) && used + line <= across(area);
        }
        if (fits)
            return true;
    }
    return false;
}

} // namespace

class TestTile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyWindowPlaced_data();
    void everyWindowPlaced();

private:
    std::unique_ptr<EveryRightSite> site_;
};

void TestTile::initTestCase()
{
    testsupport::IsolateEnvironment();
    testsupport::DeclineDateFormatQuestion();
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    InstallUiServices();
    SetProgramEnd([](int) {});
}

void TestTile::init()
{
    site_ = std::make_unique<EveryRightSite>(QStringLiteral("[FC Cols] = 10, [FC Rows] = 80"));
}

void TestTile::cleanup()
{
    site_.reset();
}

void TestTile::everyWindowPlaced_data()
{
    QTest::addColumn<QSize>("main");
    QTest::addColumn<QString>("mix");
    for (const QSize& main : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)})
        for (const char* mix : {"all", "resizable", "fixed", "every other"})
            QTest::addRow("%dx%d, %s", main.width(), main.height(), mix) << main << QString::fromLatin1(mix);
}

// The document windows that the commands of the main window's menus open
// (each dialog on the way is cancelled), in a main window of each size, all
// of them or some: after each arrangement of the Window menu every window
// lies inside the area, unmaximised, with part of its caption in sight; a
// fixed one keeps its size, and shows whole where the windows fit the area
// in lines; a resizable one has at least a quarter of the area each way and
// every button of its own in sight.
void TestTile::everyWindowPlaced()
{
    QFETCH(QSize, main);
    QFETCH(QString, mix);
    auto* w = new frmMain();
    const QRect screen = w->screen()->availableGeometry();
    if (screen.width() < main.width() || screen.height() < main.height())
        QSKIP("the screen is smaller than this main window");
    w->showNormal();
    w->setGeometry(QRect(screen.topLeft(), main));
    QVERIFY(QTest::qWaitForWindowExposed(w, testmain::HangMs));
    // The Window menu's own commands are what is tested.
    EveryRightSite::RunEveryCommand({}, [](const QString& name) { return name.startsWith(QLatin1String("mnuWindow")); });

    QList<QMdiSubWindow*> windows;
    int resizable = 0;
    int opened = 0;
    for (QMdiSubWindow* f : w->mdiArea()->subWindowList()) {
        if (!f->isVisible())
            continue;
        const bool fixed = HasFixedSize(f);
        const bool in = mix == QLatin1String("all") || (mix == QLatin1String("fixed") && fixed)
                        || (mix == QLatin1String("resizable") && !fixed)
                        || (mix == QLatin1String("every other") && opened % 2 == 0);
        ++opened;
        if (!in) {
            f->hide();
            continue;
        }
        windows << f;
        resizable += fixed ? 0 : 1;
    }
    // The program's own windows: the quality tree, the log, the audit
    // schedule and the browser among the resizable ones.
    QVERIFY2(windows.size() >= (mix == QLatin1String("all") ? 6 : 2), qPrintable(QString::number(windows.size())));
    if (mix == QLatin1String("all"))
        QVERIFY(resizable >= 2);

    QMdiArea* mdi = w->mdiArea();
    const QRect area = mdi->viewport()->rect();
    QList<QSize> sizes;
    QList<QSize> needs;
    for (QMdiSubWindow* f : windows) {
        sizes << f->size();
        needs << (HasFixedSize(f) ? f->size() : (area.size() / 4).expandedTo(f->minimumSizeHint()).boundedTo(area.size()));
    }
    const bool allFit = fitInLines(needs, area.size());
    for (const QString& arrangement : arrangements()) {
        // One of them moved partly out of the area, as a user leaves it.
        windows.front()->move(area.bottomRight() - QPoint(40, 40));
        w->menuAction(arrangement)->trigger();
        QCoreApplication::processEvents();
        const QList<QMdiSubWindow*> order = mdi->subWindowList(QMdiArea::StackingOrder);
        int whole = 0;
        for (int i = 0; i < windows.size(); ++i) {
            QMdiSubWindow* f = windows[i];
            const QRect g = f->geometry();
            const QString what = arrangement + QLatin1Char(' ') + f->widget()->objectName() + QLatin1Char(' ') + text(g)
                                 + QStringLiteral(" in ") + text(area);
            QVERIFY2(area.contains(g), qPrintable(what));
            QRegion shown(g);
            for (qsizetype above = order.indexOf(f) + 1; above < order.size(); ++above)
                if (order[above]->isVisible())
                    shown -= order[above]->geometry();
            QVERIFY2(!(shown & QRect(g.topLeft(), QSize(g.width(), f->widget()->geometry().top()))).isEmpty(),
                     qPrintable(what + QStringLiteral(": caption covered")));
            whole += shown == QRegion(g) ? 1 : 0;
            if (HasFixedSize(f)) {
                QCOMPARE(g.size(), sizes[i]);
                if (allFit && arrangement != QLatin1String("mnuWindowCascade"))
                    QVERIFY2(shown == QRegion(g), qPrintable(what + QStringLiteral(": covered, though all fit")));
                continue;
            }
            QVERIFY2(g.width() >= area.width() / 4 && g.height() >= area.height() / 4, qPrintable(what));
            // Its buttons whole in the window.
            const QRect inside = f->contentsRect();
            for (QAbstractButton* b : f->widget()->findChildren<QAbstractButton*>()) {
                if (!b->isVisibleTo(f->widget()))
                    continue;
                const QRect at(b->mapTo(f, QPoint(0, 0)), b->size());
                QVERIFY2(inside.contains(at), qPrintable(what + QStringLiteral(": button ") + b->objectName()
                                                         + QLatin1Char(' ') + text(at) + QStringLiteral(" cut")));
            }
        }
        qInfo("%s: %d of %d windows whole in sight%s", qPrintable(arrangement), whole, int(windows.size()),
              allFit ? " (all fit)" : "");
    }
}

QTEST_MAIN(TestTile)
#include "tst_tile.moc"
