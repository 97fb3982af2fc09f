// The revision-marked text: its stored form, the user's edits with and
// without tracking, marks that never split a tag, and the page rendering.
#include "platform/revisedtext.h"

#include <QTest>

using platform::RevisedText;

namespace {

// One action of the user: `length` characters at `position` give way to `text`. Positions count
// UTF-16 units in the editor's view as the earlier edits of the row left it, not in the stored
// form, so markers are not counted.
struct Edit {
    qsizetype position;
    qsizetype length;
    QString text;
};
using Edits = QList<Edit>;

Edit ins(qsizetype at, const QString& text) { return {at, 0, text}; }
Edit del(qsizetype at, qsizetype length) { return {at, length, QString()}; }
Edit rep(qsizetype at, qsizetype length, const QString& text) { return {at, length, text}; }

// Decodes the literals as UTF-8, which the non-ASCII rows depend on.
QString u8(const char* text) { return QString::fromUtf8(text); }

// Markers of the stored form, short for the tables.
QString I(const QString& text) { return u8("<!--vorn:ins-->") + text + u8("<!--vorn:/ins-->"); }
QString D(const QString& text) { return u8("<!--vorn:del-->") + text + u8("<!--vorn:/del-->"); }

} // namespace

// Lets a QVariant carry the edit list, as addColumn and QFETCH need. The macro has to stand
// outside any namespace, hence its place after the closing brace.
Q_DECLARE_METATYPE(Edits)

class TestRevisedText : public QObject {
    Q_OBJECT
private slots:
    void storedTextLoadsAndSavesUnchanged_data();
    void storedTextLoadsAndSavesUnchanged();
    void edits_data();
    void edits();
    void renderingForPages_data();
    void renderingForPages();
};

void TestRevisedText::storedTextLoadsAndSavesUnchanged_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("marked");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("plain lines") << u8("First line\r\nSecond line\r\n") << false;
    QTest::newRow("typed HTML") << u8("<TABLE border=1><TR><TD>a &amp; b</TD></TR></TABLE>\r\n<UL><LI>x</UL>") << false;
    QTest::newRow("non-ASCII") << u8("Qualitätshandbuch Łódź 😀 — «ok»") << false;
    QTest::newRow("lone line feeds and tabs") << u8("a\nb\tc\rd") << false;
    // The first comment shares the markers' prefix but is none of them, and the second breaks off
    // before its name; both must pass as ordinary text.
    QTest::newRow("a comment of ours that is no marker") << u8("<!--vorn:note--> and <!--vorn:") << false;
    QTest::newRow("insertion and deletion")
        << u8("Scope: ") + D(u8("old")) + I(u8("new")) + u8(" text\r\n") << true;
    QTest::newRow("marks around HTML and CR LF")
        << u8("<P>") + I(u8("<B>Łódź</B>\r\n")) + u8("tail") + D(u8("\r\n<HR>")) << true;
    // A marker that the user typed is stored with a lit marker in front of its remainder, so
    // `<!--vorn:ins-->` becomes `<!--vorn:lit-->ins-->`. The row counts as marked because of the
    // real insertion around the second one.
    QTest::newRow("a typed marker, escaped") << u8("<!--vorn:lit-->ins--> ") + I(u8("<!--vorn:lit-->del-->")) << true;
}

// A text comes back byte for byte; one without marks is its own rendering,
// acceptance and approved version.
void TestRevisedText::storedTextLoadsAndSavesUnchanged()
{
    QFETCH(QString, stored);
    QFETCH(bool, marked);
    // Loading with the marks hidden must not lose them: the full stored form comes back in both
    // modes.
    for (const bool shown : {true, false}) {
        RevisedText t;
        t.SetText(stored, shown);
        QCOMPARE(t.GetText(true), stored);
    }
    QCOMPARE(RevisedText::HasMarks(stored), marked);
    if (!marked) {
        QCOMPARE(RevisedText::GetHTML(stored), stored);
        QCOMPARE(RevisedText::AcceptRevisions(stored), stored);
        QCOMPARE(RevisedText::RejectRevisions(stored), stored);
    }
}

