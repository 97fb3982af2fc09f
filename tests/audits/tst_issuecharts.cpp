// The audit-issue pages and the measurement charts: the scale of a chart, and
// a publish of a small audit record (issues of two types and one whose audit
// is gone, an action, a measured item with completed and open audits, an
// item of a draft process) checked against golden pages.
#include "../publish/publishfixture.h"
#include "audits/audits.h"
#include "audits/charts.h"
#include "audits/issuepages.h"
#include "core/registry.h"
#include "meetings/pages.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/seed.h"
#include "testsupport.h"

#include <QLocale>
#include <QTest>

using namespace vrn_audits;

class TestIssueCharts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init();
    void cleanup();
    void chartScale_data();
    void chartScale();
    void publishWritesIssuesAndCharts_data();
    void publishWritesIssuesAndCharts();
    void emptyRecord();
    void chartButtonWritesBeforeAnyPublish();

private:
    void exec(const QString& sql) const { site_->db().exec(sql); }
    void publishSteps();
    std::unique_ptr<publishtest::Site> site_;
};

void TestIssueCharts::init()
{
    vrn_main::InstallClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 30)); });
    site_ = std::make_unique<publishtest::Site>();
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    QVERIFY(publish::EnsureOutputLayout());
    vrn_main::Features().Clear();
    RegisterIssueAndChartPages(vrn_main::Features());
    IssueActionRow() = [](const dba::Actions_IJ_GroupsRecord& a, const QString& page) {
        return vrn_meetings::HTML_ActionPoint(a, page, false);
    };
}

void TestIssueCharts::cleanup()
{
    site_.reset();
    IssueActionRow() = {};
    PageWriters().chart = {};
    vrn_main::Features().Clear();
    vrn_main::InstallClock({});
    QLocale::setDefault(QLocale::system());
}

void TestIssueCharts::publishSteps()
{
    vrn_main::Features().PublishStep(QStringLiteral("Audit issues"))();
    vrn_main::Features().PublishStep(QStringLiteral("Chart index"))();
}

// The scale's top is the ceiling of the largest value, so the tallest bar is
// at most the chart's height; heights keep two decimals, halves to even,
// with "." in any locale.
void TestIssueCharts::chartScale_data()
{
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QStringList>("heights");
    const QString en = QStringLiteral("en_GB");
    QTest::newRow("below a whole number") << QList<float>{2.5f, 1.0f} << en << 3.0 << QStringList{"270.83", "108.33"};
    QTest::newRow("at a whole number") << QList<float>{3.0f, 1.5f} << en << 3.0 << QStringList{"325", "162.5"};
    QTest::newRow("just above") << QList<float>{3.25f, 3.0f} << en << 4.0 << QStringList{"264.06", "243.75"};
    QTest::newRow("half pixel rounds to even") << QList<float>{1.0f, 8.0f} << en << 8.0 << QStringList{"40.62", "325"};
    QTest::newRow("values below one") << QList<float>{0.2f, 0.5f} << en << 1.0 << QStringList{"65", "162.5"};
    QTest::newRow("all zero") << QList<float>{0.0f, 0.0f} << en << 1.0 << QStringList{"0", "0"};
    QTest::newRow("negative value has no bar") << QList<float>{-2.0f, 1.0f} << en << 1.0 << QStringList{"0", "325"};
    QTest::newRow("comma locale") << QList<float>{2.5f, 0.5f} << QStringLiteral("de_DE") << 3.0
                                  << QStringList{"270.83", "54.17"};
    QTest::newRow("large value") << QList<float>{1e9f, 5e8f} << en << 1e9 << QStringList{"325", "162.5"};
}

void TestIssueCharts::chartScale()
{
    QFETCH(QList<float>, values);
    QFETCH(QString, locale);
    QFETCH(double, scale);
    QFETCH(QStringList, heights);
    QLocale::setDefault(QLocale(locale));
    const double top = ChartScale(std::vector<float>(values.begin(), values.end()));
    QCOMPARE(top, scale);
    QStringList got;
    for (const float v : values)
        got << BarHeight(v, top);
    QCOMPARE(got, heights);
}

