// Context help: reading the help marker out of a tag, the page and topic it
// names, which marker wins, and the address that is opened.
#include "app/help.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QObject>
#include <QTest>

using namespace vrn_main;

namespace {
// A window or control: a name and, when given, a tag of its own.
struct Obj {
    QObject o;
    // An invalid variant leaves the property unset, whereas an empty string sets an empty tag. The
    // rows of whichMarker_data use both forms.
    Obj(const QString& name, const QVariant& tag = QVariant())
    {
        o.setObjectName(name);
        if (tag.isValid())
            o.setProperty(TagProperty, tag);
    }
};
} // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // Saved again before each test, because baseAddress empties the setting and the other tests
    // compare against this site.
    void init()
    {
        platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("Settings"),
                              QStringLiteral("HelpBaseAddress"),
                              QStringLiteral("https://help.example/vorn"));
    }

    void baseAddress();
    void xmlValue_data();
    void xmlValue();
    void unclosedMarker();
    void address_data();
    void address();
    void whichMarker_data();
    void whichMarker();
};

void TestHelp::baseAddress()
{
    // A configured site gets its closing "/"; the index lies directly below it.
    QCOMPARE(HelpBaseAddress(), QStringLiteral("https://help.example/vorn/"));
    QCOMPARE(HelpIndexAddress(), QStringLiteral("https://help.example/vorn/index.html"));
    platform::SaveSetting(QStringLiteral("VORN"), QStringLiteral("Settings"),
                          QStringLiteral("HelpBaseAddress"), QString());
    // With the setting empty, help comes from a local "help" folder, again with the closing "/"
    // that page names are appended to.
    QVERIFY(HelpBaseAddress().startsWith(QLatin1String("file:///")));
    QVERIFY(HelpBaseAddress().endsWith(QLatin1String("/help/")));
}

// The value is the text between the first opening tag, with or without attributes, and its closing
// tag. Names are matched by case, and text without an opening tag simply has no value.
void TestHelp::xmlValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("marker") << "<Help>5:93</Help>" << "5:93";
    QTest::newRow("text around it") << "x=1;<Help>7:19</Help> more" << "7:19";
    QTest::newRow("attributes") << "<Help lang=\"en\">6:15</Help>" << "6:15";
    QTest::newRow("first of two") << "<Help>1:2</Help><Help>3:4</Help>" << "1:2";
    QTest::newRow("other form of tag") << "Tpc_19" << "";
    QTest::newRow("case matters") << "<help>5:93</help>" << "";
    QTest::newRow("closing without opening") << "5:93</Help>" << "";
    QTest::newRow("empty") << "" << "";
}

void TestHelp::xmlValue()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    platform::ScopedScriptedPrompter p;
    QCOMPARE(GetXMLValue(QStringLiteral("Help"), text), value);
    // A missing marker is an ordinary case and shows no message; only an opened and never closed
    // one does, as unclosedMarker checks.
    QVERIFY(p->requests.empty());
}

void TestHelp::unclosedMarker()
{
    platform::ScopedScriptedPrompter p;
    QCOMPARE(GetXMLValue(QStringLiteral("Help"), QStringLiteral("<Help>5:93")), QString());
    QCOMPARE(p->messages().size(), 1);
    QVERIFY(p->messages().first().startsWith(
        QLatin1String("Sorry, the following error has occurred in GetXMLValue:\r\n")));

    // The window's marker then decides.
    Obj window(QStringLiteral("frmX"), QStringLiteral("<Help>5:93</Help>"));
    // The control's marker yields an empty value, so its 5:41 is ignored and the window's 5:93
    // gives page 5, topic 93.
    Obj control(QStringLiteral("Text1"), QStringLiteral("<Help>5:41"));
    QCOMPARE(ContextHelpAddress(&window.o, &control.o),
             QStringLiteral("https://help.example/vorn/hlp_5.html#tpc_93"));
}

// A marker is "page:topic". Both numbers are read leniently, but a page that comes out as 0 or
// cannot be read gives no page at all, while a missing or zero topic only drops the "#tpc_" part.
void TestHelp::address_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("address"); // after the base address
    QTest::newRow("page and topic") << "5:93" << "hlp_5.html#tpc_93";
    QTest::newRow("topic 0") << "12:0" << "hlp_12.html";
    QTest::newRow("no topic") << "12:" << "hlp_12.html";
    QTest::newRow("no colon") << "12" << "";
    QTest::newRow("page 0") << "0:5" << "";
    QTest::newRow("empty") << "" << "";
    // Blanks are dropped even inside a number: " 1 0 " is page 10 and " 4 1 " is topic 41.
    QTest::newRow("blanks ignored") << " 1 0 : 4 1 " << "hlp_10.html#tpc_41";
    QTest::newRow("leading number only") << "7abc:19x" << "hlp_7.html#tpc_19";
    QTest::newRow("not a number") << "abc:5" << "";
    // A half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Ordinary rounding up
    // would open page 3.
    QTest::newRow("halves to even") << "2.5:3.5" << "hlp_2.html#tpc_4";
    QTest::newRow("exponent") << "1e1:2" << "hlp_10.html#tpc_2";
    // The number is beyond the range of a 32-bit integer, so it counts as no page instead of
    // wrapping to a wrong one.
    QTest::newRow("out of range") << "99999999999:1" << "";
}

