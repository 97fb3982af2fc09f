// Dialogs open where their user looks for them: centred on the window they
// belong to (or on the screen, for those that open there), and wholly on the
// screen. At any font the Options dialog shows the value of every box without
// scrolling. The tests run again on larger screens at larger fonts.
#include "everyright.h"
#include "app/startup.h"
#include "app/ui/frmLogin.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmOptions.h"
#include "app/ui/wiring.h"
#include "app/ui/wizStartup.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/ui/placement.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

using namespace vrn_main;

namespace {

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where a dialog that showed stood, and the window it belongs to.
struct Opened {
    QString name;
    QRect frame;
    QRect owner; // empty when it belongs to none
    bool centredOnScreen = false;
};

Opened seen(const QWidget* dialog)
{
    Opened o{dialog->objectName(), dialog->frameGeometry(), {}, CentredOnScreen(dialog)};
    // A dialog made without a parent belongs to the main window it opens over.
    if (const QWidget* parent = dialog->parentWidget())
        o.owner = parent->window()->frameGeometry();
    else if (frmMain::instance() && frmMain::instance()->isVisible())
        o.owner = frmMain::instance()->frameGeometry();
    return o;
}

// What is wrong with where the dialog stands: it must lie wholly on the
// screen, centred on its owner or on the screen as far as the screen lets it.
// The window manager's frame is not known before the first show, so the
// centre may be off by about a caption's height.
QString misplaced(const Opened& o, const QRect& screen)
{
    if (!screen.contains(o.frame))
        return o.name + QStringLiteral(" at ") + text(o.frame) + QStringLiteral(" off the screen ") + text(screen);
    const QPoint centre = o.centredOnScreen || o.owner.isEmpty() ? screen.center() : o.owner.center();
    QRect ideal = o.frame;
    ideal.moveCenter(centre);
    const QRect expected = WithinArea(ideal, screen);
    const int slack = 2 * QFontMetrics(QApplication::font()).height();
    const QPoint off = o.frame.topLeft() - expected.topLeft();
    if (std::abs(off.x()) > slack || std::abs(off.y()) > slack)
        return o.name + QStringLiteral(" at ") + text(o.frame) + QStringLiteral(", not centred like ")
               + text(expected) + (o.centredOnScreen || o.owner.isEmpty() ? QStringLiteral(" on the screen")
                                                                         : QStringLiteral(" on its owner"));
    return {};
}

// The part of a rectangle of w (in w's coordinates) that shows in its window
// without scrolling: clipped by every widget up to the window and the screen.
QRect inSight(const QWidget* w, QRect r)
{
    const QWidget* p = w;
    r &= w->rect();
    while (!p->isWindow()) {
        r = r.translated(p->pos()) & p->parentWidget()->rect();
        p = p->parentWidget();
    }
    const QRect screen = p->screen()->availableGeometry();
    r = QRect(p->mapToGlobal(r.topLeft()), r.size()) & screen;
    return QRect(w->mapFromGlobal(r.topLeft()), r.size());
}

// Where the box draws its text: from the caret's place before the first
// character to its place after the last.
QRect textRect(QLineEdit* box)
{
    box->home(false);
    const QRect first = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    box->end(false);
    const QRect last = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return QRect(QPoint(first.center().x(), first.top()), QPoint(last.center().x(), last.bottom()));
}

} // namespace

class TestDialogPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void beforeTheMainWindow_data();
    void beforeTheMainWindow();
    void fromTheMenus();
    void optionsValuesInSight();

private:
    std::unique_ptr<EveryRightSite> site_;
};

void TestDialogPlacement::initTestCase()
{
    testsupport::IsolateEnvironment();
    testsupport::DeclineDateFormatQuestion();
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    InstallUiServices();
    SetProgramEnd([](int) {});
}

