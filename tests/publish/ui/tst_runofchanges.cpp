// A run of changes brings the site up to date: for each kind of change, made
// through the code the windows save with, a site published whole before the
// change and then brought up to date by a run of changes is the site a full
// run writes into an empty folder afterwards, page for page, byte for byte,
// apart from the lines that carry the time of publishing. Deleted items leave
// no page behind, and no page links to one that is not there.
#include "app/ui/wiring.h"
#include "audits/audits.h"
#include "audits/schedule.h"
#include "changes/approval.h"
#include "changes/changecontrol.h"
#include "changes/ownership.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/records.h"
#include "meetings/meetings.h"
#include "meetings/wizard.h"
#include "pages/documents.h"
#include "platform/files.h"
#include "platform/prompter.h"
#include "publish/changes.h"
#include "publish/flags.h"
#include "publish/formsreg.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/run.h"
#include "publish/seed.h"
#include "publish/ui/frmSQL.h"
#include "publish/written.h"
#include "quality/documents.h"
#include "quality/flowtab.h"
#include "quality/forms.h"
#include "quality/import.h"
#include "quality/links.h"
#include "quality/processes.h"
#include "testsupport.h"
#include "changesfixture.h"
#include "users/editlist.h"
#include "users/lists.h"
#include "users/rights.h"
#include "users/usermanagement.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

using namespace changesfixture;

using Change = std::function<void()>;

