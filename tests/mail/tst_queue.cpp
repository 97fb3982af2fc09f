// The mail queue: duplicates, escalation, subjects, addresses.
#include "mailfixture.h"

#include "mail/address.h"
#include "mail/queue.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "users/rights.h"

using namespace mailtest;

// Exercises the mail queue of vrn_mail against a fresh database and a clock the test controls,
// from queuing a notice to finding the address it goes to. Qt Test runs init and cleanup around
// each test function and around each row of its _data table, so no row sees the queue of another.
// The queue tests set up users, call queue() for them, move now_ on between calls and compare what
// rows() reads back. The others call subject, address and padding functions directly, with a
// scripted prompter in place of the input box where an address may be asked for.
class TestQueue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init()
    {
        db_ = FreshDatabase();
        MailSettings(vrn_mail::Smtp);
        // The lambda reads now_ at each call, so a test moves the program's time just by assigning
        // now_; that is also why now_ may be set after this line.
        platform::setClock([this] { return now_; });
        now_ = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    }
    void cleanup()
    {
        // The lambda holds a pointer to this object, so it is taken out again after each test.
        platform::setClock({});
        db_.reset();
    }

    void duplicateIsQueuedOnce();
    void escalation_data();
    void escalation();
    void escalationClimbsByTheEscalationUsersOwnSettings();
    void chainThatLoopsBackEnds_data();
    void chainThatLoopsBackEnds();
    void subjects_data();
    void subjects();
    void addressCheck_data();
    void addressCheck();
    void typedAddressIsStoredOnlyWhereAllowed_data();
    void typedAddressIsStoredOnlyWhereAllowed();
    void unattendedRunAsksNothing();
    void pad_data();
    void pad();

private:
    // Gives the log as "recipient:message" strings in ID order, which is the order of queuing. If
    // the open returns zero or less, the list is empty.
    static QStringList rows()
    {
        QStringList out;
        dba::RecordsetPtr rs;
        if (dba::OpenNotificationLog(rs, QStringLiteral("*"), QString(), QStringLiteral("[ID]")) > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                const dba::NotificationLogRecord r = dba::FetchNotificationLog(rs);
                out << r.Recipient + QLatin1Char(':') + r.Msg;
            }
        return out;
    }
    // Type and item are fixed, so two calls for one recipient differ in their text alone. The
    // tests rely on this to make the second call a repeat of the first.
    static void queue(const QString& recipient, const QString& msg)
    {
        dba::NotificationLogRecord n;
        n.Recipient = recipient;
        n.Msg = msg;
        n.MsgType = vrn_mail::ProcessDueForApproval;
        n.ItemID = 5;
        vrn_mail::QEmail(n);
    }
    std::unique_ptr<testsupport::TemplateCopy> db_;
    QDateTime now_;
};

void TestQueue::duplicateIsQueuedOnce()
{
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"), QStringLiteral("boss"), 1);
    // Checked before the first call, so that the true value below can only come from queuing.
    QVERIFY(!vrn_mail::Mail.MailPending);
    queue(QStringLiteral("ann"), QStringLiteral("first"));
    QVERIFY(vrn_mail::Mail.MailPending);
    // Neither the case of the name nor a different text makes a new notice: the first row stays as
    // it was.
    queue(QStringLiteral("ANN"), QStringLiteral("second"));
    QCOMPARE(rows(), QStringList(QStringLiteral("ann:first")));
    // A sent or given-up row is still a repeat.
    db_->exec(QStringLiteral("UPDATE [Notification Log] SET Success=1, Attempts=4"));
    queue(QStringLiteral("ann"), QStringLiteral("third"));
    QCOMPARE(rows().size(), 1);
    const dba::NotificationLogRecord r = Row(1);
    // The row carries the time of the test's clock, not that of the machine.
    QCOMPARE(r.Date, dba::MakeDateTime(2026, 3, 10, 9, 0));
}

// Age is counted in calendar days, not in spans of 24 hours. From 9:00 on the 10th, 23:59 the same
// day is 0 days and 0:01 on the 11th is already 1, though only 15 hours and a minute have passed.
// The last row is 6 days old against a limit of 7.
void TestQueue::escalation_data()
{
    QTest::addColumn<int>("escalationTime");
    QTest::addColumn<QDateTime>("later");
    QTest::addColumn<bool>("escalated");
    QTest::newRow("same day, 1 day") << 1 << QDateTime(QDate(2026, 3, 10), QTime(23, 59)) << false;
    QTest::newRow("past midnight, 1 day") << 1 << QDateTime(QDate(2026, 3, 11), QTime(0, 1)) << true;
    QTest::newRow("0 days: at once") << 0 << QDateTime(QDate(2026, 3, 10), QTime(9, 5)) << true;
    QTest::newRow("6 of 7 days") << 7 << QDateTime(QDate(2026, 3, 16), QTime(9, 0)) << false;
}

