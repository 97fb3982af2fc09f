// Placement of document windows and widths of list columns, kept per user.
#include "core/ui/docwindow.h"
#include "core/ui/placement.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;

namespace {

// Checks that window placements and list column widths survive a save and a load through the
// per-user settings store, and that rows can be found in a list. Values are kept in twips, in
// sections built from object names: Window_ plus the form, or the form and the list joined by an
// underscore. A typical test saves from one window, destroys it, builds another with the same
// object name and loads into that, so only the store can carry the values over. Others plant bad,
// distant or foreign-digit values first. The scripted prompter shows whether a load raised a
// message box.
QString setting(const QString& section, const QString& key)
{
    return platform::GetSetting(QStringLiteral("VORN"), section, key);
}

// Builds the text a saved pixel value should have. The tests also pass null when the window that
// was saved no longer exists.
QString twips(const QWidget* w, int px)
{
    QLocale loc;
    // Without this a value such as 4500 would be written "4,500" in an English locale and would
    // not equal the stored text.
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(PixelsToTwips(w, px), 'g', 7);
}

// A document area holding one form of the given name.
struct Area {
    QMdiArea area;
    QWidget* form = nullptr;
    QMdiSubWindow* frame = nullptr;
    Area(const QString& name, bool fixed)
    {
        area.resize(1000, 800);
        form = new QWidget;
        // The object name selects the settings section, so two Areas with the same name share one
        // stored placement.
        form->setObjectName(name);
        if (fixed)
            form->setFixedSize(320, 240);
        // addSubWindow wraps the form in a frame and takes ownership of it, so both go when the
        // area does. Position and size are checked on this frame, not on the form.
        frame = area.addSubWindow(form);
        area.show();
    }
};

QTreeWidget* list(QWidget* parent, const QString& name)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setColumnCount(3);
    // Equal starting widths of 50 make it plain later which columns a load has changed and which
    // it has left alone.
    for (int i = 0; i < 3; ++i)
        t->header()->resizeSection(i, 50);
    return t;
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // Empties the store before each test and each data row, so a placement saved by one cannot
    // affect the next.
    void init() { QSettings(QSettings::IniFormat, QSettings::UserScope, "VORN", "VORN").clear(); }
    void firstUseKeepsTheDesign();
    void normalWindowComesBack();
    void maximisedKeepsEarlierPlacement();
    void fixedWindowGetsNoSize();
    void documentWindowStaysWithinReach();
    void badValueStopsWithItsBox();
    void columnWidths();
    void badColumnWidth();
    void placementsReadInAnotherLocale_data();
    void placementsReadInAnotherLocale();
    void placementOffTheScreenComesBack();
    void foundInListView_data();
    void foundInListView();
    void foundInListViewBeyondItsColumns();
};

// With nothing stored the load must leave the geometry exactly as it was and must not raise a
// message.
void TestPlacement::firstUseKeepsTheDesign()
{
    ScopedScriptedPrompter p;
    Area a(QStringLiteral("frmControl"), false);
    a.frame->setGeometry(10, 20, 300, 200);
    LoadWindowSettings(a.form);
    QCOMPARE(a.frame->geometry(), QRect(10, 20, 300, 200));
    QVERIFY(p->requests.empty());
}

// The first window lives in its own block and is gone before the second is built.
void TestPlacement::normalWindowComesBack()
{
    ScopedScriptedPrompter p;
    {
        Area a(QStringLiteral("frmControl"), false);
        a.frame->setGeometry(30, 40, 300, 200);
        SaveWindowSettings(a.form);
        // State 0 is a normal window; the maximised case below stores 2.
        QCOMPARE(setting("Window_frmControl", "State"), QStringLiteral("0"));
        QCOMPARE(setting("Window_frmControl", "Left"), twips(a.frame, 30));
        QCOMPARE(setting("Window_frmControl", "Height"), twips(a.frame, 200));
    }
    Area b(QStringLiteral("frmControl"), false);
    // Starts from a different geometry, so the comparison can succeed only if the load has really
    // moved and resized the frame.
    b.frame->setGeometry(0, 0, 100, 100);
    LoadWindowSettings(b.form);
    QCOMPARE(b.frame->geometry(), QRect(30, 40, 300, 200));
    QVERIFY(p->requests.empty());
}

