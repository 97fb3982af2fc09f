// The audit schedule window as its user drives it: what it loads, the totals
// row, moving an audit by dragging it, the auditor pop-up, opening an audit
// or a process, and the header scrolling.
#include "app/runstate.h"
#include "audits/ui/auditline.h"
#include "audits/ui/frmAuditCompletion.h"
#include "audits/ui/frmAuditShd.h"
#include "audits/ui/register.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "core/ui/popper.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "quality/ui/frmProcedure.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

using namespace vrn_audits;

// Drives the audit schedule window by mouse, keyboard and signals and compares what it then shows
// with the rows in the database. Before each test init makes a fresh database copy, signs a user
// in with both rights, fixes the clock and adds processes and audits; the test then opens the
// window through its menu command. The helpers cells and totals read a row by stepping its current
// cell or column, so that twelve months compare with one string. cleanup closes the windows before
// it drops the database they were opened on.
class TestAuditSchedule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        // open() looks its command up in this registry, so it is filled before the first test;
        // once is enough, as registry_ lives as long as the test object.
        Register(registry_);
    }
    void init();
    void cleanup();
    void loadsOpenAuditsOfThisYear();
    void dragMovesAnAudit_data();
    void dragMovesAnAudit();
    void auditorMenu_data();
    void auditorMenu();
    void doubleClickOpens();
    void scrolling();

private:
    // Takes the path of the menu: the registry hands back a callable, the second pair of brackets
    // runs it, and the window is then fetched through instance().
    frmAuditShd* open() const
    {
        registry_.Command(QStringLiteral("mnu_audshed"))();
        return frmAuditShd::instance();
    }
    QString scalar(const QString& sql) const { return db_->scalar(sql); }
    static QStringList cells(AuditLine* line);
    static QStringList totals(frmAuditShd* w);
    static void drag(AuditLine* line, int from, int to);

    vrn_main::Registry registry_;
    std::unique_ptr<testsupport::TemplateCopy> db_;
    // Counts the pop-up menus that reached the chooser set in init, so that a test can prove that
    // none came up.
    int menus_ = 0;
};

void TestAuditSchedule::init()
{
    // The reset goes first, because the user, the rights and the clock set below must outlast it.
    vrn_main::ResetRunState();
    db_ = std::make_unique<testsupport::TemplateCopy>();
    vrn_main::Session.CurrentUserName = QStringLiteral("ADMIN");
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    vrn_users::AccessFlags.eScheduledAudits = true;
    vrn_users::AccessFlags.eAuditor = true;
    // With a fixed day the expected months and dates hold on whatever day the tests run.
    vrn_main::InstallClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 30)); });
    menus_ = 0;
    // Answers for the user in a pop-up menu: it picks the entry with exactly this name, or nothing
    // (null) when the menu has no such entry.
    vrn_main::Popper::InstallChooser([this](QMenu* menu, const QPoint&) -> QAction* {
        ++menus_;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Bea O'Neil"))
                return a;
        return nullptr;
    });
    // The apostrophe is doubled for SQL only; the name is stored with one, so the pop-up test also
    // covers writing a name with a quote in it.
    db_->exec(QStringLiteral("INSERT INTO [User] ([Name], [Auditor]) VALUES ('Bea O''Neil', 1)"));
    // Three lines are expected from these five: process 8 is a draft and process 9 is not
    // approved. The title of process 6 carries an ampersand and a line break tag for the title
    // check.
    db_->exec(QStringLiteral(
        "INSERT INTO [Quality Procedures] ([ID], [Title], [Approved], [Draft], [Audit Frequency]) VALUES "
        "(5, 'Purchasing', 1, 0, 12), (6, 'Sales & Marketing<Br>Europe', 1, 0, 6), (7, 'Design', 1, 0, 12), "
        "(8, 'Draft', 1, 1, 12), (9, 'Unapproved', 0, 0, 12)"));
    // The plan starts on 31 January 2026, the earliest open audit.
    db_->exec(QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Audit Date], [Auditor], [Audit Complete]) VALUES "
        "(1, 5, '2026-01-31 00:00:00', 'Ann', 0), (2, 5, '2026-03-15 00:00:00', '?', 0), "
        "(3, 5, '2027-01-20 00:00:00', 'Bea', 0), (4, 6, '2026-02-05 00:00:00', 'Bea', 0), "
        "(5, 6, '2026-06-10 00:00:00', 'Ann', 0), (6, 7, '2026-03-02 00:00:00', 'Cy', 0), "
        "(7, 7, '2026-02-01 00:00:00', 'Cy', 1), (8, 8, '2026-04-01 00:00:00', 'Cy', 0)"));
}

