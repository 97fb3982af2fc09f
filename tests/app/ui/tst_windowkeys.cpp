// The main window as a desktop user works it: the menu's shortcuts win over
// the focused box, F1 works in a modal dialog, and a window of fixed size
// opened over maximised ones shows whole with its caption.
#include "app/ui/contexthelp.h"
#include "app/ui/frmMain.h"
#include "app/ui/wiring.h"
#include "core/registry.h"
#include "core/ui/docwindow.h"
#include "quality/ui/frmPurposeItem.h"
#include "core/services.h"
#include "ui/modal.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegion>
#include <QTest>
#include <QVBoxLayout>

using namespace vrn_main;

namespace {

std::map<QString, int> runs;
void countCommand(const QString& item)
{
    Features().SetCommand(item, [item] { ++runs[item]; });
}

// A text box that erases its line with Ctrl+U, as boxes do on the X11
// desktops: it claims the key before any shortcut sees it.
class LineEraser : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride && erases(static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (erases(e))
            clear();
        else
            QLineEdit::keyPressEvent(e);
    }

private:
    static bool erases(const QKeyEvent* e)
    {
        return e->key() == Qt::Key_U && e->modifiers() == Qt::ControlModifier;
    }
};

// A document window of fixed size with a text box, a list box, a text area
// and a box that erases with Ctrl+U.
QWidget* fixedWindow(QMdiArea* area, const QString& title)
{
    auto* form = new QWidget;
    form->setObjectName(title);
    form->setWindowTitle(title);
    auto* layout = new QVBoxLayout(form);
    auto* line = new QLineEdit(QStringLiteral("Purchasing"), form);
    auto* combo = new QComboBox(form);
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("http://example.com/"));
    auto* text = new QPlainTextEdit(QStringLiteral("Details"), form);
    layout->addWidget(line);
    layout->addWidget(combo);
    layout->addWidget(text);
    layout->addWidget(new LineEraser(QStringLiteral("Sales"), form));
    form->setMinimumSize(300, 200);
    PlaceDocumentWindow(form);
    Q_UNUSED(area);
    return form;
}

QString boxText(QWidget* w)
{
    if (auto* l = qobject_cast<QLineEdit*>(w))
        return l->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return static_cast<QPlainTextEdit*>(w)->toPlainText();
}

} // namespace

class TestWindowKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void shortcutWinsOverTheBox_data();
    void shortcutWinsOverTheBox();
    void f1InModalDialog();
    void fixedWindowOverMaximised();
    void tileSharesTheFreeRoom_data();
    void tileSharesTheFreeRoom();
    void tileCrowded_data();
    void tileCrowded();
};

void TestWindowKeys::initTestCase()
{
    testsupport::IsolateEnvironment();
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    InstallUiServices();
}

void TestWindowKeys::cleanup()
{
    delete frmMain::instance();
    runs.clear();
    InstallBrowser({});
    Features().Clear();
}

void TestWindowKeys::shortcutWinsOverTheBox_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("enabled");
    const QKeySequence ctrlU(Qt::CTRL | Qt::Key_U);
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    QTest::newRow("Ctrl+U in a text box") << 0 << ctrlU << "mnu_audit" << true;
    QTest::newRow("Ctrl+U in an address box") << 1 << ctrlU << "mnu_audit" << true;
    QTest::newRow("Ctrl+U in a text area") << 2 << ctrlU << "mnu_audit" << true;
    QTest::newRow("Ctrl+U in a box that erases with it") << 3 << ctrlU << "mnu_audit" << true;
    QTest::newRow("Ctrl+U refused by the rights") << 3 << ctrlU << "mnu_audit" << false;
    QTest::newRow("Ctrl+W in a text box") << 0 << ctrlW << "mnu_qpviewweb" << true;
    QTest::newRow("Ctrl+W in a text area") << 2 << ctrlW << "mnu_qpviewweb" << true;
    QTest::newRow("Ctrl+Q in a text box") << 0 << QKeySequence(Qt::CTRL | Qt::Key_Q)
                                         << "mnuDatafrmQualityProcedures" << true;
}

