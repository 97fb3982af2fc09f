// The completion list as the program wires it: opened at start, its three
// tabs, approving (only as the listed owner), completing an action and a
// training.
#include "../../publish/publishfixture.h"
#include "app/ui/frmMain.h"
#include "app/ui/wiring.h"
#include "changes/ui/frmApprovalList.h"
#include "core/registry.h"
#include "core/ui/docwindow.h"
#include "core/ui/placement.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "publish/flags.h"
#include "publish/seed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vrn_changes;

namespace {

// Key and the first columns of every row.
QStringList rows(QTreeWidget* list, int columns)
{
    // Each row becomes one string such as "x1|7|Purchasing|Buying|ann", the key first, so a whole
    // list can be compared at once, order included.
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList cells{item->data(0, vrn_main::ListKeyRole).toString()};
        for (int c = 0; c < columns; ++c)
            cells << item->text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Makes the row with this key current. A key that isn't in the list leaves the current row as it
// was, and keys are given anew when a list is filled, so a test has to use those of the list as it
// stands.
void select(QTreeWidget* list, const QString& key)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->data(0, vrn_main::ListKeyRole).toString() == key)
            list->setCurrentItem(list->topLevelItem(i));
}

// The fallback is neither True nor False, so a setting that was never saved can't pass for one
// that was.
QString setting()
{
    return platform::GetSetting(platform::AppTitle(), QStringLiteral("default"), QStringLiteral("AppOnStart"),
                                QStringLiteral("<none>"));
}

} // namespace

// Drives the real window through its controls against a prepared site and then reads the database,
// the prompter and the lists. Signed-in user, window instances, settings file and republish flags
// outlive a test function, so init() and cleanup() have to restore what the next one relies on.
class TestApprovalList : public QObject {
    Q_OBJECT
private slots:
    // The environment is isolated before the UI services are installed, so that nothing they read
    // or write is the user's own.
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
        // The address names a socket that doesn't exist, which keeps the tests off the desktop's
        // session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        vrn_main::InstallUiServices();
    }
    void init();
    void cleanup();
    void opensAtStartWithItsThreeTabs();
    void onlyTheListedOwnerApproves();
    void contentChangedSinceListedIsNotApproved_data();
    void contentChangedSinceListedIsNotApproved();
    void trainingOfTheListedRow();
    void actionsOfOthersNeedTheRight();

private:
    void exec(const QString& sql) const { site_->db().exec(sql); }
    QString scalar(const QString& sql) const { return site_->db().scalar(sql); }
    // Session and data layer each keep a user of their own; setting one alone would leave them
    // naming different people.
    void signIn(const QString& user)
    {
        vrn_main::SignIn(user, user);
        dba::SetSignedInUser(user);
    }
    frmApprovalList* open(const QString& user, const QString& shown);
    std::unique_ptr<publishtest::Site> site_;
};

