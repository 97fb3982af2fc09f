#pragma once
// What the HTML parser is given of a typed text: the text as the parser's
// tokenizer reads it, with the tags it would pay for without bound taken out
// (see parserinput.cpp). The sanitizer parses this, never the typed text.
#include <QSet>
#include <QString>

#include <initializer_list>

namespace publish {

// The typed text without stray control characters, without the document
// frame's tags, and bounded so that the parser's work is linear in its size.
// What the parser shows of it is what it shows of the typed text, less only
// what is never shown (raw text of scripts and controls, comments).
QString ParserInput(const QString& typed);

// Formatting elements (B, FONT and the like, links not counted) that the
// parser is given open at once at most; a further one gives up its tags.
constexpr qsizetype MaxFormatting = 12;

// The elements the parser counts as formatting, in lower case.
bool IsFormattingName(const QString& name);

// Small pieces that the sanitizer shares with the model of the parser.
QSet<QString> NameSet(std::initializer_list<const char*> names);
bool IsHtmlSpace(QChar c);
bool IsHeadingName(const QString& name);
QString WithoutControls(const QString& text);
// Whether a link (or, with `image`, an image) may keep the address: a
// relative one, or one on the web or for mail.
bool AddressAllowed(const QString& address, bool image);

} // namespace publish
