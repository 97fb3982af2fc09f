// The small shared helpers: command switches, cuts between markers, category
// slots, progress percentages and where status goes.
#include "core/helpers.h"
#include "app/startup.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>
#include <stdexcept>

using namespace vrn_main;
using platform::ScopedScriptedPrompter;

// Most of these tests are tables: a _data function fills the rows and the function of the same
// name runs once for each. The slot tests work on a fresh database copy, and the questions and
// messages go to a scripted prompter, so no window is needed.
class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void switches_data();
    void switches();
    void textBetween_data();
    void textBetween();
    void textBetweenFails_data();
    void textBetweenFails();
    void crLfToComma_data();
    void crLfToComma();
    void nullToStr();
    void confirm();
    void categoryAlphabet();
    void findSlot();
    void findSlotWhenFull();
    void progressPercent_data();
    void progressPercent();
    void updateStatusReachesTheView();
};

// A switch has to match a whole argument, without regard to case. The first argument is the
// program path and is skipped, which is why "/p" in that place does not publish.
void TestHelpers::switches_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("publish");
    QTest::addColumn<bool>("debug");
    const QString exe = QStringLiteral("/usr/bin/vorn");
    QTest::newRow("none") << QStringList{exe} << false << false;
    QTest::newRow("/p") << QStringList{exe, "/p"} << true << false;
    QTest::newRow("/P") << QStringList{exe, "/P"} << true << false;
    QTest::newRow("/debug") << QStringList{exe, "/debug"} << false << true;
    QTest::newRow("/DEBUG") << QStringList{exe, "/DEBUG"} << false << true;
    QTest::newRow("both, any order") << QStringList{exe, "/Debug", "/p"} << true << true;
    QTest::newRow("/publish is no switch") << QStringList{exe, "/publish"} << false << false;
    QTest::newRow("path holding /p") << QStringList{exe, "/home/pat/p/site"} << false << false;
    QTest::newRow("program path itself") << QStringList{"/p", "x"} << false << false;
    QTest::newRow("switch inside a word") << QStringList{exe, "x/debugger"} << false << false;
    QTest::newRow("other switches") << QStringList{exe, "/q", "-p", "p"} << false << false;
}

void TestHelpers::switches()
{
    QFETCH(QStringList, args);
    QFETCH(bool, publish);
    QFETCH(bool, debug);
    const CommandSwitches s = ParseCommandSwitches(args);
    QCOMPARE(s.publish, publish);
    QCOMPARE(s.debug, debug);
}

// Positions count from 1, and the last column is what the position argument holds afterwards: the
// place of the start marker, or 0 if it is absent. An empty start marker is found at the place
// where the search begins, and an empty end marker means up to the end of the text.
void TestHelpers::textBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("position");
    QTest::newRow("file title") << "Form12.pdf" << "" << "." << 1 << "Form12" << 1;
    QTest::newRow("no full stop") << "Form12" << "" << "." << 1 << "" << 1;
    QTest::newRow("page of page:topic") << "page:topic" << "" << ":" << 1 << "page" << 1;
    QTest::newRow("topic of page:topic") << "page:topic" << ":" << "" << 1 << "topic" << 5;
    QTest::newRow("page without colon, page part") << "page" << "" << ":" << 1 << "" << 1;
    // With the start marker absent the whole text comes back, and position 0 is how a caller can
    // tell this from a real topic.
    QTest::newRow("page without colon, topic part") << "page" << ":" << "" << 1 << "page" << 0;
    // The marker is given without its closing bracket, so the bracket stays in the result.
    QTest::newRow("tags") << "<Help>7:19</Help>" << "<Help" << "</Help>" << 1 << ">7:19" << 1;
    QTest::newRow("both absent") << "abc" << "<" << ">" << 1 << "" << 0;
    QTest::newRow("only end marker") << "abc>def" << "<" << ">" << 1 << "abc" << 0;
    // The search starts at character 2 and so passes over the first bracket. The next one is
    // character 4 of "[a][b]".
    QTest::newRow("from later position") << "[a][b]" << "[" << "]" << 2 << "b" << 4;
    // "<Help>" is not found, so its position counts as 0, yet its length of 6 is still added. The
    // cut begins at character 6, the ">" of "<HELP>", and stops before the end marker at character
    // 8, which leaves ">x".
    QTest::newRow("case matters") << "<HELP>x</Help>" << "<Help>" << "</Help>" << 1 << ">x" << 0;
}

void TestHelpers::textBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, from);
    QFETCH(QString, result);
    QFETCH(int, position);
    // The position is passed by reference as a 16-bit number: it says where to start and returns
    // where the start marker was found.
    qint16 pos = qint16(from);
    QCOMPARE(GetTextBetween(text, start, end, pos), result);
    QCOMPARE(int(pos), position);
}