void TestQueue::escalation()
{
    QFETCH(int, escalationTime);
    QFETCH(QDateTime, later);
    QFETCH(bool, escalated);
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"), QStringLiteral("boss"), qint16(escalationTime));
    User(QStringLiteral("boss"), QStringLiteral("boss@example.com"));
    queue(QStringLiteral("ann"), QStringLiteral("<B>Late</B>"));
    // Time passes between the two calls because escalation happens when a repeat is queued: the
    // second call finds ann's row, now aged, and writes to her escalation user.
    now_ = later;
    queue(QStringLiteral("ann"), QStringLiteral("ignored"));
    QStringList expected{QStringLiteral("ann:<B>Late</B>")};
    // The boss's row quotes the message first queued; the text of the repeat appears nowhere.
    if (escalated)
        expected << QStringLiteral("boss:The following message has not been actioned by ann within the specified %1 "
                                   "days:<BR><BR><B>Late</B>")
                        .arg(escalationTime);
    QCOMPARE(rows(), expected);
    // Asking again escalates no second time while the boss's row is young.
    queue(QStringLiteral("ann"), QStringLiteral("ignored"));
    QCOMPARE(rows(), expected);
}

// With 0 days, ann's repeat reaches boss at once. Boss's own 2 days then count from his row: one
// day later there are still two rows, after the second day chief gets the third. Each call is for
// ann, yet the last message names boss as the one who did not act.
void TestQueue::escalationClimbsByTheEscalationUsersOwnSettings()
{
    User(QStringLiteral("ann"), QStringLiteral("a@example.com"), QStringLiteral("boss"), 0);
    User(QStringLiteral("boss"), QStringLiteral("b@example.com"), QStringLiteral("chief"), 2);
    User(QStringLiteral("chief"), QStringLiteral("c@example.com"));
    queue(QStringLiteral("ann"), QStringLiteral("m"));
    queue(QStringLiteral("ann"), QStringLiteral("m"));
    QCOMPARE(rows().size(), 2);
    now_ = now_.addDays(1);
    queue(QStringLiteral("ann"), QStringLiteral("m"));
    QCOMPARE(rows().size(), 2);
    now_ = now_.addDays(1);
    queue(QStringLiteral("ann"), QStringLiteral("m"));
    QCOMPARE(rows().size(), 3);
    QVERIFY(rows().last().startsWith(QStringLiteral("chief:The following message has not been actioned by boss ")));
}

// Entry i is the escalation user of the i-th name, so "bob", "ann" means ann escalates to bob and
// bob back to ann.
void TestQueue::chainThatLoopsBackEnds_data()
{
    QTest::addColumn<QStringList>("escalationUsers");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("to himself") << QStringList{QStringLiteral("ann")} << 1;
    QTest::newRow("two to each other") << QStringList{QStringLiteral("bob"), QStringLiteral("ann")} << 2;
    QTest::newRow("three in a ring") << QStringList{QStringLiteral("bob"), QStringLiteral("cy"), QStringLiteral("ann")}
                                     << 3;
}

void TestQueue::chainThatLoopsBackEnds()
{
    QFETCH(QStringList, escalationUsers);
    QFETCH(int, rowsAfter);
    const QStringList names{QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cy")};
    for (int i = 0; i < escalationUsers.size(); ++i)
        User(names[i], names[i] + QStringLiteral("@example.com"), escalationUsers[i], 0);
    // With 0 days each round may climb a step, so six rounds go well past the longest ring of
    // three. Each person still has one row at the end, and a walk round the ring that did not stop
    // would hang here.
    for (int round = 0; round < 6; ++round)
        queue(QStringLiteral("ann"), QStringLiteral("m"));
    QCOMPARE(rows().size(), rowsAfter);
}

void TestQueue::subjects_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("subject");
    QTest::newRow("0") << 0 << "Process due for approval";
    QTest::newRow("1") << 1 << "Document due for approval";
    QTest::newRow("2") << 2 << "Process has been revised";
    QTest::newRow("3") << 3 << "Document has been revised";
    QTest::newRow("4") << 4 << "Audits Overdue";
    QTest::newRow("5") << 5 << "Meeting Notification";
    QTest::newRow("6") << 6 << "Critical Level Breached";
    QTest::newRow("7") << 7 << "Notification";
    // The types with a subject run from 0 to 7; the values just outside, 8 and -1, get the
    // fallback text.
    QTest::newRow("8") << 8 << "(No subject)";
    QTest::newRow("-1") << -1 << "(No subject)";
}

void TestQueue::subjects()
{
    QFETCH(int, type);
    QFETCH(QString, subject);
    dba::NotificationLogRecord n;
    n.MsgType = qint16(type);
    QCOMPARE(vrn_mail::GetEmailSubject(n), subject);
}