void TestPlacement::maximisedKeepsEarlierPlacement()
{
    {
        Area a(QStringLiteral("frmAuditShd"), false);
        a.frame->setGeometry(30, 40, 300, 200);
        SaveWindowSettings(a.form);
        a.frame->showMaximized();
        // The second save records only the new state. Left, Top, Width and Height keep the values
        // of the first save, so the width is still that of 300 pixels.
        SaveWindowSettings(a.form);
    }
    QCOMPARE(setting("Window_frmAuditShd", "State"), QStringLiteral("2"));
    QCOMPARE(setting("Window_frmAuditShd", "Width"), twips(nullptr, 300));
    Area b(QStringLiteral("frmAuditShd"), false);
    LoadWindowSettings(b.form);
    QVERIFY(b.frame->windowState().testFlag(Qt::WindowMaximized));
}

void TestPlacement::fixedWindowGetsNoSize()
{
    {
        Area a(QStringLiteral("frmProcedure"), true);
        a.frame->move(50, 60);
        SaveWindowSettings(a.form);
        // A width is stored even for a fixed window; it is the load that leaves it out.
        QVERIFY(!setting("Window_frmProcedure", "Width").isNull());
    }
    // Plants a width unlike the designed one, since reloading the saved width could not show
    // whether it had been applied.
    platform::SaveSetting("VORN", "Window_frmProcedure", "Width", "9000");
    Area b(QStringLiteral("frmProcedure"), true);
    const QSize designed = b.frame->size();
    LoadWindowSettings(b.form);
    QCOMPARE(b.frame->pos(), QPoint(50, 60));
    QCOMPARE(b.frame->size(), designed);
}

// A window larger than a small main window's area, or stored left of it,
// opens with its caption and left edge inside the area.
void TestPlacement::documentWindowStaysWithinReach()
{
    ScopedScriptedPrompter p;
    QMainWindow main;
    main.setObjectName(QStringLiteral("frmMain"));
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(300, 300);
    main.show();
    // The first pass has nothing stored, so only the oversized form is tested: 700 by 500 in a
    // main window of 300 by 300. The second adds a stored position to the left of and above the
    // area.
    for (const bool stored : {false, true}) {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "VORN", "VORN").clear();
        if (stored) {
            platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("Window_frmBig"), QStringLiteral("Left"),
                                  QStringLiteral("-3000"));
            platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("Window_frmBig"), QStringLiteral("Top"),
                                  QStringLiteral("-1500"));
        }
        auto* form = new QWidget;
        form->setObjectName(QStringLiteral("frmBig"));
        form->setFixedSize(700, 500);
        // The calls run in the order place, load, show, and the position is judged only after all
        // three.
        PlaceDocumentWindow(form);
        LoadWindowSettings(form);
        ShowDocumentWindow(form);
        QWidget* frame = DocumentFrame(form);
        QVERIFY(qobject_cast<QMdiSubWindow*>(frame));
        // Only the left and top edges are required to be inside. A form this large cannot fit, so
        // its right and bottom edges may run past the area.
        QVERIFY2(frame->x() >= 0 && frame->y() >= 0,
                 qPrintable(QStringLiteral("at %1,%2").arg(frame->x()).arg(frame->y())));
        // Removes the window before the next pass builds another of the same name.
        UnloadDocumentWindow(form);
    }
}

