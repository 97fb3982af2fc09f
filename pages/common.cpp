/*
 * Gives the page generators a common way to trap errors and small helpers for links, icons,
 * purpose titles and SQL lists of keys. Generators hand their work to Trapped, which turns an
 * exception into an error box and a fallback result. The SQL helpers build on each other: IdTerms
 * feeds IdList, which feeds LinkingToProcesses.
 */
#include "pages/common.h"

#include "core/helpers.h"
#include "data/records.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/page.h"

#include <exception>

namespace vrn_pages {

namespace {
void showError(const char* procedure, const std::exception& e)
{
    vrn_main::ShowErrorBox(QString::fromLatin1(procedure), QStringLiteral("Module VRN_HTML"), 0,
                           QString::fromLocal8Bit(e.what()));
}
} // namespace

// Catches only what derives from std::exception; anything else passes through to the caller.
template <class T>
T Trapped(const char* procedure, T failed, const std::function<T()>& work)
{
    try {
        return work();
    } catch (const std::exception& e) {
        showError(procedure, e);
        return failed;
    }
}
// The template's body is in this file alone, so a further result type needs its own line here or
// it will not link.
template bool Trapped<bool>(const char*, bool, const std::function<bool()>&);
template QString Trapped<QString>(const char*, QString, const std::function<QString()>&);
template qint32 Trapped<qint32>(const char*, qint32, const std::function<qint32()>&);

void Trapped(const char* procedure, const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        showError(procedure, e);
    }
}

QString LocalDate(const QDateTime& value)
{
    return vrn_main::LocalDateText(value);
}

// Draft is tested first: an item that is both draft and approved gets the draft icon. The revised
// icon is for one that is neither.
QString StatusIcon(bool draft, bool approved, const QString& pagePath)
{
    const QString& icon = draft ? publish::DraftIconPath
                                : (approved ? publish::ApprovedIconPath : publish::RevisedIconPath);
    return publish::HTML_Img(vrn_main::GetRelativePath(icon, pagePath), QString(), false);
}

QString TitleLink(const QString& href, const QString& title, const QString& target)
{
    return publish::HTML_Link(href, publish::HtmlEscape(title), QStringLiteral("Click here to go to ") + title,
                              QString(), target, false);
}

QString PurposeTitles(qint32 itemId, const QString& sourceType)
{
    publish::PageText b;
    dba::RecordsetPtr rs;
    dba::OpenPurposeForQP(rs, QStringLiteral("*"),
                          QStringLiteral("[QPID] = ") + QString::number(itemId) + QStringLiteral(" AND [Source Type] = '")
                              + dba::SQLQuote(sourceType) + QLatin1Char('\''),
                          QString());
    // The recordset may be null after the open, hence the test. A row without a title still gets
    // its line.
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::PurposeForQPRecord p = dba::FetchPurposeForQP(rs);
        if (p.Title.isEmpty())
            b.add("Purpose title not found<BR>");
        else
            b.add("%1<BR>", p.Title);
    }
    return b.html();
}

// The size must be above 0, or the loop would not advance. With 1200 terms and a size of 500 the
// slices hold 500, 500 and 200; no terms means no call.
void InSlices(const QStringList& terms, qsizetype size, const std::function<void(const QStringList& slice)>& read)
{
    for (qsizetype from = 0; from < terms.size(); from += size)
        read(terms.mid(from, size));
}

QStringList IdTerms(const QSet<qint32>& ids)
{
    QStringList terms;
    terms.reserve(ids.size());
    for (const qint32 id : ids)
        terms << QString::number(id);
    return terms;
}

QString LastMessageShown()
{
    return publish::PublishRun.LastErrorMessage;
}

// An empty list would make "IN ()", which is not valid SQL.
QString IdList(const QSet<qint32>& ids)
{
    return ids.isEmpty() ? QStringLiteral("0") : IdTerms(ids).join(QLatin1Char(','));
}

// The source type is inserted unquoted, so pass only fixed letters such as "D".
QString LinkingToProcesses(const QString& sourceType, const QSet<qint32>& processes)
{
    return QStringLiteral("SELECT [Procedure ID] FROM [Links] WHERE [Source Type]='") + sourceType
           + QStringLiteral("' AND [Type]='P' AND [Related ID] IN (") + IdList(processes) + QLatin1Char(')');
}

} // namespace vrn_pages
