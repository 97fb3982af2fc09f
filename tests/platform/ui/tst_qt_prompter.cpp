// The on-screen prompter: which buttons, default, icon and title each kind of
// box shows, and which answer each button gives back.
#include "platform/ui/qt_prompter.h"
#include "ui/modal.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

Q_DECLARE_METATYPE(platform::Answer)
Q_DECLARE_METATYPE(platform::Buttons)
Q_DECLARE_METATYPE(platform::Icon)

class TestQtPrompter : public QObject {
    Q_OBJECT
private slots:
    void messageBox_data();
    void messageBox();
    void titleAndText();
    void inputBox();
};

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

    QList<int> seen;
    int seenDefault = -1;
    int seenIcon = -1;
    testsupport::onModal<QMessageBox>([&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            seen << int(box->standardButton(b));
        seenDefault = int(box->standardButton(box->defaultButton()));
        seenIcon = int(box->icon());
        box->button(QMessageBox::StandardButton(clicked))->click();
    });
    platform::QtPrompter prompter;
    QCOMPARE(prompter.MsgBox(QStringLiteral("Go on?"), buttons, icon, QStringLiteral("T")), answer);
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

void TestQtPrompter::inputBox()
{
    platform::QtPrompter prompter;
    QString value;
    testsupport::onModal<QInputDialog>([](QInputDialog* d) {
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
    QCOMPARE(value, QString());
}

QTEST_MAIN(TestQtPrompter)
#include "tst_qt_prompter.moc"
