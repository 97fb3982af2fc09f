// Rules on keys: rows that a save cannot tell apart by the key it writes by.
// A checklist result whose number is no whole number, or one another result
// has too, is never written by it, so its audit cannot be saved; the repair
// gives such a row a number of its own. Two logins equal but for letter case
// name the same rows (every login column compares without regard to case),
// so they go to the scan meeting for the administrator to settle. A row of
// any other table the editors write by [ID] whose [ID] is no whole number
// within the keys' range, or is another row's, is named too, and the repair
// asks, row by row, to give it the next free number.
#include "data/actions.h"
#include "data/audit.h"
#include "data/changecontrol.h"
#include "data/checklist.h"
#include "data/documents.h"
#include "data/forms.h"
#include "data/links.h"
#include "data/meeting.h"
#include "data/notificationlog.h"
#include "data/purpose.h"
#include "data/qualityprocedures.h"
#include "data/references.h"
#include "data/sqlreports.h"
#include "data/systemsettings.h"
#include "data/user.h"
#include "platform/prompter.h"
#include "scan/rules.h"

#include <QHash>
#include <limits>
#include <set>

namespace vrn_scan {

namespace {

// A checklist result's numbers as stored, never converted: a fraction or a
// text stays as it is, to be named and matched again by the repair.
struct ResultKeyRecord {
    QString AuditID;
    QString CheckListID;
    QString ID;
};

const dba::Table<ResultKeyRecord>& ResultKeyTable()
{
    using R = ResultKeyRecord;
    static const dba::Table<R> t{QStringLiteral("Check List Completion"),
                                 {{QStringLiteral("Audit ID"), &R::AuditID},
                                  {QStringLiteral("Check List ID"), &R::CheckListID},
                                  {QStringLiteral("ID"), &R::ID}},
                                 dba::Keying::Plain};
    return t;
}

// The stored value as a literal that compares equal to it: a number as
// written (the shortest text that reads back as the same number), anything
// else as a quoted text.
QString storedLiteral(const QString& value)
{
    bool number = false;
    value.toDouble(&number);
    return number ? value : QLatin1Char('\'') + dba::SQLQuote(value) + QLatin1Char('\'');
}

bool renumberIn(const QString& table, const QString& id, qint64 skip);

// Gives the `skip`+1-th result (in file order) whose [ID] is `id` the next
// free number: True when a row took it.
bool renumber(const QString& id, int skip)
{
    return renumberIn(QStringLiteral("Check List Completion"), id, skip);
}

// A row's [ID] as stored, never converted.
struct StoredKeyRecord {
    QString ID;
};

// The tables that the editors write a row of by its [ID] (their column
// tables number rows by it), in the order of the template.
const QStringList& tablesKeyedById()
{
    static const QStringList names = [] {
        QStringList n;
        const auto add = [&n](const auto& table) {
            if (table.keying == dba::Keying::Common)
                n << table.name;
        };
        add(dba::ActionsTable());
        add(dba::AgendaTable());
        add(dba::AttendeesTable());
        add(dba::AuditTable());
        add(dba::AuditChecklistTable());
        add(dba::AuditIssuesTable());
        add(dba::DocumentsTable());
        add(dba::FlowChartTable());
        add(dba::FormsTable());
        add(dba::GroupsTable());
        add(dba::LinksTable());
        add(dba::MeetingTable());
        add(dba::NotificationLogTable());
        add(dba::OwnershipTable());
        add(dba::PurposeTable());
        add(dba::PurposeItemTable());
        add(dba::QualityProceduresTable());
        add(dba::SQLReportsTable());
        add(dba::SystemSettingsTable());
        add(dba::TrainingTable());
        add(dba::UpdatesTable());
        add(dba::UserTable());
        return n;
    }();
    return names;
}

QString bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// The literal an [ID] as read matches with IS: an empty value is NULL.
QString keyLiteral(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("NULL") : storedLiteral(value);
}

// Whether `table` holds a row whose [ID] the rule names: read at once, so
// that a table with none is not walked.
bool hasFaultyKeys(const QString& table)
{
    const QString t = bracketed(table);
    const QString sql =
        QStringLiteral("SELECT 1 FROM %1 WHERE typeof([ID]) <> 'integer' OR [ID] > %2 OR [ID] < %3 "
                       "OR [ID] IN (SELECT [ID] FROM %1 GROUP BY [ID] HAVING COUNT(*) > 1) LIMIT 1")
            .arg(t)
            .arg(std::numeric_limits<qint32>::max())
            .arg(std::numeric_limits<qint32>::min());
    try {
        const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(sql);
        return rs && !rs->Eof();
    } catch (const platform::DbError&) {
        // A table that cannot be read is named by the rules and pages that read it.
        dba::DBAConnection->ErrorsClear();
        return false;
    }
}

// Gives the `skip`+1-th row of `table` (in file order) whose [ID] is `id`
// the next free number within the keys' range: True when a row took it.
bool renumberIn(const QString& table, const QString& id, qint64 skip)
{
    if (!dba::DBAConnection)
        return false;
    const QString t = bracketed(table);
    try {
        platform::Connection& c = *dba::DBAConnection;
        c.ErrorsClear();
        return c.Execute(QStringLiteral("UPDATE %1 SET [ID] = %2 + 1 WHERE rowid = (SELECT rowid FROM %1 "
                                        "WHERE [ID] IS %3 ORDER BY rowid LIMIT 1 OFFSET %4)")
                             .arg(t, dba::HighestKeyText(table), keyLiteral(id), QString::number(skip)))
               == 1;
    } catch (const platform::DbError& e) {
        dba::ShowDbError(e.description());
        return false;
    }
}

// The rows of other tables that refer to the row of `table` whose [ID] is
// `id`, by their column: "[Audit].[QP ID]".
QStringList referringRows(const QString& table, const QString& id)
{
    QStringList found;
    for (const dba::ReferringColumn& ref : dba::ReferencesTo(table)) {
        const QString criteria = QStringLiteral("r.%1 IS %2").arg(bracketed(ref.column), keyLiteral(id))
                                 + (ref.when.isEmpty() ? QString() : QStringLiteral(" AND ") + ref.when);
        try {
            const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
                QStringLiteral("SELECT 1 FROM %1 AS r WHERE %2 LIMIT 1").arg(bracketed(ref.table), criteria));
            if (rs && !rs->Eof())
                found << bracketed(ref.table) + QLatin1Char('.') + bracketed(ref.column);
        } catch (const platform::DbError&) {
            dba::DBAConnection->ErrorsClear();
        }
    }
    found.removeDuplicates();
    return found;
}

// The rows of one table whose [ID] no save can write by.
QString scanKeysOf(ScanState& scan, const QString& table)
{
    RuleFrame f(scan,
                QStringLiteral("  <TD WIDTH=10% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER WIDTH=60%><B>Details</B>"
                               "</TD><TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>"),
                QStringLiteral(" <U>%1</U> records whose ID is not their own - Percentage effected: ").arg(table));
    const dba::Table<StoredKeyRecord> keys{table, {{QStringLiteral("ID"), &StoredKeyRecord::ID}}, dba::Keying::Plain};
    // In file order: the first row with a whole number keeps it. Rows left
    // as they are when asked stay ahead of the next with their value.
    std::set<qint64> seen;
    QHash<QString, qint64> keptAhead;
    f.Walk(keys, QString(), QStringLiteral("rowid"), [&](const StoredKeyRecord& r) {
        bool whole = false;
        const qint64 n = r.ID.toLongLong(&whole);
        QString details;
        qint64 skip = keptAhead.value(r.ID);
        bool shared = false;
        if (r.ID.isEmpty()) {
            details = QStringLiteral("The ID is empty");
        } else if (!whole) {
            details = QStringLiteral("The ID is not a whole number");
        } else if (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min()) {
            details = QStringLiteral("The ID is beyond the numbers the program keys records by");
        } else if (!seen.insert(n).second) {
            details = QStringLiteral("Another record has the same ID");
            shared = true;
            ++skip; // the first row keeps it
        } else {
            return;
        }
        const std::vector<Cell> cells{Centred(r.ID, QStringLiteral("(empty)")), Cell(details)};
        if (!f.Fix()) {
            f.Row(cells, QString());
            return;
        }
        QString question = QStringLiteral("A record of %1 was found whose ID is not its own.\n\nID:  %2\n\n%3.\n\n")
                               .arg(bracketed(table), r.ID.isEmpty() ? QStringLiteral("(empty)") : r.ID, details);
        const QStringList referring = referringRows(table, r.ID);
        if (shared && !referring.isEmpty())
            question += QStringLiteral("Records of %1 refer to ID %2: they stay with the first record that has it.\n\n")
                            .arg(referring.join(QStringLiteral(", ")), r.ID);
        else if (!referring.isEmpty())
            question += QStringLiteral("Records of %1 refer to ID %2: they are left as they are.\n\n")
                            .arg(referring.join(QStringLiteral(", ")), r.ID);
        question += shared ? QStringLiteral("Would you like VORN to give this later record the next free ID?")
                           : QStringLiteral("Would you like VORN to give this record the next free ID?");
        bool changed = false;
        if (platform::prompter().MsgBox(question, platform::Buttons::YesNo, platform::Icon::Question,
                                        QStringLiteral("ID not its own"))
            == platform::Answer::Yes)
            changed = renumberIn(table, r.ID, skip);
        if (!changed)
            keptAhead[r.ID] = skip + (shared ? 0 : 1);
        f.Row(cells, RuleFrame::Repaired(changed, YesCapsText));
    });
    return f.Result();
}

} // namespace

