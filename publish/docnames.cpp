/*
 * Decides whether a stored file name may be a document's page, and builds a page name from a
 * title. Both ways share one test for single characters and one for the stems the site keeps for
 * its own pages. The check answers with the first problem it meets, as a sentence, or with an
 * empty string; the builder replaces or prefixes where the check would refuse.
 */
#include "publish/docnames.h"

#include <QStringList>

namespace publish {

namespace {

// The site's own pages in the documents folder, without ".html".
const QStringList& reservedNames()
{
    static const QStringList names = {
        QStringLiteral("docindex"), QStringLiteral("appforms"), QStringLiteral("publish"),
        QStringLiteral("updates"),  QStringLiteral("sqlmenu"),  QStringLiteral("overdue"),
        QStringLiteral("audis"),    QStringLiteral("audisc"),   QStringLiteral("aissues"),
        QStringLiteral("aissuesc"), QStringLiteral("mtidx"),    QStringLiteral("meetidx"),
        QStringLiteral("actp"),     QStringLiteral("actpt"),    QStringLiteral("sumact"),
        QStringLiteral("tna"),      QStringLiteral("treq"),     QStringLiteral("compet"),
        QStringLiteral("applist"),  QStringLiteral("index"),    QStringLiteral("custom"),
    };
    return names;
}

bool unsafeChar(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\\"'<>|:*?%`").contains(c);
}

bool reserved(const QString& stem)
{
    // The list is in small letters, so the stem is lowered first and "Index" is caught as "index".
    // The two prefixes take in every longer name: "Logistics" is reserved because it begins with
    // "log".
    const QString s = stem.toLower();
    if (reservedNames().contains(s) || s.startsWith(QLatin1String("log")) || s.startsWith(QLatin1String("old_")))
        return true;
    // "app" and a number is the page of another kind.
    if (s.startsWith(QLatin1String("app")) && s.size() > 3) {
        bool number = false;
        // Only a whole number after "app" counts: "app12" is reserved, "appendix" is not.
        s.mid(3).toInt(&number);
        return number;
    }
    return false;
}

} // namespace

QString DocumentFileNameProblem(const QString& fileName)
{
    // The length test refuses a bare ".html", so the stem cut off further down has at least one
    // character.
    if (!fileName.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) || fileName.size() <= 5)
        return QStringLiteral("The file name \"%1\" must be a name followed by \".html\".").arg(fileName);
    for (QChar c : fileName) {
        if (!unsafeChar(c))
            continue;
        QString reason;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            reason = QStringLiteral("may not name a folder (\"/\" or \"\\\")");
        else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            reason = QStringLiteral("may not contain quotes");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            reason = QStringLiteral("may not contain control characters (line breaks, tabs)");
        else
            reason = QStringLiteral("may not contain the character \"%1\"").arg(c);
        // Both texts go in with one call, so that a "%2" within the refused name is not taken for
        // a place to fill.
        return QStringLiteral("The file name \"%1\" %2.").arg(fileName, reason);
    }
    if (fileName.contains(QLatin1String("..")) || fileName.startsWith(QLatin1Char('.'))
        || fileName.trimmed() != fileName)
        return QStringLiteral("The file name \"%1\" may not begin with a point or blank or contain \"..\".")
            .arg(fileName);
    if (reserved(fileName.chopped(5)))
        return QStringLiteral("The file name \"%1\" is one of the site's own pages.").arg(fileName);
    return QString();
}

QString DefaultDocumentFileName(const QString& title)
{
    QString stem = title.trimmed();
    for (QChar& c : stem)
        if (unsafeChar(c))
            c = QLatin1Char('_');
    stem.replace(QLatin1String(".."), QLatin1String("_"));
    while (stem.startsWith(QLatin1Char('.')))
        stem[0] = QLatin1Char('_');
    if (stem.isEmpty())
        stem = QStringLiteral("document");
    // The stem keeps its letter case: "Index" gives "doc_Index.html".
    if (reserved(stem))
        stem.prepend(QLatin1String("doc_"));
    return stem + QStringLiteral(".html");
}

} // namespace publish
