// Every local address of the published site resolves: the generator's small
// system with the data that trips links up (names a URL or a file system
// reads otherwise, items without a page, items deleted while rows still name
// them) is published whole into an empty folder, and every href and src of
// every page and of every queued notice must name a file that is there,
// compared case-sensitively, after percent-decoding and without its fragment.
#include "app/ui/wiring.h"
#include "audits/plans.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/state.h"
#include "data/dba.h"
#include "data/records.h"
#include "mail/notices.h"
#include "meetings/wizard.h"
#include "platform/database.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/run.h"
#include "publish/seed.h"
#include "../reparsed.h"
#include "testsupport.h"
#include "users/rights.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>

namespace {

const char Picture[] = "grafix/Key Factor #1.GIF";

qint32 number(const QString& sql)
{
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(sql);
    return rs && !rs->Eof() ? rs->Value(0).toInt() : 0;
}

void exec(const QString& sql)
{
    QVERIFY2(dba::DBAConnection->Execute(sql) >= 1, qPrintable(sql));
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

void addLink(qint32 from, QChar type, qint32 to, QChar source)
{
    exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) VALUES (%1, '%2', "
                        "%3, '%4')")
             .arg(from)
             .arg(type)
             .arg(to)
             .arg(source));
}

void collect(const GumboNode* node, QStringList& addresses)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboVector& attributes = node->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(attributes.data[i]);
        if (qstrcmp(a->name, "href") == 0 || qstrcmp(a->name, "src") == 0)
            addresses << QString::fromUtf8(a->value);
    }
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        collect(static_cast<const GumboNode*>(children.data[i]), addresses);
}

// The href and src values of an HTML text, as a browser reads them.
QStringList addressesOf(const QByteArray& html)
{
    QStringList addresses;
    const publish::ParsedHtml parsed(html);
    collect(parsed.root(), addresses);
    return addresses;
}

// The file a local address names from a folder; empty for an address that
// is not a file of this machine (a place in the page, a web or mail address).
QString fileOf(const QString& address, const QString& folder)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    const QString a = address.trimmed();
    if (a.isEmpty() || a.startsWith(QLatin1Char('#')) || scheme.match(a).hasMatch())
        return QString();
    QString path = a.left(a.indexOf(QRegularExpression(QStringLiteral("[#?]"))));
    path = QString::fromUtf8(QByteArray::fromPercentEncoding(path.toUtf8())).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(path.startsWith(QLatin1Char('/')) ? path : folder + QLatin1Char('/') + path);
}

struct Link {
    QString from;
    QString address;
    QString file;
};

// The links of every page of the site to files of this machine; `pages`
// gets the count of pages.
QList<Link> pageLinks(const QString& site, qint32* pages = nullptr)
{
    QList<Link> links;
    QDirIterator it(site, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString page = it.next();
        QFile f(page);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        if (pages)
            ++*pages;
        for (const QString& address : addressesOf(f.readAll()))
            if (const QString file = fileOf(address, QFileInfo(page).path()); !file.isEmpty())
                links << Link{page.mid(site.size() + 1), address, file};
    }
    return links;
}

QList<Link> dead(const QList<Link>& links)
{
    QList<Link> gone;
    for (const Link& l : links)
        if (!QFileInfo::exists(l.file))
            gone << l;
    return gone;
}

// The pages below the site with that file name.
qint32 pagesNamed(const QString& site, const QString& name)
{
    qint32 n = 0;
    QDirIterator it(site, {name}, QDir::Files, QDirIterator::Subdirectories);
    for (; it.hasNext(); it.next())
        ++n;
    return n;
}

QString listed(const QList<Link>& links)
{
    QStringList lines;
    for (const Link& l : links.mid(0, 40))
        lines << l.from + QStringLiteral(": ") + l.address;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestLinkCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyLocalAddressResolves();
    void deletesByAnotherProgramDuringARun();

private:
    QString site() const { return work_.filePath(QStringLiteral("site")); }
    void publishInto(const QString& folder);
    QTemporaryDir work_;
    QString database_;
    // The site before the deletions: what a link to a deleted item's page
    // would have found.
    QString before_;
    QString longAuditor_;
    qint32 wizardMeeting_ = 0;
    QString wizardDetails_;
    QString presentForm_;
    qint32 draftAudit_ = 0;
};

