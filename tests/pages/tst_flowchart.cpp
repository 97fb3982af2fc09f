// The flow-chart pages: the layout on its grid and the chart pages, the
// instruction lists and the slides.
#include "../publish/publishfixture.h"
#include "core/registry.h"
#include "core/state.h"
#include "data/systemsettings.h"
#include "pages/flowchart.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/seed.h"
#include "testsupport.h"

#include <QPoint>
#include <QSize>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <sys/resource.h>

using namespace vrn_pages;

namespace {

// One row of [Flow Chart] as add() writes it. A reference of 0 leads nowhere, so a literal may
// stop after the text: {2, "File it"} is a step with no way on, and only the step that opens a
// chart sets start.
struct Instruction {
    qint32 id;
    const char* text;
    qint32 yes = 0;
    qint32 no = 0;
    qint32 next = 0;
    bool start = false;
};
using Chart = QList<Instruction>;

} // namespace

// QTest::addColumn and QFETCH carry a Chart inside a QVariant, which needs the type declared here.
// The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Chart)

class TestFlowChart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Both calls come before the first Site is built, since Qt Test runs this once, ahead of
        // every init().
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    // Runs after each test and each data row, also when a check has failed, so the next init()
    // starts from a new site and database.
    void cleanup() { site_.reset(); }

    void imageTagsClimbFromTheChartFolder();
    void straightChart();
    void questionWithBothBranches();
    void chartLongerThanTheGrid();
    // Qt Test calls the slot with the _data suffix first and then runs the test once per row, with
    // init() and cleanup() around each row. The two names must keep matching, or the test runs
    // without its rows.
    void stepLeadingToAMissingStep_data();
    void stepLeadingToAMissingStep();
    void loopAnnotatedOrDrawn_data();
    void loopAnnotatedOrDrawn();
    void continuationPart();
    void embeddedTableLinksFromTheProcessFolder();
    void blockedYesLinkKeepsTheArrowAbove();
    void numbering_data();
    void numbering();
    void slideNavigation_data();
    void slideNavigation();
    void indexListsPublishedProcessesAndWritesEveryChart();
    void gridKeepsOnlyTheCellsWritten();
    void largestGridPublishedInBoundedTimeAndMemory();

private:
    // Const although it writes to the database: the constness covers the pointer site_, not the
    // Site it points to.
    void add(const Chart& chart, qint32 process = 1) const;
    // Compares a page below the site's output folder with the stored page of the given name under
    // pages/golden. In a test whose data has a column called golden, the fetched variable hides
    // this method, and the call needs this->.
    void golden(const QString& below, const QString& name) const
    {
        publishtest::compareGolden(site_->out() + QLatin1Char('/') + below, QStringLiteral("pages/golden/") + name);
    }
    std::unique_ptr<publishtest::Site> site_;
};

// A failed check in here makes Qt Test skip the test itself. The charts below rely on the values
// set here: 10 columns, 20 rows, loops not drawn, the scheme 'corporate', and the steps of process
// 1 still to be added by each test.
void TestFlowChart::init()
{
    // The string is a list of SQL assignments for the settings. Tests that need another grid or
    // loop setting change the loaded Company.SysSettings afterwards.
    site_ = std::make_unique<publishtest::Site>(
        QStringLiteral("[FC Cols] = 10, [FC Rows] = 20, [Attempt Loop] = 0, [Scheme] = 'corporate'"));
    QVERIFY(publish::EnsureOutputLayout());
    // Fills the global FlowChartImages, whose tags hold the scheme's folder, so it has to follow
    // the Site that sets the scheme.
    InitFlowChartImages();
    // The record of charts already laid out outlives a test. Several tests use the same first
    // step, 20 or 40 for instance, and without this the later one would find its chart done and
    // get no page.
    ClearFlowChartsDone();
    // Not a draft, so the index lists it under its title; the slides head their pages with the
    // same title.
    site_->db().exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Purpose], [Draft]) "
                                    "VALUES (1, 'Purchasing', 'Buy well', 0)"));
    // The ampersand is there for the slide test, which expects the name on the page as "Decision
    // &amp; check".
    site_->db().exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) "
                                    "VALUES (7, 'Decision & check', 'FLO', 'grafix/decide.gif')"));
    QVERIFY(site_->placePictures({QStringLiteral("grafix/decide.gif")}));
}

