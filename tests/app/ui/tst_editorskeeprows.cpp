// Every editor opened on a row with values at the edges of what its boxes
// show (a time of day, Nulls, a login longer than the user name box takes,
// very small, very large and negative numbers) and closed with O.K. untouched
// leaves the row as it was stored, column for column, in the C locale and in
// a right-to-left one. A login renamed in the user editor goes to every row
// that names the user; an action's due date that cannot be read saves nothing.
#include "../../publish/publishfixture.h"
#include "../../quality/ui/editorfixture.h"
#include "app/ui/frmOptions.h"
#include "audits/ui/checklist.h"
#include "audits/ui/frmAuditCompletion.h"
#include "audits/ui/frmAuditIssue.h"
#include "audits/ui/register.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/helpers.h"
#include "core/state.h"
#include "data/audit.h"
#include "data/user.h"
#include "meetings/ui/actions.h"
#include "meetings/ui/windows.h"
#include "platform/prompter.h"
#include "quality/ui/documents.h"
#include "quality/ui/frmDocument.h"
#include "quality/ui/frmForms.h"
#include "quality/ui/frmProcedure.h"
#include "quality/ui/process.h"
#include "testsupport.h"
#include "ui/modal.h"
#include "users/lists.h"
#include "users/rights.h"
#include "users/ui/frmEditList.h"
#include "users/ui/frmUser.h"

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTreeWidget>
#include <functional>

using testsupport::onModal;

