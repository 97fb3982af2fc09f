#pragma once
// What the audit plan pages and the audit summary pages share.
#include <QDate>
#include <QString>

namespace vrn_audits {

// The standard error box of a page writer of the published site.
void ShowPageError(const char* procedure, const QString& description);
// A link from `page` to `target` (an anchor of HTML_Link, `html` its text).
QString LinkFrom(const QString& target, const QString& page, const QString& html, const QString& title = QString(),
                 const QString& frameTarget = QString());
// The title of a link whose text is stored text: said once, as plain text.
QString GoToTitle(const QString& plain);
// Writes a list page in the site's common form; false when it was not written.
bool WriteListPage(const QString& path, const QString& body, const QString& title);

} // namespace vrn_audits
