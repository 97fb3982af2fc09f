#pragma once
// The navigation page "tree.html" in the left-hand frame of the home page.
#include <QString>

namespace publish {

// Writes tree.html at the root of the output folder, unless the company
// keeps its own menu ([CustomiseMenu]).
void HTML_Tree();
// The block of the publish-information, help and print icons, with every
// path relative to `basePath`.
QString HTML_PrintButton(const QString& basePath);

} // namespace publish
