#pragma once
// Mail addresses and header values as they may reach a message: one plain
// address, nothing that could end a header line or start another recipient.
#include <QString>

namespace vrn_mail {

// True for one address "local@domain": no blanks, line breaks or other
// control characters, no "<", ">", commas, semicolons or quotes, one "@"
// with text on both sides. Anything else counts as no address at all.
bool IsValidEmailAddress(const QString& address);

// A header value on one line: every line break, tab and other control
// character becomes a blank, blanks at both ends are removed.
QString HeaderValue(const QString& text);

} // namespace vrn_mail