// The local addresses of each page of a site, sorted, as written.
QMap<QString, QStringList> linksOf(const QString& root)
{
    static const QRegularExpression address(QStringLiteral("(?:HREF|SRC)\\s*=\\s*\"([^\"]*)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    QMap<QString, QStringList> links;
    for (const QString& file : filesBelow(root)) {
        if (!file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            continue;
        const QString page = QString::fromUtf8(readAll(root + QLatin1Char('/') + file));
        QStringList& to = links[file];
        for (auto it = address.globalMatch(page); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (!target.contains(QLatin1Char(':')))
                to << target;
        }
        to.sort();
    }
    return links;
}

// The document keeps its row and history, and loses its page.
void documentTakenOutOfTree()
{
    saveDocument(false);
}

void formSaved()
{
    dba::FormsRecord form;
    form.ID = number(QStringLiteral("SELECT MIN([ID]) FROM [Forms]"));
    QVERIFY(form.ID > 0 && dba::GetForms(form));
    form.Title += QStringLiteral(" (changed)");
    form.Description = QStringLiteral("Für alle Abteilungen");
    QVERIFY(vrn_quality::StoreForm(form));
}

void processMadeDraft()
{
    saveProcess(busyProcess(), true);
}

// Saved, then approved by all its owners before the next run.
void processApproved()
{
    const qint32 id = number(QStringLiteral(
        "SELECT MIN(p.[ID]) FROM [Quality Procedures] p WHERE p.[Draft]=0 AND EXISTS (SELECT 1 FROM [Ownership] o "
        "WHERE o.[Type]='P' AND o.[Procedure ID]=p.[ID] AND o.[Approves Changes]<>0)"));
    QVERIFY(id > 0);
    saveProcess(id);
    const auto waiting = vrn_changes::OutstandingApprovals(vrn_changes::ProcessItem, QString());
    QVERIFY(!waiting.empty());
    for (const auto& w : waiting) {
        if (w.kind != vrn_changes::ProcessItem || w.id != id)
            continue;
        dba::OwnershipRecord owner;
        owner.User = w.user;
        vrn_changes::Process_ApproveChanges(owner, w.id);
    }
    QVERIFY(number(QStringLiteral("SELECT [Approved] FROM [Quality Procedures] WHERE [ID]=%1").arg(id)) == 1);
}

void documentApproved()
{
    const qint32 id = ownedDocument();
    documentSaved();
    const auto waiting = vrn_changes::OutstandingApprovals(vrn_changes::DocumentItem, QString());
    QVERIFY(!waiting.empty());
    for (const auto& w : waiting) {
        if (w.kind != vrn_changes::DocumentItem || w.id != id)
            continue;
        dba::OwnershipRecord owner;
        owner.User = w.user;
        vrn_changes::Document_ApproveChanges(owner, w.id);
    }
    QVERIFY(number(QStringLiteral("SELECT [Approved] FROM [Documents] WHERE [ID]=%1").arg(id)) == 1);
}

void trainingCompleted()
{
    const auto needs = vrn_changes::OpenTrainingNeeds();
    QVERIFY(!needs.empty());
    QVERIFY(vrn_changes::CompleteTraining(needs.front().ownershipId));
}

void auditScheduled()
{
    dba::QualityProceduresRecord process;
    process.ID = busyProcess();
    QVERIFY(dba::GetQualityProcedures(process));
    const QString auditor = scalar(QStringLiteral("SELECT [Name] FROM [User] WHERE [Auditor]=1 ORDER BY [ID] DESC")).toString();
    QVERIFY(vrn_audits::MakeAuditRecord(process, dba::Today().date().addDays(20), auditor).ID > 0);
}

qint32 openAudit()
{
    return number(QStringLiteral("SELECT MIN([ID]) FROM [Audit] WHERE [Audit Complete]=0 AND [QP ID]=%1")
                      .arg(busyProcess()));
}

void auditMoved()
{
    const qint32 audit = openAudit();
    QVERIFY(audit > 0);
    QCOMPARE(vrn_audits::MoveScheduledAudit(audit, 1), vrn_audits::ScheduleChange::Done);
}

void auditCompleted()
{
    vrn_audits::CompletionEntries e;
    e.auditId = openAudit();
    QVERIFY(e.auditId > 0);
    e.processId = busyProcess();
    e.date = dba::Now();
    e.auditor = scalar(QStringLiteral("SELECT [Auditor] FROM [Audit] WHERE [ID]=%1").arg(e.auditId)).toString();
    e.status = qint16(number(QStringLiteral("SELECT [Status] FROM [Audit] WHERE [ID]=%1").arg(e.auditId)));
    e.complete = true;
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT [ID] FROM [Audit Checklist] WHERE [Procedure ID]=%1").arg(e.processId));
    for (; rs && !rs->Eof(); rs->MoveNext())
        e.lines.push_back({rs->Value(0).toInt(), 97.5f, true});
    vrn_audits::SaveCompletion(e);
}

void auditIssueDeleted()
{
    const qint32 id = number(QStringLiteral("SELECT MIN([ID]) FROM [Audit Issues]"));
    QVERIFY(id > 0);
    QVERIFY(vrn_audits::DeleteAuditIssue(id));
}

void meetingSaved()
{
    // An agenda item of a meeting edited in the meeting window.
    const qint32 id = number(QStringLiteral("SELECT MIN([ID]) FROM [Agenda]"));
    QVERIFY(id > 0);
    dba::AgendaRecord a;
    a.ID = id;
    QVERIFY(dba::GetAgenda(a));
    vrn_meetings::SaveAgendaItem(id, a.Title + QStringLiteral(" (changed)"), a.Contributor,
                                 a.Details + QStringLiteral("<P>Agreed.</P>"));
}

void actionSaved()
{
    const qint32 id = number(QStringLiteral("SELECT MIN([ID]) FROM [Actions] WHERE [Complete]=0 AND [Agenda ID]<>0"));
    QVERIFY(id > 0);
    QVERIFY(vrn_meetings::CompleteActionRow(id, dba::Now(), QStringLiteral("Done & dusted")));
}

void userSaved()
{
    dba::UserRecord user;
    QVERIFY(dba::GetUser(user, QStringLiteral("[Auditor]=1")));
    user.FullName += QStringLiteral(" Jr.");
    QVERIFY(vrn_users::StoreUser(user));
}

// An auditor whose plan was published is one no longer.
void auditorRemoved()
{
    dba::UserRecord user;
    QVERIFY(dba::GetUser(user, QStringLiteral("[Auditor]=1")));
    user.Auditor = false;
    QVERIFY(vrn_users::StoreUser(user));
}

void listSaved()
{
    // An audit status renamed in the list editor.
    const qint32 id = number(QStringLiteral("SELECT MIN([ID]) FROM [Groups] WHERE [Group Type]='AST'"));
    QVERIFY(id > 0);
    dba::GroupsRecord g;
    g.ID = id;
    QVERIFY(dba::GetGroups(g));
    vrn_users::ListRow row{g.GroupName + QStringLiteral(" (renamed)"), QStringLiteral("Img"), QString::number(id),
                           g.GraphicFile};
    int kind = -1;
    for (int k = 0; k < 7; ++k)
        if (vrn_users::GroupTypeCode(k) == QLatin1String("AST"))
            kind = k;
    QVERIFY(kind >= 0);
    vrn_users::SaveListRows(kind, {row});
}

void processAdded()
{
    QVERIFY(vrn_quality::AddNewProcess(dba::Now()) > 0);
}

// An approved process read from a file in the import window, which reports
// the change when it closes.
void processesImported()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("Goods inward,All deliveries,Checked stock,Counted on arrival,ADMIN,,6,Y,1\r\n");
    file.close();
    QCOMPARE(vrn_quality::ImportProcesses(file.fileName(), {}), 1);
    publish::Changed(vrn_main::Change::ProcessesImported);
}

// Owners asked to train again after an approval.
void ownersReset()
{
    QVERIFY(vrn_changes::ResetOwnerTraining(busyProcess(), 1));
    QVERIFY(vrn_changes::ResetOwnerTraining(ownedDocument(), 0));
}

void flowChartEdited()
{
    const qint32 process = busyProcess();
    const qint32 start = number(
        QStringLiteral("SELECT MIN([ID]) FROM [Flow Chart] WHERE [Start]<>0 AND [Procedure ID]=%1").arg(process));
    QVERIFY(start > 0);
    const auto typed = [](const dba::FlowChartRecord& row, const vrn_quality::FlowItemSave& save) {
        dba::FlowChartRecord edited = row;
        edited.Text = QStringLiteral("Check the delivery note");
        return save(edited) ? edited : dba::FlowChartRecord{};
    };
    QVERIFY(vrn_quality::AddBranchInstruction(start, vrn_quality::BranchYes, process, typed).newId > 0);
}

// A link added to a process in its editor, and a document's link deleted.
void linksEdited()
{
    const qint32 document = number(QStringLiteral("SELECT MAX([ID]) FROM [Documents] WHERE [Draft]=0"));
    QVERIFY(vrn_quality::InsertLink(QStringLiteral("P"), busyProcess(), QStringLiteral("D"), document));
    const qint32 link = number(QStringLiteral("SELECT MIN([ID]) FROM [Links] WHERE [Source Type]='D'"));
    QVERIFY(link > 0 && vrn_quality::RemoveLink(link));
}

void meetingMadeByWizard()
{
    vrn_meetings::MeetingWizard wizard;
    wizard.title = QStringLiteral("Quality review");
    wizard.venue = QStringLiteral("Room 2");
    wizard.chairPerson = QStringLiteral("Zoë Admin");
    wizard.date = vrn_main::DateText(dba::Today().date());
    wizard.items.push_back({QStringLiteral("Supplier ratings"), QStringLiteral("Zoë Admin"), QString()});
    wizard.attendees.push_back({QStringLiteral("Zoë Admin"), true, false, false});
    QVERIFY(wizard.Finish() > 0);
}

// A new report added and marked for publishing in the report windows.
void sqlReportAdded()
{
    const auto open = vrn_main::Features().Command(QStringLiteral("mnuQueries"));
    QVERIFY(open);
    open();
    QVERIFY(publish::frmSQL::instance());
    QTest::mouseClick(publish::frmSQL::instance()->Command3[0], Qt::LeftButton);
    publish::frmSQLQuery* editor = publish::frmSQLQuery::instance();
    QVERIFY(editor);
    editor->Text4->setPlainText(QStringLiteral("Processes"));
    editor->Text1->setPlainText(QStringLiteral("SELECT [ID], [Title] FROM [Quality Procedures]"));
    editor->Check1->setChecked(true);
    QTest::mouseClick(editor->Command1[0], Qt::LeftButton);
    publish::frmSQL::instance()->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The report the base site published, deleted from the report list.
void sqlReportDeleted()
{
    const qint32 id = number(QStringLiteral("SELECT MIN([ID]) FROM [SQLReports]"));
    QVERIFY(id > 0);
    publish::DeleteSQLReport(id);
    publish::Changed(vrn_main::Change::SqlReportSaved);
}

// A chart's Start gone (data of an older version): its other steps stay,
// and the chart has no pages.
void flowChartStartDeleted()
{
    const qint32 process = busyProcess();
    const qint32 start = number(
        QStringLiteral("SELECT MIN([ID]) FROM [Flow Chart] WHERE [Start]<>0 AND [Procedure ID]=%1").arg(process));
    QVERIFY(start > 0);
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM [Flow Chart] WHERE [Procedure ID]=%1").arg(process)) > 1);
    QCOMPARE(dba::DeleteFlowChart(start), 1);
    publish::Changed(vrn_main::Change::ProcessFlowChart, process);
}

void meetingDeleted()
{
    QVERIFY(vrn_meetings::DeleteMeeting(number(QStringLiteral("SELECT MIN([ID]) FROM [Meeting]"))));
}

// Rows deleted outside the program flag nothing; a change saved after it
// starts a run of changes whose sweep removes the deleted items' pages.
void deletedOutsideThenProcessSaved()
{
    const qint32 busy = busyProcess();
    const qint32 logged = number(QStringLiteral(
        "SELECT MIN(p.[ID]) FROM [Quality Procedures] p WHERE p.[Draft]=0 AND p.[ID]<>%1 "
        "AND EXISTS (SELECT 1 FROM [Updates] u WHERE u.[Type]='P' AND u.[QP ID]=p.[ID])").arg(busy));
    QVERIFY(logged > 0);
    QCOMPARE(dba::DBAConnection->Execute(QStringLiteral("DELETE FROM [Quality Procedures] WHERE [ID]=%1").arg(logged)), 1);
    QVERIFY(dba::DBAConnection->Execute(QStringLiteral("DELETE FROM [Meeting] WHERE [ID]=(SELECT MAX([ID]) FROM [Meeting])")) == 1);
    processSaved();
}

// The database file of the row being run.
QString databaseFile;

// Another program deletes the rows of `sql` (a table and a condition) on a
// connection of its own, and the windows save an action: a run of changes
// whose sweep removes the deleted items' pages, while nothing flagged the
// pages that link to them.
Change deletedOutside(const QString& table, const QString& where)
{
    return [table, where] {
        const QString sql = QStringLiteral("DELETE FROM [%1] WHERE %2").arg(table, where);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
            other.setDatabaseName(databaseFile);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
            QVERIFY2(q.numRowsAffected() > 0, qPrintable(sql));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other program"));
        actionSaved();
    };
}

// A check of the site that a change asks for after its run of changes, with
// the folder of the site.
std::function<void(const QString&)> afterRun;

// A step from the middle of a chart deleted, as the process editor's flow
// chart tab deletes one: the steps before it still point at it.
void flowStepDeleted()
{
    const qint32 process = busyProcess();
    const qint32 step = number(QStringLiteral(
        "SELECT MIN(f.[ID]) FROM [Flow Chart] f WHERE f.[Procedure ID]=%1 AND f.[Start]=0 "
        "AND EXISTS (SELECT 1 FROM [Flow Chart] g WHERE g.[NextRef]=f.[ID] OR g.[YesRef]=f.[ID] OR g.[NoRef]=f.[ID])")
                                   .arg(process));
    QVERIFY(step > 0);
    QCOMPARE(dba::DeleteFlowChart(step), 1);
    publish::Changed(vrn_main::Change::ProcessFlowChart, process);
}

// Files of the company's own linked to a process: one whose name has
// capitals, which the page links as it is named, and one that is not there,
// which it names without a link.
void relatedFilesLinked(const QString& site)
{
    const QString kept = site + QStringLiteral("/Files/Quality Handbook.PDF");
    QVERIFY(QDir().mkpath(QFileInfo(kept).path()) && testsupport::WriteFile(kept, "%PDF"));
    const qint32 process = busyProcess();
    QVERIFY(vrn_quality::InsertLink(QStringLiteral("P"), process, QStringLiteral("F"), 0, QStringLiteral("Handbook"),
                                    kept));
    QVERIFY(vrn_quality::InsertLink(QStringLiteral("P"), process, QStringLiteral("F"), 0, QStringLiteral("Old plan"),
                                    site + QStringLiteral("/Files/Old Plan.PDF")));
    afterRun = [process](const QString& published) {
        const QString page = QString::fromUtf8(readAll(published + QStringLiteral("/process/qp%1.html").arg(process)));
        QVERIFY2(page.contains(QStringLiteral("href= \"../Files/Quality%20Handbook.PDF\">Handbook</A>")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("<TD>Old plan</TD>")));
        QVERIFY(!page.contains(QStringLiteral("Old%20Plan.PDF"), Qt::CaseInsensitive));
    };
}

// Every list item's picture names a file that is not there: the pages name
// the items without their pictures.
void picturesMissing()
{
    for (int kind = 0; kind < 7; ++kind) {
        std::vector<vrn_users::ListRow> rows;
        for (const vrn_users::GroupItem& item : vrn_users::GroupItems(kind))
            rows.push_back({item.name, QStringLiteral("Img"), QString::number(item.id),
                            QStringLiteral("grafix/Missing.gif")});
        vrn_users::SaveListRows(kind, rows);
    }
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM [Groups] WHERE [Graphic File]<>'grafix/Missing.gif'")), 0);
}

// A user who chairs a meeting, acts on actions and attends meetings is given
// a new login in the user editor: every page that named the old one names the
// new one, the meeting's chair included.
void loginRenamed()
{
    dba::UserRecord user;
    QVERIFY(dba::GetUser(user, QStringLiteral("[Name]=(SELECT MIN([Chair Person]) FROM [Meeting] m "
                                              "WHERE EXISTS (SELECT 1 FROM [User] u WHERE u.[Name]=m.[Chair Person] "
                                              "AND u.[Auditor]=0))")));
    const QString old = user.Name;
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM [Actions] WHERE [Person Actioned]='%1'").arg(dba::SQLQuote(old)))
            > 0);
    dba::UserRecord renamed = user;
    renamed.Name = QStringLiteral("Quality.Lead");
    QVERIFY(vrn_users::StoreUser(user, renamed));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM [Meeting] WHERE [Chair Person]='%1'").arg(dba::SQLQuote(old))), 0);
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM [Meeting] WHERE [Chair Person]='Quality.Lead'")) > 0);
    afterRun = [old](const QString& published) {
        const QRegularExpression login(QStringLiteral("(?<![\\w.])(?:%1|%2)(?![\\w])")
                                           .arg(QRegularExpression::escape(old),
                                                QRegularExpression::escape(publish::HtmlEscape(old))));
        QStringList naming;
        for (const QString& file : filesBelow(published))
            if (file.endsWith(QLatin1String(".html")) && QString::fromUtf8(readAll(published + QLatin1Char('/') + file)).contains(login))
                naming << file;
        QVERIFY2(naming.isEmpty(), qPrintable(QStringLiteral("still naming ") + old + QStringLiteral(": ")
                                              + naming.join(QStringLiteral(", "))));
        QVERIFY(readAll(published + QStringLiteral("/documents/meetidx.html")).contains("Quality.Lead"));
    };
}

void settingsSaved()
{
    vrn_main::Company.SysSettings.CompanyName = QStringLiteral("Prüf & Partner");
    QVERIFY(dba::UpdateSystemSettings(vrn_main::Company.SysSettings) == 1);
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    publish::Changed(vrn_main::Change::SettingsSaved);
}

} // namespace

class TestRunOfChanges : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameSiteAsAFullRun_data();
    void sameSiteAsAFullRun();
    void sameLinksAsAFullRun_data();
    void sameLinksAsAFullRun();
    void nextRunReadsTheStepsAgain();
    void changesIntoAnEmptyFolder();
    void usersFilesSurviveTheSweep();
    void sharedFileKeepsTheEarlierPage();
    void cleanup();

private:
    // The output folder of the settings row: every site is published there,
    // so that no page differs by the folder's name.
    QString site() const { return work_.filePath(QStringLiteral("site")); }
    // Opens a copy of a database as the shared connection.
    void openCopy(const QString& from, const QString& path);
    void publishInto(bool all);
    QTemporaryDir work_;
    QString base_;
    QString baseSite_;
    // The addresses of the site before any change that lead nowhere.
    QSet<QString> baseDeadLinks_;
};