void TestPlacement::badValueStopsWithItsBox()
{
    platform::SaveSetting("VORN", "Window_frmMeeting", "Left", "1500");
    platform::SaveSetting("VORN", "Window_frmMeeting", "Top", "high");
    ScopedScriptedPrompter p;
    Area a(QStringLiteral("frmMeeting"), false);
    a.frame->setGeometry(1, 2, 300, 200);
    LoadWindowSettings(a.form);
    // The load stops at the unreadable Top with a single message. Left had already been applied
    // and stays applied, while y keeps its earlier 2.
    QCOMPARE(p->messages(), QStringList{"Window Settings could not be load to Windows Registry"});
    QCOMPARE(a.frame->x(), TwipsToPixels(a.frame, 1500));
    QCOMPARE(a.frame->y(), 2);

    platform::SaveSetting("VORN", "Window_frmMeeting", "State", "3");
    // Drops the first message, so the comparison below sees only what the second load raised.
    p->clear();
    LoadWindowSettings(a.form);
    QCOMPARE(p->messages(), QStringList{"Window Settings could not be load to Windows Registry"});
}

void TestPlacement::columnWidths()
{
    ScopedScriptedPrompter p;
    {
        QWidget form;
        form.setObjectName(QStringLiteral("frmProcedure"));
        auto* tabs = new QTabWidget(&form);
        auto* page = new QWidget;
        // The list sits on a tab page inside the form, yet its widths are stored under the form's
        // name. The second list is a direct child of its form and finds the same section.
        tabs->addTab(page, QStringLiteral("Links"));
        QTreeWidget* l = list(page, QStringLiteral("ListView1"));
        l->header()->resizeSection(0, 80);
        l->header()->resizeSection(2, 120);
        SaveColumnWidths(l);
    }
    // The keys count columns from one: column 0 is f1 and column 2 is f3.
    QCOMPARE(setting("frmProcedure_ListView1", "f1"), twips(nullptr, 80));
    QCOMPARE(setting("frmProcedure_ListView1", "f3"), twips(nullptr, 120));

    // A list of more columns than were stored: the extra column keeps its width.
    QWidget form;
    form.setObjectName(QStringLiteral("frmProcedure"));
    QTreeWidget* l = list(&form, QStringLiteral("ListView1"));
    l->setColumnCount(4);
    // There is no stored f4 for this column, so its 70 must come through the load untouched and
    // without a message.
    l->header()->resizeSection(3, 70);
    LoadColumnWidths(l);
    QCOMPARE(l->header()->sectionSize(0), 80);
    QCOMPARE(l->header()->sectionSize(1), 50);
    QCOMPARE(l->header()->sectionSize(2), 120);
    QCOMPARE(l->header()->sectionSize(3), 70);
    QVERIFY(p->requests.empty());
}

void TestPlacement::badColumnWidth()
{
    platform::SaveSetting("VORN", "frmUser_ListView1", "f1", "1500");
    platform::SaveSetting("VORN", "frmUser_ListView1", "f2", "wide");
    platform::SaveSetting("VORN", "frmUser_ListView1", "f3", "1500");
    ScopedScriptedPrompter p;
    QWidget form;
    form.setObjectName(QStringLiteral("frmUser"));
    QTreeWidget* l = list(&form, QStringLiteral("ListView1"));
    LoadColumnWidths(l);
    QCOMPARE(l->header()->sectionSize(0), TwipsToPixels(l, 1500));
    QCOMPARE(l->header()->sectionSize(1), 50);
    // The stored f3 is valid, but the load gave up at f2, so this column keeps its 50. Columns are
    // read in order and the first bad one ends the load.
    QCOMPARE(l->header()->sectionSize(2), 50);
    QCOMPARE(p->messages(), QStringList{"Could not load column widths from Windows Registry"});
}

