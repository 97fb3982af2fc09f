// Completing a training need from the Completion List, judged as the rows
// are when it is written: a need another user completed or removed since the
// list showed it is told, and no training is recorded twice.
#include "../publish/publishfixture.h"
#include "changes/approval.h"
#include "core/state.h"
#include "platform/prompter.h"

#include <QTest>

// Each data row gets its own site with one open training need, lets something happen to that need
// after the list was read, then completes it and compares the return value, the message and the
// stored rows.
class TestTraining : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init();
    void cleanup() { site_.reset(); }
    void completionJudgedWhenWritten_data();
    void completionJudgedWhenWritten();

private:
    QString scalar(const QString& sql) const { return site_->db().scalar(sql); }
    // Made in init() and dropped in cleanup(), both of which Qt Test runs around each data row, so
    // a training recorded by one row can't be found by the next.
    std::unique_ptr<publishtest::Site> site_;
};

// Sets up the one need the test is about: ownership row 901, by which ADMIN needs group 30 for
// process 7. The process is approved and at revision 4, the revision a completion is expected to
// record.
void TestTraining::init()
{
    site_ = std::make_unique<publishtest::Site>();
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Ann Admin"));
    site_->db().exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (30, 'Forklift', "
                                    "'TNA')"));
    site_->db().exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Revision], [Approved]) VALUES "
                                    "(7, 'Loading', 4, 1)"));
    site_->db().exec(QStringLiteral("INSERT INTO [Ownership] ([ID], [Procedure ID], [Type], [User], [Training Need], "
                                    "[TrainingGroup]) VALUES (901, 7, 'P', 'ADMIN', 1, 30)"));
}

void TestTraining::completionJudgedWhenWritten_data()
{
    QTest::addColumn<QString>("meanwhile"); // what another user did since the list showed the need
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("told");      // the start of the one message, none when empty
    QTest::addColumn<QString>("trained");   // the owner row's [Trained], empty when gone
    QTest::addColumn<QString>("trainings"); // the [Training] rows, as revision/completed by

    QTest::newRow("nothing") << QString() << true << QString() << QStringLiteral("1") << QStringLiteral("4/ADMIN");
    // BOB's completion stands: the call returns false and no second row is added for ADMIN.
    QTest::newRow("completed it")
        << QStringLiteral("complete") << false
        << QStringLiteral("This training was marked complete by another user meanwhile") << QStringLiteral("1")
        << QStringLiteral("4/BOB");
    // With the ownership row gone the query for [Trained] finds nothing, so the expected text is
    // empty.
    QTest::newRow("removed the need")
        << QStringLiteral("DELETE FROM [Ownership] WHERE [ID] = 901") << false
        << QStringLiteral("This training need was removed by another user meanwhile") << QString() << QString();
    // Returns true although a message is shown: the need is closed, but revision 4 already has its
    // training row, and BOB's stays the only one.
    QTest::newRow("recorded this revision another way")
        << QStringLiteral("INSERT INTO [Training] ([QPID], [Type], [User], [Level ID], [Revision], [Completed], "
                          "[Completed By]) VALUES (7, 'P', 'ADMIN', 30, 4, 1, 'BOB')")
        << true << QStringLiteral("This training was recorded already for the current revision")
        << QStringLiteral("1") << QStringLiteral("4/BOB");
    // A row for revision 3 doesn't cover revision 4, so a new one is written beside it without a
    // message.
    QTest::newRow("recorded an earlier revision")
        << QStringLiteral("INSERT INTO [Training] ([QPID], [Type], [User], [Level ID], [Revision], [Completed], "
                          "[Completed By]) VALUES (7, 'P', 'ADMIN', 30, 3, 1, 'BOB')")
        << true << QString() << QStringLiteral("1") << QStringLiteral("3/BOB 4/ADMIN");
}

void TestTraining::completionJudgedWhenWritten()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, completed);
    QFETCH(QString, told);
    QFETCH(QString, trained);
    QFETCH(QString, trainings);

    // The list this user sees shows the need.
    const auto needs = vrn_changes::OpenTrainingNeeds();
    QCOMPARE(needs.size(), std::size_t(1));
    // Makes sure the need was open before anybody interfered; otherwise a refusal later would
    // prove nothing.
    QCOMPARE(needs.front().ownershipId, 901);

    if (meanwhile == QLatin1String("complete")) {
        // Another user completes it from their own list first.
        vrn_main::SignIn(QStringLiteral("BOB"), QStringLiteral("Bob"));
        // The other user has a prompter of their own, gone at the end of this block, so their
        // messages can't be counted among ADMIN's.
        platform::ScopedScriptedPrompter theirs;
        QVERIFY(vrn_changes::CompleteTraining(901));
        QVERIFY(theirs->messages().isEmpty());
        // ADMIN has to be signed in again, since the last check tells the two apart by who
        // completed the training.
        vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Ann Admin"));
    } else if (!meanwhile.isEmpty()) {
        site_->db().exec(meanwhile);
    }

    platform::ScopedScriptedPrompter prompter;
    QCOMPARE(vrn_changes::CompleteTraining(901), completed);
    const QStringList messages = prompter->messages();
    // At most one message per completion; an empty told means silence.
    QCOMPARE(messages.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(messages.front().startsWith(told), qPrintable(messages.front()));
    QCOMPARE(scalar(QStringLiteral("SELECT [Trained] FROM [Ownership] WHERE [ID] = 901")), trained);
    // Sorting by revision first fixes the order of the joined text, as in "3/BOB 4/ADMIN".
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Revision] || '/' || [Completed By], ' ') FROM (SELECT * "
                                   "FROM [Training] ORDER BY [Revision], [ID])")),
             trainings);
}

QTEST_GUILESS_MAIN(TestTraining)
#include "tst_training.moc"