void TestRunOfChanges::initTestCase()
{
    const QString generated = work_.filePath(QStringLiteral("generated.db"));
    GenerateSystem(generated, site(),
                   {QStringLiteral("--audits"), QStringLiteral("40"), QStringLiteral("--updates"), QStringLiteral("100"),
                    QStringLiteral("--actions"), QStringLiteral("30")});
    if (QTest::currentTestFailed())
        return;

    // The site before the change, and the database as that run left it (the
    // audit plan schedules audits).
    base_ = work_.filePath(QStringLiteral("published.db"));
    openCopy(generated, base_);
    // Pages of processes and documents that show the process, the document
    // and the form the changes are made to.
    const QString link = QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) "
                                        "VALUES (%1, '%2', %3, '%4')");
    const qint32 process = number(QStringLiteral("SELECT MAX([ID]) FROM [Quality Procedures] WHERE [Draft]=0"));
    const qint32 document = ownedDocument();
    const qint32 otherDocument = number(QStringLiteral("SELECT MAX([ID]) FROM [Documents] WHERE [Draft]=0"));
    const qint32 form = number(QStringLiteral("SELECT MIN([ID]) FROM [Forms]"));
    QVERIFY(process > 0 && document > 0 && otherDocument != document && form > 0);
    QCOMPARE(dba::DBAConnection->Execute(link.arg(process).arg(QLatin1Char('D')).arg(document).arg(QLatin1Char('P'))), 1);
    QCOMPARE(dba::DBAConnection->Execute(link.arg(process).arg(QLatin1Char('R')).arg(form).arg(QLatin1Char('P'))), 1);
    QCOMPARE(dba::DBAConnection->Execute(link.arg(otherDocument).arg(QLatin1Char('D')).arg(document).arg(QLatin1Char('D'))), 1);
    const qint32 busy = busyProcess();
    QVERIFY(busy > 0 && busy != process);
    QCOMPARE(dba::DBAConnection->Execute(link.arg(process).arg(QLatin1Char('P')).arg(busy).arg(QLatin1Char('P'))), 1);
    QCOMPARE(dba::DBAConnection->Execute(QStringLiteral(
                 "INSERT INTO [SQLReports] ([Description], [SQL], [Publish]) "
                 "VALUES ('Open audits', 'SELECT [ID] FROM [Audit] WHERE [Audit Complete]=0', 1)")),
             1);
    publishInto(true);
    dba::DBAConnection->Close();
    baseSite_ = work_.filePath(QStringLiteral("published"));
    QVERIFY(QDir().rename(site(), baseSite_));
    QVERIFY(filesBelow(baseSite_).size() > 100);
    baseDeadLinks_ = deadLinks(baseSite_);
    QStringList dead = baseDeadLinks_.values();
    dead.sort();
    QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("dead links of the first run: ") + dead.join(QStringLiteral(", "))));
}

