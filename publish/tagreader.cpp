/*
 * Reads HTML text the way a browser's tokenizer does, so that a caller finds tags, comments and
 * raw-text elements ending where a browser would end them. ReadTag takes one tag apart into a name
 * and attributes, and the search for the end of a script or other raw text hands the end tag it
 * finds back to ReadTag. The remaining functions sort tag names into groups and judge addresses.
 * The name tests compare exactly and their lists are lower case, which is the form ReadTag gives
 * names in. Positions are indexes into the text passed in.
 */
#include "publish/tagreader.h"

#include "publish/html.h"

#include <algorithm>

namespace publish {

QSet<QString> NameSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromLatin1(n));
    return set;
}

bool IsHtmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f');
}

// The digit test keeps "hr" out, as it also has two characters and starts with "h".
bool IsHeadingName(const QString& name)
{
    return name.size() == 2 && name[0] == QLatin1Char('h') && name[1] >= QLatin1Char('1')
           && name[1] <= QLatin1Char('6');
}

bool IsFormattingName(const QString& name)
{
    // Built on the first call and kept, as are the other name sets below.
    static const QSet<QString> names =
        NameSet({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
    return names.contains(name);
}

QString WithoutControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!IsStrayControl(c.unicode()))
            out += c;
    return out;
}

namespace {

// A browser skips blanks and control characters before and inside the scheme
// of an address; so does this, before reading the scheme.
QString squeezed(const QString& address)
{
    QString s;
    // Drops everything up to and including the space, also in the middle: "java", a line feed and
    // "script:" become "javascript:", so the scheme is seen whole.
    for (const QChar c : address)
        if (c.unicode() > 0x20)
            s += c;
    return s;
}

QString squeezedSchemeOf(const QString& squeezedAddress)
{
    const qsizetype colon = squeezedAddress.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    // A colon after one of these characters belongs to a path, query or fragment.
    // "page.html?t=10:30" therefore has no scheme, while "MAILTO:x" gives "mailto".
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = squeezedAddress[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('\\'))
            return QString();
    }
    return squeezedAddress.left(colon).toLower();
}

