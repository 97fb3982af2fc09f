// The hand-over to the system's mail program: msmtp's sendmail relaying to a
// real SMTP server, and mail programs that fail in the ways real ones do.
#include "mailfixture.h"

#include "mail/queue.h"
#include "mail/sendmail.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QFileInfo>

#include <csignal>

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
    void misbehavingProgram_data();
    void misbehavingProgram();
    void slowReaderTakesALargeMessageWhole();
    void noticeIsTakenOnce_data();
    void noticeIsTakenOnce();
    void programThatTookTheNotice_data();
    void programThatTookTheNotice();
    void twoSendingsAtOnceSendEachNoticeOnce();
    void claimOfAnotherSending_data();
    void claimOfAnotherSending();
    void childReadsAfterItsParentEnded_data();
    void childReadsAfterItsParentEnded();
    void readerLeftByAFailedProgramNeverSeesTheEnd();
    void relayHasTheTimeOfItsServersAnswer_data();
    void relayHasTheTimeOfItsServersAnswer();

private:
    // A mail program: a shell script in a folder of its own that first notes
    // its process number in "pids" there, then runs `body`.
    QString program(const QString& body)
    {
        programs_ = std::make_unique<QTemporaryDir>();
        const QString path = programs_->filePath(QStringLiteral("mailer"));
        if (!testsupport::WriteFile(path, (QStringLiteral("#!/bin/sh\necho $$ >> \"$(dirname \"$0\")/pids\"\n") + body
                                           + QLatin1Char('\n'))
                                              .toUtf8()))
            return QString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The processes the mail programs noted.
    QList<qint64> programPids() const
    {
        QList<qint64> pids;
        QFile f(programs_->filePath(QStringLiteral("pids")));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    pids << line.trimmed().toLongLong();
        return pids;
    }
    // The mail program of the settings, made as program() makes it.
    QString useProgram(const QString& body)
    {
        const QString path = program(body);
        platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Sendmail"), path);
        return path;
    }
    // What the mail programs wrote to "got.*" in their folder.
    QList<QByteArray> takes() const
    {
        QList<QByteArray> got;
        const QDir folder(programs_->path());
        for (const QString& take : folder.entryList({QStringLiteral("got.*")}, QDir::Files, QDir::Name)) {
            QFile f(folder.filePath(take));
            if (f.open(QIODevice::ReadOnly))
                got << f.readAll();
        }
        return got;
    }
    std::unique_ptr<QTemporaryDir> programs_;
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

    vrn_mail::MailRun run(false);
    QCOMPARE(vrn_mail::SendThroughSendmail(true, run), 0);
    QCOMPARE(Row(first).Success, false);
    // The failed try counts; the notice never offered does not.
    QCOMPARE(Row(first).Attempts, qint16(1));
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
    QTest::addColumn<int>("lines");
    // The program "reader" takes whatever it is given: what is not sent was
    // never handed over. A cause names what the notice's line says after
    // "were not sent: " or "was not sent: "; "%ann" stands for the number of
    // ann's notice.
    const QString noSender = QStringLiteral("they were not offered, since the sending stopped: there is no valid "
                                            "sender address; they stay queued for the next run.");
    QTest::newRow("no sender") << "vorn" << "" << "reader" << noSender << 0 << noSender << 0 << 1;
    QTest::newRow("the company's address as sender")
        << "" << "quality@example.com" << "reader" << "" << 1 << "there is no user named \"zed\"; " << 1 << 1;
    QTest::newRow("program fails") << "vorn@example.com" << "" << "/bin/false"
                                   << "the mail program /bin/false did not take it: it ended with status 1" << 1
                                   << "it was not offered, since the sending stopped at the notice %ann; it stays "
                                      "queued for the next run."
                                   << 0 << 2;
    // A program that cannot be started was offered nothing: no attempt counts.
    QTest::newRow("program missing")
        << "vorn@example.com" << "" << "/nonexistent/sendmail"
        << "they were not offered, since the sending stopped: the mail program /nonexistent/sendmail could not be "
           "started (No such file or directory); they stay queued for the next run."
        << 0
        << "they were not offered, since the sending stopped: the mail program /nonexistent/sendmail could not be "
           "started (No such file or directory); they stay queued for the next run."
        << 0 << 1;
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
    QFETCH(int, lines);
    MailSettings(1);
    vrn_main::Company.SysSettings.SMTPEmail = smtpEmail;
    vrn_main::Company.SysSettings.EmailAddress = companyEmail;
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Sendmail"),
                          program == QLatin1String("reader") ? this->program(QStringLiteral("cat >/dev/null")) : program);
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const qint32 ann = Queue(QStringLiteral("ann"), QStringLiteral("m"), 0, 1);
    zedCause.replace(QStringLiteral("%ann"), QString::number(ann));
    // A recipient without an address: nobody can give one in a quiet run.
    const qint32 zed = Queue(QStringLiteral("zed"), QStringLiteral("m"), 0, 2);
    platform::ScopedScriptedPrompter boxes;

    const QStringList errors = QuietSend();

    const auto check = [&](qint32 id, const QString& name, const QString& cause, int attempts) {
        const QStringList named = errors.filter(QStringLiteral(" %1 to %2 (").arg(id).arg(name));
        QCOMPARE(Row(id).Attempts, qint16(attempts));
        QCOMPARE(Row(id).Success, cause.isEmpty());
        QCOMPARE(named.size(), cause.isEmpty() ? 0 : 1);
        if (!cause.isEmpty())
            QVERIFY2(named.first().contains(QStringLiteral(" not sent: ") + cause), qPrintable(named.first()));
    };
    check(ann, QStringLiteral("ann"), annCause, annAttempts);
    check(zed, QStringLiteral("zed"), zedCause, zedAttempts);
    QCOMPARE(errors.size(), lines);
    // Each failure is named once, in the run's report; no box.
    QVERIFY(boxes->messages().isEmpty());
}

