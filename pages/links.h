#pragma once
// The related-items tables of the process and document pages, and the names
// of the link kinds that every part of the system shows.
#include <QString>

namespace vrn_pages {

// The display name of a link kind ("P" "Procedure", "D" "Document", "F"
// "File", "R" "Form", "S" "Purpose item"), the code in any case; "" for any
// other code.
QString RtnLinkName(const QString& code);

// True when a stored file link's address may become a live anchor: a
// relative or drive path, or an http, https, mailto or file address. Any
// other scheme ("javascript:" and the like) is shown as text only.
bool IsLinkableAddress(const QString& address);

// The table of the links of one kind ("P", "D", "R", "S" or "F") from the
// process ("P") or document ("D") `itemId`, with anchors relative to
// `pagePath`; "" when the item has no link of that kind.
QString GetLinksHTML(qint32 itemId, const QString& sourceKind, const QString& linkKind,
                     const QString& pagePath);

// The tables of every link kind in the pages' order (processes, documents,
// clauses, forms, files); "" when the item has no link.
QString RelatedItemsHTML(qint32 itemId, const QString& sourceKind, const QString& pagePath);

} // namespace vrn_pages
