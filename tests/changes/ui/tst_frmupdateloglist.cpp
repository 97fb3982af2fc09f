// The amendment-log window and its record dialog.
#include "app/runstate.h"
#include "changes/ui/frmUpdateLog.h"
#include "changes/ui/frmUpdateLogList.h"
#include "changes/ui/register.h"
#include "changes/updatelog.h"
#include "core/registry.h"
#include "core/state.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "testsupport.h"
#include "ui/modal.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_changes;
using platform::Answer;

// Drives the amendment-log window and its modal record dialog against a database copy that each
// test gets for itself. init() seeds four rows and opens the window through its registered menu
// command, and the tests then reach it through w_. They click its buttons, fill the dialog from
// handlers registered beforehand, answer questions through a scripted prompter, and compare the
// list columns with what SQL reads back. cleanup() closes the window before the database copy
// goes.
class TestFrmUpdateLogList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void itemTexts_data();
    void itemTexts();
    void listsNewestFirstAndFilters();
    void manualEntryAddedAndEdited_data();
    void manualEntryAddedAndEdited();
    void editKeepsDateAndReference();
    void deleteAnsweredNoRefillsOldestFirst();
    void screenshot();

private:
    QStringList column(int c) const;
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
    std::unique_ptr<testsupport::TemplateCopy> db_;
    // Not owned here: init() takes it from frmUpdateLogList::instance() for each test, and it must
    // not be used once cleanup() has closed the window.
    frmUpdateLogList* w_ = nullptr;
};

void TestFrmUpdateLogList::init()
{
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    // Dates rise with the IDs, so newest first reads 4, 3, 2, 1. Row 2 holds a line break for the
    // details column, and row 4 has no item number, so its reference shows as n/a.
    db_->exec(QStringLiteral(
        "INSERT INTO [Updates] ([ID], [UserID], [Type], [QP ID], [Details], [Revision], [Date]) VALUES "
        "(1, 'ANN', 'P', 7, 'Scope widened', 2, '2026-01-01 09:00:00'), "
        "(2, 'BEA', 'D', 4, 'First line\r\nSecond line', 3, '2026-02-01 09:00:00'), "
        "(3, 'ANN', 'R', 1, 'Form changed', 1, '2026-03-01 09:00:00'), "
        "(4, 'ANN', 'X', 0, 'By hand', 0, '2026-04-01 09:00:00')"));
    vrn_main::Features().Clear();
    Register(vrn_main::Features());
    // Command() returns a callable and the trailing parentheses run it, so Register() has to come
    // first. The window is thus opened by the same route the menu uses.
    vrn_main::Features().Command(QStringLiteral("mnu_amendment"))();
    w_ = frmUpdateLogList::instance();
    QVERIFY(w_);
}

void TestFrmUpdateLogList::cleanup()
{
    if (frmUpdateLogList* w = frmUpdateLogList::instance())
        w->close();
    // A deletion posted by close() would otherwise wait for a later pass of the event loop.
    // Sending it now finishes it while db_ still exists, and before the next init() asks for the
    // instance.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vrn_main::Features().Clear();
    db_.reset();
}

// Reads one column in display order. Column 2 is the item reference, 4 the details and 5 the row's
// ID, so column(5) is how the tests check order and filtering.
QStringList TestFrmUpdateLogList::column(int c) const
{
    QStringList texts;
    for (int i = 0; i < w_->ListView1->topLevelItemCount(); ++i)
        texts << w_->ListView1->topLevelItem(i)->text(c);
    return texts;
}

void TestFrmUpdateLogList::itemTexts_data()
{
    QTest::addColumn<int>("qpId");
    QTest::addColumn<QString>("ref");
    QTest::newRow("no item") << 0 << "n/a";
    QTest::newRow("negative") << -1 << "n/a";
    // The smallest number that counts as an item; 0 and below give n/a.
    QTest::newRow("item 1 is an item") << 1 << "1";
    QTest::newRow("item 12") << 12 << "12";
}

