// The HTML that users type: what the sanitizer keeps and what it drops, and
// which stored texts the pages take as plain text or as HTML.
#include "platform/revisedtext.h"
#include "publish/sanitize.h"
#include "publish/storedtext.h"

#include <QTest>

using namespace publish;

class TestSanitize : public QObject {
    Q_OBJECT
private slots:
    void kept_data();
    void kept();
    void dropped_data();
    void dropped();
    void revisionMarksSurvive();
    void plainAndRichColumns();
    void plainLine();
};

void TestSanitize::kept_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("page");
    QTest::newRow("bold") << "a <B>bold</b> word" << "a <B>bold</B> word";
    QTest::newRow("line breaks kept as CR LF") << "one\r\ntwo\nthree" << "one\r\ntwo\r\nthree";
    QTest::newRow("text escaped") << "a < b & c" << "a &lt; b &amp; c";
    QTest::newRow("entities read and written back") << "&lt;more&gt; &amp; &eacute;" << "&lt;more&gt; &amp; \u00e9";
    QTest::newRow("unclosed element closed") << "<I>open" << "<I>open</I>";
    QTest::newRow("list") << "<UL>\r\n<LI>one\r\n<LI>two</UL>" << "<UL>\r\n<LI>one\r\n</LI><LI>two</LI></UL>";
    QTest::newRow("table keeps its rows") << "<TABLE border=1><TR><TD colspan=2>x</TD></TR></TABLE>"
                                          << "<TABLE border=\"1\"><TR><TD colspan=\"2\">x</TD></TR></TABLE>";
    QTest::newRow("font and span") << "<FONT color=red face=Arial>r</FONT><SPAN class=k>s</SPAN>"
                                   << "<FONT color=\"red\" face=\"Arial\">r</FONT><SPAN class=\"k\">s</SPAN>";
    QTest::newRow("http link") << "<A HREF=\"http://example.com/a?b=1&c=2\" target=_blank>x</A>"
                               << "<A href=\"http://example.com/a?b=1&amp;c=2\" target=\"_blank\">x</A>";
    QTest::newRow("mailto link") << "<a href=\"mailto:q@example.com\">q</a>" << "<A href=\"mailto:q@example.com\">q</A>";
    QTest::newRow("relative link") << "<a href=\"../process/qp3.html#x\">p</a>"
                                   << "<A href=\"../process/qp3.html#x\">p</A>";
    QTest::newRow("relative image") << "<IMG SRC=\"pics/a.gif\" alt=\"A\">" << "<IMG src=\"pics/a.gif\" alt=\"A\">";
    QTest::newRow("harmless style") << "<P style=\"color: red\">p</P>" << "<P style=\"color: red\">p</P>";
    QTest::newRow("headings rule pre") << "<H3>h</H3><HR><PRE>x</PRE>" << "<H3>h</H3><HR><PRE>x</PRE>";
    QTest::newRow("unknown element keeps its text") << "<more>text</more>" << "text";
    QTest::newRow("empty") << "" << "";
}

void TestSanitize::kept()
{
    QFETCH(QString, typed);
    QFETCH(QString, page);
    QCOMPARE(SanitizeHtml(typed), page);
}

