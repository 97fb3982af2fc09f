#pragma once
// The shared look of the tables of the published pages: header cells of class
// "tHead" and body rows alternating between "OddRow" and "EvenRow".
#include <QString>

namespace publish {

// Decides the class of the next body row: True "OddRow", False "EvenRow".
// A page sets it True before each table.
extern bool AltRowToggle;

// The opening tag of the next body row; inverts AltRowToggle.
QString HTML_TrForAltRow();
// One header cell. Alignment kinds 0 to 5; width in percent, -1 for none.
// Any other kind gives an empty text. `caption` is HTML.
QString TdHead(const QString& caption, qint32 kind, qint16 width);
// The header rows of the action-point tables and of the audit history.
QString HTML_ActionPointHeader();
QString HTML_AuditHistoryHead();

} // namespace publish
