// The on-screen prompter: which buttons, default, icon and title each kind of
// box shows, and which answer each button gives back; a box shows its whole
// text, without scrolling, on the screen at any font (the test runs again on
// other screens at larger fonts).
#include "core/ui/windowfit.h"
#include "platform/ui/qt_prompter.h"
#include "ui/modal.h"

#include <QAbstractButton>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// Makes the three enums known to QVariant, which carries them from the columns of a test table to
// QFETCH.
Q_DECLARE_METATYPE(platform::Answer)
Q_DECLARE_METATYPE(platform::Buttons)
Q_DECLARE_METATYPE(platform::Icon)

class TestQtPrompter : public QObject {
    Q_OBJECT
private slots:
    // Every window of the program is fitted to its area when it shows.
    void initTestCase() { vrn_main::InstallWindowHabits(); }
    // The tests share one pattern. A handler is set with onModal first, because the prompter's
    // call does not return while its box is open. The handler copies what it sees into local
    // variables and closes the box, and the checks mostly follow once the call is back.
    void messageBox_data();
    void messageBox();
    void titleAndText();
    void boxFitsItsText_data();
    void boxFitsItsText();
    void inputBox();
};

// Each row gives the call's buttons and icon, what the box must then show, the button to click and
// the answer expected for it. Buttons and icons of the box are kept as int, so that they can be
// compared as plain numbers.
void TestQtPrompter::messageBox_data()
{
    using B = QMessageBox;
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("byDefault");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("boxIcon");

    QTest::newRow("OK") << Buttons::OK << Icon::None << QList<int>{B::Ok} << int(B::Ok) << int(B::Ok)
                        << Answer::OK << int(B::NoIcon);
    QTest::newRow("OK Cancel, cancelled") << Buttons::OKCancel << Icon::Exclamation
                                          << QList<int>{B::Ok, B::Cancel} << int(B::Ok) << int(B::Cancel)
                                          << Answer::Cancel << int(B::Warning);
    // The default depends on the icon as well as on the buttons: Yes and No with the question icon
    // start on No, while the next row has the same buttons with another icon and starts on Yes.
    QTest::newRow("question: No is the default") << Buttons::YesNo << Icon::Question
                                                 << QList<int>{B::Yes, B::No} << int(B::No) << int(B::Yes)
                                                 << Answer::Yes << int(B::Question);
    QTest::newRow("yes or no without question") << Buttons::YesNo << Icon::Information
                                                << QList<int>{B::Yes, B::No} << int(B::Yes) << int(B::No)
                                                << Answer::No << int(B::Information);
    QTest::newRow("Yes No Cancel") << Buttons::YesNoCancel << Icon::Critical
                                   << QList<int>{B::Yes, B::No, B::Cancel} << int(B::Yes) << int(B::Cancel)
                                   << Answer::Cancel << int(B::Critical);
    QTest::newRow("Retry Cancel") << Buttons::RetryCancel << Icon::Critical << QList<int>{B::Retry, B::Cancel}
                                  << int(B::Retry) << int(B::Retry) << Answer::Retry << int(B::Critical);
    // This row and the next open the same box and differ only in the button clicked, to show that
    // the answer follows the click and not the default, which is Abort in both.
    QTest::newRow("Abort Retry Ignore, ignored")
        << Buttons::AbortRetryIgnore << Icon::None << QList<int>{B::Abort, B::Retry, B::Ignore} << int(B::Abort)
        << int(B::Ignore) << Answer::Ignore << int(B::NoIcon);
    QTest::newRow("Abort Retry Ignore, aborted")
        << Buttons::AbortRetryIgnore << Icon::None << QList<int>{B::Abort, B::Retry, B::Ignore} << int(B::Abort)
        << int(B::Abort) << Answer::Abort << int(B::NoIcon);
}