namespace {

// A login of 14 letters: longer than the user name box lets anyone type.
const QString Login = QStringLiteral("QUALITYMANAGER");

// Every column of the rows a condition selects, as SQLite holds them (type
// and value, Null told from empty, a REAL to its last digit).
QStringList rawRows(const QString& file, const QString& table, const QString& where)
{
    // The connection has a name of its own, so opening and dropping it leaves the default
    // connection alone.
    const QString name = QStringLiteral("raw");
    QStringList rows;
    {
        // The handle and both queries live in this inner block because removeDatabase() below must
        // run after the last of them is gone; otherwise Qt warns that the connection is still in
        // use. A return from inside the block skips that removal, so a later call first looks
        // whether the name is still registered.
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            return {QStringLiteral("cannot open ") + file};
        QStringList columns;
        QSqlQuery info(QStringLiteral("PRAGMA table_info([%1])").arg(table), db);
        while (info.next())
            columns << QStringLiteral("'%1=' || quote([%1])").arg(info.value(1).toString());
        // The columns are joined into one expression, such as 'ID=' || quote([ID]) || ' ' ||
        // 'Title=' || quote([Title]), which reads as ID=5 Title='Purchasing'. quote() writes Null
        // as the word NULL; without it a single Null would turn the whole joined text into Null.
        // The condition is pasted in as SQL, and the rowid order lets two readings be compared
        // position by position.
        QSqlQuery q(QStringLiteral("SELECT %1 FROM [%2] WHERE %3 ORDER BY rowid")
                        .arg(columns.join(QStringLiteral(" || ' ' || ")), table, where),
                    db);
        while (q.next())
            rows << q.value(0).toString();
        db.close();
    }
    // The name is given up so that the next call, perhaps on another test's file, starts with a
    // fresh connection.
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// A table and the SQL condition that picks the rows of it an editor could touch. The condition
// goes into the statement as it stands, so "1" means the whole table.
struct Watched {
    QString table;
    QString where;
};

// The tables follow one another in the order given, so a reading before and one after line up as
// long as both use the same list.
QStringList rawRows(const QString& file, const std::vector<Watched>& watched)
{
    QStringList rows;
    for (const Watched& w : watched)
        rows << rawRows(file, w.table, w.where);
    return rows;
}

// "table.column" of every cell of the database that holds the text, letter
// case ignored, once for each such cell.
QStringList cellsHolding(const QString& file, const QString& text)
{
    QStringList cells;
    // The tables come from the schema itself, so a new table is searched without a change here.
    // Names starting with sqlite are SQLite's own bookkeeping.
    for (const QString& table :
         testsupport::RawColumn(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'")))
        for (const QString& column : testsupport::RawColumn(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
            // The whole cell must equal the text: 'Approved by QUALITYMANAGER' does not count as
            // holding QUALITYMANAGER, while 'qualitymanager' does. The text stands between quotes
            // unescaped, so it must not contain an apostrophe.
            const int n = testsupport::RawColumn(file, QStringLiteral("SELECT count(*) FROM [%1] WHERE [%2] = '%3' COLLATE NOCASE")
                                              .arg(table, column, text))
                              .value(0)
                              .toInt();
            // Repeats carry the count: three matching rows of Ownership give "Ownership.User"
            // three times, so comparing two lists also notices a row gained or lost.
            for (int i = 0; i < n; ++i)
                cells << table + QLatin1Char('.') + column;
        }
    cells.sort();
    return cells;
}

// The process editor on process 5, and the audit completion window on audit 11.
vrn_quality::frmProcedure* openProcess()
{
    // The row must have been inserted by the test first. A null return means that it could not be
    // read or that no editor came up, and callers check for it before they click.
    dba::QualityProceduresRecord p;
    p.ID = 5;
    if (!dba::GetQualityProcedures(p))
        return nullptr;
    vrn_quality::OpenProcedureForm(p, false);
    return vrn_quality::frmProcedure::instance();
}

// Needs audit 11 in the database. A failed read, or a window that refuses to open, gives null just
// as openProcess() does.
vrn_audits::frmAuditCompletion* openAudit()
{
    dba::AuditRecord audit;
    audit.ID = 11;
    if (!dba::GetAudit(audit) || !vrn_audits::ShowAuditCompletion(audit))
        return nullptr;
    return vrn_audits::frmAuditCompletion::instance();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row of it, so
// no row sees what an earlier one stored. A test is free to change its database and to leave its
// windows open.
class TestEditorsKeepRows : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of the first init(), for settings that hold for the whole program run.
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        testsupport::DeclineDateFormatQuestion();
        vrn_main::Registry registry;
        vrn_audits::Register(registry);
    }
    void init();
    void cleanup();
    void untouchedOkKeepsTheRow_data();
    void untouchedOkKeepsTheRow();
    void renamedLoginReachesEveryRow();
    void renameThatFailsChangesNothing();
    void renamedMeanwhileRowsFollowTheStoredLogin_data();
    void renamedMeanwhileRowsFollowTheStoredLogin();
    void unreadableDueDateSavesNothing();

private:
    // Works on the database of the current site, so it can be called only between init() and
    // cleanup().
    void exec(const QString& sql) { site_->db().exec(sql); }
    // Declared before the window, so the window is destroyed first if the members go without
    // cleanup(), the same order cleanup() uses.
    std::unique_ptr<publishtest::Site> site_;
    std::unique_ptr<QMainWindow> main_;
};

void TestEditorsKeepRows::init()
{
    // The site comes first because the statements below write to its database.
    site_ = std::make_unique<publishtest::Site>();
    main_ = qualitytest::ShowMainWindow();
    // The Nulls are deliberate: an editor that wrote an empty text back for one of them would
    // change the row. The single 1 at the end goes to uLogin.
    exec(QStringLiteral("INSERT INTO [User] ([Name], [Full Name], [Title], [Email Address], [Password], "
                        "[EscalationUser], [EscalationTime], [uLogin]) VALUES ('%1', NULL, NULL, NULL, NULL, NULL, NULL, 1)")
             .arg(Login));
    // ADMIN is signed in, not the login under test, so the user being edited or renamed is someone
    // other than the one at work. If this read fails, Qt Test skips the test function.
    dba::UserRecord admin;
    QVERIFY(dba::GetUser(admin, QStringLiteral("[Name]='ADMIN'")));
    vrn_main::SignIn(admin.Name, admin.FullName);
    dba::SetSignedInUser(admin.Name);
    vrn_users::SetAccess(admin);
    // The clock stands at 10 March 2026, 09:30, years after the 2022 dates in the test rows, so an
    // editor that stamped the current time on a row would show up as a difference.
    vrn_main::InstallClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 30)); });
}

void TestEditorsKeepRows::cleanup()
{
    // Windows that a test left open, by design or because it stopped at a failed check, are closed
    // while the database they were opened on is still there.
    if (vrn_audits::frmAuditCompletion* w = vrn_audits::frmAuditCompletion::instance())
        w->Command1[1]->click();
    qualitytest::DiscardProcessEditor();
    if (vrn_quality::frmDocument* w = vrn_quality::frmDocument::instance()) {
        // Closing may ask something; the scripted prompter takes such questions so that no real
        // box waits for a person.
        platform::ScopedScriptedPrompter quiet;
        w->ACTION = QStringLiteral("0");
        w->CHANGED = QStringLiteral("FALSE");
        w->close();
    }
    if (vrn_meetings::frmMeeting* w = vrn_meetings::frmMeeting::instance())
        w->close();
    // Objects given to deleteLater() are freed by the event loop, which is not running here.
    // Posting the deletions through by hand gets rid of the closed windows before the main window
    // and the database go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main_.reset();
    site_.reset();
    // The clock and the default locale belong to the whole process, so both are put back for the
    // next row.
    vrn_main::InstallClock({});
    QLocale::setDefault(QLocale::system());
}