QString ScanTableKeys(ScanState& scan)
{
    QString out;
    for (const QString& table : tablesKeyedById())
        if (hasFaultyKeys(table))
            out += scanKeysOf(scan, table);
    return out;
}

QString ScanChecklistCompletionKeys(ScanState& scan)
{
    RuleFrame f(scan,
                QStringLiteral("  <TD WIDTH=8% ALIGN=CENTER><B>ID</B></TD><TD ALIGN=CENTER><B>Audit ID</B></TD>"
                               "<TD ALIGN=CENTER><B>Check List ID</B></TD><TD ALIGN=CENTER WIDTH=40%><B>Details</B>"
                               "</TD><TD ALIGN=CENTER WIDTH=5%><B>Fixed</B></TD>"),
                QStringLiteral(" <U>Check List Completion</U> records whose ID is not their own - Percentage "
                               "effected: "));
    f.ShowCounter(true);
    // In file order: the first row with a number keeps it.
    std::set<qint64> seen;
    f.Walk(ResultKeyTable(), QString(), QStringLiteral("rowid"), [&](const ResultKeyRecord& r) {
        if (r.ID.isEmpty())
            return; // not numbered yet: opening the database numbers it
        bool whole = false;
        const qint64 n = r.ID.toLongLong(&whole);
        QString details;
        int skip = 0;
        if (!whole) {
            details = QStringLiteral("The ID is not a whole number");
        } else if (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min()) {
            details = QStringLiteral("The ID is beyond the numbers the program keys records by");
        } else if (n <= 0) {
            return; // not numbered yet
        } else if (!seen.insert(n).second) {
            details = QStringLiteral("Another result has the same ID");
            skip = 1;
        } else {
            return;
        }
        f.Row({Cell(r.ID), Cell(r.AuditID), Cell(r.CheckListID), Cell(details)},
              f.Repair([&] { return renumber(r.ID, skip); }, YesCapsText));
    });
    return f.Result();
}