bool isSlash(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

bool AddressAllowed(const QString& address, bool image)
{
    // All tests work on the squeezed copy, so a blank between two leading slashes cannot hide
    // them. The slash test must come before the scheme test: "//host/x" has no colon and would
    // otherwise pass as relative. Backslashes count as slashes here.
    const QString s = squeezed(address);
    // "//host/x" takes the page's scheme: on a page read from a file share it
    // is a file on another machine, fetched with the reader's credentials.
    if (s.size() >= 2 && isSlash(s[0]) && isSlash(s[1]))
        return false;
    const QString scheme = squeezedSchemeOf(s);
    if (scheme.isEmpty())
        return true; // relative
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    // Any other scheme is refused, a drive letter such as "c:" included. A mail address is
    // accepted for a link but not as the source of an image.
    return !image && scheme == QLatin1String("mailto");
}

namespace {

// Where "</name" closes a raw-text element, from from on; -1 when nothing does.
qsizetype rawTextEnd(const QString& s, qsizetype from, const QString& name)
{
    const QString closing = QStringLiteral("</") + name;
    for (qsizetype k = s.indexOf(closing, from, Qt::CaseInsensitive); k >= 0;
         k = s.indexOf(closing, k + 1, Qt::CaseInsensitive)) {
        // The name must end here, so "</styles>" does not close "style". A match at the very end
        // of the text does not count either, as nothing follows it.
        const qsizetype after = k + closing.size();
        if (after < s.size() && (IsHtmlSpace(s[after]) || s[after] == QLatin1Char('/') || s[after] == QLatin1Char('>')))
            return k;
    }
    return -1;
}

// Where "</script" ends a script from `from` on, read as the tokenizer reads
// script data: inside "<!--", a "<script" that opens another hides the next
// "</script"; -1 when nothing ends it.
qsizetype scriptEnd(const QString& s, qsizetype from)
{
    const qsizetype n = s.size();
    // "script" at i, followed by what ends a tag's name.
    const auto scriptAt = [&](qsizetype i) {
        // The i + 6 < n test demands a character after the word, so a name cut off by the end of
        // the text is no match.
        return QStringView(s).mid(i, 6).compare(QLatin1String("script"), Qt::CaseInsensitive) == 0 && i + 6 < n
               && (IsHtmlSpace(s[i + 6]) || s[i + 6] == QLatin1Char('/') || s[i + 6] == QLatin1Char('>'));
    };
    // Data is plain script, the Escaped states lie inside "<!--", and the Double states lie inside
    // a "<script" within that. The Dash and DashDash variants count the dashes just read, so that
    // "-->" can be recognised. In "<!--<script></script></script>" the first end tag only leaves
    // Double and the second one is returned.
    enum { Data, Escaped, EscapedDash, EscapedDashDash, Double, DoubleDash, DoubleDashDash } state = Data;
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = s[i];
        const bool lt = c == QLatin1Char('<');
        const bool dash = c == QLatin1Char('-');
        switch (state) {
        case Data:
            if (lt && i + 1 < n && s[i + 1] == QLatin1Char('/') && scriptAt(i + 2))
                return i;
            if (lt && QStringView(s).mid(i + 1, 3) == QLatin1String("!--")) {
                // The two dashes of "<!--" already count towards "-->", so "<!-->" returns to Data
                // at once. The step of 3 lands on the last dash and the loop moves past it.
                state = EscapedDashDash;
                i += 3;
            }
            break;
        case Escaped:
        case EscapedDash:
        case EscapedDashDash:
            if (dash) {
                // A third and further dash stays in DashDash, so "--->" closes as well.
                state = state == Escaped ? EscapedDash : EscapedDashDash;
            } else if (lt) {
                if (i + 1 < n && s[i + 1] == QLatin1Char('/') && scriptAt(i + 2))
                    return i;
                // Set first, because a "<" breaks a run of dashes even when no script tag follows.
                state = Escaped;
                if (scriptAt(i + 1)) {
                    state = Double;
                    i += 6;
                }
            } else {
                // Only a ">" right after two dashes leaves the comment; any other character starts
                // the dash count again.
                state = state == EscapedDashDash && c == QLatin1Char('>') ? Data : Escaped;
            }
            break;
        case Double:
        case DoubleDash:
        case DoubleDashDash:
            if (dash) {
                state = state == Double ? DoubleDash : DoubleDashDash;
            } else if (lt) {
                state = Double;
                if (i + 1 < n && s[i + 1] == QLatin1Char('/') && scriptAt(i + 2)) {
                    // This end tag closes the inner script only, and the search goes on inside the
                    // comment. The step of 7 lands on the final "t", so the character after the
                    // name is still read.
                    state = Escaped;
                    i += 7;
                }
            } else {
                state = state == DoubleDashDash && c == QLatin1Char('>') ? Data : Double;
            }
            break;
        }
    }
    return -1;
}

} // namespace

bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}


