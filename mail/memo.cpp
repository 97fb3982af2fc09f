/*
 * Gathers the pending notices into one HTML page and marks them as sent once that page is written.
 * The page path is settled first, then recipients and messages are reduced to distinct lists, the
 * page is built in memory and written, the rows are updated, and the browser is opened last. A
 * failure before the update leaves the rows as they were, so a later call gathers them again.
 */
#include "mail/memo.h"
#include "publish/flags.h"

#include "core/helpers.h"
#include "mail/queue.h"
#include "publish/html.h"
#include "publish/layout.h"
#include "publish/page.h"

#include <QLocale>

namespace vrn_mail {

QString MemoPagePath()
{
    const QString folder = publish::GetFileName(publish::OutputFolder);
    if (folder.isEmpty())
        return QString();
    QString name;
    // The login name becomes part of a file name, so characters outside the list are dropped, not
    // replaced: "J O'Neil" gives "memoj" + "oneil" + ".html".
    for (const QChar c : vrn_main::Session.CurrentUserName.toLower())
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-'))
            name += c;
    return folder + QStringLiteral("memo") + name + QStringLiteral(".html");
}

bool MailMemo()
{
    const std::vector<dba::NotificationLogRecord> rows = PendingNotices(QStringLiteral("Recipient"));
    if (rows.empty())
        return true;
    const QString path = MemoPagePath();
    if (path.isEmpty())
        return false;

    // Each name and each message once, compared whole.
    QStringList names;
    // The two lists are independent: the page does not tell which recipient a message was for.
    QStringList messages;
    for (const dba::NotificationLogRecord& row : rows) {
        if (!names.contains(row.Recipient))
            names << row.Recipient;
        if (!messages.contains(row.Msg))
            messages << row.Msg;
    }

    using publish::raw;
    publish::PageText b;
    b.line("<DIV Align=Center><HR><H1 Style=\"text-align=center\">QUALITY MEMORANDUM</H1><HR></DIV>");
    b.line("<Br><Br><Br>");
    b.line("<TABLE Border=0 width=100%>");
    b.line(" <TR>").line("  <TD width=70% align=right><B>Date: </B></TD>");
    b.line("  <TD align=right>%1</TD>", QLocale().toString(dba::Today().date(), QStringLiteral("dd-MMMM-yyyy")));
    b.line(" </TR>");
    b.line(" <TR>").line("  <TD valign=top align=right><B>Circulation: </B></TD>");
    b.add("  <TD valign=top align=right>");
    for (const QString& name : names)
        b.add("%1<BR>", name);
    b.line("</TD>").line(" </TR>");
    b.line(" <TR>").line("  <TD colspan=2 valign=top><B>From: </B>VORN (Quality Mangement System)<Br><Br></TD>");
    b.line(" </TR>");
    b.line(" <TR>").line("  <TD Colspan=2><B>Subject: </B>Quality System Notifications</B></TD>").line(" </TR>");
    b.line("</TABLE>").line("<Hr>");
    b.add("<B>Details:</B><Br><Br>");
    // Notice bodies are the system's own HTML.
    for (const QString& message : messages)
        b.add("%1<br><Hr><br>", raw(message));
    b.line("<Hr>");
    b.line("<B>Circulated by: </B>%1", vrn_main::Session.CurrentUserFullName).line("<Hr>");

    if (!publish::HTML_WritePage(path, b.html(), QStringLiteral("Memo File"), QString(), false, true,
                                 QStringLiteral("indexes")))
        return false;
    // This runs over the rows, not the distinct lists, so two rows with the same text are both
    // marked although the page shows it once. The change is made on a copy because WriteBack takes
    // the row as read beside the new one.
    for (const dba::NotificationLogRecord& row : rows) {
        dba::NotificationLogRecord sent = row;
        sent.Attempts = qint16(row.Attempts + 1);
        sent.Success = true;
        WriteBack(row, sent);
    }
    publish::ShowInBrowser(path);
    publish::PublishRun.ReaderPageShown = true;
    return true;
}

} // namespace vrn_mail