void TestRunOfChanges::openCopy(const QString& from, const QString& path)
{
    OpenCopy(from, path);
}

void TestRunOfChanges::publishInto(bool all)
{
    PublishInto(site(), all);
}

void TestRunOfChanges::sameSiteAsAFullRun_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("process saved") << Change(processSaved);
    QTest::newRow("document saved") << Change(documentSaved);
    QTest::newRow("form saved") << Change(formSaved);
    QTest::newRow("process approved") << Change(processApproved);
    QTest::newRow("document approved") << Change(documentApproved);
    QTest::newRow("training completed") << Change(trainingCompleted);
    QTest::newRow("audit scheduled") << Change(auditScheduled);
    QTest::newRow("audit moved") << Change(auditMoved);
    QTest::newRow("audit completed") << Change(auditCompleted);
    QTest::newRow("audit issue deleted") << Change(auditIssueDeleted);
    QTest::newRow("meeting saved") << Change(meetingSaved);
    QTest::newRow("action completed") << Change(actionSaved);
    QTest::newRow("user saved") << Change(userSaved);
    QTest::newRow("list saved") << Change(listSaved);
    QTest::newRow("settings saved") << Change(settingsSaved);
    QTest::newRow("process added") << Change(processAdded);
    QTest::newRow("processes imported") << Change(processesImported);
    QTest::newRow("owners reset") << Change(ownersReset);
    QTest::newRow("flow chart edited") << Change(flowChartEdited);
    QTest::newRow("links edited") << Change(linksEdited);
    QTest::newRow("meeting made by wizard") << Change(meetingMadeByWizard);
    QTest::newRow("SQL report added") << Change(sqlReportAdded);
    QTest::newRow("process deleted") << Change(processDeleted);
    QTest::newRow("document deleted") << Change(documentDeleted);
    QTest::newRow("form deleted") << Change(formDeleted);
    QTest::newRow("meeting deleted") << Change(meetingDeleted);
    QTest::newRow("rows deleted outside, then a process saved") << Change(deletedOutsideThenProcessSaved);
    QTest::newRow("flow-chart step deleted") << Change(flowStepDeleted);
    QTest::newRow("related files linked") << Change([this] { relatedFilesLinked(site()); });
    QTest::newRow("pictures missing") << Change(picturesMissing);
    QTest::newRow("login renamed") << Change(loginRenamed);
    QTest::newRow("process made a draft") << Change(processMadeDraft);
    QTest::newRow("document taken out of the tree") << Change(documentTakenOutOfTree);
    QTest::newRow("auditor removed") << Change(auditorRemoved);
    QTest::newRow("SQL report deleted") << Change(sqlReportDeleted);
    QTest::newRow("flow chart's start deleted") << Change(flowChartStartDeleted);
}

