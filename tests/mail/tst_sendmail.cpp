// The hand-over to the system's mail program: msmtp's sendmail relaying to a
// real SMTP server, and a mail program that fails.
#include "mailfixture.h"

#include "mail/queue.h"
#include "mail/sendmail.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QFileInfo>

using namespace mailtest;

class TestSendmail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        home_ = testsupport::IsolateEnvironment();
        if (!QFileInfo(QStringLiteral("/usr/bin/msmtp")).isExecutable())
            QSKIP("msmtp-mta is not installed (./vorn.sh installs it)");
    }
    void init()
    {
        db_ = FreshDatabase();
        platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Sendmail"), QString());
    }
    void cleanup() { db_.reset(); }

    void deliversThroughSendmail_data();
    void deliversThroughSendmail();
    void failingProgramLeavesRowUnsentAndEndsRun();
    void noticeGoesOutAsItWasMade_data();
    void noticeGoesOutAsItWasMade();
    void quietRunNamesUnsentNotices_data();
    void quietRunNamesUnsentNotices();

private:
    // msmtp's own configuration in the test's home: relay to the sink.
    void relayTo(const SmtpSink& sink)
    {
        const QString rc = home_ + QStringLiteral("/.msmtprc");
        QVERIFY(testsupport::WriteFile(rc, QStringLiteral("defaults\nauth off\ntls off\n\naccount default\nhost 127.0.0.1\n"
                                                          "port %1\nfrom daemon@localhost.invalid\n")
                                               .arg(sink.port())
                                               .toUtf8()));
        QFile::setPermissions(rc, QFile::ReadOwner | QFile::WriteOwner);
    }
    QString home_;
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestSendmail::deliversThroughSendmail_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("importance");
    QTest::newRow("0, HTML, high") << 0 << true << "text/html; charset=UTF-8" << "high";
    QTest::newRow("0, plain text") << 0 << false << "text/plain; charset=UTF-8" << "high";
    QTest::newRow("1, always plain, no importance") << 1 << true << "text/plain; charset=UTF-8" << "";
}

void TestSendmail::deliversThroughSendmail()
{
    QFETCH(int, system);
    QFETCH(bool, html);
    QFETCH(QString, contentType);
    QFETCH(QString, importance);
    SmtpSink sink;
    QVERIFY(sink.ready());
    relayTo(sink);
    MailSettings(qint16(system));
    vrn_main::Company.SysSettings.HTMLFormat = html;
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const QString body = QStringLiteral("<B>Prüfung</B>\r\n.\r\nend");
    const qint32 id = Queue(QStringLiteral("ann"), body, vrn_mail::ProcessRevised, 3);
    const qint32 later = Queue(QStringLiteral("zed"), QStringLiteral("no such user"), 0, 3);
    platform::ScopedScriptedPrompter boxes;
    RecordingStatus status;

    vrn_mail::SendEmail();
    const QList<QByteArray> got = sink.messages(1);
    QCOMPARE(got.size(), 1);
    const QByteArray m = got.first();
    QVERIFY(CrLfOnly(m));
    QCOMPARE(HeaderLine(m, "Subject"), QStringLiteral("Process has been revised"));
    QCOMPARE(HeaderLine(m, "To"), QStringLiteral("<ann@example.com>"));
    QCOMPARE(HeaderLine(m, "Content-Type"), contentType);
    QCOMPARE(HeaderLine(m, "Importance"), importance);
    QCOMPARE(HeaderLine(m, "X-Priority"), importance.isEmpty() ? QString() : QStringLiteral("1 (Highest)"));
    QCOMPARE(DecodeQuotedPrintable(BodyPart(m)), body + QStringLiteral("\r\n"));
    QVERIFY(sink.envelope(0).contains(QStringLiteral("ann@example.com")));
    // The envelope sender is the From address, not the mail program's own.
    QCOMPARE(sink.envelope(0).section(QLatin1Char('\n'), 0, 0), QStringLiteral("vorn@example.com"));
    QCOMPARE(Row(id).Success, true);
    QCOMPARE(Row(id).Attempts, qint16(1));
    // A recipient who is no user has no address and stays pending.
    QCOMPARE(Row(later).Success, false);
    QCOMPARE(Row(later).Attempts, qint16(0));
    QCOMPARE(status.statuses.last(), QStringLiteral("Ready"));
    QVERIFY(boxes->messages().isEmpty());
}

void TestSendmail::failingProgramLeavesRowUnsentAndEndsRun()
{
    MailSettings(0);
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Sendmail"),
                          QStringLiteral("/bin/false"));
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    User(QStringLiteral("bob"), QStringLiteral("bob@example.com"));
    const qint32 first = Queue(QStringLiteral("ann"), QStringLiteral("m"), 0, 1);
    const qint32 second = Queue(QStringLiteral("bob"), QStringLiteral("m"), 0, 1);
    platform::ScopedScriptedPrompter boxes;
    RecordingStatus status;

    QCOMPARE(vrn_mail::SendThroughSendmail(true), 0);
    QCOMPARE(Row(first).Success, false);
    QCOMPARE(Row(first).Attempts, qint16(0));
    QCOMPARE(Row(second).Attempts, qint16(0));
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY(boxes->messages().first().startsWith(QStringLiteral("The mail program /bin/false did not accept the notice to ann")));
    QCOMPARE(status.statuses.last(), QStringLiteral("Ready"));
    // The progress of the run shows which message it stopped at.
    QCOMPARE(status.statuses.count(QStringLiteral("Sending Emails...")), 1);
}

