#pragma once
// For window tests: answers a modal window as soon as it shows.
#include "testmain.h"

#include <QApplication>
#include <QWidget>
#include <functional>

namespace testsupport {

// Polls for a visible modal window that `tryAct` accepts (returns true for);
// gives up when none has shown within `timeoutMs`: the running test then
// fails, and a window that shows later is left to its own.
void watchModal(std::function<bool(QWidget*)> tryAct, int timeoutMs);

// Runs `act` on the modal window of type W once it is shown.
template <class W>
void onModal(std::function<void(W*)> act, int timeoutMs = testmain::HangMs)
{
    watchModal(
        [act](QWidget* modal) {
            W* w = qobject_cast<W*>(modal);
            if (!w)
                return false;
            act(w);
            return true;
        },
        timeoutMs);
}

} // namespace testsupport