void TestSendmail::slowReaderTakesALargeMessageWhole()
{
    // Much more than a pipe holds, read late and in one go: the message is
    // written as the program makes room, and the program sees its end.
    MailSettings(0);
    const QString mailer = program(QStringLiteral("sleep 0.3\ncat > \"$(dirname \"$0\")/got\""));
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Sendmail"), mailer);
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const QString body = QString(400 * 1024, QLatin1Char('m'));
    const qint32 id = Queue(QStringLiteral("ann"), body, 0, 1);
    platform::ScopedScriptedPrompter boxes;

    QCOMPARE(QuietSend(), QStringList());
    QCOMPARE(Row(id).Success, true);
    QCOMPARE(Row(id).Attempts, qint16(1));
    QFile got(QFileInfo(mailer).dir().filePath(QStringLiteral("got")));
    QVERIFY(got.open(QIODevice::ReadOnly));
    const QByteArray message = got.readAll();
    QCOMPARE(HeaderLine(message, "To"), QStringLiteral("<ann@example.com>"));
    QCOMPARE(DecodeQuotedPrintable(BodyPart(message)), body + QStringLiteral("\r\n"));
}

void TestSendmail::noticeIsTakenOnce_data()
{
    QTest::addColumn<QString>("script"); // its take goes to "got.<its number>"
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<bool>("whole"); // whether it takes the whole notice
    // However the program opens its input, what it consumed is what counts.
    const QString devStdin = QStringLiteral("cat /dev/stdin > \"$(dirname \"$0\")/got.$$\"");
    QTest::newRow("reads /dev/stdin") << devStdin << 10 << true;
    QTest::newRow("reads /dev/stdin through a pipeline")
        << QStringLiteral("cat /dev/stdin | cat > \"$(dirname \"$0\")/got.$$\"") << 10 << true;
    QTest::newRow("reads /dev/stdin, a message larger than a pipe holds") << devStdin << 400 * 1024 << true;
    QTest::newRow("reads half its input and ends with status 0")
        << QStringLiteral("head -c 200 /dev/stdin > \"$(dirname \"$0\")/got.$$\"\nexit 0") << 300 << false;
    QTest::newRow("reads half of a message larger than a pipe holds and ends with status 0")
        << QStringLiteral("head -c 200000 > \"$(dirname \"$0\")/got.$$\"\nexit 0") << 400 * 1024 << false;
}

