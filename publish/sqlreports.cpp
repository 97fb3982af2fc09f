#include "publish/sqlreports.h"

#include "core/helpers.h"
#include "data/records.h"
#include "data/templateschema.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/outfolder.h"
#include "publish/page.h"
#include "publish/seed.h"
#include "publish/tables.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <exception>
#include <vector>

namespace publish {

namespace {

const QString Twice = QString(CrLf) + QString(CrLf);

void errorBox(const QString& text)
{
    platform::prompter().MsgBox(text, platform::Buttons::OK, platform::Icon::Critical, QString());
}

// The report's own connection: the shared connection's database, opened
// again for reading only.
platform::ConnectionPtr openReportConnection()
{
    if (!dba::DBAConnection || !dba::DBAConnection->IsOpen())
        throw platform::DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    auto connection = std::make_shared<platform::Connection>();
    connection->Open(dba::DBAConnection->ConnectionString(), vrn_main::Startup.DatabasePassword,
                     platform::Connection::Access::ReadOnly);
    return connection;
}

// A value in its default text form: numbers as the locale writes them, texts
// as they are, Null as nothing.
QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(v.toDouble(), 'g', 15);
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString reportPath(qint32 id) { return GetFileName(SqlReportPage, id); }

// The report table: one small table per record, or one row per record under
// a row of field names.
void writeRecords(PageText& b, platform::Recordset& rs, bool vertical, const std::vector<bool>& yesNo)
{
    // A Yes/No column shows as every page shows one.
    const auto value = [&](int i) {
        const QVariant v = rs.Value(i);
        if (std::size_t(i) < yesNo.size() && yesNo[std::size_t(i)] && !v.isNull())
            return v.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return valueText(v);
    };
    const int fields = rs.FieldCount();
    const qint32 total = rs.RecordCount() * fields;
    qint32 cell = 1;
    const auto progress = [&] {
        vrn_main::UpdateStatus(QStringLiteral("Loading SQL report..."), cell, total, true, false, QString(), 0);
    };
    if (vertical) {
        AltRowToggle = true;
        for (; !rs.Eof(); rs.MoveNext()) {
            b.line(" <TABLE class=\"border\" BORDER=0 WIDTH=100%>");
            for (int i = 0; i < fields; ++i) {
                b.raw(HTML_TrForAltRow());
                b.line("    <TD WIDTH=20% VALIGN=TOP><B>%1</B></TD>", rs.FieldName(i));
                b.line("    <TD>%1</TD>", value(i));
                b.line("  </TR>");
                ++cell;
            }
            b.line(" </TABLE>");
            b.line("<HR>");
            progress();
        }
        return;
    }
    b.line(" <TABLE class=\"border\" BORDER=0 width=100%>");
    b.line("  <TR>");
    for (int i = 0; i < fields; ++i)
        b.line("    <TD class=\"std_background\"><B>%1</B></TD>", rs.FieldName(i));
    b.line("  </TR>");
    AltRowToggle = true;
    for (; !rs.Eof(); rs.MoveNext()) {
        b.raw(HTML_TrForAltRow());
        for (int i = 0; i < fields; ++i) {
            b.line("    <TD>%1</TD>", value(i));
            ++cell;
        }
        b.line("  </TR>").line("");
        progress();
    }
    b.line("  </TABLE>");
}

// Writes the report's page; an empty text when it was written, else why not.
QString writeReportPage(const dba::SQLReportsRecord& report)
{
    if (!PublishRun.PublishInProgress) {
        // Run from the report list, the output folder may not be laid out yet.
        const QString problem = OutputFolderProblem();
        if (!problem.isEmpty())
            return problem;
        MakeOutputFolder(QFileInfo(NormalisePagePath(reportPath(report.ID))).path());
    }

    platform::RecordsetPtr rs;
    std::vector<bool> yesNo;
    try {
        const platform::ConnectionPtr connection = openReportConnection();
        rs = connection->OpenRecordset(report.SQL);
        yesNo = connection->YesNoColumns(report.SQL, [](const QString& table, const QString& column) {
            return dba::Template().IsYesNo(table, column);
        });
    } catch (const platform::DbError& e) {
        return SQLReportErrorText(e.description());
    }

    PageText b;
    b.line("<H2>%1</H2>", report.Description);
    b.line("<TABLE class=\"border\" BORDER=0 WIDTH=100%> <TR>");
    b.line("  <TD class=\"std_background\" WIDTH=15%><B>Matching Records:</B></TD><TD class=\"std_background\">%1</TD>",
           rs->RecordCount());
    b.line(" </TR>");
    b.line(" <TR>");
    b.line("  <TD class=\"std_background\" WIDTH=15%><B>Published on:</B></TD><TD class=\"std_background\">%1</TD>",
           QLocale().toString(dba::Now(), QStringLiteral("dd MMMM yyyy hh:mm:ss")));
    b.line(" </TR>");
    b.line(" <TR>");
    b.line("  <TD class=\"std_background\" VALIGN=TOP  WIDTH=15%><B>SQL Query:</B></TD><TD "
           "class=\"std_background\">%1</TD>",
           raw(FormatSQLAsHTML(report.SQL)));
    b.line("</TR>");
    b.line("</TABLE>");
    writeRecords(b, *rs, report.FieldVert, yesNo);
    rs->Close();

    const qsizetype before = PublishRun.PublishErrors.size();
    if (HTML_WritePage(reportPath(report.ID), b.html(), QStringLiteral("Special Report"), QString(), false, true,
                       QStringLiteral("indexes")))
        return QString();
    // Within a run the run reports what it could not write; here the box does.
    const QString why = PublishRun.PublishErrors.value(PublishRun.PublishErrors.size() - 1);
    if (!PublishRun.PublishInProgress && PublishRun.PublishErrors.size() > before)
        PublishRun.PublishErrors.removeLast();
    return QStringLiteral("Error occured while Creating SQL report") + Twice + why;
}

} // namespace

QString SQLReportErrorText(const QString& description)
{
    const auto has = [&](const char* what) { return description.contains(QLatin1String(what), Qt::CaseInsensitive); };
    if (has("no such table") || has("no such column") || has("no such view"))
        return QStringLiteral("A 'Table', 'Field' or 'Query' could not be found, please check that the names exist "
                              "and are spelled correctly.");
    if (has("syntax error") || has("incomplete input") || has("unrecognized token"))
        return QStringLiteral("Syntax error in SQL statement") + Twice + description;
    return QStringLiteral("Error occured while Creating SQL report") + Twice + description;
}

void RunSQLReport(qint32 reportId, bool show)
{
    dba::SQLReportsRecord report;
    report.ID = reportId;
    if (!dba::GetSQLReports(report)) {
        errorBox(QStringLiteral("Record %1, could not be found in the database").arg(reportId));
        return;
    }
    QString problem;
    try {
        problem = writeReportPage(report);
    } catch (const std::exception& e) {
        problem = SQLReportErrorText(QString::fromLocal8Bit(e.what()));
    }
    if (!problem.isEmpty()) {
        // A quiet run keeps the box among its errors, under the report's name.
        const NamedRunItem named(
            QStringLiteral("SQL report %1 \"%2\" not written").arg(reportId).arg(report.Description));
        errorBox(problem);
        return;
    }
    if (show)
        ShowInBrowser(reportPath(reportId));
}

QString FormatSQLAsHTML(const QString& statement)
{
    struct Step {
        const char* match; // a regular expression, matched without regard to case
        const char* replacement;
    };
    static const Step steps[] = {
        {"select ", "<B>Select </B><BR>"},
        {" from ", "<BR><B>From </B><BR>"},
        {" where ", "<BR><B>Where </B><BR>"},
        {"group by", "<BR><B>Group By</B><BR>"},
        {"order by", "<BR><B>Order By</B><BR>"},
        {"having", "<BR><B>Having</B><BR>"},
        {"inner", "<B>Inner</B>"},
        {"outer", "<B>Outer</B>"},
        {"left", "<B>Left</B>"},
        {"right", "<B>Right</B>"},
        {" on ", "<BR><B>On </B><BR>"},
        {"top", "<B>Top</B>"},
        {"sum", "<B>Sum</B>"},
        {"count", "<B>Count</B>"},
        {"join", "<B>Join</B>"},
        {"distinctrow", "<B>DistinctRow</B>"},
        {"distinct(?!row)", "<B>Distinct</B>"},
    };
    QString html = statement;
    // Whatever the editor saved as line ends (CR LF, LF or CR), one blank.
    html.replace(QString(CrLf), QStringLiteral(" "));
    html.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Escaped first: the keywords' tags are the only markup the text gets.
    html = HtmlEscape(html);
    for (const Step& s : steps)
        html.replace(QRegularExpression(QString::fromLatin1(s.match), QRegularExpression::CaseInsensitiveOption),
                     QString::fromLatin1(s.replacement));
    return html;
}

bool CreateSQLMenu()
{
    try {
        platform::RecordsetPtr rs;
        if (dba::OpenSQLReports(rs, QStringLiteral("*"), QStringLiteral("[Publish]") + dba::JetIs(true)) < 1)
            return false;
        const QString documents = GetFileName(DocumentsFolder);
        PageText b;
        b.line("<!--CreateSQLMenu()-->");
        b.line("<H1>Special Reports</H1>");
        b.line("<TABLE WIDTH=100% class=\"border\">");
        b.line(" <TR>");
        b.raw(TdHead(QStringLiteral("ID"), 0, -1)).raw(TdHead(QStringLiteral("Report Description"), 3, -1));
        b.line(" </TR>");
        AltRowToggle = true;
        qint32 n = 0;
        for (; !rs->Eof(); rs->MoveNext()) {
            const dba::SQLReportsRecord report = dba::FetchSQLReports(rs);
            // A report whose statement failed has no page to go to.
            if (!IsOutputFile(NormalisePagePath(reportPath(report.ID))))
                continue;
            b.raw(HTML_TrForAltRow());
            b.line("  <TD WIDTH=5% ALIGN=Center>%1</TD>", ++n);
            b.line("  <TD><A HREF=\"%1\"  TITLE=\"Click to view report\">%2</A></TD>",
                   url(vrn_main::GetRelativePath(reportPath(report.ID), documents)), report.Description);
            b.line("</TR>");
        }
        rs->Close();
        b.line("</TABLE>");
        const QString menu = documents + QStringLiteral("SQLMenu.html");
        HTML_WritePage(menu, b.html(), QStringLiteral("Special Reports"), QString(), false, true,
                       QStringLiteral("indexes"));
        HTML_Frame(menu, GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("SQLMenu.html"));
        return true;
    } catch (const std::exception& e) {
        errorBox(QStringLiteral("An error occured while creating the SQL menu") + Twice
                 + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void PublishSQLReports()
{
    try {
        // The reports' pages and their menu are declared from the reports'
        // numbers alone, before any row is read in full.
        const QString menu = GetFileName(DocumentsFolder) + QStringLiteral("SQLMenu.html");
        const QString menuFrame = GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("SQLMenu.html");
        ItemPages reports;
        // Where the flag that chooses them cannot be read, every report
        // would be too many: the record's pages are named instead.
        reports.reads = {QStringLiteral("SELECT [ID] FROM [SQLReports] WHERE [Publish]<>0")};
        reports.page = [&](qint32 id, const QString&) {
            MeanToWrite(menu, menuFrame);
            return reportPath(id);
        };
        const auto numbered = NumberedPages([](qint32 id) { return reportPath(id); });
        const QString menuName = StripPublishPath(NormalisePagePath(menu));
        const QString frameName = StripPublishPath(NormalisePagePath(menuFrame));
        reports.recordedItem = [&](const QString& relative) {
            return relative == menuName || relative == frameName ? 0 : numbered(relative);
        };
        reports.values = {{QStringLiteral("SELECT [Publish] FROM [SQLReports]"), {ItemValue::Flag}}};
        MeanToWriteItems(reports);
        platform::RecordsetPtr rs;
        if (dba::OpenSQLReports(rs, QStringLiteral("[ID]"), QStringLiteral("[Publish]") + dba::JetIs(true)) < 1)
            return;
        std::vector<qint32> ids;
        for (; !rs->Eof(); rs->MoveNext())
            ids.push_back(dba::ToKey(rs->Value(QStringLiteral("ID")), QStringLiteral("ID")));
        rs->Close();
        // Each page is declared before its row is read: a report that cannot
        // be read or run leaves its page named.
        for (const qint32 id : ids) {
            MeanToWrite(reportPath(id));
            RunSQLReport(id, false);
        }
        // The menu was written before the reports ran: now it can list the
        // reports that have a page.
        CreateSQLMenu();
    } catch (const std::exception& e) {
        errorBox(QStringLiteral("An error occured while Publishing user queries") + Twice
                 + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace publish