// Cases where the cut cannot be made. In the first, the text would begin at character 7 while the
// missing end marker counts as position 0. In the last, a marker of 6 characters reaches past a
// text of 1.
void TestHelpers::textBetweenFails_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("end marker missing") << "<Help>7:19" << "<Help>" << "</Help>";
    QTest::newRow("empty text, empty start") << "" << "" << ":";
    QTest::newRow("marker far longer than text") << "a" << "<Help>" << "";
}

void TestHelpers::textBetweenFails()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    qint16 pos = 1;
    // Callers have to expect this exception for text without its closing marker; an empty result
    // is not given in its place.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GetTextBetween(text, start, end, pos));
}

// The pair CR LF alone becomes a comma and a blank. Single CR or LF characters, and the two in
// reverse order, pass through.
void TestHelpers::crLfToComma_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("three lines") << "a\r\nb\r\nc" << "a, b, c";
    QTest::newRow("no breaks") << "a b" << "a b";
    QTest::newRow("lone CR and LF stay") << "a\rb\nc" << "a\rb\nc";
    QTest::newRow("LF CR is no pair") << "a\n\rb" << "a\n\rb";
}

void TestHelpers::crLfToComma()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(CrLfToComma(in), out);
}

void TestHelpers::nullToStr()
{
    QCOMPARE(NullToStr(QVariant()), QString());
    QCOMPARE(NullToStr(QVariant(12)), QStringLiteral("12"));
    // Truth values are written with a capital, unlike QVariant's own toString, which gives "true".
    // The quote in the next line is not doubled, so the result is not prepared for use inside SQL.
    QCOMPARE(NullToStr(QVariant(true)), QStringLiteral("True"));
    QCOMPARE(NullToStr(QVariant(QStringLiteral("x'y"))), QStringLiteral("x'y"));
}

void TestHelpers::confirm()
{
    ScopedScriptedPrompter p;
    // Answers are handed out in the order listed: No for the first question, Yes for the second.
    p->answers = {platform::Answer::No, platform::Answer::Yes};
    QVERIFY(!Confirm(QString(), QStringLiteral("Delete it?")));
    QVERIFY(Confirm(QStringLiteral("Delete"), QStringLiteral("Delete it?")));
    QCOMPARE(p->requests.size(), std::size_t(2));
    // Both questions reached the prompter. The first was asked with an empty title and shows the
    // default one.
    QCOMPARE(p->requests[0].title, QStringLiteral("VORN"));
    QCOMPARE(p->requests[0].buttons, platform::Buttons::YesNo);
    QCOMPARE(p->requests[0].icon, platform::Icon::Question);
    QCOMPARE(p->requests[1].title, QStringLiteral("Delete"));
}

void TestHelpers::categoryAlphabet()
{
    const QString a = CategoryAlphabet();
    // The codes from '0' (48) to 'Z' (90) are 43 characters, and leaving out the question mark
    // (63) makes 42.
    QCOMPARE(a.size(), 42);
    QCOMPARE(a, QStringLiteral("0123456789:;<=>@ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

// A child's ID is its parent's ID plus two characters of the alphabet, and FindSlot returns the
// first pair in alphabet order with no row in [Categories].
void TestHelpers::findSlot()
{
    testsupport::TemplateCopy db;
    ScopedScriptedPrompter p;
    QCOMPARE(FindSlot(QStringLiteral("00")), QStringLiteral("0000"));
    db.exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID]) VALUES ('0000')"));
    QCOMPARE(FindSlot(QStringLiteral("00")), QStringLiteral("0001"));
    // Blanks around the parent are dropped before the children are looked up.
    QCOMPARE(FindSlot(QStringLiteral("  00 ")), QStringLiteral("0001"));
    // Every child 00..09 taken: the colon follows.
    for (int i = 1; i <= 9; ++i)
        db.exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID]) VALUES ('000%1')").arg(i));
    QCOMPARE(FindSlot(QStringLiteral("00")), QStringLiteral("000:"));
    // After '>' comes '@', since the question mark between them is not in the alphabet.
    db.exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID]) VALUES ('000:'), ('000;'), "
                           "('000<'), ('000='), ('000>')"));
    QCOMPARE(FindSlot(QStringLiteral("00")), QStringLiteral("000@"));
    // After 0Z comes 10.
    db.exec(QStringLiteral("DELETE FROM [Categories]"));
    // The recursive query counts from 48 to 90 and skips 63, which fills the 42 children AB00 to
    // AB0Z. The next free one then has to change the first of the two characters.
    db.exec(QStringLiteral(
        "WITH RECURSIVE c(n) AS (SELECT 48 UNION ALL SELECT n + 1 FROM c WHERE n < 90) "
        "INSERT INTO [Categories] ([Cat ID]) SELECT 'AB0' || char(n) FROM c WHERE n <> 63"));
    QCOMPARE(FindSlot(QStringLiteral("AB")), QStringLiteral("AB10"));
    QVERIFY(p->messages().isEmpty());
}