// A program that consumed the whole notice and ended with status 0 took it:
// the notice is sent once, over any number of runs. One known to have taken
// less is given it again, as a failed try.
void TestSendmail::noticeIsTakenOnce()
{
    QFETCH(QString, script);
    QFETCH(int, bodySize);
    QFETCH(bool, whole);
    MailSettings(0);
    const QString mailer = program(script);
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Sendmail"), mailer);
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const QString body = QString(bodySize, QLatin1Char('m'));
    const qint32 id = Queue(QStringLiteral("ann"), body, 0, 1);
    platform::ScopedScriptedPrompter boxes;

    QList<QStringList> runs;
    for (int run = 0; run < 3; ++run)
        runs << QuietSend();

    // The recorder: every take of the notice, and those of it whole.
    const QDir folder = QFileInfo(mailer).dir();
    const QStringList takes = folder.entryList({QStringLiteral("got.*")}, QDir::Files);
    int wholeTakes = 0;
    for (const QString& take : takes) {
        QFile f(folder.filePath(take));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray m = f.readAll();
        wholeTakes += HeaderLine(m, "To") == QStringLiteral("<ann@example.com>")
                              && DecodeQuotedPrintable(BodyPart(m)) == body + QStringLiteral("\r\n")
                          ? 1
                          : 0;
    }
    if (whole) {
        QCOMPARE(takes.size(), 1);
        QCOMPARE(wholeTakes, 1);
        QCOMPARE(runs, QList<QStringList>(3));
        QCOMPARE(Row(id).Success, true);
        QCOMPARE(Row(id).Attempts, qint16(1));
    } else {
        QCOMPARE(takes.size(), 3);
        QCOMPARE(wholeTakes, 0);
        QCOMPARE(Row(id).Success, false);
        QCOMPARE(Row(id).Attempts, qint16(3));
        for (int run = 0; run < 3; ++run) {
            QCOMPARE(runs[run].size(), 1);
            // The count is exact where the message went into the pipe whole.
            QVERIFY2(runs[run][0].contains(QStringLiteral(" did not take it: it ended with status 0 before it had "
                                                          "read the whole message (")
                                           + (bodySize < 1024 ? QStringLiteral("200 of ") : QString())),
                     qPrintable(runs[run][0]));
        }
    }
    QVERIFY(boxes->messages().isEmpty());
}