void TestEditorsKeepRows::untouchedOkKeepsTheRow_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("number"); // the stored number of the editors with number boxes
    // These editors run once in each locale, with an empty number.
    const QStringList plain = {QStringLiteral("process"), QStringLiteral("document"), QStringLiteral("form"),
                               QStringLiteral("user"), QStringLiteral("audit issue"), QStringLiteral("meeting"),
                               QStringLiteral("action"), QStringLiteral("options"), QStringLiteral("list")};
    // These two run with four numbers in each locale. That makes 9 + 2 x 4 = 17 rows for a locale
    // and 34 in all.
    const QStringList numbered = {QStringLiteral("audit completion"), QStringLiteral("checklist item")};
    for (const char* locale : {"C.UTF-8", "he_IL.UTF-8"}) {
        for (const QString& editor : plain)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(locale), editor)))
                << QString::fromLatin1(locale) << editor << QString();
        // 5e-05 would be lost if a box rounded it to a few decimals, 1e15 tends to be shown with
        // an exponent or group separators, and -5 tests the sign.
        for (const QString& editor : numbered)
            for (const char* number : {"12.5", "5e-05", "1e15", "-5"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(QLatin1String(locale), editor,
                                                                      QLatin1String(number))))
                    << QString::fromLatin1(locale) << editor << QString::fromLatin1(number);
    }
}

