// The SQL report list and editor, driven as a user drives them.
#include "app/runstate.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "publish/ui/frmSQL.h"
#include "publish/ui/register.h"
#include "publish/writer.h"
#include "testsupport.h"
#include "../publishfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using namespace publish;

// Drives the report list and its editor through their real widgets and checks the outcome in the
// database, the message boxes and the windows. Each test gets a new site, signed-in user and main
// window from init, reaches the list through the registered menu command, and queues its answers
// in a scripted prompter before the click that asks. The open list and editor are found through
// their static instance() functions. A closed window waits for deferred deletion, so the tests
// flush those events before they check that an instance is gone. cleanup undoes the shared state,
// windows first and the database last.
class TestFrmSQL : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, ahead of the first init, so no site or window is made before the
    // environment is isolated.
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
    }
    // Qt Test runs init and cleanup around each test, and around each row of a test that has data,
    // so rows do not share a database or windows.
    void init();
    void cleanup();
    void addEditSaveRunDelete();
    void emptyListDisablesItsButtons();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the latter once
    // for each row.
    void cancelOfAnAddedReport_data();
    void cancelOfAnAddedReport();
    void cancelOfAnAddedReportTheDatabaseRefuses();
    void reportPathCheck_data();
    void reportPathCheck();
    void pickPathWithSaveDialog();
    void positionsAreKept();
    void fieldsLeftAsShownKeepAnotherUsersValues();

private:
    // Valid only between init and cleanup, while site_ exists.
    QString out() const { return site_->out(); }
    frmSQL* openList();
    std::unique_ptr<publishtest::Site> site_;
    std::unique_ptr<QMainWindow> main_;
    // The addresses handed to the browser hook, in order. They are recorded here instead of being
    // opened.
    QStringList shown_;
};

void TestFrmSQL::init()
{
    site_ = std::make_unique<publishtest::Site>();
    // The one row that the report in addEditSaveRunDelete selects; its title must turn up in the
    // page that Run writes.
    site_->db().exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title]) VALUES (1, 'Purchasing')"));
    // ANN is the value expected later in [UserID] of a report added through the list.
    vrn_main::SignIn(QStringLiteral("ANN"), QStringLiteral("Ann Smith"));
    shown_.clear();
    // The hook captures this object, so cleanup replaces it with an empty one.
    vrn_main::InstallBrowser([this](const QString& address) { shown_ << address; });
    // The main window's document area, as the shell has it.
    main_ = std::make_unique<QMainWindow>();
    main_->setObjectName(QStringLiteral("frmMain"));
    main_->setCentralWidget(new QMdiArea);
    main_->resize(1000, 800);
    main_->show();
    // The feature registry is shared by the whole program. It is emptied before registering so
    // that openList finds the command from this registration.
    vrn_main::Features().Clear();
    publish::Register(vrn_main::Features());
}

void TestFrmSQL::cleanup()
{
    // Both windows may still be open when a check fails halfway, since a failed QVERIFY or
    // QCOMPARE returns from the test at once. The instances are therefore tested before they are
    // unloaded.
    if (frmSQLQuery::instance())
        frmSQLQuery::instance()->Unload();
    if (frmSQL::instance())
        frmSQL::instance()->Unload();
    // Windows waiting for deletion go now, while the main window and the database still exist.
    // Left pending, they would also outlive this test and could be met by the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main_.reset();
    vrn_main::InstallBrowser({});
    vrn_main::Features().Clear();
    // Last, because the windows closed above work on this site's database.
    site_.reset();
}

// Runs the registered command as the menu would and returns the list it opened, or null when no
// such command is registered. Callers check the result before using the list's widgets.
frmSQL* TestFrmSQL::openList()
{
    // Tools > Queries.
    const auto command = vrn_main::Features().Command(QStringLiteral("mnuQueries"));
    if (!command)
        return nullptr;
    command();
    return frmSQL::instance();
}

