/*
 * Loops a modal dialog and its save step, consulting the caller's two callbacks after each close.
 */
#include "core/ui/savedialog.h"

#include <QDialog>

namespace vrn_main {

bool ExecUntilSaved(QDialog& dialog, const std::function<bool()>& confirmed, const std::function<bool()>& save)
{
    for (;;) {
        dialog.exec();
        // Asked anew on each pass: an answer left over from an earlier O.K. would save after a
        // Cancel.
        if (!confirmed())
            return false;
        if (save())
            return true;
    }
}

} // namespace vrn_main