void TestLinkCheck::publishInto(const QString& folder)
{
    QVERIFY(QDir().mkpath(site()));
    QVERIFY(publish::EnsurePublishPathOK());
    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    QVERIFY(publish::PublishQualitySystem(true, false));
    if (folder != site())
        QVERIFY(QDir().rename(site(), folder));
}

void TestLinkCheck::initTestCase()
{
    testsupport::IsolateEnvironment();
    vrn_main::InstallUiServices();
    vrn_main::InstallPrompter(std::make_unique<platform::ScriptedPrompter>());
    const QString database = database_ = work_.filePath(QStringLiteral("linkcheck.db"));
    const QString failed = testsupport::GenerateDatabase(
        database, {QStringLiteral("--scale"), QStringLiteral("0.005"),
               QStringLiteral("--processes"), QStringLiteral("8"), QStringLiteral("--documents"), QStringLiteral("8"),
               QStringLiteral("--forms"), QStringLiteral("5"), QStringLiteral("--users"), QStringLiteral("6"),
               QStringLiteral("--auditors"), QStringLiteral("3"), QStringLiteral("--audits"), QStringLiteral("40"),
               QStringLiteral("--updates"), QStringLiteral("60"), QStringLiteral("--actions"), QStringLiteral("20"),
               QStringLiteral("--meetings"), QStringLiteral("3"), QStringLiteral("--site"), site()});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(dba::OpenConnection(QStringLiteral("DBQ=") + database, QString()));
    for (const auto& right : vrn_users::RightColumns())
        vrn_users::AccessFlags.*right.right = true;
    vrn_main::SignIn(QStringLiteral("ADMIN"), QStringLiteral("Zoë Admin"));
    dba::SetSignedInUser(QStringLiteral("ADMIN"));
    vrn_main::Company.SysSettings.ID = 1;
    QVERIFY(dba::GetSystemSettings(vrn_main::Company.SysSettings));
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    vrn_main::Company.InternetEnabled = vrn_main::Company.SysSettings.Internet;
    vrn_main::Company.IncludeDraftItems = vrn_main::Company.SysSettings.IncludeDraft;
    QVERIFY(!vrn_main::Company.IncludeDraftItems);
    publish::HTML_Init();

    // The process whose page shows the related items, and the documents and
    // forms they are made of.
    const qint32 source = number(QStringLiteral("SELECT MIN([ID]) FROM [Quality Procedures] WHERE [Draft]=0"));
    QList<qint32> docs;
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(QStringLiteral("SELECT [ID] FROM [Documents] ORDER BY [ID]"));
    for (; !rs->Eof(); rs->MoveNext())
        docs << rs->Value(0).toInt();
    QVERIFY(source > 0 && docs.size() >= 6);
    const QString inTree = QStringLiteral("UPDATE [Documents] SET [FileName]=%1, [Include in Quality Tree]=1, [Draft]=0 "
                                          "WHERE [ID]=%2");
    // A name a URL reads as a fragment, and one longer than a file name may be.
    exec(inTree.arg(quoted(QStringLiteral("Doc2 #1.html"))).arg(docs[0]));
    exec(inTree.arg(quoted(QString(245, QChar(0xFC)) + QStringLiteral(".html"))).arg(docs[1]));
    exec(inTree.arg(quoted(QStringLiteral("plain.html"))).arg(docs[2]));
    exec(QStringLiteral("UPDATE [Documents] SET [Include in Quality Tree]=0 WHERE [ID]=%1").arg(docs[3]));
    for (const qint32 doc : {docs[0], docs[1], docs[3], docs[4]})
        addLink(source, QLatin1Char('D'), doc, QLatin1Char('P'));
    addLink(docs[2], QLatin1Char('D'), docs[0], QLatin1Char('D'));

    // Form files: one with capitals and a "#" in its name, one missing.
    const qint32 present = number(QStringLiteral("SELECT MIN([ID]) FROM [Forms]"));
    const qint32 missing = number(QStringLiteral("SELECT MAX([ID]) FROM [Forms]"));
    const qint32 deletedForm = number(QStringLiteral("SELECT MIN([ID]) FROM [Forms] WHERE [ID]>%1").arg(present));
    QVERIFY(present > 0 && missing > deletedForm && deletedForm > present);
    presentForm_ = QStringLiteral("Order Form #2.PDF");
    exec(QStringLiteral("UPDATE [Forms] SET [File Name]=%1, [Discontinued]=0 WHERE [ID]=%2").arg(quoted(presentForm_)).arg(present));
    QVERIFY(QDir().mkpath(site() + QStringLiteral("/forms")));
    QFile file(site() + QStringLiteral("/forms/") + presentForm_);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n") > 0);
    file.close();
    // A picture of every kind of list with capitals, a blank and a "#" in its name.
    QVERIFY(QDir().mkpath(site() + QStringLiteral("/grafix")));
    QVERIFY(QFile::copy(testsupport::SourceDir() + QStringLiteral("/resources/site/grafix/important.gif"),
                        site() + QLatin1Char('/') + Picture));
    exec(QStringLiteral("UPDATE [Groups] SET [Graphic File]=%1").arg(quoted(Picture)));
    for (const qint32 form : {present, missing, deletedForm}) {
        addLink(source, QLatin1Char('R'), form, QLatin1Char('P'));
        addLink(docs[2], QLatin1Char('R'), form, QLatin1Char('D'));
    }

    // An auditor whose login is 42 letters, 84 bytes, of which the plan page
    // is named: "auditor_" and three characters a byte.
    longAuditor_ = QString(42, QChar(0xE4));
    exec(QStringLiteral("INSERT INTO [User] ([Name], [Full Name], [Auditor]) VALUES (%1, 'Long Login', 1)")
             .arg(quoted(longAuditor_)));
    exec(QStringLiteral("UPDATE [Audit] SET [Auditor]=%1 WHERE [ID] IN (SELECT [ID] FROM [Audit] ORDER BY [ID] LIMIT 6)")
             .arg(quoted(longAuditor_)));

    // A draft process with an overdue audit.
    const qint32 draft = number(QStringLiteral("SELECT MAX([ID]) FROM [Quality Procedures] WHERE [ID]<>%1").arg(source));
    draftAudit_ = number(QStringLiteral("SELECT MIN([ID]) FROM [Audit] WHERE [QP ID]=%1").arg(draft));
    QVERIFY(draft > 0 && draftAudit_ > 0);
    exec(QStringLiteral("UPDATE [Quality Procedures] SET [Draft]=1 WHERE [ID]=%1").arg(draft));
    exec(QStringLiteral("UPDATE [Audit] SET [Audit Date]='2020-01-06 00:00:00', [Audit Complete]=0, [Auditor]='ADMIN' "
                        "WHERE [ID]=%1")
             .arg(draftAudit_));

    // The meeting wizard's agenda of audit issues, with a published process
    // among them.
    const qint32 issueAudit = number(QStringLiteral(
        "SELECT MIN(a.[ID]) FROM [Audit] a JOIN [Quality Procedures] p ON p.[ID]=a.[QP ID] WHERE p.[Draft]=0 "
        "AND a.[Audit Complete]<>0 AND a.[Auditor]<>'?' AND p.[ID]<>%1")
                                              .arg(source));
    QVERIFY(issueAudit > 0);
    exec(QStringLiteral("INSERT INTO [Audit Issues] ([Audit ID], [Details], [Cleared], [Type]) VALUES (%1, 'Wizard issue', "
                        "0, (SELECT MIN([ID]) FROM [Groups] WHERE [Group Type]='AIT'))")
             .arg(issueAudit));
    wizardMeeting_ = number(QStringLiteral("SELECT MIN([ID]) FROM [Meeting]"));
    dba::AgendaRecord wizard;
    wizard.MeetingID = wizardMeeting_;
    wizard.Title = QStringLiteral("Issues arising from Audits<BR>");
    wizard.Contributor = QStringLiteral("VORN");
    wizard.Details = wizardDetails_ = vrn_meetings::AuditIssuesDetails();
    QVERIFY(dba::InsertAgenda(wizard, true) > 0);
    exec(QStringLiteral("UPDATE [Meeting] SET [Meeting Complete]=1, [Publish]=1 WHERE [ID]=%1").arg(wizardMeeting_));

    before_ = work_.filePath(QStringLiteral("before"));
    publishInto(before_);
    QVERIFY(QDir().mkpath(site() + QStringLiteral("/forms")));
    for (const QString& kept : {QStringLiteral("forms/") + presentForm_, QString::fromLatin1(Picture)}) {
        QVERIFY(QDir().mkpath(QFileInfo(site() + QLatin1Char('/') + kept).path()));
        QVERIFY(QFile::copy(before_ + QLatin1Char('/') + kept, site() + QLatin1Char('/') + kept));
    }

    // Items deleted as the main window deletes them: their own row alone.
    const qint32 deletedProcess = number(QStringLiteral(
        "SELECT MIN(p.[ID]) FROM [Quality Procedures] p WHERE p.[Draft]=0 AND p.[ID] NOT IN (%1, %2) "
        "AND EXISTS (SELECT 1 FROM [Audit] a WHERE a.[QP ID]=p.[ID] AND a.[Audit Complete]<>0)")
                                                  .arg(source)
                                                  .arg(number(QStringLiteral("SELECT [QP ID] FROM [Audit] WHERE [ID]=%1").arg(issueAudit))));
    QVERIFY(deletedProcess > 0);
    addLink(source, QLatin1Char('P'), deletedProcess, QLatin1Char('P'));
    exec(QStringLiteral("DELETE FROM [Quality Procedures] WHERE [ID]=%1").arg(deletedProcess));
    exec(QStringLiteral("DELETE FROM [Documents] WHERE [ID]=%1").arg(docs[4]));
    exec(QStringLiteral("DELETE FROM [Forms] WHERE [ID]=%1").arg(deletedForm));
    exec(QStringLiteral("DELETE FROM [Meeting] WHERE [ID]=(SELECT MAX([ID]) FROM [Meeting])"));

    publishInto(site());
    // The rows that still name the deleted items are noted, with the repair
    // that clears them, and nothing is an error.
    const QStringList& errors = publish::PublishRun.PublishErrors;
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    const QStringList& notes = publish::PublishRun.PublishNotices;
    QVERIFY2(notes.size() > 1 && notes.last() == QLatin1String(publish::MissingReferencesRepair)
                 && std::all_of(notes.cbegin(), notes.cend() - 1, [](const QString& line) {
                        return (line.startsWith(QLatin1String("The row of [")) || line.startsWith(QLatin1String("Rows of [")))
                               && line.contains(QLatin1String(", which is not there"));
                    }),
             qPrintable(notes.join(QLatin1Char('\n'))));
    vrn_mail::NotifyOverDueAudits();
}

