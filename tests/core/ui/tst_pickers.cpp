// The record pickers: the process search window with its remembered heading,
// the match list with its sort and double-click, and the user picker.
#include "core/helpers.h"
#include "core/state.h"
#include "core/ui/pickers.h"
#include "core/ui/placement.h"
#include "data/qualityprocedures.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_main;

namespace {

// Drives the process search and the user picker through their real modal windows and checks what
// the callers get back. GetProcedureID and GetUserName block until their window closes, so a test
// first queues an answer with testsupport::onModal, then makes the call, then compares. An answer
// whose click opens a further window has to queue that window's answer before clicking. Tests work
// on a TemplateCopy database and read message boxes back from a scripted prompter. The heading
// last used lives in the settings store, and the heading captions come from the shared Company
// record.
qint32 addProcess(const QString& title, const QString& column = QString(), const QString& text = QString())
{
    dba::QualityProceduresRecord p;
    p.Title = title;
    // The names are matched exactly, blanks included. "Title" has no branch here, so a caller that
    // wants text in the title must pass it as the first argument.
    if (column == QLatin1String("Scope"))
        p.Scope = text;
    else if (column == QLatin1String("Reason"))
        p.Reason = text;
    else if (column == QLatin1String("Method And Communication"))
        p.MethodAndCommunication = text;
    else if (column == QLatin1String("Label"))
        p.Label = text;
    return dba::InsertQualityProcedures(p, true);
}

QString storedHeading()
{
    return platform::GetSetting(platform::AppTitle(), QStringLiteral("Intelligence"), QStringLiteral("QPSearch"));
}

// The value is the combo index as text, which lets a test store an index the list does not have,
// such as "7".
void storeHeading(const QString& value)
{
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("Intelligence"), QStringLiteral("QPSearch"), value);
}

// Answers the search window once: ID box, heading, containing text, button.
void answerSearch(const QString& id, int heading, const QString& text, int button,
                  std::function<void(frmGetProc*)> before = {})
{
    // The lambda runs only after answerSearch has returned, inside the later blocking call, so it
    // copies its arguments instead of referring to them.
    testsupport::onModal<frmGetProc>([=](frmGetProc* w) {
        // Runs before the fields are overwritten, so the callback sees the window as it opened. It
        // is also the place to queue the answer for a window that the click below will bring up.
        if (before)
            before(w);
        w->Text1->setText(id);
        w->Combo1->setCurrentIndex(heading);
        w->Text2->setText(text);
        // Button 0 searches and button 1 cancels. The click comes last because it acts on whatever
        // the fields hold at that moment.
        w->Command1[button]->click();
    });
}

// A press and release, then the double-click, as a mouse delivers them.
void doubleClick(QWidget* w, QPoint at)
{
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    // sendEvent delivers at once, so when this returns the caller can already check whether the
    // double-click closed the window.
    QApplication::sendEvent(w, &dbl);
}

// Reads the rows in the order they are shown, which is how the tests see the effect of a sort.
QStringList column(QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

} // namespace

// Qt Test calls initTestCase once and init before each test and each data row. A slot ending in
// _data supplies the rows for the slot of the same name.
class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init()
    {
        // A reference into the shared Company record, so these captions are what the search window
        // reads for its heading list.
        dba::SystemSettingsRecord& s = Company.SysSettings;
        s.CustomTitle = QStringLiteral("Title");
        s.CustomScope = QStringLiteral("Scope");
        s.CustomJustification = QString(); // left empty: the entry stays, empty
        s.CustomMain = QStringLiteral("Main");
        s.CustomLabel = QStringLiteral("Label");
    }
    void typedIdWinsWithoutLookup_data();
    void typedIdWinsWithoutLookup();
    void headingRememberedEvenOnCancel();
    void containingInEachHeading_data();
    void containingInEachHeading();
    void severalMatchesShowTheSortableList();
    void noMatchSaysSoAndAsksAgain();
    void userPicker();
};

