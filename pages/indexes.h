#pragma once
// The indexes of the quality processes, each with its frame page.
namespace vrn_pages {

// indexes/azindexu.html: every process by label.
void HTML_QPsByLabel();
// By title (indexes/azindexa.html) or by ID number. The approved index by
// ID number is indexes/aqpindex.html; the unapproved one lists only the
// processes under revision and has a page of its own, indexes/uqpindex.html.
void HTML_QPsByRef(bool approved, bool byTitle);
// indexes/catindex.html: the category tree, each category with the processes
// filed under it.
void HTML_QPIndexByCat();
// indexes/sqpindex.html: every clause of a quality standard that a listed
// process is linked to, with those processes. Drafts are never listed here.
void HTML_QPsByQualStd();

} // namespace vrn_pages