void TestRevisedText::edits_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QString>("expected");

    const QString hello = u8("Hello world");

    // Tracked, marks shown: the editor shows deletions and addresses them.
    QTest::newRow("typing records an insertion")
        << hello << true << true << Edits{ins(6, u8("big "))} << u8("Hello ") + I(u8("big ")) + u8("world");
    // Each position counts the letters already typed. Neighbouring insertions have to merge, or
    // every keystroke would leave its own pair of markers.
    QTest::newRow("typed letter by letter, one insertion")
        << hello << true << true << Edits{ins(6, u8("b")), ins(7, u8("i")), ins(8, u8("g"))}
        << u8("Hello ") + I(u8("big")) + u8("world");
    QTest::newRow("deleting approved text records a deletion")
        << hello << true << true << Edits{del(0, 6)} << D(u8("Hello ")) + u8("world");
    // With marks shown the deleted "o" stays in the view, so the second backspace addresses the
    // "l" at 3 and extends the deletion to the left.
    QTest::newRow("backspace twice, one deletion")
        << hello << true << true << Edits{del(4, 1), del(3, 1)} << u8("Hel") + D(u8("lo")) + u8(" world");
    QTest::newRow("deleting inside an insertion removes it")
        << u8("a") + I(u8("xyz")) + u8("b") << true << true << Edits{del(2, 1)} << u8("a") + I(u8("xz")) + u8("b");
    QTest::newRow("deleting a whole insertion leaves no mark")
        << u8("a") + I(u8("xyz")) + u8("b") << true << true << Edits{del(1, 3)} << u8("ab");
    // The view is "abXYcd" and the edit covers "bXYc". The never approved "XY" disappears, "b" and
    // "c" become deletions, and with nothing left between them they join into one.
    QTest::newRow("deleting across an insertion")
        << u8("ab") + I(u8("XY")) + u8("cd") << true << true << Edits{del(1, 4)} << u8("a") + D(u8("bc")) + u8("d");
    QTest::newRow("deleting a deletion again changes nothing")
        << u8("a") + D(u8("bc")) + u8("d") << true << true << Edits{del(1, 2)} << u8("a") + D(u8("bc")) + u8("d");
    QTest::newRow("replacing a word")
        << hello << true << true << Edits{rep(0, 5, u8("Howdy"))} << D(u8("Hello")) + I(u8("Howdy")) + u8(" world");
    // The deletion splits around the new text, so accepting gives "aXd" while rejecting still
    // gives "abcd".
    QTest::newRow("typing inside a deletion")
        << u8("a") + D(u8("bc")) + u8("d") << true << true << Edits{ins(2, u8("X"))}
        << u8("a") + D(u8("b")) + I(u8("X")) + D(u8("c")) + u8("d");
    // The view reads "OldNew scope. Reason.", which puts "Reason." at 14 to 20. It stays visible
    // once deleted, so the new sentence goes in after it, at 21.
    QTest::newRow("marks of an earlier save gather with new ones")
        << D(u8("Old")) + I(u8("New")) + u8(" scope. Reason.") << true << true << Edits{del(14, 7), ins(21, u8("Why."))}
        << D(u8("Old")) + I(u8("New")) + u8(" scope. ") + D(u8("Reason.")) + I(u8("Why."));

    // Tracked, marks hidden: the editor shows the new text.
    QTest::newRow("hidden: typing goes after a deletion")
        << u8("a") + D(u8("b")) + u8("c") << false << true << Edits{ins(1, u8("X"))}
        << u8("a") + D(u8("b")) + I(u8("X")) + u8("c");
    // The view is "ac", with the deleted "b" unseen between the letters. Deleting "c" at 1 extends
    // that deletion to "bc" instead of starting a second one.
    QTest::newRow("hidden: deleting next to a deletion joins it")
        << u8("a") + D(u8("b")) + u8("c") << false << true << Edits{del(1, 1)} << u8("a") + D(u8("bc"));
    // After the first edit the view is " world" and the deleted word sits unseen at position 0;
    // the new word must land behind it.
    QTest::newRow("hidden: retyping a deleted word")
        << hello << false << true << Edits{del(0, 5), ins(0, u8("Hi"))} << D(u8("Hello")) + I(u8("Hi")) + u8(" world");

    // Untracked: the text changes directly and the marks stay.
    QTest::newRow("untracked: plain edit")
        << hello << true << false << Edits{rep(0, 5, u8("Howdy")), del(5, 6)} << u8("Howdy");
    // The view is "axyzbcd": position 3 lies between "y" and "z", inside the insertion, so "Q"
    // becomes part of it. "P" at 0 touches no mark and is stored as plain text.
    QTest::newRow("untracked: marks stay; typing joins the run typed into")
        << u8("a") + I(u8("xyz")) + u8("b") + D(u8("c")) + u8("d") << true << false
        << Edits{ins(3, u8("Q")), ins(0, u8("P"))} << u8("Pa") + I(u8("xyQz")) + u8("b") + D(u8("c")) + u8("d");
    QTest::newRow("untracked: a shown deletion can be removed")
        << u8("a") + D(u8("bc")) + u8("d") << true << false << Edits{del(1, 2)} << u8("ad");
    // The view is only "ad". Both letters go for good, and the hidden "bc" between them survives
    // with its mark.
    QTest::newRow("untracked, hidden: a deletion stays out of reach")
        << u8("a") + D(u8("bc")) + u8("d") << false << false << Edits{del(0, 2)} << D(u8("bc"));

    // A tag is one unit: a mark takes it whole.
    QTest::newRow("deleting a letter of a tag")
        << u8("<B>bold</B>") << true << true << Edits{del(1, 1)} << D(u8("<B>")) + I(u8("<>")) + u8("bold</B>");
    // A marker put inside the tag would break the HTML, so the old tag is deleted whole and the
    // new one inserted whole.
    QTest::newRow("typing inside a tag")
        << u8("<TABLE>x") << true << true << Edits{ins(6, u8(" border=1"))}
        << D(u8("<TABLE>")) + I(u8("<TABLE border=1>")) + u8("x");
    // The edit takes "b<I" and leaves the tag's ">" behind. The deletion is widened to the whole
    // tag, and the leftover ">" returns as an insertion, so the accepted text is still "a>c</I>".
    QTest::newRow("a deletion ending inside a tag")
        << u8("ab<I>c</I>") << true << true << Edits{del(1, 3)} << u8("a") + D(u8("b<I>")) + I(u8(">")) + u8("c</I>");
    // The approved ">" becomes the end of the typed tag, so it is deleted and comes back as part
    // of the insertion.
    QTest::newRow("typing that completes a tag with approved text")
        << u8("a>b") << true << true << Edits{ins(1, u8("<B"))} << u8("a") + D(u8(">")) + I(u8("<B>")) + u8("b");
    QTest::newRow("a whole typed tag is an insertion of its own")
        << u8("ab") << true << true << Edits{ins(1, u8("<I>"))} << u8("a") + I(u8("<I>")) + u8("b");
    // The ">" at position 8 does not end the comment, which counts as one unit up to its "-->".
    QTest::newRow("typing inside a comment")
        << u8("x<!-- a > b -->y") << false << true << Edits{ins(8, u8("!"))}
        << u8("x") + D(u8("<!-- a > b -->")) + I(u8("<!-- a !> b -->")) + u8("y");
    QTest::newRow("deleting within a character reference")
        << u8("a &amp; b") << true << true << Edits{del(3, 1)} << u8("a ") + D(u8("&amp;")) + I(u8("&mp;")) + u8(" b");
    // Removing the first ">" leaves "<B" and "y>", one tag with the mark's edge inside it. Even
    // without tracking the marks are redrawn around it: accepting gives "<By>", rejecting gives
    // "<B".
    QTest::newRow("untracked: a mark's edge inside a changed tag")
        << u8("<B>") + I(u8("y>")) << true << false << Edits{del(2, 1)}
        << D(u8("<B")) + I(u8("<By>"));

    // Line breaks, non-ASCII text and typed markers come through.
    QTest::newRow("deleting a line break takes CR LF whole")
        << u8("one\r\ntwo") << true << true << Edits{del(3, 2)} << u8("one") + D(u8("\r\n")) + u8("two");
    // CR LF is one unit like a tag: removing only the line feed marks the pair as deleted and puts
    // the carriage return back as an insertion.
    QTest::newRow("deleting half a line break")
        << u8("one\r\ntwo") << true << true << Edits{del(4, 1)} << u8("one") + D(u8("\r\n")) + I(u8("\r")) + u8("two");
    QTest::newRow("typing lines of HTML")
        << u8("<UL>\r\n</UL>") << false << true << Edits{ins(6, u8("<LI>Łódź\r\n"))}
        << u8("<UL>\r\n") + I(u8("<LI>Łódź\r\n")) + u8("</UL>");
    // The emoji takes two units, 6 and 7. It stays in the view as a deletion, so position 9 is
    // still just before the last "ß".
    QTest::newRow("non-ASCII text beside a surrogate pair")
        << u8("Größe 😀 ß") << true << true << Edits{del(6, 2), ins(9, u8("Straße"))}
        << u8("Größe ") + D(u8("😀")) + u8(" ") + I(u8("Straße")) + u8("ß");
    // The typed marker is 15 characters long, so the second edit at 15 follows it directly.
    // Positions count what was typed, not the longer escaped form.
    QTest::newRow("typed markers are stored escaped")
        << u8("x") << true << true << Edits{ins(0, u8("<!--vorn:ins-->")), ins(15, u8("<!--vorn:/del-->"))}
        << I(u8("<!--vorn:lit-->ins--><!--vorn:lit-->/del-->")) + u8("x");
}