void TestPlacement::placementsReadInAnotherLocale_data()
{
    QTest::addColumn<QString>("writer"); // the locale the placement is saved in
    QTest::addColumn<QString>("reader"); // the locale it is read in
    // The Arabic and Burmese locales write digits other than 0 to 9; the last row turns this round
    // and has such a locale do the reading.
    QTest::newRow("ar_EG to en_US") << "ar_EG" << "en_US";
    QTest::newRow("my_MM to de_DE") << "my_MM" << "de_DE";
    QTest::newRow("de_DE to ar_EG") << "de_DE" << "ar_EG";
}

// The store is the user's, whatever locale the desktop starts in: a
// placement and a list's widths saved in one are read in another. The
// locale is what this test is about.
void TestPlacement::placementsReadInAnotherLocale()
{
    QFETCH(QString, writer);
    QFETCH(QString, reader);
    const QLocale before;
    // A failed QCOMPARE returns from the function early, so the default locale is put back by a
    // guard and not by a last statement. Otherwise later tests would run in the wrong locale.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    ScopedScriptedPrompter p;
    QLocale::setDefault(QLocale(writer));
    {
        Area a(QStringLiteral("frmMeeting"), false);
        a.frame->setGeometry(82, 45, 640, 321);
        SaveWindowSettings(a.form);
        QWidget form;
        form.setObjectName(QStringLiteral("frmMeeting"));
        QTreeWidget* l = list(&form, QStringLiteral("ListView1"));
        // A four-digit width, so its value in twips is long enough for a group separator to appear
        // if one were written.
        l->header()->resizeSection(1, 1111);
        SaveColumnWidths(l);
    }
    // Written with ASCII digits, whatever the locale.
    for (const QString& key : {QStringLiteral("Left"), QStringLiteral("Width"), QStringLiteral("Height")})
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+$")).match(setting("Window_frmMeeting", key)).hasMatch(),
                 qPrintable(setting("Window_frmMeeting", key)));
    // The switch comes after the save and before the second window, so writing and reading happen
    // under different default locales.
    QLocale::setDefault(QLocale(reader));
    Area b(QStringLiteral("frmMeeting"), false);
    b.frame->setGeometry(0, 0, 100, 100);
    LoadWindowSettings(b.form);
    QCOMPARE(b.frame->geometry(), QRect(82, 45, 640, 321));
    QWidget form;
    form.setObjectName(QStringLiteral("frmMeeting"));
    QTreeWidget* l = list(&form, QStringLiteral("ListView1"));
    LoadColumnWidths(l);
    QCOMPARE(l->header()->sectionSize(1), 1111);

    // A store an older program wrote in the writer's own digits reads too.
    QLocale older(writer);
    older.setNumberOptions(QLocale::OmitGroupSeparator);
    // Replaces the stored f1 with 1500 in the writer's digits, which for ar_EG are Arabic-Indic.
    // The load still runs under the reader's locale, so the digits must be understood without
    // knowing who wrote them.
    platform::SaveSetting("VORN", "frmMeeting_ListView1", "f1", older.toString(1500));
    LoadColumnWidths(l);
    QCOMPARE(l->header()->sectionSize(0), TwipsToPixels(l, 1500));
    QVERIFY2(p->requests.empty(), qPrintable(p->messages().join(QLatin1Char('|'))));
}

// A top-level window saved where no screen is now (a second screen to the
// left, since unplugged) opens wholly on the screen.
void TestPlacement::placementOffTheScreenComesBack()
{
    ScopedScriptedPrompter p;
    // The available geometry leaves out task bars and the like, so the check is stricter than
    // being somewhere on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The positions, in twips, lie far left, then far right and above, then left and far below, so
    // both axes are pulled back from both ends.
    for (const auto& [left, top] : {std::pair{"-25200", "1500"}, std::pair{"90000", "-3000"}, std::pair{"-1680", "99999"}}) {
        platform::SaveSetting("VORN", "Window_frmUser", "State", "0");
        platform::SaveSetting("VORN", "Window_frmUser", "Left", left);
        platform::SaveSetting("VORN", "Window_frmUser", "Top", top);
        // A plain top-level window with no document area, so its position is judged against the
        // screen.
        QWidget window;
        window.setObjectName(QStringLiteral("frmUser"));
        window.setFixedSize(300, 200);
        LoadWindowSettings(&window);
        // The whole rectangle must lie inside, not just a corner of it.
        QVERIFY2(screen.contains(window.geometry()),
                 qPrintable(QStringLiteral("%1,%2 at %3,%4").arg(QLatin1String(left), QLatin1String(top))
                                .arg(window.x())
                                .arg(window.y())));
    }
    QVERIFY(p->requests.empty());
}

