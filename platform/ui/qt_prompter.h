#pragma once
// The prompter of the windowed program: message and input boxes and the file
// dialogs as Qt shows them, over the active window.
#include "platform/prompter.h"

namespace platform {

class QtPrompter : public Prompter {
public:
    Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    bool InputBox(const QString& prompt, const QString& title, const QString& defaultValue,
                  QString& value) override;
    QString OpenFileName(const QString& title, const QString& startPath, const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& proposedPath, const QString& filter) override;
    QString ExistingFolder(const QString& title, const QString& startPath) override;
    bool PrinterSetup() override;
};

// Makes the Qt prompter the one in force (the program does this before its
// first window opens).

} // namespace platform