void TestSanitize::dropped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("page");
    QTest::newRow("script") << "a<SCRIPT>alert(1)</SCRIPT>b" << "ab";
    QTest::newRow("script closing early") << "x</TD></TR></TABLE><script>alert(1)</script>" << "x";
    QTest::newRow("event attribute") << "<B onclick=\"alert(1)\" onMouseOver=x>b</B>" << "<B>b</B>";
    QTest::newRow("image error handler") << "<IMG src=x onerror=alert(1)>" << "<IMG src=\"x\">";
    QTest::newRow("javascript address") << "<A HREF=\"javascript:alert(1)\">j</A>" << "<A>j</A>";
    QTest::newRow("hidden javascript address") << "<A HREF=\" &#10;jav&#x09;ascript:alert(1)\">j</A>" << "<A>j</A>";
    QTest::newRow("vbscript address") << "<A HREF=\"VBScript:msgbox(1)\">v</A>" << "<A>v</A>";
    QTest::newRow("data address") << "<A HREF=\"data:text/html,<script>alert(1)</script>\">d</A>" << "<A>d</A>";
    QTest::newRow("data image") << "<IMG SRC=\"data:image/svg+xml,x\">" << "<IMG>";
    QTest::newRow("mailto image") << "<IMG SRC=\"mailto:x@y\">" << "<IMG>";
    QTest::newRow("style expression") << "<P style=\"width: expression(alert(1))\">p</P>" << "<P>p</P>";
    QTest::newRow("style address") << "<P style=\"background:url(javascript:x)\">p</P>" << "<P>p</P>";
    QTest::newRow("iframe") << "<IFRAME src=\"http://x\">i</IFRAME>z" << "z";
    QTest::newRow("object embed") << "<OBJECT data=x><EMBED src=y></OBJECT>z" << "z";
    QTest::newRow("form and input") << "<FORM action=x><INPUT name=p></FORM>z" << "z";
    QTest::newRow("meta link base style") << "<META http-equiv=refresh content=0><LINK rel=stylesheet href=x>"
                                             "<BASE href=http://x/><STYLE>b{}</STYLE>z"
                                          << "z";
    QTest::newRow("svg with script") << "<svg><script>alert(1)</script></svg>z" << "z";
    QTest::newRow("comment") << "a<!-- note -->b" << "ab";
    QTest::newRow("id attribute") << "<SPAN id=\"Insert\">s</SPAN>" << "<SPAN>s</SPAN>";
    QTest::newRow("attribute quote break-out") << "<B title='\"><script>alert(1)</script>'>b</B>"
                                               << "<B title=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">b</B>";
}

void TestSanitize::dropped()
{
    QFETCH(QString, typed);
    QFETCH(QString, page);
    QCOMPARE(SanitizeHtml(typed), page);
}

void TestSanitize::revisionMarksSurvive()
{
    // The marks are rendered after the text was made safe: a script typed
    // into an inserted passage goes, the passage stays marked.
    const QString stored = QStringLiteral("old <!--vorn:ins--><B>new</B><script>alert(1)</script><!--vorn:/ins-->"
                                          "<!--vorn:del-->gone<!--vorn:/del-->");
    const QString safe = SanitizeHtml(stored);
    QCOMPARE(safe, QStringLiteral("old <!--vorn:ins--><B>new</B><!--vorn:/ins--><!--vorn:del-->gone<!--vorn:/del-->"));
    QCOMPARE(platform::RevisedText::GetHTML(safe),
             QStringLiteral("old <span id=\"Insert\" style=\"display:none\"><B>new</B></span>"
                            "<span id=\"Delete\">gone</span>"));
}

void TestSanitize::plainAndRichColumns()
{
    QCOMPARE(KindOf(u"Quality Procedures", u"Method And Communication"), TextKind::Rich);
    QCOMPARE(KindOf(u"documents", u"details"), TextKind::Rich);
    QCOMPARE(KindOf(u"Agenda", u"Details"), TextKind::Rich);
    QCOMPARE(KindOf(u"Updates", u"Details"), TextKind::Plain);
    QCOMPARE(KindOf(u"Nowhere", u"Nothing"), TextKind::Plain);
    QCOMPARE(StoredHtml(u"Updates", u"Details", QStringLiteral("Second line & <more>.\r\nThird\nFourth")),
             QStringLiteral("Second line &amp; &lt;more&gt;.<BR>Third<BR>Fourth"));
    QCOMPARE(StoredHtml(u"Agenda", u"Details", QStringLiteral("<B>x</B><script>y</script>")),
             QStringLiteral("<B>x</B>"));
}

void TestSanitize::plainLine()
{
    QCOMPARE(HtmlToPlainLine(QStringLiteral("Issues arising from Audits<BR>")),
             QStringLiteral("Issues arising from Audits"));
    QCOMPARE(HtmlToPlainLine(QStringLiteral("Meeting<Br><Small>30/09/2026</Small>\r\n")),
             QStringLiteral("Meeting 30/09/2026"));
    QCOMPARE(HtmlToPlainLine(QStringLiteral("a &lt; b<script>x</script>")), QStringLiteral("a < b"));
}

QTEST_GUILESS_MAIN(TestSanitize)
#include "tst_sanitize.moc"
