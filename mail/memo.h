#pragma once
// The memorandum page: with no mail system, the pending notices are gathered
// into one page in the output folder for the signed-in user to circulate.
#include <QString>

namespace vrn_mail {

// "memo" + the signed-in user's login name, keeping only a-z, 0-9, ".", "_"
// and "-" of it in lower case, + ".html", in the output folder. Empty while
// no output folder is set.
QString MemoPagePath();

// Writes the memorandum of every pending notice with a recipient, shows it in
// the browser window and only then marks those rows sent. Nothing is written
// when no such notice is pending. False when the page could not be written
// (the rows then stay pending).
bool MailMemo();

} // namespace vrn_mail
