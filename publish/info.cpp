#include "publish/info.h"

#include "core/helpers.h"
#include "data/dba.h"
#include "platform/prompter.h"
#include "publish/layout.h"
#include "publish/page.h"

#include <QLocale>

namespace publish {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString row(const QString& caption, const QString& value)
{
    return QStringLiteral("  <TR>") + CrLf
           + QStringLiteral("   <TD class=\"std_background\" width=5%><B>") + caption + QStringLiteral("</B></TD>")
           + CrLf + QStringLiteral("   <TD class=\"std_background\" width=5%>") + value + QStringLiteral("</TD>")
           + CrLf + QStringLiteral("  </TR>") + CrLf;
}

} // namespace

QString GeneralDateText(const QDateTime& value)
{
    const QLocale locale;
    QString text = locale.toString(value.date(), QLocale::ShortFormat);
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

void HTML_PublishInformation(const QDateTime& start)
{
    const QDateTime now = dba::Now();
    const qint64 seconds = start.secsTo(now);
    const QString database = dba::DBAConnection ? dba::DBAConnection->DefaultDatabase() : QString();
    const QString version = platform::AppTitle() + QLatin1Char(' ') + QString::number(VORN_VERSION_MAJOR)
                            + QLatin1Char('.') + QString::number(VORN_VERSION_MINOR);
    const QString table = QStringLiteral(" <Table Border=\"0\" Class=\"Border\" Width=\"100%\">") + CrLf;

    QString b;
    b += QStringLiteral("<H1>Quality System Information</H1>");
    b += QStringLiteral(" <H2>") + HtmlEscape(vrn_main::Company.OrganisationName) + QStringLiteral("</H2>") + CrLf;
    b += table;
    b += row(QStringLiteral("Last Published:"), HtmlEscape(GeneralDateText(now)));
    b += row(QStringLiteral("Publisher:"), HtmlEscape(vrn_main::Session.CurrentUserFullName));
    b += row(QStringLiteral("Time taken:"), QString::number(seconds) + QStringLiteral(" seconds"));
    b += QStringLiteral(" </Table>") + CrLf + QStringLiteral(" <BR>") + CrLf;
    b += table;
    b += row(QStringLiteral("Database Location:"), HtmlEscape(database));
    b += row(QStringLiteral("Published Quality System Location:"), HtmlEscape(vrn_main::Company.SysSettings.OnLineFiles));
    b += row(QStringLiteral("Publish Style:"), HtmlEscape(vrn_main::Company.SysSettings.Scheme));
    b += row(QStringLiteral("System Version:"), HtmlEscape(version));
    b += QStringLiteral("</Table>") + CrLf;

    const QString page = GetFileName(DocumentsFolder) + QStringLiteral("publish.html");
    HTML_WritePage(page, b, QStringLiteral("Publish Information"), QString(), false, true,
                   QStringLiteral("indexes"));
    HTML_Frame(page, GetFileName(DocumentsFolder, -1, 0, true) + QStringLiteral("publish.html"));
}

} // namespace publish
