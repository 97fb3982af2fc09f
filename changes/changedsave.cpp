/*
 * Runs a caller's writes as one transaction on the shared connection and answers with text: empty
 * after the commit, otherwise a message for the caller to show.
 */
#include "changes/changedsave.h"

#include "data/dba.h"
#include "platform/database.h"

#include <exception>

namespace vrn_changes {

QString WriteInOneTransaction(const std::function<void(platform::Connection&)>& writes)
{
    QString error;
    try {
        if (!dba::DBAConnection)
            throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        platform::Connection& c = *dba::DBAConnection;
        c.ErrorsClear();
        platform::Transaction tx(c);
        writes(c);
        tx.Commit();
        return QString();
    } catch (const platform::DbError& e) {
        error = e.description();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The connection's last error is tested too, because the thrown text may be a caller's own
    // wording that does not show a lock.
    if (dba::IsLockedError(error) || (dba::DBAConnection && dba::IsLockedError(dba::DBAConnection->LastError())))
        return QString(dba::AnotherUserIsWriting);
    return error.isEmpty() ? QStringLiteral("The save failed.") : error;
}

} // namespace vrn_changes
