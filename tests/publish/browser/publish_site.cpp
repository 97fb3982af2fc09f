// Publishes a small quality system into the folder named on the command line,
// as "vorn /p" does, for the browser test of the published site; then writes
// two pages under revision: process/revised.html with the revision preview
// and a marked text, documents/unmarked.html with the revision toolbar and a
// text without marks.
#include "core/state.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "audits/plans.h"
#include "audits/issuepages.h"
#include "audits/pages.h"
#include "meetings/pages.h"
#include "pages/flowchart.h"
#include "pages/publishsteps.h"
#include "data/records.h"
#include "platform/revisedtext.h"
#include "publish/writer.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <cstdio>

namespace {

// A text as the process editor leaves it after a tracked edit: a word
// replaced and a sentence added.
QString markedText()
{
    platform::RevisedText text;
    text.SetText(QString::fromUtf8("Der Prozess regelt die Prüfung.\r\n<B>Łódź</B> bleibt."), true);
    text.TrackRevisions = true;
    text.Replace(12, 6, QStringLiteral("beschreibt"));
    text.Insert(text.ViewText().size(), QString::fromUtf8(" Neu: Größe."));
    return text.GetText(true);
}

bool writeRevisedPages()
{
    using namespace publish;
    const QString process = GetFileName(OutputFolder) + QStringLiteral("process/revised.html");
    PageText b;
    b.rawLine(HTML_RevisionToolBar(RevisedProcess, 1, 2));
    b.line("<H1>Revised process</H1>");
    b.line("<DIV id=\"text\">%1</DIV>", raw(HTML_FormatText(platform::RevisedText::GetHTML(markedText()))));
    b.line("<P class=\"Other\">Not a button</P>");
    b.raw(RevisionScript(process));
    const QString document = GetFileName(DocumentsFolder) + QStringLiteral("unmarked.html");
    PageText d;
    d.rawLine(RevisionToolBar());
    d.line("<DIV id=\"text\">%1</DIV>",
           raw(HTML_FormatText(platform::RevisedText::GetHTML(QStringLiteral("No marks here.\r\nNone at all.")))));
    d.raw(RevisionScript(GetFileName(DocumentsFolder)));
    return HTML_WritePage(process, b.html(), QStringLiteral("Revised process"), QString(), false, true,
                          QStringLiteral("indexes"))
           && HTML_WritePage(document, d.html(), QStringLiteral("Unmarked document"), QString(), false, true,
                             QStringLiteral("indexes"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: publish_browser_site OUTPUT-FOLDER\n", stderr);
        return 2;
    }
    testsupport::IsolateEnvironment();
    // The browser checks find pages by the dates they show, written as in the UK.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    testsupport::TemplateCopy db;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    db.exec(QStringLiteral("UPDATE [System Settings] SET [OnLine Files] = '%1', "
                           "[Company Name] = 'Qualitätshandbuch Łódź & Söhne', [Contact] = 'Zoë Kowalczyk', "
                           "[Email Address] = 'qa@example.test', "
                           "[Printed Message] = 'Uncontrolled copy' WHERE [ID] = 1")
                .arg(QString(folder).replace(QLatin1Char('\''), QStringLiteral("''"))));
    db.exec(QStringLiteral("INSERT INTO [Updates] ([UserID], [Type], [QP ID], [Details], [Revision], [Date]) "
                           "VALUES ('ADMIN', 'P', 1, 'Zweck überarbeitet.' || char(13, 10) || 'Zweite Zeile.', 2, "
                           "'2026-03-05 14:30:00')"));
    db.exec(QStringLiteral("INSERT INTO [Audit] ([QP ID], [Auditor], [Audit Date], [Audit Complete]) "
                           "VALUES (1, 'ADMIN', '%1', 0)")
                .arg(yesterday));

