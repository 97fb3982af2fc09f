#pragma once
// The parser's reading of an HTML text, in memory of its own.
#include <gumbo.h>

#include <QByteArray>

#include <cstddef>
#include <memory>

namespace publish {

class ParsedHtml {
public:
    enum class As {
        Document,   // a whole page
        DivContent, // the content of a DIV in a page's body
        // The content of a page's body, read as the site's pages are read
        // (their doctype puts a browser in quirks mode, where a TABLE does
        // not end an open P).
        PageBody,
    };
    // (The tree points into the text, which it keeps.) With a budget, the
    // parser gives up where the memory it has taken in all, freed or not,
    // would pass it: root() is then null and exhausted() true.
    explicit ParsedHtml(QByteArray utf8, As as = As::Document, size_t budget = 0);
    ~ParsedHtml();
    ParsedHtml(const ParsedHtml&) = delete;
    ParsedHtml& operator=(const ParsedHtml&) = delete;

    // The HTML element: for DIV content, its children are the fragment's;
    // for a page's body, the BODY element. Null where the parser gave
    // nothing.
    const GumboNode* root() const;
    bool exhausted() const;
    // The memory the parser took, freed or not, in bytes.
    size_t taken() const;

private:
    struct Memory;
    QByteArray text_;
    std::unique_ptr<Memory> memory_;
    GumboOutput* output_ = nullptr;
    As as_;
};

} // namespace publish