void TestSendmail::misbehavingProgram_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<int>("attemptsBefore");
    QTest::addColumn<int>("handOverMs");
    QTest::addColumn<int>("runMs");
    // Whether the run's limit passes once the program runs (the test moves
    // the clock on past it then).
    QTest::addColumn<bool>("pastRunLimit");
    QTest::addColumn<QString>("cause"); // what ann's line says after "did not take it: "
    QTest::addColumn<QString>("fate");
    // It reads nothing: one that read the whole message would be a relay
    // given the time of its server's answer.
    const QString hang = QStringLiteral("sleep 100000 &\necho $! >> \"$(dirname \"$0\")/pids\"\nwait");
    const QString queued = QStringLiteral("; it stays queued for the next run (1 of 4 attempts made).");
    // A message larger than a pipe holds is still being written when the
    // program ends; a small one waits in the pipe, unread.
    QTest::newRow("ends without reading, large message")
        << "exit 0" << 400 * 1024 << 0 << 60000 << 300000 << false
        << "it ended with status 0 before it had read the whole message (" << queued;
    QTest::newRow("ends without reading, small message")
        << "exit 0" << 10 << 0 << 60000 << 300000 << false << "it ended with status 0 before it had read the whole message (0 of "
        << queued;
    QTest::newRow("temporary failure")
        << "cat >/dev/null\necho 'mail queue full' >&2\necho 'try later' >&2\necho third >&2\nexit 75" << 10 << 0
        << 60000 << 300000 << false << "it ended with status 75: mail queue full / try later...;" << queued;
    QTest::newRow("temporary failure at the last attempt")
        << "cat >/dev/null\nexit 75" << 10 << 3 << 60000 << 300000 << false << "it ended with status 75;"
        << "; it is given up and will not be sent again (4 attempts made).";
    QTest::newRow("hangs with a child") << hang << 10 << 0 << 1000 << 300000 << false
                                        << "it did not finish within 1 second and was stopped;" << queued;
    QTest::newRow("hangs with a child, both deaf to the request to stop")
        << QStringLiteral("trap '' TERM\n") + hang << 10 << 0 << 1000 << 300000 << false
        << "it did not finish within 1 second and was stopped;" << queued;
    QTest::newRow("hangs past the run's limit")
        << hang << 10 << 0 << 600000 << 300000 << true
        << "it was still running at the run's mail limit of 5 minutes and was stopped;" << queued;
    // A child that leaves the program's group and session is ended too.
    QTest::newRow("hangs with a child in a session of its own")
        << QStringLiteral("setsid sh -c 'echo $$ >> \"$0\"; exec sleep 100000' \"$(dirname "
                          "\"$0\")/pids\" &\nwait")
        << 10 << 0 << 1000 << 300000 << false << "it did not finish within 1 second and was stopped;" << queued;
    // Chains of processes, each in a session of its own: the program ends
    // them all, whichever ends first and however they were started.
    const QString link = QStringLiteral(
        "d=\"$(dirname \"$0\")\"\ncat > \"$d/link\" <<'END'\n#!/bin/sh\n%1echo $$ >> \"$1/pids\"\n"
        "if [ \"$2\" -gt 0 ]; then\n%2\nfi\n%3\nEND\nchmod +x \"$d/link\"\n%4\n");
    QTest::newRow("hangs after a chain of double forks into new sessions")
        << link.arg(QString(), QStringLiteral("( setsid \"$0\" \"$1\" $(($2 - 1)) & )"),
                    QStringLiteral("exec sleep 100000"),
                    QStringLiteral("( setsid \"$d/link\" \"$d\" 40 & )\nexec sleep 100000"))
        << 10 << 0 << 1000 << 300000 << false << "it did not finish within 1 second and was stopped;" << queued;
    QTest::newRow("hangs after a chain of waiting children in new sessions, deaf to the request to stop")
        << link.arg(QStringLiteral("trap '' TERM\n"), QStringLiteral("setsid \"$0\" \"$1\" $(($2 - 1)) &"),
                    QStringLiteral("sleep 100000 &\necho $! >> \"$1/pids\"\nwait"),
                    QStringLiteral("trap '' TERM\nsetsid \"$d/link\" \"$d\" 40 &\nwait"))
        << 10 << 0 << 1000 << 300000 << false << "it did not finish within 1 second and was stopped;" << queued;
    QTest::newRow("floods standard error")
        << "cat >/dev/null\nhead -c 1048576 /dev/zero | tr '\\0' x >&2\nexit 1" << 10 << 0 << 60000 << 300000 << false
        << "it ended with status 1: xxxxxxxxxx" << queued;
}