void TestPickers::typedIdWinsWithoutLookup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint32>("expected"); // -1: refused, and the search cancelled when it asks again
    QTest::addColumn<QString>("message");
    QTest::newRow("number") << "42" << 42 << "";
    QTest::newRow("blanks around") << " 17 " << 17 << "";
    // Digits of another script count as a number: these two are Arabic-Indic four and two, read as
    // 42.
    QTest::newRow("another script's digits") << "٤٢" << 42 << "";
    QTest::newRow("number then letters") << "12abc" << -1 << "Process ID is not a number";
    // Blanks are dropped only at the ends: " 17 " above gives 17, while "1 7" is refused.
    QTest::newRow("blanks inside") << "1 7" << -1 << "Process ID is not a number";
    // 12.5 is a number but not a whole one, so it gets the message with the range instead of "not
    // a number".
    QTest::newRow("a fraction") << "12.5" << -1 << "Process ID must be a whole number from 0 to 2147483647";
    QTest::newRow("no number") << "abc" << -1 << "Process ID is not a number";
}

// No process is added here, yet 42 comes back, so a typed ID is returned without needing a
// matching record. The containing text is filled in as well, to show that the ID takes precedence
// over it.
void TestPickers::typedIdWinsWithoutLookup()
{
    QFETCH(QString, typed);
    QFETCH(qint32, expected);
    QFETCH(QString, message);
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    answerSearch(typed, 0, QStringLiteral("ignored"), 0, [&](frmGetProc*) {
        // A refused ID makes the search window open again. Its answer, a cancel, must be queued
        // before the first click, and that cancel is what produces the expected -1.
        if (!message.isEmpty())
            answerSearch(QString(), 0, QString(), 1);
    });
    QCOMPARE(GetProcedureID(QStringLiteral("Select Quality Process")), expected);
    QCOMPARE(prompter->messages(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestPickers::headingRememberedEvenOnCancel()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    storeHeading(QStringLiteral("3"));
    QStringList shown;
    answerSearch(QString(), 2, QStringLiteral("x"), 1, [&](frmGetProc* w) {
        // Taken before answerSearch selects heading 2, so the index recorded is the 3 restored
        // from the store. Entry 2 is the one whose caption init leaves empty, and the count of 5
        // shows it is still listed.
        shown << QString::number(w->Combo1->currentIndex()) << QString::number(w->Combo1->count())
              << w->Combo1->itemText(2) << w->Command1[0]->text() << w->Command1[1]->text();
    });
    QCOMPARE(GetProcedureID(), -1);
    QCOMPARE(shown, (QStringList{"3", "5", "", "&Search", "&Cancel"}));
    // The window opened at 3, was moved to 2 and then cancelled; the store holds 2, so cancelling
    // saves the heading too.
    QCOMPARE(storedHeading(), QStringLiteral("2"));

    // A stored index outside the list selects nothing, and then every process
    // matches whatever the text; Esc cancels like the button.
    addProcess(QStringLiteral("Sales"));
    addProcess(QStringLiteral("Purchasing"));
    storeHeading(QStringLiteral("7"));
    int listed = 0;
    // answerSearch is not used here because it would select a heading, and this case needs the
    // combo left with nothing selected.
    testsupport::onModal<frmGetProc>([&](frmGetProc* w) {
        shown << QString::number(w->Combo1->currentIndex());
        // The list opens from within the Search click below, so its answer has to be waiting
        // before that click.
        testsupport::onModal<frmMatchList>([&](frmMatchList* m) {
            listed = m->ListView1->topLevelItemCount();
            QTest::keyClick(m, Qt::Key_Escape);
        });
        w->Text2->setText(QStringLiteral("no such text"));
        w->Command1[0]->click();
    });
    QCOMPARE(GetProcedureID(), -1);
    QCOMPARE(shown.last(), QStringLiteral("-1"));
    // Neither title contains "no such text", yet both are listed, because without a heading the
    // text filters nothing.
    QCOMPARE(listed, 2);
    QCOMPARE(storedHeading(), QStringLiteral("-1"));
}

void TestPickers::containingInEachHeading_data()
{
    QTest::addColumn<int>("heading");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    // The search text is lower case while the stored text has "O'Brien</b>", so a match needs case
    // to be ignored and the apostrophe and markup to be taken literally.
    QTest::newRow("title") << 0 << "Title" << "o'brien</b";
    QTest::newRow("scope") << 1 << "Scope" << "o'brien</b";
    QTest::newRow("reason") << 2 << "Reason" << "o'brien</b";
    QTest::newRow("method") << 3 << "Method And Communication" << "o'brien</b";
    QTest::newRow("label") << 4 << "Label" << "o'brien</b";
    // The % stands for any run of characters: in "The <b>O'Brien</b> review" it covers "rien</b> "
    // between "O'B" and "review".
    QTest::newRow("typed wildcard") << 0 << "Title" << "o'b%review";
}

void TestPickers::containingInEachHeading()
{
    QFETCH(int, heading);
    QFETCH(QString, column);
    QFETCH(QString, text);
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    // One of two records that must not match. The other, added last, has "OBrien" without the
    // apostrophe, so it would be found only if the quote were lost.
    addProcess(QStringLiteral("Purchasing"), QStringLiteral("Reason"), QStringLiteral("Buying"));
    // For the title heading the text has to be the title itself, since addProcess takes no "Title"
    // column; the other headings get a neutral title and the text in their own column.
    const qint32 wanted = column == QLatin1String("Title")
                              ? addProcess(QStringLiteral("The <b>O'Brien</b> review"))
                              : addProcess(QStringLiteral("Other"), column, QStringLiteral("The <b>O'Brien</b> review"));
    addProcess(QStringLiteral("Sales"), QStringLiteral("Label"), QStringLiteral("OBrien"));
    answerSearch(QString(), heading, text, 0);
    // Only one record matches, so its ID is returned directly. No answer for a match list is
    // queued.
    QCOMPARE(GetProcedureID(), wanted);
    QVERIFY(prompter->requests.empty());
    QCOMPARE(storedHeading(), QString::number(heading));
}

void TestPickers::severalMatchesShowTheSortableList()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    const qint32 a = addProcess(QStringLiteral("Beta audit"));
    const qint32 b = addProcess(QStringLiteral("alpha audit"));
    const qint32 c = addProcess(QStringLiteral("Gamma audit"));
    addProcess(QStringLiteral("Unrelated"));
    // IDs above 9 sort as text: make one of them two digits.
    db.exec(QStringLiteral("UPDATE [Quality Procedures] SET [ID] = 10 WHERE [ID] = %1").arg(c));
    QStringList seen;
    // Everything is recorded in seen and compared after the call returns, so a wrong value does
    // not leave the modal window open.
    testsupport::onModal<frmMatchList>([&](frmMatchList* w) {
        QTreeWidget* list = w->ListView1;
        // Before any header click the rows stand in the order they were added. The third key is
        // "x3" although that record's ID is now 10, so the key follows the row position, not the
        // ID.
        seen << w->Label2->text() << column(list, 1).join('|')
             << list->topLevelItem(2)->data(0, ListKeyRole).toString();
        QHeaderView* header = list->header();
        // Emits the header's signal directly in place of a mouse click. The first click sorts
        // ascending without regard to case: "alpha" comes before "Beta".
        header->sectionClicked(1);
        seen << column(list, 1).join('|');
        // A second click on the same column reverses the order.
        header->sectionClicked(1);
        seen << column(list, 1).join('|');
        // Changing to another column starts ascending again. IDs compare as text, so 1, 2 and 10
        // come out as 1, 10, 2.
        header->sectionClicked(0);
        seen << column(list, 0).join('|');
        // Brings the item positions up to date after the sort, so that the rectangle read next is
        // where the row really is.
        list->doItemsLayout();
        const QRect r = list->visualItemRect(list->topLevelItem(2));
        doubleClick(list->viewport(), r.center());
        if (w->isVisible()) { // the double-click did not end it: fail, not hang
            seen << QStringLiteral("still open");
            w->Command1[1]->click();
        }
    });
    answerSearch(QString(), 0, QStringLiteral("audit"), 0);
    const qint32 picked = GetProcedureID();
    QCOMPARE(seen, (QStringList{QStringLiteral("Select record..."),
                                QStringLiteral("Beta audit|alpha audit|Gamma audit"), QStringLiteral("x3"),
                                QStringLiteral("alpha audit|Beta audit|Gamma audit"),
                                QStringLiteral("Gamma audit|Beta audit|alpha audit"),
                                QStringLiteral("%1|10|%2").arg(a).arg(b)}));
    // The third row after the ID sort is b, which was added second. Getting b back shows that the
    // pick follows the row and not its original position.
    QCOMPARE(picked, b);

    // Cancel in the list: -1.
    answerSearch(QString(), 0, QStringLiteral("audit"), 0);
    testsupport::onModal<frmMatchList>([](frmMatchList* w) { w->Command1[1]->click(); });
    QCOMPARE(GetProcedureID(), -1);
}

void TestPickers::noMatchSaysSoAndAsksAgain()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    addProcess(QStringLiteral("Sales"));
    QStringList again;
    answerSearch(QString(), 0, QStringLiteral("nothing like it"), 0, [&](frmGetProc*) {
        // Queued from inside the first answer, because the search window comes back within the
        // same GetProcedureID call.
        testsupport::onModal<frmGetProc>([&](frmGetProc* w) {
            again << w->Text2->text() << QString::number(w->Combo1->currentIndex());
            w->Command1[1]->click();
        });
    });
    QCOMPARE(GetProcedureID(), -1);
    // The reopened window still has the text and heading of the failed search, so the user can
    // correct them.
    QCOMPARE(again, (QStringList{QStringLiteral("nothing like it"), QStringLiteral("0")}));
    QCOMPARE(prompter->messages(), QStringList{QStringLiteral("There are no processes currently in the system")});
    QCOMPARE(prompter->requests[0].icon, platform::Icon::Information);
}