void TestEditorsKeepRows::untouchedOkKeepsTheRow()
{
    QFETCH(QString, locale);
    QFETCH(QString, editor);
    QFETCH(QString, number);
    // "he_IL.UTF-8" is cut at the dot to "he_IL", the form QLocale takes. The default is set
    // before the editor opens because a QLocale takes it up when it is constructed.
    QLocale::setDefault(locale.startsWith(QLatin1String("C.")) ? QLocale::c()
                                                               : QLocale(locale.section(QLatin1Char('.'), 0, 0)));
    // What the editors around a row need: a process with an approving owner,
    // an audit of it, the list entries they choose from.
    exec(QStringLiteral("INSERT INTO [Groups] ([ID], [UserID], [Group Name], [Group Type], [Graphic File]) VALUES "
                        "(40, '%1', 'New', 'AST', NULL), (50, '%1', 'Minor', 'AIT', NULL), "
                        "(60, '%1', 'Speed', 'KSF', NULL), (70, NULL, 'Call', 'ACT', NULL)")
             .arg(Login));
    // Both the audit and the checklist item below point at this process by its number 5. Its dates
    // carry a time of day, even seconds, which a box showing just the day would drop.
    exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [UserID], [Title], [Scope], [Reason], "
                        "[Method And Communication], [CreationDate], [CreationAuthor], [Approved], [Revision], "
                        "[Audit Frequency], [Draft], [Next Audit], [Changes], [Date Changed], [Label], "
                        "[Quality Procedures], [Purpose], [Heading]) VALUES (5, '%1', 'Purchasing', NULL, NULL, "
                        "NULL, '2022-06-14 09:00:00', '%1', 0, 3, 12, 0, '2022-07-14 09:30:00', NULL, "
                        "'2022-06-15 10:11:12', NULL, NULL, NULL, NULL)")
             .arg(Login));
    // The second row is for document 4, which the document case inserts further down.
    exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Approves Changes], [Type]) VALUES "
                        "(5, '%1', 1, 'P'), (4, '%1', 1, 'D')")
             .arg(Login));
    // One text is filled and its neighbours are Null, so a value written to the wrong column, or a
    // Null turned into an empty text, shows in the comparison.
    exec(QStringLiteral("INSERT INTO [Audit] ([ID], [UserID], [QP ID], [Auditor], [Audit Date], [Observations], "
                        "[Minor Nonconformances], [Major Nonconformances], [Suggested Changes], "
                        "[CorrectiveActionReqd], [CorrectiveActionDate], [CorrectiiveActionText], [Audit Complete], "
                        "[Outstanding Issue], [Issued], [Status]) VALUES (11, '%1', 5, '%1', '2022-06-14 09:00:00', "
                        "NULL, 'kept', NULL, NULL, 1, '2022-06-20 16:45:00', NULL, 0, 1, 1, 40)")
             .arg(Login));
    // The number goes into the statements as a bare literal. An empty one would leave a gap
    // between two commas and break the SQL, so the plain editors get 12.5.
    const QString value = number.isEmpty() ? QStringLiteral("12.5") : number;
    // The number is stored in three columns here, Measurement, Target Level and Critical Level.
    // The text has a CR LF line break on purpose: Qt's text boxes hand back a lone LF, so saving
    // the box's text as it stands would alter the row.
    exec(QStringLiteral("INSERT INTO [Audit Checklist] ([ID], [UserID], [Procedure ID], [AuditText], [Measurement], "
                        "[Measurement Name], [Target Level], [High], [Low], [Goal], [KSF], [High Target], "
                        "[Low Target], [Critical Level], [Breach], [Audit Date]) VALUES (1, '%1', 5, "
                        "'Deliveries\r\non time', %2, 'Deliveries', %2, NULL, NULL, NULL, 60, 1, 0, %2, 0, "
                        "'2022-06-14 09:00:00')")
             .arg(Login, value));
    exec(QStringLiteral("INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [Measurement], [OK], "
                        "[Date], [ID]) VALUES (11, 1, %1, 1, '2022-06-14 09:00:00', NULL)")
             .arg(value));

    // Each branch below fills in the rows to watch and the way to open its editor and press O.K.;
    // the steps after the branches are shared. The function is kept for later because the first
    // reading must come between the branch's inserts and the click.
    std::vector<Watched> watched;
    std::function<void()> openAndOk;
    platform::ScopedScriptedPrompter boxes;
    if (editor == QLatin1String("process")) {
        watched = {{QStringLiteral("Quality Procedures"), QStringLiteral("[ID]=5")}};
        openAndOk = [] {
            vrn_quality::frmProcedure* w = openProcess();
            QVERIFY(w);
            // O.K. is Command1[1] in this editor but Command1[0] in several others. That the
            // editor has gone is checked as well, since one that refused to save would leave the
            // row unchanged and pass the comparison.
            w->Command1[1]->click();
            QVERIFY(!vrn_quality::frmProcedure::instance());
        };
    } else if (editor == QLatin1String("document")) {
        exec(QStringLiteral("INSERT INTO [Documents] ([ID], [UserID], [Document Title], [FileName], "
                            "[Include in Quality Tree], [Details], [Creation Date], [Last Edited], [User Edited], "
                            "[Revision], [Approved], [Changes], [Draft]) VALUES (4, '%1', 'Policy', 'policy.html', "
                            "1, NULL, '2022-06-14 09:00:00', '2022-06-15 10:11:12', '%1', 2, 0, NULL, 0)")
                 .arg(Login));
        watched = {{QStringLiteral("Documents"), QStringLiteral("[ID]=4")}};
        openAndOk = [] {
            vrn_quality::OpenDocumentForm(4, false);
            vrn_quality::frmDocument* w = vrn_quality::frmDocument::instance();
            QVERIFY(w);
            w->Command1[0]->click();
            QVERIFY(!vrn_quality::frmDocument::instance());
        };
    } else if (editor == QLatin1String("form")) {
        exec(QStringLiteral("INSERT INTO [Forms] ([ID], [UserID], [Title], [Revision], [OldName], [File Name], "
                            "[GroupID], [FileDate], [Scalable], [ImageFile], [Description], [Print], [Discontinued], "
                            "[ContainsAddress], [ContainsTelNo]) VALUES (3, '%1', 'Leave', 4, NULL, 'leave.pdf', "
                            "NULL, '2022-06-14 09:00:00', 0, NULL, 'Two\r\nlines', 0, 0, 0, 0)")
                 .arg(Login));
        watched = {{QStringLiteral("Forms"), QStringLiteral("[ID]=3")}};
        // The click is arranged before the form is opened, because a modal dialog holds the
        // opening call until it closes. The same order is used for each modal editor below.
        openAndOk = [] {
            onModal<vrn_quality::frmForms>([](vrn_quality::frmForms* d) { d->Command2[0]->click(); });
            vrn_quality::OpenModal_Forms(3, true, false);
        };
    } else if (editor == QLatin1String("user")) {
        // The stored login has more letters than its box lets anyone type, so a box that cut it
        // short on loading would rename the user on O.K.
        watched = {{QStringLiteral("User"), QStringLiteral("[Name]='%1'").arg(Login)}};
        openAndOk = [] {
            onModal<vrn_users::frmUser>([](vrn_users::frmUser* w) { w->Command1[0]->click(); });
            vrn_users::EditUser(Login);
        };
    } else if (editor == QLatin1String("audit completion")) {
        // The audit, its measurement and the checklist item are watched together, as the test
        // number is stored in both of the last two.
        watched = {{QStringLiteral("Audit"), QStringLiteral("[ID]=11")},
                   {QStringLiteral("Check List Completion"), QStringLiteral("[Audit ID]=11")},
                   {QStringLiteral("Audit Checklist"), QStringLiteral("[ID]=1")}};
        openAndOk = [] {
            vrn_audits::frmAuditCompletion* w = openAudit();
            QVERIFY(w);
            w->Command1[0]->click();
        };
    } else if (editor == QLatin1String("checklist item")) {
        watched = {{QStringLiteral("Audit Checklist"), QStringLiteral("[ID]=1")}};
        openAndOk = [] {
            vrn_quality::frmProcedure* w = openProcess();
            QVERIFY(w);
            // The item has to be the current one before the button is pressed, as that is how the
            // list tells which item to edit. The process editor itself stays open, and cleanup()
            // discards it.
            w->ListView4->setCurrentItem(w->ListView4->topLevelItem(0));
            onModal<vrn_audits::frmAuditChk>([](vrn_audits::frmAuditChk* d) { d->Command1[0]->click(); });
            w->Command5[2]->click();
        };
    } else if (editor == QLatin1String("audit issue")) {
        exec(QStringLiteral("INSERT INTO [Audit Issues] ([ID], [UserID], [Audit ID], [Cleared], [Type], [Details]) "
                            "VALUES (21, '%1', 11, 0, 50, 'Late\r\ndelivery')")
                 .arg(Login));
        watched = {{QStringLiteral("Audit Issues"), QStringLiteral("[ID]=21")}};
        openAndOk = [] {
            vrn_audits::frmAuditCompletion* w = openAudit();
            QVERIFY(w);
            // With exactly one issue in the list, topLevelItem(0) below is sure to exist and to be
            // issue 21.
            QCOMPARE(w->ListView2->topLevelItemCount(), 1);
            onModal<vrn_audits::frmAuditIssue>([](vrn_audits::frmAuditIssue* d) { d->Command2[0]->click(); });
            vrn_audits::EditAuditIssue(11, w->ListView2->topLevelItem(0), w);
        };
    } else if (editor == QLatin1String("meeting")) {
        exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [UserID], [Date], [Venue], [Title], [Chair Person], "
                            "[Next Meeting], [Publish], [Previous Meeting], [Made By Wizard], [Meeting Complete], "
                            "[Date of Next Meeting]) VALUES (3, '%1', '2022-06-14 09:00:00', NULL, 'Review', NULL, "
                            "'2022-07-14 09:30:00', 0, NULL, 0, 0, NULL)")
                 .arg(Login));
        watched = {{QStringLiteral("Meeting"), QStringLiteral("[ID]=3")}};
        openAndOk = [] {
            vrn_meetings::ShowMeeting(3);
            vrn_meetings::frmMeeting* w = vrn_meetings::frmMeeting::instance();
            QVERIFY(w);
            w->Command1->click();
            // The closed window is deleted later by the event loop, so its deletion is pushed
            // through before instance() is asked whether it is gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!vrn_meetings::frmMeeting::instance());
        };
    } else if (editor == QLatin1String("action")) {
        // Action type 70 is the 'Call' entry inserted into Groups above, so the dialog has an
        // entry to match the stored number.
        exec(QStringLiteral("INSERT INTO [Actions] ([ID], [UserID], [Completion Date], [Person Actioned], "
                            "[Action Details], [Agenda ID], [Complete], [Audit Issue ID], [ActionType], [Audit], "
                            "[Outcome], [Closed]) VALUES (8, '%1', '2022-06-14 09:00:00', '%1', 'Call\r\nsupplier', "
                            "NULL, 0, NULL, 70, 0, NULL, NULL)")
                 .arg(Login));
        watched = {{QStringLiteral("Actions"), QStringLiteral("[ID]=8")}};
        openAndOk = [] {
            onModal<vrn_meetings::frmAction>([](vrn_meetings::frmAction* d) { d->Command1[0]->click(); });
            vrn_meetings::EditAction(8, false);
        };
    } else if (editor == QLatin1String("options")) {
        // The site already has a settings row with number 1, so it is updated rather than
        // inserted. The address has four long lines with CR LF between them, and the revision is
        // negative.
        exec(QStringLiteral("UPDATE [System Settings] SET [UserID] = '%1', [Contact] = 'Quality Manager of the Year "
                            "2022', [Address] = '1 Main Street\r\nA town with a rather long name\r\nThe county of "
                            "ever so many words\r\nAnd a post code', [Fax Number] = NULL, [Telephone Number] = NULL, "
                            "[Default Revision] = -5, [Printed Message] = NULL, [Custom Title] = NULL, "
                            "[MAPI UserName] = NULL, [SMTP Server] = NULL, [Scheme] = 'Corporate' WHERE [ID] = 1")
                 .arg(Login));
        QVERIFY(testsupport::WriteFile(site_->out() + QStringLiteral("/index.html"), "<html></html>"));
        // The settings are also held in a global record, which is read again here so that it
        // agrees with the row just updated.
        vrn_main::Company.SysSettings.ID = 1;
        QVERIFY(dba::GetSystemSettings(vrn_main::Company.SysSettings));
        watched = {{QStringLiteral("System Settings"), QStringLiteral("[ID]=1")}};
        // The window is never shown: click() works on a hidden button as long as it is enabled,
        // and the window is destroyed when the lambda ends.
        openAndOk = [] {
            vrn_main::frmOptions w;
            w.cmdOK->click();
        };
    } else if (editor == QLatin1String("list")) {
        // The whole table is watched, so a change to an entry of another list, or an entry added
        // or removed, is caught too.
        watched = {{QStringLiteral("Groups"), QStringLiteral("1")}};
        openAndOk = [] {
            onModal<vrn_users::frmEditList>([](vrn_users::frmEditList* d) { d->Command1[2]->click(); });
            vrn_users::EditList(vrn_users::ActionTypes);
        };
    }
    const QStringList before = rawRows(site_->db().path(), watched);
    // A condition that matched nothing would give two empty lists, which compare equal and prove
    // nothing.
    QVERIFY(!before.isEmpty());
    openAndOk();
    // A failed check inside the lambda leaves just the lambda, not this function, so the failure
    // is looked up here before the rows are compared.
    if (QTest::currentTestFailed())
        return;
    const QStringList after = rawRows(site_->db().path(), watched);
    QCOMPARE(after, before);
}