// With a document window active and the focus in one of its boxes, the key
// runs the menu's command and leaves the box as it was; an item the rights
// disable does nothing at all.
void TestWindowKeys::shortcutWinsOverTheBox()
{
    QFETCH(int, box);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, item);
    QFETCH(bool, enabled);
    countCommand(item);
    auto* main = new frmMain();
    main->menuAction(item)->setEnabled(enabled);
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main, testmain::HangMs));
    QWidget* form = fixedWindow(main->mdiArea(), QStringLiteral("Process"));
    ShowDocumentWindow(form);
    QWidget* boxes[] = {form->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly),
                        form->findChild<QComboBox*>(), form->findChild<QPlainTextEdit*>(),
                        form->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).last()};
    QWidget* target = boxes[box];
    QWidget* focus = target;
    focus->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focus);
    if (auto* l = qobject_cast<QLineEdit*>(focus))
        l->end(false);
    else if (auto* c = qobject_cast<QComboBox*>(focus))
        c->lineEdit()->end(false);
    const QString before = boxText(target);
    QTest::keySequence(focus, keys);
    QCOMPARE(runs[item], enabled ? 1 : 0);
    QCOMPARE(boxText(target), before);
}

// F1 in a modal dialog opens the dialog's own help topic.
void TestWindowKeys::f1InModalDialog()
{
    QStringList shown;
    InstallBrowser([&](const QString& a) { shown << a; });
    Features().SetCommand(QStringLiteral("mnuHelpContents"), [] { ShowContextHelp(); });
    auto* main = new frmMain();
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main, testmain::HangMs));
    bool pressed = false;
    QString title;
    testsupport::onModal<vrn_quality::frmPurposeItem>([&](vrn_quality::frmPurposeItem* d) {
        d->activateWindow();
        d->Text1_3->setText(QStringLiteral("Control of records"));
        d->Text1_3->setFocus();
        QTest::keyClick(d->Text1_3, Qt::Key_F1);
        // The menu's other keys do not reach the main window from here, nor
        // edit the box (Ctrl+U would erase the line).
        QTest::keyClick(d->Text1_3, Qt::Key_U, Qt::ControlModifier);
        title = d->Text1_3->text();
        pressed = true;
        d->hide();
    });
    countCommand(QStringLiteral("mnu_audit"));
    vrn_quality::frmPurposeItem dialog(main);
    dialog.exec();
    QVERIFY(pressed);
    QCOMPARE(title, QStringLiteral("Control of records"));
    QCOMPARE(runs[QStringLiteral("mnu_audit")], 0);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.front().endsWith(QLatin1String("hlp_19.html#tpc_104")), qPrintable(shown.front()));
}