void TestQtPrompter::messageBox()
{
    QFETCH(Buttons, buttons);
    QFETCH(Icon, icon);
    QFETCH(QList<int>, shown);
    QFETCH(int, byDefault);
    QFETCH(int, clicked);
    QFETCH(Answer, answer);
    QFETCH(int, boxIcon);

    // The starting values match no row. Should the handler not run, the comparisons fail instead
    // of passing by chance.
    QList<int> seen;
    int seenDefault = -1;
    int seenIcon = -1;
    testsupport::onModal<QMessageBox>([&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            seen << int(box->standardButton(b));
        seenDefault = int(box->standardButton(box->defaultButton()));
        seenIcon = int(box->icon());
        // Comes last, since the click closes the box and lets MsgBox return. All that is to be
        // checked must have been read by then.
        box->button(QMessageBox::StandardButton(clicked))->click();
    });
    platform::QtPrompter prompter;
    QCOMPARE(prompter.MsgBox(QStringLiteral("Go on?"), buttons, icon, QStringLiteral("T")), answer);
    // The order of buttons in a box depends on the platform's style, so both lists are sorted and
    // only the set of buttons is compared.
    std::sort(seen.begin(), seen.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(seen, shown);
    QCOMPARE(seenDefault, byDefault);
    QCOMPARE(seenIcon, boxIcon);
}

void TestQtPrompter::titleAndText()
{
    QString title;
    QString text;
    // Starts on a value other than the expected one, so the check below passes only if the format
    // was read from the box. It is also the format under which Qt could take the text for markup.
    Qt::TextFormat format = Qt::AutoText;
    testsupport::onModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        box->accept();
    });
    platform::QtPrompter prompter;
    prompter.MsgBox(QStringLiteral("Line one\r\n<b>not bold</b>"), Buttons::OK, Icon::None, QString());
    // No title of its own: the application's; CR LF breaks lines; markup stays text.
    QCOMPARE(title, platform::AppTitle());
    QCOMPARE(text, QStringLiteral("Line one\n<b>not bold</b>"));
    QCOMPARE(format, Qt::PlainText);
}

// Texts of different shapes: one that needs wrapping, one shorter than its box, one with no space
// to break at, and one of sixty-one lines that may not fit the height of a small screen.
void TestQtPrompter::boxFitsItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("save failure") << QStringLiteral(
        "The user could not be saved; nothing has been changed.\r\nThe database file /home/ann/Documents/Quality "
        "System/VORN.db was moved, renamed or deleted while VORN had it open, so nothing was saved. What you "
        "entered is still there: put the file back and save again.") << int(Icon::Critical);
    QTest::newRow("short") << QStringLiteral("Go on?") << int(Icon::Question);
    QTest::newRow("one long word") << QStringLiteral("/srv/quality/") + QString(60, QLatin1Char('x'))
                                          + QStringLiteral("/documents/VORN.db")
                                   << int(Icon::None);
    QTest::newRow("many lines") << QStringLiteral("Not published:\r\n")
                                       + QStringLiteral("Process 12 (process/qp12.html): the file could not be "
                                                        "written\r\n")
                                             .repeated(60)
                                << int(Icon::Exclamation);
}

