#include "publish/html.h"

#include <QStringEncoder>

namespace publish {

QString NonCharacterReference(QStringView text, qsizetype& i)
{
    char32_t c = text[i].unicode();
    qsizetype last = i;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        last = i + 1;
    }
    if (!((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE))
        return QString();
    i = last;
    return QStringLiteral("&#x") + QString::number(uint(c), 16).toUpper() + QLatin1Char(';');
}

namespace {

QString escapeMarkup(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (const QString reference = NonCharacterReference(text, i); !reference.isEmpty()) {
            out += reference;
            continue;
        }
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

// What a file's path may hold as it is in an address: letters, digits, the
// separators and the marks that mean nothing special in a path. Everything
// else, "#", "?" and "%" above all, is part of a file name there.
bool plainInPath(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || QStringView(u"-._~/\\!$&()*+,;=:@").contains(QChar(c));
}

void appendPercent(QString& out, uchar byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(hex[byte >> 4]);
    out += QLatin1Char(hex[byte & 15]);
}

// Schemes whose addresses fetch or mail and never run anything.
bool harmlessScheme(const QString& name)
{
    return name == QLatin1String("http") || name == QLatin1String("https") || name == QLatin1String("ftp")
           || name == QLatin1String("file") || name == QLatin1String("mailto");
}

// The scheme of an address in lower case; empty for a path (a single letter
// is a drive).
QString schemeOf(const QString& address)
{
    const auto letter = [](char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (address.isEmpty() || !letter(address.front().unicode()))
        return QString();
    qsizetype end = 1;
    while (end < address.size()) {
        const char16_t c = address[end].unicode();
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '.' && c != '-')
            break;
        ++end;
    }
    if (end == 1 || end == address.size() || address[end] != QLatin1Char(':'))
        return QString();
    return address.left(end).toLower();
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
    encoded.reserve(address.size() + 8);
    const QString scheme = schemeOf(address);
    if (!scheme.isEmpty()) {
        if (!harmlessScheme(scheme))
            return QStringLiteral("#");
        // A stored address: only what would break the attribute or the
        // escapes, and non-ASCII letters as UTF-8 like every other address.
        for (qsizetype i = 0; i < address.size(); ++i) {
            const char16_t c = address[i].unicode();
            if (c >= 0x80) {
                qsizetype end = i + 1;
                while (end < address.size() && address[end].unicode() >= 0x80)
                    ++end;
                for (const char byte : QStringView(address).mid(i, end - i).toUtf8())
                    appendPercent(encoded, uchar(byte));
                i = end - 1;
            } else if (needsPercent(address, i)) {
                appendPercent(encoded, uchar(c));
            } else {
                encoded += address[i];
            }
        }
    } else {
        // A file's path, relative to the page or full. Only a "#" at the start
        // names a place in this page.
        const bool inPage = address.startsWith(QLatin1Char('#'));
        if (inPage)
            encoded += QLatin1Char('#');
        const QByteArray utf8 = QStringView(address).sliced(inPage ? 1 : 0).toUtf8();
        for (const char byte : utf8) {
            if (plainInPath(uchar(byte)))
                encoded += QLatin1Char(byte);
            else
                appendPercent(encoded, uchar(byte));
        }
    }
    return encoded.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
}

namespace detail {

namespace {

// fill() over the markup's characters, as a view of Latin-1 or of UTF-16.
template <class View>
void fillFrom(QString& out, View markup, std::initializer_list<QString> pieces)
{
    // A text of its own is made at its size; a page's text grows as appending does.
    if (out.isEmpty()) {
        qsizetype room = markup.size();
        for (const QString& p : pieces)
            room += p.size();
        out.reserve(room);
    }
    qsizetype from = 0;
    for (qsizetype i = 0; i + 1 < markup.size(); ++i) {
        if (markup[i] != QLatin1Char('%'))
            continue;
        const int n = QChar(markup[i + 1]).unicode() - '0';
        if (n >= 1 && n <= 9 && std::size_t(n) <= pieces.size()) {
            out.append(markup.mid(from, i - from));
            out.append(*(pieces.begin() + (n - 1)));
            ++i;
            from = i + 1;
        }
    }
    out.append(markup.mid(from));
}

} // namespace

void fill(QString& out, const char* markup, qsizetype size, std::initializer_list<QString> pieces)
{
    // The literals are ASCII but for a few, which are read as UTF-8.
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(markup[i]) >= 0x80) {
            const QString text = QString::fromUtf8(markup, size);
            fillFrom(out, QStringView(text), pieces);
            return;
        }
    fillFrom(out, QLatin1StringView(markup, size), pieces);
}

} // namespace detail

QByteArray Utf8Of(std::initializer_list<QStringView> parts)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    qsizetype room = 0;
    for (const QStringView part : parts)
        room += encoder.requiredSpace(part.size());
    QByteArray bytes(room, Qt::Uninitialized);
    char* end = bytes.data();
    for (const QStringView part : parts)
        end = encoder.appendToBuffer(end, part);
    bytes.truncate(end - bytes.constData());
    return bytes;
}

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
