// The change of password: the checks of OK and of leaving the new-password
// box, and what is written.
#include "core/state.h"
#include "core/password.h"
#include "data/user.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "users/password.h"

#include <QTest>

using namespace vrn_users;

// QTest carries table values in QVariant, so a type used in addColumn and QFETCH needs its
// metatype declared before that use, and the macro has to stand outside every namespace.
// PasswordBox is such a column in okChecks_data.
Q_DECLARE_METATYPE(vrn_users::ChangeOutcome)
Q_DECLARE_METATYPE(vrn_users::PasswordBox)

namespace {
const QString Old = QStringLiteral("Secret");

// Jo O'Neill must choose a new password; the stored one is "SECRET".
qint32 addUser(const QString& name, const QString& password)
{
    // An empty password is stored as empty text and not as the hash of an empty string; the
    // "blank" user depends on this. ChangePW starts as true, so a test can see it cleared by a
    // change and kept by a refusal. uOptions and the 3 in EscalationTime are there to prove that a
    // change writes the other fields back.
    dba::UserRecord u;
    u.Name = name;
    u.FullName = QStringLiteral("Jo O'Neill");
    u.Password = password.isEmpty() ? QString() : vrn_main::HashPassword(password);
    u.ChangePW = true;
    u.uLogin = true;
    u.uOptions = true;
    u.EscalationTime = 3;
    return dba::InsertUser(u, true);
}

// Reads the row afresh from the database, so the tests judge what was stored. The name goes
// through SQLQuote because "Jo O'Neill" would otherwise end the text literal early. GetUser's
// answer is not looked at, so ask only for a user known to exist.
dba::UserRecord row(const QString& name)
{
    dba::UserRecord u;
    dba::GetUser(u, QStringLiteral("Name='") + dba::SQLQuote(name) + QLatin1Char('\''));
    return u;
}
} // namespace

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    // QTest calls this before each test function and before each row of a data table, so all of
    // them start with ADMIN signed in, whatever the one before left in the session.
    void init() { vrn_main::SignIn(QStringLiteral("ADMIN"), vrn_main::Session.CurrentUserFullName); }
    void okChecks_data();
    void okChecks();
    void changeStoresTheNewPassword();
    void emptyStoredPasswordIsProvedByAnEmptyBox();
    void unknownUserClosesWithoutAWord();
    void aNameInOtherLetterCaseIsLeftAlone();
    void leavingTheNewPasswordBox_data();
    void leavingTheNewPasswordBox();
};

// Each refused row breaks one rule and meets the others, so its message can only come from that
// rule. An empty message marks the accepted row; its focus and clearNew only fill the columns, as
// okChecks returns before comparing them.
void TestPassword::okChecks_data()
{
    QTest::addColumn<QString>("oldPw");
    QTest::addColumn<QString>("newPw");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<PasswordBox>("focus");
    QTest::addColumn<bool>("clearNew");

    const QString none;
    // The "!" makes this wrong, not the capital T: "secret" and "SECRET" both pass as the old
    // password in the rows below.
    QTest::newRow("wrong old password") << "secreT!" << "abcdef" << "abcdef"
                                        << "Old Password is not correct" << PasswordBox::Old << false;
    QTest::newRow("two characters") << "secret" << "ab" << "ab"
                                    << "Password must be at least 3 digits long!" << PasswordBox::New << false;
    QTest::newRow("same password") << "Secret" << "Secret" << "Secret"
                                   << "You cannot use the same password!" << PasswordBox::New << true;
    // Stored passwords ignore letter case, so this would change nothing.
    QTest::newRow("same password in other case") << "secret" << "SECRET" << "SECRET"
                                                 << "You cannot use the same password!" << PasswordBox::New << true;
    QTest::newRow("not confirmed") << "SECRET" << "abcdef" << "abcdeg"
                                   << "Password not confirmed correctly" << PasswordBox::Confirm << false;
    // The lower limit of the length: two characters are refused above, three pass. The
    // confirmation "ABC" for "abc" shows that the two boxes are compared without regard to letter
    // case.
    QTest::newRow("three characters, confirmed in other case") << "secret" << "abc" << "ABC"
                                                              << none << PasswordBox::Old << false;
}

