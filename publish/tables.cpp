/*
 * Builds the row tags and header cells of HTML tables as text. Body rows take turns between two
 * classes through one shared flag that outlives each call, so a table's first row depends on what
 * the last caller left there. Complete header rows are put together from single cells, each picked
 * by number from a fixed list of opening tags.
 */
#include "publish/tables.h"

#include "publish/html.h"

#include <iterator>

namespace publish {

bool AltRowToggle = true;

namespace {

// The opening tag of a header cell of each kind: without a width, and with a
// width in percent (%1).
struct HeadCellKind {
    // Used for a width of -1. Kinds 0 and 2 still carry a width here, a fixed 40 or 50 instead of
    // a percentage.
    const char* plain;
    const char* sized;
};
// The position in this list is the kind callers pass, so reordering entries changes existing
// tables.
const HeadCellKind HeadCellKinds[] = {
    {R"(   <TD class="tHead" Align="center" WIDTH="40">)", R"(   <TD class="tHead" Align="center" WIDTH="%1%">)"},
    {R"(   <TD class="tHead" Align="center">)", R"(   <TD class="tHead" Align="center" Width="%1%">)"},
    {R"(   <TD class="tHead" Align="center" WIDTH="50">)", R"(   <TD class="tHead" Align="center" WIDTH="%1%">)"},
    {R"(   <TD class="tHead" Align="left">)", R"(   <TD class="tHead" Align="left" WIDTH="%1%">)"},
    {R"(   <TD class="tHead" Align="right">)", R"(   <TD class="tHead" Align="right" WIDTH="%1%">)"},
    {R"(   <TD class="tHead" Align="center">)", R"(   <TD class="tHead" Align="Center" WIDTH="%1%">)"},
};

} // namespace

QString HTML_TrForAltRow()
{
    PageText row;
    if (AltRowToggle)
        row.line("  <TR class=\"OddRow\">");
    else
        row.line("  <TR class=\"EvenRow\">");
    AltRowToggle = !AltRowToggle;
    return row.html();
}

QString TdHead(const QString& caption, qint32 kind, qint16 width)
{
    // The bound follows the list's size, so a kind added there is accepted at once.
    if (kind < 0 || kind >= qint32(std::size(HeadCellKinds)))
        return QString();
    const HeadCellKind& k = HeadCellKinds[kind];
    // Only %1 is replaced and the percent sign after it stays: a width of 25 gives "25%".
    const QString open = width == -1 ? QString::fromLatin1(k.plain) : QString::fromLatin1(k.sized).arg(width);
    return PageText().raw(open).raw(caption).line("</TD>").html();
}

QString HTML_ActionPointHeader()
{
    return PageText()
        .line("  <TR>")
        .raw(TdHead(QStringLiteral("Action Type"), 2, -1))
        .raw(TdHead(QStringLiteral("Date"), 1, -1))
        .raw(TdHead(QStringLiteral("Details"), 3, -1))
        .line("  </TR>")
        .html();
}

QString HTML_AuditHistoryHead()
{
    return PageText()
        .line("  <TR>")
        .raw(TdHead(QStringLiteral("Status"), 2, -1))
        .raw(TdHead(QStringLiteral("Audit ID"), 0, -1))
        .raw(TdHead(QStringLiteral("Date"), 1, -1))
        .raw(TdHead(QStringLiteral("Auditor"), 3, -1))
        .raw(TdHead(QStringLiteral("Complete"), 3, -1))
        .line("  </TR>")
        .html();
}

} // namespace publish
