// Editors in a shared database. While a window is open another program (a
// second connection) changes its row: every column the window shows but the
// one the user then changes. O.K. keeps the other program's values and
// stores the user's one change. Where both changed the same column the user
// is asked whose value to keep, and the answer is what is stored. A row
// deleted meanwhile is told in the same words in every editor, the window
// stays with what was typed, and no row is made again.
#include "../../publish/publishfixture.h"
#include "../../quality/ui/editorfixture.h"
#include "app/ui/frmMain.h"
#include "app/ui/frmOptions.h"
#include "app/ui/wiring.h"
#include "audits/ui/checklist.h"
#include "audits/ui/frmAuditCompletion.h"
#include "audits/ui/frmAuditIssue.h"
#include "changes/ownership.h"
#include "changes/ui/frmOwner.h"
#include "changes/ui/frmSaveExit.h"
#include "changes/ui/ownership.h"
#include "changes/ui/frmUpdateLog.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "core/ui/pickers.h"
#include "core/services.h"
#include "core/state.h"
#include "data/audit.h"
#include "data/dba.h"
#include "data/shown.h"
#include "data/user.h"
#include "meetings/ui/actions.h"
#include "meetings/ui/windows.h"
#include "platform/prompter.h"
#include "publish/ui/frmSQL.h"
#include "quality/ui/documents.h"
#include "quality/ui/editorhooks.h"
#include "quality/ui/frmDocument.h"
#include "quality/ui/frmFlow.h"
#include "quality/ui/frmForms.h"
#include "quality/ui/frmProcedure.h"
#include "quality/ui/frmPurposeItem.h"
#include "quality/ui/frmPurposeStandard.h"
#include "quality/ui/process.h"
#include "noteditors.h"
#include "otherprogram.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/lists.h"
#include "users/rights.h"
#include "users/ui/frmEditList.h"
#include "users/ui/frmUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <set>

using testsupport::onModal;

namespace {

// The user's typing, found again after a failed save.
const QString Mine = QStringLiteral("Typed by the user");

// One editor: its row, what the other program writes into it, what the user
// changes and how the window is reached.
struct Editor {
    // Identifies the editor in all the data tables. editor() searches by it, and the label map in
    // fieldLabel() and the map of multi-line boxes are keyed on it, so a renamed editor has to be
    // renamed there too.
    QString name;
    // Written without brackets, because each statement built from it adds them, as in UPDATE [%1].
    QString table;
    // A whole WHERE condition, pasted in as it stands: [ID]=5 for the process, [Name]='QM' for the
    // user. It has to pick one row, since value() reads the first row it gets.
    QString key;
    // The other program's value of each column the window shows, but the
    // user's one (SQL literals).
    std::vector<std::pair<QString, QString>> theirs;
    // Must not be repeated in `theirs`: anotherWritersColumnsStay() expects each of those columns
    // to end with the other program's value, while this one may end with the user's.
    QString mineColumn;
    // Either the bare text of Mine, which storedMine() puts in quotes, or a literal already in the
    // form quote() gives, such as 'QM' with its quotes or 4.5 without.
    QString mineStored;   // the user's change as stored
    // An SQL literal that has to differ from both the seeded value and the user's. If it equalled
    // the seeded one, the other program would have changed nothing and there would be no question
    // to ask.
    QString theirsOfMine; // the other program's value of the user's column
    // Opens the window; `act` runs once it shows (a dialog's is modal).
    std::function<void(const std::function<void(QWidget*)>& act)> open;
    // Runs after the other program has written, so it must work on the open window without loading
    // the row again.
    std::function<void(QWidget*)> type; // the user's one change
    // Read once after typing and again if the window stays. The two texts are compared, so it has
    // to read the field itself and not the database.
    std::function<QString(QWidget*)> shown; // what the user's field shows
    // May close the window or have it deleted, so a caller must not use its plain pointer
    // afterwards without checking.
    std::function<void(QWidget*)> ok;
    // Also has to end a modal dialog, because `open` returns only when the dialog's own event loop
    // does; a dialog that stayed would hang the test.
    std::function<void(QWidget*)> leave; // closes the window without saving
};

// Finds a button by its caption at any depth below the window. The mnemonic mark and outer spaces
// are dropped first, so "&Cancel " matches "Cancel". The first match wins, and null means there is
// none.
QPushButton* button(QWidget* w, const QStringList& captions)
{
    // text() returns a copy, so removing the mark here leaves the button's own caption as it was.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (captions.contains(b->text().remove(QLatin1Char('&')).trimmed()))
            return b;
    return nullptr;
}

// Takes "Exit" as well, for windows whose saving button bears that caption. Where no such button
// is found nothing is pressed, the window stays open, and Visit::see() notes it as having stayed.
void clickOk(QWidget* w)
{
    if (QPushButton* b = button(w, {QStringLiteral("O.K."), QStringLiteral("OK"), QStringLiteral("Exit")}))
        b->click();
}

// For editors whose way out is a button captioned Cancel. Windows without one give a `leave` of
// their own in editors().
void clickCancel(QWidget* w)
{
    if (QPushButton* b = button(w, {QStringLiteral("Cancel")}))
        b->click();
}

// Opens process 5's editor as a user does and hands it on; with `list`, the
// first row of that list of the editor is picked first.
void onProcessFive(const std::function<void(vrn_quality::frmProcedure*)>& then,
                   QTreeWidget* vrn_quality::frmProcedure::*list = nullptr)
{
    // Each early return below leaves `then` uncalled. The test then counts no showing of the
    // window and fails with "the window did not open" instead of using a null pointer.
    dba::QualityProceduresRecord p;
    p.ID = 5;
    if (!dba::GetQualityProcedures(p))
        return;
    // This window is not modal: the call returns with the editor open, and the editor is then
    // fetched through instance().
    vrn_quality::OpenProcedureForm(p, false);
    vrn_quality::frmProcedure* w = vrn_quality::frmProcedure::instance();
    if (!w)
        return;
    // `list` is a pointer to member, so one helper serves the checklist (ListView4) and the flow
    // chart (ListView3). The row has to be current before `then` runs, because the dialog that
    // `then` opens is to edit that row.
    if (list) {
        if ((w->*list)->topLevelItemCount() == 0)
            return;
        (w->*list)->setCurrentItem((w->*list)->topLevelItem(0));
    }
    then(w);
}

// A modal dialog of class W: `act` runs each time it shows (again after a
// save that failed).
template <class W>
std::function<void(const std::function<void(QWidget*)>&)> modal(std::function<void()> start)
{
    // start() does not return while its dialog is open, so the window can be reached only from a
    // timer that ticks inside the dialog's event loop. The locals captured by reference stay valid
    // because the timer is destroyed when this function returns, after the dialog has closed.
    return [start](const std::function<void(QWidget*)>& act) {
        QTimer watch;
        watch.setInterval(10);
        // Set while `act` runs. Pressing O.K. in `act` can bring up further boxes with event loops
        // of their own, and a tick arriving there must not start `act` a second time on the same
        // window.
        bool busy = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Only the topmost modal window counts, and only if it is a W. While another kind of
            // dialog lies over it, the cast gives null and the tick does nothing.
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || busy)
                return;
            busy = true;
            act(w);
            busy = false;
        });
        // Has to come before start(), which blocks until the dialog is closed.
        watch.start();
        start();
    };
}

// Runs `run` with every summary of changes it asks for filled in and saved.
void withSummaries(const std::function<void()>& run)
{
    // `run` presses O.K. and is held up by the summary dialog, so the dialog is filled in from a
    // timer, as in modal(). Where no summary is asked the ticks find nothing and `run` simply
    // returns.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [] {
        auto* d = qobject_cast<vrn_changes::frmSaveExit*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        // The box may already hold text. Moving to the end first adds the new words after it and
        // neither splits nor replaces what is there.
        d->Text1->moveCursor(QTextCursor::End);
        d->Text1->insertPlainText(QStringLiteral(" Title changed."));
        d->Command1[1]->click();
    });
    // The timer must be running before `run`, since nothing after `run` is reached while a summary
    // is open.
    watch.start();
    run();
}

