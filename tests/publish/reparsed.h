#pragma once
// What a page's HTML becomes when a browser reads it again: parsed as the
// content of a page's body, with the parser the sanitizer uses.
#include "publish/parsedhtml.h"

#include <QString>

// Parses the HTML and hands the root of the fragment to `visit`.
template <class Visit>
void Reparsed(const QString& html, Visit visit)
{
    const publish::ParsedHtml parsed(html.toUtf8(), publish::ParsedHtml::As::PageBody);
    visit(parsed.root());
}