// A fixed-size window opened while another is maximised shows whole, inside
// the area, not maximised (so with its caption); Tile Vertical leaves it
// uncovered.
void TestWindowKeys::fixedWindowOverMaximised()
{
    auto* main = new frmMain();
    main->showNormal();
    main->resize(1000, 700);
    QVERIFY(QTest::qWaitForWindowExposed(main, testmain::HangMs));
    auto* tree = new QLabel(QStringLiteral("tree"));
    tree->setMinimumSize(100, 100);
    PlaceResizableDocumentWindow(tree);
    ShowDocumentWindow(tree);
    QMdiSubWindow* treeFrame = qobject_cast<QMdiSubWindow*>(DocumentFrame(tree));
    QVERIFY(treeFrame);
    treeFrame->showMaximized();
    QVERIFY(treeFrame->isMaximized());

    QWidget* form = fixedWindow(main->mdiArea(), QStringLiteral("Process"));
    ShowDocumentWindow(form);
    QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(DocumentFrame(form));
    QVERIFY(frame);
    const QRect room = main->mdiArea()->viewport()->rect();
    QTRY_VERIFY(!frame->isMaximized());
    QCOMPARE(main->mdiArea()->activeSubWindow(), frame);
    QVERIFY2(room.contains(frame->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                              .arg(frame->x())
                                                              .arg(frame->y())
                                                              .arg(frame->width())
                                                              .arg(frame->height())));
    // The frame is taller than its window: the caption is drawn.
    QVERIFY(frame->height() > form->height());
    QVERIFY(frame->contentsRect().top() > 0 || frame->widget()->y() > 0);

    // Activated again from the Window menu's list, it stays whole too.
    treeFrame->showMaximized();
    main->mdiArea()->setActiveSubWindow(frame);
    QTRY_VERIFY(!frame->isMaximized());
    QVERIFY(room.contains(frame->geometry()));

    // Side by side: the fixed window keeps its size, whole and in front.
    main->menuAction(QStringLiteral("mnuWindowTileVertical"))->trigger();
    QVERIFY(room.contains(frame->geometry()));
    QVERIFY(!treeFrame->isMaximized());
    QVERIFY(!treeFrame->geometry().intersects(frame->geometry())
            || main->mdiArea()->subWindowList(QMdiArea::StackingOrder).last() == frame);
}

void TestWindowKeys::tileSharesTheFreeRoom_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QList<QSize>>("fixed");
    QTest::addColumn<int>("sizable");
    QTest::addColumn<QString>("where");
    const QString vertical = QStringLiteral("mnuWindowTileVertical");
    const QString horizontal = QStringLiteral("mnuWindowTileHorizontal");
    using Sizes = QList<QSize>;
    QTest::newRow("side by side, wide fixed windows: the band below")
        << vertical << Sizes{{380, 250}, {380, 250}} << 1 << "below";
    QTest::newRow("side by side, a tall fixed window: the strip beside")
        << vertical << Sizes{{300, 500}} << 2 << "beside";
    QTest::newRow("stacked, tall fixed windows: the strip beside")
        << horizontal << Sizes{{400, 200}, {400, 200}} << 2 << "beside";
    QTest::newRow("stacked, a wide fixed window: the band below")
        << horizontal << Sizes{{800, 150}} << 2 << "below";
    QTest::newRow("side by side, fixed windows wider than the area together: a second row")
        << vertical << Sizes{{600, 250}, {600, 250}} << 2 << "beside";
    QTest::newRow("stacked, fixed windows taller than the area together: a second column")
        << horizontal << Sizes{{300, 400}, {300, 400}, {200, 150}} << 2 << "beside";
    QTest::newRow("no fixed windows: the whole area") << horizontal << Sizes{} << 3 << "whole";
}