void TestLinkCheck::everyLocalAddressResolves()
{
    qint32 pages = 0;
    QList<Link> links = pageLinks(site(), &pages);
    QVERIFY(pages > 100);
    bool draftNotice = false;
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(
        QStringLiteral("SELECT [ID], [Item ID], [Msg] FROM [Notification Log] ORDER BY [ID]"));
    for (; !rs->Eof(); rs->MoveNext()) {
        draftNotice = draftNotice || rs->Value(1).toInt() == draftAudit_;
        for (const QString& address : addressesOf(rs->Value(2).toString().toUtf8()))
            if (const QString file = fileOf(address, site()); !file.isEmpty())
                links << Link{QStringLiteral("notice ") + rs->Value(0).toString(), address, file};
    }
    QVERIFY(draftNotice);

    // The edge data was there to be linked: each of these is reached.
    QSet<QString> reached;
    for (const Link& l : links)
        reached << l.file.mid(site().size() + 1);
    const QString plan = publish::StripPublishPath(vrn_audits::AuditorPlanPath(longAuditor_));
    QVERIFY2(QFileInfo(plan).fileName().toUtf8().size() <= publish::MaxPageNameBytes, qPrintable(plan));
    for (const QString& target : {plan, publish::StripPublishPath(vrn_audits::AuditorFramePath(longAuditor_)),
                                  QStringLiteral("documents/doc2 #1.html"), QStringLiteral("forms/") + presentForm_,
                                  QString::fromLatin1(Picture)})
        QVERIFY2(reached.contains(target), qPrintable(target));
    QVERIFY2(std::any_of(reached.cbegin(), reached.cend(),
                         [](const QString& f) { return f.startsWith(QString(20, QChar(0xFC)).prepend(QStringLiteral("documents/"))); }),
             "the document of the long name is linked");
    // The wizard links the pages from the meeting's page, not from this machine's folders.
    QVERIFY(wizardDetails_.contains(QStringLiteral("HRef=\"../process/qp")));
    QVERIFY(!wizardDetails_.contains(site(), Qt::CaseInsensitive));

    QList<Link> dead;
    QList<Link> toDeleted;
    for (const Link& l : links)
        if (!QFileInfo::exists(l.file))
            (QFileInfo::exists(before_ + l.file.mid(site().size())) ? toDeleted : dead) << l;
    QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("%1 dead links:\n").arg(dead.size()) + listed(dead)));
    // The pages of deleted items are gone, and nothing links them.
    QVERIFY2(toDeleted.isEmpty(),
             qPrintable(QStringLiteral("%1 links to deleted items:\n").arg(toDeleted.size()) + listed(toDeleted)));
}

