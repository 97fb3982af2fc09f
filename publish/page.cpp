#include "publish/page.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "publish/flags.h"
#include "publish/layout.h"

#include <QDir>
#include <QSaveFile>

namespace publish {

QString ApprovedIconPath;
QString RevisedIconPath;
QString DraftIconPath;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The rollover of toolbar images ("x1.gif" under the mouse becomes "x2.gif";
// a greyed "x0.gif" never changes) and the age check that the navigation page
// shows.
const char* const PageScript =
    "  document.onmouseover = rollOn;\r\n"
    "  document.onmouseout = rollOff;\r\n"
    "  function rollSwap(e, state) {\r\n"
    "    e = e || window.event;\r\n"
    "    var el = e ? (e.target || e.srcElement) : null;\r\n"
    "    if (!el || !el.src || (' ' + el.className + ' ').indexOf(' icon ') < 0) return;\r\n"
    "    var src = el.getAttribute('src');\r\n"
    "    if (!src || src.length < 5 || src.charAt(src.length - 5) == '0') return;\r\n"
    "    el.setAttribute('src', src.substring(0, src.length - 5) + state + '.gif');\r\n"
    "  }\r\n"
    "  function rollOn(e) { rollSwap(e, '2'); }\r\n"
    "  function rollOff(e) { rollSwap(e, '1'); }\r\n"
    "  function checkAge() {\r\n"
    "    var seconds = (new Date().getTime() - Date.parse(document.lastModified)) / 1000;\r\n"
    "    if (seconds > 30 * 60 * 60 * 24)\r\n"
    "      return 'Warning: The Quality System has not been published for more than a month "
    "and may be out of date.';\r\n"
    "    return '';\r\n"
    "  }\r\n";

// "dd/mm/yy", "dd.mm.yy" or "mm/dd/yy" as a QDate pattern.
QString datePattern()
{
    QString p = vrn_main::GetLocalDateFormat();
    if (p.isEmpty())
        p = QStringLiteral("dd/mm/yy");
    return p.replace(QStringLiteral("mm"), QStringLiteral("MM"));
}

QString footerLine()
{
    const QDateTime now = dba::Now();
    return QStringLiteral("  <DIV class=\"SameAsBackground\"><Br><Br><Small>Published on ")
           + now.date().toString(datePattern()) + QStringLiteral(" at ")
           + now.time().toString(QStringLiteral("hh:mm")) + QStringLiteral(" by ")
           + HtmlEscape(vrn_main::Session.CurrentUserFullName) + QStringLiteral("</Small></DIV>") + CrLf;
}

} // namespace

QString HtmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString JsString(const QString& text)
{
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\'': out += QStringLiteral("\\'"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        // Never let the text close the SCRIPT element or open a comment in it.
        case '<': out += QStringLiteral("\\x3C"); break;
        case '>': out += QStringLiteral("\\x3E"); break;
        case '&': out += QStringLiteral("\\x26"); break;
        case 0x2028: out += QStringLiteral("\\u2028"); break;
        case 0x2029: out += QStringLiteral("\\u2029"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('\'');
}

void HTML_Init()
{
    const QString main = GetFileName(SchemeFolder) + QStringLiteral("/main/");
    const bool set = !GetFileName(OutputFolder).isEmpty();
    ApprovedIconPath = set ? main + QStringLiteral("approved.gif") : QString();
    RevisedIconPath = set ? main + QStringLiteral("revised.gif") : QString();
    DraftIconPath = set ? main + QStringLiteral("draft.gif") : QString();
}

bool HTML_WritePage(const QString& path, const QString& body, const QString& title,
                    const QString& stylesheet, bool raw, bool footer, const QString& bodyClass)
{
    if (path.trimmed().isEmpty() || QDir::isRelativePath(QDir::fromNativeSeparators(path))) {
        AddPublishError(QStringLiteral("Could not write the page \"") + path
                        + QStringLiteral("\": no output folder is set."));
        return false;
    }
    const QString file = NormalisePagePath(path);

    QString text;
    if (raw) {
        text = body + CrLf;
    } else {
        QString screen = stylesheet;
        QString print = stylesheet;
        if (stylesheet.isEmpty()) {
            const QString scheme = GetFileName(SchemeFolder);
            screen = vrn_main::GetRelativePath(scheme + QStringLiteral("/screen.css"), file);
            print = vrn_main::GetRelativePath(scheme + QStringLiteral("/print.css"), file);
        }
        text = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">") + CrLf
               + QStringLiteral("<HTML>") + CrLf
               + QStringLiteral(" <HEAD>") + CrLf
               + QStringLiteral("  <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">") + CrLf
               + QStringLiteral("  <TITLE>") + HtmlEscape(title) + QStringLiteral("</TITLE>") + CrLf
               + QStringLiteral("  <LINK REL=\"STYLESHEET\" HREF=\"") + HtmlEscape(screen)
               + QStringLiteral("\" MEDIA=\"SCREEN\" TYPE=\"Text/css\">") + CrLf
               + QStringLiteral("  <LINK REL=\"STYLESHEET\" HREF=\"") + HtmlEscape(print)
               + QStringLiteral("\" MEDIA=\"PRINT\" TYPE=\"Text/css\">") + CrLf
               + QStringLiteral("  <SCRIPT>") + CrLf
               + QStringLiteral("  <!--") + CrLf
               + QLatin1String(PageScript)
               + QStringLiteral("  -->") + CrLf
               + QStringLiteral("  </SCRIPT>") + CrLf
               + QStringLiteral(" </HEAD>") + CrLf
               + (bodyClass.isEmpty() ? QStringLiteral(" <BODY>")
                                      : QStringLiteral(" <BODY Class=") + bodyClass + QLatin1Char('>'))
               + CrLf + body + CrLf;
        if (footer)
            text += footerLine() + CrLf;
        text += QStringLiteral(" </BODY>") + CrLf + QStringLiteral("</HTML>") + CrLf;
    }

    QSaveFile out(file);
    const QByteArray bytes = text.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        AddPublishError(QStringLiteral("Could not write the page \"") + QDir::toNativeSeparators(file)
                        + QStringLiteral("\": ") + out.errorString());
        return false;
    }
    return true;
}

bool HTML_Frame(const QString& pagePath, const QString& framePath)
{
    QString page;
    if (vrn_main::Company.InternetEnabled)
        page = QStringLiteral("../") + StripPublishPath(NormalisePagePath(pagePath)).toLower();
    else
        page = vrn_main::GetRelativePath(pagePath, framePath);
    const QString toolbar = vrn_main::GetRelativePath(GetFileName(ToolbarPage, -1), framePath);

    const QString text =
        QStringLiteral("<HTML>") + CrLf + QStringLiteral(" <HEAD>") + CrLf
        + QStringLiteral("  <!--HTML_Frame()-->") + CrLf + QStringLiteral(" </HEAD>") + CrLf
        + QStringLiteral(" <FRAMESET ROWS=\"150,*\" FrameBorder=\"Yes\">") + CrLf
        + QStringLiteral(" <FRAME Scrolling=\"NO\" SRC=\"") + HtmlEscape(toolbar)
        + QStringLiteral("\" NAME=\"tbar\" Frameborder=\"0\" bordercolor=gray>") + CrLf
        + QStringLiteral(" <FRAME SRC=\"") + HtmlEscape(page)
        + QStringLiteral("\" NAME=\"main\" Frameborder=\"0\">") + CrLf
        + QStringLiteral(" </FRAMESET>") + CrLf + QStringLiteral("</HTML>");
    return HTML_WritePage(framePath, text, framePath + QStringLiteral(" Frame"), QString(), true,
                          true, QStringLiteral("indexes"));
}

QString HTML_Link(const QString& href, const QString& text, const QString& title,
                  const QString& cls, const QString& target, bool absolute)
{
    QString address = QString(href).replace(QLatin1Char('\\'), QLatin1Char('/')).toLower();
    if (absolute && !address.startsWith(QLatin1Char('#')))
        address = GetFileName(OutputFolder) + address;
    const QString titleAttr = QStringLiteral(" Title=\"")
                              + HtmlEscape(title.isEmpty() ? QStringLiteral("Click here to go to ") + text
                                                           : title)
                              + QLatin1Char('"');
    const QString classAttr =
        cls.isEmpty() ? QString() : QStringLiteral(" Class=\"") + HtmlEscape(cls) + QLatin1Char('"');
    const QString targetAttr =
        target.isEmpty() ? QString() : QStringLiteral(" Target=\"") + HtmlEscape(target) + QLatin1Char('"');
    return QStringLiteral("<A") + targetAttr + titleAttr + classAttr + QStringLiteral(" HRef=\"")
           + HtmlEscape(address) + QStringLiteral("\">") + text + QStringLiteral("</A>");
}

QString HTML_Img(const QString& source, const QString& title, bool plain)
{
    const QString border = plain ? QString() : QStringLiteral(" border=0");
    const QString titleAttr =
        title.isEmpty() ? QString() : QStringLiteral(" Title=\"") + HtmlEscape(title) + QLatin1Char('"');
    return QStringLiteral("<IMG") + border + titleAttr + QStringLiteral(" SRC=\"") + HtmlEscape(source)
           + QStringLiteral("\">");
}

QString HTML_FormatText(const QString& text)
{
    QString t = text;
    t.replace(CrLf, QStringLiteral("<BR>"));
    t.replace(QStringLiteral("<TR><BR>"), QStringLiteral("<TR>") + CrLf);
    t.replace(QStringLiteral("</TR><BR>"), QStringLiteral("</TR>") + CrLf);
    t.replace(QStringLiteral("</TD><BR>"), QStringLiteral("</TD>") + CrLf);
    t.replace(QStringLiteral("<BR><LI>"), CrLf + QStringLiteral("<LI>"));
    t.replace(QStringLiteral("</UL><BR>"), QStringLiteral("</UL>") + CrLf);
    t.replace(QStringLiteral("<UL><BR>"), QStringLiteral("<UL>") + CrLf);
    t.replace(QStringLiteral("<BR><TABLE>"), CrLf + QStringLiteral("<TABLE>"));
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return t;
}

QString RepeatString(const QString& text, qint16 count)
{
    return count > 0 ? text.repeated(count) : QString();
}

void ShowInBrowser(const QString& address)
{
    vrn_main::UpdateStatus(QStringLiteral("Loading ") + address);
    if (const auto& show = vrn_main::CurrentBrowser())
        show(address);
    vrn_main::UpdateStatus(QStringLiteral("Ready"));
}

} // namespace publish
