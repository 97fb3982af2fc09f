// Where every page and folder of the published site lies.
#include "core/state.h"
#include "publish/layout.h"

#include <QTest>

using namespace publish;

// Checks the rules that turn a page kind, its IDs and the output folder setting into a path, and
// those that strip, normalise and shorten paths and names. The tests create no files: they compare
// text only. The engine reads the folder and the scheme from the global company settings, so
// init() sets both again before each data row, and a test may overwrite the folder without
// disturbing the next.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void everyKind_data();
    void everyKind();
    void outputFolderAsTyped_data();
    void outputFolderAsTyped();
    void stripPublishPath_data();
    void stripPublishPath();
    void normalisePagePath_data();
    void normalisePagePath();
    void longNamesFitAFile_data();
    void longNamesFitAFile();
};

void TestLayout::init()
{
    // Both values are in mixed case on purpose. The folder must come back as typed, while the
    // scheme appears in lower case, as in "css/corporate/bullets".
    vrn_main::Company.SysSettings.OnLineFiles = QStringLiteral("/srv/Intranet");
    vrn_main::Company.SysSettings.Scheme = QStringLiteral("Corporate");
}

void TestLayout::everyKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("id2");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<QString>("below");

    // One page kind with its IDs and the expected paths below the output folder.
    struct Row {
        int kind, id, id2;
        const char* plain;
        const char* framed; // nullptr: the kind has no frame form
    };
    // An ID of -1 stands for none given. Only kind 4 uses the second ID: 7 and 2 give
    // "old_qp7_2.html". Paths that end in a slash or in "f_" are beginnings to which a name is
    // still to be added, and the empty path of kind 26 is the output folder itself. Kinds 32 and
    // 33 share their paths.
    const Row rows[] = {
        {0, -1, 0, "css/corporate/bullets", nullptr},
        {1, -1, 0, "grafix/main/chart", nullptr},
        {2, -1, 0, "toolbars/tb_main.html", nullptr},
        {3, 12, 0, "process/qp12.html", nullptr},
        {4, 7, 2, "process/old_qp7_2.html", nullptr},
        {5, 9, 0, "audit/a9.html", nullptr},
        {6, 4, 0, "charts/ch4.html", "toolbars/framech4.html"},
        {7, 3, 0, "fcharts/ch3.html", nullptr},
        {8, 3, 0, "audit/ac3.html", nullptr},
        {9, -1, 0, "index.html", nullptr},
        {10, 2, 0, "documents/app2.html", nullptr},
        {11, -1, 0, "tree.html", nullptr},
        {12, -1, 0, "flash.html", nullptr},
        {13, -1, 0, "indexes/aqpindex.html", "toolbars/f_aqpidx.html"},
        {14, -1, 0, "indexes/uqpindex.html", "toolbars/f_uqpidx.html"},
        {15, -1, 0, "indexes/sqpindex.html", "toolbars/f_sqpidx.html"},
        {16, -1, 0, "indexes/fcindex.html", "toolbars/f_fcidx.html"},
        {17, -1, 0, "indexes/cindex.html", "toolbars/f_cidx.html"},
        {18, -1, 0, "css/corporate/toolbar/", nullptr},
        {19, -1, 0, "css/corporate/chart/", nullptr},
        {20, -1, 0, "css/corporate/fchart/", nullptr},
        {21, 5, 0, "audit/acp5.html", nullptr},
        {22, -1, 0, "audit/auditp.html", "toolbars/f_auditp.html"},
        {23, -1, 0, "documents/", "toolbars/f_"},
        {24, -1, 0, "documents/updates.html", "toolbars/f_updates.html"},
        {25, -1, 0, "indexes/applist.html", "toolbars/f_applist.html"},
        {26, -1, 0, "", nullptr},
        {27, -1, 0, "indexes/azindexa.html", "toolbars/f_azidxa.html"},
        {28, -1, 0, "indexes/azindexu.html", "toolbars/f_azidxu.html"},
        {29, 6, 0, "charts/cl6.html", nullptr},
        {30, -1, 0, "audit/", "toolbars/f_adtrs.html"},
        {31, -1, 0, "indexes/catindex.html", "toolbars/f_catidx.html"},
        {32, 8, 0, "meetings/m8.html", "toolbars/f_m8.html"},
        {33, 8, 0, "meetings/m8.html", "toolbars/f_m8.html"},
        {34, 11, 0, "fcharts/sl11.html", nullptr},
        {35, 2, 0, "charts/chd2.html", nullptr},
        {36, -1, 0, "toolbars/", nullptr},
        {37, 3, 0, "fcharts/al3.html", nullptr},
        {38, 3, 0, "sqlreports/sql_3.html", "toolbars/fsql3.html"},
        {39, -1, 0, "css/corporate", nullptr},
    };
    // Each kind is asked for twice, without and with the frame flag, so the 40 kinds give 80 data
    // rows.
    for (const Row& r : rows) {
        const QString plain = QString::fromLatin1(r.plain);
        QTest::addRow("kind %d", r.kind) << r.kind << r.id << r.id2 << false << plain;
        // The frame flag is ignored by a kind without a frame form.
        QTest::addRow("kind %d frame", r.kind)
            << r.kind << r.id << r.id2 << true << (r.framed ? QString::fromLatin1(r.framed) : plain);
    }
    // Kind 2 treats -1 as the main toolbar and another ID as that process's own toolbar.
    QTest::newRow("main toolbar by 2 and -1") << 2 << -1 << 0 << false << QStringLiteral("toolbars/tb_main.html");
    QTest::newRow("toolbar of process 5") << 2 << 5 << 0 << false << QStringLiteral("toolbars/tb_5.html");
    // Zero is an ordinary ID, and a negative one goes into the name as it is; neither gives an
    // empty path.
    QTest::newRow("process 0") << 3 << 0 << 0 << false << QStringLiteral("process/qp0.html");
    QTest::newRow("negative ID") << 3 << -4 << 0 << false << QStringLiteral("process/qp-4.html");
}