// Takes one report through its whole life, each step building on the one before. No answer is
// queued until the delete, and the message list is compared with an empty one along the way, so an
// unexpected question in any earlier step fails the test.
void TestFrmSQL::addEditSaveRunDelete()
{
    platform::ScopedScriptedPrompter boxes;
    frmSQL* list = openList();
    QVERIFY(list);
    QVERIFY(qobject_cast<QMdiSubWindow*>(list->parentWidget()));
    QCOMPARE(list->windowTitle(), QStringLiteral("Create Report"));

    // Add: the row exists at once and the editor opens on it.
    QTest::mouseClick(list->Command3[0], Qt::LeftButton);
    frmSQLQuery* editor = frmSQLQuery::instance();
    QVERIFY(editor);
    // toInt gives 0 for text that is not a number, so the next check refuses both an empty box and
    // a row without a proper number.
    const qint32 id = editor->Text2->text().toInt();
    QVERIFY(id > 0);
    // The editor carries this mark for a report that was just added; an existing report opened for
    // editing shows False below. cancelOfAnAddedReport covers how Cancel differs between the two.
    QCOMPARE(editor->CancelDels->text(), QStringLiteral("True"));
    QCOMPARE(editor->Text3->text(), out() + QStringLiteral("/SQLReports/SQL_Report%1.html").arg(id));
    QCOMPARE(list->ListView1->topLevelItemCount(), 1);
    // Read before O.K. is clicked: the row is already in the database and belongs to the signed-in
    // user.
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT [UserID] FROM [SQLReports] WHERE [ID] = %1").arg(id)),
             QStringLiteral("ANN"));

    editor->Text4->setPlainText(QStringLiteral("Bob's processes"));
    // The apostrophe in the description and the doubled quotes in the statement must come back
    // exactly as typed. Text placed in an SQL command without quoting would break the save or
    // change what is stored.
    editor->Text1->setPlainText(QStringLiteral("SELECT [ID], [Title] FROM [Quality Procedures] WHERE [Title] <> 'x''y'"));
    editor->Option1[0]->setChecked(true);
    editor->Check1->setChecked(true);
    // The suggested path already exists but names the report: no question.
    QDir().mkpath(out() + QStringLiteral("/SQLReports"));
    QVERIFY(testsupport::WriteFile(editor->Text3->text(), "old"));
    QTest::mouseClick(editor->Command1[0], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmSQLQuery::instance());
    QCOMPARE(boxes->messages(), QStringList());
    // A save asks for the quality menu to be published again; cancelOfAnAddedReport checks that a
    // cancel does not.
    QVERIFY(RepublishFlags.RepublishQualityMenu);

    dba::SQLReportsRecord saved;
    saved.ID = id;
    QVERIFY(dba::GetSQLReports(saved));
    QCOMPARE(saved.Description, QStringLiteral("Bob's processes"));
    QCOMPARE(saved.SQL, QStringLiteral("SELECT [ID], [Title] FROM [Quality Procedures] WHERE [Title] <> 'x''y'"));
    // The first option button stands for FieldVert true; choosing the second one further down
    // stores false.
    QVERIFY(saved.FieldVert);
    QVERIFY(saved.Publish);
    // Nothing in this test touched the setting, so it must stay off and not follow the two that
    // were switched on.
    QVERIFY(!saved.ShowTable);
    // The list has been refreshed by the save and its current row is the saved report, which the
    // double-click below relies on.
    QCOMPARE(list->ListView1->currentItem()->text(0), QString::number(id));
    QCOMPARE(list->ListView1->currentItem()->text(1), QStringLiteral("Bob's processes"));

    // Edit by double-click, then Run.
    emit list->ListView1->itemDoubleClicked(list->ListView1->currentItem(), 0);
    editor = frmSQLQuery::instance();
    QVERIFY(editor);
    QCOMPARE(editor->CancelDels->text(), QStringLiteral("False"));
    QVERIFY(editor->Option1[0]->isChecked());
    QVERIFY(editor->Check1->isChecked());
    editor->Text4->setPlainText(QStringLiteral("Processes"));
    editor->Option1[1]->setChecked(true);
    QTest::mouseClick(editor->Command1[0], Qt::LeftButton);
    // saved still holds the ID from the first read, which is what the lookup goes by; the other
    // fields are read afresh.
    QVERIFY(dba::GetSQLReports(saved));
    QCOMPARE(saved.Description, QStringLiteral("Processes"));
    QVERIFY(!saved.FieldVert);
    // Opened again before the closed editor is gone: a whole new editor shows.
    EditSQLReport(id, false);
    QVERIFY(frmSQLQuery::instance() && frmSQLQuery::instance()->isVisible());
    QCOMPARE(frmSQLQuery::instance()->Text4->toPlainText(), QStringLiteral("Processes"));
    frmSQLQuery::instance()->Unload();

    QTest::mouseClick(list->Command2, Qt::LeftButton);
    QCOMPARE(boxes->messages(), QStringList());
    // Run writes to a path built from the report's number, such as sqlreports/sql_1.html for
    // report 1, and not to the path stored with the report.
    const QString page = out() + QStringLiteral("/sqlreports/sql_%1.html").arg(id);
    QCOMPARE(shown_, QStringList{page});
    // The stored statement leaves out only the title x'y, so the Purchasing row from init appears
    // as a table cell.
    QVERIFY(publishtest::readText(page).contains(QStringLiteral("<TD>Purchasing</TD>")));

    // Delete, asked first.
    boxes->answers = {platform::Answer::Yes};
    QTest::mouseClick(list->Command3[2], Qt::LeftButton);
    // The list holds every message since the start of the test, so this also shows that Run asked
    // nothing.
    QCOMPARE(boxes->messages(), QStringList{QStringLiteral("Are you sure you want to delete record %1?").arg(id)});
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM [SQLReports]")), QStringLiteral("0"));
    QCOMPARE(list->ListView1->topLevelItemCount(), 0);
    // With its only report deleted, the list is back in the state that emptyListDisablesItsButtons
    // describes.
    QVERIFY(!list->Command3[2]->isEnabled());
}

