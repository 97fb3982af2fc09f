// The publish command and its dialog.
#include "core/state.h"
#include "data/records.h"
#include "platform/prompter.h"
#include "publish/ui/frmPublish.h"
#include "publish/writer.h"
#include "testsupport.h"
#include "users/rights.h"
#include "../publishfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace publish;
using publishtest::filesBelow;
using publishtest::RecordingNotifier;

namespace {

// Bumped by every test, so that a watcher left over from one test never
// answers the dialog of the next.
int testNumber = 0;

// Answers the publish dialog as soon as it is shown, however long the
// command takes to show it; a watcher ends with its test. The flag tells
// whether the dialog was shown.
std::shared_ptr<bool> answerDialog(std::function<void(frmPublish&)> answer)
{
    // The flag is shared because a pending timer may outlive this call. The caller gets it at once
    // and reads it after the command has returned.
    auto shown = std::make_shared<bool>(false);
    struct Poller {
        static void next(std::function<void(frmPublish&)> answer, std::shared_ptr<bool> shown, int test)
        {
            // Each shot looks once and, if the dialog is not up, arms the next. A modal dialog
            // runs its own event loop, so the timer still fires while PublishSystem is waiting in
            // it.
            QTimer::singleShot(1, [answer, shown, test] {
                if (test != testNumber)
                    return;
                if (auto* dialog = qobject_cast<frmPublish*>(QApplication::activeModalWidget())) {
                    *shown = true;
                    // The flag is set before the answer, and no new shot is armed afterwards, so a
                    // watcher answers one dialog at most.
                    answer(*dialog);
                } else {
                    next(answer, shown, test);
                }
            });
        }
    };
    // The number is copied now. Once init() raises testNumber for the next test, the comparison
    // fails and the old watcher stops.
    Poller::next(std::move(answer), shown, testNumber);
    return shown;
}

} // namespace

// Tests the dialog by itself, by building it and reading its controls, and the whole command, by
// arming answerDialog before PublishSystem blocks in the dialog. init() gives each test a new
// database, an empty output folder, the right to publish and lowered flags; a recorder takes the
// place of the browser.
class TestFrmPublish : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::IsolateEnvironment();
    }
    void init();
    void cleanup();
    void opensOnWhatIsPending_data();
    void opensOnWhatIsPending();
    void optionsSetNotify();
    void cancelDoesNothing_data();
    void cancelDoesNothing();
    void userWithoutTheRightGetsNoDialog();
    void republishEverything();
    void viewOnlyWithNotifyOnlyNotifies();

private:
    QString out() const { return dir_.path() + QStringLiteral("/Site"); }
    std::unique_ptr<testsupport::TemplateCopy> db_;
    QTemporaryDir dir_;
    QStringList shownInBrowser_;
};

void TestFrmPublish::init()
{
    ++testNumber;
    db_ = std::make_unique<testsupport::TemplateCopy>();
    // The folder is emptied for each test, as several of them check that nothing was written to
    // it.
    QDir(out()).removeRecursively();
    QDir().mkpath(out());
    // The settings must be in the database before GetSystemSettings reads them into the shared
    // Company record below.
    db_->exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1', [Email System] = 2").arg(out()));
    vrn_main::Company.SysSettings.ID = 1;
    QVERIFY(dba::GetSystemSettings(vrn_main::Company.SysSettings));
    vrn_users::AccessFlags.uPublishQualitySystem = true;
    for (bool* f : AllRepublishFlags())
        *f = false;
    shownInBrowser_.clear();
    vrn_main::InstallBrowser([this](const QString& address) { shownInBrowser_ << address; });
}

void TestFrmPublish::cleanup()
{
    // The installed function writes to a member of this object, so it is taken out again after
    // each test.
    vrn_main::InstallBrowser({});
    db_.reset();
}

void TestFrmPublish::opensOnWhatIsPending_data()
{
    QTest::addColumn<bool>("pending");
    QTest::addColumn<int>("option");
    // The number is an index into optDistribute: 0 only views, 1 publishes the changes and 2
    // republishes everything.
    QTest::newRow("nothing to publish") << false << 0;
    QTest::newRow("changes waiting") << true << 1;
}

