// The question of whose value to keep speaks the window's words: the field
// as the window labels it, a date as its box shows it, a linked record by
// its name. Another program (a second connection) changes the action while
// its window is open, and the user changes the same field.
#include "../../publish/publishfixture.h"
#include "core/helpers.h"
#include "data/dba.h"
#include "meetings/ui/actions.h"
#include "meetings/ui/windows.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "ui/modal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace vrn_meetings;

namespace {
QString boxDate(int day)
{
    return vrn_main::BoxDateText(QDateTime(QDate(2026, 12, day), QTime(0, 0)));
}
} // namespace

class TestQuestionWords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    void init();
    void cleanup();
    void actionQuestionInTheWindowsWords_data();
    void actionQuestionInTheWindowsWords();

private:
    std::unique_ptr<publishtest::Site> site_;
};

void TestQuestionWords::init()
{
    site_ = std::make_unique<publishtest::Site>();
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    site_->db().exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES "
                                    "(70, 'Call', 'ACT'), (71, 'Visit', 'ACT'), (72, 'Inspect', 'ACT')"));
    site_->db().exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Completion Date], [Person Actioned], "
                                    "[Action Details], [ActionType]) VALUES (8, '2026-12-20 00:00:00', 'ADMIN', "
                                    "'Call supplier', 70)"));
}

void TestQuestionWords::cleanup()
{
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    site_.reset();
}

void TestQuestionWords::actionQuestionInTheWindowsWords_data()
{
    QTest::addColumn<QString>("theirs"); // the other program's change, an SQL assignment
    QTest::addColumn<QString>("field");  // the user's change: "due" or "type"
    QTest::addColumn<QString>("asked");  // what the question says of the field and the values

    QTest::newRow("a date") << QStringLiteral("[Completion Date] = '2026-12-24 00:00:00'") << QStringLiteral("due")
                            << QStringLiteral("changed its \"Due Date\", which you changed too.\n\nTheir value: "
                                              "\"%1\"\nYour value: \"%2\"")
                                   .arg(boxDate(24), boxDate(25));
    QTest::newRow("a linked record") << QStringLiteral("[ActionType] = 71") << QStringLiteral("type")
                                     << QStringLiteral("changed its \"Action Type\", which you changed too.\n\nTheir "
                                                       "value: \"Visit\"\nYour value: \"Inspect\"");
}

void TestQuestionWords::actionQuestionInTheWindowsWords()
{
    QFETCH(QString, theirs);
    QFETCH(QString, field);
    QFETCH(QString, asked);
    platform::ScopedScriptedPrompter prompter;
    prompter->answers.push_back(platform::Answer::Yes);
    testsupport::onModal<frmAction>([&](frmAction* w) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(site_->db().path());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("UPDATE [Actions] SET %1 WHERE [ID] = 8").arg(theirs)),
                 qPrintable(q.lastError().text()));
        db.close();
        if (field == QLatin1String("due"))
            w->Text3->setText(boxDate(25));
        else
            w->Combo1->setCurrentIndex(w->Combo1->findData(72));
        w->Command1[0]->click();
    });
    EditAction(8, false);
    const QStringList told = prompter->messages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().contains(asked), qPrintable(told.front()));
}

QTEST_MAIN(TestQuestionWords)
#include "tst_questionwords.moc"