void TestApprovalList::init()
{
    // Removes the saved AppOnStart, which would otherwise carry over from one test to the next. It
    // comes before the date question is declined, so that the answer isn't deleted with the file.
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/VORN/VORN.ini"));
    testsupport::DeclineDateFormatQuestion();
    site_ = std::make_unique<publishtest::Site>(QStringLiteral("[Use Revisions] = 1, [Email System] = 3"));
    publish::PublishRun.QuietPublish = true;
    QVERIFY(publish::EnsureOutputLayout());
    exec(QStringLiteral("INSERT INTO [User] ([Name], [Full Name]) VALUES ('ann', 'Ann'), ('bob', 'Bob'), ('cy', 'Cy')"));
    // The group type decides whether a need is listed as training: 30 is of type TNA and is, 31 is
    // of type ACT and isn't.
    exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (30, 'Induction', 'TNA'), "
                        "(31, 'Repair', 'ACT')"));
    // Process 7 is changed and awaits ann and bob; document 8 awaits bob;
    // process 5 and document 5 are approved.
    exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Scope], [Approved], [Revision], [Draft]) "
                        "VALUES (7, 'Purchasing', 'Keep <!--vorn:ins-->signed <!--vorn:/ins-->records', 0, 4, 0), "
                        "(5, 'Stores', 'S', 1, 2, 0)"));
    // Document 5 shares its number with process 5 but stands at revision 6 instead of 2, which
    // later shows whose training was recorded.
    exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Details], [Approved], "
                        "[Revision], [Draft]) VALUES (8, 'Policy', 'policy.html', 'x', 0, 2, 0), "
                        "(5, 'Manual', 'manual.html', 'y', 1, 6, 0)"));
    // ann owns process 5 and document 5 in the same words, each with a
    // training need; dee owns a form; cy's need has a group of another list.
    exec(QStringLiteral(
        "INSERT INTO [Ownership] ([ID], [Procedure ID], [Type], [User], [Scope], [Approves Changes], "
        "[Changes Approved], [Training Need], [Trained], [TrainingGroup]) VALUES "
        "(1, 7, 'P', 'ann', 'Buying', 1, 0, 0, 0, 0), (2, 7, 'P', 'bob', 'Stores', 1, 0, 0, 0, 0), "
        "(3, 8, 'D', 'bob', 'Text', 1, 0, 0, 0, 0), (4, 5, 'P', 'ann', 'Same', 0, 0, 1, 0, 30), "
        "(5, 5, 'D', 'ann', 'Same', 0, 0, 1, 0, 30), (6, 3, 'R', 'dee', 'Forms', 0, 0, 1, 0, 30), "
        "(7, 5, 'P', 'cy', 'Other', 0, 0, 1, 0, 31), (8, 7, 'P', 'cy', 'Unapproved', 0, 0, 1, 0, 30)"));
    // The third action is complete already, so it must not appear among ann's open ones.
    exec(QStringLiteral("INSERT INTO [Actions] ([ID], [Person Actioned], [Action Details], [Completion Date], "
                        "[Complete]) VALUES (1, 'ann', 'Call supplier', '2026-05-01 00:00:00', 0), "
                        "(2, 'bob', 'Fix door', '2026-04-01 00:00:00', 0), (3, 'ann', 'Done', '2026-01-01 00:00:00', 1)"));
}

// Takes things down from the outside in: the list window, the main window, the user, and the site
// last, so that no window is left over a database that has gone.
void TestApprovalList::cleanup()
{
    if (frmApprovalList* w = frmApprovalList::instance())
        vrn_main::UnloadDocumentWindow(w);
    // Deleting a null pointer does nothing, so tests that never made a main window pass through
    // here as well.
    delete vrn_main::frmMain::instance();
    // Objects released with deleteLater() wait for an event loop; sending these events by hand
    // destroys them now, before the site goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vrn_main::SignOut();
    site_.reset();
}

// Signs the user in, opens the list and, when another name is wanted, picks it and calls the click
// handler that refills the lists. It may return null, which is why the callers check the window
// first.
frmApprovalList* TestApprovalList::open(const QString& user, const QString& shown)
{
    signIn(user);
    frmApprovalList* w = frmApprovalList::ShowWindow();
    if (w && shown != user) {
        w->Combo1->setCurrentText(shown);
        w->Combo1_Click();
    }
    return w;
}