void TestPassword::okChecks()
{
    QFETCH(QString, oldPw);
    QFETCH(QString, newPw);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(PasswordBox, focus);
    QFETCH(bool, clearNew);
    testsupport::TemplateCopy db;
    QVERIFY(addUser(QStringLiteral("Jo O'Neill"), Old) > 0);
    // The stored hash is kept as text and compared with itself later, so the check of a refusal
    // needs no knowledge of how the hash is made.
    const QString before = row(QStringLiteral("Jo O'Neill")).Password;
    platform::ScopedScriptedPrompter prompter;

    // The name is typed in lower case while the row holds "Jo O'Neill", so each row of the table
    // also proves that the user is found in another letter case and with an apostrophe.
    const ChangeResult r = ChangePassword(QStringLiteral("jo o'neill"), oldPw, newPw, confirm);
    if (message.isEmpty()) {
        QCOMPARE(r.outcome, ChangeOutcome::Changed);
        QVERIFY(prompter->messages().isEmpty());
        return;
    }
    QCOMPARE(r.outcome, ChangeOutcome::Refused);
    QCOMPARE(prompter->messages(), QStringList{message});
    QCOMPARE(r.focus, focus);
    QCOMPARE(r.clearNew, clearNew);
    // A refusal must leave the row alone: the hash is the same text as before, and the user still
    // has to change the password at the next login.
    const dba::UserRecord after = row(QStringLiteral("Jo O'Neill"));
    QCOMPARE(after.Password, before);
    QVERIFY(after.ChangePW);
}

void TestPassword::changeStoresTheNewPassword()
{
    testsupport::TemplateCopy db;
    QVERIFY(addUser(QStringLiteral("Jo O'Neill"), Old) > 0);
    platform::ScopedScriptedPrompter prompter;
    QCOMPARE(ChangePassword(QStringLiteral("Jo O'Neill"), QStringLiteral("SECRET"),
                            QStringLiteral("n3w-Pass"), QStringLiteral("N3W-PASS"))
                 .outcome,
             ChangeOutcome::Changed);
    const dba::UserRecord u = row(QStringLiteral("Jo O'Neill"));
    // The new password is proved in a third spelling, "n3w-pass", after "n3w-Pass" and "N3W-PASS"
    // were typed, and the old one must no longer open the account.
    QVERIFY(vrn_main::VerifyPassword(QStringLiteral("n3w-pass"), u.Password));
    QVERIFY(!vrn_main::VerifyPassword(Old, u.Password));
    QVERIFY(!u.ChangePW);
    // The rest of the row is written back as it was read.
    QCOMPARE(u.FullName, QStringLiteral("Jo O'Neill"));
    // addUser never set uUserManagement, so this also shows that writing the row back switches on
    // no right that was off.
    QVERIFY(u.uLogin && u.uOptions && !u.uUserManagement);
    QCOMPARE(u.EscalationTime, qint16(3));
    // The administrator's row is another row and stays as it was.
    QVERIFY(row(QStringLiteral("ADMIN")).ChangePW);
}

void TestPassword::emptyStoredPasswordIsProvedByAnEmptyBox()
{
    testsupport::TemplateCopy db;
    QVERIFY(addUser(QStringLiteral("blank"), QString()) > 0);
    platform::ScopedScriptedPrompter prompter;
    // The order of the two calls matters. The refused "x" leaves the stored password empty, so the
    // empty box can prove it next; after a successful change the empty box would no longer match.
    QCOMPARE(ChangePassword(QStringLiteral("blank"), QStringLiteral("x"), QStringLiteral("first"),
                            QStringLiteral("first"))
                 .outcome,
             ChangeOutcome::Refused);
    QCOMPARE(ChangePassword(QStringLiteral("blank"), QString(), QStringLiteral("first"),
                            QStringLiteral("first"))
                 .outcome,
             ChangeOutcome::Changed);
    QVERIFY(vrn_main::VerifyPassword(QStringLiteral("FIRST"), row(QStringLiteral("blank")).Password));
}

