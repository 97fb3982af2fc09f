#pragma once
// The rest of a text shown as plain paragraphs, where the parser would work
// too hard on it, and what a start tag tells of what follows it (hidden,
// struck through), which the parser's input keeps beyond its bounds too.
#include "publish/tagreader.h"

#include <QString>

#include <vector>

namespace publish {

// Whether a browser hides the element's content, or the cleaner drops it
// whole (see SanitizeHtml()), as far as its start tag tells.
bool HidesContent(const TagRead& t);
// Whether the element strikes its text through.
bool StrikesText(const TagRead& t);

// Such a text from `from` on as plain paragraphs: its text and comments, a
// paragraph where a block or a line break began or ended, no other tag; but
// struck text stays struck (in an S of its own in each paragraph; a cell's
// end ends what was opened in it), and what a browser hides or the cleaner
// drops whole (HIDDEN, "display: none", a TEMPLATE, a SELECT's options, a
// BUTTON's text, a closed DETAILS but its first SUMMARY) goes, read from the
// start of the text. What is left of a text where the parser would work too
// hard on it.
QString PlainParagraphs(const QString& parserText, qsizetype from = 0);

// The same, a part at a time: each part whole paragraphs, nothing open
// from one to the next.
class PlainParagraphsReader {
public:
    // (The text is kept by reference.)
    PlainParagraphsReader(const QString& parserText, qsizetype from);
    bool atEnd() const { return i_ >= s_.size(); }
    // The next paragraphs, `size` characters of them or a paragraph more.
    QString next(qsizetype size);

private:
    const QString& s_;
    qsizetype from_;
    qsizetype i_ = 0;
    // The elements open that strike their text, by name (an end tag of the
    // name closes the last of them), as many as a tag's reach; among them
    // the tables and cells opened since the first (see endCell()).
    std::vector<QString> struck_;
    // The closed DETAILS whose first SUMMARY is being read: how many
    // SUMMARY elements are open in it.
    std::vector<qsizetype> summaries_;
    bool struckNow() const;
    void endCell(bool table);
    void readTag(const TagRead& t, bool endTag);
};

} // namespace publish