    // A meeting with its minutes and one action of each kind.
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                           "(7, 'Prüfen', 'ACT', 'grafix/important.gif')"));
    db.exec(QStringLiteral("INSERT INTO [Meeting] ([ID], [Date], [Title], [Venue], [Chair Person], "
                           "[Meeting Complete]) VALUES (1, '2026-03-02 00:00:00', 'Qualitätsrunde', 'Łódź', 'Zoë', 1)"));
    db.exec(QStringLiteral("INSERT INTO [Agenda] ([ID], [Meeting ID], [Title], [Contributor], [Details]) VALUES "
                           "(11, 1, 'Budget', 'Zoë', '<B>Kosten</B>')"));
    db.exec(QStringLiteral("INSERT INTO [Attendees] ([Meeting ID], [Name], [ChairPerson]) VALUES (1, 'Zoë', 1)"));
    db.exec(QStringLiteral("INSERT INTO [Actions] ([Completion Date], [Person Actioned], [Action Details], "
                           "[Agenda ID], [Complete], [ActionType], [Outcome]) VALUES "
                           "('2026-03-20 00:00:00', 'Zoë', 'Größe prüfen', 11, 0, 7, ''), "
                           "('2026-03-18 00:00:00', 'Zoë', 'Tür', 11, 1, 7, 'Erledigt')"));
    vrn_meetings::RegisterPublishSteps(vrn_main::Features());

    // A measured checklist item of process 1, one value below its critical
    // level and one above, and an audit issue.
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                           "(14, 'Lieferung', 'KSF', 'grafix/information.gif'), "
                           "(15, 'Abweichung', 'AIT', 'grafix/warning.gif')"));
    db.exec(QStringLiteral("INSERT INTO [Audit] ([ID], [QP ID], [Auditor], [Audit Date], [Audit Complete]) VALUES "
                           "(21, 1, 'ADMIN', '2026-01-12 00:00:00', 1), (22, 1, 'ADMIN', '2026-02-09 00:00:00', 1)"));
    db.exec(QStringLiteral("INSERT INTO [Audit Checklist] ([ID], [Procedure ID], [AuditText], [Measurement Name], "
                           "[KSF], [High Target], [Critical Level]) VALUES (41, 1, 'Pünktlich', 'Lieferquote', 14, 1, 3)"));
    db.exec(QStringLiteral("INSERT INTO [Check List Completion] ([Audit ID], [Check List ID], [Measurement], [Date]) "
                           "VALUES (21, 41, 2.5, '2026-01-12 00:00:00'), (22, 41, 4, '2026-02-09 00:00:00')"));
    db.exec(QStringLiteral("INSERT INTO [Audit Issues] ([Audit ID], [Type], [Details]) VALUES (21, 15, 'Zu spät')"));
    vrn_audits::RegisterPages(vrn_main::Features());
    vrn_audits::RegisterIssueAndChartPages(vrn_main::Features());

    // A process with a flow chart: a step, a question with both branches, a
    // loop back, and an item type with its picture.
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Purpose], [Draft]) VALUES "
                           "(31, 'Eingangsprüfung', 'Prüfen', 0)"));
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                           "(12, 'Entscheidung', 'FLO', 'grafix/important.gif')"));
    db.exec(QStringLiteral("INSERT INTO [Flow Chart] ([ID], [Procedure ID], [Text], [YesRef], [NoRef], [NextRef], "
                           "[Start], [FlowChart Item Type]) VALUES "
                           "(101, 31, 'Ware annehmen', 0, 0, 102, 1, 0), (102, 31, 'In Ordnung?', 103, 104, 0, 0, 12), "
                           "(103, 31, 'Einlagern', 0, 0, 0, 0, 0), (104, 31, 'Zurücksenden', 0, 0, 101, 0, 0)"));
    vrn_pages::RegisterFlowChartPages(vrn_main::Features());

    // An approved process with an owner who needs training, a process under
    // revision with a marked text, a document and a change of each.
    db.exec(QStringLiteral("UPDATE [System Settings] SET [Use Revisions] = 1 WHERE [ID] = 1"));
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Scope], [Reason], "
                           "[Method And Communication], [Approved], [Revision], [Draft], [Label]) VALUES "
                           "(1, 'Wareneingang', 'Prüfen', 'Qualität', 'Schritte', 1, 2, 0, 'WE'), "
                           "(2, 'A<b>&\"x', '%1', 'Grund', 'Ablauf', 0, 1, 0, 'AX')")
                .arg(markedText().replace(QLatin1Char('\''), QStringLiteral("''"))));
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES (8, 'Stapler', 'TNA')"));
    db.exec(QStringLiteral("INSERT INTO [Ownership] ([Procedure ID], [Scope], [User], [Type], [Training Need], "
                           "[TrainingGroup]) VALUES (1, 'Annahme', 'ADMIN', 'P', 1, 8)"));
    db.exec(QStringLiteral("INSERT INTO [Documents] ([ID], [Document Title], [FileName], [Include in Quality Tree], "
                           "[Details], [Revision], [Approved]) VALUES (3, 'Handbuch', 'handbuch.html', 1, "
                           "'<P>Größe</P>', 1, 1)"));
    db.exec(QStringLiteral("INSERT INTO [Updates] ([UserID], [Type], [QP ID], [File Title], [Details], [Revision], "
                           "[Date]) VALUES ('ADMIN', 'D', 3, 'handbuch.html', 'Neu', 1, '2025-11-05 09:00:00')"));
    // File links of process 1: a document on the site, and two typed addresses
    // that must never become live markup.
    db.exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [File Name], [Path], "
                           "[Source Type]) VALUES "
                           "(1, 'F', 0, 'Handbuch', '../documents/handbuch.html', 'P'), "
                           "(1, 'F', 0, 'Böse', 'javascript:window.evil=1', 'P'), "
                           "(1, 'F', 0, 'Zitat', 'https://example.test/x\" onmouseover=\"window.evil=2', 'P')"));
    // Two levels of categories and a clause of a standard, for the indexes by
    // category and by clause.
    db.exec(QStringLiteral("INSERT INTO [Categories] ([Cat ID], [Description], [Parent Key]) VALUES "
                           "('01', 'Logistik & Lager', ''), ('0101', 'Eingang', '01')"));
    db.exec(QStringLiteral("INSERT INTO [Category Item] ([Procedure ID], [Category ID]) VALUES "
                           "(1, '01'), (2, '0101'), (31, '0101')"));
    db.exec(QStringLiteral("INSERT INTO [Purpose] ([ID], [Title]) VALUES (1, 'Norm')"));
    db.exec(QStringLiteral("INSERT INTO [Purpose Item] ([ID], [PurposeID], [Clause], [Title]) VALUES "
                           "(1, 1, '8.4', 'Externe Prozesse')"));
    db.exec(QStringLiteral("INSERT INTO [Links] ([Procedure ID], [Type], [Related ID], [Source Type]) VALUES "
                           "(1, 'S', 1, 'P'), (2, 'S', 1, 'P')"));
    vrn_pages::RegisterPublishSteps(vrn_main::Features());

    // An audited process: its audit today and the next ones the plan schedules.
    db.exec(QStringLiteral("INSERT INTO [Quality Procedures] ([ID], [Title], [Approved], [Audit Frequency], [Draft]) "
                           "VALUES (41, 'Messmittel', 1, 4, 0)"));
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type], [Graphic File]) VALUES "
                           "(140, 'Geplant', 'AST', 'grafix/important.gif')"));
    db.exec(QStringLiteral("INSERT INTO [Audit] ([QP ID], [Auditor], [Audit Date], [Audit Complete], [Status]) "
                           "VALUES (41, 'ADMIN', '%1', 0, 140)")
                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"))));
    vrn_audits::RegisterPlanPages(vrn_main::Features());

    // Approved forms: one with a holder page, one linked as it is, one whose file is missing.
    db.exec(QStringLiteral("INSERT INTO [Groups] ([ID], [Group Name], [Group Type]) VALUES "
                           "(13, 'Personal & Prüfung', 'FRM')"));
    db.exec(QStringLiteral("INSERT INTO [Forms] ([ID], [Title], [Revision], [File Name], [GroupID], [FileDate], "
                           "[Scalable], [Description]) VALUES "
                           "(1, 'Urlaubsantrag', 2, 'antrag.txt', 13, '2026-03-01 08:00:00', 1, 'Für Urlaub'), "
                           "(2, 'Regeln', 1, 'regeln.txt', 13, '2026-03-01 08:00:00', 0, ''), "
                           "(3, 'Verloren', 1, 'verloren.pdf', 13, '2026-03-01 08:00:00', 0, '')"));
    const QString forms = folder + QStringLiteral("/forms/");
    if (!QDir().mkpath(forms)
        || !testsupport::WriteFile(forms + QStringLiteral("antrag.txt"), QByteArrayLiteral("Antrag auf Urlaub\n"))
        || !testsupport::WriteFile(forms + QStringLiteral("regeln.txt"),
                                   QByteArrayLiteral("Regeln fuer alle\n")))
        return 2;

    vrn_main::Company.SysSettings.ID = 1;
    if (!dba::GetSystemSettings(vrn_main::Company.SysSettings))
        return 2;
    vrn_main::Company.OrganisationName = vrn_main::Company.SysSettings.CompanyName;
    vrn_main::Company.InternetEnabled = vrn_main::Company.SysSettings.Internet;
    vrn_main::Startup.PublishOnStart = true;
    publish::HTML_Init();
    vrn_main::Features().RunStartupSteps(vrn_main::StartupStep::InitPublishing);
    const int status = publish::PublishFromCommandLine();
    return status == 0 && !writeRevisedPages() ? 1 : status;
}
