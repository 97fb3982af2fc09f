#include "publish/page.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "publish/flags.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/runsets.h"
#include "publish/sanitize.h"
#include "publish/written.h"
#include "platform/database.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <utility>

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

// The name a page of the run is known by: the path it is written at.
QString pageKey(const QString& path)
{
    return path.trimmed().isEmpty() ? path : NormalisePagePath(path);
}

// Names a page among the run's errors once, however many causes it meets.
bool nameOnce(const QString& file)
{
    if (!PublishRun.PublishInProgress)
        return true;
    if (PublishRun.PagesNamed.contains(file))
        return false;
    PublishRun.PagesNamed.insert(file);
    return true;
}

const QString OutOfDate = QStringLiteral(" The page left there by an earlier run is out of date.");

// A page an earlier run left where this run meant to write (a file of the
// user's there is none).
QString leftBefore(const QString& file)
{
    return IsProgramsPage(file) ? OutOfDate : QString();
}

// The pages declared in the run since they were last added to the record
// ahead of their writing, and the run they were declared in.
QStringList& declaredSinceAhead()
{
    static QStringList pages;
    static quint64 run = 0;
    if (run != PublishRun.RunNumber) {
        pages.clear();
        run = PublishRun.RunNumber;
    }
    return pages;
}

// Names a page of the run that is not written, with the cause.
void notWritten(const QString& path, const QString& cause)
{
    const QString file = pageKey(path);
    if (!nameOnce(file))
        return;
    AddPublishError(QStringLiteral("Could not write the page \"") + QDir::toNativeSeparators(file)
                    + QStringLiteral("\": ") + AsSentences(cause) + leftBefore(file));
}