// Inserts the steps as they stand, without checking that a reference exists; the tests for missing
// steps depend on that. The text is put between single quotes and ahead of the later markers, so
// it must hold neither an apostrophe nor a marker such as %4, which the next arg() would fill.
void TestFlowChart::add(const Chart& chart, qint32 process) const
{
    for (const Instruction& i : chart)
        site_->db().exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], "
                                        "[NextRef], [Start]) VALUES (%1, %2, '%3', %4, %5, %6, %7)")
                             .arg(i.id)
                             .arg(process)
                             .arg(QString::fromUtf8(i.text))
                             .arg(i.yes)
                             .arg(i.no)
                             .arg(i.next)
                             .arg(i.start ? 1 : 0));
}

// Checks the tags that init() prepared. The path climbs one folder, because the chart pages lie in
// fcharts, and goes through the scheme named in init(); another scheme there would change these
// strings.
void TestFlowChart::imageTagsClimbFromTheChartFolder()
{
    QCOMPARE(FlowChartImages.DownArrow,
             QStringLiteral("<IMG border=\"0\" width=30 SRC=\"..\\css\\corporate\\fchart\\darrow.gif\">"));
    QCOMPARE(FlowChartImages.LeftArrow,
             QStringLiteral("<IMG border=\"0\" width=100% height=30 SRC=\"..\\css\\corporate\\fchart\\larrow.gif\">"));
    QCOMPARE(FlowChartImages.BottomRight, QStringLiteral("<IMG border=\"0\" SRC=\"..\\css\\corporate\\fchart\\btmright.gif\">"));
}

void TestFlowChart::straightChart()
{
    // The angle brackets let the golden page pin down how a step's text is put into HTML.
    add({{1, "Receive <order>", 0, 0, 2, true}, {2, "File it"}});
    site_->db().exec(QStringLiteral("UPDATE [Flow Chart] SET [FlowChart Item Type] = 7, [Note] = 'Keep a copy' "
                                    "WHERE [ID] = 2"));
    // Takes the place of the message boxes while it is in scope, so it has to exist before the
    // publishing call. An empty list of messages then shows that the run raised nothing.
    platform::ScopedScriptedPrompter boxes;
    // With the last argument true the chart goes to its own page and the returned text is empty;
    // with false the table itself comes back, as the embedded chart's test shows.
    QCOMPARE(PublishFlowChart(1, true, -1, true), QString());
    QCOMPARE(boxes->messages(), QStringList());
    golden(QStringLiteral("fcharts/ch1.html"), QStringLiteral("ch1.html"));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/fcharts/al1.html")));
    // Laid out once per run: the second call writes no chart.
    QFile::remove(site_->out() + QStringLiteral("/fcharts/ch1.html"));
    // The page of the first call was removed just above; left in place, it would make the check
    // below fail whatever the second call did.
    QCOMPARE(PublishFlowChart(1, true, -1, true), QString());
    QVERIFY(!QFile::exists(site_->out() + QStringLiteral("/fcharts/ch1.html")));
}

void TestFlowChart::questionWithBothBranches()
{
    // The Yes branch ends at once at 11, while the No branch goes on from 12 to 13, so the two
    // sides differ in length.
    add({{10, "Approved?", 11, 12, 0, true}, {11, "Order"}, {12, "Ask again", 0, 0, 13}, {13, "Wait"}});
    platform::ScopedScriptedPrompter boxes;
    PublishFlowChart(10, true, -1, true);
    QCOMPARE(boxes->messages(), QStringList());
    golden(QStringLiteral("fcharts/ch10.html"), QStringLiteral("ch10.html"));
}