void TestFrmSQL::emptyListDisablesItsButtons()
{
    platform::ScopedScriptedPrompter boxes;
    frmSQL* list = openList();
    QVERIFY(list);
    QCOMPARE(list->ListView1->topLevelItemCount(), 0);
    // Add needs no selected report, so it alone of these four buttons stays enabled.
    QVERIFY(list->Command3[0]->isEnabled());
    QVERIFY(!list->Command3[1]->isEnabled());
    QVERIFY(!list->Command3[2]->isEnabled());
    QVERIFY(!list->Command2->isEnabled());
    // A double-click on the empty list asks for report 0.
    emit list->ListView1->itemDoubleClicked(nullptr, 0);
    QCOMPARE(boxes->messages(), QStringList{"The SQL statement: 0, could not be found in the database"});
    QVERIFY(!frmSQLQuery::instance());
}

void TestFrmSQL::cancelOfAnAddedReport_data()
{
    QTest::addColumn<bool>("added");
    QTest::addColumn<QList<platform::Answer>>("answers");
    // The expected number of reports afterwards, kept as text because it is compared with the text
    // that scalar returns.
    QTest::addColumn<QString>("left");
    QTest::newRow("added, Yes deletes it") << true << QList<platform::Answer>{platform::Answer::Yes} << "0";
    QTest::newRow("added, No keeps it") << true << QList<platform::Answer>{platform::Answer::No} << "1";
    QTest::newRow("edited: no question") << false << QList<platform::Answer>{} << "1";
}

// The editor closes in all three cases and the typed text is never stored; only the row count
// differs. For "added, No keeps it" the question appears, No is answered, and the one row made by
// Add remains, so left is 1.
void TestFrmSQL::cancelOfAnAddedReport()
{
    QFETCH(bool, added);
    QFETCH(QList<platform::Answer>, answers);
    QFETCH(QString, left);
    platform::ScopedScriptedPrompter boxes;
    frmSQL* list = openList();
    QVERIFY(list);
    if (added) {
        QTest::mouseClick(list->Command3[0], Qt::LeftButton);
    } else {
        site_->db().exec(QStringLiteral("INSERT INTO [SQLReports] ([Description], [SQL]) VALUES ('A', 'SELECT 1')"));
        // The row was inserted behind the list's back, so the list must be filled again before
        // Edit has a report to open.
        FillSQLListView();
        QTest::mouseClick(list->Command3[1], Qt::LeftButton);
    }
    QVERIFY(frmSQLQuery::instance());
    // A text found nowhere else, so that the count at the end shows whether any of the typing
    // reached the database.
    frmSQLQuery::instance()->Text4->setPlainText(QStringLiteral("changed"));
    boxes->answers.assign(answers.begin(), answers.end());
    QTest::mouseClick(frmSQLQuery::instance()->Command1[1], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmSQLQuery::instance());
    QCOMPARE(boxes->messages(), added ? QStringList{"Are you sure you want to cancel?"} : QStringList());
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM [SQLReports]")), left);
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM [SQLReports] WHERE [Description] = 'changed'")),
             QStringLiteral("0"));
    QVERIFY(!RepublishFlags.RepublishQualityMenu);
}