void TestAuditSchedule::cleanup()
{
    if (frmAuditCompletion* w = frmAuditCompletion::instance())
        w->Command1[1]->click();
    if (auto* editor = vrn_quality::frmProcedure::instance()) {
        // Takes the questions that unloading may raise, so that cleanup never waits for a user.
        platform::ScopedScriptedPrompter quiet;
        // These three are set before Unload so that it meets a cancelled editor with no edits
        // pending.
        editor->Action = QStringLiteral("CANCEL");
        editor->CHANGED = QStringLiteral("FALSE");
        editor->CancelDels = QStringLiteral("FALSE");
        editor->Unload();
    }
    if (frmAuditShd* w = frmAuditShd::instance())
        w->close();
    // Objects given to deleteLater are destroyed only when this event is delivered; delivering it
    // here ends them while the database copy still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vrn_main::Popper::InstallChooser({});
    db_.reset();
    vrn_main::InstallClock({});
    vrn_main::ResetRunState();
}

// Gives the twelve months as text, "1:Ann" for audit 1 of Ann and "-" for an empty cell.
// CellAuditID and CellAuditor speak for the current cell, so the loop has to move it.
QStringList TestAuditSchedule::cells(AuditLine* line)
{
    QStringList shown;
    const int current = line->CurrentCell();
    for (int c = 1; c <= 12; ++c) {
        line->SetCurrentCell(c);
        shown << (line->CellAuditID().toString().isEmpty()
                      ? QStringLiteral("-")
                      : line->CellAuditID().toString() + QLatin1Char(':') + line->CellAuditor().toString());
    }
    // Reading moved the selection; it is put back because tests check CurrentCell and send keys to
    // the selected cell.
    line->SetCurrentCell(current);
    return shown;
}

// Leaves the header on column 12, so a caller that wants one column afterwards sets it again
// first.
QStringList TestAuditSchedule::totals(frmAuditShd* w)
{
    QStringList shown;
    for (int c = 1; c <= 12; ++c) {
        w->AuditHeader2->SetCurrentColumn(c);
        shown << w->AuditHeader2->ColumnText().toString();
    }
    return shown;
}

void TestAuditSchedule::drag(AuditLine* line, int from, int to)
{
    const QPoint a = line->CellRect(from).center();
    const QPoint b = line->CellRect(to).center();
    QTest::mousePress(line, Qt::LeftButton, {}, a);
    // A move to the halfway point comes before the one onto the target, so the line sees the
    // pointer under way as in a real drag.
    QTest::mouseMove(line, (a + b) / 2);
    QTest::mouseMove(line, b);
    QTest::mouseRelease(line, Qt::LeftButton, {}, b);
}

void TestAuditSchedule::loadsOpenAuditsOfThisYear()
{
    frmAuditShd* w = open();
    QVERIFY(w);
    QCOMPARE(open(), w); // a second opening only brings it to the front
    QCOMPARE(w->windowTitle(), QStringLiteral("Audit Schedule Manager"));
    QCOMPARE(int(w->AuditLine1.size()), 3);
    QCOMPARE(w->VScroll1->maximum(), 3);
    // The line break tag turns into a space, and the ampersand is doubled because Qt would take a
    // single one in a label as a shortcut mark.
    QCOMPARE(w->AuditLine1[1]->LineTitle(), QStringLiteral("Sales && Marketing Europe"));
    // Design stands third, so the lines are not sorted by title.
    QCOMPARE(w->AuditLine1[2]->ProcessID(), 7);
    w->AuditHeader1->SetCurrentColumn(1);
    // The month's name in the user's language, cut to three letters.
    const auto label = [](int month) {
        return QLocale().monthName(month, QLocale::LongFormat).left(3) + QStringLiteral("-26");
    };
    QCOMPARE(w->AuditHeader1->ColumnText().toString(), label(1));
    w->AuditHeader1->SetCurrentColumn(12);
    QCOMPARE(w->AuditHeader1->ColumnText().toString(), label(12));
    // January 2027's audit is not folded onto January 2026, so it neither shows nor counts.
    QCOMPARE(cells(w->AuditLine1[0]).join(QLatin1Char(' ')), QStringLiteral("1:Ann - 2:? - - - - - - - - -"));
    QCOMPARE(cells(w->AuditLine1[1]).join(QLatin1Char(' ')), QStringLiteral("- 4:Bea - - - 5:Ann - - - - - -"));
    QCOMPARE(cells(w->AuditLine1[2]).join(QLatin1Char(' ')), QStringLiteral("- - 6:Cy - - - - - - - - -"));
    // March has two: audit 2 of process 5 and audit 6 of process 7.
    QCOMPARE(totals(w).join(QLatin1Char(' ')), QStringLiteral("1 1 2 0 0 1 0 0 0 0 0 0"));
    // Five audits over twelve months are about 0.4 a month, which shows as 0.
    QCOMPARE(w->AuditHeader2->HeaderCaption(), QStringLiteral("Total Audits: 5 (Average: 0)"));
    w->AuditHeader2->SetCurrentColumn(3);
    // March with its two audits is red; April, checked next, has none and is blue.
    QCOMPARE(w->AuditHeader2->ColumnColour(), QColor(255, 0, 0));
    w->AuditHeader2->SetCurrentColumn(4);
    QCOMPARE(w->AuditHeader2->ColumnColour(), QColor(0, 0, 255));

    // Looking changes nothing on the site.
    publish::RepublishFlags = {};
    // The flags were cleared just before, so anything that closing the window marks for publishing
    // shows up in the next check.
    w->close();
    QVERIFY(!publish::NeedToPublish());
}

