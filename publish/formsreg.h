#pragma once
// The published forms register (documents/appforms.html) and the holder
// pages of the forms that ask for a header (forms/formholder<ID>.html).
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace publish {

// Writes the register and its frame page.
void HTML_FormsReg();

// The forms that the register in the output folder lists and a register
// written now would not, and those it would list and does not: forms deleted,
// discontinued or added by another program, which flagged nothing, and most
// of which have no page whose removal would tell. Reads the forms' numbers
// and the register's rows, nothing more. Empty: the register is up to date
// in what it lists. Null: the two cannot be compared (no register there, not
// the program's, or unreadable; the forms' numbers unreadable), and the
// register is to be written again.
std::optional<QList<qint32>> FormsRegisterDifference();

// The address under which a form is linked, relative to `basePath` (a page or
// folder of the output folder) with "/" separators: its holder page, written
// now, when the form asks for a header, else its file. Empty when the form
// cannot be read or its stored file name is not a plain name.
QString HTML_Form(qint32 formId, const QString& basePath);

// The owners table of an item (kind 2: a form) as the published pages show
// it; the pages feature installs it. Empty: the holder pages list no owners.
using OwnershipHtmlFunction = std::function<QString(qint32 itemId, int kind)>;
OwnershipHtmlFunction SetOwnershipHtml(OwnershipHtmlFunction html);

} // namespace publish
