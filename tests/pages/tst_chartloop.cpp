// Whether a flow chart's steps ever end, and which two steps close its loop:
// steps that join again after a choice are no loop, and a loop that a choice
// leaves for an end is no endless one.
#include "pages/chartloop.h"

#include <QHash>
#include <QTest>

using StepChart = QHash<qint32, QList<qint32>>; // each step and the steps it leads to
using Loop = std::pair<qint32, qint32>;
Q_DECLARE_METATYPE(StepChart)
Q_DECLARE_METATYPE(Loop)

class TestChartLoop : public QObject {
    Q_OBJECT
private slots:
    void loopsAreToldFromJoins_data();
    void loopsAreToldFromJoins();
};

void TestChartLoop::loopsAreToldFromJoins_data()
{
    QTest::addColumn<StepChart>("chart");
    QTest::addColumn<Loop>("loop");
    QTest::newRow("a line to its end") << StepChart{{1, {2}}, {2, {3}}, {3, {}}} << Loop{0, 0};
    QTest::newRow("a Start alone") << StepChart{{1, {}}} << Loop{0, 0};
    QTest::newRow("a step leading to itself") << StepChart{{1, {2}}, {2, {2}}} << Loop{2, 2};
    QTest::newRow("the last step back to the Start") << StepChart{{1, {2}}, {2, {3}}, {3, {1}}} << Loop{3, 1};
    // Yes and No meet again at 4, which then leads back to 2: the join is
    // found first, the loop is 5 to 2.
    QTest::newRow("a join before the loop") << StepChart{{1, {2}}, {2, {3, 4}}, {3, {4}}, {4, {5}}, {5, {2}}}
                                            << Loop{5, 2};
    QTest::newRow("a join, then an end") << StepChart{{1, {2, 3}}, {2, {4}}, {3, {4}}, {4, {}}} << Loop{0, 0};
    QTest::newRow("a loop with a way out") << StepChart{{1, {2}}, {2, {1, 3}}, {3, {}}} << Loop{0, 0};
}

void TestChartLoop::loopsAreToldFromJoins()
{
    QFETCH(StepChart, chart);
    QFETCH(Loop, loop);
    QCOMPARE(vrn_pages::EndlessLoop(1, [&chart](qint32 id) { return chart.value(id); }), loop);
}

QTEST_APPLESS_MAIN(TestChartLoop)
#include "tst_chartloop.moc"
