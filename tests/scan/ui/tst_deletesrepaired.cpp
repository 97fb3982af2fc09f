// What an ordinary delete leaves for the unattended run to say: the rows
// that still name the deleted item are notes, which end the run with status
// 0 and say what repairs them; one status scan with every repair answered
// Yes clears them, and the run after it says nothing at all.
#include "../../publish/publishfixture.h"
#include "../../publish/ui/changesfixture.h"
#include "audits/audits.h"
#include "meetings/meetings.h"
#include "publish/flags.h"
#include "publish/run.h"
#include "quality/documents.h"
#include "quality/forms.h"
#include "quality/flowtab.h"
#include "quality/processes.h"
#include "quality/ui/frmControl.h"
#include "scan/run.h"
#include "users/usermanagement.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

using namespace changesfixture;
using Delete = std::function<void()>;

// A run as "vorn /p" makes it, its standard error kept out of the test's.
struct Run {
    int status = -1;
    QStringList errors;
    QStringList notes;
};

Run publishAsCommandLine()
{
    Run run;
    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    {
        publishtest::CapturedStandardError quiet;
        run.status = publish::PublishFromCommandLine();
    }
    run.errors = publish::PublishRun.PublishErrors;
    run.notes = publish::PublishRun.PublishNotices;
    return run;
}

void exec(const QString& sql)
{
    dba::DBAConnection->Execute(sql);
}

// The other deletes as the windows make them, each of an item that other
// rows name. An audit's issue, and a check-list item that audits have results of.
void auditRowsDeleted()
{
    const qint32 issue = number(QStringLiteral("SELECT MIN([ID]) FROM [Audit Issues]"));
    QVERIFY(issue > 0 && vrn_audits::DeleteAuditIssue(issue));
    const qint32 item = number(QStringLiteral("SELECT MIN([Check List ID]) FROM [Check List Completion] "
                                              "WHERE [Check List ID]<>0"));
    QVERIFY(item > 0);
    QCOMPARE(dba::DeleteAuditChecklist(item, QStringLiteral("ID=%1").arg(item)), 1);
}

// The first meeting, which the next names as its previous one, with its
// agenda items, whose actions stay.
void meetingDeleted()
{
    const qint32 meeting = number(QStringLiteral(
        "SELECT MIN(m.[ID]) FROM [Meeting] m WHERE EXISTS (SELECT 1 FROM [Meeting] n WHERE n.[Previous Meeting]=m.[ID])"));
    QVERIFY(meeting > 0 && vrn_meetings::DeleteMeeting(meeting));
}

void userDeleted()
{
    dba::UserRecord user;
    QVERIFY(dba::GetUser(user, QStringLiteral("[uUser Management]=0 AND [Name] NOT IN (SELECT [UserID] FROM [Actions])")));
    QCOMPARE(vrn_users::DeleteUserProblem(user), QString());
    QVERIFY(vrn_users::RemoveUser(user));
}

void categoryDeleted()
{
    const QString category = scalar(QStringLiteral("SELECT [Cat ID] FROM [Categories] WHERE [Cat ID] IN (SELECT "
                                                   "[Category ID] FROM [Category Item]) ORDER BY [Cat ID] LIMIT 1"))
                                 .toString();
    QVERIFY(!category.isEmpty() && vrn_quality::DeleteCategoryBranch(category));
}

// A step in the middle of a published chart: led to, and leading on to one
// step.
qint32 middleStep()
{
    return number(QStringLiteral(
        "SELECT MIN(f.[ID]) FROM [Flow Chart] f JOIN [Quality Procedures] p ON p.[ID]=f.[Procedure ID] "
        "WHERE p.[Draft]=0 AND f.[Start]=0 AND f.[NextRef]<>0 AND f.[YesRef]=0 AND f.[NoRef]=0 "
        "AND EXISTS (SELECT 1 FROM [Flow Chart] g WHERE g.[NextRef]=f.[ID] OR g.[YesRef]=f.[ID] OR g.[NoRef]=f.[ID])"));
}

// As the process window's Delete of its flow chart makes it.
void middleStepDeleted()
{
    const qint32 step = middleStep();
    QVERIFY(step > 0 && vrn_quality::DeleteInstruction(step).deleted);
}

} // namespace

class TestDeletesRepaired : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void oneScanClearsWhatADeleteLeaves_data();
    void oneScanClearsWhatADeleteLeaves();
    void stepsNoStepLeadsToAreNoted();
    void stepDeletedByAnotherProgram();