void TestFrmPublish::opensOnWhatIsPending()
{
    QFETCH(bool, pending);
    QFETCH(int, option);
    // One raised flag is enough to count as pending. It is set before the dialog is built, since
    // the dialog is never shown and the checks see what its constructor chose.
    RepublishFlags.RepublishMeetings = pending;
    frmPublish dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Distribute / Publish"));
    QVERIFY(dialog.optDistribute[std::size_t(option)]->isChecked());
    QCOMPARE(dialog.chkNotify->isChecked(), pending);
    QCOMPARE(dialog.Tag, QStringLiteral("0"));
    QVERIFY(dialog.cmdPublish[1]->isDefault());
    // In a Qt button text a doubled ampersand shows as a single one, where one alone would mark a
    // shortcut key.
    QCOMPARE(dialog.optDistribute[1]->text(), QStringLiteral("Publish Changes && View Quality System"));
}

void TestFrmPublish::optionsSetNotify()
{
    frmPublish dialog;
    dialog.optDistribute[2]->click();
    QVERIFY(dialog.chkNotify->isChecked());
    dialog.chkNotify->click(); // the user may change it afterwards
    QVERIFY(!dialog.chkNotify->isChecked());
    QCOMPARE(dialog.option(), PublishOption::RepublishAll);
    // Choosing an option sets the tick anew, even though the user has just cleared it.
    dialog.optDistribute[1]->click();
    QVERIFY(dialog.chkNotify->isChecked());
    dialog.optDistribute[0]->click();
    QVERIFY(!dialog.chkNotify->isChecked());
    QCOMPARE(dialog.option(), PublishOption::ViewOnly);
}

void TestFrmPublish::cancelDoesNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box") << true;
}

void TestFrmPublish::cancelDoesNothing()
{
    QFETCH(bool, closeBox);
    // All flags are raised first so that there is something to lose: they must still be pending
    // after the dialog is cancelled.
    FlagAllForPublish();
    const auto shown = answerDialog(
        [closeBox](frmPublish& d) {
            if (closeBox)
                d.close();
            else
                d.cmdPublish[0]->click();
        });
    PublishSystem();
    // Without this check the ones below would also hold if the dialog had never appeared.
    QVERIFY(*shown);
    QVERIFY(filesBelow(out()).isEmpty());
    QVERIFY(shownInBrowser_.isEmpty());
    QVERIFY(NeedToPublish());
}

void TestFrmPublish::userWithoutTheRightGetsNoDialog()
{
    vrn_users::AccessFlags.uPublishQualitySystem = false;
    platform::ScopedScriptedPrompter prompter;
    // The watcher is there to notice a dialog that should not come, and to cancel it so that the
    // test does not hang.
    const auto shown = answerDialog([](frmPublish& d) { d.cmdPublish[0]->click(); });
    PublishSystem();
    // The watcher needs a running event loop to look at all. Without the wait its flag would be
    // false whether or not a dialog was left open.
    QTest::qWait(100);
    QVERIFY(!*shown);
    QCOMPARE(prompter->messages(), QStringList{QStringLiteral("You do not have the right to publish the Quality System.")});
    QVERIFY(filesBelow(out()).isEmpty());
}

void TestFrmPublish::republishEverything()
{
    FlagAllForPublish();
    RecordingNotifier notifier;
    const auto shown = answerDialog(
        [](frmPublish& d) {
            d.optDistribute[2]->click();
            // This has to follow the click on the option, which ticks Notify by itself.
            d.chkNotify->setChecked(false);
            d.cmdPublish[1]->click();
        });
    PublishSystem();
    QVERIFY(*shown);
    QVERIFY(!NeedToPublish());
    for (const char* p : {"index.html", "tree.html", "flashy.html", "css/corporate/screen.css"})
        QVERIFY2(QFileInfo::exists(out() + QLatin1Char('/') + QLatin1String(p)), p);
    QVERIFY(notifier.calls.isEmpty());
    QCOMPARE(shownInBrowser_, QStringList{out() + QStringLiteral("/index.html")});
    QVERIFY(!PublishRun.QuietPublish);
}

// init() has lowered every flag, so the dialog opens on the view option and the answer only needs
// to tick Notify.
void TestFrmPublish::viewOnlyWithNotifyOnlyNotifies()
{
    RecordingNotifier notifier;
    const auto shown = answerDialog(
        [](frmPublish& d) {
            d.chkNotify->setChecked(true);
            d.cmdPublish[1]->click();
        });
    PublishSystem();
    QVERIFY(*shown);
    // The order counts as well: the three kinds of notice are prepared before the one send.
    QCOMPARE(notifier.calls, (QStringList{"audits", "processes", "documents", "send"}));
    // The skeleton is seeded; nothing is published.
    QCOMPARE(filesBelow(out()), filesBelow(SkeletonFolder()));
    QCOMPARE(shownInBrowser_, QStringList{out() + QStringLiteral("/index.html")});
}

QTEST_MAIN(TestFrmPublish)
#include "tst_frmpublish.moc"
