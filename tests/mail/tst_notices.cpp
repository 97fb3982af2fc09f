// The notices the system builds: approvals, overdue audits, changed forms,
// the envelope cell and the memorandum page.
#include "mailfixture.h"

#include "mail/memo.h"
#include "mail/notifier.h"
#include "mail/notices.h"
#include "mail/queue.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/run.h"

using namespace mailtest;

namespace {
// The expected notice texts are compared whole, line ends included, so pieces are joined with this
// carriage return and line feed.
const QString crlf = QStringLiteral("\r\n");

// Returns the file's text read as UTF-8. A file that can't be opened gives an empty string, the
// same as an empty file, so a check that something is absent needs a positive check beside it.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// Each test puts rows straight into its own copy of the template database, calls a builder or a
// sending, and then reads the notification log, the memo page or the cell text back. QtTest runs
// init and cleanup around each test and each data row, so nothing queued by one is seen by the
// next.
class TestNotices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::IsolateEnvironment(); }
    void init()
    {
        // The order counts: FreshDatabase resets the run state before it makes the copy, so the
        // mail settings are filled in after that reset.
        db_ = FreshDatabase();
        MailSettings(vrn_mail::MemoPage);
        // Expected values hang on this moment: an audit of 10 March is not yet overdue, an item
        // without an update shows 9:00 of that day, and the memo page is dated with it.
        platform::setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
    }
    void cleanup()
    {
        // QtTest calls cleanup after a failed test as well, so the fixed time set in init is taken
        // back here rather than at the end of each test.
        platform::setClock({});
        db_.reset();
    }

    void approvalNotices_data();
    void approvalNotices();
    void overdueAuditsListEarlierOnes();
    void formChangeGoesToEveryOwner();
    void envelopeCell();
    void memoPage();
    void memoPageNotWrittenLeavesRowsPending();
    void memoPageStaysAfterThePublishDialog();

private:
    // Flattens the log rows of one message type to "recipient#item#message", in order of ID. As
    // IDs follow the order of queueing, comparing the list also checks who was served first. When
    // opening the log gives zero or less, the list is empty.
    QStringList queued(qint16 type) const
    {
        QStringList out;
        dba::RecordsetPtr rs;
        if (dba::OpenNotificationLog(rs, QStringLiteral("*"), QStringLiteral("MsgType=") + QString::number(type),
                                     QStringLiteral("[ID]"))
            > 0)
            for (; !rs->Eof(); rs->MoveNext()) {
                const dba::NotificationLogRecord r = dba::FetchNotificationLog(rs);
                out << r.Recipient + QStringLiteral("#") + QString::number(r.ItemID) + QStringLiteral("#") + r.Msg;
            }
        return out;
    }
    // Owns the database copy for one test: made in init, released in cleanup.
    std::unique_ptr<testsupport::TemplateCopy> db_;
};

// Two kinds of item times two formats. QtTest pairs this slot with approvalNotices by its name and
// runs the test once for each row, with a fresh database each time.
void TestNotices::approvalNotices_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("documents");
    QTest::newRow("processes, HTML") << true << false;
    QTest::newRow("processes, plain") << false << false;
    QTest::newRow("documents, HTML") << true << true;
    QTest::newRow("documents, plain") << false << true;
}