private:
    QString site() const { return work_.filePath(QStringLiteral("site")); }
    QTemporaryDir work_;
    QString base_;
};

void TestDeletesRepaired::initTestCase()
{
    const QString generated = work_.filePath(QStringLiteral("generated.db"));
    GenerateSystem(generated, site(),
                   {QStringLiteral("--audits"), QStringLiteral("30"), QStringLiteral("--actions"), QStringLiteral("30")});
    if (QTest::currentTestFailed())
        return;
    base_ = work_.filePath(QStringLiteral("base.db"));
    OpenCopy(generated, base_);
    // Links that the deletes leave pointing at nothing, from both ends; no
    // mail system, so that the run's end is the pages' alone.
    const QString link = QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) "
                                        "VALUES (%1, '%2', %3, '%4')");
    const qint32 busy = busyProcess();
    const qint32 other = number(QStringLiteral("SELECT MAX([ID]) FROM [Quality Procedures] WHERE [Draft]=0"));
    const qint32 document = ownedDocument();
    const qint32 form = number(QStringLiteral("SELECT MIN([ID]) FROM [Forms]"));
    QVERIFY(busy > 0 && other != busy && document > 0 && form > 0);
    exec(link.arg(other).arg(QLatin1Char('P')).arg(busy).arg(QLatin1Char('P')));
    exec(link.arg(other).arg(QLatin1Char('D')).arg(document).arg(QLatin1Char('P')));
    exec(link.arg(document).arg(QLatin1Char('P')).arg(other).arg(QLatin1Char('D')));
    exec(link.arg(other).arg(QLatin1Char('R')).arg(form).arg(QLatin1Char('P')));
    exec(QStringLiteral("UPDATE [System Settings] SET [Email System]=3"));
    vrn_main::Company.SysSettings.EmailSystem = 3;
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM [Check List Completion] WHERE [Check List ID]<>0")) > 0);
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM [Audit Issues]")) > 0);
    // The generated system as it is: a run into an empty folder is clean.
    QVERIFY(QDir().mkpath(site()));
    const Run first = publishAsCommandLine();
    QVERIFY2(first.status == 0 && first.errors.isEmpty() && first.notes.isEmpty(),
             qPrintable(QString::number(first.status) + QLatin1Char('\n')
                        + (first.errors + first.notes).join(QLatin1Char('\n'))));
    dba::DBAConnection->Close();
}

void TestDeletesRepaired::oneScanClearsWhatADeleteLeaves_data()
{
    QTest::addColumn<Delete>("remove");
    QTest::addColumn<bool>("leavesRows");
    QTest::newRow("process") << Delete(processDeleted) << true;
    QTest::newRow("document") << Delete(documentDeleted) << true;
    QTest::newRow("form") << Delete(formDeleted) << true;
    QTest::newRow("audit issue and check-list item") << Delete(auditRowsDeleted) << true;
    QTest::newRow("meeting") << Delete(meetingDeleted) << true;
    QTest::newRow("user") << Delete(userDeleted) << false;
    QTest::newRow("category") << Delete(categoryDeleted) << false;
    QTest::newRow("flow-chart step in the middle") << Delete(middleStepDeleted) << false;
}

void TestDeletesRepaired::oneScanClearsWhatADeleteLeaves()
{
    QFETCH(Delete, remove);
    QFETCH(bool, leavesRows);
    const QString database = work_.filePath(QStringLiteral("case.db"));
    OpenCopy(base_, database);
    vrn_main::Company.SysSettings.EmailSystem = 3;
    remove();
    if (QTest::currentTestFailed())
        return;

    // Before the scan: the pages are all there; the rows are notes with the
    // repair that clears them.
    const Run before = publishAsCommandLine();
    QVERIFY2(before.status == 0 && before.errors.isEmpty(),
             qPrintable(QString::number(before.status) + QLatin1Char('\n') + before.errors.join(QLatin1Char('\n'))));
    if (leavesRows) {
        QVERIFY2(before.notes.size() > 1, qPrintable(before.notes.join(QLatin1Char('\n'))));
        QCOMPARE(before.notes.last(), QString::fromLatin1(publish::MissingReferencesRepair));
        QCOMPARE(before.notes.count(QString::fromLatin1(publish::MissingReferencesRepair)), 1);
    } else {
        QVERIFY2(before.notes.isEmpty(), qPrintable(before.notes.join(QLatin1Char('\n'))));
    }

    // One scan that repairs, every question answered Yes.
    {
        platform::ScopedScriptedPrompter yes;
        qint32 meeting = 0;
        vrn_scan::RunStatusScan(true, meeting, nullptr, nullptr);
    }
    const Run after = publishAsCommandLine();
    QVERIFY2(after.status == 0 && after.errors.isEmpty() && after.notes.isEmpty(),
             qPrintable(QString::number(after.status) + QLatin1Char('\n')
                        + (after.errors + after.notes).join(QLatin1Char('\n'))));
    dba::DBAConnection->Close();
}

