/*
 * Reads the amendment log for its window and writes manual entries and edits back. UpdateLogRows
 * copies the filtered rows into a vector, and UpdateLogItemTexts turns one row into the list's
 * column texts. AddManualUpdate inserts a bare row, whose revision and details SaveUpdateLogEntry
 * can fill in later by its ID.
 */
#include "changes/updatelog.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "publish/info.h"

#include <limits>

namespace vrn_changes {

std::vector<dba::UpdatesRecord> UpdateLogRows(UpdateLogFilter filter, bool newestFirst)
{
    QString criteria;
    if (filter == UpdateLogFilter::Processes)
        criteria = QStringLiteral("[Type]='P'");
    else if (filter == UpdateLogFilter::Documents)
        criteria = QStringLiteral("[Type]='D'");
    std::vector<dba::UpdatesRecord> rows;
    dba::RecordsetPtr rs;
    // The ID keeps rows of one moment in the order they were written.
    const QString order = newestFirst ? QStringLiteral("Date desc, ID desc") : QStringLiteral("Date, ID");
    if (dba::OpenUpdates(rs, QStringLiteral("*"), criteria, order) > 0)
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back(dba::FetchUpdates(rs));
    return rows;
}

QStringList UpdateLogItemTexts(const dba::UpdatesRecord& row)
{
    QString details = row.Details;
    // The CR LF pair goes first; otherwise one such break would give two commas, "a, , b" instead
    // of "a, b".
    details.replace(QLatin1String("\r\n"), QLatin1String(", "));
    details.replace(QLatin1Char('\n'), QLatin1String(", "));
    details.replace(QLatin1Char('\r'), QLatin1String(", "));
    // The order must match the list's headers, and the window reads the ID back from index 5.
    return {publish::GeneralDateText(row.Date),
            row.Type,
            // Only an ID below 1 names no item.
            row.QPID < 1 ? QStringLiteral("n/a") : QString::number(row.QPID),
            QString::number(row.Revision),
            details,
            QString::number(row.ID),
            row.UserID};
}

QString UpdateTypeName(const QString& type)
{
    if (type == QLatin1String("P"))
        return QStringLiteral("Quality Procedure");
    if (type == QLatin1String("D"))
        return QStringLiteral("Quality Documents");
    if (type == QLatin1String("R"))
        return QStringLiteral("Form");
    if (type == QLatin1String("S"))
        return QStringLiteral("Purpose Item");
    if (type == QLatin1String("F"))
        return QStringLiteral("File");
    // Other letters come back as they are, such as the X of a manual entry.
    return type;
}

qint32 AddManualUpdate(const QDateTime& now)
{
    dba::UpdatesRecord row;
    row.Type = QStringLiteral("X");
    row.Date = now;
    return dba::InsertUpdates(row, true);
}

bool SaveUpdateLogEntry(qint32 id, const QString& revisionText, const QString& details)
{
    // Read into 64 bits but capped at the 32-bit maximum, so the cast below cannot overflow:
    // 2147483647 is in range and 2147483648 is refused.
    qint64 revision = 0;
    if (vrn_main::ReadWholeNumber(revisionText, 0, std::numeric_limits<qint32>::max(), revision)
        != vrn_main::WholeNumberRead::Read)
        return false;
    dba::UpdatesRecord stored;
    stored.ID = id;
    if (!dba::GetToChange(dba::UpdatesTable(), stored))
        return false;
    // stored keeps the row as it was read, for UpdateChanged to set against the edited copy.
    dba::UpdatesRecord row = stored;
    row.Revision = qint32(revision);
    row.Details = details;
    return dba::UpdateChanged(dba::UpdatesTable(), stored, row) == 1;
}

} // namespace vrn_changes
