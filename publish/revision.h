#pragma once
// The revision marks of a page under revision: the buttons that switch the
// marked texts between the original, the marked changes and the new version,
// and the script behind them. The texts themselves come marked from the
// text-revision model (added runs in elements with id "Insert", removed ones
// with id "Delete"); the page shows the original first.
#include <QString>

namespace publish {

// The path with every "\" turned into "/", as a script address needs it.
QString FixJSPath(const QString& path);

// The placeholder elements and the switching script that follow the marked
// texts on the page at `pagePath` (a full path under the output folder, or its
// folder); the button images are addressed relative to it.
QString RevisionScript(const QString& pagePath);

// The "Revision Toolbar" of a document page: the three buttons, for a page
// one folder below the output folder.
QString RevisionToolBar();

// The kind argument of HTML_RevisionToolBar.
enum RevisionItemKind : qint32 { RevisedDocument = 0, RevisedProcess = 1 };

// The "Revision Preview" block of a page one folder below the output folder:
// the heading, the three buttons and the amendment-log entry of the item's
// pending revision (empty details, user and date where there is none).
QString HTML_RevisionToolBar(qint32 kind, qint32 itemId, qint16 revision);
template <class Record>
    requires requires(const Record& r) { r.ID; }
QString HTML_RevisionToolBar(qint32 kind, const Record& item, qint16 revision)
{
    return HTML_RevisionToolBar(kind, item.ID, revision);
}

} // namespace publish