// A step that no step leads to any more is on no page of its chart: the
// run says so, as a note, since no page it means to write is missing.
void TestDeletesRepaired::stepsNoStepLeadsToAreNoted()
{
    const QString database = work_.filePath(QStringLiteral("steps.db"));
    OpenCopy(base_, database);
    vrn_main::Company.SysSettings.EmailSystem = 3;
    const qint32 process = busyProcess();
    const qint32 start = number(QStringLiteral("SELECT MIN([ID]) FROM [Flow Chart] WHERE [Start]<>0 AND [Procedure ID]=%1")
                                    .arg(process));
    const qint32 steps = number(QStringLiteral("SELECT COUNT(*) FROM [Flow Chart] WHERE [Procedure ID]=%1").arg(process));
    QVERIFY(start > 0 && steps > 2);
    exec(QStringLiteral("UPDATE [Flow Chart] SET [NextRef]=0, [YesRef]=0, [NoRef]=0 WHERE [ID]=%1").arg(start));
    const Run run = publishAsCommandLine();
    QVERIFY2(run.status == 0 && run.errors.isEmpty(),
             qPrintable(QString::number(run.status) + QLatin1Char('\n') + run.errors.join(QLatin1Char('\n'))));
    const QString unreached = QStringLiteral("of the flow chart of process %1 is led to by no step of its chart").arg(process);
    QCOMPARE(run.notes.filter(unreached).size(), steps - 1);
    dba::DBAConnection->Close();
}

// A step deleted from the middle of a chart by another program, its row
// alone: each run names the step whose lead to lead on, and how; the scan
// leads it where the deleted step led, and the run after it is clean.
void TestDeletesRepaired::stepDeletedByAnotherProgram()
{
    const QString database = work_.filePath(QStringLiteral("middle.db"));
    OpenCopy(base_, database);
    vrn_main::Company.SysSettings.EmailSystem = 3;
    const qint32 step = middleStep();
    const qint32 before = number(QStringLiteral("SELECT [ID] FROM [Flow Chart] WHERE [NextRef]=%1").arg(step));
    const qint32 after = number(QStringLiteral("SELECT [NextRef] FROM [Flow Chart] WHERE [ID]=%1").arg(step));
    QVERIFY(step > 0 && before > 0 && after > 0);
    exec(QStringLiteral("DELETE FROM [Flow Chart] WHERE [ID]=%1").arg(step));

    const Run broken = publishAsCommandLine();
    QCOMPARE(broken.status, publish::PublishedWithErrors);
    const QString mend = QStringLiteral("Mend step %1 in the process's flow chart: lead its next to the step that step "
                                        "%2 led to, or to 0.")
                             .arg(before)
                             .arg(step);
    QVERIFY2(!broken.errors.filter(mend).isEmpty(), qPrintable(broken.errors.join(QLatin1Char('\n'))));
    {
        platform::ScopedScriptedPrompter yes;
        qint32 meeting = 0;
        vrn_scan::RunStatusScan(true, meeting, nullptr, nullptr);
    }
    QCOMPARE(number(QStringLiteral("SELECT [NextRef] FROM [Flow Chart] WHERE [ID]=%1").arg(before)), after);
    const Run clean = publishAsCommandLine();
    QVERIFY2(clean.status == 0 && clean.errors.isEmpty() && clean.notes.isEmpty(),
             qPrintable(QString::number(clean.status) + QLatin1Char('\n')
                        + (clean.errors + clean.notes).join(QLatin1Char('\n'))));
    dba::DBAConnection->Close();
}

QTEST_MAIN(TestDeletesRepaired)
#include "tst_deletesrepaired.moc"
