// No box waits on the user while the program holds the database for a write:
// a message met inside a write transaction is shown once it has ended,
// committed or rolled back, in the order met, and at that moment another
// program can write. A question met while the database is held is asked at
// once and told to the check the test programs fail on.
#include "data/dba.h"
#include "data/documents.h"
#include "data/transaction.h"
#include "platform/prompter.h"
#include "testsupport.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

struct Case {
    const char* name;
    std::function<void()> run;
    QStringList shown; // the boxes, in order: their text, a question's title
};

} // namespace

class TestHeldBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init() { db_ = std::make_unique<testsupport::TemplateCopy>(); }
    void cleanup() { db_.reset(); }
    void messagesWaitForTheTransactionsEnd();
    void aQuestionHeldIsToldToTheCheck();

private:
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

void TestHeldBoxes::messagesWaitForTheTransactionsEnd()
{
    const auto write = [](platform::Connection& c) {
        c.Execute(QStringLiteral("UPDATE [Quality Procedures] SET [Title] = 'Sales' WHERE [ID] = 1"));
    };
    dba::FlowChartRecord step;
    step.Text = QStringLiteral("File it");
    step.ID = dba::InsertFlowChart(step, true);
    QVERIFY(step.ID > 0);
    const Case cases[] = {
        {"committed",
         [&] {
             QCOMPARE(dba::WriteInOneTransaction([&](platform::Connection& c) {
                          platform::Message(QStringLiteral("one"));
                          write(c);
                          platform::Message(QStringLiteral("two"));
                      }),
                      QString());
         },
         {"one", "two"}},
        {"rolled back, then the failure",
         [&] {
             QVERIFY(!dba::SaveInOneTransaction(QStringLiteral("refused"),
                                                [&](platform::Connection& c, const dba::Written& written) {
                                                    write(c);
                                                    platform::Message(QStringLiteral("one"));
                                                    written(0);
                                                }));
         },
         {"one", "refused"}},
        {"a transaction of its own, nested",
         [&] {
             platform::Transaction outer(*dba::DBAConnection);
             {
                 platform::Transaction inner(*dba::DBAConnection);
                 platform::Message(QStringLiteral("inner"));
                 inner.Commit();
             }
             platform::Message(QStringLiteral("outer"));
             outer.Commit();
         },
         {"inner", "outer"}},
        {"a transaction of its own, rolled back",
         [&] {
             platform::Transaction tx(*dba::DBAConnection);
             write(*dba::DBAConnection);
             platform::Message(QStringLiteral("one"));
         },
         {"one"}},
        // The writes are undone to ask with the database free and run
        // again: what they told before the question is told once, after.
        {"a question between two runs",
         [&] {
             const dba::ShownRow shown = dba::KeepShown(dba::FlowChartTable(), step, {QStringLiteral("Text")});
             db_->exec(QStringLiteral("UPDATE [Flow Chart] SET [Text] = 'File it twice' WHERE [ID] = %1").arg(step.ID));
             dba::FlowChartRecord typed = step;
             typed.Text = QStringLiteral("File it at once");
             QCOMPARE(dba::WriteInOneTransaction([&](platform::Connection& c) {
                          platform::Message(QStringLiteral("before"));
                          dba::WriteChanged(c, dba::FlowChartTable(), step, typed);
                      }),
                      QString());
         },
         {"Changed by another user", "before"}},
        // Last: what follows would find the connection closed.
        {"the connection closed inside",
         [&] {
             platform::Transaction tx(*dba::DBAConnection);
             platform::Message(QStringLiteral("one"));
             dba::DBAConnection->Close();
             platform::Message(QStringLiteral("two"));
         },
         {"one", "two"}},
    };
    for (const Case& c : cases) {
        platform::ScopedScriptedPrompter boxes;
        QStringList shown;
        QStringList held;
        boxes->onRequest = [&](const platform::ScriptedPrompter::Request& r) {
            const QString box = r.buttons == platform::Buttons::OK ? r.text : r.title;
            shown << box;
            if (dba::DBAConnection->InTransaction() || !db_->writable())
                held << box;
        };
        c.run();
        QVERIFY2(!QTest::currentTestFailed(), c.name);
        QVERIFY2(shown == c.shown, qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + shown.join(u'|')));
        QVERIFY2(held.isEmpty(), qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": held at ") + held.join(u'|')));
    }
    QCOMPARE(db_->scalar(QStringLiteral("SELECT [Text] FROM [Flow Chart] WHERE [ID] = %1").arg(step.ID)),
             QStringLiteral("File it at once"));
}

void TestHeldBoxes::aQuestionHeldIsToldToTheCheck()
{
    QStringList checked;
    platform::SetHeldBoxCheck([&](const QString& text) { checked << text; });
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {platform::Answer::No};
    platform::Answer answer = platform::Answer::Yes;
    {
        platform::Transaction tx(*dba::DBAConnection);
        answer = platform::prompter().MsgBox(QStringLiteral("Go on?"), platform::Buttons::YesNo,
                                             platform::Icon::Question, QStringLiteral("Asked"));
        tx.Commit();
    }
    // Asked once the database is free: nothing to tell.
    platform::prompter().MsgBox(QStringLiteral("And now?"), platform::Buttons::YesNo, platform::Icon::Question,
                                QStringLiteral("Asked"));
    testsupport::FailBoxesWhileHeld();
    QCOMPARE(answer, platform::Answer::No);
    QCOMPARE(checked, QStringList{QStringLiteral("Go on?")});
    QCOMPARE(boxes->messages(), (QStringList{QStringLiteral("Go on?"), QStringLiteral("And now?")}));
}

QTEST_GUILESS_MAIN(TestHeldBoxes)
#include "tst_heldboxes.moc"