namespace {
// Rows that name the login: one made by the user in every table that records
// who made its rows, and one in each column that names a person. A login is
// the same in any letter case.
void nameTheLoginEverywhere(const testsupport::TemplateCopy& db, const QString& login)
{
    // The tables are found by their UserID column, so a table added later is covered by itself.
    // Each gets a row with nothing but UserID set.
    for (const QString& table : testsupport::RawColumn(db.path(), QStringLiteral("SELECT m.name FROM sqlite_master AS m WHERE "
                                                                    "m.type='table' AND EXISTS (SELECT 1 FROM "
                                                                    "pragma_table_info(m.name) WHERE name='UserID')")))
        db.exec(QStringLiteral("INSERT INTO [%1] ([UserID]) VALUES ('%2')").arg(table, login));
    // Pairs of table and column. Their rows hold the login in small letters, so a rename that
    // compared letter case would miss them.
    const char* const people[][2] = {
        {"Actions", "Person Actioned"}, {"Agenda", "Contributor"},   {"Attendees", "Name"},
        {"Audit", "Auditor"},           {"Ownership", "User"},       {"Training", "User"},
        {"Training", "Completed By"},   {"Notification Log", "Recipient"}, {"User", "EscalationUser"},
        {"Quality Procedures", "CreationAuthor"}, {"Documents", "User Edited"}};
    for (const auto& p : people)
        db.exec(QStringLiteral("INSERT INTO [%1] ([%2]) VALUES ('%3')")
                    .arg(QLatin1String(p[0]), QLatin1String(p[1]), login.toLower()));
    // Texts that merely mention it, and another login that begins with it.
    db.exec(QStringLiteral("INSERT INTO [Updates] ([Details]) VALUES ('Approved by %1')").arg(login));
    // QUALITYMANAGERX must survive the rename, which a replacement of the beginning of the text
    // would not allow.
    db.exec(QStringLiteral("INSERT INTO [Ownership] ([User]) VALUES ('%1X')").arg(login));
}

// O.K. on the login renamed; a save that failed leaves the editor open with
// the typed login (given back in `kept`), and Cancel then closes it.
void renameInEditor(const QString& from, const QString& to, QString* kept = nullptr)
{
    // The dialog closes itself after a good save. If it is still visible, the save failed, and
    // without the Cancel click EditUser() would not return.
    onModal<vrn_users::frmUser>([to, kept](vrn_users::frmUser* w) {
        w->Text1[0]->setText(to);
        w->Command1[0]->click();
        if (!w->isVisible())
            return;
        if (kept)
            *kept = w->Text1[0]->text();
        w->Command1[1]->click();
    });
    vrn_users::EditUser(from);
}
} // namespace