// In the "next" row the broken reference sits on the second step, 21; in the other two it sits on
// the question, 20. The column "which" is the word the message puts in brackets.
void TestFlowChart::stepLeadingToAMissingStep_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<QString>("which");
    QTest::newRow("next") << Chart{{20, "Receive", 0, 0, 21, true}, {21, "Check", 0, 0, 99}} << "next";
    QTest::newRow("Yes") << Chart{{20, "Approved?", 99, 21, 0, true}, {21, "Ask again"}} << "Yes";
    QTest::newRow("No") << Chart{{20, "Approved?", 21, 99, 0, true}, {21, "Order"}} << "No";
}

// A step that leads to a step that is not there: the chart is written up to
// it, and the message names both steps, so the run names the page.
void TestFlowChart::stepLeadingToAMissingStep()
{
    QFETCH(Chart, chart);
    QFETCH(QString, which);
    add(chart);
    platform::ScopedScriptedPrompter boxes;
    PublishFlowChart(20, true, -1, true);
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/fcharts/ch20.html")));
    // For "next" the message must read "step 21 of process 1 leads (next) to the step 99"; for Yes
    // and No it names step 20.
    const QString from = which == QLatin1String("next") ? QStringLiteral("21") : QStringLiteral("20");
    QCOMPARE(boxes->messages().size(), 1);
    const QString message = boxes->messages().value(0);
    // Both values go in by one arg() call, which fills %1 and %2 together.
    QVERIFY2(message.contains(QStringLiteral("step %1 of process 1 leads (%2) to the step 99").arg(from, which)),
             qPrintable(message));
}

void TestFlowChart::chartLongerThanTheGrid()
{
    // Changed in the loaded settings, in place of the 20 rows init() asked for, so that five steps
    // in a line no longer fit.
    vrn_main::Company.SysSettings.FCRows = 5;
    add({{20, "One", 0, 0, 21, true}, {21, "Two", 0, 0, 22}, {22, "Three", 0, 0, 23}, {23, "Four", 0, 0, 24},
         {24, "Five"}});
    platform::ScopedScriptedPrompter boxes;
    PublishFlowChart(20, true, -1, true);
    // The message names step 23, the one before the last, and the process. The page is written all
    // the same, and the golden file holds how far it gets.
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("An error occurred in flow-chart: 23 QP ID: 1")});
    golden(QStringLiteral("fcharts/ch20.html"), QStringLiteral("ch20.html"));
}

void TestFlowChart::loopAnnotatedOrDrawn_data()
{
    QTest::addColumn<bool>("attempt");
    QTest::addColumn<QString>("golden");
    QTest::newRow("annotated") << false << QStringLiteral("ch30-annotated.html");
    QTest::newRow("drawn") << true << QStringLiteral("ch30-drawn.html");
}

// The chart is 30 to 31 to 32 and back to 31, so the loop closes on a step in the middle and not
// on the start. The same steps are published with both settings, and each has its own golden page.
void TestFlowChart::loopAnnotatedOrDrawn()
{
    QFETCH(bool, attempt);
    QFETCH(QString, golden);
    vrn_main::Company.SysSettings.AttemptLoop = attempt;
    add({{30, "Start", 0, 0, 31, true}, {31, "Count", 0, 0, 32}, {32, "Again", 0, 0, 31}});
    platform::ScopedScriptedPrompter boxes;
    PublishFlowChart(30, true, -1, true);
    QCOMPARE(boxes->messages(), QStringList());
    // QFETCH has made a local variable called golden, which hides the method; this-> reaches it.
    this->golden(QStringLiteral("fcharts/ch30.html"), golden);
}