void TestApprovalList::opensAtStartWithItsThreeTabs()
{
    // Has to be saved before the main window is built, since building it is what opens the list.
    platform::SaveSetting(platform::AppTitle(), QStringLiteral("default"), QStringLiteral("AppOnStart"),
                          QStringLiteral("True"));
    signIn(QStringLiteral("ann"));
    // Held as a plain pointer and deleted in cleanup() through instance(), so it also goes when a
    // check below ends the test early.
    auto* main = new vrn_main::frmMain();
    frmApprovalList* w = frmApprovalList::instance();
    QVERIFY(w);
    QCOMPARE(w->Combo1->currentText(), QStringLiteral("ann"));
    // "All" is the last entry, after the names.
    QCOMPARE(w->Combo1->findText(QStringLiteral("All")), w->Combo1->count() - 1);
    // ann's only outstanding approval; bob's row for the same process stays out while her name is
    // chosen.
    QCOMPARE(rows(w->ListView1, 4), QStringList{"x1|7|Purchasing|Buying|ann"});
    QCOMPARE(rows(w->ListView2, 3), QStringList{"X1|1|Call supplier|ann"});
    // Every owner's needs, whoever is chosen: of approved items and of forms,
    // whose group is a training need.
    const QStringList training{"x1|5|Induction|ann|Same", "x2|5|Induction|ann|Same", "x3|3|Induction|dee|Forms"};
    // Five owner rows have an open need. Row 7 drops out for its group of type ACT and row 8
    // because process 7 isn't approved, which leaves rows 4, 5 and 6. The first two look the same,
    // one being process 5 and the other document 5.
    QCOMPARE(rows(w->ListView3, 4), training);
    QVERIFY(w->chkOpen->isChecked());
    QStringList tabs;
    for (int i = 0; i < w->SSTab1->count(); ++i)
        tabs << w->SSTab1->tabText(i);
    QCOMPARE(tabs, (QStringList{"Approvals", "Actions", "Training"}));

    w->Combo1->setCurrentText(QStringLiteral("All"));
    w->Combo1_Click();
    QCOMPARE(rows(w->ListView1, 4),
             (QStringList{"x1|7|Purchasing|Buying|ann", "x2|7|Purchasing|Stores|bob", "x3|8|Policy|Text|bob"}));
    // The earlier completion date comes first, April before May, and the keys follow the new
    // order: ann's action was X1 on her own list and is X2 here.
    QCOMPARE(rows(w->ListView2, 3), (QStringList{"X1|2|Fix door|bob", "X2|1|Call supplier|ann"}));
    // The choice of owner has no effect on the training tab.
    QCOMPARE(rows(w->ListView3, 4), training);

    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main, testmain::HangMs));
    const QString shots = qEnvironmentVariable("VORN_SHOTS");
    // Pictures are saved only when the variable names a folder; an ordinary run checks the same
    // things without them.
    if (!shots.isEmpty()) {
        main->grab().save(shots + QStringLiteral("/frmApprovalList-main.png"));
        for (int i = 0; i < 3; ++i) {
            w->SSTab1->setCurrentIndex(i);
            QCoreApplication::processEvents();
            w->grab().save(shots + QStringLiteral("/frmApprovalList-%1.png").arg(i));
        }
    }

    // The publish run's step writes the published list.
    const auto step = vrn_main::Features().PublishStep(QStringLiteral("Approval list"));
    // An unknown step name would give an empty function, and calling that throws, so it is checked
    // first.
    QVERIFY(step);
    step();
    QVERIFY(site_->page(QStringLiteral("indexes/applist.html")).contains(QStringLiteral(">Purchasing</TD>")));

    // The box was ticked, so one click clears it and saves False for the next start.
    w->chkOpen->click();
    QCOMPARE(setting(), QStringLiteral("False"));
    w->Command1[0]->click();
    // The window isn't gone as soon as the click returns, so the check is repeated while events
    // are handled.
    QTRY_VERIFY(!frmApprovalList::instance());
}