void TestSendmail::misbehavingProgram()
{
    QFETCH(QString, script);
    QFETCH(int, bodySize);
    QFETCH(int, attemptsBefore);
    QFETCH(int, handOverMs);
    QFETCH(int, runMs);
    QFETCH(bool, pastRunLimit);
    QFETCH(QString, cause);
    QFETCH(QString, fate);
    MailSettings(0);
    const QString mailer = program(script);
    QVERIFY(!mailer.isEmpty());
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Sendmail"), mailer);
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    User(QStringLiteral("bob"), QStringLiteral("bob@example.com"));
    User(QStringLiteral("cid"), QStringLiteral("cid@example.com"));
    const qint32 ann = Queue(QStringLiteral("ann"), QString(bodySize, QLatin1Char('m')), 0, 1);
    db_->exec(QStringLiteral("UPDATE [Notification Log] SET Attempts=%1 WHERE [ID]=%2").arg(attemptsBefore).arg(ann));
    const QList<qint32> later{Queue(QStringLiteral("bob"), QStringLiteral("m"), 0, 2),
                              Queue(QStringLiteral("cid"), QStringLiteral("m"), 0, 3)};
    platform::ScopedScriptedPrompter boxes;
    vrn_mail::MailLimits limits;
    limits.handOverMs = handOverMs;
    limits.runMs = runMs;
    limits.stopMs = 200;
    SteppedClock clock;
    if (pastRunLimit)
        clock.AdvanceWhen([this] { return !programPids().isEmpty(); }, runMs);

    const QStringList errors = QuietSend(limits);

    // The try counts, the notices never offered do not.
    QCOMPARE(Row(ann).Success, false);
    QCOMPARE(Row(ann).Attempts, qint16(attemptsBefore + 1));
    const QStringList annLines = errors.filter(QStringLiteral("The notice %1 to ann ").arg(ann));
    QCOMPARE(annLines.size(), 1);
    const QString line = annLines.first();
    const QString taken = QStringLiteral("was not sent: the mail program ") + mailer + QStringLiteral(" did not take it: ");
    QVERIFY2(line.contains(taken + cause), qPrintable(line));
    QVERIFY2(line.endsWith(fate), qPrintable(line));
    // What the program said is named, but only its start.
    QVERIFY2(line.size() < 700, qPrintable(QString::number(line.size())));
    for (const qint32 id : later) {
        QCOMPARE(Row(id).Success, false);
        QCOMPARE(Row(id).Attempts, qint16(0));
    }
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.last(), QStringLiteral("The notices %1 to bob (\"Process due for approval\"), %2 to cid (\"Process due "
                                           "for approval\") were not sent: they were not offered, since the sending "
                                           "stopped at the notice %3; they stay queued for the next run.")
                                .arg(later[0])
                                .arg(later[1])
                                .arg(ann));
    // Nothing the program started outlives the sending.
    const QList<qint64> pids = programPids();
    QVERIFY(!pids.isEmpty());
    // A process killed may take a moment to be seen gone on a loaded machine;
    // one that was never killed runs for a day.
    for (const qint64 pid : pids)
        QTRY_VERIFY2(!ProcessRuns(pid), qPrintable(QString::number(pid)));
    // Each failure is named once, in the run's report; no box.
    QVERIFY(boxes->messages().isEmpty());
}

void TestSendmail::programThatTookTheNotice_data()
{
    QTest::addColumn<QString>("script"); // after the message was read
    QTest::addColumn<int>("leftRunning"); // of the processes noted, besides the program
    // Each noted child holds the program's output open, and runs for a day.
    QTest::newRow("leaves children, one in a session of its own")
        << QStringLiteral("setsid sh -c 'echo $$ >> \"$0\"; exec sleep 100000' \"$(dirname \"$0\")/pids\" &\n"
                          "sleep 100000 &\necho $! >> \"$(dirname \"$0\")/pids\"\nexit 0")
        << 2;
    QTest::newRow("stops itself and is continued")
        << QStringLiteral("(sleep 0.3; kill -CONT $$) &\nkill -STOP $$\nexit 0") << 0;
    // The run is stopped while the program ends, and continued once the
    // program has ended, when the hand-over's limit has passed (the clock
    // is moved on past it then): the program ended within it.
    QTest::newRow("stops the run, which is continued after the limit")
        << QStringLiteral("p=$$\n"
                          "(while s=$(sed 's/.*) //' /proc/$p/stat 2>/dev/null | cut -c1); [ -n \"$s\" ] && [ \"$s\" != Z ]\n"
                          " do sleep 0.01; done\n"
                          " touch \"$(dirname \"$0\")/late\"; kill -CONT $PPID) >/dev/null 2>&1 &\n"
                          "kill -STOP $PPID\nexit 0")
        << 0;
}