void TestFlowChart::continuationPart()
{
    // Each Yes goes two columns right of the centre until the right edge.
    add({{40, "A?", 41, 0, 0, true}, {41, "B?", 42}, {42, "C?", 43}, {43, "D", 0, 0, 44}, {44, "E"}});
    platform::ScopedScriptedPrompter boxes;
    PublishFlowChart(40, true, -1, true);
    QCOMPARE(boxes->messages(), QStringList());
    golden(QStringLiteral("fcharts/ch40.html"), QStringLiteral("ch40.html"));
    golden(QStringLiteral("fcharts/ch43.html"), QStringLiteral("ch43.html"));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/fcharts/al43.html")));
}

// With the last argument false the caller gets the table to place in a process page. Its links
// therefore climb to ../fcharts/, and ch40.html is not written, but the part from 43 on still
// needs its own page.
void TestFlowChart::embeddedTableLinksFromTheProcessFolder()
{
    add({{40, "A?", 41, 0, 0, true}, {41, "B?", 42}, {42, "C?", 43}, {43, "D"}});
    const QString table = PublishFlowChart(40, true, -1, false);
    QVERIFY(table.startsWith(QStringLiteral("<DIV Align=\"center\">")));
    QVERIFY2(table.contains(QStringLiteral("HRef=\"../fcharts/ch43.html\"")), qPrintable(table));
    QVERIFY(!QFile::exists(site_->out() + QStringLiteral("/fcharts/ch40.html")));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/fcharts/ch43.html")));
    // The continuation returns to the chart page of the process's chart.
    QVERIFY(site_->page(QStringLiteral("fcharts/ch43.html")).contains(QStringLiteral("HRef=\"ch40.html\"")));
}

void TestFlowChart::blockedYesLinkKeepsTheArrowAbove()
{
    // 52 hangs on the No arrow of 50, and its Yes place is 50 itself: the
    // link to its Yes item goes below it, and both arrows of 50 stay.
    add({{50, "Q?", 51, 52, 0, true}, {51, "Y"}, {52, "N?", 53}, {53, "NY"}});
    platform::ScopedScriptedPrompter boxes;
    const QString table = PublishFlowChart(50, true, -1, false);
    QCOMPARE(boxes->messages(), QStringList());
    const QStringList rows = table.split(QStringLiteral(" <TR>"));
    // Guards the indexing below. The split leaves the text before the first table row in rows[0],
    // so rows[1] is the top row, with step 50 and its two arrows, and rows[2] the row beneath it.
    QVERIFY(rows.size() > 3);
    QVERIFY2(rows[1].contains(QStringLiteral("larrow.gif\">")) && rows[1].contains(QStringLiteral("rarrow.gif")),
             qPrintable(rows[1]));
    QVERIFY2(rows[2].contains(QStringLiteral("HRef=\"../fcharts/ch53.html\"")), qPrintable(rows[2]));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/fcharts/ch53.html")));
}