// Where the fixed-size windows fit the area side by side or stacked and leave
// room: each stays whole, at its size, inside the area and in front; the
// resizable windows share the larger free strip beside or band below the
// fixed ones, tiled in the asked direction, never over them.
void TestWindowKeys::tileSharesTheFreeRoom()
{
    QFETCH(QString, item);
    QFETCH(QList<QSize>, fixed);
    QFETCH(int, sizable);
    QFETCH(QString, where);
    auto* main = new frmMain();
    main->showNormal();
    main->resize(1000, 700);
    QVERIFY(QTest::qWaitForWindowExposed(main, testmain::HangMs));
    QList<QMdiSubWindow*> sizableFrames;
    QList<QMdiSubWindow*> fixedFrames;
    // Opened in mixed order, the first one maximised.
    for (int i = 0; i < std::max(int(fixed.size()), sizable); ++i) {
        if (i < sizable) {
            auto* tree = new QLabel(QStringLiteral("tree %1").arg(i));
            tree->setMinimumSize(100, 100);
            PlaceResizableDocumentWindow(tree);
            ShowDocumentWindow(tree);
            sizableFrames << qobject_cast<QMdiSubWindow*>(DocumentFrame(tree));
            if (i == 0)
                sizableFrames.front()->showMaximized();
        }
        if (i < fixed.size()) {
            auto* form = new QWidget;
            form->setWindowTitle(QStringLiteral("Form %1").arg(i));
            form->setFixedSize(fixed[i]);
            PlaceDocumentWindow(form);
            ShowDocumentWindow(form);
            fixedFrames << qobject_cast<QMdiSubWindow*>(DocumentFrame(form));
        }
    }
    QList<QSize> sizes;
    for (QMdiSubWindow* f : fixedFrames)
        sizes << f->size();

    main->menuAction(item)->trigger();

    const QRect area = main->mdiArea()->viewport()->rect();
    auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QRect taken;
    for (int i = 0; i < fixedFrames.size(); ++i) {
        QCOMPARE(fixedFrames[i]->size(), sizes[i]);
        QVERIFY2(area.contains(fixedFrames[i]->geometry()), qPrintable(text(fixedFrames[i]->geometry())));
        for (int j = 0; j < i; ++j)
            QVERIFY2(!fixedFrames[i]->geometry().intersects(fixedFrames[j]->geometry()),
                     qPrintable(text(fixedFrames[i]->geometry()) + " over " + text(fixedFrames[j]->geometry())));
        taken |= fixedFrames[i]->geometry();
    }
    QRect room = area;
    if (where == QLatin1String("beside"))
        room = QRect(taken.right() + 1, area.top(), area.right() - taken.right(), area.height());
    else if (where == QLatin1String("below"))
        room = QRect(area.left(), taken.bottom() + 1, area.width(), area.bottom() - taken.bottom());
    QVERIFY2(room.width() > 0 && room.height() > 0, qPrintable(text(taken) + " in " + text(area)));

    const bool oneLine = item == QLatin1String("mnuWindowTileVertical")
                             ? room.width() / sizable >= area.width() / 4
                             : room.height() / sizable >= area.height() / 4;
    QRect shared;
    for (QMdiSubWindow* s : sizableFrames) {
        const QRect g = s->geometry();
        QVERIFY(!s->isMaximized());
        QVERIFY2(room.contains(g), qPrintable(text(g) + " outside " + text(room)));
        for (QMdiSubWindow* f : fixedFrames)
            QVERIFY2(!g.intersects(f->geometry()), qPrintable(text(g) + " under " + text(f->geometry())));
        // In the asked direction where one line gives each a quarter of the
        // area: side by side the full height, stacked the full width.
        if (oneLine && item == QLatin1String("mnuWindowTileVertical"))
            QCOMPARE(QPair(g.top(), g.height()), QPair(room.top(), room.height()));
        else if (oneLine)
            QCOMPARE(QPair(g.left(), g.width()), QPair(room.left(), room.width()));
        for (QMdiSubWindow* other : sizableFrames)
            QVERIFY2(other == s || !g.intersects(other->geometry()), qPrintable(text(g) + " meets " + text(other->geometry())));
        shared |= g;
    }
    QCOMPARE(shared, room);

    // The fixed windows lie in front of all the others.
    const QList<QMdiSubWindow*> order = main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow* f : fixedFrames)
        for (QMdiSubWindow* s : sizableFrames)
            QVERIFY(order.indexOf(f) > order.indexOf(s));
}