void TestLayout::everyKind()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, id2);
    QFETCH(bool, frame);
    QFETCH(QString, below);
    // The setting has no closing slash, so this also checks that exactly one is put between the
    // folder and the rest.
    QCOMPARE(GetFileName(kind, id, id2, frame), QStringLiteral("/srv/Intranet/") + below);
}

void TestLayout::outputFolderAsTyped_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // The folder keeps its case and gets forward slashes and a single closing slash, however it
    // was typed.
    QTest::newRow("kind 26 is the folder") << "/srv/Web/QS" << 26 << "/srv/Web/QS/";
    QTest::newRow("closing slash not doubled") << "/srv/Web/QS/" << 26 << "/srv/Web/QS/";
    QTest::newRow("backslashes") << "D:\\Web\\QS" << 26 << "D:/Web/QS/";
    // The test passes no ID, and the default of -1 lands in the name: for kind 3 it has no special
    // meaning.
    QTest::newRow("backslash at the end") << "D:\\Web\\QS\\" << 3 << "D:/Web/QS/process/qp-1.html";
    QTest::newRow("mixed-case folder kept") << "/srv/Web/QS" << 13 << "/srv/Web/QS/indexes/aqpindex.html";
    // Without a folder the result must be empty. A path such as "/process/qp-1.html" would point
    // at the root of the disk.
    QTest::newRow("no folder: no path") << "" << 3 << "";
    QTest::newRow("blank folder: no path") << "   " << 26 << "";
    // Kinds run from 0 to 39; a number on either side gives an empty path.
    QTest::newRow("kind 40") << "/srv/Web" << 40 << "";
    QTest::newRow("kind -1") << "/srv/Web" << -1 << "";
}

void TestLayout::outputFolderAsTyped()
{
    QFETCH(QString, setting);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // Replaces the folder that init() set, for this data row only.
    vrn_main::Company.SysSettings.OnLineFiles = setting;
    QCOMPARE(GetFileName(kind), expected);
}

void TestLayout::stripPublishPath_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // What is left keeps the separators and the case of the path passed in.
    QTest::newRow("below the folder") << "C:\\Intranet" << "C:\\Intranet\\grafix\\a.gif" << "grafix\\a.gif";
    // The folder is matched without regard to case, yet the rest stays "Grafix/A.gif" and is not
    // lowered.
    QTest::newRow("case and separators ignored")
        << "/srv/Intranet" << "/SRV/intranet/Grafix/A.gif" << "Grafix/A.gif";
    QTest::newRow("elsewhere") << "C:\\Intranet" << "E:\\Pictures\\a.gif" << "E:\\Pictures\\a.gif";
    // Nothing would be left after the folder, so the path comes back whole and not as an empty
    // text.
    QTest::newRow("the folder itself") << "C:\\Intranet" << "C:\\Intranet\\" << "C:\\Intranet\\";
    // "C:\Intra" is only the beginning of the folder's name, so nothing is cut.
    QTest::newRow("shorter than the folder") << "C:\\Intranet" << "C:\\Intra" << "C:\\Intra";
    // An empty setting must not count as a beginning that every path shares; the leading slash
    // stays.
    QTest::newRow("no folder set") << "" << "/srv/a.gif" << "/srv/a.gif";
}