void TestEditorsKeepRows::renamedLoginReachesEveryRow()
{
    const QString file = site_->db().path();
    nameTheLoginEverywhere(site_->db(), Login);
    const QStringList named = cellsHolding(file, Login);
    // The 11 pairs and the user's own row give 12 cells, so more than 30 means that at least 19
    // came from UserID columns. The check keeps the test from passing on a nearly empty list.
    QVERIFY(named.size() > 30);
    platform::ScopedScriptedPrompter boxes;
    renameInEditor(Login, QStringLiteral("QMGR"));
    QCOMPARE(boxes->messages(), QStringList());
    QCOMPARE(cellsHolding(file, Login), QStringList());
    // The new login must sit in exactly the cells the old one had, counted with repeats, so no row
    // is missed, lost or added.
    QCOMPARE(cellsHolding(file, QStringLiteral("QMGR")), named);
    QCOMPARE(testsupport::RawColumn(file, QStringLiteral("SELECT [Details] FROM [Updates] WHERE [Details] LIKE 'Approved%'")),
             QStringList{QStringLiteral("Approved by %1").arg(Login)});
    QCOMPARE(cellsHolding(file, Login + QLatin1Char('X')), QStringList{QStringLiteral("Ownership.User")});
}

void TestEditorsKeepRows::renameThatFailsChangesNothing()
{
    // A row that cannot be written (another program's rule refuses it) keeps
    // every row, the user's own included, as it was.
    const QString file = site_->db().path();
    nameTheLoginEverywhere(site_->db(), Login);
    // ABORT undoes just the statement that hit the trigger and leaves earlier updates of the same
    // transaction in place. The rows stay as they were only if the save rolls back the rest as
    // well.
    exec(QStringLiteral("CREATE TRIGGER [no training changes] BEFORE UPDATE ON [Training] "
                        "BEGIN SELECT RAISE(ABORT, 'training rows are locked'); END"));
    const QStringList named = cellsHolding(file, Login);
    platform::ScopedScriptedPrompter boxes;
    QString kept;
    renameInEditor(Login, QStringLiteral("QMGR"), &kept);
    // An empty text here would mean that the window had closed as if the save had worked.
    QCOMPARE(kept, QStringLiteral("QMGR"));
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY2(boxes->messages().first().startsWith(QStringLiteral("The user could not be saved; nothing has been "
                                                                 "changed.")),
             qPrintable(boxes->messages().first()));
    QVERIFY(boxes->messages().first().contains(QStringLiteral("training rows are locked")));
    QCOMPARE(cellsHolding(file, Login), named);
    QCOMPARE(cellsHolding(file, QStringLiteral("QMGR")), QStringList());
}

