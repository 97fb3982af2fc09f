#pragma once
// The saving half of the lookup-list editor: what each row's mark does to
// [Groups] once the editor has closed, and whether an item is still named
// by the rows that refer to it.
#include <QString>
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
};

enum class InUse { No, Yes, Unknown };
// Whether any row that refers to lists of this kind names the item. Unknown
// (after the database's error text) when a lookup failed.
InUse ItemInUse(int kind, qint32 id);

// Writes the rows in list order, all in one transaction: inserts, picture
// updates and deletions. A deletion is refused, with the in-use message,
// while the item is in use or when that could not be found out. False, after
// the database's message and with nothing written, when the rows could not
// be written (another user holding the database).
bool SaveListRows(int kind, const std::vector<ListRow>& rows);

// The stored form of a picture's path: below the output folder, the rest of
// the path after it; elsewhere the path as chosen.
QString StoredPicturePath(const QString& path);

} // namespace vrn_users