// Seeds items, owners and updates so that each reason for leaving someone out occurs once, then
// compares the complete notices. The kind of item picks the table, the title column, the type
// letter, the builder and the message type (0 for processes, 1 for documents).
void TestNotices::approvalNotices()
{
    QFETCH(bool, html);
    QFETCH(bool, documents);
    vrn_main::Company.SysSettings.HTMLFormat = html;
    const QString table = documents ? QStringLiteral("[Documents]") : QStringLiteral("[Quality Procedures]");
    const QString title = documents ? QStringLiteral("[Document Title]") : QStringLiteral("[Title]");
    const QString type = documents ? QStringLiteral("D") : QStringLiteral("P");
    // Items 4 and 9 await approval and 12 is already approved. The long title has an ampersand for
    // the HTML escaping and is longer than the 29 characters the plain table gives it; "Sal" needs
    // padding instead.
    db_->exec(QStringLiteral("INSERT INTO %1 ([ID], %2, [Revision], [Approved]) VALUES "
                             "(4, 'Purchasing & Stores control procedure', 3, 0), (9, 'Sal', 1, 0), (12, 'Done', 1, 1)")
                  .arg(table, title));
    // Amy has to approve 4 and 9, bob only 4. Cat has already approved 4, and dan's item 12 is
    // approved, so neither of them may get a notice.
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Approves Changes], [Changes Approved], "
                             "[Type]) VALUES (4, 'amy', 1, 0, '%1'), (9, 'amy', 1, 0, '%1'), (4, 'bob', 1, 0, '%1'), "
                             "(4, 'cat', 1, 1, '%1'), (12, 'dan', 1, 0, '%1')")
                  .arg(type));
    // Item 4 stands at revision 3, so update 31 supplies its date and details, and 32, of revision
    // 2, must not appear. Item 9 has no update at all. The line break and the umlaut in the
    // details check how they pass into each format.
    db_->exec(QStringLiteral("INSERT INTO [Updates] ([ID], [Type], [QP ID], [Revision], [Date], [Details]) VALUES "
                             "(31, '%1', 4, 3, '2026-02-01 00:00:00', 'New supplier check'||char(13)||char(10)||'Ä line'), "
                             "(32, '%1', 4, 2, '2026-01-01 00:00:00', 'old revision')")
                  .arg(type));
    if (documents)
        vrn_mail::NotifyOutstandingDocApprovals();
    else
        vrn_mail::NotifyOutstandingQPApprovals();

    // Item 4 shows the date of update 31. Item 9 has no update to take a date from and shows the
    // time of the fixed clock.
    const QString d4 = publish::GeneralDateText(dba::MakeDateTime(2026, 2, 1));
    const QString d9 = publish::GeneralDateText(dba::MakeDateTime(2026, 3, 10, 9, 0));
    QString amy;
    QString bob;
    if (html) {
        const QString head = (documents ? QStringLiteral("<B>The following Document(s) are overdue for approval:</B><BR><BR>")
                                        : QStringLiteral("<B>The following Process(s) are overdue for approval:</B><BR><BR>"))
                             + crlf + QStringLiteral("<TABLE Border=0 Class=\"Border\" Width=100%>") + crlf
                             + QStringLiteral(" <TR>") + crlf
                             + (documents ? QStringLiteral("  <TD WIDTH=6%><B>Doc ID</B></TD>")
                                          : QStringLiteral("  <TD WIDTH=6%><B>QP ID</B></TD>"))
                             + crlf
                             + (documents ? QStringLiteral("  <TD WIDTH=20%><B>Document Title</B></TD>")
                                          : QStringLiteral("  <TD WIDTH=20%><B>Process Title</B></TD>"))
                             + crlf + QStringLiteral("  <TD WIDTH=10%><B>Date<Br>Revised</B></TD>") + crlf
                             + QStringLiteral("  <TD><B>Details</B></TD>") + crlf + QStringLiteral(" </TR>") + crlf;
        const QString cell = documents ? QStringLiteral("  <TD WIDTH=20%>") : QStringLiteral("  <TD WIDTH=10%>");
        // The title's ampersand arrives escaped, and the carriage return and line feed in the
        // details become one BR tag.
        const QString row4 = QStringLiteral(" <TR>") + crlf + QStringLiteral("  <TD WIDTH=6%>4</TD>") + crlf + cell
                             + QStringLiteral("Purchasing &amp; Stores control procedure</TD>") + crlf
                             + QStringLiteral("  <TD WIDTH=10%>") + d4 + QStringLiteral("</TD>") + crlf
                             + QStringLiteral("  <TD>New supplier check<BR>Ä line</TD>") + crlf + QStringLiteral(" </TR>")
                             + crlf;
        const QString row9 = QStringLiteral(" <TR>") + crlf + QStringLiteral("  <TD WIDTH=6%>9</TD>") + crlf + cell
                             + QStringLiteral("Sal</TD>") + crlf + QStringLiteral("  <TD WIDTH=10%>") + d9
                             + QStringLiteral("</TD>") + crlf + QStringLiteral("  <TD>Details not available</TD>") + crlf
                             + QStringLiteral(" </TR>") + crlf;
        // One notice per approver lists what that person has outstanding: two rows for amy, one
        // for bob.
        amy = head + row4 + row9 + QStringLiteral("</TABLE>") + crlf;
        bob = head + row4 + QStringLiteral("</TABLE>") + crlf;
    } else {
        const QString head = (documents ? QStringLiteral("The following Document(s) are overdue for approval:")
                                        : QStringLiteral("The following Process(s) are overdue for approval:"))
                             + crlf
                             + (documents ? QStringLiteral("| DOC ID | Document Title                | Date Revised      |")
                                          : QStringLiteral("| QP ID  | Process Title                 | Date Revised      |"))
                             + crlf;
        // In plain text the title is cut at 29 characters, after "control p", its ampersand stays
        // as it is, and the details keep their own line break.
        const QString row4 = QStringLiteral("|      4 | Purchasing & Stores control p | ") + d4 + QStringLiteral(" |") + crlf
                             + QStringLiteral("Details: ") + crlf + QStringLiteral("New supplier check\r\nÄ line") + crlf;
        const QString row9 = QStringLiteral("|      9 | Sal                           | ") + d9 + QStringLiteral(" |")
                             + crlf + QStringLiteral("Details: ") + crlf + QStringLiteral("Details not available") + crlf;
        amy = head + row4 + row9;
        bob = head + row4;
    }
    // Both notices carry 31, the ID of the update, as their item and not the procedure's ID 4.
    QCOMPARE(queued(documents ? 1 : 0),
             QStringList({QStringLiteral("amy#31#") + amy, QStringLiteral("bob#31#") + bob}));
    // The same outstanding items at the next run are a repeat, not a new notice.
    if (documents)
        vrn_mail::NotifyOutstandingDocApprovals();
    else
        vrn_mail::NotifyOutstandingQPApprovals();
    QCOMPARE(queued(documents ? 1 : 0).size(), 2);
}

