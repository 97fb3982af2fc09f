#include "publish/parsedhtml.h"

#include <algorithm>
#include <csetjmp>
#include <malloc.h>
#include <cstddef>
#include <cstdlib>
#include <utility>

namespace publish {

// Every block the parser takes is kept on one list, and all of them are
// freed in one loop at the end. The parser's own freeing of its tree
// recurses once for each level, so a tree nested deep enough would
// overflow the stack; this frees it at any depth.
struct ParsedHtml::Memory {
    struct alignas(std::max_align_t) Block {
        Block* prev;
        Block* next;
    };
    Block* first = nullptr;
    size_t taken = 0;
    size_t budget = 0; // 0: none
    bool exhausted = false;
    std::jmp_buf* giveUp = nullptr;

    static void* take(void* userdata, size_t size)
    {
        auto* m = static_cast<Memory*>(userdata);
        // Beyond the budget the parse is left where it stands: the parser
        // is plain C and holds nothing but memory, all of it on our list.
        if (m->budget && m->taken + sizeof(Block) + size > m->budget) {
            m->exhausted = true;
            std::longjmp(*m->giveUp, 1);
        }
        m->taken += sizeof(Block) + size;
        // The parser reads some of its new memory before writing it (seen
        // with long runs of reopened formatting): zeroed memory makes what
        // it reads, and so the page, the same on every run.
        auto* b = static_cast<Block*>(std::calloc(1, sizeof(Block) + size));
        if (!b)
            std::abort(); // (as the parser itself does without memory)
        b->prev = nullptr;
        b->next = m->first;
        if (m->first)
            m->first->prev = b;
        m->first = b;
        return b + 1;
    }

    static void give(void* userdata, void* ptr)
    {
        if (!ptr)
            return;
        auto* m = static_cast<Memory*>(userdata);
        Block* b = static_cast<Block*>(ptr) - 1;
        (b->prev ? b->prev->next : m->first) = b->next;
        if (b->next)
            b->next->prev = b->prev;
        std::free(b);
    }

    ~Memory()
    {
        while (first)
            std::free(std::exchange(first, first->next));
    }
};

namespace {

// The parse, or null where the memory's budget ran out during it. (Nothing
// here needs undoing when the parser's allocation jumps back.)
GumboOutput* parseWithin(const GumboOptions& options, const char* text, size_t size, std::jmp_buf& giveUp)
{
    if (setjmp(giveUp) != 0)
        return nullptr;
    return gumbo_parse_with_options(&options, text, size);
}

// The text with every numeric character reference whose value lies past
// Unicode's range read as a browser reads it, U+FFFD: the parser keeps only
// the low bits of a long one, so that "&#4294967361;" would be an "A".
QByteArray withReferencesInRange(QByteArray text)
{
    const auto digit = [](char c, bool hex) {
        const char lower = char(c | 0x20);
        return c >= '0' && c <= '9' ? c - '0' : hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    };
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype i = text.indexOf("&#"); i >= 0; i = text.indexOf("&#", i + 2)) {
        qsizetype j = i + 2;
        const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
        j += hex ? 1 : 0;
        const qsizetype first = j;
        quint64 value = 0;
        for (int d; j < text.size() && (d = digit(text[j], hex)) >= 0; ++j)
            value = std::min<quint64>(value * (hex ? 16 : 10) + quint64(d), 0x110000);
        if (j == first || value <= 0x10FFFF)
            continue;
        out += QByteArrayView(text).sliced(copied, i - copied);
        out += "&#xFFFD";
        copied = j;
        i = j - 2;
    }
    if (copied == 0)
        return text;
    out += QByteArrayView(text).sliced(copied);
    return out;
}

} // namespace

// A reading whose memory is given back to the system once freed.
constexpr size_t LargeReading = 8 << 20;

// What a page's body is read after. Without a doctype the parser reads in
// quirks mode, as a browser reads the site's pages (whose doctype the parser
// does not take for one of quirks mode).
constexpr char PageBodyBefore[] = "<body>";

ParsedHtml::ParsedHtml(QByteArray utf8, As as, size_t budget)
    : text_(withReferencesInRange(std::move(utf8))), memory_(std::make_unique<Memory>()), as_(as)
{
    if (as == As::PageBody)
        text_.prepend(PageBodyBefore);
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Memory::take;
    options.deallocator = &Memory::give;
    options.userdata = memory_.get();
    if (as == As::DivContent) {
        options.fragment_context = GUMBO_TAG_DIV;
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    }
    // A recorded error copies the whole stack of open elements: none is
    // recorded, and the parse goes on to the end whatever it meets.
    options.max_errors = 0;
    options.stop_on_first_error = false;
    std::jmp_buf giveUp;
    memory_->budget = budget;
    memory_->giveUp = &giveUp;
    output_ = parseWithin(options, text_.constData(), size_t(text_.size()), giveUp);
    memory_->giveUp = nullptr;
}

const GumboNode* ParsedHtml::root() const
{
    const GumboNode* html = output_ ? output_->root : nullptr;
    if (!html || as_ != As::PageBody || html->type != GUMBO_NODE_ELEMENT)
        return html;
    const GumboVector& children = html->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* c = static_cast<const GumboNode*>(children.data[i]);
        if (c->type == GUMBO_NODE_ELEMENT && c->v.element.tag == GUMBO_TAG_BODY)
            return c;
    }
    return nullptr;
}

bool ParsedHtml::exhausted() const
{
    return memory_->exhausted;
}

size_t ParsedHtml::taken() const
{
    return memory_->taken;
}

// The output is not given back to the parser: its memory goes with ours.
// The many small blocks of a large reading, freed, are given back to the
// system: kept by the allocator, they would stay in the program's memory
// beside what the page is built in next (the run's peak).
ParsedHtml::~ParsedHtml()
{
    const bool large = memory_->taken >= LargeReading;
    memory_.reset();
    if (large)
        malloc_trim(0);
}

} // namespace publish
