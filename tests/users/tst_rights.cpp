// The rights of a user: their binding to the [User] columns, the copy at
// login, the rights of a new user and the layout of the rights grid.
#include "core/state.h"
#include "data/user.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QSet>
#include <QTest>

using namespace vrn_users;
using dba::UserRecord;

// The tests lean on RightColumns(), which ties a column name to a bool member of UserRecord and a
// default for new users. The first test checks that table against the [User] columns; the others
// walk it instead of naming the rights one by one.
class TestRights : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void rightsAreTheUserColumnsInOrder();
    void setAccessCopiesEachRightToItsFlag_data();
    void setAccessCopiesEachRightToItsFlag();
    void newUserRights_data();
    void newUserRights();
    void rightsGridCoversEveryRight();
};

void TestRights::rightsAreTheUserColumnsInOrder()
{
    // The 29 rights stand between [Email Address] and [ChangePW], and each
    // descriptor names the column its record field is read from.
    const auto& cols = dba::UserTable().columns;
    // If the column is not found, first ends at cols.size() and is then raised once more, so the
    // range check below fails before anything is indexed. The comparison is strict because the
    // column after the last right, [ChangePW], is read too.
    std::size_t first = 0;
    while (first < cols.size() && cols[first].name != QLatin1String("Email Address"))
        ++first;
    ++first;
    QVERIFY(first + RightsCount < cols.size());
    for (int i = 0; i < RightsCount; ++i) {
        const RightColumn& r = RightColumns()[std::size_t(i)];
        const auto& c = cols[first + std::size_t(i)];
        QCOMPARE(QString::fromLatin1(r.column), c.name);
        // The field is taken as a pointer to a bool member. Two such pointers are equal only if
        // they name the same member, so a descriptor with the right column but another field fails
        // here, and the message names the column.
        QVERIFY2(std::get<bool UserRecord::*>(c.field) == r.right, r.column);
    }
    QCOMPARE(cols[first + RightsCount].name, QStringLiteral("ChangePW"));
}

void TestRights::setAccessCopiesEachRightToItsFlag_data()
{
    QTest::addColumn<int>("index");
    // One table row per right, named after its column, so a failure tells at once which right was
    // copied wrongly.
    for (int i = 0; i < RightsCount; ++i)
        QTest::newRow(RightColumns()[std::size_t(i)].column) << i;
}

void TestRights::setAccessCopiesEachRightToItsFlag()
{
    QFETCH(int, index);
    // One right on, every other off; and the reverse.
    for (const bool on : {true, false}) {
        // AccessFlags is shared and keeps what the last SetAccess wrote. The second pass inverts
        // every value, so a flag that SetAccess missed would keep its old state and fail.
        // Comparing all the flags, not only the chosen one, also finds two rights that were
        // swapped.
        UserRecord u;
        for (const RightColumn& r : RightColumns())
            u.*(r.right) = !on;
        u.*(RightColumns()[std::size_t(index)].right) = on;
        SetAccess(u);
        for (int i = 0; i < RightsCount; ++i) {
            const RightColumn& r = RightColumns()[std::size_t(i)];
            QVERIFY2(AccessFlags.*(r.right) == (i == index ? on : !on), r.column);
        }
    }
}

void TestRights::newUserRights_data()
{
    QTest::addColumn<QString>("source"); // "none", "deleted" or "holder"
    QTest::newRow("no copy source") << QStringLiteral("none");
    QTest::newRow("copy source deleted meanwhile") << QStringLiteral("deleted");
    QTest::newRow("copied from a user") << QStringLiteral("holder");
}