// cy opens the list and picks ann's row, and is refused; ann then approves in the same window.
void TestApprovalList::onlyTheListedOwnerApproves()
{
    platform::ScopedScriptedPrompter prompter;
    frmApprovalList* w = open(QStringLiteral("cy"), QStringLiteral("All"));
    QVERIFY(w);
    select(w->ListView1, QStringLiteral("x1"));
    w->Command1[2]->click();
    QCOMPARE(prompter->messages(), QStringList{"Only ann can approve to this item."});
    // Rows 1 to 3 are the three approvals set up in init(), so this shows that none of them was
    // touched.
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Changes Approved]) FROM [Ownership] WHERE [ID] < 4")),
             QStringLiteral("0,0,0"));
    // A refused approval must leave nothing waiting to be published.
    QVERIFY(!publish::NeedToPublish());

    // The listed owner approves; the other approver is still outstanding.
    prompter->clear();
    // Signing in while the window stays open shows that the right is judged by the user at the
    // click, not by the one who opened the list. The row selected above is still current.
    signIn(QStringLiteral("ann"));
    w->Command1[2]->click();
    // Process 7 had two approvers; with ann's mark set, bob's is the 1 still required.
    QCOMPARE(prompter->messages(),
             QStringList{"There are 1 Approvals required before the new version of this process will be cleared of "
                         "revision marks and published"});
    // The list was filled again with "All" still chosen: ann's row is gone and bob's rows move up
    // from x2 and x3 to x1 and x2.
    QCOMPARE(rows(w->ListView1, 4), (QStringList{"x1|7|Purchasing|Stores|bob", "x2|8|Policy|Text|bob"}));
    const auto& f = publish::RepublishFlags;
    // Even an approval that doesn't finish the process marks it as changed and the approval list
    // for publishing.
    QVERIFY(f.RepublishApprovalList && f.ChangedProcesses.contains(7));
}

// The two rows cover both ways an approval can end: one of several, which would only be noted, and
// the last one, which would approve the item.
void TestApprovalList::contentChangedSinceListedIsNotApproved_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("change"); // another user's, after the list was filled
    QTest::addColumn<QString>("item");
    // ann's approval would be recorded (bob's is still outstanding); bob's
    // on document 8 would be the last one, approving it.
    QTest::newRow("process retitled, an approval of several") << "ann" << "x1"
        << "UPDATE [Quality Procedures] SET [Title]='Buying', [Scope]='Their scope' WHERE [ID]=7" << "process 7";
    // On bob's own list process 7 is x1 and document 8 is x2.
    QTest::newRow("document text changed, the last approval") << "bob" << "x2"
        << "UPDATE [Documents] SET [Details]='Their text' WHERE [ID]=8" << "document 8";
}

// The approval is given to what the list showed: content changed since is
// refused in plain words, and nothing of the approval is recorded.
void TestApprovalList::contentChangedSinceListedIsNotApproved()
{
    QFETCH(QString, user);
    QFETCH(QString, key);
    QFETCH(QString, change);
    QFETCH(QString, item);
    platform::ScopedScriptedPrompter prompter;
    // Shown for the signed-in user alone, which is what the keys in the data rows count on.
    frmApprovalList* w = open(user, user);
    QVERIFY(w);
    select(w->ListView1, key);
    // Goes straight to the database while the list stays as it was filled, so the window still
    // holds the old content when the button is clicked.
    exec(change);
    w->Command1[2]->click();
    // The part before the blank, "process" of "process 7", which the message repeats without the
    // number.
    const QString word = item.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(prompter->messages(),
             QStringList{QStringLiteral("The approval of %1 stopped: it was changed since you looked at it. Look at the "
                                        "changes again before you approve them.\r\n\r\nYour approval was not "
                                        "recorded; the %2 stays awaiting approval.")
                             .arg(item, word)});
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Changes Approved]) FROM [Ownership] WHERE [ID] < 4")),
             QStringLiteral("0,0,0"));
    QCOMPARE(scalar(QStringLiteral("SELECT [Approved] FROM [Quality Procedures] WHERE [ID]=7")), QStringLiteral("0"));
    // Approved and text in one string: "0Their text" when document 8 was the one changed, "0x"
    // when it wasn't. The refusal keeps the other user's change and approves nothing.
    QCOMPARE(scalar(QStringLiteral("SELECT [Approved] || [Details] FROM [Documents] WHERE [ID]=8")),
             item == QLatin1String("document 8") ? QStringLiteral("0Their text") : QStringLiteral("0x"));

    // Listed again, the new content is what an approval is given to.
    prompter->clear();
    // Filling the list again takes in the new content. The row has to be selected again before the
    // button acts on it.
    w->Combo1_Click();
    select(w->ListView1, key);
    w->Command1[2]->click();
    // ann's approval is owner row 1 and bob's for the document is row 3, hence the place of the 1
    // in each text.
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([Changes Approved]) FROM [Ownership] WHERE [ID] < 4")),
             user == QLatin1String("ann") ? QStringLiteral("1,0,0") : QStringLiteral("0,0,1"));
}

