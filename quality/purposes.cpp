/*
 * Reads, creates and deletes purposes and their clauses as database rows. A new row carries
 * nothing but the signed-in user's name. Deleting a purpose runs three statements under one
 * transaction, in an order that follows how the rows refer to each other.
 */
#include "quality/purposes.h"

#include "core/state.h"
#include "data/dba.h"
#include "data/records.h"
#include "data/transaction.h"
#include "platform/database.h"
#include "data/newitem.h"

namespace vrn_quality {

std::vector<dba::PurposeItemRecord> ClausesOf(qint32 purposeId)
{
    std::vector<dba::PurposeItemRecord> clauses;
    dba::RecordsetPtr rs;
    // An ID of 0 gives an empty filter, so the clauses of every purpose are read.
    dba::OpenPurposeItem(rs, QStringLiteral("*"),
                         purposeId != 0 ? QStringLiteral("[PurposeID]=%1").arg(purposeId) : QString());
    while (rs && !rs->Eof()) {
        clauses.push_back(dba::FetchPurposeItem(rs));
        rs->MoveNext();
    }
    if (rs)
        rs->Close();
    return clauses;
}

qint32 InsertEmptyPurpose()
{
    dba::PurposeRecord p;
    p.UserID = vrn_main::Session.CurrentUserName;
    return dba::InsertPurpose(p, true);
}

qint32 InsertEmptyClause()
{
    dba::PurposeItemRecord c;
    c.UserID = vrn_main::Session.CurrentUserName;
    return dba::InsertPurposeItem(c, true);
}

bool PurposeTitleTaken(const QString& title)
{
    dba::PurposeRecord found;
    // The title is quoted first, as an apostrophe in it would otherwise end the SQL text early.
    return dba::GetPurpose(found, QStringLiteral("[Title]='") + dba::SQLQuote(title) + QLatin1Char('\''));
}

namespace {
void exec(const QString& sql) { dba::DBAConnection->Execute(sql); }
} // namespace

void DeletePurposeWithClauses(qint32 purposeId)
{
    const QString id = QString::number(purposeId);
    platform::Transaction tx(*dba::DBAConnection);
    // The links go first: their subquery finds the clauses through [Purpose Item], so once those
    // rows were deleted it would match nothing and the links would stay behind.
    exec(QStringLiteral("DELETE FROM [Links] WHERE [Type]='S' AND [Related ID] IN "
                        "(SELECT [ID] FROM [Purpose Item] WHERE [PurposeID]=")
         + id + QLatin1Char(')'));
    exec(QStringLiteral("DELETE FROM [Purpose Item] WHERE [PurposeID]=") + id);
    exec(QStringLiteral("DELETE FROM [Purpose] WHERE [ID]=") + id);
    tx.Commit();
}

bool RemoveNewPurpose(qint32 purposeId)
{
    return dba::RemoveNewItem(QStringLiteral("The new purpose"), dba::PurposeTable(), purposeId);
}

} // namespace vrn_quality