void TestFrmUpdateLogList::itemTexts()
{
    QFETCH(int, qpId);
    QFETCH(QString, ref);
    dba::UpdatesRecord row;
    row.ID = 5;
    row.Type = QStringLiteral("P");
    row.QPID = qpId;
    row.Revision = 2;
    row.Details = QStringLiteral("a\r\nb\nc");
    row.UserID = QStringLiteral("ANN");
    const QStringList texts = UpdateLogItemTexts(row);
    // mid(1) leaves the first column out of the comparison. The details show that "\r\n" counts as
    // one break, not two: "a\r\nb\nc" becomes "a, b, c".
    QCOMPARE(texts.mid(1), (QStringList{"P", ref, "2", "a, b, c", "5", "ANN"}));
}

void TestFrmUpdateLogList::listsNewestFirstAndFilters()
{
    QCOMPARE(w_->windowTitle(), QStringLiteral("Update Log Maintenance"));
    QCOMPARE(column(5), (QStringList{"4", "3", "2", "1"}));
    QCOMPARE(column(2), (QStringList{"n/a", "1", "4", "7"}));
    QCOMPARE(column(4).at(2), QStringLiteral("First line, Second line"));
    // Option1[1] leaves only the P row and Option1[2] only the D row. Option1[0] brings back all
    // four, the R and X rows included.
    w_->Option1[1]->click();
    QCOMPARE(column(5), QStringList{"1"});
    w_->Option1[2]->click();
    QCOMPARE(column(5), QStringList{"2"});
    w_->Option1[0]->click();
    QCOMPARE(column(5).size(), 4);
    // Opening it again brings the same window forward.
    vrn_main::Features().Command(QStringLiteral("mnu_amendment"))();
    QCOMPARE(frmUpdateLogList::instance(), w_);
}

void TestFrmUpdateLogList::manualEntryAddedAndEdited_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("rows");
    QTest::newRow("exit keeps it") << "exit" << 5;
    QTest::newRow("cancel yes removes it") << "cancel yes" << 4;
}

void TestFrmUpdateLogList::manualEntryAddedAndEdited()
{
    QFETCH(QString, ending);
    QFETCH(int, rows);
    platform::ScopedScriptedPrompter boxes;
    bool shown = false;
    // Must be registered before the click that opens the dialog, because that click returns only
    // after the dialog has closed.
    testsupport::onModal<frmUpdateLog>([&](frmUpdateLog* d) {
        // Proves that the handler ran. In the cancel case the expected count of 4 equals the
        // seeded count, so the row checks alone would also pass if no dialog had opened.
        shown = true;
        QCOMPARE(d->Label2->text(), QStringLiteral("X"));
        // CancelDels is text, not a bool. "True" goes with a new entry, where Cancel asks and then
        // removes the row; an existing row has "False", and Cancel neither asks nor deletes.
        QCOMPARE(d->CancelDels, QStringLiteral("True"));
        d->Text1_2->setText(QStringLiteral("5"));
        d->Text2->setPlainText(QStringLiteral("Reviewed by hand"));
        if (ending == QLatin1String("exit")) {
            d->Text1_2->setText(QStringLiteral("five"));
            d->Command1[1]->click(); // refused: not a whole number
            QVERIFY(d->isVisible());
            d->Text1_2->setText(QStringLiteral("5"));
            d->Command1[1]->click();
        } else {
            // The answer is queued before the click because the question is asked during it. No
            // leaves the dialog open with the entry intact; Yes closes it and the row goes.
            boxes->answers.push_back(Answer::No);
            d->Command1[0]->click();
            QVERIFY(d->isVisible());
            boxes->answers.push_back(Answer::Yes);
            d->Command1[0]->click();
        }
    });
    w_->Command1[0]->click();
    QVERIFY(shown);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")).toInt(), rows);
    QCOMPARE(w_->ListView1->topLevelItemCount(), rows);
    // After a button the list shows the oldest first.
    QCOMPARE(column(5).first(), QStringLiteral("1"));
    if (rows == 5) {
        // The new row is found by ID above 4, the highest seeded one, so the test does not depend
        // on the exact number it was given.
        QCOMPARE(scalar(QStringLiteral("SELECT [Type] || '|' || [QP ID] || '|' || [Revision] || '|' || [Details] "
                                       "FROM [Updates] WHERE [ID] > 4")),
                 QStringLiteral("X|0|5|Reviewed by hand"));
        QCOMPARE(column(2).last(), QStringLiteral("n/a"));
    }

    // The entry edited afterwards.
    if (rows == 5) {
        // The list is now oldest first, so index 4 is the fifth and last line, the entry just
        // added.
        w_->ListView1->setCurrentItem(w_->ListView1->topLevelItem(4));
        testsupport::onModal<frmUpdateLog>([](frmUpdateLog* d) {
            QCOMPARE(d->CancelDels, QStringLiteral("False"));
            QCOMPARE(d->Text1_2->text(), QStringLiteral("5"));
            d->Text2->setPlainText(QStringLiteral("Reviewed again"));
            d->Command1[1]->click();
        });
        w_->Command1[1]->click();
        QCOMPARE(scalar(QStringLiteral("SELECT [Details] FROM [Updates] WHERE [ID] > 4")),
                 QStringLiteral("Reviewed again"));
    }
}

