#pragma once
// The one transaction in which a save writes all of its rows or none.
#include <QString>
#include <functional>

namespace platform {
class Connection;
}

namespace dba {

// Runs the writes on the program's connection in one transaction: all of
// them or none. A write throws to fail the save; the rows written are told
// (data/writes.h) once they have committed. Empty text on success, else why
// nothing was written.
// When another program held the database for longer than the save waits,
// the text is dba::AnotherUserIsWriting: the caller keeps the edits so that
// the user can save again. The boxes its writes meet are shown once it has
// ended, those of its last run only.
QString WriteInOneTransaction(const std::function<void(platform::Connection&)>& writes);

// A save's writes in one transaction, told to the user when they fail: True
// once committed; else False after one box that says why nothing was saved.
// A write hands its count of rows to `written`: none fails the save (an
// accessor that met the database's error, or found its row gone, has shown
// it; otherwise `failure` is told).
using Written = std::function<void(qint64 rows)>;
bool SaveInOneTransaction(const QString& failure,
                          const std::function<void(platform::Connection&, const Written& written)>& writes);

// Takes away a new item its user cancelled, with every row made with it, in
// one transaction: all of them or none. True once they are gone (rows gone
// meanwhile included); else False after one box that names `item` ("The new
// process"), says why and that it is still in the database: the caller keeps
// its window open with what was typed.
bool RemoveNewInOneTransaction(const QString& item, const std::function<void(platform::Connection&)>& deletes);

} // namespace dba