void TestAuditSchedule::dragMovesAnAudit_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("target"); // 0: Ctrl+Right from the first cell
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("counts");
    // February 2026 has no 31st, so the audit lands on the month's last day. February then counts
    // two, this one and audit 4 of process 6.
    QTest::newRow("one on: 31 Jan to 28 Feb")
        << true << 2 << "- 1:Ann 2:? - - - - - - - - -" << "2026-02-28 00:00:00" << "0 2 2 0 0 1 0 0 0 0 0 0";
    // The cell for March already holds audit 2 of the same process, and a cell takes one audit.
    QTest::newRow("two on would be taken: stays")
        << true << 3 << "1:Ann - 2:? - - - - - - - - -" << "2026-01-31 00:00:00" << "1 1 2 0 0 1 0 0 0 0 0 0";
    // The taken cell for March does not stop a move beyond it; the 31st becomes the 30th in April.
    QTest::newRow("three on: 30 Apr")
        << true << 4 << "- - 2:? 1:Ann - - - - - - - -" << "2026-04-30 00:00:00" << "0 1 2 1 0 1 0 0 0 0 0 0";
    QTest::newRow("by keyboard: 31 Jan to 28 Feb")
        << true << 0 << "- 1:Ann 2:? - - - - - - - - -" << "2026-02-28 00:00:00" << "0 2 2 0 0 1 0 0 0 0 0 0";
    QTest::newRow("without the right: stays")
        << false << 2 << "1:Ann - 2:? - - - - - - - - -" << "2026-01-31 00:00:00" << "1 1 2 0 0 1 0 0 0 0 0 0";
}

void TestAuditSchedule::dragMovesAnAudit()
{
    QFETCH(bool, right);
    QFETCH(int, target);
    QFETCH(QString, line);
    QFETCH(QString, stored);
    QFETCH(QString, counts);
    vrn_users::AccessFlags.eScheduledAudits = right;
    platform::ScopedScriptedPrompter prompter;
    frmAuditShd* w = open();
    // Cleared after opening, so that the check at the end sees only what the move itself raised.
    publish::RepublishFlags = {};
    const QString before = scalar(QStringLiteral("SELECT [Audit Date] FROM [Audit] WHERE [ID] = 1"));
    if (target) {
        drag(w->AuditLine1[0], 1, target);
    } else {
        // Ctrl+Right acts on the selected cell, so January is selected first.
        w->AuditLine1[0]->SetCurrentCell(1);
        QTest::keyClick(w->AuditLine1[0], Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(w->AuditLine1[0]->CurrentCell(), 2); // the selection goes with the audit
    }
    QCOMPARE(cells(w->AuditLine1[0]).join(QLatin1Char(' ')), line);
    QCOMPARE(scalar(QStringLiteral("SELECT [Audit Date] FROM [Audit] WHERE [ID] = 1")), stored);
    QCOMPARE(totals(w).join(QLatin1Char(' ')), counts);
    // A move that is refused, for a taken cell or a missing right, is refused without a message.
    QVERIFY(prompter->requests.empty());
    // A moved audit makes the audit pages due; one that stays, nothing.
    QCOMPARE(publish::RepublishFlags.RepublishAuditPlan, stored != before);
}

void TestAuditSchedule::auditorMenu_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("rowGone");
    QTest::addColumn<int>("menus");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    // Cell 3 is March, where audit 2 still has "?" for its auditor.
    QTest::newRow("unassigned audit gets an auditor") << true << 3 << false << 1 << "Bea O'Neil" << "";
    // The menu still comes up, since the window shows what it loaded; the missing row is told only
    // after a name is chosen.
    QTest::newRow("row gone: cell unchanged") << true << 3 << true << 1 << "?"
                                              << "Could not find audit record to change";
    QTest::newRow("no right: no menu") << false << 3 << false << 0 << "?" << "";
    QTest::newRow("empty cell: no menu") << true << 4 << false << 0 << "" << "";
}