// The rows every editor is opened on.
void seed(const testsupport::TemplateCopy& db)
{
    // The identifiers are those editors() opens, and the rows refer to each other: agenda item 7
    // belongs to meeting 3, action 8 to agenda item 7, and audit 11 to process 5, with result 31
    // for checklist item 1. Groups 51, 71 and 81 are there because the other program switches rows
    // to them. A seeded value must differ from the one written later, or that write would be no
    // change.
    const char* rows[] = {
        "INSERT INTO [Meeting] ([ID], [Title], [Date], [Venue], [Next Meeting], [Previous Meeting], "
        "[Meeting Complete]) VALUES (2, 'Earlier', '2022-05-10 00:00:00', 'Hall', '2022-06-14 00:00:00', 0, 1)",
        "INSERT INTO [Meeting] ([ID], [Title], [Date], [Venue], [Next Meeting], [Previous Meeting], "
        "[Meeting Complete]) VALUES (3, 'Review', '2022-06-14 00:00:00', 'Room 1', '2022-07-14 00:00:00', 0, 0)",
        "INSERT INTO [Agenda] ([ID], [Meeting ID], [Title], [Contributor], [Details]) VALUES (7, 3, 'Budget', "
        "'ADMIN', 'Figures')",
        "INSERT INTO [Attendees] ([ID], [Meeting ID], [Name], [CFI], [Attended], [Appologies], [Chairperson]) "
        "VALUES (9, 3, 'ADMIN', 0, 0, 0, 0)",
        "INSERT INTO [Actions] ([ID], [Completion Date], [Person Actioned], [Action Details], [Agenda ID], "
        "[Complete], [ActionType], [Audit]) VALUES (8, '2022-06-14 00:00:00', 'ADMIN', 'Call supplier', 7, 0, 70, 0)",
        "INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (70, 'Call', 'ACT'), (71, 'Visit', 'ACT'), "
        "(50, 'Minor', 'AIT'), (51, 'Major', 'AIT')",
        "INSERT INTO [Updates] ([ID], [Type], [Date], [QP ID], [Revision], [Details]) VALUES (30, 'P', "
        "'2022-06-14 00:00:00', 5, 2, 'First issue')",
        "INSERT INTO [Purpose] ([ID], [Title], [Certificate No]) VALUES (40, 'ISO 9001', 'C-1')",
        "INSERT INTO [Purpose Item] ([ID], [PurposeID], [Clause], [Title], [Explanantion], [Notes]) VALUES (41, 40, "
        "'4.1', 'Context', 'Why', 'None')",
        "INSERT INTO [Quality Procedures] ([ID], [Title], [CreationAuthor], [Scope], [Reason], "
        "[Method And Communication], [Audit Frequency], [Draft], [CreationDate], [Label], [Revision]) VALUES (5, "
        "'Purchasing', 'ADMIN', 'Buying', 'Cost', 'Orders', 12, 0, '2022-01-03 00:00:00', 'P1', 1)",
        "INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Include in Quality Tree], [Details], [Draft], "
        "[Revision]) VALUES (4, 'Policy', 'policy.html', 1, 'Our policy', 0, 1)",
        "INSERT INTO [Ownership] ([ID], [Procedure ID], [User], [Approves Changes], [Type], [Scope]) VALUES (60, 5, "
        "'ADMIN', 1, 'P', 'All'), (61, 4, 'ADMIN', 1, 'D', 'All')",
        "INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [FileDate], [Scalable], [Description]) VALUES "
        "(3, 'Leave', 4, 'leave.pdf', '2022-06-14 09:00:00', 0, 'Holidays')",
        "INSERT INTO [User] ([Name], [Full Name], [Title], [Email Address], [Auditor]) VALUES ('QM', 'Quality "
        "Manager', 'Manager', 'qm@example.com', 0)",
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date], [Status]) VALUES (11, 5, 'ADMIN', "
        "'2022-06-14 00:00:00', 0)",
        "INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [AuditText], [Measurement Name], [Target Level], "
        "[Goal], [KSF], [High Target], [Low Target], [Critical Level]) VALUES (1, 5, 'Deliveries', 'On time', 10, "
        "'All', 0, 1, 0, 5)",
        "INSERT INTO [Check List Completion] ([ID], [Audit ID], [Check List ID], [Measurement], [OK], [Date]) "
        "VALUES (31, 11, 1, 7.5, 0, '2022-06-14 00:00:00')",
        "INSERT INTO [SQLReports] ([ID], [Description], [SQL], [Path], [FieldVert], [Publish], [ShowTable]) VALUES "
        "(12, 'Open actions', 'SELECT 1', 'open.html', 0, 0, 0)",
        "INSERT INTO [Audit Issues] ([ID], [Audit ID], [Cleared], [Type], [Details]) VALUES (21, 11, 0, 50, "
        "'Late delivery')",
        "INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], [NextRef], [Start], [Note], "
        "[FlowChart Item Type]) VALUES (15, 5, 'Check the order', 0, 0, 0, 1, 'By hand', 80)",
        "INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (80, 'Step', 'FLO'), (81, 'Decision', 'FLO')",
    };
    // One call for each statement, in the order of the array.
    for (const char* sql : rows)
        db.exec(QString::fromLatin1(sql));
}

// The list editor's line of the item.
QTreeWidgetItem* listItem(QWidget* w, qint32 id)
{
    // Column 2 of the list holds the row's identifier as text. The match is exact, so looking for
    // 70 does not find 7 or 170.
    const QList<QTreeWidgetItem*> found = static_cast<vrn_users::frmEditList*>(w)->ListView1->findItems(
        QString::number(id), Qt::MatchExactly, 2);
    // Null where the list does not hold the item; the callers test for it before they touch the
    // line.
    return found.isEmpty() ? nullptr : found.front();
}

