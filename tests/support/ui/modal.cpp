#include "ui/modal.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace testsupport {

void closeModals()
{
    // A window that refuses to close (a dialog that asks first, a message box
    // without an escape button) is hidden, which ends its exec() as well.
    while (QWidget* w = QApplication::activeModalWidget()) {
        QPointer<QWidget> modal = w;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        if (modal && modal->isVisible() && QApplication::activeModalWidget() == modal)
            modal->hide();
        if (modal && QApplication::activeModalWidget() == modal)
            break; // cannot be closed; the test's own failure says why it stayed
    }
}

void watchModal(std::function<bool(QWidget*)> tryAct, int timeoutMs)
{
    auto* t = new QTimer;
    t->setInterval(10);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(t, &QTimer::timeout, [t, deadline, tryAct] {
        QWidget* w = QApplication::activeModalWidget();
        const bool acted = w && w->isVisible() && tryAct(w);
        if (!acted && !deadline.hasExpired())
            return;
        t->stop();
        t->deleteLater();
        if (!acted)
            QTest::qFail("no modal window of the expected type showed in time", __FILE__, __LINE__);
        if (QTest::currentTestFailed())
            closeModals();
    });
    t->start();
}

} // namespace testsupport