void TestFrmUpdateLogList::editKeepsDateAndReference()
{
    // The window opens newest first, which puts ID 1 at index 3.
    w_->ListView1->setCurrentItem(w_->ListView1->topLevelItem(3)); // ID 1
    platform::ScopedScriptedPrompter boxes;
    testsupport::onModal<frmUpdateLog>([](frmUpdateLog* d) {
        QCOMPARE(d->Label2->text(), QStringLiteral("Quality Procedure"));
        // All three boxes are changed, but only the revision is stored, going from 2 to 9. The
        // date and the item number 7 stay as seeded.
        d->Text1_0->setText(QStringLiteral("01/01/2000 00:00"));
        d->Text1_1->setText(QStringLiteral("99"));
        d->Text1_2->setText(QStringLiteral("9"));
        d->Command1[1]->click();
    });
    w_->Command1[1]->click();
    QCOMPARE(scalar(QStringLiteral("SELECT [Date] || '|' || [QP ID] || '|' || [Revision] FROM [Updates] WHERE [ID] = 1")),
             QStringLiteral("2026-01-01 09:00:00|7|9"));
    // Cancel on an existing row asks nothing and deletes nothing.
    testsupport::onModal<frmUpdateLog>([](frmUpdateLog* d) { d->Command1[0]->click(); });
    w_->Command1[1]->click();
    QVERIFY(boxes->requests.empty());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Updates]")), QStringLiteral("4"));
}

void TestFrmUpdateLogList::deleteAnsweredNoRefillsOldestFirst()
{
    platform::ScopedScriptedPrompter boxes;
    boxes->answers.push_back(Answer::No);
    w_->Command1[2]->click();
    QCOMPARE(boxes->requests.back().title, QStringLiteral("Delete Update Log Item"));
    // Even a refused delete fills the list again, which turns the opening order 4, 3, 2, 1 into 1,
    // 2, 3, 4. Index 0 is therefore ID 1 in the next step.
    QCOMPARE(column(5), (QStringList{"1", "2", "3", "4"}));
    w_->ListView1->setCurrentItem(w_->ListView1->topLevelItem(0));
    // No answer is queued for this question; with its queue empty the prompter lets the delete
    // through.
    w_->Command1[2]->click(); // Yes
    QCOMPARE(column(5), (QStringList{"2", "3", "4"}));
}

// Without VORN_SHOTS this only checks that the window can be rendered; with it, the picture is
// saved in that folder.
void TestFrmUpdateLogList::screenshot()
{
    const QString folder = qEnvironmentVariable("VORN_SHOTS");
    const QPixmap shot = w_->grab();
    QVERIFY(!shot.isNull());
    if (!folder.isEmpty())
        shot.save(folder + QStringLiteral("/frmUpdateLogList.png"));
}

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file rather
// than in a header.
QTEST_MAIN(TestFrmUpdateLogList)
#include "tst_frmupdateloglist.moc"