// The table behind all the tests here; a new entry joins most of them by being added. Building it
// opens no window and reads no database, so the _data functions can call it before a site exists.
// Literals have to be spelled as SQLite's quote() gives them back, because the tests compare text:
// a real column written as 20 reads back as 20.0, which is why the target level is "20.0".
std::vector<Editor> editors()
{
    using namespace vrn_meetings;
    return {
        {QStringLiteral("process"), QStringLiteral("Quality Procedures"), QStringLiteral("[ID]=5"),
         {{QStringLiteral("CreationAuthor"), QStringLiteral("'THEIRS'")},
          {QStringLiteral("Scope"), QStringLiteral("'Their scope'")},
          {QStringLiteral("Reason"), QStringLiteral("'Their reason'")},
          {QStringLiteral("Method And Communication"), QStringLiteral("'Their method'")},
          {QStringLiteral("Audit Frequency"), QStringLiteral("6")},
          {QStringLiteral("Draft"), QStringLiteral("1")},
          {QStringLiteral("CreationDate"), QStringLiteral("'2022-02-04 00:00:00'")},
          {QStringLiteral("Label"), QStringLiteral("'P2'")}},
         QStringLiteral("Title"), Mine, QStringLiteral("'Their title'"),
         [](const std::function<void(QWidget*)>& act) { onProcessFive([&](vrn_quality::frmProcedure* w) { act(w); }); },
         [](QWidget* w) {
             // Selecting everything first makes the keys replace the old title. Typed keys make a
             // QLineEdit emit textEdited, which setText() does not, so the window sees the change
             // as it would a user's.
             auto* p = static_cast<vrn_quality::frmProcedure*>(w);
             p->Text1->selectAll();
             QTest::keyClicks(p->Text1, Mine);
         },
         [](QWidget* w) { return static_cast<vrn_quality::frmProcedure*>(w)->Text1->text(); },
         [](QWidget* w) { withSummaries([w] { static_cast<vrn_quality::frmProcedure*>(w)->Command1[1]->click(); }); },
         [](QWidget*) { qualitytest::DiscardProcessEditor(); }},
        {QStringLiteral("document"), QStringLiteral("Documents"), QStringLiteral("[ID]=4"),
         {{QStringLiteral("FileName"), QStringLiteral("'theirs.html'")},
          {QStringLiteral("Include in Quality Tree"), QStringLiteral("0")},
          {QStringLiteral("Details"), QStringLiteral("'Their policy'")},
          {QStringLiteral("Draft"), QStringLiteral("1")}},
         QStringLiteral("Document Title"), Mine, QStringLiteral("'Their title'"),
         [](const std::function<void(QWidget*)>& act) {
             // Not modal, so no timer is needed. If the window did not open, instance() is null,
             // `act` is not called, and the test reports that no window was shown.
             vrn_quality::OpenDocumentForm(4, false);
             if (vrn_quality::frmDocument* w = vrn_quality::frmDocument::instance())
                 act(w);
         },
         [](QWidget* w) {
             // Typed as key presses over the selected text, for the same reason as the process
             // title.
             auto* d = static_cast<vrn_quality::frmDocument*>(w);
             d->Text1->selectAll();
             QTest::keyClicks(d->Text1, Mine);
         },
         [](QWidget* w) { return static_cast<vrn_quality::frmDocument*>(w)->Text1->text(); },
         [](QWidget* w) { withSummaries([w] { static_cast<vrn_quality::frmDocument*>(w)->Command1[0]->click(); }); },
         [](QWidget* w) {
             // Stands in for the length of this call, so a box raised while the window closes is
             // answered by the script and does not wait for a person.
             platform::ScopedScriptedPrompter quiet;
             auto* d = static_cast<vrn_quality::frmDocument*>(w);
             // Both fields have to be set before close(), because the close event is handled
             // inside that call and would see the old values otherwise.
             d->ACTION = QStringLiteral("0");
             d->CHANGED = QStringLiteral("FALSE");
             d->close();
         }},
        {QStringLiteral("form"), QStringLiteral("Forms"), QStringLiteral("[ID]=3"),
         {{QStringLiteral("Revision"), QStringLiteral("5")},
          {QStringLiteral("File Name"), QStringLiteral("'theirs.pdf'")},
          {QStringLiteral("FileDate"), QStringLiteral("'2022-07-01 10:00:00'")},
          {QStringLiteral("Scalable"), QStringLiteral("1")},
          {QStringLiteral("Description"), QStringLiteral("'Their description'")}},
         QStringLiteral("Title"), Mine, QStringLiteral("'Their title'"),
         modal<vrn_quality::frmForms>([] { vrn_quality::OpenModal_Forms(3, true, false); }),
         [](QWidget* w) { static_cast<vrn_quality::frmForms*>(w)->Text2->setText(Mine); },
         [](QWidget* w) { return static_cast<vrn_quality::frmForms*>(w)->Text2->text(); },
         [](QWidget* w) { static_cast<vrn_quality::frmForms*>(w)->Command2[0]->click(); }, clickCancel},
        {QStringLiteral("SQL report"), QStringLiteral("SQLReports"), QStringLiteral("[ID]=12"),
         {{QStringLiteral("SQL"), QStringLiteral("'SELECT 2'")},
          {QStringLiteral("Path"), QStringLiteral("'theirs.html'")},
          {QStringLiteral("FieldVert"), QStringLiteral("1")},
          {QStringLiteral("Publish"), QStringLiteral("1")},
          {QStringLiteral("ShowTable"), QStringLiteral("1")}},
         QStringLiteral("Description"), Mine, QStringLiteral("'Their description'"),
         [](const std::function<void(QWidget*)>& act) {
             // Opens query 12 in a window of its own that is not modal, so `act` runs directly and
             // the call returns once `act` has finished.
             publish::EditSQLReport(12, false);
             if (publish::frmSQLQuery* w = publish::frmSQLQuery::instance())
                 act(w);
         },
         [](QWidget* w) { static_cast<publish::frmSQLQuery*>(w)->Text4->setPlainText(Mine); },
         [](QWidget* w) { return static_cast<publish::frmSQLQuery*>(w)->Text4->toPlainText(); },
         [](QWidget* w) { static_cast<publish::frmSQLQuery*>(w)->Command1[0]->click(); },
         [](QWidget* w) { static_cast<publish::frmSQLQuery*>(w)->Command1[1]->click(); }},
        {QStringLiteral("user"), QStringLiteral("User"), QStringLiteral("[Name]='QM'"),
         {{QStringLiteral("Title"), QStringLiteral("'Their title'")},
          {QStringLiteral("Email Address"), QStringLiteral("'theirs@example.com'")},
          {QStringLiteral("Auditor"), QStringLiteral("1")}},
         QStringLiteral("Full Name"), Mine, QStringLiteral("'Their name'"),
         modal<vrn_users::frmUser>([] { vrn_users::EditUser(QStringLiteral("QM")); }),
         [](QWidget* w) { static_cast<vrn_users::frmUser*>(w)->Text1[2]->setText(Mine); },
         [](QWidget* w) { return static_cast<vrn_users::frmUser*>(w)->Text1[2]->text(); },
         [](QWidget* w) { static_cast<vrn_users::frmUser*>(w)->Command1[0]->click(); },
         [](QWidget* w) { static_cast<vrn_users::frmUser*>(w)->Command1[1]->click(); }},
        {QStringLiteral("owner"), QStringLiteral("Ownership"), QStringLiteral("[ID]=60"),
         {{QStringLiteral("Scope"), QStringLiteral("'Their scope'")},
          {QStringLiteral("Notified of Changes"), QStringLiteral("1")},
          {QStringLiteral("Training Need"), QStringLiteral("1")}},
         QStringLiteral("User"), QStringLiteral("'QM'"), QStringLiteral("'THEIRS'"),
         modal<vrn_changes::frmOwner>([] { vrn_changes::EditOwnership(vrn_changes::ProcessItem, 5, 60, false); }),
         [](QWidget* w) { static_cast<vrn_changes::frmOwner*>(w)->Combo1->setEditText(QStringLiteral("QM")); },
         [](QWidget* w) { return static_cast<vrn_changes::frmOwner*>(w)->Combo1->currentText(); },
         [](QWidget* w) { static_cast<vrn_changes::frmOwner*>(w)->Command1[0]->click(); },
         [](QWidget* w) { static_cast<vrn_changes::frmOwner*>(w)->Command1[1]->click(); }},
        {QStringLiteral("options"), QStringLiteral("System Settings"), QStringLiteral("[ID]=1"),
         {{QStringLiteral("Telephone Number"), QStringLiteral("'0200 000'")},
          {QStringLiteral("Fax Number"), QStringLiteral("'0200 001'")},
          {QStringLiteral("Email Address"), QStringLiteral("'theirs@example.com'")},
          {QStringLiteral("ISO Registration"), QStringLiteral("'ISO-THEIRS'")}},
         QStringLiteral("Contact"), Mine, QStringLiteral("'Their contact'"),
         modal<vrn_main::frmOptions>([] {
             // Company is global and outlives a single test, while each test has a new database.
             // The settings are therefore read again from row 1 here; otherwise the window could
             // be opened on values left by the test before.
             vrn_main::Company.SysSettings.ID = 1;
             dba::GetSystemSettings(vrn_main::Company.SysSettings);
             vrn_main::ShowOptions(nullptr);
         }),
         [](QWidget* w) {
             // Box 4 is the contact. It is typed into with keys, like the titles of the process
             // and the document.
             QLineEdit* contact = static_cast<vrn_main::frmOptions*>(w)->Text1[4];
             contact->selectAll();
             QTest::keyClicks(contact, Mine);
         },
         [](QWidget* w) { return static_cast<vrn_main::frmOptions*>(w)->Text1[4]->text(); },
         [](QWidget* w) { static_cast<vrn_main::frmOptions*>(w)->cmdOK->click(); },
         [](QWidget* w) { static_cast<vrn_main::frmOptions*>(w)->cmdCancel->click(); }},
        // The user gives the item a picture, the one change the window makes
        // to an item it lists. It has no Cancel: leaving takes the picture's
        // mark away again and presses O.K., which then writes nothing.
        {QStringLiteral("list"), QStringLiteral("Groups"), QStringLiteral("[ID]=70"),
         {{QStringLiteral("Group Name"), QStringLiteral("'Their name'")}},
         QStringLiteral("Graphic File"), Mine, QStringLiteral("'theirs.gif'"),
         modal<vrn_users::frmEditList>([] { vrn_users::EditList(vrn_users::ActionTypes); }),
         [](QWidget* w) {
             // Column 1 takes the mark and column 3 the picture's file name. Both are set, since
             // `leave` undoes the change through the mark alone and `shown` reads the name alone.
             if (QTreeWidgetItem* item = listItem(w, 70)) {
                 item->setText(1, QStringLiteral("Img"));
                 item->setText(3, Mine);
             }
         },
         [](QWidget* w) {
             // The line is looked up again on each call and no pointer to it is kept. A line that
             // has gone gives an empty text, which then fails the comparison with what was typed.
             const QTreeWidgetItem* item = listItem(w, 70);
             return item ? item->text(3) : QString();
         },
         [](QWidget* w) { static_cast<vrn_users::frmEditList*>(w)->Command1[2]->click(); },
         [](QWidget* w) {
             if (QTreeWidgetItem* item = listItem(w, 70))
                 item->setText(1, QStringLiteral("OK"));
             static_cast<vrn_users::frmEditList*>(w)->Command1[2]->click();
         }},
        {QStringLiteral("audit completion"), QStringLiteral("Audit"), QStringLiteral("[ID]=11"),
         {{QStringLiteral("Audit Date"), QStringLiteral("'2022-06-20 00:00:00'")},
          {QStringLiteral("Status"), QStringLiteral("41")},
          {QStringLiteral("Audit Complete"), QStringLiteral("1")}},
         QStringLiteral("Auditor"), QStringLiteral("'QM'"), QStringLiteral("'THEIRS'"),
         [](const std::function<void(QWidget*)>& act) {
             // The record has to be read first, because the window is opened from a filled record
             // and not from an identifier. If the read or the opening fails, `act` is not called.
             dba::AuditRecord audit;
             audit.ID = 11;
             if (dba::GetAudit(audit) && vrn_audits::ShowAuditCompletion(audit))
                 if (vrn_audits::frmAuditCompletion* w = vrn_audits::frmAuditCompletion::instance())
                     act(w);
         },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditCompletion*>(w)->Combo1->setEditText(QStringLiteral("QM")); },
         [](QWidget* w) { return static_cast<vrn_audits::frmAuditCompletion*>(w)->Combo1->currentText(); },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditCompletion*>(w)->Command1[0]->click(); },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditCompletion*>(w)->Command1[1]->click(); }},
        // A result of the audit's checklist, in the same window: the user
        // enters its value.
        {QStringLiteral("audit result"), QStringLiteral("Check List Completion"), QStringLiteral("[ID]=31"),
         {{QStringLiteral("OK"), QStringLiteral("1")}, {QStringLiteral("Date"), QStringLiteral("'2022-06-20 00:00:00'")}},
         QStringLiteral("Measurement"), QStringLiteral("4.5"), QStringLiteral("9.5"),
         [](const std::function<void(QWidget*)>& act) {
             // The same window as for the audit itself, but the row under test is the result
             // listed first. An empty list must stop here, since `type` and `shown` use
             // topLevelItem(0) without a check.
             dba::AuditRecord audit;
             audit.ID = 11;
             if (dba::GetAudit(audit) && vrn_audits::ShowAuditCompletion(audit))
                 if (vrn_audits::frmAuditCompletion* w = vrn_audits::frmAuditCompletion::instance())
                     if (w->ListView1->topLevelItemCount() > 0)
                         act(w);
         },
         [](QWidget* w) {
             // Column 3 shows the measured value. The seeded 7.5 becomes 4.5 here while the other
             // program writes 9.5, so all three can be told apart in the stored row.
             static_cast<vrn_audits::frmAuditCompletion*>(w)->ListView1->topLevelItem(0)->setText(3, QStringLiteral("4.5"));
         },
         [](QWidget* w) { return static_cast<vrn_audits::frmAuditCompletion*>(w)->ListView1->topLevelItem(0)->text(3); },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditCompletion*>(w)->Command1[0]->click(); },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditCompletion*>(w)->Command1[1]->click(); }},
        {QStringLiteral("checklist item"), QStringLiteral("Audit Checklist"), QStringLiteral("[ID]=1"),
         {{QStringLiteral("AuditText"), QStringLiteral("'Their text'")},
          {QStringLiteral("Goal"), QStringLiteral("'Their goal'")},
          {QStringLiteral("Target Level"), QStringLiteral("20.0")},
          {QStringLiteral("Critical Level"), QStringLiteral("2.0")}},
         QStringLiteral("Measurement Name"), Mine, QStringLiteral("'Their name'"),
         [](const std::function<void(QWidget*)>& act) {
             // Two windows deep: the process editor is opened with its first checklist row picked,
             // then its button opens the modal dialog that `act` works on. The process editor is
             // still open when the dialog has gone; DiscardProcessEditor() removes it later.
             onProcessFive([&](vrn_quality::frmProcedure* w) {
                 // modal() only builds a function, which is called at once with `act`. The click
                 // is the blocking start, so it returns when the dialog has been closed.
                 modal<vrn_audits::frmAuditChk>([w] { w->Command5[2]->click(); })(act);
             }, &vrn_quality::frmProcedure::ListView4);
         },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditChk*>(w)->Text2->setText(Mine); },
         [](QWidget* w) { return static_cast<vrn_audits::frmAuditChk*>(w)->Text2->text(); },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditChk*>(w)->Command1[0]->click(); },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditChk*>(w)->Command1[1]->click(); }},
        {QStringLiteral("meeting"), QStringLiteral("Meeting"), QStringLiteral("[ID]=3"),
         {{QStringLiteral("Title"), QStringLiteral("'Theirs'")},
          {QStringLiteral("Date"), QStringLiteral("'2022-06-15 00:00:00'")},
          {QStringLiteral("Next Meeting"), QStringLiteral("'2022-07-15 00:00:00'")},
          {QStringLiteral("Previous Meeting"), QStringLiteral("2")},
          {QStringLiteral("Meeting Complete"), QStringLiteral("1")}},
         QStringLiteral("Venue"), Mine, QStringLiteral("'Their venue'"),
         [](const std::function<void(QWidget*)>& act) {
             // Opens meeting 3 in a window that is not modal; without an instance `act` is skipped
             // and the test reports that nothing opened.
             ShowMeeting(3);
             if (frmMeeting* w = frmMeeting::instance())
                 act(w);
         },
         [](QWidget* w) { static_cast<frmMeeting*>(w)->Text1[4]->setText(Mine); },
         [](QWidget* w) { return static_cast<frmMeeting*>(w)->Text1[4]->text(); },
         [](QWidget* w) { static_cast<frmMeeting*>(w)->Command1->click(); },
         // Its only way out saves: the field as shown leaves nothing to save.
         [](QWidget* w) {
             // Has to equal the venue that seed() gives meeting 3. If the seeded venue is changed
             // and this text is not, leaving the window would count as a change and write it.
             static_cast<frmMeeting*>(w)->Text1[4]->setText(QStringLiteral("Room 1"));
             w->close();
         }},
        {QStringLiteral("agenda item"), QStringLiteral("Agenda"), QStringLiteral("[ID]=7"),
         {{QStringLiteral("Contributor"), QStringLiteral("'Theirs'")},
          {QStringLiteral("Details"), QStringLiteral("'Their details'")}},
         QStringLiteral("Title"), Mine, QStringLiteral("'Their title'"),
         modal<frmAgenda>([] { EditAgendaItem(7, false); }),
         [](QWidget* w) { static_cast<frmAgenda*>(w)->Text1[1]->setText(Mine); },
         [](QWidget* w) { return static_cast<frmAgenda*>(w)->Text1[1]->text(); }, clickOk, clickCancel},
        {QStringLiteral("attendee"), QStringLiteral("Attendees"), QStringLiteral("[ID]=9"),
         {{QStringLiteral("Attended"), QStringLiteral("1")},
          {QStringLiteral("CFI"), QStringLiteral("1")},
          {QStringLiteral("Appologies"), QStringLiteral("1")},
          {QStringLiteral("Chairperson"), QStringLiteral("1")}},
         QStringLiteral("Name"), Mine, QStringLiteral("'THEIRS'"),
         modal<frmAttendee>([] { EditAttendee(9, 3, false); }),
         [](QWidget* w) { static_cast<frmAttendee*>(w)->Combo1->setEditText(Mine); },
         [](QWidget* w) { return static_cast<frmAttendee*>(w)->Combo1->currentText(); }, clickOk, clickCancel},
        {QStringLiteral("action"), QStringLiteral("Actions"), QStringLiteral("[ID]=8"),
         {{QStringLiteral("Person Actioned"), QStringLiteral("'THEIRS'")},
          {QStringLiteral("Completion Date"), QStringLiteral("'2022-08-01 00:00:00'")},
          {QStringLiteral("ActionType"), QStringLiteral("71")}},
         QStringLiteral("Action Details"), Mine, QStringLiteral("'Their details'"),
         modal<frmAction>([] { EditAction(8, false); }),
         [](QWidget* w) { static_cast<frmAction*>(w)->Text1->setPlainText(Mine); },
         [](QWidget* w) { return static_cast<frmAction*>(w)->Text1->toPlainText(); }, clickOk, clickCancel},
        {QStringLiteral("amendment log entry"), QStringLiteral("Updates"), QStringLiteral("[ID]=30"),
         {{QStringLiteral("Details"), QStringLiteral("'Their details'")}},
         QStringLiteral("Revision"), QStringLiteral("7"), QStringLiteral("9"),
         modal<vrn_changes::frmUpdateLog>([] { vrn_changes::EditUpdateLogEntry(30, false); }),
         [](QWidget* w) { static_cast<vrn_changes::frmUpdateLog*>(w)->Text1_2->setText(QStringLiteral("7")); },
         [](QWidget* w) { return static_cast<vrn_changes::frmUpdateLog*>(w)->Text1_2->text(); }, clickOk,
         clickCancel},
        {QStringLiteral("purpose"), QStringLiteral("Purpose"), QStringLiteral("[ID]=40"),
         {{QStringLiteral("Certificate No"), QStringLiteral("'C-2'")}},
         QStringLiteral("Title"), Mine, QStringLiteral("'Their title'"),
         modal<vrn_quality::frmPurposeStandard>([] { vrn_quality::DisplayPurposeStandard(40, false); }),
         [](QWidget* w) { static_cast<vrn_quality::frmPurposeStandard*>(w)->Text2->setText(Mine); },
         [](QWidget* w) { return static_cast<vrn_quality::frmPurposeStandard*>(w)->Text2->text(); }, clickOk,
         clickCancel},
        {QStringLiteral("purpose clause"), QStringLiteral("Purpose Item"), QStringLiteral("[ID]=41"),
         {{QStringLiteral("Clause"), QStringLiteral("'4.2'")},
          {QStringLiteral("Explanantion"), QStringLiteral("'Their why'")},
          {QStringLiteral("Notes"), QStringLiteral("'Their notes'")}},
         QStringLiteral("Title"), Mine, QStringLiteral("'Their title'"),
         modal<vrn_quality::frmPurposeItem>([] { vrn_quality::ChangePurposeItem(41, 40); }),
         [](QWidget* w) { static_cast<vrn_quality::frmPurposeItem*>(w)->Text1_3->setText(Mine); },
         [](QWidget* w) { return static_cast<vrn_quality::frmPurposeItem*>(w)->Text1_3->text(); }, clickOk,
         clickCancel},
        {QStringLiteral("audit issue"), QStringLiteral("Audit Issues"), QStringLiteral("[ID]=21"),
         {{QStringLiteral("Type"), QStringLiteral("51")}, {QStringLiteral("Cleared"), QStringLiteral("1")}},
         QStringLiteral("Details"), Mine, QStringLiteral("'Their details'"),
         [](const std::function<void(QWidget*)>& act) {
             // The issue's dialog needs the audit's completion window below it, both as parent and
             // for the list line it edits. Every step that fails returns before `act`, which the
             // tests see as a window that did not open.
             dba::AuditRecord audit;
             audit.ID = 11;
             if (!dba::GetAudit(audit) || !vrn_audits::ShowAuditCompletion(audit))
                 return;
             vrn_audits::frmAuditCompletion* c = vrn_audits::frmAuditCompletion::instance();
             if (!c || c->ListView2->topLevelItemCount() == 0)
                 return;
             // `c` is captured by value and stays valid because the completion window remains open
             // under the dialog. This call ends when the dialog does.
             modal<vrn_audits::frmAuditIssue>([c] { vrn_audits::EditAuditIssue(11, c->ListView2->topLevelItem(0), c); })(act);
         },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditIssue*>(w)->Text1->setPlainText(Mine); },
         [](QWidget* w) { return static_cast<vrn_audits::frmAuditIssue*>(w)->Text1->toPlainText(); },
         [](QWidget* w) { static_cast<vrn_audits::frmAuditIssue*>(w)->Command2[0]->click(); }, clickCancel},
        {QStringLiteral("flow instruction"), QStringLiteral("Flow Chart"), QStringLiteral("[ID]=15"),
         {{QStringLiteral("Text"), QStringLiteral("'Their text'")},
          {QStringLiteral("YesRef"), QStringLiteral("16")},
          {QStringLiteral("NoRef"), QStringLiteral("17")},
          {QStringLiteral("NextRef"), QStringLiteral("18")},
          {QStringLiteral("FlowChart Item Type"), QStringLiteral("81")}},
         QStringLiteral("Note"), Mine, QStringLiteral("'Their note'"),
         [](const std::function<void(QWidget*)>& act) {
             // The flow instruction is picked in ListView3 of the process editor and opened
             // through the editor's hook. In this dialog Command1[1] saves and Command1[0] leaves,
             // the reverse of the owner, user and checklist dialogs.
             onProcessFive([&](vrn_quality::frmProcedure* w) {
                 modal<vrn_quality::frmFlow>([w] { vrn_quality::EditorHooks().FlowCommand(-1, w); })(act);
             }, &vrn_quality::frmProcedure::ListView3);
         },
         [](QWidget* w) { static_cast<vrn_quality::frmFlow*>(w)->Text3->setPlainText(Mine); },
         [](QWidget* w) { return static_cast<vrn_quality::frmFlow*>(w)->Text3->toPlainText(); },
         [](QWidget* w) { static_cast<vrn_quality::frmFlow*>(w)->Command1[1]->click(); },
         [](QWidget* w) { static_cast<vrn_quality::frmFlow*>(w)->Command1[0]->click(); }},
    };
}