// A program that read the whole notice and ended with status 0 took it,
// however late its end is seen: the notice is sent once, and what the
// program left running is its own, neither ended nor waited for.
void TestSendmail::programThatTookTheNotice()
{
    QFETCH(QString, script);
    QFETCH(int, leftRunning);
    MailSettings(0);
    const QString mailer = program(QStringLiteral("cat > \"$(dirname \"$0\")/got\"\n") + script);
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Settings"), QStringLiteral("Sendmail"), mailer);
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const qint32 id = Queue(QStringLiteral("ann"), QStringLiteral("m"), 0, 1);
    platform::ScopedScriptedPrompter boxes;
    vrn_mail::MailLimits limits;
    limits.stopMs = 200;
    const QString late = QFileInfo(mailer).dir().filePath(QStringLiteral("late"));
    SteppedClock clock;
    clock.AdvanceWhen([late] { return QFileInfo::exists(late); }, 2 * qint64(limits.handOverMs));

    // A run that waited for the children would end them at the limit.
    QCOMPARE(QuietSend(limits), QStringList());
    QCOMPARE(Row(id).Success, true);
    QCOMPARE(Row(id).Attempts, qint16(1));
    QFile got(QFileInfo(mailer).dir().filePath(QStringLiteral("got")));
    QVERIFY(got.open(QIODevice::ReadOnly));
    QCOMPARE(HeaderLine(got.readAll(), "To"), QStringLiteral("<ann@example.com>"));
    // A child in the background notes itself when it gets to run, which may
    // be after the program's end.
    QTRY_COMPARE_WITH_TIMEOUT(programPids().size(), 1 + leftRunning, testmain::HangMs);
    const QList<qint64> pids = programPids();
    QTRY_VERIFY(!ProcessRuns(pids[0]));
    int running = 0;
    for (const qint64 pid : pids.mid(1)) {
        running += ProcessRuns(pid) ? 1 : 0;
        ::kill(pid_t(pid), SIGKILL);
    }
    QCOMPARE(running, leftRunning);
    QVERIFY(boxes->messages().isEmpty());
}

// A user's Publish meets the nightly run: the second sending starts when
// the first has claimed its first notice and not yet offered it. Every
// notice reaches its recipient once.
void TestSendmail::twoSendingsAtOnceSendEachNoticeOnce()
{
    MailSettings(0);
    useProgram(QStringLiteral("cat > \"$(dirname \"$0\")/got.$$\""));
    const QStringList names{QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cid"), QStringLiteral("dan")};
    QList<qint32> ids;
    for (const QString& name : names) {
        User(name, name + QStringLiteral("@example.com"));
        ids << Queue(name, QStringLiteral("notice to ") + name, 0, int(ids.size()) + 1);
    }
    platform::ScopedScriptedPrompter boxes;
    int sentBySecond = -1;
    vrn_mail::UnsentNotices secondUnsent;
    OnFirstClaim second([&](qint32) {
        vrn_mail::MailRun run(true);
        sentBySecond = vrn_mail::SendThroughSendmail(false, run);
        secondUnsent = run.Unsent();
    });

    QCOMPARE(QuietSend(), QStringList());
    QVERIFY(second.Done());
    QStringList to;
    for (const QByteArray& m : takes())
        to << HeaderLine(m, "To");
    to.sort();
    QCOMPARE(to, QStringList({QStringLiteral("<ann@example.com>"), QStringLiteral("<bob@example.com>"),
                              QStringLiteral("<cid@example.com>"), QStringLiteral("<dan@example.com>")}));
    // The second sending sent all but the one the first held.
    QCOMPARE(sentBySecond, 3);
    QCOMPARE(secondUnsent.elsewhere.size(), 1);
    for (const qint32 id : ids) {
        QCOMPARE(Row(id).Success, true);
        QCOMPARE(Row(id).Attempts, qint16(1));
        // No claim is left behind.
        QCOMPARE(Row(id).Attachment, QString());
    }
    QVERIFY(boxes->messages().isEmpty());
}

void TestSendmail::claimOfAnotherSending_data()
{
    QTest::addColumn<int>("minutesAgo"); // when the other sending last marked it
    QTest::addColumn<bool>("stale");
    QTest::newRow("held by a sending that runs") << 9 << false;
    QTest::newRow("left by a sending that died") << 11 << true;
}

// A notice another sending holds is not offered; one whose claim was left
// by a sending that died may have gone out: it is named so, and given up.
// The run goes on with the rest.
void TestSendmail::claimOfAnotherSending()
{
    QFETCH(int, minutesAgo);
    QFETCH(bool, stale);
    MailSettings(0);
    useProgram(QStringLiteral("cat > \"$(dirname \"$0\")/got.$$\""));
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    User(QStringLiteral("bob"), QStringLiteral("bob@example.com"));
    const qint32 held = Queue(QStringLiteral("ann"), QStringLiteral("m"), 0, 1);
    const qint32 other = Queue(QStringLiteral("bob"), QStringLiteral("m"), 0, 2);
    const QDateTime at = platform::CurrentDateTime().toUTC().addSecs(-60 * minutesAgo);
    const QString mark = QStringLiteral("claimed by other-host/4242/0123456789abcdef at ")
                         + at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    db_->exec(QStringLiteral("UPDATE [Notification Log] SET [Attachment]='%1' WHERE [ID]=%2").arg(mark).arg(held));
    platform::ScopedScriptedPrompter boxes;

    const QStringList errors = QuietSend();
    QCOMPARE(takes().size(), 1);
    QCOMPARE(HeaderLine(takes().first(), "To"), QStringLiteral("<bob@example.com>"));
    QCOMPARE(Row(other).Success, true);
    QCOMPARE(Row(held).Success, false);
    if (!stale) {
        // Its sending names what became of it.
        QCOMPARE(errors, QStringList());
        QCOMPARE(Row(held).Attempts, qint16(0));
        QCOMPARE(Row(held).Attachment, mark);
        return;
    }
    QCOMPARE(Row(held).Attempts, qint16(4));
    QCOMPARE(Row(held).Attachment, QString());
    QCOMPARE(errors, QStringList(QStringLiteral("The notice %1 to ann (\"Process due for approval\") may have been "
                                                "delivered: the sending that claimed it at %2 (UTC) ended without saying "
                                                "what became of it, its claim not renewed for 10 minutes; it is not sent "
                                                "again by itself.")
                                     .arg(held)
                                     .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))));
    // Not sent again by a later run either.
    QCOMPARE(QuietSend(), QStringList());
    QCOMPARE(takes().size(), 1);
    QVERIFY(boxes->messages().isEmpty());
}