// The report's delete refused: the report stays, and so does its editor with
// what was typed; the message says so, not that the report was not found.
void TestFrmSQL::cancelOfAnAddedReportTheDatabaseRefuses()
{
    platform::ScopedScriptedPrompter boxes;
    frmSQL* list = openList();
    QVERIFY(list);
    QTest::mouseClick(list->Command3[0], Qt::LeftButton);
    // QPointer turns null if the editor is deleted, so the comparison after the flush proves that
    // the same editor is still alive, not merely that some editor is open.
    QPointer<frmSQLQuery> editor = frmSQLQuery::instance();
    QVERIFY(editor);
    editor->Text4->setPlainText(QStringLiteral("changed"));
    // RAISE(ABORT) makes each DELETE on the table fail with the given text, while inserts and
    // updates still work. That text must reach the user in the message checked below.
    site_->db().exec(QStringLiteral("CREATE TRIGGER keep_reports BEFORE DELETE ON [SQLReports] "
                                    "BEGIN SELECT RAISE(ABORT, 'reports kept'); END"));
    boxes->answers = {platform::Answer::Yes};
    QTest::mouseClick(editor->Command1[1], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frmSQLQuery::instance(), editor.data());
    QCOMPARE(editor->Text4->toPlainText(), QStringLiteral("changed"));
    // The first message is the question whether to cancel, the second the report of the failure.
    QCOMPARE(boxes->messages().size(), 2);
    QVERIFY2(boxes->messages().back().startsWith(QStringLiteral("The new report could not be removed, so it is still "
                                                                "in the database. reports kept")),
             qPrintable(boxes->messages().back()));
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM [SQLReports]")), QStringLiteral("1"));
    QCOMPARE(list->ListView1->topLevelItemCount(), 1);

    // With the obstacle gone, the same editor must be able to cancel properly: the failed attempt
    // may not have used up its knowledge that the report was newly added.
    site_->db().exec(QStringLiteral("DROP TRIGGER keep_reports"));
    boxes->clear();
    boxes->answers = {platform::Answer::Yes};
    QTest::mouseClick(editor->Command1[1], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmSQLQuery::instance());
    QCOMPARE(boxes->messages(), QStringList{"Are you sure you want to cancel?"});
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT COUNT(*) FROM [SQLReports]")), QStringLiteral("0"));
    QCOMPARE(list->ListView1->topLevelItemCount(), 0);
}

void TestFrmSQL::reportPathCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QList<platform::Answer>>("answers");
    // The complete list of messages expected; an empty one means that O.K. asks and reports
    // nothing.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("saved");
    const QString invalid = QStringLiteral("The pathname is invalid, please ensure it ends with \".html\"");
    const QString overwrite = QStringLiteral("Do you wish to overwite the existing file?");
    // The ending is accepted whatever its case.
    QTest::newRow("upper-case ending") << "Report.HTML" << false << QList<platform::Answer>{} << QStringList{} << true;
    // Having .html somewhere in the name is not enough, it must come last. The path is refused
    // with a message and no question, so no answer is queued.
    QTest::newRow("ending .bak") << "report.html.bak" << false << QList<platform::Answer>{} << QStringList{invalid}
                                 << false;
    // The file exists and its name is not the report's own, so O.K. asks, unlike in
    // addEditSaveRunDelete where the suggested path existed too. No leaves the report unsaved.
    QTest::newRow("existing, No") << "other.html" << true << QList<platform::Answer>{platform::Answer::No}
                                  << QStringList{overwrite} << false;
    QTest::newRow("existing, Yes") << "other.html" << true << QList<platform::Answer>{platform::Answer::Yes}
                                   << QStringList{overwrite} << true;
}

