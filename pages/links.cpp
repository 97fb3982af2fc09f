#include "pages/links.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "data/records.h"
#include "pages/documents.h"
#include "publish/formcheck.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <exception>
#include <utility>

namespace vrn_pages {

using namespace publish;

QString RtnLinkName(const QString& code)
{
    const QString c = code.toUpper();
    if (c == QLatin1String("P"))
        return QStringLiteral("Procedure");
    if (c == QLatin1String("D"))
        return QStringLiteral("Document");
    if (c == QLatin1String("F"))
        return QStringLiteral("File");
    if (c == QLatin1String("R"))
        return QStringLiteral("Form");
    if (c == QLatin1String("S"))
        return QStringLiteral("Purpose item");
    return QString();
}

bool IsLinkableAddress(const QString& address)
{
    // Browsers skip blanks and control characters inside a scheme
    // ("java\tscript:"), so the test does too.
    QString squeezed;
    for (QChar c : address)
        if (c.unicode() > 0x20)
            squeezed += c;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const auto m = scheme.match(squeezed);
    if (!m.hasMatch())
        return true; // relative, rooted or network path
    const QString s = m.captured(1).toLower();
    return s.size() == 1 // a drive letter
           || s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto")
           || s == QLatin1String("file");
}

namespace {

struct Captions {
    const char* first;
    const char* second;
};

Captions captionsOf(const QString& kind)
{
    if (kind == QLatin1String("P"))
        return {"Process ID", "Procedure Title"};
    if (kind == QLatin1String("D"))
        return {"Title", "Filename"};
    if (kind == QLatin1String("R"))
        return {"Form Name", "Path"};
    if (kind == QLatin1String("S"))
        return {"Clause", "Title"};
    if (kind == QLatin1String("F"))
        return {"File Name", "Path"};
    return {"", ""};
}

QString byId(qint32 id) { return QStringLiteral("[ID]=") + QString::number(id); }

// Whether a path below the output folder names a page that this run writes,
// though perhaps after the page that links it: a published process's or
// document's page, named as the program names its pages.
bool pageOfTheSite(const QString& below)
{
    static const QRegularExpression process(QStringLiteral("^process/qp(\\d+)\\.html$"));
    if (const QRegularExpressionMatch m = process.match(below); m.hasMatch())
        return ProcessPagePublished(m.captured(1).toInt());
    const QString folder = QStringLiteral("documents/");
    if (!below.startsWith(folder) || below.indexOf(QLatin1Char('/'), folder.size()) >= 0)
        return false;
    const QString name = below.mid(folder.size());
    dba::RecordsetPtr rs;
    if (dba::OpenDocuments(rs, QStringLiteral("*"), QString()) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            if (PublishedDocumentPageName(dba::FetchDocuments(rs)) == name)
                return true;
    return false;
}

// Where a file link leads from the page at `pagePath`: a web or mail address
// as stored; a file (a path, relative to the page's folder or not, or a
// file: address) only when it is there or is a page the run writes, relative to the page when it lies
// below the output folder, and always in the letter case it has on disk, as
// the user named it. Empty when the row is to be text only.
QString fileLinkAddress(const QString& path, const QString& pagePath)
{
    if (!IsLinkableAddress(path))
        return QString();
    static const QRegularExpression web(QStringLiteral("^\\s*(?:https?|mailto)\\s*:"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (web.match(path).hasMatch())
        return path;
    static const QRegularExpression fileScheme(QStringLiteral("^\\s*file\\s*:"),
                                               QRegularExpression::CaseInsensitiveOption);
    const bool fileAddress = fileScheme.match(path).hasMatch();
    QString local = fileAddress ? QUrl(path.trimmed()).toLocalFile() : path.trimmed();
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (local.isEmpty())
        return QString();
    const QString base = QString(pagePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString file =
        QDir::cleanPath(QDir(base.endsWith(QLatin1Char('/')) ? base : QFileInfo(base).path()).absoluteFilePath(local));
    const QString root = GetFileName(OutputFolder);
    const bool below = !root.isEmpty() && file.startsWith(root);
    // Below the output folder, looked at without following a link: a link
    // there counts as there, whatever it points at.
    const auto there = [&] {
        if (!below)
            return QFileInfo::exists(file);
        const platform::EntryKind kind = LookInOutputFolder(file).kind;
        return kind != platform::EntryKind::Missing && kind != platform::EntryKind::Blocked;
    };
    if (!(below && pageOfTheSite(file.mid(root.size()))) && !there())
        return QString();
    if (fileAddress)
        return path;
    if (below)
        return RelativeFileAddress(file, pagePath);
    return QDir::isAbsolutePath(local) ? file : local;
}

// The two cells of one link's row, as HTML.
std::pair<QString, QString> cellsOf(const dba::LinksRecord& link, const QString& pagePath)
{
    const QString notFound = fragment("Not found");
    const QString reselect = fragment("Need to reselect this link");
    auto anchor = [&pagePath](const QString& target, const QString& text) {
        return HTML_Link(vrn_main::GetRelativePath(target, pagePath), HtmlEscape(text),
                         QStringLiteral("Click here to go to ") + text, QString(), QString(), false);
    };
    if (link.Type == QLatin1String("P")) {
        dba::QualityProceduresRecord p;
        if (!dba::GetQualityProcedures(p, byId(link.RelatedID)))
            return {notFound, reselect};
        const QString id = QString::number(p.ID);
        return {p.Draft ? id : anchor(GetFileName(ProcessPage, p.ID), id), HtmlEscape(p.Title)};
    }
    if (link.Type == QLatin1String("D")) {
        dba::DocumentsRecord d;
        if (!dba::GetDocuments(d, byId(link.RelatedID)))
            return {notFound, reselect};
        // A document outside the quality tree (or a draft, or a name no page
        // may take) has no page to go to.
        const QString name = PublishedDocumentPageName(d);
        return {name.isEmpty() ? HtmlEscape(d.DocumentTitle) : anchor(GetFileName(DocumentsFolder) + name, d.DocumentTitle),
                HtmlEscape(d.FileName)};
    }
    if (link.Type == QLatin1String("R")) {
        dba::FormsRecord f;
        if (!dba::GetForms(f, byId(link.RelatedID)))
            return {notFound, reselect};
        // The file as it is named on disk, and only when it is there.
        const QString file = FormFilePath(f.FileName);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return {HtmlEscape(f.Title), HtmlEscape(f.FileName)};
        return {HtmlEscape(f.Title), fragment("<A Title=\"%1\" HRef=\"%2\">%3</A>",
                                              attr(QStringLiteral("Click here to go to ") + f.FileName),
                                              url(RelativeFileAddress(file, pagePath)), f.FileName)};
    }
    if (link.Type == QLatin1String("S")) {
        dba::PurposeItemRecord s;
        if (!dba::GetPurposeItem(s, byId(link.RelatedID)))
            return {notFound, reselect};
        return {HtmlEscape(s.Clause), HtmlEscape(s.Title)};
    }
    if (link.Type == QLatin1String("F")) {
        const QString address = fileLinkAddress(link.Path, pagePath);
        if (address.isEmpty())
            return {HtmlEscape(link.FileName), HtmlEscape(link.Path)};
        return {HtmlEscape(link.FileName),
                fragment("<A TITLE=\"Click here to go to file %1\"  href= \"%2\">%3</A>", attr(address),
                         url(address), link.FileName)};
    }
    return {};
}

} // namespace

QString GetLinksHTML(qint32 itemId, const QString& sourceKind, const QString& linkKind, const QString& pagePath)
{
    try {
        const Captions cap = captionsOf(linkKind);
        dba::RecordsetPtr rs;
        const qint32 count = dba::OpenLinks(
            rs, QStringLiteral("*"),
            QStringLiteral("[Procedure ID]=%1 AND [Source Type]='%2' AND [Type]='%3'")
                .arg(itemId)
                .arg(dba::SQLQuote(sourceKind), dba::SQLQuote(linkKind)),
            QStringLiteral("[Related ID]"));
        if (count < 1)
            return QString();
        AltRowToggle = true;
        PageText t;
        t.add("<H2>Related %1s</H2>", RtnLinkName(linkKind));
        t.line("<TABLE WIDTH=\"100%\" BORDER=\"0\" class=\"border\">");
        t.line(" <TR>");
        t.line("  <TD class=\"tHead\" WIDTH=50%><B>%1</B></TD>", cap.first);
        t.line("  <TD class=\"tHead\"><B>%1</B></TD>", cap.second);
        t.line(" </TR>");
        while (!rs->Eof()) {
            const dba::LinksRecord link = dba::FetchLinks(rs);
            const auto [first, second] = cellsOf(link, pagePath);
            t.raw(HTML_TrForAltRow());
            t.line("  <TD>%1</TD>", raw(first));
            t.line("  <TD>%1</TD>", raw(second));
            t.line(" </TR>");
            rs->MoveNext();
        }
        rs->Close();
        t.line("</TABLE>");
        t.line("<BR>");
        return t.html();
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("GetLinksHTML"), QStringLiteral("Module VRN_Links"), 0,
                               QString::fromUtf8(e.what()));
        return QString();
    }
}

QString RelatedItemsHTML(qint32 itemId, const QString& sourceKind, const QString& pagePath)
{
    QString tables;
    for (const char* kind : {"P", "D", "S", "R", "F"})
        tables += GetLinksHTML(itemId, sourceKind, QString::fromLatin1(kind), pagePath);
    return tables;
}

} // namespace vrn_pages