// The user at the window: at its first showing the other program acts,
// then the user types and presses O.K.; a window that stays, or shows again
// after a save that failed, is noted with what it shows and left.
struct Visit {
    // Still 0 after `open` has returned if the window never came up. The tests check this first,
    // since the other members mean nothing then.
    int shows = 0;
    // Whether the window was still there after O.K. It is false after a save that went through and
    // true after one that was cancelled or refused.
    bool stayed = false;
    QString typed; // what the user's field showed once typed
    QString kept;  // what it showed when the window stayed
    // Left empty by tests that do not look at the boxes, so it has to be tested before each call:
    // calling an empty std::function throws.
    std::function<QStringList()> told; // the boxes shown so far
    QStringList toldThen;              // those shown from O.K. until the window was left
    // How many boxes had been shown before O.K., so that those from opening the window or typing
    // are not counted against the save.
    qsizetype toldBefore = 0;
    // Called once for a window that closes on O.K., and again by modal()'s timer if a dialog hides
    // and comes back. The first call makes the other program write, types, and saves; any later
    // call goes straight to noting and leaving. Each path ends with the window closed or left,
    // which lets a blocking `open` return.
    void see(QWidget* w, const Editor& e, const std::function<void()>& otherActs)
    {
        if (++shows == 1) {
            // The order is the point of the test: the window has already loaded the row, then the
            // row changes underneath it, and only then does the user type.
            otherActs();
            e.type(w);
            typed = e.shown(w);
            if (told)
                toldBefore = told().size();
            // O.K. may delete the window. The guarded pointer turns null in that case, where `w`
            // would be left dangling.
            const QPointer<QWidget> window(w);
            e.ok(w);
            // Carries out a pending deleteLater() now, so that a window closed by O.K. is really
            // gone when it is checked below.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Deleted or merely hidden both count as closed by the save. Nothing is noted, and the
            // window must not be left a second time.
            if (!window || !window->isVisible())
                return;
            w = window;
        }
        // Only the first staying is noted, so a dialog that shows several times cannot overwrite
        // the text it held right after the failed save.
        if (!stayed) {
            stayed = true;
            kept = e.shown(w);
            // With one box before O.K. and two in all afterwards, mid(1) keeps just the second,
            // the one the save caused.
            if (told)
                toldThen = told().mid(toldBefore);
        }
        e.leave(w);
    }
};