// In "order" the place gives the number and the value the step: {1, 0, 3} means that number 1 is
// step 1, number 2 has no anchor and number 3 is step 3. The texts are pieces the page must
// contain.
void TestFlowChart::numbering_data()
{
    QTest::addColumn<Chart>("chart");
    QTest::addColumn<QList<qint32>>("order");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("loop back")
        << Chart{{1, "A", 0, 0, 2, true}, {2, "B", 0, 0, 3}, {3, "C", 0, 0, 2}} << QList<qint32>{1, 2, 3}
        << QStringList{"Go to instruction number <A HRef=\"#jmp2\">2</A>"};
    // The No branch is numbered through to its end before the Yes branch starts: 2 and 3 go to N1
    // and N2, and Y1 gets 4.
    QTest::newRow("no before yes")
        << Chart{{1, "Q?", 4, 2, 0, true}, {2, "N1", 0, 0, 3}, {3, "N2"}, {4, "Y1"}} << QList<qint32>{1, 2, 3, 4}
        << QStringList{"[If Yes follow <A HRef=\"#jmp4\">4</A>] - [If No follow  <A HRef=\"#jmp2\">2</A>]",
                       "End of Process."};
    // Step 9 has no row, yet it uses up number 2, so the Yes step comes out as 3. The link names
    // the step, #jmp9, while the text shown is its number, 2.
    QTest::newRow("missing no item numbered")
        << Chart{{1, "Q?", 3, 9, 0, true}, {3, "Y"}} << QList<qint32>{1, 0, 3}
        << QStringList{"Missing Ref.", "<A Name=\"jmp3\">3</TD>", "[If No follow  <A HRef=\"#jmp9\">2</A>]"};
    // A Yes without a No is not followed in the list: step 5 gets no number, and step 1 is written
    // as the end.
    QTest::newRow("yes without no is an end")
        << Chart{{1, "A", 5, 0, 0, true}, {5, "Never"}} << QList<qint32>{1} << QStringList{"End of Process."};
    QTest::newRow("question without yes keeps its marker")
        << Chart{{1, "Q?", 0, 2, 0, true}, {2, "N"}} << QList<qint32>{1, 2}
        << QStringList{"[If Yes follow <A HRef=\"#jmp0\">$0$</A>]"};
}

void TestFlowChart::numbering()
{
    QFETCH(Chart, chart);
    QFETCH(QList<qint32>, order);
    QFETCH(QStringList, texts);
    add(chart);
    PublishInstructionList(1);
    const QString page = site_->page(QStringLiteral("fcharts/al1.html"));
    // Every instruction's anchor carries its number; a missing one takes its
    // number without an anchor.
    QList<qint32> found(order.size(), 0);
    // The first capture is the step's ID in the anchor's name, the second the number shown to the
    // reader.
    static const QRegularExpression anchor(QStringLiteral("<A Name=\"jmp(\\d+)\">(\\d+)"));
    for (auto it = anchor.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype n = m.captured(2).toInt();
        // Keeps the write below inside the list; a page with more numbers than expected fails
        // here.
        QVERIFY(n >= 1 && n <= found.size());
        found[n - 1] = m.captured(1).toInt();
    }
    QCOMPARE(found, order);
    for (const QString& t : texts)
        QVERIFY2(page.contains(t), qPrintable(t + QStringLiteral("\n") + page));
    QVERIFY(page.contains(QStringLiteral("HRef=\"ch1.html\"")));
    QVERIFY(page.contains(QStringLiteral("HRef=\"sl1.html\"")));
}

// The slides are named after the step's ID, and all rows read pages of the same small chart.
// "present" and "absent" are matched as plain text, so "yesslide.gif" and "yesslide_off.gif" tell
// a live button from a dead one.
void TestFlowChart::slideNavigation_data()
{
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // 1 start step -> 2 question (yes 3, no 4); 3 end; 4 has only a Yes to 3.
    QTest::newRow("start") << 1
                           << QStringList{"startslide_off.gif", "bkslide_off.gif", "HRef=\"sl2.html\"",
                                          "snext1.gif", "noslide_off.gif", "yesslide_off.gif"}
                           << QStringList{"history.back"};
    // A question offers its Yes and No and no plain next, so both snext pictures must be missing.
    // Coming from step 1, it also has a way back.
    QTest::newRow("question") << 2
                              << QStringList{"HRef=\"sl1.html\"", "history.back", "fwslide_off.gif",
                                             "HRef=\"sl4.html\"", "sno1.gif", "syes1.gif", "HRef=\"sl3.html\""}
                              << QStringList{"snext0.gif", "snext1.gif", "startslide_off.gif"};
    QTest::newRow("end") << 3
                         << QStringList{"fwslide_off.gif", "noslide_off.gif", "yesslide_off.gif", "snext0.gif",
                                        "Decision &amp; check", "Keep it"}
                         << QStringList{"sno1.gif", "syes1.gif"};
    QTest::newRow("yes only") << 4 << QStringList{"yesslide.gif", "syes1.gif", "snext0.gif"}
                              << QStringList{"yesslide_off.gif"};
}

