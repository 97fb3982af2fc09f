#pragma once
// The page toolkit: everything a page generator needs to put text into a page
// safely. Stored text is plain text unless a generator says otherwise by
// name, so a forgotten call shows a stray "&amp;" at worst, never a script.
//
//     PageText b;
//     b.line("<H1>%1</H1>", process.Title);                  // escaped
//     b.line("<IMG SRC=\"%1\">", url(iconPath));              // address
//     b.line("  alert(%1);", js(settings.PrintedMessage));    // script string
//     b.rawLine(HTML_FormatText(process.Details));             // stored HTML
#include <QLatin1StringView>
#include <QString>
#include <concepts>
#include <cstddef>
#include <initializer_list>

namespace publish {

// The line ending of every page and message.
inline constexpr QLatin1StringView CrLf{"\r\n"};

// ---- escapes
// Control characters other than tab, LF and CR (C0, DEL and C1): no page shows
// them, and a NUL or other stray byte stored in any column must not reach one.
// The escapes below drop them.
constexpr bool IsStrayControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c <= 0x9F);
}
// A noncharacter (U+FDD0 to U+FDEF, and the last two code points of each
// plane) at text[i]: the parser and the page checks read one written as it
// is as a broken character, so the escapes below write it as a reference.
// Its reference, with i moved to its last unit; empty for any other.
QString NonCharacterReference(QStringView text, qsizetype& i);
// Plain text for element content; it serves attribute values in either kind
// of quotes as well.
QString HtmlEscape(const QString& text);
// Plain text for an attribute value in quotes; line breaks and tabs become
// character references too, so the value keeps them and its tag one line.
QString AttrEscape(const QString& text);
// A JavaScript string literal in single quotes that is safe inside a SCRIPT
// element as well.
QString JsString(const QString& text);
// An address for an HRef or SRC attribute in quotes; every address a page,
// frame or notice holds goes through it. A path (no scheme; a single letter
// is a drive) names a file: every character a URL may not hold as it is, and
// "#", "?", "%", blanks and non-ASCII letters (as UTF-8) are percent-encoded,
// so "doc2 #1.html" is "doc2%20%231.html"; only a "#" at its start names a
// place in the page. An address of http, https, ftp, file or mailto is kept
// as stored but for blanks, quotes, angle brackets, control characters and a
// "%" that begins no escape; any other scheme becomes "#", so that no
// "javascript:" address can be built from stored text. "&" becomes "&amp;".
QString UrlEscape(const QString& address);

// A piece of HTML ready to go into a page as it is.
struct Html {
    QString html;
    operator const QString&() const { return html; }
};

// The ways to hand a value to a page line that is not plain text.
inline Html raw(const QString& html) { return {html}; }              // HTML as it is
inline Html url(const QString& address) { return {UrlEscape(address)}; }
inline Html attr(const QString& text) { return {AttrEscape(text)}; }
inline Html js(const QString& text) { return {JsString(text)}; }

namespace detail {
inline QString piece(const QString& plain) { return HtmlEscape(plain); }
inline QString piece(const char* plain) { return HtmlEscape(QString::fromUtf8(plain)); }
inline QString piece(const Html& h) { return h.html; }
template <std::integral N>
    requires(!std::same_as<N, bool>)
QString piece(N number)
{
    return QString::number(number);
}
// Appends to `out` the markup (`size` bytes of UTF-8) with %1 to %9 replaced
// by the pieces in one pass, so that a piece is never read as markup;
// without pieces the markup as it is.
void fill(QString& out, const char* markup, qsizetype size, std::initializer_list<QString> pieces);
} // namespace detail

// The system's own markup (a literal) with its arguments: plain text is
// HTML-escaped; raw(), url(), attr() and js() say otherwise.
template <std::size_t N, class... Args>
Html fragment(const char (&markup)[N], const Args&... args)
{
    Html h;
    detail::fill(h.html, markup, N - 1, {detail::piece(args)...});
    return h;
}

// The text of a page, built line by line. Only a literal is taken as markup;
// any other text goes in escaped unless it is handed over by raw().
// The parts one after the other in UTF-8, made in one buffer without a
// joined copy of the text first.
QByteArray Utf8Of(std::initializer_list<QStringView> parts);

class PageText {
public:
    // The system's own markup with its arguments, as in fragment().
    template <std::size_t N, class... Args>
    PageText& add(const char (&markup)[N], const Args&... args)
    {
        detail::fill(text_, markup, N - 1, {detail::piece(args)...});
        return *this;
    }
    // The same, then CR LF.
    template <std::size_t N, class... Args>
    PageText& line(const char (&markup)[N], const Args&... args)
    {
        add(markup, args...);
        text_ += CrLf;
        return *this;
    }
    // Plain text, escaped.
    PageText& text(const QString& plain);
    // HTML as it is: a stored text meant as HTML, or markup made elsewhere.
    PageText& raw(const QString& html);
    PageText& rawLine(const QString& html);

    const QString& html() const { return text_; }

private:
    QString text_;
};

} // namespace publish