void TestRunOfChanges::sameSiteAsAFullRun()
{
    QFETCH(Change, change);
    afterRun = nullptr;
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString updated = work_.filePath(tag + QStringLiteral("-updated"));
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(tag + QStringLiteral(".db")));
    databaseFile = work_.filePath(tag + QStringLiteral(".db"));

    change();
    // What the change itself wrote into the site and no run writes stays
    // there: the archived old version of an approved item, the memo of its
    // notices. The page of an approved document that is not in the tree is the
    // run's to remove.
    QStringList archived;
    const QStringList before = filesBelow(baseSite_);
    for (const QString& file : filesBelow(site()))
        if (!before.contains(file))
            archived << file;
    // Files of the company's own among the pages, named nearly as pages are:
    // a run removes only what it wrote.
    const QStringList own = {QStringLiteral("documents/handbook.html"), QStringLiteral("process/qp1-notes.html"),
                             QStringLiteral("meetings/m.html")};
    for (const QString& file : own)
        QVERIFY(testsupport::WriteFile(site() + QLatin1Char('/') + file, "<P>Our own</P>"));
    QVERIFY(publish::NeedToPublish());
    publishInto(false);
    QVERIFY(!publish::NeedToPublish());
    for (const QString& file : own)
        QVERIFY2(QFile::remove(site() + QLatin1Char('/') + file), qPrintable(file));
    if (afterRun)
        afterRun(site());
    QVERIFY(QDir().rename(site(), updated));
    // The full run starts from an empty folder and the archive: the amendment
    // log links to the old versions it finds.
    for (const QString& file : archived)
        QVERIFY2(!QFileInfo::exists(updated + QLatin1Char('/') + file)
                     || (QDir().mkpath(QFileInfo(site() + QLatin1Char('/') + file).path())
                         && QFile::copy(updated + QLatin1Char('/') + file, site() + QLatin1Char('/') + file)),
                 qPrintable(file));
    publishInto(true);

    const QStringList expected = filesBelow(site());
    const QString apart = filesApart(expected, filesBelow(updated));
    QVERIFY2(apart.isEmpty(), qPrintable(apart));
    const QStringList stale = pagesApart(site(), updated);
    QVERIFY2(stale.isEmpty(),
             qPrintable(QStringLiteral("stale after the run of changes: ") + stale.join(QStringLiteral(", "))));
    // No change, a deletion least of all, leaves a link to a page that is not there.
    QStringList dead = (deadLinks(site()) - baseDeadLinks_).values();
    dead.sort();
    QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("dead links: ") + dead.join(QStringLiteral(", "))));
}