void TestSendmail::childReadsAfterItsParentEnded_data()
{
    QTest::addColumn<int>("bodySize");
    QTest::newRow("small notice") << 10;
    QTest::newRow("notice larger than a pipe holds") << 400 * 1024;
}

// The program ends with status 0 at once and leaves a child reading its
// input: the child is given the time to read it, and the notice counts as
// taken once it was read whole. Over three runs the notice arrives once,
// and whole.
void TestSendmail::childReadsAfterItsParentEnded()
{
    QFETCH(int, bodySize);
    MailSettings(0);
    useProgram(QStringLiteral("exec 3<&0\n( cat <&3 > \"$(dirname \"$0\")/got.$$\" ) &\nexit 0"));
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const QString body = QString(bodySize, QLatin1Char('m'));
    const qint32 id = Queue(QStringLiteral("ann"), body, 0, 1);
    platform::ScopedScriptedPrompter boxes;

    for (int run = 0; run < 3; ++run)
        QCOMPARE(QuietSend(), QStringList());
    QTRY_COMPARE(takes().size(), 1);
    // The reader wrote what it read before it ended.
    QTRY_COMPARE(DecodeQuotedPrintable(BodyPart(takes().first())), body + QStringLiteral("\r\n"));
    QCOMPARE(Row(id).Success, true);
    QCOMPARE(Row(id).Attempts, qint16(1));
    QVERIFY(boxes->messages().isEmpty());
}

