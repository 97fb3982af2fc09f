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
    // own, some way apart: before each, nothing is open, or only a table
    // (with its body), whose tags (`context`) the piece is read after.
    struct Cut {
        qsizetype at;
        QString context;
    };
    std::vector<Cut> cuts;
};

// The typed text without the document frame's tags, read as a browser reads
// it and bounded so that the parser's work is linear in its size. What the
// parser shows of it is what a browser shows of the typed text, less only
// what is never shown (raw text of scripts and controls, comments, drawings)
// and the look of what is nested beyond the bounds.
ParserText ParserInput(const QString& typed);

// A piece of such a text as plain paragraphs: its text and comments, a
// paragraph where a block or a line break began or ended, no other tag. What
// is left of a text where the parser would work too hard on it.
QString PlainParagraphs(const QString& parserText);

// Formatting elements (B, FONT and the like, links not counted) that the
// parser is given open at once at most; a further one gives up its tags.
constexpr qsizetype MaxFormatting = 12;

} // namespace publish
