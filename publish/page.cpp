#include "publish/page.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/sanitize.h"
#include "publish/written.h"
#include "platform/files.h"

#include <QDir>

namespace publish {

QString ApprovedIconPath;
QString RevisedIconPath;
QString DraftIconPath;

namespace {

// The rollover of toolbar images ("x1.gif" under the mouse becomes "x2.gif";
// a greyed "x0.gif" never changes) and the age check that the navigation page
// shows.
const char PageScript[] =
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

// Names a page of the run that is not written, with the cause.
void notWritten(const QString& path, const QString& cause)
{
    AddPublishError(QStringLiteral("Could not write the page \"") + QDir::toNativeSeparators(path)
                    + QStringLiteral("\": ") + cause);
}

} // namespace

void HTML_Init()
{
    const QString main = GetFileName(SchemeFolder) + QStringLiteral("/main/");
    const bool set = !GetFileName(OutputFolder).isEmpty();
    ApprovedIconPath = set ? main + QStringLiteral("approved.gif") : QString();
    RevisedIconPath = set ? main + QStringLiteral("revised.gif") : QString();
    DraftIconPath = set ? main + QStringLiteral("draft.gif") : QString();
}

bool HTML_WritePage(const QString& path, const QString& body, const QString& title,
                    const QString& stylesheet, bool rawPage, bool footer, const QString& bodyClass)
{
    if (path.trimmed().isEmpty() || QDir::isRelativePath(QDir::fromNativeSeparators(path))) {
        notWritten(path, QStringLiteral("no output folder is set."));
        return false;
    }
    const QString file = NormalisePagePath(path);

    PageText page;
    if (rawPage) {
        page.rawLine(body);
    } else {
        QString screen = stylesheet;
        QString print = stylesheet;
        if (stylesheet.isEmpty()) {
            const QString scheme = GetFileName(SchemeFolder);
            screen = vrn_main::GetRelativePath(scheme + QStringLiteral("/screen.css"), file);
            print = vrn_main::GetRelativePath(scheme + QStringLiteral("/print.css"), file);
        }
        page.line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
        page.line("<HTML>");
        page.line(" <HEAD>");
        page.line("  <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">");
        page.line("  <TITLE>%1</TITLE>", title);
        page.line("  <LINK REL=\"STYLESHEET\" HREF=\"%1\" MEDIA=\"SCREEN\" TYPE=\"Text/css\">", url(screen));
        page.line("  <LINK REL=\"STYLESHEET\" HREF=\"%1\" MEDIA=\"PRINT\" TYPE=\"Text/css\">", url(print));
        page.line("  <SCRIPT>");
        page.line("  <!--");
        page.add(PageScript);
        page.line("  -->");
        page.line("  </SCRIPT>");
        page.line(" </HEAD>");
        if (bodyClass.isEmpty())
            page.line(" <BODY>");
        else
            page.line(" <BODY Class=%1>", raw(bodyClass));
        page.rawLine(body);
        if (footer) {
            const QDateTime now = dba::Now();
            page.line("  <DIV class=\"SameAsBackground\"><Br><Br><Small>Published on %1 at %2 by %3</Small></DIV>",
                      vrn_main::LocalDateText(now), now.time().toString(QStringLiteral("hh:mm")),
                      vrn_main::Session.CurrentUserFullName);
            page.line("");
        }
        page.line(" </BODY>");
        page.line("</HTML>");
    }

    const bool incomplete = PublishRun.PublishInProgress && PublishRun.ErrorMessages > PublishRun.ErrorMessagesBefore;
    PublishRun.ErrorMessagesBefore = PublishRun.ErrorMessages;
    const QString error = platform::ReplaceFile(file, page.html().toUtf8());
    if (!error.isEmpty()) {
        notWritten(file, error);
        return false;
    }
    // A page written outside a run (an approval, a report shown) joins the
    // record at once; a run's pages join it at the run's end.
    RecordWrittenFile(file);
    if (!PublishRun.PublishInProgress)
        SaveWrittenRecord();
    if (incomplete)
        AddPublishError(QStringLiteral("The page \"") + QDir::toNativeSeparators(file)
                        + QStringLiteral("\" is incomplete: it was written without the parts that the run's "
                                         "messages before it say could not be made."));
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

    PageText frame;
    frame.line("<HTML>");
    frame.line(" <HEAD>");
    frame.line("  <!--HTML_Frame()-->");
    frame.line(" </HEAD>");
    frame.line(" <FRAMESET ROWS=\"150,*\" FrameBorder=\"Yes\">");
    frame.line(" <FRAME Scrolling=\"NO\" SRC=\"%1\" NAME=\"tbar\" Frameborder=\"0\" bordercolor=gray>", url(toolbar));
    frame.line(" <FRAME SRC=\"%1\" NAME=\"main\" Frameborder=\"0\">", url(page));
    frame.line(" </FRAMESET>");
    frame.add("</HTML>");
    return HTML_WritePage(framePath, frame.html(), framePath + QStringLiteral(" Frame"), QString(), true,
                          true, QStringLiteral("indexes"));
}

bool HTML_FrameOf(bool pageWritten, const QString& pagePath, const QString& framePath)
{
    if (pageWritten)
        return HTML_Frame(pagePath, framePath);
    notWritten(NormalisePagePath(framePath), QStringLiteral("its page \"")
                                                 + QDir::toNativeSeparators(NormalisePagePath(pagePath))
                                                 + QStringLiteral("\" was not written."));
    return false;
}

QString HTML_Link(const QString& href, const QString& text, const QString& title,
                  const QString& cls, const QString& target, bool absolute)
{
    // The site's own names are lower case; the output folder keeps the case
    // the user typed, which a case-sensitive file system holds to.
    QString address = QString(href).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = GetFileName(OutputFolder);
    if (!folder.isEmpty() && address.startsWith(folder, Qt::CaseInsensitive))
        address = folder + address.mid(folder.size()).toLower();
    else
        address = address.toLower();
    if (absolute && !address.startsWith(QLatin1Char('#')))
        address = folder + address;
    // The text is HTML; the tooltip is what a reader sees of it.
    const QString shown = text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&')) ? HtmlToPlainLine(text) : text;
    PageText a;
    a.add("<A");
    if (!target.isEmpty())
        a.add(" Target=\"%1\"", attr(target));
    a.add(" Title=\"%1\"", attr(title.isEmpty() ? QStringLiteral("Click here to go to ") + shown : title));
    if (!cls.isEmpty())
        a.add(" Class=\"%1\"", attr(cls));
    a.add(" HRef=\"%1\">%2</A>", url(address), raw(text));
    return a.html();
}

QString HTML_Img(const QString& source, const QString& title, bool plain)
{
    PageText img;
    img.add("<IMG");
    if (!plain)
        img.add(" border=0");
    if (!title.isEmpty())
        img.add(" Title=\"%1\"", attr(title));
    img.add(" SRC=\"%1\">", url(source));
    return img.html();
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