namespace {
// Each source row gives the key, the texts of columns 0 and 1, and the tag; column 2 stays empty.
// The list has no parent, so the caller owns it and must delete it.
QTreeWidget* filledList()
{
    auto* l = new QTreeWidget;
    l->setColumnCount(3);
    // Chosen for near misses: "Sales" and "sales" differ only in case, and "bob" occurs twice.
    const char* rows[][4] = {{"x1", "Purchasing", "ann", "7"},
                             {"x2", "Sales", "bob", "8"},
                             {"x3", "sales", "bob", "9"}};
    for (const auto& r : rows) {
        auto* item = new QTreeWidgetItem(l, {QLatin1String(r[1]), QLatin1String(r[2]), QString()});
        item->setData(0, ListKeyRole, QLatin1String(r[0]));
        // Stored as an integer, the same type as the value the tag search is given.
        item->setData(0, ListTagRole, QString::fromLatin1(r[3]).toInt());
    }
    return l;
}
} // namespace

void TestPlacement::foundInListView_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("subItem");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("index");
    // Mode 0 compares the tag, 1 the row text, 2 the sub-item and 3 the key. The index counts from
    // one, so tag 8 in the second row gives 2.
    QTest::newRow("tag") << QVariant(8) << 0 << 0 << true << 2;
    // Row 2 has "Sales", so a search that ignored case would stop there and give 2 instead of 3.
    QTest::newRow("text, case matters") << QVariant("sales") << 1 << 0 << true << 3;
    QTest::newRow("sub-item, first of two") << QVariant("bob") << 2 << 1 << true << 2;
    QTest::newRow("key") << QVariant("x3") << 3 << 0 << true << 3;
    QTest::newRow("no match") << QVariant("x4") << 3 << 0 << false << -1;
    QTest::newRow("unknown mode") << QVariant("x1") << 4 << 0 << false << -1;
}

void TestPlacement::foundInListView()
{
    QFETCH(QVariant, value);
    QFETCH(int, mode);
    QFETCH(int, subItem);
    QFETCH(bool, found);
    QFETCH(int, index);
    std::unique_ptr<QTreeWidget> l(filledList());
    qint32 at = -1;
    QCOMPARE(FoundInListView(l.get(), value, mode, at, subItem), found);
    QCOMPARE(at, index);
    // The same search on a list without rows must report not found, whatever the mode.
    QTreeWidget empty;
    QVERIFY(!FoundInListView(&empty, value, mode, at, subItem));
}

void TestPlacement::foundInListViewBeyondItsColumns()
{
    ScopedScriptedPrompter p;
    std::unique_ptr<QTreeWidget> l(filledList());
    qint32 at = -1;
    // The list has columns 0 to 2, so sub-item 3 lies just past the end. The call reports this in
    // a message box and returns false instead of throwing to its caller.
    QVERIFY(!FoundInListView(l.get(), QVariant("bob"), 2, at, 3));
    QCOMPARE(at, -1);
    QCOMPARE(p->messages().size(), 1);
    // Only the start and the end of the message are compared; the error text between them is left
    // open.
    QVERIFY(p->messages()[0].startsWith(QStringLiteral("An error has occurred:\r\nFoundInListView \r\n")));
    QVERIFY(p->messages()[0].endsWith(QStringLiteral(") in procedure FoundInListView of Module VRN_Main")));
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