void TestQueue::addressCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "ann.lee@example.com" << true;
    QTest::newRow("plus and hyphen") << "a+b@mail-1.example.org" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no at") << "ann" << false;
    QTest::newRow("two at") << "a@b@c" << false;
    QTest::newRow("nothing before at") << "@example.com" << false;
    // A line break would end the header line the address stands in and start another, here a Bcc.
    QTest::newRow("line break") << "a@example.com\r\nBcc: x@y.z" << false;
    QTest::newRow("line feed alone") << "a@example.com\nx" << false;
    QTest::newRow("tab") << "a@exa\tmple.com" << false;
    QTest::newRow("blank") << "a b@example.com" << false;
    // The check is for a single address, so a list is refused even though each part would pass
    // alone.
    QTest::newRow("two addresses") << "a@example.com,b@example.com" << false;
    QTest::newRow("angle brackets") << "<a@example.com>" << false;
    QTest::newRow("domain dot") << "a@example.com." << false;
}

void TestQueue::addressCheck()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(vrn_mail::IsValidEmailAddress(address), valid);
}

// What is returned serves the sending at hand, what is stored changes the user's row. They differ
// where bob, without user management, types ann's address: it is returned, but her row stays
// empty.
void TestQueue::typedAddressIsStoredOnlyWhereAllowed_data()
{
    QTest::addColumn<QString>("signedIn");
    QTest::addColumn<bool>("userManagement");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("stored");
    QTest::newRow("own row") << "ann" << false << "ann@example.com" << "ann@example.com" << "ann@example.com";
    QTest::newRow("user management") << "bob" << true << "ann@example.com" << "ann@example.com"
                                     << "ann@example.com";
    QTest::newRow("someone else's row: this send only") << "bob" << false << "ann@example.com"
                                                        << "ann@example.com" << "";
    QTest::newRow("line break: missing") << "ann" << false << "ann@example.com\r\nBcc: x@y.z" << "" << "";
    // A null string stands for a cancelled box.
    QTest::newRow("cancel") << "ann" << false << QString() << "" << "";
}

void TestQueue::typedAddressIsStoredOnlyWhereAllowed()
{
    QFETCH(QString, signedIn);
    QFETCH(bool, userManagement);
    QFETCH(QString, typed);
    QFETCH(QString, returned);
    QFETCH(QString, stored);
    User(QStringLiteral("ann"), QString());
    // Both globals are set for each row, so that no row depends on the rights the one before it
    // had.
    vrn_main::Session.CurrentUserName = signedIn;
    vrn_users::AccessFlags.uUserManagement = userManagement;
    platform::ScopedScriptedPrompter boxes;
    boxes->inputs.push_back(typed);
    // A null QString equals an empty one, so the rows that expect "" accept either.
    QCOMPARE(vrn_mail::GetEmailAddress(QStringLiteral("ann")), returned);
    // One box and no more: an address that fails the check is not asked for again.
    QCOMPARE(boxes->requests.size(), std::size_t(1));
    QCOMPARE(boxes->requests[0].title, QStringLiteral("Email Address Missing"));
    QCOMPARE(boxes->requests[0].text,
             QStringLiteral("User: ann does not have an email address.  Please enter an email address otherwise "
                            "VORN will deliver this alert to quality@example.com"));
    QCOMPARE(boxes->requests[0].detail, QStringLiteral("quality@example.com"));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Email Address] FROM [User] WHERE Name='ann'")), stored);
}

// With PublishOnStart set nobody is there to answer, so a user without an address and an unknown
// user both give an empty result without a box, while a known address is still found.
void TestQueue::unattendedRunAsksNothing()
{
    User(QStringLiteral("ann"), QString());
    User(QStringLiteral("bob"), QStringLiteral("bob@example.com"));
    vrn_main::Startup.PublishOnStart = true;
    platform::ScopedScriptedPrompter boxes;
    QCOMPARE(vrn_mail::GetEmailAddress(QStringLiteral("ann")), QString());
    QCOMPARE(vrn_mail::GetEmailAddress(QStringLiteral("bob")), QStringLiteral("bob@example.com"));
    QCOMPARE(vrn_mail::GetEmailAddress(QStringLiteral("nobody")), QString());
    QVERIFY(boxes->requests.empty());
}

// The flag picks the side the text is aligned to, and with it the side that is filled or cut.
// Right-aligned, "12" at length 6 gets four blanks in front, and "abcdefgh" at length 4 loses its
// front and leaves "efgh".
void TestQueue::pad_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("padded");
    QTest::newRow("left short") << "abc" << 6 << false << "abc   ";
    QTest::newRow("right short") << "12" << 6 << true << "    12";
    QTest::newRow("left long keeps first") << "abcdefgh" << 4 << false << "abcd";
    QTest::newRow("right long keeps last") << "abcdefgh" << 4 << true << "efgh";
}

void TestQueue::pad()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(bool, right);
    QFETCH(QString, padded);
    QCOMPARE(vrn_mail::Pad(text, QStringLiteral(" "), length, right), padded);
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
