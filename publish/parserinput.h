#pragma once
// What the HTML parser is given of a typed text: the text as the parser's
// tokenizer reads it, bounded so that the parser's work is linear in its size
// (see parserinput.cpp). The sanitizer parses this, never the typed text.
#include "publish/tagreader.h"

#include <QChar>
#include <QString>

#include <vector>

namespace publish {

struct ParserText {
    QString text;
    // The character that stands for each control character of the typed
    // text (null where there was none): it goes wherever the parser's text
    // and attribute values are written.
    QChar control;
    // Where tags begin in the text, some of them, in order: where it may be
    // cut without cutting a tag.
    std::vector<qsizetype> tags;
    // Where the parser may read the text in pieces, each in memory of its
    // own, some way apart, so that each reads as it does in the whole: before
    // each, nothing is open but elements read as in a page's body (no table,
    // no formatting), whose start tags (`context`, `depth` of them, each in
    // the one before) the piece is read after.
    struct Cut {
        qsizetype at;
        QString context;
        qsizetype depth = 0;
    };
    std::vector<Cut> cuts;
};

// The typed text without the document frame's tags, read as a browser reads
// it and bounded so that the parser's work is linear in its size. What the
// parser shows of it is what a browser shows of the typed text, less only
// what is never shown (raw text of scripts and controls, comments, drawings)
// and the look of what is nested beyond the bounds (strike-through kept).
ParserText ParserInput(const QString& typed);

// How far down the open elements a tag looks for the one it closes: past
// so many the text was nested beyond the bounds anyway, and the tag is the
// parser's to judge.
constexpr qsizetype MaxReach = 512;

// The parser reads a text in pieces of about this many characters at least
// (see ParserText::cuts), so that its memory is that of one piece's tree.
constexpr qsizetype PieceSize = 64 * 1024;

// Formatting elements (B, FONT and the like, links not counted) that the
// parser is given open at once at most; a further one gives up its tags.
constexpr qsizetype MaxFormatting = 12;

// Open elements the parser is given at most: a start tag beyond
// MaxGivenLooksDepth goes, unless it is one of a table, list, link,
// paragraph or heading, which goes only beyond MaxGivenDepth.
constexpr qsizetype MaxGivenDepth = 400;
constexpr qsizetype MaxGivenLooksDepth = 256;
// Elements the cleaner writes inside each other at most; deeper ones give up
// their tags and keep their text. Far more than any typed text needs, short
// of the depth below which a browser stops nesting (512) with room for the
// page around the text, and short of what the parser is given, so that the
// page read again keeps every tag. Elements that only set the look of their
// text stop at MaxWrittenLooksDepth, leaving room below them for the tables,
// lists and links they hold.
constexpr qsizetype MaxWrittenDepth = 350;
constexpr qsizetype MaxWrittenLooksDepth = 200;
static_assert(MaxWrittenDepth < MaxGivenDepth && MaxWrittenLooksDepth < MaxGivenLooksDepth);

} // namespace publish
