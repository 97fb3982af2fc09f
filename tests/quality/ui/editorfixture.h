#pragma once
// What the window tests of the process editor share: the main window the
// editor opens in, and closing it without questions between tests.
#include "platform/prompter.h"
#include "quality/ui/frmProcedure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <memory>

namespace qualitytest {

// The shell's main window with its document area, shown.
inline std::unique_ptr<QMainWindow> ShowMainWindow()
{
    auto main = std::make_unique<QMainWindow>();
    main->setObjectName(QStringLiteral("frmMain"));
    main->setCentralWidget(new QMdiArea);
    main->resize(1100, 900);
    main->show();
    return main;
}

// Closes an open process editor as a cancel that keeps nothing and asks nothing.
inline void DiscardProcessEditor()
{
    if (vrn_quality::frmProcedure* w = vrn_quality::frmProcedure::instance()) {
        platform::ScopedScriptedPrompter quiet;
        w->Action = QStringLiteral("CANCEL");
        w->CHANGED = QStringLiteral("FALSE");
        w->CancelDels = QStringLiteral("FALSE");
        w->Unload();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace qualitytest