// Each overdue audit gets a notice of its own, which also lists the same auditor's earlier overdue
// ones. Audit 50 is inserted after 51 but dated before it, so amy's first notice has 50 alone and
// her second has 50 and 51.
void TestNotices::overdueAuditsListEarlierOnes()
{
    db_->exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Draft]) VALUES (5, 'Design <review>', 0), "
                             "(6, 'Sales', 0), (7, 'Draft & plan', 1)"));
    // Two audits must stay out: 53 is dated today, 10 March, and 54 is complete. The other five
    // are overdue, and 55, dated yesterday, is the closest to the limit.
    db_->exec(QStringLiteral(
        "INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date], [Audit Complete]) VALUES "
        "(51, 5, 'amy', '2026-03-03 00:00:00', 0), (50, 6, 'amy', '2026-03-01 00:00:00', 0), "
        "(56, 7, 'cy', '2026-03-04 00:00:00', 0), "
        "(52, 6, 'bob', '2026-03-05 00:00:00', 0), (53, 5, 'amy', '2026-03-10 00:00:00', 0), "
        "(54, 5, 'amy', '2026-03-02 00:00:00', 1), (55, 5, 'bob', '2026-03-09 00:00:00', 0)"));
    publish::RepublishFlags = {};
    vrn_main::Company.SysSettings.OnLineFiles = QStringLiteral("/srv/Site");
    vrn_mail::NotifyOverDueAudits();

    const QString head = QStringLiteral("The following Audits are now overdue:<Br><Br><TABLE Border=0 Class=\"Border\" "
                                        "Width=100%>\r\n <TR>\r\n  <TD width=20%><B>Audit ID</B></TD>\r\n  <TD "
                                        "width=65%><B>QP Title</B></TD>\r\n  <TD><B>Auditor</B></TD>\r\n </TR>\r\n");
    // The three texts go into one call of arg, which replaces the markers in a single pass;
    // chained calls would also replace a marker that happened to stand in a link or title. That
    // call takes strings, hence the conversion of the number.
    auto row = [](int audit, const QString& link, const QString& auditor) {
        return QStringLiteral(" <TR>\r\n  <TD>%1</TD>\r\n  <TD>%2</TD>\r\n  <TD>%3</TD>\r\n </TR>\r\n")
            .arg(QString::number(audit), link, auditor);
    };
    const QString sales = QStringLiteral("<A Title=\"Click here to go to Sales\" HRef=\"%1\">Sales</A>")
                              .arg(QStringLiteral("/srv/Site/process/qp6.html"));
    // The angle brackets of the title have to be escaped twice over: in the tooltip attribute and
    // in the link's text.
    const QString design = QStringLiteral("<A Title=\"Click here to go to Design &lt;review&gt;\" "
                                          "HRef=\"%1\">Design &lt;review&gt;</A>")
                               .arg(QStringLiteral("/srv/Site/process/qp5.html"));
    // Notices come grouped by auditor: cy's audit of 4 March follows bob's of 5 and 9 March.
    const QStringList got = queued(vrn_mail::AuditsOverdue);
    QCOMPARE(got.size(), 5);
    QCOMPARE(got[0], QStringLiteral("amy#50#") + head + row(50, sales, QStringLiteral("amy")));
    QCOMPARE(got[1], QStringLiteral("amy#51#") + head + row(50, sales, QStringLiteral("amy"))
                         + row(51, design, QStringLiteral("amy")));
    QCOMPARE(got[2], QStringLiteral("bob#52#") + head + row(52, sales, QStringLiteral("bob")));
    // Compares the beginning only: the heading and bob's earlier audit 52, which precedes the row
    // of 55.
    QVERIFY(got[3].startsWith(QStringLiteral("bob#55#") + head + row(52, sales, QStringLiteral("bob"))));
    // A draft process has no page: its title without a link.
    QCOMPARE(got[4], QStringLiteral("cy#56#") + head + row(56, QStringLiteral("Draft &amp; plan"), QStringLiteral("cy")));
}