// Fills all 42 x 42 = 1764 pairs below one parent. No free slot is reported as an empty text, and
// another parent is not affected.
void TestHelpers::findSlotWhenFull()
{
    testsupport::TemplateCopy db;
    db.exec(QStringLiteral(
        "WITH RECURSIVE c(n) AS (SELECT 48 UNION ALL SELECT n + 1 FROM c WHERE n < 90) "
        "INSERT INTO [Categories] ([Cat ID]) SELECT 'Q' || char(a.n) || char(b.n) "
        "FROM c a, c b WHERE a.n <> 63 AND b.n <> 63"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Categories]")), QStringLiteral("1764"));
    QCOMPARE(FindSlot(QStringLiteral("Q")), QString());
    QCOMPARE(FindSlot(QStringLiteral("R")), QStringLiteral("R00"));
}

void TestHelpers::progressPercent_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    // A total of zero gives 0 percent without dividing. A count beyond the total is held at 100 in
    // the next row.
    QTest::newRow("no total") << 5 << 0 << 0;
    QTest::newRow("past the end") << 9 << 8 << 100;
    QTest::newRow("at the end") << 8 << 8 << 100;
    // Exact halves go to the even neighbour: 12.5 becomes 12, 37.5 becomes 38 and 62.5 becomes 62.
    // Plain rounding up would give 13 and 63.
    QTest::newRow("1 of 8, half to even") << 1 << 8 << 12;
    QTest::newRow("3 of 8, half to even") << 3 << 8 << 38;
    QTest::newRow("5 of 8, half to even") << 5 << 8 << 62;
    QTest::newRow("1 of 3") << 1 << 3 << 33;
    QTest::newRow("2 of 3") << 2 << 3 << 67;
    QTest::newRow("nothing done") << 0 << 8 << 0;
}

void TestHelpers::progressPercent()
{
    QFETCH(int, current);
    QFETCH(int, total);
    QFETCH(int, percent);
    QCOMPARE(ProgressPercent(current, total), percent);
}

namespace {
// Writes each call down as one line of text, arguments included, so a single list comparison
// checks the calls, their values and their order. A bool is written as 1 or 0.
struct RecordingView : StatusView {
    QStringList calls;
    void SetBusy(bool busy) override { calls << QStringLiteral("busy %1").arg(busy); }
    void ShowStatus(const QString& text, qint32 percent) override
    {
        calls << QStringLiteral("status %1 %2").arg(text).arg(percent);
    }
    void ShowProgressWindow(const QString& title, const QString& text, qint32 overall,
                            qint32 percent) override
    {
        calls << QStringLiteral("window %1 %2 %3 %4").arg(title, text).arg(overall).arg(percent);
    }
    void HideProgressWindow() override { calls << QStringLiteral("hide"); }
    void SetProgressCaption(const QString& text) override { calls << QStringLiteral("caption ") + text; }
    void SetProgressValue(qint32 value) override { calls << QStringLiteral("value %1").arg(value); }
};
} // namespace

void TestHelpers::updateStatusReachesTheView()
{
    // Without a view every call is safe and shows nothing.
    InstallStatusView(nullptr);
    UpdateStatus(QStringLiteral("Loading Users..."), 1, 8, true);
    SetProgressCaption(QStringLiteral("Processes"));
    SetProgressValue(40);

    RecordingView view;
    // The view is a local object known to the helpers by its address, so it is taken out again
    // below, before the comparison that could end the test early.
    InstallStatusView(&view);
    UpdateStatus(QStringLiteral("Loading Users..."), 3, 8, true);
    // The window gets two percentages: 40 is passed in as the overall progress, and 1 of 8 is
    // worked out as 12. The busy state is reported ahead of it.
    UpdateStatus(QStringLiteral("Publishing"), 1, 8, false, true, QStringLiteral("VORN UPDATING..."), 40);
    // Asks for the progress window with no title, no total and no overall progress, and the view
    // is told to hide it.
    UpdateStatus(QStringLiteral("x"), 0, 0, false, true, QString(), 0);
    SetProgressCaption(QStringLiteral("Processes"));
    SetProgressValue(55);
    // With the defaults the busy state ends and the text is shown at 0 percent.
    UpdateStatus(QStringLiteral("Ready"));
    InstallStatusView(nullptr);
    QCOMPARE(view.calls, QStringList({"busy 1", "status Loading Users... 38", "busy 0",
                                      "window VORN UPDATING... Publishing 40 12", "busy 0", "hide",
                                      "caption Processes", "value 55", "busy 0", "status Ready 0"}));
}

// No test here needs a window, so this macro creates a QCoreApplication and the tests run without
// a display.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