void TestDialogPlacement::init()
{
    site_ = std::make_unique<EveryRightSite>(
        QStringLiteral("[Contact] = 'Quality manager', [Telephone Number] = '+44 1632 960123', "
                       "[Email Address] = 'quality@example.com', [FC Cols] = 10, [FC Rows] = 80, "
                       "[Default Audit Frequency] = 12, [Default Action Completion] = 14, [Default Revision] = 1"));
}

void TestDialogPlacement::cleanup()
{
    site_.reset();
}

void TestDialogPlacement::beforeTheMainWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("login") << "frmLogin";
    QTest::newRow("first-run wizard") << "wizStartup";
}

// The windows of the start, before any other window is open: on the screen.
void TestDialogPlacement::beforeTheMainWindow()
{
    QFETCH(QString, name);
    std::unique_ptr<QDialog> dialog;
    if (name == QLatin1String("frmLogin"))
        dialog = std::make_unique<frmLogin>();
    else
        dialog = std::make_unique<wizStartup>();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), testmain::HangMs));
    const QString wrong = misplaced(seen(dialog.get()), dialog->screen()->availableGeometry());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Every dialog that a command of the main window's menus opens, with the
// main window in the screen's top-left three quarters: centred on it, or on
// the screen for those that open there, and wholly on the screen.
void TestDialogPlacement::fromTheMenus()
{
    auto* main = new frmMain();
    const QRect screen = main->screen()->availableGeometry();
    main->showNormal();
    main->setGeometry(QRect(screen.topLeft() + QPoint(0, 40), screen.size() * 3 / 4));
    QVERIFY(QTest::qWaitForWindowActive(main, testmain::HangMs));

    QList<Opened> opened;
    const QStringList commands = EveryRightSite::RunEveryCommand([&](QDialog* dialog) { opened << seen(dialog); });

    QStringList names;
    QStringList wrong;
    for (const Opened& o : opened) {
        names << o.name;
        if (const QString w = misplaced(o, screen); !w.isEmpty())
            wrong << w;
    }
    // The dialogs users meet first are among them.
    for (const char* dialog : {"frmOptions", "frmAbout", "frmGetProc", "frmMatchList", "wizQMeet", "Password", "frmPublish"})
        QVERIFY2(names.contains(QLatin1String(dialog)), qPrintable(QLatin1String(dialog) + QStringLiteral(" not opened by ")
                                                                   + commands.join(QLatin1Char(' '))));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Every box of the Options dialog shows its value whole without scrolling,
// each tab in turn, and no box is stretched past the window's edge.
void TestDialogPlacement::optionsValuesInSight()
{
    frmOptions dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, testmain::HangMs));
    const QRect screen = dialog.screen()->availableGeometry();
    QVERIFY2(screen.contains(dialog.frameGeometry()), qPrintable(text(dialog.frameGeometry())));
    QStringList cut;
    int looked = 0;
    for (int i = 0; i < dialog.SSTab1->count(); ++i) {
        dialog.SSTab1->setCurrentIndex(i);
        QCoreApplication::processEvents();
        for (QLineEdit* box : dialog.SSTab1->currentWidget()->findChildren<QLineEdit*>()) {
            if (!box->isVisibleTo(&dialog) || box->text().isEmpty() || box->echoMode() != QLineEdit::Normal)
                continue;
            ++looked;
            // The text, and the box itself: no box reaches past the window's edge.
            const QRect drawn = textRect(box);
            if (inSight(box, drawn) != drawn || inSight(box, box->rect()) != box->rect())
                cut << QStringLiteral("%1 \"%2\" (tab %3): text at %4 of box %5, in sight %6")
                           .arg(box->objectName(), box->text(), dialog.SSTab1->tabText(i), text(drawn),
                                text(box->rect()), text(inSight(box, box->rect())));
        }
    }
    // The five number boxes and the company's boxes at least.
    QVERIFY2(looked >= 8, qPrintable(QString::number(looked)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestDialogPlacement)
#include "tst_dialogplacement.moc"
