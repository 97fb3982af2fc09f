#pragma once
// The page of a controlled document with its frame page, and the index of
// controlled documents.
#include "data/records.h"

#include <QString>

#include <vector>

namespace vrn_pages {

// The document's page in the documents folder, named by its [FileName], and
// its frame page "f_" + that name. A document under revision shows the
// summary of its pending change and its text with the revision marks. False
// when the page was not written (the reason is in the run's publish errors or
// was shown).
bool HTML_Document(const dba::DocumentsRecord& document);
// The pages of every document of the quality tree (drafts only when they are
// included).
void PublishDocuments();
// documents/docindex.html, by title or by ID; drafts are never listed.
void HTML_DocumentIndex(bool byTitle);

// The name of the document's page in the documents folder: the last part of
// its [FileName], lower case, so that a stored name never leads out of the
// folder, shortened where it would not fit the file system; empty when it
// names no file.
QString DocumentPageName(const dba::DocumentsRecord& document);
// The name of the document's page when a publish run writes one: the
// document is in the quality tree, not a draft unless drafts are included,
// and its name is one a page may take. Empty otherwise, so that no page links
// to a page that does not exist.
// In a run, also empty while another document takes the same file.
QString PublishedDocumentPageName(const dba::DocumentsRecord& document);
// The same, whether or not another document takes the file: the page that
// stays the document's own while the two are told apart.
QString DocumentPageNameIfPublished(const dba::DocumentsRecord& document);

// Two documents never share one file: why `document`, under its [FileName],
// would take a file of one of `others` (the same page name, letter case
// ignored, or the frame page "f_" + the other's name, either way round),
// naming each; empty when it takes none. A row of `others` with the same
// [ID] is the document itself.
QString SharedPageProblem(const dba::DocumentsRecord& document, const std::vector<dba::DocumentsRecord>& others);

} // namespace vrn_pages