// Runs a row's edits in order, then checks the stored result and also rules that hold beyond the
// expected text: what accepting and rejecting give, and that the result survives being loaded
// again.
void TestRevisedText::edits()
{
    QFETCH(QString, start);
    QFETCH(bool, shown);
    QFETCH(bool, tracking);
    QFETCH(Edits, edits);
    QFETCH(QString, expected);

    RevisedText t;
    t.SetText(start, shown);
    t.TrackRevisions = tracking;
    QString view = t.ViewText();
    // The same edits go into a plain string. It can match the view only with marks hidden, since a
    // tracked deletion that is shown stays on screen.
    for (const Edit& e : edits) {
        t.Replace(e.position, e.length, e.text);
        view.replace(e.position, e.length, e.text);
    }
    const QString result = t.GetText(true);
    QCOMPARE(result, expected);

    // With the marks hidden the editor shows exactly what the user typed.
    if (!shown)
        QCOMPARE(t.ViewText(), view);
    // Accepting the marks gives the new text without a mark; tracked edits
    // leave the approved text as it was.
    QCOMPARE(RevisedText::AcceptRevisions(result), t.GetText(false));
    // The text without revisions must carry no marker, even where the user typed one, which stays
    // escaped.
    QVERIFY(!RevisedText::HasMarks(t.GetText(false)));
    if (tracking)
        QCOMPARE(RevisedText::RejectRevisions(result), RevisedText::RejectRevisions(start));
    // What is stored loads as it was.
    RevisedText again;
    // Loaded with marks shown whatever the row used: the stored text alone has to hold everything
    // needed.
    again.SetText(result, true);
    QCOMPARE(again.GetText(true), result);
    QCOMPARE(again.GetText(false), t.GetText(false));
}

void TestRevisedText::renderingForPages_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("html");

    QTest::newRow("insertion hidden, deletion shown")
        << u8("a") + I(u8("new")) + D(u8("old")) + u8("z")
        << u8("a<span id=\"Insert\" style=\"display:none\">new</span><span id=\"Delete\">old</span>z");
    // The page keeps its line breaks as CR LF; none is turned into a tag, inside a span or
    // outside.
    QTest::newRow("typed HTML and line breaks as they are")
        << I(u8("<B>Łódź</B>\r\n")) + u8("<TABLE>\r\n")
        << u8("<span id=\"Insert\" style=\"display:none\"><B>Łódź</B>\r\n</span><TABLE>\r\n");
    // Rendering undoes the escape, so the browser receives the comment as the user typed it,
    // without a span.
    QTest::newRow("a typed marker as it was typed")
        << u8("<!--vorn:lit-->ins-->x") << u8("<!--vorn:ins-->x");
}

void TestRevisedText::renderingForPages()
{
    QFETCH(QString, stored);
    QFETCH(QString, html);
    QCOMPARE(RevisedText::GetHTML(stored), html);
}

QTEST_GUILESS_MAIN(TestRevisedText)
#include "tst_revisedtext.moc"
