#pragma once
// The editors that a modal dialog feeds: the dialog closes on O.K., then its
// entries are saved. A save that fails (another user holding the database,
// the row gone) would lose what was typed, so the dialog shows again with it.
#include <functional>

class QDialog;

namespace vrn_main {

// Runs the dialog until it is left without O.K. (`confirmed` false: false
// returned) or `save` succeeds after an O.K. (true). `save` shows why it
// failed; the dialog then shows again as it was left.
bool ExecUntilSaved(QDialog& dialog, const std::function<bool()>& confirmed, const std::function<bool()>& save);

} // namespace vrn_main