void TestFrmSQL::reportPathCheck()
{
    QFETCH(QString, path);
    QFETCH(bool, existing);
    QFETCH(QList<platform::Answer>, answers);
    QFETCH(QStringList, messages);
    QFETCH(bool, saved);
    platform::ScopedScriptedPrompter boxes;
    // Inserted without a path, so the last check can tell a refused save, which leaves the path
    // empty, from a completed one.
    site_->db().exec(QStringLiteral("INSERT INTO [SQLReports] ([ID], [Description], [SQL]) VALUES (734521, 'A', 'SELECT 1')"));
    frmSQL* list = openList();
    QVERIFY(list);
    EditSQLReport(734521, false);
    frmSQLQuery* editor = frmSQLQuery::instance();
    QVERIFY(editor);
    const QString full = site_->folder() + QLatin1Char('/') + path;
    // Only the rows that expect the overwrite question get a file on disk.
    if (existing)
        QVERIFY(testsupport::WriteFile(full, "x"));
    editor->Text3->setText(full);
    boxes->answers.assign(answers.begin(), answers.end());
    QTest::mouseClick(editor->Command1[0], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(boxes->messages(), messages);
    // A successful save closes the editor; a refused one leaves it open for the user to correct
    // the path.
    QCOMPARE(bool(frmSQLQuery::instance()), !saved);
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT [Path] FROM [SQLReports] WHERE [ID] = 734521")),
             saved ? full : QString(""));
}

void TestFrmSQL::pickPathWithSaveDialog()
{
    platform::ScopedScriptedPrompter boxes;
    site_->db().exec(QStringLiteral("INSERT INTO [SQLReports] ([ID], [Path]) VALUES (3, '/keep.html')"));
    openList();
    EditSQLReport(3, false);
    frmSQLQuery* editor = frmSQLQuery::instance();
    QVERIFY(editor);
    QCOMPARE(editor->Text3->text(), QStringLiteral("/keep.html"));
    // One file that exists and one name that does not. Only the first may lead to the overwrite
    // question.
    const QString taken = site_->folder() + QStringLiteral("/taken.html");
    QVERIFY(testsupport::WriteFile(taken, "x"));
    const QString fresh = site_->folder() + QStringLiteral("/fresh.html");

    // Cancelled: the path stays.
    QTest::mouseClick(editor->Command2, Qt::LeftButton);
    // No file name was queued, and the prompter then acts as a user who dismisses the dialog.
    QCOMPARE(editor->Text3->text(), QStringLiteral("/keep.html"));
    QCOMPARE(boxes->requests.back().kind, platform::ScriptedPrompter::Kind::SaveFile);
    QCOMPARE(boxes->requests.back().text, QStringLiteral("Select path"));

    // An existing file refused: the dialog comes again.
    boxes->clear();
    // Taken in this order: the first dialog returns taken, the question about it is answered No,
    // and the second dialog returns fresh, which does not exist and is accepted without a
    // question.
    boxes->files = {taken, fresh};
    boxes->answers = {platform::Answer::No};
    QTest::mouseClick(editor->Command2, Qt::LeftButton);
    QCOMPARE(editor->Text3->text(), fresh);
    QCOMPARE(boxes->messages(), QStringList{"This file already exists\r\n\r\nDo you want to overwrite it?"});
    // One dialog for each queued file. The requests also include the message box, so they are
    // counted by kind.
    QCOMPARE(int(std::count_if(boxes->requests.begin(), boxes->requests.end(),
                               [](const auto& r) { return r.kind == platform::ScriptedPrompter::Kind::SaveFile; })),
             2);
}