void TestHelp::address()
{
    QFETCH(QString, marker);
    QFETCH(QString, address);
    // An empty address in a row stands for the base address alone, which is what opens when the
    // marker names no page.
    QCOMPARE(HelpAddressForMarker(marker), QStringLiteral("https://help.example/vorn/") + address);
}

void TestHelp::whichMarker_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QVariant>("windowTag");
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QVariant>("controlTag");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("address");
    // An invalid variant, so Obj sets no tag and the built-in table can decide.
    const QVariant none;
    QTest::newRow("control without marker") << "frmX" << QVariant("<Help>5:93</Help>") << "Text1"
                                            << QVariant("") << true << "hlp_5.html#tpc_93";
    QTest::newRow("control's own marker") << "frmX" << QVariant("<Help>5:93</Help>") << "Text1"
                                          << QVariant("<Help>5:41</Help>") << true << "hlp_5.html#tpc_41";
    QTest::newRow("other form of tag") << "frmX" << QVariant("<Help>5:93</Help>") << "Text1"
                                       << QVariant("Tpc_19") << true << "hlp_5.html#tpc_93";
    // The window's marker counts only while a control has the focus; without one, the base address
    // is opened.
    QTest::newRow("no focused control") << "frmX" << QVariant("<Help>5:93</Help>") << ""
                                         << none << false << "";
    QTest::newRow("main window") << "frmMain" << none << "MDIClient" << none << true << "";
    // The tags the program's windows carry without setting them themselves.
    QTest::newRow("process editor") << "frmProcedure" << none << "Text1" << none << true
                                    << "hlp_5.html#tpc_93";
    QTest::newRow("process editor list") << "frmProcedure" << none << "List1" << none << true
                                         << "hlp_5.html#tpc_46";
    // The part after the underscore is the button's index, so single buttons of a group can have
    // topics of their own.
    QTest::newRow("process editor button") << "frmProcedure" << none << "Command5_2" << none
                                           << true << "hlp_5.html#tpc_41";
    // This window has no topic of its own in the table, only some of its controls do: Text1 finds
    // nothing, while ListView2 in the next row has topic 40.
    QTest::newRow("document editor, bare window") << "frmDocument" << none << "Text1" << none
                                                  << true << "";
    QTest::newRow("document editor list") << "frmDocument" << none << "ListView2" << none << true
                                          << "hlp_5.html#tpc_40";
    QTest::newRow("completion list button") << "frmApprovalList" << none << "Command1_5" << none
                                            << true << "hlp_20.html#tpc_106";
    // Without its own tag the same control gives 10:95, as the last row shows, so a tag set on the
    // control wins over the table.
    QTest::newRow("own tag over the table") << "frmOptions" << none << "Text1"
                                            << QVariant("<Help>3:1</Help>") << true << "hlp_3.html#tpc_1";
    QTest::newRow("options") << "frmOptions" << none << "Text1" << none << true << "hlp_10.html#tpc_95";
}

void TestHelp::whichMarker()
{
    QFETCH(QString, windowName);
    QFETCH(QVariant, windowTag);
    QFETCH(QString, controlName);
    QFETCH(QVariant, controlTag);
    QFETCH(bool, focused);
    QFETCH(QString, address);
    Obj window(windowName, windowTag);
    Obj control(controlName, controlTag);
    // Places the control inside the window, as in the running program.
    control.o.setParent(&window.o);
    QCOMPARE(ContextHelpAddress(&window.o, focused ? &control.o : nullptr),
             QStringLiteral("https://help.example/vorn/") + address);
    // Detached, so that the window cannot be found through the control's parent. Without a window
    // even a control with a marker of its own, such as 5:41, gives only the base address.
    control.o.setParent(nullptr);
    QCOMPARE(ContextHelpAddress(nullptr, &control.o), QStringLiteral("https://help.example/vorn/"));
}

// Plain QObjects stand in for windows and controls, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestHelp)
#include "tst_help.moc"