void TestLayout::stripPublishPath()
{
    QFETCH(QString, setting);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    vrn_main::Company.SysSettings.OnLineFiles = setting;
    QCOMPARE(StripPublishPath(path), expected);
}

void TestLayout::normalisePagePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Below the output folder everything is lowered, folders included, while the folder itself is
    // written as in the setting, even if the path passed in spells it differently.
    QTest::newRow("below: lower case") << "/srv/Intranet/Documents/Publish.HTML"
                                       << "/srv/Intranet/documents/publish.html";
    QTest::newRow("folder matched without case") << "/SRV/intranet/Indexes/A.html"
                                                 << "/srv/Intranet/indexes/a.html";
    QTest::newRow("backslashes") << "\\srv\\Intranet\\Process\\QP3.html" << "/srv/Intranet/process/qp3.html";
    // Outside the output folder the names of the folders are not the site's to choose, so
    // "Reports" keeps its capital and only the file name is lowered.
    QTest::newRow("elsewhere: file name only") << "/tmp/Reports/Status Report.HTML"
                                               << "/tmp/Reports/status report.html";
}

void TestLayout::normalisePagePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(NormalisePagePath(path), expected);
}

void TestLayout::longNamesFitAFile_data()
{
    // The second column is the number of bytes the caller will add to the stem, such as a number
    // or an extension.
    QTest::addColumn<QString>("stem");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("kept");
    QTest::newRow("short") << "policy" << 7 << true;
    // 224 + 7 = 231 bytes still pass and 225 + 7 = 232 do not, which puts the limit at 231.
    QTest::newRow("just fits") << QString(224, QLatin1Char('a')) << 7 << true;
    QTest::newRow("one byte over") << QString(225, QLatin1Char('a')) << 7 << false;
    // 42 letters of two bytes each, three characters a byte in the token.
    QTest::newRow("auditor token") << QString(84, QLatin1Char('x')).repeated(3) << 15 << false;
    // The length counts in bytes, not characters: 245 letters of two bytes make 490.
    QTest::newRow("two-byte letters") << QString(245, QChar(0xFC)) << 7 << false;
    // Each of these letters is four bytes in UTF-8 and a pair of units in a QString, 280 bytes and
    // 140 units in all, so a careless cut could split a pair.
    QTest::newRow("four-byte letters") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(70) << 7 << false;
}

// Checks a shortened stem by its properties, so the way the names are told apart can change
// without touching the test. Converting to UTF-8 and back finds a split letter, since half a pair
// would return as a replacement character. The same stem must always give the same name, or links
// written at different times would miss the page.
void TestLayout::longNamesFitAFile()
{
    QFETCH(QString, stem);
    QFETCH(int, extra);
    QFETCH(bool, kept);
    const QString fitted = FitFileStem(stem, extra);
    QCOMPARE(fitted == stem, kept);
    QVERIFY(fitted.toUtf8().size() + extra <= MaxPageNameBytes);
    // Whole letters, and the same answer every time.
    QCOMPARE(QString::fromUtf8(fitted.toUtf8()), fitted);
    QCOMPARE(FitFileStem(stem, extra), fitted);
    if (!kept) {
        // The beginning stays readable. Twenty units are ten whole pairs in the four-byte case, so
        // this comparison splits none either.
        QVERIFY(fitted.startsWith(stem.left(20)));
        // A letter takes up to four bytes, so a cut between letters may leave up to three unused:
        // with a limit of 231 the total must lie between 228 and 231. This catches a stem cut
        // shorter than needed.
        QVERIFY(fitted.toUtf8().size() + extra > MaxPageNameBytes - 4);
        // Two names alike in their first part stay two files.
        QVERIFY(FitFileStem(stem + QLatin1Char('b'), extra) != fitted);
    }
}

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
