/*
 * Builds the page that reports on a publish run and has it written together with its frame page.
 * Both paths go to MeanToWrite first; then the figures are read, the text is collected in one
 * PageText, and HTML_WritePage and HTML_Frame finish the work.
 */
#include "publish/info.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"

#include <QLocale>

namespace publish {

namespace {

// One row of a table: a caption and a value, both plain text.
void row(PageText& b, const char* caption, const QString& value)
{
    b.line("  <TR>");
    b.line("   <TD class=\"std_background\" width=5%><B>%1</B></TD>", caption);
    // Only %1 to %9 are places for a value, so the "%" of "5%" stays as it is; the value goes in
    // escaped.
    b.line("   <TD class=\"std_background\" width=5%>%1</TD>", value);
    b.line("  </TR>");
}

} // namespace

QString GeneralDateText(const QDateTime& value)
{
    return vrn_main::PageDateText(value);
}

void HTML_PublishInformation(const QDateTime& start)
{
    // With the frame flag DocumentsFolder gives a name prefix, "toolbars/f_", so the second path
    // ends in "toolbars/f_publish.html". Both must stay equal to the paths written at the end.
    MeanToWrite(GetFileName(DocumentsFolder) + QStringLiteral("publish.html"),
                GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("publish.html"));
    // One reading of the clock serves the date and the duration, so the two rows agree; writing
    // this page is not counted.
    const QDateTime now = dba::Now();
    const qint64 seconds = start.secsTo(now);
    // Without a connection the row still appears, with an empty value.
    const QString database = dba::DBAConnection ? dba::DBAConnection->DefaultDatabase() : QString();
    const QString version = platform::AppTitle() + QLatin1Char(' ') + QString::number(VORN_VERSION_MAJOR)
                            + QLatin1Char('.') + QString::number(VORN_VERSION_MINOR);
    const auto table = [](PageText& b) { b.line(" <Table Border=\"0\" Class=\"Border\" Width=\"100%\">"); };

    PageText b;
    b.add("<H1>Quality System Information</H1>");
    b.line(" <H2>%1</H2>", vrn_main::Company.OrganisationName);
    table(b);
    row(b, "Last Published:", GeneralDateText(now));
    row(b, "Publisher:", vrn_main::Session.CurrentUserFullName);
    row(b, "Time taken:", QString::number(seconds) + QStringLiteral(" seconds"));
    b.line(" </Table>");
    b.line(" <BR>");
    table(b);
    row(b, "Database Location:", database);
    row(b, "Published Quality System Location:", vrn_main::Company.SysSettings.OnLineFiles);
    row(b, "Publish Style:", vrn_main::Company.SysSettings.Scheme);
    row(b, "System Version:", version);
    b.line("</Table>");

    const QString page = GetFileName(DocumentsFolder) + QStringLiteral("publish.html");
    HTML_WritePage(page, b.html(), QStringLiteral("Publish Information"), QString(), false, true,
                   QStringLiteral("indexes"));
    HTML_Frame(page, GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("publish.html"));
}

} // namespace publish