// Owners are found by the form's ID together with type R, so cat, who owns process 7 under type P,
// is not a recipient. Unlike the approval notices, a second call with the same entry queues the
// notices again.
void TestNotices::formChangeGoesToEveryOwner()
{
    db_->exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [User], [Type]) VALUES (7, 'amy', 'R'), "
                             "(7, 'bob', 'R'), (7, 'cat', 'P')"));
    vrn_main::SignIn(QStringLiteral("jo"), QStringLiteral("Jo"));
    // QPID 7 is matched with the owners' [Procedure ID], while the entry's own ID 77 becomes the
    // item of the queued notices.
    dba::UpdatesRecord entry;
    entry.ID = 77;
    entry.QPID = 7;
    entry.FileTitle = QStringLiteral("order form.doc");
    entry.Revision = 4;
    entry.Details = QStringLiteral("New layout");
    entry.Date = dba::MakeDateTime(2026, 3, 9);
    entry.UserID = QStringLiteral("jo");
    vrn_mail::NotifyFormsUpdate(entry);
    vrn_mail::NotifyFormsUpdate(entry);
    const QString msg =
        QStringLiteral("The following form has been changed.<BR><BR><TABLE WIDTH = 100% BORDER=1><TR><TD colspan=6><B>"
                       "Recipients for form order form.doc:</B> amy, bob</TD></TR><TR><TD><B>Form ID:</B></TD><TD>7</TD>"
                       "<TD><B>Title:</B></TD><TD>order form.doc</TD><TD><B>Revision:</B></TD><TD><B>4</B></TD></TR><TR>"
                       "<TD><B>Details:</B></TD><TD>New layout</TD><TD><B>Date:</B></TD><TD>")
        + publish::GeneralDateText(entry.Date)
        + QStringLiteral("</TD><TD><B>User:</B></TD><TD>jo</TD></TR></TABLE>");
    const QStringList expected{QStringLiteral("amy#77#") + msg, QStringLiteral("bob#77#") + msg};
    // Two calls for two owners give four rows, in the order amy, bob, amy, bob.
    QCOMPARE(queued(vrn_mail::FormChanged), expected + expected);
    QVERIFY(!vrn_mail::Mail.MailPending);
    vrn_main::SignOut();

    // Form 8 has no owner, so nothing is queued and the count stays at the four rows from before.
    dba::UpdatesRecord orphan = entry;
    orphan.QPID = 8;
    vrn_mail::NotifyFormsUpdate(orphan);
    QCOMPARE(queued(vrn_mail::FormChanged).size(), 4);
}