void TestRunOfChanges::sameLinksAsAFullRun_data()
{
    QTest::addColumn<Change>("change");
    // Each kind of item with pages of its own, deleted by another program.
    const QString notBusy = QStringLiteral("[ID]=(SELECT MIN(p.[ID]) FROM [Quality Procedures] p WHERE p.[Draft]=0 "
                                           "AND p.[ID]<>(%1))").arg(QStringLiteral(
        "SELECT b.[ID] FROM [Quality Procedures] b WHERE b.[Draft]=0 "
        "AND EXISTS (SELECT 1 FROM [Flow Chart] f WHERE f.[Procedure ID]=b.[ID]) "
        "AND EXISTS (SELECT 1 FROM [Audit] a WHERE a.[QP ID]=b.[ID] AND a.[Audit Complete]=0) ORDER BY b.[ID] LIMIT 1"));
    QTest::newRow("process deleted outside") << deletedOutside(QStringLiteral("Quality Procedures"), notBusy);
    QTest::newRow("document deleted outside")
        << deletedOutside(QStringLiteral("Documents"),
                          QStringLiteral("[ID]=(SELECT MAX([ID]) FROM [Documents] WHERE [Draft]=0 AND [Include in Quality Tree]<>0)"));
    QTest::newRow("form deleted outside")
        << deletedOutside(QStringLiteral("Forms"), QStringLiteral("[ID]=(SELECT MIN([ID]) FROM [Forms])"));
    // Forms without a page of their own: the sweep removes nothing, yet the
    // register and the pages linking to the form no longer show it.
    QTest::newRow("form without a page deleted outside")
        << deletedOutside(QStringLiteral("Forms"), QStringLiteral("[Scalable]=0 AND [Discontinued]=0"));
    QTest::newRow("form without its file deleted outside")
        << deletedOutside(QStringLiteral("Forms"), QStringLiteral("[File Name]='missing.pdf'"));
    QTest::newRow("meeting deleted outside")
        << deletedOutside(QStringLiteral("Meeting"), QStringLiteral("[ID]=(SELECT MIN([ID]) FROM [Meeting])"));
    QTest::newRow("audit deleted outside")
        << deletedOutside(QStringLiteral("Audit"),
                          QStringLiteral("[ID]=(SELECT MIN([ID]) FROM [Audit] WHERE [Audit Complete]<>0 "
                                         "AND [Auditor]<>'?')"));
    QTest::newRow("checklist item deleted outside")
        << deletedOutside(QStringLiteral("Audit Checklist"),
                          QStringLiteral("[ID]=(SELECT MIN([ID]) FROM [Audit Checklist])"));
    QTest::newRow("flow-chart step deleted outside")
        << deletedOutside(QStringLiteral("Flow Chart"),
                          QStringLiteral("[Procedure ID]=(SELECT MIN(f.[Procedure ID]) FROM [Flow Chart] f) "
                                         "AND [ID]=(SELECT MAX(g.[ID]) FROM [Flow Chart] g WHERE g.[Start]=0 AND "
                                         "g.[Procedure ID]=(SELECT MIN(h.[Procedure ID]) FROM [Flow Chart] h))"));
    QTest::newRow("SQL report deleted outside")
        << deletedOutside(QStringLiteral("SQLReports"), QStringLiteral("[Publish]<>0"));
    QTest::newRow("user deleted outside")
        << deletedOutside(QStringLiteral("User"),
                          QStringLiteral("[ID]=(SELECT MAX([ID]) FROM [User] WHERE [Auditor]<>0)"));
}

// An item deleted by another program flags nothing; a change saved later
// starts a run of changes whose sweep removes the item's pages. The pages
// that linked to them are written again: every page of the site links to
// what it links to after a full run in the same state, and to no page that
// is not there. (Other shown data of the deleted row, a user's name on the
// audit plan, waits for a change that flags its pages, as ever.)
void TestRunOfChanges::sameLinksAsAFullRun()
{
    QFETCH(Change, change);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString updated = work_.filePath(tag + QStringLiteral("-updated"));
    openCopy(base_, work_.filePath(tag + QStringLiteral(".db")));
    databaseFile = work_.filePath(tag + QStringLiteral(".db"));
    // The first form has its file in the forms folder, and so a page of its
    // own that the register links to; the last is not scalable, and the
    // register links its file; a third has no file, and the register names it
    // without a link. Only the first has a page.
    QCOMPARE(dba::DBAConnection->Execute(
                 QStringLiteral("UPDATE [Forms] SET [Scalable]=1 WHERE [ID]=(SELECT MIN([ID]) FROM [Forms])")),
             1);
    QCOMPARE(dba::DBAConnection->Execute(QStringLiteral(
                 "UPDATE [Forms] SET [Scalable]=0, [Discontinued]=0 WHERE [ID]=(SELECT MAX([ID]) FROM [Forms])")),
             1);
    QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM [Forms]")) == 2);
    QStringList formFiles;
    for (const QString& order : {QStringLiteral("MIN"), QStringLiteral("MAX")})
        formFiles << QStringLiteral("forms/") + scalar(QStringLiteral(
            "SELECT [File Name] FROM [Forms] WHERE [ID]=(SELECT %1([ID]) FROM [Forms])").arg(order)).toString();
    QCOMPARE(dba::DBAConnection->Execute(QStringLiteral(
                 "INSERT INTO [Forms] ([Title], [Revision], [File Name], [GroupID], [Scalable]) "
                 "VALUES ('Form: Record the calibration', 1, 'missing.pdf', 7, 1)")),
             1);
    const auto writeFormFiles = [&] {
        return QDir().mkpath(site() + QStringLiteral("/forms"))
               && std::all_of(formFiles.cbegin(), formFiles.cend(), [&](const QString& file) {
                      return testsupport::WriteFile(site() + QLatin1Char('/') + file, "%PDF-1.4\n");
                  });
    };
    QVERIFY(writeFormFiles());
    // A process links the last document of the tree, and the forms without pages.
    QCOMPARE(dba::DBAConnection->Execute(QStringLiteral(
                 "INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) "
                 "SELECT MIN([ID]), 'D', (SELECT MAX([ID]) FROM [Documents] WHERE [Draft]=0 "
                 "AND [Include in Quality Tree]<>0), 'P' FROM [Quality Procedures] WHERE [Draft]=0")),
             1);
    QCOMPARE(dba::DBAConnection->Execute(QStringLiteral(
                 "INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) "
                 "SELECT (SELECT MIN([ID]) FROM [Quality Procedures] WHERE [Draft]=0), 'R', f.[ID], 'P' "
                 "FROM [Forms] f WHERE f.[ID]>(SELECT MIN([ID]) FROM [Forms])")),
             2);
    // The first run raises the form's revision for its new file, which the
    // second publishes: the change below is then the only one.
    publishInto(true);
    publishInto(true);
    QVERIFY(QFileInfo::exists(site() + QStringLiteral("/forms/formholder1.html")));
    QVERIFY(!publish::NeedToPublish());
    // What the register lists is read back: the forms a run lists now.
    using Forms = std::optional<QList<qint32>>;
    QCOMPARE(publish::FormsRegisterDifference(), Forms(QList<qint32>()));
    change();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(publish::NeedToPublish());
    publishInto(false);
    QCOMPARE(publish::FormsRegisterDifference(), Forms(QList<qint32>()));
    QVERIFY(QDir().rename(site(), updated));
    QVERIFY(writeFormFiles());
    publishInto(true);

    const QStringList expected = filesBelow(site());
    const QString apart = filesApart(expected, filesBelow(updated));
    QVERIFY2(apart.isEmpty(), qPrintable(apart));
    const QMap<QString, QStringList> want = linksOf(site());
    const QMap<QString, QStringList> have = linksOf(updated);
    QStringList differ;
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        const QStringList links = have.value(it.key());
        if (links == it.value())
            continue;
        QSet<QString> onlyHere(links.begin(), links.end());
        onlyHere.subtract(QSet<QString>(it.value().begin(), it.value().end()));
        QStringList shown = onlyHere.values();
        shown.sort();
        differ << it.key() + QStringLiteral(" (") + shown.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    QVERIFY2(differ.isEmpty(), qPrintable(QStringLiteral("links other than a full run's: ") + differ.join(QStringLiteral(", "))));
    // The register lists the forms a full run lists, the gone ones named
    // without a link too.
    const QString register_ = QStringLiteral("documents/appforms.html");
    QVERIFY2(withoutPublishTime(register_, readAll(updated + QLatin1Char('/') + register_))
                 == withoutPublishTime(register_, readAll(site() + QLatin1Char('/') + register_)),
             "the forms register differs from a full run's");
    QStringList dead = (deadLinks(updated) - baseDeadLinks_).values();
    dead.sort();
    QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("dead links: ") + dead.join(QStringLiteral(", "))));
}