// The name includes the namespace, as in "vrn_users::Password", and the sets of windows are
// compared in that form. It is the name of the most derived class that has Q_OBJECT.
QString className(const QObject* o) { return QString::fromLatin1(o->metaObject()->className()); }

// Editors the menus open that the sweep leaves out, and why.
const std::map<QString, QString>& notSwept()
{
    // Keyed by the name className() gives. The text is the reason, kept for the reader; the sweep
    // itself only looks whether the key is there.
    static const std::map<QString, QString> windows{
        {QStringLiteral("vrn_users::Password"),
         QStringLiteral("shows no stored value: it writes a new password, which it asks for twice")},
    };
    return windows;
}

// Whether the window takes typing and keeps it with an O.K. or Save.
bool isEditor(QWidget* w)
{
    // Both halves are needed: a window with such a button but no field takes nothing from the
    // user, and a field without the button is not saved by it. "Exit" is not accepted here, unlike
    // in clickOk(), and "Save" is.
    return button(w, {QStringLiteral("O.K."), QStringLiteral("OK"), QStringLiteral("Save")}) && TakesEntries(w);
}

// The editors every menu command opens, as a user who looks at each window
// and leaves it, picking a list's first row where one is asked for.
std::set<QString> editorsTheMenusOpen()
{
    // Windows are gathered in two ways. Modal ones hold up the command that opens them, so the
    // timer notes and closes them from inside. The others are still open when the command returns
    // and are found by comparing the shown windows before and after.
    std::set<QString> editors;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&editors] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        // A list to pick from stands between the command and its editor. It is answered with its
        // first row, or pressed as it is when empty, and is not itself counted as an editor.
        if (auto* match = qobject_cast<vrn_main::frmMatchList*>(m)) {
            if (match->ListView1->topLevelItemCount() > 0)
                match->ListView1->setCurrentItem(match->ListView1->topLevelItem(0));
            // Put off until this handler has returned, so that whatever the click opens does not
            // run nested inside this tick. With the button as context, the call is dropped if the
            // button is deleted first.
            QTimer::singleShot(0, match->Command1[0], &QPushButton::click);
            return;
        }
        // A dialog can be seen by more than one tick before it closes; the set keeps its name
        // once.
        if (isEditor(m))
            editors.insert(className(m));
        // Closed from the event loop, for the same reason as the list's button, and skipped if the
        // dialog has gone by then.
        QTimer::singleShot(0, m, &QWidget::close);
    });
    watch.start();
    for (const QString& command : vrn_main::Features().CommandItems()) {
        if (command == QLatin1String("mnuChangeDatabase") || command == QLatin1String("mnuFileExit"))
            continue;
        // The windows already there, the main window among them if it is shown, must be neither
        // counted for this command nor closed after it.
        const std::set<QWidget*> before = FormsShown();
        // Command() gives a function that is called at once. For a modal window it returns only
        // after the timer has closed it.
        vrn_main::Features().Command(command)();
        // Collected first and closed afterwards, with guarded pointers, because closing one window
        // may delete another of those opened with it.
        std::vector<QPointer<QWidget>> opened;
        for (QWidget* w : FormsShown())
            if (!before.count(w))
                opened.emplace_back(w);
        for (const QPointer<QWidget>& w : opened)
            if (w) {
                // Judged before closing, while the window still has its fields and buttons.
                if (isEditor(w))
                    editors.insert(className(w));
                w->close();
            }
        // Deletes the closed windows before the next command, so one command's windows do not
        // linger into the next comparison.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return editors;
}