// ann has two needs that read the same, for process 5 and document 5. The test completes the
// second and checks that the row behind the selection is used, not the first one with matching
// words.
void TestApprovalList::trainingOfTheListedRow()
{
    platform::ScopedScriptedPrompter prompter;
    frmApprovalList* w = open(QStringLiteral("ann"), QStringLiteral("ann"));
    QVERIFY(w);
    select(w->ListView3, QStringLiteral("x2"));
    // The tooltip is what tells the two rows apart on screen.
    QCOMPARE(w->ListView3->currentItem()->toolTip(2), QStringLiteral("Document 5"));
    // Answers are queued before the click that asks for them. No comes first, to show that
    // declining records nothing.
    prompter->answers.push_back(platform::Answer::No);
    w->Command1[5]->click();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM [Training]")), QStringLiteral("0"));

    // The document's row, not the process's row of the same owner and words.
    prompter->answers.push_back(platform::Answer::Yes);
    // The selection is still on x2 after the refusal, so the same row is asked about again.
    w->Command1[5]->click();
    QCOMPARE(prompter->requests.back().text, QStringLiteral("Are you sure you want to mark Training as complete?"));
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat([ID] || ':' || [Trained]) FROM [Ownership] WHERE [ID] IN (4, 5)")),
             QStringLiteral("4:0,5:1"));
    // Revision 6 is the document's; the process with the same number would have given 2. The 30 is
    // the training group, stored as the level.
    QCOMPARE(scalar(QStringLiteral("SELECT [QPID] || [Type] || [User] || ':' || [Revision] || ':' || [Level ID] || ':' "
                                   "|| [Completed] || [Completed By] FROM [Training]")),
             QStringLiteral("5Dann:6:30:1ann"));
    // The completed need leaves the list and the form's row moves up from x3 to x2. The row that
    // stays is the process's.
    QCOMPARE(rows(w->ListView3, 4), (QStringList{"x1|5|Induction|ann|Same", "x2|3|Induction|dee|Forms"}));
}

void TestApprovalList::actionsOfOthersNeedTheRight()
{
    platform::ScopedScriptedPrompter prompter;
    frmApprovalList* w = open(QStringLiteral("ann"), QStringLiteral("All"));
    QVERIFY(w);
    // With "All" chosen, X1 is bob's action, the one with the earliest date.
    select(w->ListView2, QStringLiteral("X1"));
    w->Command1[4]->click();
    QCOMPARE(prompter->messages(),
             QStringList{"Only bob, or a user with the correct authorisation, can mark this action as complete."});
    QCOMPARE(scalar(QStringLiteral("SELECT [Complete] FROM [Actions] WHERE [ID] = 2")), QStringLiteral("0"));

    // The right is set on the running session, without opening the window again, so the next click
    // has to look it up afresh.
    vrn_main::Session.CurrentUserAllComplete = true;
    // Answers to the two questions in the order they are asked: the date first, then the outcome,
    // which is stored as typed.
    prompter->inputs = {QStringLiteral("02/04/2026"), QStringLiteral("Door fixed")};
    w->Command1[4]->click();
    QCOMPARE(scalar(QStringLiteral("SELECT [Complete] || '|' || [Outcome] FROM [Actions] WHERE [ID] = 2")),
             QStringLiteral("1|Door fixed"));
    // "All" is still chosen, so bob's action is missing because it is complete, and ann's takes
    // over the key X1.
    QCOMPARE(rows(w->ListView2, 3), QStringList{"X1|1|Call supplier|ann"});
}

QTEST_MAIN(TestApprovalList)
#include "tst_approvallist.moc"