// The window's Publish after another user changed a step: the second run in
// the same program draws the step as it is now, not as the first run read it.
void TestRunOfChanges::nextRunReadsTheStepsAgain()
{
    const QString file = work_.filePath(QStringLiteral("steps.db"));
    openCopy(base_, file);
    const qint32 process = busyProcess();
    const qint32 start = number(
        QStringLiteral("SELECT MIN([ID]) FROM [Flow Chart] WHERE [Start]<>0 AND [Procedure ID]=%1").arg(process));
    const qint32 step = number(QStringLiteral("SELECT MIN([ID]) FROM [Flow Chart] WHERE [Procedure ID]=%1 AND [ID]<>%2 "
                                              "AND [ID] IN (SELECT [NextRef] FROM [Flow Chart] WHERE [ID]=%2 UNION "
                                              "SELECT [YesRef] FROM [Flow Chart] WHERE [ID]=%2)")
                                   .arg(process)
                                   .arg(start));
    QVERIFY(start > 0 && step > 0);
    const QStringList pages = {QStringLiteral("/process/qp%1.html").arg(process),
                               QStringLiteral("/fcharts/ch%1.html").arg(start)};
    const QString before = scalar(QStringLiteral("SELECT [Text] FROM [Flow Chart] WHERE [ID]=%1").arg(step)).toString();
    QVERIFY(!before.isEmpty());
    publishInto(true);
    for (const QString& page : pages)
        QVERIFY2(QString::fromUtf8(readAll(site() + page)).contains(before.toHtmlEscaped()), qPrintable(page));

    const QString now = QStringLiteral("Counted twice by the night shift");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other user"));
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("UPDATE [Flow Chart] SET [Text]='%1' WHERE [ID]=%2").arg(now).arg(step)));
        QCOMPARE(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other user"));
    publishInto(true);
    for (const QString& page : pages) {
        const QString text = QString::fromUtf8(readAll(site() + page));
        QVERIFY2(text.contains(now) && !text.contains(before.toHtmlEscaped()), qPrintable(page));
    }
}

void TestRunOfChanges::changesIntoAnEmptyFolder()
{
    // Publish Changes into a new or emptied output folder publishes the whole
    // site, skeleton and home page included, and says so.
    struct Status : vrn_main::StatusView {
        void SetBusy(bool) override {}
        void ShowStatus(const QString& text, qint32) override { last = text; }
        void ShowProgressWindow(const QString&, const QString&, qint32, qint32) override {}
        void HideProgressWindow() override {}
        void SetProgressCaption(const QString&) override {}
        void SetProgressValue(qint32) override {}
        QString last;
    } status;
    vrn_main::StatusView* const before = vrn_main::InstallStatusView(&status);
    const vrn_main::BrowserTarget browser = vrn_main::InstallBrowser({});
    openCopy(base_, work_.filePath(QStringLiteral("empty.db")));
    QVERIFY(QDir().mkpath(site()));
    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    publish::CarryOutPublishChoice(publish::PublishOption::PublishChanges, false);
    vrn_main::InstallBrowser(browser);
    vrn_main::InstallStatusView(before);
    QVERIFY(QFileInfo::exists(site() + QStringLiteral("/index.html")));
    QCOMPARE(filesBelow(site()), filesBelow(baseSite_));
    QVERIFY2(status.last.contains(QStringLiteral("the whole Quality System was published")), qPrintable(status.last));
}

