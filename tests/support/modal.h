#pragma once
// For window tests: answers a modal window as soon as it shows.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

namespace testsupport {

// Runs `act` on the modal window of type W once it is shown.
template <class W>
void onModal(std::function<void(W*)> act)
{
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, act] {
        W* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        t->stop();
        t->deleteLater();
        act(w);
    });
    t->start();
}

} // namespace testsupport