// Follows each window through moving, closing and opening again, with the stored settings checked
// in between. The list and the editor keep their positions under separate names.
void TestFrmSQL::positionsAreKept()
{
    platform::ScopedScriptedPrompter boxes;
    const auto setting = [](const char* name) {
        return platform::GetSetting(platform::AppTitle(), QStringLiteral("Settings"), QLatin1String(name));
    };
    {
        // Nothing stored yet: the earlier tests closed windows too.
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VORN"), platform::AppTitle());
        // Removes the group that the lambda above reads, so that the list opens as on first use.
        store.remove(QStringLiteral("Settings"));
    }
    frmSQL* list = openList();
    QVERIFY(list);
    auto* frame = qobject_cast<QMdiSubWindow*>(list->parentWidget());
    QVERIFY(frame);
    // First use: centred in the document area.
    const QSize area = frame->mdiArea()->viewport()->size();
    // One pixel of leeway, because halving an odd remainder can round either way: 299 spare pixels
    // give 149 here, where the window may be at 150.
    QVERIFY(qAbs(frame->x() - (area.width() - frame->width()) / 2) <= 1);
    QVERIFY(qAbs(frame->y() - (area.height() - frame->height()) / 2) <= 1);

    frame->move(30, 45);
    QTest::mouseClick(list->Command1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmSQL::instance());
    const int dpi = main_->logicalDpiX();
    // Positions are stored in units of 1440 to the inch, not in pixels. At 96 dpi, 30 pixels are
    // stored as 450 and 45 as 675, and reading them back gives the same pixels.
    QCOMPARE(setting("frmSQLLeft"), QString::number(qRound(30 * 1440.0 / dpi)));
    QCOMPARE(setting("frmSQLTop"), QString::number(qRound(45 * 1440.0 / dpi)));

    // The editor further down needs a report to open.
    site_->db().exec(QStringLiteral("INSERT INTO [SQLReports] ([ID]) VALUES (4)"));
    list = openList();
    QCOMPARE(list->parentWidget()->pos(), QPoint(30, 45));
    EditSQLReport(4, false);
    QWidget* editorFrame = frmSQLQuery::instance()->parentWidget();
    editorFrame->move(12, 8);
    frmSQLQuery::instance()->Unload();
    // The closed editor must be gone before the next call, so that the position checked at the end
    // belongs to a new window placed from the settings.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(setting("frmSQLQueryLeft"), QString::number(qRound(12 * 1440.0 / dpi)));
    QCOMPARE(setting("frmSQLQueryTop"), QString::number(qRound(8 * 1440.0 / dpi)));
    EditSQLReport(4, false);
    QCOMPARE(frmSQLQuery::instance()->parentWidget()->pos(), QPoint(12, 8));
}

// The editor shows a stored statement with its line breaks as the box keeps
// them, and a report without a path where its page would go. Another user
// changes both meanwhile; the user edits the description alone: O.K. keeps
// the other user's statement and path, asks nothing, and stores the
// description. A path shown so and left, with no other path stored meanwhile,
// is stored as shown.
void TestFrmSQL::fieldsLeftAsShownKeepAnotherUsersValues()
{
    platform::ScopedScriptedPrompter boxes;
    // char(13, 10) stores a carriage return and a line feed, while the text box gives back a line
    // feed alone. The box thus differs from the stored statement although nobody typed in it, and
    // comparing the two directly would mistake that for an edit.
    site_->db().exec(QStringLiteral("INSERT INTO [SQLReports] ([ID], [Description], [SQL], [Path]) VALUES "
                                    "(7, 'Titles', 'SELECT [Title]' || char(13, 10) || 'FROM [Quality Procedures]', ''), "
                                    "(8, 'Spare', 'SELECT 1', '')"));
    EditSQLReport(7, false);
    frmSQLQuery* editor = frmSQLQuery::instance();
    QVERIFY(editor);
    // The stored path is empty, so what the box shows is the suggestion made from the report's
    // number.
    const QString shownPath = editor->Text3->text();
    QVERIFY(shownPath.endsWith(QStringLiteral("/SQLReports/SQL_Report7.html")));
    // Written straight to the database while the editor is open, as another user's save would be.
    site_->db().exec(QStringLiteral("UPDATE [SQLReports] SET [SQL] = 'SELECT 2', [Path] = 'theirs.html' WHERE [ID] = 7"));
    editor->Text4->setPlainText(QStringLiteral("Process titles"));
    QTest::mouseClick(editor->Command1[0], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmSQLQuery::instance());
    QCOMPARE(boxes->messages(), QStringList());
    // The three values are joined so that one comparison shows the user's own description beside
    // the other user's statement and path.
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT [Description] || '|' || [SQL] || '|' || [Path] FROM "
                                               "[SQLReports] WHERE [ID] = 7")),
             QStringLiteral("Process titles|SELECT 2|theirs.html"));

    EditSQLReport(8, false);
    editor = frmSQLQuery::instance();
    QVERIFY(editor);
    // A change to another field only; the suggested path in the box is left alone and must be
    // stored along with it.
    editor->Check1->setChecked(true);
    QTest::mouseClick(editor->Command1[0], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmSQLQuery::instance());
    QCOMPARE(site_->db().scalar(QStringLiteral("SELECT [Path] || '|' || [Publish] FROM [SQLReports] WHERE [ID] = 8")),
             out() + QStringLiteral("/SQLReports/SQL_Report8.html|1"));
}

// QTEST_MAIN supplies the application object that the widgets need and runs the private slots in
// the order in which they are declared.
QTEST_MAIN(TestFrmSQL)
#include "tst_frmsql.moc"
