/*
 * Creates a pair of push buttons whose clicks reach one shared handler with the index 0 or 1.
 */
#include "changes/ui/controls.h"

#include <QPushButton>

namespace vrn_changes {

void MakeCommandArray(QWidget* parent, QPushButton* (&buttons)[2], const QString (&captions)[2],
                      const std::function<void(int)>& click)
{
    for (int i = 0; i < 2; ++i) {
        buttons[i] = new QPushButton(captions[i], parent);
        buttons[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        buttons[i]->setProperty("index", i);
        buttons[i]->setAutoDefault(false);
        // The handler and index are captured by copy, as clicks come after this function has
        // returned.
        QObject::connect(buttons[i], &QPushButton::clicked, parent, [click, i] { click(i); });
    }
}

} // namespace vrn_changes