// Follows the cell of one item as its log grows: a dash without rows, the plain envelope once the
// one notice is sent, the red one as soon as an unsent notice stands beside it.
void TestNotices::envelopeCell()
{
    vrn_main::Company.SysSettings.OnLineFiles = QStringLiteral("/srv/Site");
    vrn_main::Company.SysSettings.Scheme = QStringLiteral("corporate");
    QCOMPARE(vrn_mail::GetNotifiedStr(40, 4), QStringLiteral("<TD ALIGN=CENTER>-</TD>"));
    const qint32 first = Queue(QStringLiteral("amy"), QStringLiteral("m"), 4, 40);
    // Marks the row as sent directly in the table, without a sending, and gives it a date that the
    // tooltip can be compared with.
    db_->exec(QStringLiteral("UPDATE [Notification Log] SET Success=1, [Date]='2026-03-01 10:00:00' WHERE ID=%1").arg(first));
    QCOMPARE(vrn_mail::GetNotifiedStr(40, 4),
             QStringLiteral("<TD ALIGN=CENTER><IMG SRC= \"/srv/Site/css/corporate/main/envelope.gif\" TITLE=\"amy | ")
                 + publish::GeneralDateText(dba::MakeDateTime(2026, 3, 1, 10, 0)) + QStringLiteral("\"></TD>\r\n"));
    Queue(QStringLiteral("bob"), QStringLiteral("m"), 4, 40);
    const QString two = vrn_mail::GetNotifiedStr(40, 4);
    QVERIFY(two.contains(QStringLiteral("/main/envelopered.gif")));
    // Each notice has its own tooltip line, parted by an escaped line break. Bob's row has not
    // been sent and therefore ends in "Failed".
    QVERIFY(two.contains(QStringLiteral("&#13;&#10;bob | ") + publish::GeneralDateText(dba::Now())
                         + QStringLiteral(" | Failed\"")));
    // The same item under another message type has no rows: both values together select the
    // notices.
    QCOMPARE(vrn_mail::GetNotifiedStr(40, 2), QStringLiteral("<TD ALIGN=CENTER>-</TD>"));

    // Read for many items at once, each cell is the one read alone.
    Queue(QStringLiteral("cy"), QStringLiteral("m"), 2, 41);
    // Item 39 is asked for but has no notices, and 42 below is not among the items asked for; both
    // must still give what the single reading gives.
    const vrn_mail::NotifiedCells many({39, 40, 41});
    // The first element names its type so that the braced list can be deduced; the later pairs
    // take theirs from it.
    for (const auto& [item, type] : {std::pair{40, 4}, {40, 2}, {41, 2}, {41, 4}, {39, 4}, {42, 4}})
        QCOMPARE(many.Cell(item, type, QStringLiteral("/srv/Site/process/qp1.html")),
                 vrn_mail::GetNotifiedStr(item, type, QStringLiteral("/srv/Site/process/qp1.html")));
}

// Sends four queued rows through the memo page and checks the file's name, its merged contents and
// the marks left on the rows.
void TestNotices::memoPage()
{
    QTemporaryDir out;
    vrn_main::Company.SysSettings.OnLineFiles = out.path();
    vrn_main::Company.SysSettings.Scheme = QStringLiteral("corporate");
    // The user name becomes part of the file name, so it holds capitals, slashes, dots and a
    // space. The full name holds angle brackets, which the page must show escaped.
    vrn_main::SignIn(QStringLiteral("Jo.Smith/../X y"), QStringLiteral("Jo <Smith>"));
    platform::ScopedScriptedPrompter boxes;
    QStringList shown;
    // The lambda refers to the local list, so the former browser has to be put back before the
    // function returns.
    const vrn_main::BrowserTarget previous = vrn_main::InstallBrowser([&](const QString& a) { shown << a; });
    // The rows overlap on purpose: ajones has two messages and shares one with jones. The page
    // must name each recipient once and show each message once. As "jones" is contained in
    // "ajones", looking for it as a mere part of the recipients' text would wrongly leave it out.
    const qint32 a1 = Queue(QStringLiteral("ajones"), QStringLiteral("<B>one</B>"), 0, 1);
    const qint32 a2 = Queue(QStringLiteral("ajones"), QStringLiteral("two"), 1, 1);
    const qint32 j = Queue(QStringLiteral("jones"), QStringLiteral("<B>one</B>"), 2, 1);
    const qint32 nobody = Queue(QString(), QStringLiteral("lost"), 4, 1);
    // Starts this row at two attempts, so that the sending is seen to add one to the count, giving
    // 3, rather than set it to 1.
    db_->exec(QStringLiteral("UPDATE [Notification Log] SET Attempts=2 WHERE ID=%1").arg(a2));

    vrn_mail::SendEmail();
    vrn_main::InstallBrowser(previous);
    vrn_main::SignOut();

    // The name is in lower case, without the slashes and the space but with the dots. With no
    // separators left, the page lands directly in the output folder.
    const QString path = out.path() + QStringLiteral("/memojo.smith..xy.html");
    QCOMPARE(shown, QStringList(path));
    const QString page = readFile(path);
    QVERIFY(page.contains(QStringLiteral("<TD valign=top align=right>ajones<BR>jones<BR></TD>")));
    QVERIFY(page.contains(QStringLiteral("<B>Details:</B><Br><Br><B>one</B><br><Hr><br>two<br><Hr><br><Hr>\r\n")));
    QVERIFY(page.contains(QStringLiteral("<B>Circulated by: </B>Jo &lt;Smith&gt;\r\n<Hr>\r\n")));
    // The month by its name in the user's language.
    QVERIFY(page.contains(QStringLiteral("<TD align=right>10-") + QLocale().monthName(3) + QStringLiteral("-2026</TD>")));
    QVERIFY(!page.contains(QStringLiteral("lost")));
    QCOMPARE(Row(a1).Success, true);
    QCOMPARE(Row(a1).Attempts, qint16(1));
    QCOMPARE(Row(a2).Attempts, qint16(3));
    QCOMPARE(Row(j).Success, true);
    // A row without a recipient is neither shown on the page nor counted as tried.
    QCOMPARE(Row(nobody).Success, false);
    QCOMPARE(Row(nobody).Attempts, qint16(0));

    // Nothing pending: no page.
    QFile::remove(path);
    vrn_mail::SendEmail();
    QVERIFY(!QFile::exists(path));
}