void TestPassword::unknownUserClosesWithoutAWord()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    // Pasted unquoted into Name='...', this name would read Name='x' OR '1'='1', which is true for
    // every row. The new password is long enough and confirmed, so only the absent user can give
    // NotChanged, and ADMIN's flag shows that no other row was hit.
    QCOMPARE(ChangePassword(QStringLiteral("x' OR '1'='1"), QString(), QStringLiteral("abcdef"),
                            QStringLiteral("abcdef"))
                 .outcome,
             ChangeOutcome::NotChanged);
    QVERIFY(prompter->messages().isEmpty());
    QVERIFY(row(QStringLiteral("ADMIN")).ChangePW);
}

void TestPassword::leavingTheNewPasswordBox_data()
{
    QTest::addColumn<QString>("oldPw");
    QTest::addColumn<QString>("newPw");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("clearNew");
    const QString shortMsg = QStringLiteral("Password must be at least 3 digits long!");
    const QString sameMsg = QStringLiteral("You cannot use the same password!");
    // With both boxes empty the new text is shorter than three characters and also equal to the
    // old one. Both checks speak, length first, so one failing does not stop the other. clearNew
    // follows the second: it is true just in the rows that expect sameMsg.
    QTest::newRow("both empty: both messages") << QString() << QString() << QStringList{shortMsg, sameMsg} << true;
    QTest::newRow("short") << "secret" << "ab" << QStringList{shortMsg} << false;
    QTest::newRow("same in other case") << "secret" << "SeCrEt" << QStringList{sameMsg} << true;
    QTest::newRow("good") << "secret" << "better" << QStringList{} << false;
}

void TestPassword::leavingTheNewPasswordBox()
{
    QFETCH(QString, oldPw);
    QFETCH(QString, newPw);
    QFETCH(QStringList, messages);
    QFETCH(bool, clearNew);
    platform::ScopedScriptedPrompter prompter;
    // The check gets both texts as arguments, so no database copy is set up here. failed must be
    // true as soon as one message was shown.
    const LeaveCheck c = CheckNewPasswordLeft(oldPw, newPw);
    QCOMPARE(prompter->messages(), messages);
    QCOMPARE(c.failed, !messages.isEmpty());
    QCOMPARE(c.clearNew, clearNew);
}

// A database edited elsewhere holds "bob" and "BOB", which the login tells
// apart only by their rows: the change is the login's row's alone, and the
// other user keeps name, rights, address and password.
void TestPassword::aNameInOtherLetterCaseIsLeftAlone()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const qint32 bob = addUser(QStringLiteral("bob"), Old);
    // The password is plain text and not a hash, which is enough because this row is only compared
    // with itself and never used to log in.
    db.exec(QStringLiteral("INSERT INTO [User] ([Name], [Full Name], [Password], [Email Address], [uOptions]) "
                           "VALUES ('BOB', 'Robert Other', 'his own', 'robert@example.com', 0)"));
    // Joins six columns into one text, so a change to any of them shows in a single comparison.
    // COLLATE BINARY makes the name match exactly; a comparison that ignores letter case could
    // return bob's row instead.
    const QString other = QStringLiteral(
        "SELECT [Name] || '|' || [Full Name] || '|' || [Password] || '|' || [Email Address] || '|' || [uOptions] "
        "|| '|' || [ChangePW] FROM [User] WHERE [Name] = 'BOB' COLLATE BINARY");
    const QString before = db.scalar(other);
    dba::UserRecord found;
    // "Bob" is spelt like neither row, and the lookup must settle on bob's, the one inserted
    // first. The change below has to reach the same row.
    QVERIFY(GetLoginUser(QStringLiteral("Bob"), found));
    QCOMPARE(found.ID, bob);

    QCOMPARE(ChangePassword(QStringLiteral("bob"), Old, QStringLiteral("Fresh1"), QStringLiteral("fresh1")).outcome,
             ChangeOutcome::Changed);
    QVERIFY(prompter->messages().isEmpty());
    QCOMPARE(db.scalar(other), before);
    // Read by ID and not through row(), since a search by name could return either of the two
    // users.
    dba::UserRecord changed;
    changed.ID = bob;
    QVERIFY(dba::GetUser(changed));
    QVERIFY(vrn_main::VerifyPassword(QStringLiteral("Fresh1"), changed.Password));
    QVERIFY(!changed.ChangePW);
    QCOMPARE(changed.FullName, QStringLiteral("Jo O'Neill"));
}

// The guiless main creates only a QCoreApplication, so nothing tested here may open a widget.
QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