void TestFlowChart::slideNavigation()
{
    QFETCH(qint32, id);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    add({{1, "Begin", 0, 0, 2, true}, {2, "Fine?", 3, 4}, {3, "Done"}, {4, "Odd", 3}});
    // Only step 3 gets the item type and the note, which the "end" row then looks for.
    site_->db().exec(QStringLiteral("UPDATE [Flow Chart] SET [FlowChart Item Type] = 7, [Note] = 'Keep it' "
                                    "WHERE [ID] = 3"));
    QCOMPARE(PublishSlides(1), 0);
    const QString page = site_->page(QStringLiteral("fcharts/sl%1.html").arg(id));
    QVERIFY(page.contains(QStringLiteral("<H1>Purchasing - Slide (%1)</H1>").arg(id)));
    for (const QString& p : present)
        QVERIFY2(page.contains(p), qPrintable(p));
    for (const QString& a : absent)
        QVERIFY2(!page.contains(a), qPrintable(a));
}

void TestFlowChart::indexListsPublishedProcessesAndWritesEveryChart()
{
    // Called first while no step exists, to get the page for an empty system; the later call
    // writes the same file anew.
    HTML_FlowChartIndex();
    QVERIFY(site_->page(QStringLiteral("indexes/fcindex.html"))
                .contains(QStringLiteral("There are no Flow Charts in the system")));

    site_->db().exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Draft]) VALUES (2, 'Draft', 1)"));
    add({{1, "Begin", 0, 0, 2, true}, {2, "End"}});
    // Step 5 belongs to the draft, process 2. The index must leave it out, yet its chart and its
    // instruction list are still written, as the last loop checks.
    add({{5, "Sketch", 0, 0, 0, true}}, 2);
    HTML_FlowChartIndex();
    const QString index = site_->page(QStringLiteral("indexes/fcindex.html"));
    QVERIFY(index.contains(QStringLiteral("HRef=\"../fcharts/ch1.html\">Purchasing</A>")));
    QVERIFY(index.contains(QStringLiteral("HRef=\"../process/qp1.html\">1</A>")));
    QVERIFY(!index.contains(QStringLiteral("ch5.html")));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/toolbars/f_fcidx.html")));
    for (const char* page : {"fcharts/ch1.html", "fcharts/al1.html", "fcharts/ch5.html", "fcharts/al5.html"})
        QVERIFY2(QFile::exists(site_->out() + QLatin1Char('/') + QLatin1String(page)), page);
}

void TestFlowChart::gridKeepsOnlyTheCellsWritten()
{
    // The largest grid a 16-bit setting names: 32,767 x 32,767 cells, which
    // held whole would take some 146 GB.
    FlowChartGrid grid(32766, 32767);
    QCOMPARE(grid.cellsHeld(), std::size_t(0));
    QVERIFY(grid.inside(32767, 32767) && !grid.inside(32768, 1) && !grid.inside(1, 0));
    // std::as_const picks the reading at(), which gives an empty cell without storing one; the
    // at() of a grid that may be changed stores the cell it returns.
    QCOMPARE(std::as_const(grid).at(5, 5).Kind, qint32(CellEmpty));
    QCOMPARE(grid.cellsHeld(), std::size_t(0)); // reading writes nothing
    // Written first and in the lowest row, but in a far column. A search by row, or in the order
    // of writing, would return this cell instead of (20, 900).
    grid.at(16384, 3).ItemID = 7;
    grid.at(20, 900).ItemID = 7;
    grid.at(20, 901).ItemID = 7;
    grid.at(32767, 1).ItemID = 9; // the spare column
    QCOMPARE(grid.cellsHeld(), std::size_t(4));
    qint32 c = 0, r = 0;
    // The first by column, then by row; the spare column is not searched.
    QVERIFY(grid.find(7, c, r));
    QCOMPARE(QPoint(c, r), QPoint(20, 900));
    QVERIFY(!grid.find(9, c, r));
    // Column 32768 lies beyond even the spare column, and there the access throws instead of
    // adding a cell.
    QVERIFY_THROWS_EXCEPTION(FlowGridOutside, grid.at(32768, 1));
}

