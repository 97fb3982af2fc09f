// Rules on keys: rows that a save cannot tell apart by the key it writes by.
// A checklist result whose number is no whole number, or one another result
// has too, is never written by it, so its audit cannot be saved; the repair
// gives such a row a number of its own. Two logins equal but for letter case
// name the same rows (every login column compares without regard to case),
// so they go to the scan meeting for the administrator to settle.
#include "data/checklist.h"
#include "data/user.h"
#include "scan/rules.h"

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

// Gives the `skip`+1-th row (in file order) whose [ID] is `id` the next free
// number: True when a row took it.
bool renumber(const QString& id, int skip)
{
    if (!dba::DBAConnection)
        return false;
    try {
        platform::Connection& c = *dba::DBAConnection;
        c.ErrorsClear();
        return c.Execute(QStringLiteral("UPDATE [Check List Completion] SET [ID] = "
                                        "(SELECT CAST(MAX([ID]) AS INTEGER) + 1 FROM [Check List Completion] "
                                        "WHERE typeof([ID]) IN ('integer', 'real')) "
                                        "WHERE rowid = (SELECT rowid FROM [Check List Completion] WHERE [ID] = %1 "
                                        "ORDER BY rowid LIMIT 1 OFFSET %2)")
                             .arg(storedLiteral(id))
                             .arg(skip))
               == 1;
    } catch (const platform::DbError& e) {
        dba::ShowDbError(e.description());
        return false;
    }
}

} // namespace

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