// The output folder is the user's too. A run of changes after a process, a
// document and a meeting are deleted removes their pages, and nothing else:
// the user's files named like pages (marked as the program marks its pages
// or not), a page the user made their own, and half-written files of names
// the run does not write stay. (A folder linked in from elsewhere is refused
// and named, and a run with errors removes nothing: the output folder's own
// test covers it.)
void TestRunOfChanges::usersFilesSurviveTheSweep()
{
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("own.db")));
    const qint32 process = busyProcess();
    const qint32 live = number(QStringLiteral("SELECT MAX([ID]) FROM [Quality Procedures] WHERE [Draft]=0"));
    dba::DocumentsRecord document;
    document.ID = number(QStringLiteral(
        "SELECT MIN([ID]) FROM [Documents] WHERE [Draft]=0 AND [Include in Quality Tree]<>0"));
    QVERIFY(dba::GetDocuments(document));
    const QString page = vrn_pages::PublishedDocumentPageName(document);
    const qint32 meeting = number(QStringLiteral("SELECT MIN([ID]) FROM [Meeting]"));
    QVERIFY(process > 0 && live != process && !page.isEmpty() && meeting > 0);
    const QString p = QString::number(process);
    const QStringList gone = {QStringLiteral("process/qp") + p + QStringLiteral(".html"),
                              QStringLiteral("toolbars/frame") + p + QStringLiteral(".html"),
                              QStringLiteral("audit/a") + p + QStringLiteral(".html"),
                              QStringLiteral("documents/") + page, QStringLiteral("documents/f_") + page};
    for (const QString& file : gone)
        QVERIFY2(QFileInfo::exists(site() + QLatin1Char('/') + file), qPrintable(file));


    struct Own {
        QString file;
        QByteArray text;
    };
    const QByteArray frame("<HTML><HEAD><!--HTML_Frame()--></HEAD></HTML>");
    const std::vector<Own> own = {
        {QStringLiteral("documents/f_copied.html"), frame},
        {QStringLiteral("documents/copied.html"), "<BODY><!--HTML_Document()--><P>Kept copy</P></BODY>"},
        {QStringLiteral("process/qp99999.html"), "<BODY><!--HTML_Procedure()--></BODY>"},
        {QStringLiteral("process/qp99998.html"), "<P>Notes</P>"},
        {QStringLiteral("toolbars/f_m99999.html"), frame},
        {QStringLiteral("audit/auditor_ghost.html"), "<!--PublishAuditPlan2()-->"},
        // A page of the process that goes, which the user made their own.
        {QStringLiteral("toolbars/tb_") + p + QStringLiteral(".html"), "<P>Our own toolbar</P>"},
        {QStringLiteral("userdata/x.12-3.part"), "data"},
        {QStringLiteral("forms/plan.2024-03.part"), "plan"},
        {QStringLiteral("process/notes.txt.4242-1.part"), "notes"},
    };
    // A half-written page of a stopped run.
    const QString abandoned = site() + QStringLiteral("/process/qp%1.html.4242-9.part").arg(live);
    const QDateTime old = QDateTime::currentDateTime().addSecs(-2 * platform::AbandonedPartSeconds);
    for (const Own& o : own)
        QVERIFY(QDir().mkpath(QFileInfo(site() + QLatin1Char('/') + o.file).path())
                && testsupport::WriteFile(site() + QLatin1Char('/') + o.file, o.text));
    for (const QString& file : QStringList{abandoned} + QStringList{site() + QStringLiteral("/userdata/x.12-3.part"),
                                                                    site() + QStringLiteral("/forms/plan.2024-03.part"),
                                                                    site() + QStringLiteral("/process/notes.txt.4242-1.part")}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }

    // The record as a hand or another tool may leave it: out of order, a
    // line twice.
    const QString recordFile = site() + QLatin1Char('/') + QLatin1String(publish::WrittenRecordName);
    QList<QByteArray> recorded = readAll(recordFile).split('\n');
    QCOMPARE(recorded.takeFirst(), QByteArray(publish::WrittenRecordHeading));
    recorded.removeAll(QByteArray());
    QVERIFY(recorded.size() > 100);
    std::reverse(recorded.begin(), recorded.end());
    recorded.insert(recorded.size() / 2, recorded.front());
    QVERIFY(testsupport::WriteFile(recordFile, QByteArray(publish::WrittenRecordHeading) + '\n'
                                                   + recorded.join('\n') + '\n'));

    vrn_quality::DeleteProcess(process);
    QVERIFY(vrn_quality::DeleteDocument(document.ID));
    QVERIFY(vrn_meetings::DeleteMeeting(meeting));
    publishInto(false);

    // The record names each file once, in order, and no longer the gone pages.
    QList<QByteArray> after = readAll(recordFile).split('\n');
    QCOMPARE(after.takeFirst(), QByteArray(publish::WrittenRecordHeading));
    QCOMPARE(after.takeLast(), QByteArray());
    QVERIFY(std::is_sorted(after.begin(), after.end()));
    QVERIFY(std::adjacent_find(after.begin(), after.end()) == after.end());
    QVERIFY(after.contains("index.html"));
    for (const QString& file : gone)
        QVERIFY2(!after.contains(file.toUtf8()), qPrintable(file));

    for (const QString& file : gone)
        QVERIFY2(!QFileInfo::exists(site() + QLatin1Char('/') + file), qPrintable(file));
    QVERIFY(!QFileInfo::exists(abandoned));
    for (const Own& o : own)
        QVERIFY2(readAll(site() + QLatin1Char('/') + o.file) == o.text, qPrintable(o.file));
}

// Two documents under one file (from older data): the run writes and links
// the page of neither, and the page an earlier run left stays, still the
// file of one of them, until they are told apart.
void TestRunOfChanges::sharedFileKeepsTheEarlierPage()
{
    QVERIFY(copyTree(baseSite_, site()));
    openCopy(base_, work_.filePath(QStringLiteral("shared.db")));
    dba::DocumentsRecord document;
    document.ID = number(QStringLiteral(
        "SELECT MIN([ID]) FROM [Documents] WHERE [Draft]=0 AND [Include in Quality Tree]<>0"));
    QVERIFY(dba::GetDocuments(document));
    const QString page = vrn_pages::PublishedDocumentPageName(document);
    const QString file = site() + QStringLiteral("/documents/") + page;
    const QByteArray before = readAll(file);
    QVERIFY(!page.isEmpty() && !before.isEmpty());
    QVERIFY(site() + QStringLiteral("/documents/docindex.html") != file);
    QVERIFY(readAll(site() + QStringLiteral("/documents/docindex.html")).contains("\"" + page.toUtf8() + "\""));
    QCOMPARE(dba::DBAConnection->Execute(
                 QStringLiteral("INSERT INTO [Documents] ([Document Title], [FileName], [Include in Quality Tree], "
                                "[Details], [Revision], [Approved], [Draft]) VALUES ('Copy', ?, 1, 'Copied', 1, 1, 0)"),
                 nullptr, {page.toUpper()}),
             1);
    platform::ScopedScriptedPrompter boxes;
    publishInto(true);
    QCOMPARE(readAll(file), before);
    const QByteArray index = readAll(site() + QStringLiteral("/documents/docindex.html"));
    QVERIFY(!index.isEmpty());
    QVERIFY2(!index.toLower().contains("\"" + page.toUtf8() + "\""), index.constData());
}

void TestRunOfChanges::cleanup()
{
    if (dba::DBAConnection)
        dba::DBAConnection->Close();
    QDir(site()).removeRecursively();
    if (QTest::currentDataTag()) {
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QDir(work_.filePath(tag + QStringLiteral("-updated"))).removeRecursively();
    }
}

QTEST_MAIN(TestRunOfChanges)
#include "tst_runofchanges.moc"
