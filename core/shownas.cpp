/*
 * Turns a stored value into the text shown for it, and gives the value back as it came whenever it
 * cannot be read or looked up.
 */
#include "core/shownas.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "platform/database.h"

namespace vrn_main {

QString ShownDate(const QString& plain)
{
    QDateTime value;
    return ReadDateTime(plain, value) ? BoxDateText(value) : plain;
}

std::function<QString(const QString& plain)> ShownByName(const QString& table, const QString& nameColumn)
{
    // Both names are captured by copy, since the returned function may outlive the references
    // passed in.
    return [table, nameColumn](const QString& plain) {
        bool whole = false;
        const qint64 id = plain.toLongLong(&whole);
        // Text such as "abc" comes back unchanged without a query.
        if (!whole || !dba::DBAConnection)
            return plain;
        try {
            const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
                QStringLiteral("SELECT [%1] FROM [%2] WHERE [ID] = %3").arg(nameColumn, table).arg(id));
            if (!rs->Eof())
                return rs->Value(0).toString();
        } catch (const platform::DbError&) {
            // Asked all the same, by the number.
            dba::DBAConnection->ErrorsClear();
        }
        return plain;
    };
}

} // namespace vrn_main
