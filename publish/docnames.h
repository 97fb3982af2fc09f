#pragma once
// The names under which quality documents are published in the documents
// folder. A document's page shares that folder with the site's own pages, so
// a stored name may neither leave the folder nor take one of their names.
#include <QString>

namespace publish {

// Why the name may not be a document's page name; empty when it may. A name
// is one plain file name ending ".html" (any letter case).
QString DocumentFileNameProblem(const QString& fileName);

// The page name a new document gets from its title: the title with every
// character that may not stand in a file name replaced by "_", and ".html".
// A title that gives a reserved name gets "doc_" in front.
QString DefaultDocumentFileName(const QString& title);

} // namespace publish