void TestAuditSchedule::auditorMenu()
{
    QFETCH(bool, right);
    QFETCH(int, cell);
    QFETCH(bool, rowGone);
    QFETCH(int, menus);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    vrn_users::AccessFlags.eAuditor = right;
    platform::ScopedScriptedPrompter prompter;
    frmAuditShd* w = open();
    // Deleted after the window has loaded, as another user might do it.
    if (rowGone)
        db_->exec(QStringLiteral("DELETE FROM [Audit] WHERE [ID] = 2"));
    AuditLine* line = w->AuditLine1[0];
    QTest::mouseClick(line, Qt::RightButton, {}, line->CellRect(cell).center());
    QCOMPARE(menus_, menus);
    // The right click selects its cell even where no menu follows.
    QCOMPARE(line->CurrentCell(), cell);
    QCOMPARE(line->CellAuditor().toString(), shown);
    // The name is stored just when a menu came up, so the expected count of menus also tells which
    // name to expect.
    if (!rowGone)
        QCOMPARE(scalar(QStringLiteral("SELECT [Auditor] FROM [Audit] WHERE [ID] = 2")),
                 menus ? QStringLiteral("Bea O'Neil") : QStringLiteral("?"));
    QCOMPARE(prompter->messages().join(QLatin1Char('|')), message);
    // The cell still counts once, whatever name it shows.
    QCOMPARE(totals(w).join(QLatin1Char(' ')), QStringLiteral("1 1 2 0 0 1 0 0 0 0 0 0"));
}

void TestAuditSchedule::doubleClickOpens()
{
    frmAuditShd* w = open();
    AuditLine* line = w->AuditLine1[1];
    QTest::mouseDClick(line, Qt::LeftButton, {}, line->CellRect(1).center());
    QVERIFY(!frmAuditCompletion::instance()); // an empty cell opens nothing
    QTest::mouseDClick(line, Qt::LeftButton, {}, line->CellRect(6).center());
    QVERIFY(frmAuditCompletion::instance());
    QCOMPARE(frmAuditCompletion::instance()->Label3->text(), QStringLiteral("5"));
    // Ten pixels from the left edge is the title and not a month, so this opens the process
    // instead of an audit.
    QTest::mouseDClick(line, Qt::LeftButton, {}, QPoint(10, line->height() / 2));
    QVERIFY(vrn_quality::frmProcedure::instance());
}

void TestAuditSchedule::scrolling()
{
    frmAuditShd* w = open();
    const int lineHeight = w->AuditLine1[0]->height();
    QVERIFY(lineHeight > 0);
    // Gives the number in VIS, which is the index of the last hidden line or -1 for none, and then
    // h or v for each line from the top.
    auto hidden = [w] {
        QString h;
        for (AuditLine* l : w->AuditLine1)
            h += l->height() == 0 ? QLatin1Char('h') : QLatin1Char('v');
        return w->VIS->text() + QLatin1Char(' ') + h;
    };
    emit w->AuditHeader1->Scroll(); // nothing hidden: nothing to show
    QCOMPARE(hidden(), QStringLiteral("-1 vvv"));
    emit w->AuditHeader2->Scroll();
    // Each signal of the lower header hides one more line from the top, and each of the upper
    // header brings one back.
    emit w->AuditHeader2->Scroll();
    QCOMPARE(hidden(), QStringLiteral("1 hhv"));
    QCOMPARE(w->AuditLine1[2]->y(), 0); // the last line moves to the top
    emit w->AuditHeader2->Scroll(); // the last line is never hidden
    QCOMPARE(hidden(), QStringLiteral("1 hhv"));
    emit w->AuditHeader1->Scroll();
    QCOMPARE(hidden(), QStringLiteral("0 hvv"));
    emit w->AuditHeader1->Scroll();
    QCOMPARE(hidden(), QStringLiteral("-1 vvv"));
    QCOMPARE(w->AuditLine1[2]->y(), 2 * lineHeight);

    // The scroll bar: its last step brings the last line to the bottom, its first back to the top.
    w->setMinimumSize(0, 0);
    // Leaves room for exactly two lines between the two header pictures; the minimum size is
    // lifted first, as it would limit the resize.
    w->resize(800, w->Picture1->height() + w->Picture2->height() + 2 * lineHeight);
    QCOMPARE(w->ScrollWindow->height(), 2 * lineHeight);
    w->VScroll1->setValue(w->VScroll1->maximum());
    // Three lines in a view two lines high leave one to scroll, so the picture that holds them
    // moves up by one line height.
    QCOMPARE(w->Picture3->y(), -lineHeight);
    w->VScroll1->setValue(0);
    QCOMPARE(w->Picture3->y(), 0);
}

QTEST_MAIN(TestAuditSchedule)
#include "tst_auditschedule.moc"