void TestSendmail::noticeGoesOutAsItWasMade_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("htmlNow");
    QTest::addColumn<QString>("contentType");
    // Approval notices are made plain or as HTML by [HTML Format] when they
    // are queued; switching it afterwards must not change how they go out.
    const QString plain = QStringLiteral("The following Process(s) are overdue for approval:\r\n"
                                         "| QP ID  | Process Title                 | Date Revised      |\r\n");
    const QString html = QStringLiteral("<B>The following Process(s) are overdue for approval:</B><BR><BR>\r\n"
                                        "<TABLE Border=0 Class=\"Border\" Width=100%>\r\n</TABLE>\r\n");
    QTest::newRow("plain, HTML switched on later") << 0 << plain << true << "text/plain; charset=UTF-8";
    QTest::newRow("HTML, HTML switched off later") << 1 << html << false << "text/html; charset=UTF-8";
    QTest::newRow("plain, still plain") << 1 << plain << false << "text/plain; charset=UTF-8";
}

void TestSendmail::noticeGoesOutAsItWasMade()
{
    QFETCH(int, type);
    QFETCH(QString, body);
    QFETCH(bool, htmlNow);
    QFETCH(QString, contentType);
    SmtpSink sink;
    QVERIFY(sink.ready());
    relayTo(sink);
    MailSettings(0);
    vrn_main::Company.SysSettings.HTMLFormat = htmlNow;
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    Queue(QStringLiteral("ann"), body, qint16(type), 3);
    platform::ScopedScriptedPrompter boxes;
    vrn_mail::SendEmail();
    const QList<QByteArray> got = sink.messages(1);
    QCOMPARE(got.size(), 1);
    QCOMPARE(HeaderLine(got.first(), "Content-Type"), contentType);
    QCOMPARE(DecodeQuotedPrintable(BodyPart(got.first())), body + QStringLiteral("\r\n"));
    QVERIFY(boxes->messages().isEmpty());
}

void TestSendmail::quietRunNamesUnsentNotices_data()
{
    QTest::addColumn<QString>("smtpEmail");
    QTest::addColumn<QString>("companyEmail");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("annCause");
    QTest::addColumn<int>("annAttempts");
    QTest::addColumn<QString>("zedCause");
    QTest::addColumn<int>("zedAttempts");
    // The program takes whatever it is given: what is not sent was never
    // handed over.
    QTest::newRow("no sender") << "vorn" << "" << "/bin/true" << "there is no valid sender address" << 0
                               << "there is no valid sender address" << 0;
    QTest::newRow("the company's address as sender")
        << "" << "quality@example.com" << "/bin/true" << "" << 1 << "there is no user named \"zed\"" << 1;
    QTest::newRow("program fails") << "vorn@example.com" << "" << "/bin/false"
                                   << "the mail program /bin/false did not take it: it ended with status 1" << 0
                                   << "the mail program /bin/false failed on an earlier notice" << 0;
}

void TestSendmail::quietRunNamesUnsentNotices()
{
    QFETCH(QString, smtpEmail);
    QFETCH(QString, companyEmail);
    QFETCH(QString, program);
    QFETCH(QString, annCause);
    QFETCH(int, annAttempts);
    QFETCH(QString, zedCause);
    QFETCH(int, zedAttempts);
    MailSettings(1);
    vrn_main::Company.SysSettings.SMTPEmail = smtpEmail;
    vrn_main::Company.SysSettings.EmailAddress = companyEmail;
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Sendmail"), program);
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const qint32 ann = Queue(QStringLiteral("ann"), QStringLiteral("m"), 0, 1);
    // A recipient without an address: nobody can give one in a quiet run.
    const qint32 zed = Queue(QStringLiteral("zed"), QStringLiteral("m"), 0, 2);
    platform::ScopedScriptedPrompter boxes;

    const QStringList errors = QuietSend();

    const auto check = [&](qint32 id, const QString& name, const QString& cause, int attempts) {
        const QStringList named = errors.filter(QStringLiteral("The notice %1 to %2 ").arg(id).arg(name));
        QCOMPARE(Row(id).Attempts, qint16(attempts));
        QCOMPARE(Row(id).Success, cause.isEmpty());
        QCOMPARE(named.size(), cause.isEmpty() ? 0 : 1);
        if (!cause.isEmpty())
            QVERIFY2(named.first().contains(QStringLiteral("was not sent: ") + cause + QStringLiteral("; ")),
                     qPrintable(named.first()));
    };
    check(ann, QStringLiteral("ann"), annCause, annAttempts);
    check(zed, QStringLiteral("zed"), zedCause, zedAttempts);
    QCOMPARE(errors.size(), int(!annCause.isEmpty()) + int(!zedCause.isEmpty()));
}

QTEST_GUILESS_MAIN(TestSendmail)
#include "tst_sendmail.moc"