// A program that fails at once leaves a child that reads its input and
// delivers what it read at its end: the child is stopped and killed before
// the feeder, so it never reads the end of a notice it has only part of,
// and delivers nothing. The child reads a little at a time, so that it is
// still reading when the run judges its parent however busy the machine:
// one that read it all first would have taken the notice, which no run can
// tell from a failure.
void TestSendmail::readerLeftByAFailedProgramNeverSeesTheEnd()
{
    useProgram(QStringLiteral("exec 3<&0\nsh -c 'echo $$ >> \"$1/pids\"; "
                              "while [ \"$(dd bs=4096 count=1 2>/dev/null | wc -c)\" -gt 0 ]; do sleep 0.1; done; "
                              "echo end > \"$1/got.$$\"' sh \"$(dirname \"$0\")\" <&3 &\nexit 1"));
    MailSettings(0);
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const qint32 id = Queue(QStringLiteral("ann"), QString(400 * 1024, QLatin1Char('m')), 0, 1);
    platform::ScopedScriptedPrompter boxes;

    const QStringList errors = QuietSend();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral(" did not take it: it ended with status 1")),
             qPrintable(errors.first()));
    QCOMPARE(Row(id).Success, false);
    QCOMPARE(Row(id).Attempts, qint16(1));
    // The child (where it got to note itself) has ended without a word.
    for (const qint64 pid : programPids())
        QTRY_VERIFY2(!ProcessRuns(pid), qPrintable(QString::number(pid)));
    QCOMPARE(takes(), QList<QByteArray>());
    QVERIFY(boxes->messages().isEmpty());
}

void TestSendmail::relayHasTheTimeOfItsServersAnswer_data()
{
    QTest::addColumn<int>("minutes"); // how far the clock is moved on once the program has read all
    QTest::addColumn<bool>("answers"); // whether the program then ends
    QTest::newRow("ends after the hand-over's minute") << 2 << true;
    QTest::newRow("has not ended ten minutes after it read all") << 11 << false;
}

// A relay that has read the whole notice waits for its server's answer to
// it: it has the ten minutes SMTP gives that answer, not the hand-over's
// one minute. Stopped after them, it may have delivered the notice, which
// is then named so and not sent again.
void TestSendmail::relayHasTheTimeOfItsServersAnswer()
{
    QFETCH(int, minutes);
    QFETCH(bool, answers);
    MailSettings(0);
    const QString mailer = useProgram(QStringLiteral("d=\"$(dirname \"$0\")\"\ncat > \"$d/got.$$\"\ntouch \"$d/read\"\n"
                                                  "while [ ! -e \"$d/go\" ]; do sleep 0.01; done\nexit 0"));
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const qint32 id = Queue(QStringLiteral("ann"), QStringLiteral("m"), 0, 1);
    platform::ScopedScriptedPrompter boxes;
    vrn_mail::MailLimits limits;
    limits.stopMs = 200;
    const QDir folder = QFileInfo(mailer).dir();
    // Moved on a few readings after the program has read all, so that the
    // run has seen it read all by then.
    int seen = 0;
    SteppedClock clock;
    clock.AdvanceWhen(
        [&] {
            if (!QFileInfo::exists(folder.filePath(QStringLiteral("read"))) || ++seen < 10)
                return false;
            if (answers)
                (void)testsupport::WriteFile(folder.filePath(QStringLiteral("go")), QByteArray());
            return true;
        },
        minutes * qint64(60000));

    const QStringList errors = QuietSend(limits);
    QCOMPARE(takes().size(), 1);
    if (answers) {
        QCOMPARE(errors, QStringList());
        QCOMPARE(Row(id).Success, true);
        QCOMPARE(Row(id).Attempts, qint16(1));
    } else {
        QCOMPARE(errors, QStringList(QStringLiteral("The notice %1 to ann (\"Process due for approval\") may have been "
                                                    "delivered: the mail program %2 read the whole message but had not "
                                                    "finished 10 minutes after that, and was stopped; it is not sent "
                                                    "again by itself.")
                                         .arg(id)
                                         .arg(mailer)));
        QCOMPARE(Row(id).Success, false);
        QCOMPARE(Row(id).Attempts, qint16(4));
        for (const qint64 pid : programPids())
            QTRY_VERIFY2(!ProcessRuns(pid), qPrintable(QString::number(pid)));
        // Not sent again by a later run.
        QCOMPARE(QuietSend(limits), QStringList());
        QCOMPARE(takes().size(), 1);
    }
    QVERIFY(boxes->messages().isEmpty());
}

QTEST_GUILESS_MAIN(TestSendmail)
#include "tst_sendmail.moc"
