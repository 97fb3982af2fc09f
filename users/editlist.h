#pragma once
// The saving half of the lookup-list editor: what each row's mark does to
// [Groups] once the editor has closed, and whether an item is still named
// by the rows that refer to it.
#include "data/forms.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vrn_users {

// The editor's title for a list kind ("Edit Action Types", ...).
QString EditListTitle(int kind);

// One row of the editor as it stands when the window closes.
struct ListRow {
    QString name;
    QString mark;     // "OK", "New", "N+I", "Img" or "Del"
    QString id;       // the item's [ID]; empty for an item added in the window
    QString picture;  // the stored form of a picture chosen in the window
    QString shownPicture = {}; // the item's [Graphic File] as the window showed it
};

// An item as the editor showed it: the row that a save of its new picture is
// judged against, and that the window keeps while it is open.
dba::GroupsRecord ShownListItem(int kind, qint32 id, const QString& name, const QString& picture);

enum class InUse { No, Yes, Unknown };
// Whether any row that refers to lists of this kind names the item. Unknown
// (after the database's error text) when a lookup failed.
InUse ItemInUse(int kind, qint32 id);

// Writes the rows in list order, all in one transaction: inserts, picture
// updates and deletions. A deletion is refused, with the in-use message,
// while the item is in use or when that could not be found out. A new
// picture writes only that column, judged against what the window showed
// (dba::KeepShown of ShownListItem): another user's change of the name
// stays, one of the picture is asked about. False, after the database's
// message and with nothing written, when the rows could not be written
// (another user holding the database). An item given a picture that another
// user deleted meanwhile is not made again: one message names all of them,
// nothing is written, and `gone` receives their [ID]s; the items of
// `passBy` (gone, and told so before) are left out of the save.
bool SaveListRows(int kind, const std::vector<ListRow>& rows, QStringList* gone = nullptr,
                  const QStringList& passBy = {});

// The stored form of a picture's path: below the output folder, the rest of
// the path after it; elsewhere the path as chosen.
QString StoredPicturePath(const QString& path);

} // namespace vrn_users