// Answers the question of whose value to keep as told, every other box as
// the scripted prompter does.
class User : public platform::ScriptedPrompter {
public:
    // Read after `whileAsked` has run, so that callback can still change the answer to the
    // question being shown.
    platform::Answer whose = platform::Answer::Cancel;
    // Holds the text of each question about whose value to keep, and no other box. Its size is the
    // number of times the user was asked.
    QStringList asked;
    // Runs while the question is shown, before it is answered.
    std::function<void()> whileAsked;
    platform::Answer MsgBox(const QString& text, platform::Buttons buttons, platform::Icon icon,
                            const QString& title) override
    {
        // The base sees every box, this question included, and its answer is used for all the
        // others.
        const platform::Answer a = ScriptedPrompter::MsgBox(text, buttons, icon, title);
        // The question is known by its exact title. If the title were changed in the program, the
        // scripted answer would be given and `asked` would stay empty, which fails the tests that
        // count the questions.
        if (title != QLatin1String("Changed by another user"))
            return a;
        // Added before `whileAsked` runs, so that during the first question the callback finds a
        // size of 1.
        asked << text;
        if (whileAsked)
            whileAsked();
        return whose;
    }
};

// A row for each editor of the sweep, but those named.
void addEditorRows(const QStringList& except = {})
{
    // The row has the editor's own name, so a failure names the window and one editor can be run
    // alone, for example questionLeavesTheDatabaseFree:process.
    QTest::addColumn<QString>("editor");
    for (const Editor& e : editors())
        if (!except.contains(e.name))
            QTest::newRow(qPrintable(e.name)) << e.name;
}

// The user's typing as the editor stores it.
QString storedMine(const Editor& e)
{
    // Mine becomes 'Typed by the user' with quotes, while the owner's 'QM' and the result's 4.5
    // are returned as written. Mine holds no apostrophe, so it needs no doubling of quotes.
    return e.mineStored == Mine ? QStringLiteral("'%1'").arg(Mine) : e.mineStored;
}

// The user's field as its window labels it, where that is not the column's name.
QString fieldLabel(const Editor& e)
{
    // The document's column is "Document Title" but the question speaks of "Title". An editor
    // missing from this map, such as the process, is asked about under its column's name.
    static const std::map<QString, QString> labels{{QStringLiteral("document"), QStringLiteral("Title")},
                                                   {QStringLiteral("SQL report"), QStringLiteral("Query description")}};
    const auto it = labels.find(e.name);
    return it == labels.end() ? e.mineColumn : it->second;
}

} // namespace

// Each test takes an editor's name from its data row and opens that editor on freshly seeded rows.
// It lets a second connection write while the window is open, then compares the stored row with
// the literals in Editor. The prompter a test installs stands for the user's answers, and what the
// window did comes back in a Visit.
class TestEditorsShared : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void anotherWritersColumnsStay_data();
    void anotherWritersColumnsStay();
    void questionLeavesTheDatabaseFree_data();
    void questionLeavesTheDatabaseFree();
    void changedAgainWhileAskedIsAskedAgain_data();
    void changedAgainWhileAskedIsAskedAgain();
    void rowDeletedMeanwhileIsTold_data();
    void rowDeletedMeanwhileIsTold();
    void untouchedLineBreaksAreNoChange_data();
    void untouchedLineBreaksAreNoChange();
    void everyEditorTheMenusOpenIsSwept();

private:
    // Runs `sql` on a connection of its own, as another program would.
    void other(const QString& sql) { OtherProgramWrites(site_->db().path(), sql); }
    // Opens the editor; once it shows, another program runs `sql`, then the
    // user types and saves.
    Visit visitWhileOtherWrites(const Editor& e, const QString& sql)
    {
        // `open` calls back and returns before this function does, so capturing the locals by
        // reference is sound. An editor that could not be opened gives a Visit with `shows` at 0.
        Visit v;
        e.open([&](QWidget* w) { v.see(w, e, [&] { other(sql); }); });
        return v;
    }
    // Writes on a connection of its own that never waits for the database:
    // empty once written, else the database's refusal.
    QString writeAtOnce(const QString& sql)
    {
        // The connection is looked up by name without opening it, and is made only the first time
        // in a test. cleanup() removes it, since it is bound to the path of that test's database.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("at once"), false);
        if (!db.isValid()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("at once"));
            db.setDatabaseName(site_->db().path());
            // With no waiting time, a lock held by the program comes back as an error at once.
            // With one, the write could wait until the lock had gone and hide it.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        }
        if (!db.open())
            return db.lastError().text();
        QSqlQuery q(db);
        // The empty text for success goes into the tests' lists as well, so an entry also proves
        // that the write was tried.
        return q.exec(sql) ? QString() : q.lastError().text();
    }
    // quote() gives the value as an SQL literal, so it can be compared with the texts in Editor: a
    // text comes back in quotes, 9.5 without, and NULL as NULL, distinct from ''. Without a
    // matching row the result is an empty string.
    QString value(const Editor& e, const QString& column)
    {
        return testsupport::RawColumn(site_->db().path(), QStringLiteral("SELECT quote([%1]) FROM [%2] WHERE %3")
                                                              .arg(column, e.table, e.key))
            .value(0);
    }
    // The list is built once and kept until the program ends, so the reference stays good
    // throughout a test. The names passed in come from editors() itself through the data rows.
    const Editor& editor(const QString& name)
    {
        static const std::vector<Editor> all = editors();
        for (const Editor& e : all)
            if (e.name == name)
                return e;
        return all.front();
    }
    // Declared before main_ so that it is destroyed after it; cleanup() resets the two in that
    // order as well.
    std::unique_ptr<publishtest::Site> site_;
    std::unique_ptr<QMainWindow> main_;
};