// Measures the box while it is on the screen and judges the numbers after it has closed. The box
// is accepted whatever was found, so a failed check can't leave it open and block the test.
void TestQtPrompter::boxFitsItsText()
{
    QFETCH(QString, text);
    QFETCH(int, icon);
    QRect frame;
    QRect screen;
    QSize label;
    int labelNeeds = 0;
    int labelRoom = 0;
    bool across = false;
    bool down = false;
    QStringList buttonsCut;
    testsupport::onModal<QMessageBox>([&](QMessageBox* box) {
        // The frame counts the title bar and borders, and the available area leaves out panels of
        // the desktop, so the later check covers the whole window in the space it can really use.
        frame = box->frameGeometry();
        screen = box->screen()->availableGeometry();
        // Qt gives the label with the text of a message box this object name. If it is not found,
        // the size stays invalid, which counts as empty, and the test fails with "no text shown".
        if (const QLabel* l = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            label = l->size();
            // The height the text needs when wrapped at the label's present width. The parent's
            // width is the room in which the label is seen; a wider label would be cut off at the
            // side.
            labelNeeds = l->heightForWidth(l->width());
            labelRoom = l->parentWidget()->width();
        }
        // A scrolling area has its bars as children even when they are not needed, so only visible
        // ones count.
        for (const QScrollBar* bar : box->findChildren<QScrollBar*>()) {
            if (!bar->isVisible())
                continue;
            (bar->orientation() == Qt::Horizontal ? across : down) = true;
        }
        // A button counts as cut if it is narrower than its text calls for, or if part of it lies
        // outside the box. Its corner is mapped to the box first, because its own position is
        // relative to its direct parent.
        for (QAbstractButton* b : box->buttons())
            if (b->width() < b->sizeHint().width()
                || !box->rect().contains(QRect(b->mapTo(box, QPoint(0, 0)), b->size())))
                buttonsCut << b->text();
        // With the variable set to a folder, a picture of each box is saved there under the name
        // of its row, such as "box-short.png". It has to be taken before the box closes.
        if (const QString shots = qEnvironmentVariable("VORN_SCREENSHOTS"); !shots.isEmpty())
            box->grab().save(
                QDir(shots).filePath(QStringLiteral("box-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        box->accept();
    });
    platform::QtPrompter prompter;
    prompter.MsgBox(text, Buttons::OK, Icon(icon), QString());
    // The sizes go into the failure messages, since the result depends on the screen and font of
    // the run.
    const QString box = QStringLiteral("a box of %1x%2 on %3x%4")
                            .arg(frame.width()).arg(frame.height()).arg(screen.width()).arg(screen.height());
    QVERIFY2(!label.isEmpty(), "no text shown");
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("larger than the screen: ") + box));
    // The text is wrapped, never scrolled across, and scrolls down only in a
    // box that takes most of the screen's height.
    QVERIFY2(!across, qPrintable(QStringLiteral("the text scrolls across in ") + box));
    // Scrolling down is accepted from three quarters of the available height. On 1080 pixels that
    // is 810: a box of 810 may scroll, one of 809 may not, as it still had room to grow.
    QVERIFY2(!down || frame.height() >= screen.height() * 3 / 4,
             qPrintable(QStringLiteral("the text scrolls down in ") + box));
    // Compares the text with the label's full height, not with the part in view, so a long text
    // that scrolls down can still pass. The width must fit the room in either case.
    QVERIFY2(labelNeeds <= label.height() && label.width() <= labelRoom,
             qPrintable(QStringLiteral("the text needs %1 px high, it has %2x%3 in %4")
                            .arg(labelNeeds).arg(label.width()).arg(label.height()).arg(box)));
    QVERIFY2(buttonsCut.isEmpty(), qPrintable(buttonsCut.join(QLatin1Char(' '))));
}

// Accepts the dialog once and cancels it once, with the same variable for the result, so that the
// second call starts with a value left from the first.
void TestQtPrompter::inputBox()
{
    platform::QtPrompter prompter;
    QString value;
    testsupport::onModal<QInputDialog>([](QInputDialog* d) {
        // The draft passed to InputBox must already stand in the field when the dialog opens.
        QCOMPARE(d->textValue(), QStringLiteral("draft"));
        d->setTextValue(QStringLiteral("Łódź"));
        d->accept();
    });
    QVERIFY(prompter.InputBox(QStringLiteral("Name?"), QStringLiteral("T"), QStringLiteral("draft"), value));
    QCOMPARE(value, QStringLiteral("Łódź"));

    testsupport::onModal<QInputDialog>([](QInputDialog* d) {
        d->setTextValue(QStringLiteral("typed"));
        d->reject();
    });
    QVERIFY(!prompter.InputBox(QStringLiteral("Name?"), QStringLiteral("T"), QStringLiteral("draft"), value));
    // Cancelling leaves neither the typed text nor the draft, and also clears "Łódź" from the call
    // before.
    QCOMPARE(value, QString());
}

// Message boxes and dialogs are widgets and need the QApplication that this main creates.
QTEST_MAIN(TestQtPrompter)
#include "tst_qt_prompter.moc"