// `from` is the first character of the name, just after "<" or, for an end tag, after "</". One
// pass over the characters drives a small state machine. If the text ends before the closing ">",
// the result is returned without its end set, and an attribute still being read is not added.
TagRead ReadTag(const QString& s, qsizetype from)
{
    TagRead t;
    t.begin = from - 1;
    const qsizetype n = s.size();
    qsizetype i = from;
    while (i < n && !IsHtmlSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('>'))
        ++i;
    t.name = s.mid(from, i - from).toLower();
    int count = 0;
    qsizetype nameFrom = -1, nameTo = -1, valueFrom = -1;
    bool slash = false;
    const auto startName = [&](qsizetype at) {
        // Marks where the first attribute over the limit starts. Later ones are still walked
        // through, because the tag's end can only be found by following their quotes, but `finish`
        // stores none of them.
        if (++count == MaxTagAttributes + 1)
            t.cut = at;
        nameFrom = at;
        nameTo = -1;
        valueFrom = -1;
    };
    // The attribute read ends; its value ends at valueTo (or it has none).
    const auto finish = [&](qsizetype valueTo) {
        if (nameFrom < 0 || count > MaxTagAttributes)
            return;
        // Stored as "name=value" with only the name in lower case. An attribute without a value
        // keeps the "=", so HREF="X" disabled gives "href=X" and "disabled=".
        QString a = s.mid(nameFrom, (nameTo < 0 ? valueTo : nameTo) - nameFrom).toLower() + QLatin1Char('=');
        if (valueFrom >= 0 && valueTo >= valueFrom)
            a += QStringView(s).mid(valueFrom, valueTo - valueFrom);
        t.attributes << a;
        nameFrom = -1;
    };
    const auto done = [&](qsizetype at, bool selfClosing) {
        t.end = at + 1;
        t.selfClosing = selfClosing;
        return t;
    };
    enum { BeforeName, Name, AfterName, BeforeValue, Double, Single, Unquoted, AfterQuoted } state = BeforeName;
    for (; i < n; ++i) {
        const QChar c = s[i];
        const bool space = IsHtmlSpace(c);
        // `continue` means the character is used up. `break` hands it on to the code below the
        // switch, which treats it as standing before a name.
        switch (state) {
        case Double:
        case Single:
            // Inside quotes only the matching quote counts, so a ">" in a value does not end the
            // tag.
            if (c == (state == Double ? QLatin1Char('"') : QLatin1Char('\''))) {
                finish(i);
                state = AfterQuoted;
            }
            continue;
        case Unquoted:
            // A slash is part of an unquoted value: in <a href=x/> the value is "x/" and the tag
            // is not self-closing.
            if (space || c == QLatin1Char('>')) {
                finish(i);
                if (c == QLatin1Char('>'))
                    return done(i, false);
                state = BeforeName;
            }
            continue;
        case BeforeValue:
            if (space)
                continue;
            if (c == QLatin1Char('>')) {
                finish(-1);
                return done(i, false);
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                valueFrom = i + 1;
                state = c == QLatin1Char('"') ? Double : Single;
            } else {
                valueFrom = i;
                state = Unquoted;
            }
            continue;
        case Name:
            if (!space && c != QLatin1Char('/') && c != QLatin1Char('=') && c != QLatin1Char('>'))
                continue;
            nameTo = i;
            if (c == QLatin1Char('='))
                state = BeforeValue;
            else if (space)
                state = AfterName;
            else {
                // A name ended by "/" or ">" has no value. The slash is used up here, so it has to
                // be noted here for a ">" that may follow.
                finish(-1);
                if (c == QLatin1Char('>'))
                    return done(i, false);
                slash = true;
                state = BeforeName;
            }
            continue;
        case AfterName:
            if (space)
                continue;
            if (c == QLatin1Char('=')) {
                state = BeforeValue;
                continue;
            }
            // Another character after the blanks means the previous attribute had no value. In
            // "disabled checked" the "c" ends the first attribute and then starts the second one
            // below.
            finish(-1);
            state = BeforeName;
            break;
        case AfterQuoted:
            if (space) {
                state = BeforeName;
                continue;
            }
            // No blank is needed after a closing quote: in a="1"b="2" the "b" starts the next
            // name.
            state = BeforeName;
            break;
        case BeforeName:
            break;
        }
        // Before an attribute's name.
        if (space) {
            // Only a slash directly before ">" makes a tag self-closing, so "<br/>" is and "<br /
            // >" is not.
            slash = false;
            continue;
        }
        if (c == QLatin1Char('/')) {
            slash = true;
            continue;
        }
        if (c == QLatin1Char('>'))
            return done(i, slash);
        slash = false;
        // An "=" at this point also starts a name, as it does in a browser.
        startName(i);
        state = Name;
    }
    return t;
}