// Another program deletes a published process and a meeting as a full run
// begins its flow-chart index, long after the indexes, the month pages and
// the meeting index listed them: the run shows them on every page, its sweep
// keeps their pages, and no link is dead. The run after it removes them, and
// still no link is dead.
void TestLinkCheck::deletesByAnotherProgramDuringARun()
{
    const qint32 process = number(QStringLiteral(
        "SELECT MIN([ID]) FROM [Quality Procedures] WHERE [Draft]=0 AND [ID] IN (SELECT [Procedure ID] FROM [Flow Chart])"));
    const qint32 meeting = number(QStringLiteral("SELECT MAX([ID]) FROM [Meeting] WHERE [Publish]<>0"));
    QVERIFY(process > 0 && meeting > 0);
    const QString processPage = QStringLiteral("qp%1.html").arg(process);
    QCOMPARE(pagesNamed(site(), processPage), 1);

    platform::Connection other;
    other.Open(QStringLiteral("DBQ=") + database_, QString());
    bool deleted = false;
    publish::SetStepHook([&](const QString& caption) {
        if (deleted || caption != QLatin1String("Flowchart index"))
            return;
        deleted = true;
        other.Execute(QStringLiteral("DELETE FROM [Quality Procedures] WHERE [ID]=%1").arg(process));
        other.Execute(QStringLiteral("DELETE FROM [Meeting] WHERE [ID]=%1").arg(meeting));
    });
    QVERIFY(publish::PublishQualitySystem(true, false));
    publish::SetStepHook({});
    QVERIFY(deleted);
    QVERIFY2(publish::PublishRun.PublishErrors.isEmpty(), qPrintable(publish::PublishRun.PublishErrors.join('\n')));
    QCOMPARE(pagesNamed(site(), processPage), 1);
    QList<Link> gone = dead(pageLinks(site()));
    QVERIFY2(gone.isEmpty(), qPrintable(QStringLiteral("%1 dead links:\n").arg(gone.size()) + listed(gone)));

    QVERIFY(publish::PublishQualitySystem(true, false));
    QCOMPARE(pagesNamed(site(), processPage), 0);
    gone = dead(pageLinks(site()));
    QVERIFY2(gone.isEmpty(), qPrintable(QStringLiteral("%1 dead links:\n").arg(gone.size()) + listed(gone)));
}

QTEST_MAIN(TestLinkCheck)
#include "tst_linkcheck.moc"
