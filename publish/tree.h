#pragma once
// The navigation page "tree.html" in the left-hand frame of the home page.
#include <QDateTime>
#include <QString>

namespace publish {

// Writes tree.html at the root of the output folder, unless the company
// keeps its own menu ([CustomiseMenu]).
void HTML_Tree();
// The block of the publish-information, help and print icons, with every
// path relative to `basePath`.
QString HTML_PrintButton(const QString& basePath);

// Dates tree.html with the time of a publish run, even when its text did not
// change and it was not written again: its age notice reads the page's date,
// and tells the readers that the site has not been published for a month.
// A company's own menu ([CustomiseMenu]) is left as it is.
void DateTree(const QDateTime& published);

} // namespace publish