// Runs once, before the first test. What is set here is meant to last, while all that belongs to
// one database is made anew in init().
void TestEditorsShared::initTestCase()
{
    testsupport::IsolateEnvironment();
    testsupport::DeclineDateFormatQuestion();
    vrn_main::InstallUiServices();
    // Replaced by a function that ignores what it is given, so a page asked for through it opens
    // nothing. The menu sweep runs nearly every command.
    vrn_main::InstallBrowser([](const QString&) {});
}

// Runs before every data row, so each starts from the same rows whatever the one before it wrote
// or deleted.
void TestEditorsShared::init()
{
    site_ = std::make_unique<publishtest::Site>();
    // Seeded before the main window is shown and the user signs in, so that both find the rows in
    // place.
    seed(site_->db());
    main_ = qualitytest::ShowMainWindow();
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Admin"));
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    // Every right is granted through its member pointer, so that no editor is held back for want
    // of one. The flags are global, which is why cleanup() puts them back.
    for (const vrn_users::RightColumn& r : vrn_users::RightColumns())
        vrn_users::AccessFlags.*(r.right) = true;
}

// Qt Test calls this after a failed check too, when the test has returned early. Windows may still
// be open then, so each one is looked for and not assumed to be gone.
void TestEditorsShared::cleanup()
{
    qualitytest::DiscardProcessEditor();
    {
        // The windows still open may hold typing that was not saved; any box raised while they
        // close is answered by this prompter until the block ends.
        platform::ScopedScriptedPrompter quiet;
        // Button 1 is the way out that does not save, the same one `leave` presses.
        if (vrn_audits::frmAuditCompletion* w = vrn_audits::frmAuditCompletion::instance())
            w->Command1[1]->click();
        if (vrn_meetings::frmMeeting* w = vrn_meetings::frmMeeting::instance())
            w->close();
        // topLevelWidgets() returns a list of its own, so closing windows does not upset the loop.
        // The main window is passed over because main_ owns it and resets it below.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main_.get() && w->isVisible())
                w->close();
    }
    // The user editor loads the program's own main window to set the menus' rights.
    delete vrn_main::frmMain::instance();
    // Has to come before the database goes, so that no window waiting to be deleted outlives it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both names are used again by the next test, whose database has another path. A connection
    // left here would still point to this one.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QSqlDatabase::removeDatabase(QStringLiteral("at once"));
    // The window goes first, while the database it was shown with is still there.
    main_.reset();
    site_.reset();
    vrn_users::AccessFlags = vrn_users::AccessFlagsType{};
}

// Four rows for each editor. The kind is more than a label: the test reads from its ending which
// answer the user gives, so the wording here and there must agree.
void TestEditorsShared::anotherWritersColumnsStay_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("kind");
    for (const Editor& e : editors())
        for (const char* c : {"other columns", "both, mine kept", "both, theirs kept", "both, cancelled"})
            QTest::newRow(qPrintable(e.name + QStringLiteral(": ") + QLatin1String(c))) << e.name << QString::fromLatin1(c);
}

void TestEditorsShared::anotherWritersColumnsStay()
{
    // The other program changes all the listed columns, and in three kinds the user's column too.
    // The columns only it touched must keep its values whatever the user answers; the shared one
    // follows the answer.
    QFETCH(QString, editor);
    QFETCH(QString, kind);
    const Editor& e = this->editor(editor);
    const bool both = kind != QLatin1String("other columns");
    // The prompter is handed over to the program below, so a reference is taken first to read
    // `asked` afterwards.
    auto owned = std::make_unique<User>();
    User& user = *owned;
    // "other columns" falls through to Cancel as well. No question is due there, and if one came
    // the save would be given up and the checks would fail.
    user.whose = kind.endsWith(QLatin1String("mine kept"))     ? platform::Answer::Yes
                 : kind.endsWith(QLatin1String("theirs kept")) ? platform::Answer::No
                                                                : platform::Answer::Cancel;
    vrn_main::InstallPrompter(std::move(owned));

    // All the columns go into one UPDATE. For the purpose with both changing it reads: SET
    // [Certificate No] = 'C-2', [Title] = 'Their title'.
    QStringList set;
    for (const auto& [column, literal] : e.theirs)
        set << QStringLiteral("[%1] = %2").arg(column, literal);
    if (both)
        set << QStringLiteral("[%1] = %2").arg(e.mineColumn, e.theirsOfMine);
    const Visit v = visitWhileOtherWrites(
        e, QStringLiteral("UPDATE [%1] SET %2 WHERE %3").arg(e.table, set.join(QStringLiteral(", ")), e.key));
    QVERIFY2(v.shows > 0, "the window did not open");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked for all four kinds. Saving the whole record as the window had loaded it would put
    // the old values back and fail here.
    for (const auto& [column, literal] : e.theirs)
        QVERIFY2(value(e, column) == literal,
                 qPrintable(QStringLiteral("[%1] is %2, not the other program's %3").arg(column, value(e, column), literal)));
    const QString mine = value(e, e.mineColumn);
    const QString typed = storedMine(e);
    if (!both) {
        // Changes to different columns do not clash, so the user must not be asked at all.
        QCOMPARE(user.asked, QStringList());
        QCOMPARE(mine, typed);
        QVERIFY(!v.stayed);
        return;
    }
    // Just one question, although the other program changed several columns: only the one that
    // both changed needs an answer.
    QCOMPARE(user.asked.size(), 1);
    QVERIFY2(user.asked.first().contains(QStringLiteral("\"%1\"").arg(fieldLabel(e))), qPrintable(user.asked.first()));
    if (user.whose == platform::Answer::Yes) {
        QCOMPARE(mine, typed);
        QVERIFY(!v.stayed);
    } else if (user.whose == platform::Answer::No) {
        // Keeping the other value still completes the save, so the window closes as it does after
        // Yes.
        QCOMPARE(mine, e.theirsOfMine);
        QVERIFY(!v.stayed);
    } else {
        // Nothing saved; the window shows the typing still.
        QCOMPARE(mine, e.theirsOfMine);
        // Cancel differs from No although the stored value is the same: the window is still open,
        // so the typing is not lost.
        QVERIFY(v.stayed);
        QCOMPARE(v.kept, v.typed);
    }
}

// While the user is asked whose value to keep, the database is free: another
// program's write goes through at once, and the user's answer is stored.
void TestEditorsShared::questionLeavesTheDatabaseFree_data()
{
    addEditorRows();
}

