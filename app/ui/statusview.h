#pragma once
// Status and progress on screen: the main window's status text, progress bar
// and pointer, and the progress window.
#include "core/helpers.h"

namespace vrn_main {

class QtStatusView : public StatusView {
public:
    void SetBusy(bool busy) override;
    void ShowStatus(const QString& text, qint32 percent) override;
    void ShowProgressWindow(const QString& title, const QString& text, qint32 overall,
                            qint32 percent) override;
    void HideProgressWindow() override;
    void SetProgressCaption(const QString& text) override;
    void SetProgressValue(qint32 value) override;
};

// Makes the on-screen view the one UpdateStatus writes to.
void InstallQtStatusView();

} // namespace vrn_main
