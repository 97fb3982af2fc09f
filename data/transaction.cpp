#include "data/transaction.h"

#include "data/dba.h"
#include "platform/database.h"

#include <exception>

namespace dba {

QString WriteInOneTransaction(const std::function<void(platform::Connection&)>& writes)
{
    QString error;
    try {
        if (!DBAConnection)
            throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        platform::Connection& c = *DBAConnection;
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
    // Told in the user's words, from the refusal or from the database's own
    // text behind it.
    const QString last = DBAConnection ? DBAConnection->LastError() : QString();
    if (IsLockedError(error) || IsLockedError(last))
        return QString(AnotherUserIsWriting);
    if (const QString told = SaveFailureText(error); told != error)
        return told;
    if (const QString told = SaveFailureText(last); told != last)
        return told;
    return error.isEmpty() ? QStringLiteral("The save failed.") : error;
}

bool SaveInOneTransaction(const QString& failure,
                          const std::function<void(platform::Connection&, const Written& written)>& writes)
{
    const quint64 shownBefore = DbMessagesShown();
    const QString error = WriteInOneTransaction([&](platform::Connection& c) {
        writes(c, [&](qint64 rows) {
            if (rows > 0)
                return;
            throw platform::DbError(failure);
        });
    });
    if (error.isEmpty())
        return true;
    // One box: an accessor that met the failure has told it already.
    if (DbMessagesShown() == shownBefore)
        ShowDbError(error);
    return false;
}

bool RemoveNewInOneTransaction(const QString& item, const std::function<void(platform::Connection&)>& deletes)
{
    QString error;
    try {
        if (!DBAConnection)
            throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        platform::Connection& c = *DBAConnection;
        c.ErrorsClear();
        platform::Transaction tx(c);
        deletes(c);
        tx.Commit();
        return true;
    } catch (const platform::DbError& e) {
        error = e.description();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    const QString last = DBAConnection ? DBAConnection->LastError() : QString();
    QString cause = RefusalCause(error);
    if (cause == error && !last.isEmpty() && RefusalCause(last) != last)
        cause = RefusalCause(last);
    if (cause.isEmpty())
        cause = QStringLiteral("The database refused the change.");
    ShowDbError(item + QStringLiteral(" could not be removed, so it is still in the database. ") + cause
                + QStringLiteral("\r\n\r\nThe window stays open with what you entered: cancel again to remove it, "
                                 "or save it."));
    return false;
}

} // namespace dba
