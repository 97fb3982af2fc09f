#pragma once
// The indexes of the quality processes, each with its frame page.
namespace vrn_pages {

// indexes/azindexu.html: every process by label.
void HTML_QPsByLabel();
// By title (indexes/azindexa.html) or by ID number. The approved index by
// ID number is indexes/aqpindex.html; the unapproved one lists only the
// processes under revision and has a page of its own, indexes/uqpindex.html.
void HTML_QPsByRef(bool approved, bool byTitle);

} // namespace vrn_pages