void TestRights::newUserRights()
{
    QFETCH(QString, source);
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    vrn_main::SignIn(QStringLiteral("ADMIN"), vrn_main::Session.CurrentUserFullName);

    // A user whose rights differ from the defaults in every way that matters.
    UserRecord holder;
    holder.Name = QStringLiteral("holder");
    // The holder has the opposite of each default, so for every right a copied value and a default
    // one differ and the test can tell which was used. NoAuditing, AllComplete and EscalationUser
    // are set because they must not be copied: if they were, the new user would show them.
    for (const RightColumn& r : RightColumns())
        holder.*(r.right) = !r.newUserDefault;
    holder.Auditor = true;
    holder.ChangePW = false;
    holder.DefaultApprove = true;
    holder.NoAuditing = true;
    holder.AllComplete = true;
    holder.EscalationUser = QStringLiteral("ADMIN");
    const qint32 holderId = dba::InsertUser(holder, true);
    QVERIFY(holderId > 0);
    // -1 means that there is no user to copy from. In the "deleted" case the ID was valid until
    // its row went, and the result must be the plain defaults, again without a message.
    qint32 copySource = -1;
    if (source == QLatin1String("holder"))
        copySource = holderId;
    if (source == QLatin1String("deleted")) {
        copySource = holderId;
        QCOMPARE(dba::DeleteUser(holderId), 1);
    }

    UserRecord u;
    u.Name = QStringLiteral("new");
    u.Password = QStringLiteral("kept");
    // GetDefaultUserRights fills u in place and also returns a record. The checks look at u and
    // then compare two fields of the result with it, so both ways of using the call are covered.
    const UserRecord r = GetDefaultUserRights(u, copySource);
    const bool copied = source == QLatin1String("holder");
    for (const RightColumn& c : RightColumns())
        QVERIFY2(u.*(c.right) == (copied ? !c.newUserDefault : c.newUserDefault), c.column);
    QCOMPARE(u.uUserManagement, copied);
    QCOMPARE(u.Auditor, copied);
    QCOMPARE(u.ChangePW, !copied);
    QCOMPARE(u.DefaultApprove, copied);
    // Only the rights and their three companions travel.
    QCOMPARE(u.Name, QStringLiteral("new"));
    QCOMPARE(u.Password, QStringLiteral("kept"));
    QCOMPARE(u.NoAuditing, false);
    QCOMPARE(u.AllComplete, false);
    QCOMPARE(u.EscalationUser, QString());
    QCOMPARE(r.uOptions, u.uOptions);
    QCOMPARE(r.ChangePW, u.ChangePW);
    QVERIFY(prompter->messages().isEmpty());
}

void TestRights::rightsGridCoversEveryRight()
{
    QHash<QString, QStringList> cellsOf; // right column -> "key:cell"
    int cells = 0;
    for (const AccessRightRow& row : AccessRightArea()) {
        for (int c = 0; c < 4; ++c) {
            // A null member pointer is an empty cell of the grid, which has no box for that
            // combination.
            if (!row.cells[std::size_t(c)])
                continue;
            ++cells;
            // Finds the column name from the cell's member pointer. A cell pointing to a field
            // outside RightColumns() would be counted in cells but not entered in cellsOf.
            for (const RightColumn& r : RightColumns())
                if (r.right == row.cells[std::size_t(c)])
                    cellsOf[QLatin1String(r.column)] << QStringLiteral("%1:%2").arg(QLatin1String(row.key)).arg(c);
        }
    }
    // 28 rights have one cell each and "eScheduled Audits" has two, in the rows k6 and k16, which
    // makes 30 cells for 29 rights. A new right needs a cell in the grid, and this number then
    // changes too.
    QCOMPARE(cells, 30);
    QCOMPARE(cellsOf.size(), RightsCount);
    for (auto it = cellsOf.cbegin(); it != cellsOf.cend(); ++it) {
        if (it.key() == QLatin1String("eScheduled Audits"))
            QCOMPARE(it.value(), (QStringList{QStringLiteral("k6:2"), QStringLiteral("k16:2")}));
        else
            QVERIFY2(it.value().size() == 1, qPrintable(it.key()));
    }
    QCOMPARE(cellsOf.value(QStringLiteral("uLogin")), QStringList{QStringLiteral("k18:0")});
    QCOMPARE(QString::fromLatin1(AccessRightArea()[4].caption), QStringLiteral("Unsheduled Audits"));
    QCOMPARE(QString::fromLatin1(AccessRightArea()[17].caption), QStringLiteral("Log Into V.O.R.N."));
}

QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