// The folder "missing" does not exist, so the page can't be written. MailMemo must report that and
// leave the row without success and without a counted attempt, still pending for a later sending.
void TestNotices::memoPageNotWrittenLeavesRowsPending()
{
    QTemporaryDir out;
    vrn_main::Company.SysSettings.OnLineFiles = out.path() + QStringLiteral("/missing");
    const qint32 id = Queue(QStringLiteral("amy"), QStringLiteral("m"), 0, 1);
    QVERIFY(!vrn_mail::MailMemo());
    QCOMPARE(Row(id).Success, false);
    QCOMPARE(Row(id).Attempts, qint16(0));
}

// The memo written while a publish from the dialog sends the notices stays
// in the browser for its reader: the run's end does not replace it by the
// home page.
void TestNotices::memoPageStaysAfterThePublishDialog()
{
    QTemporaryDir out;
    vrn_main::Company.SysSettings.OnLineFiles = out.path();
    vrn_main::Company.SysSettings.Scheme = QStringLiteral("corporate");
    vrn_main::Company.SysSettings.EmailSystem = vrn_mail::MemoPage;
    vrn_main::SignIn(QStringLiteral("jo"), QStringLiteral("Jo Smith"));
    platform::ScopedScriptedPrompter boxes;
    QStringList shown;
    const vrn_main::BrowserTarget previous = vrn_main::InstallBrowser([&](const QString& a) { shown << a; });
    // The publish run reaches the mail through the installed notifier. This one is local, so the
    // former pointer must be put back before it goes out of scope.
    vrn_mail::MailNotifier notifier;
    vrn_main::Notifier* before = vrn_main::InstallNotifier(&notifier);
    Queue(QStringLiteral("amy"), QStringLiteral("Please approve"), 0, 1);

    publish::CarryOutPublishChoice(publish::PublishOption::ViewOnly, true);
    // The list is compared whole: a home page opened after the memo would be a second entry and
    // fail the test.
    QCOMPARE(shown, QStringList(out.path() + QStringLiteral("/memojo.html")));

    // With nothing to send, the home page shows as before.
    shown.clear();
    // The first run has dealt with the one queued notice, so this run writes no memo and the
    // browser is free for the home page.
    publish::CarryOutPublishChoice(publish::PublishOption::ViewOnly, true);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.front().endsWith(QLatin1String("index.html")), qPrintable(shown.front()));

    vrn_main::InstallNotifier(before);
    vrn_main::InstallBrowser(previous);
    vrn_main::SignOut();
}

// Runs the tests under a QCoreApplication, with no display needed. The moc include after it is
// required because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNotices)
#include "tst_notices.moc"
