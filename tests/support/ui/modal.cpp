#include "ui/modal.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace testsupport {

void watchModal(std::function<bool(QWidget*)> tryAct, int timeoutMs)
{
    auto* t = new QTimer;
    t->setInterval(10);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(t, &QTimer::timeout, [t, clock, tryAct, timeoutMs] {
        QWidget* w = QApplication::activeModalWidget();
        const bool acted = w && w->isVisible() && tryAct(w);
        if (!acted && clock->elapsed() < timeoutMs)
            return;
        t->stop();
        t->deleteLater();
        delete clock;
        if (!acted)
            QTest::qFail("no modal window of the expected type showed in time", __FILE__, __LINE__);
    });
    t->start();
}

} // namespace testsupport