// The whole record in a comma locale: values keep "." and no date has a
// two-digit year.
void TestIssueCharts::publishWritesIssuesAndCharts_data()
{
    QTest::addColumn<QString>("page");
    for (const char* page : {"documents/aissues.html", "documents/aissuesc.html", "charts/ch1.html",
                             "charts/ch2.html", "indexes/cindex.html"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

void TestIssueCharts::publishWritesIssuesAndCharts()
{
    QFETCH(QString, page);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Audit statuses (one with an [ID] well past 100), issue types (two of one
    // name, one without an icon) and a key success factor.
    exec(QStringLiteral("DELETE FROM [Groups] WHERE [Group Type] IN ('AST', 'AIT', 'KSF', 'ACT')"));
    exec(QStringLiteral(
        "INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
        "(3, 'Open', 'AST', 'grafix/open.gif'), (150, 'Closed', 'AST', 'grafix/closed.gif'), "
        "(20, 'Minor', 'AIT', 'grafix/minor.gif'), (21, 'Major <NC>', 'AIT', ''), (22, 'Minor', 'AIT', 'grafix/other.gif'), "
        "(30, 'Delivery', 'KSF', 'grafix/ksf.gif'), (31, 'Bare', 'KSF', ''), (40, 'Fix', 'ACT', 'grafix/fix.gif'), "
        "(41, 'Plain', 'ACT', '')"));
    QVERIFY(site_->placePictures({QStringLiteral("grafix/open.gif"), QStringLiteral("grafix/closed.gif"),
                                  QStringLiteral("grafix/minor.gif"), QStringLiteral("grafix/other.gif"),
                                  QStringLiteral("grafix/ksf.gif"), QStringLiteral("grafix/fix.gif")}));
    exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Draft], [Approved]) VALUES "
                        "(5, 'Purchasing & <Supply>', 0, 1), (6, 'Draft work', 1, 0)"));
    exec(QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date], [Audit Complete], [Status]) VALUES "
        "(10, 5, 'ANN', '2025-11-04 00:00:00', 1, 150), (11, 5, 'BOB', '2026-01-12 00:00:00', 1, 3), "
        "(12, 5, 'ANN', '2026-02-09 00:00:00', 1, 3), (13, 5, 'ANN', '2026-03-10 00:00:00', 0, 3)"));
    // A higher-is-better item with its critical level at 5, measured in three
    // completed audits and in the open one; an item of the draft process that
    // was never measured; a plain check without a measurement.
    exec(QStringLiteral(
        "INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [AuditText], [Measurement Name], [Goal], [KSF], "
        "[High Target], [Critical Level]) VALUES "
        "(1, 5, 'On-time deliveries', 'Deliveries %', 'More', 30, 1, 5), (2, 6, 'Rejects', 'Rejected lots', '', 31, 0, 0), "
        "(3, 5, 'List signed', '', '', 0, 0, 0)"));
    exec(QStringLiteral("INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [Measurement], [OK], [Date]) "
                        "VALUES (10, 1, 5, 1, '2025-11-04 00:00:00'), (11, 1, 7.5, 1, '2026-01-12 00:00:00'), "
                        "(12, 1, 4.25, 0, '2026-02-09 14:30:00'), (13, 1, 99, 0, '2026-03-10 00:00:00')"));
    exec(QStringLiteral("INSERT INTO [Audit Issues] ([ID], [Audit ID], [Cleared], [Type], [Details]) VALUES "
                        "(1, 11, 0, 20, 'Late <delivery> & more' || char(13, 10) || 'second line'), "
                        "(2, 999, 0, 22, 'Audit gone'), (3, 10, 1, 21, 'Fixed'), (4, 12, 0, 21, 'Open major')"));
    exec(QStringLiteral("INSERT INTO [Actions] ([Completion Date], [Person Actioned], [Action Details], [Audit], "
                        "[Audit Issue Id], [Complete], [ActionType], [Outcome]) VALUES "
                        "('2026-03-20 00:00:00', 'BOB', 'Call <supplier>', 1, 1, 0, 40, ''), "
                        "('2026-03-21 00:00:00', 'ANN', 'Check stock', 1, 4, 0, 41, '')"));
    publishSteps();
    QCOMPARE(publish::PublishRun.PublishErrors, QStringList());
    const QString file = site_->out() + QLatin1Char('/') + page;
    const QByteArray text = publishtest::readAll(file);
    // A type without a picture shows none, and an issue whose audit is gone
    // links to no results page.
    QVERIFY(!text.contains("SRC=\"..\\\""));
    QVERIFY(!text.contains("acp999.html"));
    // A chart's dates are whole: no two-digit year (the footer is the page writer's).
    if (page.startsWith(QLatin1String("charts/"))) {
        const QString own = QString::fromUtf8(text).remove(QRegularExpression(QStringLiteral("Published on \\S+")));
        QVERIFY2(!own.contains(QRegularExpression(QStringLiteral("\\b\\d\\d\\.\\d\\d\\.\\d\\d\\b"))), text.constData());
    }
    publishtest::compareGolden(file, QStringLiteral("audits/golden/") + QFileInfo(page).fileName());
    // Charts of measured items only, each with its frame page.
    QCOMPARE(publishtest::filesBelow(site_->out() + QStringLiteral("/charts")),
             (QStringList{"ch1.html", "ch2.html"}));
    QVERIFY(QFile::exists(publish::GetFileName(publish::ItemChartPage, 1, 0, true)));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/toolbars/f_audisc.html")));
    QVERIFY(QFile::exists(site_->out() + QStringLiteral("/toolbars/f_cidx.html")));
}

// Nothing recorded yet: each page says so.
void TestIssueCharts::emptyRecord()
{
    exec(QStringLiteral("DELETE FROM [Groups] WHERE [Group Type] = 'AIT'"));
    exec(QStringLiteral("DELETE FROM [Audit Checklist]"));
    publishSteps();
    for (const char* page : {"documents/aissues.html", "documents/aissuesc.html"}) {
        const QString text = site_->page(QString::fromLatin1(page));
        QVERIFY2(text.contains(QStringLiteral("<HR>There are no Outstanding Issues from Audits.<BR><BR>\r\n"
                                              "There is no information for this report yet.")),
                 qPrintable(text));
    }
    QVERIFY(site_->page(QStringLiteral("indexes/cindex.html"))
                .contains(QStringLiteral("<H1>Index of Graphs</H1>\r\n<BR><HR>There are no charts in the Quality System.")));
}

// The checklist's chart button writes the page and its frame page even
// where no publish run has made the folders yet.
void TestIssueCharts::chartButtonWritesBeforeAnyPublish()
{
    QDir(site_->out()).removeRecursively();
    QDir().mkpath(site_->out());
    exec(QStringLiteral("INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [Measurement Name]) VALUES (7, 1, 'Speed')"));
    QVERIFY(PageWriters().chart);
    PageWriters().chart(7);
    QVERIFY(site_->page(QStringLiteral("charts/ch7.html")).contains(QStringLiteral("There is no data available")));
    QVERIFY(QFile::exists(publish::GetFileName(publish::ItemChartPage, 7, 0, true)));
}

QTEST_GUILESS_MAIN(TestIssueCharts)
#include "tst_issuecharts.moc"
