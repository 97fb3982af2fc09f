#include "publish/tables.h"

namespace publish {

bool AltRowToggle = true;

namespace {
const QString CrLf = QStringLiteral("\r\n");
}

QString HTML_TrForAltRow()
{
    const QString row = AltRowToggle ? QStringLiteral("  <TR class=\"OddRow\">")
                                     : QStringLiteral("  <TR class=\"EvenRow\">");
    AltRowToggle = !AltRowToggle;
    return row + CrLf;
}

QString TdHead(const QString& caption, qint32 kind, qint16 width)
{
    const QString w = QString::number(width);
    const bool given = width != -1;
    QString open;
    switch (kind) {
    case 0:
        open = given ? QStringLiteral("   <TD class=\"tHead\" Align=\"center\" WIDTH=\"") + w + QStringLiteral("%\">")
                     : QStringLiteral("   <TD class=\"tHead\" Align=\"center\" WIDTH=\"40\">");
        break;
    case 1:
        open = given ? QStringLiteral("   <TD class=\"tHead\" Align=\"center\" Width=\"") + w + QStringLiteral("%\">")
                     : QStringLiteral("   <TD class=\"tHead\" Align=\"center\">");
        break;
    case 2:
        open = given ? QStringLiteral("   <TD class=\"tHead\" Align=\"center\" WIDTH=\"") + w + QStringLiteral("%\">")
                     : QStringLiteral("   <TD class=\"tHead\" Align=\"center\" WIDTH=\"50\">");
        break;
    case 3:
        open = given ? QStringLiteral("   <TD class=\"tHead\" Align=\"left\" WIDTH=\"") + w + QStringLiteral("%\">")
                     : QStringLiteral("   <TD class=\"tHead\" Align=\"left\">");
        break;
    case 4:
        open = given ? QStringLiteral("   <TD class=\"tHead\" Align=\"right\" WIDTH=\"") + w + QStringLiteral("%\">")
                     : QStringLiteral("   <TD class=\"tHead\" Align=\"right\">");
        break;
    case 5:
        open = given ? QStringLiteral("   <TD class=\"tHead\" Align=\"Center\" WIDTH=\"") + w + QStringLiteral("%\">")
                     : QStringLiteral("   <TD class=\"tHead\" Align=\"center\">");
        break;
    default:
        return QString();
    }
    return open + caption + QStringLiteral("</TD>") + CrLf;
}

QString HTML_ActionPointHeader()
{
    return QStringLiteral("  <TR>") + CrLf + TdHead(QStringLiteral("Action Type"), 2, -1)
           + TdHead(QStringLiteral("Date"), 1, -1) + TdHead(QStringLiteral("Details"), 3, -1)
           + QStringLiteral("  </TR>") + CrLf;
}

QString HTML_AuditHistoryHead()
{
    return QStringLiteral("  <TR>") + CrLf + TdHead(QStringLiteral("Status"), 2, -1)
           + TdHead(QStringLiteral("Audit ID"), 0, -1) + TdHead(QStringLiteral("Date"), 1, -1)
           + TdHead(QStringLiteral("Auditor"), 3, -1) + TdHead(QStringLiteral("Complete"), 3, -1)
           + QStringLiteral("  </TR>") + CrLf;
}

} // namespace publish
