// The mail feature plugged into the shell: the publish run's notices and the
// unattended run that waits for its SMTP conversation.
#include "../mailfixture.h"

#include "core/registry.h"
#include "mail/queue.h"
#include "mail/smtp.h"
#include "mail/ui/register.h"
#include "platform/prompter.h"

using namespace mailtest;

class TestRegister : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void unattendedRunWaitsForTheConversation();
};

void TestRegister::unattendedRunWaitsForTheConversation()
{
    testsupport::TemplateCopy db;
    SmtpSink sink;
    QVERIFY(sink.ready());
    MailSettings(vrn_mail::Smtp, sink.server());
    User(QStringLiteral("ann"), QStringLiteral("ann@example.com"));
    const qint32 id = Queue(QStringLiteral("ann"), QStringLiteral("<B>late</B>"), 4, 9);
    platform::ScopedScriptedPrompter boxes;

    vrn_main::Registry registry;
    // The publishing engine's run sends the queue and returns at once.
    registry.SetUnattendedPublish([] {
        vrn_main::CurrentNotifier()->SendEmail();
        return 0;
    });
    vrn_mail::Register(registry);
    QVERIFY(vrn_main::CurrentNotifier());
    QVERIFY(vrn_mail::CurrentSmtpClient());

    QCOMPARE(registry.UnattendedPublish()(), 0);
    QVERIFY(!vrn_mail::CurrentSmtpClient()->Busy());
    QCOMPARE(Row(id).Success, true);
    QCOMPARE(sink.messages(1).size(), 1);
    vrn_main::InstallNotifier(nullptr);
}

QTEST_MAIN(TestRegister)
#include "tst_register.moc"
