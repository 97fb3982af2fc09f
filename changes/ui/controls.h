#pragma once
// The button arrays of the change-control dialogs.
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace vrn_changes {

// Makes the two buttons of a control array "Command1": named Command1_0 and
// Command1_1, their index in the property "index", no default button; a click
// calls `click` with the button's index.
void MakeCommandArray(QWidget* parent, QPushButton* (&buttons)[2], const QString (&captions)[2],
                      const std::function<void(int)>& click);

} // namespace vrn_changes
