#pragma once
// Text comparison without regard to case for every letter, not only for A-Z,
// on an SQLite connection: "MÜLLER" equals "Müller" and "ŁÓDŹ" equals "Łódź".
#include <QString>

struct sqlite3;

namespace platform {

// Installs on an open SQLite connection:
// - the collation NOCASE, which the schema declares on its texts, replacing
//   SQLite's own: both texts are case-folded letter by letter and then ordered
//   by code point. For texts of ASCII characters alone this is exactly the
//   order of SQLite's NOCASE, so indexes the sqlite3 shell or an ODBC client
//   built over such texts stay valid.
// - like(X,Y) and like(X,Y,Z), the functions behind "Y LIKE X [ESCAPE Z]",
//   which fold case the same way; "_" matches one character, "%" any run of
//   characters, and the escape character takes the meaning away from the next.
// Index keys whose order turns on the case of a non-ASCII letter ("Müller" and
// "MÜLLER", "ärger" and "Öl") are ordered otherwise by SQLite's own NOCASE: a
// client without this collation (the sqlite3 shell, the ODBC driver) reads
// every row, but its integrity check reports such rows as missing from the
// index and its look-ups through the index may miss them.
// Returns an empty text on success, otherwise SQLite's reason.
QString InstallTextFolding(sqlite3* db);

} // namespace platform