void TestEditorsKeepRows::renamedMeanwhileRowsFollowTheStoredLogin_data()
{
    QTest::addColumn<platform::Answer>("answer"); // to "Changed by another user" about the login
    QTest::addColumn<QString>("kept");  // the login every row holds after the save
    // Yes keeps the login typed in the window, No the one the other program stored meanwhile.
    QTest::newRow("mine") << platform::Answer::Yes << QStringLiteral("QMGR");
    QTest::newRow("theirs") << platform::Answer::No << QStringLiteral("BILL");
}

void TestEditorsKeepRows::renamedMeanwhileRowsFollowTheStoredLogin()
{
    // Another program renames the login, and its rows with it, while this
    // user's window is open on it: the rows follow whichever login is kept,
    // and none is left with a login no user has.
    QFETCH(platform::Answer, answer);
    QFETCH(QString, kept);
    const QString file = site_->db().path();
    nameTheLoginEverywhere(site_->db(), Login);
    const QStringList named = cellsHolding(file, Login);
    platform::ScopedScriptedPrompter boxes;
    boxes->answers = {answer};
    // This runs once the window is open and has read the old login, so the change below happens
    // behind its back.
    onModal<vrn_users::frmUser>([this, &named](vrn_users::frmUser* w) {
        // A cell listed several times repeats its UPDATE, and the repeats find nothing left to
        // change. The user's own row is among the cells, so the login itself is renamed too.
        for (const QString& cell : named) {
            const QStringList tc = cell.split(QLatin1Char('.'));
            exec(QStringLiteral("UPDATE [%1] SET [%2] = 'BILL' WHERE [%2] = '%3' COLLATE NOCASE")
                     .arg(tc[0], tc[1], Login));
        }
        w->Text1[0]->setText(QStringLiteral("QMGR"));
        w->Command1[0]->click();
        // A window left open by a failed save is cancelled, so that EditUser() returns and the
        // checks below can report it.
        if (w->isVisible())
            w->Command1[1]->click();
    });
    vrn_users::EditUser(Login);
    QCOMPARE(boxes->requests.size(), std::size_t(1));
    QCOMPARE(boxes->requests[0].title, QStringLiteral("Changed by another user"));
    QCOMPARE(cellsHolding(file, Login), QStringList());
    // The list was taken under the first login, but it holds places, not values, so it also serves
    // for whichever login was kept.
    QCOMPARE(cellsHolding(file, kept), named);
}

