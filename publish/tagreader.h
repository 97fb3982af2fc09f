#pragma once
// Tags read as the HTML tokenizer reads them, for what the parser is given
// of a typed text (see parserinput.cpp), and small pieces the sanitizer
// shares with it.
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace publish {

QSet<QString> NameSet(std::initializer_list<const char*> names);
bool IsHtmlSpace(QChar c);
bool IsHeadingName(const QString& name);
// The elements the parser counts as formatting, in lower case.
bool IsFormattingName(const QString& name);
QString WithoutControls(const QString& text);
// Whether a link (or, with `image`, an image) may keep the address: a
// relative one, or one on the web or for mail.
bool AddressAllowed(const QString& address, bool image);

// What an element's name tells: it has no content (BR, IMG, ...); it gives
// a text its structure (tables, lists, links, paragraphs, headings); its
// start tag closes an open paragraph; it is shown as a block.
bool IsVoidName(const QString& name);
bool IsStructureName(const QString& name);
bool ClosesParagraph(const QString& name);
bool IsBlockName(const QString& name);

// Attributes of a tag the parser is given at most.
constexpr int MaxTagAttributes = 32;

bool IsAsciiLetter(QChar c);

// One tag as the tokenizer reads it, from the first character of its name.
struct TagRead {
    qsizetype begin = 0; // the index of its "<"
    qsizetype end = -1;  // the index after its ">"; -1 when the text ends inside it
    qsizetype cut = -1;  // where the attributes beyond MaxTagAttributes begin
    bool selfClosing = false;
    QString name;        // in lower case
    QStringList attributes; // the first MaxTagAttributes, as "name=value", names in lower case

    QString attribute(QLatin1StringView name) const
    {
        for (const QString& a : attributes)
            if (a.startsWith(name) && a.size() > name.size() && a[name.size()] == QLatin1Char('='))
                return a.mid(name.size() + 1);
        return QString();
    }
    // Its length as the parser is given it.
    qsizetype length() const { return (cut >= 0 ? cut + 1 : end) - begin; }
    bool has(QLatin1StringView name) const
    {
        return std::any_of(attributes.cbegin(), attributes.cend(), [&](const QString& a) {
            return a.startsWith(name) && a.size() > name.size() && a[name.size()] == QLatin1Char('=');
        });
    }
};

// The tag whose name starts at `from` (after its "<" or "</").
TagRead ReadTag(const QString& s, qsizetype from);

// The end of a comment whose "<!--" starts at i.
qsizetype CommentEnd(const QString& s, qsizetype i);

// Where the raw text of the element `name` (SCRIPT read as script data)
// that starts at `from` ends: the "<" of its end tag, and the index after
// that tag; -1 for what is not there.
struct RawTextClose {
    qsizetype close = -1;
    qsizetype after = -1;
};
RawTextClose FindRawTextClose(const QString& s, qsizetype from, const QString& name);

// The tags of a document's frame mean nothing inside a fragment (and the
// parser stops the program on some of them in drawings in tables).
bool IsFrameTag(const QString& name);

} // namespace publish