void TestEditorsShared::questionLeavesTheDatabaseFree()
{
    QFETCH(QString, editor);
    const Editor& e = this->editor(editor);
    auto owned = std::make_unique<User>();
    User& user = *owned;
    user.whose = platform::Answer::Yes;
    QStringList refused;
    // Runs inside MsgBox(), while the save is waiting for its answer. SQLite locks the whole
    // database file for a write, so adding a row to an unrelated table is enough to show a lock.
    // The type 'ZZZ' belongs to none of the seeded lists.
    user.whileAsked = [&] {
        refused << writeAtOnce(QStringLiteral("INSERT INTO [Groups] ([Group Name], [Group Type]) "
                                              "VALUES ('Written meanwhile', 'ZZZ')"));
    };
    vrn_main::InstallPrompter(std::move(owned));
    // Only the user's column is changed, which is enough to bring up the question.
    const Visit v = visitWhileOtherWrites(
        e, QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE %4").arg(e.table, e.mineColumn, e.theirsOfMine, e.key));
    QVERIFY2(v.shows > 0, "the window did not open");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(user.asked.size(), 1);
    // One empty entry says two things: the callback ran once, and its write was accepted. A
    // refusal would stand here as the database's error text.
    QCOMPARE(refused, QStringList{QString()});
    QVERIFY(!v.stayed);
    QCOMPARE(value(e, e.mineColumn), storedMine(e));
}

// The column changed once more while the user was asked: the answer was
// given to another value, so the user is asked again before anything is
// written.
void TestEditorsShared::changedAgainWhileAskedIsAskedAgain_data()
{
    addEditorRows();
}

void TestEditorsShared::changedAgainWhileAskedIsAskedAgain()
{
    QFETCH(QString, editor);
    const Editor& e = this->editor(editor);
    auto owned = std::make_unique<User>();
    User& user = *owned;
    // The first answer is No and the second Yes. Had the first been acted on, the stored value
    // would not be the user's, so the last check tells the two apart.
    user.whose = platform::Answer::No;
    // A third value, different from the one the question was about: 'AGAIN' for a text, 2 in place
    // of 0, and 0 for any other number. For the log entry the revision goes from 2 to 9, then to 0
    // during the question, and ends as the user's 7.
    const QString again = e.theirsOfMine.startsWith(QLatin1Char('\'')) ? QStringLiteral("'AGAIN'")
                          : e.theirsOfMine == QLatin1String("0")       ? QStringLiteral("2")
                                                                        : QStringLiteral("0");
    QStringList refused;
    // Writes during the first question only. Writing at each one would change the column again
    // every time, and the asking could go on without end.
    user.whileAsked = [&] {
        if (user.asked.size() == 1)
            refused << writeAtOnce(QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE %4")
                                       .arg(e.table, e.mineColumn, again, e.key));
        else
            user.whose = platform::Answer::Yes;
    };
    vrn_main::InstallPrompter(std::move(owned));
    const Visit v = visitWhileOtherWrites(
        e, QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE %4").arg(e.table, e.mineColumn, e.theirsOfMine, e.key));
    QVERIFY2(v.shows > 0, "the window did not open");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked before the number of questions, because a write that was refused would explain a
    // missing second one.
    QCOMPARE(refused, QStringList{QString()});
    QCOMPARE(user.asked.size(), 2);
    QVERIFY(!v.stayed);
    QCOMPARE(value(e, e.mineColumn), storedMine(e));
}

void TestEditorsShared::rowDeletedMeanwhileIsTold_data()
{
    addEditorRows();
}

void TestEditorsShared::rowDeletedMeanwhileIsTold()
{
    QFETCH(QString, editor);
    const Editor& e = this->editor(editor);
    // No question of whose value to keep is expected, so the plain scripted prompter is enough; it
    // records the messages that are compared below.
    platform::ScopedScriptedPrompter boxes;
    Visit v;
    // Set before the window opens, so that see() can tell the boxes from before O.K. from those
    // the save brings up.
    v.told = [&boxes] { return boxes->messages(); };
    e.open([&](QWidget* w) { v.see(w, e, [&] { other(QStringLiteral("DELETE FROM [%1] WHERE %2").arg(e.table, e.key)); }); });
    QVERIFY2(v.shows > 0, "the window did not open");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The whole list is compared, so a second box after O.K. fails as much as a missing or
    // differently worded one.
    QVERIFY2(v.toldThen == QStringList{QString(dba::RowGoneText)}, qPrintable(v.toldThen.join(QStringLiteral(" / "))));
    QVERIFY(v.stayed);
    QCOMPARE(v.kept, v.typed);
    // An UPDATE finds no row by now. This makes sure that the save did not fall back on inserting
    // one.
    QCOMPARE(testsupport::RawColumn(site_->db().path(),
                                    QStringLiteral("SELECT count(*) FROM [%1] WHERE %2").arg(e.table, e.key)),
             QStringList{QStringLiteral("0")});
}

// A multi-line box gives its lines back joined by "\n" where the row holds
// "\r\n", or by "\r\n" where it holds "\n": a field the user did not touch
// is no change of theirs, so O.K. keeps another program's value of it and
// asks nothing.
void TestEditorsShared::untouchedLineBreaksAreNoChange_data()
{
    // The multi-line box of each editor that has one.
    const std::map<QString, QString> boxes{
        {QStringLiteral("form"), QStringLiteral("Description")},
        {QStringLiteral("owner"), QStringLiteral("Scope")},
        {QStringLiteral("checklist item"), QStringLiteral("AuditText")},
        {QStringLiteral("agenda item"), QStringLiteral("Details")},
        {QStringLiteral("action"), QStringLiteral("Action Details")},
        {QStringLiteral("amendment log entry"), QStringLiteral("Details")},
        {QStringLiteral("purpose clause"), QStringLiteral("Notes")},
        {QStringLiteral("audit issue"), QStringLiteral("Details")},
        {QStringLiteral("flow instruction"), QStringLiteral("Note")},
    };
    // The boxes are matched by editor name, so an editor without an entry gets no row here, and
    // one with an entry gets two.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("column");
    // An SQL expression, joined into the stored text with ||, because a literal in SQLite has no
    // escape for a line break.
    QTest::addColumn<QString>("lineBreak"); // as the row holds it, in SQL
    for (const Editor& e : editors())
        if (const auto box = boxes.find(e.name); box != boxes.end()) {
            QTest::addRow("%s, CR LF", qPrintable(e.name)) << e.name << box->second << QStringLiteral("char(13, 10)");
            QTest::addRow("%s, LF", qPrintable(e.name)) << e.name << box->second << QStringLiteral("char(10)");
        }
}

void TestEditorsShared::untouchedLineBreaksAreNoChange()
{
    QFETCH(QString, editor);
    QFETCH(QString, column);
    QFETCH(QString, lineBreak);
    const Editor& e = this->editor(editor);
    // The answer stays at its default, Cancel. If the untouched field were taken for a change, the
    // question would come up and the window would stay, and both are checked.
    auto owned = std::make_unique<User>();
    User& user = *owned;
    vrn_main::InstallPrompter(std::move(owned));
    // The first write, made before the window opens, so that the box loads two lines with the
    // break under test.
    other(QStringLiteral("UPDATE [%1] SET [%2] = 'First line' || %3 || 'second line' WHERE %4")
              .arg(e.table, column, lineBreak, e.key));
    const QString theirs = QStringLiteral("'Their lines'");
    int shows = 0;
    bool stayed = false;
    e.open([&](QWidget* w) {
        // Like Visit::see() but without any typing: the only difference the window could find is
        // the one its own box makes to the line break.
        if (++shows == 1) {
            // The second write, made once the box has loaded the old lines. It gives the save
            // something to overwrite if it wrongly takes the box as changed.
            other(QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE %4").arg(e.table, column, theirs, e.key));
            const QPointer<QWidget> window(w);
            e.ok(w);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!window || !window->isVisible())
                return;
        }
        stayed = true;
        e.leave(w);
    });
    QVERIFY2(shows > 0, "the window did not open");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(user.asked, QStringList());
    // The window still held "First line" and "second line" when O.K. was pressed, so finding the
    // other text shows that the column was not written back.
    QCOMPARE(value(e, column), theirs);
    QVERIFY(!stayed);
}

// The editors above are those the program's menus open: a window with an
// O.K. and a field that a command opens and the sweep does not reach fails here.
void TestEditorsShared::everyEditorTheMenusOpenIsSwept()
{
    // Answers the boxes of both halves of the test: those of the editors opened here, and those of
    // the menu commands run afterwards.
    platform::ScopedScriptedPrompter boxes;
    std::set<QString> swept;
    // The names are taken from the windows that really open, not from a written list, so they
    // follow the classes if these are renamed.
    for (const Editor& e : editors()) {
        e.open([&](QWidget* w) {
            swept.insert(className(w));
            e.leave(w);
        });
        // The checklist item and the flow instruction leave the process editor open beneath them.
        // It is discarded so that the next editor starts without it.
        qualitytest::DiscardProcessEditor();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const std::set<QString> opened = editorsTheMenusOpen();
    // If no command had opened a window, nothing would be missing and the test would pass without
    // having checked anything; this lower bound prevents that.
    QVERIFY(opened.size() >= 4);
    QStringList missing;
    QStringList found;
    for (const QString& window : opened)
        found << window;
    qInfo().noquote() << "editors the menus open:" << found.join(QStringLiteral(", "));
    // A window is accepted if it is swept, if it is listed as no editor, or if it is left out with
    // a reason in notSwept(). For a new editor the usual answer is an entry in editors().
    for (const QString& window : opened)
        if (!swept.count(window) && !NotEditors().count(window) && !notSwept().count(window))
            missing << window;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not swept: ") + missing.join(QStringLiteral(", "))));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestEditorsShared)
#include "tst_editorsshared.moc"
