// The text-revision editor as a user types into it: tracked typing and
// deleting become marks, loading raises no Change, an edit does.
#include "platform/ui/textreviser.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

using platform::TextReviser;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }
// Builds the stored form of an insertion, so expected values can be compared with GetText(true)
// character for character.
QString I(const QString& text) { return u8("<!--vorn:ins-->") + text + u8("<!--vorn:/ins-->"); }
QString D(const QString& text) { return u8("<!--vorn:del-->") + text + u8("<!--vorn:/del-->"); }

// One key or a typed text at a cursor position of the editor.
struct Keys {
    int cursor;          // -1: where the last key left it
    QString text;        // typed, when not empty
    Qt::Key key;         // else this key
    // Counts presses of the key only; an entry with text is typed once whatever this holds.
    int times;
};
using KeyList = QList<Keys>;

Keys typeAt(int cursor, const QString& text) { return {cursor, text, Qt::Key_unknown, 1}; }
Keys press(int cursor, Qt::Key key, int times = 1) { return {cursor, QString(), key, times}; }

// Types any text, one key per character (QTest::keyClicks knows ASCII only).
void type(QWidget* w, const QString& text)
{
    // Goes by UTF-16 unit, so a character outside the basic plane would arrive as two separate
    // halves.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Lets a QVariant hold the list, which the test data column and QFETCH need; the macro has to
// stand outside the namespace.
Q_DECLARE_METATYPE(KeyList)

class TestTextReviser : public QObject {
    Q_OBJECT
private slots:
    void loadingRaisesNoChange();
    // Qt Test pairs this with userEdits by the _data suffix and runs that slot once for each row.
    void userEdits_data();
    void userEdits();
    void marksHiddenShowTheNewText();
    void trackedDeletionShowsAtOnce();
};

void TestTextReviser::loadingRaisesNoChange()
{
    TextReviser r;
    r.show();
    // Connected before the first load, so that a signal from any of the loads below is counted.
    QSignalSpy changes(&r, &TextReviser::Change);
    const QString marked = u8("Zweck:\r\n") + D(u8("alt")) + I(u8("<B>neu</B>")) + u8(" Łódź");
    r.SetText(marked, true);
    r.SetText(u8("plain\r\ntext"), false);
    r.SetMarksShown(true);
    // Lets anything still queued arrive before the count is read.
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(r.GetText(true), u8("plain\r\ntext"));
    r.SetText(marked, true);
    // The view has one LF for each CR LF, shows HTML tags as plain characters and, with marks
    // shown, holds deleted and inserted text side by side.
    QCOMPARE(r.Editor()->toPlainText(), u8("Zweck:\nalt<B>neu</B> Łódź"));
    QCOMPARE(r.GetText(true), marked);
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 0);
}

void TestTextReviser::userEdits_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<KeyList>("keys");
    QTest::addColumn<QString>("expected");

    const QString hello = u8("Hello world");
    QTest::newRow("typing records an insertion")
        << hello << true << KeyList{typeAt(6, u8("big "))} << u8("Hello ") + I(u8("big ")) + u8("world");
    QTest::newRow("backspace over approved text records a deletion")
        << hello << true << KeyList{press(11, Qt::Key_Backspace, 2)} << u8("Hello wor") + D(u8("ld"));
    // The first Delete marks H and leaves it in the view, so the cursor must move on to 1 for the
    // second to reach e.
    QTest::newRow("delete steps over what it deleted")
        << hello << true << KeyList{press(0, Qt::Key_Delete, 2)} << D(u8("He")) + u8("llo world");
    QTest::newRow("backspace over typed text removes it")
        << hello << true << KeyList{typeAt(5, u8("!!")), press(-1, Qt::Key_Backspace)}
        << u8("Hello") + I(u8("!")) + u8(" world");
    QTest::newRow("a new line is CR LF")
        << u8("Grüße") << true << KeyList{press(5, Qt::Key_Return), typeAt(-1, u8("Łódź"))}
        << u8("Grüße") + I(u8("\r\nŁódź"));
    // Positions count the view, where CR LF is one character: 4 for <UL>, 1 for the line end, 4
    // for <LI> and 4 for eins give 13.
    QTest::newRow("CR LF and HTML elsewhere stay as they were")
        << u8("<UL>\r\n<LI>eins\r\n</UL>") << true << KeyList{typeAt(13, u8("s"))}
        << u8("<UL>\r\n<LI>eins") + I(u8("s")) + u8("\r\n</UL>");
    // QTextDocument's plain text turns no-break spaces into spaces and U+2028 into a line feed, so
    // a text read back that way would fail here. Each of the 11 characters takes one position, the
    // lone CR included.
    QTest::newRow("tabs, separators and no-break spaces keep their places")
        << u8("a\tb\u00a0c\u2028d\fe\rf") << true << KeyList{typeAt(11, u8("!"))}
        << u8("a\tb\u00a0c\u2028d\fe\rf") + I(u8("!"));
    // The comma makes the text 12 long, so position 12 is its new end.
    QTest::newRow("untracked typing changes the text")
        << hello << false << KeyList{typeAt(5, u8(",")), press(12, Qt::Key_Backspace)} << u8("Hello, worl");
}