namespace {
// The highest memory use of the whole process so far, in kilobytes on Linux. It never falls, so a
// difference of two readings shows only what went beyond every earlier peak.
long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
} // namespace

// A chart of 200 steps and loops on the largest grid the Options dialog
// takes, and then on a grid of 32,766 x 32,767 as a database may hold it: the
// program reads the latter as the former, and neither costs more than its chart.
void TestFlowChart::largestGridPublishedInBoundedTimeAndMemory()
{
    // Steps 100 to 299 lead each to the next. Every twentieth from 105 on is a question: 105 has
    // Yes to 106, No back to 100 and no next. The last, 299, leads back to 100, so the chart has
    // many loops of different lengths.
    for (int i = 0; i < 200; ++i)
        site_->db().exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], "
                                        "[NextRef], [Start]) VALUES (%1, 1, 'Step %1', %2, %3, %4, %5)")
                             .arg(100 + i)
                             .arg(i % 20 == 5 ? 100 + i + 1 : 0)
                             .arg(i % 20 == 5 ? 100 : 0)
                             .arg(i % 20 == 5 ? 0 : i == 199 ? 100 : 100 + i + 1)
                             .arg(i == 0 ? 1 : 0));
    platform::ScopedScriptedPrompter boxes;
    // Loops are drawn, not annotated, so each way back to step 100 has to find its path across the
    // grid.
    vrn_main::Company.SysSettings.AttemptLoop = true;
    const QString page = site_->out() + QStringLiteral("/fcharts/ch100.html");
    QStringList pages;
    const QSize grids[] = {QSize(dba::FlowChartColumnsRange.most, dba::FlowChartRowsRange.most), QSize(32766, 32767)};
    for (const QSize grid : grids) {
        // The settings are 16-bit, and 32767 is the most that fits, so the casts lose nothing.
        vrn_main::Company.SysSettings.FCCols = qint16(grid.width());
        vrn_main::Company.SysSettings.FCRows = qint16(grid.height());
        // Both steps are needed for the second grid: without the first the chart would count as
        // done, and without the second the page of the first grid could be read again.
        ClearFlowChartsDone();
        QFile::remove(page);
        const long before = peakKilobytes();
        // Processor time of this thread, so other work on the machine does not count against the
        // limit.
        const qint64 start = testsupport::ThreadCpuMs();
        PublishFlowChart(100, true, -1, true);
        const qint64 spent = testsupport::ThreadCpuMs() - start;
        QVERIFY2(spent < 20000, qPrintable(QStringLiteral("%1 ms of processor time").arg(spent)));
        QVERIFY2(peakKilobytes() - before < 64 * 1024,
                 qPrintable(QStringLiteral("%1 kB more").arg(peakKilobytes() - before)));
        QFile f(page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        pages << QString::fromUtf8(f.readAll());
    }
    QCOMPARE(boxes->messages(), QStringList());
    // The last step is on the page, so the chart was not cut short. The equal second page then
    // shows that the oversized grid was read as the largest allowed one.
    QVERIFY(pages[0].contains(QStringLiteral("Step 299")));
    QCOMPARE(pages[1], pages[0]);
}

// Runs with a core application and no windows; the tests that look at messages read them from the
// scripted prompter.
QTEST_GUILESS_MAIN(TestFlowChart)
#include "tst_flowchart.moc"
