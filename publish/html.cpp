#include "publish/html.h"

#include <QRegularExpression>

namespace publish {

namespace {

QString escapeMarkup(const QString& text, bool attribute)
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
        case '\r': out += attribute ? QStringLiteral("&#13;") : QStringLiteral("\r"); break;
        case '\n': out += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n"); break;
        case '\t': out += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t"); break;
        default:
            if (!IsStrayControl(c.unicode()))
                out += c;
        }
    }
    return out;
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Characters a browser would strip, split the attribute on, or read as a
// broken escape.
bool needsPercent(const QString& address, qsizetype i)
{
    const char16_t c = address[i].unicode();
    switch (c) {
    case ' ': case '"': case '\'': case '<': case '>': case '`': case 0x7F:
        return true;
    case '%':
        return i + 2 >= address.size() || !isHexDigit(address[i + 1]) || !isHexDigit(address[i + 2]);
    default:
        return c < 0x20;
    }
}

// Schemes whose addresses fetch or mail and never run anything; a single
// letter is a drive.
bool harmlessScheme(const QString& address)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch m = scheme.match(address);
    if (!m.hasMatch())
        return true;
    const QString name = m.captured(1).toLower();
    return name.size() == 1 || name == QLatin1String("http") || name == QLatin1String("https")
           || name == QLatin1String("ftp") || name == QLatin1String("file")
           || name == QLatin1String("mailto");
}

} // namespace

QString HtmlEscape(const QString& text)
{
    return escapeMarkup(text, false);
}

QString AttrEscape(const QString& text)
{
    return escapeMarkup(text, true);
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
            if (IsStrayControl(c.unicode()))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('\'');
}

QString UrlEscape(const QString& address)
{
    QString encoded;
    encoded.reserve(address.size());
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (needsPercent(address, i))
            encoded += QLatin1Char('%')
                       + QString::number(address[i].unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            encoded += address[i];
    }
    if (!harmlessScheme(encoded))
        return QStringLiteral("#");
    return encoded.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
}

namespace detail {

QString fill(const QString& markup, std::initializer_list<QString> pieces)
{
    if (pieces.size() == 0)
        return markup;
    QString out;
    out.reserve(markup.size());
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const QChar c = markup[i];
        if (c == QLatin1Char('%') && i + 1 < markup.size()) {
            const int n = markup[i + 1].unicode() - '0';
            if (n >= 1 && n <= 9 && std::size_t(n) <= pieces.size()) {
                out += *(pieces.begin() + (n - 1));
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace detail

PageText& PageText::text(const QString& plain)
{
    text_ += HtmlEscape(plain);
    return *this;
}

PageText& PageText::raw(const QString& html)
{
    text_ += html;
    return *this;
}

PageText& PageText::rawLine(const QString& html)
{
    text_ += html;
    text_ += CrLf;
    return *this;
}

} // namespace publish