void TestPickers::userPicker()
{
    testsupport::TemplateCopy db;
    platform::ScopedScriptedPrompter prompter;
    testsupport::AddLoginUsers();
    // Marker values: after the cancel both must be unchanged, which shows that GetUserName writes
    // its output arguments only when a user is chosen.
    qint32 id = -7;
    QString fullName = QStringLiteral("untouched");
    testsupport::onModal<frmMatchList>([](frmMatchList* w) { w->Command1[1]->click(); });
    QCOMPARE(GetUserName(id, fullName), QString());
    QCOMPARE(id, -7);
    QCOMPARE(fullName, QStringLiteral("untouched"));

    QStringList keys;
    testsupport::onModal<frmMatchList>([&](frmMatchList* w) {
        for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i)
            keys << w->ListView1->topLevelItem(i)->data(0, ListKeyRole).toString();
        // value(0) gives null when nothing is found, instead of reading past an empty list. The
        // login name is in column 0, the one findItems searches by default.
        QTreeWidgetItem* row = w->ListView1->findItems(QStringLiteral("O'Brien"), Qt::MatchExactly).value(0);
        QVERIFY(row);
        w->ListView1->setCurrentItem(row);
        w->Command1[0]->click();
    });
    QCOMPARE(GetUserName(id, fullName), QStringLiteral("O'Brien"));
    QCOMPARE(fullName, QStringLiteral("Pat O'Brien"));
    // The doubled apostrophe is SQL's way of writing a single one inside a quoted string.
    QCOMPARE(QString::number(id), db.scalar(QStringLiteral("SELECT [ID] FROM [User] WHERE [Name] = 'O''Brien'")));
    QCOMPARE(keys, (QStringList{"x1", "x2", "x3"}));
    QVERIFY(prompter->requests.empty());
}

// Supplies main and the application object. The generated .moc has to be included below, since the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