void TestTextReviser::userEdits()
{
    QFETCH(QString, start);
    QFETCH(bool, tracking);
    QFETCH(KeyList, keys);
    QFETCH(QString, expected);

    TextReviser r;
    r.show();
    r.SetTrackRevisions(tracking);
    r.SetText(start, true);
    // Created after the load, so it counts only what the keys raise.
    QSignalSpy changes(&r, &TextReviser::Change);
    QPlainTextEdit* edit = r.Editor();
    for (const Keys& k : keys) {
        if (k.cursor >= 0) {
            QTextCursor c = edit->textCursor();
            c.setPosition(k.cursor);
            edit->setTextCursor(c);
        }
        if (!k.text.isEmpty())
            type(edit, k.text);
        // An entry with text skips this loop. Events run after each key, so the next one meets the
        // state the last one left.
        for (int i = 0; i < k.times && k.text.isEmpty(); ++i) {
            QTest::keyClick(edit, k.key);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(changes.count() > 0);
    QCOMPARE(r.GetText(true), expected);
    // Reloading the editor's own output must add nothing to this count, which the edits have
    // already raised above zero.
    const int raised = int(changes.count());
    r.SetText(r.GetText(true), true);
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), raised);
}

void TestTextReviser::marksHiddenShowTheNewText()
{
    TextReviser r;
    r.show();
    r.SetText(u8("a") + D(u8("old")) + I(u8("new")) + u8("z"), false);
    QCOMPARE(r.Editor()->toPlainText(), u8("anewz"));
    // Untracked, an edit changes the text and the view stays as it is.
    QTextCursor c = r.Editor()->textCursor();
    // The end of the view: the hidden deletion takes no positions, so anewz has 5.
    c.setPosition(5);
    r.Editor()->setTextCursor(c);
    QTest::keyClick(r.Editor(), Qt::Key_Backspace);
    // The untracked z goes without a mark, while the marks already in the text survive the edit.
    QCOMPARE(r.GetText(true), u8("a") + D(u8("old")) + I(u8("new")));
    QCOMPARE(r.Editor()->toPlainText(), u8("anew"));
    r.SetMarksShown(true);
    QCOMPARE(r.Editor()->toPlainText(), u8("aoldnew"));
}

// An approved text opens without marks; the first tracked deletion shows
// struck through where it was made, without reopening the item.
void TestTextReviser::trackedDeletionShowsAtOnce()
{
    TextReviser r;
    r.show();
    r.SetTrackRevisions(true);
    r.SetText(u8("a") + D(u8("old")) + u8(" Hello world"), false);
    QCOMPARE(r.Editor()->toPlainText(), u8("a Hello world"));
    QTextCursor c = r.Editor()->textCursor();
    c.setPosition(13);
    r.Editor()->setTextCursor(c);
    QTest::keyClick(r.Editor(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    // Showing the new deletion also brings back the older one, so the view grows from 13 to 16
    // characters and the struck d sits at 15.
    QCOMPARE(r.Editor()->toPlainText(), u8("aold Hello world"));
    const auto struck = [&r](int position) {
        QTextCursor at(r.Editor()->document());
        // charFormat describes the character before the cursor, hence one past the position asked
        // for.
        at.setPosition(position + 1);
        return at.charFormat().fontStrikeOut();
    };
    QVERIFY(struck(15));
    QVERIFY(struck(1));
    QVERIFY(!struck(14));
    // The cursor stays before the deleted letter, so the next key goes on.
    QTest::keyClick(r.Editor(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCOMPARE(r.GetText(true), u8("a") + D(u8("old")) + u8(" Hello wor") + D(u8("ld")));
    QVERIFY(struck(14));
    // Typing there shows the insertion between the two.
    type(r.Editor(), u8("X"));
    QCoreApplication::processEvents();
    // X lands at the cursor, before the deleted letters, and ld stays one deletion although it was
    // made by two keys.
    QCOMPARE(r.GetText(true), u8("a") + D(u8("old")) + u8(" Hello wor") + I(u8("X")) + D(u8("ld")));
}

QTEST_MAIN(TestTextReviser)
#include "tst_textreviser.moc"