// Whether every value of `values` can be read as its kind says; false too
// where they cannot be read at all.
bool allReadable(const ItemValues& values)
{
    try {
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(values.read);
        for (; rs && !rs->Eof(); rs->MoveNext())
            for (qsizetype i = 0; i < values.kinds.size(); ++i) {
                const QVariant value = rs->Value(int(i));
                switch (values.kinds[i]) {
                case ItemValue::Number:
                    dba::ToLong(value, rs->FieldName(int(i)));
                    break;
                case ItemValue::Flag:
                    dba::ToBoolean(value, rs->FieldName(int(i)));
                    break;
                case ItemValue::Date:
                    dba::ToDateTime(value, rs->FieldName(int(i)));
                    break;
                }
            }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Whether every row of the tables `sql` reads has an [ID] that can be read
// as its number, asked once for each table in a run. A filter of the read
// ("[ID]>0", "IN (SELECT [ID] ...)") passes over a row whose [ID] is NULL
// without a word; the items it chooses may then lack that row's. A table
// without an [ID] column, or one that cannot be read, is left to the read.
bool keysReadable(const QString& sql)
{
    static const QRegularExpression from(QStringLiteral("\\b(?:FROM|JOIN)\\s+\\[([^\\]]+)\\]"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = from.globalMatch(sql); it.hasNext();) {
        const QString table = it.next().captured(1);
        const QString readable = RunText(QStringLiteral("keys of ") + table, [&table] {
            dba::RecordsetPtr rs;
            try {
                rs = dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT [ID] FROM [%1]").arg(table));
            } catch (const std::exception&) {
                return QStringLiteral("yes");
            }
            try {
                for (; rs && !rs->Eof(); rs->MoveNext())
                    dba::ToKey(rs->Value(0), QStringLiteral("ID"));
            } catch (const std::exception&) {
                return QStringLiteral("no");
            }
            return QStringLiteral("yes");
        });
        if (readable != QLatin1String("yes"))
            return false;
    }
    return true;
}

bool writtenInRun(const QString& file)
{
    return !PublishRun.PublishInProgress || WrittenInThisRun(file) || PublishRun.PagesWritten.contains(file);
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

    // The body is written as it is between the head and the foot, never
    // copied into a page text of its own: a page of many megabytes (the chart
    // index of a large system) would otherwise be held twice, then a third
    // time as UTF-8.
    PageText head;
    PageText foot;
    if (!rawPage) {
        QString screen = stylesheet;
        QString print = stylesheet;
        if (stylesheet.isEmpty()) {
            const QString scheme = GetFileName(SchemeFolder);
            screen = vrn_main::GetRelativePath(scheme + QStringLiteral("/screen.css"), file);
            print = vrn_main::GetRelativePath(scheme + QStringLiteral("/print.css"), file);
        }
        head.line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
        head.line("<HTML>");
        head.line(" <HEAD>");
        head.line("  <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">");
        head.line("  <TITLE>%1</TITLE>", title);
        head.line("  <LINK REL=\"STYLESHEET\" HREF=\"%1\" MEDIA=\"SCREEN\" TYPE=\"Text/css\">", url(screen));
        head.line("  <LINK REL=\"STYLESHEET\" HREF=\"%1\" MEDIA=\"PRINT\" TYPE=\"Text/css\">", url(print));
        head.line("  <SCRIPT>");
        head.line("  <!--");
        head.add(PageScript);
        head.line("  -->");
        head.line("  </SCRIPT>");
        head.line(" </HEAD>");
        if (bodyClass.isEmpty())
            head.line(" <BODY>");
        else
            head.line(" <BODY Class=%1>", raw(bodyClass));
        if (footer) {
            const QDateTime now = dba::Now();
            foot.line("  <DIV class=\"SameAsBackground\"><Br><Br><Small>Published on %1 at %2 by %3</Small></DIV>",
                      vrn_main::LocalDateText(now), now.time().toString(QStringLiteral("hh:mm")),
                      vrn_main::Session.CurrentUserFullName);
            foot.line("");
        }
        foot.line(" </BODY>");
        foot.line("</HTML>");
    }
    const QString start = PageStartLine(body, !rawPage);
    const QByteArray bytes = Utf8Of({start, head.html(), body, u"\r\n", foot.html()});

    // The pages declared so far join the record before the first of them
    // is written: one write of the record for all those of a step.
    if (PublishRun.PublishInProgress && !declaredSinceAhead().isEmpty())
        RecordPagesAhead(std::exchange(declaredSinceAhead(), {}));
    const bool incomplete = PublishRun.PublishInProgress && PublishRun.ErrorMessages > PublishRun.ErrorMessagesBefore;
    PublishRun.ErrorMessagesBefore = PublishRun.ErrorMessages;
    // The output folder is the user's too: its files go through its one
    // writer. A page elsewhere (the program's own temporary folder) is
    // simply replaced.
    const QString error = OutputRelative(file).isEmpty() ? platform::ReplaceFile(file, bytes) : WriteOutputFile(file, bytes);
    if (!error.isEmpty()) {
        notWritten(file, error);
        return false;
    }
    // A page written outside a run (an approval, a report shown) joins the
    // record at once; a run's pages join it at the run's end. The run knows
    // its pages by their notes; one outside the output folder is kept apart.
    if (!RecordWrittenFile(file) && PublishRun.PublishInProgress)
        PublishRun.PagesWritten.insert(file);
    if (!PublishRun.PublishInProgress)
        SaveWrittenRecord();
    if (incomplete && nameOnce(file))
        AddPublishError(QStringLiteral("The page \"") + QDir::toNativeSeparators(file)
                        + QStringLiteral("\" is incomplete: it was written without the parts that could not be "
                                         "made (")
                        + PublishRun.LastErrorMessage + QStringLiteral(")."));
    return true;
}

void CountAgainstNextPage(const QString& cause)
{
    if (!PublishRun.PublishInProgress || cause.isEmpty())
        return;
    ++PublishRun.ErrorMessages;
    PublishRun.LastErrorMessage = cause;
}

namespace {
// The messages that scopes of pages of their own kept from the pages around
// them, counted from the program's start: a scope kept from its page those
// that grew it while it lived.
int keptFromAround = 0;
} // namespace

PagesWithin::PagesWithin(bool shownAround)
    : shownAround_(shownAround), outerBefore_(PublishRun.ErrorMessagesBefore), start_(PublishRun.ErrorMessages),
      keptStart_(keptFromAround), outerLast_(PublishRun.LastErrorMessage)
{
    PublishRun.ErrorMessagesBefore = PublishRun.ErrorMessages;
}

PagesWithin::~PagesWithin()
{
    if (shownAround_) {
        // All but those that pages of their own within kept for themselves.
        PublishRun.ErrorMessagesBefore = outerBefore_ + (keptFromAround - keptStart_);
        return;
    }
    // What went wrong with those pages alone is theirs.
    const int own = PublishRun.ErrorMessages - start_;
    PublishRun.ErrorMessagesBefore = outerBefore_ + own;
    keptFromAround = keptStart_ + own;
    PublishRun.LastErrorMessage = outerLast_;
}

void NamePagesRemoved(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString file = pageKey(path);
        if (!PublishRun.PagesNamed.contains(file))
            continue;
        const QString named = QStringLiteral("Could not write the page \"") + QDir::toNativeSeparators(file) + QStringLiteral("\": ");
        for (QString& line : PublishRun.PublishErrors)
            if (line.startsWith(named) && line.endsWith(OutOfDate))
                line = line.chopped(OutOfDate.size())
                       + QStringLiteral(" The page left there by an earlier run was removed: its item has no page any more.");
    }
}

void MeanToWrite(const QString& pagePath, const QString& framePath)
{
    if (!PublishRun.PublishInProgress)
        return;
    const QString page = pageKey(pagePath);
    const QString frame = framePath.isEmpty() ? QString() : pageKey(framePath);
    const auto before = PublishRun.PagesMeant.constFind(page);
    if (before == PublishRun.PagesMeant.cend() || *before != frame) {
        declaredSinceAhead() << page;
        if (!frame.isEmpty())
            declaredSinceAhead() << frame;
    }
    PublishRun.PagesMeant.insert(page, frame);
}

bool MeanToWriteItems(const ItemPages& pages)
{
    if (!PublishRun.PublishInProgress || !dba::DBAConnection)
        return true;
    // Whole columns read once for the step's page names: kept, they would
    // only crowd out the rows the generators look up again.
    platform::ResultsNotKept once(dba::DBAConnection.get());
    const auto due = [&](qint32 id) { return !pages.only || !*pages.only || (*pages.only)->contains(id); };
    bool told = false;
    // A row whose number cannot be read has no page of its own to declare:
    // its page is one of those the record names.
    bool keyUnread = false;
    for (const QString& sql : pages.reads) {
        dba::RecordsetPtr rs;
        try {
            // Read quietly: the generator that reads the rows in full names
            // what went wrong with them.
            rs = dba::DBAConnection->OpenRecordset(sql);
        } catch (const std::exception&) {
            continue;
        }
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            qint32 id = 0;
            try {
                id = dba::ToKey(rs->Value(0), rs->FieldName(0));
            } catch (const platform::DbError&) {
                keyUnread = true;
                continue;
            }
            if (!due(id))
                continue;
            const QString name = rs->FieldCount() > 1 ? rs->Value(1).toString() : QString();
            const QString page = pages.page(id, name);
            if (!page.isEmpty())
                MeanToWrite(page, pages.frame ? pages.frame(id, name) : QString());
        }
        told = !keyUnread && keysReadable(sql);
        break;
    }
    // A row the read dropped over a value it could not read is not among
    // them: its page is one of those the record names.
    for (const ItemValues& values : pages.values)
        told = told && allReadable(values) && keysReadable(values.read);
    if (told)
        return true;
    if (!pages.recordedItem)
        return false;
    const QString base = GetFileName(OutputFolder);
    for (const QString& file : RecordedFiles()) {
        const qint32 id = pages.recordedItem(file);
        if (id >= 0 && (id == 0 || due(id))) {
            if (pages.untilRunEnd)
                MeanToWriteInRun(base + file, pages.cause);
            else if (!PublishRun.PagesMeant.contains(pageKey(base + file))) // keeps a page's frame told above
                MeanToWrite(base + file);
        }
    }
    return false;
}

std::function<qint32(const QString&)> NumberedPages(const std::function<QString(qint32)>& path,
                                                    const std::function<QString(qint32)>& frame)
{
    // The name that a number unlike any other gives, split around it.
    constexpr qint32 Probe = 987654321;
    const QString probe = QString::number(Probe);
    struct Form {
        QString prefix, suffix;
    };
    QList<Form> forms;
    for (const auto& of : {path, frame}) {
        if (!of)
            continue;
        const QString name = StripPublishPath(NormalisePagePath(of(Probe)));
        const qsizetype at = name.lastIndexOf(probe);
        if (at >= 0)
            forms.append({name.left(at), name.mid(at + probe.size())});
    }
    return [forms](const QString& relative) -> qint32 {
        for (const Form& f : forms) {
            if (relative.size() <= f.prefix.size() + f.suffix.size() || !relative.startsWith(f.prefix)
                || !relative.endsWith(f.suffix))
                continue;
            bool ok = false;
            const qint32 id = relative.mid(f.prefix.size(), relative.size() - f.prefix.size() - f.suffix.size())
                                  .toInt(&ok);
            if (ok && id > 0)
                return id;
        }
        return -1;
    };
}

void MeanToWriteInRun(const QString& pagePath, const QString& cause)
{
    if (!PublishRun.PublishInProgress)
        return;
    const QString page = pageKey(pagePath);
    const auto known = PublishRun.PagesMeantInRun.find(page);
    if (known == PublishRun.PagesMeantInRun.end()) {
        declaredSinceAhead() << page;
        PublishRun.PagesMeantInRun.insert(page, cause);
    } else if (known->isEmpty()) {
        *known = cause;
    }
}

void NoLongerMeanToWriteInRun(const QString& pagePath)
{
    if (PublishRun.PublishInProgress)
        PublishRun.PagesMeantInRun.remove(pageKey(pagePath));
}

void MayWrite(const QString& pagePath)
{
    if (PublishRun.PublishInProgress)
        declaredSinceAhead() << pageKey(pagePath);
}

void NamePagesNotWrittenInRun()
{
    const auto meant = std::exchange(PublishRun.PagesMeantInRun, {});
    QStringList pages = meant.keys();
    pages.sort();
    // Those with a cause of their own are named with it first.
    for (const QString& page : pages) {
        const QString& cause = meant.value(page);
        if (!cause.isEmpty() && !writtenInRun(page))
            notWritten(page, cause);
        PublishRun.PagesMeant.insert(page, QString());
    }
    NamePagesNotWritten();
}

void NamePagesNotWritten()
{
    const auto meant = std::exchange(PublishRun.PagesMeant, {});
    QStringList pages = meant.keys();
    pages.sort();
    for (const QString& page : pages) {
        if (writtenInRun(page))
            continue;
        const QString frame = meant.value(page);
        notWritten(page, QStringLiteral("its data could not be read (the run's messages name the cause)."));
        if (!frame.isEmpty() && !writtenInRun(frame))
            HTML_FrameOf(false, page, frame);
    }
}

bool HTML_Frame(const QString& pagePath, const QString& framePath)
{
    // A frame page around a page that this run left out would show nothing.
    const QString pageFile = pageKey(pagePath);
    if (PublishRun.PublishInProgress && !writtenInRun(pageFile)
        && (PublishRun.PagesNamed.contains(pageFile) || PublishRun.PagesMeant.contains(pageFile)))
        return HTML_FrameOf(false, pagePath, framePath);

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
    // A frame holds nothing of the data: the messages shown before it count
    // against the page written next, never against the frame.
    const int before = PublishRun.ErrorMessagesBefore;
    PublishRun.ErrorMessagesBefore = PublishRun.ErrorMessages;
    const bool written = HTML_WritePage(framePath, frame.html(), framePath + QStringLiteral(" Frame"), QString(), true,
                                        true, QStringLiteral("indexes"));
    PublishRun.ErrorMessagesBefore = before;
    return written;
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
    // The text is HTML; the tooltip, unless given, is what a reader sees of
    // it. The same text recurs on page after page (a button's picture, on
    // every slide), and reading it takes the HTML parser: each is read once.
    const auto shown = [&text]() -> QString {
        if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&')))
            return text;
        thread_local QHash<QString, QString> read;
        if (const auto it = read.constFind(text); it != read.cend())
            return *it;
        if (read.size() >= 1024)
            read.clear();
        return read.insert(text, HtmlToPlainLine(text)).value();
    };
    PageText a;
    a.add("<A");
    if (!target.isEmpty())
        a.add(" Target=\"%1\"", attr(target));
    a.add(" Title=\"%1\"", attr(title.isEmpty() ? QStringLiteral("Click here to go to ") + shown() : title));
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
