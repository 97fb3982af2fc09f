#pragma once
// For window tests: answers a modal window as soon as it shows, and never
// leaves one open when a check in the answer fails.
#include "testmain.h"

#include <QApplication>
#include <QWidget>
#include <functional>

namespace testsupport {

// Polls for a visible modal window that `tryAct` accepts (returns true for).
// When a check in `tryAct` fails (a failed QVERIFY returns from it early,
// before it closed the window), every modal window is closed, so that the
// exec() that waits for it returns and the test ends with that failure. When
// none has shown within `timeoutMs` the running test fails and any modal
// window then open is closed the same way.
void watchModal(std::function<bool(QWidget*)> tryAct, int timeoutMs);

// Runs `act` on the modal window of type W once it is shown (see watchModal:
// a failed check in `act` closes the window).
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

// Closes every open modal window, the innermost first, so that each exec()
// waiting for one returns.
void closeModals();

} // namespace testsupport

// After the exec() of a modal window whose answer made checks: ends the test
// function at once when one of them failed (the failure is already reported;
// what follows would only wait on a window that was closed early).
#define MODAL_CHECKS_HELD()                                                              \
    do {                                                                                 \
        if (QTest::currentTestFailed())                                                  \
            return;                                                                      \
    } while (false)
