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
    if (IsLockedText(error) || (dba::DBAConnection && IsLockedText(dba::DBAConnection->LastError())))
        return QString(AnotherUserIsWriting);
    return error.isEmpty() ? QStringLiteral("The save failed.") : error;
}

bool IsLockedText(const QString& description)
{
    return description.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
           || description.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
}

} // namespace vrn_changes