void TestEditorsKeepRows::unreadableDueDateSavesNothing()
{
    exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Completion Date], [Person Actioned], [Action Details]) "
                        "VALUES (8, '2022-06-14 09:00:00', 'ADMIN', 'Call supplier')"));
    const QString file = site_->db().path();
    const QStringList before = rawRows(file, QStringLiteral("Actions"), QStringLiteral("[ID]=8"));
    platform::ScopedScriptedPrompter boxes;
    bool reopened = false;
    // The second handler is set up inside the first, after O.K., so that it meets the dialog when
    // it comes back and not the one already open. Both finish before EditAction() returns, which
    // keeps the reference to the flag valid.
    onModal<vrn_meetings::frmAction>([&reopened](vrn_meetings::frmAction* d) {
        d->Text1->setPlainText(QStringLiteral("Call the other supplier"));
        d->Text3->setText(QStringLiteral("31 Febtember"));
        d->Command1[0]->click();
        // The dialog comes back with what was typed; Cancel leaves it.
        onModal<vrn_meetings::frmAction>([&reopened](vrn_meetings::frmAction* again) {
            // The flag becomes true only if a second dialog appeared and still had the typed text
            // in it.
            reopened = again->Text1->toPlainText() == QLatin1String("Call the other supplier");
            again->Command1[1]->click();
        });
    });
    vrn_meetings::EditAction(8, false);
    QVERIFY(reopened);
    QCOMPARE(boxes->messages().size(), 1);
    QVERIFY2(boxes->messages().first().startsWith(QStringLiteral("The Due Date is not a valid date.")),
             qPrintable(boxes->messages().first()));
    QCOMPARE(rawRows(file, QStringLiteral("Actions"), QStringLiteral("[ID]=8")), before);

    // A date the box reads is stored as a day.
    onModal<vrn_meetings::frmAction>([](vrn_meetings::frmAction* d) {
        // The text is made by the program's own date format, so the test does not depend on how
        // dates are written on the machine. The row's earlier 09:00 is not carried over: 1 July
        // 2022 is stored as 2022-07-01 00:00:00.
        d->Text3->setText(vrn_main::BoxDateText(dba::MakeDateTime(2022, 7, 1)));
        d->Command1[0]->click();
    });
    vrn_meetings::EditAction(8, false);
    QCOMPARE(testsupport::RawColumn(file, QStringLiteral("SELECT [Completion Date] FROM [Actions] WHERE [ID]=8")),
             QStringList{QStringLiteral("2022-07-01 00:00:00")});
}

// Provides main() with an application object, which the windows need. The .moc file is included
// after it because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestEditorsKeepRows)
#include "tst_editorskeeprows.moc"