QString ScanTwinLogins(ScanState& scan)
{
    RuleFrame f(scan, StandardHeader(QStringLiteral("Login"), QStringLiteral("Same login as")),
                QStringLiteral(" <U>User</U> records whose login another user has too, letter case aside - "
                               "Percentage effected: "));
    f.Walk(dba::UserTable(), QString(), QStringLiteral("[ID]"), [&](const dba::UserRecord& u) {
        // The older row is the one the login signs in as: the younger is named.
        dba::UserRecord older;
        if (!dba::GetUser(older, QStringLiteral("[Name]='%1' AND [ID]<%2 ORDER BY [ID]")
                                     .arg(dba::SQLQuote(u.Name))
                                     .arg(u.ID)))
            return;
        QString fixed;
        if (f.Fix())
            fixed = f.ToMeeting(QStringLiteral("Login: ") + u.Name + QStringLiteral(" (user ID ")
                                + QString::number(u.ID) + QStringLiteral(") is the same as ") + older.Name
                                + QStringLiteral(" (user ID ") + QString::number(older.ID)
                                + QStringLiteral(") but for letter case"));
        f.Row({Cell(u.ID), Cell(u.Name, QStringLiteral("(No Name)")),
               Cell(older.Name + QStringLiteral(" (ID ") + QString::number(older.ID) + QLatin1Char(')'))},
              fixed);
    });
    return f.Result(QStringLiteral(") Logins that differ only in letter case"));
}

} // namespace vrn_scan
