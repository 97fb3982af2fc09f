#pragma once
// What a page's HTML becomes when a browser reads it again: parsed as the
// content of a DIV, with the parser the sanitizer uses.
#include <gumbo.h>

#include <QByteArray>
#include <QString>

#include <cstdlib>

// The parser's options with zeroed memory, as the sanitizer gives the
// parser: it reads some of its new memory before writing it.
inline GumboOptions ZeroedGumboOptions()
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = [](void*, size_t size) { return std::calloc(1, size); };
    options.deallocator = [](void*, void* ptr) { std::free(ptr); };
    return options;
}

// Parses the HTML and hands the root of the fragment to `visit`.
template <class Visit>
void Reparsed(const QString& html, Visit visit)
{
    const QByteArray utf8 = html.toUtf8();
    GumboOptions options = ZeroedGumboOptions();
    options.fragment_context = GUMBO_TAG_DIV;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    visit(static_cast<const GumboNode*>(output->root));
    gumbo_destroy_output(&options, output);
}