// The end of a comment whose "<!--" starts at i.
qsizetype CommentEnd(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const qsizetype j = i + 4;
    // "<!-->" and, below, "<!--->" are complete, empty comments. Without these two tests the
    // search would run on and swallow the text up to a later "-->".
    if (j < n && s[j] == QLatin1Char('>'))
        return j + 1;
    if (j + 1 < n && s[j] == QLatin1Char('-') && s[j + 1] == QLatin1Char('>'))
        return j + 2;
    for (qsizetype k = j; k + 2 < n; ++k) {
        if (s[k] != QLatin1Char('-') || s[k + 1] != QLatin1Char('-'))
            continue;
        if (s[k + 2] == QLatin1Char('>'))
            return k + 3;
        // "--!>" ends a comment too. The position returned is the one after the ">", so "<!--a-->"
        // starting at 0 gives 8.
        if (s[k + 2] == QLatin1Char('!') && k + 3 < n && s[k + 3] == QLatin1Char('>'))
            return k + 4;
    }
    // A comment that is never closed takes the rest of the text.
    return n;
}


RawTextClose FindRawTextClose(const QString& s, qsizetype from, const QString& name)
{
    // Scripts need their own search because a "</script" can be hidden inside a comment in them.
    // `name` must be in lower case for that choice to be made.
    const qsizetype close = name == QLatin1String("script") ? scriptEnd(s, from) : rawTextEnd(s, from, name);
    // Adding 2 skips "</". ReadTag finds the end, so attributes on the end tag, even with a quoted
    // ">", are passed over. Both positions are -1 when nothing closes the element.
    return {close, close < 0 ? -1 : ReadTag(s, close + 2).end};
}

// The tags of a document's frame mean nothing inside a fragment (and the
// parser stops the program on some of them in drawings in tables).
bool IsFrameTag(const QString& name)
{
    return name == QLatin1String("html") || name == QLatin1String("head") || name == QLatin1String("body")
           || name == QLatin1String("frameset") || name == QLatin1String("frame");
}

bool IsVoidName(const QString& name)
{
    // These have no content and no end tag, so nothing may wait for one. "image" is listed because
    // a browser reads it as "img".
    static const QSet<QString> names =
        NameSet({"area", "base", "basefont", "bgsound", "br", "col", "embed", "hr", "img", "image", "input", "keygen",
                 "link", "meta", "param", "source", "track", "wbr"});
    return names.contains(name);
}

// Elements whose tags give a text its structure: kept deeper than the rest.
bool IsStructureName(const QString& name)
{
    static const QSet<QString> names =
        NameSet({"table", "caption", "colgroup", "tbody", "thead", "tfoot", "tr", "td", "th", "ul", "ol", "li", "dl",
                 "dd", "dt", "a", "p", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing"});
    return names.contains(name);
}

// Start tags that close an open paragraph.
bool ClosesParagraph(const QString& name)
{
    // "p" is in the set itself: "<p>one<p>two" makes two paragraphs side by side, not one inside
    // the other.
    static const QSet<QString> names =
        NameSet({"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                 "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p",
                 "search", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "table",
                 "hr", "li", "dd", "dt", "xmp", "plaintext"});
    return names.contains(name);
}

// Elements shown as blocks (ruby and its annotation too, each on a line of
// its own): where one's tags go, a line break keeps the words before and
// after it apart.
bool IsBlockName(const QString& name)
{
    // Built on the two sets above, so a name added to either of them also counts as a block here.
    return ClosesParagraph(name) || IsStructureName(name) || name == QLatin1String("marquee")
           || name == QLatin1String("ruby") || name == QLatin1String("rt");
}

} // namespace publish