void TestWindowKeys::tileCrowded_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QSize>("main");
    QTest::addColumn<QList<QSize>>("fixed");
    QTest::addColumn<int>("sizable");
    QTest::addColumn<QSize>("least");
    using Sizes = QList<QSize>;
    const QString stacked = QStringLiteral("mnuWindowTileHorizontal");
    const QString sideBySide = QStringLiteral("mnuWindowTileVertical");
    // The fixed windows of a small screen fill most of its area.
    const Sizes small{{640, 420}, {600, 400}, {520, 380}, {660, 430}, {560, 300}};
    const Sizes large{{650, 560}, {520, 480}, {720, 520}, {400, 300}};
    QTest::newRow("stacked, eight at 800x600") << stacked << QSize(800, 600) << small << 3 << QSize(120, 80);
    QTest::newRow("side by side, eight at 800x600") << sideBySide << QSize(800, 600) << small << 3 << QSize(120, 80);
    QTest::newRow("stacked, six at 1024x768") << stacked << QSize(1024, 768) << large << 2 << QSize(120, 80);
    QTest::newRow("side by side, six at 1024x768") << sideBySide << QSize(1024, 768) << large << 2 << QSize(120, 80);
    QTest::newRow("side by side, two that leave no useful room")
        << sideBySide << QSize(1000, 700) << Sizes{{450, 500}, {450, 500}} << 2 << QSize(120, 80);
    // Resizable windows whose contents need much of the area (a tree, a log).
    QTest::newRow("stacked, eight at 800x600, resizable ones that need room")
        << stacked << QSize(800, 600) << small << 3 << QSize(390, 250);
    QTest::newRow("side by side, eight at 800x600, resizable ones that need room")
        << sideBySide << QSize(800, 600) << small << 3 << QSize(390, 250);
}

// More windows than the area holds side by side: every window lies inside
// the area, the fixed ones at their size; the resizable ones get a usable
// share of it (at least a quarter of its width and of its height); and each
// window shows part of its caption, to be brought to the front with a click.
void TestWindowKeys::tileCrowded()
{
    QFETCH(QString, item);
    QFETCH(QSize, main);
    QFETCH(QList<QSize>, fixed);
    QFETCH(int, sizable);
    QFETCH(QSize, least);
    auto* w = new frmMain();
    w->showNormal();
    w->resize(main);
    QVERIFY(QTest::qWaitForWindowExposed(w, testmain::HangMs));
    QList<QMdiSubWindow*> all;
    QList<QMdiSubWindow*> sizableFrames;
    QList<QSize> sizes;
    for (int i = 0, f = 0, s = 0; f < fixed.size() || s < sizable; ++i) {
        auto* form = new QLabel(QStringLiteral("window %1").arg(i));
        form->setWindowTitle(form->text());
        const bool resizable = s < sizable && (i % 3 == 1 || f == fixed.size());
        if (resizable) {
            form->setMinimumSize(least);
            PlaceResizableDocumentWindow(form);
            ++s;
        } else {
            form->setFixedSize(fixed[f++]);
            PlaceDocumentWindow(form);
        }
        ShowDocumentWindow(form);
        auto* frame = qobject_cast<QMdiSubWindow*>(DocumentFrame(form));
        all << frame;
        sizes << frame->size();
        if (resizable)
            sizableFrames << frame;
        if (i == 1)
            frame->showMaximized();
    }

    w->menuAction(item)->trigger();

    const QRect area = w->mdiArea()->viewport()->rect();
    auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const QList<QMdiSubWindow*> order = w->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    for (int i = 0; i < all.size(); ++i) {
        QMdiSubWindow* f = all[i];
        const QRect g = f->geometry();
        QVERIFY2(!f->isMaximized(), qPrintable(f->windowTitle()));
        QVERIFY2(area.contains(g), qPrintable(f->windowTitle() + QLatin1Char(' ') + text(g) + QStringLiteral(" outside ") + text(area)));
        if (sizableFrames.contains(f))
            QVERIFY2(g.width() >= area.width() / 4 && g.height() >= area.height() / 4,
                     qPrintable(f->windowTitle() + QLatin1Char(' ') + text(g) + QStringLiteral(" in ") + text(area)));
        else
            QCOMPARE(g.size(), sizes[i]);
        // Its caption, less what lies in front of it.
        QRegion caption(QRect(g.topLeft(), QSize(g.width(), f->widget()->geometry().top())));
        for (qsizetype above = order.indexOf(f) + 1; above < order.size(); ++above)
            caption -= order[above]->geometry();
        QVERIFY2(!caption.isEmpty(), qPrintable(f->windowTitle() + QStringLiteral(" has its caption covered")));
    }
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
